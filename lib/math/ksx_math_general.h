// KSX_Math_General: general numerics of the library (angle functions in degrees, Bessel
// functions, integer arithmetic, tolerance tests, metric norms, searches, sorting, splines,
// LU decomposition, determinants, inversion, diagonalisation, singular-value decomposition and
// linear dependence).
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "math/ksx_array.h"

namespace KSX_Math_General {

// Module error state: set by a routine that fails, tested by the caller after the call.
inline bool MathGen_Error = false;
inline std::string MathGen_Error_Text;
// Tolerance of the module's comparisons.
inline double MathGen_Eps = 1.0e-5;

// ---- Scalar, integer and vector helpers ----
// Vectors are std::vector (element v(i) is v[i-1]); 3-vectors and 3x3 matrices have their own
// overloads. Matrices of ksx::Matrix are addressed from their first row and column whatever
// their lower bounds. Positions returned (imaxloc, locate) are 1-based, as element numbers.
// A length n larger than an array it counts is a caller error: the routine then returns a safe
// value without reading past the array. These helpers leave the module error state alone; only
// factorial, pgcd and ppcm set it, when the result does not fit an integer.

// The first 1000 primes, 2 .. 7919, in increasing order.
extern const std::array<int, 1000> Prime_Table;

// Module state.
void init_err_mathgen();
void set_epsg(double eps);
void set_epsg_default();

// Angle functions in degrees; acos and asin clamp arguments beyond +-1.
double acosd_dp(double x);
float acosd_sp(float x);
double asind_dp(double x);
float asind_sp(float x);
double atand_dp(double x);
float atand_sp(float x);
double atan2d_dp(double y, double x);
float atan2d_sp(float y, float x);
double cosd_dp(double angle);
float cosd_sp(float angle);
double sind_dp(double angle);
float sind_sp(float angle);
double tand_dp(double angle);
float tand_sp(float angle);
// Polar angle of (x, y) in [-pi, pi]; in degrees when deg is present (its value is not used).
void rtan_dp(double y, double x, double& angle, std::optional<std::string> deg = std::nullopt);
void rtan_sp(float y, float x, float& angle, std::optional<std::string> deg = std::nullopt);

// Bessel functions of the first kind; bessj accepts a negative order (J(-n) = (-1)^n J(n)).
double bessj0(double x);
double bessj1(double x);
double bessj(int n, double x);

// Integer arithmetic. Results that do not fit an int set MathGen_Error and return INT_MAX.
int factorial(int n);
int pgcd(int a, int b);  // gcd(|a|, |b|); gcd(a, 0) = |a|
int ppcm(int a, int b);  // lcm(|a|, |b|); a zero or 1 gives the other magnitude
bool co_prime(const std::vector<int>& v, std::optional<int> imax = std::nullopt);
bool co_prime(const std::array<int, 3>& v, std::optional<int> imax = std::nullopt);
void co_prime_vector(const std::vector<int>& v, std::vector<int>& cov, int* f = nullptr);
void co_prime_vector(const std::array<int, 3>& v, std::array<int, 3>& cov, int* f = nullptr);

// Tolerance tests with MathGen_Eps.
bool negligibler(double r);
bool negligiblec(std::complex<double> z);
bool zbelongn(double a);
bool zbelongv(const std::vector<double>& v);
bool zbelongv(const std::array<double, 3>& v);
bool zbelongm(const ksx::Matrix<double>& m);
bool zbelongm(const std::array<std::array<double, 3>, 3>& m);
bool equal_vector_i(const std::vector<int>& a, const std::vector<int>& b, int n);
bool equal_vector_i(const std::array<int, 3>& a, const std::array<int, 3>& b, int n);
bool equal_vector_r(const std::vector<double>& a, const std::vector<double>& b, int n);
bool equal_vector_r(const std::array<double, 3>& a, const std::array<double, 3>& b, int n);
bool equal_matrix_i(const ksx::Matrix<int>& a, const ksx::Matrix<int>& b, int n);
bool equal_matrix_i(const std::array<std::array<int, 3>, 3>& a,
                    const std::array<std::array<int, 3>, 3>& b, int n);
bool equal_matrix_r(const ksx::Matrix<double>& a, const ksx::Matrix<double>& b, int n);
bool equal_matrix_r(const std::array<std::array<double, 3>, 3>& a,
                    const std::array<std::array<double, 3>, 3>& b, int n);
// Proportional first n elements; two vectors with no element above the threshold are colinear.
bool co_linear_i(const std::vector<int>& a, const std::vector<int>& b, int n);
bool co_linear_i(const std::array<int, 3>& a, const std::array<int, 3>& b, int n);
bool co_linear_r(const std::vector<double>& a, const std::vector<double>& b, int n);
bool co_linear_r(const std::array<double, 3>& a, const std::array<double, 3>& b, int n);
bool co_linear_c(const std::vector<std::complex<double>>& a,
                 const std::vector<std::complex<double>>& b, int n);
bool co_linear_c(const std::array<std::complex<double>, 3>& a,
                 const std::array<std::complex<double>, 3>& b, int n);
// limits(1, i) <= x(i) <= limits(2, i) for i = 1..n (limits has 2 rows and n or more columns).
bool in_limits_int(int n, const ksx::Matrix<int>& limits, const std::vector<int>& x);
bool in_limits_sp(int n, const ksx::Matrix<float>& limits, const std::vector<float>& x);
bool in_limits_dp(int n, const ksx::Matrix<double>& limits, const std::vector<double>& x);

// Norms and products. A metric g must be n x n for vectors of n elements; otherwise the
// result is 1.1754944e-38.
double euclidean_norm(int n, const std::vector<double>& x);
double euclidean_norm(int n, const std::array<double, 3>& x);
double norm_i(const std::vector<int>& x, const ksx::Matrix<double>& g);
double norm_i(const std::array<int, 3>& x, const std::array<std::array<double, 3>, 3>& g);
double norm_r(const std::vector<double>& x, const ksx::Matrix<double>& g);
double norm_r(const std::array<double, 3>& x, const std::array<std::array<double, 3>, 3>& g);
double scalar_i(const std::vector<int>& x, const std::vector<int>& y, const ksx::Matrix<double>& g);
double scalar_i(const std::array<int, 3>& x, const std::array<int, 3>& y,
                const std::array<std::array<double, 3>, 3>& g);
double scalar_r(const std::vector<double>& x, const std::vector<double>& y,
                const ksx::Matrix<double>& g);
double scalar_r(const std::array<double, 3>& x, const std::array<double, 3>& y,
                const std::array<std::array<double, 3>, 3>& g);
int trace_i(const ksx::Matrix<int>& a);
int trace_i(const std::array<std::array<int, 3>, 3>& a);
double trace_r(const ksx::Matrix<double>& a);
double trace_r(const std::array<std::array<double, 3>, 3>& a);
std::complex<double> trace_c(const ksx::Matrix<std::complex<double>>& a);

// Searches. imaxloc/iminloc give the first extreme position (1 for an empty vector).
// locate gives j with xx(j) < x <= xx(j+1) in an ascending array, clamped to 1..n; it gives
// 0 when there is no element to search (n < 1 or an empty array).
int imaxloc_i(const std::vector<int>& arr);
int imaxloc_r(const std::vector<double>& arr);
int iminloc_i(const std::vector<int>& arr);
int iminloc_r(const std::vector<double>& arr);
int locate_i(const std::vector<int>& xx, int n, int x);
int locate_r(const std::vector<double>& xx, int n, double x);
int locate_ib(const std::vector<int>& xx, int x);
int locate_rb(const std::vector<double>& xx, double x);

// Each element reduced as (u + 10) - trunc(u + 10): into [0, 1) for elements not below -10.
std::vector<double> modulo_lat(const std::vector<double>& u);
std::array<double, 3> modulo_lat(const std::array<double, 3>& u);
// ---- end Scalar, integer and vector helpers ----

// ---- Sorting, splines and smoothing ----
// Index sorts: indx(1..n) receives the 1-based positions of arr(1..n) in non-decreasing order
// of their values (indx grows to n elements when shorter). They clear the module error state
// and report " NSTACK too small in SORT" when their work stack overflows.
void sort_i(const std::vector<int>& arr, int n, std::vector<int>& indx);
void sort_r(const std::vector<double>& arr, int n, std::vector<int>& indx);
// In-place sort of texts by character codes, trailing blanks insignificant.
void sort_strings(std::vector<std::string>& arr);
// Partitions arr around a copy of arr(1); marker is the first position of the upper part.
void partition(std::vector<std::string>& arr, int& marker);

// Cubic splines: y2 receives the second derivatives at x(1..n) for end slopes yp1 and ypn
// (a slope above 1e30 gives a natural end); splint evaluates the spline at x. Output vectors
// grow to n elements when shorter.
void spline(const std::vector<double>& x, const std::vector<double>& y, int n, double yp1,
            double ypn, std::vector<double>& y2);
void splint(const std::vector<double>& xa, const std::vector<double>& ya,
            const std::vector<double>& y2a, int n, double x, double& y);
// Second derivatives of the spline whose end slopes are those of the end intervals.
void second_derivative(const std::vector<double>& x, const std::vector<double>& y, int n,
                       std::vector<double>& d2y);
// First derivatives at x(1..n) of the spline given by d2y (central difference over one step).
void first_derivative(const std::vector<double>& x, const std::vector<double>& y, int n,
                      const std::vector<double>& d2y, std::vector<double>& d1y);
// Smoothing by a weighted mean of three neighbours on each side, niter passes in place; with
// ys the result of one pass goes to ys and y is left unchanged.
void smoothingvec(std::vector<double>& y, int n, int niter);
void smoothingvec(const std::vector<double>& y, int n, int niter, std::vector<double>& ys);

// Exchanges. Vectors and matrices must have the same shape (otherwise MathGen_Error is set and
// nothing is exchanged); masked forms exchange where the mask is true (non-zero for matrices).
void swap_i(int& a, int& b);
void swap_r(double& a, double& b);
void swap_c(std::complex<double>& a, std::complex<double>& b);
void swap_iv(std::vector<int>& a, std::vector<int>& b);
void swap_rv(std::vector<double>& a, std::vector<double>& b);
void swap_cv(std::vector<std::complex<double>>& a, std::vector<std::complex<double>>& b);
void swap_im(ksx::Matrix<int>& a, ksx::Matrix<int>& b);
void swap_rm(ksx::Matrix<double>& a, ksx::Matrix<double>& b);
void swap_cm(ksx::Matrix<std::complex<double>>& a, ksx::Matrix<std::complex<double>>& b);
void masked_swap_r(double& a, double& b, bool mask);
void masked_swap_rv(std::vector<double>& a, std::vector<double>& b, const std::vector<bool>& mask);
void masked_swap_rm(ksx::Matrix<double>& a, ksx::Matrix<double>& b, const ksx::Matrix<char>& mask);
// ---- end Sorting, splines and smoothing ----

// ---- Points along a 2-D segment ----
// N points evenly spaced from p to q, both included, into the columns of P (2 rows, N or more
// columns; P(1, k) = x, P(2, k) = y). P is zeroed first and stays zero when N < 2 or when p and
// q lie within 1e-4; a P too small for N points sets MathGen_Error.
void points_in_line2d(const std::array<double, 2>& p, const std::array<double, 2>& q, int N,
                      ksx::Matrix<double>& P);
// ---- end Points along a 2-D segment ----

// ---- Determinants, LU decomposition and matrix inversion ----
// LU decomposition with implicit partial pivoting of the n x n matrix a, n its number of rows
// (a may carry more columns; they are scaled and exchanged with the rows). a receives the
// factors (L below the diagonal, unit diagonal not stored; U on and above it), d the parity of
// the row exchanges. singular is true for a negligible row (a untouched) or pivot (factors
// incomplete), and for a matrix with fewer columns than rows (nothing changed). indx(j) receives the row exchanged with row j at step j (indx grows to n).
void lu_decomp(ksx::Matrix<double>& a, double& d, bool& singular);
void lu_decomp(ksx::Matrix<double>& a, double& d, bool& singular, std::vector<int>& indx);
// Solves A x = b from the factors of lu_decomp; b receives x. Arguments that do not fit together
// (a with fewer columns than rows, indx or b shorter than n, a pivot row outside 1..n) leave b
// unchanged.
void lu_backsub(const ksx::Matrix<double>& a, const std::vector<int>& indx,
                std::vector<double>& b);
// Determinant of A(1:n, 1:n); 0 for a singular matrix and for n larger than A.
void determinant_r(const ksx::Matrix<double>& A, int n, double& determ);
// Determinant of the real 2n x 2n form of the complex A(1:n, 1:n): the squared modulus of its
// complex determinant.
void determinant_c(const ksx::Matrix<std::complex<double>>& A, int n, double& determ);
// b = inverse of a(1:n, 1:n), n the number of rows of a. singular is true for a negligible row or
// pivot or a determinant of magnitude <= 1e-30 (b then holds the working factors), and for a
// with fewer columns than rows (nothing changed). perm receives the
// pivot record. A b smaller than n x n becomes n x n; perm grows to n.
void invert_matrix(const ksx::Matrix<double>& a, ksx::Matrix<double>& b, bool& singular);
void invert_matrix(const ksx::Matrix<double>& a, ksx::Matrix<double>& b, bool& singular,
                   std::vector<int>& perm);
// Replaces a(1:n, 1:n) by its inverse (Gauss-Jordan, full pivoting). No singularity test: a
// singular matrix gives non-finite values (use invert_matrix to detect it). n larger than a
// changes nothing.
void matinv(ksx::Matrix<double>& a, int n);
// q(1..n) = p(1..n) ordered by ascending key id(p(i)), equal keys keeping their order in p.
// n larger than p, or an index of p outside id, leaves q unchanged; q grows to n.
void in_sort(const std::vector<int>& id, int n, const std::vector<int>& p, std::vector<int>& q);
// ---- end Determinants, LU decomposition and matrix inversion ----

// ---- Eigenvalues and eigenvectors ----
// Eigenvalues of the symmetric matrix A(1:n, 1:n) (lower triangle and diagonal read) in
// descending order in eigenvalues(1..n), the rest of that vector 0; column j of eigenvectors
// receives the normalised eigenvector of eigenvalue j. Failures set the module error state.
// An eigenvalue vector shorter than n grows to n; an eigenvector matrix smaller than n x n
// becomes n x n.
void Diagonalize_SYMM(const ksx::Matrix<double>& A, int n, std::vector<double>& eigenvalues);
void Diagonalize_SYMM(const ksx::Matrix<double>& A, int n, std::vector<double>& eigenvalues,
                      ksx::Matrix<double>& eigenvectors);
// The same for a Hermitian matrix, through its real symmetric form of order 2n.
void Diagonalize_HERM(const ksx::Matrix<std::complex<double>>& A, int n,
                      std::vector<double>& eigenvalues);
void Diagonalize_HERM(const ksx::Matrix<std::complex<double>>& A, int n,
                      std::vector<double>& eigenvalues,
                      ksx::Matrix<std::complex<double>>& eigenvectors);
// Householder reduction of the symmetric a(1:n, 1:n) to tridiagonal form: d the diagonal, e the
// sub-diagonal (e(1) = 0). tred2 replaces a by the orthogonal transformation. d and e grow to
// n; an a smaller than n x n changes nothing.
void tred1(ksx::Matrix<double>& a, int n, std::vector<double>& d, std::vector<double>& e);
void tred2(ksx::Matrix<double>& a, int n, std::vector<double>& d, std::vector<double>& e);
// QL iterations with implicit shifts on the tridiagonal matrix (d, e) of order n: d receives the
// eigenvalues (unsorted), e is destroyed; TQLI2 rotates the columns of z along. Arrays shorter
// than n set the module error state (cleared on entry) and nothing is changed.
void TQLI1(std::vector<double>& d, std::vector<double>& e, int n);
void TQLI2(std::vector<double>& d, std::vector<double>& e, int n, ksx::Matrix<double>& z);
// Sorts d(1..n) into descending order; with io = 1 the columns of v (rows 1..n) follow. Arrays
// shorter than n change nothing.
void eigsrt(std::vector<double>& d, ksx::Matrix<double>& v, int n, int io);
// ---- end Eigenvalues and eigenvectors ----

// ---- Linear dependence ----
// flag = true when a(1:na) depends linearly on the rows b(1:nb, 1:mb) (na = mb) or on the
// columns (na = nb) of b, in the sense of a rank with singular values above 1e-6. The flag is
// also true on every failure, which sets the module error state.
void Linear_DependentC(const std::vector<std::complex<double>>& a, int na,
                       const ksx::Matrix<std::complex<double>>& b, int nb, int mb, bool& flag);
void Linear_DependentI(const std::vector<int>& a, int na, const ksx::Matrix<int>& b, int nb,
                       int mb, bool& flag);
void Linear_DependentR(const std::vector<double>& a, int na, const ksx::Matrix<double>& b,
                       int nb, int mb, bool& flag);
// ---- end Linear dependence ----

// ---- Singular value decomposition, rank and outer products ----
// Singular value decomposition A = U diag(w) V^T of the m x n matrix A: A is replaced by U, w
// (n elements) receives the singular values (unsorted, >= 0), V (n x n) the right factor.
// Failures set the module error state, which every call clears first.
void SVDcmp_sp(ksx::Matrix<float>& A, std::vector<float>& w, ksx::Matrix<float>& V);
void SVDcmp_dp(ksx::Matrix<double>& A, std::vector<double>& w, ksx::Matrix<double>& V);
// sqrt(a^2 + b^2) without overflow on the way.
float pythag_sp(float a, float b);
double pythag_dp(double a, double b);
// Matrix of size(a) rows and size(b) columns with element (i, j) = a(i) b(j).
ksx::Matrix<float> outerprod_sp(const std::vector<float>& a, const std::vector<float>& b);
ksx::Matrix<double> outerprod_dp(const std::vector<double>& a, const std::vector<double>& b);
// r = number of singular values of A greater than tol (0 when the decomposition fails).
void rank_sp(const ksx::Matrix<float>& A, float tol, int& r);
void rank_dp(const ksx::Matrix<double>& A, double tol, int& r);
// ---- end Singular value decomposition, rank and outer products ----

// ---- Roots of a function and the pseudo-Voigt width relations ----
// Brent's method for a zero of f in [x1, x2] to tol, at most 100 iterations; returns the last
// estimate. bracketed is false when f(x1) and f(x2) have the same strict sign (the search runs
// all the same). The search also stops at an exact zero of f, or where |f| < f_zero. It ends when
// half the bracket is at most its tolerance, or only when it is below it with strictly_below.
// f is anything callable as double(double).
double brent_root_of(double (*call)(const void* f, double x), const void* f, double x1, double x2, double tol,
                     bool& bracketed, double f_zero, bool strictly_below = false);
template <class F>
double brent_root(const F& f, double x1, double x2, double tol, bool& bracketed, double f_zero = 0.0,
                  bool strictly_below = false) {
  return brent_root_of([](const void* g, double x) -> double { return (*static_cast<const F*>(g))(x); }, &f, x1,
                       x2, tol, bracketed, f_zero, strictly_below);
}
// Thompson-Cox-Hastings relations of the pseudo-Voigt: the total width from the Gaussian and
// Lorentzian widths hg, hl (the fifth root of the absolute value of the quintic), and the mixing
// parameter for q = HL / H.
double tch_fwhm(double hg, double hl);
double tch_eta(double q);
// ---- end Roots of a function and the pseudo-Voigt width relations ----

}  // namespace KSX_Math_General
