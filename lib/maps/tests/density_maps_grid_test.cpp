// Statistics, interpolation, resampling and sections of density maps.
#include <gtest/gtest.h>

#include <cmath>

#include "maps/ksx_density_maps.h"

namespace DM = KSX_Density_Maps;

namespace {

// A smooth periodic map: value at fractional (x, y, z).
double smooth(double x, double y, double z) {
  const double tau = 2.0 * M_PI;
  return std::sin(tau * x) + 0.5 * std::cos(tau * y) * std::sin(tau * z) + 0.25 * std::cos(tau * 2 * x);
}

DM::Map_Type sampled(int n1, int n2, int n3) {
  DM::Map_Type m(n1, n2, n3);
  for (int k = 1; k <= n3; ++k)
    for (int j = 1; j <= n2; ++j)
      for (int i = 1; i <= n1; ++i)
        m(i, j, k) = smooth(double(i - 1) / n1, double(j - 1) / n2, double(k - 1) / n3);
  return m;
}

}  // namespace

TEST(DensityMapStatistics, ValuesSigmaCutAndZeroExtent) {
  double mx = -1, mn = -1, mean = -1, sigma = -1;
  DM::Map_Type flat(3, 4, 5);
  flat.fill(2.5);
  DM::Density_Map_Statistics(flat, mx, mn, mean, sigma);
  EXPECT_FALSE(DM::Map_Error);
  EXPECT_DOUBLE_EQ(mx, 2.5);
  EXPECT_DOUBLE_EQ(mn, 2.5);
  EXPECT_NEAR(mean, 2.5, 1e-12);
  EXPECT_EQ(sigma, 0.0);

  // Half 0, half v: deviation v/2, reported as 0 when the variance is 1e-4 or less.
  for (const auto& [v, expected] : {std::pair{0.01, 0.0}, std::pair{0.04, 0.02}}) {
    DM::Map_Type m(2, 2, 2);
    for (int q = 0; q < 8; ++q) m.data()[q] = q % 2 ? v : 0.0;
    DM::Density_Map_Statistics(m, mx, mn, mean, sigma);
    EXPECT_NEAR(sigma, expected, 1e-12) << v;
    EXPECT_DOUBLE_EQ(mx, v);
    EXPECT_DOUBLE_EQ(mn, 0.0);
    EXPECT_NEAR(mean, v / 2, 1e-15);
  }

  DM::Map_Type empty(4, 0, 3);
  mx = 7, mn = 8, mean = 9, sigma = 10;
  DM::Density_Map_Statistics(empty, mx, mn, mean, sigma);
  EXPECT_TRUE(DM::Map_Error);
  EXPECT_EQ(DM::Map_Error_Text, "Some dimension on Rho is zero");
  EXPECT_EQ(mx, 7);
  EXPECT_EQ(mn, 8);
  EXPECT_EQ(mean, 9);
  EXPECT_EQ(sigma, 10);
  DM::Density_Map_Statistics(flat, mx, mn, mean, sigma);
  EXPECT_FALSE(DM::Map_Error);
  EXPECT_TRUE(DM::Map_Error_Text.empty());
}

TEST(DensityMapInterpolation, CornersMidpointsAndZeroCrossing) {
  EXPECT_DOUBLE_EQ(DM::Linear_Interpol(0.25, 2.0, 6.0), 3.0);
  const double c00 = 1, c01 = 3, c10 = -2, c11 = 7;
  EXPECT_DOUBLE_EQ(DM::Bilinear_Interpol(0, 0, c00, c01, c10, c11), c00);
  EXPECT_DOUBLE_EQ(DM::Bilinear_Interpol(1, 0, c00, c01, c10, c11), c10);
  EXPECT_DOUBLE_EQ(DM::Bilinear_Interpol(0, 1, c00, c01, c10, c11), c01);
  EXPECT_DOUBLE_EQ(DM::Bilinear_Interpol(1, 1, c00, c01, c10, c11), c11);
  EXPECT_DOUBLE_EQ(DM::Bilinear_Interpol(0.5, 0.5, c00, c01, c10, c11), 2.25);
  // The trilinear polynomial a + bu + ct + ds + e u t s is reproduced exactly.
  auto f = [](double u, double t, double s) { return 1 + 2 * u - 3 * t + 0.5 * s + 4 * u * t * s; };
  EXPECT_NEAR(DM::Trilinear_Interpol(0.3, 0.6, 0.8, f(0, 0, 0), f(0, 0, 1), f(0, 1, 0), f(0, 1, 1),
                                     f(1, 0, 0), f(1, 0, 1), f(1, 1, 0), f(1, 1, 1)),
              f(0.3, 0.6, 0.8), 1e-12);
  const double fv[] = {0.0, -1.0, 3.0}, xv[] = {0.0, 2.0, 4.0};
  EXPECT_DOUBLE_EQ(DM::Segment_Zero_Crossing(1, 2, fv, xv), 2.5);
}

TEST(DensityMapOverBox, WholeCellRolledCellAndShiftedBox) {
  const int n1 = 8, n2 = 6, n3 = 5;
  const DM::Map_Type rho = sampled(n1, n2, n3);
  DM::Map_Type out;
  DM::Map_Over_Box(rho, {n1, n2, n3}, {0, 1, 0, 1, 0, 1}, out);
  ASSERT_EQ(out.extent(1), n1 + 1);
  for (int k = 1; k <= n3 + 1; ++k)
    for (int j = 1; j <= n2 + 1; ++j)
      for (int i = 1; i <= n1 + 1; ++i)
        ASSERT_EQ(out(i, j, k), rho(i <= n1 ? i : 1, j <= n2 ? j : 1, k <= n3 ? k : 1));

  // Half a cell along a: each output point is the grid value at the same fractional position.
  DM::Map_Over_Box(rho, {n1, n2, n3}, {-0.5, 0.5, 0, 1, 0, 1}, out);
  for (int k = 1; k <= n3 + 1; ++k)
    for (int j = 1; j <= n2 + 1; ++j)
      for (int i = 1; i <= n1 + 1; ++i) {
        const int src = (i - 1 + n1 / 2) % n1 + 1;
        ASSERT_NEAR(out(i, j, k), rho(src, j <= n2 ? j : 1, k <= n3 ? k : 1), 1e-9) << i;
      }

  // A box off the grid: trilinear values of the smooth map, within the interpolation error.
  const int m = 24;
  const DM::Map_Type fine = sampled(m, m, m);
  DM::Map_Over_Box(fine, {m, m, m}, {0.13, 0.63, 0.21, 0.71, 0.05, 0.55}, out);
  double worst = 0;
  for (int k = 1; k <= m + 1; k += 3)
    for (int j = 1; j <= m + 1; j += 2)
      for (int i = 1; i <= m + 1; ++i) {
        const double x = 0.13 + 0.5 * (i - 1) / m, y = 0.21 + 0.5 * (j - 1) / m,
                     z = 0.05 + 0.5 * (k - 1) / m;
        worst = std::max(worst, std::abs(out(i, j, k) - smooth(x, y, z)));
      }
  EXPECT_LT(worst, 0.03);
}

TEST(DensityMapSection, ReproducesGridPlanesOfEachAxis) {
  const int n1 = 6, n2 = 5, n3 = 4;
  const DM::Map_Type rho = sampled(n1, n2, n3);
  ksx::Array<double, 2> sec;
  // Axis code 1: a-b plane at layer k; the layer N3+1 is the layer 1.
  for (int layer : {2, n3 + 1}) {
    DM::Calc_Map_Section(rho, {n1, n2, n3}, 1, layer, {0, 0, double(n1 - 1) / n1, double(n2 - 1) / n2},
                         n1, n2, sec);
    const int k = layer == n3 + 1 ? 1 : layer;
    for (int i = 1; i <= n1; ++i)
      for (int j = 1; j <= n2; ++j) ASSERT_NEAR(sec(i, j), rho(i, j, k), 1e-9) << i << " " << j;
  }
  // Axis code 2: b-c plane at layer i; code 3: c-a plane at layer j.
  DM::Calc_Map_Section(rho, {n1, n2, n3}, 2, 3, {0, 0, double(n2 - 1) / n2, double(n3 - 1) / n3}, n2,
                       n3, sec);
  for (int j = 1; j <= n2; ++j)
    for (int k = 1; k <= n3; ++k) ASSERT_NEAR(sec(j, k), rho(3, j, k), 1e-9);
  DM::Calc_Map_Section(rho, {n1, n2, n3}, 3, 4, {0, 0, double(n3 - 1) / n3, double(n1 - 1) / n1}, n3,
                       n1, sec);
  for (int k = 1; k <= n3; ++k)
    for (int i = 1; i <= n1; ++i) ASSERT_NEAR(sec(k, i), rho(i, 4, k), 1e-9);
  // An unknown axis code leaves a cleared section.
  DM::Calc_Map_Section(rho, {n1, n2, n3}, 4, 1, {0, 0, 1, 1}, n1, n2, sec);
  for (double v : sec) ASSERT_EQ(v, 0.0);
}
