/*
 * Tests the singular value decomposition, the rank count, the scaled hypotenuse, the outer product
 * and the linear dependence checks of KSX_Math_General. Inputs come from small literal tables or
 * seeded random matrices, and a decomposition is judged by multiplying its factors back together
 * rather than by comparing them with stored ones. SVDcmp overwrites its input with U, so tests
 * that need the original afterwards keep a copy. Failures show in the shared MathGen_Error flag
 * and MathGen_Error_Text, which both fixtures reset before a test starts.
 */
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
using C = std::complex<double>;

// Copies 0-based nested rows into a 1-based matrix. The first row fixes the column count, so no
// later row may be shorter; an empty list gives a 0 by 0 matrix.
template <class T>
ksx::Matrix<T> from_rows(const std::vector<std::vector<T>>& rows) {
  const int m = static_cast<int>(rows.size());
  const int n = m ? static_cast<int>(rows[0].size()) : 0;
  ksx::Matrix<T> a(m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) a(i, j) = rows[i - 1][j - 1];
  return a;
}

// The fixed seed makes a failure repeatable on one standard library. Another library may draw
// different values, since the standard fixes the output of mt19937 but not that of the
// distribution, so tests must not rely on particular entries.
template <class T>
ksx::Matrix<T> random_matrix(int m, int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  ksx::Matrix<T> a(m, n);
  for (T& x : a) x = static_cast<T>(u(gen));
  return a;
}

// Checks A = U diag(w) V^T, V^T V = I and, when m >= n, U^T U = I; w >= 0.
template <class T>
void expect_decomposition(const ksx::Matrix<T>& a, const ksx::Matrix<T>& u,
                          const std::vector<T>& w, const ksx::Matrix<T>& v, double tol) {
  const int m = a.extent(1);
  const int n = a.extent(2);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      // The products are summed in double for float factors too, so the check adds hardly any
      // rounding of its own. Matrices count from 1 and w from 0, hence w[k - 1].
      for (int k = 1; k <= n; ++k) s += double(u(i, k)) * w[k - 1] * v(j, k);
      EXPECT_NEAR(s, a(i, j), tol) << "element " << i << "," << j;
    }
  for (int j = 1; j <= n; ++j) {
    EXPECT_GE(w[j - 1], T(0));
    for (int k = 1; k <= n; ++k) {
      double vv = 0, uu = 0;
      for (int i = 1; i <= n; ++i) vv += double(v(i, j)) * v(i, k);
      for (int i = 1; i <= m; ++i) uu += double(u(i, j)) * u(i, k);
      EXPECT_NEAR(vv, j == k ? 1.0 : 0.0, tol) << "V columns " << j << "," << k;
      // With m < n, U has n columns of length m, and more than m such columns cannot all be
      // orthonormal. V is n by n and is tested for every shape.
      if (m >= n) {
        EXPECT_NEAR(uu, j == k ? 1.0 : 0.0, tol) << "U columns " << j << "," << k;
      }
    }
  }
}

template <class T>
ksx::Matrix<T> identity(int n) {
  ksx::Matrix<T> a(n, n);
  for (int i = 1; i <= n; ++i) a(i, i) = T(1);
  return a;
}

class MathGenSvd : public ::testing::Test {
 protected:
  // The error state is shared by the whole program, so a failure provoked in one test would
  // otherwise still be set in the next.
  void SetUp() override { init_err_mathgen(); }
};

TEST_F(MathGenSvd, Hypotenuse) {
  EXPECT_EQ(pythag_dp(3.0, 4.0), 5.0);
  EXPECT_EQ(pythag_dp(-4.0, 3.0), 5.0);
  EXPECT_EQ(pythag_dp(0.0, 0.0), 0.0);
  // Squaring 1e200 would give 1e400, beyond the range of double, so this passes only if the
  // magnitudes are scaled before squaring. Dividing by 1e200 brings the result back to about
  // 1.414.
  EXPECT_NEAR(pythag_dp(1e200, 1e200) / 1e200, std::sqrt(2.0), 1e-15);
  EXPECT_EQ(pythag_sp(3.0f, 4.0f), 5.0f);
  // The same check for float: 1e30 squared is beyond its maximum of about 3.4e38.
  EXPECT_NEAR(pythag_sp(1e30f, 1e30f) / 1e30f, 1.41421356f, 1e-6f);
  // A larger magnitude below the normal range gives 0 when it stands second only.
  const double sub = 2e-310;
  EXPECT_EQ(pythag_dp(1e-310, sub), 0.0);
  EXPECT_GT(pythag_dp(sub, 1e-310), sub);
  const float subf = 2e-39f;
  EXPECT_EQ(pythag_sp(1e-39f, subf), 0.0f);
  EXPECT_GT(pythag_sp(subf, 1e-39f), subf);
}

TEST_F(MathGenSvd, OuterProduct) {
  // Element (i, j) is a[i] * b[j], so lengths 3 and 2 give a 3 by 2 matrix whose last entry is 3 *
  // -1 = -3.
  const ksx::Matrix<double> p = outerprod_dp({1, 2, 3}, {10, -1});
  EXPECT_EQ(p, from_rows<double>({{10, -1}, {20, -2}, {30, -3}}));
  EXPECT_EQ(outerprod_dp({}, {1, 2}).size(), 0u);
  const ksx::Matrix<float> q = outerprod_sp({2}, {0.5f, 3});
  EXPECT_EQ(q, from_rows<float>({{1, 6}}));
  // An empty second factor still leaves the row count: the result is 2 by 0, not 0 by 0.
  EXPECT_EQ(outerprod_sp({1, 2}, {}).extent(1), 2);
  EXPECT_EQ(outerprod_sp({1, 2}, {}).size(), 0u);
}

TEST_F(MathGenSvd, ZeroMatrices) {
  // m >= n: U is the leading columns of the identity.
  ksx::Matrix<double> a(3, 2);
  // The 7.0 entries prove that the call writes the zeros itself.
  std::vector<double> w(2, 7.0);
  ksx::Matrix<double> v(2, 2);
  SVDcmp_dp(a, w, v);
  EXPECT_FALSE(MathGen_Error);
  EXPECT_EQ(w, (std::vector<double>{0, 0}));
  EXPECT_EQ(v, identity<double>(2));
  EXPECT_EQ(a, from_rows<double>({{1, 0}, {0, 1}, {0, 0}}));
  // m < n.
  ksx::Matrix<double> b(2, 3);
  std::vector<double> w3(3, 7.0);
  ksx::Matrix<double> v3(3, 3);
  SVDcmp_dp(b, w3, v3);
  EXPECT_FALSE(MathGen_Error);
  EXPECT_EQ(w3, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(v3, identity<double>(3));
  EXPECT_EQ(b, from_rows<double>({{1, 0, 0}, {0, 1, 0}}));
}

TEST_F(MathGenSvd, SignGoesIntoLeftFactorAndOrderIsKept) {
  ksx::Matrix<double> a(1, 1);
  a(1, 1) = -3;
  std::vector<double> w(1);
  ksx::Matrix<double> v(1, 1);
  SVDcmp_dp(a, w, v);
  EXPECT_EQ(w[0], 3.0);
  EXPECT_EQ(v(1, 1), 1.0);
  EXPECT_EQ(a(1, 1), -1.0);

  ksx::Matrix<float> d = from_rows<float>({{1, 0}, {0, 5}});
  std::vector<float> wf(2);
  ksx::Matrix<float> vf(2, 2);
  // The singular values are not sorted: 1 stays ahead of 5. Callers that want the largest must
  // search for it.
  SVDcmp_sp(d, wf, vf);
  EXPECT_FLOAT_EQ(wf[0], 1.0f);
  EXPECT_FLOAT_EQ(wf[1], 5.0f);

  // A negative diagonal value becomes positive through a negated column of V.
  ksx::Matrix<double> neg = from_rows<double>({{2, 0}, {0, -4}});
  const ksx::Matrix<double> neg0 = neg;
  std::vector<double> wn(2);
  ksx::Matrix<double> vn(2, 2);
  SVDcmp_dp(neg, wn, vn);
  expect_decomposition(neg0, neg, wn, vn, 1e-15);
}

TEST_F(MathGenSvd, RankOneMatrix) {
  // The second row is twice the first, so the matrix is (1,2) times its own transpose. Its
  // singular values are 1 + 4 = 5 and 0, and here the zero comes first.
  ksx::Matrix<double> a = from_rows<double>({{1, 2}, {2, 4}});
  const ksx::Matrix<double> a0 = a;
  std::vector<double> w(2);
  ksx::Matrix<double> v(2, 2);
  SVDcmp_dp(a, w, v);
  EXPECT_LT(w[0], 1e-15);
  EXPECT_NEAR(w[1], 5.0, 1e-14);
  expect_decomposition(a0, a, w, v, 1e-14);
  int r = -1;
  // Rank is the number of singular values above the tolerance: 5 exceeds 1e-5 and the
  // rounding-level one does not, giving 1.
  rank_dp(a0, 1e-5, r);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(a0, from_rows<double>({{1, 2}, {2, 4}}));
  rank_sp(from_rows<float>({{1, 2}, {2, 4}}), 1e-5f, r);
  EXPECT_EQ(r, 1);
}

TEST_F(MathGenSvd, ReconstructsRandomMatrices) {
  // Tall, square and wide shapes, with a single row and a single column as the extremes.
  const std::pair<int, int> shapes[] = {{8, 5}, {6, 6}, {4, 7}, {1, 4}, {5, 1}, {30, 20}};
  for (const auto& [m, n] : shapes) {
    const auto a0 = random_matrix<double>(m, n, 7 * m + n);
    auto a = a0;
    std::vector<double> w(n);
    ksx::Matrix<double> v(n, n);
    SVDcmp_dp(a, w, v);
    // Stops the test here, because the factors mean nothing after a failed decomposition.
    ASSERT_FALSE(MathGen_Error) << m << "x" << n;
    expect_decomposition(a0, a, w, v, 1e-12);

    const auto f0 = random_matrix<float>(m, n, 3 * m + n);
    auto f = f0;
    std::vector<float> wf(n);
    ksx::Matrix<float> vf(n, n);
    SVDcmp_sp(f, wf, vf);
    ASSERT_FALSE(MathGen_Error) << m << "x" << n;
    expect_decomposition(f0, f, wf, vf, 2e-5);
  }
}

// Well-conditioned matrices with equal (or nearly equal) singular values and off-diagonal
// remainders at rounding level: the sweeps leave such a remainder at one rounding unit of the
// singular values, which must count as converged.
TEST_F(MathGenSvd, EqualSingularValuesAtRoundingLevelConverge) {
  // Hexadecimal literals give the exact bits, and the case depends on the last ones: the first
  // entry is -(1 - 3 * 2^-53), and its neighbour below is 2^-53.
  const std::vector<std::vector<std::vector<double>>> doubles = {
      {{-0x1.ffffffffffffdp-1, 0}, {-0x1p-53, 0x1.ffffffffffffep-1}},
      {{-0x1.ffffffffffffdp+0, 0}, {0x1p-52, -0x1.ffffffffffffep+0}},
      {{-3, -0x1p-50, -0x1.8p-51, 0, 0},
       {0, 3, 0x1p-50, 0, 0},
       {0, 0, -0x1.7ffffffffffffp+1, 0, 0},
       {0, 0, 0, 3, 0},
       {0, 0, 0x1.8p-52, 0, 3}},
  };
  for (const auto& rows : doubles) {
    const auto a0 = from_rows<double>(rows);
    auto a = a0;
    const int n = a.extent(2);
    std::vector<double> w(n);
    ksx::Matrix<double> v(n, n);
    SVDcmp_dp(a, w, v);
    EXPECT_FALSE(MathGen_Error) << MathGen_Error_Text << " n " << n;
    // Skips the factors of a failed matrix but lets the loop go on to the remaining ones.
    if (!MathGen_Error) expect_decomposition(a0, a, w, v, 1e-14);
  }
  const auto f0 = from_rows<float>({{-0x1.6a09e4p+0f, 0}, {0x1p-23f, 0x1.6a09e4p+0f}});
  auto f = f0;
  std::vector<float> wf(2);
  ksx::Matrix<float> vf(2, 2);
  SVDcmp_sp(f, wf, vf);
  ASSERT_FALSE(MathGen_Error) << MathGen_Error_Text;
  expect_decomposition(f0, f, wf, vf, 1e-6);
}

TEST_F(MathGenSvd, MismatchedSizesAreReportedAndNothingChanges) {
  const auto a0 = random_matrix<double>(3, 2, 1);
  struct Case {
    int w_size, v_rows, v_cols;
  };
  // For the 3 by 2 input, w needs 2 entries and v must be 2 by 2. Each case breaks one of these
  // sizes.
  for (const Case& c : {Case{3, 2, 2}, Case{1, 2, 2}, Case{2, 2, 3}, Case{2, 3, 2}}) {
    auto a = a0;
    std::vector<double> w(c.w_size, 9.0);
    ksx::Matrix<double> v(c.v_rows, c.v_cols);
    v.fill(9.0);
    SVDcmp_dp(a, w, v);
    EXPECT_TRUE(MathGen_Error);
    EXPECT_EQ(MathGen_Error_Text,
              " => Physical dimensions of arguments in SVDcmp_dp are not compatible ");
    EXPECT_EQ(a, a0);
    EXPECT_EQ(w, std::vector<double>(c.w_size, 9.0));
  }
  ksx::Matrix<float> f(2, 2);
  std::vector<float> wf(3);
  ksx::Matrix<float> vf(2, 2);
  SVDcmp_sp(f, wf, vf);
  EXPECT_EQ(MathGen_Error_Text,
            " => Physical dimensions of arguments in SVDcmp_sp are not compatible ");
  // The next call starts with a clear state.
  std::vector<float> wf2(2);
  SVDcmp_sp(f, wf2, vf);
  EXPECT_FALSE(MathGen_Error);
  EXPECT_EQ(MathGen_Error_Text, "");
}

TEST_F(MathGenSvd, MatrixWithoutColumns) {
  // With n = 0 an empty w and a 0 by 0 v are the matching sizes, so the call succeeds and the rank
  // is 0.
  ksx::Matrix<double> a(3, 0);
  std::vector<double> w;
  ksx::Matrix<double> v(0, 0);
  SVDcmp_dp(a, w, v);
  EXPECT_FALSE(MathGen_Error);
  int r = -1;
  rank_dp(a, 0.0, r);
  EXPECT_EQ(r, 0);
}

TEST_F(MathGenSvd, RankThresholds) {
  int r = -1;
  rank_dp(ksx::Matrix<double>(3, 3), 0.0, r);
  EXPECT_EQ(r, 0);
  // The three zero singular values are all greater than -1, so a negative tolerance counts every
  // column.
  rank_dp(ksx::Matrix<double>(3, 3), -1.0, r);  // zeros count too
  EXPECT_EQ(r, 3);
  rank_dp(identity<double>(4), 0.999, r);
  EXPECT_EQ(r, 4);
  rank_dp(identity<double>(4), 1.0, r);  // strictly greater
  EXPECT_EQ(r, 0);
}

TEST_F(MathGenSvd, NonFiniteInputFailsWithoutLeavingTheArrays) {
  for (int n : {2, 5}) {
    auto a = random_matrix<double>(n, n, 2);
    a(2, 1) = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> w(n);
    ksx::Matrix<double> v(n, n);
    SVDcmp_dp(a, w, v);
    EXPECT_TRUE(MathGen_Error);
    EXPECT_EQ(MathGen_Error_Text, " => SVDcmp_dp: convergence not reached ! ");
    int r = -1;
    // The failed call was given a to overwrite, so the matrix is drawn again from the same seed
    // before infinity is planted.
    a = random_matrix<double>(n, n, 2);
    a(1, 2) = std::numeric_limits<double>::infinity();
    rank_dp(a, 1e-6, r);
    // A failed decomposition reports rank 0, just as a zero matrix does; MathGen_Error tells the
    // two apart.
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(MathGen_Error);
  }
  auto f = random_matrix<float>(3, 3, 2);
  f(1, 1) = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> wf(3);
  ksx::Matrix<float> vf(3, 3);
  SVDcmp_sp(f, wf, vf);
  EXPECT_EQ(MathGen_Error_Text, " => SVDcmp_sp: convergence not reached ! ");
}

// ---- Linear dependence ----

class MathGenLinearDependence : public ::testing::Test {
 protected:
  void SetUp() override { init_err_mathgen(); }
};

TEST_F(MathGenLinearDependence, IntegerRowsAndColumns) {
  const auto b = from_rows<int>({{1, 0, 0}, {0, 1, 0}});
  struct Case {
    std::vector<int> a;
    int nb, mb;
    bool dependent;
  };
  // The length of a selects the comparison: 3 matches the columns of b, so a is set against its
  // rows, and 2 matches nb, so against its columns. In the case {0, 4, 0} with nb 1, the second
  // row would make a dependent if it took part.
  const Case cases[] = {
      {{1, 1, 0}, 2, 3, true},
      {{0, 0, 1}, 2, 3, false},
      {{5, 7}, 2, 3, true},   // three columns of length 2 plus a: dependent, nothing computed
      {{0, 0}, 2, 0, true},   // a zero vector against no columns
      {{0, 3}, 2, 0, false},  // a non-zero one
      {{1, 0}, 2, 1, true},   // the first column itself
      {{0, 1}, 2, 1, false},
      {{0, 4, 0}, 1, 3, false},  // only the first row takes part
      {{3, 0, 0}, 1, 3, true},
  };
  for (const Case& c : cases) {
    // Starts at the wrong answer, so a call that leaves the flag alone fails the test.
    bool flag = !c.dependent;
    const int na = static_cast<int>(c.a.size());
    Linear_DependentI(c.a, na, b, c.nb, c.mb, flag);
    EXPECT_EQ(flag, c.dependent) << c.a[0] << " " << c.a[1] << " nb " << c.nb << " mb " << c.mb;
    EXPECT_FALSE(MathGen_Error);
  }
}

TEST_F(MathGenLinearDependence, DependentRowsOfBMakeEverythingDependent) {
  const auto b = from_rows<double>({{1, 2, 3, 4}, {2, 4, 6, 8}});
  bool flag = false;
  // The vector is no multiple of (1,2,3,4), yet the answer is true: the whole set of vectors is
  // tested, not whether a lies in the span of b.
  Linear_DependentR({0, 0, 0, 1}, 4, b, 2, 4, flag);
  EXPECT_TRUE(flag);
  const auto square = from_rows<double>({{1, 0}, {0, 1}});
  Linear_DependentR({1, 1}, 2, square, 2, 2, flag);  // square b: rows, and too many vectors
  EXPECT_TRUE(flag);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGenLinearDependence, ErrorsSetMessageAndFlag) {
  const auto b = from_rows<int>({{1, 0, 0}, {0, 1, 0}});
  struct Case {
    int na, nb, mb;
    const char* message;
  };
  // Length 4 fits neither 2 nor 3. The others exceed the real sizes: 3 rows of 2, 4 columns of 3,
  // 5 entries of 4. In the last, na equals mb at -1, so matching lengths alone must not let it
  // through.
  const Case cases[] = {
      {4, 2, 3, " Linear_DependentI: input dimension of vector incompatible with matrix"},
      {3, 3, 3, " Linear_DependentI: Error in dimension of input matrix or vector"},
      {3, 2, 4, " Linear_DependentI: Error in dimension of input matrix or vector"},
      {5, 2, 3, " Linear_DependentI: Error in dimension of input matrix or vector"},
      {-1, 2, -1, " Linear_DependentI: Error in dimension of input matrix or vector"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's message, so the text compared below belongs to this call.
    init_err_mathgen();
    bool flag = false;
    Linear_DependentI({1, 2, 3, 4}, c.na, b, c.nb, c.mb, flag);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(MathGen_Error);
    EXPECT_EQ(MathGen_Error_Text, c.message) << c.na << " " << c.nb << " " << c.mb;
  }
  init_err_mathgen();
  bool flag = false;
  Linear_DependentR({1, 2}, 3, from_rows<double>({{1, 0, 0}}), 1, 3, flag);
  EXPECT_EQ(MathGen_Error_Text, " Linear_DependentR: Error in dimension of input matrix or vector");
  Linear_DependentC({C(1, 0)}, 1, ksx::Matrix<C>(3, 2), 3, 2, flag);
  EXPECT_EQ(MathGen_Error_Text,
            " Linear_DependentC: input dimension of vector incompatible with matrix");
}

TEST_F(MathGenLinearDependence, RealThresholdIsAbsolute) {
  const auto b = from_rows<double>({{0, 1, 0}});
  bool flag = false;
  // The two vectors are at right angles, so the smaller singular value is the length of a. The
  // results put the threshold between 1e-7 and 1e-5.
  Linear_DependentR({1e-7, 0, 0}, 3, b, 1, 3, flag);
  EXPECT_TRUE(flag);
  Linear_DependentR({1e-5, 0, 0}, 3, b, 1, 3, flag);
  EXPECT_FALSE(flag);
}

TEST_F(MathGenLinearDependence, ComplexMultiplesAreDependent) {
  const auto rows = from_rows<C>({{1, 0, 0}});
  bool flag = false;
  Linear_DependentC({C(0, 1), 0, 0}, 3, rows, 1, 3, flag);
  EXPECT_TRUE(flag);
  Linear_DependentC({0, C(0, 1), 0}, 3, rows, 1, 3, flag);
  EXPECT_FALSE(flag);
  // Columns: (1, i) and (i, -1) = i (1, i) are dependent; (1, -i) is not.
  const auto cols = from_rows<C>({{1}, {C(0, 1)}});
  Linear_DependentC({C(0, 1), -1}, 2, cols, 2, 1, flag);
  EXPECT_TRUE(flag);
  Linear_DependentC({1, C(0, -1)}, 2, cols, 2, 1, flag);
  EXPECT_FALSE(flag);
  // Complex vectors of two independent rows and a third one that mixes them.
  const auto two = from_rows<C>({{1, C(0, 1), 0, 2}, {0, 1, C(1, 1), 0}});
  // 2i r1 = (2i, -2, 0, 4i) and 3 r2 = (0, 3, 3+3i, 0), which add up to the vector passed.
  Linear_DependentC({C(0, 2), 1, C(3, 3), C(0, 4)}, 4, two, 2, 4, flag);  // 2i r1 + 3 r2
  EXPECT_TRUE(flag);
  Linear_DependentC({0, 0, 0, 1}, 4, two, 2, 4, flag);
  EXPECT_FALSE(flag);
  EXPECT_FALSE(MathGen_Error);
}

// 3i e1 and -3 e2, with the rounding remainders that computed vectors carry, are independent.
TEST_F(MathGenLinearDependence, OrthogonalComplexVectorsWithRoundingAreIndependent) {
  // Both vectors have length 3 to within rounding, so the singular values nearly coincide, the
  // situation that EqualSingularValuesAtRoundingLevelConverge tests directly.
  const auto b = from_rows<C>({{C(0x1.2p-50, 3), C(0, -0x1.8p-52), 0}});
  bool flag = true;
  Linear_DependentC({0, -3, 0}, 3, b, 1, 3, flag);
  EXPECT_FALSE(MathGen_Error) << MathGen_Error_Text;
  EXPECT_FALSE(flag);
}

TEST_F(MathGenLinearDependence, DecompositionFailureCountsAsDependent) {
  auto b = from_rows<double>({{1, 0, 0}, {0, 1, 0}});
  b(1, 2) = std::numeric_limits<double>::quiet_NaN();
  bool flag = false;
  // Without the NaN, (0,0,1) would be independent of both rows, so the true flag can come only
  // from the failure. The message is that of SVDcmp_dp, passed on unchanged; a caller must test
  // MathGen_Error before believing a dependent result.
  Linear_DependentR({0, 0, 1}, 3, b, 2, 3, flag);
  EXPECT_TRUE(flag);
  EXPECT_TRUE(MathGen_Error);
  EXPECT_EQ(MathGen_Error_Text, " => SVDcmp_dp: convergence not reached ! ");
}

}  // namespace
