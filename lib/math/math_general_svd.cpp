// KSX_Math_General: singular value decomposition (Householder bidiagonalisation and implicit-shift
// QR sweeps), numerical rank, hypotenuse and outer products, and the linear-dependence tests
// built on the rank.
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

// Passes allowed for one singular value.
constexpr int max_passes = 500;
// Singular values above this count towards the rank in the linear-dependence tests.
constexpr double dependence_tol = 1.0e-6;

// Smallest positive normal number of the working precision.
template <class T>
constexpr T tiny = std::numeric_limits<T>::min();

template <class T>
T pythag_t(T a, T b) {
  const T p = std::fabs(a);
  const T q = std::fabs(b);
  if (p > q) {
    const T r = q / p;
    return p * std::sqrt(T(1) + r * r);
  }
  if (q < tiny<T>) return T(0);
  const T r = p / q;
  return q * std::sqrt(T(1) + r * r);
}

// |x| with the sign of y, a negative zero counting as positive.
template <class T>
T sign_t(T x, T y) {
  return y >= T(0) ? std::fabs(x) : -std::fabs(x);
}

// Plane rotation of two columns of n elements: x <- c x + s y, y <- c y - s x.
template <class T>
void rotate(T* x, T* y, int n, T c, T s) {
  for (int k = 0; k < n; ++k) {
    const T t = x[k];
    const T z = y[k];
    x[k] = t * c + z * s;
    y[k] = z * c - t * s;
  }
}

// The work of one decomposition: the matrix (U on return), V, the diagonal w and the
// superdiagonal e of the bidiagonal form (1-based, as the steps index them) and two scratch rows.
template <class T>
struct svd_work {
  col_view<T> a;
  col_view<T> v;
  int m;
  int n;
  std::vector<T> wb, eb, tn, tm;
  T& w(int i) { return wb[static_cast<std::size_t>(i)]; }
  T& e(int i) { return eb[static_cast<std::size_t>(i)]; }
};

// Column step i of the bidiagonal reduction: the Householder reflection that clears A(i+1:m, i).
// g and scale come in as 0 and leave as the step sets them.
template <class T>
void householder_column(svd_work<T>& wk, int i, T& g, T& scale) {
  auto& a = wk.a;
  const int m = wk.m;
  const int n = wk.n;
  const int l = i + 1;
  for (int k = i; k <= m; ++k) scale += std::fabs(a(k, i));
  if (std::fabs(scale) > tiny<T>) {
    T s = 0;
    for (int k = i; k <= m; ++k) {
      a(k, i) /= scale;
      s += a(k, i) * a(k, i);
    }
    const T f = a(i, i);
    g = -sign_t(std::sqrt(s), f);
    const T h = f * g - s;
    a(i, i) = f - g;
    const T* ci = a.column(i);
    for (int j = l; j <= n; ++j) {
      T* cj = a.column(j);
      T sum = 0;
      for (int k = i - 1; k < m; ++k) sum += ci[k] * cj[k];
      const T t = sum / h;
      for (int k = i - 1; k < m; ++k) cj[k] += ci[k] * t;
    }
    for (int k = i; k <= m; ++k) a(k, i) *= scale;
  }
}

// Row step i of the bidiagonal reduction: the Householder reflection that clears A(i, i+2:n).
template <class T>
void householder_row(svd_work<T>& wk, int i, T& g, T& scale) {
  auto& a = wk.a;
  const int m = wk.m;
  const int n = wk.n;
  const int l = i + 1;
  for (int k = l; k <= n; ++k) scale += std::fabs(a(i, k));
  if (std::fabs(scale) > tiny<T>) {
    T s = 0;
    for (int k = l; k <= n; ++k) {
      a(i, k) /= scale;
      s += a(i, k) * a(i, k);
    }
    const T f = a(i, l);
    g = -sign_t(std::sqrt(s), f);
    const T h = f * g - s;
    a(i, l) = f - g;
    for (int k = l; k <= n; ++k) wk.e(k) = a(i, k) / h;
    // Row-times-matrix product, accumulated column by column.
    for (int j = l; j <= m; ++j) wk.tm[j] = 0;
    for (int k = l; k <= n; ++k) {
      const T aik = a(i, k);
      const T* ck = a.column(k);
      for (int j = l; j <= m; ++j) wk.tm[j] += ck[j - 1] * aik;
    }
    for (int k = l; k <= n; ++k) {
      const T ek = wk.e(k);
      T* ck = a.column(k);
      for (int j = l; j <= m; ++j) ck[j - 1] += wk.tm[j] * ek;
    }
    for (int k = l; k <= n; ++k) a(i, k) *= scale;
  }
}

// Householder reduction to upper bidiagonal form: w the diagonal, e the superdiagonal.
template <class T>
void reduce_to_bidiagonal(svd_work<T>& wk) {
  T g = 0, scale = 0;
  for (int i = 1; i <= wk.n; ++i) {
    wk.e(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= wk.m) householder_column(wk, i, g, scale);
    wk.w(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= wk.m && i != wk.n) householder_row(wk, i, g, scale);
  }
}

// The bound B of the bidiagonal form: the largest |w(i)| + |e(i)|.
template <class T>
T bidiagonal_bound(svd_work<T>& wk) {
  T bound = 0;
  for (int i = 1; i <= wk.n; ++i) bound = std::max(bound, std::fabs(wk.w(i)) + std::fabs(wk.e(i)));
  return bound;
}

// Accumulation of the right-hand transformations into V.
template <class T>
void accumulate_right(svd_work<T>& wk) {
  auto& a = wk.a;
  auto& v = wk.v;
  const int n = wk.n;
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      const int l = i + 1;
      const T gg = wk.e(l);
      if (std::fabs(gg) > tiny<T>) {
        for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / gg;
        for (int j = l; j <= n; ++j) wk.tn[j] = a(i, j);
        const T* vi = v.column(i);
        for (int k = l; k <= n; ++k) {
          T* vk = v.column(k);
          T t = 0;
          for (int j = l; j <= n; ++j) t += wk.tn[j] * vk[j - 1];
          for (int j = l; j <= n; ++j) vk[j - 1] += vi[j - 1] * t;
        }
      }
      for (int j = l; j <= n; ++j) {
        v(i, j) = 0;
        v(j, i) = 0;
      }
    }
    v(i, i) = 1;
  }
}

// Accumulation of the left-hand transformations into A, which then holds U.
template <class T>
void accumulate_left(svd_work<T>& wk) {
  auto& a = wk.a;
  const int m = wk.m;
  const int n = wk.n;
  for (int i = std::min(m, n); i >= 1; --i) {
    const int l = i + 1;
    T gg = wk.w(i);
    for (int j = l; j <= n; ++j) a(i, j) = 0;
    if (std::fabs(gg) > tiny<T>) {
      gg = T(1) / gg;
      const T* ci = a.column(i);
      for (int j = l; j <= n; ++j) {
        T* cj = a.column(j);
        T sum = 0;
        for (int k = l - 1; k < m; ++k) sum += ci[k] * cj[k];
        const T t = (sum / a(i, i)) * gg;
        for (int k = i - 1; k < m; ++k) cj[k] += ci[k] * t;
      }
      for (int k = i; k <= m; ++k) a(k, i) *= gg;
    } else {
      for (int k = i; k <= m; ++k) a(k, i) = 0;
    }
    a(i, i) += 1;
  }
}

// Negligible: |x| within one rounding unit of B (|x| <= eps B), where |x| + B == B asks for
// less than half a spacing of B. The sweeps cannot bring an off-diagonal element below the
// rounding of the singular values beside it: with two equal singular values it can stay at
// half a spacing (a tie, rounded up when B is odd) or at one spacing for ever, and such
// well-conditioned matrices failed to converge: their rank came out 0 and their vectors
// dependent (a plainly wrong result).
template <class T>
bool negligible(T x, T bound) {
  return std::fabs(x) <= std::numeric_limits<T>::epsilon() * bound;
}

// Split search for singular value k: the l where e(l) or w(l-1) is negligible. Returns true
// when the search stopped on w(l-1), so that e(l) must still be cancelled.
template <class T>
bool find_split(svd_work<T>& wk, int k, T bound, int& l, int& nm) {
  for (l = k; l >= 1; --l) {
    nm = l - 1;
    // e(1) = 0 ends the search at l = 1 for finite input; l = 1 also ends it otherwise.
    if (l == 1 || negligible(wk.e(l), bound)) return false;
    if (negligible(wk.w(nm), bound)) return true;
  }
  return true;
}

// Cancellation of e(l) when w(l-1) is negligible, by rotations of columns nm and l..k of U.
template <class T>
void cancel_superdiagonal(svd_work<T>& wk, int l, int k, int nm, T bound) {
  T c = 0, s = 1;
  for (int i = l; i <= k; ++i) {
    const T f = s * wk.e(i);
    wk.e(i) = c * wk.e(i);
    if (negligible(f, bound)) break;
    const T gi = wk.w(i);
    T h = pythag_t(f, gi);
    wk.w(i) = h;
    h = T(1) / h;
    c = gi * h;
    s = -f * h;
    rotate(wk.a.column(nm), wk.a.column(i), wk.m, c, s);
  }
}

// One implicit-shift QR sweep over rows l..k, the shift taken from the trailing 2 x 2 block;
// z is w(k).
template <class T>
void qr_sweep(svd_work<T>& wk, int l, int k, T z) {
  T x = wk.w(l);
  const int nm = k - 1;
  T y = wk.w(nm);
  T gs = wk.e(nm);
  T h = wk.e(k);
  T f = ((y - z) * (y + z) + (gs - h) * (gs + h)) / (T(2) * h * y);
  gs = pythag_t(f, T(1));
  f = ((x - z) * (x + z) + h * ((y / (f + sign_t(gs, f))) - h)) / x;
  T c = 1, s = 1;
  for (int j = l; j <= nm; ++j) {
    const int i = j + 1;
    gs = wk.e(i);
    y = wk.w(i);
    h = s * gs;
    gs = c * gs;
    z = pythag_t(f, h);
    wk.e(j) = z;
    c = f / z;
    s = h / z;
    f = x * c + gs * s;
    gs = gs * c - x * s;
    h = y * s;
    y *= c;
    rotate(wk.v.column(j), wk.v.column(i), wk.n, c, s);
    z = pythag_t(f, h);
    wk.w(j) = z;
    if (std::fabs(z) > tiny<T>) {
      z = T(1) / z;
      c = f * z;
      s = h * z;
    }
    f = c * gs + s * y;
    x = c * y - s * gs;
    rotate(wk.a.column(j), wk.a.column(i), wk.m, c, s);
  }
  wk.e(l) = 0;
  wk.e(k) = f;
  wk.w(k) = x;
}

// Diagonalisation of the bidiagonal form, singular value by singular value from the last.
// Returns false when one does not converge within the allowed passes.
template <class T>
bool diagonalise(svd_work<T>& wk, T bound) {
  for (int k = wk.n; k >= 1; --k) {
    for (int pass = 1; pass <= max_passes; ++pass) {
      int l = k;
      int nm = 0;
      if (find_split(wk, k, bound, l, nm)) cancel_superdiagonal(wk, l, k, nm, bound);
      const T z = wk.w(k);
      if (l == k) {
        // Converged: made non-negative, with its column of V.
        if (z < 0) {
          wk.w(k) = -z;
          T* vk = wk.v.column(k);
          for (int j = 0; j < wk.n; ++j) vk[j] = -vk[j];
        }
        break;
      }
      if (pass == max_passes) return false;
      qr_sweep(wk, l, k, z);
    }
  }
  return true;
}

// The decomposition of the m x n matrix a into U (in a), w (n) and V (n x n). Returns false
// when a singular value does not converge within the allowed passes.
template <class T>
bool svd_kernel(col_view<T> a, int m, int n, T* w_out, col_view<T> v) {
  svd_work<T> wk{a,
                 v,
                 m,
                 n,
                 std::vector<T>(static_cast<std::size_t>(n) + 1),
                 std::vector<T>(static_cast<std::size_t>(n) + 1),
                 std::vector<T>(static_cast<std::size_t>(n) + 1),
                 std::vector<T>(static_cast<std::size_t>(m) + 1)};
  reduce_to_bidiagonal(wk);
  const T bound = bidiagonal_bound(wk);
  accumulate_right(wk);
  accumulate_left(wk);
  const bool converged = diagonalise(wk, bound);
  std::copy(wk.wb.begin() + 1, wk.wb.end(), w_out);
  return converged;
}

template <class T>
void svd_checked(ksx::Matrix<T>& A, std::vector<T>& w, ksx::Matrix<T>& V, const char* name) {
  init_err_mathgen();
  const int m = A.extent(1);
  const int n = A.extent(2);
  if (V.extent(1) != n || V.extent(2) != n || w.size() != static_cast<std::size_t>(n)) {
    set_error(std::string(" => Physical dimensions of arguments in ") + name +
              " are not compatible ");
    return;
  }
  if (!svd_kernel(view(A), m, n, w.data(), view(V)))
    set_error(std::string(" => ") + name + ": convergence not reached ! ");
}

template <class T>
void rank_t(const ksx::Matrix<T>& A, T tol, int& r,
            void (*decompose)(ksx::Matrix<T>&, std::vector<T>&, ksx::Matrix<T>&)) {
  const int m = A.extent(1);
  const int n = A.extent(2);
  ksx::Matrix<T> work(m, n);
  const auto src = view(A);
  auto dst = view(work);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) dst(i, j) = src(i, j);
  std::vector<T> w(static_cast<std::size_t>(n));
  ksx::Matrix<T> V(n, n);
  decompose(work, w, V);
  r = 0;
  if (MathGen_Error) return;
  for (T x : w)
    if (x > tol) ++r;
}

template <class T>
ksx::Matrix<T> outer_t(const std::vector<T>& a, const std::vector<T>& b) {
  const int p = static_cast<int>(a.size());
  const int q = static_cast<int>(b.size());
  ksx::Matrix<T> r(p, q);
  auto o = view(r);
  for (int j = 1; j <= q; ++j)
    for (int i = 1; i <= p; ++i) o(i, j) = a[i - 1] * b[j - 1];
  return r;
}

// Counts the rank of the work matrix with the dependence threshold (0 on a failure of the
// decomposition, whose message stays in the module error state).
int dependence_rank(ksx::Matrix<double>& work) {
  int r = 0;
  rank_dp(work, dependence_tol, r);
  return r;
}

// Checks shared by the three tests; false (error state set) when the arguments do not fit.
// rows tells whether a is compared with the rows of b.
bool dependence_layout(std::size_t size_a, int na, int rows_b, int cols_b, int nb, int mb,
                       const char* name, bool& rows) {
  if (na < 0 || nb < 0 || mb < 0 || nb > rows_b || mb > cols_b ||
      static_cast<std::size_t>(na) > size_a) {
    set_error(std::string(" ") + name + ": Error in dimension of input matrix or vector");
    return false;
  }
  if (na == mb) {
    rows = true;
  } else if (na == nb) {
    rows = false;
  } else {
    set_error(std::string(" ") + name + ": input dimension of vector incompatible with matrix");
    return false;
  }
  return true;
}

template <class T>
void real_dependence(const std::vector<T>& a, int na, const ksx::Matrix<T>& b, int nb, int mb,
                     bool& flag, const char* name) {
  init_err_mathgen();
  flag = true;
  bool rows = true;
  if (!dependence_layout(a.size(), na, b.extent(1), b.extent(2), nb, mb, name, rows)) return;
  // More vectors than their length are always dependent.
  if (rows ? nb + 1 > mb : mb + 1 > nb) return;
  const auto src = view(b);
  ksx::Matrix<double> work(rows ? nb + 1 : nb, rows ? mb : mb + 1);
  auto wv = view(work);
  for (int j = 1; j <= mb; ++j)
    for (int i = 1; i <= nb; ++i) wv(i, j) = static_cast<double>(src(i, j));
  if (rows)
    for (int j = 1; j <= mb; ++j) wv(nb + 1, j) = static_cast<double>(a[j - 1]);
  else
    for (int i = 1; i <= nb; ++i) wv(i, mb + 1) = static_cast<double>(a[i - 1]);
  const int vectors = rows ? nb + 1 : mb + 1;
  if (dependence_rank(work) == vectors) flag = false;
}

}  // namespace

void SVDcmp_sp(ksx::Matrix<float>& A, std::vector<float>& w, ksx::Matrix<float>& V) {
  svd_checked(A, w, V, "SVDcmp_sp");
}

void SVDcmp_dp(ksx::Matrix<double>& A, std::vector<double>& w, ksx::Matrix<double>& V) {
  svd_checked(A, w, V, "SVDcmp_dp");
}

float pythag_sp(float a, float b) { return pythag_t(a, b); }
double pythag_dp(double a, double b) { return pythag_t(a, b); }

ksx::Matrix<float> outerprod_sp(const std::vector<float>& a, const std::vector<float>& b) {
  return outer_t(a, b);
}
ksx::Matrix<double> outerprod_dp(const std::vector<double>& a, const std::vector<double>& b) {
  return outer_t(a, b);
}

void rank_sp(const ksx::Matrix<float>& A, float tol, int& r) { rank_t(A, tol, r, &SVDcmp_sp); }
void rank_dp(const ksx::Matrix<double>& A, double tol, int& r) { rank_t(A, tol, r, &SVDcmp_dp); }

void Linear_DependentI(const std::vector<int>& a, int na, const ksx::Matrix<int>& b, int nb,
                       int mb, bool& flag) {
  real_dependence(a, na, b, nb, mb, flag, "Linear_DependentI");
}

void Linear_DependentR(const std::vector<double>& a, int na, const ksx::Matrix<double>& b,
                       int nb, int mb, bool& flag) {
  real_dependence(a, na, b, nb, mb, flag, "Linear_DependentR");
}

void Linear_DependentC(const std::vector<std::complex<double>>& a, int na,
                       const ksx::Matrix<std::complex<double>>& b, int nb, int mb, bool& flag) {
  init_err_mathgen();
  flag = true;
  bool rows = true;
  if (!dependence_layout(a.size(), na, b.extent(1), b.extent(2), nb, mb, "Linear_DependentC",
                         rows))
    return;
  if (rows ? nb + 1 > mb : mb + 1 > nb) return;
  // Each complex vector x + iy becomes the real vectors (x, y) and (-y, x).
  const auto src = view(b);
  ksx::Matrix<double> work(rows ? 2 * nb + 2 : 2 * nb, rows ? 2 * mb : 2 * mb + 2);
  auto wv = view(work);
  for (int j = 1; j <= mb; ++j)
    for (int i = 1; i <= nb; ++i) {
      const double u = src(i, j).real();
      const double v = src(i, j).imag();
      wv(i, j) = u;
      wv(nb + i, mb + j) = u;
      if (rows) {
        wv(i, mb + j) = v;
        wv(nb + i, j) = -v;
      } else {
        wv(nb + i, j) = v;
        wv(i, mb + j) = -v;
      }
    }
  if (rows) {
    for (int j = 1; j <= mb; ++j) {
      const double x = a[j - 1].real();
      const double y = a[j - 1].imag();
      wv(2 * nb + 1, j) = x;
      wv(2 * nb + 1, mb + j) = y;
      wv(2 * nb + 2, j) = -y;
      wv(2 * nb + 2, mb + j) = x;
    }
  } else {
    for (int i = 1; i <= nb; ++i) {
      const double x = a[i - 1].real();
      const double y = a[i - 1].imag();
      wv(i, 2 * mb + 1) = x;
      wv(nb + i, 2 * mb + 1) = y;
      wv(i, 2 * mb + 2) = -y;
      wv(nb + i, 2 * mb + 2) = x;
    }
  }
  const int vectors = rows ? 2 * nb + 2 : 2 * mb + 2;
  if (dependence_rank(work) == vectors) flag = false;
}

}  // namespace KSX_Math_General
