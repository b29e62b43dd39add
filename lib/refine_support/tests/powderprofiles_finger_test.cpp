// Tests of KSX_PowderProfiles_Finger: the quadrature tables, the pseudo-Voigt pieces, the
// closed-form integrals of the weight function and the peak with axial-divergence asymmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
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

Profile profile(double eta, double gamma, double a1, double a2, double tt, double tt0, bool asym = true,
                bool hps = false) {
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

// Lowest angle reached by the cone (degrees) for the ratio sum A = S_L + D_L; 0 or 180 where
// the cone reaches that far.
double lowest_angle(double tt0, double a) {
  const double t = std::sqrt(1.0 + a * a) * std::cos(tt0 * deg);
  if (std::abs(t) > 1.0) return t > 0.0 ? 0.0 : 180.0;
  return std::acos(t) / deg;
}

// Positive Gauss-Legendre abscissae of order n (even) in increasing order and their weights,
// by Newton's method on the Legendre recurrence: the computation the built-in tables hold.
void newton_rule(int n, double* x, double* w) {
  const int half = n / 2;
  for (int i = 1; i <= half; ++i) {
    double z = std::cos(std::numbers::pi * (i - 0.25) / (n + 0.5));
    double pp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p1 = 1.0, p2 = 0.0;
      for (int j = 1; j <= n; ++j) {
        const double p3 = p2;
        p2 = p1;
        p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
      }
      pp = n * (z * p1 - p2) / (z * z - 1.0);
      const double z1 = z;
      z = z1 - p1 / pp;
      if (std::abs(z - z1) <= 1.0e-15) break;
    }
    x[half - i] = z;
    w[half - i] = 2.0 / ((1.0 - z * z) * pp * pp);
  }
}

// The axial-divergence profile as an integral over the angles delta reached by the cone,
// computed apart from the library: delta = 2theta0 -+ u^2 takes out the root singularity at the
// peak, and Simpson's rule runs on each side of the inflection angle.
double reference_profile(double eta, double gamma, double sl, double dl, double tt, double tt0) {
  const double c0 = std::cos(tt0 * deg);
  const double a = sl + dl;
  const double b = std::abs(sl - dl);
  const double side = tt0 < 90.0 ? 1.0 : -1.0;
  const double low = lowest_angle(tt0, a);
  const double infl = std::acos(std::sqrt(1.0 + b * b) * c0) / deg;
  // Weight at delta = 2theta0 - side u^2, times u; the cone height on the detector from
  // cos^2 delta - cos^2 2theta0 = sin(2theta0 - delta) sin(2theta0 + delta).
  auto weight = [&](double u) {
    const double delta = tt0 - side * u * u;
    const double k = std::abs(std::cos(delta * deg));
    const double h =
        std::sqrt(std::sin(side * u * u * deg) * std::sin((tt0 + delta) * deg)) / std::abs(c0);
    return (h < b ? 2.0 * std::min(sl, dl) : a - h) / (h * k) * u;
  };
  auto pv = [&](double u) {
    double p = 0.0, d1 = 0.0, d2 = 0.0, d3 = 0.0;
    psvoigtian(tt, tt0 - side * u * u, eta, gamma, d1, d2, d3, p);
    return p;
  };
  const double u_infl = std::sqrt(side * (tt0 - infl));
  const double u_low = std::sqrt(side * (tt0 - low));
  double num = 0.0;
  double den = 0.0;
  // d delta = 2 u du; the integrand is finite at u = 0, where it is taken at u = 1e-9.
  for (auto [u0, u1] : {std::pair{1e-9, u_infl}, std::pair{u_infl, u_low}}) {
    num += simpson([&](double u) { return weight(u) * pv(u); }, u0, u1, 20000);
    den += simpson(weight, u0, u1, 20000);
  }
  return num / den;
}

TEST_F(PowderProfilesFinger, PseudoVoigtPieces) {
  const double x0 = 30.0;
  const double gamma = 0.2;
  double g0 = 0.0, l0 = 0.0, gh = 0.0, lh = 0.0, a = 0.0, b = 0.0;
  gaussian(x0, x0, gamma, a, b, g0);
  gaussian(x0 + gamma / 2, x0, gamma, a, b, gh);
  lorentzian(x0, x0, gamma, a, b, l0);
  lorentzian(x0 - gamma / 2, x0, gamma, a, b, lh);
  EXPECT_NEAR(gh, g0 / 2, 1e-7 * g0);  // gamma is the full width at half maximum
  EXPECT_NEAR(lh, l0 / 2, 1e-7 * l0);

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
  EXPECT_NEAR(simpson(g_at, x0 - 2.0, x0 + 2.0, 4000), 1.0, 1e-7);
  const double tails = 1.0 - 2.0 / std::numbers::pi * std::atan(100.0);
  EXPECT_NEAR(simpson(l_at, x0 - 10.0, x0 + 10.0, 20000) + tails, 1.0, 1e-7);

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
    EXPECT_EQ(dfunc_int(t0, t0), 1.5707964);
    EXPECT_EQ(dfunc_int(t0 - 0.9e-5, t0), 1.5707964);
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

TEST_F(PowderProfilesFinger, ExactTablesAreTheNewtonRoots) {
  std::array<double, 1883> x{}, w{};
  for (std::size_t i = 0; i < gl_orders.size(); ++i) {
    const auto off = static_cast<std::size_t>(gl_offsets[i]);
    newton_rule(gl_orders[i], x.data() + off, w.data() + off);
  }
  for (std::size_t j = 0; j < x.size(); ++j) {
    ASSERT_EQ(gl_abscissae_exact[j], x[j]) << "abscissa " << j;
    ASSERT_EQ(gl_weights_exact[j], w[j]) << "weight " << j;
  }
}

TEST_F(PowderProfilesFinger, InitCopiesTheTablesRoundedToSinglePrecision) {
  tables_ready = false;
  gl_abscissae.fill(0.0);
  gl_weights.fill(0.0);
  init_prof_val();
  EXPECT_TRUE(tables_ready);
  for (std::size_t i = 0; i + 1 < gl_orders.size(); ++i)
    EXPECT_EQ(gl_offsets[i + 1], gl_offsets[i] + gl_orders[i] / 2);
  EXPECT_EQ(gl_offsets[13] + gl_orders[13] / 2, 1883);
  for (std::size_t j = 0; j < gl_abscissae.size(); ++j) {
    ASSERT_EQ(gl_abscissae[j], static_cast<double>(static_cast<float>(gl_abscissae_exact[j]))) << j;
    ASSERT_EQ(gl_weights[j], static_cast<double>(static_cast<float>(gl_weights_exact[j]))) << j;
  }
  // The values of N = 6 to their seven digits.
  const std::array<double, 3> x6 = {0.2386192, 0.6612094, 0.9324695};
  const std::array<double, 3> w6 = {0.4679139, 0.3607616, 0.1713245};
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(gl_abscissae[j], x6[j], 5e-8);
    EXPECT_NEAR(gl_weights[j], w6[j], 5e-8);
  }
}

TEST_F(PowderProfilesFinger, AsymmetricPeakFollowsTheIntegralOverTheCone) {
  // The quadrature of the peak against the integral over the cone taken apart: to 2% of the
  // peak value at every point, below and above 90 degrees, with one ratio above the other and
  // with both equal; its area is 1.
  struct Case {
    double tt0, sl, dl;
  };
  const Case cases[] = {{10.0, 0.001, 0.005}, {20.0, 0.05, 0.002}, {45.0, 0.01, 0.03},
                        {80.0, 0.03, 0.02},   {30.0, 0.02, 0.02},  {150.0, 0.02, 0.01}};
  const double eta = 0.4;
  const double gamma = 0.08;
  for (const Case& c : cases) {
    const double low = lowest_angle(c.tt0, c.sl + c.dl);
    const double peak = reference_profile(eta, gamma, c.sl, c.dl, c.tt0, c.tt0);
    for (double tt : {low - 0.1, low + 0.5 * (c.tt0 - low), c.tt0 + 0.25 * (low - c.tt0), c.tt0 - 0.02, c.tt0,
                      c.tt0 + 0.05}) {
      SCOPED_TRACE(testing::Message() << c.tt0 << " " << c.sl << " " << c.dl << " at " << tt);
      EXPECT_NEAR(profile(eta, gamma, c.sl, c.dl, tt, c.tt0).p, reference_profile(eta, gamma, c.sl, c.dl, tt, c.tt0),
                  0.02 * peak);
    }
    SCOPED_TRACE(testing::Message() << c.tt0 << " " << c.sl << " " << c.dl);
    const double lo = std::min(low, c.tt0) - 5.0;
    const double hi = std::max(low, c.tt0) + 5.0;
    const double area = simpson([&](double tt) { return profile(0.0, gamma, c.sl, c.dl, tt, c.tt0).p; }, lo, hi, 20000);
    EXPECT_NEAR(area, 1.0, 2e-3);
  }
}

TEST_F(PowderProfilesFinger, ShapeAndWidthSlopesMatchFiniteDifferences) {
  const double eta = 0.4, gamma = 0.08;
  for (double tt0 : {10.0, 45.0, 150.0}) {
    for (double off : {-0.3, -0.05, 0.0, 0.04, 0.2}) {
      SCOPED_TRACE(testing::Message() << tt0 << " at " << off);
      const double tt = tt0 + off;
      const Profile r = profile(eta, gamma, 0.01, 0.03, tt, tt0);
      const double h = 1e-6;
      const double de = (profile(eta + h, gamma, 0.01, 0.03, tt, tt0).p - profile(eta - h, gamma, 0.01, 0.03, tt, tt0).p) / (2 * h);
      const double dg = (profile(eta, gamma + h, 0.01, 0.03, tt, tt0).p - profile(eta, gamma - h, 0.01, 0.03, tt, tt0).p) / (2 * h);
      EXPECT_NEAR(r.de, de, 1e-6 * std::max(1.0, std::abs(de)));
      EXPECT_NEAR(r.dg, dg, 1e-4 * std::max(1.0, std::abs(dg)));
    }
  }
}

TEST_F(PowderProfilesFinger, RatioSlopesAreThoseOfTheIntegralOverTheCone) {
  // The slopes with respect to S_L and D_L against central differences of the integral over the
  // cone, to 5% of their largest value over the points of a case: also near 60 and 120
  // degrees, where the slopes built on the closed-form normalisation are up to three times off.
  struct Case {
    double tt0, sl, dl;
  };
  const double eta = 0.4, gamma = 0.1, h = 1e-4;
  for (const Case c : {Case{40.0, 0.0328, 0.0285}, Case{60.0, 0.0328, 0.0285}, Case{60.0, 0.01, 0.03},
                       Case{120.0, 0.03, 0.01}}) {
    std::vector<std::pair<Profile, std::pair<double, double>>> got;
    double largest = 0.0;
    for (double off : {-0.05, -0.02, 0.0, 0.03}) {
      const double tt = c.tt0 + (c.tt0 < 90.0 ? off : -off);
      const double ds = (reference_profile(eta, gamma, c.sl + h, c.dl, tt, c.tt0) -
                         reference_profile(eta, gamma, c.sl - h, c.dl, tt, c.tt0)) / (2 * h);
      const double dd = (reference_profile(eta, gamma, c.sl, c.dl + h, tt, c.tt0) -
                         reference_profile(eta, gamma, c.sl, c.dl - h, tt, c.tt0)) / (2 * h);
      got.push_back({profile(eta, gamma, c.sl, c.dl, tt, c.tt0), {ds, dd}});
      largest = std::max({largest, std::abs(ds), std::abs(dd)});
    }
    for (const auto& [r, fd] : got) {
      SCOPED_TRACE(testing::Message() << c.tt0 << " " << c.sl << " " << c.dl);
      EXPECT_NEAR(r.d1, fd.first, 0.05 * largest);
      EXPECT_NEAR(r.d2, fd.second, 0.05 * largest);
    }
  }
}

TEST_F(PowderProfilesFinger, OrderGrowsWithTheRangeBelowThePeak) {
  // 1000 (2theta0 - lowest angle) of 6 takes the 6-point rule, 7 the 10-point rule: a peak much
  // narrower than the range shows the points of the rule as spikes, their count the order.
  // Above 800 the 1000-point rule serves.
  const double tt0 = 40.0;
  auto range_of = [&](double a) { return 1000.0 * (tt0 - lowest_angle(tt0, a)); };
  // Ratio sums A giving 1000 Delta of 6.5 and 7.5 (bisection).
  auto ratio_for = [&](double target) {
    double lo = 0.0, hi = 0.1;
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (lo + hi);
      (range_of(mid) < target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  };
  struct Case {
    double delta1000;
    int order;
  };
  for (const Case c : {Case{6.5, 6}, Case{7.5, 10}}) {
    SCOPED_TRACE(c.delta1000);
    const double a = ratio_for(c.delta1000);
    const double low = tt0 - c.delta1000 / 1000.0;
    int spikes = 0;
    bool above = false;
    const double gamma = 1e-6;
    for (int i = 0; i <= 20000; ++i) {
      const double tt = low + (tt0 - low) * i / 20000.0;
      const bool on = profile(0.0, gamma, a / 2 - 0.0005, a / 2 + 0.0005, tt, tt0).p > 1.0;
      if (on && !above) ++spikes;
      above = on;
    }
    EXPECT_EQ(spikes, c.order);
  }
}

TEST_F(PowderProfilesFinger, AboveNinetyDegreesTheOrderFollowsTheWidthOfTheRange) {
  // At 150 degrees the lowest angle lies above the peak (a range of about 0.3 degree here):
  // taken by its sign it would get 6 points, and a peak of 0.05 degree would show them as
  // spikes; the quadrature follows the integral over the cone instead.
  const double tt0 = 150.0, sl = 0.03, dl = 0.05, gamma = 0.05;
  const double low = lowest_angle(tt0, sl + dl);
  ASSERT_GT(low, tt0 + 0.25);
  const double peak = reference_profile(0.0, gamma, sl, dl, tt0, tt0);
  for (int i = 0; i <= 20; ++i) {
    const double tt = tt0 + (low - tt0) * i / 20.0;
    SCOPED_TRACE(tt);
    EXPECT_NEAR(profile(0.0, gamma, sl, dl, tt, tt0).p, reference_profile(0.0, gamma, sl, dl, tt, tt0), 0.02 * peak);
  }
}

TEST_F(PowderProfilesFinger, EqualRatiosPutTheInflectionAtThePeak) {
  // S_L = D_L within 1e-5: the whole range takes the weight (A F - 1) / |k| and the second
  // normalisation; the profile joins that of slightly different ratios.
  const double tt0 = 30.0, eta = 0.3, gamma = 0.06;
  for (double tt : {29.7, 29.85, 29.95, 30.0, 30.05}) {
    SCOPED_TRACE(tt);
    const Profile equal = profile(eta, gamma, 0.02, 0.02 + 5e-6, tt, tt0);
    const Profile apart = profile(eta, gamma, 0.02, 0.0201, tt, tt0);
    EXPECT_TRUE(std::isfinite(equal.d1) && std::isfinite(equal.d2));
    EXPECT_NEAR(equal.p, apart.p, 0.02 * std::max(1.0, apart.p));
  }
}

TEST_F(PowderProfilesFinger, TheSwitchIsNotPartOfTheKey) {
  // The second call has the same peak and ratios and the other reading of them: it keeps the
  // first call's S_L and D_L. After another peak the reading of the next call counts.
  const double plain = profile(0.3, 0.1, 0.04, 0.02, 19.95, 20.0, true, false).p;
  const double kept = profile(0.3, 0.1, 0.04, 0.02, 19.95, 20.0, true, true).p;
  EXPECT_EQ(kept, plain);
  profile(0.3, 0.1, 0.04, 0.02, 19.95, 25.0, true, false);
  const double hps = profile(0.3, 0.1, 0.04, 0.02, 19.95, 20.0, true, true).p;
  EXPECT_GT(std::abs(hps - plain), 1e-3 * plain);
  // S_L 0.01 and D_L 0.03 as sum and difference are the ratios 0.01, 0.03 themselves.
  const double direct = profile(0.3, 0.1, 0.01, 0.03, 19.95, 20.0, true, false).p;
  EXPECT_EQ(hps, direct);
}

TEST_F(PowderProfilesFinger, ZeroDetectorRatioGivesFiniteSlopes) {
  // D_L = 0 divides the normalisation and the D_L slope (NaN in every slope). The cone's weight
  // is symmetric in S_L and D_L: the peak is that of the exchanged ratios, its slopes exchanged.
  const double eta = 0.4, gamma = 0.08;
  for (double tt0 : {20.0, 60.0}) {
    for (double off : {-0.3, -0.05, 0.0, 0.04}) {
      SCOPED_TRACE(testing::Message() << tt0 << " at " << off);
      const Profile zero = profile(eta, gamma, 0.02, 0.0, tt0 + off, tt0);
      const Profile swapped = profile(eta, gamma, 0.0, 0.02, tt0 + off, tt0);
      EXPECT_TRUE(std::isfinite(zero.p) && std::isfinite(zero.d1) && std::isfinite(zero.d2) &&
                  std::isfinite(zero.dt0));
      EXPECT_EQ(zero.p, swapped.p);
      EXPECT_EQ(zero.d1, swapped.d2);
      EXPECT_EQ(zero.d2, swapped.d1);
      // With the sum-and-difference reading: asym1 = -asym2 is D_L = 0.
      const Profile hps = profile(eta, gamma, 0.02, -0.02, tt0 + off, tt0, true, true);
      EXPECT_EQ(hps.p, zero.p);
      EXPECT_EQ(hps.d1, (zero.d1 + zero.d2) / 2);
      EXPECT_EQ(hps.d2, (zero.d2 - zero.d1) / 2);
    }
  }
}

TEST_F(PowderProfilesFinger, BothRatiosZeroIsThePseudoVoigt) {
  // With the asymmetry on and no axial divergence the cone meets the detector at the peak only:
  // the text's path divides by D_L = 0 (NaN slopes); the peak is the pseudo-Voigt, the limit of
  // small ratios, and its slopes with respect to them are 0.
  for (bool hps : {false, true}) {
    for (double tt : {19.9, 20.0, 20.05}) {
      const Profile r = profile(0.4, 0.15, 0.0, 0.0, tt, 20.0, true, hps);
      double p = 0.0, dt = 0.0, dg = 0.0, de = 0.0;
      psvoigtian(tt, 20.0, 0.4, 0.15, dt, dg, de, p);
      EXPECT_EQ(r.p, p);
      EXPECT_EQ(r.dt0, dt);
      EXPECT_EQ(r.d1, 0.0);
      EXPECT_EQ(r.d2, 0.0);
      // The pseudo-Voigt is the limit of small ratios.
      EXPECT_NEAR(profile(0.4, 0.15, 1e-4, 2e-4, tt, 20.0, true, hps).p, p, 1e-3 * p);
    }
  }
}

// The points of one peak taken together give every value of single calls, bit for bit: low and
// high angles (wide ranges, high orders, above 90 degrees), either ratio the larger, D_L = 0,
// no spread, the sum-and-difference form, and a peak within the key's tolerance of the geometry
// saved for another.
TEST_F(PowderProfilesFinger, PointsOfOnePeakAreThoseOfSingleCalls) {
  struct Peak {
    double eta, gamma, a1, a2, tt0;
    bool asym, hps;
    double saved_tt0;  // a peak whose geometry is taken first (0: none)
  };
  const Peak peaks[] = {
      {0.4, 0.08, 0.02, 0.01, 45.0, true, false, 0.0},   {0.3, 0.12, 0.03, 0.05, 8.0, true, false, 0.0},
      {0.6, 0.2, 0.04, 0.02, 150.0, true, false, 0.0},   {0.4, 0.1, 0.03, 0.0, 20.0, true, false, 0.0},
      {0.4, 0.1, 0.0, 0.0, 20.0, true, false, 0.0},      {0.5, 0.09, 0.05, 0.01, 12.0, true, true, 0.0},
      {0.4, 0.1, 0.02, 0.03, 30.0, false, false, 0.0},   {0.4, 0.1, 0.02, 0.03, 30.0000005, true, false, 30.0},
      {0.2, 0.05, 0.02, 0.02, 60.0, true, false, 0.0},
  };
  for (const Peak& pk : peaks) {
    SCOPED_TRACE(pk.tt0);
    if (pk.saved_tt0 > 0.0) profile(pk.eta, pk.gamma, pk.a1, pk.a2, pk.saved_tt0, pk.saved_tt0, pk.asym, pk.hps);
    std::vector<double> tt;
    for (int q = -40; q <= 20; ++q) tt.push_back(pk.tt0 + 0.05 * q);
    const std::size_t m = tt.size();
    std::vector<double> p(m), dt(m), dg(m), de(m), ds(m), dd(m);
    const Finger_Slopes slopes{dt.data(), dg.data(), de.data(), ds.data(), dd.data()};
    prof_val_points(pk.eta, pk.gamma, pk.a1, pk.a2, tt.data(), m, pk.tt0, p.data(), &slopes, pk.asym, pk.hps);
    std::vector<double> alone(m);
    prof_val_points(pk.eta, pk.gamma, pk.a1, pk.a2, tt.data(), m, pk.tt0, alone.data(), nullptr, pk.asym, pk.hps);
    for (std::size_t q = 0; q < m; ++q) {
      const Profile r = profile(pk.eta, pk.gamma, pk.a1, pk.a2, tt[q], pk.tt0, pk.asym, pk.hps);
      EXPECT_EQ(p[q], r.p) << tt[q];
      EXPECT_EQ(alone[q], r.p) << tt[q];
      EXPECT_EQ(dt[q], r.dt0) << tt[q];
      EXPECT_EQ(dg[q], r.dg) << tt[q];
      EXPECT_EQ(de[q], r.de) << tt[q];
      EXPECT_EQ(ds[q], r.d1) << tt[q];
      EXPECT_EQ(dd[q], r.d2) << tt[q];
    }
  }
}

// Thousands of points across a low-angle peak of a wide cone (hundreds of angles, the Gaussian
// taken at a million pairs of point and angle) give the values of single calls, bit for bit.
TEST_F(PowderProfilesFinger, DensePointsOfOnePeakAreThoseOfSingleCalls) {
  const double eta = 0.35, gamma = 0.11, sl = 0.03, dl = 0.05, tt0 = 11.0;
  std::vector<double> tt;
  for (int q = -1500; q <= 800; ++q) tt.push_back(tt0 + 0.0009 * q);
  const std::size_t m = tt.size();
  std::vector<double> p(m), dt(m), dg(m), de(m), ds(m), dd(m);
  const Finger_Slopes slopes{dt.data(), dg.data(), de.data(), ds.data(), dd.data()};
  prof_val_points(eta, gamma, sl, dl, tt.data(), m, tt0, p.data(), &slopes, true, false);
  int differ = 0;
  for (std::size_t q = 0; q < m; ++q) {
    const Profile r = profile(eta, gamma, sl, dl, tt[q], tt0, true, false);
    const bool same = p[q] == r.p && dt[q] == r.dt0 && dg[q] == r.dg && de[q] == r.de && ds[q] == r.d1 && dd[q] == r.d2;
    if (!same && ++differ <= 5) ADD_FAILURE() << "point " << tt[q];
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
