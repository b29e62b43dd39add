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
  // The geometry this test's peaks share, as one caller's sequence of peaks does.
  Finger_Geometry_Type geometry;
};

struct Profile {
  double p = 0.0;
  double dt0 = 0.0;  // d/d 2theta0
  double dg = 0.0;   // d/d gamma
  double de = 0.0;   // d/d eta
  double d1 = 0.0;   // d/d asym1
  double d2 = 0.0;   // d/d asym2
};

Profile profile(Finger_Geometry_Type& geometry, double eta, double gamma, double a1, double a2,
                double tt, double tt0, bool asym = true, bool hps = false) {
  Profile r;
  prof_val(geometry, eta, gamma, a1, a2, tt, tt0, r.dt0, r.dg, r.de, r.d1, r.d2, r.p, asym, hps);
  return r;
}

Profile profile_sp(Finger_Geometry_Type& geometry, double eta, double gamma, double a1, double a2,
                   double tt, double tt0, bool asym = true, bool hps = false) {
  Profile r;
  prof_val_sp(geometry, eta, gamma, a1, a2, tt, tt0, r.dt0, r.dg, r.de, r.d1, r.d2, r.p, asym, hps);
  return r;
}

// prof_val_points_sp at the points of one peak.
std::vector<Profile> profiles_sp(Finger_Geometry_Type& geometry, double eta, double gamma, double a1, double a2,
                                 const std::vector<double>& tt, double tt0, bool asym, bool hps) {
  const std::size_t m = tt.size();
  std::vector<double> p(m), dt(m), dg(m), de(m), ds(m), dd(m);
  const Finger_Slopes slopes{dt.data(), dg.data(), de.data(), ds.data(), dd.data()};
  prof_val_points_sp(geometry, eta, gamma, a1, a2, tt.data(), m, tt0, p.data(), &slopes, asym, hps);
  std::vector<Profile> r(m);
  for (std::size_t q = 0; q < m; ++q) r[q] = {p[q], dt[q], dg[q], de[q], ds[q], dd[q]};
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

TEST_F(PowderProfilesFinger, QuadratureTablesAreTheNewtonRoots) {
  std::array<double, 1883> x{}, w{};
  for (std::size_t i = 0; i < gl_orders.size(); ++i) {
    const auto off = static_cast<std::size_t>(gl_offsets[i]);
    newton_rule(gl_orders[i], x.data() + off, w.data() + off);
  }
  for (std::size_t j = 0; j < x.size(); ++j) {
    ASSERT_EQ(gl_abscissae[j], x[j]) << "abscissa " << j;
    ASSERT_EQ(gl_weights[j], w[j]) << "weight " << j;
  }
}

TEST_F(PowderProfilesFinger, InitSetsTablesReady) {
  tables_ready = false;
  init_prof_val();
  EXPECT_TRUE(tables_ready);
  EXPECT_NEAR(gl_abscissae[0], 0.2386192, 1e-7);
  EXPECT_NEAR(gl_weights[2], 0.1713245, 1e-7);
}

TEST_F(PowderProfilesFinger, QuadratureTables) {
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
    const Profile r = profile(geometry, 0.4, 0.15, 0.03, 0.05, tt, 20.0, false);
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

TEST_F(PowderProfilesFinger, WithoutAxialDivergenceTheAsymmetryIsThePseudoVoigt) {
  // S_L = D_L = 0 with the asymmetry on: the cone meets the detector at the peak only, so every
  // angle gives the pseudo-Voigt to the last bit and no slope of either ratio, in both
  // precisions and both readings of the ratios (the quadrature over the rounding that
  // acos(cos 2theta0) leaves gave values 1e-10 off and slopes of 5e-5).
  for (const bool hps : {false, true}) {
    for (double tt0 = 5.0; tt0 < 175.0; tt0 += 0.37) {
      for (const double d : {-0.61, -0.2, -0.013, 0.0, 0.05, 0.4}) {
        SCOPED_TRACE(testing::Message() << "peak " << tt0 << " offset " << d << " hps " << hps);
        Finger_Geometry_Type asym, plain, asym_sp, plain_sp;
        const Profile r = profile(asym, 0.4, 0.15, 0.0, 0.0, tt0 + d, tt0, true, hps);
        const Profile s = profile(plain, 0.4, 0.15, 0.0, 0.0, tt0 + d, tt0, false, hps);
        EXPECT_EQ(r.p, s.p);
        EXPECT_EQ(r.dt0, s.dt0);
        EXPECT_EQ(r.dg, s.dg);
        EXPECT_EQ(r.de, s.de);
        EXPECT_EQ(r.d1, 0.0);
        EXPECT_EQ(r.d2, 0.0);
        const Profile r_sp = profile_sp(asym_sp, 0.4, 0.15, 0.0, 0.0, tt0 + d, tt0, true, hps);
        const Profile s_sp = profile_sp(plain_sp, 0.4, 0.15, 0.0, 0.0, tt0 + d, tt0, false, hps);
        EXPECT_EQ(r_sp.p, s_sp.p);
        EXPECT_EQ(r_sp.dt0, s_sp.dt0);
        EXPECT_EQ(r_sp.d1, 0.0);
        EXPECT_EQ(r_sp.d2, 0.0);
      }
    }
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
        [&](double tt) { return profile(geometry, c.eta, gamma, c.sl, c.dl, tt, c.tt0).p; }, lo,
        hi, 10000);
    // The Lorentzian tails beyond 5 degrees on either side.
    const double tails = c.eta * (1.0 - 2.0 / std::numbers::pi * std::atan(2.0 * 5.0 / gamma));
    EXPECT_NEAR(area + tails, 1.0, 2e-4);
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

TEST_F(PowderProfilesFinger, AsymmetricPeakIsTheIntegralOverTheCone) {
  struct Case {
    double tt0, sl, dl;
  };
  const Case cases[] = {{10.0, 0.001, 0.005},
                        {20.0, 0.05, 0.002},
                        {45.0, 0.01, 0.03},
                        {80.0, 0.03, 0.02},
                        {150.0, 0.02, 0.01}};
  const double eta = 0.4;
  const double gamma = 0.08;
  for (const Case& c : cases) {
    const double low = lowest_angle(c.tt0, c.sl + c.dl);
    const double peak = profile(geometry, eta, gamma, c.sl, c.dl, c.tt0, c.tt0).p;
    for (double tt : {low - 0.1, low + 0.5 * (c.tt0 - low), c.tt0 + 0.25 * (low - c.tt0),
                      c.tt0 - 0.02, c.tt0, c.tt0 + 0.05}) {
      SCOPED_TRACE(testing::Message() << c.tt0 << " " << c.sl << " " << c.dl << " at " << tt);
      EXPECT_NEAR(profile(geometry, eta, gamma, c.sl, c.dl, tt, c.tt0).p,
                  reference_profile(eta, gamma, c.sl, c.dl, tt, c.tt0), 1e-6 * peak);
    }
  }
}

TEST_F(PowderProfilesFinger, AsymmetricDerivativesMatchFiniteDifferences) {
  // Every slope agrees with central differences (Richardson-extrapolated from steps of 1e-5
  // and 2e-5, above the 1e-6 by which the saved geometry is keyed) to 1e-3 of its value, or of
  // a thousandth of its largest value over the case where it passes through zero.
  const double angles[] = {5.0, 10.0, 30.0, 60.0, 89.9, 120.0, 150.0, 175.0};
  const std::pair<double, double> ratios[] = {{0.0005, 0.0005}, {0.001, 0.005}, {0.005, 0.001},
                                              {0.01, 0.03},     {0.0005, 0.05}, {0.05, 0.05}};
  const double eta = 0.4;
  const double gamma = 0.08;
  for (double tt0 : angles) {
    for (auto [sl, dl] : ratios) {
      for (bool hps : {false, true}) {
        const double a1 = hps ? sl + dl : sl;
        const double a2 = hps ? dl - sl : dl;
        SCOPED_TRACE(testing::Message() << tt0 << " S_L " << sl << " D_L " << dl << " hps " << hps);
        const double low = lowest_angle(tt0, sl + dl);
        // From below the lowest angle through the peak into the far side.
        std::vector<double> points;
        for (double f : {-0.5, 0.0, 0.3, 0.6, 0.9, 0.99}) points.push_back(low + f * (tt0 - low));
        const double away = tt0 < 90.0 ? 1.0 : -1.0;
        for (double off : {-3.0, -1.0, -0.25, 0.0, 0.2, 0.5, 2.0, 6.0})
          points.push_back(tt0 + away * off * gamma);
        std::vector<Profile> got, diff;
        Profile scale;
        for (double tt : points) {
          got.push_back(profile(geometry, eta, gamma, a1, a2, tt, tt0, true, hps));
          // Slope of P with respect to argument i of (eta, gamma, asym1, asym2, 2theta0).
          auto slope = [&](int i, double h) {
            auto at = [&](double step) {
              double x[5] = {eta, gamma, a1, a2, tt0};
              x[i] += step;
              return profile(geometry, x[0], x[1], x[2], x[3], tt, x[4], true, hps).p;
            };
            const auto central = [&](double s) { return (at(s) - at(-s)) / (2.0 * s); };
            return (4.0 * central(h) - central(2.0 * h)) / 3.0;
          };
          Profile d;
          d.de = slope(0, 1e-4);
          d.dg = slope(1, 1e-5);
          d.d1 = slope(2, 1e-5);
          d.d2 = slope(3, 1e-5);
          d.dt0 = slope(4, 1e-5);
          diff.push_back(d);
          scale.de = std::max(scale.de, std::abs(d.de));
          scale.dg = std::max(scale.dg, std::abs(d.dg));
          scale.d1 = std::max(scale.d1, std::abs(d.d1));
          scale.d2 = std::max(scale.d2, std::abs(d.d2));
          scale.dt0 = std::max(scale.dt0, std::abs(d.dt0));
        }
        for (std::size_t i = 0; i < points.size(); ++i) {
          SCOPED_TRACE(points[i]);
          const Profile& r = got[i];
          const Profile& d = diff[i];
          const auto tol = [](double fd, double largest) {
            return 1e-3 * std::max(std::abs(fd), 1e-3 * largest);
          };
          EXPECT_NEAR(r.de, d.de, tol(d.de, scale.de));
          EXPECT_NEAR(r.dg, d.dg, tol(d.dg, scale.dg));
          EXPECT_NEAR(r.d1, d.d1, tol(d.d1, scale.d1));
          EXPECT_NEAR(r.d2, d.d2, tol(d.d2, scale.d2));
          EXPECT_NEAR(r.dt0, d.dt0, tol(d.dt0, scale.dt0));
        }
      }
    }
  }
}

TEST_F(PowderProfilesFinger, GeometryIsKeyedByPositionRatiosAndSwitch) {
  // asym1 = 0.04, asym2 = 0.02 read as S_L + D_L and D_L - S_L (S_L 0.01, D_L 0.03), or as
  // S_L and D_L themselves.
  const double hps_value = profile(geometry, 0.3, 0.1, 0.04, 0.02, 19.95, 20.0, true, true).p;
  const double plain = profile(geometry, 0.3, 0.1, 0.04, 0.02, 19.95, 20.0, true, false).p;
  EXPECT_GT(std::abs(hps_value - plain), 1e-3 * plain);
  EXPECT_DOUBLE_EQ(profile(geometry, 0.3, 0.1, 0.06, -0.02, 19.95, 20.0, true, true).p, plain);
  // The switch flipped back with the same numbers: S_L and D_L are read anew.
  EXPECT_EQ(profile(geometry, 0.3, 0.1, 0.04, 0.02, 19.95, 20.0, true, true).p, hps_value);
  const double same = profile(geometry, 0.3, 0.1, 0.01, 0.03, 19.95, 20.0, true, false).p;
  EXPECT_DOUBLE_EQ(same, hps_value);
  // A change of a number by less than 1e-6 keeps the saved geometry.
  EXPECT_EQ(profile(geometry, 0.3, 0.1, 0.01 + 5e-7, 0.03, 19.95, 20.0, true, false).p, same);
  EXPECT_NE(profile(geometry, 0.3, 0.1, 0.01 + 2e-6, 0.03, 19.95, 20.0, true, false).p, same);
}

TEST_F(PowderProfilesFinger, EachCallerKeepsItsOwnGeometry) {
  // Within 1e-6 of the first caller's peak, a second caller still builds the geometry of its
  // own peak, and leaves the first caller's geometry as it was.
  Finger_Geometry_Type first, second, fresh;
  const double a = profile(first, 0.3, 0.1, 0.01, 0.03, 19.95, 20.0).p;
  const double b = profile(second, 0.3, 0.1, 0.01 + 5e-7, 0.03, 19.95, 20.0).p;
  EXPECT_EQ(b, profile(fresh, 0.3, 0.1, 0.01 + 5e-7, 0.03, 19.95, 20.0).p);
  EXPECT_NE(b, a);
  EXPECT_EQ(profile(first, 0.3, 0.1, 0.01 + 5e-7, 0.03, 19.95, 20.0).p, a);
  EXPECT_DOUBLE_EQ(first.asym1, 0.01);
}

TEST_F(PowderProfilesFinger, EqualRatiosJoinTheGeneralCase) {
  // Within 1e-5 of S_L = D_L the inflection angle is the peak position; the profile and its
  // slopes run on continuously on both sides.
  const Profile eq = profile(geometry, 0.3, 0.1, 0.02, 0.02, 19.9, 20.0);
  for (double b : {-2e-5, 2e-5}) {
    const Profile r = profile(geometry, 0.3, 0.1, 0.02, 0.02 + b, 19.9, 20.0);
    EXPECT_NEAR(r.p, eq.p, 1e-3 * eq.p);
    EXPECT_NEAR(r.d1, eq.d1, 0.01 * std::abs(eq.d1));
    EXPECT_NEAR(r.d2, eq.d2, 0.01 * std::abs(eq.d2));
  }
}

TEST_F(PowderProfilesFinger, OneRatioZeroIsTheLimitOfSmallRatios) {
  // S_L (or D_L) going to 0 with the other ratio fixed: the profile and its slopes run on
  // continuously into the value at 0, below and above 90 degrees, with either reading of the
  // two numbers.
  const double eta = 0.4;
  const double gamma = 0.08;
  const double other = 0.02;
  for (double tt0 : {10.0, 40.0, 150.0}) {
    for (bool zero_is_sl : {true, false}) {
      for (bool hps : {false, true}) {
        auto at = [&](double small, double tt) {
          const double sl = zero_is_sl ? small : other;
          const double dl = zero_is_sl ? other : small;
          return profile(geometry, eta, gamma, hps ? sl + dl : sl, hps ? dl - sl : dl, tt, tt0,
                         true, hps);
        };
        const double low = lowest_angle(tt0, other);
        for (double f : {0.3, 0.9, 1.0}) {
          const double tt = low + f * (tt0 - low);
          SCOPED_TRACE(testing::Message() << tt0 << " zero S_L " << zero_is_sl << " hps " << hps
                                          << " at " << tt);
          const Profile limit = at(0.0, tt);
          ASSERT_GT(limit.p, 0.0);
          for (double ratio : {1e-4, 1e-5, 1e-6, 1e-8}) {
            SCOPED_TRACE(ratio);
            const Profile r = at(ratio * other, tt);
            EXPECT_NEAR(r.p, limit.p, 1e-5 * limit.p);
            EXPECT_NEAR(r.dt0, limit.dt0, 1e-3 * std::abs(limit.dt0) + 1e-5 * limit.p);
            EXPECT_NEAR(r.d1, limit.d1, 1e-3 * std::abs(limit.d1) + 1e-2 * limit.p);
            EXPECT_NEAR(r.d2, limit.d2, 1e-3 * std::abs(limit.d2) + 1e-2 * limit.p);
          }
          // The slopes at 0 against one-sided differences (the ratios cannot go below 0).
          const double h = 1e-6;
          const Profile up = at(h, tt);
          const double d_small = (up.p - limit.p) / h;
          const double d_zero = zero_is_sl ? (hps ? limit.d1 - limit.d2 : limit.d1)
                                           : (hps ? limit.d1 + limit.d2 : limit.d2);
          EXPECT_NEAR(d_zero, d_small, 1e-3 * limit.p);
        }
      }
    }
  }
}

TEST_F(PowderProfilesFinger, GaussianCutOffInTheAsymmetricPeak) {
  // Far above the peak (beyond 6 FWHM of every angle of the cone) only the Lorentzian counts.
  const Profile g = profile(geometry, 0.0, 0.05, 0.02, 0.03, 21.0, 20.0);
  EXPECT_EQ(g.p, 0.0);
  EXPECT_EQ(g.dt0, 0.0);
  EXPECT_EQ(g.dg, 0.0);
  EXPECT_EQ(g.d1, 0.0);
  EXPECT_EQ(g.d2, 0.0);
  const Profile l = profile(geometry, 0.2, 0.05, 0.02, 0.03, 21.0, 20.0);
  EXPECT_GT(l.p, 0.0);
  EXPECT_GT(l.de, 0.0);
}

TEST_F(PowderProfilesFinger, FiniteForAllAnglesAndRatios) {
  // Including 90 degrees, where the lowest angle is the peak, and zero ratios.
  for (double tt0 = 1.0; tt0 < 180.0; tt0 += 1.0) {
    for (double sl : {0.0, 0.01, 0.05}) {
      for (double dl : {0.0, 0.01, 0.05}) {
        for (double off : {-1.0, -0.05, 0.0, 0.05, 1.0}) {
          const Profile r = profile(geometry, 0.3, 0.1, sl, dl, tt0 + off, tt0);
          ASSERT_TRUE(std::isfinite(r.p) && std::isfinite(r.dt0) && std::isfinite(r.dg) &&
                      std::isfinite(r.de) && std::isfinite(r.d1) && std::isfinite(r.d2))
              << tt0 << " " << sl << " " << dl << " " << off;
          ASSERT_GE(r.p, 0.0);
        }
      }
    }
  }
  // At 90 degrees the cone meets the detector at the peak only: the plain pseudo-Voigt.
  for (double off : {-0.1, 0.0, 0.03}) {
    const Profile r = profile(geometry, 0.3, 0.1, 0.02, 0.03, 90.0 + off, 90.0);
    const Profile plain = profile(geometry, 0.3, 0.1, 0.02, 0.03, 90.0 + off, 90.0, false);
    EXPECT_NEAR(r.p, plain.p, 1e-12 * plain.p);
    EXPECT_EQ(r.d1, 0.0);
  }
}

TEST_F(PowderProfilesFinger, SinglePrecisionQuadratureAgreesToSinglePrecision) {
  // The value agrees with the double-precision quadrature to 1e-5 of its peak, each slope to
  // 1e-4 of the largest size it takes over the points of its case (near 90 degrees, where the
  // slopes of the ratios are small differences of terms rounded to single precision, to
  // 1.5e-5 of the peak). Both share one geometry record, called in turn, so the
  // single-precision nodes must follow each rebuild of the geometry. Without the asymmetry and
  // at 90 degrees the result is the pseudo-Voigt itself. prof_val_points_sp, given the points
  // of a case as one window (with a geometry of its own), agrees the same way.
  Finger_Geometry_Type window_geometry;
  const double angles[] = {5.0, 30.0, 89.9, 90.0, 120.0, 170.0};
  const std::pair<double, double> ratios[] = {{0.0005, 0.0005}, {0.005, 0.001}, {0.01, 0.03}, {0.0, 0.02}};
  for (double tt0 : angles) {
    for (auto [sl, dl] : ratios) {
      for (bool hps : {false, true}) {
        for (double eta : {0.0, 0.4, 1.0}) {
          SCOPED_TRACE(testing::Message() << tt0 << " S_L " << sl << " D_L " << dl << " hps " << hps
                                          << " eta " << eta);
          const double gamma = 0.08;
          const double a1 = hps ? sl + dl : sl, a2 = hps ? dl - sl : dl;
          const double low = lowest_angle(tt0, sl + dl);
          std::vector<double> points;
          for (double f : {-0.5, 0.0, 0.5, 0.99}) points.push_back(low + f * (tt0 - low));
          for (double off : {-3.0, -0.25, 0.0, 0.2, 2.0, 8.0}) points.push_back(tt0 + off * gamma);
          std::vector<Profile> full, sp;
          Profile size;
          for (double tt : points) {
            full.push_back(profile(geometry, eta, gamma, a1, a2, tt, tt0, true, hps));
            sp.push_back(profile_sp(geometry, eta, gamma, a1, a2, tt, tt0, true, hps));
            const Profile& f = full.back();
            size.p = std::max(size.p, std::abs(f.p));
            size.dt0 = std::max(size.dt0, std::abs(f.dt0));
            size.dg = std::max(size.dg, std::abs(f.dg));
            size.de = std::max(size.de, std::abs(f.de));
            size.d1 = std::max(size.d1, std::abs(f.d1));
            size.d2 = std::max(size.d2, std::abs(f.d2));
          }
          // The same points as one window of the peak.
          std::vector<Profile> window = profiles_sp(window_geometry, eta, gamma, a1, a2, points, tt0, true, hps);
          const double floor = 1.5e-5 * size.p;
          for (const std::vector<Profile>* got : {&sp, &window}) {
            for (std::size_t q = 0; q < points.size(); ++q) {
              SCOPED_TRACE(testing::Message() << "at " << points[q] << (got == &window ? " in the window" : ""));
              const Profile& s = (*got)[q];
              EXPECT_NEAR(s.p, full[q].p, 1e-5 * size.p);
              EXPECT_NEAR(s.dt0, full[q].dt0, 1e-4 * size.dt0 + floor);
              EXPECT_NEAR(s.dg, full[q].dg, 1e-4 * size.dg + floor);
              EXPECT_NEAR(s.de, full[q].de, 1e-4 * size.de + floor);
              EXPECT_NEAR(s.d1, full[q].d1, 1e-4 * size.d1 + floor);
              EXPECT_NEAR(s.d2, full[q].d2, 1e-4 * size.d2 + floor);
            }
          }
        }
      }
    }
  }
  // The pseudo-Voigt alone (without the asymmetry, at 90 degrees), across the 6 FWHM cut-off
  // of its Gaussian, point by point and as a window (eight points at a time and the rest).
  const std::vector<double> offsets = {-0.7, -0.45, -0.1, -0.02, 0.0, 0.03, 0.2, 0.4, 0.59, 0.6, 0.61};
  for (double tt0 : {40.0, 90.0}) {
    for (bool asym : {false, true}) {
      const bool on = asym && tt0 == 90.0;
      std::vector<double> points;
      for (double off : offsets) points.push_back(tt0 + off);
      const std::vector<Profile> window = profiles_sp(window_geometry, 0.3, 0.1, 0.02, 0.03, points, tt0, on, false);
      for (std::size_t q = 0; q < points.size(); ++q) {
        SCOPED_TRACE(testing::Message() << tt0 << " + " << offsets[q] << " asym " << asym);
        const Profile f = profile(geometry, 0.3, 0.1, 0.02, 0.03, points[q], tt0, on);
        for (const Profile& s : {profile_sp(geometry, 0.3, 0.1, 0.02, 0.03, points[q], tt0, on), window[q]}) {
          EXPECT_NEAR(s.p, f.p, 1e-6 * f.p);
          EXPECT_NEAR(s.dt0, f.dt0, 1e-6 * std::abs(f.dt0));
          EXPECT_NEAR(s.dg, f.dg, 1e-6 * std::abs(f.dg));
          EXPECT_NEAR(s.de, f.de, 1e-6 * std::abs(f.de));
          EXPECT_EQ(s.d1, 0.0);
          EXPECT_EQ(s.d2, 0.0);
        }
      }
    }
  }
}

}  // namespace

TEST_F(PowderProfilesFinger, PointsOfOnePeakAreThoseOfSingleCalls) {
  // prof_val_points gives every point the bits of prof_val called point by point, with and
  // without the slopes, for any number of points (the vectors of four and what is left), across
  // the Gaussian's cut-off at 6 FWHM, with the quadrature and without; and it leaves the geometry
  // that the single calls leave, so that the next peak within 1e-6 finds the same one.
  struct Case {
    double tt0, sl, dl;
    bool asym, hps;
  };
  const Case cases[] = {{40.0, 0.0, 0.0, false, false}, {40.0, 0.0, 0.0, true, false},
                        {25.0, 0.01, 0.03, true, false}, {25.0, 0.04, 0.01, true, true},
                        {90.0, 0.02, 0.03, true, false}, {130.0, 0.01, 0.02, false, false}};
  for (const Case& c : cases) {
    for (std::size_t m : {0u, 1u, 3u, 4u, 9u, 40u}) {
      SCOPED_TRACE(testing::Message() << c.tt0 << " S_L " << c.sl << " D_L " << c.dl << " asym " << c.asym
                                      << " hps " << c.hps << " points " << m);
      const double gamma = 0.1, eta = 0.35;
      const double a1 = c.hps ? c.sl + c.dl : c.sl, a2 = c.hps ? c.dl - c.sl : c.dl;
      std::vector<double> x(m);
      for (std::size_t q = 0; q < m; ++q)
        x[q] = c.tt0 - 0.9 + 1.5 * static_cast<double>(q) / static_cast<double>(std::max<std::size_t>(m, 2) - 1);
      Finger_Geometry_Type single, points_slopes, points_alone;
      std::vector<Profile> want;
      for (double tt : x) want.push_back(profile(single, eta, gamma, a1, a2, tt, c.tt0, c.asym, c.hps));
      std::vector<double> p(m), dt(m), dg(m), de(m), ds(m), dd(m), alone(m);
      const Finger_Slopes slopes{dt.data(), dg.data(), de.data(), ds.data(), dd.data()};
      prof_val_points(points_slopes, eta, gamma, a1, a2, x.data(), m, c.tt0, p.data(), &slopes, c.asym, c.hps);
      prof_val_points(points_alone, eta, gamma, a1, a2, x.data(), m, c.tt0, alone.data(), nullptr, c.asym, c.hps);
      for (std::size_t q = 0; q < m; ++q) {
        SCOPED_TRACE(testing::Message() << "at " << x[q]);
        EXPECT_EQ(p[q], want[q].p);
        EXPECT_EQ(alone[q], want[q].p);
        EXPECT_EQ(dt[q], want[q].dt0);
        EXPECT_EQ(dg[q], want[q].dg);
        EXPECT_EQ(de[q], want[q].de);
        EXPECT_EQ(ds[q], want[q].d1);
        EXPECT_EQ(dd[q], want[q].d2);
      }
      for (const Finger_Geometry_Type* g : {&points_slopes, &points_alone}) {
        EXPECT_EQ(g->valid, single.valid);
        EXPECT_EQ(g->twoth0, single.twoth0);
        EXPECT_EQ(g->nodes.size(), single.nodes.size());
      }
      // A peak 1e-7 away reuses the geometry of this one, in both.
      if (m > 0 && c.asym) {
        const double next0 = c.tt0 + 1e-7;
        for (std::size_t q = 0; q < m; ++q) want[q] = profile(single, eta, gamma, a1, a2, x[q], next0, true, c.hps);
        prof_val_points(points_slopes, eta, gamma, a1, a2, x.data(), m, next0, p.data(), &slopes, true, c.hps);
        for (std::size_t q = 0; q < m; ++q) {
          EXPECT_EQ(p[q], want[q].p) << "next peak at " << x[q];
          EXPECT_EQ(dt[q], want[q].dt0) << "next peak at " << x[q];
        }
        EXPECT_EQ(points_slopes.twoth0, single.twoth0);
      }
    }
  }
}
