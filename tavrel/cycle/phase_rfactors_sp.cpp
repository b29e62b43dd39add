// The pseudo-Voigt window of the phase agreement factors in single precision: the distances
// to the peak and the width test in double precision, the exponentials, profile terms and sums
// in floats, eight points to a register.
#include "tavrel/cycle/phase_rfactors_sp.h"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/profile_window_sp.h"

namespace tavrel {

namespace {

typedef profile_cw::Float8 v8f;
typedef profile_cw::Int8 v8i;
typedef double v4d __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));

// ((x[u] - Pp) inv_H) of eight points, taken in double precision, as floats.
[[gnu::always_inline]] inline void distances8(const double* x, double Pp, double inv_H, v8f& z) {
  v4d a, b;
  __builtin_memcpy(&a, x, sizeof a);
  __builtin_memcpy(&b, x + 4, sizeof b);
  const v4f za = __builtin_convertvector((a - Pp) * inv_H, v4f);
  const v4f zb = __builtin_convertvector((b - Pp) * inv_H, v4f);
  z = __builtin_shufflevector(za, zb, 0, 1, 2, 3, 4, 5, 6, 7);
}


}  // namespace

__attribute__((target_clones("avx2", "default"))) void pv_window_sums_sp(
    const double* tw, const float* steps, const unsigned char* counts, const float* weight, std::size_t m,
    double Pp, double inv_H, double W2, double g_val, double l_val, bool asym, double a_fa, double a_fb,
    double& Sc, double& So, std::size_t& last) {
  using namespace pv_shape;
  Sc = 0.0, So = 0.0;
  last = m;
  for (std::size_t q = m; q > 0; --q)
    if (counts[q - 1]) {
      last = q - 1;
      break;
    }
  // The points that the width reaches (x^2 <= W2, in double precision) lie in one run b0..b1,
  // those where the Gaussian is not negligible beside the Lorentzian in a0..a1 within it.
  const auto x2_of = [&](std::size_t q) {
    const double z = (tw[q] - Pp) * inv_H;
    return z * z;
  };
  std::size_t b0 = 0, b1 = m;
  while (b0 < m && x2_of(b0) > W2) ++b0;
  while (b1 > b0 && x2_of(b1 - 1) > W2) --b1;
  if (b0 == b1) return;
  // x^2 falls up to the first point at or beyond the peak and rises from it on (the abscissae
  // ascend): the points of b0..b1 within a cut are one run, found by bisection.
  const std::size_t peak = static_cast<std::size_t>(std::lower_bound(tw + b0, tw + b1, Pp) - tw);
  const auto within = [&](double cut, std::size_t& c0, std::size_t& c1) {
    const auto outside = [&](std::size_t q) { return x2_of(q) > cut; };
    const auto inside = [&](std::size_t q) { return !outside(q); };
    // The first point of lo..hi where pred fails (pred holds at the points before it).
    const auto first_not = [](std::size_t lo, std::size_t hi, const auto& pred) {
      const auto points = std::views::iota(lo, hi);
      return lo + static_cast<std::size_t>(std::ranges::partition_point(points, pred) - points.begin());
    };
    // The run ends at the first point from the peak on outside the cut and begins at the first
    // point before the peak inside it, or at the peak when there is none.
    c0 = first_not(b0, peak, outside);
    c1 = first_not(peak, b1, inside);
    if (c0 == c1) c0 = c1 = b1;  // no point inside
  };
  const double cut = profile_cw::single_precision_cut(negligible_gauss_x2(g_val, l_val, 1, W2));
  std::size_t a0 = b0, a1 = b1;
  within(cut, a0, a1);
  // Beyond x^2 = asym_x2 the asymmetry factor A_f rounds to 1 in single precision: there
  // |Fa a_fa + Fb a_fb| <= 2 sqrt(x^2) exp(-x^2) (|a_fa| + 4 x^2 |a_fb|) stays below 2^-27,
  // well inside the half unit of 1. Where the asymmetry sums are too large for that bound,
  // every point takes the factor.
  constexpr double asym_x2 = 32.0;
  std::size_t e0 = b0, e1 = b1;
  if (asym && 2.0 * std::sqrt(asym_x2) * std::exp(-asym_x2) * (std::abs(a_fa) + 4.0 * asym_x2 * std::abs(a_fb)) <=
                  0x1p-27)
    within(asym_x2, e0, e1);
  const float gv = static_cast<float>(g_val), lv = static_cast<float>(l_val);
  const float fa = static_cast<float>(a_fa), fb = static_cast<float>(a_fb);
  const float c_g = -static_cast<float>(four_ln2);
  const v8i iota = {0, 1, 2, 3, 4, 5, 6, 7};
  const int ib0 = static_cast<int>(b0), ib1 = static_cast<int>(b1);
  const int ia0 = static_cast<int>(a0), ia1 = static_cast<int>(a1);
  const int ie0 = static_cast<int>(e0), ie1 = static_cast<int>(e1);
  v8f sc = {}, so = {};
  // Whole vectors from b0 on, the last filled up from the points before it (those outside the
  // run do not count).
  const std::size_t q_end = b1;
  for (std::size_t q0 = b0; q0 < q_end; q0 += 8) {
    const std::size_t q = q0 + 8 <= m ? q0 : (m >= 8 ? m - 8 : 0);
    const v8i idx = iota + static_cast<int>(q);
    v8f z, st, wt;
    if (q + 8 <= m) {
      distances8(tw + q, Pp, inv_H, z);
      __builtin_memcpy(&st, steps + q, sizeof st);
      __builtin_memcpy(&wt, weight + q, sizeof wt);
    } else {
      // A window of fewer than eight points.
      double x[8] = {};
      float s8[8] = {}, w8[8] = {};
      for (std::size_t u = 0; u < m; ++u) x[u] = tw[u], s8[u] = steps[u], w8[u] = weight[u];
      distances8(x, Pp, inv_H, z);
      __builtin_memcpy(&st, s8, sizeof st);
      __builtin_memcpy(&wt, w8, sizeof wt);
    }
    // Each point once: a vector moved back over points already taken leaves them out.
    const v8i take = (idx >= static_cast<int>(q0)) & (idx >= ib0) & (idx < ib1);
    const v8f x2 = z * z;
    v8f g = {};
    if (static_cast<int>(q) + 8 > ia0 && static_cast<int>(q) < ia1) {
      profile_cw::exp8_sp(c_g * x2, g);
      g = ((idx >= ia0) & (idx < ia1)) ? g : v8f{};
    }
    v8f Om = gv * g + lv / (1.0f + 4.0f * x2);
    if (asym && static_cast<int>(q) + 8 > ie0 && static_cast<int>(q) < ie1) {
      v8f e;
      profile_cw::exp8_sp(-x2, e);
      const v8f Fa = 2.0f * z * e;
      const v8f Fb = Fa * (4.0f * x2 - 3.0f);
      v8f Af = 1.0f - (Fa * fa + Fb * fb);
      const v8f af_min = v8f{} + 1.0e-4f;
      Af = Af <= 0.0f ? af_min : Af;
      Om *= Af;
    }
    const v8f p = st * Om;
    const v8f zero = {};
    sc += take ? p : zero;
    so += take ? p * wt : zero;
  }
  double s_c = 0.0, s_o = 0.0;
  for (int u = 0; u < 8; ++u) s_c += sc[u], s_o += so[u];
  Sc = s_c, So = s_o;
}

}  // namespace tavrel
