#include <cmath>
#include <cstdlib>
#include <vector>

#include "refine_support/ksx_harmonics.h"

namespace KSX_Harmonics {
namespace {

// The closed forms of j1 and of j0' lose digits to cancellation, about eps / x**2 relatively:
// below this argument more than half of them (from x = 1e-8 on every one), so the values would
// be rounding noise. The power series is used there instead.
constexpr double Series_Limit = 1.0e-4;

// j1(x) = x sum_k (-x**2/2)**k / (k! (2k+3)!!), for small |x|.
double j1_series(double x) {
  const double t = -0.5 * x * x;
  double term = x / 3.0;
  double sum = term;
  for (int k = 1; k < 30; ++k) {
    term *= t / (k * (2.0 * k + 3.0));
    sum += term;
    if (std::fabs(term) <= 1e-17 * std::fabs(sum)) break;
  }
  return sum;
}

// Gauss series 2F1(a, b; c; x) for 0 <= x < 1 with a, b, c > 0 (all terms positive).
double gauss_series(double a, double b, double c, double x) {
  double term = 1.0, sum = 1.0;
  for (int k = 0; k < 5000; ++k) {
    term *= (a + k) * (b + k) / ((c + k) * (k + 1.0)) * x;
    sum += term;
    if (term <= 1e-17 * sum) break;
  }
  return sum;
}

// The integral for orders l > n + 1, where the recurrence has no closed start. With m = n + 2,
// D = s^2 + zeta^2 and x = s^2 / D it is
//   (m + l)! s^l / ((2l + 1)!! D^a) 2F1(a, b; c; x),  a = (m + l + 1)/2, b = (l + 1 - m)/2,
// c = l + 3/2. Near x = 1 the series converges slowly; there it is continued to 1 - x
// (c - a - b = 1/2).
double slater_bessel_high_order(int n, int l, double zeta, double s) {
  if (s == 0.0) return 0.0;
  const double sign = s < 0.0 && l % 2 != 0 ? -1.0 : 1.0;
  s = std::fabs(s);
  const int m = n + 2;
  const double D = s * s + zeta * zeta;
  const double x = s * s / D, y = zeta * zeta / D;
  const double a = 0.5 * (m + l + 1), b = 0.5 * (l + 1 - m), c = l + 1.5;
  double F;
  if (x <= 0.9) {
    F = gauss_series(a, b, c, x);
  } else {
    const double g1 = std::exp(std::lgamma(c) + std::lgamma(0.5) - std::lgamma(c - a) - std::lgamma(c - b));
    const double g2 = std::exp(std::lgamma(c) - std::lgamma(a) - std::lgamma(b)) * (-2.0 * std::sqrt(M_PI));
    F = g1 * gauss_series(a, b, 0.5, y) + std::sqrt(y) * g2 * gauss_series(c - a, c - b, 1.5, y);
  }
  // log (2l + 1)!! = log (2l + 1)! - l log 2 - log l!
  const double log_df = std::lgamma(2.0 * l + 2.0) - l * std::log(2.0) - std::lgamma(l + 1.0);
  return sign * std::exp(std::lgamma(m + l + 1.0) + l * std::log(s) - log_df - a * std::log(D)) * F;
}

// Secant search on the order for envelope(order, a) = target, from the orders na and na + 5.
int secant_order(double a, int na, double target) {
  double f0 = Bessel_Envelope(na, a) - target;
  int nb = na + 5;
  double f1 = Bessel_Envelope(nb, a) - target;
  int nn = nb;
  for (int it = 0; it < 20; ++it) {
    const double next = nb - (nb - na) / (1.0 - f0 / f1);
    // A step that leaves the integers (f0 equal to f1) ends the search where it stands.
    if (!std::isfinite(next) || std::fabs(next) > 2.0e9) {
      nn = nb;
      break;
    }
    nn = static_cast<int>(std::trunc(next));
    if (nn == nb) break;
    const double f = Bessel_Envelope(nn, a) - target;
    na = nb;
    f0 = f1;
    nb = nn;
    f1 = f;
  }
  return nn;
}

int first_order(double a) {
  const double v = std::trunc(1.1 * a) + 1.0;
  return v > 2.0e9 ? 2000000000 : static_cast<int>(v);
}

}  // namespace

double Bessel_Envelope(int n, double x) {
  const double dn = n;
  return 0.5 * std::log10(6.28 * dn) - dn * std::log10(1.36 * x / dn);
}

int Bessel_Start_Magnitude(double x, int mp) {
  const double a = std::fabs(x);
  return secant_order(a, first_order(a), mp);
}

int Bessel_Start_Precision(double x, int n, int mp) {
  const double a = std::fabs(x);
  const double h = 0.5 * mp;
  const double e = Bessel_Envelope(n, a);
  double t = 0;
  int na = 0;
  if (e <= h) {
    t = mp;
    na = first_order(a);
  } else {
    t = h + e;
    na = n;
  }
  return secant_order(a, na, t) + 10;
}

void Spher_Bessel_J(int n, double x, int& nm, std::vector<double>& sj, std::vector<double>& dj) {
  nm = n;
  const std::size_t need = static_cast<std::size_t>(n < 0 ? 0 : n) + 1;
  if (sj.size() < need) sj.resize(need);
  if (dj.size() < need) dj.resize(need);
  if (std::fabs(x) <= 1e-30) {
    for (int k = 0; k <= n; ++k) sj[k] = dj[k] = 0.0;
    sj[0] = 1.0;
    if (n >= 1) dj[1] = 1.0 / 3.0;
    return;
  }
  const double s0 = std::sin(x) / x;
  const double co = std::cos(x);
  const bool small = std::fabs(x) < Series_Limit;
  const double j1 = small ? j1_series(x) : (s0 - co) / x;
  sj[0] = s0;
  if (n >= 1) sj[1] = j1;
  if (n >= 2) {
    const double sa = sj[0];
    const double sb = sj[1];
    int m = Bessel_Start_Magnitude(x, 200);
    if (m < n)
      nm = m;
    else
      m = Bessel_Start_Precision(x, n, 15);
    double f0 = 0.0, f1 = 1e-100, f = 0.0;
    for (int k = m; k >= 0; --k) {
      f = (2.0 * k + 3.0) * f1 / x - f0;
      if (k <= nm) sj[k] = f;
      f0 = f1;
      f1 = f;
    }
    const double cs = std::fabs(sa) > std::fabs(sb) ? sa / f : sb / f0;
    for (int k = 0; k <= nm; ++k) sj[k] *= cs;
  }
  // j0' = -j1; the closed form (cos x - sin x / x) / x cancels at small x.
  dj[0] = small ? -j1 : (co - s0) / x;
  for (int k = 1; k <= nm; ++k) dj[k] = sj[k - 1] - (k + 1.0) * sj[k] / x;
}

double Slater_Bessel_Integral(int n, int l, double zeta, double s) {
  if (n < -1 || l < 0) return 0.0;
  // Orders above n + 1 are computed rather than returned as 0: the integral exists there
  // (j_l(s r) goes as r^l), and a 0 would drop the <j4> and <j6> terms of the orbital form
  // factors of low Slater powers.
  if (l > n + 1) return slater_bessel_high_order(n, l, zeta, s);
  double F = 1.0;  // l!
  for (int i = 2; i <= l; ++i) F *= i;
  const double D = s * s + zeta * zeta;
  const double w = std::pow(2.0 * s / D, l);
  if (l == n + 1) return F * w / D;
  const double il = (2.0 * l + 2.0) * F * w * zeta / D / D;
  if (l == n) return il;
  double prev = F * w / D;  // I(l - 1)
  double cur = il;          // I(l)
  for (int k = l + 1; k <= n; ++k) {
    const double next =
        (2.0 * (k + 1.0) * zeta * cur - (k + l + 1.0) * (k - l) * prev) / D;
    prev = cur;
    cur = next;
  }
  return cur;
}

}  // namespace KSX_Harmonics
