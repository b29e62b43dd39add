// The Becker-Coppens extinction factor and its derivatives, the absorption coefficients of
// time-of-flight banks, and the pattern's intensity-correction functions against values
// worked out by hand from their formulas.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/reflections/correction_functions.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/reflections/reflection_lists.h"

namespace {

using namespace tavrel;

struct Extinction_Case {
  const char* what;
  std::array<double, 4> rec;  // k0, k1, A, B
  double G;
  int model;
  double y;
};

// Q = 0.9 and T = 1 throughout: f = 1.5 T / k1 = 0.5 for k1 = 3.
TEST(Extinction, FactorOfBothMosaicModelsAndTheirDerivatives) {
  const double inf_g = 1.0e12;
  const std::vector<Extinction_Case> cases = {
      // h = (1 + 0.25 / 0.5)^(-1/2), x = 0.6 h, t = 1 + x / 4.
      {"Gaussian mosaic", {2, 3, 0.5, 0.25}, 0.5, 1, 0.6922607773674315},
      // h = 1 / (1 + 0.5 / 0.75) = 0.6, x = 0.36: (1 + 0.72 + 0.0648 / 1.09)^(-1/2).
      {"Lorentzian mosaic", {2, 3, 0.5, 0.25}, 0.5, 2, 0.7496476108971597},
      // A = B = 0: (1 + 2x)^(-1/2) with x = 0.36.
      {"no A, B", {2, 3, 0, 0}, 0.5, 2, 1.0 / std::sqrt(1.72)},
      // G without bound: h = 1, x = 0.6.
      {"unbounded G", {2, 3, 0, 0}, inf_g, 2, 1.0 / std::sqrt(2.2)},
      {"unknown model", {2, 3, 0.5, 0.25}, 0.5, 3, 1.0},
      {"zero intensity", {0, 3, 0.5, 0.25}, 0.5, 1, 1.0},
  };
  for (const Extinction_Case& c : cases) {
    SCOPED_TRACE(c.what);
    double y = 0, dT = 7, dG = 7;
    Calc_Extinction_BC(0.9, c.rec, 1.0, c.G, c.model, y, &dT, &dG);
    EXPECT_NEAR(y, c.y, 1e-13);
    // Derivatives against central differences.
    const double e = 1e-6;
    double yp = 0, ym = 0;
    Calc_Extinction_BC(0.9, c.rec, 1.0 + e, c.G, c.model, yp);
    Calc_Extinction_BC(0.9, c.rec, 1.0 - e, c.G, c.model, ym);
    EXPECT_NEAR(dT, (yp - ym) / (2 * e), 1e-8);
    if (c.G < inf_g) {
      Calc_Extinction_BC(0.9, c.rec, 1.0, c.G + e, c.model, yp);
      Calc_Extinction_BC(0.9, c.rec, 1.0, c.G - e, c.model, ym);
      EXPECT_NEAR(dG, (yp - ym) / (2 * e), 1e-8);
    }
    if (c.model != 1 && c.model != 2) {
      EXPECT_EQ(dT, 0.0);
      EXPECT_EQ(dG, 0.0);
    }
  }
  // Only the requested derivative is written.
  double y = 0, dG = 7;
  Calc_Extinction_BC(0.9, {2, 3, 0.5, 0.25}, 1.0, 0.5, 1, y, nullptr, &dG);
  EXPECT_NE(dG, 7.0);
  double dT = 7;
  Calc_Extinction_BC(0.9, {2, 3, 0.5, 0.25}, 1.0, 0.5, 1, y, &dT, nullptr);
  EXPECT_NE(dT, 7.0);
}

TEST(AbsorptionCoefficients, BankAtZeroAndAtHalfAndPerPattern) {
  auto& J = job::Current();
  Init_Reflection_Lists(J);
  Set_Absorption_Coeffs(J, 0.0, 1);
  const std::array<double, 10> at0 = {1.7133, -0.0927, 1.697653, 25.99978 - 26.0456, -0.02489,
                                      0.003045, 0.01433902, 0.013869 + 0.337894, 1.163198 + 1.933433,
                                      4.4365e-4 - 0.004259};
  // a = 1/2: b = 1/4, sqrt(a) = 0.70711, a^(1/4) = 0.84090, a^(3/2) = 0.35355.
  const std::array<double, 10> at_half = {1.7041, -0.18645, 1.697653, -0.3009566747565633,
                                          0.005353127259966159, 0.003866, 0.0581970525,
                                          0.4084737886311379, 1.0942634944758978, 0.0004436499999960595};
  Set_Absorption_Coeffs(J, 0.5, 2);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_NEAR(J.Reflections.Absorption_Coeffs(i, 1), at0[static_cast<std::size_t>(i - 1)], 1e-12) << "c" << i;
    EXPECT_NEAR(J.Reflections.Absorption_Coeffs(i, 2), at_half[static_cast<std::size_t>(i - 1)], 1e-12) << "c" << i;
  }
}

class CorrFunction : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& J = job::Current();
    Init_Reflection_Lists(J);
    J.Control.Cor(1) = 1;
    J.Reflections.Intensity_Corr_Data(1).N = 3;
    J.Reflections.Intensity_Corr_Data(1).Xc = {10, 20, 40};
    J.Reflections.Intensity_Corr_Data(1).Yc = {1, 3, 4};
  }
  void TearDown() override { job::Current().Control.Cor(1) = 0; }
};

TEST_F(CorrFunction, TableAndPowerSeriesAtTheirEdges) {
  auto& J = job::Current();
  struct At {
    double x, value;
  };
  // Linear between the points, the first interval below the table, the last value at and
  // beyond the last point.
  for (const At& t : std::vector<At>{{15, 2}, {20, 3}, {30, 3.5}, {10, 1}, {5, 0}, {40, 4}, {55, 4}})
    EXPECT_DOUBLE_EQ(Calc_Corr_Function(J, 1, t.x), t.value) << "x = " << t.x;
  // One point: its value everywhere; an empty table: no correction.
  J.Reflections.Intensity_Corr_Data(1).N = 1;
  EXPECT_DOUBLE_EQ(Calc_Corr_Function(J, 1, 15), 1.0);
  EXPECT_DOUBLE_EQ(Calc_Corr_Function(J, 1, 5), 1.0);
  J.Reflections.Intensity_Corr_Data(1).N = 0;
  EXPECT_DOUBLE_EQ(Calc_Corr_Function(J, 1, 15), 1.0);
  // Any other Cor: the series 1 + 3x + 4x^2; below two terms just the first.
  J.Control.Cor(1) = 0;
  J.Reflections.Intensity_Corr_Data(1).N = 3;
  EXPECT_DOUBLE_EQ(Calc_Corr_Function(J, 1, 0.5), 1 + 1.5 + 1.0);
  J.Reflections.Intensity_Corr_Data(1).N = 1;
  EXPECT_DOUBLE_EQ(Calc_Corr_Function(J, 1, 0.5), 1.0);
}

TEST_F(CorrFunction, X4ScalesByHalfA4P9) {
  auto& J = job::Current();
  J.Control.Pattern_Params.Value(Slot_Lambda, 1) = 1.6;
  double v = 0;
  // d = 0.5 * 2^4 * 1.6 = 12.8.
  Calc_Corr_Function_X4(J, 1, 2.0, 30, v);
  EXPECT_DOUBLE_EQ(v, 12.8 * 3.5);
  J.Control.Cor(1) = 0;
  Calc_Corr_Function_X4(J, 1, 2.0, 0.5, v);
  EXPECT_DOUBLE_EQ(v, 12.8);
  J.Reflections.Intensity_Corr_Data(1).Poly = true;
  Calc_Corr_Function_X4(J, 1, 2.0, 0.5, v);
  EXPECT_DOUBLE_EQ(v, 12.8 * 3.5);
  J.Control.Pattern_Params.Value(Slot_Lambda, 1) = 0;
}

}  // namespace
