// KSX_Math_General: eigenvalues and eigenvectors of real symmetric and complex Hermitian
// matrices (Householder tridiagonalisation, QL iterations with implicit shifts, descending sort).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "math/math_general_detail.h"

namespace KSX_Math_General {

using namespace detail;
namespace {

// Iterations that every eigenvalue may take. Beyond them an eigenvalue may go on while the
// iterations of the whole call stay within this many per eigenvalue: on a graded matrix (large
// elements at the bottom) the first eigenvalues take a number of sweeps that grows with the
// order, although the whole decomposition needs fewer than two per eigenvalue.
constexpr int max_iterations = 40;

// Vector view addressed from 1.
struct vec_view {
  double* p;
  double& operator()(int i) const { return p[i - 1]; }
};

// Householder reduction of a(1:n, 1:n) (lower triangle read); with accumulate, a is replaced by
// the orthogonal transformation. The loops run down columns; every element receives the same
// operations in the same order as in the row-wise formulation.
void tred_kernel(col_view<double> a, int n, vec_view d, vec_view e, bool accumulate) {
  if (n <= 0) return;
  std::vector<double> ubuf(static_cast<std::size_t>(n) + 1), gbuf(static_cast<std::size_t>(n) + 1);
  double* u = ubuf.data();  // u[k]: row i of a, 1-based
  double* gs = gbuf.data();
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    double h = 0.0;
    if (l > 1) {
      double scale = 0.0;
      for (int k = 1; k <= l; ++k) scale += std::fabs(a(i, k));
      // Only an exactly zero row is skipped: an absolute bound would drop the whole row of a
      // matrix of small scale.
      if (scale == 0.0) {
        e(i) = a(i, l);
      } else {
        for (int k = 1; k <= l; ++k) {
          a(i, k) = a(i, k) / scale;
          h += a(i, k) * a(i, k);
        }
        double f = a(i, l);
        double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
        e(i) = scale * g;
        h = h - f * g;
        a(i, l) = f - g;
        f = 0.0;
        for (int k = 1; k <= l; ++k) u[k] = a(i, k);
        if (accumulate)
          for (int j = 1; j <= l; ++j) a(j, i) = u[j] / h;
        // Products with the lower triangle: first the part left of the diagonal, by columns.
        for (int j = 1; j <= l; ++j) gs[j] = 0.0;
        for (int k = 1; k <= l; ++k) {
          const double uk = u[k];
          for (int j = k; j <= l; ++j) gs[j] += a(j, k) * uk;
        }
        for (int j = 1; j <= l; ++j) {
          double gj = gs[j];
          for (int k = j + 1; k <= l; ++k) gj += a(k, j) * u[k];
          e(j) = gj / h;
          f += e(j) * u[j];
        }
        const double hh = f / (h + h);
        for (int j = 1; j <= l; ++j) e(j) = e(j) - hh * u[j];
        for (int k = 1; k <= l; ++k) {
          const double ek = e(k);
          const double uk = u[k];
          for (int j = k; j <= l; ++j) a(j, k) = a(j, k) - u[j] * ek - e(j) * uk;
        }
      }
    } else {
      e(i) = a(i, l);
    }
    d(i) = h;
  }
  if (!accumulate) {
    e(1) = 0.0;
    for (int i = 1; i <= n; ++i) d(i) = a(i, i);
    return;
  }
  d(1) = 0.0;
  e(1) = 0.0;
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (d(i) != 0.0) {  // a reflection was made for this row
      for (int k = 1; k <= l; ++k) u[k] = a(i, k);
      for (int j = 1; j <= l; ++j) {
        double g = 0.0;
        for (int k = 1; k <= l; ++k) g += u[k] * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) = a(k, j) - g * a(k, i);
      }
    }
    d(i) = a(i, i);
    a(i, i) = 1.0;
    for (int j = 1; j <= l; ++j) {
      a(j, i) = 0.0;
      a(i, j) = 0.0;
    }
  }
}

// QL iterations with implicit shifts; z, when given, has its columns rotated along.
void tqli_kernel(vec_view d, vec_view e, int n, const col_view<double>* z, const char* message) {
  if (n <= 0) return;
  for (int i = 2; i <= n; ++i) e(i - 1) = e(i);
  e(n) = 0.0;
  const long long budget = static_cast<long long>(max_iterations) * n;
  long long total = 0;  // iterations of this call
  for (int l = 1; l <= n; ++l) {
    int iter = 0;
    for (;;) {
      int m = l;
      for (; m <= n - 1; ++m) {
        // Negligible means lost next to the diagonal at working precision, whatever the
        // matrix's scale.
        const double dd = std::fabs(d(m)) + std::fabs(d(m + 1));
        if ((std::fabs(e(m)) + dd) - dd == 0.0) break;
      }
      if (m == l) break;
      if (iter >= max_iterations && total >= budget) {
        set_error(message);
        break;
      }
      ++iter;
      ++total;
      double g = (d(l + 1) - d(l)) / (2.0 * e(l));
      double r = std::sqrt(g * g + 1.0);
      g = d(m) - d(l) + e(l) / (g >= 0.0 ? g + r : g - r);
      double s = 1.0, c = 1.0, p = 0.0;
      bool restart = false;
      for (int i = m - 1; i >= l; --i) {
        double f = s * e(i);
        const double b = c * e(i);
        r = std::sqrt(f * f + g * g);
        e(i + 1) = r;
        if (r == 0.0) {
          // The chase stops: rows i+1 and i+2 are decoupled. The rotation made at i+1 has
          // already turned the coupling of rows i and i+1 into c e(i) in the rotated
          // columns of z; keeping e(i) instead (c may be -1) breaks the eigenvectors.
          d(i + 1) = d(i + 1) - p;
          e(i) = b;
          e(m) = 0.0;
          restart = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d(i + 1) - p;
        r = (d(i) - g) * s + 2.0 * c * b;
        p = s * r;
        d(i + 1) = g + p;
        g = c * r - b;
        if (z) {
          const col_view<double>& zz = *z;
          double* zi = &zz(1, i);
          double* zi1 = &zz(1, i + 1);
          for (int k = 0; k < n; ++k) {
            f = zi1[k];
            zi1[k] = s * zi[k] + c * f;
            zi[k] = c * zi[k] - s * f;
          }
        }
      }
      if (restart) continue;
      d(l) = d(l) - p;
      e(l) = g;
      e(m) = 0.0;
    }
  }
}

// Selection sort into descending order; among equal largest values the last one comes first.
void sort_kernel(vec_view d, int n, const col_view<double>* v) {
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    double p = d(i);
    for (int j = i + 1; j <= n; ++j)
      if (d(j) >= p) {
        k = j;
        p = d(j);
      }
    if (k != i) {
      d(k) = d(i);
      d(i) = p;
      if (v) {
        const col_view<double>& vv = *v;
        for (int r = 1; r <= n; ++r) std::swap(vv(r, i), vv(r, k));
      }
    }
  }
}

// Eigenvalues (into d, descending) and, with vectors, eigenvectors (into the columns of the
// work matrix w) of the symmetric w(1:n, 1:n); e holds n elements of work.
void symmetric_eigen(ksx::Matrix<double>& w, int n, vec_view d, vec_view e, bool vectors) {
  auto a = view(w);
  if (vectors) {
    tred_kernel(a, n, d, e, true);
    tqli_kernel(d, e, n, &a, " Too many iterations in TQLI2");
    sort_kernel(d, n, &a);
  } else {
    tred_kernel(a, n, d, e, false);
    tqli_kernel(d, e, n, nullptr, " Too many iterations in TQLI1");
    sort_kernel(d, n, nullptr);
  }
}

void symm_driver(const ksx::Matrix<double>& A, int n, std::vector<double>& eigenvalues,
                 ksx::Matrix<double>* eigenvectors) {
  std::fill(eigenvalues.begin(), eigenvalues.end(), 0.0);
  init_err_mathgen();
  if (n > A.extent(1) || n > A.extent(2)) {
    set_error(" Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ");
    return;
  }
  if (n <= 0) return;
  if (eigenvalues.size() < static_cast<std::size_t>(n))
    eigenvalues.resize(static_cast<std::size_t>(n), 0.0);
  const auto src = view(A);
  ksx::Matrix<double> w(n, n);
  auto a = view(w);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a(i, j) = src(i, j);
  std::vector<double> e(static_cast<std::size_t>(n), 0.0);
  symmetric_eigen(w, n, {eigenvalues.data()}, {e.data()}, eigenvectors != nullptr);
  if (!eigenvectors) return;
  if (eigenvectors->extent(1) < n || eigenvectors->extent(2) < n)
    *eigenvectors = ksx::Matrix<double>(n, n);
  auto out = view(*eigenvectors);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) out(i, j) = a(i, j);
}

// Complex eigenvectors of a Hermitian matrix of order n from the eigenvector columns of its
// real form m (order 2n, eigenvalues d descending); column j of q (n x n, column-major) belongs
// to d(2j-1). A column (x; y) of the real form gives the eigenvector x + iy, and each
// eigenvalue of the real form comes twice, so its two columns give one complex vector up to a
// phase. Where the Hermitian matrix itself has a repeated eigenvalue the odd columns alone can
// give the same complex vector twice (for the identity (0, i) and (0, 1)): the vectors of a
// group of equal eigenvalues are therefore chosen among all the group's columns, each made
// orthogonal to the vectors already chosen and normalised.
void hermitian_vectors(const col_view<double>& m, int n, const std::vector<double>& d,
                       std::vector<std::complex<double>>& q) {
  using C = std::complex<double>;
  const int n2 = 2 * n;
  const auto un = static_cast<std::size_t>(n);
  q.assign(un * un, C(0.0, 0.0));
  double dmax = 0.0;
  for (int i = 0; i < n2; ++i) dmax = std::max(dmax, std::fabs(d[i]));
  // Equal within the rounding of the reduction, which grows with the order.
  const double tol = 4.0 * n2 * std::numeric_limits<double>::epsilon() * dmax;
  int chosen = 0;
  // Removes from r its parts along the chosen vectors first .. last-1.
  const auto project_out = [&](C* r, int first, int last) {
    for (int k = first; k < last; ++k) {
      const C* v = &q[static_cast<std::size_t>(k) * un];
      C dot(0.0, 0.0);
      for (int i = 0; i < n; ++i) dot += std::conj(v[i]) * r[i];
      for (int i = 0; i < n; ++i) r[i] -= dot * v[i];
    }
  };
  const auto norm_of = [&](const C* r) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += std::norm(r[i]);
    return std::sqrt(s);
  };
  std::vector<C> cand;
  std::vector<bool> used;
  for (int a = 1; a <= n2 && chosen < n;) {
    int b = a;
    while (b < n2 && d[b - 1] - d[b] <= tol) ++b;
    const int want = std::min((b + 1) / 2 - a / 2, n - chosen);  // odd positions in a..b
    const int size = b - a + 1;
    cand.assign(static_cast<std::size_t>(size) * un, C(0.0, 0.0));
    used.assign(static_cast<std::size_t>(size), false);
    for (int c = 0; c < size; ++c) {
      C* r = &cand[static_cast<std::size_t>(c) * un];
      for (int i = 1; i <= n; ++i) r[i - 1] = C(m(i, a + c), m(n + i, a + c));
      project_out(r, 0, chosen);
      project_out(r, 0, chosen);
    }
    for (int pick = 0; pick < want; ++pick) {
      // The first column (in the order of the sort) whose remaining part is at least half the
      // largest one: an ordinary eigenvalue keeps the vector of its odd column.
      double largest = 0.0;
      for (int c = 0; c < size; ++c)
        if (!used[c]) largest = std::max(largest, norm_of(&cand[static_cast<std::size_t>(c) * un]));
      int best = -1;
      for (int c = 0; c < size && best < 0; ++c)
        if (!used[c] && norm_of(&cand[static_cast<std::size_t>(c) * un]) >= 0.5 * largest) best = c;
      if (best < 0) break;  // only NaN is left
      used[best] = true;
      C* v = &q[static_cast<std::size_t>(chosen) * un];
      const C* r = &cand[static_cast<std::size_t>(best) * un];
      std::copy(r, r + n, v);
      project_out(v, 0, chosen);
      const double len = norm_of(v);
      if (len > 0.0)
        for (int i = 0; i < n; ++i) v[i] /= len;
      ++chosen;
      for (int c = 0; c < size; ++c)
        if (!used[c]) project_out(&cand[static_cast<std::size_t>(c) * un], chosen - 1, chosen);
    }
    a = b + 1;
  }
}

void herm_driver(const ksx::Matrix<std::complex<double>>& A, int n,
                 std::vector<double>& eigenvalues,
                 ksx::Matrix<std::complex<double>>* eigenvectors) {
  std::fill(eigenvalues.begin(), eigenvalues.end(), 0.0);
  init_err_mathgen();
  if (n > A.extent(1) || n > A.extent(2)) {
    set_error(" Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n ");
    return;
  }
  if (n <= 0) return;
  if (eigenvalues.size() < static_cast<std::size_t>(n))
    eigenvalues.resize(static_cast<std::size_t>(n), 0.0);
  // Real symmetric form: U on the diagonal blocks, V below and -V above.
  const int n2 = 2 * n;
  const auto src = view(A);
  ksx::Matrix<double> w(n2, n2);
  auto m = view(w);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      const double u = src(i, j).real();
      const double v = src(i, j).imag();
      m(i, j) = u;
      m(n + i, n + j) = u;
      m(n + i, j) = v;
      m(i, n + j) = -v;
    }
  std::vector<double> d(static_cast<std::size_t>(n2), 0.0), e(static_cast<std::size_t>(n2), 0.0);
  symmetric_eigen(w, n2, {d.data()}, {e.data()}, eigenvectors != nullptr);
  if (eigenvectors) {
    if (eigenvectors->extent(1) < n || eigenvectors->extent(2) < n)
      *eigenvectors = ksx::Matrix<std::complex<double>>(n, n);
    std::vector<std::complex<double>> q;
    hermitian_vectors(m, n, d, q);
    auto out = view(*eigenvectors);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        out(i, j) = q[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n) +
                      static_cast<std::size_t>(i - 1)];
  }
  for (int i = 1; i <= n; ++i) eigenvalues[i - 1] = d[2 * i - 2];
}

bool shorter(const std::vector<double>& v, int n) { return v.size() < static_cast<std::size_t>(n); }
bool smaller(const ksx::Matrix<double>& a, int n) { return a.extent(1) < n || a.extent(2) < n; }

// The reduction leaves the module error state alone. An a smaller than n x n would be read and
// written outside its storage, so the call then changes nothing (there is no way to report it).
void tred_checked(ksx::Matrix<double>& a, int n, std::vector<double>& d, std::vector<double>& e,
                  bool accumulate) {
  if (n <= 0) return;
  if (smaller(a, n)) return;
  if (shorter(d, n)) d.resize(static_cast<std::size_t>(n), 0.0);
  if (shorter(e, n)) e.resize(static_cast<std::size_t>(n), 0.0);
  tred_kernel(view(a), n, {d.data()}, {e.data()}, accumulate);
}

}  // namespace

void Diagonalize_SYMM(const ksx::Matrix<double>& A, int n, std::vector<double>& eigenvalues) {
  symm_driver(A, n, eigenvalues, nullptr);
}

void Diagonalize_SYMM(const ksx::Matrix<double>& A, int n, std::vector<double>& eigenvalues,
                      ksx::Matrix<double>& eigenvectors) {
  symm_driver(A, n, eigenvalues, &eigenvectors);
}

void Diagonalize_HERM(const ksx::Matrix<std::complex<double>>& A, int n,
                      std::vector<double>& eigenvalues) {
  herm_driver(A, n, eigenvalues, nullptr);
}

void Diagonalize_HERM(const ksx::Matrix<std::complex<double>>& A, int n,
                      std::vector<double>& eigenvalues,
                      ksx::Matrix<std::complex<double>>& eigenvectors) {
  herm_driver(A, n, eigenvalues, &eigenvectors);
}

void tred1(ksx::Matrix<double>& a, int n, std::vector<double>& d, std::vector<double>& e) {
  tred_checked(a, n, d, e, false);
}

void tred2(ksx::Matrix<double>& a, int n, std::vector<double>& d, std::vector<double>& e) {
  tred_checked(a, n, d, e, true);
}

// Vectors (or a matrix) shorter than n would be read and written past the end of their storage,
// a crash or garbage eigenvalues; leaving them unchanged without a word would hand the caller its
// input as the result. The call therefore fails with its own message and changes nothing.
void TQLI1(std::vector<double>& d, std::vector<double>& e, int n) {
  init_err_mathgen();
  if (n <= 0) return;
  if (shorter(d, n) || shorter(e, n)) {
    set_error(" TQLI1: Error in dimension of input vectors: fewer than n elements ");
    return;
  }
  tqli_kernel({d.data()}, {e.data()}, n, nullptr, " Too many iterations in TQLI1");
}

void TQLI2(std::vector<double>& d, std::vector<double>& e, int n, ksx::Matrix<double>& z) {
  init_err_mathgen();
  if (n <= 0) return;
  if (shorter(d, n) || shorter(e, n) || smaller(z, n)) {
    set_error(" TQLI2: Error in dimension of input vectors or matrix: fewer than n elements ");
    return;
  }
  const auto zv = view(z);
  tqli_kernel({d.data()}, {e.data()}, n, &zv, " Too many iterations in TQLI2");
}

void eigsrt(std::vector<double>& d, ksx::Matrix<double>& v, int n, int io) {
  // The sort leaves the module error state alone; arrays shorter than n would be read outside
  // their storage, so the call then changes nothing.
  if (n <= 0) return;
  if (shorter(d, n) || (io == 1 && smaller(v, n))) return;
  const auto vv = view(v);
  sort_kernel({d.data()}, n, io == 1 ? &vv : nullptr);
}

}  // namespace KSX_Math_General
