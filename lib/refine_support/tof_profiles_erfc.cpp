// Complementary error function, its derivative and the scaled exponential integral.
#include <cmath>
#include <complex>

#include "refine_support/tof_profiles.h"
#include "refine_support/tof_profiles_detail.h"

namespace tof_profiles {

// The double-precision functions and the exponential integral forward to the inline helpers that
// the peak shapes also use, while the float versions carry their own constants, so a changed
// coefficient must be edited in both places.
double derfcc(double x) { return detail::erfc_fit(x); }

float erfcc(float x) {
  const float a = std::abs(x);
  const float t = 1.0f / (1.0f + 0.5f * a);
  const float r =
      t * std::exp(-a * a - 1.26551223f +
                   t * (1.00002368f +
                        t * (0.37409196f +
                             t * (0.09678418f +
                                  t * (-0.18628806f +
                                       t * (0.27886807f +
                                            t * (-1.13520398f +
                                                 t * (1.48851587f +
                                                      t * (-0.82215223f + t * 0.17087277f)))))))));
  // The fit holds for a >= 0 only, so negative x is reflected. At x = 0, t is 1 and the exponent
  // nearly cancels, giving about 1 on either branch.
  return x >= 0.0f ? r : 2.0f - r;
}

// Closed form, not the derivative of the fit.
double derfccp(double x) { return -detail::two_over_sqrt_pi * std::exp(-x * x); }

float erfccp(float x) { return -1.1283792f * std::exp(-x * x); }

// The exp(z) factor keeps large positive arguments finite: z = 100 gives about 0.0099.
std::complex<double> expi_e1(std::complex<double> z) { return detail::e1_scaled(z); }

}  // namespace tof_profiles
