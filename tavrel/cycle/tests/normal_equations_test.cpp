// Tests of the solution of the normal equations where a positive definite matrix is solved by
// the symmetric sweep and where the matrix is left to the elimination with pivoting: the result
// against a plain Gauss-Jordan elimination with row equilibration and partial pivoting, and the
// singular matrices that the elimination alone names; the vector and plain inner loops of the
// sweep agree bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "tavrel/cycle/normal_equations.h"
#include "tavrel/messages.h"
#include "tavrel/tests/test_support.h"

using namespace tavrel;

namespace {

// A square matrix by rows.
struct Dense {
  std::size_t n = 0;
  std::vector<double> a;
  double& operator()(std::size_t i, std::size_t j) { return a[i * n + j]; }
  double operator()(std::size_t i, std::size_t j) const { return a[i * n + j]; }
};

double uniform(unsigned long long& seed) {
  seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(seed >> 11) / 9007199254740992.0 * 2.0 - 1.0;
}

// G'G for 2n rows of derivatives of n parameters of scales 1e-3 to 1e3, each parameter's own row
// strengthened so that the matrix is well posed.
Dense normal_matrix(std::size_t n, unsigned long long seed) {
  std::vector<double> scale(n), g(2 * n * n);
  for (auto& s : scale) s = std::pow(10.0, 3.0 * uniform(seed));
  for (std::size_t r = 0; r < 2 * n; ++r)
    for (std::size_t j = 0; j < n; ++j) g[r * n + j] = (uniform(seed) + (r % n == j ? 2.0 : 0.0)) * scale[j];
  Dense m{n, std::vector<double>(n * n, 0.0)};
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      double e = 0.0;
      for (std::size_t r = 0; r < 2 * n; ++r) e += g[r * n + i] * g[r * n + j];
      m(i, j) = m(j, i) = e;
    }
  return m;
}

// Plain Gauss-Jordan elimination with row equilibration and partial pivoting (first of equal
// pivots): the inverse and the solution, or false on a pivot below 1e-12 of its row.
bool reference_solve(const Dense& m, const std::vector<double>& b, Dense& inv, std::vector<double>& x) {
  const std::size_t n = m.n;
  Dense w{n, std::vector<double>(n * 2 * n, 0.0)};
  w.n = 2 * n;
  std::vector<double> y = b;
  for (std::size_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (std::size_t j = 0; j < n; ++j) s = std::max(s, std::abs(m(i, j)));
    for (std::size_t j = 0; j < n; ++j) w.a[i * 2 * n + j] = m(i, j) / s;
    w.a[i * 2 * n + n + i] = 1.0 / s;
    y[i] /= s;
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t best = k;
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::abs(w.a[r * 2 * n + k]) > std::abs(w.a[best * 2 * n + k])) best = r;
    for (std::size_t j = 0; j < 2 * n; ++j) std::swap(w.a[k * 2 * n + j], w.a[best * 2 * n + j]);
    std::swap(y[k], y[best]);
    const double p = w.a[k * 2 * n + k];
    if (!(std::abs(p) >= 1e-12)) return false;
    for (std::size_t j = 0; j < 2 * n; ++j) w.a[k * 2 * n + j] /= p;
    y[k] /= p;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      const double f = w.a[i * 2 * n + k];
      for (std::size_t j = 0; j < 2 * n; ++j) w.a[i * 2 * n + j] -= f * w.a[k * 2 * n + j];
      y[i] -= f * y[k];
    }
  }
  inv = Dense{n, std::vector<double>(n * n)};
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) inv(i, j) = w.a[i * 2 * n + n + j];
  x = y;
  return true;
}

struct Solved {
  std::vector<double> x;
  Dense inv;
  double cond = 0.0;
  int singular = 0;
};

Solved solve(const Dense& m, const std::vector<double>& b) {
  const int n = static_cast<int>(m.n);
  ksx::Array<double, 2> A(n, n);
  ksx::Array<double, 1> v(n);
  for (int i = 1; i <= n; ++i) {
    v(i) = b[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= n; ++j) A(i, j) = m(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1));
  }
  Solved s;
  Solve_Normal_Eqs(job::Current(), A, v, n, s.cond, s.singular);
  s.inv = Dense{m.n, std::vector<double>(m.n * m.n)};
  s.x.resize(m.n);
  for (int i = 1; i <= n; ++i) {
    s.x[static_cast<std::size_t>(i - 1)] = v(i);
    for (int j = 1; j <= n; ++j) s.inv(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1)) = A(i, j);
  }
  return s;
}

// The largest difference from the reference of the solution and of the inverse, each element
// against the standard deviations that it carries (sqrt of the inverse's diagonals), below
// tol_x and tol; and the solution's residual small against the sizes of its terms.
void expect_as_reference(const Dense& m, const std::vector<double>& b, const Solved& s, double tol_x, double tol) {
  Dense inv;
  std::vector<double> x;
  ASSERT_TRUE(reference_solve(m, b, inv, x));
  ASSERT_EQ(s.singular, 0);
  double worst_x = 0.0, worst_inv = 0.0, norm_a = 0.0, norm_inv = 0.0;
  for (std::size_t i = 0; i < m.n; ++i) {
    const double sigma_i = std::sqrt(inv(i, i));
    worst_x = std::max(worst_x, std::abs(s.x[i] - x[i]) / sigma_i);
    double ra = 0.0, ri = 0.0;
    for (std::size_t j = 0; j < m.n; ++j) {
      worst_inv = std::max(worst_inv, std::abs(s.inv(i, j) - inv(i, j)) / (sigma_i * std::sqrt(inv(j, j))));
      ra += std::abs(m(i, j));
      ri += std::abs(s.inv(i, j));
    }
    norm_a = std::max(norm_a, ra), norm_inv = std::max(norm_inv, ri);
  }
  EXPECT_LT(worst_x, tol_x);
  EXPECT_LT(worst_inv, tol);
  double worst_r = 0.0;
  for (std::size_t i = 0; i < m.n; ++i) {
    double r = -b[i], size = std::abs(b[i]);
    for (std::size_t j = 0; j < m.n; ++j) r += m(i, j) * s.x[j], size += std::abs(m(i, j) * s.x[j]);
    worst_r = std::max(worst_r, std::abs(r) / size);
  }
  EXPECT_LT(worst_r, 1e-12);
  EXPECT_NEAR(s.cond, norm_a * norm_inv, 1e-12 * s.cond);
}

std::vector<double> right_hand_side(std::size_t n, unsigned long long seed) {
  std::vector<double> b(n);
  for (auto& e : b) e = uniform(seed);
  return b;
}

}  // namespace

TEST(NormalEquationsSweep, PositiveDefiniteSystemsAsTheElimination) {
  // Sizes below, at and across the panels of the sweep, and one with a partial last panel.
  for (const std::size_t n : {2, 5, 47, 48, 49, 97, 301}) {
    SCOPED_TRACE(n);
    const Dense m = normal_matrix(n, 1000 + n);
    const std::vector<double> b = right_hand_side(n, 7 * n);
    expect_as_reference(m, b, solve(m, b), 1e-9, 1e-9);
  }
}

TEST(NormalEquationsSweep, IndefiniteAndNearlyDependentMatricesAsTheElimination) {
  constexpr std::size_t n = 130;
  const std::vector<double> b = right_hand_side(n, 3);
  {
    // A diagonal far into the matrix lowered until its pivot is negative: the matrix is not
    // positive definite and is solved with row exchanges.
    SCOPED_TRACE("negative pivot");
    Dense m = normal_matrix(n, 11);
    m(100, 100) *= 0.01;
    expect_as_reference(m, b, solve(m, b), 1e-8, 1e-8);
  }
  {
    // Parameter 90 nearly the sum of parameters 4 and 60: its pivot is small (about 1e-11 of its
    // diagonal), but not negligible. The solution, whose error grows with the condition (some
    // 1e12), is held to its residual.
    SCOPED_TRACE("small pivot");
    std::vector<double> g(2 * n * n);
    unsigned long long seed = 5;
    for (auto& e : g) e = uniform(seed);
    for (std::size_t r = 0; r < 2 * n; ++r) g[r * n + 89] = g[r * n + 3] + g[r * n + 59] + 1.5e-5 * uniform(seed);
    Dense m{n, std::vector<double>(n * n, 0.0)};
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        for (std::size_t r = 0; r < 2 * n; ++r) m(i, j) += g[r * n + i] * g[r * n + j];
    const Solved s = solve(m, b);
    EXPECT_EQ(s.singular, 0);
    expect_as_reference(m, b, s, 1.0, 1e-4);
  }
}

TEST(NormalEquationsSweep, SingularRuleOfTheEliminationHolds) {
  // The first matrix is well conditioned once scaled to a unit diagonal, but its second row,
  // divided by its largest element, leaves a pivot below 1e-12: the elimination's rule names
  // parameter 2, as it does for identical rows and a row of zeros.
  struct Case {
    const char* what;
    std::vector<double> m;
    int singular;
  };
  const Case cases[] = {
      {"row scales 1e30 apart", {1.0, 0.7e-15, 0.7e-15, 1e-30}, 2},
      {"identical rows", {2.0, 2.0, 1.0, 2.0, 2.0, 1.0, 1.0, 1.0, 3.0}, 2},
      {"zero row", {1.0, 0.0, 0.0, 0.0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto n = static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(c.m.size()))));
    const Dense m{n, c.m};
    tavrel::testing::Captured_Console console;
    const Solved s = solve(m, std::vector<double>(n, 1.0));
    EXPECT_EQ(s.singular, c.singular);
    EXPECT_EQ(s.x, std::vector<double>(n, 1.0));
    EXPECT_EQ(s.inv.a, m.a);
    EXPECT_TRUE(console.has_line(Message_Line(job::Current(), " Singular matrix!!, fix some parameters!")));
  }
}

TEST(NormalEquationsSweep, VectorAndPlainKernelsGiveTheSameBits) {
  if (!Vector_Sweep_Kernel_Available()) GTEST_SKIP() << "this CPU has no AVX2: only the plain kernel runs";
  struct Kernel_Reset {
    ~Kernel_Reset() { Set_Sweep_Kernel(Sweep_Kernel::automatic); }
  } reset;
  // Odd sizes, sizes at and beside the panel (24) and tile (6 x 8) edges, and several panels.
  for (const std::size_t n : {2, 3, 7, 23, 24, 25, 47, 48, 49, 101, 263}) {
    SCOPED_TRACE(n);
    const Dense m = normal_matrix(n, 500 + n);
    const std::vector<double> b = right_hand_side(n, 11 * n);
    Set_Sweep_Kernel(Sweep_Kernel::plain);
    const Solved plain = solve(m, b);
    Set_Sweep_Kernel(Sweep_Kernel::vector);
    const Solved vec = solve(m, b);
    ASSERT_EQ(plain.singular, 0);
    ASSERT_EQ(vec.singular, 0);
    EXPECT_EQ(std::memcmp(plain.x.data(), vec.x.data(), n * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(plain.inv.a.data(), vec.inv.a.data(), n * n * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&plain.cond, &vec.cond, sizeof(double)), 0);
  }
}

TEST(NormalEquationsSweep, LargeMatrixByWidePanels) {
  // A matrix too large for the caches is swept by wide panels whose blocks are swept by narrow
  // ones; 1100 leaves a last wide panel that is not a whole number of narrow ones. A symmetric,
  // diagonally dominant matrix of parameter scales 1e-3 to 1e3 (cheap to make at this size): the
  // solution is held to its residual and the inverse to A times its columns, and the vector
  // kernel gives the plain kernel's bits.
  constexpr std::size_t n = 1100;
  unsigned long long seed = 17;
  std::vector<double> scale(n);
  for (auto& s : scale) s = std::pow(10.0, 3.0 * uniform(seed));
  Dense m{n, std::vector<double>(n * n)};
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) m(i, j) = m(j, i) = uniform(seed) * scale[i] * scale[j];
    m(i, i) = 0.6 * static_cast<double>(n) * scale[i] * scale[i];
  }
  const std::vector<double> b = right_hand_side(n, 23);
  struct Kernel_Reset {
    ~Kernel_Reset() { Set_Sweep_Kernel(Sweep_Kernel::automatic); }
  } reset;
  Set_Sweep_Kernel(Sweep_Kernel::plain);
  const Solved s = solve(m, b);
  ASSERT_EQ(s.singular, 0);
  double worst_r = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double r = -b[i], size = std::abs(b[i]);
    for (std::size_t j = 0; j < n; ++j) r += m(i, j) * s.x[j], size += std::abs(m(i, j) * s.x[j]);
    worst_r = std::max(worst_r, std::abs(r) / size);
  }
  EXPECT_LT(worst_r, 1e-12);
  // Columns in the first, a middle and the last wide panel, at narrow-panel edges.
  double worst_e = 0.0;
  for (const std::size_t c : {0, 23, 191, 192, 600, 959, 960, 1099}) {
    for (std::size_t i = 0; i < n; ++i) {
      double e = i == c ? -1.0 : 0.0, size = 0.0;
      for (std::size_t j = 0; j < n; ++j) e += m(i, j) * s.inv(j, c), size += std::abs(m(i, j) * s.inv(j, c));
      worst_e = std::max(worst_e, std::abs(e) / std::max(size, 1.0));
    }
  }
  EXPECT_LT(worst_e, 1e-12);
  if (Vector_Sweep_Kernel_Available()) {
    Set_Sweep_Kernel(Sweep_Kernel::vector);
    const Solved vec = solve(m, b);
    ASSERT_EQ(vec.singular, 0);
    EXPECT_EQ(std::memcmp(s.x.data(), vec.x.data(), n * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(s.inv.a.data(), vec.inv.a.data(), n * n * sizeof(double)), 0);
  }
}
