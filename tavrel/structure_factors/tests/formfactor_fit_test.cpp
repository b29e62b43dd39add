// The fit of analytic form-factor coefficients reproduces a tabulated four-Gaussian factor.
#include <gtest/gtest.h>

#include <cmath>

#include "tavrel/control_data/control_reset.h"
#include "tavrel/structure_factors/formfactor_fit.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace tavrel;

// An iron-like X-ray form factor, s = sin(theta)/lambda.
double fe(double s) {
  const double a[4] = {11.7695, 7.3573, 3.5222, 2.3045}, b[4] = {4.7611, 0.3072, 15.3535, 76.8805};
  double f = 1.0369;
  for (int i = 0; i < 4; ++i) f += a[i] * std::exp(-b[i] * s * s);
  return f;
}

TEST(FormFactorFit, ReproducesTheTabulatedPointsAndItsOwnForwardValue) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  auto& pts = J.Structure.FormFactor_Fit_Points(2);
  pts.clear();
  for (int i = 0; i <= 30; ++i) pts.push_back({0.04 * i, fe(0.04 * i)});
  // The cost vanishes at the generating coefficients (fifth term the constant).
  const std::array<double, 10> exact = {11.7695, 4.7611, 7.3573, 0.3072, 3.5222, 15.3535, 2.3045, 76.8805, 1.0369, 0};
  EXPECT_LT(FormFactor_Fit_Cost(J, exact, 31, 2), 1e-20);
  J.Structure.Form_Values(11, 3, 2) = 26.0;  // Z is left alone
  Fit_FormFactor_Coeffs(J, 3, 31, 2);
  std::array<double, 10> P{};
  for (int i = 0; i < 9; ++i) P[i] = J.Structure.Form_Values(i + 1, 3, 2);
  EXPECT_LT(std::sqrt(FormFactor_Fit_Cost(J, P, 31, 2) / 31), 1e-3 * fe(0));
  for (double s : {0.0, 0.1, 0.37, 0.9}) {
    double f = P[8];
    for (int j = 0; j < 4; ++j) f += P[2 * j] * std::exp(-P[2 * j + 1] * s * s);
    EXPECT_NEAR(f, fe(s), 2e-3 * fe(0)) << s;  // within 0.2 % of f(0)
  }
  EXPECT_DOUBLE_EQ(J.Structure.Form_Values(10, 3, 2), P[0] + P[2] + P[4] + P[6] + P[8]);
  EXPECT_EQ(J.Structure.Form_Values(11, 3, 2), 26.0);
  // A count beyond the list fits the points there are: the same coefficients.
  Fit_FormFactor_Coeffs(J, 4, 45, 2);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(J.Structure.Form_Values(i, 4, 2), J.Structure.Form_Values(i, 3, 2)) << i;
}

}  // namespace
