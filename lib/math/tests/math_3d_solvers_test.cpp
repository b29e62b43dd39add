/*
 * Checks the 3x3 symmetric eigenproblem routine and the small integer linear solvers against
 * hand-worked answers and against the defining equations. The hand-worked solver tests feed tables
 * of cases to one solver each and compare the outputs through a common check; the exhaustive ones
 * build matrices from a counter and substitute the returned solution back into the equations.
 * Failures are reported through the global pair Math3D_Error and Math3D_Error_Text, which is
 * shared by the tests, so the state left by one call is what the next call starts from. A failing
 * solver is still expected to fill its outputs, and the tables compare those too.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "math/ksx_math_3d.h"

namespace {

using namespace KSX_Math_3D;
using M3 = std::array<std::array<double, 3>, 3>;
using V3 = std::array<double, 3>;
using W3 = std::array<std::array<int, 3>, 3>;
using W23 = std::array<std::array<int, 3>, 2>;
using W22 = std::array<std::array<int, 2>, 2>;

// ---- Eigenproblem ----

void expect_eigenpairs(const M3& a, const V3& values, const M3& v, double tol) {
  // Eigenvector k is column k of v, not row k, so the product sums over v[j][k]. The first check
  // is A v = lambda v for that column.
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 3; ++i) {
      double av = 0;
      for (int j = 0; j < 3; ++j) av += a[i][j] * v[j][k];
      EXPECT_NEAR(av, values[k] * v[i][k], tol) << "pair " << k << " row " << i;
    }
    // The columns must also be orthonormal. This rules out a zero column, which would satisfy A v
    // = lambda v for any value.
    for (int l = 0; l < 3; ++l) {
      double dot = 0;
      for (int i = 0; i < 3; ++i) dot += v[i][k] * v[i][l];
      EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, tol) << k << "," << l;
    }
  }
}

TEST(Math3DEigen, DiagonalMatrixKeepsItsOrder) {
  V3 values{};
  M3 v{};
  // Raised beforehand so that the later EXPECT_FALSE shows that the routine clears an earlier
  // error itself.
  Math3D_Error = true;
  matrix_diageigen({{{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, values, v);
  EXPECT_FALSE(Math3D_Error);
  // The values stay in diagonal order, 3, 1, 2, and are not sorted. Exact comparison is meant
  // here: an already diagonal matrix must come back untouched, with the identity as vectors.
  EXPECT_EQ(values, (V3{3, 1, 2}));
  EXPECT_EQ(v, (M3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
}

TEST(Math3DEigen, EigenpairsOfSymmetricMatrices) {
  V3 values{};
  M3 v{};
  // The upper left block {2, 1; 1, 2} has eigenvalues 2 + 1 = 3 and 2 - 1 = 1, and the 5 stands
  // alone. The checks below fix their positions as well, so a change that sorts the values breaks
  // this test.
  const M3 a{{{2, 1, 0}, {1, 2, 0}, {0, 0, 5}}};
  matrix_diageigen(a, values, v);
  EXPECT_FALSE(Math3D_Error);
  EXPECT_NEAR(values[0], 3, 1e-12);
  EXPECT_NEAR(values[1], 1, 1e-12);
  EXPECT_NEAR(values[2], 5, 1e-12);
  expect_eigenpairs(a, values, v, 1e-12);

  const M3 cases[] = {
      {{{4, -2, 1}, {-2, 3, 0.5}, {1, 0.5, -1}}},
      {{{1, 1e-3, 2e-3}, {1e-3, 1, 3e-3}, {2e-3, 3e-3, 1}}},
      {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}},  // zero diagonal, eigenvalues 2, -1, -1
      {{{10, 3, -7}, {3, -4, 2}, {-7, 2, 6}}},
  };
  for (const auto& c : cases) {
    matrix_diageigen(c, values, v);
    EXPECT_FALSE(Math3D_Error);
    // The eigenvalues must add up to the trace, for instance 2 - 1 - 1 = 0 for the zero diagonal.
    // This is held to a tighter tolerance than the eigenpairs.
    EXPECT_NEAR(values[0] + values[1] + values[2], c[0][0] + c[1][1] + c[2][2], 1e-9);
    expect_eigenpairs(c, values, v, 1e-6);
  }
}

TEST(Math3DEigen, ReadsOnlyTheUpperTriangle) {
  V3 values{}, ref_values{};
  M3 v{}, ref{};
  const M3 sym{{{4, -2, 1}, {-2, 3, 0.5}, {1, 0.5, -1}}};
  // Only the entries below the diagonal differ from sym. If one of them were read, the results
  // would differ, and since both calls should do the same arithmetic, the comparison is exact.
  M3 junk = sym;
  junk[1][0] = 100;
  junk[2][0] = -50;
  junk[2][1] = 7;
  matrix_diageigen(sym, ref_values, ref);
  matrix_diageigen(junk, values, v);
  EXPECT_EQ(values, ref_values);
  EXPECT_EQ(v, ref);
  EXPECT_EQ(junk[1][0], 100);  // input unchanged
}

TEST(Math3DEigen, ZeroMatrixNeverMeetsTheConvergenceTest) {
  // Starting from 9 shows that the zeros expected below are written by the routine, although it
  // also reports an error.
  V3 values{9, 9, 9};
  M3 v{};
  matrix_diageigen(M3{}, values, v);
  EXPECT_TRUE(Math3D_Error);
  EXPECT_EQ(Math3D_Error_Text, " Convergence not reached in diagonalization");
  EXPECT_EQ(values, (V3{0, 0, 0}));
  // With a zero matrix and zero values the product check holds trivially, so what this call really
  // tests is that v is still orthonormal.
  expect_eigenpairs(M3{}, values, v, 1e-12);
  // Clears the global error that this test provoked on purpose, so that it does not carry over.
  init_err_math3d();
}

TEST(Math3DEigen, NoConvergenceIsReported) {
  V3 values{};
  M3 v{};
  // A NaN spreads through sums and products and compares false with every number, so a test of the
  // form "small enough" cannot succeed on it.
  const double nan = std::nan("");
  matrix_diageigen({{{nan, 1, 0}, {1, 2, 0}, {0, 0, 3}}}, values, v);
  EXPECT_TRUE(Math3D_Error);
  EXPECT_EQ(Math3D_Error_Text, " Convergence not reached in diagonalization");
}

// ---- Small systems ----

struct Expect {
  // A solution is coded per unknown: x[k] = ts[k] when ix[k] is 0, otherwise x[k] = ts[k] + cf[k]
  // * x[ix[k]], with ix counting from 1. For x1 + x2 = 3 this gives ts {0, 3}, cf {1, -1}, ix {1,
  // 1}: x1 is free, as it refers to itself, and x2 = 3 - x1. Each list needs one entry per
  // unknown, since check indexes them without a bounds test.
  std::vector<double> ts, cf;
  std::vector<int> ix;
  std::string message;  // empty: no failure
};

template <std::size_t N>
void check(const std::array<double, N>& ts, const std::array<double, N>& cf,
           const std::array<int, N>& ix, const Expect& e, const std::string& what) {
  SCOPED_TRACE(what);
  // The solvers are called without resetting the error state between cases. A success listed after
  // a failure therefore also tests that flag and text are cleared, so the order of the cases
  // matters.
  EXPECT_EQ(Math3D_Error, !e.message.empty());
  EXPECT_EQ(Math3D_Error_Text, e.message);
  for (std::size_t k = 0; k < N; ++k) {
    EXPECT_NEAR(ts[k], e.ts[k], 1e-12) << "ts " << k;
    EXPECT_NEAR(cf[k], e.cf[k], 1e-12) << "cf " << k;
    EXPECT_EQ(ix[k], e.ix[k]) << "ix " << k;
  }
}

TEST(Math3DSolvers, OneEquationInTwoVariables) {
  struct Case {
    std::array<int, 2> w;
    double t;
    Expect e;
  };
  // With both coefficients zero, a right-hand side of 5e-6 still counts as zero and leaves both
  // unknowns free, while 0.5 is a contradiction. In the failing case ix stays 0 although cf is 1.
  const Case cases[] = {
      {{2, 0}, 4, {{2, 0}, {0, 1}, {0, 2}, ""}},
      {{1, 1}, 3, {{0, 3}, {1, -1}, {1, 1}, ""}},
      {{0, 4}, 2, {{0, 0.5}, {1, 0}, {1, 0}, ""}},
      {{0, 0}, 5e-6, {{0, 0}, {1, 1}, {1, 2}, ""}},
      {{0, 0}, 0.5, {{0, 0}, {1, 1}, {0, 0}, "Inconsistent solution (1x2)"}},
  };
  for (const auto& c : cases) {
    // The 7s are no expected result, so an output that the solver leaves unwritten shows up even
    // where 0 is expected.
    std::array<double, 2> ts{7, 7}, cf{7, 7};
    std::array<int, 2> ix{7, 7};
    resolv_sist_1x2(c.w, c.t, ts, cf, ix);
    check(ts, cf, ix, c.e, "w = " + std::to_string(c.w[0]) + " " + std::to_string(c.w[1]));
  }
}

TEST(Math3DSolvers, OneEquationInThreeVariables) {
  struct Case {
    std::array<int, 3> w;
    double t;
    Expect e;
  };
  // Each unknown can refer to only one free variable. In 2 x1 + 4 x3 = 2 that suffices: x3 = 0.5 -
  // 0.5 x1, with x2 free. In x1 + x2 + x3 = 1 the last unknown would depend on two, so the solver
  // reports that case instead of solving it.
  const Case cases[] = {
      {{0, 0, 4}, 2, {{0, 0, 0.5}, {1, 1, 0}, {1, 2, 0}, ""}},
      {{0, 3, 0}, 1.5, {{0, 0.5, 0}, {1, 0, 1}, {1, 0, 3}, ""}},
      // One zero: x2 free, x3 from x1.
      {{2, 0, 4}, 2, {{0, 0, 0.5}, {1, 1, -0.5}, {1, 2, 1}, ""}},
      {{0, 1, -1}, 2, {{0, 0, -2}, {1, 1, 1}, {1, 2, 2}, ""}},
      {{0, 0, 0}, 0, {{0, 0, 0}, {1, 1, 1}, {1, 2, 3}, ""}},
      {{0, 0, 0}, 1, {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent solution (1 x 3)"}},
      {{1, 1, 1}, 1, {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent case ax+by+cz=t (1x3)"}},
  };
  for (const auto& c : cases) {
    std::array<double, 3> ts{}, cf{};
    std::array<int, 3> ix{};
    resolv_sist_1x3(c.w, c.t, ts, cf, ix);
    check(ts, cf, ix, c.e,
          "w = " + std::to_string(c.w[0]) + std::to_string(c.w[1]) + std::to_string(c.w[2]));
  }
}

TEST(Math3DSolvers, TwoEquationsInTwoVariables) {
  struct Case {
    const char* what;
    W22 w;
    std::array<double, 2> t;
    Expect e;
  };
  // The regular case has determinant 2 * 3 - 1 * 1 = 5, giving x1 = (3 * 3 - 1 * 5) / 5 = 0.8 and
  // x2 = (2 * 5 - 1 * 3) / 5 = 1.4. For singular rows the line is written as x2 in terms of x1
  // unless x1 has no coefficient.
  const Case cases[] = {
      {"regular", {{{2, 1}, {1, 3}}}, {3, 5}, {{0.8, 1.4}, {0, 0}, {0, 0}, ""}},
      {"zero", {{{0, 0}, {0, 0}}}, {0, 1e-6}, {{0, 0}, {1, 1}, {1, 2}, ""}},
      {"zero, t not", {{{0, 0}, {0, 0}}}, {0, 1}, {{0, 0}, {1, 1}, {0, 0}, "Inconsistent solution (2x2)"}},
      {"zero row", {{{0, 0}, {2, 4}}}, {0, 4}, {{0, 1}, {1, -0.5}, {1, 1}, ""}},
      {"zero column", {{{0, 2}, {0, -4}}}, {1, -2}, {{0, 0.5}, {1, 0}, {1, 0}, ""}},
      {"multiples", {{{1, 1}, {2, 2}}}, {1, 2}, {{0, 1}, {1, -1}, {1, 1}, ""}},
      // Inconsistent right-hand sides: the solution of the first row, and the report.
      {"multiples, t not", {{{1, 1}, {2, 2}}}, {1, 5}, {{0, 1}, {1, -1}, {1, 1}, "Inconsistent solution (2x2)"}},
      {"zero row, t not", {{{0, 0}, {2, 4}}}, {1, 2}, {{0, 0.5}, {1, -0.5}, {1, 1}, "Inconsistent solution (2x2)"}},
      {"zero column, t not", {{{0, 2}, {0, -4}}}, {1, 3}, {{0, 0.5}, {1, 0}, {1, 0}, "Inconsistent solution (2x2)"}},
  };
  for (const auto& c : cases) {
    std::array<double, 2> ts{}, cf{};
    std::array<int, 2> ix{};
    resolv_sist_2x2(c.w, c.t, ts, cf, ix);
    check(ts, cf, ix, c.e, c.what);
  }
}

TEST(Math3DSolvers, TwoEquationsInThreeVariables) {
  struct Case {
    const char* what;
    W23 w;
    std::array<double, 2> t;
    Expect e;
  };
  // Some expected texts name a smaller system, (1x3) or (2x2), so the wording depends on which
  // kind of system the case comes down to. For the inexact quotients, x1 + 3 x3 = 3 gives x3 = 1 -
  // x1/3, and x2 = 4 - 2 x3 = 2 + 2/3 x1; integer division would lose these slopes.
  const Case cases[] = {
      {"line by x1", {{{1, 0, 1}, {0, 1, 1}}}, {1, 2}, {{0, 1, 1}, {1, 1, -1}, {1, 1, 1}, ""}},
      {"line by x1 (2)", {{{0, 1, 1}, {1, 1, 0}}}, {1, 2}, {{0, 2, -1}, {1, -1, 1}, {1, 1, 1}, ""}},
      {"row without zeros", {{{1, 1, 1}, {1, 2, 3}}}, {1, 1},
       {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent case ax+by+cz=t (1x3)"}},
      {"one zero column", {{{1, 0, 0}, {0, 1, 0}}}, {2, 3}, {{2, 3, 0}, {0, 0, 1}, {0, 0, 3}, ""}},
      {"two zero columns", {{{0, 2, 0}, {0, -1, 0}}}, {1, -0.5}, {{0, 0.5, 0}, {1, 0, 1}, {1, 0, 3}, ""}},
      {"zero", {{{0, 0, 0}, {0, 0, 0}}}, {0, 0}, {{0, 0, 0}, {1, 1, 1}, {1, 2, 3}, ""}},
      {"zero, t not", {{{0, 0, 0}, {0, 0, 0}}}, {0, 0.1}, {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent solution in (2x3)"}},
      {"zero row (zero columns)", {{{0, 0, 0}, {0, 0, 2}}}, {0, 1}, {{0, 0, 0.5}, {1, 1, 0}, {1, 2, 0}, ""}},
      // Row A with two zeros fixes x2; row B then ties x3 to x1.
      {"fixed and line", {{{1, 2, 1}, {0, 3, 0}}}, {4, 3}, {{0, 1, 2}, {1, 0, -1}, {1, 0, 1}, ""}},
      // Row with its zero at x2, the other without zeros: x2 does not vary with x1.
      {"flat slope", {{{1, 0, 1}, {1, 1, 1}}}, {2, 5}, {{0, 3, 2}, {1, 0, -1}, {1, 1, 1}, ""}},
      // Inexact integer quotients (2 div 1, 1 div 2): the true line of both equations.
      {"inexact quotients", {{{1, 0, 3}, {0, 1, 2}}}, {3, 4}, {{0, 2, 1}, {1, 2.0 / 3.0, -1.0 / 3.0}, {1, 1, 1}, ""}},
      // x1 fixed on the line: parametrised by x2.
      {"x1 fixed", {{{0, 1, 1}, {1, 2, 2}}}, {1, 5}, {{3, 0, 1}, {0, 1, -1}, {0, 2, 2}, ""}},
      // Right-hand sides that no solution meets.
      {"zero row (zero columns), t not", {{{0, 0, 0}, {0, 0, 2}}}, {1, 1}, {{0, 0, 0.5}, {1, 1, 0}, {1, 2, 0}, "Inconsistent solution in (2x3)"}},
      {"two zero columns, t not", {{{0, 2, 0}, {0, -1, 0}}}, {1, 1}, {{0, 0.5, 0}, {1, 0, 1}, {1, 0, 3}, "Inconsistent solution in (2x3)"}},
      {"one zero column, t not", {{{1, 2, 0}, {2, 4, 0}}}, {1, 1}, {{0, 0.5, 0}, {1, -0.5, 1}, {1, 1, 3}, "Inconsistent solution (2x2)"}},
  };
  for (const auto& c : cases) {
    std::array<double, 3> ts{}, cf{};
    std::array<int, 3> ix{};
    resolv_sist_2x3(c.w, c.t, ts, cf, ix);
    check(ts, cf, ix, c.e, c.what);
  }
}

TEST(Math3DSolvers, ThreeEquationsInThreeVariables) {
  struct Case {
    const char* what;
    W3 w;
    V3 t;
    Expect e;
  };
  // The regular case has determinant 2 * (3 - 1) + 1 * (3 - 0) = 7, hence the sevenths. In the
  // rank two case x3 = 1 - x1 and x2 = 2 - x3 = 1 + x1; its third row then gives 3, so a
  // right-hand side of 4 contradicts it and must be reported.
  const Case cases[] = {
      {"identity", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.1, 0.2, 0.3}, {{0.1, 0.2, 0.3}, {0, 0, 0}, {0, 0, 0}, ""}},
      {"regular", {{{2, -1, 0}, {1, 1, 1}, {0, 1, 3}}}, {1, 2, 3}, {{5.0 / 7, 3.0 / 7, 6.0 / 7}, {0, 0, 0}, {0, 0, 0}, ""}},
      {"one non-zero row", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}}, {0, 0, 1}, {{0, 0, 0.5}, {1, 1, 0}, {1, 2, 0}, ""}},
      {"zero", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0}, {{0, 0, 0}, {1, 1, 1}, {1, 2, 3}, ""}},
      {"zero, t not", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 1}, {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inconsistent system (3 x 3)"}},
      // A 2-fold axis along z, W - I: x1 = x2 = -t/2 fixed, x3 free.
      {"one zero row", {{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {1, 0.5, 0}, {{-0.5, -0.25, 0}, {0, 0, 1}, {0, 0, 3}, ""}},
      // The same with a screw translation: no fixed point.
      {"one zero row, t not", {{{-2, 0, 0}, {0, -2, 0}, {0, 0, 0}}}, {1, 0.5, 0.5}, {{-0.5, -0.25, 0}, {0, 0, 1}, {0, 0, 3}, "Inconsistent system (3 x 3)"}},
      {"two zero rows, t not", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}}, {0.5, 0, 1}, {{0, 0, 0.5}, {1, 1, 0}, {1, 2, 0}, "Inconsistent system (3 x 3)"}},
      // Rows that are integer multiples are made one: R2 takes R1 (and t1).
      {"multiples", {{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}}, {1, 2, 3}, {{0, 1, 3}, {1, -1, 0}, {1, 1, 0}, ""}},
      {"multiples, t not", {{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}}, {1, 5, 3}, {{0, 1, 3}, {1, -1, 0}, {1, 1, 0}, "Inconsistent system (3 x 3)"}},
      {"all multiples", {{{1, -1, 0}, {-2, 2, 0}, {3, -3, 0}}}, {1, -2, 3}, {{0, -1, 0}, {1, 1, 1}, {1, 1, 3}, ""}},
      {"all multiples, t not", {{{1, -1, 0}, {-2, 2, 0}, {3, -3, 0}}}, {1, -2, 4}, {{0, -1, 0}, {1, 1, 1}, {1, 1, 3}, "Inconsistent system (3 x 3)"}},
      // Third row the sum of the first two.
      {"rank two", {{{1, 0, 1}, {0, 1, 1}, {1, 1, 2}}}, {1, 2, 3}, {{0, 1, 1}, {1, 1, -1}, {1, 1, 1}, ""}},
      {"rank two, t not", {{{1, 0, 1}, {0, 1, 1}, {1, 1, 2}}}, {1, 2, 4}, {{0, 1, 1}, {1, 1, -1}, {1, 1, 1}, "Inconsistent system (3 x 3)"}},
      // The first two rows are multiples by 3/2, not by an integer: x3 is still fixed by row 3.
      {"non-integer multiples", {{{2, 4, 0}, {3, 6, 0}, {0, 0, 1}}}, {2, 3, 5}, {{0, 0.5, 5}, {1, -0.5, 0}, {1, 1, 0}, ""}},
      {"non-integer multiples, t not", {{{2, 4, 0}, {3, 6, 0}, {0, 0, 1}}}, {2, 4, 5}, {{0, 0.5, 5}, {1, -0.5, 0}, {1, 1, 0}, "Inconsistent system (3 x 3)"}},
  };
  for (const auto& c : cases) {
    V3 ts{}, cf{};
    std::array<int, 3> ix{};
    resolv_sist_3x3(c.w, c.t, ts, cf, ix);
    check(ts, cf, ix, c.e, c.what);
  }
}

// Every matrix with entries -1, 0, 1 and a right-hand side that some x0 meets: the solver
// either declines the kind of system (a row without zero coefficients it does not solve) or
// returns exactly the solution set, with as many free variables as W lacks in rank.

int rank3(const W3& w) {
  // Integer arithmetic makes the rank exact, with no tolerance: a non-zero determinant means 3,
  // otherwise a non-zero 2x2 minor means 2, otherwise a non-zero entry means 1.
  if (determ_a_i(w) != 0) return 3;
  for (int r1 = 0; r1 < 3; ++r1)
    for (int r2 = r1 + 1; r2 < 3; ++r2)
      for (int c1 = 0; c1 < 3; ++c1)
        for (int c2 = c1 + 1; c2 < 3; ++c2)
          if (w[r1][c1] * w[r2][c2] - w[r1][c2] * w[r2][c1] != 0) return 2;
  for (const auto& row : w)
    for (int x : row)
      if (x != 0) return 1;
  return 0;
}

template <std::size_t R>
void check_solution_set(const std::array<std::array<int, 3>, R>& w, const std::array<double, R>& t,
                        const V3& ts, const V3& cf, const std::array<int, 3>& ix, int rank,
                        const std::string& what) {
  int nfree = 0;
  for (int k = 0; k < 3; ++k) {
    // An unknown that refers to itself is free and must be a plain parameter, with offset 0 and
    // factor 1.
    if (ix[k] == k + 1) {
      ++nfree;
      EXPECT_EQ(ts[k], 0.0) << what;
      EXPECT_EQ(cf[k], 1.0) << what;
    } else if (ix[k] != 0) {
      // A dependent unknown must point to one that is itself free, not to another dependent one.
      // The range is tested first because ix[k] - 1 is then used as an index, and the ASSERT
      // leaves before the substitution below could read out of range.
      ASSERT_TRUE(ix[k] >= 1 && ix[k] <= 3 && ix[ix[k] - 1] == ix[k]) << what;
    }
  }
  // Substitution alone would accept a single point of a line. Requiring 3 - rank free variables
  // ensures that the whole solution set is described.
  EXPECT_EQ(nfree, 3 - rank) << what;
  // Zero parameters test the offsets ts alone; the second, uneven choice brings in the factors cf.
  for (const V3& par : {V3{0, 0, 0}, V3{0.7, -1.3, 2.1}}) {
    V3 x{};
    for (int k = 0; k < 3; ++k)
      x[k] = ix[k] == 0 ? ts[k] : ts[k] + cf[k] * par[ix[k] - 1];
    for (std::size_t r = 0; r < R; ++r) {
      const double lhs = w[r][0] * x[0] + w[r][1] * x[1] + w[r][2] * x[2];
      EXPECT_NEAR(lhs, t[r], 1e-9) << what << " row " << r;
    }
  }
}

std::string text(const std::vector<int>& e) {
  std::string s;
  for (int x : e) s += std::to_string(x) + " ";
  return s;
}

TEST(Math3DSolvers, SolutionSetsOfAllSmallMatrices3x3) {
  const V3 x0{0.25, -0.5, 1.0 / 3.0};
  int declined = 0;
  // 19683 is 3 to the power 9, one code for each matrix. The base 3 digits, lowest first, become
  // the entries less 1: code 5 = 2 + 1 * 3 gives w[0][0] = 1, w[0][1] = 0 and -1 elsewhere.
  for (int code = 0; code < 19683; ++code) {
    W3 w{};
    std::vector<int> e;
    for (int k = 0, c = code; k < 9; ++k, c /= 3) {
      w[k / 3][k % 3] = c % 3 - 1;
      e.push_back(c % 3 - 1);
    }
    V3 t{};
    // The right-hand side is computed from x0, so the system has a solution by construction.
    for (int r = 0; r < 3; ++r) t[r] = w[r][0] * x0[0] + w[r][1] * x0[1] + w[r][2] * x0[2];
    V3 ts{}, cf{};
    std::array<int, 3> ix{};
    resolv_sist_3x3(w, t, ts, cf, ix);
    // As a solution exists, a report of inconsistency would be wrong; the one accepted error is
    // that the solver declines a row without zeros.
    if (Math3D_Error) {
      EXPECT_EQ(Math3D_Error_Text, "Inconsistent case ax+by+cz=t (1x3)") << text(e);
      ++declined;
      continue;
    }
    check_solution_set<3>(w, t, ts, cf, ix, rank3(w), text(e));
    // Stops at the first bad matrix to avoid a flood of messages. It is needed here because an
    // ASSERT inside check_solution_set returns only from that function.
    if (::testing::Test::HasFailure()) return;
  }
  // Guards against the declining branch going untested. Code 0, with all entries -1, has a plane
  // as its solution set, which the one-reference form cannot express.
  EXPECT_GT(declined, 0);
}

TEST(Math3DSolvers, SolutionSetsOfAllSmallMatrices2x3) {
  const V3 x0{-0.75, 0.5, 2.0 / 3.0};
  for (int code = 0; code < 729; ++code) {
    W23 w{};
    std::vector<int> e;
    for (int k = 0, c = code; k < 6; ++k, c /= 3) {
      w[k / 3][k % 3] = c % 3 - 1;
      e.push_back(c % 3 - 1);
    }
    std::array<double, 2> t{};
    for (int r = 0; r < 2; ++r) t[r] = w[r][0] * x0[0] + w[r][1] * x0[1] + w[r][2] * x0[2];
    V3 ts{}, cf{};
    std::array<int, 3> ix{};
    resolv_sist_2x3(w, t, ts, cf, ix);
    if (Math3D_Error) {
      EXPECT_EQ(Math3D_Error_Text, "Inconsistent case ax+by+cz=t (1x3)") << text(e);
      continue;
    }
    // The added zero row leaves the rank as it is and lets rank3 serve the 2x3 case; the
    // determinant is then 0, so the result is at most 2.
    W3 full{w[0], w[1], {0, 0, 0}};
    check_solution_set<2>(w, t, ts, cf, ix, rank3(full), text(e));
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
