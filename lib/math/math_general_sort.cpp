// KSX_Math_General: index sorts, the text sort, cubic splines, derivatives of tabulated curves,
// smoothing and the exchange of values, vectors and matrices.
#include <algorithm>
#include <array>
#include <complex>
#include <string>
#include <utility>
#include <vector>

#include "math/ksx_math_general.h"
#include "math/math_general_detail.h"

namespace KSX_Math_General {

using namespace detail;

namespace {

// ---- Index sort ----

constexpr int kNStack = 50;

// Quicksort of the index array with an explicit stack; sub-arrays of at most 7 elements are
// finished by straight insertion. Positions are 1-based as in indx.
template <class T>
void index_sort(const std::vector<T>& arr, int n, std::vector<int>& indx, const char* routine) {
  init_err_mathgen();
  if (n <= 0) return;
  if (!length_ok(arr.size(), n, routine)) return;
  if (indx.size() < static_cast<std::size_t>(n)) indx.resize(static_cast<std::size_t>(n));

  auto ix = [&indx](int k) -> int& { return indx[static_cast<std::size_t>(k) - 1]; };
  auto key = [&arr, &ix](int k) -> const T& { return arr[static_cast<std::size_t>(ix(k)) - 1]; };

  for (int j = 1; j <= n; ++j) ix(j) = j;
  std::array<int, kNStack> istack{};
  int jstack = 0;
  int l = 1;
  int ir = n;
  for (;;) {
    if (ir - l < 7) {
      for (int j = l + 1; j <= ir; ++j) {
        const int indxt = ix(j);
        const T a = arr[static_cast<std::size_t>(indxt) - 1];
        int i = j - 1;
        for (; i >= 1; --i) {
          if (!(key(i) > a)) break;
          ix(i + 1) = ix(i);
        }
        ix(i + 1) = indxt;
      }
      if (jstack == 0) return;
      ir = istack[jstack - 1];
      l = istack[jstack - 2];
      jstack -= 2;
    } else {
      const int k = (l + ir) / 2;
      std::swap(ix(k), ix(l + 1));
      if (key(ir) < key(l + 1)) std::swap(ix(l + 1), ix(ir));
      if (key(ir) < key(l)) std::swap(ix(l), ix(ir));
      if (key(l) < key(l + 1)) std::swap(ix(l + 1), ix(l));
      int i = l + 1;
      int j = ir;
      const int indxt = ix(l);
      const T a = arr[static_cast<std::size_t>(indxt) - 1];
      for (;;) {
        // The median of three leaves sentinels at both ends (also for values such as NaN
        // that do not compare), so the scans stay within l..ir.
        do ++i;
        while (key(i) < a);
        do --j;
        while (key(j) > a);
        if (j < i) break;
        std::swap(ix(i), ix(j));
      }
      ix(l) = ix(j);
      ix(j) = indxt;
      jstack += 2;
      if (jstack > kNStack) {
        set_error(" NSTACK too small in SORT");
        return;
      }
      if (ir - i + 1 >= j - l) {
        istack[jstack - 1] = ir;
        istack[jstack - 2] = i;
        ir = j - 1;
      } else {
        istack[jstack - 1] = j - 1;
        istack[jstack - 2] = l;
        l = i;
      }
    }
  }
}

// ---- Text sort ----

// Comparison of blank-padded texts by character codes.
int compare_padded(const std::string& a, const std::string& b) {
  const std::size_t len = std::max(a.size(), b.size());
  for (std::size_t k = 0; k < len; ++k) {
    const unsigned char ca = k < a.size() ? static_cast<unsigned char>(a[k]) : ' ';
    const unsigned char cb = k < b.size() ? static_cast<unsigned char>(b[k]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// Partition of a[0 .. size-1] around a copy of its first text; returns the 1-based first
// position of the upper part.
int partition_part(std::string* a, int size) {
  const std::string p = a[0];
  int i = 0;
  int j = size + 1;
  for (;;) {
    do --j;
    while (compare_padded(a[j - 1], p) > 0);
    do ++i;
    while (compare_padded(a[i - 1], p) < 0);
    if (i < j) {
      std::swap(a[i - 1], a[j - 1]);
    } else {
      return i == j ? i + 1 : i;
    }
  }
}

// Sorts the two parts of every partition; the smaller part is sorted by recursion and the
// larger one in the loop, so that the depth stays logarithmic on ordered input.
void sort_part(std::string* a, int size) {
  while (size >= 2) {
    const int marker = partition_part(a, size);
    const int lower = marker - 1;
    const int upper = size - lower;
    if (lower <= upper) {
      sort_part(a, lower);
      a += lower;
      size = upper;
    } else {
      sort_part(a + lower, upper);
      size = lower;
    }
  }
}

// ---- Splines ----

// The tridiagonal recurrence of the cubic spline with the given start and end coefficients.
void spline_recurrence(const std::vector<double>& x, const std::vector<double>& y, int n,
                       double y2_first, double u_first, double qn, double un,
                       std::vector<double>& y2) {
  std::vector<double> u(static_cast<std::size_t>(n));
  y2[0] = y2_first;
  u[0] = u_first;
  for (int i = 2; i <= n - 1; ++i) {
    const std::size_t k = static_cast<std::size_t>(i) - 1;
    const double sig = (x[k] - x[k - 1]) / (x[k + 1] - x[k - 1]);
    const double p = sig * y2[k - 1] + 2.0;
    y2[k] = (sig - 1.0) / p;
    u[k] = (6.0 * ((y[k + 1] - y[k]) / (x[k + 1] - x[k]) - (y[k] - y[k - 1]) / (x[k] - x[k - 1])) /
                (x[k + 1] - x[k - 1]) -
            sig * u[k - 1]) /
           p;
  }
  const std::size_t last = static_cast<std::size_t>(n) - 1;
  y2[last] = (un - qn * u[last - 1]) / (qn * y2[last - 1] + 1.0);
  for (std::size_t k = last; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
}

// Checks the input tables and sizes the output; false when nothing is to be computed.
bool prepare_derivatives(const std::vector<double>& x, const std::vector<double>& y, int n,
                         std::vector<double>& out, const char* routine) {
  if (n <= 0) return false;
  if (!length_ok(std::min(x.size(), y.size()), n, routine)) return false;
  if (out.size() < static_cast<std::size_t>(n)) out.resize(static_cast<std::size_t>(n));
  if (n == 1) {
    out[0] = 0.0;  // a single point: no curvature, no slope
    return false;
  }
  return true;
}

// Value of the spline at x over the first n points (n >= 1).
double spline_value(const std::vector<double>& xa, const std::vector<double>& ya,
                    const std::vector<double>& y2a, int n, double x) {
  int klo = 1;
  int khi = n;
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (xa[static_cast<std::size_t>(k) - 1] > x)
      khi = k;
    else
      klo = k;
  }
  const std::size_t lo = static_cast<std::size_t>(klo) - 1;
  const std::size_t hi = static_cast<std::size_t>(khi) - 1;
  const double h = xa[hi] - xa[lo];
  // Two equal abscissae (or a single point): the mean of their ordinates.
  if (h == 0.0) return 0.5 * (ya[lo] + ya[hi]);
  const double a = (xa[hi] - x) / h;
  const double b = (x - xa[lo]) / h;
  return a * ya[lo] + b * ya[hi] + ((a * a * a - a) * y2a[lo] + (b * b * b - b) * y2a[hi]) * (h * h) / 6.0;
}

// ---- Smoothing ----

void smoothing_pass(const double* y, int n, double* z) {
  auto Y = [y](int i) { return y[i - 1]; };
  for (int i = 4; i <= n - 3; ++i)
    z[i - 1] = (Y(i - 3) + Y(i + 3) + 5.0 * (Y(i - 2) + Y(i + 2)) + 10.0 * (Y(i - 1) + Y(i + 1))) / 32.0;
  z[2] = (10.0 * (Y(2) + Y(4)) + 5.0 * (Y(1) + Y(5)) + Y(6)) / 31.0;
  z[n - 3] = (10.0 * (Y(n - 1) + Y(n - 3)) + 5.0 * (Y(n) + Y(n - 4)) + Y(n - 5)) / 31.0;
  z[1] = (10.0 * (Y(1) + Y(3)) + 5.0 * Y(4) + Y(5)) / 26.0;
  z[n - 2] = (10.0 * (Y(n) + Y(n - 2)) + 5.0 * Y(n - 3) + Y(n - 4)) / 26.0;
  z[0] = (10.0 * Y(2) + 5.0 * Y(3) + Y(4)) / 16.0;
  z[n - 1] = (10.0 * Y(n - 1) + 5.0 * Y(n - 2) + Y(n - 3)) / 16.0;
}

// Fewer than 6 points do not hold the three neighbours on each side that the weights need.
constexpr int kSmoothMin = 6;

// ---- Exchanges ----

// Arguments of different shapes are left as they are: an exchange element by element would run
// past the shorter one. Like every exchange, this leaves the error state alone.
template <class T>
void swap_vectors(std::vector<T>& a, std::vector<T>& b, const char* /*routine*/) {
  if (a.size() != b.size()) {
    return;
  }
  const std::vector<T> tmp = a;
  a = b;
  b = tmp;
}

template <class T>
bool same_shape(const ksx::Matrix<T>& a, const ksx::Matrix<T>& b) {
  return a.extent(1) == b.extent(1) && a.extent(2) == b.extent(2);
}

template <class T>
void swap_matrices(ksx::Matrix<T>& a, ksx::Matrix<T>& b, const char* /*routine*/) {
  if (!same_shape(a, b)) {
    return;
  }
  // Same extents give the same column-major order; each matrix keeps its own bounds.
  std::swap_ranges(a.begin(), a.end(), b.begin());
}

}  // namespace

void sort_i(const std::vector<int>& arr, int n, std::vector<int>& indx) {
  index_sort(arr, n, indx, "sort_i");
}

void sort_r(const std::vector<double>& arr, int n, std::vector<int>& indx) {
  index_sort(arr, n, indx, "sort_r");
}

void sort_strings(std::vector<std::string>& arr) {
  if (arr.size() >= 2) sort_part(arr.data(), static_cast<int>(arr.size()));
}

void partition(std::vector<std::string>& arr, int& marker) {
  if (arr.empty()) {
    marker = 1;
    return;
  }
  marker = partition_part(arr.data(), static_cast<int>(arr.size()));
}

void spline(const std::vector<double>& x, const std::vector<double>& y, int n, double yp1,
            double ypn, std::vector<double>& y2) {
  if (!prepare_derivatives(x, y, n, y2, "spline")) return;
  double y2_first = 0.0;
  double u_first = 0.0;
  if (!(yp1 > 1.0e30)) {
    y2_first = -0.5;
    u_first = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
  }
  double qn = 0.0;
  double un = 0.0;
  if (!(ypn > 1.0e30)) {
    const std::size_t m = static_cast<std::size_t>(n) - 1;
    qn = 0.5;
    un = (3.0 / (x[m] - x[m - 1])) * (ypn - (y[m] - y[m - 1]) / (x[m] - x[m - 1]));
  }
  spline_recurrence(x, y, n, y2_first, u_first, qn, un, y2);
}

void splint(const std::vector<double>& xa, const std::vector<double>& ya,
            const std::vector<double>& y2a, int n, double x, double& y) {
  y = 0.0;
  if (n <= 0) return;
  if (!length_ok(std::min({xa.size(), ya.size(), y2a.size()}), n, "splint")) return;
  y = spline_value(xa, ya, y2a, n, x);
}

void second_derivative(const std::vector<double>& x, const std::vector<double>& y, int n,
                       std::vector<double>& d2y) {
  if (!prepare_derivatives(x, y, n, d2y, "second_derivative")) return;
  spline_recurrence(x, y, n, -0.5, 0.0, 0.5, 0.0, d2y);
}

void first_derivative(const std::vector<double>& x, const std::vector<double>& y, int n,
                      const std::vector<double>& d2y, std::vector<double>& d1y) {
  if (n > 0 && !length_ok(d2y.size(), n, "first_derivative")) return;
  if (!prepare_derivatives(x, y, n, d1y, "first_derivative")) return;
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i) - 1;
    const double h = i < n ? x[k + 1] - x[k] : x[k] - x[k - 1];
    if (h == 0.0) {
      d1y[k] = 0.0;  // repeated abscissa: no step to difference over
      continue;
    }
    const double up = spline_value(x, y, d2y, n, x[k] + 0.5 * h);
    const double down = spline_value(x, y, d2y, n, x[k] - 0.5 * h);
    d1y[k] = (up - down) / h;
  }
}

void smoothingvec(std::vector<double>& y, int n, int niter) {
  if (niter < 1 || n <= 0) return;
  if (!length_ok(y.size(), n, "smoothingvec")) return;
  if (n < kSmoothMin) return;
  std::vector<double> z(static_cast<std::size_t>(n));
  for (int it = 0; it < niter; ++it) {
    smoothing_pass(y.data(), n, z.data());
    std::copy(z.begin(), z.end(), y.begin());
  }
}

void smoothingvec(const std::vector<double>& y, int n, int niter, std::vector<double>& ys) {
  if (niter < 1 || n <= 0) return;
  if (!length_ok(y.size(), n, "smoothingvec")) return;
  if (ys.size() < static_cast<std::size_t>(n)) ys.resize(static_cast<std::size_t>(n));
  if (n < kSmoothMin) {
    std::copy(y.begin(), y.begin() + n, ys.begin());
    return;
  }
  // Every pass starts again from the unchanged y, so one pass gives the result.
  smoothing_pass(y.data(), n, ys.data());
}

void swap_i(int& a, int& b) { std::swap(a, b); }
void swap_r(double& a, double& b) { std::swap(a, b); }
void swap_c(std::complex<double>& a, std::complex<double>& b) { std::swap(a, b); }

void swap_iv(std::vector<int>& a, std::vector<int>& b) {
  swap_vectors(a, b, "swap_iv");
}
void swap_rv(std::vector<double>& a, std::vector<double>& b) {
  swap_vectors(a, b, "swap_rv");
}
void swap_cv(std::vector<std::complex<double>>& a, std::vector<std::complex<double>>& b) {
  swap_vectors(a, b, "swap_cv");
}

void swap_im(ksx::Matrix<int>& a, ksx::Matrix<int>& b) {
  swap_matrices(a, b, "swap_im");
}
void swap_rm(ksx::Matrix<double>& a, ksx::Matrix<double>& b) {
  swap_matrices(a, b, "swap_rm");
}
void swap_cm(ksx::Matrix<std::complex<double>>& a, ksx::Matrix<std::complex<double>>& b) {
  swap_matrices(a, b, "swap_cm");
}

void masked_swap_r(double& a, double& b, bool mask) {
  if (mask) std::swap(a, b);
}

void masked_swap_rv(std::vector<double>& a, std::vector<double>& b, const std::vector<bool>& mask) {
  if (a.size() != b.size() || a.size() != mask.size()) {
    return;
  }
  for (std::size_t i = 0; i < a.size(); ++i)
    if (mask[i]) std::swap(a[i], b[i]);
}

void masked_swap_rm(ksx::Matrix<double>& a, ksx::Matrix<double>& b, const ksx::Matrix<char>& mask) {
  if (!same_shape(a, b) || a.extent(1) != mask.extent(1) || a.extent(2) != mask.extent(2)) {
    return;
  }
  auto pa = a.begin();
  auto pb = b.begin();
  for (auto pm = mask.begin(); pm != mask.end(); ++pm, ++pa, ++pb)
    if (*pm) std::swap(*pa, *pb);
}

}  // namespace KSX_Math_General
