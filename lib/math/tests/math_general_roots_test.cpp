// Brent's root search against roots known in closed form, and the width relations at their limits.
#include <gtest/gtest.h>

#include <cmath>

#include "math/ksx_math_general.h"

using namespace KSX_Math_General;

TEST(MathGeneralRoots, BrentFindsBracketedRoots) {
  struct Case {
    double (*f)(double);
    double x1, x2, root;
  };
  const Case cases[] = {
      {[](double x) { return x * x - 2.0; }, 0.0, 2.0, std::sqrt(2.0)},
      {[](double x) { return std::cos(x) - x; }, 0.0, 1.0, 0.7390851332151607},
      {[](double x) { return std::exp(x) - 3.0; }, 2.0, 0.0, std::log(3.0)},  // ends given in reverse
      {[](double x) { return x - 0.25; }, 0.25, 1.0, 0.25},                    // a root at an end
  };
  // The search stops within 2 eps |x| + tol/2 of the root, eps being 3e-8 (single precision).
  for (const Case& c : cases) {
    bool bracketed = false;
    EXPECT_NEAR(brent_root(c.f, c.x1, c.x2, 1e-10, bracketed), c.root, 6e-8 * std::fabs(c.root) + 1e-10) << c.root;
    EXPECT_TRUE(bracketed);
  }
}

TEST(MathGeneralRoots, BrentReportsUnbracketedAndStopsAtSmallValues) {
  bool bracketed = true;
  const double r = brent_root([](double x) { return x * x + 1.0; }, -1.0, 2.0, 1e-8, bracketed);
  EXPECT_FALSE(bracketed);
  EXPECT_TRUE(std::isfinite(r));
  // A root search told to accept |f| < 0.1 stops sooner than one that needs the tolerance.
  int loose = 0, strict = 0;
  bracketed = false;
  const double a = brent_root([&](double x) { ++loose; return x - 0.3; }, 0.0, 10.0, 1e-12, bracketed, 0.1);
  const double b = brent_root([&](double x) { ++strict; return x - 0.3; }, 0.0, 10.0, 1e-12, bracketed);
  EXPECT_LT(std::fabs(a - 0.3), 0.1);
  EXPECT_NEAR(b, 0.3, 1e-11);
  EXPECT_LE(loose, strict);
}

TEST(MathGeneralRoots, WidthRelationsAtTheirLimits) {
  // Pure Gaussian and pure Lorentzian: the total width is the one present.
  EXPECT_NEAR(tch_fwhm(0.7, 0.0), 0.7, 1e-12);
  EXPECT_NEAR(tch_fwhm(0.0, 0.4), 0.4, 1e-12);
  // Homogeneous of degree one: scaling both widths scales the total width.
  EXPECT_NEAR(tch_fwhm(0.6, 0.3) * 2.5, tch_fwhm(1.5, 0.75), 1e-12);
  // Equal widths: (1 + 2.69269 + 2.42843 + 4.47163 + 0.07842 + 1)^(1/5) times the width.
  EXPECT_NEAR(tch_fwhm(1.0, 1.0), std::pow(11.67117, 0.2), 1e-12);
  // A negative Lorentzian width (a refined value past zero) gives the fifth root of the
  // quintic's absolute value, never NaN: with hg = 0 that is |hl|.
  EXPECT_NEAR(tch_fwhm(0.0, -0.4), 0.4, 1e-12);
  const double g = 0.5, l = -0.8;
  const double quintic = std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                         4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5);
  EXPECT_NEAR(tch_fwhm(g, l), std::pow(std::abs(quintic), 0.2), 1e-12);
  EXPECT_NEAR(tch_eta(0.0), 0.0, 1e-15);
  EXPECT_NEAR(tch_eta(1.0), 1.0, 1e-5);
}
