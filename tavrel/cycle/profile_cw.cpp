// Constant-wavelength profile of a point with its derivatives and normal-equation terms.
//
// Every factor below is the logarithmic derivative of the point's contribution
// V = Omega L A_f Scale with respect to the quantity whose inner derivative the reflection
// routine stored (I d(position) for positions, I dHG^2 for Gaussian widths, I dq for Lorentzian
// and shape quantities, C_s = 2 I dP/d(1/d^2) for cell coefficients), so that
// DERSTO x V x factor is the derivative of the Bragg sum.
#include "tavrel/cycle/profile_cw.h"

#include <algorithm>
#include <array>
#include <limits>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "refine_support/ksx_powderprofiles_finger.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/fast_exp.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/profile_modes.h"
#include "tavrel/cycle/normal_block_sp.h"
#include "tavrel/cycle/profile_window_sp.h"
#include "tavrel/cycle/pv_window_terms.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/global_arrays.h"

namespace tavrel {

namespace {

constexpr double deg_per_rad = 57.29578;
// The Gaussian width the kernel stores for a negative HG^2: constant, so the width parameters
// get no derivative there (dividing by it would swamp their rows of the normal matrix).
constexpr double clamped_gauss_width = 1.0e-10;
// The profile value times the asymmetry factor at or below which the axial-divergence shapes
// (codes 7 and 12) give their profile parameters no factor.
constexpr double vanishing_profile = 1.0e-10;

// Per-parameter factor table of one reflection: class factors by the slot they belong to.
struct Class_Factors {
  double width2 = 0.0;   // d ln V / d HG^2 (U, V, W, G-Size, Lambda2 U V W)
  double pos = 0.0;      // d ln V / d position (Zero, SyCos, SySin, Lambda, phase shifts, shifts)
  double cell = 0.0;     // factor of the cell coefficients (half the position factor)
  double lor = 0.0;      // d ln V / d HL (code 7)
  double eta = 0.0;      // d ln V / d eta (codes 5, 12)
  double sl = 0.0, dl = 0.0;  // d ln V / d S_L, D_L (codes 7, 12)
  double asa = 0.0, asb = 0.0;  // Asym1/Asym3 and Asym2/Asym4
};

enum Param_Class : unsigned char {
  C_Int, C_Width, C_Width_Right, C_GSize, C_Cell, C_Pos, C_Shift_Model, C_Asa, C_Asb, C_Strain,
  C_LorStr, C_PX, C_PY, C_Shape1, C_Shp1, C_Shp2, C_EtaR, C_XR, C_Size, Num_Classes
};

using job::Profile_State;
using profile_cw::Axial_Refl;
using profile_cw::Axial_Values;
using profile_cw::Class_Table;
using profile_cw::Normal_Block;
using profile_cw::Refl_Consts;
using profile_cw::Slot_Angles;
using profile_cw::Window_Pass;

unsigned char class_of_phase_slot(int slot) {
  if (slot >= Slot_U && slot <= Slot_W) return C_Width;
  if (slot >= Slot_ULam2 && slot <= Slot_ULam2 + 2) return C_Width;
  if (slot >= Slot_URght && slot <= Slot_URght + 2) return C_Width_Right;
  if (slot >= Slot_Cell && slot <= Slot_Cell + 5) return C_Cell;
  if (slot == Slot_Asy1 || slot == Slot_Asy3) return C_Asa;
  if (slot == Slot_Asy2 || slot == Slot_Asy4) return C_Asb;
  if (slot == Slot_PX) return C_PX;
  if (slot == Slot_PY) return C_PY;
  if (slot == Slot_Shape1) return C_Shape1;
  if (slot == Slot_LorStr) return C_LorStr;
  if (slot == Slot_GauSiz) return C_GSize;
  if (slot >= Slot_Strain_First && slot <= Slot_Strain_Last) return C_Strain;
  if (slot >= Slot_Shift1 && slot <= Slot_Shift1 + 2) return C_Pos;
  if (slot == Slot_Shp1) return C_Shp1;
  if (slot == Slot_Shp2) return C_Shp2;
  if (slot == Slot_EtaRght0) return C_EtaR;
  if (slot == Slot_XRght) return C_XR;
  if (slot >= Slot_Size_First && slot <= Slot_Size_Last) return C_Size;
  if (slot >= Slot_ShiftModel && slot <= Slot_ShiftModel + 20) return C_Shift_Model;
  if (slot >= Slot_PhZero && slot <= Slot_PhSySin) return C_Pos;
  return C_Int;
}

// The row of slot s, made room for.
Ring_Row& ring_row(Profile_State& S, int s) {
  if (S.ring_rows.size() <= static_cast<std::size_t>(s)) S.ring_rows.resize(static_cast<std::size_t>(s) + 1);
  return S.ring_rows[static_cast<std::size_t>(s)];
}

// A row stored in slot s, for the ring of an open pass.
void window_row_stored(Window_Pass& w, int s);

}  // namespace

const Ring_Row& Ring_Rows(job::Refinement_Job& J, int s) { return ring_row(J.Profile, s); }

void Store_Ring_Row(job::Refinement_Job& J, int s) {
  Profile_State& S = J.Profile;
  Ring_Row& r = ring_row(S, s);
  r.index.clear();
  r.value.clear();
  r.split_version = 0;
  if (S.slot_stamps.size() <= static_cast<std::size_t>(s)) S.slot_stamps.resize(static_cast<std::size_t>(s) + 1);
  ++S.slot_stamps[static_cast<std::size_t>(s)];
  const int np = J.Control.Nref_Par;
  if (np <= 0) return;
  // Written at every number and kept only when non-zero.
  static std::vector<int> index_buf;
  static std::vector<double> value_buf;
  if (index_buf.size() < static_cast<std::size_t>(np)) {
    index_buf.resize(static_cast<std::size_t>(np));
    value_buf.resize(static_cast<std::size_t>(np));
  }
  int* const ib = index_buf.data();
  double* const vb = value_buf.data();
  const double* const row = &J.Arrays.DERSTO(s, 1);
  const std::ptrdiff_t stride = np > 1 ? &J.Arrays.DERSTO(s, 2) - row : 1;
  std::size_t m = 0;
  for (int j = 1; j <= np; ++j) {
    const double d = row[(j - 1) * stride];
    ib[m] = j;
    vb[m] = d;
    m += d != 0.0;
  }
  r.index.assign(ib, ib + m);
  r.value.assign(vb, vb + m);
  window_row_stored(S.window_pass, s);
}

void Invalidate_Param_Classes(job::Refinement_Job& J) {
  Profile_State& S = J.Profile;
  for (Class_Table& t : S.class_tables) t.valid = false;
  // The rest of an open profile pass goes to the point-by-point path.
  S.window_pass.on = false;
  ++S.class_version;
  S.pearson_m.assign(static_cast<std::size_t>(NPHT * NPATT), -1.0);
}

const std::vector<unsigned char>& Param_Classes(job::Refinement_Job& J, int ph, int n) {
  Profile_State& S = J.Profile;
  if (S.class_tables.empty()) S.class_tables.resize(static_cast<std::size_t>(NPHT * NPATT));
  Class_Table& t = S.class_tables[static_cast<std::size_t>((ph - 1) + NPHT * (n - 1))];
  const auto np = static_cast<std::size_t>(J.Control.Nref_Par);
  if (t.valid && t.cls.size() == np + 1) return t.cls;
  ++S.class_version;
  t.cls.assign(np + 1, C_Int);
  const auto& Num = J.Control.Phase_Pattern_Params.Num;
  for (int slot = 1; slot <= MPAR; ++slot) {
    const int j = Num(ph, slot, n);
    if (j > 0 && j <= J.Control.Nref_Par) t.cls[static_cast<std::size_t>(j)] = class_of_phase_slot(slot);
  }
  for (int slot : {Slot_Zero, Slot_SyCos, Slot_SySin, Slot_Lambda}) {
    const int j = J.Control.Pattern_Params.Num(slot, n);
    if (j > 0 && j <= J.Control.Nref_Par) t.cls[static_cast<std::size_t>(j)] = C_Pos;
  }
  t.valid = true;
  return t.cls;
}

namespace {

// Adds DERSTO(s, .) u cf[class] for the refined parameters of phase ph in pattern n, with the
// special-reflection parameters (from slot sp) given their factors explicitly.
void add_row(job::Refinement_Job& J, int n, int ph, int s, int sp, double u, const std::array<double, Num_Classes>& cf,
             double sp_width, double sp_lor, double sp_pos) {
  const int NP = J.Control.Nref_Par;
  const std::vector<unsigned char>& cls = Param_Classes(J, ph, n);
  for (int j = 1; j <= NP; ++j) {
    const double d = J.Arrays.DERSTO(s, j);
    if (d != 0.0) J.Arrays.DERIV(j) += d * u * cf[cls[static_cast<std::size_t>(j)]];
  }
  if (sp > 0) {
    const auto& Num = J.Control.Phase_Pattern_Params.Num;
    const double f[3] = {sp_width, sp_lor, sp_pos};
    for (int m = 0; m < 3; ++m) {
      const int j = Num(ph, sp + m, n);
      if (j > 0 && j <= NP)
        J.Arrays.DERIV(j) += J.Arrays.DERSTO(s, j) * u * (f[m] - cf[cls[static_cast<std::size_t>(j)]]);
    }
  }
}

}  // namespace

void Calc_TCH_Derivs(job::Refinement_Job& J, int k, int n, int s, int sp, double u, double p, double Fa, double Fb,
                     double Af, int model_flag) {
  const Profile_Context_Type& c = J.Cycle.Profile_Context;
  const int ph = c.Cur_Phase;
  std::array<double, Num_Classes> cf{};
  cf.fill(1.0);
  const double Hk = c.Fwhm;
  const double HG = J.Arrays.HALFG(k, n), HL = J.Arrays.HALFL(k, n);
  double dH_dHG = 0.0, dH_dHL = 0.0, de_dHG = 0.0, de_dHL = 0.0;
  double width2 = 0.0, lor = 0.0, pos = 0.0, sl = 0.0, dl = 0.0;
  // The factors divide by p, not by p A_f: u carries A_f, which a division by it would take
  // out of the derivative (plainly wrong wherever A_f is not 1).
  if (p * Af > vanishing_profile && Hk > 0.0) {
    TCH_PV_Derivs(HG, HL, Hk, dH_dHG, dH_dHL, de_dHG, de_dHL);
    const double FL = c.Dprof_Deta * de_dHL + c.Dprof_Dfwhm * dH_dHL;
    const double FG =
        HG > clamped_gauss_width ? (c.Dprof_Deta * de_dHG + c.Dprof_Dfwhm * dH_dHG) / HG : 0.0;
    width2 = 0.5 * FG / p;
    lor = FL / p;
    pos = c.Dprof_D2theta / p;
    sl = c.Dprof_DSL / p;
    dl = c.Dprof_DDL / p;
  }
  const double tanth = J.Arrays.TANN(s);
  const double xi = J.Control.Phase_Pattern_Params.Value(ph, Slot_LorStr, n);
  const double hss = J.Arrays.HSS(s);
  cf[C_Width] = cf[C_GSize] = width2;
  cf[C_Cell] = 0.5 * pos;
  cf[C_Pos] = pos;
  cf[C_Shift_Model] = J.Control.Phase_Flags(ph).Sol != 0 ? pos : 1.0;
  cf[C_Strain] = xi * (hss > 0.0 ? lor / hss : 0.0) + 2.0 * width2 * tanth * (1.0 - xi) * (1.0 - xi);
  cf[C_LorStr] = (xi - 1.0) * hss * 2.0 * width2 * tanth + lor;
  cf[C_PX] = lor * tanth;
  cf[C_PY] = lor;
  cf[C_Size] = (model_flag & 1) == 0 ? lor : 1.0;
  cf[C_Shp1] = c.Asym_On ? sl : 0.0;
  cf[C_Shp2] = c.Asym_On ? dl : 0.0;
  cf[C_Asa] = c.Asym_On && Af > 0.0 ? Fa / Af : 0.0;
  cf[C_Asb] = c.Asym_On && Af > 0.0 ? Fb / Af : 0.0;
  add_row(J, n, ph, s, sp, u, cf, width2, lor, pos);
}

void Calc_Peak_Derivs(job::Refinement_Job& J, int n, int s, int sp, double u, double p, double Fa, double Fb, double q,
                      double Af) {
  const Profile_Context_Type& c = J.Cycle.Profile_Context;
  const int ph = c.Cur_Phase;
  std::array<double, Num_Classes> cf{};
  cf.fill(1.0);
  const double H = c.Fwhm;
  double width2 = 0.0, cellf = 0.0, pos = 0.0, eta = 0.0, sl = 0.0, dl = 0.0;
  // Divided by p, not by p A_f, as in Calc_TCH_Derivs.
  if (p * Af > vanishing_profile && H > 0.0) {
    width2 = c.Dprof_Dfwhm / H * 0.5 / p;
    cellf = 0.5 * c.Dprof_D2theta / p;
    const double aP = c.Asym_On && Af > 0.0 ? 2.0 * c.Delta * q / Af : 0.0;
    pos = (c.Dprof_D2theta + aP) / p;
    eta = c.Dprof_Deta / p;
    sl = c.Dprof_DSL / p;
    dl = c.Dprof_DDL / p;
  }
  cf[C_Width] = cf[C_GSize] = cf[C_Strain] = width2;
  cf[C_Cell] = cellf;
  cf[C_Pos] = pos;
  cf[C_Shift_Model] = J.Control.Phase_Flags(ph).Sol != 0 ? pos : 1.0;
  cf[C_Shape1] = cf[C_PX] = cf[C_LorStr] = eta;
  cf[C_Shp1] = c.Asym_On ? sl : 0.0;
  cf[C_Shp2] = c.Asym_On ? dl : 0.0;
  cf[C_Asa] = c.Asym_On && Af > 0.0 ? Fa / Af : 0.0;
  cf[C_Asb] = c.Asym_On && Af > 0.0 ? Fb / Af : 0.0;
  add_row(J, n, ph, s, sp, u, cf, width2, eta, pos);
}

bool Point_Residual(job::Refinement_Job& J, int i, int n, double bragg, double& r, double& w) {
  J.Arrays.YC(i, n) = bragg;
  if (std::abs(J.Control.Job(n)) > 1) return false;
  const double b = Get_Background(J, i, n);
  r = J.Arrays.Y(i, n) - bragg - b;
  const double yc = bragg + b;
  if (J.Control.Iwg(n) == 1) {
    // A point of integer weight 0 would divide by zero (an infinite variance, NaN sums): its
    // variance is 0, which gives it no weight below.
    const int iw = J.Arrays.IWW(i, n);
    J.Arrays.VAR(i, n) = iw != 0 ? std::abs(yc / iw) * J.Control.Variance_Ratio(n) : 0.0;
  }
  w = Point_Weight(J, i, n, yc);
  return true;
}

double Point_Weight(job::Refinement_Job& J, int i, int n, double yc) {
  double d = J.Arrays.VAR(i, n);
  if (J.Control.Iwg(n) == 2) {
    const double sg = 0.2 * (2.0 * yc + J.Arrays.Y(i, n)) / 3.0;
    d = sg * sg + J.Arrays.VAR(i, n);
  } else if (J.Control.Iwg(n) == 3) {
    const auto& cf = J.Arrays.WGHT(n).Coeff;  // places 2..7 of the seven weighting coefficients
    const double a = cf[0], bb = cf[1], dd = cf[3], ff = cf[5];
    const double Pw = ff * J.Arrays.Y(i, n) + (1.0 - ff) * yc;
    d = (a * Pw) * (a * Pw) + J.Arrays.VAR(i, n) + bb * Pw + dd;
  }
  // A variance of 0 (a zero count, a zero calculated value under scheme 1) or one that is no
  // finite number would give an infinite or NaN weight, and NaN through the normal equations:
  // such a point gets no weight.
  return d > 0.0 && std::isfinite(d) ? 1.0 / d : 0.0;
}

namespace {

// Four at a time (two vector halves where the machine has no wider ones); the same
// operations on every element as the plain loops.
typedef double v4d __attribute__((vector_size(32)));

// c0[a] += d[a] g0 and c1[a] += d[a] g1 for a < n.
[[gnu::always_inline]] inline void axpy2(double* __restrict c0, double* __restrict c1,
                                         const double* __restrict d, double g0, double g1,
                                         std::size_t n) {
  std::size_t a = 0;
  for (; a + 4 <= n; a += 4) {
    v4d dv, x0, x1;
    __builtin_memcpy(&dv, d + a, sizeof dv);
    __builtin_memcpy(&x0, c0 + a, sizeof x0);
    __builtin_memcpy(&x1, c1 + a, sizeof x1);
    x0 += dv * g0;
    x1 += dv * g1;
    __builtin_memcpy(c0 + a, &x0, sizeof x0);
    __builtin_memcpy(c1 + a, &x1, sizeof x1);
  }
  for (; a < n; ++a) {
    c0[a] += d[a] * g0;
    c1[a] += d[a] * g1;
  }
}

[[gnu::always_inline]] inline void axpy1(double* __restrict c, const double* __restrict d, double g,
                                         std::size_t n) {
  std::size_t a = 0;
  for (; a + 4 <= n; a += 4) {
    v4d dv, x;
    __builtin_memcpy(&dv, d + a, sizeof dv);
    __builtin_memcpy(&x, c + a, sizeof x);
    x += dv * g;
    __builtin_memcpy(c + a, &x, sizeof x);
  }
  for (; a < n; ++a) c[a] += d[a] * g;
}

// One point's terms of the normal equations: RJAC(nz[a], nz[b]) += dz[a] g_b for a <= b and
// VX(nz[b]) += r g_b, g_b = dz[b] ww, over the non-zero derivatives (numbers nz, values dz, in
// runs of consecutive numbers starting at run_start). The upper triangle is walked by columns,
// which lie contiguous in RJAC (column stride ld); two columns of a run at a time share the
// loads of dz. Every element takes one addition per point, so the sums keep the point order.
__attribute__((target_clones("avx2", "default"))) void add_point_normal(
    double* rjac, std::ptrdiff_t ld, double* vx, const int* nz, const double* dz,
    const std::size_t* run_start, std::size_t runs, double ww, double r) {
  const auto col = [&](int l) { return rjac + (l - 1) * ld - 1; };  // col(l)[j] is RJAC(j, l)
  for (std::size_t qc = 0; qc < runs; ++qc) {
    const std::size_t s0 = run_start[qc], s1 = run_start[qc + 1];
    std::size_t b = s0;
    for (; b + 1 < s1; b += 2) {
      const double g0 = dz[b] * ww, g1 = dz[b + 1] * ww;
      vx[nz[b] - 1] += r * g0;
      vx[nz[b + 1] - 1] += r * g1;
      double* const c0 = col(nz[b]);
      double* const c1 = col(nz[b + 1]);
      for (std::size_t q = 0; q < qc; ++q) {
        const std::size_t a0 = run_start[q];
        axpy2(c0 + nz[a0], c1 + nz[a0], dz + a0, g0, g1, run_start[q + 1] - a0);
      }
      axpy2(c0 + nz[s0], c1 + nz[s0], dz + s0, g0, g1, b + 1 - s0);
      c1[nz[b + 1]] += dz[b + 1] * g1;
    }
    if (b < s1) {
      const double g = dz[b] * ww;
      vx[nz[b] - 1] += r * g;
      double* const c = col(nz[b]);
      for (std::size_t q = 0; q < qc; ++q) {
        const std::size_t a0 = run_start[q];
        axpy1(c + nz[a0], dz + a0, g, run_start[q + 1] - a0);
      }
      axpy1(c + nz[s0], dz + s0, g, b + 1 - s0);
    }
  }
}

__attribute__((target_clones("avx2", "default"))) void add_block_point(double* c, const std::size_t* off, double* v,
                                                                      const double* dz, std::size_t n, double ww,
                                                                      double r);
__attribute__((target_clones("avx2", "default"))) void add_block_points(double* c, const std::size_t* off, double* v,
                                                                       const double* dza, double wwa, double ra,
                                                                       const double* dzb, double wwb, double rb,
                                                                       std::size_t n);

__attribute__((target_clones("avx512f", "avx2", "default"))) void add_block_points4(
    double* c, const std::size_t* off, double* v, const double* const* dz, const double* ww, const double* rr,
    std::size_t n, double* g);
__attribute__((target_clones("avx2", "default"))) void add_block_points4_sp(
    float* c, const std::size_t* off, double* v, const double* const* dz, const double* ww, const double* rr,
    std::size_t n, float* dzf);

// The length of a block's column or derivatives of n elements with its padding.
constexpr std::size_t padded_length(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

// The fours of points whose products a block's float triangle takes before they are added to
// its double one: about 64 float additions to an element between two, so that each element
// keeps close to single precision whatever the points.
constexpr int sp_quads_per_flush = 16;

// The float triangle of the block added to its double one, and cleared.
void sp_flush(Normal_Block& nb) {
  double* const c = nb.c.data();
  const float* const cf = nb.cf.data();
  for (std::size_t b = 0, n = nb.nz.size(); b < n; ++b) {
    double* const cb = c + nb.off[b];
    const float* const col = cf + nb.off[b];
    for (std::size_t a = 0; a <= b; ++a) cb[a] += col[a];
  }
  std::fill(nb.cf.begin(), nb.cf.end(), 0.0f);
  nb.quads = 0;
}

// A point's terms for the open block (its n derivatives in dz, which has room for the padding):
// held back, or added with the three points held back.
void block_add(Normal_Block& nb, double* dz, std::size_t n, double ww, double r) {
  const std::size_t n8 = padded_length(n);
  for (std::size_t a = n; a < n8; ++a) dz[a] = 0.0;
  if (nb.pending < 3) {
    const int q = nb.pending++;
    if (dz != nb.pend_dz[q].data()) nb.pend_dz[q].assign(dz, dz + n8);
    nb.pend_ww[q] = ww;
    nb.pend_r[q] = r;
    return;
  }
  const double* const d[4] = {nb.pend_dz[0].data(), nb.pend_dz[1].data(), nb.pend_dz[2].data(), dz};
  const double w4[4] = {nb.pend_ww[0], nb.pend_ww[1], nb.pend_ww[2], ww};
  const double r4[4] = {nb.pend_r[0], nb.pend_r[1], nb.pend_r[2], r};
  if (nb.sp) {
    add_block_points4_sp(nb.cf.data(), nb.off.data(), nb.v.data(), d, w4, r4, n, nb.dzf.data());
    if (++nb.quads == sp_quads_per_flush) sp_flush(nb);
  } else {
    add_block_points4(nb.c.data(), nb.off.data(), nb.v.data(), d, w4, r4, n, nb.g.data());
  }
  nb.pending = 0;
}

// Where the next point's derivatives for the open block go (n of them, with room for the
// padding): the place of a point held back, or the scratch dz when three are held back;
// block_add then takes them from there without a copy.
double* block_place(Normal_Block& nb, double* dz, std::size_t n) {
  if (nb.pending == 3) return dz;
  std::vector<double>& v = nb.pend_dz[nb.pending];
  if (v.size() != padded_length(n)) v.resize(padded_length(n));
  return v.data();
}

// The points held back added in their order.
void flush_block(Normal_Block& nb) {
  const std::size_t n = nb.nz.size();
  if (nb.pending >= 2)
    add_block_points(nb.c.data(), nb.off.data(), nb.v.data(), nb.pend_dz[0].data(), nb.pend_ww[0], nb.pend_r[0],
                     nb.pend_dz[1].data(), nb.pend_ww[1], nb.pend_r[1], n);
  if (nb.pending == 1 || nb.pending == 3) {
    const int q = nb.pending - 1;
    add_block_point(nb.c.data(), nb.off.data(), nb.v.data(), nb.pend_dz[q].data(), n, nb.pend_ww[q], nb.pend_r[q]);
  }
  nb.pending = 0;
}

void close_normal_block(Normal_Block& nb) {
  if (!nb.open) return;
  nb.open = false;
  flush_block(nb);
  if (nb.sp) sp_flush(nb);
  const std::size_t n = nb.nz.size();
  for (std::size_t b = 0; b < n; ++b) {
    double* const col = nb.rjac + (nb.nz[b] - 1) * nb.ld - 1;
    const double* const cb = nb.c.data() + nb.off[b];
    for (std::size_t a = 0; a <= b; ++a) col[nb.nz[a]] = cb[a];
    nb.vx[nb.nz[b] - 1] = nb.v[b];
  }
}

void open_normal_block(Normal_Block& nb, int np, double* rjac, std::ptrdiff_t ld, double* vx, const int* nz,
                       std::size_t n, bool sp) {
  nb.open = true;
  nb.pending = 0;
  nb.sp = sp;
  nb.off.resize(n);
  std::size_t m = 0;
  for (std::size_t b = 0; b < n; ++b) nb.off[b] = m, m += padded_length(b + 1);
  const std::size_t n8 = padded_length(n);
  if (sp) {
    nb.cf.assign(m, 0.0f);
    nb.dzf.resize(8 * n8);
    nb.quads = 0;
  }
  nb.rjac = rjac, nb.ld = ld, nb.vx = vx;
  nb.nz.assign(nz, nz + n);
  nb.mask.assign(static_cast<std::size_t>(np), 0);
  for (std::size_t a = 0; a < n; ++a) nb.mask[static_cast<std::size_t>(nz[a] - 1)] = -1;
  nb.c.assign(m, 0.0);
  nb.v.assign(n8, 0.0);
  nb.g.resize(4 * n8);
  for (std::size_t b = 0; b < n; ++b) {
    const double* const col = rjac + (nz[b] - 1) * ld - 1;
    double* const cb = nb.c.data() + nb.off[b];
    for (std::size_t a = 0; a <= b; ++a) cb[a] = col[nz[a]];
    nb.v[b] = vx[nz[b] - 1];
  }
}

typedef long long v4i __attribute__((vector_size(32)));
typedef int v4s __attribute__((vector_size(16)));
typedef unsigned char v4b __attribute__((vector_size(4)));

// Whether d[j] != 0 exactly where mask[j] has its bits set, j < n.
[[gnu::always_inline]] inline bool same_nonzeros(const double* d, const long long* mask, std::size_t n) {
  v4i diff = {0, 0, 0, 0};
  std::size_t j = 0;
  const v4d zero = {0.0, 0.0, 0.0, 0.0};
  for (; j + 4 <= n; j += 4) {
    v4d dv;
    v4i mv;
    __builtin_memcpy(&dv, d + j, sizeof dv);
    __builtin_memcpy(&mv, mask + j, sizeof mv);
    diff |= (dv != zero) ^ mv;
  }
  long long t = diff[0] | diff[1] | diff[2] | diff[3];
  for (; j < n; ++j) t |= (d[j] != 0.0 ? -1LL : 0LL) ^ mask[j];
  return t == 0;
}

// One point's terms added to the open block: c(a, b) += dz[a] g_b for a <= b and v[b] += r g_b,
// g_b = dz[b] ww (two columns at a time, sharing the loads of dz).
__attribute__((target_clones("avx2", "default"))) void add_block_point(
    double* c, const std::size_t* off, double* v, const double* dz, std::size_t n, double ww, double r) {
  std::size_t b = 0;
  for (; b + 1 < n; b += 2) {
    const double g0 = dz[b] * ww, g1 = dz[b + 1] * ww;
    v[b] += r * g0;
    v[b + 1] += r * g1;
    double* const c0 = c + off[b];
    double* const c1 = c + off[b + 1];
    axpy2(c0, c1, dz, g0, g1, b + 1);
    c1[b + 1] += dz[b + 1] * g1;
  }
  if (b < n) {
    const double g = dz[b] * ww;
    v[b] += r * g;
    axpy1(c + off[b], dz, g, b + 1);
  }
}

// Two points' terms added to the open block, point a's before point b's in every element (the
// sums of adding them one after the other), two columns at a time.
__attribute__((target_clones("avx2", "default"))) void add_block_points(
    double* c, const std::size_t* off, double* v, const double* dza, double wwa, double ra, const double* dzb,
    double wwb, double rb, std::size_t n) {
  std::size_t b = 0;
  for (; b + 1 < n; b += 2) {
    const double ga0 = dza[b] * wwa, ga1 = dza[b + 1] * wwa;
    const double gb0 = dzb[b] * wwb, gb1 = dzb[b + 1] * wwb;
    v[b] = (v[b] + ra * ga0) + rb * gb0;
    v[b + 1] = (v[b + 1] + ra * ga1) + rb * gb1;
    double* const c0 = c + off[b];
    double* const c1 = c + off[b + 1];
    const std::size_t len = b + 1;
    std::size_t a = 0;
    for (; a + 4 <= len; a += 4) {
      v4d da, db, x0, x1;
      __builtin_memcpy(&da, dza + a, sizeof da);
      __builtin_memcpy(&db, dzb + a, sizeof db);
      __builtin_memcpy(&x0, c0 + a, sizeof x0);
      __builtin_memcpy(&x1, c1 + a, sizeof x1);
      x0 += da * ga0;
      x1 += da * ga1;
      x0 += db * gb0;
      x1 += db * gb1;
      __builtin_memcpy(c0 + a, &x0, sizeof x0);
      __builtin_memcpy(c1 + a, &x1, sizeof x1);
    }
    for (; a < len; ++a) {
      c0[a] = (c0[a] + dza[a] * ga0) + dzb[a] * gb0;
      c1[a] = (c1[a] + dza[a] * ga1) + dzb[a] * gb1;
    }
    c1[b + 1] = (c1[b + 1] + dza[b + 1] * ga1) + dzb[b + 1] * gb1;
  }
  if (b < n) {
    const double ga = dza[b] * wwa, gb = dzb[b] * wwb;
    v[b] = (v[b] + ra * ga) + rb * gb;
    double* const c0 = c + off[b];
    for (std::size_t a = 0; a <= b; ++a) c0[a] = (c0[a] + dza[a] * ga) + dzb[a] * gb;
  }
}

// Eight at a time where the machine has 512-bit vectors (two or four vector parts elsewhere).
typedef double v8d __attribute__((vector_size(64)));

// Elements [e, e + 8) of column cb take four points' terms in their order (h: the points'
// derivatives of the column times their weights).
[[gnu::always_inline]] inline void block_column8(double* cb, const double* const* dz, const double* h,
                                                 std::size_t e) {
  v8d x, y;
  __builtin_memcpy(&x, cb + e, sizeof x);
#pragma GCC unroll 4
  for (int p = 0; p < 4; ++p) {
    __builtin_memcpy(&y, dz[p] + e, sizeof y);
    x += y * h[p];
  }
  __builtin_memcpy(cb + e, &x, sizeof x);
}

// Four points' terms added to the open block, in their order in every element (the sums of
// adding them one after the other): the derivatives dz padded with zeros, g the room for their
// products with the weights. Two columns at a time, sharing the loads of the derivatives, each
// over its padded length (the elements past the diagonal take terms that are never read).
__attribute__((target_clones("avx512f", "avx2", "default"))) void add_block_points4(
    double* c, const std::size_t* off, double* v, const double* const* dz, const double* ww, const double* rr,
    std::size_t n, double* g) {
  const std::size_t n8 = padded_length(n);
  for (std::size_t a = 0; a < n8; a += 8) {
    v8d x, e;
    __builtin_memcpy(&x, v + a, sizeof x);
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
      __builtin_memcpy(&e, dz[p] + a, sizeof e);
      e *= ww[p];
      __builtin_memcpy(g + static_cast<std::size_t>(p) * n8 + a, &e, sizeof e);
      x += rr[p] * e;
    }
    __builtin_memcpy(v + a, &x, sizeof x);
  }
  // The derivatives' places held apart from dz, which the stores to c might otherwise reach.
  const double* const d[4] = {dz[0], dz[1], dz[2], dz[3]};
  std::size_t b = 0;
  for (; b + 1 < n; b += 2) {
    double* const c0 = c + off[b];
    double* const c1 = c + off[b + 1];
    const double h0[4] = {g[b], g[n8 + b], g[2 * n8 + b], g[3 * n8 + b]};
    const double h1[4] = {g[b + 1], g[n8 + b + 1], g[2 * n8 + b + 1], g[3 * n8 + b + 1]};
    // b is even: column b + 1 has the padded length of column b.
    const std::size_t len = padded_length(b + 1);
    for (std::size_t e = 0; e < len; e += 8) {
      v8d x0, x1, y;
      __builtin_memcpy(&x0, c0 + e, sizeof x0);
      __builtin_memcpy(&x1, c1 + e, sizeof x1);
#pragma GCC unroll 4
      for (int p = 0; p < 4; ++p) {
        __builtin_memcpy(&y, d[p] + e, sizeof y);
        x0 += y * h0[p];
        x1 += y * h1[p];
      }
      __builtin_memcpy(c0 + e, &x0, sizeof x0);
      __builtin_memcpy(c1 + e, &x1, sizeof x1);
    }
  }
  if (b < n) {
    const double h[4] = {g[b], g[n8 + b], g[2 * n8 + b], g[3 * n8 + b]};
    for (std::size_t e = 0; e < padded_length(b + 1); e += 8) block_column8(c + off[b], d, h, e);
  }
}

// Four points' terms added to an open block of the single-precision modes: the triangle's
// products in floats (c, the block's float triangle, column b at off[b]), eight elements at a
// time, from the derivatives and their products with the weights as floats (dzf: eight runs of
// n rounded up to eight, padded with zeros); v in double, with the operations of
// add_block_points4 on each element.
__attribute__((target_clones("avx2", "default"))) void add_block_points4_sp(
    float* c, const std::size_t* off, double* v, const double* const* dz, const double* ww, const double* rr,
    std::size_t n, float* dzf) {
  typedef float v4f __attribute__((vector_size(16)));
  const std::size_t n8 = (n + 7) & ~std::size_t{7};
  float* const gf = dzf + 4 * n8;  // gf[p n8 + a] is dz[p][a] ww[p]
  std::size_t a = 0;
  for (; a + 4 <= n; a += 4) {
    v4d vv;
    __builtin_memcpy(&vv, v + a, sizeof vv);
    for (int p = 0; p < 4; ++p) {
      v4d x;
      __builtin_memcpy(&x, dz[p] + a, sizeof x);
      const v4d g = x * ww[p];
      vv += rr[p] * g;
      const v4f xf = __builtin_convertvector(x, v4f), gv = __builtin_convertvector(g, v4f);
      __builtin_memcpy(dzf + static_cast<std::size_t>(p) * n8 + a, &xf, sizeof xf);
      __builtin_memcpy(gf + static_cast<std::size_t>(p) * n8 + a, &gv, sizeof gv);
    }
    __builtin_memcpy(v + a, &vv, sizeof vv);
  }
  for (; a < n8; ++a) {
    for (int p = 0; p < 4; ++p) {
      const std::size_t q = static_cast<std::size_t>(p) * n8 + a;
      if (a < n) {
        const double g = dz[p][a] * ww[p];
        v[a] += rr[p] * g;
        dzf[q] = static_cast<float>(dz[p][a]);
        gf[q] = static_cast<float>(g);
      } else {
        dzf[q] = gf[q] = 0.0f;
      }
    }
  }
  add_block_triangle4_sp(c, off, dzf, n);
}

// Releases, oldest first, the windows taken in this pass that the points have left (point i of
// pattern n; pattern 0 when the pass is over) while the values kept and room more points pass
// their bound. The windows of earlier passes are kept (no longer candidates), as is one taken
// again since; the first window still in reach ends the release.
void release_left_windows(Profile_State& S, int i, int n, std::size_t room) {
  while (!S.axial_takings.empty() && S.axial_takings.front().pass != S.pass_number) S.axial_takings.pop_front();
  while (S.axial_points_kept + S.passing_points_kept + room > S.axial_points_bound && !S.axial_takings.empty()) {
    const auto t = S.axial_takings.front();
    Axial_Refl& a = S.axial_refls[t.u];
    if (a.taken == t.taken) {
      if (a.n == n && a.first + static_cast<int>(a.x.size()) > i) break;
      S.axial_points_kept -= a.x.size();
      a = Axial_Refl{};
    }
    S.axial_takings.pop_front();
  }
}

// Releases, oldest first, the windows without the quadrature that the points have left (point i
// of pattern n; all of them with pattern 0); the first one still in reach ends the release.
void release_passed_windows(Profile_State& S, int i, int n) {
  while (!S.passing_takings.empty()) {
    const auto t = S.passing_takings.front();
    Axial_Refl& a = S.axial_refls[t.u];
    if (a.taken == t.taken) {
      if (a.n == n && a.first + static_cast<int>(a.x.size()) > i) break;
      S.passing_points_kept -= a.x.size();
      a = Axial_Refl{};
    }
    S.passing_takings.pop_front();
  }
}

// The peak whose axial-divergence profile is taken: shape eta, width H, S_L and D_L, position
// P, with or without the asymmetry and the HPS form of the quadrature.
struct Axial_Peak {
  double eta = 0.0, H = 0.0, SL = 0.0, DL = 0.0, P = 0.0;
  bool asym = false, hps = false;
};

// The peak of the reflection in the profile context (shape eta).
Axial_Peak context_peak(const Profile_Context_Type& c, double eta) {
  return {eta, c.Fwhm, c.Asym_SL, c.Asym_DL, c.Two_Theta_Peak, c.Asym_On, c.Hps_On};
}

// The axial-divergence profile and its derivatives at the points x of peak pk (prof_val's
// calls point by point).
void take_axial_values(job::Refinement_Job& J, const Axial_Peak& pk, const std::vector<double>& x,
                       std::vector<Axial_Values>& v) {
  namespace F = KSX_PowderProfiles_Finger;
  Profile_State& S = J.Profile;
  const std::size_t np = x.size();
  std::vector<double>& w = S.axial_scratch;
  w.resize(6 * np);
  const F::Finger_Slopes sl{w.data() + np, w.data() + 2 * np, w.data() + 3 * np, w.data() + 4 * np, w.data() + 5 * np};
  F::prof_val_points(pk.eta, pk.H, pk.SL, pk.DL, x.data(), np, pk.P, w.data(), &sl, pk.asym, pk.hps);
  v.resize(np);
  for (std::size_t q = 0; q < np; ++q) v[q] = {w[q], sl.dt[q], sl.dg[q], sl.de[q], sl.ds[q], sl.dd[q]};
  S.axial_points_taken += np;
}

// The points of a window taken without keeping it that are taken together.
constexpr int axial_chunk_points = 32;

// The profile's value and derivatives at point i from those of the window (Axial_Values).
double axial_value_at(Profile_Context_Type& c, const Axial_Values& r) {
  c.Dln_Dx2 = 0.0;
  c.Dprof_D2theta = r.d2theta, c.Dprof_Dfwhm = r.dfwhm, c.Dprof_Deta = r.deta;
  c.Dprof_DSL = r.dsl, c.Dprof_DDL = r.ddl;
  return r.value;
}

// Point i of window a (index u) taken without keeping it (its points a.first to
// a.direct_end - 1): from the values of the next axial_chunk_points of them, taken together
// and held in the chunk of the reflection's overlap slot until the points have passed them.
// In the single-precision modes each point is taken on its own.
double direct_axial_profile(job::Refinement_Job& J, const Axial_Refl& a, std::size_t u, int i, int n, int k,
                            int code, double x, double x2, double P, double eta) {
  if (Single_Precision_Mode(J, n)) return Calc_Profile_Function(J, n, code, x2, P);
  Profile_State& S = J.Profile;
  const auto s = static_cast<std::size_t>(Ring_Slot(J, k));
  if (S.axial_chunks.size() <= s) S.axial_chunks.resize(s + 1);
  Profile_State::Axial_Chunk& ch = S.axial_chunks[s];
  if (ch.u != u || ch.taken != a.taken || i < ch.first || i - ch.first >= static_cast<int>(ch.points.size())) {
    const int np = std::min(axial_chunk_points, a.direct_end - i);
    ch.u = u, ch.taken = a.taken, ch.first = i;
    std::vector<double>& xs = S.axial_chunk_x;
    std::vector<Axial_Values>& vs = S.axial_chunk_v;
    xs.assign(&J.Arrays.TXV(i, n), &J.Arrays.TXV(i, n) + np);
    take_axial_values(J, context_peak(J.Cycle.Profile_Context, eta), xs, vs);
    ch.points.resize(static_cast<std::size_t>(np));
    for (std::size_t q = 0; q < xs.size(); ++q) ch.points[q] = {xs[q], vs[q]};
  }
  const Profile_State::Axial_Chunk::Point& pt = ch.points[static_cast<std::size_t>(i - ch.first)];
  if (pt.x != x) return Calc_Profile_Function(J, n, code, x2, P);
  return axial_value_at(J.Cycle.Profile_Context, pt.v);
}

// Reads ahead for reflection k (slot s) of codes 7 and 12 at point i of pattern n: its window's
// record and chunk (values first), or the values of point i there. The reflections of a point
// are many and each reads places of its own, so the reads are asked for some reflections early.
[[gnu::always_inline]] inline void prefetch_axial(const job::Refinement_Job& J, int i, int n, int k, int s,
                                                  bool values) {
  const Profile_State& S = J.Profile;
  const std::size_t u = static_cast<std::size_t>(n - 1) * (static_cast<std::size_t>(J.Run_Dimensions.MaxREFLX) + 1) +
                        static_cast<std::size_t>(k);
  const auto us = static_cast<std::size_t>(s);
  if (!values) {
    if (u < S.axial_refls.size()) __builtin_prefetch(&S.axial_refls[u]);
    if (us < S.axial_chunks.size()) __builtin_prefetch(&S.axial_chunks[us]);
    return;
  }
  if (u < S.axial_refls.size()) {
    const Axial_Refl& a = S.axial_refls[u];
    const auto m = static_cast<std::size_t>(i - a.first);
    if (i >= a.first && m < a.v.size()) __builtin_prefetch(&a.v[m]);
  }
  if (us < S.axial_chunks.size()) {
    const Profile_State::Axial_Chunk& ch = S.axial_chunks[us];
    const auto m = static_cast<std::size_t>(i - ch.first);
    if (i >= ch.first && m < ch.points.size()) __builtin_prefetch(&ch.points[m]);
  }
}

// The record of reflection k's window as its point i (the first that it reaches, or one
// inside) finds it: the values kept from an earlier point or pass while the peak, widths and
// shape stay, else taken from i on and kept, or (direct set) past the bound a window whose
// points are taken without keeping them (from a.first to a.direct_end - 1). fresh tells that
// the values were taken here. u is the record's index.
Axial_Refl& axial_window(job::Refinement_Job& J, int i, int n, int k, int code, const Axial_Peak& pk, double Hs,
                         std::size_t& u, bool& direct, bool& fresh) {
  Profile_State& S = J.Profile;
  const std::size_t per_pattern = static_cast<std::size_t>(J.Run_Dimensions.MaxREFLX) + 1;
  u = static_cast<std::size_t>(n - 1) * per_pattern + static_cast<std::size_t>(k);
  if (S.axial_refls.size() <= u) S.axial_refls.resize(std::max(u + 1, static_cast<std::size_t>(n) * per_pattern));
  Axial_Refl& a = S.axial_refls[u];
  direct = fresh = false;
  const bool same = a.k == k && a.n == n && a.code == code && a.asym == pk.asym && a.hps == pk.hps &&
                    a.eta == pk.eta && a.H == pk.H && a.sl == pk.SL && a.dl == pk.DL && a.peak == pk.P;
  const int m = i - a.first;
  if (same && m >= 0 && i < a.direct_end) {
    direct = true;
    return a;
  }
  if (same && m >= 0 && m < static_cast<int>(a.x.size())) return a;
  // The points from i to the end of the window.
  (a.asym ? S.axial_points_kept : S.passing_points_kept) -= a.x.size();
  a.k = k, a.n = n, a.code = code, a.asym = pk.asym, a.hps = pk.hps, a.eta = pk.eta, a.H = pk.H;
  a.sl = pk.SL, a.dl = pk.DL, a.peak = pk.P, a.first = i, a.direct_end = 0;
  a.x.clear();
  a.v.clear();
  a.x.shrink_to_fit();
  a.v.shrink_to_fit();
  const double W2 = J.Control.Wdt(n) * J.Control.Wdt(n);
  const double P = pk.P;
  // The window's end first, so that the values take no more room than they need.
  int end = i;
  for (; end <= J.Control.NPTS(n); ++end) {
    const double xj = J.Arrays.TXV(end, n);
    const double d = xj - P;
    if (d * d / (Hs * Hs) > W2 && xj > P) break;
  }
  const std::size_t points = static_cast<std::size_t>(end - i);
  S.axial_points_bound = Axial_Points_Bound(J);
  if (a.asym) release_left_windows(S, i, n, points);
  else release_passed_windows(S, i, n);
  if (S.axial_points_kept + S.passing_points_kept + points > S.axial_points_bound) {
    a.taken = ++S.axial_taken;
    a.direct_end = end;
    direct = true;
    return a;
  }
  a.x.reserve(points);
  a.v.reserve(points);
  // The whole window in one call.
  a.x.assign(&J.Arrays.TXV(i, n), &J.Arrays.TXV(i, n) + points);
  take_axial_values(J, pk, a.x, a.v);
  fresh = true;
  a.taken = ++S.axial_taken;
  if (a.asym) {
    S.axial_points_kept += a.x.size();
    S.axial_takings.push_back({u, a.taken, S.pass_number});
  } else {
    // Without the quadrature a window costs little to take again: it is kept while the
    // points are in it.
    S.passing_points_kept += a.x.size();
    S.passing_takings.push_back({u, a.taken, S.pass_number});
  }
  return a;
}

// The profile of codes 7 and 12 of reflection k at point i: the values kept for the
// reflection's window (Axial_Refl), taken again when its peak, widths or shape changed. Where
// the windows in reach already hold the bound of what may be kept, as when thousands of broad
// reflections overlap every point, a new window is not kept: its points are taken a few at a
// time as the points reach them (direct_axial_profile).
double axial_profile(job::Refinement_Job& J, int i, int n, int k, int code, double x, double x2, double P, double Hs) {
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  const double eta = J.Cycle.Peak_Eta(c.Cur_Phase, n);
  std::size_t u = 0;
  bool direct = false, fresh = false;
  Axial_Peak pk = context_peak(c, eta);
  pk.P = P;
  const Axial_Refl& a = axial_window(J, i, n, k, code, pk, Hs, u, direct, fresh);
  if (direct) return direct_axial_profile(J, a, u, i, n, k, code, x, x2, P, eta);
  if (fresh) c.Two_Theta = x;
  const std::size_t q = static_cast<std::size_t>(i - a.first);
  if (q >= a.x.size() || a.x[q] != x) return Calc_Profile_Function(J, n, code, x2, P);
  return axial_value_at(c, a.v[q]);
}

// The row of slot s split by the classes cls of phase ph in pattern n.
const Ring_Row& split_row(Profile_State& S, int s, int ph, int n, const std::vector<unsigned char>& cls) {
  Ring_Row& r = ring_row(S, s);
  if (r.split_version == S.class_version && r.split_phase == ph && r.split_pattern == n) return r;
  // Each part sized for what it holds and one entry more (the entries of the other part are
  // written at its end), then cut: a row of the same classes as the last one stored in the
  // slot, as at every cycle, finds its parts sized already.
  const std::size_t nm = r.index.size();
  std::size_t plain_count = 0;
  for (std::size_t m = 0; m < nm; ++m) plain_count += cls[static_cast<std::size_t>(r.index[m])] == C_Int;
  r.plain_index.resize(plain_count + 1), r.plain_value.resize(plain_count + 1), r.plain_runs.resize(plain_count + 2);
  r.other_index.resize(nm - plain_count + 1), r.other_value.resize(nm - plain_count + 1);
  r.other_class.resize(nm - plain_count + 1);
  std::size_t np = 0, no = 0, nr = 0;
  // Every entry written to both parts and kept in the one of its class (no branch to
  // mispredict).
  int* const pi = r.plain_index.data();
  double* const pv = r.plain_value.data();
  std::size_t* const pr = r.plain_runs.data();
  int* const oi = r.other_index.data();
  double* const ov = r.other_value.data();
  unsigned char* const oc = r.other_class.data();
  const int* const ri = r.index.data();
  const double* const rv = r.value.data();
  const unsigned char* const cl = cls.data();
  // The parameter after the last plain entry, held apart so that no step waits on a store.
  int next_plain = -1;
  for (std::size_t m = 0; m < nm; ++m) {
    const int j = ri[m];
    const double v = rv[m];
    const unsigned char c = cl[static_cast<std::size_t>(j)];
    const bool plain = c == C_Int;
    pr[nr] = np;
    nr += plain && next_plain != j;
    next_plain = plain ? j + 1 : next_plain;
    pi[np] = j;
    pv[np] = v;
    np += plain;
    oi[no] = j;
    ov[no] = v;
    oc[no] = c;
    no += !plain;
  }
  r.plain_runs[nr++] = np;
  r.plain_index.resize(np), r.plain_value.resize(np), r.plain_runs.resize(nr);
  r.other_index.resize(no), r.other_value.resize(no), r.other_class.resize(no);
  r.split_version = S.class_version;
  r.split_phase = ph;
  r.split_pattern = n;
  return r;
}

const Slot_Angles& slot_angles(job::Refinement_Job& J, int s, int k, int n, double tk) {
  std::vector<Slot_Angles>& cache = J.Profile.slot_angle_cache;
  if (cache.size() <= static_cast<std::size_t>(s)) cache.resize(static_cast<std::size_t>(s) + 1);
  Slot_Angles& a = cache[static_cast<std::size_t>(s)];
  if (a.k != k || a.n != n || a.two_theta != tk || a.shift != J.Control.Displacement_Shift(n)) {
    a.k = k, a.n = n, a.two_theta = tk, a.shift = J.Control.Displacement_Shift(n);
    a.sin_2theta = std::sin(tk * std::numbers::pi / 180.0);
    a.sycos = SyCos_Factor(J, n, tk);
  }
  return a;
}

void fill_consts(job::Refinement_Job& J, Refl_Consts& r, int k, int n, int s) {
  r.k = k, r.n = n;
  r.skip = true;
  const int ph = Refl_Phase(J.Arrays.IREFS(k, n));
  if (J.Control.Contrib(ph, n) == 0) return;
  const double Hk = J.Arrays.REFS(k, 1, n);
  if (!(Hk > 0.0)) return;  // a reflection without width this cycle
  r.skip = false;
  r.ph = ph;
  r.Hk = Hk;
  const int code = J.Control.Phase_Npr(ph, n);
  r.code = code;
  const auto& PV = J.Control.Phase_Pattern_Params.Value;
  const auto par = [&](int slot) { return PV(ph, slot, n); };
  const double tk = J.Arrays.REFS(k, 2, n);
  r.tk = tk;
  r.eta = r.eta_r = 0.0;
  if (code == Npr_Pseudo_Voigt || code == Npr_Split_PV || code == Npr_PV_Axial) {
    r.eta = par(Slot_Shape1) + par(Slot_PX) * tk + par(Slot_LorStr) * Hk;
    r.peak_eta = r.eta;
    if (code == Npr_Split_PV) r.eta_r = par(Slot_EtaRght0) + par(Slot_XRght) * tk;
  } else if (code == Npr_Pearson_VII) {
    r.peak_eta = par(Slot_Shape1) + 100.0 * par(Slot_PX) / tk + 10000.0 * par(Slot_PY) / (tk * tk);
  } else if (code == Npr_Tripled_PV) {
    r.peak_eta = par(Slot_Shape1);
  } else if (code == Npr_TCH_PV) {
    r.peak_eta = J.Arrays.GAM(k, n);
    r.HG = J.Arrays.HALFG(k, n), r.HL = J.Arrays.HALFL(k, n);
    TCH_PV_Derivs(r.HG, r.HL, Hk, r.dH_dHG, r.dH_dHL, r.de_dHG, r.de_dHL);
  }
  r.asym = tk <= J.Control.AsyLim(n);
  const auto& gp = J.Control.Pattern_Params.Value;
  const Slot_Angles& ang = slot_angles(J, s, k, n, tk);
  r.P = tk + Position_Correction_Values(gp(Slot_Zero, n), par(Slot_PhZero), gp(Slot_SySin, n),
                                        par(Slot_PhSySin), gp(Slot_SyCos, n), par(Slot_PhSyCos),
                                        ang.sin_2theta, ang.sycos);
  if (code == Npr_TCH_PV || code == Npr_PV_Axial) {
    r.SL = J.Arrays.SL_I(k, n) + par(Slot_Shp1);
    r.DL = J.Arrays.DL_I(k, n) + par(Slot_Shp2);
  }
  if (code == Npr_Split_PV) {
    r.HR = J.Arrays.HALFL(k, n);
    r.norm11 = ((1.0126586 * r.eta + 2.128934) * Hk + (1.0126586 * r.eta_r + 2.128934) * r.HR) * 0.25;
    // The side that Shp1 and Shp2 widen is chosen by the angle the reflection routine uses for
    // the widths (without the zero shifts), so that the derivatives follow the widths computed.
    const double disp = tk + gp(Slot_SyCos, n) * SyCos_Factor(J, n, tk) +
                        gp(Slot_SySin, n) * std::sin(tk * 3.14159265358979 / 180.0);
    r.disp_low = disp <= 90.0;
  }
  r.W2 = J.Control.Wdt(n) * J.Control.Wdt(n);
  r.inv_H = 1.0 / Hk;
  r.tanth = J.Arrays.TANN(s);
  r.t2 = J.Arrays.TANN2(s);
  if (code == Npr_Tripled_PV) {
    r.tri_shift = par(Slot_Shp1) * r.tanth * deg_per_rad;
    r.tri_y = par(Slot_PY) + par(Slot_Shp2) * r.tanth;
    r.tri_x = par(Slot_PX);
  }
  r.asy1 = par(Slot_Asy1), r.asy2 = par(Slot_Asy2), r.asy3 = par(Slot_Asy3), r.asy4 = par(Slot_Asy4);
  r.L = J.Arrays.REFS(k, 3, n);
  r.scale = par(Slot_Scale);
  r.ffc = J.Arrays.FF(k, n) * J.Arrays.CORR(k, n);
  if (code == Npr_Pseudo_Voigt) {
    using namespace pv_shape;
    r.g_val = (1.0 - r.eta) * gauss_norm;
    r.l_val = r.eta * two_over_pi;
    r.g_der = gauss_norm * four_ln2 * (1.0 - r.eta);
    r.l_der = 4.0 * two_over_pi * r.eta;
    r.LS = r.L * r.scale;
    r.a_fa = r.asy1 / r.tanth + r.asy3 / r.t2;
    r.a_fb = r.asy2 / r.tanth + r.asy4 / r.t2;
  }
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  r.sol = pf.Sol != 0;
  r.size7 = pf.Size_Model != 0 || pf.Str >= 2;
  r.xi = par(Slot_LorStr);
  r.hss = J.Arrays.HSS(s);
  r.special = (J.Arrays.SPEC_REF(k, n) & 1) != 0;
  if (r.special) {
    const int sp = J.Arrays.ICOD(k, n);
    for (int m = 0; m < 3; ++m) r.sp_num[m] = J.Control.Phase_Pattern_Params.Num(ph, sp + m, n);
  }
  const int nv = J.Arrays.IHKL(k, n);
  r.satellite = nv > 0;
  if (r.satellite)
    for (int m = 0; m < 3; ++m) r.vec_num[m] = J.Control.Prop_Vectors.Num(m + 1, nv, ph);
  if (J.Control.Nref_Par > 0) r.cls = &Param_Classes(J, ph, n);
}

// The constants of reflection k in slot s, kept through a pass while the slot's row stays.
const Refl_Consts& take_consts(job::Refinement_Job& J, int k, int n, int s);
[[gnu::always_inline]] inline const Refl_Consts& consts_of(job::Refinement_Job& J, int k, int n, int s) {
  const Profile_State& S = J.Profile;
  const auto u = static_cast<std::size_t>(s);
  if (S.pass_open && u < S.refl_consts.size() && u < S.slot_stamps.size()) {
    const Refl_Consts& r = S.refl_consts[u];
    if (r.pass == S.pass_number && r.k == k && r.n == n && r.stamp == S.slot_stamps[u]) return r;
  }
  return take_consts(J, k, n, s);
}

const Refl_Consts& take_consts(job::Refinement_Job& J, int k, int n, int s) {
  Profile_State& S = J.Profile;
  if (S.refl_consts.size() <= static_cast<std::size_t>(s)) S.refl_consts.resize(static_cast<std::size_t>(s) + 1);
  Refl_Consts& r = S.refl_consts[static_cast<std::size_t>(s)];
  const unsigned stamp =
      static_cast<std::size_t>(s) < S.slot_stamps.size() ? S.slot_stamps[static_cast<std::size_t>(s)] : 0;
  if (S.pass_open && r.pass == S.pass_number && r.k == k && r.n == n && r.stamp == stamp) return r;
  fill_consts(J, r, k, n, s);
  r.pass = S.pass_open ? S.pass_number : 0;
  r.stamp = stamp;
  if (!r.skip && J.Control.Nref_Par > 0) split_row(S, s, r.ph, n, *r.cls);
  return r;
}

// Adds the derivatives of the reflection in slot s at the point: its row of inner derivatives
// times V and the class factors cf, the special reflection's own parameters and a satellite's
// propagation-vector components with the factors of f.
[[gnu::always_inline]] inline void add_pair_row(job::Refinement_Job& J, const Profile_State& S, double* deriv, int NP, int s,
                                                const Refl_Consts& r, int code, double V,
                                                const std::array<double, Num_Classes>& cf,
                                                const Class_Factors& f) {
  const std::vector<unsigned char>& cls = *r.cls;
  const Ring_Row& row = S.ring_rows[static_cast<std::size_t>(s)];
  // Entries of the intensity class have the factor 1.
  {
    const int* const ri = row.plain_index.data();
    const double* const rv = row.plain_value.data();
    const std::size_t* const runs = row.plain_runs.data();
    const std::size_t nruns = row.plain_runs.size();
    for (std::size_t q = 0; q + 1 < nruns; ++q) {
      const std::size_t m0 = runs[q];
      axpy1(deriv + ri[m0], rv + m0, V, runs[q + 1] - m0);
    }
  }
  {
    const std::size_t m_end = row.other_index.size();
    const int* const ri = row.other_index.data();
    const double* const rv = row.other_value.data();
    const unsigned char* const cl = row.other_class.data();
#pragma GCC unroll 4
    for (std::size_t m = 0; m < m_end; ++m) deriv[ri[m]] += rv[m] * V * cf[cl[m]];
  }
  if (!r.special && !r.satellite) return;
  // A special reflection's own parameters and the propagation-vector components of a
  // satellite, whose numbers the class table of the phase does not hold.
  const auto fix = [&](int num, double factor) {
    if (num > 0 && num <= NP)
      J.Arrays.DERIV(num) += J.Arrays.DERSTO(s, num) * V * (factor - cf[cls[static_cast<std::size_t>(num)]]);
  };
  if (r.special) {
    if (code == Npr_TCH_PV) {
      fix(r.sp_num[0], f.width2);
      fix(r.sp_num[1], f.lor);
      fix(r.sp_num[2], f.pos);
    } else if (code == Npr_PV_Axial) {
      fix(r.sp_num[0], f.width2);
      fix(r.sp_num[1], f.eta);
      fix(r.sp_num[2], f.pos);
    }
  }
  if (r.satellite)
    for (int cc = 0; cc < 3; ++cc) fix(r.vec_num[cc], f.cell);
}

// The ring of the pseudo-Voigt pass by reflections (Window_Pass) is taken when the reflections
// reach at least this many points each on average.
constexpr double min_ring_window = 16.0;

// A row stored in slot s: a reflection of the ring whose window is not through yet would take
// other values than the point path, which reads the row again (the rest of the pass goes to
// it); otherwise the slot is free for the reflection stored next.
void window_row_stored(Window_Pass& w, int s) {
  const auto us = static_cast<std::size_t>(s);
  if (!w.on || us >= w.slot_k.size() || w.slot_k[us] == 0) return;
  if (w.slot_end[us] > w.last_point) w.on = false;
  w.slot_k[us] = 0;
  ++w.slot_changes;
}

void window_reset(Window_Pass& w) {
  w.on = false;
  w.n = 0;
  w.done = 0;
  w.last_point = 0;
  std::fill(w.tag.begin(), w.tag.end(), 0);
  std::fill(w.slot_k.begin(), w.slot_k.end(), 0);
  ++w.slot_changes;
}

// The padding of the ring's rows (one cache line of doubles); the partial vectors of eight
// floats at a row's end in the single-precision sums reach into it.
constexpr std::size_t ring_row_pad = 8;

// Makes the ring hold at least `len` points ahead of point `from` (the columns of points from
// `from` on move to their places in the longer ring).
// The ring's sums are held in D, or in Df in single precision (T double or float).
template <class T>
void window_grow_sums(Window_Pass& w, std::vector<T>& ring, std::size_t len, int from) {
  const std::size_t rows = static_cast<std::size_t>(w.np) + 1;
  if (w.R >= len && ring.size() == rows * w.RS) return;
  std::size_t R = std::max<std::size_t>(w.R, 256);
  while (R < len) R *= 2;
  const std::size_t RS = R + ring_row_pad;
  std::vector<T> D(rows * RS, T(0));
  std::vector<int> tag(R, 0);
  if (ring.size() == rows * w.RS) {
    for (std::size_t c = 0; c < w.R; ++c) {
      const int p = w.tag[c];
      if (p < from || p <= 0) continue;
      const std::size_t c2 = static_cast<std::size_t>(p) & (R - 1);
      tag[c2] = p;
      for (std::size_t j = 0; j < rows; ++j) D[j * RS + c2] = ring[j * w.RS + c];
    }
  }
  ring.swap(D);
  w.tag.swap(tag);
  w.R = R;
  w.RS = RS;
}

void window_grow(Window_Pass& w, std::size_t len, int from) {
  if (w.sp) {
    window_grow_sums(w, w.Df, len, from);
  } else {
    window_grow_sums(w, w.D, len, from);
  }
}

// The factor of each class in the pass by reflections (those of the point path for code 5),
// over the points of the window: ones and zeros, the cell, position, asymmetry, width and shape
// factors (T double or float).
template <class T>
void window_class_factors(const T* (&fc)[Num_Classes], const Refl_Consts& r, const T* one, const T* zero,
                          const T* cell, const T* pos, const T* asa, const T* asb, const T* width2,
                          const T* eta_f) {
  for (auto& f : fc) f = one;
  fc[C_Width_Right] = fc[C_EtaR] = fc[C_XR] = zero;
  fc[C_Cell] = cell;
  fc[C_Pos] = pos;
  fc[C_Shift_Model] = r.sol ? pos : one;
  fc[C_Asa] = r.asym ? asa : zero;
  fc[C_Asb] = r.asym ? asb : zero;
  fc[C_Width] = fc[C_GSize] = fc[C_Strain] = width2;
  fc[C_Shape1] = fc[C_PX] = fc[C_LorStr] = eta_f;
}

// The factor of each class of the TCH pseudo-Voigt with axial divergence (code 7) in the pass by
// reflections (those of the point path), over the points of the window (T double or float).
template <class T>
void tch_class_factors(const T* (&fc)[Num_Classes], const Refl_Consts& r, const T* one, const T* zero,
                       const T* width2, const T* cell, const T* pos, const T* asa, const T* asb, const T* strain,
                       const T* lorstr, const T* px, const T* lor, const T* sl, const T* dl) {
  for (auto& f : fc) f = zero;
  fc[C_Int] = one;
  fc[C_Width] = fc[C_GSize] = width2;
  fc[C_Cell] = cell;
  fc[C_Pos] = pos;
  fc[C_Shift_Model] = r.sol ? pos : one;
  fc[C_Asa] = r.asym ? asa : zero;
  fc[C_Asb] = r.asym ? asb : zero;
  fc[C_Strain] = strain;
  fc[C_LorStr] = lorstr;
  fc[C_PX] = px;
  fc[C_PY] = lor;
  fc[C_Size] = r.size7 ? lor : one;
  fc[C_Shp1] = r.asym ? sl : zero;
  fc[C_Shp2] = r.asym ? dl : zero;
}

// Four doubles from p into x, and from x to p.
[[gnu::always_inline]] inline void load4(v4d& x, const double* p) { __builtin_memcpy(&x, p, sizeof x); }
[[gnu::always_inline]] inline void store4(double* p, const v4d& x) { __builtin_memcpy(p, &x, sizeof x); }

// The ring's sums of R rows: c_r[a] += d[a] g_r, or (d[a] g_r) f[a] with F, for a < n, the
// rows sharing the loads of d. The last, partial vector is added whole with the lanes
// from n on keeping the bits they had (the ring's rows have their padding and the window's
// arrays room for it).
template <int R, bool F>
[[gnu::always_inline]] inline void ring_add(double* const (&c)[R], const double* d, const double* f,
                                            const double (&g)[R], std::size_t n) {
  const auto add = [&](std::size_t a, const v4i* m) {
    v4d dv, fv, x[R];
    load4(dv, d + a);
    if constexpr (F) load4(fv, f + a);
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) load4(x[r], c[r] + a);
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) {
      v4d t = dv * g[r];
      if constexpr (F) t = t * fv;
      x[r] = m == nullptr ? x[r] + t : (*m ? x[r] + t : x[r]);
    }
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) store4(c[r] + a, x[r]);
  };
  std::size_t a = 0;
  for (; a + 4 <= n; a += 4) add(a, nullptr);
  if (a < n) {
    const v4i lanes = {0, 1, 2, 3};
    const v4i m = lanes < static_cast<long long>(n - a);
    add(a, &m);
  }
}

// The vector loops of the ring's sums in double precision.
struct Ring_Ops {
  [[gnu::always_inline]] static void add1(double* c, const double* d, double g, std::size_t n) {
    double* const cs[1] = {c};
    const double gs[1] = {g};
    ring_add<1, false>(cs, d, nullptr, gs, n);
  }
  [[gnu::always_inline]] static void add2(double* c0, double* c1, const double* d, double g0, double g1,
                                          std::size_t n) {
    double* const cs[2] = {c0, c1};
    const double gs[2] = {g0, g1};
    ring_add<2, false>(cs, d, nullptr, gs, n);
  }
  [[gnu::always_inline]] static void add4(double* c0, double* c1, double* c2, double* c3, const double* d,
                                          const double* g, std::size_t n) {
    double* const cs[4] = {c0, c1, c2, c3};
    const double gs[4] = {g[0], g[1], g[2], g[3]};
    ring_add<4, false>(cs, d, nullptr, gs, n);
  }
  [[gnu::always_inline]] static void add_f(double* c, const double* d, const double* f, double g, std::size_t n) {
    double* const cs[1] = {c};
    const double gs[1] = {g};
    ring_add<1, true>(cs, d, f, gs, n);
  }
};

// Point p of the scan of reflection k's window (abscissa x, its x^2 xx from the peak P): -1 where
// the scan ends (beyond the window on the right), 0 for a point before the window, else 1 with
// the window's points pa..pb advanced to p and inc[p - pa] telling whether k reaches p (the
// points of its overlap range within W2).
[[gnu::always_inline]] inline int window_scan_point(int p, double x, double P, double xx, double W2, int k,
                                                    const int* kf, const int* kl, int& pa, int& pb,
                                                    unsigned char* inc) {
  if (xx > W2) {
    if (x > P) return -1;
    if (pb < pa) return 0;
  }
  const bool in = !(xx > W2) && k >= kf[p] && k <= kl[p];
  if (pb < pa) {
    if (!in) return 0;
    pa = p, pb = p - 1;
  }
  ++pb;
  inc[pb - pa] = in;
  return 1;
}

// The TCH pseudo-Voigt with axial divergence (code 7) of reflection k (slot us, constants r,
// row) in the ring in double precision, from point i0 of pattern n on: its window (the points
// within Wdt widths by the point path's x^2), its values through the record of its window as
// the point path takes them at its first point (kept or taken without keeping them), then its
// value and class factors at each point with the operations of the point path; false when a
// point's abscissa is not the one its values were taken at.
[[gnu::always_inline]] inline bool window_tch(job::Refinement_Job& J, int k, std::size_t us, int i0, int n,
                                              const Refl_Consts& r, const Ring_Row& row) {
  Profile_State& S = J.Profile;
  Window_Pass& w = S.window_pass;
  const int npts = J.Control.NPTS(n);
  const int* const kf = w.kf.data();
  const int* const kl = w.kl.data();
  const double P = r.P, Hk = r.Hk, W2 = r.W2;
  const std::size_t room = static_cast<std::size_t>(npts - i0 + 1);
  if (w.dl.size() < room) w.dl.resize(room);
  if (w.inc.size() < room) w.inc.resize(room);
  unsigned char* const inc = w.inc.data();
  double* const dl = w.dl.data();
  const double* const tx = &J.Arrays.TXV(1, n) - 1;  // tx[p] is TXV(p, n)
  int pa = 0, pb = -1;
  for (int p = i0; p <= npts; ++p) {
    const double x = tx[p];
    const double d = x - P;
    const int at = window_scan_point(p, x, P, d * d / (Hk * Hk), W2, k, kf, kl, pa, pb, inc);
    if (at < 0) break;
    if (at > 0) dl[pb - pa] = d;
  }
  while (pb >= pa && !inc[pb - pa]) --pb;
  if (pb < pa) return true;
  const std::size_t L = static_cast<std::size_t>(pb - pa + 1);
  // The values, as the point path finds them at point pa.
  const Axial_Peak pk{r.peak_eta, Hk, r.SL, r.DL, P, r.asym, J.Cycle.Profile_Context.Hps_On};
  std::size_t u = 0;
  bool direct = false, fresh = false;
  const Axial_Refl& a = axial_window(J, pa, n, k, Npr_TCH_PV, pk, Hk, u, direct, fresh);
  const Axial_Values* vals = nullptr;
  if (direct) {
    if (pb >= a.direct_end) return false;
    std::vector<double>& xs = S.ring_axial_x;
    xs.assign(tx + pa, tx + a.direct_end);
    take_axial_values(J, pk, xs, S.ring_axial_v);
    vals = S.ring_axial_v.data();
  } else {
    const auto m = static_cast<std::size_t>(pa - a.first);
    if (m + L > a.x.size()) return false;
    for (std::size_t q = 0; q < L; ++q)
      if (inc[q] && a.x[m + q] != tx[pa + static_cast<int>(q)]) return false;
    vals = a.v.data() + m;
  }
  w.slot_end[us] = pb;
  window_grow(w, static_cast<std::size_t>(pb - i0 + 1), i0);
  // With room for the last partial vector of the ring's sums.
  const std::size_t room_v = L + 4;
  for (auto* v : {&w.ea, &w.V, &w.width2, &w.pos, &w.cell, &w.asa, &w.asb, &S.ring_lor, &S.ring_strain,
                  &S.ring_lorstr, &S.ring_px, &S.ring_sl, &S.ring_dl})
    if (v->size() < room_v) v->resize(room_v);
  if (w.ones.size() < room_v) w.ones.assign(room_v, 1.0), w.zeros.assign(room_v, 0.0);
  // The asymmetry's exponentials of the window, as the point takes them.
  double* const ea = w.ea.data();
  if (r.asym) {
    for (std::size_t q = 0; q < L; ++q) {
      const double z = dl[q] / Hk;
      ea[q] = -z * z;
    }
    fast_exp_n(ea, ea, L);
  }
  // The class factors that the row's entries take, each where it is needed only.
  unsigned need = 0;
  for (const unsigned char c : row.other_class) need |= 1u << c;
  const auto any_of = [need](std::initializer_list<int> cs) {
    for (const int c : cs)
      if (need & (1u << c)) return true;
    return false;
  };
  const bool need_lor = any_of({C_Strain, C_LorStr, C_PX, C_PY}) || (r.size7 && any_of({C_Size}));
  const bool need_width2 = any_of({C_Width, C_GSize, C_Strain, C_LorStr});
  const bool need_pos = any_of({C_Pos, C_Cell}) || (r.sol && any_of({C_Shift_Model}));
  const bool need_asym = r.asym && any_of({C_Asa, C_Asb});
  const bool need_sd = r.asym && any_of({C_Shp1, C_Shp2});
  const bool factors = need_lor || need_width2 || need_pos || need_asym || need_sd;
  const double xi = r.xi, hss = r.hss, tanth = r.tanth;
  // Four points at a time with the operations of the point loop below, which takes the rest.
  std::size_t q0 = 0;
  {
    const v4d zero = {}, one = zero + 1.0, af_min = zero + 1.0e-4, neg_zero = zero * -1.0;
    v4i sign_bit;
    __builtin_memcpy(&sign_bit, &neg_zero, sizeof sign_bit);
    double *const V_out = w.V.data(), *const pos_out = w.pos.data(), *const cell_out = w.cell.data();
    double *const asa_out = w.asa.data(), *const asb_out = w.asb.data(), *const width2_out = w.width2.data();
    double *const sl_out = S.ring_sl.data(), *const dl_out = S.ring_dl.data(), *const lor_out = S.ring_lor.data();
    double *const strain_out = S.ring_strain.data(), *const lorstr_out = S.ring_lorstr.data();
    double* const px_out = S.ring_px.data();
    for (; q0 + 4 <= L; q0 += 4) {
      v4d d, Om, d2t, dfw, det, dsv, ddv;
      load4(d, dl + q0);
      for (int l = 0; l < 4; ++l) {
        const Axial_Values& av = vals[q0 + static_cast<std::size_t>(l)];
        Om[l] = av.value, d2t[l] = av.d2theta, dfw[l] = av.dfwhm, det[l] = av.deta, dsv[l] = av.dsl, ddv[l] = av.ddl;
      }
      v4d Af = one, Fa = zero, Fb = zero, dA_dz = zero;
      v4i af_floor = {};
      if (r.asym) {
        v4d e;
        load4(e, ea + q0);
        const v4d z = d / Hk;
        Fa = 2.0 * z * e;
        Fb = Fa * (4.0 * z * z - 3.0);
        const v4d A = (r.asy1 * Fa + r.asy2 * Fb) / r.tanth + (r.asy3 * Fa + r.asy4 * Fb) / r.t2;
        const v4d dFa = 2.0 * e * (1.0 - 2.0 * z * z);
        const v4d dFb = dFa * (4.0 * z * z - 3.0) + Fa * 8.0 * z;
        dA_dz = (r.asy1 * dFa + r.asy2 * dFb) / r.tanth + (r.asy3 * dFa + r.asy4 * dFb) / r.t2;
        Af = 1.0 - A;
        af_floor = Af <= 0.0;
        Af = af_floor ? af_min : Af;
      }
      store4(V_out + q0, Om * r.L * Af * r.scale);
      if (!factors) continue;
      const v4i asym_terms = r.asym ? ~af_floor : v4i{};
      const v4i live = Om * Af > vanishing_profile;
      if (need_pos) {
        const v4d lnAf_P = asym_terms ? dA_dz / (Hk * Af) : zero;
        const v4d pos = live ? d2t / Om + lnAf_P : zero;
        store4(pos_out + q0, pos);
        store4(cell_out + q0, 0.5 * pos);
      }
      if (need_asym) {
        store4(asa_out + q0, asym_terms ? Fa / Af : zero);
        store4(asb_out + q0, asym_terms ? Fb / Af : zero);
      }
      if (need_sd) {
        store4(sl_out + q0, live ? dsv / Om : zero);
        store4(dl_out + q0, live ? ddv / Om : zero);
      }
      if (!need_lor && !need_width2) continue;
      // Without the asymmetry terms a zero of the sign of Delta (none at the floor).
      v4i dbits;
      __builtin_memcpy(&dbits, &d, sizeof dbits);
      const v4i zbits = af_floor ? v4i{} : (dbits & sign_bit);
      v4d signed_zero;
      __builtin_memcpy(&signed_zero, &zbits, sizeof signed_zero);
      const v4d lnAf_H = asym_terms ? dA_dz * (d / Hk) / (Hk * Af) : signed_zero;
      const v4d dH = dfw + Om * lnAf_H;
      const v4d lor = need_lor ? (live ? (det * r.de_dHL + dH * r.dH_dHL) / Om : zero) : zero;
      v4d width2 = zero;
      if (need_width2) {
        const v4d FG = r.HG > clamped_gauss_width ? (det * r.de_dHG + dH * r.dH_dHG) / r.HG : zero;
        width2 = live ? 0.5 * FG / Om : zero;
      }
      store4(width2_out + q0, width2);
      store4(lor_out + q0, lor);
      store4(strain_out + q0, xi * (hss > 0.0 ? lor / hss : zero) + 2.0 * width2 * tanth * (1.0 - xi) * (1.0 - xi));
      store4(lorstr_out + q0, (xi - 1.0) * hss * 2.0 * width2 * tanth + lor);
      store4(px_out + q0, lor * tanth);
    }
  }
  for (std::size_t q = q0; q < L; ++q) {
    const double d = dl[q];
    const Axial_Values& av = vals[q];
    const double Om = av.value;
    double Af = 1.0, Fa = 0.0, Fb = 0.0, dA_dz = 0.0;
    bool af_floor = false;
    if (r.asym) refl_asym_factor(r, d / Hk, ea[q], Fa, Fb, dA_dz, Af, af_floor);
    w.V[q] = Om * r.L * Af * r.scale;
    if (!factors) continue;
    const bool asym_terms = r.asym && !af_floor;
    const bool live = Om * Af > vanishing_profile;
    if (need_pos) {
      const double lnAf_P = asym_terms ? dA_dz / (Hk * Af) : 0.0;
      const double pos = live ? av.d2theta / Om + lnAf_P : 0.0;
      w.pos[q] = pos;
      w.cell[q] = 0.5 * pos;
    }
    if (need_asym) {
      w.asa[q] = asym_terms ? Fa / Af : 0.0;
      w.asb[q] = asym_terms ? Fb / Af : 0.0;
    }
    if (need_sd) {
      S.ring_sl[q] = live ? av.dsl / Om : 0.0;
      S.ring_dl[q] = live ? av.ddl / Om : 0.0;
    }
    if (!need_lor && !need_width2) continue;
    const double lnAf_H = asym_terms ? dA_dz * (d / Hk) / (Hk * Af) : (af_floor ? 0.0 : std::copysign(0.0, d));
    double width2 = 0.0, lor = 0.0;
    if (live) {
      const double dH = av.dfwhm + Om * lnAf_H;
      if (need_lor) lor = (av.deta * r.de_dHL + dH * r.dH_dHL) / Om;
      if (need_width2) {
        const double FG = r.HG > clamped_gauss_width ? (av.deta * r.de_dHG + dH * r.dH_dHG) / r.HG : 0.0;
        width2 = 0.5 * FG / Om;
      }
    }
    w.width2[q] = width2;
    S.ring_lor[q] = lor;
    S.ring_strain[q] = xi * (hss > 0.0 ? lor / hss : 0.0) + 2.0 * width2 * tanth * (1.0 - xi) * (1.0 - xi);
    S.ring_lorstr[q] = (xi - 1.0) * hss * 2.0 * width2 * tanth + lor;
    S.ring_px[q] = lor * tanth;
  }
  const double* fc[Num_Classes];
  tch_class_factors(fc, r, w.ones.data(), w.zeros.data(), w.width2.data(), w.cell.data(), w.pos.data(),
                    w.asa.data(), w.asb.data(), S.ring_strain.data(), S.ring_lorstr.data(), S.ring_px.data(),
                    S.ring_lor.data(), S.ring_sl.data(), S.ring_dl.data());
  profile_cw::window_ring_sums<double, Ring_Ops>(w, w.D.data(), row, r.ffc, pa, L, w.V.data(), fc);
  return true;
}

// Adds reflection k (slot s, constants r) to the ring from point i0 of pattern n on; false when
// the reflection is not one that this path takes.
__attribute__((target_clones("avx2", "default"))) bool window_add(job::Refinement_Job& J, int k, int s,
                                                                 int i0, int n, const Refl_Consts& r) {
  Profile_State& S = J.Profile;
  Window_Pass& w = S.window_pass;
  const auto us = static_cast<std::size_t>(s);
  if (w.slot_k.size() <= us) w.slot_k.resize(us + 1, 0), w.slot_end.resize(us + 1, 0);
  w.slot_k[us] = k;
  w.slot_end[us] = 0;
  ++w.slot_changes;
  if (r.skip) return true;
  // The TCH pseudo-Voigt (code 7) takes the ring in either precision.
  const bool tch = r.code == Npr_TCH_PV && w.sp;
  if ((r.code != Npr_Pseudo_Voigt && r.code != Npr_TCH_PV) || r.special || r.satellite) return false;
  // A row stored for more refined parameters than the pass has (not stored again since).
  // Without refined parameters there is none (a slot may still hold the split rows of an
  // earlier pass).
  static const Ring_Row no_row;
  const Ring_Row& row = w.np > 0 ? S.ring_rows[us] : no_row;
  if (!row.index.empty() && row.index.back() > w.np) return false;
  if (r.code == Npr_TCH_PV && !w.sp) return window_tch(J, k, us, i0, n, r, row);
  // The window: from i0 to the last point within Wdt widths of the peak, the points whose
  // overlap range holds k and that the width reaches.
  const int npts = J.Control.NPTS(n);
  const int* const kf = w.kf.data();
  const int* const kl = w.kl.data();
  const double P = r.P;
  int pa = 0, pb = -1;
  // Room for every point from i0 on (and the padding below).
  const std::size_t room = static_cast<std::size_t>(npts - i0 + 1) + 4;
  for (auto* v : {&w.dl, &w.z, &w.x2})
    if (v->size() < room) v->resize(room);
  if (w.inc.size() < room) w.inc.resize(room);
  unsigned char* const inc = w.inc.data();
  double *const dl = w.dl.data(), *const zs = w.z.data(), *const sq = w.x2.data();
  const double* const tx = &J.Arrays.TXV(1, n) - 1;  // tx[p] is TXV(p, n)
  const double inv_H = r.inv_H, W2 = r.W2;
  for (int p = i0; p <= npts; ++p) {
    if (pb >= pa) {
      // Inside the window every point is kept up to the first beyond it: four at a time
      // while none of them is.
      for (; p + 3 <= npts; p += 4) {
        v4d xv;
        __builtin_memcpy(&xv, tx + p, sizeof xv);
        const v4d dv = xv - P;
        const v4d zv = dv * inv_H;
        const v4d sv = zv * zv;
        const v4i beyond = (sv > W2) & (xv > P);
        if ((beyond[0] | beyond[1] | beyond[2] | beyond[3]) != 0) break;
        const auto q = static_cast<std::size_t>(p - pa);
        __builtin_memcpy(dl + q, &dv, sizeof dv);
        __builtin_memcpy(zs + q, &zv, sizeof zv);
        __builtin_memcpy(sq + q, &sv, sizeof sv);
        // The three tests of the four points in vectors: no branch per point.
        v4s fv, lv;
        __builtin_memcpy(&fv, kf + p, sizeof fv);
        __builtin_memcpy(&lv, kl + p, sizeof lv);
        const v4i take = __builtin_convertvector((fv <= k) & (lv >= k), v4i) & ~(sv > W2);
        const v4b tb = __builtin_convertvector(take & 1, v4b);
        __builtin_memcpy(inc + q, &tb, sizeof tb);
        pb = p + 3;
      }
      if (p > npts) break;
    }
    const double x = tx[p];
    const double d = x - P;
    const double zz = d * inv_H;
    const double xx = zz * zz;
    const int at = window_scan_point(p, x, P, xx, W2, k, kf, kl, pa, pb, inc);
    if (at < 0) break;
    if (at == 0) continue;
    const auto q = static_cast<std::size_t>(pb - pa);
    dl[q] = d;
    zs[q] = zz;
    sq[q] = xx;
  }
  while (pb >= pa && !inc[pb - pa]) --pb;
  if (pb < pa) return true;
  w.slot_end[us] = pb;
  const std::size_t L = static_cast<std::size_t>(pb - pa + 1);
  window_grow(w, static_cast<std::size_t>(pb - i0 + 1), i0);
  if (tch) {
    profile_cw::window_tch_sp(w, r, tx + pa, L, J.Cycle.Profile_Context.Hps_On);
    const float* fc[Num_Classes];
    tch_class_factors(fc, r, w.f_ones.data(), w.f_zeros.data(), w.f_width2.data(), w.f_cell.data(), w.f_pos.data(),
                      w.f_asa.data(), w.f_asb.data(), w.f_strain.data(), w.f_lorstr.data(), w.f_px.data(),
                      w.f_lor.data(), w.f_sl.data(), w.f_dl.data());
    profile_cw::window_sums_sp(w, row, r.ffc, pa, L, fc);
    return true;
  }
  // The exponentials of the window, then the values and class factors with the operations of
  // the point path, four points at a time (the window padded to a multiple of four with
  // points at the peak).
  const std::size_t L4 = (L + 3) & ~std::size_t{3};
  for (std::size_t a = L; a < L4; ++a) dl[a] = zs[a] = sq[a] = 0.0;
  // With room for the last partial vector of the ring's sums.
  const std::size_t room_v = L4 + 4;
  for (auto* v : {&w.ga, &w.ea, &w.V, &w.width2, &w.pos, &w.cell, &w.asa, &w.asb, &w.eta_f})
    if (v->size() < room_v) v->resize(room_v);
  if (w.ones.size() < room_v) w.ones.assign(room_v, 1.0), w.zeros.assign(room_v, 0.0);
  // The Gaussian factors: where they are too small to change a bit of the sums they join
  // (the value, its x^2 derivative and its eta derivative), at both ends of a window with a
  // Lorentzian part, a zero stands for them.
  if (!(w.cut_W2 == r.W2)) {
    w.cut_W2 = r.W2;
    w.cut_lg_lz = std::log2(1.0 + 4.0 * r.W2);
    w.cut_unit = pv_shape::negligible_gauss_x2_lz(pv_shape::gauss_norm, pv_shape::two_over_pi, 1, w.cut_lg_lz);
  }
  const double cut = std::max({pv_shape::negligible_gauss_x2_lz(r.g_val, r.l_val, 1, w.cut_lg_lz),
                               pv_shape::negligible_gauss_x2_lz(r.g_der, r.l_der, 2, w.cut_lg_lz), w.cut_unit});
  if (w.sp) {
    // In single precision: the same window, its values and sums in floats.
    const double* const x2 = w.x2.data();
    std::size_t a0 = 0, a1 = L;
    const double cut_sp = profile_cw::single_precision_cut(cut);
    while (a0 < L && x2[a0] > cut_sp) ++a0;
    while (a1 > a0 && x2[a1 - 1] > cut_sp) --a1;
    profile_cw::window_values_sp(w, r, L, a0, a1);
    const float* fc[Num_Classes];
    window_class_factors(fc, r, w.f_ones.data(), w.f_zeros.data(), w.f_cell.data(), w.f_pos.data(),
                         w.f_asa.data(), w.f_asb.data(), w.f_width2.data(), w.f_eta.data());
    profile_cw::window_sums_sp(w, row, r.ffc, pa, L, fc);
    return true;
  }
  {
    using namespace pv_shape;
    const double* const x2 = w.x2.data();
    double* const ga = w.ga.data();
    std::size_t a0 = 0, a1 = L;
    while (a0 < L && x2[a0] > cut) ga[a0++] = 0.0;
    while (a1 > a0 && x2[a1 - 1] > cut) ga[--a1] = 0.0;
    std::size_t a = a0;
    for (; a + 4 <= a1; a += 4) {
      v4d x;
      load4(x, x2 + a);
      store4(ga + a, -four_ln2 * x);
    }
    for (; a < a1; ++a) ga[a] = -four_ln2 * x2[a];
    for (a = L; a < L4; ++a) ga[a] = 1.0;  // the padding (x^2 = 0)
    fast_exp_n(ga + a0, ga + a0, a1 - a0);
  }
  if (r.asym) {
    for (std::size_t a = 0; a < L4; a += 4) {
      v4d x;
      load4(x, w.x2.data() + a);
      store4(w.ea.data() + a, -x);
    }
    fast_exp_n(w.ea.data(), w.ea.data(), L4);
  }
  {
    const profile_cw::PV_Window_Consts<double> pc = profile_cw::pv_window_consts<double>(r);
    const v4d zero4 = {0.0, 0.0, 0.0, 0.0};
    // The arrays' places held apart: the stores do not make them be read again.
    const double *const zs_in = w.z.data(), *const x2_in = w.x2.data(), *const ga_in = w.ga.data(),
                 *const ea_in = w.ea.data(), *const dl_in = w.dl.data();
    double *const V_out = w.V.data(), *const width2_out = w.width2.data(), *const pos_out = w.pos.data(),
           *const cell_out = w.cell.data(), *const eta_out = w.eta_f.data(), *const asa_out = w.asa.data(),
           *const asb_out = w.asb.data();
    const bool asym = r.asym;
    for (std::size_t a = 0; a < L4; a += 4) {
      v4d z, x2, g, e = zero4, d;
      load4(z, zs_in + a);
      load4(x2, x2_in + a);
      load4(g, ga_in + a);
      if (asym) load4(e, ea_in + a);
      load4(d, dl_in + a);
      profile_cw::PV_Window_Terms<v4d> t;
      profile_cw::pv_window_terms<v4d, v4i, double>(z, x2, g, e, d, pc, t);
      store4(V_out + a, t.value);
      store4(width2_out + a, t.width2);
      store4(pos_out + a, t.pos);
      store4(cell_out + a, t.cell);
      store4(eta_out + a, t.eta_f);
      store4(asa_out + a, t.asa);
      store4(asb_out + a, t.asb);
    }
  }
  // The factor of each class (those of the point path for code 5).
  const double* fc[Num_Classes];
  window_class_factors(fc, r, w.ones.data(), w.zeros.data(), w.cell.data(), w.pos.data(), w.asa.data(),
                       w.asb.data(), w.width2.data(), w.eta_f.data());
  profile_cw::window_ring_sums<double, Ring_Ops>(w, w.D.data(), row, r.ffc, pa, L, w.V.data(), fc);
  return true;
}

// Point i of pattern n from the ring: its Bragg sum and derivatives (deriv[1..NP]); false when
// the point is for the point-by-point path.
bool window_point(job::Refinement_Job& J, int i, int n, double x, int k1, int k2, double* deriv,
                  double& bragg) {
  Profile_State& S = J.Profile;
  Window_Pass& w = S.window_pass;
  if (!w.on) return false;
  const int NP = J.Control.Nref_Par;
  const int maxr = J.Run_Dimensions.MaxREFLX;
  const auto off = [&w] {
    w.on = false;
    return false;
  };
  if (w.n == 0) {
    w.n = n;
    // The ring of the last pass, cleared, when it has the rows of this one and its precision.
    const bool sp = Single_Precision_Mode(J, n);
    const std::size_t size = (static_cast<std::size_t>(NP) + 1) * w.RS;
    if (w.np == NP && w.R > 0 && w.sp == sp && (sp ? w.Df.size() : w.D.size()) == size) {
      std::fill(w.D.begin(), w.D.end(), 0.0);
      std::fill(w.Df.begin(), w.Df.end(), 0.0f);
    } else {
      w.np = NP;
      w.R = 0;
      w.RS = 0;
      w.sp = sp;
      w.D.clear();
      w.Df.clear();
      window_grow(w, 256, 0);
    }
    const int npts = J.Control.NPTS(n);
    w.kf.assign(static_cast<std::size_t>(npts) + 1, 0);
    w.kl.assign(static_cast<std::size_t>(npts) + 1, 0);
    double pairs = 0.0;
    int top = 0;
    for (int p = 1; p <= npts; ++p) {
      const long long kr = J.Arrays.KR(p, n);
      // One division: the quotient of a packed pair is below MaxREFLX, its own remainder.
      const long long q = kr / maxr;
      const int first = static_cast<int>(kr - q * maxr);
      const int last = static_cast<int>(q >= 0 && q < maxr ? q : q % maxr);
      const bool any = kr != maxr && first != 0 && last >= first;
      w.kf[static_cast<std::size_t>(p)] = any ? first : std::numeric_limits<int>::max();
      w.kl[static_cast<std::size_t>(p)] = any ? last : 0;
      if (any) pairs += last - first + 1, top = std::max(top, last);
    }
    // The ring pays where the windows are long against the work per reflection: short
    // windows go the point path.
    if (pairs < min_ring_window * top) return off();
  }
  if (w.n != n || w.np != NP || i <= w.last_point) return off();
  if (k1 == 0 || k2 < k1 || x != J.Arrays.TXV(i, n)) return false;
  if (static_cast<std::size_t>(i) >= w.kf.size() || w.kf[static_cast<std::size_t>(i)] != k1 ||
      w.kl[static_cast<std::size_t>(i)] != k2)
    return false;
  const int MaxOVERL = J.Run_Dimensions.MaxOVERL;
  for (int k = w.done + 1; k <= k2; ++k) {
    const int s = Ring_Slot(J, k);
    if (!window_add(J, k, s, i, n, consts_of(J, k, n, s))) return off();
    w.done = k;
  }
  // Every reflection of the point as it was added (its row not stored again since); the shape
  // state that the point path leaves, that of the last reflection reaching the point.
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  const int* const slot_k = w.slot_k.data();
  const std::size_t nslots = w.slot_k.size();
  const Refl_Consts* last = nullptr;
  const bool held = w.held_k1 == k1 && w.held_k2 == k2 && w.held_changes == w.slot_changes;
  const int s2 = held ? w.held_s2 : Ring_Slot(J, k2);
  for (int k = k2, s = s2; k >= k1; --k, s = s == 1 ? MaxOVERL : s - 1) {
    if (!held && (static_cast<std::size_t>(s) >= nslots || slot_k[s] != k)) return off();
    if (last != nullptr) {
      if (held) break;
      continue;
    }
    const Refl_Consts& r = S.refl_consts[static_cast<std::size_t>(s)];
    if (r.skip) continue;
    const double z = (x - r.P) * r.inv_H;
    if (!(z * z > r.W2)) last = &r;
  }
  w.held_k1 = k1, w.held_k2 = k2, w.held_s2 = s2, w.held_changes = w.slot_changes;
  if (last != nullptr) {
    const Refl_Consts& r = *last;
    c.Cur_Phase = r.ph;
    J.Cycle.Peak_Eta(r.ph, n) = r.code == Npr_TCH_PV ? r.peak_eta : r.eta;
    if (r.code == Npr_TCH_PV) c.Asym_SL = r.SL, c.Asym_DL = r.DL;
    c.Asym_On = r.asym;
    c.Fwhm = r.Hk;
    c.Delta = x - r.P;
    c.Two_Theta_Peak = r.P;
  }
  w.last_point = i;
  const std::size_t col = static_cast<std::size_t>(i) & (w.R - 1);
  if (w.tag[col] != i) {
    for (int j = 1; j <= NP; ++j) deriv[j] = 0.0;
    bragg = 0.0;
    return true;
  }
  // The sums are taken and the column left zero for a later point.
  w.tag[col] = 0;
  const std::size_t RS = w.RS;
  if (w.sp) {
    float* q = w.Df.data() + col;
    bragg = *q;
    *q = 0.0f;
    for (int j = 1; j <= NP; ++j) {
      q += RS;
      deriv[j] = *q;
      *q = 0.0f;
    }
    return true;
  }
  double* const q = w.D.data() + col;
  bragg = *q;
  *q = 0.0;
#pragma GCC unroll 8
  for (int j = 1; j <= NP; ++j) {
    double* const e = q + static_cast<std::size_t>(j) * RS;
    deriv[j] = *e;
    *e = 0.0;
  }
  return true;
}

}  // namespace

unsigned long Axial_Points_Taken(job::Refinement_Job& J) { return J.Profile.axial_points_taken; }

std::size_t Axial_Points_Kept(job::Refinement_Job& J) { return J.Profile.axial_points_kept + J.Profile.passing_points_kept; }

std::size_t Axial_Points_Bound(job::Refinement_Job& J) {
  return std::max<std::size_t>(Axial_Points_Floor, 8 * static_cast<std::size_t>(std::max(0, J.Run_Dimensions.MaxPOINT)));
}

Profile_Pass::Profile_Pass(job::Refinement_Job& J) : State(J.Profile) {
  Profile_State& S = State;
  close_normal_block(S.normal_block);
  S.normal_block.last_nz.clear();
  ++S.pass_number;
  S.pass_open = true;
  window_reset(S.window_pass);
  S.window_pass.on = true;
}

Profile_Pass::~Profile_Pass() {
  Profile_State& S = State;
  close_normal_block(S.normal_block);
  release_passed_windows(S, 0, 0);  // the points have left every window of the pass
  release_left_windows(S, 0, 0, 0);
  S.pass_open = false;
  ++S.pass_number;
  window_reset(S.window_pass);
}

namespace {

// What the steps of one point share: the point, its derivative row, the reflections that reach
// it and their exponentials. The Bragg sum is a local of the reflection loop, handed to the
// steps, so that the stores to the derivative row do not make it go through memory.
struct Point_Pass {
  job::Refinement_Job& J;
  Profile_State& S;
  Profile_Context_Type& c;
  int i = 0, n = 0, NP = 0, k1 = 0, k2 = 0;
  double x = 0.0;
  double* deriv = nullptr;  // deriv[j] is DERIV(j)
  bool derivs = false;
  const double* ex = nullptr;  // the exponentials of the point
  const int* ex_at = nullptr;  // their places in ex, two per reflection (-1 for none)
  const int* act = nullptr;    // the reflections that reach the point (number and slot)
  std::size_t na = 0;
  bool any_axial = false;  // a reflection of codes 7 or 12 reaches the point
};

// The value of one reflection's profile at the point (codes other than the fast
// pseudo-Voigt) and the asymmetry terms its derivatives take.
struct Refl_Value {
  double x2 = 0.0, Af = 1.0, Fa = 0.0, Fb = 0.0, dA_dz = 0.0, gauss = 0.0, Om = 0.0, V = 0.0;
  bool af_floor = false;
};

// The factors of both halves of the split pseudo-Voigt (code 11).
struct Split_Factors {
  double left = 0.0, right = 0.0, eta_left = 0.0, eta_right = 0.0;
};

// The exponentials of the point first, for all its reflections at once: the Gaussian factor of
// the pseudo-Voigt and the exponential of the asymmetry terms of each reflection that needs
// them. The reflections that reach the point are listed: those of code 5 outside their window
// add nothing and are passed over.
[[gnu::always_inline]] inline void point_exponentials(Point_Pass& p) {
  job::Refinement_Job& J = p.J;
  const int k1 = p.k1, k2 = p.k2, n = p.n, i = p.i;
  const double x = p.x;
  const std::size_t nk = static_cast<std::size_t>(k2 - k1 + 1);
  static std::vector<double> ex;
  static std::vector<int> ex_at, active;
  if (ex.size() < 2 * nk) ex.resize(2 * nk), ex_at.resize(2 * nk), active.resize(2 * nk);
  double* const exv = ex.data();
  int* const exa = ex_at.data();
  int* const act = active.data();
  std::size_t na = 0;
  // The slots of k1..k2 follow each other round the ring (no division per reflection).
  const int MaxOVERL = J.Run_Dimensions.MaxOVERL, s1 = Ring_Slot(J, k1);
  const auto next_slot = [MaxOVERL](int s) { return s == MaxOVERL ? 1 : s + 1; };
  std::size_t ne = 0;
  bool any_axial = false;
  for (int k = k1, s = s1; k <= k2; ++k, s = next_slot(s)) {
    const Refl_Consts& r = consts_of(J, k, n, s);
    const std::size_t m = 2 * static_cast<std::size_t>(k - k1);
    exa[m] = exa[m + 1] = -1;
    if (r.skip) continue;
    const double d = x - r.P;
    if (r.code == Npr_Pseudo_Voigt) {
      const double z = d * r.inv_H;
      const double x2 = z * z;
      if (x2 > r.W2) continue;
      act[2 * na] = k, act[2 * na + 1] = s, ++na;
      exa[m] = static_cast<int>(ne);
      exv[ne++] = -pv_shape::four_ln2 * x2;
      if (r.asym) {
        exa[m + 1] = static_cast<int>(ne);
        exv[ne++] = -x2;
      }
      continue;
    }
    act[2 * na] = k, act[2 * na + 1] = s, ++na;
    if (r.code == Npr_TCH_PV || r.code == Npr_PV_Axial) {
      prefetch_axial(J, i, n, k, s, false);
      any_axial = true;
    }
    if (!r.asym) continue;  // the other shapes take their exponentials themselves
    const double Hs = r.code == Npr_Split_PV && d > 0.0 ? r.HR : r.Hk;
    const double x2 = d * d / (Hs * Hs);
    if (x2 > r.W2) continue;
    const double z = d / r.Hk;
    exa[m + 1] = static_cast<int>(ne);
    exv[ne++] = -z * z;
  }
  fast_exp_n(exv, exv, ne);
  p.ex = exv, p.ex_at = exa, p.act = act, p.na = na, p.any_axial = any_axial;
}

// The reflection's shape parameter into Peak_Eta and its values into the profile context; the
// half width of the point's side is returned.
[[gnu::always_inline]] inline double reflection_context(Point_Pass& p, const Refl_Consts& r, double x) {
  job::Refinement_Job& J = p.J;
  Profile_Context_Type& c = p.c;
  const int n = p.n, ph = r.ph, code = r.code;
  c.Cur_Phase = ph;
  if (code == Npr_Pseudo_Voigt || code == Npr_Split_PV || code == Npr_PV_Axial) {
    J.Cycle.Peak_Eta(ph, n) = r.eta;
    if (code == Npr_Split_PV) J.Cycle.Peak_Eta_Right(ph, n) = r.eta_r;
  } else if (code == Npr_Pearson_VII) {
    const double m = r.peak_eta;
    J.Cycle.Peak_Eta(ph, n) = m;
    // The constants depend on m alone: normalise again only when it changed.
    Profile_State& S = p.S;
    if (S.pearson_m.empty()) S.pearson_m.assign(static_cast<std::size_t>(NPHT * NPATT), -1.0);
    double& last_m = S.pearson_m[static_cast<std::size_t>((ph - 1) + NPHT * (n - 1))];
    if (m != last_m) {
      Pearson_VII_Norm(J, n);
      last_m = m;
    }
  } else if (code == Npr_Tripled_PV) {
    J.Cycle.Peak_Eta(ph, n) = r.peak_eta;
  }
  c.Asym_On = r.asym;
  c.Fwhm = r.Hk;
  c.Delta = x - r.P;
  c.Two_Theta_Peak = r.P;
  double Hs = r.Hk;
  if (code == Npr_TCH_PV) J.Cycle.Peak_Eta(ph, n) = r.peak_eta;
  if (code == Npr_TCH_PV || code == Npr_PV_Axial) {
    c.Asym_SL = r.SL;
    c.Asym_DL = r.DL;
  }
  if (code == Npr_Split_PV) {
    c.Fwhm_Right = r.HR;
    if (c.Delta > 0.0) Hs = c.Fwhm_Right;
  }
  return Hs;
}

// The pseudo-Voigt (code 5) with the constants of the reflection: z = Delta / H, x^2 = z^2;
// its value into the Bragg sum and, when refined, its pair's row.
[[gnu::always_inline]] inline void pv_reflection(Point_Pass& p, const Refl_Consts& r, int s, const int* exk,
                                                 std::array<double, Num_Classes>& cf, double& bragg) {
  Profile_Context_Type& c = p.c;
  const double* const ex = p.ex;
  const double z = c.Delta * r.inv_H;
  const double x2 = z * z;
  if (x2 > r.W2) return;
  const double g = ex[exk[0]];
  const double lz = 1.0 / (1.0 + 4.0 * x2);
  const double pv = r.g_val * g + r.l_val * lz;
  const double pd = r.l_der * lz * lz + r.g_der * g;
  double Af = 1.0, Fa = 0.0, Fb = 0.0, dA_dz = 0.0;
  bool af_floor = false;
  if (r.asym) {
    const double e = ex[exk[1]];
    Fa = 2.0 * z * e;
    const double q = 4.0 * x2 - 3.0;
    Fb = Fa * q;
    const double dFa = 2.0 * e * (1.0 - 2.0 * x2);
    const double dFb = dFa * q + Fa * 8.0 * z;
    dA_dz = dFa * r.a_fa + dFb * r.a_fb;
    Af = 1.0 - (Fa * r.a_fa + Fb * r.a_fb);
    if (Af <= 0.0) {
      Af = 1.0e-4;
      af_floor = true;
    }
  }
  const double inv_pv = pv != 0.0 ? 1.0 / pv : 0.0;
  const double Dl = pd * inv_pv;
  c.Dln_Dx2 = Dl;
  const double Om = pv * r.inv_H;
  const double V = Om * r.LS * Af;
  bragg += r.ffc * V;
  if (!p.derivs) return;
  const bool asym_terms = r.asym && !af_floor;
  const double inv_Af = asym_terms ? 1.0 / Af : 0.0;
  const double lnAf_P = asym_terms ? dA_dz * r.inv_H * inv_Af : 0.0;
  // d ln A_f / d H over 2 H; without the asymmetry a zero of the sign of -Delta.
  const double lnAf_H2 = asym_terms ? lnAf_P * z * (0.5 * r.inv_H) : (af_floor ? 0.0 : std::copysign(0.0, c.Delta));
  Class_Factors f;
  if (asym_terms) {
    f.asa = Fa * inv_Af;
    f.asb = Fb * inv_Af;
  }
  // The factors at every point of the window, a small or negative profile value included;
  // eta's divides by the profile, which where it has underflowed to 0 leaves it at 0 (V is 0
  // there) instead of a division by zero.
  f.width2 = (2.0 * Dl * x2 - 1.0) * (0.5 * r.inv_H * r.inv_H) + lnAf_H2;
  f.pos = 2.0 * z * Dl * r.inv_H + lnAf_P;
  const double eta_f = (pv_shape::two_over_pi * lz - pv_shape::gauss_norm * g) * inv_pv;
  f.cell = 0.5 * f.pos;
  // The classes of fixed factors were set before the reflections of the point.
  cf[C_Cell] = f.cell;
  cf[C_Pos] = f.pos;
  cf[C_Shift_Model] = r.sol ? f.pos : 1.0;
  cf[C_Asa] = r.asym ? f.asa : 0.0;
  cf[C_Asb] = r.asym ? f.asb : 0.0;
  cf[C_Width] = cf[C_GSize] = cf[C_Strain] = f.width2;
  cf[C_Shape1] = cf[C_PX] = cf[C_LorStr] = eta_f;
  add_pair_row(p.J, p.S, p.deriv, p.NP, s, r, Npr_Pseudo_Voigt, V, cf, f);
}

// The value of a reflection of the other codes at the point, into the Bragg sum; false when
// the point lies outside its window.
[[gnu::always_inline]] inline bool other_value(Point_Pass& p, const Refl_Consts& r, int k, const int* exk, double Hs,
                                               double x, Refl_Value& v, double& bragg) {
  job::Refinement_Job& J = p.J;
  Profile_Context_Type& c = p.c;
  const int code = r.code, n = p.n;
  const double Hk = r.Hk;
  v.x2 = c.Delta * c.Delta / (Hs * Hs);
  if (v.x2 > r.W2) return false;
  if (code == Npr_Tripled_PV) {
    c.Tri_Shift = r.tri_shift;
    c.Tri_Y = r.tri_y;
    c.Tri_X = r.tri_x;
  }
  // Asymmetry factor A_f = 1 - A(z), z = Delta / H, and dA/dz.
  if (c.Asym_On) refl_asym_factor(r, c.Delta / Hk, p.ex[exk[1]], v.Fa, v.Fb, v.dA_dz, v.Af, v.af_floor);
  // The pseudo-Voigt directly (the dispatcher's operations), its Gaussian factor kept for the
  // eta derivative.
  if (code == Npr_Pseudo_Voigt) {
    v.gauss = p.ex[exk[0]];
    const double pv = PV_Peak_Value(r.eta, v.x2, v.gauss);
    c.Dln_Dx2 = pv != 0.0 ? PV_Peak_Deriv(r.eta, v.x2, v.gauss) / pv : 0.0;
    v.Om = pv / Hk;
  } else {
    v.Om = code == Npr_TCH_PV || code == Npr_PV_Axial ? axial_profile(J, p.i, n, k, code, x, v.x2, r.P, Hs)
                                                      : Calc_Profile_Function(J, n, code, v.x2, r.P);
  }
  v.V = v.Om * r.L * v.Af * r.scale;
  bragg += r.ffc * v.V;
  return true;
}

// Width and position factors of the tripled pseudo-Voigt (code 4): each component has its own
// abscissa u = (Delta +- shift)/H.
[[gnu::always_inline]] inline void tripled_factors(Point_Pass& p, const Refl_Consts& r, const Refl_Value& v,
                                                   double lnAf_P, double lnAf_H, Class_Factors& f) {
  const Profile_Context_Type& c = p.c;
  const double Hk = r.Hk;
  const double eta4 = p.J.Cycle.Peak_Eta(r.ph, p.n);
  const double X = c.Tri_X, Y = c.Tri_Y;
  const double u0 = c.Delta / Hk, up = (c.Delta + c.Tri_Shift) / Hk, um = (c.Delta - c.Tri_Shift) / Hk;
  const double p4 = v.Om * Hk;
  const double w0 = 1.0 - X - Y;
  const double sH = X * PV_Peak_Deriv(eta4, up * up) * up * up + w0 * PV_Peak_Deriv(eta4, u0 * u0) * u0 * u0 +
                    Y * PV_Peak_Deriv(eta4, um * um) * um * um;
  const double sP = X * PV_Peak_Deriv(eta4, up * up) * up + w0 * PV_Peak_Deriv(eta4, u0 * u0) * u0 +
                    Y * PV_Peak_Deriv(eta4, um * um) * um;
  const double dlnH = 2.0 * sH / (Hk * p4) - 1.0 / Hk + lnAf_H;
  f.width2 = dlnH / (2.0 * Hk);
  f.pos = 2.0 * sP / (Hk * p4) + lnAf_P;
}

// Width and position factors of the codes without a shape of their own (code 11 also its
// halves): tau = 2 D x^2 - 1 with D = d ln Omega / d x^2.
[[gnu::always_inline]] inline void plain_factors(Point_Pass& p, const Refl_Consts& r, const Refl_Value& v, double Hs,
                                                 double lnAf_P, double lnAf_H2, Class_Factors& f, Split_Factors& sp) {
  const Profile_Context_Type& c = p.c;
  const double Hk = r.Hk, x2 = v.x2, norm11 = r.norm11;
  const double Dl = c.Dln_Dx2;
  double tau = 2.0 * Dl * x2 - 1.0;
  f.width2 = tau / (2.0 * Hs * Hs) + lnAf_H2;
  if (r.code == Npr_Split_PV) {
    // Both half widths and both etas enter the area N of the split pseudo-Voigt; the point's
    // own side also enters its shape.
    const bool left = !(c.Delta > 0.0);
    const double HR = c.Fwhm_Right;
    const double nl = 0.25 * (1.0126586 * r.eta + 2.128934) / norm11;
    const double nr = 0.25 * (1.0126586 * r.eta_r + 2.128934) / norm11;
    const double own = 2.0 * Dl * x2 / Hs;  // d ln g / d H_s
    sp.left = ((left ? own : 0.0) - nl) / (2.0 * Hk) + lnAf_H2;
    sp.right = ((left ? 0.0 : own) - nr) / (2.0 * HR);
    const double E = PV_Unit_Height_Eta_Deriv(x2);
    const double g = v.Om * norm11;
    sp.eta_left = (left && g != 0.0 ? E / g : 0.0) - 0.25 * 1.0126586 * Hk / norm11;
    sp.eta_right = (!left && g != 0.0 ? E / g : 0.0) - 0.25 * 1.0126586 * HR / norm11;
  }
  f.pos = 2.0 * c.Delta * Dl / (Hs * Hs) + lnAf_P;
}

// The factors of a reflection of the other codes by its profile's derivatives: asymmetry,
// width, position, and the TCH and axial shapes' own.
[[gnu::always_inline]] inline void other_factors(Point_Pass& p, const Refl_Value& v, const Refl_Consts& r, double Hs,
                                                 Class_Factors& f, Split_Factors& sp) {
  const Profile_Context_Type& c = p.c;
  const int code = r.code;
  const double Hk = r.Hk, Om = v.Om, Af = v.Af;
  // d ln A_f / d position and d ln A_f / d H (A_f depends on z = (x - P)/H). Without the
  // asymmetry both are zeros (of the sign of Delta for the second), as the quotients give.
  // The factors are those of V = Omega L A_f Scale itself: dividing by Omega A_f while V
  // carries A_f, and adding 2 Delta A / A_f to the position, would leave the width and
  // position derivatives off by A_f and the asymmetry's own slope (a plainly wrong derivative
  // wherever A_f is not 1).
  const bool asym_terms = c.Asym_On && !v.af_floor;
  const double lnAf_P = asym_terms ? v.dA_dz / (Hk * Af) : 0.0;
  const double lnAf_H =
      asym_terms ? v.dA_dz * (c.Delta / Hk) / (Hk * Af) : (v.af_floor ? 0.0 : std::copysign(0.0, c.Delta));
  // lnAf_H / (2 H) where it is needed: a zero keeps its sign through the quotient.
  const double lnAf_H2 = asym_terms ? lnAf_H / (2.0 * Hk) : lnAf_H;
  if (asym_terms) {
    // With the stored -I / tan: d ln V / d Asym1 = -(Fa / tan) / A_f.
    f.asa = v.Fa / Af;
    f.asb = v.Fb / Af;
  }
  const bool axial = code == Npr_TCH_PV || code == Npr_PV_Axial;
  // The other codes have no threshold: their factors hold for any profile value, a small or
  // negative one included. Only the tripled pseudo-Voigt's divide by it, and where it has
  // underflowed to 0 they are left at 0 (V is 0 there) instead of a division by zero.
  const bool live = axial ? Om * Af > vanishing_profile : code != Npr_Tripled_PV || Om != 0.0;
  if (code == Npr_TCH_PV && live) {
    const double HG = r.HG, dH_dHG = r.dH_dHG, dH_dHL = r.dH_dHL, de_dHG = r.de_dHG, de_dHL = r.de_dHL;
    const double dH = c.Dprof_Dfwhm + Om * lnAf_H;  // d(Omega A_f)/dH over A_f
    const double FL = c.Dprof_Deta * de_dHL + dH * dH_dHL;
    const double FG = HG > clamped_gauss_width ? (c.Dprof_Deta * de_dHG + dH * dH_dHG) / HG : 0.0;
    f.width2 = 0.5 * FG / Om;
    f.lor = FL / Om;
    f.pos = c.Dprof_D2theta / Om + lnAf_P;
    f.sl = c.Dprof_DSL / Om;
    f.dl = c.Dprof_DDL / Om;
  } else if (code == Npr_PV_Axial && live) {
    f.width2 = (c.Dprof_Dfwhm / Om + lnAf_H) / (2.0 * Hk);
    f.pos = c.Dprof_D2theta / Om + lnAf_P;
    f.eta = c.Dprof_Deta / Om;
    f.sl = c.Dprof_DSL / Om;
    f.dl = c.Dprof_DDL / Om;
  } else if (code == Npr_Tripled_PV && live) {
    tripled_factors(p, r, v, lnAf_P, lnAf_H, f);
  } else if (live) {
    plain_factors(p, r, v, Hs, lnAf_P, lnAf_H2, f, sp);
  }
  f.cell = 0.5 * f.pos;
}

// The shape classes of the codes other than TCH and axial: the split halves, the
// pseudo-Voigt's eta, the Pearson VII exponent and the tripled pseudo-Voigt's own.
[[gnu::always_inline]] inline void shape_classes(Point_Pass& p, const Refl_Consts& r, const Refl_Value& v,
                                                 const Class_Factors& f, const Split_Factors& sp,
                                                 std::array<double, Num_Classes>& cf) {
  job::Refinement_Job& J = p.J;
  const int code = r.code, n = p.n, ph = r.ph;
  const double Hk = r.Hk, Om = v.Om, x2 = v.x2, tanth = r.tanth;
  // The shape factors of codes 4 and 5 divide by the profile value: where it has underflowed to
  // 0 they keep the factor 1 (V is 0 there) instead of a division by zero.
  const bool live = Om != 0.0;
  cf[C_Strain] = f.width2;
  cf[C_Size] = 1.0;
  cf[C_PY] = cf[C_Shape1] = cf[C_PX] = cf[C_LorStr] = 1.0;
  cf[C_Shp1] = cf[C_Shp2] = 1.0;
  if (code == Npr_Split_PV) {
    // Shp1 widens the left half below 90 degrees, Shp2 the right half above.
    cf[C_Shp1] = r.disp_low ? sp.left : 0.0;
    cf[C_Shp2] = !r.disp_low ? sp.right : 0.0;
  }
  if (code == Npr_Pseudo_Voigt && live) {
    cf[C_Shape1] = cf[C_PX] = cf[C_LorStr] = PV_Eta_Deriv(x2, v.gauss) / Hk / Om;
  } else if (code == Npr_Split_PV) {
    cf[C_Shape1] = cf[C_PX] = cf[C_LorStr] = sp.eta_left;
    cf[C_EtaR] = cf[C_XR] = sp.eta_right;
  } else if (code == Npr_Pearson_VII) {
    const Pearson_VII_Consts_Type& pc = J.Cycle.Pearson_VII_Consts(ph, n);
    cf[C_Shape1] = cf[C_PX] = cf[C_PY] = x2 * pc.G2 / (1.0 + pc.A * x2) + pc.L - std::log(1.0 + pc.A * x2);
  } else if (code == Npr_Tripled_PV && live) {
    const double p4 = Om * Hk;
    double d1 = 0.0, d2 = 0.0, d3 = 0.0, d4 = 0.0;
    Calc_Tripled_PV_Derivs(J, n, 1, d1);
    Calc_Tripled_PV_Derivs(J, n, 2, d2);
    Calc_Tripled_PV_Derivs(J, n, 3, d3);
    Calc_Tripled_PV_Derivs(J, n, 4, d4);
    cf[C_Shape1] = d1 / p4;
    cf[C_PX] = d2 / p4;
    cf[C_PY] = d3 / p4;
    cf[C_Shp1] = d4 / p4 * tanth * deg_per_rad;
    cf[C_Shp2] = d3 / p4 * tanth;
  }
}

// Class factors of a reflection of the other codes at the point.
[[gnu::always_inline]] inline void other_classes(Point_Pass& p, const Refl_Consts& r, const Refl_Value& v,
                                                 const Class_Factors& f, const Split_Factors& sp,
                                                 std::array<double, Num_Classes>& cf) {
  const Profile_Context_Type& c = p.c;
  const int code = r.code;
  const double tanth = r.tanth;
  cf[C_Int] = 1.0;
  cf[C_Cell] = f.cell;
  cf[C_Pos] = f.pos;
  cf[C_Shift_Model] = r.sol ? f.pos : 1.0;
  cf[C_Asa] = c.Asym_On ? f.asa : 0.0;
  cf[C_Asb] = c.Asym_On ? f.asb : 0.0;
  cf[C_Width] = code == Npr_Split_PV ? sp.left : f.width2;
  cf[C_Width_Right] = sp.right;
  cf[C_GSize] = code == Npr_Split_PV ? sp.left + sp.right : f.width2;
  if (code == Npr_TCH_PV) {
    const double xi = r.xi;
    const double hss = r.hss;
    cf[C_Strain] = xi * (hss > 0.0 ? f.lor / hss : 0.0) + 2.0 * f.width2 * tanth * (1.0 - xi) * (1.0 - xi);
    cf[C_LorStr] = (xi - 1.0) * hss * 2.0 * f.width2 * tanth + f.lor;
    cf[C_PX] = f.lor * tanth;
    cf[C_PY] = f.lor;
    cf[C_Size] = r.size7 ? f.lor : 1.0;
    cf[C_Shp1] = c.Asym_On ? f.sl : 0.0;
    cf[C_Shp2] = c.Asym_On ? f.dl : 0.0;
  } else if (code == Npr_PV_Axial) {
    cf[C_Strain] = f.width2;
    cf[C_Shape1] = cf[C_PX] = cf[C_LorStr] = f.eta;
    cf[C_PY] = 1.0;
    cf[C_Size] = 1.0;
    cf[C_Shp1] = c.Asym_On ? f.sl : 0.0;
    cf[C_Shp2] = c.Asym_On ? f.dl : 0.0;
  } else {
    shape_classes(p, r, v, f, sp, cf);
  }
}

// A reflection of the other codes: its value into the Bragg sum and, when refined, its pair's
// row.
[[gnu::always_inline]] inline void other_reflection(Point_Pass& p, const Refl_Consts& r, int k, int s, const int* exk,
                                                    double Hs, double x, double& bragg) {
  Refl_Value v;
  if (!other_value(p, r, k, exk, Hs, x, v, bragg)) return;
  if (!p.derivs) return;
  Class_Factors f;
  Split_Factors sp;
  other_factors(p, v, r, Hs, f, sp);
  std::array<double, Num_Classes> cf{};
  other_classes(p, r, v, f, sp, cf);
  add_pair_row(p.J, p.S, p.deriv, p.NP, s, r, r.code, v.V, cf, f);
}

// Each reflection that reaches the point adds its value to the Bragg sum and its row.
[[gnu::always_inline]] inline void point_reflections(Point_Pass& p, double& bragg_out) {
  point_exponentials(p);
  // Class factors of the pseudo-Voigt (code 5) pairs: those that do not depend on the pair
  // are set once for the point.
  std::array<double, Num_Classes> cf5;
  cf5[C_Int] = 1.0;
  cf5[C_Width_Right] = cf5[C_EtaR] = cf5[C_XR] = 0.0;
  cf5[C_Size] = cf5[C_PY] = cf5[C_Shp1] = cf5[C_Shp2] = 1.0;
  const int* const ex_at = p.ex_at;
  const int* const act = p.act;
  const std::size_t na = p.na;
  const int n = p.n, k1 = p.k1;
  const double x = p.x;
  double bragg = bragg_out;
  // How many reflections ahead the values of codes 7 and 12 are read.
  constexpr std::size_t ahead = 8;
  for (std::size_t a = 0; a < na; ++a) {
    const int k = act[2 * a], s = act[2 * a + 1];
    if (p.any_axial && a + ahead < na) {
      const int ka = act[2 * (a + ahead)], sa = act[2 * (a + ahead) + 1];
      const int code_a = p.S.refl_consts[static_cast<std::size_t>(sa)].code;
      if (code_a == Npr_TCH_PV || code_a == Npr_PV_Axial) prefetch_axial(p.J, p.i, n, ka, sa, true);
    }
    // The constants were taken with the exponentials (again only when two reflections of the
    // point share a slot).
    const Refl_Consts& kept = p.S.refl_consts[static_cast<std::size_t>(s)];
    const Refl_Consts& r = kept.k == k && kept.n == n ? kept : consts_of(p.J, k, n, s);
    if (r.skip) continue;
    const int* const exk = ex_at + 2 * static_cast<std::size_t>(k - k1);
    const double Hs = reflection_context(p, r, x);
    if (r.code == Npr_Pseudo_Voigt)
      pv_reflection(p, r, s, exk, cf5, bragg);
    else
      other_reflection(p, r, k, s, exk, Hs, x, bragg);
  }
  bragg_out = bragg;
}

// The point's row into the open normal block when it has the block's non-zero derivatives.
[[gnu::always_inline]] inline bool into_open_block(Point_Pass& p, double* dz, double ww, double r) {
  job::Refinement_Job& J = p.J;
  Normal_Block& nb0 = p.S.normal_block;
  double* const rjac0 = &J.Arrays.RJAC(1, 1);
  const int NP = p.NP;
  if (!(p.S.pass_open && nb0.open && nb0.rjac == rjac0 && nb0.vx == &J.Arrays.VX(1) &&
        nb0.mask.size() == static_cast<std::size_t>(NP) && nb0.ld == &J.Arrays.RJAC(1, 2) - rjac0 &&
        same_nonzeros(p.deriv + 1, nb0.mask.data(), static_cast<std::size_t>(NP))))
    return false;
  const std::size_t nb_n = nb0.nz.size();
  double* const to = block_place(nb0, dz, nb_n);
  for (std::size_t a = 0; a < nb_n; ++a) to[a] = p.deriv[nb0.nz[a]];
  block_add(nb0, to, nb_n, ww, r);
  return true;
}

// The point's non-zero derivatives (numbers nz, values dz) into the normal equations: through
// a normal block during a pass when several points in a row share them, else directly.
[[gnu::always_inline]] inline void point_normal_rows(Point_Pass& p, int* nz, double* dz, std::size_t* run_start,
                                                     double ww, double r) {
  job::Refinement_Job& J = p.J;
  const int NP = p.NP;
  const double* const deriv = p.deriv;
  // Written at every number and kept only when non-zero (no branch to mispredict).
  std::size_t nn = 0;
  for (int j = 1; j <= NP; ++j) {
    const double d = deriv[j];
    nz[nn] = j;
    dz[nn] = d;
    nn += d != 0.0;
  }
  if (nn == 0) return;
  double* const rjac = &J.Arrays.RJAC(1, 1);
  const std::ptrdiff_t ld = &J.Arrays.RJAC(1, 2) - rjac;
  double* const vx = &J.Arrays.VX(1);
  Normal_Block& nb = p.S.normal_block;
  const auto same = [nz, nn](const std::vector<int>& v) { return v.size() == nn && std::equal(nz, nz + nn, v.begin()); };
  if (p.S.pass_open) {
    if (nb.open && nb.rjac == rjac && nb.ld == ld && nb.vx == vx && same(nb.nz)) {
      block_add(nb, dz, nn, ww, r);
      return;
    }
    close_normal_block(nb);
    // A block is opened once 1 + nn / 16 points in a row have had the same derivatives, so that
    // points whose derivatives change every point or two are not copied to and fro (the copy
    // costs about as much as that many points' direct additions). The single-precision modes,
    // whose blocks sum in floats, open theirs after 1 + nn / 4 points: which points a block
    // takes there is part of their sums.
    if (same(nb.last_nz)) {
      ++nb.last_count;
      if (nb.last_count >= 1 + nn / 16 && (nb.last_count >= 1 + nn / 4 || !Single_Precision_Mode(J, p.n))) {
        open_normal_block(nb, NP, rjac, ld, vx, nz, nn, Single_Precision_Mode(J, p.n));
        block_add(nb, dz, nn, ww, r);
        return;
      }
    } else {
      nb.last_nz.assign(nz, nz + nn);
      nb.last_count = 1;
    }
  }
  // The non-zero derivatives fall in runs of consecutive parameter numbers (the structure of a
  // phase, neighbouring background heights): each run is one contiguous piece of a column.
  std::size_t runs = 0;
  for (std::size_t a = 0; a < nn; ++a)
    if (a == 0 || nz[a - 1] + 1 != nz[a]) run_start[runs++] = a;
  run_start[runs] = nn;
  add_point_normal(rjac, ld, vx, nz, dz, run_start, runs, ww, r);
}

// Normal equations over the non-zero derivatives of the point only; the upper triangle is
// walked by columns, which lie contiguous in RJAC.
[[gnu::always_inline]] inline void point_normal_equations(Point_Pass& p, double r, double w) {
  static std::vector<int> nz_store;
  static std::vector<double> dz_store;
  static std::vector<std::size_t> run_store;
  const std::size_t cap = static_cast<std::size_t>(p.NP) + 8;  // with room for a normal block's padding
  if (nz_store.size() < cap) nz_store.resize(cap), dz_store.resize(cap), run_store.resize(cap + 1);
  const double ww = w * p.J.Control.W_PAT(p.n);
  if (into_open_block(p, dz_store.data(), ww, r)) return;
  point_normal_rows(p, nz_store.data(), dz_store.data(), run_store.data(), ww, r);
}

}  // namespace

// Taken in two builds, the wider vectors used where the machine has them (the same operations
// on every element, without fused ones, in both).
__attribute__((target_clones("avx2", "default"))) int Calc_Profile_CW(job::Refinement_Job& J, int i, int n, double x) {
  Point_Pass p{J, J.Profile, J.Cycle.Profile_Context};
  p.i = i, p.n = n, p.x = x;
  p.NP = J.Control.Nref_Par;
  p.deriv = p.NP > 0 ? &J.Arrays.DERIV(1) - 1 : nullptr;
  p.c.Two_Theta = x;
  p.derivs = std::abs(J.Control.Job(n)) <= 1 && p.NP > 0;
  p.k1 = J.Cycle.Refl_First(n), p.k2 = J.Cycle.Refl_Last(n);
  double bragg = 0.0;
  // During a pass the rows of the point's reflections may come from the ring of windows, and
  // without refined parameters the Bragg sum alone (in double precision, where the ring's sums
  // are those of the points).
  const bool ring = p.derivs || (p.NP == 0 && !Single_Precision_Mode(J, n));
  const bool from_ring = ring && p.S.pass_open && window_point(J, i, n, x, p.k1, p.k2, p.deriv, bragg);
  if (!from_ring)
    for (int j = 1; j <= p.NP; ++j) p.deriv[j] = 0.0;
  if (!from_ring && p.k1 != 0 && p.k2 >= p.k1) point_reflections(p, bragg);
  if (p.derivs) Add_Background_Derivs(J, i, n, x);
  double r = 0.0, w = 0.0;
  if (!Point_Residual(J, i, n, bragg, r, w)) return i;
  if (p.NP == 0 || w == 0.0) return i;
  point_normal_equations(p, r, w);
  return i;
}

}  // namespace tavrel
