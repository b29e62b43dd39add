/*
 * Tests eigenvalue routines for real symmetric and complex Hermitian matrices, through the
 * Diagonalize drivers and through the single steps: reduction to tridiagonal form, iteration and
 * sort. Matrices come from generators with fixed seeds or a prescribed spectrum. Results are
 * judged by the eigenpair equation, orthonormality and descending order, and exactly only where
 * the input makes the outcome predictable. Matrix elements count from 1 and std::vector elements
 * from 0, so eigenvalue j sits at values[j - 1] beside column j. Failures come back through the
 * global MathGen_Error and its text, which the fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "math/ksx_math_general.h"

namespace {

using namespace KSX_Math_General;
using Mat = ksx::Matrix<double>;
using C = std::complex<double>;
using CMat = ksx::Matrix<C>;

// Draws one number for each element on or below the diagonal and stores it in both triangles, so
// the symmetry is exact to the last bit. The distribution's mapping is left to the standard
// library, so tests must not depend on particular entries.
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
    // A Hermitian matrix equals its own conjugate transpose, which forces a real diagonal.
    a(j, j) = C(u(gen), 0.0);
    for (int i = j + 1; i <= n; ++i) {
      a(i, j) = C(u(gen), u(gen));
      a(j, i) = std::conj(a(i, j));
    }
  }
  return a;
}

// The real overload is needed because std::conj of a double returns a complex number, which would
// not convert back to T in the templates below.
double conj_of(double x) { return x; }
C conj_of(C x) { return std::conj(x); }

// Checks A v_j = lambda_j v_j, unit length, mutual orthogonality and descending order.
template <class T>
void expect_eigenpairs(const ksx::Matrix<T>& a, int n, const std::vector<double>& values,
                       const ksx::Matrix<T>& vectors, double tol) {
  for (int j = 1; j <= n; ++j) {
    // Column 1 has no predecessor; for j = 2 the test compares values[0] with values[1].
    if (j > 1) {
      EXPECT_GE(values[j - 2], values[j - 1]) << "order at " << j;
    }
    for (int i = 1; i <= n; ++i) {
      T av = 0;
      for (int k = 1; k <= n; ++k) av += a(i, k) * vectors(k, j);
      // The tolerance is absolute, so it suits matrices whose entries are of order one;
      // eigen_errors is the scaled counterpart.
      EXPECT_LT(std::abs(av - values[j - 1] * vectors(i, j)), tol) << "pair " << j << " row " << i;
    }
    // Stopping at k = j is enough, because the product of columns j and k is the conjugate of that
    // of k and j. The case k = j checks the unit length.
    for (int k = 1; k <= j; ++k) {
      T dot = 0;
      for (int i = 1; i <= n; ++i) dot += conj_of(vectors(i, k)) * vectors(i, j);
      EXPECT_LT(std::abs(dot - (k == j ? 1.0 : 0.0)), tol) << "columns " << k << ", " << j;
    }
  }
}

// The unnamed second argument only selects the overload; callers pass T() to say which kind of
// entry they want. The distribution is built anew in each call, so no state but the generator's
// carries over.
double normal_entry(std::mt19937& gen, double) { return std::normal_distribution<double>()(gen); }
C normal_entry(std::mt19937& gen, C) {
  std::normal_distribution<double> nd;
  // Drawn in its own statement because the evaluation order of constructor arguments is
  // unspecified; this way the real part takes the first draw.
  const double re = nd(gen);
  return C(re, nd(gen));
}

// Hermitian (real: symmetric) matrix of order n with normal entries.
template <class T>
ksx::Matrix<T> normal_hermitian(int n, unsigned seed) {
  std::mt19937 gen(seed);
  ksx::Matrix<T> a(n, n);
  for (int j = 1; j <= n; ++j) {
    // For complex T the imaginary part is drawn and dropped, which keeps the diagonal real.
    a(j, j) = std::real(normal_entry(gen, T()));
    for (int i = j + 1; i <= n; ++i) {
      a(i, j) = normal_entry(gen, T());
      a(j, i) = conj_of(a(i, j));
    }
  }
  return a;
}

// Q diag(values) Q^H with Q orthogonal (real) or unitary (complex), from Gram-Schmidt of
// normal entries, so the spectrum is known exactly, repeats included.
template <class T>
ksx::Matrix<T> rotated_diagonal(const std::vector<double>& values, unsigned seed) {
  const int n = static_cast<int>(values.size());
  std::mt19937 gen(seed);
  ksx::Matrix<T> q(n, n);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) q(i, j) = normal_entry(gen, T());
    // A single pass leaves rounding remnants along the earlier columns when the new column is
    // nearly dependent on them; the second pass removes these, so Q is orthonormal to working
    // precision.
    for (int pass = 0; pass < 2; ++pass)
      for (int k = 1; k < j; ++k) {
        T dot = 0;
        for (int i = 1; i <= n; ++i) dot += conj_of(q(i, k)) * q(i, j);
        for (int i = 1; i <= n; ++i) q(i, j) -= dot * q(i, k);
      }
    // std::norm is the squared modulus, so the sum is the squared length and needs the root below.
    double len = 0;
    for (int i = 1; i <= n; ++i) len += std::norm(q(i, j));
    for (int i = 1; i <= n; ++i) q(i, j) /= std::sqrt(len);
  }
  ksx::Matrix<T> a(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      T sum = 0;
      // Element (i, j) is the sum over k of q(i, k) lambda_k conj(q(j, k)). The mirrored element
      // groups its factors differently, so the two triangles may differ in the last bits.
      for (int k = 1; k <= n; ++k) sum += q(i, k) * values[k - 1] * conj_of(q(j, k));
      a(i, j) = sum;
    }
  return a;
}

// Identity plus u u^H with normal u: one eigenvalue 1 + |u|^2, the others all 1.
template <class T>
ksx::Matrix<T> identity_plus_rank_one(int n, unsigned seed, std::vector<double>& spectrum) {
  std::mt19937 gen(seed);
  std::vector<T> u(n);
  double len = 0;
  for (auto& x : u) {
    x = normal_entry(gen, T());
    len += std::norm(x);
  }
  ksx::Matrix<T> a(n, n);
  // Multiplying by u gives u + u |u|^2, while vectors orthogonal to u stay as they are, which
  // yields the spectrum. For u = (1, 2) the matrix is {{2, 2}, {2, 5}} with eigenvalues 6 and 1.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a(i, j) = (i == j ? 1.0 : 0.0) + u[i - 1] * conj_of(u[j - 1]);
  spectrum.assign(n, 1.0);
  // The large eigenvalue goes first because the expected values are compared by position with a
  // descending result.
  spectrum[0] = 1.0 + len;
  return a;
}

// Worst deviations over a whole eigensystem. Residual and spectrum are divided by the norm of A,
// so matrices of very different scale can share one tolerance; the orthonormality error has no
// scale to remove.
struct EigenErrors {
  double residual = 0;     // largest |A v - lambda v| / |A| (Frobenius norm of A)
  double orthonormal = 0;  // largest deviation of V^H V from the identity
  double spectrum = 0;     // largest |lambda - expected| / |A| where a spectrum is known
  bool descending = true;
};

// Condenses the checks of a large matrix into a few maxima, so that a failure prints one line per
// quantity instead of one per element. A must not be zero, since its norm is a divisor, and v must
// hold n columns in the order of values.
template <class T>
EigenErrors eigen_errors(const ksx::Matrix<T>& a, int n, const std::vector<double>& values,
                         const ksx::Matrix<T>& v, const std::vector<double>& expected) {
  EigenErrors err;
  double norm_a = 0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) norm_a += std::norm(a(i, j));
  norm_a = std::sqrt(norm_a);
  std::vector<T> av(n);
  for (int j = 1; j <= n; ++j) {
    if (j > 1 && values[j - 2] < values[j - 1]) err.descending = false;
    // The buffer is shared by all columns, so the previous product has to be cleared before
    // summing.
    std::fill(av.begin(), av.end(), T(0));
    for (int k = 1; k <= n; ++k)
      for (int i = 1; i <= n; ++i) av[i - 1] += a(i, k) * v(k, j);
    double res = 0;
    for (int i = 1; i <= n; ++i) res += std::norm(av[i - 1] - values[j - 1] * v(i, j));
    err.residual = std::max(err.residual, std::sqrt(res) / norm_a);
    for (int k = 1; k <= j; ++k) {
      T dot = 0;
      for (int i = 1; i <= n; ++i) dot += conj_of(v(i, k)) * v(i, j);
      err.orthonormal = std::max(err.orthonormal, std::abs(dot - (k == j ? 1.0 : 0.0)));
    }
    // With no expected spectrum this error stays at 0, and the caller's bound on it then holds
    // trivially.
    if (!expected.empty())
      err.spectrum = std::max(err.spectrum, std::abs(values[j - 1] - expected[j - 1]) / norm_a);
  }
  return err;
}

// One input of the accuracy tests; the name is printed with a failure, since several cases run in
// the same loop.
template <class T>
struct EigenCase {
  std::string name;
  ksx::Matrix<T> a;
  std::vector<double> spectrum;  // descending; empty when not known
};

template <class T>
void expect_accurate_eigensystems(const std::vector<EigenCase<T>>& cases) {
  for (const auto& c : cases) {
    // The full order of the matrix is used, so each case has to supply a square one.
    const int n = c.a.extent(1);
    std::vector<double> values(n);
    ksx::Matrix<T> vectors(n, n);
    // The discarded branch is not instantiated, so neither driver has to accept the other's
    // element type.
    if constexpr (std::is_same_v<T, double>)
      Diagonalize_SYMM(c.a, n, values, vectors);
    else
      Diagonalize_HERM(c.a, n, values, vectors);
    EXPECT_FALSE(MathGen_Error) << c.name << ": " << MathGen_Error_Text;
    const EigenErrors err = eigen_errors(c.a, n, values, vectors, c.spectrum);
    EXPECT_LT(err.residual, 1e-11) << c.name;
    EXPECT_LT(err.orthonormal, 1e-11) << c.name;
    EXPECT_LT(err.spectrum, 1e-12) << c.name;
    EXPECT_TRUE(err.descending) << c.name;
  }
}

// The integer division makes the levels: repeated(4, 2) is 5, 5, 4.25, 4.25. The result is
// descending, as the comparison with sorted eigenvalues requires.
std::vector<double> repeated(int n, int times) {  // n values, each of n / times levels repeated
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = 5.0 - 0.75 * (i / times);
  return v;
}

// The error state is global and would otherwise carry a provoked failure into the next test.
class MathGenEigen : public ::testing::Test {
 protected:
  void SetUp() override { init_err_mathgen(); }
};

TEST_F(MathGenEigen, DiagonalMatrixGivesSortedDiagonalAndPermutedIdentity) {
  Mat a(4, 4);
  const double diag[] = {2.0, -1.0, 7.0, 0.5};
  // Only the diagonal is set; the test counts on the other elements starting at zero.
  for (int i = 1; i <= 4; ++i) a(i, i) = diag[i - 1];
  std::vector<double> values(4);
  Mat vectors(4, 4);
  Diagonalize_SYMM(a, 4, values, vectors);
  // Compared exactly, because a diagonal input is expected to come through without any rounding.
  EXPECT_EQ(values, (std::vector<double>{7.0, 2.0, 0.5, -1.0}));
  // axis[j - 1] is the diagonal position of the j-th largest value: 7 stood third, 2 first, 0.5
  // fourth and -1 second.
  const int axis[] = {3, 1, 4, 2};
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(vectors(i, j), i == axis[j - 1] ? 1.0 : 0.0);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGenEigen, EqualEigenvaluesFollowTheSortTieRule) {
  // Among equal largest values the last one is moved forward.
  const std::vector<std::vector<int>> axes{{2, 1}, {3, 1, 2}};
  // For order 3, exchanging the last of the equal values with the first turns 1, 2, 3 into 3, 2,
  // 1. The same step on the remaining two gives 3, 1, 2, the order listed above.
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
  // Orders 1 and 2 are included as the smallest cases, where little or nothing is left to reduce.
  for (int n : {1, 2, 5, 12, 40}) {
    const Mat a = random_symmetric(n, 100 + n);
    std::vector<double> values(n + 2, 9.0);  // elements after n come back 0
    Mat vectors(n, n);
    Diagonalize_SYMM(a, n, values, vectors);
    // Stops the test here, since checking eigenpairs after a failed iteration would only add
    // noise.
    ASSERT_FALSE(MathGen_Error) << MathGen_Error_Text;
    expect_eigenpairs(a, n, values, vectors, 1e-12);
    EXPECT_EQ(values[n], 0.0);
    EXPECT_EQ(values[n + 1], 0.0);
    // Without eigenvectors the same values come out.
    std::vector<double> only(n);
    // The call without vectors iterates with TQLI1 instead of TQLI2, so the values agree to
    // rounding and not bit for bit.
    Diagonalize_SYMM(a, n, only);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(only[i], values[i], 1e-12);
  }
}

TEST_F(MathGenEigen, OnlyLowerTriangleIsRead) {
  Mat lower = random_symmetric(6, 7);
  Mat skew = lower;
  // Overwrites the strict upper triangle only, for instance element (1, 2) with 98, so the copies
  // agree on and below the diagonal.
  for (int j = 2; j <= 6; ++j)
    for (int i = 1; i < j; ++i) skew(i, j) = 100.0 * i - j;
  std::vector<double> v1(6), v2(6);
  Mat e1(6, 6), e2(6, 6);
  Diagonalize_SYMM(lower, 6, v1, e1);
  Diagonalize_SYMM(skew, 6, v2, e2);
  // Exact equality is the point: if an upper element entered the arithmetic at all, the results
  // would differ.
  EXPECT_EQ(v1, v2);
  EXPECT_EQ(e1, e2);
}

TEST_F(MathGenEigen, LeadingBlockOfLargerMatrix) {
  const Mat r = random_symmetric(5, 21);
  Mat a(7, 8);
  // The filler is far larger than the entries of the block, so reading outside the block would
  // spoil the eigenvalues visibly.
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
  // Order 0 still clears all of values but must leave the vectors alone, hence the marker 8 set
  // before the call.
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
  // The first column of the real form is (0, 1) after the exchange; its upper half is the real
  // part and its lower half the imaginary part, giving 0 + i. Any factor of modulus one leaves an
  // eigenvector valid.
  EXPECT_EQ(hv(1, 1), C(0.0, 1.0));
}

TEST_F(MathGenEigen, DimensionErrorLeavesZeroEigenvalues) {
  // Three rows but only two columns, so order 3 does not fit; the Hermitian case below lacks a row
  // instead.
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
  // On this error the eigenvalues are zeroed while the vectors keep their contents, so a caller
  // cannot tell from the vectors that the call failed.
  EXPECT_EQ(vectors, before);

  values = {1, 2, 3};
  CMat h(2, 3);
  Diagonalize_HERM(h, 3, values);
  EXPECT_TRUE(MathGen_Error);
  // The test does not reset the flag between the two calls, so the text naming the other driver is
  // what proves the second report.
  EXPECT_EQ(MathGen_Error_Text,
            " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n ");
  EXPECT_EQ(values, (std::vector<double>{0, 0, 0}));
}

TEST_F(MathGenEigen, ShortOutputsGrowToTheOrder) {
  const Mat a = random_symmetric(4, 3);
  std::vector<double> values;
  Mat vectors(2, 2);
  Diagonalize_SYMM(a, 4, values, vectors);
  // Both sizes are asserted first, because the eigenpair check indexes up to values[3] and column
  // 4.
  ASSERT_EQ(values.size(), 4u);
  ASSERT_EQ(vectors.extent(1), 4);
  expect_eigenpairs(a, 4, values, vectors, 1e-12);
}

TEST_F(MathGenEigen, HermitianTwoByTwo) {
  CMat a(2, 2);
  a(1, 1) = 2.0;
  a(2, 2) = 2.0;
  // With trace 4 and determinant 2 * 2 - (i)(-i) = 3, the eigenvalues are 3 and 1.
  a(1, 2) = C(0, 1);
  a(2, 1) = C(0, -1);
  std::vector<double> values(2);
  CMat vectors(2, 2);
  Diagonalize_HERM(a, 2, values, vectors);
  EXPECT_NEAR(values[0], 3.0, 1e-14);
  EXPECT_NEAR(values[1], 1.0, 1e-14);
  expect_eigenpairs(a, 2, values, vectors, 1e-14);
}

TEST_F(MathGenEigen, HermitianIdentityGivesOrthonormalVectors) {
  // Every eigenvalue of the real form comes four times; its odd columns alone would give the
  // same complex vector twice.
  CMat a(2, 2);
  a(1, 1) = 1.0;
  a(2, 2) = 1.0;
  std::vector<double> values(2);
  CMat vectors(2, 2);
  Diagonalize_HERM(a, 2, values, vectors);
  EXPECT_EQ(values, (std::vector<double>{1.0, 1.0}));
  // The tie rule puts the fourth axis of the real form first. Its halves (0, 0) and (0, 1) are the
  // real and imaginary parts, so column 1 is (0, i).
  EXPECT_EQ(vectors(1, 1), C(0, 0));
  EXPECT_EQ(vectors(2, 1), C(0, 1));
  // Only the modulus is checked, which leaves the phase of the second vector open.
  EXPECT_EQ(std::abs(vectors(1, 2)), 1.0);
  EXPECT_EQ(vectors(2, 2), C(0, 0));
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
  // TQLI2 multiplies its rotations into z, so starting from the identity makes the columns
  // eigenvectors of the tridiagonal matrix itself.
  for (int i = 1; i <= n; ++i) z(i, i) = 1.0;
  // Each solver overwrites its d and e, so the second one needs its own copies.
  std::vector<double> d1 = d, e1 = e;
  TQLI2(d, e, n, z);
  TQLI1(d1, e1, n);
  EXPECT_FALSE(MathGen_Error);
  // The last argument decides whether the columns move with the values: 1 here, and 0 below, where
  // the matrix must stay untouched.
  eigsrt(d, z, n, 1);
  Mat untouched(n, n);
  eigsrt(d1, untouched, n, 0);
  EXPECT_EQ(untouched, Mat(n, n));
  const double pi = std::acos(-1.0);
  for (int k = 1; k <= n; ++k) {
    // The index runs backwards to match the descending sort: k = 1 gives 2 - 2 cos(5 pi / 6),
    // about 3.732, and k = 5 gives about 0.268.
    const double expected = 2.0 - 2.0 * std::cos((n + 1 - k) * pi / (n + 1));
    EXPECT_NEAR(d[k - 1], expected, 1e-13);
    EXPECT_NEAR(d1[k - 1], expected, 1e-13);
  }
  // Rebuilt in full, because d no longer holds the diagonal once the iteration has run.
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
  // Replaces q by the matrix of the reduction; passing that on to TQLI2, rather than an identity,
  // yields eigenvectors of a and not of its tridiagonal form.
  tred2(q, n, d, e);
  ASSERT_EQ(d.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(e[0], 0.0);
  TQLI2(d, e, n, q);
  eigsrt(d, q, n, 1);
  std::vector<double> values(n);
  Mat vectors(n, n);
  Diagonalize_SYMM(a, n, values, vectors);
  // Bit equality ties the driver to this very sequence of steps; a change in their order or
  // arithmetic on one side only will show here.
  EXPECT_EQ(d, values);
  EXPECT_EQ(q, vectors);

  Mat w = a;
  std::vector<double> d1(n), e1(n);
  tred1(w, n, d1, e1);
  TQLI1(d1, e1, n);
  // An empty matrix is enough when the sort is told to leave the vectors out.
  Mat none;
  eigsrt(d1, none, n, 0);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(d1[i], values[i], 1e-13);
}

TEST_F(MathGenEigen, IterationFailureIsReportedAndResultReturned) {
  Mat a(3, 3);
  a.fill(1.0);
  // The NaN sits below the diagonal, in the triangle that is read. It spreads through the
  // arithmetic, and since ordered comparisons with NaN are false, the iteration ends at its limit.
  a(2, 1) = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values(3);
  Mat vectors(3, 3);
  Diagonalize_SYMM(a, 3, values, vectors);
  EXPECT_TRUE(MathGen_Error);
  EXPECT_EQ(MathGen_Error_Text, " Too many iterations in TQLI2");
  Diagonalize_SYMM(a, 3, values);
  // The error state was not reset in between, so this also shows that a later message replaces the
  // earlier one.
  EXPECT_EQ(MathGen_Error_Text, " Too many iterations in TQLI1");
}

TEST_F(MathGenEigen, WideSpectraOfLargeOrderConvergeWithoutError) {
  // Eigenvalues spread evenly in logarithm from 1e8 down to 1e-8: the first eigenvalues take a
  // number of sweeps that grows with the order.
  std::vector<EigenCase<double>> cases;
  for (int n : {120, 200}) {
    std::vector<double> spectrum(n);
    // The exponent falls linearly from 8 at i = 0 to -8 at i = n - 1.
    for (int i = 0; i < n; ++i) spectrum[i] = std::pow(10.0, 8.0 - 16.0 * i / (n - 1));
    cases.push_back({"1e8 to 1e-8, order " + std::to_string(n),
                     rotated_diagonal<double>(spectrum, 1u + n), spectrum});
  }
  expect_accurate_eigensystems(cases);
  for (const auto& c : cases) {
    const int n = c.a.extent(1);
    std::vector<double> values(n);
    Diagonalize_SYMM(c.a, n, values);
    EXPECT_FALSE(MathGen_Error) << c.name << ": " << MathGen_Error_Text;
    // The bound is absolute. Against a norm above 1e8 it is below 1e-14 in relative terms, but it
    // says little about the digits of eigenvalues near 1e-8.
    for (int i = 0; i < n; ++i) EXPECT_NEAR(values[i], c.spectrum[i], 1e-6) << c.name << " " << i;
  }
  // A matrix that cannot converge is still reported at such an order.
  Mat bad = cases[0].a;
  bad(7, 3) = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values(120);
  Diagonalize_SYMM(bad, 120, values);
  EXPECT_TRUE(MathGen_Error);
  EXPECT_EQ(MathGen_Error_Text, " Too many iterations in TQLI1");
}

TEST_F(MathGenEigen, StepRoutinesRejectShortArguments) {
  std::vector<double> d{2, 1}, e{0, 0};
  Mat a(2, 2);
  a(1, 1) = 1;
  a(2, 2) = 2;
  const Mat a0 = a;
  // The reduction and the sort change nothing and leave the error state alone.
  tred1(a, 3, d, e);
  tred2(a, 3, d, e);
  eigsrt(d, a, 3, 0);
  std::vector<double> d3{1, 2, 3};
  // Here d3 is long enough and only the 2 x 2 matrix is too small for order 3, so the matrix size
  // must be tested as well.
  eigsrt(d3, a, 3, 1);
  EXPECT_FALSE(MathGen_Error);
  EXPECT_EQ(a, a0);
  EXPECT_EQ(d, (std::vector<double>{2, 1}));
  EXPECT_EQ(e, (std::vector<double>{0, 0}));
  EXPECT_EQ(d3, (std::vector<double>{1, 2, 3}));

  // Clears the flag after each check, so that the next call is judged on its own.
  const auto expect_error = [&](const char* what) {
    EXPECT_TRUE(MathGen_Error) << what;
    init_err_mathgen();
  };
  TQLI1(d, e, 3);
  expect_error("TQLI1");
  // The same arguments are accepted at order 2, which shows that the error below comes from the
  // order alone.
  TQLI2(d, e, 2, a);
  EXPECT_FALSE(MathGen_Error);
  TQLI2(d, e, 3, a);
  expect_error("TQLI2");
}

TEST_F(MathGenEigen, SymmetricEigensystemsStayAccurateWithRepeatedEigenvalues) {
  std::vector<EigenCase<double>> cases;
  for (int n : {100, 200})
    for (unsigned seed : {1u, 2u})
      cases.push_back({"normal " + std::to_string(n), normal_hermitian<double>(n, seed), {}});
  for (int nb : {37, 100}) {  // (B, B): every eigenvalue twice
    const Mat b = normal_hermitian<double>(nb, 7u + nb);
    Mat a(2 * nb, 2 * nb);
    // Copies B into both diagonal blocks and leaves the coupling blocks at zero, so each
    // eigenvalue of B occurs once per block.
    for (int j = 1; j <= nb; ++j)
      for (int i = 1; i <= nb; ++i) a(i, j) = a(nb + i, nb + j) = b(i, j);
    cases.push_back({"(B, B) " + std::to_string(2 * nb), a, {}});
  }
  for (int n : {60, 200})
    cases.push_back({"pairs rotated " + std::to_string(n),
                     rotated_diagonal<double>(repeated(n, 2), 11u + n), repeated(n, 2)});
  cases.push_back(
      {"triples rotated", rotated_diagonal<double>(repeated(90, 3), 5u), repeated(90, 3)});
  std::vector<double> spectrum;
  Mat ipr = identity_plus_rank_one<double>(150, 3u, spectrum);
  cases.push_back({"identity plus rank one", ipr, spectrum});
  // The tests for negligible elements do not depend on the scale of the matrix.
  for (double scale : {1e-13, 1e13}) {
    Mat a = rotated_diagonal<double>(repeated(40, 2), 9u);
    std::vector<double> values = repeated(40, 2);
    // Scaling A scales its eigenvalues and leaves the eigenvectors unchanged, so the expected
    // values are multiplied along with the matrix.
    for (int j = 1; j <= 40; ++j) {
      values[j - 1] *= scale;
      for (int i = 1; i <= 40; ++i) a(i, j) *= scale;
    }
    cases.push_back({"pairs scaled by " + std::to_string(scale), a, values});
  }
  expect_accurate_eigensystems(cases);
}

TEST_F(MathGenEigen, HermitianEigensystemsAreAccurateAndOrthonormal) {
  std::vector<EigenCase<C>> cases;
  for (int n : {10, 57, 100, 200})
    for (unsigned seed : {1u, 2u, 3u})
      cases.push_back({"normal " + std::to_string(n) + " seed " + std::to_string(seed),
                       normal_hermitian<C>(n, seed),
                       {}});
  std::vector<double> spectrum;
  CMat ipr = identity_plus_rank_one<C>(40, 4u, spectrum);
  cases.push_back({"identity plus rank one", ipr, spectrum});
  cases.push_back({"pairs rotated", rotated_diagonal<C>(repeated(50, 2), 8u), repeated(50, 2)});
  // Q Q^H equals the identity only up to rounding, so unlike the exact identity this input carries
  // tiny off-diagonal elements.
  cases.push_back({"identity", rotated_diagonal<C>(std::vector<double>(6, 1.0), 1u),
                   std::vector<double>(6, 1.0)});
  expect_accurate_eigensystems(cases);
}

TEST_F(MathGenEigen, RotationThatUnderflowsKeepsTheEigenvectors) {
  // The rotation chase stops where both parts of the next rotation underflow; the coupling of
  // the rows above (0.5) has by then been turned by the rotation of angle pi to -0.5 in the
  // columns of z, and must be kept so.
  std::vector<double> d{1.0, 1e-170, 3e-170}, e{0.0, 0.5, 1e-170};
  // Keeps the input as a full matrix, since TQLI2 overwrites d and e.
  Mat t(3, 3);
  for (int i = 1; i <= 3; ++i) t(i, i) = d[i - 1];
  t(1, 2) = t(2, 1) = 0.5;
  t(2, 3) = t(3, 2) = 1e-170;
  Mat z(3, 3);
  for (int i = 1; i <= 3; ++i) z(i, i) = 1.0;
  TQLI2(d, e, 3, z);
  ASSERT_FALSE(MathGen_Error);
  eigsrt(d, z, 3, 1);
  const EigenErrors err =
      eigen_errors(t, 3, d, z, {1.2071067811865475, 3e-170, -0.20710678118654752});
  // A wrong sign on the 0.5 coupling would make this residual of order one, so the tight bound
  // leaves room for rounding only.
  EXPECT_LT(err.residual, 1e-15);
  EXPECT_LT(err.orthonormal, 1e-15);
  EXPECT_LT(err.spectrum, 1e-15);
}

}  // namespace
