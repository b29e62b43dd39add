// The single-precision pseudo-Voigt window of the phase agreement factors against the same sums
// taken point by point in double precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "tavrel/cycle/phase_rfactors_sp.h"
#include "tavrel/cycle/profile_functions.h"

namespace tavrel {
namespace {

// One window of the test: the points, the peak and its shape. The peak position Pp may lie outside
// the abscissae, so that only one flank is summed.
struct Window_Case {
  std::string name;
  std::size_t m;      // points
  double first, step;  // abscissae first + step q (+ a small unevenness)
  double Pp, H, eta;
  bool asym;
  double a_fa, a_fb;
};

// Sc and So by the formula, every point of the width in double precision.
void reference_sums(const std::vector<double>& tw, const std::vector<double>& steps,
                    const std::vector<double>& weight, double Pp, double H, double W2, double eta, bool asym,
                    double a_fa, double a_fb, double& Sc, double& So) {
  using namespace pv_shape;
  // Heights of the two parts at the peak centre. At z = 0.5 the Lorentzian term has fallen to
  // half, so H is the full width at half maximum.
  const double g_val = (1.0 - eta) * gauss_norm / H, l_val = eta * two_over_pi / H;
  Sc = So = 0.0;
  for (std::size_t q = 0; q < tw.size(); ++q) {
    const double z = (tw[q] - Pp) / H, x2 = z * z;
    // The cut is in squared widths: with W2 = 64, a peak at 21.7 and H = 0.21, the point at 20.0
    // (z = -8.10) is left out and the one at 20.025 (z = -7.98) is summed.
    if (x2 > W2) continue;
    double Om = g_val * std::exp(-four_ln2 * x2) + l_val / (1.0 + 4.0 * x2);
    if (asym) {
      const double Fa = 2.0 * z * std::exp(-x2), Fb = Fa * (4.0 * x2 - 3.0);
      double Af = 1.0 - (Fa * a_fa + Fb * a_fb);
      // The floor keeps a strong asymmetry from turning the profile negative: a_fa = 4, a_fb = 1
      // at z = 0.5 give 1 - (3.12 - 1.56) = -0.56, replaced by 1e-4.
      if (Af <= 0.0) Af = 1.0e-4;
      Om *= Af;
    }
    Sc += steps[q] * Om;
    So += steps[q] * Om * weight[q];
  }
}

TEST(PhaseRfactorsSinglePrecision, WindowSumsAgreeWithThePointByPointSums) {
  const double W2 = 64.0;
  // With a_fa = 1e17 the term is still about 7e-4 at 7 widths, far above single-precision
  // rounding; with 0.3 it is about 2e-21 and vanishes.
  const std::vector<Window_Case> cases = {
      {"peak in the middle", 135, 20.0, 0.025, 21.68, 0.21, 0.45, false, 0.0, 0.0},
      {"nearly Gaussian", 135, 20.0, 0.025, 21.7, 0.21, 0.02, false, 0.0, 0.0},
      {"nearly Lorentzian", 135, 20.0, 0.025, 21.7, 0.21, 0.995, false, 0.0, 0.0},
      {"peak before the window", 60, 20.0, 0.025, 19.9, 0.21, 0.5, false, 0.0, 0.0},
      {"peak beyond the window", 60, 20.0, 0.025, 21.6, 0.21, 0.5, false, 0.0, 0.0},
      {"fewer than eight points", 5, 20.0, 0.025, 20.06, 0.05, 0.5, false, 0.0, 0.0},
      {"asymmetry", 135, 20.0, 0.025, 21.66, 0.21, 0.4, true, 0.3, -0.05},
      {"asymmetry floored at the peak", 135, 20.0, 0.025, 21.66, 0.21, 0.4, true, 4.0, 1.0},
      {"asymmetry too large for the cut", 135, 20.0, 0.025, 21.66, 0.21, 0.4, true, 1.0e17, 0.0},
      // Every point 5.8 to 7 widths from the peak: where the asymmetry rounds away and where it
      // does not.
      {"asymmetry far from the peak", 12, 20.0, 0.025, 18.78, 0.21, 0.4, true, 0.3, -0.05},
      {"large asymmetry far from the peak", 12, 20.0, 0.025, 18.78, 0.21, 0.4, true, 1.0e17, 0.0},
  };
  for (const Window_Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> tw(c.m), steps(c.m), weight(c.m);
    std::vector<unsigned char> counts(c.m, 1);
    for (std::size_t q = 0; q < c.m; ++q) {
      tw[q] = c.first + c.step * static_cast<double>(q) + 0.002 * c.step * std::sin(3.0 * q);
      weight[q] = 0.8 + 0.4 * std::cos(0.7 * q);
    }
    for (std::size_t q = 0; q + 1 < c.m; ++q) steps[q] = tw[q + 1] - tw[q];
    steps[c.m - 1] = c.m > 1 ? steps[c.m - 2] : c.step;
    // The last point does not count: its step is 0.
    counts[c.m - 1] = 0;
    // reference_sums takes no counts, so the zero step is what drops this point there.
    steps[c.m - 1] = 0.0;
    using namespace pv_shape;
    const double inv_H = 1.0 / c.H;
    const double g_val = (1.0 - c.eta) * gauss_norm * inv_H, l_val = c.eta * two_over_pi * inv_H;
    // Starting values that no right answer can have: both sums are positive, as the weights stay
    // at 0.4 or above.
    double Sc = -1.0, So = -1.0;
    std::size_t last = 0;
    // Steps and weights are narrowed to single precision, but the abscissae stay double.
    const std::vector<float> steps_f(steps.begin(), steps.end()), weight_f(weight.begin(), weight.end());
    pv_window_sums_sp(tw.data(), steps_f.data(), counts.data(), weight_f.data(), c.m, c.Pp, inv_H, W2, g_val, l_val,
                      c.asym, c.a_fa, c.a_fb, Sc, So, last);
    double rc = 0.0, ro = 0.0;
    reference_sums(tw, steps, weight, c.Pp, c.H, W2, c.eta, c.asym, c.a_fa, c.a_fb, rc, ro);
    // Zero-based index of the last counted point, which lies within 8 widths of the peak in every
    // case.
    EXPECT_EQ(last, c.m - 2);
    // The tolerances below are relative and need a sum above zero.
    ASSERT_GT(rc, 0.0);
    EXPECT_NEAR(Sc, rc, 1.0e-5 * rc);
    EXPECT_NEAR(So, ro, 1.0e-5 * std::abs(ro));
  }
}

}  // namespace
}  // namespace tavrel
