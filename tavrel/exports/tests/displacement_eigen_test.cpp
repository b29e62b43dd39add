// Tests of the displacement-ellipsoid analysis: principal values and axes of the Cartesian U,
// the equivalent isotropic factors and the r.m.s. amplitudes with their angles, against values
// worked out from the cell's direct metric (the eigenvalues of U are those of B G, with
// B = beta / (2 pi^2)).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/listing/displacement_eigen.h"
#include "tavrel/file_opening.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::lines_of;
using testing::Scratch_Folder;
using Mat3 = std::array<std::array<double, 3>, 3>;

constexpr double Pi = std::numbers::pi;

class UEigen : public ::testing::Test {
 protected:
  Scratch_Folder dir_{"u_eigen"};
  void set_cell(std::array<double, 3> len, std::array<double, 3> ang) {
    KSX_Crystal_Metrics::set_crystal_cell(len, ang, job::Current().Control.Phase_Cells(2));
  }
  // The listing lines of one call for phase 2.
  std::vector<std::string> listing(const std::array<double, 6>& beta) {
    file_units::open(Unit::Listing, "u.out", file_units::Mode::Write);
    List_U_Eigen(job::Current(), 2, beta);
    file_units::close(Unit::Listing);
    return lines_of(testing::read_file("u.out"));
  }
};

// The numbers of a line after its text part: lines "     v          ---- x y z".
std::vector<double> numbers(const std::string& line) {
  std::string s = line;
  for (char& c : s)
    if (c == '-' && (&c != &s.back()) && *(&c + 1) == '-') c = ' ';
  std::istringstream in(s);
  std::vector<double> v;
  std::string w;
  while (in >> w)
    if (w != "-") v.push_back(std::stod(w));
  return v;
}

double tail_value(const std::string& line) { return std::stod(line.substr(line.rfind(' ') + 1)); }

// Equal eigenvalues: any orthonormal triple is a set of principal axes, and the diagonalisation
// may return a rotated one; the values, Uequiv and Bequiv are fixed.
TEST_F(UEigen, CubicIsotropicTensorGivesEqualValuesUequivAndBequiv) {
  set_cell({5.0, 5.0, 5.0}, {90.0, 90.0, 90.0});
  // beta = 0.01 in a 5 A cube: U = 25 0.01 / (2 pi^2) A^2, B = 8 pi^2 U = 1.
  const std::vector<std::string> l = listing({100.0, 100.0, 100.0, 0.0, 0.0, 0.0});
  ASSERT_EQ(l.size(), 14u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  Mat3 e{};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(l[2 + k].substr(0, 29), "        0.01267          ----") << l[2 + k];
    const std::vector<double> v = numbers(l[2 + k]);
    ASSERT_EQ(v.size(), 4u);
    for (int i = 0; i < 3; ++i) e[k][i] = v[1 + i];
  }
  for (int k = 0; k < 3; ++k)
    for (int m = 0; m < 3; ++m)
      EXPECT_NEAR(e[k][0] * e[m][0] + e[k][1] * e[m][1] + e[k][2] * e[m][2], k == m ? 1.0 : 0.0, 3.0e-5);
  EXPECT_EQ(l[5], "");
  EXPECT_EQ(l[6], "    Isotropic temperature factor Uequiv(A**2):   0.0127");
  EXPECT_EQ(l[7], "    Isotropic temperature factor Bequiv(A**2):   1.0000");
  EXPECT_EQ(l[8], "");
  EXPECT_EQ(l[9], "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  for (int k = 0; k < 3; ++k) {
    const std::vector<double> r = numbers(l[10 + k]);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_DOUBLE_EQ(r[0], 0.11254);
    // Direction cosines of a unit vector in an orthonormal frame.
    double c2 = 0.0;
    for (int j = 1; j <= 3; ++j) c2 += std::pow(std::cos(r[j] * Pi / 180.0), 2);
    EXPECT_NEAR(c2, 1.0, 1.0e-4) << l[10 + k];
  }
  EXPECT_EQ(l[13], " ");
}

// A monoclinic cell and a tensor with every term: the listed values against the invariants of
// B G and the angles against the eigenvectors of B G in fractional coordinates.
TEST_F(UEigen, MonoclinicNonDiagonalTensorAgreesWithTheMetricComputation) {
  const std::array<double, 3> len{6.0, 7.0, 8.0}, ang{90.0, 100.0, 90.0};
  set_cell(len, ang);
  const std::array<double, 6> beta{80.0, 60.0, 50.0, 10.0, -15.0, 5.0};
  const std::vector<std::string> l = listing(beta);
  ASSERT_EQ(l.size(), 14u);

  const Mat3& g = job::Current().Control.Phase_Cells(2).GD;
  Mat3 b{};
  const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (int n = 0; n < 6; ++n)
    b[ij[n][0]][ij[n][1]] = b[ij[n][1]][ij[n][0]] = beta[n] * 1.0e-4 / (2.0 * Pi * Pi);
  Mat3 bg{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) bg[i][j] += b[i][k] * g[k][j];
  const double trace = bg[0][0] + bg[1][1] + bg[2][2];
  const double minors = bg[0][0] * bg[1][1] - bg[0][1] * bg[1][0] + bg[0][0] * bg[2][2] -
                        bg[0][2] * bg[2][0] + bg[1][1] * bg[2][2] - bg[1][2] * bg[2][1];
  const double det = bg[0][0] * (bg[1][1] * bg[2][2] - bg[1][2] * bg[2][1]) -
                     bg[0][1] * (bg[1][0] * bg[2][2] - bg[1][2] * bg[2][0]) +
                     bg[0][2] * (bg[1][0] * bg[2][1] - bg[1][1] * bg[2][0]);

  std::array<double, 3> lambda{};
  for (int k = 0; k < 3; ++k) {
    const std::vector<double> v = numbers(l[2 + k]);
    ASSERT_EQ(v.size(), 4u) << l[2 + k];
    lambda[k] = v[0];
    EXPECT_NEAR(v[1] * v[1] + v[2] * v[2] + v[3] * v[3], 1.0, 3.0e-5) << l[2 + k];
    // A root of the characteristic polynomial of B G.
    const double x = lambda[k];
    EXPECT_NEAR(x * x * x - trace * x * x + minors * x - det, 0.0, 1.0e-8) << l[2 + k];
  }
  EXPECT_NEAR(lambda[0] + lambda[1] + lambda[2], trace, 2.0e-5);
  EXPECT_NEAR(tail_value(l[6]), trace / 3.0, 6.0e-5);
  EXPECT_NEAR(tail_value(l[7]), 8.0 * Pi * Pi * trace / 3.0, 6.0e-5);
  EXPECT_EQ(l[9], "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");

  for (int k = 0; k < 3; ++k) {
    const std::vector<double> r = numbers(l[10 + k]);
    ASSERT_EQ(r.size(), 4u) << l[10 + k];
    EXPECT_NEAR(r[0], std::sqrt(lambda[k]), 2.0e-5);
    // Fractional eigenvector f of B G: the cross product of two rows of B G - lambda.
    Mat3 m = bg;
    // The listed eigenvalue has five decimals only: take the exact root nearest to it.
    double root = lambda[k];
    for (int it = 0; it < 50; ++it) {
      const double p = root * root * root - trace * root * root + minors * root - det;
      const double dp = 3 * root * root - 2 * trace * root + minors;
      root -= p / dp;
    }
    for (int i = 0; i < 3; ++i) m[i][i] -= root;
    std::array<double, 3> f{m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2],
                            m[0][0] * m[1][1] - m[0][1] * m[1][0]};
    std::array<double, 3> gf{};
    double norm2 = 0.0;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) gf[i] += g[i][j] * f[j];
      norm2 += f[i] * gf[i];
    }
    // The sign of an eigenvector is free: both angles are checked against one sign choice.
    std::array<double, 3> angle{};
    for (int j = 0; j < 3; ++j)
      angle[j] = std::acos(gf[j] / (std::sqrt(norm2) * len[j])) * 180.0 / Pi;
    const bool same = std::abs(angle[0] - r[1]) < std::abs(180.0 - angle[0] - r[1]);
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(r[1 + j], same ? angle[j] : 180.0 - angle[j], 2.0e-3) << l[10 + k];
  }
  EXPECT_EQ(l[13], " ");
}

// Eigen lines come in the order of the diagonalisation (here the diagonal), not sorted; zero
// counts as non-negative; every negative eigenvalue has its message pair and the table is left
// out.
TEST_F(UEigen, OrderZeroAndNegativeEigenvalues) {
  set_cell({5.0, 5.0, 5.0}, {90.0, 90.0, 90.0});
  const double u1 = 25.0e-4 / (2.0 * Pi * Pi);  // U of beta 1e-4 in the 5 A cube
  struct Case {
    std::array<double, 6> beta;
    int messages;
  };
  const Case cases[] = {{{300.0, 100.0, 200.0, 0, 0, 0}, 0},
                        {{0, 0, 0, 0, 0, 0}, 0},
                        {{100.0, 100.0, -50.0, 0, 0, 0}, 1},
                        {{100.0, -60.0, -50.0, 0, 0, 0}, 2}};
  const std::string message = "   -> Matrix U non-positive definite! ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beta[0]);
    const std::vector<std::string> l = listing(c.beta);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(numbers(l[2 + k])[0], c.beta[k] * u1, 6.0e-6) << l[2 + k];
    std::size_t at = 5;
    for (int m = 0; m < c.messages; ++m, at += 2) {
      ASSERT_LT(at + 1, l.size());
      EXPECT_EQ(l[at], "");
      EXPECT_EQ(l[at + 1], message);
    }
    ASSERT_EQ(l.size(), at + (c.messages == 0 ? 9 : 4));
    const double mean = (c.beta[0] + c.beta[1] + c.beta[2]) * u1 / 3.0;
    EXPECT_NEAR(tail_value(l[at + 1]), mean, 6.0e-5);
    EXPECT_NEAR(tail_value(l[at + 2]), 8.0 * Pi * Pi * mean, 6.0e-5);
    if (c.messages == 0) {
      EXPECT_EQ(l[at + 4], "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(numbers(l[at + 5 + k])[0], std::sqrt(c.beta[k] * u1), 6.0e-6);
    }
  }
  // Zero tensor: amplitudes 0.00000.
  const std::vector<std::string> z = listing({0, 0, 0, 0, 0, 0});
  for (int k = 0; k < 3; ++k) EXPECT_EQ(z[10 + k].substr(0, 29), "        0.00000          ----");
}

}  // namespace
}  // namespace tavrel
