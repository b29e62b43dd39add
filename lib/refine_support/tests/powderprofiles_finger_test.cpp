// Tests of KSX_PowderProfiles_Finger: the quadrature tables, the pseudo-Voigt pieces, the
// closed-form integrals of the weight function and the peak with axial-divergence asymmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "refine_support/ksx_powderprofiles_finger.h"

using namespace KSX_PowderProfiles_Finger;

namespace {

constexpr double deg = std::numbers::pi / 180.0;

class PowderProfilesFinger : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tables_ready) init_prof_val();
  }
};

struct Profile {
  double p = 0.0;
  double dt0 = 0.0;  // d/d 2theta0
  double dg = 0.0;   // d/d gamma
  double de = 0.0;   // d/d eta
  double d1 = 0.0;   // d/d asym1
  double d2 = 0.0;   // d/d asym2
};

Profile profile(double eta, double gamma, double a1, double a2, double tt, double tt0,
                bool asym = true, bool hps = false) {
  Profile r;
  prof_val(eta, gamma, a1, a2, tt, tt0, r.dt0, r.dg, r.de, r.d1, r.d2, r.p, asym, hps);
  return r;
}

// Simpson's rule with n (even) intervals.
double simpson(const std::function<double(double)>& f, double a, double b, int n) {
  const double h = (b - a) / n;
  double s = f(a) + f(b);
  for (int i = 1; i < n; ++i) s += (i % 2 == 1 ? 4.0 : 2.0) * f(a + i * h);
  return s * h / 3.0;
}

// Lowest angle reached by the cone (degrees) for the ratio sum A = S_L + D_L.
double lowest_angle(double tt0, double a) {
  return std::acos(std::sqrt(1.0 + a * a) * std::cos(tt0 * deg)) / deg;
}

TEST_F(PowderProfilesFinger, QuadratureTables) {
  EXPECT_TRUE(tables_ready);
  for (std::size_t i = 0; i + 1 < gl_orders.size(); ++i)
    EXPECT_EQ(gl_offsets[i + 1], gl_offsets[i] + gl_orders[i] / 2);
  EXPECT_EQ(gl_offsets[13] + gl_orders[13] / 2, 1883);

  const std::array<double, 3> x6 = {0.2386192, 0.6612094, 0.9324695};
  const std::array<double, 3> w6 = {0.4679139, 0.3607616, 0.1713245};
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(gl_abscissae[j], x6[j], 1e-7);
    EXPECT_NEAR(gl_weights[j], w6[j], 1e-7);
  }
  // Each block integrates even powers up to x^(2N-2) exactly over [0, 1] (half the rule).
  for (std::size_t i = 0; i < gl_orders.size(); ++i) {
    const int n = gl_orders[i];
    const auto off = static_cast<std::size_t>(gl_offsets[i]);
    SCOPED_TRACE(n);
    for (int j = 0; j < n / 2; ++j) {
      const double x = gl_abscissae[off + static_cast<std::size_t>(j)];
      ASSERT_GT(x, j == 0 ? 0.0 : gl_abscissae[off + static_cast<std::size_t>(j) - 1]);
      ASSERT_LT(x, 1.0);
      ASSERT_GT(gl_weights[off + static_cast<std::size_t>(j)], 0.0);
    }
    for (int power : {0, 2, n, 2 * n - 2}) {
      double s = 0.0;
      for (int j = 0; j < n / 2; ++j)
        s += gl_weights[off + static_cast<std::size_t>(j)] *
             std::pow(gl_abscissae[off + static_cast<std::size_t>(j)], power);
      EXPECT_NEAR(s, 1.0 / (power + 1), 1e-13) << "x^" << power;
    }
  }
}

TEST_F(PowderProfilesFinger, PseudoVoigtPieces) {
  const double x0 = 30.0;
  const double gamma = 0.2;
  double g0 = 0.0, l0 = 0.0, gh = 0.0, lh = 0.0, a = 0.0, b = 0.0;
  gaussian(x0, x0, gamma, a, b, g0);
  gaussian(x0 + gamma / 2, x0, gamma, a, b, gh);
  lorentzian(x0, x0, gamma, a, b, l0);
  lorentzian(x0 - gamma / 2, x0, gamma, a, b, lh);
  EXPECT_NEAR(gh, g0 / 2, 1e-12 * g0);  // gamma is the full width at half maximum
  EXPECT_NEAR(lh, l0 / 2, 1e-12 * l0);

  // Unit area (the Lorentzian with its analytic tails beyond +-50 gamma).
  auto g_at = [&](double x) {
    double p = 0.0, d1 = 0.0, d2 = 0.0;
    gaussian(x, x0, gamma, d1, d2, p);
    return p;
  };
  auto l_at = [&](double x) {
    double p = 0.0, d1 = 0.0, d2 = 0.0;
    lorentzian(x, x0, gamma, d1, d2, p);
    return p;
  };
  EXPECT_NEAR(simpson(g_at, x0 - 2.0, x0 + 2.0, 4000), 1.0, 1e-10);
  const double tails = 1.0 - 2.0 / std::numbers::pi * std::atan(100.0);
  EXPECT_NEAR(simpson(l_at, x0 - 10.0, x0 + 10.0, 20000) + tails, 1.0, 1e-9);

  // Derivatives with respect to x0, gamma and eta.
  const double eta = 0.35;
  for (double x : {x0 - 0.5, x0 - 0.1, x0 - 0.02, x0, x0 + 0.07, x0 + 0.3, x0 + 1.1}) {
    SCOPED_TRACE(x - x0);
    double p = 0.0, dt = 0.0, dg = 0.0, de = 0.0;
    psvoigtian(x, x0, eta, gamma, dt, dg, de, p);
    auto pv = [&](double xx0, double gg, double ee) {
      double q = 0.0, u = 0.0, v = 0.0, w = 0.0;
      psvoigtian(x, xx0, ee, gg, u, v, w, q);
      return q;
    };
    const double h = 1e-6;
    EXPECT_NEAR(dt, (pv(x0 + h, gamma, eta) - pv(x0 - h, gamma, eta)) / (2 * h), 1e-5);
    EXPECT_NEAR(dg, (pv(x0, gamma + h, eta) - pv(x0, gamma - h, eta)) / (2 * h), 1e-5);
    EXPECT_NEAR(de, (pv(x0, gamma, eta + h) - pv(x0, gamma, eta - h)) / (2 * h), 1e-7);
    double g = 0.0, l = 0.0;
    gaussian(x, x0, gamma, a, b, g);
    lorentzian(x, x0, gamma, a, b, l);
    EXPECT_NEAR(p, (1 - eta) * g + eta * l, 1e-15);
    EXPECT_NEAR(de, l - g, 1e-15);
  }

  // Beyond 6 FWHM the Gaussian and its derivatives are 0; the Lorentzian goes on.
  double g = 1.0, dgt = 1.0, dgg = 1.0;
  gaussian(x0 + 6.01 * gamma, x0, gamma, dgt, dgg, g);
  EXPECT_EQ(g, 0.0);
  EXPECT_EQ(dgt, 0.0);
  EXPECT_EQ(dgg, 0.0);
  gaussian(x0 + 5.99 * gamma, x0, gamma, dgt, dgg, g);
  EXPECT_GT(g, 0.0);
  double l = 0.0;
  lorentzian(x0 + 6.01 * gamma, x0, gamma, a, b, l);
  EXPECT_GT(l, 0.0);
}

TEST_F(PowderProfilesFinger, ClosedFormIntegralsOfTheWeight) {
  // dfunc_int is a primitive of |cos 2theta0| / (cos 2phi sqrt(cos^2 2phi - cos^2 2theta0)),
  // extra_int half a primitive of 1 / cos 2phi (angles in radians).
  for (double tt0 : {10.0, 20.0, 45.0, 70.0}) {
    SCOPED_TRACE(tt0);
    const double t0 = tt0 * deg;
    const double c0 = std::cos(t0);
    const double lo = lowest_angle(tt0, 0.05) * deg;
    const double hi = lowest_angle(tt0, 0.01) * deg;
    const double weight = simpson(
        [&](double p) { return std::abs(c0) / (std::cos(p) * std::sqrt(std::cos(p) * std::cos(p) - c0 * c0)); },
        lo, hi, 20000);
    EXPECT_NEAR(dfunc_int(hi, t0) - dfunc_int(lo, t0), weight, 1e-9 * weight);
    const double secant = simpson([](double p) { return 1.0 / std::cos(p); }, lo, hi, 200);
    EXPECT_NEAR(extra_int(hi) - extra_int(lo), secant / 2, 1e-12);
    // At the peak position (within 1e-5 rad) dfunc_int is pi/2.
    EXPECT_EQ(dfunc_int(t0, t0), 1.5707963267948966);
    EXPECT_EQ(dfunc_int(t0 - 0.9e-5, t0), 1.5707963267948966);
    EXPECT_LT(std::abs(dfunc_int(t0 - 1e-4, t0) - std::numbers::pi / 2), 0.1);
  }
}

TEST_F(PowderProfilesFinger, WithoutAsymmetryItIsThePseudoVoigt) {
  for (double tt : {19.0, 19.9, 20.0, 20.05, 21.0}) {
    const Profile r = profile(0.4, 0.15, 0.03, 0.05, tt, 20.0, false);
    double p = 0.0, dt = 0.0, dg = 0.0, de = 0.0;
    psvoigtian(tt, 20.0, 0.4, 0.15, dt, dg, de, p);
    EXPECT_EQ(r.p, p);
    EXPECT_EQ(r.dt0, dt);
    EXPECT_EQ(r.dg, dg);
    EXPECT_EQ(r.de, de);
    EXPECT_EQ(r.d1, 0.0);
    EXPECT_EQ(r.d2, 0.0);
  }
}

TEST_F(PowderProfilesFinger, AsymmetricPeakHasUnitArea) {
  struct Case {
    double tt0, sl, dl, eta;
  };
  const Case cases[] = {{5.0, 0.01, 0.02, 0.0},  {20.0, 0.02, 0.02, 0.0}, {20.0, 0.01, 0.04, 0.5},
                        {45.0, 0.03, 0.01, 0.0}, {89.0, 0.02, 0.03, 0.0}, {150.0, 0.02, 0.03, 0.3}};
  const double gamma = 0.1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tt0 << " " << c.sl << " " << c.dl);
    const double lowest = lowest_angle(c.tt0, c.sl + c.dl);
    const double lo = std::min(lowest, c.tt0) - 5.0;
    const double hi = std::max(lowest, c.tt0) + 5.0;
    const double area = simpson(
        [&](double tt) { return profile(c.eta, gamma, c.sl, c.dl, tt, c.tt0).p; }, lo, hi, 10000);
    // The Lorentzian tails beyond 5 degrees on either side.
    const double tails = c.eta * (1.0 - 2.0 / std::numbers::pi * std::atan(2.0 * 5.0 / gamma));
    EXPECT_NEAR(area + tails, 1.0, 2e-4);
  }
}

TEST_F(PowderProfilesFinger, AsymmetricDerivativesMatchFiniteDifferences) {
  // The ratio slopes agree with the differences to the accuracy of the quadrature of the
  // weight: a few per mille of their largest value with 40 points and more, some per cent
  // with the 6 to 20 points of the narrow ranges near 90 degrees (tol, a fraction of it).
  struct Case {
    double tt0, a1, a2;
    bool hps;
    double tol;
  };
  const Case cases[] = {
      {5.0, 0.005, 0.01, false, 0.02},      {10.0, 0.01, 0.03, false, 0.02},
      {20.0, 0.03, 0.01, false, 0.02},
      {20.0, 0.02, 0.02, false, 0.02},      // S_L = D_L
      {20.0, 0.02, 0.020005, false, 0.02},  // within 1e-5: inflection at the peak
      {20.0, 0.04, 0.01, true, 0.02},       // S_L = 0.015, D_L = 0.025
      {45.0, 0.02, 0.04, false, 0.02},      {60.0, 0.01, 0.03, false, 0.02},
      {85.0, 0.02, 0.03, false, 0.08},      {100.0, 0.02, 0.03, false, 0.05},
      {150.0, 0.03, 0.02, false, 0.02},
  };
  const double eta = 0.3;
  const double gamma = 0.1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tt0 << " " << c.a1 << " " << c.a2 << " " << c.hps);
    const double a = c.hps ? c.a1 : c.a1 + c.a2;
    const double lowest = lowest_angle(c.tt0, a);
    // Points from below the lowest angle, through the cut-off and the peak, into the far side.
    std::vector<double> points;
    for (double f : {-0.5, 0.0, 0.3, 0.6, 0.9, 1.0}) points.push_back(lowest + f * (c.tt0 - lowest));
    for (double off : {-3.0, -1.0, -0.3, 0.2, 0.5, 2.0, 6.0}) points.push_back(c.tt0 + off * gamma * (c.tt0 > 90 ? -1 : 1));
    std::vector<Profile> got;
    Profile scale;
    for (double tt : points) {
      got.push_back(profile(eta, gamma, c.a1, c.a2, tt, c.tt0, true, c.hps));
      scale.dt0 = std::max(scale.dt0, std::abs(got.back().dt0));
      scale.dg = std::max(scale.dg, std::abs(got.back().dg));
      scale.d1 = std::max(scale.d1, std::abs(got.back().d1));
      scale.d2 = std::max(scale.d2, std::abs(got.back().d2));
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double tt = points[i];
      const Profile& r = got[i];
      SCOPED_TRACE(tt);
      auto p_at = [&](double e, double g, double a1, double a2, double x, double x0) {
        return profile(e, g, a1, a2, x, x0, true, c.hps).p;
      };
      const double h = 1e-5;
      // The peak-position slope is the slope of the shifted profile: -dP/d2theta.
      const double shift = -(p_at(eta, gamma, c.a1, c.a2, tt + h, c.tt0) -
                             p_at(eta, gamma, c.a1, c.a2, tt - h, c.tt0)) / (2 * h);
      EXPECT_NEAR(r.dt0, shift, 1e-5 * scale.dt0);
      // It leaves out the slow change of the asymmetry with the peak position.
      const double moved = (p_at(eta, gamma, c.a1, c.a2, tt, c.tt0 + h) -
                            p_at(eta, gamma, c.a1, c.a2, tt, c.tt0 - h)) / (2 * h);
      EXPECT_NEAR(r.dt0, moved, 0.02 * scale.dt0);
      EXPECT_NEAR(r.dg, (p_at(eta, gamma + h, c.a1, c.a2, tt, c.tt0) -
                         p_at(eta, gamma - h, c.a1, c.a2, tt, c.tt0)) / (2 * h),
                  1e-5 * scale.dg);
      EXPECT_NEAR(r.de, (p_at(eta + h, gamma, c.a1, c.a2, tt, c.tt0) -
                         p_at(eta - h, gamma, c.a1, c.a2, tt, c.tt0)) / (2 * h),
                  1e-9 + 1e-9 * std::abs(r.de));
      // Steps of the ratios above the 1e-6 of the geometry key.
      const double ha = 1e-5;
      EXPECT_NEAR(r.d1, (p_at(eta, gamma, c.a1 + ha, c.a2, tt, c.tt0) -
                         p_at(eta, gamma, c.a1 - ha, c.a2, tt, c.tt0)) / (2 * ha),
                  c.tol * scale.d1);
      EXPECT_NEAR(r.d2, (p_at(eta, gamma, c.a1, c.a2 + ha, tt, c.tt0) -
                         p_at(eta, gamma, c.a1, c.a2 - ha, tt, c.tt0)) / (2 * ha),
                  c.tol * scale.d2);
    }
  }
}

TEST_F(PowderProfilesFinger, GeometryIsKeyedByPositionAndRatiosOnly) {
  // asym1 = 0.04, asym2 = 0.02 read as S_L + D_L and D_L - S_L (S_L 0.01, D_L 0.03), or as
  // S_L and D_L themselves.
  const double hps_value = profile(0.3, 0.1, 0.04, 0.02, 19.95, 20.0, true, true).p;
  profile(0.3, 0.1, 0.04, 0.02, 30.0, 30.0, true, false);  // another peak
  const double plain = profile(0.3, 0.1, 0.04, 0.02, 19.95, 20.0, true, false).p;
  EXPECT_GT(std::abs(hps_value - plain), 1e-3 * plain);
  // Same key, the switch flipped: the saved S_L and D_L of the call before are used.
  EXPECT_EQ(profile(0.3, 0.1, 0.04, 0.02, 19.95, 20.0, true, true).p, plain);
  // A change of a key by less than 1e-6 keeps the saved geometry as well.
  EXPECT_EQ(profile(0.3, 0.1, 0.04 + 5e-7, 0.02, 19.95, 20.0, true, true).p, plain);
}

TEST_F(PowderProfilesFinger, EqualRatiosJoinTheGeneralCase) {
  // Within 1e-5 of S_L = D_L the inflection angle is the peak position; the profile and its
  // slopes run on continuously on both sides.
  const Profile eq = profile(0.3, 0.1, 0.02, 0.02, 19.9, 20.0);
  for (double b : {-2e-5, 2e-5}) {
    const Profile r = profile(0.3, 0.1, 0.02, 0.02 + b, 19.9, 20.0);
    EXPECT_NEAR(r.p, eq.p, 1e-3 * eq.p);
    EXPECT_NEAR(r.d1, eq.d1, 0.01 * std::abs(eq.d1));
    EXPECT_NEAR(r.d2, eq.d2, 0.01 * std::abs(eq.d2));
  }
}

TEST_F(PowderProfilesFinger, GaussianCutOffInTheAsymmetricPeak) {
  // Far above the peak (beyond 6 FWHM of every angle of the cone) only the Lorentzian counts.
  const Profile g = profile(0.0, 0.05, 0.02, 0.03, 21.0, 20.0);
  EXPECT_EQ(g.p, 0.0);
  EXPECT_EQ(g.dt0, 0.0);
  EXPECT_EQ(g.dg, 0.0);
  EXPECT_EQ(g.d1, 0.0);
  EXPECT_EQ(g.d2, 0.0);
  const Profile l = profile(0.2, 0.05, 0.02, 0.03, 21.0, 20.0);
  EXPECT_GT(l.p, 0.0);
  EXPECT_GT(l.de, 0.0);
}

TEST_F(PowderProfilesFinger, FiniteForAllAnglesAndRatios) {
  // Including 90 degrees, where the lowest angle is the peak, and zero ratios.
  for (double tt0 = 1.0; tt0 < 180.0; tt0 += 1.0) {
    for (double sl : {0.0, 0.01, 0.05}) {
      for (double dl : {0.0, 0.01, 0.05}) {
        for (double off : {-1.0, -0.05, 0.0, 0.05, 1.0}) {
          const Profile r = profile(0.3, 0.1, sl, dl, tt0 + off, tt0);
          ASSERT_TRUE(std::isfinite(r.p) && std::isfinite(r.dt0) && std::isfinite(r.dg) &&
                      std::isfinite(r.de) && std::isfinite(r.d1) && std::isfinite(r.d2))
              << tt0 << " " << sl << " " << dl << " " << off;
          ASSERT_GE(r.p, 0.0);
        }
      }
    }
  }
}

}  // namespace
