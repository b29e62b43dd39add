// Gauss-Jordan solution of the normal equations with row equilibration and partial pivoting,
// by panels of columns.
#include "tavrel/cycle/normal_equations.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "tavrel/cycle/cycle_state.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// A pivot below this fraction of its equilibrated row (rows scaled to a largest element of 1)
// means that the parameter's column is a combination of the columns before it.
constexpr double relative_pivot_limit = 1.0e-12;

typedef double v2d __attribute__((vector_size(16)));

// The elimination goes by panels of this many columns: each panel is eliminated over its own
// columns first, then the other columns of every row take the panel's steps at once, as a
// product of the panel's transformation and its pivot rows held in cache.
constexpr std::size_t panel_width = 32;
// Columns of the pivot rows (in strips of four) taken per sweep over the rows.
constexpr std::size_t strips_per_sweep = 64;

// y(j) += f x(j), j = 0..len-1, two elements at a time.
void add_multiple(double* __restrict y, const double* __restrict x, double f, std::size_t len) {
  const v2d ff = {f, f};
  std::size_t j = 0;
  for (; j + 2 <= len; j += 2) {
    v2d a, b;
    __builtin_memcpy(&a, y + j, sizeof a);
    __builtin_memcpy(&b, x + j, sizeof b);
    a += b * ff;
    __builtin_memcpy(y + j, &a, sizeof a);
  }
  for (; j < len; ++j) y[j] += x[j] * f;
}

// Gauss-Jordan steps k0..k1-1 restricted to the panel's columns, on the n rows of w (leading
// dimension ld): the pivot of step k is the largest |w(r, k)| of rows k..n-1, the first of equal
// ones, and its row is exchanged with row k (whole rows, perm with them). The pivot column is
// replaced in place by the column of the step's transformation. Returns the position (from 1) of
// a negligible pivot, 0 when there is none.
int eliminate_panel(double* w, std::size_t n, std::size_t ld, std::vector<int>& perm, std::size_t k0,
                    std::size_t k1) {
  for (std::size_t k = k0; k < k1; ++k) {
    std::size_t best = k;
    double big = std::abs(w[k * ld + k]);
    for (std::size_t r = k + 1; r < n; ++r) {
      const double a = std::abs(w[r * ld + k]);
      if (a > big) big = a, best = r;
    }
    if (best != k) {
      std::swap_ranges(w + k * ld, w + (k + 1) * ld, w + best * ld);
      std::swap(perm[k], perm[best]);
    }
    double* __restrict const rk = w + k * ld;
    const double p = rk[k];
    if (!(std::abs(p) >= relative_pivot_limit) || !std::isfinite(p)) return static_cast<int>(k) + 1;
    const double inv = 1.0 / p;
    rk[k] = 1.0;
    for (std::size_t j = k0; j < k1; ++j) rk[j] *= inv;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      double* __restrict const ri = w + i * ld;  // another row than rk
      const double f = ri[k];
      if (f == 0.0) continue;
      ri[k] = 0.0;
      add_multiple(ri + k0, rk + k0, -f, k1 - k0);
    }
  }
  return 0;
}

// Work storage of the panel updates, kept over the panels of one solution.
struct Panel_Work {
  std::vector<double> pivot_rows;  // the panel's pivot rows before the update, panel columns 0
  std::vector<double> strips;      // the same by strips of four columns: (strip, panel row, 4)
  std::vector<double> row;         // a pivot row's new values
  std::vector<std::size_t> rows;   // the rows outside the panel that the panel reaches
  std::vector<v2d> pairs = std::vector<v2d>(panel_width * 4);  // four rows' panel parts
};

// The columns outside panel k0..k1-1 after its steps: with T the panel's columns (the
// transformation) and R the pivot rows k0..k1-1 as they were, row i outside the panel becomes
// w(i, :) + T(i, :) R and a pivot row T(i, :) R. Rows whose panel part is zero are left alone.
void update_outside_panel(double* w, std::size_t n, std::size_t ld, std::size_t k0, std::size_t k1,
                          Panel_Work& pw) {
  const std::size_t nb = k1 - k0;
  const std::size_t ns = (ld + 3) / 4;
  pw.pivot_rows.assign(w + k0 * ld, w + k1 * ld);
  double* const R = pw.pivot_rows.data();
  for (std::size_t p = 0; p < nb; ++p) std::fill(R + p * ld + k0, R + p * ld + k1, 0.0);
  pw.strips.assign(ns * nb * 4, 0.0);
  for (std::size_t p = 0; p < nb; ++p)
    for (std::size_t j = 0; j < ld; ++j) pw.strips[((j / 4) * nb + p) * 4 + j % 4] = R[p * ld + j];
  pw.rows.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if (i == k0) i = k1;
    if (i >= n) break;
    const double* const t = w + i * ld + k0;
    if (std::any_of(t, t + nb, [](double x) { return x != 0.0; })) pw.rows.push_back(i);
  }
  const double* const S = pw.strips.data();
  const std::size_t nr = pw.rows.size();
  double last[4];
  for (std::size_t s0 = 0; s0 < ns; s0 += strips_per_sweep) {
    const std::size_t s1 = std::min(ns, s0 + strips_per_sweep);
    for (std::size_t g = 0; g < nr; g += 4) {
      // Four rows at a time (the last group repeats its last row, whose sums are then dropped).
      const std::size_t m = std::min<std::size_t>(4, nr - g);
      double* c[4];
      for (std::size_t q = 0; q < 4; ++q) c[q] = w + pw.rows[g + std::min(q, m - 1)] * ld;
      // The four rows' panel parts, each element twice: (p, row, 2).
      for (std::size_t p = 0; p < nb; ++p)
        for (std::size_t q = 0; q < 4; ++q) pw.pairs[p * 4 + q] = v2d{c[q][k0 + p], c[q][k0 + p]};
      const v2d* const t = pw.pairs.data();
      for (std::size_t s = s0; s < s1; ++s) {
        const double* const r = S + s * nb * 4;
        v2d a0 = {0.0, 0.0}, b0 = a0, a1 = a0, b1 = a0, a2 = a0, b2 = a0, a3 = a0, b3 = a0;
        for (std::size_t p = 0; p < nb; ++p) {
          v2d x, y;
          __builtin_memcpy(&x, r + 4 * p, sizeof x);
          __builtin_memcpy(&y, r + 4 * p + 2, sizeof y);
          const v2d f0 = t[4 * p], f1 = t[4 * p + 1], f2 = t[4 * p + 2], f3 = t[4 * p + 3];
          a0 += f0 * x, b0 += f0 * y;
          a1 += f1 * x, b1 += f1 * y;
          a2 += f2 * x, b2 += f2 * y;
          a3 += f3 * x, b3 += f3 * y;
        }
        const v2d acc[4][2] = {{a0, b0}, {a1, b1}, {a2, b2}, {a3, b3}};
        const std::size_t j = 4 * s;
        for (std::size_t q = 0; q < m; ++q) {
          if (j + 4 <= ld) {
            v2d u, v;
            __builtin_memcpy(&u, c[q] + j, sizeof u);
            __builtin_memcpy(&v, c[q] + j + 2, sizeof v);
            u += acc[q][0], v += acc[q][1];
            __builtin_memcpy(c[q] + j, &u, sizeof u);
            __builtin_memcpy(c[q] + j + 2, &v, sizeof v);
          } else {
            __builtin_memcpy(last, &acc[q][0], sizeof acc[q][0]);
            __builtin_memcpy(last + 2, &acc[q][1], sizeof acc[q][1]);
            for (std::size_t e = 0; j + e < ld; ++e) c[q][j + e] += last[e];
          }
        }
      }
    }
  }
  // The pivot rows: their columns outside the panel become T(i, :) R.
  pw.row.resize(ld);
  for (std::size_t i = k0; i < k1; ++i) {
    double* __restrict const y = pw.row.data();
    std::fill(y, y + ld, 0.0);
    const double* const t = w + i * ld + k0;
    for (std::size_t p = 0; p < nb; ++p) {
      const double f = t[p];
      if (f == 0.0) continue;
      add_multiple(y, R + p * ld, f, ld);
    }
    double* const ri = w + i * ld;
    std::copy(y, y + k0, ri);
    std::copy(y + k1, y + ld, ri + k1);
  }
}

// Gauss-Jordan elimination in place of the n x n matrix w with its right-hand side as column n
// (leading dimension ld = n + 1), with partial pivoting by row exchanges: afterwards row i holds
// the row at position i of the inverse of the equilibrated matrix with its columns in the order
// of perm, and the solution in column n. Returns the position of a negligible pivot, or 0.
int gauss_jordan(double* w, std::size_t n, std::size_t ld, std::vector<int>& perm) {
  Panel_Work pw;
  for (std::size_t k0 = 0; k0 < n; k0 += panel_width) {
    const std::size_t k1 = std::min(n, k0 + panel_width);
    if (const int k = eliminate_panel(w, n, ld, perm, k0, k1); k != 0) return k;
    update_outside_panel(w, n, ld, k0, k1, pw);
  }
  return 0;
}

// The lines of a singular pivot at position k (the column of parameter k).
void report_singular(job::Refinement_Job& J, int k) {
  Write_Listing(" ==> Singular matrix!!, fix some parameters!");
  std::string name;
  if (k >= 1 && static_cast<std::size_t>(k) <= J.Arrays.NAMPAR.size()) name = J.Arrays.NAMPAR(k);
  Write_Listing(" ==> Parameter dependent on the others: no." + fixfmt::I(k, 5) + " -> " +
                std::string(fixfmt::trim_right(name)));
  Write_Message(J, " Singular matrix!!, fix some parameters!");
}

}  // namespace

void Solve_Normal_Eqs(job::Refinement_Job& J, ksx::Array<double, 2>& A, ksx::Array<double, 1>& b, int P, double& cond) {
  int singular = 0;
  Solve_Normal_Eqs(J, A, b, P, cond, singular);
  if (singular != 0) Write_Message_Stop(J, " Singular Matrix!! ", true);
}

void Solve_Normal_Eqs(job::Refinement_Job& J, ksx::Array<double, 2>& A, ksx::Array<double, 1>& b, int P, double& cond,
                      int& singular) {
  singular = 0;
  const auto fail = [&J, &singular](int k) {
    report_singular(J, k);
    singular = k;
  };
  if (P < 1) {
    cond = 0.0;
    return;
  }
  if (P == 1) {
    const double a = A(1, 1);
    if (!(std::abs(a) > 0.0) || !std::isfinite(a)) return fail(1);
    A(1, 1) = 1.0 / a;
    b(1) = b(1) / a;
    cond = 1.0;
    return;
  }
  const auto n = static_cast<std::size_t>(P);
  // The working copy is stored by rows, b as its last column, rows exchanged in place (perm
  // holds the original row at each position).
  const std::size_t ld = n + 1;
  std::vector<double> w(n * ld), scale(n);
  std::vector<int> perm(n);
  double norm_a = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double* const ri = w.data() + i * ld;
    double s = 0.0, r = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const double a = A(static_cast<int>(i) + 1, static_cast<int>(j) + 1);
      ri[j] = a;
      s = std::max(s, std::abs(a));
      r += std::abs(a);
    }
    norm_a = std::max(norm_a, r);
    if (!(s > 0.0) || !std::isfinite(s)) return fail(static_cast<int>(i) + 1);
    scale[i] = s;
    ri[n] = b(static_cast<int>(i) + 1) / s;
    for (std::size_t j = 0; j < n; ++j) ri[j] /= s;
  }
  std::iota(perm.begin(), perm.end(), 0);
  const int k = gauss_jordan(w.data(), n, ld, perm);
  if (k != 0) return fail(k);
  // Row i of the result, column j: inverse(i, perm(j)) = W(i, j) / s(perm(j)).
  double norm_inv = 0.0;
  for (std::size_t i = 0; i < n; ++i) b(static_cast<int>(i) + 1) = w[i * ld + n];
  for (std::size_t i = 0; i < n; ++i) {
    const double* const ri = w.data() + i * ld;
    double r = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const auto pj = static_cast<std::size_t>(perm[j]);
      const double e = ri[j] / scale[pj];
      A(static_cast<int>(i) + 1, static_cast<int>(pj) + 1) = e;
      r += std::abs(e);
    }
    norm_inv = std::max(norm_inv, r);
  }
  cond = norm_a * norm_inv;
}

double Calc_Sigma_Quad6(const std::array<std::array<double, 6>, 6>& M,
                        const std::array<double, 6>& g, double s) {
  double q = 0.0;
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j) q += M[i][j] * g[i] * g[j] * (i == j ? 1.0 : 2.0);
  return std::sqrt(s * std::max(0.0, q));
}

}  // namespace tavrel
