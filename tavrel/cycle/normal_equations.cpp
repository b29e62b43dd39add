// Solution of the normal equations. A positive definite matrix whose solution by elimination
// cannot meet a negligible pivot is solved by a blocked symmetric sweep (Gauss-Jordan without
// pivoting on the lower triangle of the symmetrically scaled matrix); every other matrix, and
// every matrix that the sweep cannot vouch for, by Gauss-Jordan elimination with row
// equilibration and partial pivoting, by panels of columns, which alone decides on a singular
// matrix.
#include "tavrel/cycle/normal_equations.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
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
// means that the parameter's column is a combination of the columns before it. A limit of
// 1e-37 would stop only on exactly equal rows: dependent parameters whose sums round apart leave
// a pivot of rounding size and shifts of 1e5 and more, a plainly wrong result applied silently.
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

// The symmetric sweep. The matrix is scaled to a unit diagonal, C = S A S with S = diag(1/sqrt(a_ii)),
// and swept by panels of panel rows: the panel's block is inverted by single sweeps (its pivots
// are those of the LDL' factorisation), then every element outside the panel takes the panel's
// step at once, a rank-panel update done by tiles of tile_rows x tile_cols in registers. After
// all panels the lower triangle holds -C^-1 and the right-hand side C^-1 S b.
constexpr std::size_t tile_rows = 6;
constexpr std::size_t tile_cols = 8;
constexpr std::size_t sweep_panel = 24;  // a multiple of both tile sizes
// A matrix of wide_panel_from rows or more, which the caches do not hold, goes by wide panels
// instead, whose blocks are swept by narrow panels: each wide panel streams the matrix once and
// its update takes wide_panel rows at a time.
constexpr std::size_t wide_panel = 192;  // a multiple of sweep_panel
constexpr std::size_t wide_panel_from = 1024;
// Columns of the update per pass over the rows, so that the packed panel rows of those columns
// stay in cache while the rows stream past.
constexpr std::size_t update_cols = 512;  // a multiple of tile_cols
// A pivot of the scaled matrix below this (its diagonal is 1) leaves the matrix to the
// elimination with pivoting.
constexpr double sweep_pivot_floor = 1.0e-10;
// The sweep's result stands when this multiple of the negligible-pivot fraction stays below the
// bound that the inverse gives on every pivot of the elimination.
constexpr double sweep_pivot_margin = 100.0;

// c(r, :) = sum over p of a(p, r) b(p, :) for a tile, a packed by (p, tile_rows) and b by
// (p, tile_cols); subtracted from c when subtract, else stored. Both kernels round every product
// and then every sum, in the order of p, so that they give the same bits: a fused multiply-add
// would make the result depend on the machine.
using Tile_Kernel = void (*)(const double* a, const double* b, std::size_t kc, double* c, std::size_t ldc,
                             bool subtract);

void tile_plain(const double* a, const double* b, std::size_t kc, double* c, std::size_t ldc, bool subtract) {
  double acc[tile_rows][tile_cols] = {};
  for (std::size_t p = 0; p < kc; ++p) {
    const double* const ap = a + p * tile_rows;
    const double* const bp = b + p * tile_cols;
    for (std::size_t r = 0; r < tile_rows; ++r)
      for (std::size_t q = 0; q < tile_cols; ++q) {
        const double prod = ap[r] * bp[q];
        acc[r][q] = acc[r][q] + prod;
      }
  }
  for (std::size_t r = 0; r < tile_rows; ++r)
    for (std::size_t q = 0; q < tile_cols; ++q) c[r * ldc + q] = subtract ? c[r * ldc + q] - acc[r][q] : acc[r][q];
}

// The same tile in AVX2 registers, each lane one element of the plain kernel's accumulators.
__attribute__((target("avx2"))) void tile_avx2(const double* a, const double* b, std::size_t kc, double* c,
                                               std::size_t ldc, bool subtract) {
  __m256d c00 = _mm256_setzero_pd(), c01 = c00, c10 = c00, c11 = c00, c20 = c00, c21 = c00;
  __m256d c30 = c00, c31 = c00, c40 = c00, c41 = c00, c50 = c00, c51 = c00;
  for (std::size_t p = 0; p < kc; ++p) {
    const double* const ap = a + p * tile_rows;
    const __m256d b0 = _mm256_loadu_pd(b + p * tile_cols), b1 = _mm256_loadu_pd(b + p * tile_cols + 4);
    __m256d x = _mm256_broadcast_sd(ap);
    c00 = _mm256_add_pd(c00, _mm256_mul_pd(x, b0)), c01 = _mm256_add_pd(c01, _mm256_mul_pd(x, b1));
    x = _mm256_broadcast_sd(ap + 1);
    c10 = _mm256_add_pd(c10, _mm256_mul_pd(x, b0)), c11 = _mm256_add_pd(c11, _mm256_mul_pd(x, b1));
    x = _mm256_broadcast_sd(ap + 2);
    c20 = _mm256_add_pd(c20, _mm256_mul_pd(x, b0)), c21 = _mm256_add_pd(c21, _mm256_mul_pd(x, b1));
    x = _mm256_broadcast_sd(ap + 3);
    c30 = _mm256_add_pd(c30, _mm256_mul_pd(x, b0)), c31 = _mm256_add_pd(c31, _mm256_mul_pd(x, b1));
    x = _mm256_broadcast_sd(ap + 4);
    c40 = _mm256_add_pd(c40, _mm256_mul_pd(x, b0)), c41 = _mm256_add_pd(c41, _mm256_mul_pd(x, b1));
    x = _mm256_broadcast_sd(ap + 5);
    c50 = _mm256_add_pd(c50, _mm256_mul_pd(x, b0)), c51 = _mm256_add_pd(c51, _mm256_mul_pd(x, b1));
  }
  const __m256d acc[tile_rows][2] = {{c00, c01}, {c10, c11}, {c20, c21}, {c30, c31}, {c40, c41}, {c50, c51}};
  for (std::size_t r = 0; r < tile_rows; ++r) {
    double* const cr = c + r * ldc;
    if (subtract) {
      _mm256_storeu_pd(cr, _mm256_sub_pd(_mm256_loadu_pd(cr), acc[r][0]));
      _mm256_storeu_pd(cr + 4, _mm256_sub_pd(_mm256_loadu_pd(cr + 4), acc[r][1]));
    } else {
      _mm256_storeu_pd(cr, acc[r][0]);
      _mm256_storeu_pd(cr + 4, acc[r][1]);
    }
  }
}

bool cpu_has_avx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

std::atomic<Sweep_Kernel> kernel_choice{Sweep_Kernel::automatic};

Tile_Kernel tile_kernel() {
  switch (kernel_choice.load(std::memory_order_relaxed)) {
    case Sweep_Kernel::plain: return tile_plain;
    case Sweep_Kernel::vector: return cpu_has_avx2() ? tile_avx2 : tile_plain;
    case Sweep_Kernel::automatic: break;
  }
  return cpu_has_avx2() ? tile_avx2 : tile_plain;
}

std::size_t round_up(std::size_t n, std::size_t m) { return (n + m - 1) / m * m; }

// x (rows p0..p1-1 of a row-major matrix, leading dimension ldx, columns 0..n-1) packed by
// column tiles (tile, p, width), zero past n.
void pack_by_cols(const double* x, std::size_t ldx, std::size_t rows, std::size_t n, std::size_t width,
                  std::vector<double>& out) {
  const std::size_t nt = round_up(n, width) / width;
  out.assign(nt * rows * width, 0.0);
  for (std::size_t t = 0; t < nt; ++t)
    for (std::size_t p = 0; p < rows; ++p)
      for (std::size_t q = 0; q < width && t * width + q < n; ++q)
        out[(t * rows + p) * width + q] = x[p * ldx + t * width + q];
}

// Work storage of the sweep, kept by the job over its panels and cycles. A panel's (Sweep_Panel_Work):
// v, w the panel's rows before the step and G times them, g the panel block then its inverse G,
// va, vb, wb v by row tiles and by column tiles and w by column tiles, gy G times the panel's
// right-hand side, t a pivot row over its pivot, ga G by row tiles.
using Sweep_Work = Normal_Eqs_Work;

// Square blocks of the copies between the caller's matrix (by columns) and the work matrices (by
// rows), so that both are read and written in long runs.
constexpr std::size_t copy_block = 32;

// The nb x nb block g (by rows) replaced by its inverse G by single sweeps, t a work row. False on
// a pivot below the floor.
bool invert_by_single_sweeps(double* g, std::size_t nb, std::vector<double>& t) {
  t.resize(nb);
  double* const row = t.data();
  for (std::size_t k = 0; k < nb; ++k) {
    const double d = g[k * nb + k];
    if (!(d >= sweep_pivot_floor) || !std::isfinite(d)) return false;
    const double inv = 1.0 / d;
    for (std::size_t j = 0; j < nb; ++j) row[j] = g[k * nb + j] * inv;
    for (std::size_t i = 0; i < nb; ++i) {
      if (i == k) continue;
      const double f = g[i * nb + k];
      if (f == 0.0) continue;
      add_multiple(g + i * nb, row, -f, nb);
      g[i * nb + k] = row[i];
    }
    std::copy(row, row + nb, g + k * nb);
    g[k * nb + k] = -inv;
  }
  for (std::size_t e = 0; e < nb * nb; ++e) g[e] = -g[e];
  return true;
}

bool sweep_panel_step(double* m, std::size_t n, std::size_t ld, double* y, std::size_t k0, std::size_t k1,
                      Sweep_Panel_Work& sw, Sweep_Work* wide, Tile_Kernel kernel);

// The nb x nb block g (by rows) of a wide panel replaced by the inverse G, by sweeping its lower
// triangle by narrow panels. False on a pivot below the floor.
bool invert_block(double* g, std::size_t nb, Sweep_Work& ww, Tile_Kernel kernel) {
  const std::size_t ldb = round_up(nb, tile_cols);
  std::vector<double>& b = ww.block;
  b.assign(round_up(nb, tile_rows) * ldb, 0.0);
  for (std::size_t p = 0; p < nb; ++p) std::copy(g + p * nb, g + p * nb + p + 1, b.data() + p * ldb);
  ww.block_y.assign(nb, 0.0);  // the block's own right-hand side is not needed
  for (std::size_t k0 = 0; k0 < nb; k0 += sweep_panel)
    if (!sweep_panel_step(b.data(), nb, ldb, ww.block_y.data(), k0, std::min(nb, k0 + sweep_panel),
                          ww.block_panel, nullptr, kernel))
      return false;
  for (std::size_t p = 0; p < nb; ++p)
    for (std::size_t q = 0; q <= p; ++q) g[p * nb + q] = g[q * nb + p] = -b[p * ldb + q];
  return true;
}

// Sweeps the panel k0..k1-1 of the lower triangle of m (rows padded to whole tiles, leading
// dimension ld) with right-hand side y; a panel wider than sweep_panel has its block swept by
// narrow panels in the work of wide. False on a pivot below the floor.
bool sweep_panel_step(double* m, std::size_t n, std::size_t ld, double* y, std::size_t k0, std::size_t k1,
                      Sweep_Panel_Work& sw, Sweep_Work* wide, Tile_Kernel kernel) {
  const std::size_t nb = k1 - k0;
  const std::size_t npad = round_up(n, tile_cols);
  const auto at = [m, ld](std::size_t i, std::size_t j) -> double& { return i >= j ? m[i * ld + j] : m[j * ld + i]; };
  // The panel's rows (full, by symmetry) and its block; below the panel its columns are read along
  // the rows of m.
  sw.v.assign(nb * npad, 0.0);
  for (std::size_t p = 0; p < nb; ++p)
    for (std::size_t j = 0; j < k1; ++j) sw.v[p * npad + j] = at(k0 + p, j);
  for (std::size_t j = k1; j < n; ++j)
    for (std::size_t p = 0; p < nb; ++p) sw.v[p * npad + j] = m[j * ld + k0 + p];
  sw.g.assign(nb * nb, 0.0);
  for (std::size_t p = 0; p < nb; ++p)
    for (std::size_t q = 0; q < nb; ++q) sw.g[p * nb + q] = sw.v[p * npad + k0 + q];
  double* const g = sw.g.data();
  if (nb > sweep_panel && wide != nullptr) {
    if (!invert_block(g, nb, *wide, kernel)) return false;
  } else if (!invert_by_single_sweeps(g, nb, sw.t)) {
    return false;
  }
  // W = G V over the columns outside the panel (whole column tiles; the panel's are skipped).
  const std::size_t gpad = round_up(nb, tile_rows);
  std::vector<double>& ga = sw.ga;
  ga.assign(gpad * nb, 0.0);
  for (std::size_t t = 0; t < gpad / tile_rows; ++t)
    for (std::size_t q = 0; q < nb; ++q)
      for (std::size_t r = 0; r < tile_rows && t * tile_rows + r < nb; ++r)
        ga[(t * nb + q) * tile_rows + r] = g[q * nb + t * tile_rows + r];
  pack_by_cols(sw.v.data(), npad, nb, n, tile_cols, sw.vb);
  sw.w.assign(gpad * npad, 0.0);
  const std::size_t nct = npad / tile_cols;
  const std::size_t kt0 = k0 / tile_cols, kt1 = round_up(k1, tile_cols) / tile_cols;
  for (std::size_t u = 0; u < nct; ++u) {
    if (u >= kt0 && u < kt1) continue;
    for (std::size_t t = 0; t < gpad / tile_rows; ++t)
      kernel(ga.data() + t * nb * tile_rows, sw.vb.data() + u * nb * tile_cols, nb,
             sw.w.data() + t * tile_rows * npad + u * tile_cols, npad, false);
  }
  // The right-hand side: y_R -= V' G y_K, y_K = G y_K.
  sw.gy.assign(nb, 0.0);
  for (std::size_t p = 0; p < nb; ++p) {
    double e = 0.0;
    for (std::size_t q = 0; q < nb; ++q) e += g[p * nb + q] * y[k0 + q];
    sw.gy[p] = e;
  }
  for (std::size_t p = 0; p < nb; ++p) {
    const double f = sw.gy[p];
    const double* const vp = sw.v.data() + p * npad;
    for (std::size_t i = 0; i < k0; ++i) y[i] -= vp[i] * f;
    for (std::size_t i = k1; i < n; ++i) y[i] -= vp[i] * f;
  }
  for (std::size_t p = 0; p < nb; ++p) y[k0 + p] = sw.gy[p];
  // The rank-panel update of the lower triangle outside the panel: m(i, j) -= V(:, i)' W(:, j).
  const std::size_t nrt = round_up(n, tile_rows) / tile_rows;
  sw.va.assign(nrt * nb * tile_rows, 0.0);
  for (std::size_t t = 0; t < nrt; ++t)
    for (std::size_t p = 0; p < nb; ++p)
      for (std::size_t r = 0; r < tile_rows && t * tile_rows + r < n; ++r)
        sw.va[(t * nb + p) * tile_rows + r] = sw.v[p * npad + t * tile_rows + r];
  pack_by_cols(sw.w.data(), npad, nb, n, tile_cols, sw.wb);
  const std::size_t rt0 = k0 / tile_rows, rt1 = round_up(k1, tile_rows) / tile_rows;
  constexpr std::size_t update_tiles = update_cols / tile_cols;
  for (std::size_t u0 = 0; u0 < nct; u0 += update_tiles) {
    const std::size_t u1 = std::min(nct, u0 + update_tiles);
    for (std::size_t t = u0 * tile_cols / tile_rows; t < nrt; ++t) {
      if (t >= rt0 && t < rt1) continue;
      const std::size_t i_last = std::min(n, (t + 1) * tile_rows) - 1;
      for (std::size_t u = u0; u < u1 && u * tile_cols <= i_last; ++u) {
        if (u >= kt0 && u < kt1) continue;
        kernel(sw.va.data() + t * nb * tile_rows, sw.wb.data() + u * nb * tile_cols, nb,
               m + t * tile_rows * ld + u * tile_cols, ld, true);
      }
    }
  }
  // The panel's rows become W, its block -G.
  for (std::size_t p = 0; p < nb; ++p) {
    const double* const wp = sw.w.data() + p * npad;
    for (std::size_t j = 0; j < k0; ++j) m[(k0 + p) * ld + j] = wp[j];
    for (std::size_t q = 0; q <= p; ++q) m[(k0 + p) * ld + k0 + q] = -g[p * nb + q];
  }
  for (std::size_t j = k1; j < n; ++j)
    for (std::size_t p = 0; p < nb; ++p) m[j * ld + k0 + p] = sw.w[p * npad + j];
  return true;
}

// The inverse and solution of the positive definite A (n >= 2, stored by columns of lda) by the
// sweep, into sw.inv (n x n, symmetric, so that it is stored by rows and by columns alike) and
// sw.x, with norm_inv the largest row sum of |inverse|; false when the sweep leaves the matrix to
// the elimination with pivoting: a diagonal that is not positive, a small pivot, or an inverse
// whose bound on the elimination's pivots (below) does not clear the negligible-pivot limit by
// the margin. scale holds the row scales of the equilibration.
bool sweep_solve(const double* a, std::size_t lda, const ksx::Array<double, 1>& b, std::size_t n,
                 const std::vector<double>& scale, Sweep_Work& sw, double& norm_inv) {
  std::vector<double>& sc = sw.sc;
  sc.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double d = a[i * lda + i];
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    sc[i] = 1.0 / std::sqrt(d);
  }
  const std::size_t ld = round_up(n, tile_cols);
  std::vector<double>& m = sw.m;
  std::vector<double>& y = sw.y;
  m.assign(round_up(n, tile_rows) * ld, 0.0);
  y.resize(n);
  // The scaled lower triangle, by blocks: A read down its columns, m written along its rows.
  for (std::size_t j0 = 0; j0 < n; j0 += copy_block)
    for (std::size_t i0 = j0; i0 < n; i0 += copy_block)
      for (std::size_t j = j0; j < std::min(n, j0 + copy_block); ++j) {
        const double* const col = a + j * lda;
        for (std::size_t i = std::max(i0, j); i < std::min(n, i0 + copy_block); ++i)
          m[i * ld + j] = sc[i] * col[i] * sc[j];
      }
  for (std::size_t i = 0; i < n; ++i) y[i] = sc[i] * b(static_cast<int>(i) + 1);
  const Tile_Kernel kernel = tile_kernel();
  const std::size_t panel = n >= wide_panel_from ? wide_panel : sweep_panel;
  for (std::size_t k0 = 0; k0 < n; k0 += panel)
    if (!sweep_panel_step(m.data(), n, ld, y.data(), k0, std::min(n, k0 + panel), sw.panel, &sw, kernel))
      return false;
  std::vector<double>& inv = sw.inv;
  inv.resize(n * n);
  sw.x.resize(n);
  for (std::size_t i = 0; i < n; ++i) sw.x[i] = sc[i] * y[i];
  // Both triangles of the inverse, by blocks.
  for (std::size_t i0 = 0; i0 < n; i0 += copy_block)
    for (std::size_t j0 = 0; j0 <= i0; j0 += copy_block)
      for (std::size_t i = i0; i < std::min(n, i0 + copy_block); ++i)
        for (std::size_t j = j0; j < std::min(i + 1, j0 + copy_block); ++j)
          inv[i * n + j] = inv[j * n + i] = -m[i * ld + j] * sc[i] * sc[j];
  // With B the row-equilibrated matrix (rows of A divided by scale), every pivot of its
  // elimination with partial pivoting is at least sigma_min(B) / sqrt(n), and
  // 1 / sigma_min(B) = ||B^-1||_2 <= sqrt(||B^-1||_1 ||B^-1||_inf), B^-1 = A^-1 diag(scale).
  double norm1 = 0.0, norm_inf = 0.0;
  norm_inv = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double r = 0.0, c = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const double e = std::abs(inv[i * n + j]);
      r += e * scale[j];
      c += e;
    }
    norm_inf = std::max(norm_inf, r);
    norm1 = std::max(norm1, c * scale[i]);  // column i of B^-1 by the symmetry of A^-1
    norm_inv = std::max(norm_inv, c);
  }
  const double pivot_bound = 1.0 / (std::sqrt(static_cast<double>(n)) * std::sqrt(norm1 * norm_inf));
  return std::isfinite(pivot_bound) && pivot_bound >= sweep_pivot_margin * relative_pivot_limit;
}

// The lines of a singular pivot.
void report_singular(job::Refinement_Job& J) {
  Write_Listing(" ==> Singular matrix!!, fix some parameters!");
  Write_Message(J, " Singular matrix!!, fix some parameters!");
}

}  // namespace

void Set_Sweep_Kernel(Sweep_Kernel k) { kernel_choice.store(k, std::memory_order_relaxed); }

bool Vector_Sweep_Kernel_Available() { return cpu_has_avx2(); }

void Solve_Normal_Eqs(job::Refinement_Job& J, ksx::Array<double, 2>& A, ksx::Array<double, 1>& b, int P, double& cond) {
  int singular = 0;
  Solve_Normal_Eqs(J, A, b, P, cond, singular);
  if (singular != 0) Write_Message_Stop(J, " Singular Matrix!! ", true);
}

void Solve_Normal_Eqs(job::Refinement_Job& J, ksx::Array<double, 2>& A, ksx::Array<double, 1>& b, int P, double& cond,
                      int& singular) {
  singular = 0;
  const auto fail = [&J, &singular](int k) {
    report_singular(J);
    singular = k;
  };
  if (P < 1) {
    cond = 0.0;
    return;
  }
  if (P == 1) {
    const double a = A(1, 1);
    // A zero (the cycle's diagonal check lets none through) would divide by zero.
    if (!(std::abs(a) > 0.0) || !std::isfinite(a)) return fail(1);
    A(1, 1) = 1.0 / a;
    b(1) = b(1) / a;
    cond = 1.0;
    return;
  }
  const auto n = static_cast<std::size_t>(P);
  // A is read in the order of its storage, by columns (lower bounds 1).
  const double* const a = A.data();
  const auto lda = static_cast<std::size_t>(A.extent(1));
  Normal_Eqs_Work& work = J.Cycle.Solve_Work;
  std::vector<double>& scale = work.scale;
  std::vector<double>& row_sum = work.row_sum;
  scale.assign(n, 0.0);
  row_sum.assign(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    const double* const col = a + j * lda;
    for (std::size_t i = 0; i < n; ++i) {
      const double e = std::abs(col[i]);
      scale[i] = std::max(scale[i], e);
      row_sum[i] += e;
    }
  }
  double norm_a = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    norm_a = std::max(norm_a, row_sum[i]);
    if (!(scale[i] > 0.0) || !std::isfinite(scale[i])) return fail(static_cast<int>(i) + 1);
  }
  double norm_inv = 0.0;
  if (sweep_solve(a, lda, b, n, scale, work, norm_inv)) {
    for (std::size_t i = 0; i < n; ++i) b(static_cast<int>(i) + 1) = work.x[i];
    // The inverse is symmetric: its rows are A's columns.
    for (std::size_t j = 0; j < n; ++j) std::copy_n(work.inv.data() + j * n, n, A.data() + j * lda);
    cond = norm_a * norm_inv;
    return;
  }
  // The working copy of the elimination is stored by rows, b as its last column, rows exchanged
  // in place (perm holds the original row at each position); it is filled by blocks.
  const std::size_t ld = n + 1;
  std::vector<double> w(n * ld);
  std::vector<int> perm(n);
  for (std::size_t i0 = 0; i0 < n; i0 += copy_block)
    for (std::size_t j0 = 0; j0 < n; j0 += copy_block)
      for (std::size_t j = j0; j < std::min(n, j0 + copy_block); ++j) {
        const double* const col = a + j * lda;
        for (std::size_t i = i0; i < std::min(n, i0 + copy_block); ++i) w[i * ld + j] = col[i] / scale[i];
      }
  for (std::size_t i = 0; i < n; ++i) w[i * ld + n] = b(static_cast<int>(i) + 1) / scale[i];
  std::iota(perm.begin(), perm.end(), 0);
  const int k = gauss_jordan(w.data(), n, ld, perm);
  if (k != 0) return fail(k);
  // Row i of the result, column j: inverse(i, perm(j)) = W(i, j) / s(perm(j)).
  norm_inv = 0.0;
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
