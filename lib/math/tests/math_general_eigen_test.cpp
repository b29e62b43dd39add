#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"

namespace {

using namespace KSX_Math_General;
using Mat = ksx::Matrix<double>;
using C = std::complex<double>;
using CMat = ksx::Matrix<C>;

Mat random_symmetric(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Mat a(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = j; i <= n; ++i) a(i, j) = a(j, i) = u(gen);
  return a;
}

CMat random_hermitian(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  CMat a(n, n);
  for (int j = 1; j <= n; ++j) {
    a(j, j) = C(u(gen), 0.0);
    for (int i = j + 1; i <= n; ++i) {
      a(i, j) = C(u(gen), u(gen));
      a(j, i) = std::conj(a(i, j));
    }
  }
  return a;
}

double conj_of(double x) { return x; }
C conj_of(C x) { return std::conj(x); }

// Checks A v_j = lambda_j v_j, unit length, mutual orthogonality and descending order.
template <class T>
void expect_eigenpairs(const ksx::Matrix<T>& a, int n, const std::vector<double>& values,
                       const ksx::Matrix<T>& vectors, double tol) {
  for (int j = 1; j <= n; ++j) {
    if (j > 1) {
      EXPECT_GE(values[j - 2], values[j - 1]) << "order at " << j;
    }
    for (int i = 1; i <= n; ++i) {
      T av = 0;
      for (int k = 1; k <= n; ++k) av += a(i, k) * vectors(k, j);
      EXPECT_LT(std::abs(av - values[j - 1] * vectors(i, j)), tol) << "pair " << j << " row " << i;
    }
    for (int k = 1; k <= j; ++k) {
      T dot = 0;
      for (int i = 1; i <= n; ++i) dot += conj_of(vectors(i, k)) * vectors(i, j);
      EXPECT_LT(std::abs(dot - (k == j ? 1.0 : 0.0)), tol) << "columns " << k << ", " << j;
    }
  }
}

class MathGenEigen : public ::testing::Test {
 protected:
  void SetUp() override { init_err_mathgen(); }
};

TEST_F(MathGenEigen, DiagonalMatrixGivesSortedDiagonalAndPermutedIdentity) {
  Mat a(4, 4);
  const double diag[] = {2.0, -1.0, 7.0, 0.5};
  for (int i = 1; i <= 4; ++i) a(i, i) = diag[i - 1];
  std::vector<double> values(4);
  Mat vectors(4, 4);
  Diagonalize_SYMM(a, 4, values, vectors);
  EXPECT_EQ(values, (std::vector<double>{7.0, 2.0, 0.5, -1.0}));
  const int axis[] = {3, 1, 4, 2};
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(vectors(i, j), i == axis[j - 1] ? 1.0 : 0.0);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGenEigen, EqualEigenvaluesFollowTheSortTieRule) {
  // Among equal largest values the last one is moved forward.
  const std::vector<std::vector<int>> axes{{2, 1}, {3, 1, 2}};
  for (const auto& expected : axes) {
    const int n = static_cast<int>(expected.size());
    Mat a(n, n);
    for (int i = 1; i <= n; ++i) a(i, i) = 1.0;
    std::vector<double> values(n);
    Mat vectors(n, n);
    Diagonalize_SYMM(a, n, values, vectors);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        EXPECT_EQ(vectors(i, j), i == expected[j - 1] ? 1.0 : 0.0) << n << ": " << i << "," << j;
  }
}

TEST_F(MathGenEigen, RandomSymmetricMatricesGiveEigenpairs) {
  for (int n : {1, 2, 5, 12, 40}) {
    const Mat a = random_symmetric(n, 100 + n);
    std::vector<double> values(n + 2, 9.0);  // elements after n come back 0
    Mat vectors(n, n);
    Diagonalize_SYMM(a, n, values, vectors);
    ASSERT_FALSE(MathGen_Error) << MathGen_Error_Text;
    expect_eigenpairs(a, n, values, vectors, 1e-12);
    EXPECT_EQ(values[n], 0.0);
    EXPECT_EQ(values[n + 1], 0.0);
    // Without eigenvectors the same values come out.
    std::vector<double> only(n);
    Diagonalize_SYMM(a, n, only);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(only[i], values[i], 1e-12);
  }
}

TEST_F(MathGenEigen, OnlyLowerTriangleIsRead) {
  Mat lower = random_symmetric(6, 7);
  Mat skew = lower;
  for (int j = 2; j <= 6; ++j)
    for (int i = 1; i < j; ++i) skew(i, j) = 100.0 * i - j;
  std::vector<double> v1(6), v2(6);
  Mat e1(6, 6), e2(6, 6);
  Diagonalize_SYMM(lower, 6, v1, e1);
  Diagonalize_SYMM(skew, 6, v2, e2);
  EXPECT_EQ(v1, v2);
  EXPECT_EQ(e1, e2);
}

TEST_F(MathGenEigen, LeadingBlockOfLargerMatrix) {
  const Mat r = random_symmetric(5, 21);
  Mat a(7, 8);
  a.fill(50.0);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) a(i, j) = r(i, j);
  std::vector<double> values(5);
  Mat vectors(6, 6);
  vectors.fill(-3.0);
  Diagonalize_SYMM(a, 5, values, vectors);
  expect_eigenpairs(r, 5, values, vectors, 1e-12);
  EXPECT_EQ(vectors(6, 6), -3.0);  // outside the leading block nothing is written
}

TEST_F(MathGenEigen, OrderOneAndOrderZero) {
  Mat a(1, 1);
  a(1, 1) = -2.5;
  std::vector<double> values(3, 4.0);
  Mat vectors(1, 1);
  Diagonalize_SYMM(a, 1, values, vectors);
  EXPECT_EQ(values, (std::vector<double>{-2.5, 0.0, 0.0}));
  EXPECT_EQ(vectors(1, 1), 1.0);

  values.assign(2, 4.0);
  vectors(1, 1) = 8.0;
  Diagonalize_SYMM(a, 0, values, vectors);
  EXPECT_EQ(values, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(vectors(1, 1), 8.0);
  EXPECT_FALSE(MathGen_Error);

  // A real 1 x 1 Hermitian matrix: the two equal eigenvalues of the real form change places,
  // so the eigenvector comes back as i.
  CMat h(1, 1);
  h(1, 1) = C(3.0, 0.0);
  CMat hv(1, 1);
  Diagonalize_HERM(h, 1, values, hv);
  EXPECT_EQ(values[0], 3.0);
  EXPECT_EQ(hv(1, 1), C(0.0, 1.0));
}

TEST_F(MathGenEigen, DimensionErrorLeavesZeroEigenvalues) {
  Mat a(3, 2);
  std::vector<double> values{1, 2, 3};
  Mat vectors(3, 3);
  vectors.fill(5.0);
  const Mat before = vectors;
  Diagonalize_SYMM(a, 3, values, vectors);
  EXPECT_TRUE(MathGen_Error);
  EXPECT_EQ(MathGen_Error_Text,
            " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ");
  EXPECT_EQ(values, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(vectors, before);

  values = {1, 2, 3};
  CMat h(2, 3);
  Diagonalize_HERM(h, 3, values);
  EXPECT_TRUE(MathGen_Error);
  EXPECT_EQ(MathGen_Error_Text,
            " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n ");
  EXPECT_EQ(values, (std::vector<double>{0, 0, 0}));
}

TEST_F(MathGenEigen, ShortOutputsGrowToTheOrder) {
  const Mat a = random_symmetric(4, 3);
  std::vector<double> values;
  Mat vectors(2, 2);
  Diagonalize_SYMM(a, 4, values, vectors);
  ASSERT_EQ(values.size(), 4u);
  ASSERT_EQ(vectors.extent(1), 4);
  expect_eigenpairs(a, 4, values, vectors, 1e-12);
}

TEST_F(MathGenEigen, HermitianTwoByTwo) {
  CMat a(2, 2);
  a(1, 1) = 2.0;
  a(2, 2) = 2.0;
  a(1, 2) = C(0, 1);
  a(2, 1) = C(0, -1);
  std::vector<double> values(2);
  CMat vectors(2, 2);
  Diagonalize_HERM(a, 2, values, vectors);
  EXPECT_NEAR(values[0], 3.0, 1e-14);
  EXPECT_NEAR(values[1], 1.0, 1e-14);
  expect_eigenpairs(a, 2, values, vectors, 1e-14);
}

TEST_F(MathGenEigen, HermitianIdentityGivesOddColumnsOfRealForm) {
  CMat a(2, 2);
  a(1, 1) = 1.0;
  a(2, 2) = 1.0;
  std::vector<double> values(2);
  CMat vectors(2, 2);
  Diagonalize_HERM(a, 2, values, vectors);
  EXPECT_EQ(values, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(vectors(1, 1), C(0, 0));
  EXPECT_EQ(vectors(2, 1), C(0, 1));
  EXPECT_EQ(vectors(1, 2), C(0, 0));
  EXPECT_EQ(vectors(2, 2), C(1, 0));
}

TEST_F(MathGenEigen, RandomHermitianMatricesGiveEigenpairs) {
  for (int n : {3, 9}) {
    const CMat a = random_hermitian(n, 40 + n);
    std::vector<double> values(n);
    CMat vectors(n, n);
    Diagonalize_HERM(a, n, values, vectors);
    ASSERT_FALSE(MathGen_Error) << MathGen_Error_Text;
    expect_eigenpairs(a, n, values, vectors, 1e-12);
    std::vector<double> only(n);
    Diagonalize_HERM(a, n, only);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(only[i], values[i], 1e-12);
  }
}

TEST_F(MathGenEigen, TridiagonalSolversOnKnownSpectrum) {
  // The (-1, 2, -1) matrix of order 5 has the eigenvalues 2 - 2 cos(k pi / 6).
  const int n = 5;
  std::vector<double> d(n, 2.0), e(n, -1.0);
  e[0] = 123.0;  // e(1) is not used
  Mat z(n, n);
  for (int i = 1; i <= n; ++i) z(i, i) = 1.0;
  std::vector<double> d1 = d, e1 = e;
  TQLI2(d, e, n, z);
  TQLI1(d1, e1, n);
  EXPECT_FALSE(MathGen_Error);
  eigsrt(d, z, n, 1);
  Mat untouched(n, n);
  eigsrt(d1, untouched, n, 0);
  EXPECT_EQ(untouched, Mat(n, n));
  const double pi = std::acos(-1.0);
  for (int k = 1; k <= n; ++k) {
    const double expected = 2.0 - 2.0 * std::cos((n + 1 - k) * pi / (n + 1));
    EXPECT_NEAR(d[k - 1], expected, 1e-13);
    EXPECT_NEAR(d1[k - 1], expected, 1e-13);
  }
  Mat t(n, n);
  for (int i = 1; i <= n; ++i) {
    t(i, i) = 2.0;
    if (i > 1) t(i, i - 1) = t(i - 1, i) = -1.0;
  }
  expect_eigenpairs(t, n, d, z, 1e-13);
}

TEST_F(MathGenEigen, HouseholderStepsReproduceTheDriver) {
  const int n = 7;
  const Mat a = random_symmetric(n, 5);
  Mat q = a;
  std::vector<double> d, e;  // grow to n
  tred2(q, n, d, e);
  ASSERT_EQ(d.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(e[0], 0.0);
  TQLI2(d, e, n, q);
  eigsrt(d, q, n, 1);
  std::vector<double> values(n);
  Mat vectors(n, n);
  Diagonalize_SYMM(a, n, values, vectors);
  EXPECT_EQ(d, values);
  EXPECT_EQ(q, vectors);

  Mat w = a;
  std::vector<double> d1(n), e1(n);
  tred1(w, n, d1, e1);
  TQLI1(d1, e1, n);
  Mat none;
  eigsrt(d1, none, n, 0);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(d1[i], values[i], 1e-13);
}

TEST_F(MathGenEigen, IterationFailureIsReportedAndResultReturned) {
  Mat a(3, 3);
  a.fill(1.0);
  a(2, 1) = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values(3);
  Mat vectors(3, 3);
  Diagonalize_SYMM(a, 3, values, vectors);
  EXPECT_TRUE(MathGen_Error);
  EXPECT_EQ(MathGen_Error_Text, " Too many iterations in TQLI2");
  Diagonalize_SYMM(a, 3, values);
  EXPECT_EQ(MathGen_Error_Text, " Too many iterations in TQLI1");
}

TEST_F(MathGenEigen, StepRoutinesRejectShortArguments) {
  std::vector<double> d(2), e(2);
  Mat a(2, 2);
  const auto expect_error = [&](const char* what) {
    EXPECT_TRUE(MathGen_Error) << what;
    init_err_mathgen();
  };
  tred1(a, 3, d, e);
  expect_error("tred1");
  tred2(a, 3, d, e);
  expect_error("tred2");
  TQLI1(d, e, 3);
  expect_error("TQLI1");
  TQLI2(d, e, 2, a);
  EXPECT_FALSE(MathGen_Error);
  TQLI2(d, e, 3, a);
  expect_error("TQLI2");
  eigsrt(d, a, 3, 0);
  expect_error("eigsrt d");
  std::vector<double> d3(3);
  eigsrt(d3, a, 3, 1);
  expect_error("eigsrt v");
}

}  // namespace
