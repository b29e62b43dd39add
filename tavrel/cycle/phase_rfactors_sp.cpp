// The pseudo-Voigt window of the phase agreement factors in single precision: the distances
// to the peak and the width test in double precision, the exponentials, profile terms and sums
// in floats, eight points to a register.
#include "tavrel/cycle/phase_rfactors_sp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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

__attribute__((target_clones("arch=x86-64-v3", "default"))) void pv_window_sums_sp(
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
  // The points that the width reaches (x^2 <= W2, in double precision) lie in one run b0..b1.
  const auto x2_of = [&](std::size_t q) {
    const double z = (tw[q] - Pp) * inv_H;
    return z * z;
  };
  std::size_t b0 = 0, b1 = m;
  while (b0 < m && x2_of(b0) > W2) ++b0;
  while (b1 > b0 && x2_of(b1 - 1) > W2) --b1;
  if (b0 == b1) return;
  // The Gaussian is taken where x^2 is within the cut where it can change a float sum, the
  // asymmetry factor where x^2 <= asym_x2: beyond it A_f rounds to 1 in single precision, as
  // |Fa a_fa + Fb a_fb| <= 2 sqrt(x^2) exp(-x^2) (|a_fa| + 4 x^2 |a_fb|) stays below 2^-27,
  // well inside the half unit of 1. Where the asymmetry sums are too large for that bound,
  // every point takes the factor. Each of the two is worked out for the vectors of points that
  // hold a point within its bound.
  const float cut = static_cast<float>(profile_cw::single_precision_cut(negligible_gauss_x2(g_val, l_val, 1, W2)));
  constexpr double asym_x2 = 32.0;
  const bool asym_near =
      2.0 * std::sqrt(asym_x2) * std::exp(-asym_x2) * (std::abs(a_fa) + 4.0 * asym_x2 * std::abs(a_fb)) <= 0x1p-27;
  const float asym_cut = asym_near ? static_cast<float>(asym_x2) : std::numeric_limits<float>::infinity();
  // Whether a lane of a comparison holds.
  const auto any = [](const v8i& mask) __attribute__((always_inline)) {
    std::uint64_t h[4];
    __builtin_memcpy(h, &mask, sizeof h);
    return (h[0] | h[1] | h[2] | h[3]) != 0;
  };
  const float gv = static_cast<float>(g_val), lv = static_cast<float>(l_val);
  const float fa = static_cast<float>(a_fa), fb = static_cast<float>(a_fb);
  const float c_g = -static_cast<float>(four_ln2);
  const v8i iota = {0, 1, 2, 3, 4, 5, 6, 7};
  const int ib1 = static_cast<int>(b1);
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
    // Each point once: a vector moved back over points already taken leaves them out (q0 is
    // at or beyond b0).
    const v8i take = (idx >= static_cast<int>(q0)) & (idx < ib1);
    const v8f x2 = z * z;
    v8f g = {};
    const v8i gauss = x2 <= cut;
    if (any(gauss)) {
      profile_cw::exp8_sp(c_g * x2, g);
      g = gauss ? g : v8f{};
    }
    v8f Om = gv * g + lv / (1.0f + 4.0f * x2);
    if (asym && any(x2 <= asym_cut)) {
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
