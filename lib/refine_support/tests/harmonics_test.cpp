#include "refine_support/ksx_harmonics.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "text/file_units.h"

namespace {

using namespace KSX_Harmonics;
namespace fs = std::filesystem;
using Vec = std::array<double, 3>;

constexpr double Pi = std::numbers::pi;

Vec direction(double theta, double phi) {
  return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

// Gauss-Legendre nodes and weights on [-1, 1].
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(n, 0);
  w.assign(n, 0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(Pi * (i + 0.75) / (n + 0.5));
    double dp = 0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-16) break;
    }
    x[i] = z;
    w[i] = 2 / ((1 - z * z) * dp * dp);
  }
}

struct Index {
  int l, m, p;
};

std::vector<Index> harmonics_up_to(int lmax) {
  std::vector<Index> v;
  for (int l = 0; l <= lmax; ++l)
    for (int m = 0; m <= l; ++m) {
      v.push_back({l, m, +1});
      if (m > 0) v.push_back({l, m, -1});
    }
  return v;
}

TEST(Harmonics, RealHarmonicsAreOrthonormalOnTheSphere) {
  // Gauss-Legendre in cos(theta) times an even grid in phi integrates every product exactly.
  const int lmax = 12;
  std::vector<double> x, w;
  gauss_legendre(lmax + 2, x, w);
  const int nphi = 2 * lmax + 3;
  const auto idx = harmonics_up_to(lmax);
  std::vector<std::vector<double>> values(idx.size());
  std::vector<double> weight;
  for (std::size_t a = 0; a < x.size(); ++a)
    for (int b = 0; b < nphi; ++b) {
      const double phi = 2 * Pi * b / nphi;
      const Vec u = direction(std::acos(x[a]), phi);
      weight.push_back(w[a] * 2 * Pi / nphi);
      for (std::size_t h = 0; h < idx.size(); ++h)
        values[h].push_back(Real_Spher_Harmonic(idx[h].l, idx[h].m, idx[h].p, u));
    }
  double worst = 0;
  for (std::size_t a = 0; a < idx.size(); ++a)
    for (std::size_t b = a; b < idx.size(); ++b) {
      double s = 0;
      for (std::size_t k = 0; k < weight.size(); ++k) s += weight[k] * values[a][k] * values[b][k];
      worst = std::max(worst, std::fabs(s - (a == b ? 1.0 : 0.0)));
    }
  EXPECT_LT(worst, 1e-12);
}

TEST(Harmonics, AgreeWithTheStandardSphericalHarmonics) {
  // y(l, m, +) = sqrt(2) Y_lm(theta) cos(m phi) for m > 0, with the same (-1)^m factor.
  for (int l = 0; l <= 20; ++l)
    for (int m = 0; m <= l; ++m)
      for (auto [theta, phi] : std::vector<std::pair<double, double>>{{0.3, 1.1}, {2.0, -2.5}}) {
        const double base = std::sph_legendre(l, m, theta) * (m == 0 ? 1.0 : std::sqrt(2.0));
        const Vec u = direction(theta, phi);
        EXPECT_NEAR(Real_Spher_Harmonic(l, m, 1, u), base * std::cos(m * phi), 1e-12) << l << m;
        EXPECT_NEAR(Real_Spher_Harmonic(l, m, -1, u), m == 0 ? 0.0 : base * std::sin(m * phi), 1e-12);
        EXPECT_NEAR(Real_Spher_Harmonic_Ang(l, m, 1, theta / (Pi / 180), phi / (Pi / 180)),
                    base * std::cos(m * phi), 1e-12);
      }
}

TEST(Harmonics, EdgeValues) {
  const double y00 = 1 / std::sqrt(4 * Pi);
  for (const Vec& u : {Vec{0, 0, 1}, Vec{3, -4, 12}, Vec{0.004, 0, 0}, Vec{0, 0, -1}})
    EXPECT_NEAR(Real_Spher_Harmonic(0, 0, 1, u), y00, 1e-15);
  EXPECT_EQ(Real_Spher_Harmonic(0, 0, 1, {0, 0, 0}), 0.0);
  EXPECT_EQ(Real_Spher_Harmonic(0, 0, 1, {0.002, 0, 0}), 0.0);  // squared length 4e-6
  EXPECT_NEAR(Real_Spher_Harmonic(1, 1, 1, {1, 0, 0}), -0.4886025, 1e-7);
  EXPECT_NEAR(Real_Spher_Harmonic(1, 1, -1, {0, 1, 0}), -0.4886025, 1e-7);
  // On the z axis phi is 0 and every m > 0 vanishes; the sine type of m = 0 is zero.
  for (int l = 1; l <= 8; ++l) {
    for (int m = 1; m <= l; ++m) {
      EXPECT_EQ(Real_Spher_Harmonic(l, m, 1, {0, 0, 2}), 0.0);
      EXPECT_EQ(Real_Spher_Harmonic(l, m, -1, {0, 0, -1}), 0.0);
    }
    EXPECT_EQ(Real_Spher_Harmonic(l, 0, -1, {0.3, 0.4, 0.5}), 0.0);
  }
  // Out of range.
  EXPECT_EQ(Assoc_Legendre(2, 3, 0.5), 0.0);
  EXPECT_EQ(Assoc_Legendre(2, 1, 1.5), 0.0);
  EXPECT_EQ(Assoc_Legendre(2, -1, 0.5), 0.0);
  EXPECT_EQ(Real_Spher_Harmonic(2, 3, 1, {1, 0, 0}), 0.0);
  EXPECT_EQ(Real_Spher_Harmonic(-1, 0, 1, {1, 0, 0}), 0.0);
  EXPECT_EQ(Real_Spher_Harmonic_Ang(2, -1, 1, 30, 40), 0.0);
  // Legendre values with the (-1)^m factor.
  EXPECT_NEAR(Assoc_Legendre(3, 0, 0.4), 0.5 * (5 * 0.064 - 3 * 0.4), 1e-15);
  EXPECT_NEAR(Assoc_Legendre(2, 2, 0.4), 3 * (1 - 0.16), 1e-15);
  EXPECT_NEAR(Assoc_Legendre(1, 1, 0.6), -0.8, 1e-15);
}

TEST(Harmonics, NearUnitVectorsAndThePole) {
  // Squared length 1.00001 is within 2e-5 of 1: the vector is used as it is.
  const double f = std::sqrt(1.00001);
  const Vec u = {0, 0.6 * f, 0.8 * f};
  EXPECT_NEAR(Real_Spher_Harmonic(1, 0, 1, u), std::sqrt(3 / (4 * Pi)) * 0.8 * f, 1e-12);
  // On the z axis such a vector is the pole: its z component beyond 1 is not out of range.
  const Vec pole = {0, 0, f};
  EXPECT_NEAR(Real_Spher_Harmonic(0, 0, 1, pole), 1 / std::sqrt(4 * Pi), 1e-15);
  EXPECT_NEAR(Real_Spher_Harmonic(2, 0, 1, pole), std::sqrt(5 / (4 * Pi)), 1e-14);
  EXPECT_NEAR(Real_Spher_Harmonic(3, 0, 1, {0, 0, -f}), -std::sqrt(7 / (4 * Pi)), 1e-14);
  EXPECT_NEAR(Cubic_Harmonic_Value(4, 1, pole), 0.7637626 * std::sqrt(9 / (4 * Pi)), 1e-7);
}

TEST(Harmonics, DensityNormalisation) {
  EXPECT_NEAR(Real_Harmonic_Norm(0, 0, 1, {1, 2, 3}), 1 / (4 * Pi), 1e-8);
  EXPECT_EQ(Real_Harmonic_Norm(11, 0, 1, {1, 2, 3}), 0.0);
  EXPECT_EQ(Real_Harmonic_Norm(3, 4, 1, {1, 2, 3}), 0.0);
  EXPECT_EQ(Real_Harmonic_Norm(3, -1, 1, {1, 2, 3}), 0.0);
  const Vec u = {0.2, -0.7, 0.4};
  EXPECT_DOUBLE_EQ(Real_Harmonic_Norm(5, 3, -1, u), Real_Spher_Harmonic(5, 3, -1, u) * 0.70547515);
  EXPECT_DOUBLE_EQ(Real_Harmonic_Norm(5, 3, 1, u), Real_Spher_Harmonic(5, 3, 1, u) * 0.70547533);
  // Every tabulated constant is 2 / (integral of |y| over the sphere), 1 / (...) for l = 0.
  // The integral separates: N(l, m) * int |P_l^m(x)| dx * int |A(m phi)| dphi.
  const int K = 200000;
  for (int l = 0; l <= 10; ++l)
    for (int m = 0; m <= l; ++m) {
      double legendre = 0;
      for (int i = 0; i < K; ++i) legendre += std::fabs(Assoc_Legendre(l, m, -1 + (i + 0.5) * 2.0 / K));
      legendre *= 2.0 / K;
      const double n_lm = std::sqrt((2 * l + 1) / ((m == 0 ? 4 : 2) * Pi) *
                                    std::tgamma(l - m + 1.0) / std::tgamma(l + m + 1.0));
      const double azimuth = m == 0 ? 2 * Pi : 4.0;
      const double integral = n_lm * legendre * azimuth;
      const double expected = (l == 0 ? 1.0 : 2.0) / integral;
      EXPECT_NEAR(Harmonic_Density_Norms[0][l][m], expected, 2e-5 * expected) << l << " " << m;
      if (m > 0) {
        EXPECT_NEAR(Harmonic_Density_Norms[1][l][m], expected, 2e-5 * expected) << l << " " << m;
      }
    }
}

// The cubic harmonics are invariant under the threefold axis along [111] and the twofold axis
// along z, whatever their degree.
TEST(Harmonics, CubicHarmonicsHaveCubicSymmetry) {
  const std::vector<std::pair<int, int>> rows = {{0, 1}, {3, 1},  {4, 1},  {6, 1},  {6, 2},
                                                 {7, 1}, {8, 1},  {9, 1},  {9, 2},  {10, 1},
                                                 {10, 2}, {12, 1}, {12, 2}, {14, 1}, {16, 1},
                                                 {16, 2}, {18, 1}, {18, 2}, {20, 1}, {20, 2}};
  const Vec u = {0.31, -0.52, 0.79};
  for (auto [l, j] : rows) {
    const double k = Cubic_Harmonic_Value(l, j, u);
    EXPECT_GT(std::fabs(k), 1e-3) << l << j;
    EXPECT_NEAR(Cubic_Harmonic_Value(l, j, {u[1], u[2], u[0]}), k, 2e-6) << l << j;
    EXPECT_NEAR(Cubic_Harmonic_Value(l, j, {-u[0], -u[1], u[2]}), k, 2e-6) << l << j;
  }
}

TEST(Harmonics, CubicHarmonicRowsAndForms) {
  EXPECT_NEAR(Cubic_Harmonic_Value(4, 1, {0, 0, 1}), 0.7637626 * std::sqrt(9 / (4 * Pi)), 1e-7);
  const Vec u = {0.3, 0.5, -0.6};
  for (int l : {1, 2, 5, 11, 13, 15, 17, 19, 21, -1}) EXPECT_EQ(Cubic_Harmonic_Value(l, 1, u), 0.0) << l;
  EXPECT_EQ(Cubic_Harmonic_Value(6, 7, u), Cubic_Harmonic_Value(6, 2, u));
  EXPECT_NE(Cubic_Harmonic_Value(6, 1, u), Cubic_Harmonic_Value(6, 2, u));
  EXPECT_EQ(Cubic_Harmonic_Value(4, 1, u), Cubic_Harmonic_Value(4, 2, u));  // one harmonic only
  EXPECT_EQ(Cubic_Harmonic_Ang(12, 1, 40, 70), 0.0);
  EXPECT_NE(Cubic_Harmonic_Value(12, 1, direction(40 * Pi / 180, 70 * Pi / 180)), 0.0);
  // The angle and vector forms agree, on the z axis and in a general direction.
  for (int l : {0, 3, 4, 6, 7, 8, 9, 10})
    for (int j : {1, 2}) {
      EXPECT_NEAR(Cubic_Harmonic_Ang(l, j, 0, 33), Cubic_Harmonic_Value(l, j, {0, 0, 1}), 1e-12);
      EXPECT_NEAR(Cubic_Harmonic_Ang(l, j, 57, -121),
                  Cubic_Harmonic_Value(l, j, direction(57 * Pi / 180, -121 * Pi / 180)), 1e-12);
    }
}

class PointGroupList : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ksx_rs2_harm_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    Init_Err_Harmonics();
  }
  void TearDown() override {
    file_units::close(73);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(PointGroupList, PairsOfEachGroup) {
  struct Group_Case {
    const char* symbol;
    std::vector<std::pair<int, int>> pairs;
  };
  const std::vector<Group_Case> cases = {
      {"23", {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}},
      {"m3", {{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}},
      {"432", {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}},
      {"-43m", {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {"m3m  ", {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}},
  };
  for (const auto& c : cases) {
    ksx::Matrix<int> lj;
    int n = -1;
    pikout_lj_cubic(c.symbol, lj, n);
    EXPECT_FALSE(Harmonics_Error);
    ASSERT_EQ(n, static_cast<int>(c.pairs.size())) << c.symbol;
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(lj(1, i), c.pairs[i - 1].first);
      EXPECT_EQ(lj(2, i), c.pairs[i - 1].second);
    }
  }
}

TEST_F(PointGroupList, WritesTheListAndRejectsUnknownSymbols) {
  ksx::Matrix<int> lj(2, 20);
  int n = 0;
  testing::internal::CaptureStdout();
  pikout_lj_cubic("m3m", lj, n, 6);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " => Allowed cubic harmonics for point group < Oh, m3m >\n"
            " => Five coefficients\n"
            "  (  0  1)  (  4  1)  (  6  1)  (  8  1)  ( 10  1)\n");
  EXPECT_EQ(n, 5);
  EXPECT_EQ(lj.extent(2), 20);  // a large enough array is kept

  const std::string file = (dir_ / "list.txt").string();
  ASSERT_EQ(file_units::open(73, file, file_units::Mode::Write), file_units::IO_OK);
  pikout_lj_cubic("-43m", lj, n, 73);
  pikout_lj_cubic("432", lj, n, 0);  // unit below 1: nothing written
  pikout_lj_cubic("432", lj, n);
  file_units::close(73);
  std::ifstream in(file);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text,
            " => Allowed cubic harmonics for point group < Td, -43m >\n"
            " => Eight coefficients\n"
            "  (  0  1)  (  3  1)  (  4  1)  (  6  1)  (  7  1)  (  8  1)  (  9  1)  ( 10  1)\n");

  for (const char* bad : {"M3M", " m3m", "m-3m", ""}) {
    n = 6;
    lj.fill(7);
    testing::internal::CaptureStdout();
    pikout_lj_cubic(bad, lj, n, 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << bad;
    EXPECT_TRUE(Harmonics_Error) << bad;
    EXPECT_EQ(Harmonics_Error_Text, " Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
    EXPECT_EQ(n, 6);
    EXPECT_EQ(lj(2, 3), 7);
  }
  pikout_lj_cubic("23", lj, n);
  EXPECT_FALSE(Harmonics_Error);
  EXPECT_EQ(Harmonics_Error_Text, "");
}

// ---- Spherical Bessel functions ----

TEST(SphericalBessel, ZeroArgument) {
  std::vector<double> sj(4, 9.0), dj(4, 9.0);
  int nm = -1;
  Spher_Bessel_J(3, 0.0, nm, sj, dj);
  EXPECT_EQ(nm, 3);
  EXPECT_EQ(sj, (std::vector<double>{1, 0, 0, 0}));
  EXPECT_EQ(dj, (std::vector<double>{0, 1.0 / 3.0, 0, 0}));
  sj.assign(3, 9.0);
  dj.assign(3, 9.0);
  Spher_Bessel_J(0, 0.0, nm, sj, dj);
  EXPECT_EQ(nm, 0);
  EXPECT_EQ(sj, (std::vector<double>{1, 9, 9}));
  EXPECT_EQ(dj, (std::vector<double>{0, 9, 9}));
}

TEST(SphericalBessel, StartOrders) {
  EXPECT_EQ(Bessel_Start_Magnitude(1e-3, 200), 44);
  EXPECT_EQ(Bessel_Start_Magnitude(1.0, 200), 105);
  EXPECT_EQ(Bessel_Start_Precision(1.0, 5, 15), 23);
  EXPECT_NEAR(Bessel_Envelope(5, 1.0), 0.5 * std::log10(31.4) - 5 * std::log10(0.272), 1e-14);
  // Orders whose values lie below 1e-200 are not computed and their elements are left alone.
  std::vector<double> sj(51, 9.0), dj(51, 9.0);
  int nm = 0;
  Spher_Bessel_J(50, 1e-3, nm, sj, dj);
  EXPECT_EQ(nm, 44);
  for (int k = 45; k <= 50; ++k) {
    EXPECT_EQ(sj[k], 9.0);
    EXPECT_EQ(dj[k], 9.0);
  }
  EXPECT_NEAR(sj[44] / std::sph_bessel(44, 1e-3), 1.0, 1e-12);
}

// j_n(x) = x^n sum_k (-x^2/2)^k / (k! (2n+2k+1)!!), in long double: a reference free of
// cancellation for |x| up to about 1.
long double series_j(int n, long double x) {
  long double lead = 1;
  for (int i = 1; i <= n; ++i) lead *= x / (2 * i + 1);
  long double term = lead, sum = lead;
  for (int k = 1; k < 60; ++k) {
    term *= -x * x / 2 / (k * (2.0L * n + 2 * k + 1));
    sum += term;
  }
  return sum;
}

TEST(SphericalBessel, FifteenDigitsAtSmallAndUnitArguments) {
  for (double x : {1.0, 0.7, 0.1, 1e-3, -0.4}) {
    std::vector<double> sj, dj;
    int nm = 0;
    Spher_Bessel_J(12, x, nm, sj, dj);
    ASSERT_EQ(nm, 12);
    for (int k = 0; k <= 12; ++k) {
      const double j = static_cast<double>(series_j(k, x));
      const double d = static_cast<double>(
          k == 0 ? -series_j(1, x) : (k * series_j(k - 1, x) - (k + 1) * series_j(k + 1, x)) / (2 * k + 1));
      EXPECT_NEAR(sj[k], j, 3e-15 * std::fabs(j)) << "x = " << x << ", k = " << k;
      // j0' by its closed form keeps about eps / x^2 of relative error.
      const double tol = k == 0 ? 3e-15 + 4e-16 / (x * x) : 3e-15;
      EXPECT_NEAR(dj[k], d, tol * std::fabs(d)) << "x = " << x << ", k = " << k;
    }
  }
}

TEST(SphericalBessel, AgreeWithReferenceValues) {
  for (double x : {2.0, 3.14159, 5.0, 20.0, 100.0, -2.5}) {
    for (int n : {1, 2, 5, 12, 30}) {
      std::vector<double> sj, dj;
      int nm = 0;
      Spher_Bessel_J(n, x, nm, sj, dj);
      ASSERT_EQ(nm, n);
      // Reference: upward recurrence in long double for the orders below |x|, where it is
      // stable; the standard library above. j_k(-x) = (-1)^k j_k(x). Near a zero the error is
      // measured against the size of the oscillation, about 1 / |x|.
      std::vector<long double> up(n + 2);
      const long double ax = std::fabs(x);
      up[0] = std::sin(ax) / ax;
      up[1] = std::sin(ax) / (ax * ax) - std::cos(ax) / ax;
      for (int k = 1; k + 1 <= n + 1; ++k) up[k + 1] = (2 * k + 1) / ax * up[k] - up[k - 1];
      auto ref = [&](int order) {
        const double v = order < ax ? static_cast<double>(up[order]) : std::sph_bessel(order, ax);
        return x < 0 && order % 2 ? -v : v;
      };
      const double floor = 1e-15 / std::fabs(x);
      for (int k = 0; k <= nm; ++k) {
        const double j = ref(k);
        const double d = k == 0 ? -ref(1) : (k * ref(k - 1) - (k + 1) * ref(k + 1)) / (2 * k + 1);
        EXPECT_NEAR(sj[k], j, 1e-12 * std::fabs(j) + floor) << "x = " << x << ", n = " << n << ", k = " << k;
        EXPECT_NEAR(dj[k], d, 1e-12 * std::fabs(d) + floor) << "x = " << x << ", n = " << n << ", k = " << k;
      }
    }
  }
}

// Below 1e-4 j1 and j0' come from their series: the closed forms (sin x / x - cos x) / x and
// (cos x - sin x / x) / x lose more than half their digits there, all of them from 1e-8 on.
// Above it the closed forms are taken as they stand.
TEST(SphericalBessel, SmallArguments) {
  for (double x : {1e-2, 1e-3}) {
    std::vector<double> sj, dj;
    int nm = 0;
    Spher_Bessel_J(1, x, nm, sj, dj);
    EXPECT_EQ(sj[1], (std::sin(x) / x - std::cos(x)) / x) << x;
    EXPECT_EQ(dj[0], (std::cos(x) - std::sin(x) / x) / x) << x;
  }
  for (double x : {9e-5, 1e-6, 1e-8, 1e-12, -1e-7}) {
    const double j1 = static_cast<double>(series_j(1, x));
    const double d1 = static_cast<double>((series_j(0, x) - 2 * series_j(2, x)) / 3);
    for (int n : {1, 2, 4}) {
      std::vector<double> sj, dj;
      int nm = 0;
      Spher_Bessel_J(n, x, nm, sj, dj);
      EXPECT_NEAR(sj[1], j1, 2e-15 * std::fabs(j1)) << x << " " << n;
      EXPECT_NEAR(dj[0], -j1, 2e-15 * std::fabs(j1)) << x << " " << n;
      EXPECT_NEAR(dj[1], d1, 2e-15 * d1) << x << " " << n;
    }
  }
}

// ---- Slater-Bessel integrals ----

// The integral by quadrature of r^(n+2) exp(-zeta r) j_l(s r).
double slater_by_quadrature(int n, int l, double zeta, double s) {
  const double rmax = 80.0 / zeta;
  const int K = 200000;
  const double h = rmax / K;
  double sum = 0;
  for (int i = 0; i <= K; ++i) {
    const double r = i * h;
    const double f = std::pow(r, n + 2) * std::exp(-zeta * r) * (r == 0 ? (l == 0 ? 1.0 : 0.0) : std::sph_bessel(l, s * r));
    sum += f * (i == 0 || i == K ? 1 : (i % 2 ? 4 : 2));
  }
  return sum * h / 3;
}

TEST(SlaterBessel, ClosedFormsAndQuadrature) {
  const double z = 1.7, s = 0.9, D = s * s + z * z;
  EXPECT_NEAR(Slater_Bessel_Integral(1, 2, z, s), 2 * (2 * s) * (2 * s) / (D * D * D), 1e-15);
  EXPECT_NEAR(Slater_Bessel_Integral(0, 0, z, s), 2 * z / (D * D), 1e-15);
  EXPECT_NEAR(Slater_Bessel_Integral(-1, 0, z, s), 1 / D, 1e-15);
  EXPECT_EQ(Slater_Bessel_Integral(-2, 0, z, s), 0.0);
  EXPECT_EQ(Slater_Bessel_Integral(3, -1, z, s), 0.0);
  // s = 0: order 0 gives (n + 2)! / zeta^(n + 3), higher orders 0.
  for (int n = -1; n <= 6; ++n) {
    EXPECT_NEAR(Slater_Bessel_Integral(n, 0, z, 0.0), std::tgamma(n + 3.0) / std::pow(z, n + 3),
                1e-13 * std::tgamma(n + 3.0) / std::pow(z, n + 3)) << n;
    if (n >= 0) {
      EXPECT_EQ(Slater_Bessel_Integral(n, 1, z, 0.0), 0.0);
    }
  }
  for (auto [n, l] : std::vector<std::pair<int, int>>{{2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 1}, {4, 4}}) {
    const double q = slater_by_quadrature(n, l, 2.3, 1.4);
    EXPECT_NEAR(Slater_Bessel_Integral(n, l, 2.3, 1.4), q, 1e-9 * std::fabs(q)) << n << " " << l;
  }
}

// Orders above n + 1 (r^2 e^(-2 zeta r) against j_4, j_6 for a Slater power 1 or 2, say) exist
// as well: against quadrature for s well below, near and far above zeta, and the sign of j_l
// for a negative argument.
TEST(SlaterBessel, OrdersAboveTheClosedForms) {
  struct Case {
    int n, l;
    double zeta, s;
  };
  const Case cases[] = {{0, 2, 1.7, 0.9}, {2, 4, 2.3, 1.4}, {2, 6, 2.3, 1.4}, {4, 6, 3.0, 0.3},
                        {-1, 3, 1.2, 2.0}, {2, 6, 1.0, 3.5}, {4, 6, 1.0, 8.0}, {1, 5, 0.5, 6.0}};
  for (const Case& c : cases) {
    const double q = slater_by_quadrature(c.n, c.l, c.zeta, c.s);
    EXPECT_NEAR(Slater_Bessel_Integral(c.n, c.l, c.zeta, c.s), q, 1e-8 * std::fabs(q) + 1e-14)
        << c.n << " " << c.l << " " << c.s;
    EXPECT_NEAR(Slater_Bessel_Integral(c.n, c.l, c.zeta, -c.s), (c.l % 2 ? -q : q), 1e-8 * std::fabs(q) + 1e-14);
  }
  EXPECT_EQ(Slater_Bessel_Integral(2, 6, 2.0, 0.0), 0.0);
}

// l! beyond the range of 32-bit integers (13! and more) is formed in floating point.
TEST(SlaterBessel, HighOrders) {
  const double z = 1.1, s = 0.8, D = s * s + z * z;
  for (int l : {12, 13, 16}) {
    const double expected = std::tgamma(l + 1.0) * std::pow(2 * s, l) / std::pow(D, l + 1);
    EXPECT_NEAR(Slater_Bessel_Integral(l - 1, l, z, s), expected, 1e-13 * expected) << l;
  }
  const double q = slater_by_quadrature(14, 13, 3.0, 2.0);
  EXPECT_NEAR(Slater_Bessel_Integral(14, 13, 3.0, 2.0), q, 1e-8 * q);
}

}  // namespace
