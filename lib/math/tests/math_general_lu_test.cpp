/*
 * Tests LU factorization with its solver, determinants, two ways of inverting a matrix, and an
 * index sort. lu_decomp replaces a matrix by its packed factors and fills a pivot record, and
 * lu_backsub needs both from the same call; the determinant and inversion tests check results that
 * can be worked out by hand or multiplied back. Singular or ill-fitting input is expected to show
 * in a flag, a zero or unchanged arguments, and the tests confirm repeatedly that the global
 * MathGen_Error stays clear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "math/ksx_math_general.h"

namespace {

using namespace KSX_Math_General;
using Mat = ksx::Matrix<double>;

// Matrix from rows written out in the test.
Mat from_rows(const std::vector<std::vector<double>>& rows) {
  // The first row fixes the column count, so the other rows must be at least as long; no rows give
  // a 0 x 0 matrix.
  const int m = static_cast<int>(rows.size());
  const int n = m ? static_cast<int>(rows[0].size()) : 0;
  Mat a(m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) a(i, j) = rows[i - 1][j - 1];
  return a;
}

Mat random_matrix(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Mat a(n, n);
  for (double& x : a) x = u(gen);
  return a;
}

// Largest deviation of x * a (n x n leading blocks) from the identity.
double deviation_from_identity(const Mat& x, const Mat& a, int n) {
  // Only the product x * a is formed, which suffices because a left inverse of a square matrix is
  // also its right inverse.
  double worst = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int k = 1; k <= n; ++k) s += x(i, k) * a(k, j);
      worst = std::max(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
    }
  return worst;
}

class MathGenLu : public ::testing::Test {
 protected:
  void SetUp() override { init_err_mathgen(); }
};

TEST_F(MathGenLu, DecomposesPermutationWithOneExchange) {
  Mat a = from_rows({{0, 1}, {1, 0}});
  // Both outputs start with values the call must change, so a routine that leaves them alone fails
  // the test.
  double d = 0;
  bool singular = true;
  std::vector<int> indx;  // grows to the order
  lu_decomp(a, d, singular, indx);
  EXPECT_FALSE(singular);
  EXPECT_EQ(d, -1.0);
  // The record lists the row exchanged at each step, not a permutation: column 1 swaps with row 2,
  // then column 2 keeps row 2. The single real exchange turns d to -1.
  EXPECT_EQ(indx, (std::vector<int>{2, 2}));
  EXPECT_EQ(a, from_rows({{1, 0}, {0, 1}}));
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGenLu, ReportsNegligibleRowBeforeAnyChange) {
  // The largest magnitude in row 2 is 1e-21, which counts as zero although no element but the
  // middle one is exactly zero.
  Mat a = from_rows({{1, 2, 3}, {1e-21, 0, -1e-21}, {4, 5, 6}});
  const Mat before = a;
  double d = 0;
  bool singular = false;
  std::vector<int> indx{7, 7, 7};
  lu_decomp(a, d, singular, indx);
  EXPECT_TRUE(singular);
  // The sign is already set to 1 when the row is rejected, while the pivot record still holds its
  // old entries.
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(a, before);
  EXPECT_EQ(indx, (std::vector<int>{7, 7, 7}));
  EXPECT_FALSE(MathGen_Error);  // singularity is reported through the flag only
}

TEST_F(MathGenLu, StopsAtNegligiblePivot) {
  Mat a = from_rows({{1, 2, 0}, {2, 4, 0}, {0, 0, 1}});
  double d = 0;
  bool singular = false;
  std::vector<int> indx{7, 7, 7};
  lu_decomp(a, d, singular, indx);
  EXPECT_TRUE(singular);
  // Scaled tie in column 1: the first row wins; column 2 has nothing left to pivot on, and the
  // record after the failing column is left alone.
  EXPECT_EQ(indx, (std::vector<int>{1, 2, 7}));
  // Elimination leaves 4 - 2 * 2 = 0 here, and the factorization stores 1e-20 in its place.
  EXPECT_EQ(a(2, 2), 1.0e-20);
  // The multiplier 2 / 1 shows that column 1 was completed before the stop.
  EXPECT_EQ(a(2, 1), 2.0);
  EXPECT_EQ(a(3, 3), 1.0);  // columns after the failing one are not reduced
}

TEST_F(MathGenLu, MatrixWithFewerColumnsThanRowsIsReportedNotRead) {
  // With order 3 taken from the rows, a third column would be read that does not exist.
  Mat a(3, 2);
  a.fill(1.0);
  const Mat before = a;
  double d = 0;
  bool singular = false;
  lu_decomp(a, d, singular);
  EXPECT_TRUE(singular);
  EXPECT_FALSE(MathGen_Error);
  EXPECT_EQ(a, before);
}

TEST_F(MathGenLu, SolvesAgainstKnownSolution) {
  const int n = 6;
  const Mat a0 = random_matrix(n, 11);
  const std::vector<double> x{1.0, -2.0, 0.5, 3.0, 0.0, -1.25};
  for (int zeros : {0, 3}) {
    // b = A x with the first elements of x zero, so that the forward sweep skips them.
    std::vector<double> xx = x;
    for (int i = 0; i < zeros; ++i) xx[i] = 0.0;
    std::vector<double> b(n, 0.0);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) b[i - 1] += a0(i, j) * xx[j - 1];
    // Factorization works in place, so a0 is kept for both passes and for building b.
    Mat a = a0;
    double d = 0;
    bool singular = true;
    std::vector<int> indx;
    lu_decomp(a, d, singular, indx);
    ASSERT_FALSE(singular);
    // Overwrites b with the solution; the record is needed to apply the same row exchanges to b as
    // were made in a.
    lu_backsub(a, indx, b);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], xx[i], 1e-12) << "zeros " << zeros << " i " << i;
  }
}

TEST_F(MathGenLu, BacksubRejectsArgumentsThatDoNotFit) {
  Mat a = from_rows({{2, 0}, {0, 4}});
  std::vector<double> b{2, 4};
  struct Case {
    std::vector<int> indx;
    std::vector<double> b;
  };
  // In turn: a record too short, an entry above the order, an entry below 1, and a right-hand side
  // too short. Each must leave b as it was.
  for (const Case& c : {Case{{1}, {2, 4}}, Case{{1, 3}, {2, 4}}, Case{{0, 2}, {2, 4}},
                        Case{{1, 2}, {2}}}) {
    init_err_mathgen();
    std::vector<double> bb = c.b;
    lu_backsub(a, c.indx, bb);
    EXPECT_EQ(bb, c.b);
  }
  // The diagonal matrix serves as its own factors and {1, 2} means no exchange, so the result is 2
  // / 2 and 4 / 4.
  lu_backsub(a, {1, 2}, b);
  EXPECT_EQ(b, (std::vector<double>{1, 1}));
}

TEST_F(MathGenLu, DeterminantsOfKnownMatrices) {
  struct Case {
    Mat a;
    int n;
    double det;
    double tol;
  };
  // Expanding the block along its first row gives 2 * 4 + 3 * 11 + 1 * 8 = 49; the nines around it
  // must not enter.
  Mat big(5, 5);  // only its leading 3 x 3 block counts
  big.fill(9.0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) big(i, j) = std::vector<std::vector<double>>{
                                     {2, -3, 1}, {2, 0, -1}, {1, 4, 5}}[i - 1][j - 1];
  // The determinant is 100 only if the pivots of 1e-19 are still accepted as nonzero.
  Mat huge(4, 4);
  huge(1, 1) = 1e20;
  huge(2, 2) = 1e20;
  huge(3, 3) = 1e-19;
  huge(4, 4) = 1e-19;
  const Case cases[] = {
      {from_rows({{-2, 0}, {0, 3}}), 2, -6.0, 1e-12},
      {from_rows({{1, 2}, {0, 0}}), 2, 0.0, 0.0},
      {huge, 4, 100.0, 1e-10},
      {big, 3, 49.0, 1e-11},
      {from_rows({{0, 1}, {1, 0}}), 2, -1.0, 1e-15},
      {from_rows({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}), 3, -1.0, 1e-15},
      {Mat(2, 2), 0, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    // A start value that no case expects, so an output left unset is noticed. For order 0 the
    // empty product 1 must be written.
    double det = 12345;
    determinant_r(c.a, c.n, det);
    EXPECT_NEAR(det, c.det, c.tol) << "n " << c.n;
    EXPECT_FALSE(MathGen_Error);
  }
}

TEST_F(MathGenLu, DeterminantOfMatrixWithOtherLowerBounds) {
  // Rows run from 0 to 1 and columns from -1 to 0, so the order has to count from each lower
  // bound; the determinant is 1 * 4 - 2 * 3 = -2.
  ksx::Matrix<double> a(ksx::Bounds{0, 1}, ksx::Bounds{-1, 0});
  a(0, -1) = 1;
  a(0, 0) = 2;
  a(1, -1) = 3;
  a(1, 0) = 4;
  double det = 0;
  determinant_r(a, 2, det);
  EXPECT_NEAR(det, -2.0, 1e-14);
}

TEST_F(MathGenLu, DeterminantOrderBeyondMatrixGivesZero) {
  double det = 5;
  // One matrix lacks a row and the next a column; both give 0 without raising an error.
  determinant_r(Mat(2, 3), 3, det);
  EXPECT_EQ(det, 0.0);
  det = 5;
  determinant_c(ksx::Matrix<std::complex<double>>(3, 2), 3, det);
  EXPECT_EQ(det, 0.0);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGenLu, ComplexDeterminantIsSquaredModulus) {
  using C = std::complex<double>;
  ksx::Matrix<C> one(1, 1);
  one(1, 1) = C(3, 4);
  ksx::Matrix<C> diag_i(2, 2);
  // The determinant is i * i = -1, so the expected 1 also shows that the sign is lost in the
  // squared modulus.
  diag_i(1, 1) = C(0, 1);
  diag_i(2, 2) = C(0, 1);
  // det = (1+i)(2-i) - (3)(i) = 3 + i - 3i = 3 - 2i, |det|^2 = 13.
  ksx::Matrix<C> general(2, 2);
  general(1, 1) = C(1, 1);
  general(1, 2) = C(3, 0);
  general(2, 1) = C(0, 1);
  general(2, 2) = C(2, -1);
  const std::pair<const ksx::Matrix<C>*, double> cases[] = {
      {&one, 25.0}, {&diag_i, 1.0}, {&general, 13.0}};
  for (const auto& [a, expected] : cases) {
    double det = 0;
    determinant_c(*a, a->extent(1), det);
    EXPECT_NEAR(det, expected, 1e-12);
  }
}

TEST_F(MathGenLu, InvertsAndReturnsPivotRecord) {
  // Starts empty, so the inversion has to size its output itself.
  Mat b;
  bool singular = true;
  invert_matrix(from_rows({{2, 0}, {0, 4}}), b, singular);
  EXPECT_FALSE(singular);
  EXPECT_EQ(b, from_rows({{0.5, 0}, {0, 0.25}}));

  std::vector<int> perm;
  invert_matrix(from_rows({{0, 1}, {1, 0}}), b, singular, perm);
  EXPECT_FALSE(singular);
  EXPECT_EQ(perm, (std::vector<int>{2, 2}));
  EXPECT_EQ(b, from_rows({{0, 1}, {1, 0}}));

  const Mat a = random_matrix(7, 3);
  invert_matrix(a, b, singular);
  ASSERT_FALSE(singular);
  // Multiplying back checks the inverse without a stored result.
  EXPECT_LT(deviation_from_identity(b, a, 7), 1e-12);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGenLu, InversionReportsNegligibleDeterminantWithFactors) {
  Mat b(2, 2);
  bool singular = false;
  // Each pivot is acceptable alone, but their product 1e-32 is treated as zero. The output then
  // holds the factors, which for a diagonal matrix equal the input, and not an inverse.
  invert_matrix(from_rows({{1e-16, 0}, {0, 1e-16}}), b, singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(b, from_rows({{1e-16, 0}, {0, 1e-16}}));
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGenLu, InversionReportsSingularPivot) {
  Mat b(3, 3);
  std::vector<int> perm;
  bool singular = false;
  invert_matrix(from_rows({{1, 2, 0}, {2, 4, 0}, {0, 0, 1}}), b, singular, perm);
  EXPECT_TRUE(singular);
  // The third entry is deliberately not compared, because the factorization stops at column 2 and
  // never records it.
  ASSERT_EQ(perm.size(), 3u);
  EXPECT_EQ(perm[0], 1);
  EXPECT_EQ(perm[1], 2);
  EXPECT_EQ(b(2, 2), 1e-20);
  EXPECT_EQ(b(2, 1), 2.0);
}

TEST_F(MathGenLu, MatinvOfKnownMatrices) {
  Mat a = from_rows({{0, 1}, {1, 0}});
  matinv(a, 2);
  EXPECT_EQ(a, from_rows({{0, 1}, {1, 0}}));
  a = from_rows({{2, 0}, {0, 4}});
  matinv(a, 2);
  EXPECT_EQ(a, from_rows({{0.5, 0}, {0, 0.25}}));
  EXPECT_FALSE(MathGen_Error);

  // Only the leading block of a larger matrix is inverted.
  const Mat r = random_matrix(6, 5);
  Mat big(8, 7);
  // The sevens in row 7 and column 7 mark what lies outside the block and must survive the
  // inversion in place.
  big.fill(7.0);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) big(i, j) = r(i, j);
  matinv(big, 6);
  EXPECT_LT(deviation_from_identity(big, r, 6), 1e-12);
  EXPECT_EQ(big(7, 1), 7.0);
  EXPECT_EQ(big(1, 7), 7.0);
}

TEST_F(MathGenLu, MatinvMakesNoSingularityTest) {
  // A zero pivot is not detected: the values come out non-finite, with no report.
  for (const Mat& m : {from_rows({{1, 2}, {2, 4}}), Mat(3, 3),
                       from_rows({{1, 0, 0}, {0, 0, 0}, {0, 0, 2}})}) {
    // The list elements are const and matinv overwrites its argument, so each needs a copy.
    Mat a = m;
    matinv(a, a.extent(1));
    // One infinite or NaN element is enough; for {{1, 2}, {2, 4}} the second pivot becomes 4 - 2 *
    // 2 = 0 and is divided by.
    bool finite = true;
    for (double x : a) finite = finite && std::isfinite(x);
    EXPECT_FALSE(finite);
    EXPECT_FALSE(MathGen_Error);
  }
  // An order beyond the matrix changes nothing.
  Mat small = from_rows({{2, 0}, {0, 4}});
  matinv(small, 3);
  EXPECT_EQ(small, from_rows({{2, 0}, {0, 4}}));
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGenLu, InSortIsStableByKey) {
  // Entries of p are 1-based positions in this list. Positions 2 and 4 share the key 10, so they
  // keep whatever order p gives them: 2, 4 at first, then 4, 2 for the reversed p.
  const std::vector<int> id{30, 10, 20, 10};
  std::vector<int> q;
  in_sort(id, 4, {1, 2, 3, 4}, q);
  EXPECT_EQ(q, (std::vector<int>{2, 4, 3, 1}));
  in_sort(id, 4, {4, 3, 2, 1}, q);
  EXPECT_EQ(q, (std::vector<int>{4, 2, 3, 1}));
  // Only the first n entries of p are sorted; q keeps what lies beyond.
  q = {0, 0, 0, 9};
  in_sort(id, 3, {1, 2, 3, 4}, q);
  EXPECT_EQ(q, (std::vector<int>{2, 3, 1, 9}));
  // Keys spread over the whole integer range sort the same way.
  const std::vector<int> wide{2000000000, -2000000000, 0, -2000000000};
  in_sort(wide, 4, {1, 2, 3, 4}, q);
  EXPECT_EQ(q, (std::vector<int>{2, 4, 3, 1}));
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGenLu, InSortRejectsIndicesOutsideKeys) {
  std::vector<int> q{5, 5};
  // Index 3 points past the two keys; in the second call the order 3 exceeds the lists themselves.
  // Both leave q as it was.
  in_sort({1, 2}, 2, {1, 3}, q);
  EXPECT_EQ(q, (std::vector<int>{5, 5}));
  in_sort({1, 2}, 3, {1, 2}, q);
  EXPECT_EQ(q, (std::vector<int>{5, 5}));
  EXPECT_FALSE(MathGen_Error);
}

}  // namespace
