// Tests of tof_profiles: erfc and its derivative, the scaled exponential integral, and the
// back-to-back exponential and Ikeda-Carpenter time-of-flight peak shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

#include "refine_support/tof_profiles.h"

using namespace tof_profiles;

namespace {

constexpr double fwhm2_to_var = 0.18033688011112042;

// Each test starts with the module's Lorentzian switch off and sets it where it wants it.
class TofProfiles : public ::testing::Test {
 protected:
  void SetUp() override { with_lorentzian = false; }
  void TearDown() override { with_lorentzian = false; }
};

// Integral over the whole line with dt = c tan(theta): the midpoint rule in theta copes with
// Lorentzian tails and puts the points where the peak is when c is of the order of its width.
double integral_over_line(const std::function<double(double)>& f, double c, int n = 20000) {
  const double pi = std::numbers::pi;
  const double h = pi / n;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double th = -pi / 2 + (i + 0.5) * h;
    const double sec = 1.0 / std::cos(th);
    sum += f(c * std::tan(th)) * c * sec * sec;
  }
  return sum * h;
}

// Central difference of f at x with step h.
double central(const std::function<double(double)>& f, double x, double h) {
  return (f(x + h) - f(x - h)) / (2.0 * h);
}

// The analytic derivatives are those of the exact erfc while the values come from its fit
// (relative error 1.2e-7). Where the derivative formulas cancel (y erfc(y) + erfc'(y)/2 loses a
// factor 2y^2 in the tails of wide peaks) that error is amplified up to some 1e-4 of the slope.
// A missing or wrong term is of the order of the slope or of value/scale.
void expect_slope(double analytic, double fd, double p, double scale, int slot,
                  double rel = 1e-3) {
  EXPECT_NEAR(analytic, fd, rel * std::abs(fd) + rel * 1e-2 * p / scale) << "slot " << slot;
}

// ---- erfc, its derivative and exp(z) E1(z) ----

TEST_F(TofProfiles, ErfcFitAgreesWithLibraryErfc) {
  for (double x = -6.0; x <= 26.0; x += 0.25) {
    SCOPED_TRACE(x);
    EXPECT_LT(std::abs(derfcc(x) / std::erfc(x) - 1.0), 1.2e-7);
  }
  // The single-precision fit, where erfc is a normal float.
  for (float x = -4.0f; x <= 9.0f; x += 0.25f) {
    SCOPED_TRACE(x);
    // The float exponent -x^2 carries a relative error of x^2 2^-24 into the result.
    EXPECT_LT(std::abs(static_cast<double>(erfcc(x)) / std::erfc(static_cast<double>(x)) - 1.0),
              2.0e-7 + 1.2e-7 * x * x);
  }
}

TEST_F(TofProfiles, ErfcReflectionAndOrigin) {
  for (double x : {0.1, 0.7, 1.5, 3.0, 8.0}) {
    EXPECT_EQ(derfcc(-x), 2.0 - derfcc(x));
    const float xf = static_cast<float>(x);
    EXPECT_EQ(erfcc(-xf), 2.0f - erfcc(xf));
  }
  // x = 0 takes the branch of non-negative x (t = 1).
  EXPECT_NEAR(derfcc(0.0), 1.0, 1.2e-7);
  EXPECT_EQ(derfcc(-0.0), derfcc(0.0));
  EXPECT_NEAR(erfcc(0.0f), 1.0f, 3.0e-7f);
}

TEST_F(TofProfiles, ErfcFollowsTheExponentialToUnderflow) {
  EXPECT_GT(derfcc(27.0), 0.0);
  EXPECT_EQ(derfcc(28.0), 0.0);
  EXPECT_EQ(derfcc(-28.0), 2.0);
  EXPECT_EQ(erfcc(11.0f), 0.0f);
  EXPECT_EQ(erfcc(-11.0f), 2.0f);
}

TEST_F(TofProfiles, ErfcDerivative) {
  const double c = std::numbers::inv_sqrtpi * 2.0;
  for (double x : {-3.0, -0.5, 0.0, 0.3, 1.0, 2.5, 6.0}) {
    SCOPED_TRACE(x);
    const double exact = -c * std::exp(-x * x);
    EXPECT_NEAR(derfccp(x), exact, 1.0e-12 * std::abs(exact));
    EXPECT_NEAR(derfccp(x), central([](double t) { return std::erfc(t); }, x, 1.0e-5),
                1.0e-9);
    const float xf = static_cast<float>(x);
    EXPECT_NEAR(erfccp(xf), exact, 1.0e-6 * std::abs(exact) + 1.0e-30);
  }
}

TEST_F(TofProfiles, ScaledExponentialIntegralKnownValues) {
  struct Case {
    double x, y, re, im, tol;
  };
  // exp(z) E1(z) on the principal branch, to 17 digits. The tolerance is relative to |value|:
  // the series loses digits to cancellation towards |z| = 20, the continued fraction on the
  // negative real axis.
  const Case cases[] = {
      {1.0, 0.0, 0.59634736232319407, 0.0, 1e-14},
      {0.5, 0.5, 0.68666377385705459, -0.37013931600712817, 1e-14},
      {1e-8, 0.0, 17.843465267485484, 0.0, 1e-14},
      {3.0, -4.0, 0.12221459566956696, 0.12848500180921379, 1e-12},
      {6.0, 8.0, 0.06137273955039839, -0.071259521833524833, 1e-9},   // |z| = 10: series
      {-9.0, 12.0, -0.038110311782255496, -0.057709605372582836, 1e-12},  // |z| = 15, x < 0
      {9.0, 12.0, 0.040782561514110389, -0.049314211675119086, 1e-14},    // |z| = 15, x > 0
      {-15.0, 0.0, -0.071873540492410709, -9.6102048280460629e-7, 1e-13},
      {15.0, 0.0, 0.062720279107409242, 0.0, 1e-14},
      {-1.0, 19.0, -1.4503613032690388e-5, -0.052489160766023299, 1e-8},
      {0.0, 19.9, 0.0024886862622086845, -0.050004644279227024, 2e-8},
      {-20.0, 1.0, -0.052649319886839743, -0.002789856121563756, 5e-9},
      {0.0, 25.0, 0.0015851017524303085, -0.039874348935358343, 1e-14},
      {40.0, -3.0, 0.024273798243294394, 0.0017780990712913426, 1e-14},
      {-30.0, 0.5, -0.034516790237020784, -0.00059671504910586377, 1e-10},
      {-200.0, 5.0, -0.005022082992474003, -0.00012618945720400735, 1e-14},
      {-25.0, 0.0, -0.04174647745066453, -4.3630262419638407e-11, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " + " << c.y << "i");
    const std::complex<double> ref(c.re, c.im);
    const std::complex<double> got = expi_e1({c.x, c.y});
    EXPECT_LE(std::abs(got - ref), c.tol * std::abs(ref));
  }
}

TEST_F(TofProfiles, ScaledExponentialIntegralOriginAndCut) {
  const std::complex<double> origin = expi_e1({0.0, 0.0});
  EXPECT_EQ(origin.real(), 1.0e300);
  EXPECT_EQ(origin.imag(), 0.0);
  // On the negative real axis beyond |z| = 20 the continued fraction is real and the branch
  // term -i pi exp(z) is added within 1e-9 of the axis, not beyond.
  const double branch = std::numbers::pi * std::exp(-25.0);
  EXPECT_NEAR(expi_e1({-25.0, 0.0}).imag(), -branch, 1e-6 * branch);
  EXPECT_NEAR(expi_e1({-25.0, 1.0e-9}).imag(), -branch, 0.1 * branch);
  EXPECT_LT(std::abs(expi_e1({-25.0, 2.0e-9}).imag()), 0.2 * branch);
}

// ---- Back-to-back exponentials ----

TEST_F(TofProfiles, JorgensenDerivativesMatchFiniteDifferences) {
  struct Case {
    double dt, alpha, beta, sigma2;
  };
  const Case cases[] = {
      {0.0, 0.5, 0.05, 4.0},     {-5.0, 0.5, 0.05, 4.0},   {20.0, 0.5, 0.05, 4.0},
      {-30.0, 0.5, 0.05, 4.0},   // rising tail
      {300.0, 0.2, 0.02, 1.0},   // decaying tail
      {0.0, 0.2, 0.02, 0.01},    // narrow Gaussian
      {0.0, 1.0, 0.1, 2000.0},   // alpha sigma = 45: both terms from the asymptotic erfc
      {-40.0, 1.0, 0.1, 2000.0}, {100.0, 1.0, 0.1, 2000.0},
      {-60.0, 2.0, 0.5, 400.0},  // alpha sigma = 40
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dt << " " << c.alpha << " " << c.beta << " " << c.sigma2);
    double p = 0.0;
    std::array<double, 5> d{};
    tof_jorgensen(c.dt, c.alpha, c.beta, c.sigma2, p, &d);
    ASSERT_GT(p, 1.0e-30);
    auto at = [&](double dt, double a, double b, double s2) {
      double q = 0.0;
      tof_jorgensen(dt, a, b, s2, q);
      return q;
    };
    const double width = std::min(std::sqrt(c.sigma2), 1.0 / c.alpha);
    const std::array<double, 5> fd = {
        central([&](double a) { return at(c.dt, a, c.beta, c.sigma2); }, c.alpha, 1e-4 * c.alpha),
        central([&](double b) { return at(c.dt, c.alpha, b, c.sigma2); }, c.beta, 1e-4 * c.beta),
        central([&](double t) { return at(t, c.alpha, c.beta, c.sigma2); }, c.dt, 1e-4 * width),
        central([&](double s2) { return at(c.dt, c.alpha, c.beta, s2); }, c.sigma2, 1e-4 * c.sigma2),
        central([&](double hg) { return at(c.dt, c.alpha, c.beta, fwhm2_to_var * hg * hg); },
                std::sqrt(c.sigma2 / fwhm2_to_var), 1e-4 * std::sqrt(c.sigma2 / fwhm2_to_var)),
    };
    const std::array<double, 5> scale = {c.alpha, c.beta, width, c.sigma2,
                                         std::sqrt(c.sigma2 / fwhm2_to_var)};
    for (std::size_t i = 0; i < 5; ++i) expect_slope(d[i], fd[i], p, scale[i], int(i) + 1);
  }
}

TEST_F(TofProfiles, VondreeleDerivativesMatchFiniteDifferences) {
  struct Case {
    double dt, alpha, beta, fwhm, eta;
    bool lorentz;
  };
  const Case cases[] = {
      {0.0, 0.5, 0.05, 3.0, 0.4, true},     {-5.0, 0.5, 0.05, 3.0, 0.4, true},
      {50.0, 0.5, 0.05, 3.0, 0.4, true},    {-3000.0, 0.5, 0.05, 3.0, 0.4, true},
      {0.0, 1.0, 0.1, 100.0, 0.3, true},    {-100.0, 1.0, 0.1, 100.0, 0.3, true},
      {5000.0, 0.1, 0.01, 10.0, 0.5, true}, {-200.0, 1.0, 0.1, 2.0, 0.6, true},
      {0.0, 0.5, 0.05, 3.0, 0.4, false},    {-4.0, 1.0, 0.1, 100.0, 0.3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dt << " " << c.alpha << " " << c.beta << " " << c.fwhm
                                    << " " << c.eta << " " << c.lorentz);
    with_lorentzian = c.lorentz;
    double p = 0.0;
    std::array<double, 6> d{};
    tof_jorgensen_vondreele(c.dt, c.alpha, c.beta, c.fwhm, c.eta, p, &d);
    ASSERT_GT(p, 0.0);
    auto at = [&](double dt, double a, double b, double h, double e) {
      double q = 0.0;
      tof_jorgensen_vondreele(dt, a, b, h, e, q);
      return q;
    };
    const double width = std::min(c.fwhm, 1.0 / c.alpha);
    const double s2 = fwhm2_to_var * c.fwhm * c.fwhm;
    const std::array<double, 6> fd = {
        central([&](double a) { return at(c.dt, a, c.beta, c.fwhm, c.eta); }, c.alpha, 1e-4 * c.alpha),
        central([&](double b) { return at(c.dt, c.alpha, b, c.fwhm, c.eta); }, c.beta, 1e-4 * c.beta),
        central([&](double t) { return at(t, c.alpha, c.beta, c.fwhm, c.eta); }, c.dt, 1e-4 * width),
        central([&](double v) { return at(c.dt, c.alpha, c.beta, std::sqrt(v / fwhm2_to_var), c.eta); },
                s2, 1e-4 * s2),
        central([&](double h) { return at(c.dt, c.alpha, c.beta, h, c.eta); }, c.fwhm, 1e-4 * c.fwhm),
        central([&](double e) { return at(c.dt, c.alpha, c.beta, c.fwhm, e); }, c.eta, 1e-3),
    };
    const std::array<double, 6> scale = {c.alpha, c.beta, width, s2, c.fwhm, 1.0};
    for (std::size_t i = 0; i < 6; ++i) expect_slope(d[i], fd[i], p, scale[i], int(i) + 1);
  }
}

TEST_F(TofProfiles, BackToBackAreaIsOne) {
  struct Case {
    double alpha, beta, sigma2;
  };
  // Up to alpha sigma = 100: the rising term must keep its area where erfc(y) underflows.
  const Case cases[] = {{0.5, 0.05, 4.0},   {0.2, 0.02, 0.01},  {1.0, 0.1, 1000.0},
                        {1.0, 0.1, 1600.0}, {2.0, 0.1, 2500.0}, {0.5, 0.02, 10000.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alpha << " " << c.beta << " " << c.sigma2);
    const double width = std::sqrt(c.sigma2) + 1.0 / c.beta;
    const double area = integral_over_line(
        [&](double t) {
          double q = 0.0;
          tof_jorgensen(t, c.alpha, c.beta, c.sigma2, q);
          return q;
        },
        width);
    EXPECT_NEAR(area, 1.0, 1e-6);
    // The pseudo-Voigt form without its Lorentzian part is the same Gaussian convolution.
    const double fwhm = std::sqrt(c.sigma2 / fwhm2_to_var);
    double g1 = 0.0;
    double g2 = 0.0;
    tof_jorgensen(0.3, c.alpha, c.beta, c.sigma2, g1);
    tof_jorgensen_vondreele(0.3, c.alpha, c.beta, fwhm, 0.7, g2);
    EXPECT_NEAR(g2, g1, 1e-12 * g1);
  }
  with_lorentzian = true;
  for (double eta : {1.0, 0.5}) {
    for (const Case& c : {Case{0.5, 0.05, 4.0}, Case{1.0, 0.1, 1600.0}}) {
      SCOPED_TRACE(testing::Message() << eta << " " << c.alpha << " " << c.sigma2);
      const double fwhm = std::sqrt(c.sigma2 / fwhm2_to_var);
      const double area = integral_over_line(
          [&](double t) {
            double q = 0.0;
            tof_jorgensen_vondreele(t, c.alpha, c.beta, fwhm, eta, q);
            return q;
          },
          fwhm + 1.0 / c.beta);
      EXPECT_NEAR(area, 1.0, 1e-6);
    }
  }
}

TEST_F(TofProfiles, BackToBackMatchesDirectConvolution) {
  // 2N exp(alpha t) for t < 0 and 2N exp(-beta t) for t > 0, convolved with the Gaussian by
  // Simpson's rule.
  const double alpha = 0.4;
  const double beta = 0.08;
  const double sigma2 = 6.0;
  const double n = alpha * beta / (2.0 * (alpha + beta));
  const double sigma = std::sqrt(sigma2);
  for (double dt : {-8.0, -2.0, 0.0, 3.0, 25.0}) {
    SCOPED_TRACE(dt);
    const double lo = dt - 12.0 * sigma;
    const double hi = dt + 12.0 * sigma;
    const int m = 20000;
    const double h = (hi - lo) / m;
    double sum = 0.0;
    for (int i = 0; i <= m; ++i) {
      const double t = lo + i * h;
      const double pulse = 2.0 * n * (t < 0.0 ? std::exp(alpha * t) : std::exp(-beta * t));
      const double gauss = std::exp(-(dt - t) * (dt - t) / (2.0 * sigma2)) /
                           std::sqrt(2.0 * std::numbers::pi * sigma2);
      const double w = (i == 0 || i == m) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
      sum += w * pulse * gauss;
    }
    const double direct = sum * h / 3.0;
    double p = 0.0;
    tof_jorgensen(dt, alpha, beta, sigma2, p);
    EXPECT_NEAR(p, direct, 3e-7 * direct);
  }
}

TEST_F(TofProfiles, BackToBackSymmetryWithEqualRates) {
  for (bool lorentz : {false, true}) {
    with_lorentzian = lorentz;
    for (double dt : {0.5, 3.0, 17.0}) {
      double p1 = 0.0;
      double p2 = 0.0;
      tof_jorgensen_vondreele(dt, 0.3, 0.3, 4.0, 0.4, p1);
      tof_jorgensen_vondreele(-dt, 0.3, 0.3, 4.0, 0.4, p2);
      EXPECT_EQ(p1, p2);
      tof_jorgensen(dt, 0.3, 0.3, 2.0, p1);
      tof_jorgensen(-dt, 0.3, 0.3, 2.0, p2);
      EXPECT_EQ(p1, p2);
      tof_jorgensen(dt, 0.3, 0.1, 2.0, p1);
      tof_jorgensen(-dt, 0.3, 0.1, 2.0, p2);
      EXPECT_GT(std::abs(p1 - p2), 1e-3 * p1);
    }
  }
}

TEST_F(TofProfiles, BackToBackBelowTheGaussianFloor) {
  // At dt = -100 the Gaussian convolution is about 1e-44: no Gaussian derivative work.
  double p = 0.0;
  std::array<double, 5> d5{};
  d5.fill(1.0);
  tof_jorgensen(-100.0, 1.0, 0.1, 1.0, p, &d5);
  EXPECT_GT(p, 0.0);
  EXPECT_LE(p, 1e-30);
  for (double v : d5) EXPECT_EQ(v, 0.0);

  // With the Lorentzian part only its terms remain, and dP/deta = L - G.
  with_lorentzian = true;
  const double eta = 0.4;
  const double fwhm = std::sqrt(1.0 / fwhm2_to_var);
  std::array<double, 6> d6{};
  tof_jorgensen_vondreele(-100.0, 1.0, 0.1, fwhm, eta, p, &d6);
  EXPECT_NEAR(d6[5], p / eta, 1e-12 * p);
  double q = 0.0;
  tof_jorgensen_vondreele(-100.0, 1.0, 0.1, fwhm, 1.0, q);
  std::array<double, 6> d1{};
  tof_jorgensen_vondreele(-100.0, 1.0, 0.1, fwhm, 1.0, q, &d1);
  for (int k : {0, 1, 2, 4}) {
    const auto i = static_cast<std::size_t>(k);
    EXPECT_NEAR(d6[i], eta * d1[i], 1e-12 * std::abs(d1[i])) << "slot " << k + 1;
  }
}

TEST_F(TofProfiles, BackToBackWithoutLorentzianIgnoresEta) {
  with_lorentzian = false;
  double p1 = 0.0;
  double p2 = 0.0;
  std::array<double, 6> d1{};
  std::array<double, 6> d2{};
  tof_jorgensen_vondreele(1.5, 0.5, 0.05, 3.0, 0.0, p1, &d1);
  tof_jorgensen_vondreele(1.5, 0.5, 0.05, 3.0, 0.9, p2, &d2);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(d2[5], 0.0);
}

// ---- Ikeda-Carpenter ----

struct IcCase {
  double dt, lambda1, alpha, beta, fwhm, eta, kappa, lambda2;
};

double ic_value(const IcCase& c, bool lorentz) {
  with_lorentzian = lorentz;
  double p = 0.0;
  tof_ikeda_carpenter(c.dt, c.lambda1, c.alpha, c.beta, c.fwhm, c.eta, c.kappa, c.lambda2, p);
  return p;
}

TEST_F(TofProfiles, IkedaCarpenterDerivativesMatchFiniteDifferences) {
  // kappa 20 with lambda 2 gives R = 0.36; kappa 50 with lambda 1.5 gives R = 0.48.
  const IcCase cases[] = {
      {0.0, 1.0, 0.5, 0.05, 3.0, 0.4, 20.0, 2.0},
      {5.0, 1.0, 0.5, 0.05, 3.0, 0.4, 20.0, 2.0},
      {30.0, 1.0, 0.5, 0.05, 3.0, 0.4, 20.0, 2.0},
      {-5.0, 1.0, 0.5, 0.05, 3.0, 0.4, 20.0, 2.0},
      {300.0, 1.0, 0.5, 0.05, 3.0, 0.4, 20.0, 2.0},   // storage tail
      {0.0, 1.0, 1.0, 0.1, 200.0, 0.3, 50.0, 1.5},    // alpha sigma = 85: asymptotic erfc
      {-300.0, 1.0, 1.0, 0.1, 200.0, 0.3, 50.0, 1.5},
      {-80.0, 1.0, 0.5, 0.05, 3.0, 0.4, 20.0, 2.0},   // Gaussian far below its floor
      {-3000.0, 1.0, 1.0, 0.1, 20.0, 0.3, 50.0, 1.5},
      {2.0, 1.0, 0.8, 0.03, 1.0, 0.5, 0.01, 1.0},     // R = 0
  };
  for (bool lorentz : {false, true}) {
    with_lorentzian = lorentz;
    for (const IcCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "dt " << c.dt << " H " << c.fwhm << " lorentz " << lorentz);
      double p = 0.0;
      std::array<double, 7> d{};
      tof_ikeda_carpenter(c.dt, c.lambda1, c.alpha, c.beta, c.fwhm, c.eta, c.kappa, c.lambda2, p, &d);
      if (!(p > 0.0)) continue;  // Gaussian-only tail beyond underflow
      // Central difference in one argument, with a step of 1e-4 of its scale.
      auto vary = [&](double IcCase::*field, double scale, double analytic, int slot) {
        const double fd = central(
            [&](double v) {
              IcCase e = c;
              e.*field = v;
              return ic_value(e, with_lorentzian);
            },
            c.*field, 1e-4 * scale);
        expect_slope(analytic, fd, p, scale, slot);
      };
      vary(&IcCase::alpha, c.alpha, d[0], 1);
      vary(&IcCase::beta, c.beta, d[1], 2);
      vary(&IcCase::dt, std::min(c.fwhm, 1.0 / c.alpha), d[2], 3);
      vary(&IcCase::fwhm, c.fwhm, d[4], 5);
      vary(&IcCase::eta, 10.0, d[5], 6);
      vary(&IcCase::kappa, c.kappa, d[6], 7);
      // sigma^2 with the FWHM following it.
      const double s2 = fwhm2_to_var * c.fwhm * c.fwhm;
      const double fd_s2 = central(
          [&](double v) {
            IcCase e = c;
            e.fwhm = std::sqrt(v / fwhm2_to_var);
            return ic_value(e, with_lorentzian);
          },
          s2, 1e-4 * s2);
      expect_slope(d[3], fd_s2, p, s2, 4);
    }
  }
}

TEST_F(TofProfiles, IkedaCarpenterAreaIsOne) {
  struct Case {
    double alpha, beta, fwhm, kappa, lambda;
  };
  // R = 0, 0.36, 0.96 and 0.999; the last two with wide Gaussians (alpha sigma 42 and 60).
  const Case cases[] = {{0.5, 0.05, 3.0, 0.01, 1.0},
                        {0.5, 0.05, 3.0, 20.0, 2.0},
                        {1.0, 0.1, 100.0, 100.0, 4.3},
                        {1.0, 0.08, 141.0, 1.0e5, 1.0}};
  for (bool lorentz : {false, true}) {
    with_lorentzian = lorentz;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.alpha << " " << c.fwhm << " " << c.kappa << " " << lorentz);
      const double area = integral_over_line(
          [&](double t) {
            double q = 0.0;
            tof_ikeda_carpenter(t, c.lambda, c.alpha, c.beta, c.fwhm, 0.5, c.kappa, 1.0, q);
            return q;
          },
          c.fwhm + 1.0 / c.beta);
      EXPECT_NEAR(area, 1.0, 2e-5);
    }
  }
}

TEST_F(TofProfiles, IkedaCarpenterMatchesDirectConvolution) {
  // The moderator pulse (1 - R) t^2 exp(-alpha t) + R (2 beta/d^3) (exp(-beta t) - exp(-alpha t)
  // (1 + d t + (d t)^2/2)), d = alpha - beta, whose storage bracket is t^2 exp(-alpha t) - F''(alpha)
  // + 2 beta exp(-beta t)/d^3 with F(a) = a exp(-a t)/(a - beta), and with t^2 exp(-a t) and F''
  // taken as second differences D2 over the rates (1 -+ k) alpha, k = 0.05:
  //   D2[exp(-a t)] + R (2 (k alpha)^2 beta exp(-beta t)/((a- - beta)(alpha - beta)(a+ - beta))
  //                      - D2[F]),
  // normalised to unit area, convolved by Simpson's rule with the Gaussian and the Lorentzian of
  // FWHM H and mixed with eta. Where the second differences keep 1/400 of their terms, a value
  // formed from an erfc or E1 of 1e-7 error is off by some 1e-5.
  const double alpha = 0.5, beta = 0.05, fwhm = 3.0, eta = 0.4, kappa = 20.0, lambda = 2.0;
  const double k = 0.05;
  const double r = std::exp(-81.799 / (kappa * lambda * lambda));
  const double am = (1.0 - k) * alpha, ap = (1.0 + k) * alpha;
  // The pulse as a sum of exponentials coef exp(-rate t).
  std::vector<std::pair<double, double>> terms = {
      {1.0, am}, {-2.0, alpha}, {1.0, ap},
      {-r * am / (am - beta), am}, {2.0 * r * alpha / (alpha - beta), alpha}, {-r * ap / (ap - beta), ap},
      {2.0 * r * k * k * alpha * alpha * beta / ((am - beta) * (alpha - beta) * (ap - beta)), beta}};
  double area = 0.0;
  for (const auto& [c, a] : terms) area += c / a;
  auto pulse = [&](double t) {
    double f = 0.0;
    for (const auto& [c, a] : terms) f += c * std::exp(-a * t);
    return f / area;
  };
  const double sigma2 = fwhm2_to_var * fwhm * fwhm;
  const double pi = std::numbers::pi;
  auto simpson = [](const std::function<double(double)>& f, double lo, double hi, int m) {
    const double h = (hi - lo) / m;
    double sum = f(lo) + f(hi);
    for (int i = 1; i < m; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(lo + i * h);
    return sum * h / 3.0;
  };
  for (double dt : {-6.0, -1.0, 0.0, 2.0, 6.0, 20.0, 60.0}) {
    SCOPED_TRACE(dt);
    const double gauss = simpson(
        [&](double t) {
          return pulse(t) * std::exp(-(dt - t) * (dt - t) / (2.0 * sigma2)) / std::sqrt(2.0 * pi * sigma2);
        },
        std::max(0.0, dt - 14.0 * std::sqrt(sigma2)), std::max(1.0, dt + 14.0 * std::sqrt(sigma2)), 40000);
    // The Lorentzian over the pulse's whole range, in pieces dense around dt.
    auto lorentz_at = [&](double t) {
      const double g = fwhm / 2.0;
      return pulse(t) * g / (pi * ((dt - t) * (dt - t) + g * g));
    };
    const double near_lo = std::max(0.0, dt - 60.0 * fwhm), near_hi = std::max(1.0, dt + 60.0 * fwhm);
    double lorentz = simpson(lorentz_at, near_lo, near_hi, 200000) + simpson(lorentz_at, near_hi, 1200.0, 200000);
    if (near_lo > 0.0) lorentz += simpson(lorentz_at, 0.0, near_lo, 200000);
    with_lorentzian = false;
    double p = 0.0;
    tof_ikeda_carpenter(dt, lambda, alpha, beta, fwhm, eta, kappa, 1.0, p);
    EXPECT_NEAR(p, gauss, 1e-5 * gauss);
    with_lorentzian = true;
    tof_ikeda_carpenter(dt, lambda, alpha, beta, fwhm, eta, kappa, 1.0, p);
    const double voigt = (1.0 - eta) * gauss + eta * lorentz;
    EXPECT_NEAR(p, voigt, 1e-5 * voigt);
  }
}

TEST_F(TofProfiles, IkedaCarpenterWithoutStorageIgnoresBeta) {
  // kappa lambda^2 small makes R = 0: the storage term and beta drop out.
  for (bool lorentz : {false, true}) {
    with_lorentzian = lorentz;
    double p1 = 0.0;
    double p2 = 0.0;
    std::array<double, 7> d{};
    tof_ikeda_carpenter(4.0, 1.0, 0.6, 0.02, 2.0, 0.3, 0.01, 1.0, p1, &d);
    tof_ikeda_carpenter(4.0, 1.0, 0.6, 0.07, 2.0, 0.3, 0.01, 1.0, p2);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(d[1], 0.0);
    EXPECT_EQ(d[6], 0.0);
  }
}

TEST_F(TofProfiles, IkedaCarpenterNarrowLimitIsTheModeratorPulse) {
  // With a narrow Gaussian the shape is the moderator function itself,
  // (alpha/2) [(1 - R) alpha^2 t^2 exp(-alpha t)
  //   + 2 R alpha^2 beta/(alpha - beta)^3 (exp(-beta t) - exp(-alpha t)(1 + d t + (d t)^2/2))],
  // d = alpha - beta, up to the second-difference form of t^2 exp(-alpha t) (k = 0.05).
  const double alpha = 0.5;
  const double beta = 0.05;
  const double kappa = 20.0;
  const double lambda = 2.0;
  const double r = std::exp(-81.799 / (kappa * lambda * lambda));
  const double dab = alpha - beta;
  for (double t : {1.0, 4.0, 10.0, 30.0, 80.0}) {
    SCOPED_TRACE(t);
    const double slow = (1.0 - r) * alpha * alpha * t * t * std::exp(-alpha * t);
    const double store = 2.0 * r * alpha * alpha * beta / (dab * dab * dab) *
                         (std::exp(-beta * t) -
                          std::exp(-alpha * t) * (1.0 + dab * t + 0.5 * dab * dab * t * t));
    const double pulse = 0.5 * alpha * (slow + store);
    double p = 0.0;
    tof_ikeda_carpenter(t, lambda, alpha, beta, 0.01, 0.0, kappa, 1.0, p);
    EXPECT_NEAR(p, pulse, 0.01 * pulse);
  }
}

TEST_F(TofProfiles, IkedaCarpenterWithoutLorentzianIgnoresEta) {
  double p1 = 0.0;
  double p2 = 0.0;
  std::array<double, 7> d1{};
  std::array<double, 7> d2{};
  tof_ikeda_carpenter(3.0, 1.0, 0.5, 0.05, 3.0, 0.0, 20.0, 2.0, p1, &d1);
  tof_ikeda_carpenter(3.0, 1.0, 0.5, 0.05, 3.0, 0.8, 20.0, 2.0, p2, &d2);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(d2[5], 0.0);
}

TEST_F(TofProfiles, ShapesStayFiniteInFarTails) {
  std::vector<double> dts;
  for (double m = 1.0; m <= 1.0e8; m *= 10.0) {
    dts.push_back(m);
    dts.push_back(-m);
  }
  for (bool lorentz : {false, true}) {
    with_lorentzian = lorentz;
    for (double dt : dts) {
      for (double fwhm : {0.5, 20.0, 300.0}) {
        SCOPED_TRACE(testing::Message() << dt << " " << fwhm << " " << lorentz);
        double p = 0.0;
        std::array<double, 5> d5{};
        tof_jorgensen(dt, 0.8, 0.04, fwhm2_to_var * fwhm * fwhm, p, &d5);
        EXPECT_TRUE(std::isfinite(p) && p >= 0.0);
        for (double v : d5) EXPECT_TRUE(std::isfinite(v));
        std::array<double, 6> d6{};
        tof_jorgensen_vondreele(dt, 0.8, 0.04, fwhm, 0.5, p, &d6);
        EXPECT_TRUE(std::isfinite(p) && p > -1e-15);
        for (double v : d6) EXPECT_TRUE(std::isfinite(v));
        std::array<double, 7> d7{};
        tof_ikeda_carpenter(dt, 1.0, 0.8, 0.04, fwhm, 0.5, 30.0, 1.8, p, &d7);
        EXPECT_TRUE(std::isfinite(p) && p > -1e-12);
        for (double v : d7) EXPECT_TRUE(std::isfinite(v));
      }
    }
  }
}

}  // namespace

namespace {

// Reflections of one pattern alternate between shapes with and without the Lorentzian part:
// the module's switch, set before each call, decides each call alone, so alternating calls give
// what runs of one setting each give; a call that does not set it follows the last setting.
TEST(TofLorentzianSwitch, AlternatingCallsMatchSeparateRuns) {
  struct Point {
    double dt, fwhm, eta;
  };
  const std::vector<Point> points = {{-4.0, 3.0, 0.6}, {0.5, 2.0, 0.3}, {12.0, 5.0, 0.9}};
  struct Values {
    double vd = 0.0, ic = 0.0;
    std::array<double, 6> dvd{};
    std::array<double, 7> dic{};
  };
  auto kept = [](const Point& q) {
    Values v;
    tof_jorgensen_vondreele(q.dt, 0.5, 0.05, q.fwhm, q.eta, v.vd, &v.dvd);
    tof_ikeda_carpenter(q.dt, 1.2, 0.5, 0.05, q.fwhm, q.eta, 20.0, 1.5, v.ic, &v.dic);
    return v;
  };
  auto at = [&](const Point& q, bool lorentz) {
    with_lorentzian = lorentz;
    return kept(q);
  };
  std::vector<Values> off, on;
  for (const Point& q : points) off.push_back(at(q, false));
  for (const Point& q : points) on.push_back(at(q, true));
  for (std::size_t k = 0; k < points.size(); ++k) {
    SCOPED_TRACE(k);
    for (bool lorentz : {true, false}) {
      const Values v = at(points[k], lorentz);
      const Values& ref = lorentz ? on[k] : off[k];
      EXPECT_EQ(v.vd, ref.vd);
      EXPECT_EQ(v.dvd, ref.dvd);
      EXPECT_EQ(v.ic, ref.ic);
      EXPECT_EQ(v.dic, ref.dic);
    }
    // The switch matters at these points: the Lorentzian part changes the value.
    EXPECT_NE(on[k].vd, off[k].vd);
    EXPECT_NE(on[k].ic, off[k].ic);
    // The last setting (off) stays for a call that does not set it.
    EXPECT_EQ(kept(points[k]).vd, off[k].vd);
  }
  with_lorentzian = false;
}

}  // namespace
