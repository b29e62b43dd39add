// Agreement factors of a powder pattern.
#include "tavrel/cycle/agreement_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/profile_modes.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr int summary_unit = 8;
constexpr int rpa_unit = 2;

// Sets keep[i] (from point 1) for the points of pattern p outside every excluded region.
void kept_points(job::Refinement_Job& J, int p, std::vector<char>& keep) {
  const int n = J.Control.NPTS(p);
  keep.assign(static_cast<std::size_t>(n) + 1, 1);
  if (J.Control.Nex(p) == 0) return;
  // The abscissae for the search of a region's ends; a pattern of constant step needs none.
  std::vector<double> x;
  if (J.Control.Constant_Step(p) == 0) x.assign(&J.Arrays.TXV(1, p), &J.Arrays.TXV(1, p) + n);
  const auto index_of = [&](double v) {
    if (J.Control.Constant_Step(p) != 0) return static_cast<int>((v - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5);
    return KSX_Math_General::locate_r(x, n, v);
  };
  for (int r = 1; r <= J.Control.Nex(p); ++r) {
    const int lo = index_of(J.Control.LowT(r, p)), hi = index_of(J.Control.HighT(r, p));
    for (int i = std::max(1, lo); i <= std::min(n, hi); ++i) keep[static_cast<std::size_t>(i)] = 0;
  }
}

// The test of a point's range code kr = last M + first (the last and first reflection reaching
// it) for a first reflection, kr % M != 0, by a multiplication in place of a division (at
// every point of every cycle): with M = 2^s m, m odd, a non-negative kr is a multiple of M when
// its last s bits are 0 and (kr / 2^s) inv mod 2^64 <= (2^64 - 1) / m, inv the inverse of m
// modulo 2^64. Other codes (and M < 1) by the division.
struct First_Reflection_Test {
  long long M = 1;
  unsigned long long inv = 1, lim = 0, low = 0;  // low: the mask of the last s bits
  int s = 0;
};

First_Reflection_Test first_reflection_test(long long M) {
  First_Reflection_Test t;
  t.M = M;
  if (M < 1) return t;
  unsigned long long m = static_cast<unsigned long long>(M);
  while ((m & 1) == 0) m >>= 1, ++t.s;
  t.low = (1ULL << t.s) - 1;
  unsigned long long x = m;  // right to 3 bits; each step doubles them
  for (int k = 0; k < 5; ++k) x *= 2 - m * x;
  t.inv = x;
  t.lim = ~0ULL / m;
  return t;
}

bool bragg_point(long long kr, const First_Reflection_Test& t) {
  if (kr < 0 || t.M < 1) return kr != 0 && kr != t.M && kr % t.M != 0;
  const auto u = static_cast<unsigned long long>(kr);
  return (u & t.low) != 0 || (u >> t.s) * t.inv > t.lim;  // 0 and M are multiples too
}

struct Sums {
  double dw = 0, dev = 0, inv = 0, ydif = 0, res = 0, yobs = 0, wyobs2 = 0, ycal = 0, ynet = 0,
         wynet2 = 0;
  double r_prev = 0;
  int count = 0;
};

// The terms of one point, taken once for every set of sums it joins.
struct Point_Terms {
  double yo, yc, d, r, dev, inv, res, wyo2, yn, wyn2;
  bool has_dev, has_inv;
};

bool has_deviance(double yo, double yc) { return std::abs(yc) > 1.0e-10 && std::abs(yo) > 1.0e-10; }

// The terms of a point; lg is log|yo / yc| where the point has a deviance term.
Point_Terms point_terms(double yo, double yc, double b, double w, double lg) {
  Point_Terms t;
  t.yo = yo;
  t.yc = yc;
  t.d = yo - yc;
  t.r = t.d * std::sqrt(w);
  t.has_dev = has_deviance(yo, yc);
  t.dev = t.has_dev ? yo * lg - t.d : 0.0;
  // Every point adds 1/yc, also one of a very small yc; yc = 0 (or so small that 1/yc is no
  // number) adds nothing, the division having no value.
  t.inv = yc != 0.0 ? 1.0 / yc : 0.0;
  t.has_inv = std::isfinite(t.inv) && yc != 0.0;
  t.res = w * t.d * t.d;
  t.wyo2 = w * yo * yo;
  t.yn = yo - b;
  t.wyn2 = w * t.yn * t.yn;
  return t;
}

// Inlined: it runs twice for every point of a pattern in every cycle.
inline __attribute__((always_inline)) void add_point(Sums& s, const Point_Terms& t) {
  if (s.count > 0) s.dw += (t.r - s.r_prev) * (t.r - s.r_prev);
  s.r_prev = t.r;
  ++s.count;
  if (t.has_dev) s.dev += t.dev;
  if (t.has_inv) s.inv += t.inv;
  s.ydif += std::abs(t.d);
  s.res += t.res;
  s.yobs += t.yo;
  s.wyobs2 += t.wyo2;
  s.ycal += t.yc;
  s.ynet += t.yn;
  s.wynet2 += t.wyn2;
}

// For points 0 .. n - 1 from their observed and calculated counts, backgrounds and
// variances: the weight of the point's own variance, whatever weighting the fit uses (a
// variance of 0 or none gives no weight, not an infinite one), and |yo / yc| with
// yc = b + ycalc where the point has a deviance term, else 1. Four points at a time where the
// machine has the wider vectors, the same operations on every element.
__attribute__((target_clones("avx2", "default"))) void weights_and_ratios(
    double* __restrict weight, double* __restrict lg, const double* __restrict yo, const double* __restrict ycalc,
    const double* __restrict b, const double* __restrict var, std::size_t n) {
  typedef double v4d __attribute__((vector_size(32)));
  const v4d zero = {0.0, 0.0, 0.0, 0.0}, one = {1.0, 1.0, 1.0, 1.0};
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    v4d y, c, bg, v;
    __builtin_memcpy(&y, yo + j, sizeof y);
    __builtin_memcpy(&c, ycalc + j, sizeof c);
    __builtin_memcpy(&bg, b + j, sizeof bg);
    __builtin_memcpy(&v, var + j, sizeof v);
    const v4d yc = bg + c;
    const v4d w = (v > 0.0) & (v <= 1.7976931348623157e308) ? 1.0 / v : zero;
    v4d q = y / yc, ayc, ay;
    for (int l = 0; l < 4; ++l) q[l] = std::abs(q[l]), ayc[l] = std::abs(yc[l]), ay[l] = std::abs(y[l]);
    const v4d r = (ayc > 1.0e-10) & (ay > 1.0e-10) ? q : one;
    __builtin_memcpy(weight + j, &w, sizeof w);
    __builtin_memcpy(lg + j, &r, sizeof r);
  }
  for (; j < n; ++j) {
    const double yc = b[j] + ycalc[j];
    weight[j] = var[j] > 0.0 && std::isfinite(var[j]) ? 1.0 / var[j] : 0.0;
    lg[j] = has_deviance(yo[j], yc) ? std::abs(yo[j] / yc) : 1.0;
  }
}

double ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }

// x[j] = log(x[j]) for j < n, x[j] positive and finite, four at a time where the machine has
// the wider vectors: x = m 2^e with m in [sqrt(1/2), sqrt(2)), log m = 2 atanh(s) with
// s = (m - 1) / (m + 1), |s| <= 0.1716, by its series to s^15 (the rest below 5e-11 of the
// sum, far less near m = 1, where the ratios of counts lie), and e ln 2 in two parts. Taken by
// the fast modes, whose sums need not match the full mode's bits.
__attribute__((target_clones("avx2", "default"))) void log_n(double* x, std::size_t n) {
  typedef double v4d __attribute__((vector_size(32)));
  typedef long long v4l __attribute__((vector_size(32)));
  constexpr double ln2_hi = 6.93147180369123816490e-01, ln2_lo = 1.90821492927058770002e-10;
  const v4l mant = {0x000FFFFFFFFFFFFFLL, 0x000FFFFFFFFFFFFFLL, 0x000FFFFFFFFFFFFFLL, 0x000FFFFFFFFFFFFFLL};
  const v4l one_bits = {0x3FF0000000000000LL, 0x3FF0000000000000LL, 0x3FF0000000000000LL, 0x3FF0000000000000LL};
  // The result through a reference: a vector returned by value would change the calling
  // convention where AVX is not the baseline.
  const auto log4 = [&](const v4d& v, v4d& out) __attribute__((always_inline)) {
    v4l b;
    __builtin_memcpy(&b, &v, sizeof b);
    v4l e = ((b >> 52) & 0x7FF) - 1023;
    const v4l mb = (b & mant) | one_bits;
    v4d m;
    __builtin_memcpy(&m, &mb, sizeof m);
    const v4l big = m > 1.4142135623730951;
    m = big ? m * 0.5 : m;
    e -= big;  // the mask is -1 where m was halved
    const v4d s = (m - 1.0) / (m + 1.0);
    const v4d z = s * s;
    // 1/3 + z/5 + ... + z^6/15 in pairs (a short chain of dependent operations).
    const v4d z2 = z * z, z4 = z2 * z2;
    const v4d p = ((1.0 / 3.0 + z * (1.0 / 5.0)) + z2 * (1.0 / 7.0 + z * (1.0 / 9.0))) +
                  z4 * ((1.0 / 11.0 + z * (1.0 / 13.0)) + z2 * (1.0 / 15.0));
    // e as a double through the bits of 1.5 2^52 + e (no vector conversion of 64-bit integers
    // before AVX-512).
    const v4l eb = e + 0x4338000000000000LL;
    v4d ed;
    __builtin_memcpy(&ed, &eb, sizeof ed);
    ed -= 6755399441055744.0;
    // 2 s + 2 s z p, the small parts first.
    out = ed * ln2_hi + (2.0 * s + (ed * ln2_lo + 2.0 * s * (z * p)));
  };
  // Four values in place; values outside the normal range (not met in counts) by std::log.
  const auto take4 = [&](double* q4) __attribute__((always_inline)) {
    v4d v, r;
    __builtin_memcpy(&v, q4, sizeof v);
    log4(v, r);
    const v4l odd = (v < 2.2250738585072014e-308) | (v > 1.7976931348623157e308) | (v != v);
    if ((odd[0] | odd[1] | odd[2] | odd[3]) != 0)
      for (int q = 0; q < 4; ++q)
        if (odd[q] != 0) r[q] = std::log(v[q]);
    __builtin_memcpy(q4, &r, sizeof r);
  };
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) take4(x + j);
  if (j < n) {  // the last few, padded with ones
    double last[4] = {1.0, 1.0, 1.0, 1.0};
    std::copy(x + j, x + n, last);
    take4(last);
    std::copy(last, last + (n - j), x + j);
  }
}

void store(Agreement_Set& a, const Sums& s) {
  a.SumYdif = s.ydif;
  a.Residual = s.res;
  a.SumYcal = s.ycal;
  a.SumYobs = s.yobs;
  a.SumwYobsSQ = s.wyobs2;
  a.SumYnet = s.ynet;
  a.SumwYnetSQ = s.wynet2;
  a.Deviance = 2.0 * s.dev;
  a.InvYcal6 = s.inv / 6.0;
  a.DW_Stat = ratio(s.dw, s.res);
  a.Rp_c = 100.0 * ratio(s.ydif, s.ynet);
  a.Rp = 100.0 * ratio(s.ydif, s.yobs);
  a.Rwp = 100.0 * std::sqrt(std::max(0.0, ratio(s.res, s.wyobs2)));
  a.Rwp_c = 100.0 * std::sqrt(std::max(0.0, ratio(s.res, s.wynet2)));
}

int params_per_pattern(job::Refinement_Job& J) { return J.Control.Nref_Par / std::max(1, J.Control.Pattern_Count); }

void finish(job::Refinement_Job& J, Agreement_Set& a) {
  const int N = a.Npts;
  const int d = N - params_per_pattern(J);
  // N = P leaves no degree of freedom (every ratio over N_P would divide by 0); with fewer
  // points than parameters the factors are taken over |N - P|.
  a.Too_Few_Points = d == 0;
  a.N_P = std::abs(d);
  if (a.Too_Few_Points) {
    a.Rexp = a.Chi2 = a.Dev_Star = a.DW_Exp = a.Nsig_GoF = 0.0;
    return;
  }
  a.Rexp = 100.0 * std::sqrt(ratio(a.N_P, a.SumwYobsSQ));
  a.Dev_Star = ratio(a.Deviance, a.InvYcal6 + a.N_P);
  a.Chi2 = a.Rexp > 0.0 ? (a.Rwp / a.Rexp) * (a.Rwp / a.Rexp) : 0.0;
  a.DW_Exp = 2.0 * ((N - 1) / a.N_P - 3.0902 / std::sqrt(N + 2.0));
  a.Nsig_GoF = (a.Chi2 - 1.0) * std::sqrt(0.5 * a.N_P);
}

// The terms of the correlation factor's points j = 0 .. count - 1 (count a multiple of 4),
// from their residuals d and weights w (point 0: d = 0, w = 1): v = 1 / w, q = d^2 / v,
// r = sqrt(q), c = |d| / sqrt(v); then those of each point k = 1 .. m with the point before it:
// a = r_prev t and b = q_prev (1 - t^2), with s = sqrt(2 pi (q + q_prev)) and t = s / (2 + s)
// (m + 3 < count), and same = -1 (all bits) where d_prev d > 0, else 0. Four points at a time
// where the machine has the wider vectors, the same operations on every element.
__attribute__((target_clones("avx2", "default"))) void berar_terms(
    const double* __restrict d, const double* __restrict w, double* __restrict q, double* __restrict r,
    double* __restrict c, double* __restrict a, double* __restrict b, long long* __restrict same,
    std::size_t count, std::size_t m) {
  typedef double v4d __attribute__((vector_size(32)));
  typedef long long v4l __attribute__((vector_size(32)));
  for (std::size_t j = 0; j < count; j += 4) {
    v4d dj, wj;
    __builtin_memcpy(&dj, d + j, sizeof dj);
    __builtin_memcpy(&wj, w + j, sizeof wj);
    const v4d vj = 1.0 / wj;
    const v4d qj = dj * dj / vj;
    v4d rj, sv, absd;
    for (int l = 0; l < 4; ++l) rj[l] = std::sqrt(qj[l]), sv[l] = std::sqrt(vj[l]), absd[l] = std::abs(dj[l]);
    const v4d cj = absd / sv;
    __builtin_memcpy(q + j, &qj, sizeof qj);
    __builtin_memcpy(r + j, &rj, sizeof rj);
    __builtin_memcpy(c + j, &cj, sizeof cj);
  }
  for (std::size_t k = 1; k <= m; k += 4) {
    v4d qp, qk, rp, dp, dk;
    __builtin_memcpy(&qp, q + k - 1, sizeof qp);
    __builtin_memcpy(&qk, q + k, sizeof qk);
    __builtin_memcpy(&rp, r + k - 1, sizeof rp);
    __builtin_memcpy(&dp, d + k - 1, sizeof dp);
    __builtin_memcpy(&dk, d + k, sizeof dk);
    const v4l sk = dp * dk > 0.0;
    __builtin_memcpy(same + k, &sk, sizeof sk);
    v4d s = 6.2831855 * (qk + qp);
    for (int l = 0; l < 4; ++l) s[l] = std::sqrt(s[l]);
    const v4d t = s / (2.0 + s);
    const v4d ak = rp * t, bk = qp * (1.0 - t * t);
    __builtin_memcpy(a + k, &ak, sizeof ak);
    __builtin_memcpy(b + k, &bk, sizeof bk);
  }
}

// The serial-correlation factor of pattern p (n >= 2 points) from point 2 on, over the kept
// points with Bragg contributions and a weight. A point's terms depend only on its residual
// and variance and on those of the point visited before it, so they are taken first for all
// points (berar_terms); the run sums then follow in the point order. Every value and the
// order of every sum are those of the point-by-point rule: a run of residuals of one sign adds
// sqrt(q_prev) t to A and q_prev (1 - t^2) to B; a change of sign adds A^2 to B and starts A
// at |d_prev| / sqrt(v_prev).
double berar_scor(job::Refinement_Job& J, int p, double bragg_residual) {
  Agreement_Work_Arrays& w = J.Cycle.Agreement_Work;
  const int n = J.Control.NPTS(p);
  const double *const y = &J.Arrays.Y(1, p), *const yc = &J.Arrays.YC(1, p);
  // The visited points' residuals and weights, numbered from 1 after the start values, which
  // also fill the places past the last up to a multiple of 4 with 4 more.
  const std::size_t cap = (static_cast<std::size_t>(n) + 3) / 4 * 4 + 4;
  w.d.resize(cap), w.v.resize(cap), w.q.resize(cap), w.r.resize(cap), w.a.resize(cap), w.b.resize(cap),
      w.c.resize(cap), w.same.resize(cap);
  double *const d = w.d.data(), *const wt = w.v.data();
  d[0] = 0.0, wt[0] = 1.0;
  std::size_t m = 0;
  for (int i = 2; i <= n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (!w.keep[u] || !w.has_bragg[u] || !(w.weight[u] > 0.0)) continue;
    ++m;
    d[m] = y[i - 1] - w.back[u] - yc[i - 1];
    wt[m] = w.weight[u];
  }
  const std::size_t count = (m + 1 + 3) / 4 * 4 + 4;
  std::fill(d + m + 1, d + count, 0.0), std::fill(wt + m + 1, wt + count, 1.0);
  berar_terms(d, wt, w.q.data(), w.r.data(), w.c.data(), w.a.data(), w.b.data(), w.same.data(), count, m);
  // The run sums with their choices made by masks, since the signs of the residuals change at
  // random: a run goes on (A + a, B + b), starts (B + A^2 + b, 0 + a) or ends (B + A^2, A
  // anew). A masked term is +0, which leaves B (never -0) as it is.
  typedef double v2d __attribute__((vector_size(16)));
  typedef long long v2l __attribute__((vector_size(16)));
  const double *const a = w.a.data(), *const b = w.b.data(), *const c = w.c.data();
  const long long* const same = w.same.data();
  v2d A = {0.0, 0.0}, B = {0.0, 0.0};
  long long run = 0;
  for (std::size_t k = 1; k <= m; ++k) {
    const v2l ms = {same[k], 0}, mc = {same[k] & run, 0};
    const v2d ak = {a[k], 0.0}, bk = {b[k], 0.0}, ck = {c[k - 1], 0.0};
    const v2d AA = A * A;
    B = (B + (v2d)((v2l)AA & ~mc)) + (v2d)((v2l)bk & ms);
    const v2d An = (v2d)((v2l)A & mc) + ak;
    A = (v2d)(((v2l)An & ms) | ((v2l)ck & ~ms));
    run = same[k];
  }
  return bragg_residual > 0.0 ? std::sqrt((B[0] + A[0] * A[0]) / bragg_residual) : 0.0;
}

}  // namespace

void Calc_Berar_Factor(job::Refinement_Job& J, int p, int cycle, int final_code) {
  Agreement_Stats_Type& st = J.Reflections.Agreement_Stats(p);
  const int n = J.Control.NPTS(p);
  // Each kept point's background and weight, and whether it has Bragg contributions, for the
  // correlation factor below; lg: the logarithms of the deviance terms, log|yo / yc|, taken for
  // all points at once (1, whose logarithm is 0, where a point has none).
  Agreement_Work_Arrays& w = J.Cycle.Agreement_Work;
  kept_points(J, p, w.keep);
  const std::size_t np = static_cast<std::size_t>(n) + 1;
  w.back.resize(np), w.weight.resize(np), w.lg.resize(np), w.has_bragg.resize(np);
  const double *const y = &J.Arrays.Y(1, p), *const ycalc = &J.Arrays.YC(1, p), *const var0 = &J.Arrays.VAR(1, p);
  const double* const bk = &J.Arrays.BK(1, p);
  const long long* const kr = &J.Arrays.KR(1, p);
  const First_Reflection_Test first = first_reflection_test(J.Run_Dimensions.MaxREFLX);
  const bool stored = Background_As_Stored(J, p);
  for (int i = 1; i <= n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    w.back[u] = !w.keep[u] ? 0.0 : stored ? bk[i - 1] : Get_Background(J, i, p);
    w.has_bragg[u] = w.keep[u] && bragg_point(kr[i - 1], first);
  }
  w.lg[0] = 1.0;
  weights_and_ratios(w.weight.data() + 1, w.lg.data() + 1, y, ycalc, w.back.data() + 1, var0, static_cast<std::size_t>(n));
  // In the fast modes by the vector logarithm; else by std::log, point by point.
  if (Single_Precision_Mode(J, p)) {
    log_n(w.lg.data() + 1, static_cast<std::size_t>(n));
  } else {
    for (double& v : w.lg) v = std::log(v);
  }
  Sums all, bragg;
  for (int i = 1; i <= n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (!w.keep[u]) continue;
    const Point_Terms t = point_terms(y[i - 1], w.back[u] + ycalc[i - 1], w.back[u], w.weight[u], w.lg[u]);
    add_point(all, t);
    if (w.has_bragg[u]) add_point(bragg, t);
  }
  store(st.All, all);
  store(st.Bragg, bragg);
  if (!(cycle == J.Control.NCY || final_code == Final_Pass)) return;
  st.Scor = n >= 2 ? berar_scor(J, p, st.Bragg.Residual) : 0.0;
  file_units::write_line(summary_unit, " => Scor:" + fixfmt::F(st.Scor, 7, 4));
  Write_Listing("");
  Write_Listing("");
  Write_Listing("   Standard deviations have to be multiplied by:" + fixfmt::F(st.Scor, 7, 4));
  Write_Listing("   (correlated residuals) See references:");
  Write_Listing("   J.-F. Berar and P. Lelann, J. Appl. Cryst. 24, 1-5 (1991)");
  Write_Listing("   J.-F. Berar, Acc. in Powder Diffraction II, NIST Sp.Pub. 846, 63 (1992)");
  Write_Listing("");
}

void Finish_Agreement_Factors(job::Refinement_Job& J, int p) {
  finish(J, J.Reflections.Agreement_Stats(p).All);
  finish(J, J.Reflections.Agreement_Stats(p).Bragg);
}

void Write_Agreement_Factors(job::Refinement_Job& J, int p, bool to_listing, bool to_summary, int cycle,
                             const ksx::Array<std::string, 1>& kind_texts) {
  // Only a profile of a run in mode 0 has these factors: a pattern of integrated intensities has
  // its own, and a run in any other mode (a negative one too) sums no points of a profile.
  if (J.Control.Cry != Cry_Powder_Refinement || J.Control.Int(p) != 0) return;
  Agreement_Stats_Type& st = J.Reflections.Agreement_Stats(p);
  const auto sum = [&](const std::string& l) {
    if (to_summary) file_units::write_line(summary_unit, l);
  };
  const auto lst = [&](const std::string& l) {
    if (to_listing) Write_Listing(l);
  };
  using fixfmt::E;
  using fixfmt::F;
  using fixfmt::I;
  for (int set = 0; set < 2; ++set) {
    Agreement_Set& a = set == 0 ? st.All : st.Bragg;
    a.Rexp_c = a.Too_Few_Points ? 0.0 : 100.0 * std::sqrt(ratio(a.N_P, a.SumwYnetSQ));
    a.Chi2_c = a.Rexp_c > 0.0 ? (a.Rwp_c / a.Rexp_c) * (a.Rwp_c / a.Rexp_c) : 0.0;
    const std::string head = set == 0
                                 ? " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:"
                                 : " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:";
    const std::string l1 = " => R-Factors: " + E(a.Rp, 10, 3) + E(a.Rwp, 10, 3) + " Chi2:" +
                           E(a.Chi2, 10, 3) + " DW-Stat.:" + F(a.DW_Stat, 8, 4) +
                           "   Patt#:" + I(p, 3);
    const std::string l2 = " => Expected :          " + E(a.Rexp, 10, 3) + std::string(26, ' ') +
                           F(a.DW_Exp, 8, 4);
    lst("");
    lst(head + I(p, 3));
    lst("");
    lst(l1);
    lst(l2);
    lst(" => Deviance :" + E(a.Deviance, 10, 3) + "     Dev*: " + E(a.Dev_Star, 11, 4));
    lst(" => GoF-index:" + E(a.Npts > 0 ? std::sqrt(a.Residual / a.Npts) : 0.0, 9, 2) +
        "     Sqrt(Residual/N)");
    if (set == 0) {
      Write_Message(J, l1);
      Write_Message(J, l2);
    }
    sum("");
    sum(head + I(p, 3));
    sum("");
    if (set == 0) sum("  => Cycle:" + I(cycle, 3) + " => MaxCycle:" + I(J.Control.NCY, 3));
    const std::string npc = " => N-P+C: " + I(a.Npts - params_per_pattern(J), 5);
    lst(npc);
    sum(npc);
    lst("");
    lst(" =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition");
    lst(" " + E(a.SumYdif, 14, 4) + E(a.SumYobs, 14, 4) + E(a.SumYcal, 14, 4) +
        E(a.SumwYobsSQ, 14, 4) + E(a.Residual, 14, 4) + E(J.Cycle.Condition_Number, 14, 4));
    lst("");
    lst("");
    lst(" => Conventional Rietveld Rp,Rwp,Re and Chi2: " + E(a.Rp_c, 10, 3) + E(a.Rwp_c, 10, 3) +
        E(a.Rexp_c, 10, 3) + E(a.Chi2_c, 11, 4));
    lst(" => (Values obtained using Ynet, but true sigma(y))");
    lst(" =>  SumYnet, Sum(w Ynet**2): " + E(a.SumYnet, 14, 4) + E(a.SumwYnetSQ, 14, 4));
    lst("");
    if (set == 0) {
      Write_Message_Num(J, " Conventional Rietveld R-factors for Pattern:", p, 0.0, 1);
      Write_Message(J, " => Rp:" + E(a.Rp_c, 10, 3) + " Rwp:" + E(a.Rwp_c, 10, 3) + " Rexp:" +
                    F(a.Rexp_c, 8, 2) + "                        Chi2:" + E(a.Chi2_c, 10, 3));
    }
    const std::string kind =
        static_cast<std::size_t>(p) <= kind_texts.size() ? kind_texts(p) : std::string("L.S.");
    sum(" =>  R-factors (not corrected for background) for Pattern:" + I(p, 3));
    sum(" => Rp:" + E(a.Rp, 10, 3) + " Rwp:" + E(a.Rwp, 10, 3) + " Rexp:" + F(a.Rexp, 8, 2) +
        " Chi2:" + E(a.Chi2, 10, 3) + "  " + kind + " refinement");
    sum(" => Conventional Rietveld R-factors for Pattern:" + I(p, 3));
    sum(" => Rp:" + E(a.Rp_c, 10, 3) + " Rwp:" + E(a.Rwp_c, 10, 3) + " Rexp:" + F(a.Rexp_c, 8, 2) +
        " Chi2:" + E(a.Chi2_c, 10, 3));
    sum(" => Deviance: " + E(a.Deviance, 10, 3) + "     Dev*  : " + E(a.Dev_Star, 11, 4));
    sum(" => DW-Stat.: " + F(a.DW_Stat, 9, 4) + "     DW-exp: " + F(a.DW_Exp, 10, 4));
    if (to_summary && J.Control.Rpa > 0) {
      const std::array<const char*, 3> keys =
          set == 0 ? std::array<const char*, 3>{"RFAR ", "RFAC ", "DEVA "}
                   : std::array<const char*, 3>{"RFBR ", "RFBC ", "DEVB "};
      file_units::write_line(rpa_unit, std::string(keys[0]) + E(a.Rp, 11, 4) + E(a.Rwp, 11, 4) +
                                           E(a.Rexp, 11, 4) + E(a.Chi2, 11, 4));
      file_units::write_line(rpa_unit, std::string(keys[1]) + E(a.Rp_c, 11, 4) + E(a.Rwp_c, 11, 4) +
                                           E(a.Rexp_c, 11, 4) + E(a.Chi2_c, 11, 4) +
                                           I(a.Npts - params_per_pattern(J), 8));
      file_units::write_line(rpa_unit, std::string(keys[2]) + E(a.Deviance, 11, 4) +
                                           E(a.Dev_Star, 11, 4) + E(a.DW_Stat, 11, 4) +
                                           E(a.DW_Exp, 11, 4));
    }
    if (to_summary) {
      const std::string ns = " => N-sigma of the GoF: " + F(a.Nsig_GoF, set == 0 ? 8 : 12, 3);
      Write_Listing(ns);
      sum(ns);
    }
  }
}

}  // namespace tavrel
