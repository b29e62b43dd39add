// KSX_Math_General: module state, angle functions in degrees, Bessel functions, integer
// arithmetic, tolerance tests, norms and products in a metric, searches and the reduction of
// fractional coordinates into the cell.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <type_traits>

#include "math/ksx_math_general.h"
#include "math/math_general_detail.h"

namespace KSX_Math_General {

using namespace detail;

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;
// Result of a norm or scalar product whose arguments do not match: the smallest positive
// normal single-precision real, as callers have always received.
constexpr double kShapeMismatch = 1.1754944e-38;
constexpr int kIntMax = std::numeric_limits<int>::max();

// Trial division by the primes already found, stopping once p[k] squared exceeds c: 29 is tested
// against 2, 3 and 5 only, since 7 * 7 = 49 > 29. The table therefore comes out in ascending
// order, which the searches in the co-prime routines rely on.
constexpr std::array<int, 1000> make_prime_table() {
  std::array<int, 1000> p{};
  int count = 0;
  for (int c = 2; count < 1000; ++c) {
    bool prime = true;
    for (int k = 0; k < count && p[k] * p[k] <= c; ++k) {
      if (c % p[k] == 0) {
        prime = false;
        break;
      }
    }
    if (prime) p[count++] = c;
  }
  return p;
}

// Element (i, j) counted from the first row and column, whatever the lower bounds.
template <class T>
const T& at(const ksx::Matrix<T>& m, int i, int j) {
  // Callers count from 1, so the lower bound is added and 1 taken off: with a lower bound of 0,
  // row 1 is read as m(0, ...).
  return m(m.lbound(1) + i - 1, m.lbound(2) + j - 1);
}

// ---- Integer helpers ----

long long max_abs(const int* v, std::size_t size) {
  // The magnitude is taken in a wider type because the magnitude of the smallest int does not fit
  // in an int. An empty vector gives 0, the same as a vector of zeros.
  long long m = 0;
  for (std::size_t i = 0; i < size; ++i) m = std::max(m, std::llabs(static_cast<long long>(v[i])));
  return m;
}

// Zero is divisible by every p, so zero entries never block a common factor; an empty or all-zero
// vector gives true. Callers that divide in a loop must exclude that case first.
bool all_divisible(const int* v, std::size_t size, int p) {
  for (std::size_t i = 0; i < size; ++i)
    if (v[i] % p != 0) return false;
  return true;
}

// Looks for one prime of the table that divides all entries. imax, when given, replaces the
// largest magnitude as the bound on the primes tried. An entry magnitude of at most 1 settles the
// answer before the table is used: ones give true, an all-zero or empty vector gives false.
bool co_prime_impl(const int* v, std::size_t size, std::optional<int> imax) {
  const long long m = max_abs(v, size);
  const long long b = imax ? static_cast<long long>(*imax) : m;
  if (m == 1) return true;
  if (m == 0) return false;
  int k = 1000;
  if (b <= Prime_Table[999]) {
    // k becomes the number of primes to try, up to and including the first one not below b. For b
    // = 10 the scan stops at 11, index 4, and five primes are tried. The test against the last
    // entry guarantees that the scan ends inside the table.
    k = 0;
    while (Prime_Table[k] < b) ++k;
    ++k;
  }
  for (int i = 0; i < k; ++i)
    if (all_divisible(v, size, Prime_Table[i])) return false;
  return true;
}

// cov holds a copy of v on entry.
void co_prime_vector_impl(int* cov, std::size_t size, int* f) {
  // The factor is set before the early returns, so a caller that passes f reads 1 whenever the
  // vector is left as it was.
  if (f) *f = 1;
  const long long m = max_abs(cov, size);
  // This also keeps an all-zero vector out of the division loop below, which would never end
  // because zero stays divisible by p.
  if (m <= 1) return;
  if (m >= Prime_Table[999]) return;  // no prime of the table is larger: left as it is
  int k = 0;
  while (Prime_Table[k] <= m) ++k;
  ++k;
  int factor = 1;
  for (int i = 0; i < k; ++i) {
    const int p = Prime_Table[i];
    // The same prime is divided out until some entry resists, so powers are removed too. (12, 18,
    // 24) becomes (6, 9, 12) with p = 2, then (2, 3, 4) with p = 3, and factor ends at 6. Signs
    // are kept, as only positive primes divide.
    while (all_divisible(cov, size, p)) {
      for (std::size_t j = 0; j < size; ++j) cov[j] /= p;
      factor *= p;
    }
  }
  if (f) *f = factor;
}

// ---- Tolerance tests ----

bool zbelong_all(const double* v, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (!zbelongn(v[i])) return false;
  return true;
}

// Integers must match exactly, while real values may differ by up to MathGen_Eps in each element.
// With n <= 0 nothing is compared and the result is true. The caller must have checked that both
// arrays hold n elements.
template <class T>
bool equal_elements(const T* a, const T* b, int n) {
  for (int i = 0; i < n; ++i) {
    if constexpr (std::is_integral_v<T>) {
      if (a[i] != b[i]) return false;
    } else {
      if (std::abs(a[i] - b[i]) > MathGen_Eps) return false;
    }
  }
  return true;
}

template <class T>
double magnitude(const T& v) {
  // Integers are widened to double before the absolute value, so the smallest int cannot overflow;
  // a complex value gives its modulus.
  return std::abs(static_cast<std::conditional_t<std::is_integral_v<T>, double, T>>(v));
}

template <class T>
bool above_threshold(const T& v) {
  if constexpr (std::is_integral_v<T>)
    return v != 0;
  else
    return magnitude(v) > MathGen_Eps;
}

// Finds the first significant element of each vector, takes their ratio q and checks a = q * b
// element by element. For a = (2, 4, 6) and b = (1, 2, 3), q is 2 and each difference is 0.
// Integers are divided as doubles, so a ratio such as 1/2 is not truncated.
template <class T>
bool co_linear_impl(const T* a, const T* b, int n) {
  if (n <= 0) return true;
  int ia = 0;
  int ib = 0;
  for (int i = 1; i <= n && ia == 0; ++i)
    if (above_threshold(a[i - 1])) ia = i;
  for (int i = 1; i <= n && ib == 0; ++i)
    if (above_threshold(b[i - 1])) ib = i;
  // Parallel vectors have their first significant element at the same place. This also rejects a
  // negligible vector paired with a significant one, and it ensures that the divisor b[ib - 1]
  // below is not negligible.
  if (ia != ib) return false;
  if (ia == 0) return true;  // both vectors negligible: colinear, no ratio needed
  using R = std::conditional_t<std::is_integral_v<T>, double, T>;
  const R q = static_cast<R>(a[ia - 1]) / static_cast<R>(b[ib - 1]);
  for (int i = 0; i < n; ++i)
    if (std::abs(static_cast<R>(a[i]) - q * static_cast<R>(b[i])) > MathGen_Eps) return false;
  return true;
}

// Row 1 of limits holds the lower bounds and row 2 the upper ones, with one column for each
// coordinate. Both bounds belong to the interval, so x equal to a limit is inside. A shape that
// does not fit gives false, just like a value out of range.
template <class T>
bool in_limits_impl(int n, const ksx::Matrix<T>& limits, const std::vector<T>& x,
                    const char* /*routine*/) {
  if (n <= 0) return true;
  if (limits.extent(1) < 2 || limits.extent(2) < n || x.size() < static_cast<std::size_t>(n)) {
    return false;  // outside the arrays: nothing is compared
  }
  for (int i = 1; i <= n; ++i)
    if (x[i - 1] < at(limits, 1, i) || x[i - 1] > at(limits, 2, i)) return false;
  return true;
}

// ---- Norms and products ----

double euclidean_norm_impl(int n, const double* x) {
  constexpr double rdwarf = 3.834e-20;
  constexpr double rgiant = 1.304e19;
  if (n <= 0) return 0.0;
  // Dividing by n leaves room for the sum: n squares each below agiant squared stay below rgiant
  // squared.
  const double agiant = rgiant / n;
  double s1 = 0.0, s2 = 0.0, s3 = 0.0, x1max = 0.0, x3max = 0.0;
  for (int i = 0; i < n; ++i) {
    const double xabs = std::abs(x[i]);
    if (xabs > rdwarf && xabs < agiant) {
      s2 += xabs * xabs;
    } else if (xabs > rdwarf) {
      if (xabs > x1max) {
        // A new largest element rescales the earlier sum to itself and adds its own 1. For (3e200,
        // 4e200), s1 goes from 1 to 1 + 0.75 * 0.75 = 1.5625, and the norm is 4e200 * 1.25 = 5e200
        // without squaring either element.
        s1 = 1.0 + s1 * (x1max / xabs) * (x1max / xabs);
        x1max = xabs;
      } else {
        s1 += (xabs / x1max) * (xabs / x1max);
      }
    } else if (xabs > x3max) {
      s3 = 1.0 + s3 * (x3max / xabs) * (x3max / xabs);
      x3max = xabs;
    } else if (xabs != 0.0) {
      s3 += (xabs / x3max) * (xabs / x3max);
    }
  }
  // The small range is dropped here, as it cannot affect a result of this size. s2 is divided by
  // x1max twice, because x1max squared could overflow.
  if (s1 != 0.0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0.0) {
    // The larger of s2 and x3max is taken out of the root, so the ratios inside stay moderate.
    if (s2 >= x3max) return std::sqrt(s2 * (1.0 + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
  }
  return x3max * std::sqrt(s3);
}

// x^T (G y) for vectors of n elements and an n x n metric given by element access.
template <class X, class G>
double quadratic_form(const X* x, const X* y, std::size_t n, const G& g) {
  // Each pass forms one element of G y and weights it with x. With G = diag(4, 9, 16) and x = y =
  // (1, 1, 0), G y is (4, 9, 0) and the sum is 13. Integer vectors are converted before
  // multiplying, so products cannot overflow an int.
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double v = 0.0;
    for (std::size_t j = 0; j < n; ++j) v += g(i, j) * static_cast<double>(y[j]);
    sum += static_cast<double>(x[i]) * v;
  }
  return sum;
}

// The metric must be n x n; an element count alone would let a 1 x 9 metric through and have it
// read past its first row.
bool metric_fits(std::size_t n, const ksx::Matrix<double>& g) {
  return g.size() == n * n && static_cast<std::size_t>(g.extent(1)) == n &&
         static_cast<std::size_t>(g.extent(2)) == n;
}

template <class X>
double scalar_matrix(const X* x, const X* y, std::size_t n, const ksx::Matrix<double>& g) {
  // The sum counts from 0 and at() from 1, hence the shift. The caller must have passed
  // metric_fits, since no shape is checked here.
  return quadratic_form(x, y, n, [&g](std::size_t i, std::size_t j) {
    return at(g, static_cast<int>(i) + 1, static_cast<int>(j) + 1);
  });
}

template <class X>
double scalar_array(const X* x, const X* y, const std::array<std::array<double, 3>, 3>& g) {
  return quadratic_form(x, y, 3, [&g](std::size_t i, std::size_t j) { return g[i][j]; });
}

template <class T>
T trace_matrix(const ksx::Matrix<T>& a) {
  T t{};
  // For a matrix that is not square the diagonal ends at the shorter side, so no element outside
  // the storage is read.
  const int k = std::min(a.extent(1), a.extent(2));
  for (int i = 1; i <= k; ++i) t += at(a, i, i);
  return t;
}

// ---- Searches ----

template <class T>
int extreme_loc(const std::vector<T>& arr, bool largest) {
  // The position counts from 1 and the strict comparison below keeps the first of equal extremes:
  // the maximum of (3, 7, 7) is at 2. An empty array also gives 1, so the result may be used as a
  // position only if the array has elements.
  int loc = 1;
  T best;
  if constexpr (std::is_integral_v<T>)
    best = largest ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  else
    best = largest ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
  for (std::size_t i = 0; i < arr.size(); ++i) {
    if (largest ? arr[i] > best : arr[i] < best) {
      best = arr[i];
      loc = static_cast<int>(i) + 1;
    }
  }
  return loc;
}

// For an ascending table, gives the position, counted from 1, of the last element below x, held
// within 1..n at the ends. An n below 1 or a length that is refused gives 0, which is never a
// valid position.
template <class T>
int locate_impl(const std::vector<T>& xx, int n, T x, const char* routine) {
  if (n < 1) return 0;
  if (!length_ok(xx.size(), n, routine)) return 0;
  if (x <= xx[0]) return 1;
  if (x >= xx[n - 1]) return n;
  const bool ascend = xx[0] < xx[n - 1];
  long long jl = 0;
  long long ju = static_cast<long long>(n) + 1;
  // In an ascending table, elements up to jl are below x and those from ju on are not. For (1, 3,
  // 5, 7) and x = 4, jm = 2 moves jl to 2, jm = 3 moves ju to 3, and 2 is returned. x = 5 also
  // gives 2, because an equal element is not below x.
  while (ju - jl > 1) {
    const long long jm = (ju + jl) / 2;
    if (ascend == (xx[jm - 1] < x))
      jl = jm;
    else
      ju = jm;
  }
  return static_cast<int>(jl);
}

double modulo_one(double u) {
  // Truncation rounds towards zero, so the shift by 10 makes coordinates down to -10 positive
  // first: -0.25 becomes 9.75 and then 0.75. The result lies in [0, 1) for such input, and 1.0
  // goes to 0.
  const double w = u + 10.0;
  return w - std::trunc(w);
}

}  // namespace

// Computed at compile time, so it is ready before code that runs during static initialisation. The
// assertion below ties down both ends of the table, on which the bounds in the co-prime routines
// depend.
constexpr std::array<int, 1000> Prime_Table = make_prime_table();
static_assert(Prime_Table[0] == 2 && Prime_Table[999] == 7919);

// ---- Module state ----

void init_err_mathgen() {
  // Flag and text are reset together, so an old message does not outlive its flag.
  MathGen_Error = false;
  MathGen_Error_Text.clear();
}

// The tolerance is shared state: a change affects the later real and complex comparisons,
// negligible tests and integer tests throughout the module, until it is set again. Comparisons of
// integer elements do not use it.
void set_epsg(double eps) { MathGen_Eps = eps; }

void set_epsg_default() { MathGen_Eps = 1.0e-5; }

// ---- Angle functions ----

double acosd_dp(double x) {
  // A cosine computed from rounded products can slip just past 1, where acos gives a value that is
  // not a number. Such input is taken as the nearest end: 1.0000001 gives 0 degrees.
  if (x > 1.0) return 0.0;
  if (x < -1.0) return 180.0;
  return std::acos(x) * kRadToDeg;
}
// The single-precision forms of the angle functions compute in double and round once at the end.
float acosd_sp(float x) { return static_cast<float>(acosd_dp(x)); }

double asind_dp(double x) {
  if (x > 1.0) return 90.0;
  if (x < -1.0) return -90.0;
  return std::asin(x) * kRadToDeg;
}
float asind_sp(float x) { return static_cast<float>(asind_dp(x)); }

double atand_dp(double x) { return std::atan(x) * kRadToDeg; }
float atand_sp(float x) { return static_cast<float>(atand_dp(x)); }

double atan2d_dp(double y, double x) { return std::atan2(y, x) * kRadToDeg; }
float atan2d_sp(float y, float x) { return static_cast<float>(atan2d_dp(y, x)); }

// The angle is converted with a rounded constant, so cosd_dp(90) is about 6e-17 and not exactly 0;
// compare such results with a tolerance.
double cosd_dp(double angle) { return std::cos(angle * kDegToRad); }
float cosd_sp(float angle) { return static_cast<float>(cosd_dp(angle)); }

double sind_dp(double angle) { return std::sin(angle * kDegToRad); }
float sind_sp(float angle) { return static_cast<float>(sind_dp(angle)); }

double tand_dp(double angle) { return std::tan(angle * kDegToRad); }
float tand_sp(float angle) { return static_cast<float>(tand_dp(angle)); }

namespace {

// Polar angle with the fixed small-argument threshold tiny.
double polar_angle(double y, double x, double tiny, bool degrees) {
  // The ratio passed to atan is the smaller magnitude over the larger, so it never exceeds 1. The
  // angle is built for the first quadrant, reflected for x < 0 and negated for y < 0: y = x = -1
  // gives 45, then 135, then -135 degrees.
  constexpr double half_pi = std::numbers::pi / 2.0;
  const double ax = std::abs(x);
  const double ay = std::abs(y);
  // Without this test a point at the origin would reach the next branch and be given a right
  // angle.
  if (ax < tiny && ay < tiny) return 0.0;
  double a;
  if (ax < tiny) {
    a = half_pi;
  } else {
    const double f = ax > ay ? std::atan(ay / ax) : half_pi - std::atan(ax / ay);
    a = x < 0.0 ? std::numbers::pi - f : f;
  }
  if (y < 0.0) a = -a;
  return degrees ? a * kRadToDeg : a;
}

}  // namespace

// Only the presence of deg selects degrees; its text is not read. Without it the angle is in
// radians.
void rtan_dp(double y, double x, double& angle, std::optional<std::string> deg) {
  angle = polar_angle(y, x, 1.0e-5, deg.has_value());
}

void rtan_sp(float y, float x, float& angle, std::optional<std::string> deg) {
  // The threshold is the single-precision 1e-5, so that the same inputs take the same branch.
  angle = static_cast<float>(polar_angle(y, x, static_cast<double>(1.0e-5f), deg.has_value()));
}

// ---- Bessel functions ----

double bessj0(double x) {
  // The function is even, so only the magnitude is used. Below 8 a ratio of polynomials in x
  // squared is taken; from 8 on, a damped cosine and sine whose corrections are polynomials in
  // (8/a) squared.
  const double a = std::abs(x);
  if (a < 1.0e-5) return 1.0;
  if (a < 8.0) {
    const double y = x * x;
    const double p = 57568490574.0 +
                     y * (-13362590354.0 +
                          y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * -184.9052456))));
    const double q = 57568490411.0 +
                     y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y))));
    return p / q;
  }
  const double z = 8.0 / a;
  const double y = z * z;
  const double t = a - 0.7853982;
  const double p =
      1.0 + y * (-0.1098628627e-2 + y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
  const double q = -0.1562499995e-1 +
                   y * (0.1430488765e-3 + y * (-0.6911147651e-5 + y * (0.7621095161e-6 + y * -0.934945152e-7)));
  return std::sqrt(0.63661975 / a) * (std::cos(t) * p - z * std::sin(t) * q);
}

double bessj1(double x) {
  const double a = std::abs(x);
  if (a < 1.0e-5) return 0.0;
  if (a < 8.0) {
    const double y = x * x;
    const double r = 72362614232.0 +
                     y * (-7895059235.0 +
                          y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * -30.16036606))));
    const double s = 144725228442.0 +
                     y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y))));
    // The function is odd: here the factor x carries the sign, while the branch for large
    // arguments works on the magnitude and restores the sign at its end. Near zero r / s is 0.5,
    // which gives the expected x / 2.
    return x * r / s;
  }
  const double z = 8.0 / a;
  const double y = z * z;
  const double t = a - 2.3561945;
  const double p =
      1.0 + y * (0.183105e-2 + y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * -0.240337019e-6)));
  const double q = 0.04687499995 +
                   y * (-0.2002690873e-3 + y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
  const double ans = std::sqrt(0.63661975 / a) * (std::cos(t) * p - z * std::sin(t) * q);
  return x < 0.0 ? -ans : ans;
}

namespace {

// Orders 0 and 1 come straight from their own routines, and higher ones from the recurrence J(j+1)
// = (2j/a) J(j) - J(j-1). The caller passes n >= 0.
double bessj_order(long long n, double x) {
  if (n == 0) return bessj0(x);
  if (n == 1) return bessj1(x);
  // Must come before tox, which divides by the magnitude of x.
  if (x == 0.0) return 0.0;
  const double a = std::abs(x);
  const double tox = 2.0 / a;
  double ans;
  // Upward recurrence is stable only while the order stays below the argument. Otherwise rounding
  // errors would grow with each step, so the other branch runs the recurrence downward from a
  // higher order.
  if (a > static_cast<double>(n)) {
    double bjm = bessj0(a);
    double bj = bessj1(a);
    for (long long j = 1; j <= n - 1; ++j) {
      const double bjp = static_cast<double>(j) * tox * bj - bjm;
      bjm = bj;
      bj = bjp;
    }
    ans = bj;
  } else {
    // The start order m is even and lies far enough above n for the arbitrary start values to fade
    // out. For n = 2, the root of 80 truncates to 8 and m = 2 * (10 / 2) = 10. An even m is needed
    // for jsum to pick out the even orders.
    const long long m =
        2 * ((n + static_cast<long long>(std::sqrt(40.0 * static_cast<double>(n)))) / 2);
    bool jsum = false;
    double bjp = 0.0, bj = 1.0, sum = 0.0;
    ans = 0.0;
    for (long long j = m; j >= 1; --j) {
      const double bjm = static_cast<double>(j) * tox * bj - bjp;
      bjp = bj;
      bj = bjm;
      // The unnormalised values grow quickly on the way down. bj, bjp, ans and sum share one scale
      // and must be reduced together, or the final ratio would be wrong.
      if (std::abs(bj) > 1.0e10) {
        bj *= 1.0e-10;
        bjp *= 1.0e-10;
        ans *= 1.0e-10;
        sum *= 1.0e-10;
      }
      if (jsum) sum += bj;
      jsum = !jsum;
      // After the step for j, bj belongs to order j - 1 and bjp to order j, so the wanted value is
      // in bjp.
      if (j == n) ans = bjp;
    }
    // The identity J0 + 2 (J2 + J4 + ...) = 1 fixes the scale. sum already contains J0, held in bj
    // after the last step, so one J0 is taken off after doubling.
    sum = 2.0 * sum - bj;
    ans /= sum;
  }
  return (x < 0.0 && n % 2 == 1) ? -ans : ans;
}

}  // namespace

double bessj(int n, double x) {
  if (n >= 0) return bessj_order(n, x);
  // J(-n)(x) = (-1)^n J(n)(x)
  const long long m = -static_cast<long long>(n);
  // The order was widened before its sign changed, so even the smallest int is negated without
  // overflow.
  const double r = bessj_order(m, x);
  return m % 2 == 1 ? -r : r;
}

// ---- Integer arithmetic ----

int factorial(int n) {
  const long long m = std::llabs(static_cast<long long>(n));
  // 12! = 479001600 is the last factorial that fits in a 32-bit int. The sign of n is ignored, so
  // -4 gives 24, and 0 gives 1.
  if (m > 12) {
    set_error(" Factorial too large for an integer in factorial (|n| > 12)");
    return kIntMax;
  }
  int f = 1;
  for (int i = 2; i <= m; ++i) f *= i;
  return f;
}

int pgcd(int a, int b) {
  // Euclid on the magnitudes; a zero argument gives the other one, so nothing divides by zero.
  long long u = std::max(std::llabs(static_cast<long long>(a)), std::llabs(static_cast<long long>(b)));
  long long v = std::min(std::llabs(static_cast<long long>(a)), std::llabs(static_cast<long long>(b)));
  // For 18 and -12 the pairs run (18, 12), (12, 6), (6, 0) and the result is 6. Two zeros skip the
  // loop and give 0.
  if (v != 0) {
    long long r;
    do {
      r = u % v;
      u = v;
      v = r;
    } while (r != 0);
  }
  // Reached only when the smallest int is paired with itself or with zero, as its magnitude is one
  // more than the largest int.
  if (u > kIntMax) {
    set_error(" Result too large for an integer in pgcd");
    return kIntMax;
  }
  return static_cast<int>(u);
}

int ppcm(int a, int b) {
  // Worked on the magnitudes in a wide integer, so that negative arguments give the positive
  // least common multiple and a large result is reported rather than wrapped into a wrong one.
  long long u = std::max(std::llabs(static_cast<long long>(a)), std::llabs(static_cast<long long>(b)));
  long long v = std::min(std::llabs(static_cast<long long>(a)), std::llabs(static_cast<long long>(b)));
  long long result;
  // If the smaller magnitude is 0 or 1, the other one is the result, so ppcm(0, 5) gives 5. It
  // also keeps zero out of the loop below, where it would stay divisible by i forever.
  if (v <= 1) {
    result = u;
  } else {
    result = 1;
    const long long last = static_cast<long long>(std::sqrt(static_cast<double>(u))) + 1;
    for (long long i = 2; i <= last; ++i) {
      // Each factor enters the result once for every round in which it divides at least one
      // number. For 12 and 18 the result grows 2, 4, 12, 36 as both are reduced to 1.
      while (u % i == 0 || v % i == 0) {
        result *= i;
        if (u % i == 0) u /= i;
        if (v % i == 0) v /= i;
      }
    }
    // What remains is 1 or a prime above the trial range. Equal remainders count once: 7 and 14
    // leave 7 and 7 with result 2, which gives 14.
    if (u > 1) result *= u;
    if (v > 1 && v != u) result *= v;
  }
  if (result > kIntMax) {
    set_error(" Result too large for an integer in ppcm");
    return kIntMax;
  }
  return static_cast<int>(result);
}

bool co_prime(const std::vector<int>& v, std::optional<int> imax) {
  return co_prime_impl(v.data(), v.size(), imax);
}
bool co_prime(const std::array<int, 3>& v, std::optional<int> imax) {
  return co_prime_impl(v.data(), v.size(), imax);
}

// The input is copied first and reduced in place, so v stays unchanged unless the caller passes
// the same vector as cov.
void co_prime_vector(const std::vector<int>& v, std::vector<int>& cov, int* f) {
  cov = v;
  co_prime_vector_impl(cov.data(), cov.size(), f);
}
void co_prime_vector(const std::array<int, 3>& v, std::array<int, 3>& cov, int* f) {
  cov = v;
  co_prime_vector_impl(cov.data(), cov.size(), f);
}

// ---- Tolerance tests ----

bool negligibler(double r) { return std::abs(r) <= MathGen_Eps; }
bool negligiblec(std::complex<double> z) { return std::abs(z) <= MathGen_Eps; }

bool zbelongn(double a) { return std::abs(std::round(a) - a) <= MathGen_Eps; }
bool zbelongv(const std::vector<double>& v) { return zbelong_all(v.data(), v.size()); }
bool zbelongv(const std::array<double, 3>& v) { return zbelong_all(v.data(), v.size()); }
bool zbelongm(const ksx::Matrix<double>& m) { return zbelong_all(m.data(), m.size()); }
bool zbelongm(const std::array<std::array<double, 3>, 3>& m) {
  for (const auto& row : m)
    if (!zbelong_all(row.data(), row.size())) return false;
  return true;
}

bool equal_vector_i(const std::vector<int>& a, const std::vector<int>& b, int n) {
  // The shorter vector decides, so neither is read past its end; a refused length counts as not
  // equal.
  if (!length_ok(std::min(a.size(), b.size()), n, "equal_vector_i")) return false;
  return equal_elements(a.data(), b.data(), n);
}
bool equal_vector_i(const std::array<int, 3>& a, const std::array<int, 3>& b, int n) {
  if (!length_ok(3, n, "equal_vector_i")) return false;
  return equal_elements(a.data(), b.data(), n);
}
bool equal_vector_r(const std::vector<double>& a, const std::vector<double>& b, int n) {
  if (!length_ok(std::min(a.size(), b.size()), n, "equal_vector_r")) return false;
  return equal_elements(a.data(), b.data(), n);
}
bool equal_vector_r(const std::array<double, 3>& a, const std::array<double, 3>& b, int n) {
  if (!length_ok(3, n, "equal_vector_r")) return false;
  return equal_elements(a.data(), b.data(), n);
}

namespace {

// Compares only the leading n x n block, so matrices of different sizes can be equal in it. All
// four extents must reach n, and at() allows the two matrices to have different lower bounds.
template <class T>
bool equal_matrix_impl(const ksx::Matrix<T>& a, const ksx::Matrix<T>& b, int n,
                       const char* routine) {
  if (n <= 0) return true;
  const int have = std::min({a.extent(1), a.extent(2), b.extent(1), b.extent(2)});
  if (!length_ok(static_cast<std::size_t>(have), n, routine)) return false;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      if constexpr (std::is_integral_v<T>) {
        if (at(a, i, j) != at(b, i, j)) return false;
      } else {
        if (std::abs(at(a, i, j) - at(b, i, j)) > MathGen_Eps) return false;
      }
    }
  }
  return true;
}

template <class T>
bool equal_matrix_array(const std::array<std::array<T, 3>, 3>& a,
                        const std::array<std::array<T, 3>, 3>& b, int n, const char* routine) {
  if (n <= 0) return true;
  if (!length_ok(3, n, routine)) return false;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      if constexpr (std::is_integral_v<T>) {
        if (a[i][j] != b[i][j]) return false;
      } else {
        if (std::abs(a[i][j] - b[i][j]) > MathGen_Eps) return false;
      }
    }
  }
  return true;
}

}  // namespace

bool equal_matrix_i(const ksx::Matrix<int>& a, const ksx::Matrix<int>& b, int n) {
  return equal_matrix_impl(a, b, n, "equal_matrix_i");
}
bool equal_matrix_i(const std::array<std::array<int, 3>, 3>& a,
                    const std::array<std::array<int, 3>, 3>& b, int n) {
  return equal_matrix_array(a, b, n, "equal_matrix_i");
}
bool equal_matrix_r(const ksx::Matrix<double>& a, const ksx::Matrix<double>& b, int n) {
  return equal_matrix_impl(a, b, n, "equal_matrix_r");
}
bool equal_matrix_r(const std::array<std::array<double, 3>, 3>& a,
                    const std::array<std::array<double, 3>, 3>& b, int n) {
  return equal_matrix_array(a, b, n, "equal_matrix_r");
}

bool co_linear_i(const std::vector<int>& a, const std::vector<int>& b, int n) {
  if (!length_ok(std::min(a.size(), b.size()), n, "co_linear_i")) return false;
  return co_linear_impl(a.data(), b.data(), n);
}
bool co_linear_i(const std::array<int, 3>& a, const std::array<int, 3>& b, int n) {
  if (!length_ok(3, n, "co_linear_i")) return false;
  return co_linear_impl(a.data(), b.data(), n);
}
bool co_linear_r(const std::vector<double>& a, const std::vector<double>& b, int n) {
  if (!length_ok(std::min(a.size(), b.size()), n, "co_linear_r")) return false;
  return co_linear_impl(a.data(), b.data(), n);
}
bool co_linear_r(const std::array<double, 3>& a, const std::array<double, 3>& b, int n) {
  if (!length_ok(3, n, "co_linear_r")) return false;
  return co_linear_impl(a.data(), b.data(), n);
}
bool co_linear_c(const std::vector<std::complex<double>>& a,
                 const std::vector<std::complex<double>>& b, int n) {
  if (!length_ok(std::min(a.size(), b.size()), n, "co_linear_c")) return false;
  return co_linear_impl(a.data(), b.data(), n);
}
bool co_linear_c(const std::array<std::complex<double>, 3>& a,
                 const std::array<std::complex<double>, 3>& b, int n) {
  if (!length_ok(3, n, "co_linear_c")) return false;
  return co_linear_impl(a.data(), b.data(), n);
}

bool in_limits_int(int n, const ksx::Matrix<int>& limits, const std::vector<int>& x) {
  return in_limits_impl(n, limits, x, "in_limits_int");
}
bool in_limits_sp(int n, const ksx::Matrix<float>& limits, const std::vector<float>& x) {
  return in_limits_impl(n, limits, x, "in_limits_sp");
}
bool in_limits_dp(int n, const ksx::Matrix<double>& limits, const std::vector<double>& x) {
  return in_limits_impl(n, limits, x, "in_limits_dp");
}

// ---- Norms and products ----

double euclidean_norm(int n, const std::vector<double>& x) {
  if (!length_ok(x.size(), n, "euclidean_norm")) return 0.0;
  return euclidean_norm_impl(n, x.data());
}
double euclidean_norm(int n, const std::array<double, 3>& x) {
  if (!length_ok(3, n, "euclidean_norm")) return 0.0;
  return euclidean_norm_impl(n, x.data());
}

double norm_i(const std::vector<int>& x, const ksx::Matrix<double>& g) {
  // A mismatch is reported through the return value, which is tiny but not zero, so a test against
  // exactly 0 does not detect it.
  if (!metric_fits(x.size(), g)) return kShapeMismatch;
  return std::sqrt(scalar_matrix(x.data(), x.data(), x.size(), g));
}
double norm_i(const std::array<int, 3>& x, const std::array<std::array<double, 3>, 3>& g) {
  // The metric must not give a negative product, since the root of a negative number is not a
  // number.
  return std::sqrt(scalar_array(x.data(), x.data(), g));
}
double norm_r(const std::vector<double>& x, const ksx::Matrix<double>& g) {
  if (!metric_fits(x.size(), g)) return kShapeMismatch;
  return std::sqrt(scalar_matrix(x.data(), x.data(), x.size(), g));
}
double norm_r(const std::array<double, 3>& x, const std::array<std::array<double, 3>, 3>& g) {
  return std::sqrt(scalar_array(x.data(), x.data(), g));
}
double scalar_i(const std::vector<int>& x, const std::vector<int>& y, const ksx::Matrix<double>& g) {
  // The lengths of x and y are compared first, because metric_fits sees only one of them.
  if (x.size() != y.size() || !metric_fits(x.size(), g)) return kShapeMismatch;
  return scalar_matrix(x.data(), y.data(), x.size(), g);
}
double scalar_i(const std::array<int, 3>& x, const std::array<int, 3>& y,
                const std::array<std::array<double, 3>, 3>& g) {
  return scalar_array(x.data(), y.data(), g);
}
double scalar_r(const std::vector<double>& x, const std::vector<double>& y,
                const ksx::Matrix<double>& g) {
  if (x.size() != y.size() || !metric_fits(x.size(), g)) return kShapeMismatch;
  return scalar_matrix(x.data(), y.data(), x.size(), g);
}
double scalar_r(const std::array<double, 3>& x, const std::array<double, 3>& y,
                const std::array<std::array<double, 3>, 3>& g) {
  return scalar_array(x.data(), y.data(), g);
}

int trace_i(const ksx::Matrix<int>& a) { return trace_matrix(a); }
int trace_i(const std::array<std::array<int, 3>, 3>& a) { return a[0][0] + a[1][1] + a[2][2]; }
double trace_r(const ksx::Matrix<double>& a) { return trace_matrix(a); }
double trace_r(const std::array<std::array<double, 3>, 3>& a) {
  return a[0][0] + a[1][1] + a[2][2];
}
std::complex<double> trace_c(const ksx::Matrix<std::complex<double>>& a) {
  return trace_matrix(a);
}

// ---- Searches ----

int imaxloc_i(const std::vector<int>& arr) { return extreme_loc(arr, true); }
int imaxloc_r(const std::vector<double>& arr) { return extreme_loc(arr, true); }
int iminloc_i(const std::vector<int>& arr) { return extreme_loc(arr, false); }
int iminloc_r(const std::vector<double>& arr) { return extreme_loc(arr, false); }

int locate_i(const std::vector<int>& xx, int n, int x) {
  return locate_impl(xx, n, x, "locate_i");
}
int locate_r(const std::vector<double>& xx, int n, double x) {
  return locate_impl(xx, n, x, "locate_r");
}
int locate_ib(const std::vector<int>& xx, int x) {
  // The whole vector is searched; its size is capped before the conversion so that it cannot wrap
  // to a negative n. An empty vector gives 0.
  return locate_impl(xx, static_cast<int>(std::min<std::size_t>(xx.size(), kIntMax)), x, "locate_ib");
}
int locate_rb(const std::vector<double>& xx, double x) {
  return locate_impl(xx, static_cast<int>(std::min<std::size_t>(xx.size(), kIntMax)), x, "locate_rb");
}

// ---- Fractional coordinates ----

std::vector<double> modulo_lat(const std::vector<double>& u) {
  // Each coordinate is reduced on its own, so (1.25, -0.25, 0.5) becomes (0.25, 0.75, 0.5).
  std::vector<double> r(u.size());
  for (std::size_t i = 0; i < u.size(); ++i) r[i] = modulo_one(u[i]);
  return r;
}
std::array<double, 3> modulo_lat(const std::array<double, 3>& u) {
  return {modulo_one(u[0]), modulo_one(u[1]), modulo_one(u[2])};
}

}  // namespace KSX_Math_General
