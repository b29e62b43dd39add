// KSX_Math_General: LU decomposition and substitution, determinants, matrix inversion and the
// counting sort of an index vector.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "math/ksx_math_general.h"
#include "math/math_general_detail.h"

namespace KSX_Math_General {

using namespace detail;
namespace {

// Negligible row maximum or pivot of the decomposition, and negligible determinant of the
// inversion.
constexpr double tiny_pivot = 1.0e-20;
constexpr double tiny_determinant = 1.0e-30;

// The decomposition on rows and columns 1..n of a (ncols >= n columns take part in the scaling
// and the row exchanges). indx, when given, points at n entries.
void lu_kernel(col_view<double> a, int n, int ncols, double& d, bool& singular, int* indx) {
  singular = false;
  d = 1.0;
  std::vector<double> vv(static_cast<std::size_t>(n), 0.0);
  // Largest magnitude of each row, swept column by column.
  for (int k = 1; k <= ncols; ++k)
    for (int i = 1; i <= n; ++i) {
      const double v = std::fabs(a(i, k));
      if (v > vv[i - 1]) vv[i - 1] = v;
    }
  for (int i = 1; i <= n; ++i)
    if (std::fabs(vv[i - 1]) <= tiny_pivot) {
      singular = true;
      return;
    }
  for (int i = 1; i <= n; ++i) vv[i - 1] = 1.0 / vv[i - 1];

  for (int j = 1; j <= n; ++j) {
    // First of equal maxima wins; imax stays j when nothing compares (values not numbers).
    int imax = j;
    double big = -HUGE_VAL;
    for (int i = j; i <= n; ++i) {
      const double dum = vv[i - 1] * std::fabs(a(i, j));
      if (dum > big) {
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      for (int k = 1; k <= ncols; ++k) std::swap(a(imax, k), a(j, k));
      d = -d;
      vv[imax - 1] = vv[j - 1];
    }
    if (indx) indx[j - 1] = imax;
    if (std::fabs(a(j, j)) <= tiny_pivot) {
      a(j, j) = tiny_pivot;
      singular = true;
      return;
    }
    const double pivot = a(j, j);
    for (int i = j + 1; i <= n; ++i) a(i, j) = a(i, j) / pivot;
    for (int k = j + 1; k <= n; ++k) {
      const double ajk = a(j, k);
      for (int i = j + 1; i <= n; ++i) a(i, k) = a(i, k) - a(i, j) * ajk;
    }
  }
}

// Forward and back substitution on b(1..n) (b points at n entries); indx(i) lie in 1..n.
void backsub_kernel(col_view<const double> a, int n, const int* indx, double* b) {
  int ii = 0;
  for (int i = 1; i <= n; ++i) {
    const int ll = indx[i - 1];
    double s = b[ll - 1];
    b[ll - 1] = b[i - 1];
    if (ii != 0) {
      for (int j = ii; j <= i - 1; ++j) s -= a(i, j) * b[j - 1];
    } else if (s != 0.0) {  // a value that is not a number counts as non-zero
      ii = i;
    }
    b[i - 1] = s;
  }
  for (int i = n; i >= 1; --i) {
    double s = b[i - 1];
    for (int j = i + 1; j <= n; ++j) s -= a(i, j) * b[j - 1];
    b[i - 1] = s / a(i, i);
  }
}

// Parity times the signs of the pivots times exp of the sum of their logarithms.
double determinant_of_factors(col_view<const double> lu, int n, double d) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double u = lu(i, i);
    if (u < 0.0) d = -d;
    s += std::log(std::fabs(u));
  }
  return d * std::exp(s);
}

// Determinant of the n x n matrix held by m (a private copy, overwritten).
double determinant_of(ksx::Matrix<double>& m, int n) {
  double d = 1.0;
  bool singular = false;
  lu_kernel(view(m), n, n, d, singular, nullptr);
  if (singular) return 0.0;
  return determinant_of_factors(view(std::as_const(m)), n, d);
}

}  // namespace

// None of these routines touches the module error state. Arguments that do not fit together
// would be read or written outside their storage; the routines then report through their own
// results where they have one (singular, a zero determinant) and otherwise change nothing.

void lu_decomp(ksx::Matrix<double>& a, double& d, bool& singular) {
  const int n = a.extent(1);
  if (a.extent(2) < n) {
    d = 1.0;
    singular = true;
    return;
  }
  lu_kernel(view(a), n, a.extent(2), d, singular, nullptr);
}

void lu_decomp(ksx::Matrix<double>& a, double& d, bool& singular, std::vector<int>& indx) {
  const int n = a.extent(1);
  if (a.extent(2) < n) {
    d = 1.0;
    singular = true;
    return;
  }
  if (indx.size() < static_cast<std::size_t>(n)) indx.resize(static_cast<std::size_t>(n), 0);
  lu_kernel(view(a), n, a.extent(2), d, singular, indx.data());
}

void lu_backsub(const ksx::Matrix<double>& a, const std::vector<int>& indx,
                std::vector<double>& b) {
  const int n = a.extent(1);
  bool fits = a.extent(2) >= n && indx.size() >= static_cast<std::size_t>(n) &&
              b.size() >= static_cast<std::size_t>(n);
  for (int i = 0; fits && i < n; ++i) fits = indx[i] >= 1 && indx[i] <= n;
  if (!fits) return;
  backsub_kernel(view(a), n, indx.data(), b.data());
}

void determinant_r(const ksx::Matrix<double>& A, int n, double& determ) {
  n = std::max(n, 0);
  if (n > A.extent(1) || n > A.extent(2)) {
    determ = 0.0;
    return;
  }
  const auto a = view(A);
  ksx::Matrix<double> m(n, n);
  auto w = view(m);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) w(i, j) = a(i, j);
  determ = determinant_of(m, n);
}

void determinant_c(const ksx::Matrix<std::complex<double>>& A, int n, double& determ) {
  n = std::max(n, 0);
  if (n > A.extent(1) || n > A.extent(2)) {
    determ = 0.0;
    return;
  }
  // Real form: U on the diagonal blocks, V below and -V above.
  const auto a = view(A);
  ksx::Matrix<double> m(2 * n, 2 * n);
  auto w = view(m);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      const double u = a(i, j).real();
      const double v = a(i, j).imag();
      w(i, j) = u;
      w(n + i, n + j) = u;
      w(n + i, j) = v;
      w(i, n + j) = -v;
    }
  determ = determinant_of(m, 2 * n);
}

namespace {

void invert_kernel(const ksx::Matrix<double>& a, ksx::Matrix<double>& b, bool& singular,
                   std::vector<int>* perm) {
  const int n = a.extent(1);
  if (a.extent(2) < n) {
    singular = true;
    return;
  }
  if (b.extent(1) < n || b.extent(2) < n) b = ksx::Matrix<double>(n, n);

  const auto src = view(a);
  ksx::Matrix<double> lu(n, n);
  auto w = view(lu);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) w(i, j) = src(i, j);
  std::vector<int> indx(static_cast<std::size_t>(n), 0);
  double d = 1.0;
  lu_kernel(w, n, n, d, singular, indx.data());

  if (perm && n > 0) {
    if (perm->size() < static_cast<std::size_t>(n)) perm->resize(static_cast<std::size_t>(n), 0);
    std::copy(indx.begin(), indx.end(), perm->begin());
  }
  auto out = view(b);
  const auto copy_factors = [&] {
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) out(i, j) = w(i, j);
  };
  if (singular) {
    copy_factors();
    return;
  }
  if (std::fabs(determinant_of_factors(view(std::as_const(lu)), n, d)) <= tiny_determinant) {
    singular = true;
    copy_factors();
    return;
  }
  b.fill(0.0);
  for (int i = 1; i <= n; ++i) {
    out(i, i) = 1.0;
    backsub_kernel(view(std::as_const(lu)), n, indx.data(), &out(1, i));
  }
}

// Gauss-Jordan elimination with full pivoting on a(1:n, 1:n). No zero pivot is detected: a
// singular matrix gives non-finite values.
void gauss_jordan(col_view<double> a, int n) {
  std::vector<int> ik(static_cast<std::size_t>(n) + 1), jk(static_cast<std::size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) {
    double amax = 0.0;
    ik[k] = k;
    jk[k] = k;
    for (int i = k; i <= n; ++i)
      for (int j = k; j <= n; ++j)
        if (std::fabs(a(i, j)) >= std::fabs(amax)) {
          amax = a(i, j);
          ik[k] = i;
          jk[k] = j;
        }
    if (ik[k] > k) {
      const int i = ik[k];
      for (int j = 1; j <= n; ++j) {
        const double save = a(k, j);
        a(k, j) = a(i, j);
        a(i, j) = -save;
      }
    }
    if (jk[k] > k) {
      const int j = jk[k];
      for (int i = 1; i <= n; ++i) {
        const double save = a(i, k);
        a(i, k) = a(i, j);
        a(i, j) = -save;
      }
    }
    for (int i = 1; i <= n; ++i)
      if (i != k) a(i, k) = a(i, k) / (-amax);
    for (int j = 1; j <= n; ++j) {
      if (j == k) continue;
      const double akj = a(k, j);
      for (int i = 1; i <= n; ++i)
        if (i != k) a(i, j) = a(i, j) + a(i, k) * akj;
    }
    for (int j = 1; j <= n; ++j)
      if (j != k) a(k, j) = a(k, j) / amax;
    a(k, k) = 1.0 / amax;
  }
  for (int k = n; k >= 1; --k) {
    const int j = ik[k];
    if (j > k)
      for (int i = 1; i <= n; ++i) {
        const double save = a(i, k);
        a(i, k) = -a(i, j);
        a(i, j) = save;
      }
    const int i = jk[k];
    if (i > k)
      for (int jj = 1; jj <= n; ++jj) {
        const double save = a(k, jj);
        a(k, jj) = -a(i, jj);
        a(i, jj) = save;
      }
  }
}

}  // namespace

void invert_matrix(const ksx::Matrix<double>& a, ksx::Matrix<double>& b, bool& singular) {
  invert_kernel(a, b, singular, nullptr);
}

void invert_matrix(const ksx::Matrix<double>& a, ksx::Matrix<double>& b, bool& singular,
                   std::vector<int>& perm) {
  invert_kernel(a, b, singular, &perm);
}

void matinv(ksx::Matrix<double>& a, int n) {
  if (n <= 0 || n > a.extent(1) || n > a.extent(2)) return;
  gauss_jordan(view(a), n);
}

void in_sort(const std::vector<int>& id, int n, const std::vector<int>& p, std::vector<int>& q) {
  if (n <= 0) return;
  bool fits = p.size() >= static_cast<std::size_t>(n);
  for (int i = 0; fits && i < n; ++i)
    fits = p[i] >= 1 && static_cast<std::size_t>(p[i]) <= id.size();
  if (!fits) return;
  if (q.size() < static_cast<std::size_t>(n)) q.resize(static_cast<std::size_t>(n), 0);

  const auto [mn_it, mx_it] = std::minmax_element(id.begin(), id.end());
  const long long mn = *mn_it;
  const long long range = static_cast<long long>(*mx_it) - mn + 1;
  // A key range far wider than the data would make the count array huge (up to 2^32 entries,
  // an allocation that fails and ends the program); a stable merge sort gives the same order.
  const long long limit = 4 * (static_cast<long long>(id.size()) + n) + 4096;
  if (range > limit) {
    std::vector<int> sorted(p.begin(), p.begin() + n);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](int x, int y) { return id[x - 1] < id[y - 1]; });
    std::copy(sorted.begin(), sorted.end(), q.begin());
    return;
  }
  std::vector<int> cnt(static_cast<std::size_t>(range), 0);
  for (int i = 0; i < n; ++i) ++cnt[static_cast<std::size_t>(id[p[i] - 1] - mn)];
  int running = 0;
  for (int& c : cnt) {
    const int here = c;
    c = running;
    running += here;
  }
  for (int i = 0; i < n; ++i) {
    int& c = cnt[static_cast<std::size_t>(id[p[i] - 1] - mn)];
    q[static_cast<std::size_t>(c)] = p[i];
    ++c;
  }
}

}  // namespace KSX_Math_General
