// The pseudo-Voigt pass by reflections in single precision.
#include "tavrel/cycle/profile_window_sp.h"

#include <algorithm>
#include <cmath>

#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/pv_window_terms.h"

namespace tavrel::profile_cw {

namespace {

typedef Float8 v8f;
typedef Int8 v8i;

// Vectors are passed and given back through references: a vector returned by value would
// change the calling convention where AVX is not the baseline.
[[gnu::always_inline]] inline void load8(v8f& x, const float* p) { __builtin_memcpy(&x, p, sizeof x); }
[[gnu::always_inline]] inline void store8(float* p, const v8f& x) { __builtin_memcpy(p, &x, sizeof x); }

// Eight doubles from p as floats (two halves of four, joined in registers).
[[gnu::always_inline]] inline void load8_narrow(v8f& x, const double* p) {
  typedef double v4d __attribute__((vector_size(32)));
  typedef float v4f __attribute__((vector_size(16)));
  v4d a, b;
  __builtin_memcpy(&a, p, sizeof a);
  __builtin_memcpy(&b, p + 4, sizeof b);
  const v4f fa = __builtin_convertvector(a, v4f), fb = __builtin_convertvector(b, v4f);
  x = __builtin_shufflevector(fa, fb, 0, 1, 2, 3, 4, 5, 6, 7);
}

// The rows' last, partial vectors are added whole with the lanes from n on masked out: the
// arrays read have room for them (fit_window) and the ring's rows their padding, and a masked
// lane stores the value it read.
const v8i lanes = {0, 1, 2, 3, 4, 5, 6, 7};

// c[a] += d[a] g for a < n.
[[gnu::always_inline]] inline void axpy1(float* __restrict c, const float* __restrict d, float g, std::size_t n) {
  std::size_t a = 0;
  for (; a + 8 <= n; a += 8) {
    v8f dv, x;
    load8(dv, d + a);
    load8(x, c + a);
    x += dv * g;
    store8(c + a, x);
  }
  if (a < n) {
    const v8i m = lanes < static_cast<int>(n - a);
    v8f dv, x;
    load8(dv, d + a);
    load8(x, c + a);
    x += m ? dv * g : v8f{};
    store8(c + a, x);
  }
}

// c0[a] += d[a] g0 and c1[a] += d[a] g1 for a < n.
[[gnu::always_inline]] inline void axpy2(float* __restrict c0, float* __restrict c1, const float* __restrict d,
                                         float g0, float g1, std::size_t n) {
  for (std::size_t a = 0; a < n; a += 8) {
    v8f dv, x0, x1;
    load8(dv, d + a);
    if (a + 8 > n) dv = lanes < static_cast<int>(n - a) ? dv : v8f{};
    load8(x0, c0 + a);
    load8(x1, c1 + a);
    x0 += dv * g0;
    x1 += dv * g1;
    store8(c0 + a, x0);
    store8(c1 + a, x1);
  }
}

// c_r[a] += d[a] g_r for r < 4, a < n.
[[gnu::always_inline]] inline void axpy4(float* __restrict c0, float* __restrict c1, float* __restrict c2,
                                         float* __restrict c3, const float* __restrict d, const float* g,
                                         std::size_t n) {
  for (std::size_t a = 0; a < n; a += 8) {
    v8f dv, x0, x1, x2, x3;
    load8(dv, d + a);
    if (a + 8 > n) dv = lanes < static_cast<int>(n - a) ? dv : v8f{};
    load8(x0, c0 + a);
    load8(x1, c1 + a);
    load8(x2, c2 + a);
    load8(x3, c3 + a);
    x0 += dv * g[0];
    x1 += dv * g[1];
    x2 += dv * g[2];
    x3 += dv * g[3];
    store8(c0 + a, x0);
    store8(c1 + a, x1);
    store8(c2 + a, x2);
    store8(c3 + a, x3);
  }
}

// c[a] += (d[a] g) f[a] for a < n.
[[gnu::always_inline]] inline void axpy_f(float* __restrict c, const float* __restrict d,
                                          const float* __restrict f, float g, std::size_t n) {
  for (std::size_t a = 0; a < n; a += 8) {
    v8f dv, fv, x;
    load8(dv, d + a);
    load8(fv, f + a);
    v8f t = (dv * g) * fv;
    if (a + 8 > n) t = lanes < static_cast<int>(n - a) ? t : v8f{};
    load8(x, c + a);
    x += t;
    store8(c + a, x);
  }
}

// The vector loops of the ring's sums in single precision.
struct Ring_Ops_SP {
  [[gnu::always_inline]] static void add1(float* c, const float* d, float g, std::size_t n) { axpy1(c, d, g, n); }
  [[gnu::always_inline]] static void add2(float* c0, float* c1, const float* d, float g0, float g1, std::size_t n) {
    axpy2(c0, c1, d, g0, g1, n);
  }
  [[gnu::always_inline]] static void add4(float* c0, float* c1, float* c2, float* c3, const float* d,
                                          const float* g, std::size_t n) {
    axpy4(c0, c1, c2, c3, d, g, n);
  }
  [[gnu::always_inline]] static void add_f(float* c, const float* d, const float* f, float g, std::size_t n) {
    axpy_f(c, d, f, g, n);
  }
};

// The window's arrays hold its L8 points and one vector more, which the partial vectors of the
// ring's sums read.
void fit_window(std::vector<float>& v, std::size_t L8) {
  if (v.size() < L8 + 8) v.resize(L8 + 8);
}

void fit_ones(Window_Pass& w, std::size_t L8) {
  if (w.f_ones.size() < L8 + 8) w.f_ones.assign(L8 + 8, 1.0f), w.f_zeros.assign(L8 + 8, 0.0f);
}

}  // namespace

__attribute__((target_clones("arch=x86-64-v3", "default"))) void window_values_sp(Window_Pass& w, const Refl_Consts& r,
                                                                       std::size_t L, std::size_t a0,
                                                                       std::size_t a1) {
  using namespace pv_shape;
  // The window padded to a multiple of eight with points at the peak.
  const std::size_t L8 = (L + 7) & ~std::size_t{7};
  for (auto* v : {&w.dl, &w.z, &w.x2})
    if (v->size() < L8) v->resize(L8);
  for (std::size_t a = L; a < L8; ++a) w.dl[a] = w.z[a] = w.x2[a] = 0.0;
  for (auto* v : {&w.f_V, &w.f_width2, &w.f_pos, &w.f_cell, &w.f_asa, &w.f_asb, &w.f_eta}) fit_window(*v, L8);
  fit_ones(w, L8);
  // One pass over the window: the exponentials of eight points, then their terms.
  const PV_Window_Consts<float> pc = pv_window_consts<float>(r);
  const float c_g = -static_cast<float>(four_ln2);
  const v8i iota = {0, 1, 2, 3, 4, 5, 6, 7};
  const int ia0 = static_cast<int>(a0), ia1 = static_cast<int>(a1), iL = static_cast<int>(L);
  for (std::size_t a = 0; a < L8; a += 8) {
    v8f z, x2, g = {}, e = {};
    load8_narrow(z, w.z.data() + a);
    load8_narrow(x2, w.x2.data() + a);
    // The Gaussian factors inside the cut, zeros outside, ones on the padding (x^2 = 0).
    const v8i idx = iota + static_cast<int>(a);
    if (a + 8 > a0 && a < a1) {
      exp8_sp(c_g * x2, g);
      g = ((idx >= ia0) & (idx < ia1)) ? g : v8f{};
    }
    if (a + 8 > L) g = idx >= iL ? v8f{} + 1.0f : g;
    if (r.asym) exp8_sp(-x2, e);
    PV_Window_Terms<v8f> t;
    // z = Delta / H has the sign of Delta (in floats too, to the zeros).
    pv_window_terms<v8f, v8i, float>(z, x2, g, e, z, pc, t);
    store8(w.f_V.data() + a, t.value);
    store8(w.f_width2.data() + a, t.width2);
    store8(w.f_pos.data() + a, t.pos);
    store8(w.f_cell.data() + a, t.cell);
    store8(w.f_eta.data() + a, t.eta_f);
    if (r.asym) {  // without the asymmetry its classes take zeros
      store8(w.f_asa.data() + a, t.asa);
      store8(w.f_asb.data() + a, t.asb);
    }
  }
}

void window_tch_sp(Window_Pass& w, const Refl_Consts& r, const double* x, std::size_t L, bool hps) {
  const std::size_t L8 = (L + 7) & ~std::size_t{7};
  for (auto* v : {&w.f_V, &w.f_width2, &w.f_pos, &w.f_cell, &w.f_asa, &w.f_asb, &w.f_lor, &w.f_strain, &w.f_lorstr,
                  &w.f_px, &w.f_sl, &w.f_dl}) {
    fit_window(*v, L8);
    std::fill(v->begin() + static_cast<std::ptrdiff_t>(L), v->begin() + static_cast<std::ptrdiff_t>(L8), 0.0f);
  }
  fit_ones(w, L8);
  if (w.tch.size() < 6 * L) w.tch.resize(6 * L);
  double* const om = w.tch.data();
  const KSX_PowderProfiles_Finger::Finger_Slopes sl{om + L, om + 2 * L, om + 3 * L, om + 4 * L, om + 5 * L};
  KSX_PowderProfiles_Finger::prof_val_points(r.peak_eta, r.Hk, r.SL, r.DL, x, L, r.P, om, &sl, r.asym, hps);
  const double Hk = r.Hk, t1 = r.tanth, xi = r.xi, hss = r.hss, LS = r.L * r.scale;
  for (std::size_t a = 0; a < L; ++a) {
    const double d = w.dl[a];
    const double Om = om[a];
    // Asymmetry factor A_f = 1 - A(z), z = Delta / H, and dA/dz.
    double Af = 1.0, Fa = 0.0, Fb = 0.0, dA_dz = 0.0;
    bool af_floor = false;
    if (r.asym) {
      const double z = d / Hk;
      float e = 0.0f;
      if (z * z < 87.0) ksx::exp_sp<float, int>(static_cast<float>(-z * z), e);
      refl_asym_factor(r, z, e, Fa, Fb, dA_dz, Af, af_floor);
    }
    w.f_V[a] = static_cast<float>(Om * LS * Af);
    const bool asym_terms = r.asym && !af_floor;
    double width2 = 0.0, lor = 0.0, pos = 0.0, sld = 0.0, dld = 0.0;
    // As the full mode: no factors where the profile times A_f is 1e-10 or less.
    if (Om * Af > 1.0e-10) {
      const double lnAf_P = asym_terms ? dA_dz / (Hk * Af) : 0.0;
      const double lnAf_H = asym_terms ? dA_dz * (d / Hk) / (Hk * Af) : 0.0;
      const double dH = sl.dg[a] + Om * lnAf_H;
      const double FL = sl.de[a] * r.de_dHL + dH * r.dH_dHL;
      const double FG = r.HG > 1.0e-10 ? (sl.de[a] * r.de_dHG + dH * r.dH_dHG) / r.HG : 0.0;
      width2 = 0.5 * FG / Om;
      lor = FL / Om;
      pos = sl.dt[a] / Om + lnAf_P;
      sld = sl.ds[a] / Om;
      dld = sl.dd[a] / Om;
    }
    w.f_width2[a] = static_cast<float>(width2);
    w.f_pos[a] = static_cast<float>(pos);
    w.f_cell[a] = static_cast<float>(0.5 * pos);
    w.f_asa[a] = static_cast<float>(asym_terms ? Fa / Af : 0.0);
    w.f_asb[a] = static_cast<float>(asym_terms ? Fb / Af : 0.0);
    w.f_lor[a] = static_cast<float>(lor);
    w.f_strain[a] =
        static_cast<float>(xi * (hss > 0.0 ? lor / hss : 0.0) + 2.0 * width2 * t1 * (1.0 - xi) * (1.0 - xi));
    w.f_lorstr[a] = static_cast<float>((xi - 1.0) * hss * 2.0 * width2 * t1 + lor);
    w.f_px[a] = static_cast<float>(lor * t1);
    w.f_sl[a] = static_cast<float>(sld);
    w.f_dl[a] = static_cast<float>(dld);
  }
}

__attribute__((target_clones("arch=x86-64-v3", "default"))) void window_sums_sp(Window_Pass& w, const Ring_Row& row,
                                                                     double ffc, int pa, std::size_t L,
                                                                     const float* const* fc) {
  window_ring_sums<float, Ring_Ops_SP>(w, w.Df.data(), row, ffc, pa, L, w.f_V.data(), fc);
}

}  // namespace tavrel::profile_cw
