// Tests of the peak-profile functions: unit area of every shape, the logarithmic derivative and
// the other derivative outputs against central differences, the TCH widths, the Pearson VII
// normalisation, the numerical profile and the split of an integral breadth.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "refine_support/tof_profiles.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/fast_exp.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/profile_modes.h"
#include "tavrel/messages.h"
#include "tavrel/resolution/instrument_profile.h"
#include "tests/scratch_folders.h"
#include "text/file_units.h"

using namespace tavrel;

namespace {

constexpr int kPattern = 3;  // pattern and phase other than 1 so that swapped indices show
constexpr int kPhase = 2;

class ProfileFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& J = job::Current();
    J.Cycle.Profile_Context = Profile_Context_Type{};
    J.Cycle.Profile_Context.Cur_Phase = kPhase;
    J.Cycle.Peak_Eta.fill(0.0);
    J.Cycle.Peak_Eta_Right.fill(0.0);
    J.Cycle.Numerical_Profile_Table = Numerical_Profile_Table_Type{};
    J.Cycle.Profile_Context.Tof_Lorentz_On = true;
  }
};

// The shape of one code at Delta, with x^2 formed from the width of the side of the point (the
// right width for code 11 right of the peak), as the callers form it.
double shape_at(int code, double delta, double peak_position = 30.0) {
  Profile_Context_Type& c = job::Current().Cycle.Profile_Context;
  c.Delta = delta;
  c.Two_Theta = c.Two_Theta_Peak + delta;
  const double h = (code == 11 && delta > 0.0) ? c.Fwhm_Right : c.Fwhm;
  return Calc_Profile_Function(job::Current(), kPattern, code, (delta / h) * (delta / h), peak_position);
}

// Integral over the real line by the midpoint rule after Delta = s t / (1 - t^2), which keeps
// the slowly decaying tails of the Lorentzian kinds finite.
double integral_real_line(const std::function<double(double)>& f, double s, int n) {
  double sum = 0.0;
  for (int k = 0; k < n; ++k) {
    const double t = -1.0 + (k + 0.5) * 2.0 / n;
    const double d = 1.0 - t * t;
    sum += f(s * t / d) * s * (1.0 + t * t) / (d * d);
  }
  return sum * 2.0 / n;
}

// Integral over [a, b] by Simpson's rule with n (even) intervals.
double integral_interval(const std::function<double(double)>& f, double a, double b, int n) {
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int k = 1; k < n; ++k) sum += f(a + k * h) * (k % 2 ? 4.0 : 2.0);
  return sum * h / 3.0;
}

// A numerical profile: a Gaussian of unit FWHM sampled from -3.7 to 3.7 in steps of 0.05 at one
// angle, scaled so that its piecewise-linear form has unit area.
void load_gaussian_table() {
  auto& t = job::Current().Cycle.Numerical_Profile_Table;
  t.N_Angles = 1;
  t.Angles = {40.0};
  t.N_Abscissae = 149;
  t.Abscissae.clear();
  double area = 0.0;
  for (int i = 1; i <= t.N_Abscissae; ++i) {
    const double x = -3.7 + 0.05 * (i - 1);
    t.Abscissae.push_back(x);
    t.Values(i, 1) = std::exp(-4.0 * std::numbers::ln2 * x * x);
    area += t.Values(i, 1) * (i == 1 || i == t.N_Abscissae ? 0.025 : 0.05);
  }
  for (int i = 1; i <= t.N_Abscissae; ++i) t.Values(i, 1) /= area;
}

struct AreaCase {
  const char* name;
  int code;
  std::function<void()> setup;
  bool finite_range;  // integrate over Delta in [-range, range] instead of the real line
  double range;       // scale of the real-line transform, or half-range of the interval
  int n;
  double tol;
};

void pv_setup(double eta) {
  auto& J = job::Current();
  J.Cycle.Profile_Context.Fwhm = 0.6;
  J.Cycle.Peak_Eta(kPhase, kPattern) = eta;
}

void pearson_setup(double m) {
  auto& J = job::Current();
  J.Cycle.Profile_Context.Fwhm = 0.6;
  J.Cycle.Peak_Eta(kPhase, kPattern) = m;
  Pearson_VII_Norm(J, kPattern);
}

void asym_setup(bool asym) {
  auto& J = job::Current();
  J.Cycle.Profile_Context.Fwhm = 0.1;
  J.Cycle.Profile_Context.Two_Theta_Peak = 30.0;
  J.Cycle.Profile_Context.Asym_SL = 0.02;
  J.Cycle.Profile_Context.Asym_DL = 0.03;
  J.Cycle.Profile_Context.Asym_On = asym;
  J.Cycle.Peak_Eta(kPhase, kPattern) = 0.3;
}

void tof_setup() {
  auto& J = job::Current();
  J.Cycle.Profile_Context.Tof_Par1 = 0.5;   // alpha (1/us)
  J.Cycle.Profile_Context.Tof_Par2 = 0.05;  // beta (1/us)
  J.Cycle.Profile_Context.Tof_Par3 = 10.0;  // H (us)
  J.Cycle.Profile_Context.Tof_Par4 = 0.3;   // eta
  J.Cycle.Profile_Context.Tof_Par5 = 0.01;  // kappa
  J.Cycle.Profile_Context.Tof_Par6 = 1.5;   // d (A)
  J.Control.Lambda1(kPattern) = 1.4;  // 2 sin theta of the bank
}

TEST_F(ProfileFunctions, EveryShapeHasUnitArea) {
  const std::vector<AreaCase> cases = {
      {"gaussian", 0, [] { job::Current().Cycle.Profile_Context.Fwhm = 0.6; }, false, 0.6, 200000, 1e-7},
      {"lorentzian", 1, [] { job::Current().Cycle.Profile_Context.Fwhm = 0.6; }, false, 0.6, 200000, 1e-7},
      {"lorentzian squared", 2, [] { job::Current().Cycle.Profile_Context.Fwhm = 0.6; }, false, 0.6, 200000, 1e-7},
      {"lorentzian 1.5", 3, [] { job::Current().Cycle.Profile_Context.Fwhm = 0.6; }, false, 0.6, 200000, 1e-7},
      {"tripled pseudo-voigt", 4,
       [] {
         auto& J = job::Current();
         pv_setup(0.4);
         J.Cycle.Profile_Context.Tri_X = 0.2;
         J.Cycle.Profile_Context.Tri_Y = 0.1;
         J.Cycle.Profile_Context.Tri_Shift = 0.3;
       },
       false, 0.6, 200000, 1e-7},
      {"pseudo-voigt", 5, [] { pv_setup(0.6); }, false, 0.6, 200000, 1e-7},
      // Pearson VII off the table's nodes: the interpolated normalisation is good to 1e-3.
      {"pearson m=1.31", 6, [] { pearson_setup(1.31); }, false, 0.6, 200000, 1e-3},
      {"pearson m=2.47", 6, [] { pearson_setup(2.47); }, false, 0.6, 200000, 1e-3},
      {"pearson m=4.05", 6, [] { pearson_setup(4.05); }, false, 0.6, 200000, 1e-3},
      {"pearson m=1 (node)", 6, [] { pearson_setup(1.0); }, false, 0.6, 200000, 1e-7},
      // The axial-divergence shapes over +-10 degrees: their Lorentzian tails beyond lose 1e-3.
      {"tch with axial divergence", 7, [] { asym_setup(true); }, true, 10.0, 40000, 4e-3},
      {"numerical profile", 8,
       [] {
         job::Current().Cycle.Profile_Context.Fwhm = 0.6;
         load_gaussian_table();
       },
       true, 3.0, 24000, 1e-6},
      {"tof back-to-back", 9, tof_setup, false, 10.0, 100000, 1e-4},
      {"tof back-to-back (d)", 10, tof_setup, false, 10.0, 100000, 1e-4},
      {"split pseudo-voigt", 11,
       [] {
         auto& J = job::Current();
         J.Cycle.Profile_Context.Fwhm = 0.8;
         J.Cycle.Profile_Context.Fwhm_Right = 1.3;
         J.Cycle.Peak_Eta(kPhase, kPattern) = 0.3;
         J.Cycle.Peak_Eta_Right(kPhase, kPattern) = 0.7;
       },
       false, 1.0, 200000, 1e-7},
      {"pseudo-voigt without asymmetry", 12, [] { asym_setup(false); }, true, 10.0, 40000, 4e-3},
      {"pseudo-voigt with axial divergence", 12, [] { asym_setup(true); }, true, 10.0, 40000, 4e-3},
      {"tof ikeda-carpenter", 13, tof_setup, false, 10.0, 100000, 1e-4},
  };
  for (const AreaCase& c : cases) {
    SetUp();
    c.setup();
    const auto f = [&](double d) { return shape_at(c.code, d); };
    const double area = c.finite_range ? integral_interval(f, -c.range, c.range, c.n)
                                       : integral_real_line(f, c.range, c.n);
    EXPECT_NEAR(area, 1.0, c.tol) << c.name;
  }
}

TEST_F(ProfileFunctions, CentreValuesOfTheSimpleShapes) {
  auto& J = job::Current();
  J.Cycle.Profile_Context.Fwhm = 1.0;
  // The reference constants are given to eight digits.
  EXPECT_NEAR(shape_at(0, 0.0), 0.93943727, 1e-7);
  EXPECT_NEAR(J.Cycle.Profile_Context.Dln_Dx2, 2.7725887, 1e-7);
  EXPECT_NEAR(shape_at(1, 0.0), 0.63661975, 1e-7);
  EXPECT_DOUBLE_EQ(J.Cycle.Profile_Context.Dln_Dx2, 4.0);
  EXPECT_NEAR(shape_at(2, 0.0), 0.81944966, 1e-7);
  EXPECT_NEAR(J.Cycle.Profile_Context.Dln_Dx2, 3.3137085, 1e-7);
  EXPECT_NEAR(shape_at(3, 0.0), 0.76642096, 1e-7);
  EXPECT_NEAR(J.Cycle.Profile_Context.Dln_Dx2, 3.5244062, 4e-7);
  // Every shape falls to half its height at Delta = H/2.
  J.Cycle.Profile_Context.Fwhm = 0.4;
  for (int code : {0, 1, 2, 3}) EXPECT_NEAR(shape_at(code, 0.2) / shape_at(code, 0.0), 0.5, 1e-8) << code;
}

// One row per code: the derivative outputs against central differences.
struct DerivCase {
  const char* name;
  int code;
  std::function<void()> setup;
  std::vector<double> deltas;
};

TEST_F(ProfileFunctions, DerivativesAgreeWithCentralDifferences) {
  auto& J = job::Current();
  const std::vector<DerivCase> cases = {
      {"gaussian", 0, [] { job::Current().Cycle.Profile_Context.Fwhm = 0.6; }, {-0.5, 0.13, 0.9}},
      {"lorentzian", 1, [] { job::Current().Cycle.Profile_Context.Fwhm = 0.6; }, {-0.5, 0.13, 2.9}},
      {"lorentzian squared", 2, [] { job::Current().Cycle.Profile_Context.Fwhm = 0.6; }, {-0.5, 0.13, 2.9}},
      {"lorentzian 1.5", 3, [] { job::Current().Cycle.Profile_Context.Fwhm = 0.6; }, {-0.5, 0.13, 2.9}},
      // Without a shift the logarithmic derivative is that of the sum along Delta.
      {"tripled pseudo-voigt", 4,
       [] {
         auto& current_job = job::Current();
         pv_setup(0.4);
         current_job.Cycle.Profile_Context.Tri_X = 0.2;
         current_job.Cycle.Profile_Context.Tri_Y = 0.1;
       },
       {-0.5, 0.13, 1.9}},
      {"pseudo-voigt", 5, [] { pv_setup(0.35); }, {-0.5, 0.13, 1.9}},
      {"pearson", 6, [] { pearson_setup(1.77); }, {-0.5, 0.13, 1.9}},
      {"tch with axial divergence", 7, [] { asym_setup(true); }, {-0.31, -0.07, 0.04, 0.2}},
      {"numerical profile", 8,
       [] {
         job::Current().Cycle.Profile_Context.Fwhm = 0.6;
         load_gaussian_table();
       },
       {-0.52, 0.131, 0.91}},
      {"tof back-to-back", 9, tof_setup, {-7.0, 3.0}},
      {"tof back-to-back (d)", 10, tof_setup, {-7.0, 3.0}},
      {"split pseudo-voigt", 11,
       [] {
         auto& current_job = job::Current();
         current_job.Cycle.Profile_Context.Fwhm = 0.8;
         current_job.Cycle.Profile_Context.Fwhm_Right = 1.3;
         current_job.Cycle.Peak_Eta(kPhase, kPattern) = 0.3;
         current_job.Cycle.Peak_Eta_Right(kPhase, kPattern) = 0.7;
       },
       {-0.9, -0.2, 0.3, 1.7}},
      {"pseudo-voigt with axial divergence", 12, [] { asym_setup(true); }, {-0.31, -0.07, 0.04, 0.2}},
      {"pseudo-voigt without asymmetry", 12, [] { asym_setup(false); }, {-0.31, -0.07, 0.04, 0.2}},
      {"tof ikeda-carpenter", 13, tof_setup, {-7.0, 3.0}},
  };
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  for (const DerivCase& row : cases) {
    SetUp();
    row.setup();
    for (double delta : row.deltas) {
      SCOPED_TRACE(std::string(row.name) + " at Delta " + std::to_string(delta));
      const double f = shape_at(row.code, delta);
      const Profile_Context_Type out = c;
      ASSERT_GT(f, 0.0);
      if (row.code == 7 || row.code == 12) {
        EXPECT_EQ(out.Dln_Dx2, 0.0);
        // Central differences of the value in each argument of the axial-divergence shape; the
        // steps exceed 1e-6, below which the shape keeps its geometry of the previous call.
        const auto fd = [&](double& arg, double h) {
          const double keep = arg;
          arg = keep + h;
          const double up = shape_at(row.code, delta);
          arg = keep - h;
          const double down = shape_at(row.code, delta);
          arg = keep;
          return (up - down) / (2.0 * h);
        };
        const double scale = std::abs(f) / c.Fwhm;  // derivatives are of order f/H
        EXPECT_NEAR(out.Dprof_Dfwhm, fd(c.Fwhm, 1e-5), 1e-4 * scale);
        EXPECT_NEAR(out.Dprof_Deta, fd(J.Cycle.Peak_Eta(kPhase, kPattern), 1e-5), 1e-4 * scale);
        // The position derivative is the full one: the profile moves with its peak and the
        // divergence weight changes with 2theta. With the asymmetry the profile is a
        // Gauss-Legendre sum with its cosines rounded to single precision, which moves in small
        // steps: differences over 1e-3 smooth them to a few hundredths.
        const double step = c.Asym_On ? 1e-3 : 1e-5;
        const double tol = c.Asym_On ? 5e-2 : 1e-4;
        {
          const double h = step;
          const double keep = c.Two_Theta_Peak;
          const double point = keep + delta;
          c.Two_Theta_Peak = keep + h;
          const double up = shape_at(row.code, point - c.Two_Theta_Peak);
          c.Two_Theta_Peak = keep - h;
          const double down = shape_at(row.code, point - c.Two_Theta_Peak);
          c.Two_Theta_Peak = keep;
          EXPECT_NEAR(out.Dprof_D2theta, (up - down) / (2.0 * h), tol * scale);
        }
        if (c.Asym_On) {
          EXPECT_NEAR(out.Dprof_DSL, fd(c.Asym_SL, step), tol * scale);
          EXPECT_NEAR(out.Dprof_DDL, fd(c.Asym_DL, step), tol * scale);
        }
        continue;
      }
      if (row.code == 9 || row.code == 10 || row.code == 13) {
        EXPECT_EQ(out.Dln_Dx2, 0.0);  // these codes give no logarithmic derivative
        continue;
      }
      const double h = 1e-6;
      const double slope = (shape_at(row.code, delta + h) - shape_at(row.code, delta - h)) / (2.0 * h);
      const double hs = (row.code == 11 && delta > 0.0) ? c.Fwhm_Right : c.Fwhm;
      // -(1/f) df/d(x^2) with d(x^2)/dDelta = 2 Delta / H^2.
      const double expected = -slope / f * hs * hs / (2.0 * delta);
      EXPECT_NEAR(out.Dln_Dx2, expected, 1e-6 * (1.0 + std::abs(expected)));
    }
  }
}

TEST_F(ProfileFunctions, PseudoVoigtPiecesAreDerivativesOfTheValue) {
  const double h = 1e-6;
  for (double eta : {0.0, 0.4, 1.0}) {
    for (double x2 : {0.0, 0.3, 2.5}) {
      const double dx2 = (PV_Peak_Value(eta, x2 + h) - PV_Peak_Value(eta, x2 - h)) / (2.0 * h);
      EXPECT_NEAR(PV_Peak_Deriv(eta, x2), -dx2, 1e-8);
      const double deta = (PV_Peak_Value(eta + h, x2) - PV_Peak_Value(eta - h, x2)) / (2.0 * h);
      EXPECT_NEAR(PV_Eta_Deriv(x2), deta, 1e-8);
      const double duh = (PV_Unit_Height_Value(eta + h, x2) - PV_Unit_Height_Value(eta - h, x2)) / (2.0 * h);
      EXPECT_NEAR(PV_Unit_Height_Eta_Deriv(x2), duh, 1e-8);
    }
    EXPECT_DOUBLE_EQ(PV_Unit_Height_Value(eta, 0.0), 1.0);
    EXPECT_NEAR(PV_Unit_Height_Value(eta, 0.25), 0.5, 1e-12);  // half height at x = 1/2
  }
}

TEST_F(ProfileFunctions, TripledPseudoVoigtDerivativesAgreeWithCentralDifferences) {
  auto& J = job::Current();
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  pv_setup(0.4);
  c.Tri_X = 0.2;
  c.Tri_Y = 0.15;
  c.Tri_Shift = 0.25;
  const double h = 1e-6;
  for (double delta : {-0.4, 0.05, 0.35}) {
    SCOPED_TRACE(delta);
    // The unnormalised sum p4 is the returned value times H.
    const auto p4 = [&] { return shape_at(4, delta) * c.Fwhm; };
    const auto fd = [&](double& arg) {
      const double keep = arg;
      arg = keep + h;
      const double up = p4();
      arg = keep - h;
      const double down = p4();
      arg = keep;
      return (up - down) / (2.0 * h);
    };
    shape_at(4, delta);
    double out = 0.0;
    Calc_Tripled_PV_Derivs(J, kPattern, 1, out);
    EXPECT_NEAR(out, fd(J.Cycle.Peak_Eta(kPhase, kPattern)), 1e-7);
    Calc_Tripled_PV_Derivs(J, kPattern, 2, out);
    EXPECT_NEAR(out, fd(c.Tri_X), 1e-7);
    Calc_Tripled_PV_Derivs(J, kPattern, 3, out);
    EXPECT_NEAR(out, fd(c.Tri_Y), 1e-7);
    Calc_Tripled_PV_Derivs(J, kPattern, 4, out);
    EXPECT_NEAR(out, fd(c.Tri_Shift), 1e-6);
    out = 12.5;
    Calc_Tripled_PV_Derivs(J, kPattern, 5, out);
    EXPECT_EQ(out, 12.5);
  }
  // The X component lies the shift below the peak, the Y component the shift above it.
  c.Tri_X = 1.0;
  c.Tri_Y = 0.0;
  EXPECT_NEAR(shape_at(4, -c.Tri_Shift), PV_Peak_Value(0.4, 0.0) / c.Fwhm, 1e-12);
  c.Tri_X = 0.0;
  c.Tri_Y = 1.0;
  EXPECT_NEAR(shape_at(4, c.Tri_Shift), PV_Peak_Value(0.4, 0.0) / c.Fwhm, 1e-12);
}

TEST_F(ProfileFunctions, LogDerivativeStaysFiniteWhereTheShapeUnderflows) {
  auto& J = job::Current();
  pv_setup(0.0);  // a pure Gaussian, zero far from the peak
  for (int code : {4, 5}) {
    const double f = shape_at(code, 30.0 * J.Cycle.Profile_Context.Fwhm);
    EXPECT_EQ(f, 0.0) << code;
    EXPECT_EQ(J.Cycle.Profile_Context.Dln_Dx2, 0.0) << code;
  }
}

// The published TCH formulas, written out term by term.
double tch_width(double g, double l) {
  return std::pow(std::pow(g, 5) + 2.69269 * std::pow(g, 4) * l + 2.42843 * std::pow(g, 3) * l * l +
                      4.47163 * g * g * std::pow(l, 3) + 0.07842 * g * std::pow(l, 4) + std::pow(l, 5),
                  0.2);
}
double tch_eta(double g, double l) {
  const double q = l / tch_width(g, l);
  return 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q;
}

TEST_F(ProfileFunctions, TchWidthAndEtaFollowThePublishedFormulas) {
  const double h = 1e-7;
  for (auto [g, l] : std::vector<std::pair<double, double>>{
           {0.1, 0.02}, {0.05, 0.05}, {0.02, 0.3}, {1.3, 0.7}, {0.2, 1e-3}}) {
    SCOPED_TRACE(std::to_string(g) + " " + std::to_string(l));
    double H = 0.0;
    double eta = 0.0;
    Calc_TCH_FWHM_Eta(g, l, H, eta);
    EXPECT_NEAR(H, tch_width(g, l), 1e-12 * H);
    EXPECT_NEAR(eta, tch_eta(g, l), 1e-12);
    double H2 = 0.0;
    double q = 0.0;
    TCH_PV_Params(0, g, l, H2, q);  // without the eta output
    EXPECT_EQ(H2, H);
    EXPECT_DOUBLE_EQ(q, l / H);

    double dHg = 0.0, dHl = 0.0, deg = 0.0, del = 0.0;
    TCH_PV_Derivs(g, l, H, dHg, dHl, deg, del);
    EXPECT_NEAR(dHg, (tch_width(g + h, l) - tch_width(g - h, l)) / (2 * h), 1e-6);
    EXPECT_NEAR(dHl, (tch_width(g, l + h) - tch_width(g, l - h)) / (2 * h), 1e-6);
    EXPECT_NEAR(deg, (tch_eta(g + h, l) - tch_eta(g - h, l)) / (2 * h), 1e-5 * (1 + std::abs(deg)));
    EXPECT_NEAR(del, (tch_eta(g, l + h) - tch_eta(g, l - h)) / (2 * h), 1e-5 * (1 + std::abs(del)));

    // Mode 1 writes nothing unless both width outputs are given; other modes do nothing.
    double only = -1.0;
    TCH_PV_Params(1, g, l, H, q, nullptr, &only, nullptr);
    EXPECT_EQ(only, -1.0);
    double H3 = -2.0, q3 = -3.0, e3 = -4.0;
    TCH_PV_Params(3, g, l, H3, q3, &e3, &only, &only, &only);
    EXPECT_EQ(H3, -2.0);
    EXPECT_EQ(q3, -3.0);
    EXPECT_EQ(e3, -4.0);
    EXPECT_EQ(only, -1.0);
  }
  double H = 0.0;
  double eta = 0.0;
  Calc_TCH_FWHM_Eta(0.3, 0.0, H, eta);
  EXPECT_NEAR(H, 0.3, 1e-15);
  EXPECT_EQ(eta, 1e-6);
  Calc_TCH_FWHM_Eta(0.0, 0.3, H, eta);
  EXPECT_NEAR(H, 0.3, 1e-15);
  EXPECT_NEAR(eta, 1.0, 1e-12);
}

// The exact Pearson VII quantities for m.
double exact_ratio(double m) { return std::tgamma(m) / std::tgamma(m - 0.5); }
double exact_K(double m) {
  const double w = std::sqrt(std::pow(2.0, 1.0 / m) - 1.0);
  return 2.0 * exact_ratio(m) * w / std::sqrt(std::numbers::pi);
}

TEST_F(ProfileFunctions, PearsonConstantsAgreeWithTheGammaFunction) {
  auto& J = job::Current();
  for (double m : {0.6, 0.613, 0.8, 1.0, 1.37, 1.5, 1.599, 1.6, 2.0, 3.31, 7.77, 25.5}) {
    SCOPED_TRACE(m);
    J.Cycle.Peak_Eta(kPhase, kPattern) = m;
    Pearson_VII_Norm(J, kPattern);
    const Pearson_VII_Consts_Type p = J.Cycle.Pearson_VII_Consts(kPhase, kPattern);
    // Linear interpolation in the 0.02-step table: within 1e-3 of the exact value between
    // nodes, exact at the nodes (and carried exactly by the recurrence).
    const bool off_node = std::abs(std::remainder(m - 0.6, 0.02)) > 1e-9;
    EXPECT_NEAR(p.K, exact_K(m), (off_node ? 1e-3 : 1e-12) * exact_K(m));
    // The derivative of ln K: the table's error in R'/R at the reduced m (in [0.6, 1.6)) is
    // carried unchanged by the recurrence.
    const double hm = 1e-5;
    const double dlnK = (std::log(exact_K(m + hm)) - std::log(exact_K(m - hm))) / (2 * hm);
    const double mr = m - std::floor(m - 0.6);
    const double dlnR = (std::log(exact_ratio(mr + hm)) - std::log(exact_ratio(mr - hm))) / (2 * hm);
    EXPECT_NEAR(p.L, dlnK, (off_node ? 2e-3 : 1e-8) * std::abs(dlnR) + 1e-8);
    const double u = std::pow(2.0, 1.0 / m);
    EXPECT_NEAR(p.A, 4.0 * (u - 1.0), 1e-14);
    EXPECT_NEAR(p.Am, m * p.A, 1e-13);
    EXPECT_NEAR(p.G2, 4.0 * std::numbers::ln2 * u / m, 1e-14);
  }
  // Reference values of R(m) = K sqrt(pi) / (2 w).
  const auto ratio = [](double m) {
    auto& current_job = job::Current();
    current_job.Cycle.Peak_Eta(kPhase, kPattern) = m;
    Pearson_VII_Norm(current_job, kPattern);
    const Pearson_VII_Consts_Type& p = current_job.Cycle.Pearson_VII_Consts(kPhase, kPattern);
    return p.K * std::sqrt(std::numbers::pi) / (2.0 * p.w);
  };
  EXPECT_NEAR(ratio(0.6), 0.156535, 1e-6);
  EXPECT_NEAR(ratio(1.0), 0.564190, 1e-6);
  EXPECT_NEAR(ratio(1.5), 0.886227, 1e-6);
  EXPECT_NEAR(ratio(2.0), 1.128380, 1e-6);
}

TEST_F(ProfileFunctions, PearsonWithMEqualToOneIsTheLorentzian) {
  auto& J = job::Current();
  J.Cycle.Profile_Context.Fwhm = 0.45;
  J.Cycle.Peak_Eta(kPhase, kPattern) = 1.0;
  Pearson_VII_Norm(J, kPattern);
  EXPECT_NEAR(J.Cycle.Pearson_VII_Consts(kPhase, kPattern).K, 0.63662, 1e-5);
  for (double d : {0.0, 0.2, 1.7}) {
    const double p7 = shape_at(6, d);
    const double dp7 = J.Cycle.Profile_Context.Dln_Dx2;
    EXPECT_NEAR(p7, shape_at(1, d), 1e-12) << d;
    EXPECT_NEAR(dp7, J.Cycle.Profile_Context.Dln_Dx2, 1e-12) << d;
  }
}

TEST_F(ProfileFunctions, PearsonExponentBelowTheLimitStopsTheRun) {
  const auto listing = scratch_folders::removed_after(std::filesystem::current_path() / "tavrel_profile_pearson.out");
  ASSERT_EQ(file_units::open(Listing_Unit, listing.string(), file_units::Mode::Write), 0);
  for (double m : {0.59, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    job::Current().Cycle.Peak_Eta(kPhase, kPattern) = m;
    try {
      Pearson_VII_Norm(job::Current(), kPattern);
      ADD_FAILURE() << "no stop for m = " << m;
    } catch (const Program_Stop& e) {
      EXPECT_EQ(e.Text, " Pearson VII M-value unacceptable!");
      EXPECT_NE(e.Exit_Status, Exit_Normal);
    }
  }
  file_units::close(Listing_Unit);
  std::ifstream in(listing);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    EXPECT_EQ(line.rfind(" => Unacceptable M value in calculating Pearson VII function", 0), 0u);
    ++lines;
  }
  EXPECT_EQ(lines, 4);
  std::filesystem::remove(listing);
}

TEST_F(ProfileFunctions, IllegalCodeStopsTheRun) {
  job::Current().Cycle.Profile_Context.Fwhm = 1.0;
  for (int code : {14, -1}) {
    try {
      Calc_Profile_Function(job::Current(), kPattern, code, 0.0, 30.0);
      ADD_FAILURE() << "no stop for code " << code;
    } catch (const Program_Stop& e) {
      EXPECT_EQ(e.Text, " Illegal profile function request");
    }
  }
}

TEST_F(ProfileFunctions, EvalProfileCodeTakesTheCodesOfTheOptimisedModes) {
  // Codes 5, 7 and 12 give the peak of the current phase with its kept eta, at the peak
  // position of the profile state; every other code stops the run, also those that the general
  // routine knows.
  auto& J = job::Current();
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  J.Control.Calc_Mode(kPattern) = 0;
  J.Control.Uni(kPattern) = 0;
  J.Cycle.Peak_Eta(kPhase, kPattern) = 0.35;
  c.Fwhm = 0.12;
  c.Two_Theta_Peak = 40.0;
  c.Asym_SL = 0.02;
  c.Asym_DL = 0.015;
  for (int code : {5, 7, 12}) {
    for (bool asym : {false, true}) {
      for (double delta : {-0.3, -0.05, 0.0, 0.1}) {
        SCOPED_TRACE(testing::Message() << "code " << code << " asym " << asym << " at " << delta);
        c.Asym_On = asym;
        c.Delta = delta;
        c.Two_Theta = 40.0 + delta;
        const double X = (delta / c.Fwhm) * (delta / c.Fwhm);
        const double general = Calc_Profile_Function(J, kPattern, code, X, 40.0);
        EXPECT_EQ(Eval_Profile_Code(J, kPattern, code, X), general);
        // The pseudo-Voigt mode and the fast neutron mode give the value to single precision
        // (the axial divergence in single precision).
        for (int mode : {10, 1}) {
          J.Control.Calc_Mode(kPattern) = mode;
          EXPECT_NEAR(Eval_Profile_Code(J, kPattern, code, X), general, 1e-5 * 0.94 / c.Fwhm) << "mode " << mode;
        }
        J.Control.Calc_Mode(kPattern) = 0;
      }
    }
  }
  for (int code : {0, 4, 6, 11, 13, 14}) {
    try {
      Eval_Profile_Code(J, kPattern, code, 0.0);
      ADD_FAILURE() << "no stop for code " << code;
    } catch (const Program_Stop& e) {
      EXPECT_EQ(e.Text, " Illegal profile function request");
    }
  }
}

// A table whose values are bilinear in x and angle, so that its interpolation is exact and its
// extrapolations are the same bilinear function.
double bilinear(double x, double angle) { return (2.0 + 0.5 * x) * (1.0 + 0.01 * angle); }

void load_bilinear_table(int n_angles) {
  auto& t = job::Current().Cycle.Numerical_Profile_Table;
  t.N_Angles = n_angles;
  t.Angles = {20.0, 50.0, 90.0};
  t.Angles.resize(static_cast<std::size_t>(n_angles));
  t.N_Abscissae = 5;
  t.Abscissae = {-2.0, -1.0, 0.0, 0.5, 2.0};
  for (int b = 1; b <= n_angles; ++b)
    for (int i = 1; i <= 5; ++i) t.Values(i, b) = bilinear(t.Abscissae[i - 1], t.Angles[b - 1]);
}

TEST_F(ProfileFunctions, NumericalProfileInterpolatesInAngleAndAbscissa) {
  auto& J = job::Current();
  J.Cycle.Profile_Context.Fwhm = 0.5;
  load_bilinear_table(3);
  for (double angle : {20.0, 35.0, 50.0, 71.3, 10.0 /* below the first angle */,
                       120.0 /* beyond the last: last interval extended */}) {
    for (double x : {-1.7, -1.0, 0.25, 1.9, -2.6 /* below the first abscissa */}) {
      SCOPED_TRACE(std::to_string(angle) + " " + std::to_string(x));
      const double f = shape_at(8, x * 0.5, angle);
      EXPECT_NEAR(f, bilinear(x, angle) / 0.5, 1e-12);
      // D = -s/(2 x f) with the slope s of the interval.
      const double s = 0.5 * (1.0 + 0.01 * angle);
      EXPECT_NEAR(J.Cycle.Profile_Context.Dln_Dx2, -s / (2.0 * x * bilinear(x, angle)), 1e-12);
    }
    EXPECT_EQ(shape_at(8, 2.0 * 0.5, angle), 0.0);  // at the last abscissa
    EXPECT_EQ(J.Cycle.Profile_Context.Dln_Dx2, 0.0);
    EXPECT_EQ(shape_at(8, 2.3 * 0.5, angle), 0.0);
  }
  // Near x = 0 the logarithmic derivative is not formed.
  shape_at(8, 1e-7, 30.0);
  EXPECT_EQ(J.Cycle.Profile_Context.Dln_Dx2, 0.0);
  // One tabulated angle: its column serves every peak.
  load_bilinear_table(1);
  EXPECT_NEAR(shape_at(8, 0.1, 77.0), bilinear(0.2, 20.0) / 0.5, 1e-12);
  // No table read: no profile.
  J.Cycle.Numerical_Profile_Table = Numerical_Profile_Table_Type{};
  EXPECT_EQ(shape_at(8, 0.1, 30.0), 0.0);
}

TEST_F(ProfileFunctions, SplitVoigtBreadthInvertsTheTchCombination) {
  // From Gaussian and Lorentzian widths to H and eta and back, over the whole range of their
  // ratio: the two empirical approximations (TCH width and breadth split) agree on both widths
  // within 2 % of H (1.7 % at the worst ratio, near HL = HG/2).
  for (double ratio : {0.0, 0.05, 0.2, 0.5, 1.0, 2.0, 5.0, 20.0}) {
    SCOPED_TRACE(ratio);
    const double g = 0.1;
    const double l = ratio * g;
    double H = 0.0;
    double eta = 0.0;
    Calc_TCH_FWHM_Eta(g, l, H, eta);
    double HG = 0.0;
    double HL = 0.0;
    Split_Voigt_Breadth(H, eta, HG, HL);
    EXPECT_NEAR(HG, g, 0.02 * H);
    EXPECT_NEAR(HL, l, 0.02 * H);
  }
  double HG = 0.0;
  double HL = 0.0;
  Split_Voigt_Breadth(0.2, 0.0, HG, HL);
  EXPECT_NEAR(HG, 0.2, 0.005 * 0.2);
  EXPECT_NEAR(HL, 0.0, 0.005 * 0.2);
  // Beyond 1 the breadth ratio falls below 2/pi: no Lorentzian width, the Gaussian width is
  // the breadth itself, 2H/(phi*2.1289341).
  for (const double eta : {1.001, 1.2}) {
    SCOPED_TRACE(eta);
    const double phi = 2.0 * (eta / 3.1415927 + (1.0 - eta) / 2.1289341);
    Split_Voigt_Breadth(1.0, eta, HG, HL);
    EXPECT_EQ(HL, 0.0);
    EXPECT_NEAR(HG, 2.0 / (phi * 2.1289341), 1e-6);
  }
}

TEST_F(ProfileFunctions, AsymmetryTerms) {
  double fa = 1.0;
  double fb = 1.0;
  Calc_Asym_Terms(0.0, fa, fb);
  EXPECT_EQ(fa, 0.0);
  EXPECT_EQ(fb, 0.0);
  // Fa is -d/dz exp(-z^2).
  const double z = 0.7;
  Calc_Asym_Terms(z, fa, fb);
  EXPECT_NEAR(fa, -(std::exp(-(z + 1e-6) * (z + 1e-6)) - std::exp(-(z - 1e-6) * (z - 1e-6))) / 2e-6, 1e-9);
  EXPECT_NEAR(fb, fa * (4.0 * z * z - 3.0), 1e-15);
}

// The exponential of the profile loops: within one unit in the last place of std::exp over the
// arguments the profiles give it and beyond, the same bits whether taken alone or among others
// (every length, so that the partly filled last vector shows), and std::exp itself outside its
// range and for infinities and NaN.
TEST(FastExp, WithinOneUlpAndTheSameBitsInEveryForm) {
  const auto ulps = [](double a, double b) {
    std::int64_t ia, ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    return ia > ib ? ia - ib : ib - ia;
  };
  std::vector<double> x;
  for (int k = 0; k <= 200000; ++k) x.push_back(-699.99 + 1399.98 * k / 200000.0);
  for (double v : {0.0, -0.0, 1e-300, -1e-17, -0.5 * std::numbers::ln2, 0.5 * std::numbers::ln2,
                   -64.0, -177.445678, -700.0, 700.0, -745.2, -750.0, 709.9, 710.0, -699.999,
                   699.999, -705.0, -708.5, -720.0})  // the last three with subnormal results
    x.push_back(v);
  // Both sides of the reduction's boundaries (k + 1/2) ln2.
  for (int k = -1009; k <= 1009; k += 3)
    for (double side : {-1.0, 1.0}) {
      const double b = (k + 0.5) * std::numbers::ln2;
      if (b > -700.0 && b < 700.0) x.push_back(std::nextafter(b, b + side));
    }
  std::int64_t worst = 0;
  for (double v : x) {
    const double e = std::exp(v);
    if (e == 0.0 || !std::isfinite(e)) {
      EXPECT_EQ(fast_exp(v), e) << v;
      continue;
    }
    worst = std::max(worst, ulps(fast_exp(v), e));
  }
  EXPECT_LE(worst, 1);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(fast_exp(-inf), 0.0);
  EXPECT_EQ(fast_exp(inf), inf);
  EXPECT_TRUE(std::isnan(fast_exp(std::numeric_limits<double>::quiet_NaN())));
  // Every length from every start, apart and in place: whole blocks, the last vectors with the
  // last of them overlapping the one before, and fewer than a vector; an argument outside the
  // range once within 40 in-range ones and at the ends of a block.
  std::vector<double> mixed = {-3.2, -700.5, 0.1, -inf, -177.4, 12.0, -0.0, 750.0, -64.0, -1e-9,
                               std::numeric_limits<double>::quiet_NaN(), -9.9, -20.0, 3.0, -45.0,
                               -0.7, -300.0, -2.5, -6.0};
  for (int q = 0; q < 40; ++q) mixed.push_back(-0.37 * q);
  mixed.push_back(-800.0);
  for (int q = 0; q < 33; ++q) mixed.push_back(0.11 * q - 2.0);
  mixed.push_back(-708.5);  // a subnormal result
  for (int q = 0; q < 12; ++q) mixed.push_back(-1.3 * q);
  for (std::size_t start = 0; start < mixed.size(); ++start)
    for (std::size_t n = 1; start + n <= mixed.size(); ++n) {
      std::vector<double> y(n), in_place(mixed.begin() + start, mixed.begin() + start + n);
      fast_exp_n(mixed.data() + start, y.data(), n);
      fast_exp_n(in_place.data(), in_place.data(), n);
      for (std::size_t q = 0; q < n; ++q) {
        const double one = fast_exp(mixed[start + q]);
        if (std::isnan(one)) {
          EXPECT_TRUE(std::isnan(y[q]) && std::isnan(in_place[q]));
        } else {
          EXPECT_EQ(ulps(y[q], one), 0) << mixed[start + q] << " at " << q << " of " << n;
          EXPECT_EQ(ulps(in_place[q], one), 0) << mixed[start + q] << " at " << q << " of " << n;
        }
      }
    }
}

}  // namespace
