/*
 * Draws pseudo-random numbers from continuous and discrete distributions and shuffles index lists.
 * The randomness comes from uniform_deviate, which advances one generator state shared by the
 * whole program, so a seed together with the order of calls fixes the results. Routines with a
 * first argument derive constants from their parameters and keep them in the shared setups object.
 * Later calls with first false reuse those constants, so first must be true whenever the
 * parameters change, also when two parameter sets take turns. Routines that check their arguments
 * clear the error flag on entry, so it has to be read before the next such call.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "refine_support/ksx_random_deviates.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace KSX_Random_Deviates {
namespace {

// Smallest normal and largest single-precision reals: the thresholds of the methods below.
constexpr double Tiny = 1.1754944e-38;
// Used in the beta set-up to find where a ratio would grow past the single-precision range.
constexpr double Huge = 3.4028235e38;
constexpr double Two_Pi = 6.2831855;

// ---- Uniform generator (splitmix64) ----
std::uint64_t generator_state = 0x853c49e6748fea9bULL;

// The state moves by a fixed odd step and the rest only scrambles a copy of it. An odd step passes
// through all 64-bit states before repeating, so every state, zero included, is a valid seed.
std::uint64_t next_bits() {
  generator_state += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = generator_state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

double U() { return uniform_deviate(); }

// Flag and text change together here and in clear_error, so a set flag has its matching message.
void set_error(const char* text) {
  Random_Error = true;
  Random_Error_Text = text;
}

void clear_error() {
  Random_Error = false;
  Random_Error_Text.clear();
}

// Conversions to int that never overflow: NaN gives 0, values beyond the range its limits.
int to_int_clamped(double v) {
  // NaN must be caught first: it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}
int nint(double v) { return to_int_clamped(std::round(v)); }  // halves away from zero
int trunc_int(double v) { return to_int_clamped(std::trunc(v)); }

// Box-Muller with the first uniform drawn first; a first uniform of 0 is drawn again (its
// logarithm would make the deviate infinite).
double box_muller() {
  double u1 = U();
  while (u1 <= 0.0) u1 = U();
  const double u2 = U();
  // Only the cosine member of the Box-Muller pair is used, so a call normally consumes two
  // uniforms and keeps nothing for the next one.
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(Two_Pi * u2);
}

// Ratio of uniforms with the constant sqrt(2/e); u = 0 is drawn again.
double ratio_of_uniforms() {
  for (;;) {
    const double u = U();
    const double v = (2.0 * U() - 1.0) * 0.8577639;
    if (u <= 0.0) continue;
    // With x = v / u this is the exact condition u <= exp(-x * x / 4), written without the
    // exponential.
    if (-std::log(u) >= 0.25 * v * v / (u * u)) return v / u;
  }
}

// ---- Set-ups of the deviates ----
// The constants that the routines with `first` compute for their parameters, kept for the later
// calls with first false. A set-up that fails leaves the one before it in place. The two gamma
// set-ups serve the gamma, chi-square and shape-specific routines alike. A call with first false
// before any set-up makes one: constants never computed would give deviates of no distribution.
struct Large_Gamma_Setup {
  bool ready = false;
  double b = 0, q = 0;
};

struct Small_Gamma_Setup {
  bool ready = false;
  // p is the share of proposals taken from the power-law part below a; lower and upper bound the
  // uniforms that are turned into a deviate.
  double a = 0, p = 0, g = 0, lower = 0, upper = 1, d = 0;
};

struct Beta_Setup {
  bool ready = false;
  // Set when b exceeds a: the method works with the larger shape first, and the result is mirrored
  // on return.
  bool swap = false;
  double d = 0, f = 0, h = 0, t = 0, K = 0;
};

struct T_Setup {
  int m = 0;  // degrees of freedom of the kept constants (0: none)
  double s = 0, e = 0, a = 0, f = 0, g = 0;
};

struct Von_Mises_Setup {
  bool ready = false;
  int nk = 0;
  std::array<double, 21> theta{};  // theta(0 .. nk)
  std::array<double, 21> p{};      // p(1 .. nk)
};

struct Inverse_Gaussian_Setup {
  bool ready = false;
  double bound = 0, d = 0, k = 0, g = 0;
};

struct Multinormal_Setup {
  int n2 = -1;  // 2n of the last set-up (-1: none)
};

struct Binomial_Inversion_Setup {
  bool ready = false;
  int mode = 0;
  double pmode = 0, odds = 0;
};

struct Btpe_Setup {
  bool ready = false;
  double p = 0, q = 0, xnp = 0;
  // inverse transform
  double qn = 0, r = 0, g = 0;
  // BTPE
  int m = 0;
  // p1 to p4 are running totals of the proposal areas: triangle, parallelogram, left tail and
  // right tail. One uniform scaled by p4 therefore picks the region.
  double ffm = 0, fm = 0, xnpq = 0, p1 = 0, xm = 0, xl = 0, xr = 0, c = 0, xll = 0, xlr = 0,
         p2 = 0, p3 = 0, p4 = 0;
};

struct Deviate_Setups {
  Large_Gamma_Setup large_gamma_setup;
  Small_Gamma_Setup small_gamma_setup;
  Beta_Setup beta_setup;
  T_Setup t_setup;
  Von_Mises_Setup von_mises_setup;
  Inverse_Gaussian_Setup inverse_gaussian_setup;
  Multinormal_Setup multinormal_setup;
  Binomial_Inversion_Setup binomial_inversion_setup;
  Btpe_Setup btpe_setup;
};

// One set of constants for each method, not for each caller: a new set-up replaces the constants
// that all later calls with first false will use.
Deviate_Setups setups;

// ---- Gamma methods (no error handling: the callers check the shape) ----
double large_gamma(double s, bool first) {
  auto& st = setups.large_gamma_setup;
  if (first || !st.ready) {
    st.b = s - 1.0;
    st.q = std::sqrt(3.0 * s - 0.75);
    st.ready = true;
  }
  for (;;) {
    const double u = U();
    const double w = u - u * u;
    // u = 0 makes w zero, which would divide by zero in the next step.
    if (w <= 0.0) continue;
    const double y = (u - 0.5) * st.q / std::sqrt(w);
    const double x = st.b + y;
    if (x <= 0.0) continue;
    const double v = U();
    const double d = 64.0 * w * w * w * v * v;
    // v = 0 means certain acceptance; returning here keeps the logarithm of zero out of the last
    // test.
    if (d <= 0.0) return x;
    // Cheap test that settles many draws before the two logarithms of the exact one are needed.
    if (x - 2.0 * y * y > x * d) return x;
    if (std::log(d) < 2.0 * (st.b * std::log(x / st.b) - y)) return x;
  }
}

// Returns false (with the error set) when the set-up fails.
bool small_gamma(double s, bool first, double& result) {
  auto& st = setups.small_gamma_setup;
  if (first || !st.ready) {
    const double a = 1.0 - s;
    const double p = a / (a + s * std::exp(-a));
    // The check comes before anything is stored, so a refused shape leaves the earlier constants
    // usable.
    if (s < Tiny) {
      set_error("Shape Parameter Value Too Small");
      return false;
    }
    st.a = a;
    st.p = p;
    st.g = 1.0 / s;
    // Inverting the power-law branch at this value gives exactly Tiny, so smaller uniforms are
    // returned as 0 below.
    st.lower = p * std::pow(Tiny / a, s);
    st.upper = 1.0;
    st.d = a * std::log(a);
    st.ready = true;
  }
  for (;;) {
    double r = U();
    if (r >= st.upper) continue;
    double x = 0, w = 0;
    // The proposal is exponential above a and a power law below it. For s = 0.5, a is 0.5, p about
    // 0.6225 and g is 2; r = p / 2 then gives x = 0.5 * 0.25 = 0.125 and w = 0.125, accepted with
    // probability exp(-0.125), about 0.88.
    if (r > st.p) {
      x = st.a - std::log((1.0 - r) / (1.0 - st.p));
      w = st.a * std::log(x) - st.d;
    } else if (r > st.lower) {
      x = st.a * std::pow(r / st.p, st.g);
      w = x;
    } else {
      result = 0.0;
      return true;
    }
    r = U();
    // The goal is r < exp(-w). Since 1 - w <= exp(-w) <= 1 / (1 + w), the first test accepts early
    // and the product test rejects early, and the logarithm is taken only in between. r = 0 is
    // accepted before its logarithm could be needed.
    if (1.0 - r > w || r <= 0.0 || (r * (w + 1.0) < 1.0 && -std::log(r) > w)) {
      result = x;
      return true;
    }
  }
}

// Gamma(s) by the branch the shape selects; s > 0.
double gamma_by_shape(double s, bool first) {
  if (s > 1.0) return large_gamma(s, first);
  if (s == 1.0) return Exponential_Deviate();
  // Stays 0 if the set-up of small_gamma fails; the error flag is then the only sign of it.
  double x = 0.0;
  small_gamma(s, first, x);
  return x;
}

// r * ln(q), taken as 0 when r is 0 (a certain outcome: p = 0 or p = 1).
double xlogy(double r, double q) { return r == 0.0 ? 0.0 : r * std::log(q); }

// Correction term of Stirling's formula at x, as the BTPE acceptance test uses it.
double stirling(double x) {
  const double x2 = x * x;
  // The argument is a count plus one in the acceptance test, so it is at least 1 and the divisions
  // do not meet zero.
  return (13860.0 - (462.0 - (132.0 - (99.0 - 140.0 / x2) / x2) / x2) / x2) / x / 166320.0;
}

// Free-format integers of a line (blanks and commas separate them); false on a bad item.
bool parse_integers(const std::string& line, std::vector<int>& out, std::size_t want) {
  std::size_t i = 0;
  // Reading stops at want items and ignores the rest of the line. Items found before a bad one
  // stay in out, so a caller that gets false has to discard them.
  while (i < line.size() && out.size() < want) {
    const char c = line[i];
    if (c == ' ' || c == ',' || c == '\t') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != ',' && line[j] != '\t') ++j;
    const std::optional<int> v = number_words::whole_int(std::string_view(line).substr(i, j - i));
    if (!v) return false;
    out.push_back(*v);
    i = j;
  }
  return true;
}

}  // namespace

// ---- Uniform generator ----
double uniform_deviate() { return static_cast<double>(next_bits() >> 11) * 0x1.0p-53; }

int uniform_seed_size() { return 2; }

// The first integer becomes the upper half of the state and the second the lower: {1, 2} gives
// 4294967298. Missing integers count as 0 and extra ones are ignored. The casts to 32 bits keep
// the sign of a negative second integer from spreading into the upper half.
void set_uniform_seed(const std::vector<int>& seed) {
  const std::uint32_t s0 = seed.size() > 0 ? static_cast<std::uint32_t>(seed[0]) : 0u;
  const std::uint32_t s1 = seed.size() > 1 ? static_cast<std::uint32_t>(seed[1]) : 0u;
  generator_state = (static_cast<std::uint64_t>(s0) << 32) | s1;
}

// ---- Continuous deviates ----
double Normal_Deviate() {
  // Ratio of uniforms with Leva's quadratic bounds.
  for (;;) {
    const double u = U();
    double v = U();
    v = 1.7156 * (v - 0.5);
    const double x = u - 0.449871;
    const double y = std::fabs(v) + 0.386595;
    const double q = x * x + y * (0.19600 * y - 0.25472 * x);
    // Inside the inner bound a point is accepted, outside the outer one it is rejected, and only
    // the thin band between them costs a logarithm.
    if (q < 0.27597) return v / u;
    if (q > 0.27846) continue;
    // A u of 0 can get this far but not through the inner bound, as q is then at least about
    // 0.275978. The right side becomes infinity times zero, a NaN, so the comparison fails and a
    // new pair is drawn instead of dividing by zero.
    if (v * v < -4.0 * std::log(u) * u * u) return v / u;
  }
}

// 2 selects Box-Muller and 3 the ratio of uniforms; other values return 0 without setting the
// error.
double Normal_Deviate_By_Method(int method) {
  if (method == 2) return box_muller();
  if (method == 3) return ratio_of_uniforms();
  return 0.0;
}

double Exponential_Deviate() {
  double r = U();
  while (r <= 0.0) r = U();
  // Inverts the exponential distribution of mean 1: r = 0.5 gives about 0.693.
  return -std::log(r);
}

double Gamma_Deviate(double s, bool first) {
  clear_error();
  if (s <= 0.0) {
    set_error("Shape Parameter Value Must Be Positive");
    return 0.0;
  }
  return gamma_by_shape(s, first);
}

double Gamma_Large_Shape_Deviate(double s, bool first) {
  clear_error();
  if (s <= 1.0) {
    set_error("Impermissible Shape Parameter Value");
    return 0.0;
  }
  return large_gamma(s, first);
}

double Gamma_Small_Shape_Deviate(double s, bool first) {
  clear_error();
  if (s <= 0.0 || s >= 1.0) {
    set_error("Shape Parameter Value Outside Permitted Range");
    return 0.0;
  }
  double x = 0.0;
  small_gamma(s, first, x);
  return x;
}

double Chi_Square_Deviate(int ndf, bool first) {
  clear_error();
  const double s = 0.5 * ndf;
  if (s <= 0.0) {
    set_error("Shape Parameter Value Must Be Positive");
    return 0.0;
  }
  // A chi-square deviate is twice a gamma deviate of half the degrees of freedom. It uses the
  // gamma constants, so gamma and chi-square calls must not be mixed with first false.
  return 2.0 * gamma_by_shape(s, first);
}

double Beta_Deviate(double a, double b, bool first) {
  clear_error();
  if (a <= 0.0 || b <= 0.0) {
    set_error("Impermissible Shape Parameter Value(s)");
    return 0.0;
  }
  auto& st = setups.beta_setup;
  if (first || !st.ready) {
    st.swap = b > a;
    const double A = st.swap ? b : a;
    const double B = st.swap ? a : b;
    st.d = A / B;
    st.f = A + B;
    // With both shapes above 1, t is 1 and the ordinary branch below handles every r. Otherwise t
    // is the r at which y would reach Huge.
    if (B > 1.0) {
      st.h = std::sqrt((2.0 * A * B - st.f) / (st.f - 2.0));
      st.t = 1.0;
    } else {
      st.h = B;
      st.t = 1.0 / (1.0 + std::pow(A / (Huge * B), B));
    }
    st.K = A + st.h;
    st.ready = true;
  }
  double result = 0.0;
  for (;;) {
    const double r = U();
    const double s = r * r * U();
    if (r < Tiny || s <= 0.0) continue;
    if (r < st.t) {
      const double x = std::log(r / (1.0 - r)) / st.h;
      const double y = st.d * std::exp(x);
      const double z = st.K * x + st.f * std::log((1.0 + st.d) / (1.0 + y)) - 1.3862944;
      // Exact rule: accept when log(s) <= z. Because 1 - 1 / s <= log(s) <= s - 1, the outer test
      // accepts without a logarithm, the first inner test rejects without one, and the last
      // decides the rest.
      if (s - 1.0 > z) {
        if (s - s * z > 1.0) continue;
        if (std::log(s) > z) continue;
      }
      result = y / (1.0 + y);
    } else {
      // The limit of the same acceptance rule for y growing without bound, where y / (1 + y) is
      // taken as 1.
      if (4.0 * s > std::pow(1.0 + 1.0 / st.d, st.f)) continue;
      result = 1.0;
    }
    break;
  }
  return st.swap ? 1.0 - result : result;
}

double T_Deviate(int m) {
  clear_error();
  if (m < 1) {
    set_error("Impermissible Degrees Of Freedom");
    return 0.0;
  }
  auto& st = setups.t_setup;
  // No first argument is needed: the kept degrees of freedom show whether the constants still fit.
  if (m != st.m) {
    st.m = m;
    st.s = m;
    st.e = -0.25 * (st.s + 1.0);
    st.a = 4.0 / std::pow(1.0 + 1.0 / st.s, st.e);
    st.f = 16.0 / st.a;
    // One degree of freedom would divide by s - 1 = 0. There e is -0.5, and the final test r <= 1
    // / sqrt(1 + x * x) describes a half disc of radius 1, so g = 1 suffices.
    if (m > 1) {
      const double g = st.s - 1.0;
      st.g = std::sqrt(2.0 * st.s / g) * std::pow((st.s + 1.0) / g, st.e);
    } else {
      st.g = 1.0;
    }
  }
  for (;;) {
    const double r = U();
    if (r <= 0.0) continue;
    const double x = (2.0 * U() - 1.0) * st.g / r;
    const double v = x * x;
    if (v > 5.0 - st.a * r) {
      // The quick rejection bounds the acceptance curve only from three degrees of freedom
      // on; with one or two it would cut off the tails.
      if (m >= 3 && (3.0 + v) * r > st.f) continue;
      if (r > std::pow(1.0 + v / st.s, st.e)) continue;
    }
    return x;
  }
}

double Cauchy_Deviate() {
  for (;;) {
    const double u = 2.0 * (U() - 0.5);
    const double v = 2.0 * (U() - 0.5);
    // The ratio of the coordinates of a uniform point in the unit disc is Cauchy distributed.
    // Points with v close to zero are redrawn to keep the division finite.
    if (std::fabs(v) >= Tiny && u * u + v * v < 1.0) return u / v;
  }
}

double Weibull_Deviate(double a) {
  double r = U();
  while (r <= 0.0) r = U();
  // Raises an exponential deviate to the power 1 / a: with a = 2, r = 0.5 gives sqrt(0.693), about
  // 0.833.
  return std::pow(-std::log(r), 1.0 / a);
}

// Integrates exp(k * cos(x)) from a to b by six-point Gauss-Legendre quadrature, using each
// abscissa on both sides of the midpoint. The three weights add up to 1, so k = 0 gives b - a.
void Von_Mises_Integral(double a, double b, double& result, double k) {
  static constexpr double xs[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  static constexpr double ws[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
  const double m = 0.5 * (a + b);
  const double h = 0.5 * (b - a);
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    sum += ws[i] * (std::exp(k * std::cos(m + h * xs[i])) + std::exp(k * std::cos(m - h * xs[i])));
  result = h * sum;
}

double random_von_Mises(double k, bool first) {
  clear_error();
  auto& st = setups.von_mises_setup;
  if (first || !st.ready) {
    const double nkd = std::trunc(2.0 * k + 1.0);
    // Admits k from 0 to just under 10, which keeps nk within the 21-element tables. The negated
    // comparison also refuses NaN.
    if (k < 0.0 || !(nkd <= 20.0)) {
      set_error("Error in argument k for random_von_Mises");
      return 0.0;
    }
    const int nk = static_cast<int>(nkd);
    std::array<double, 21> theta{};
    std::array<double, 21> p{};
    if (k > 0.5) {
      double sum = 0.0;
      for (int j = 1; j <= nk; ++j) {
        // Splits 0 to pi so that k * cos(theta) drops by 1 in each full interval. For k = 1.25, nk
        // is 3 and the inner bounds have cosines 0.2 and -0.6. As j stays at or below 2k, the
        // argument of acos does not fall under -1.
        theta[j] = j < nk ? std::acos(1.0 - j / k) : std::numbers::pi;
        Von_Mises_Integral(theta[j - 1], theta[j], p[j], k);
        sum += p[j];
      }
      for (int j = 1; j <= nk; ++j) p[j] /= sum;
    } else {
      p[1] = 1.0;
      theta[1] = std::numbers::pi;
    }
    st.nk = nk;
    st.theta = theta;
    st.p = p;
    st.ready = true;
  }
  // The interval, by the probabilities of the set-up.
  double r = U();
  int j = 1;
  for (j = 1; j <= st.nk; ++j) {
    r -= st.p[j];
    if (r < 0.0) break;
  }
  if (j > st.nk) j = st.nk;
  // The search leaves r negative by the unused part of the interval probability. Dividing by that
  // probability turns the remainder into a fresh position inside the interval, saving a draw.
  r = -r / st.p[j];

  const double lo = st.theta[j - 1];
  const double hi = st.theta[j];
  double th = 0.0, u = 0.0, e = 0.0;
  for (;;) {
    th = lo + r * (hi - lo);
    // Runs from 0 to 1 across a full interval. It uses the k of this call with the stored interval
    // bounds, so both must belong to the same k.
    e = (k + 1.0 - j) - k * std::cos(th);
    if (e >= 1.0) {
      // No uniform can exceed e here (the edge of the interval, reached only by rounding).
      r = U();
      continue;
    }
    // Accepts with probability exp(-e) without computing an exponential. The run continues while
    // each uniform is no larger than the one before, and its length n is odd with exactly that
    // probability.
    int n = 1;
    for (;;) {
      u = U();
      if (u > e) break;
      e = u;
      ++n;
    }
    if (n % 2 == 1) break;
    r = U();
  }
  // The last uniform is known only to exceed e, so rescaled to 0..1 it is still uniform and can
  // choose the sign of the angle.
  return (u - e) / (1.0 - e) - 0.5 >= 0.0 ? std::fabs(th) : -std::fabs(th);
}

double Inverse_Gaussian_Deviate(double h, double b, bool first) {
  clear_error();
  if (h < 0.0 || b <= 0.0) {
    set_error("Impermissible Distribution Parameter Values");
    return 0.0;
  }
  auto& st = setups.inverse_gaussian_setup;
  if (first || !st.ready) {
    if (h > 4.6116857e18 * b) {
      set_error("The Ratio H:B Is Too Small");
      return 0.0;
    }
    const double e = h + 1.0;
    const double ym = (std::sqrt(e * e + b * b) - e) / b;
    // Also protects the divisions by ym in the bound below.
    if (ym < Tiny) {
      set_error("The Value Of B Is Too Small");
      return 0.0;
    }
    const double d = 0.5 * (h - 1.0);
    const double k = -0.25 * b;
    const double xm = (std::sqrt(b * b + (h - 1.0) * (h - 1.0)) + h - 1.0) / b;
    const double bound = std::pow(ym * xm, -0.5 * h) *
                         std::exp(-k * (1.0 / xm + xm - ym - 1.0 / ym)) * std::sqrt(xm / ym);
    if (bound < Tiny) {
      set_error("The Value Of H Is Too Large");
      return 0.0;
    }
    st.bound = bound;
    st.d = d;
    st.k = k;
    // Makes the right side of the acceptance test 0 at xm, its maximum, so it never demands more
    // than r < 1.
    st.g = -d * std::log(xm) - k * (1.0 / xm + xm);
    st.ready = true;
  }
  for (;;) {
    const double r = U();
    if (r <= 0.0) continue;
    // Ratio of uniforms: the stored bound limits the numerator, and x = 0 is redrawn because the
    // test needs 1 / x and log(x).
    const double x = U() * st.bound / r;
    if (x <= 0.0) continue;
    if (std::log(r) < st.k * (1.0 / x + x) + st.g + st.d * std::log(x)) return x;
  }
}

void Multinormal_Deviate(int n, const std::vector<double>& means,
                         const std::vector<double>& covariance, std::vector<double>& factor,
                         bool first, std::vector<double>& x, int& failure) {
  clear_error();
  if (n < 1) {
    set_error("Size Of Vector Is Non Positive");
    return;
  }
  failure = 0;
  auto& st = setups.multinormal_setup;
  const std::size_t packed = static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2;
  // 1-based views of the packed arrays: covariance by rows, factor by columns.
  auto sigma = [&](int j, int i) { return covariance[static_cast<std::size_t>(j * (j - 1) / 2 + i - 1)]; };
  // The factor lives in the caller's vector and only 2n is kept here. Calls with first false must
  // therefore pass the same n and the factor that was filled earlier.
  if (first || st.n2 < 0) {
    st.n2 = 2 * n;
    const int n2 = st.n2;
    if (factor.size() < packed) factor.resize(packed);
    auto L = [&](int j, int i) -> double& {
      // Columns of the lower triangle follow one another. For n = 3, L(1,1), L(2,1), L(3,1),
      // L(2,2), L(3,2) and L(3,3) land at 0 to 5.
      return factor[static_cast<std::size_t>((i - 1) * (n2 - i) / 2 + j - 1)];
    };
    // A pivot below zero, or a zero pivot that would divide the rest of its column, means the
    // covariance is not positive definite.
    double v = sigma(1, 1);
    if (v < 0.0 || (v == 0.0 && n > 1)) {
      failure = 1;
      return;
    }
    L(1, 1) = std::sqrt(v);
    double y = 1.0 / L(1, 1);
    for (int j = 2; j <= n; ++j) L(j, 1) = sigma(j, 1) * y;
    for (int i = 2; i <= n; ++i) {
      v = sigma(i, i);
      for (int m = 1; m < i; ++m) v -= L(i, m) * L(i, m);
      if (v < 0.0 || (v == 0.0 && i < n)) {
        failure = 1;
        return;
      }
      v = std::sqrt(v);
      L(i, i) = v;
      y = 1.0 / v;
      for (int j = i + 1; j <= n; ++j) {
        v = sigma(j, i);
        for (int m = 1; m < i; ++m) v -= L(i, m) * L(j, m);
        L(j, i) = v * y;
      }
    }
  }
  const int n2 = st.n2;
  x.assign(means.begin(), means.begin() + n);
  // Adds factor times a vector of independent normal deviates to the means. Going column by
  // column, each deviate is drawn once and reaches the elements from j on.
  for (int j = 1; j <= n; ++j) {
    const double y = Normal_Deviate();
    for (int i = j; i <= n; ++i)
      x[static_cast<std::size_t>(i - 1)] +=
          factor[static_cast<std::size_t>((j - 1) * (n2 - j) / 2 + i - 1)] * y;
  }
}

// ---- Discrete deviates ----
int Poisson_Deviate(double mu) {
  if (mu < 0.0) return trunc_int(mu);
  if (mu < 30.0) {
    const double f = std::exp(-mu);
    double w = U();
    int count = 0;
    // Counts how many uniforms can be multiplied before the product falls below exp(-mu). For mu =
    // 1 the limit is about 0.368: draws 0.8, 0.5 and 0.7 give 0.8, 0.4 and 0.28, so the count is
    // 2.
    while (w >= f) {
      ++count;
      w *= U();
    }
    return count;
  }
  if (mu < 500.0) {
    const double z = mu < 87.0 ? box_muller() : ratio_of_uniforms();
    // The square root of a Poisson variable has a nearly constant spread of one half. For mu = 100
    // and z = 1, t is 10.5, and 110.25 - 0.33 rounds to 110.
    const double t = std::sqrt(mu) + 0.5 * z;
    return std::max(0, nint(t * t - 0.33));
  }
  const double z = box_muller();
  return std::max(0, nint(mu + std::sqrt(mu) * z));
}

int Poisson_Product_Deviate(double mu) {
  const double f = std::exp(-mu);
  int count = 0;
  if (f >= std::numeric_limits<double>::min()) {
    double w = U();
    while (w >= f) {
      ++count;
      w *= U();
    }
    return count;
  }
  // exp(-mu) underflows: the same test on logarithms (the product of the uniforms stays at
  // least exp(-mu) while the sum of their negative logarithms stays at most mu). Against a zero
  // exp(-mu) the product would underflow to 0 and the loop would never end.
  double s = -std::log(U());
  while (s <= mu && count < INT_MAX) {
    ++count;
    s -= std::log(U());
  }
  return count;
}

int Poisson_Approx_Deviate(double mu, int method, int kind) {
  // Stays 0 for other methods, which then yield the rounded mean instead of a random value.
  double z = 0.0;
  if (method == 2)
    z = box_muller();
  else if (method == 3)
    z = ratio_of_uniforms();
  int k = 0;
  if (kind <= 0) {
    k = nint(mu + z * std::sqrt(mu));
  } else if (kind == 1) {
    const double t = std::sqrt(mu) + 0.5 * z;
    k = nint(t * t - 0.33);
  }
  return std::max(0, k);
}

int Binomial_Inversion_Deviate(int n, double p, bool first) {
  auto& st = setups.binomial_inversion_setup;
  if (first || !st.ready) {
    // The mode, at most n (p = 1 would otherwise give n + 1).
    st.mode = std::min(n, trunc_int((static_cast<double>(n) + 1.0) * p));
    st.pmode = Binomial_Probability(n, p, st.mode);
    st.odds = p / (1.0 - p);
    st.ready = true;
  }
  // Inversion that starts at the mode and steps alternately down and up, so likely values are
  // tried first. For n = 4, p = 0.5 the mode 2 has 0.375: u = 0.7 leaves 0.325, value 1 takes
  // 0.25, and value 3 takes the rest and is returned.
  double u = U() - st.pmode;
  if (u < 0.0) return st.mode;
  double pd = st.pmode, pu = st.pmode;
  int rd = st.mode, ru = st.mode;
  while (rd > 0 || ru < n) {
    if (rd > 0) {
      --rd;
      pd = pd * (rd + 1.0) / (st.odds * (static_cast<double>(n) - rd));
      u -= pd;
      if (u < 0.0) return rd;
    }
    if (ru < n) {
      ++ru;
      pu = pu * st.odds * (static_cast<double>(n) - ru + 1.0) / ru;
      u -= pu;
      if (u < 0.0) return ru;
    }
  }
  // Rounding left u >= 0 after every value: the mode.
  return st.mode;
}

int Binomial_Deviate(int n, double pp, bool first) {
  auto& st = setups.btpe_setup;
  // Remembered for the whole call, since ready is already true when the branches below decide
  // whether to compute their own constants. A later call follows the stored mean and so finds the
  // constants of its branch.
  const bool setup = first || !st.ready;
  if (setup) {
    // Works with the rarer outcome, so p is at most 0.5; the return statement converts back to the
    // count for pp.
    st.p = std::min(pp, 1.0 - pp);
    st.q = 1.0 - st.p;
    st.xnp = n * st.p;
    st.ready = true;
  }
  const double nd = n;
  int ix = 0;
  if (st.xnp > 30.0) {
    if (setup) {
      st.ffm = st.xnp + st.p;
      st.m = trunc_int(st.ffm);
      st.fm = st.m;
      st.xnpq = st.xnp * st.q;
      st.p1 = std::trunc(2.195 * std::sqrt(st.xnpq) - 4.6 * st.q) + 0.5;
      st.xm = st.fm + 0.5;
      st.xl = st.xm - st.p1;
      st.xr = st.xm + st.p1;
      st.c = 0.134 + 20.5 / (15.3 + st.fm);
      double al = (st.ffm - st.xl) / (st.ffm - st.xl * st.p);
      st.xll = al * (1.0 + 0.5 * al);
      al = (st.xr - st.ffm) / (st.xr * st.q);
      st.xlr = al * (1.0 + 0.5 * al);
      st.p2 = st.p1 * (1.0 + st.c + st.c);
      st.p3 = st.p2 + st.c / st.xll;
      st.p4 = st.p3 + st.c / st.xlr;
    }
    for (;;) {
      const double u = U() * st.p4;
      double v = U();
      if (u <= st.p1) {
        // Triangular region: always accepted.
        ix = trunc_int(st.xm - st.p1 * v + u);
        break;
      }
      if (u <= st.p2) {
        // Parallelogram region.
        const double x = st.xl + (u - st.p1) / st.c;
        v = v * st.c + 1.0 - std::fabs(st.xm - x) / st.p1;
        if (v > 1.0 || v <= 0.0) continue;
        ix = trunc_int(x);
      } else if (u <= st.p3) {
        // Left tail.
        const double x = st.xl + std::log(v) / st.xll;
        if (!(x > -1.0)) continue;  // truncates below 0 (also log(0))
        ix = trunc_int(x);
        if (ix < 0) continue;
        v = v * (u - st.p2) * st.xll;
      } else {
        // Right tail.
        const double x = st.xr - std::log(v) / st.xlr;
        if (!(x < nd + 1.0)) continue;  // truncates above n (also log(0))
        ix = trunc_int(x);
        if (ix > n) continue;
        v = v * (u - st.p3) * st.xlr;
      }
      const int k = std::abs(ix - st.m);
      if (k <= 20 || k >= st.xnpq / 2.0 - 1.0) {
        // Explicit evaluation of f(ix)/f(m).
        double f = 1.0;
        const double r = st.p / st.q;
        const double g = (nd + 1.0) * r;
        if (st.m < ix) {
          // g / i - r is the ratio of the probabilities of i and i - 1, so the product over the
          // steps is f(ix)/f(m).
          for (int i = st.m + 1; i <= ix; ++i) f *= (g / i - r);
        } else if (st.m > ix) {
          for (int i = ix + 1; i <= st.m; ++i) f /= (g / i - r);
        }
        if (v > f) continue;
        break;
      }
      // Squeeze on the logarithm of f(ix)/f(m).
      const double kd = k;
      const double amaxp =
          (kd / st.xnpq) * ((kd * (kd / 3.0 + 0.625) + 0.1666666666666) / st.xnpq + 0.5);
      const double ynorm = -kd * kd / (2.0 * st.xnpq);
      const double alv = std::log(v);
      // The normal approximation with its error margin decides clear cases either way.
      if (alv < ynorm - amaxp) break;
      if (alv > ynorm + amaxp) continue;
      // Final test with Stirling's formula.
      const double x1 = ix + 1.0;
      const double f1 = st.fm + 1.0;
      const double z = nd + 1.0 - st.fm;
      const double w = nd - ix + 1.0;
      const double bound = st.xm * std::log(f1 / x1) + (nd - st.m + 0.5) * std::log(z / w) +
                           (ix - st.m) * std::log(w * st.p / (x1 * st.q)) + stirling(f1) +
                           stirling(z) + stirling(x1) + stirling(w);
      if (alv > bound) continue;
      break;
    }
  } else {
    // Inverse transform for a mean of at most 30.
    if (setup) {
      // Probability of zero successes, from which the loop builds the others. For n = 10, p = 0.3
      // it is about 0.0282, and the factor g - r = 4.286 gives about 0.121 for one success.
      st.qn = std::pow(st.q, n);
      st.r = st.p / st.q;
      st.g = st.r * (nd + 1.0);
    }
    for (;;) {
      ix = 0;
      double f = st.qn;
      double u = U();
      bool restart = false;
      while (u >= f) {
        // With a mean of at most 30, a count this high points to rounding left over in u, so the
        // search starts again with a new uniform.
        if (ix > 110) {
          restart = true;
          break;
        }
        u -= f;
        ++ix;
        f *= (st.g / ix - st.r);
      }
      if (!restart) break;
    }
  }
  return pp > 0.5 ? n - ix : ix;
}

int Negative_Binomial_Deviate(double sk, double p) {
  clear_error();
  if (sk <= 0.0 || p <= 0.0 || p >= 1.0) {
    set_error("impermissible distribution parameter values");
    return 0;
  }
  const double q = 1.0 - p;
  double x = 0.0;
  double st = sk;
  if (p > 0.7) {
    // Whole units of sk as geometric deviates.
    const double v = 1.0 / std::log(p);
    const double units = std::trunc(st);
    for (double i = 1.0; i <= units; i += 1.0) {
      double r = U();
      while (r <= 0.0) r = U();
      x += std::trunc(v * std::log(r));
    }
    st -= units;
  }
  // Beyond this limit the starting probability q^st would fall under exp(-87.33655). For a whole
  // sk with p > 0.7, st is 0 here, y starts at 1 and the geometric part is the entire result.
  if (st > -87.33655 / std::log(q)) {
    set_error(" P Is Too Large For This Value Of Sk");
    return 0;
  }
  double y = std::pow(q, st);
  double s = 0.0;
  double r = U();
  // Inverse transform over the counts. For sk = 2, p = 0.5 the terms are 0.25, 0.25 and 0.1875; r
  // = 0.6 drops to 0.35 and then 0.1, which ends at 2.
  while (!(y > r)) {
    r -= y;
    s += 1.0;
    y = y * p * (st + s - 1.0) / s;
    // The probabilities have underflowed: nothing is left to visit, and the loop would not end.
    if (y <= 0.0) break;
  }
  return trunc_int(x + s + 0.5);
}

// ---- Functions and utilities ----
double Binomial_Probability(int n, double p, int r) {
  const double nd = n, rd = r;
  // Summing logarithms avoids factorials that would overflow. For n = 4, p = 0.5, r = 2 the result
  // is 6 * 0.0625 = 0.375.
  return std::exp(Log_Gamma(nd + 1.0) - Log_Gamma(rd + 1.0) - Log_Gamma(nd - rd + 1.0) +
                  xlogy(rd, p) + xlogy(nd - rd, 1.0 - p));
}

double Log_Gamma(double x) {
  // At the poles, zero and the negative integers, 0 is returned in place of an infinite value.
  if (x <= 0.0 && std::fabs(x - std::trunc(x)) <= 2.2250738585072014e-308) return 0.0;
  double a = x < 0.0 ? 1.0 - x : x;
  double product = 1.0;
  // Moves the argument above 10, where the series is accurate, and collects the factors passed.
  // For x = 3 the product is 3 * 4 * ... * 10 = 1814400, and log(10!) minus its logarithm is
  // log(2).
  while (a <= 10.0) {
    product *= a;
    a += 1.0;
  }
  a -= 0.5;
  const double t = 1.0 / (a * a);
  double value = 0.9189385332046727 +
                 a * (std::log(a) - 1.0 +
                      (((0.0005660478426014386 * t - 0.0007685928044064347) * t +
                        0.002430554511376954) * t - 0.04166666666554424) * t) -
                 std::log(product);
  // Reflection formula; Gamma(x) changes sign between the poles, the log is of |Gamma(x)|.
  if (x < 0.0) value = std::log(std::numbers::pi / std::fabs(std::sin(std::numbers::pi * x))) - value;
  return value;
}

void Random_Permutation(std::vector<int>& order, int n) {
  order.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
  for (int i = 1; i <= n; ++i) order[static_cast<std::size_t>(i - 1)] = i;
  for (int i = n; i >= 2; --i) {
    // Picks a position from 1 to i, itself included, which gives each order the same chance; the
    // minimum catches a sum rounded up to i + 1. An n below 2 leaves nothing to swap.
    const int j = std::min(i, static_cast<int>(U() * i + 1.0));
    if (j < i) std::swap(order[static_cast<std::size_t>(i - 1)], order[static_cast<std::size_t>(j - 1)]);
  }
}

void Seed_Random_Numbers(std::optional<int> input_unit, std::optional<int> output_unit) {
  const int k = uniform_seed_size();
  const int in = input_unit.value_or(file_units::Stdin_Unit);
  const int out = output_unit.value_or(file_units::Stdout_Unit);
  file_units::write_line(file_units::Stdout_Unit,
                         " Enter " + fixfmt::I(k, 2) + " integers for random no. seeds: ");
  std::vector<int> seed;
  std::string line;
  while (seed.size() < static_cast<std::size_t>(k)) {
    // End of input, a read error or a bad item leaves the generator as it was, because the seed is
    // set only after both integers are in. Blank lines just lead to another read.
    if (file_units::read_line(in, line) != file_units::IO_OK) return;
    if (!parse_integers(line, seed, static_cast<std::size_t>(k))) return;
  }
  file_units::write_line(out, fixfmt::write("(a,(7i10))", " Random no. seeds: ", seed));
  set_uniform_seed(seed);
}

void Reset_Random_Error() { clear_error(); }

}  // namespace KSX_Random_Deviates
