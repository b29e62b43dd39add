// Pseudo-Voigt peaks with axial-divergence asymmetry: the symmetric pieces, the closed-form
// integrals of the weight function and the quadrature over the angles of the diffraction cone.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <utility>
#include <vector>

#include "refine_support/ksx_powderprofiles_finger.h"

namespace KSX_PowderProfiles_Finger {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707964;
constexpr double deg_to_rad = 0.017453292519943295;
constexpr double rad_to_deg = 57.29577951308232;

void gaussian_at(double d, double gamma, double& dgdt, double& dgdg, double& g) {
  if (std::abs(d) / gamma > 6.0) {
    g = 0.0;
    dgdt = 0.0;
    dgdg = 0.0;
    return;
  }
  const double t = 1.6651093 * d / gamma;
  const double b = t * t;
  g = 0.93943727 * std::exp(-b) / gamma;
  dgdg = (2.0 * b - 1.0) * g / gamma;
  dgdt = 5.545178 * d * g / (gamma * gamma);
}

void lorentzian_at(double d, double gamma, double& dldt, double& dldg, double& l) {
  const double q = gamma * gamma + 4.0 * d * d;
  l = 0.63661975 * gamma / q;
  dldt = 5.092958 * gamma * d / (q * q);
  dldg = 0.63661975 * (4.0 * d * d - gamma * gamma) / (q * q);
}

// The geometry of the last peak taken with asymmetry, and its key.
struct Saved_Geometry {
  bool set = false;
  double twoth0 = 0.0, asym1 = 0.0, asym2 = 0.0;  // the key
  double c0 = 0.0;                                // cos 2theta0
  double sl = 0.0, dl = 0.0, a = 0.0;             // S_L, D_L, S_L + D_L
  double infl = 0.0, cos_infl = 0.0;              // inflection angle (degrees) and its cosine
  double lowest = 0.0;                            // lowest angle (degrees)
  double norm = 0.0, dn_s = 0.0, dn_d = 0.0;      // normalisation and its two derivatives (kept
                                                  // with the geometry; see the ratio slopes)
  int n = 0, half = 0, offset = 0;                // order, N/2, block offset
  // Both ratios 0: the cone has no spread and the peak is the pseudo-Voigt.
  bool no_spread = false;
  // D_L was 0 and S_L not: sl and dl hold them exchanged.
  bool exchanged = false;
};

Saved_Geometry saved;

void compute_geometry(double asym1, double asym2, double twoth0, bool use_hps) {
  Saved_Geometry& g = saved;
  g.set = true;
  g.twoth0 = twoth0;
  g.asym1 = asym1;
  g.asym2 = asym2;
  const double tt0 = twoth0 * deg_to_rad;
  g.c0 = std::cos(tt0);
  double sl = use_hps ? (asym1 - asym2) / 2.0 : asym1;
  double dl = use_hps ? (asym1 + asym2) / 2.0 : asym2;
  // D_L divides the normalisation (h = 0.5 / D_L): at D_L = 0 it is infinite or NaN. The
  // weight of the cone is symmetric in S_L and D_L, so with D_L = 0 the geometry is taken with
  // the two exchanged (D_L > 0) and the slopes exchanged back; with both 0 the cone has no
  // spread, the quadrature runs over a range of no width where k_delta^2 - cos^2 2theta0 is
  // rounding noise, and the peak is the pseudo-Voigt, the limit of small ratios, whose slopes
  // with respect to them are 0.
  g.no_spread = sl == 0.0 && dl == 0.0;
  g.exchanged = dl == 0.0 && sl != 0.0;
  if (g.exchanged) std::swap(sl, dl);
  g.sl = sl;
  g.dl = dl;
  g.a = sl + dl;
  const double b = sl - dl;
  if (g.no_spread) return;

  double phi_i = tt0;
  g.infl = twoth0;
  const double t = std::sqrt(1.0 + b * b) * g.c0;
  if (std::abs(t) <= 1.0 && std::abs(g.c0) < std::abs(t)) {
    phi_i = std::acos(t);
    g.infl = phi_i * rad_to_deg;
  }
  g.cos_infl = std::cos(phi_i);
  if (sl == 0.0 || dl == 0.0 || std::abs(b) < 1.0e-5) {
    g.infl = twoth0;
    phi_i = tt0;
  }

  double phi_m = 0.0;
  const double tm = std::sqrt(1.0 + g.a * g.a) * g.c0;
  if (std::abs(tm) <= 1.0) {
    phi_m = std::acos(tm);
    g.lowest = phi_m * rad_to_deg;
  } else {
    phi_m = tm > 0.0 ? 0.0 : pi;
    g.lowest = tm > 0.0 ? 0.0 : 180.0;
  }

  const double v = dfunc_int(phi_m, tt0);
  const double h = 0.5 / dl;
  const double x = extra_int(phi_i) - extra_int(phi_m);
  if (std::abs(b) >= 1.0e-5) {
    const double u = dfunc_int(phi_i, tt0);
    g.norm = g.a * h * (u - v) - 2.0 * h * x + (std::min(sl, dl) / dl) * (half_pi - u);
    if (sl > dl) {
      g.dn_s = (u - v) * h;
      g.dn_d = h * (pi - v - u) - 2.0 * h * g.norm;
    } else {
      g.dn_s = h * (pi - v - u);
      g.dn_d = (u - v) * h - 2.0 * h * g.norm;
    }
  } else {
    g.norm = (half_pi - v) - h * x;
    g.dn_s = (half_pi - v) * h;
    g.dn_d = (half_pi - v) * h - 2.0 * h * g.norm;
  }

  // Above 90 degrees the lowest angle lies above the peak and the range is negative: taken as
  // it is, every peak there would get the 6-point rule however wide its range, and a range of
  // some FWHM would be sampled at 6 angles only (a profile of spikes). The order follows the
  // width of the range, on either side of the peak.
  const int k = static_cast<int>(1000.0 * std::abs(twoth0 - g.lowest));
  std::size_t i = 13;
  for (std::size_t j = 0; j < 13; ++j) {
    if (k <= gl_orders[j]) {
      i = j;
      break;
    }
  }
  g.n = gl_orders[i];
  g.half = g.n / 2;
  g.offset = gl_offsets[i];
}

// What the angles of the quadrature of a peak at twoth0 share, from the saved geometry.
struct Quadrature_Frame {
  double abs_c0, c0c0, centre, range, infl_range, abs_cos_infl, flat_weight;
};

Quadrature_Frame quadrature_frame(const Saved_Geometry& g, double twoth0) {
  return {std::abs(g.c0),
          g.c0 * g.c0,
          (twoth0 + g.lowest) / 2.0,
          (twoth0 - g.lowest) / 2.0,
          std::abs(g.infl - g.lowest),
          std::abs(g.cos_infl),
          g.sl > g.dl ? 2.0 * g.dl : 2.0 * g.sl};
}

// The weight of angle delta (abscissa weight wj) in the sums, its weight in the ratio sums and
// the ratio sums it goes to (0: both; 1: the S_L sum twice; 2: the D_L sum twice).
struct Angle_Weight {
  double omega, slope;
  unsigned char share;
};

Angle_Weight angle_weight(const Saved_Geometry& g, const Quadrature_Frame& fr, double delta, double wj) {
  // The cosine is kept in working precision (rounded to single precision it makes the profile
  // jitter as the peak moves, and a fit of the position stops short).
  double k = std::cos(delta * deg_to_rad);
  if (std::abs(k) < 1.0e-15) k = 1.0e-15;
  const double abs_k = std::abs(k);
  const double k2 = k * k - fr.c0c0;
  const double f = k2 > 0.0 ? fr.abs_c0 / std::sqrt(k2) : 0.0;
  const double w = std::abs(delta - g.lowest) > fr.infl_range ? fr.flat_weight * f / abs_k : (g.a * f - 1.0) / abs_k;
  const unsigned char share = abs_k > fr.abs_cos_infl ? 0 : g.dl > g.sl ? 1 : 2;
  return {wj * w, wj * f / abs_k, share};
}

// Calls take(delta, weight) for every angle of the quadrature, in the order of the sums: each
// abscissa of the saved order's block, above the centre and then below it.
template <class Take>
void for_each_angle(const Saved_Geometry& g, const Quadrature_Frame& fr, Take take) {
  for (int j = 0; j < g.half; ++j) {
    const auto jj = static_cast<std::size_t>(g.offset + j);
    const double xj = gl_abscissae[jj];
    const double wj = gl_weights[jj];
    for (const double delta : {fr.centre + fr.range * xj, fr.centre - fr.range * xj})
      take(delta, angle_weight(g, fr, delta, wj));
  }
}

}  // namespace

void init_prof_val() {
  for (std::size_t j = 0; j < gl_abscissae.size(); ++j) {
    gl_abscissae[j] = static_cast<double>(static_cast<float>(gl_abscissae_exact[j]));
    gl_weights[j] = static_cast<double>(static_cast<float>(gl_weights_exact[j]));
  }
  tables_ready = true;
}

void gaussian(double x, double x0, double gamma, double& dgdt, double& dgdg, double& g) {
  gaussian_at(x - x0, gamma, dgdt, dgdg, g);
}

void lorentzian(double x, double x0, double gamma, double& dldt, double& dldg, double& l) {
  lorentzian_at(x - x0, gamma, dldt, dldg, l);
}

void psvoigtian(double x, double x0, double eta, double gamma, double& dprdt, double& dprdg,
                double& dprde, double& p) {
  double g = 0.0, dgdt = 0.0, dgdg = 0.0;
  double l = 0.0, dldt = 0.0, dldg = 0.0;
  gaussian(x, x0, gamma, dgdt, dgdg, g);
  lorentzian(x, x0, gamma, dldt, dldg, l);
  p = (1.0 - eta) * g + eta * l;
  dprdt = (1.0 - eta) * dgdt + eta * dldt;
  dprdg = (1.0 - eta) * dgdg + eta * dldg;
  dprde = l - g;
}

double dfunc_int(double twopsi, double twoth0) {
  if (std::abs(twopsi - twoth0) < 1.0e-5) return half_pi;
  const double s = std::sin(twopsi);
  const double g = std::sin(twoth0);
  const double a1 = std::min(1.0, (s - g * g) / std::abs((s - 1.0) * g));
  const double a2 = std::max(-1.0, -(g * g + s) / std::abs((s + 1.0) * g));
  return 0.5 * (std::asin(a1) - std::asin(a2));
}

double extra_int(double psi) {
  const double s = std::sin(psi);
  return 0.25 * (std::log(std::abs(1.0 + s)) - std::log(std::abs(s - 1.0)));
}

void prof_val(double eta, double gamma, double asym1, double asym2, double twoth, double twoth0,
              double& dprdt, double& dprdg, double& dprde, double& dprds, double& dprdd, double& profval,
              bool use_asym, bool use_hps) {
  if (use_asym && (!saved.set || std::abs(twoth0 - saved.twoth0) > 1.0e-6 ||
                   std::abs(asym1 - saved.asym1) > 1.0e-6 || std::abs(asym2 - saved.asym2) > 1.0e-6))
    compute_geometry(asym1, asym2, twoth0, use_hps);
  if (!use_asym || saved.no_spread) {
    psvoigtian(twoth, twoth0, eta, gamma, dprdt, dprdg, dprde, profval);
    dprds = 0.0;
    dprdd = 0.0;
    return;
  }
  Saved_Geometry& g = saved;
  const Quadrature_Frame fr = quadrature_frame(g, twoth0);
  double sum_w = 0.0, sum_p = 0.0, sum_t = 0.0, sum_g = 0.0, sum_e = 0.0, sum_s = 0.0, sum_d = 0.0;
  double sum_ws = 0.0, sum_wd = 0.0;  // the same sums of the weight's slopes alone
  for_each_angle(g, fr, [&](double delta, const Angle_Weight& aw) {
    const double d = (twoth + twoth0) - delta - twoth0;
    double gv = 0.0, dgdt = 0.0, dgdg = 0.0, lv = 0.0, dldt = 0.0, dldg = 0.0;
    gaussian_at(d, gamma, dgdt, dgdg, gv);
    lorentzian_at(d, gamma, dldt, dldg, lv);
    const double value = (1.0 - eta) * gv + eta * lv;
    const double omega = aw.omega;
    sum_w += omega;
    sum_p += omega * value;
    sum_t += omega * ((1.0 - eta) * dgdt + eta * dldt);
    sum_g += omega * ((1.0 - eta) * dgdg + eta * dldg);
    sum_e += omega * (lv - gv);
    const double slope = aw.slope;
    const double term = slope * value;
    if (aw.share == 0) {
      sum_s += term;
      sum_d += term;
      sum_ws += slope;
      sum_wd += slope;
    } else if (aw.share == 1) {
      sum_s += 2.0 * term;
      sum_ws += 2.0 * slope;
    } else {
      sum_d += 2.0 * term;
      sum_wd += 2.0 * slope;
    }
  });
  if (sum_w == 0.0) sum_w = 1.0;
  profval = sum_p / sum_w;
  dprdt = sum_t / sum_w;
  dprdg = sum_g / sum_w;
  dprde = sum_e / sum_w;
  if (g.norm <= 0.0) g.norm = 1.0;
  // The ratio slopes are small differences of two large terms: the slope of the weighted sum
  // and P times the slope of the logarithm of the normalisation. Taken from the closed-form
  // normalisation (dS = sum_s / sum_w - P dN_S / Norm, dD = sum_d / sum_w - P / D_L - P dN_D /
  // Norm) against a quadrature sum, the two disagree by the quadrature's error, and near 60 and
  // 120 degrees the slopes come out up to three times the true ones, of the wrong sign at some
  // points; the slope of the normalisation is taken from the same quadrature, which keeps them
  // within 1-2% of the derivatives of the profile.
  double ds = (sum_s - profval * sum_ws) / sum_w;
  double dd = (sum_d - profval * sum_wd) / sum_w;
  if (g.exchanged) std::swap(ds, dd);
  if (use_hps) {
    dprds = (ds + dd) / 2.0;
    dprdd = (dd - ds) / 2.0;
  } else {
    dprds = ds;
    dprdd = dd;
  }
}

namespace {

// What the quadrature of one peak takes at each of its angles, the same for every point of the
// peak: the angle, its weight in the sums and its share of the ratio sums, in the order the
// angles are summed; and the sums of the weights, which do not depend on the point either.
struct Peak_Angles {
  std::vector<double> delta, omega, slope;
  std::vector<unsigned char> share;  // 0: both ratio sums, 1: the S_L sum twice, 2: the D_L sum twice
  double sum_w = 0.0, sum_ws = 0.0, sum_wd = 0.0;
  // At the points of one vector: the Gaussian's exponent and exponential at each angle, and
  // whether the Gaussian is 0 there (all bits set), the points of an angle side by side.
  std::vector<double> b, e;
  std::vector<long long> cut;
  std::vector<unsigned char> all_cut;  // at every point of the vector
  std::vector<std::size_t> calls;      // the exponentials left to the library's exp
};

Peak_Angles peak_angles;

// The angles of the saved geometry's quadrature, taken as prof_val takes them.
void take_peak_angles(Peak_Angles& t) {
  const Saved_Geometry& g = saved;
  const Quadrature_Frame fr = quadrature_frame(g, g.twoth0);
  const auto n = static_cast<std::size_t>(std::max(0, 2 * g.half));
  t.delta.resize(n), t.omega.resize(n), t.slope.resize(n), t.share.resize(n);
  t.sum_w = t.sum_ws = t.sum_wd = 0.0;
  std::size_t m = 0;
  for_each_angle(g, fr, [&](double delta, const Angle_Weight& aw) {
    t.sum_w += aw.omega;
    if (aw.share == 0) {
      t.sum_ws += aw.slope;
      t.sum_wd += aw.slope;
    } else if (aw.share == 1) {
      t.sum_ws += 2.0 * aw.slope;
    } else {
      t.sum_wd += 2.0 * aw.slope;
    }
    t.delta[m] = delta, t.omega[m] = aw.omega, t.slope[m] = aw.slope, t.share[m] = aw.share;
    ++m;
  });
}

// What the points of one peak's quadrature take: the peak, its points and where their values go.
struct Points_Job {
  double eta, gamma, twoth0;
  const double* twoth;
  std::size_t m;
  double* profval;
  const Finger_Slopes* slopes;
  bool use_hps;
  // The width and the peak are such that every Gaussian quotient by the width (numerators of
  // at least 1e-72 where they are not 0, quotients far from overflow) is taken exactly from the
  // width's reciprocal.
  bool use_reciprocals;
};

using v2d = double __attribute__((vector_size(16)));
using v2l = long long __attribute__((vector_size(16)));

// Whether any lane of a mask is set: lane by lane, or in one test where the processor has
// the vectors (inlined into the callers that target it).
inline bool any_lane(const v2l& m) { return (m[0] | m[1]) != 0; }

#if defined(__x86_64__) || defined(__i386__)
using v4d = double __attribute__((vector_size(32)));
using v4l = long long __attribute__((vector_size(32)));
using v8d = double __attribute__((vector_size(64)));
using v8l = long long __attribute__((vector_size(64)));

__attribute__((target("avx2"))) inline bool any_lane(const v4l& m) {
  return _mm256_testz_si256(reinterpret_cast<__m256i>(m), reinterpret_cast<__m256i>(m)) == 0;
}
__attribute__((target("avx512f"))) inline bool any_lane(const v8l& m) {
  return _mm512_test_epi64_mask(reinterpret_cast<__m512i>(m), reinterpret_cast<__m512i>(m)) != 0;
}
#endif

// The exponentials e = exp(-b) of the exponents b of n angles at the points of a vector of W
// lanes (0 where cut is set; all_cut tells an angle cut at every point), by the C library.
template <int W>
struct Library_Exp {
  [[gnu::always_inline]] inline void operator()(const double* b, const long long* cut, const unsigned char*,
                                                double* e, std::size_t n, std::vector<std::size_t>&) const {
    for (std::size_t a = 0; a < n * W; ++a) e[a] = cut[a] != 0 ? 0.0 : std::exp(-b[a]);
  }
};

// th and tl = tab[2 j] and tab[2 j + 1] at each lane of j.
template <class V, class VL>
inline void table_pairs(const double* tab, const VL& j, V& th, V& tl) {
  for (std::size_t h = 0; h < sizeof(V) / sizeof(double); ++h) {
    th[h] = tab[2 * j[h]];
    tl[h] = tab[2 * j[h] + 1];
  }
}

// exp(x) is 2^(k / 512) exp(r), |r| <= ln 2 / 1024: the table holds
// 2^(j / 512), j < 512, as a pair of doubles, hi the rounded value and lo the rest.
constexpr int Exp_Table_Bits = 9;
constexpr int Exp_Table_Size = 1 << Exp_Table_Bits;
struct Exp_Table {
  std::array<double, 2 * Exp_Table_Size> hi_lo{};
};

// Sums and products of numbers held as pairs of doubles (hi, lo), to about 100 bits.
struct Double_Pair {
  double hi, lo;
};
Double_Pair pair_sum(Double_Pair a, Double_Pair b) {
  const double s = a.hi + b.hi, bb = s - a.hi;
  const double e = (a.hi - (s - bb)) + (b.hi - bb) + (a.lo + b.lo);
  const double h = s + e;
  return {h, e - (h - s)};
}
Double_Pair pair_product(Double_Pair a, Double_Pair b) {
  const double p = a.hi * b.hi;
  const double e = std::fma(a.hi, b.hi, -p) + (a.hi * b.lo + a.lo * b.hi);
  const double h = p + e;
  return {h, e - (h - p)};
}
Double_Pair pair_quotient(Double_Pair a, double n) {
  const double q = a.hi / n, p = q * n;
  const double r = (((a.hi - p) - std::fma(q, n, -p)) + a.lo) / n;
  const double h = q + r;
  return {h, r - (h - q)};
}

const Exp_Table& exp_table() {
  static const Exp_Table table = [] {
    Exp_Table t;
    const Double_Pair ln2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
    for (int j = 0; j < Exp_Table_Size; ++j) {
      // exp(j ln 2 / 512) by its series.
      const Double_Pair y = pair_quotient(pair_product(ln2, {static_cast<double>(j), 0.0}), Exp_Table_Size);
      Double_Pair sum{1.0, 0.0}, term{1.0, 0.0};
      for (int n = 1; n < 40; ++n) {
        term = pair_quotient(pair_product(term, y), n);
        sum = pair_sum(sum, term);
      }
      t.hi_lo[static_cast<std::size_t>(2 * j)] = sum.hi;
      t.hi_lo[static_cast<std::size_t>(2 * j + 1)] = sum.lo;
    }
    return t;
  }();
  return table;
}

// The table's pairs at the lanes of j (j < 512): from the table where the vectors are 2 or 4
// wide.
template <class V, class VL>
struct Table_Lookup {
  const double* tab = exp_table().hi_lo.data();
  [[gnu::always_inline]] inline void operator()(const VL& j, V& th, V& tl) const { table_pairs(tab, j, th, tl); }
};

#if defined(__x86_64__) || defined(__i386__)
// With 512-bit vectors, 2^(j / 512) = 2^(32 j1 / 512) 2^(j0 / 512) (j = 32 j1 + j0) from the
// table's 16 and 32 pairs of those two factors, held in registers and picked by permutes; their
// product in pairs is the table's pair to within 2^-100 of it, far inside the exponential's
// bound.
template <>
struct Table_Lookup<v8d, v8l> {
  v8d a_hi[2], a_lo[2], b_hi[4], b_lo[4];
  __attribute__((target("avx512f"))) Table_Lookup() {
    const double* const tab = exp_table().hi_lo.data();
    for (std::size_t i = 0; i < 16; ++i) {
      a_hi[i / 8][i % 8] = tab[2 * 32 * i];
      a_lo[i / 8][i % 8] = tab[2 * 32 * i + 1];
    }
    for (std::size_t i = 0; i < 32; ++i) {
      b_hi[i / 8][i % 8] = tab[2 * i];
      b_lo[i / 8][i % 8] = tab[2 * i + 1];
    }
  }
  // The entries of x then y (16) at the lanes of i (its low four bits).
  __attribute__((target("avx512f"))) static inline v8d pick(const v8d& x, const v8l& i, const v8d& y) {
    return reinterpret_cast<v8d>(_mm512_permutex2var_pd(reinterpret_cast<__m512d>(x), reinterpret_cast<__m512i>(i),
                                                        reinterpret_cast<__m512d>(y)));
  }
  __attribute__((target("avx512f,fma"))) inline void operator()(const v8l& j, v8d& th, v8d& tl) const {
    const v8l j1 = j >> 5;
    const v8d ah = pick(a_hi[0], j1, a_hi[1]), al = pick(a_lo[0], j1, a_lo[1]);
    const v8l upper = (j & 16) != 0;
    const v8d bh = upper ? pick(b_hi[2], j, b_hi[3]) : pick(b_hi[0], j, b_hi[1]);
    const v8d bl = upper ? pick(b_lo[2], j, b_lo[3]) : pick(b_lo[0], j, b_lo[1]);
    // (ah + al) (bh + bl): the rounded product, its exact error and the cross terms.
    th = ah * bh;
    const v8d c = al * bh;
    for (int h = 0; h < 8; ++h) tl[h] = __builtin_fma(ah[h], bl[h], c[h]) + __builtin_fma(ah[h], bh[h], -th[h]);
  }
};
#endif

// The same exponentials W at a time, every one the C library's value (those where cut is set
// are not used, and are not 0 here): exp is taken to within 0.004 of a unit in the last place
// (the table, a polynomial of degree 5 in r and one fused step), and where that value lies 0.02
// units or more from the midpoint between two doubles it is the correctly rounded exp, which
// the library gives too (its exp errs by less than 0.51 units); nearer the midpoint (about 4 in
// 100) the library's exp is called. The exponents lie in [-100, 0] (or are not used), far from
// overflow and underflow. Lanes hold the processor's fused operations where the caller targets
// them.
template <class V, class VL, int W>
struct Rounded_Exp {
  [[gnu::always_inline]] inline void operator()(const double* b, const long long* cut, const unsigned char* all_cut,
                                                double* e, std::size_t n, std::vector<std::size_t>& calls) const {
    const Table_Lookup<V, VL> lookup;
    const V zero = V{} + 0.0, shift = zero + 0x1.8p52, to_k = zero + 0x1.71547652b82fep0 * Exp_Table_Size;
    const V l_hi = zero + 0x1.62e42feep-1 / Exp_Table_Size, l_lo = zero + 0x1.a39ef35793c76p-33 / Exp_Table_Size;
    const V c2 = zero + 0.5, c3 = zero + 1.0 / 6.0, c4 = zero + 1.0 / 24.0, c5 = zero + 1.0 / 120.0;
    const V lim = zero + 0.48;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t a = i * W;
      if (all_cut[i]) {
        std::memcpy(e + a, &zero, sizeof zero);
        continue;
      }
      V bv;
      VL cv;
      std::memcpy(&bv, b + a, sizeof bv);
      std::memcpy(&cv, cut + a, sizeof cv);
      // The exponent of a point past six widths is not used (exp(0) is taken there); the others
      // lie in [-100, 0], as b <= (1.6651093 x 6)^2.
      const V x = cv ? zero : -bv;
      // k = the nearest integer to x 512 / ln 2, r = x - k ln 2 / 512 (k ln 2_hi exact).
      // The steps fused where the processor has them: each is at least as close as its
      // separate multiply and add, so the bound above holds.
      V kd, r, p, t;
      for (int h = 0; h < W; ++h) kd[h] = __builtin_fma(x[h], to_k[h], shift[h]);
      VL kb;
      std::memcpy(&kb, &kd, sizeof kb);
      kd = kd - shift;
      for (int h = 0; h < W; ++h) r[h] = __builtin_fma(-kd[h], l_hi[h], x[h]);
      for (int h = 0; h < W; ++h) r[h] = __builtin_fma(-kd[h], l_lo[h], r[h]);
      const VL k = kb - 0x4338000000000000LL;
      const VL j = k & (Exp_Table_Size - 1);
      V th, tl;
      lookup(j, th, tl);
      for (int h = 0; h < W; ++h) p[h] = __builtin_fma(c5[h], r[h], c4[h]);
      for (int h = 0; h < W; ++h) p[h] = __builtin_fma(p[h], r[h], c3[h]);
      for (int h = 0; h < W; ++h) p[h] = __builtin_fma(p[h], r[h], c2[h]);
      const V r2 = r * r;
      for (int h = 0; h < W; ++h) p[h] = __builtin_fma(r2[h], p[h], r[h]);
      for (int h = 0; h < W; ++h) t[h] = __builtin_fma(th[h], p[h], tl[h]);
      // exp(x) / 2^(k >> 9) = hi + rest, rest against the gap to a neighbour of hi.
      const V hi = th + t;
      const V rest = (th - hi) + t;
      // The gap below hi, the smaller of its two (positive hi).
      VL hb;
      std::memcpy(&hb, &hi, sizeof hb);
      const VL pb = hb - 1;
      V below;
      std::memcpy(&below, &pb, sizeof below);
      VL rb;
      std::memcpy(&rb, &rest, sizeof rb);
      rb &= 0x7fffffffffffffffLL;
      V off;
      std::memcpy(&off, &rb, sizeof off);
      const VL call = off >= lim * (hi - below);
      // hi 2^(k >> 9), a normal number: the power added to hi's exponent.
      const VL yb = hb + ((k >> Exp_Table_Bits) << 52);
      V y;
      std::memcpy(&y, &yb, sizeof y);
      // The library's calls after the loop, so that they do not spill its vectors.
      if (any_lane(call))
        for (int h = 0; h < W; ++h)
          if (call[h] != 0) calls.push_back(a + static_cast<std::size_t>(h));
      std::memcpy(e + a, &y, sizeof y);
    }
    for (const std::size_t c : calls) e[c] = std::exp(-b[c]);
    calls.clear();
  }
};

// The points' sums over the angles of t, W points at a time in the lanes of one vector V (of
// masks VL): each lane is one point, its arithmetic the scalar one, operation for operation (the
// pieces of gaussian_at and lorentzian_at), and its sums take the angles one after the other in
// their order, as prof_val does. The last points are padded with copies of the last, not kept.
template <class V, class VL, int W, class Div, class Exp>
[[gnu::always_inline]] inline void quadrature_points(const Points_Job& job, Peak_Angles& t, std::size_t na,
                                                     double sum_w) {
  const Saved_Geometry& g = saved;
  const double gamma = job.gamma, eta = job.eta, twoth0 = job.twoth0;
  const double* const delta = t.delta.data();
  const double* const omega = t.omega.data();
  const double* const slope = t.slope.data();
  const unsigned char* const share = t.share.data();
  double* const b_at = t.b.data();
  double* const e_at = t.e.data();
  long long* const cut_at = t.cut.data();
  unsigned char* const all_cut = t.all_cut.data();
  const V zero = V{} + 0.0, gam = zero + gamma, t0 = zero + twoth0, six = zero + 6.0, one = zero + 1.0;
  const V two = zero + 2.0, four = zero + 4.0, c_t = zero + 1.6651093, c_g = zero + 0.93943727;
  const V c_dt = zero + 5.545178, c_l = zero + 0.63661975, c_ldt = zero + 5.092958;
  const V g_w = zero + (1.0 - eta), l_w = zero + eta;
  const V gam2 = gam * gam;
  const V r_gam = one / gam, r_gam2 = one / gam2;
  const Div div;
  const Exp exp_of;
  for (std::size_t q0 = 0; q0 < job.m; q0 += W) {
    const std::size_t lanes = std::min<std::size_t>(W, job.m - q0);
    V xt = zero;
    for (std::size_t h = 0; h < W; ++h) xt[h] = job.twoth[q0 + std::min(h, lanes - 1)] + twoth0;
    // The exponents first and then their exponentials, so that no call of exp falls among the
    // vector steps (it would spill them).
    for (std::size_t a = 0; a < na; ++a) {
      const V d = xt - (zero + delta[a]) - t0;
      // gaussian_at: 0 beyond six widths.
      const V ad = d < zero ? -d : d;
      V ad_g, u;
      // This quotient by the divider, which has room beside the fused steps.
      ad_g = ad / gam;
      div(c_t * d, gam, r_gam, u);
      const VL cut = ad_g > six;
      const V b = u * u;
      std::memcpy(b_at + a * W, &b, sizeof b);
      std::memcpy(cut_at + a * W, &cut, sizeof cut);
      all_cut[a] = !any_lane(~cut);
    }
    exp_of(b_at, cut_at, all_cut, e_at, na, t.calls);
    V sum_p = zero, sum_t = zero, sum_g = zero, sum_e = zero, sum_s = zero, sum_d = zero;
    for (std::size_t a = 0; a < na; ++a) {
      V b, e;
      VL cut;
      std::memcpy(&b, b_at + a * W, sizeof b);
      std::memcpy(&e, e_at + a * W, sizeof e);
      std::memcpy(&cut, cut_at + a * W, sizeof cut);
      const V om = zero + omega[a], sl = zero + slope[a];
      const V d = xt - (zero + delta[a]) - t0;
      // Where the Gaussian is 0 at every point its pieces are not taken.
      V gv = zero, dgdg = zero, dgdt = zero;
      if (!all_cut[a]) {
        V g1, g_g, g_t;
        div(c_g * e, gam, r_gam, g1);
        div((two * b - one) * g1, gam, r_gam, g_g);
        div(c_dt * d * g1, gam2, r_gam2, g_t);
        gv = cut ? zero : g1;
        dgdg = cut ? zero : g_g;
        dgdt = cut ? zero : g_t;
      }
      // lorentzian_at.
      const V qq = gam2 + four * d * d;
      const V q2 = qq * qq;
      const V lv = c_l * gam / qq;
      const V dldt = c_ldt * gam * d / q2;
      const V dldg = c_l * (four * d * d - gam2) / q2;
      const V value = g_w * gv + l_w * lv;
      sum_p += om * value;
      sum_t += om * (g_w * dgdt + l_w * dldt);
      sum_g += om * (g_w * dgdg + l_w * dldg);
      sum_e += om * (lv - gv);
      const V term = sl * value;
      if (share[a] == 0) {
        sum_s += term;
        sum_d += term;
      } else if (share[a] == 1) {
        sum_s += two * term;
      } else {
        sum_d += two * term;
      }
    }
    for (std::size_t h = 0; h < lanes; ++h) {
      const std::size_t q = q0 + h;
      const double p = sum_p[h] / sum_w;
      job.profval[q] = p;
      double ds = (sum_s[h] - p * t.sum_ws) / sum_w;
      double dd = (sum_d[h] - p * t.sum_wd) / sum_w;
      if (g.exchanged) std::swap(ds, dd);
      if (job.slopes != nullptr) {
        job.slopes->dt[q] = sum_t[h] / sum_w;
        job.slopes->dg[q] = sum_g[h] / sum_w;
        job.slopes->de[q] = sum_e[h] / sum_w;
        if (job.use_hps) {
          job.slopes->ds[q] = (ds + dd) / 2.0;
          job.slopes->dd[q] = (dd - ds) / 2.0;
        } else {
          job.slopes->ds[q] = ds;
          job.slopes->dd[q] = dd;
        }
      }
    }
  }
}

// a / b as the division rounds it, from y = 1 / b (rounded): q = a y is within an ulp of the
// quotient, and one step with the exact remainder a - b q (a fused multiply-add) gives the
// rounded quotient itself (Markstein's theorem), while neither the remainder nor the quotient
// underflows or overflows: what use_reciprocals asks of the peak. Lane by lane, so that the
// fused operations are the processor's where the caller targets it. (c = a / b; the vectors go
// by reference, as no call passes them.)
template <class V, int W>
struct Fused_Division {
  [[gnu::always_inline]] inline void operator()(const V& a, const V& b, const V& y, V& c) const {
    const V q = a * y;
    V r;
    for (int h = 0; h < W; ++h) r[h] = __builtin_fma(-q[h], b[h], a[h]);
    for (int h = 0; h < W; ++h) c[h] = __builtin_fma(r[h], y[h], q[h]);
  }
};
template <class V>
struct Plain_Division {
  [[gnu::always_inline]] inline void operator()(const V& a, const V& b, const V&, V& c) const { c = a / b; }
};


void quadrature_points_2(const Points_Job& job, Peak_Angles& t, std::size_t na, double sum_w) {
  quadrature_points<v2d, v2l, 2, Plain_Division<v2d>, Library_Exp<2>>(job, t, na, sum_w);
}

#if defined(__x86_64__) || defined(__i386__)

// Four lanes where the processor has them: the same operations on each lane, so the same values;
// the divisions by the width through its reciprocal where the peak allows it.
__attribute__((target("avx2,fma"))) void quadrature_points_4(const Points_Job& job, Peak_Angles& t, std::size_t na,
                                                             double sum_w) {
  if (job.use_reciprocals)
    quadrature_points<v4d, v4l, 4, Fused_Division<v4d, 4>, Rounded_Exp<v4d, v4l, 4>>(job, t, na, sum_w);
  else
    quadrature_points<v4d, v4l, 4, Plain_Division<v4d>, Rounded_Exp<v4d, v4l, 4>>(job, t, na, sum_w);
}


// Eight lanes where the processor has 512-bit vectors (and their 32 registers, which hold the
// sums and the constants without spilling them).
__attribute__((target("avx512f,fma"))) void quadrature_points_8(const Points_Job& job, Peak_Angles& t, std::size_t na,
                                                                double sum_w) {
  if (job.use_reciprocals)
    quadrature_points<v8d, v8l, 8, Fused_Division<v8d, 8>, Rounded_Exp<v8d, v8l, 8>>(job, t, na, sum_w);
  else
    quadrature_points<v8d, v8l, 8, Plain_Division<v8d>, Rounded_Exp<v8d, v8l, 8>>(job, t, na, sum_w);
}

// The lanes of the widest vectors the processor has (2, 4 or 8).
std::size_t vector_lanes() {
  static const std::size_t lanes = __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("fma") != 0 ? 8
                                   : __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0  ? 4
                                                                                                                : 2;
  return lanes;
}
#else
void quadrature_points_4(const Points_Job& job, Peak_Angles& t, std::size_t na, double sum_w) {
  quadrature_points_2(job, t, na, sum_w);
}
void quadrature_points_8(const Points_Job& job, Peak_Angles& t, std::size_t na, double sum_w) {
  quadrature_points_2(job, t, na, sum_w);
}
std::size_t vector_lanes() { return 2; }
#endif

}  // namespace

// The points of one peak share its geometry and its angles: those are taken once for the peak,
// and each point sums the pseudo-Voigt pieces over them in prof_val's order, with its
// arithmetic, so that every value is prof_val's.
void prof_val_points(double eta, double gamma, double asym1, double asym2, const double* twoth, std::size_t m,
                     double twoth0, double* profval, const Finger_Slopes* slopes, bool use_asym, bool use_hps) {
  if (m == 0) return;
  if (use_asym && (!saved.set || std::abs(twoth0 - saved.twoth0) > 1.0e-6 ||
                   std::abs(asym1 - saved.asym1) > 1.0e-6 || std::abs(asym2 - saved.asym2) > 1.0e-6))
    compute_geometry(asym1, asym2, twoth0, use_hps);
  if (!use_asym || saved.no_spread || saved.twoth0 != twoth0) {
    // Without the quadrature, or a peak within the key's tolerance of the saved one (whose
    // angles are the saved peak's, not this one's): point by point.
    for (std::size_t q = 0; q < m; ++q) {
      double dt = 0.0, dg = 0.0, de = 0.0, ds = 0.0, dd = 0.0;
      prof_val(eta, gamma, asym1, asym2, twoth[q], twoth0, dt, dg, de, ds, dd, profval[q], use_asym, use_hps);
      if (slopes != nullptr) {
        slopes->dt[q] = dt;
        slopes->dg[q] = dg;
        slopes->de[q] = de;
        slopes->ds[q] = ds;
        slopes->dd[q] = dd;
      }
    }
    return;
  }
  Saved_Geometry& g = saved;
  Peak_Angles& t = peak_angles;
  take_peak_angles(t);
  const std::size_t na = t.delta.size();
  const double sum_w = t.sum_w == 0.0 ? 1.0 : t.sum_w;
  if (g.norm <= 0.0) g.norm = 1.0;
  const std::size_t lanes = vector_lanes();
  // Room for the exponents of the angles at the points of one vector.
  t.b.resize(na * lanes), t.e.resize(na * lanes), t.cut.resize(na * lanes), t.all_cut.resize(na);
  const bool use_reciprocals = gamma >= 1.0e-6 && gamma <= 1.0e6 && std::abs(twoth0) >= 1.0e-6 && std::abs(twoth0) <= 1.0e6;
  const Points_Job job{eta, gamma, twoth0, twoth, m, profval, slopes, use_hps, use_reciprocals};
  if (lanes == 8)
    quadrature_points_8(job, t, na, sum_w);
  else if (lanes == 4)
    quadrature_points_4(job, t, na, sum_w);
  else
    quadrature_points_2(job, t, na, sum_w);
}

}  // namespace KSX_PowderProfiles_Finger
