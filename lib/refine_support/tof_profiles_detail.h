// Helpers shared by the implementation files of tof_profiles; not part of its interface.
// They are inline so that the peak shapes evaluate erfc and E1 in line, point by point.
#pragma once

#include <cmath>
#include <complex>

namespace tof_profiles::detail {

inline constexpr double two_over_sqrt_pi = 1.128379167096;
inline constexpr double sqrt_pi = 1.7724538509055159;
inline constexpr double two_over_pi = 0.6366197723675814;
inline constexpr double one_over_pi = 0.3183098861837907;
inline constexpr double pi = 3.141592653589793;
// sigma^2 = fwhm2_to_var * H^2 (H^2 = 8 ln 2 sigma^2), and d sigma^2/dH = dvar_dh * H.
inline constexpr double fwhm2_to_var = 0.18033688011112042;
inline constexpr double dvar_dh = 0.36067376022224085;

// Rational-exponential fit of erfc in double precision: erfc(a) = t exp(q) for a >= 0, with
// t = 1/(1 + a/2) and q the exponent returned here.
inline double erfc_fit_exponent(double a, double& t) {
  t = 1.0 / (1.0 + 0.5 * a);
  return -a * a - 1.26551223 +
         t * (1.00002368 +
              t * (0.37409196 +
                   t * (0.09678418 +
                        t * (-0.18628806 +
                             t * (0.27886807 +
                                  t * (-1.13520398 +
                                       t * (1.48851587 + t * (-0.82215223 + t * 0.17087277))))))));
}

inline double erfc_fit(double x) {
  double t = 0.0;
  const double q = erfc_fit_exponent(std::abs(x), t);
  const double r = t * std::exp(q);
  return x >= 0.0 ? r : 2.0 - r;
}

// exp(u) erfc(y) and exp(u) erfc'(y) for the exponentials of the peak shapes, where the
// exponential may overflow although the product is small.
struct scaled_erfc_term {
  double value = 0.0;
  double slope = 0.0;
};

// Below y = 27 the exponential is taken in n = max(1, nint(0.003 u)) equal factors, the first
// of them inside the exponent of the fit, so that erfc(y) (below 1e-308 from y = 26.6 on) is
// never formed alone and keeps its precision. From 27 on erfc(y) and exp(-y^2) underflow while
// the products do not, so both come from the one exponent u - y^2 (with the asymptotic series of
// erfc for the value), as the Ikeda-Carpenter shape has it; also for the back-to-back shapes,
// where an underflowed erfc would drop a whole exponential from the peak (a peak of a sharp
// rising edge, alpha sigma above 38, would lose its rising part and jump at y = 27).
inline scaled_erfc_term scaled_erfc(double u, double y, bool with_slope) {
  scaled_erfc_term r;
  double n = std::round(0.003 * u);
  if (n < 1.0) n = 1.0;
  if (y >= 27.0) {
    const double ex = n * (u / n) - y * y;
    const double j = 2.0 * y * y;
    r.value = std::exp(ex) / (sqrt_pi * y) * (1.0 - 1.0 / j + 3.0 / (j * j) - 15.0 / (j * j * j));
    if (with_slope) r.slope = -two_over_sqrt_pi * std::exp(ex);
    return r;
  }
  // Here u < y^2 < 729, so n is 1 or 2; the bound only keeps the count an int.
  const int chunks = n > 64.0 ? 64 : static_cast<int>(n);
  const double un = u / n;
  const double e = std::exp(un);
  if (y >= 0.0) {
    double t = 0.0;
    const double q = erfc_fit_exponent(y, t);
    r.value = t * std::exp(q + un);
  } else {
    r.value = erfc_fit(y) * e;
  }
  for (int k = 1; k < chunks; ++k) r.value *= e;
  if (with_slope) {
    r.slope = -two_over_sqrt_pi * std::exp(un - y * y);
    for (int k = 1; k < chunks; ++k) r.slope *= e;
  }
  return r;
}

// exp(z) E1(z) on the principal branch: power series near the origin (and over the left half
// plane up to |z| = 20), continued fraction beyond; 1e300 for z = 0.
inline std::complex<double> e1_scaled(std::complex<double> z) {
  const double x = z.real();
  const double y = z.imag();
  const double r = std::sqrt(x * x + y * y);
  if (!(r > 0.0)) return {1.0e300, 0.0};
  if (r <= 10.0 || (x <= 0.0 && r < 20.0)) {
    std::complex<double> s = 1.0;
    std::complex<double> u = 1.0;
    for (int k = 1; k <= 150; ++k) {
      const double kk = static_cast<double>(k);
      u = -u * kk * z / ((kk + 1.0) * (kk + 1.0));
      s += u;
      if (std::abs(u) <= 1.0e-15 * std::abs(s)) break;
    }
    const std::complex<double> e1 = -0.5772156649015328 - std::log(z) + z * s;
    return std::exp(z) * e1;
  }
  std::complex<double> t = 0.0;
  for (int k = 120; k >= 1; --k) {
    const double kk = static_cast<double>(k);
    t = kk / (1.0 + kk / (z + t));
  }
  const std::complex<double> w = 1.0 / (z + t);
  if (x <= 0.0 && std::abs(y) <= 1.0e-9) return w - std::complex<double>(0.0, pi) * std::exp(z);
  return w;
}

}  // namespace tof_profiles::detail
