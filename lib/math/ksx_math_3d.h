// KSX_Math_3D: 3-D mathematics of the library (products of 3-vectors, 3 x 3 determinants and
// inverses, rotations about the Cartesian axes, polyhedron volumes, conversions between
// Cartesian, cylindrical and spherical coordinates, planes and centroids, small integer linear
// systems and the symmetric 3 x 3 eigenproblem).
//
// Vectors are std::array of 3 elements (design element v(i) is v[i-1]); 3 x 3 matrices are
// std::array<std::array<T,3>,3> with m[i][j] the element (i+1, j+1). The small systems use the
// same layout for their 2 x 2 and 2 x 3 matrices (w[row-1][column-1]). Complex products never
// conjugate.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>

#include "math/ksx_array.h"

namespace KSX_Math_3D {

// Module error state: set by a routine that fails, tested by the caller after the call.
inline bool Math3D_Error = false;
inline std::string Math3D_Error_Text;
// Tolerance of the coordinate conversions and of the consistency tests of the small systems.
inline double Math3D_Eps = 1.0e-5;

// ---- State ----
void init_err_math3d();
void set_eps(double eps);  // no range check
void set_eps_default();    // back to 1e-5

// ---- Products ----
// u x v = (u2 v3 - u3 v2, u3 v1 - u1 v3, u1 v2 - u2 v1).
std::array<int, 3> cross_product_in(const std::array<int, 3>& u, const std::array<int, 3>& v);
std::array<float, 3> cross_product_sp(const std::array<float, 3>& u,
                                      const std::array<float, 3>& v);
std::array<double, 3> cross_product_dp(const std::array<double, 3>& u,
                                       const std::array<double, 3>& v);
std::array<std::complex<float>, 3> cross_product_cmpl_sp(
    const std::array<std::complex<float>, 3>& u, const std::array<std::complex<float>, 3>& v);
std::array<std::complex<double>, 3> cross_product_cmpl_dp(
    const std::array<std::complex<double>, 3>& u, const std::array<std::complex<double>, 3>& v);

// T(i, j) = u(i) v(j).
std::array<std::array<int, 3>, 3> tensor_product_in(const std::array<int, 3>& u,
                                                    const std::array<int, 3>& v);
std::array<std::array<float, 3>, 3> tensor_product_sp(const std::array<float, 3>& u,
                                                      const std::array<float, 3>& v);
std::array<std::array<double, 3>, 3> tensor_product_dp(const std::array<double, 3>& u,
                                                       const std::array<double, 3>& v);
std::array<std::array<std::complex<float>, 3>, 3> tensor_product_cmpl_sp(
    const std::array<std::complex<float>, 3>& u, const std::array<std::complex<float>, 3>& v);
std::array<std::array<std::complex<double>, 3>, 3> tensor_product_cmpl_dp(
    const std::array<std::complex<double>, 3>& u, const std::array<std::complex<double>, 3>& v);

// Rows (0, v3, -v2), (-v3, 0, v1), (v2, -v1, 0): M w = w x v and w^T M = v x w.
std::array<std::array<int, 3>, 3> mat_cross_in(const std::array<int, 3>& v);
std::array<std::array<float, 3>, 3> mat_cross_sp(const std::array<float, 3>& v);
std::array<std::array<double, 3>, 3> mat_cross_dp(const std::array<double, 3>& v);
std::array<std::array<std::complex<float>, 3>, 3> mat_cross_cmpl_sp(
    const std::array<std::complex<float>, 3>& v);
std::array<std::array<std::complex<double>, 3>, 3> mat_cross_cmpl_dp(
    const std::array<std::complex<double>, 3>& v);

// Triple product p . (q x r).
int determ_v_i(const std::array<int, 3>& p, const std::array<int, 3>& q,
               const std::array<int, 3>& r);
double determ_v_r(const std::array<double, 3>& p, const std::array<double, 3>& q,
                  const std::array<double, 3>& r);

// Determinant: determ_a_i expands along the first row, determ_a_r along the first column.
int determ_a_i(const std::array<std::array<int, 3>, 3>& a);
double determ_a_r(const std::array<std::array<double, 3>, 3>& a);

// ---- Inverses ----
// Adjugate over determinant. When |det| does not exceed the smallest positive normal number of
// the precision the result is the zero matrix and Math3D_Error is set with the message
// "Singular matrix: the inverse is set to zero"; the error state is cleared first
// (matrix_inverse gives a diagnosis of its own).
std::array<std::array<float, 3>, 3> invert_sp(const std::array<std::array<float, 3>, 3>& a);
std::array<std::array<double, 3>, 3> invert_dp(const std::array<std::array<double, 3>, 3>& a);

// ---- Rotations ----
// Turn x counter-clockwise by angle degrees, seen from the positive end of the axis.
std::array<double, 3> rotate_ox(const std::array<double, 3>& x, double angle);
std::array<double, 3> rotate_oy(const std::array<double, 3>& x, double angle);
std::array<double, 3> rotate_oz(const std::array<double, 3>& x, double angle);

// ---- Lengths and volumes ----
// Euclidean length of a b.
double veclength(const std::array<std::array<double, 3>, 3>& a, const std::array<double, 3>& b);

// Volume of the convex polyhedron of the first n vertices (column k of the 3-row array is
// vertex k), summed as pyramids from the interior point centre. Clears the error state; fails
// with n < 4, or when the array holds fewer than n vertices, and then returns 0.
double polyhedron_volume(int n, const ksx::Matrix<double>& vertices,
                         const std::array<double, 3>& centre);

// ---- Coordinate conversions ----
// Angles are in radians unless the first character of mode is "D" or "d". Cylindrical
// coordinates are (rho, phi, z); spherical ones (r, theta, phi) with theta the polar angle from
// z and phi the azimuth from x. These routines do not touch the error state.
void get_cart_from_cylin_dp(double rho, double phi, double z, std::array<double, 3>& xo,
                            const std::optional<std::string>& mode = std::nullopt);
void get_cart_from_cylin_sp(float rho, float phi, float z, std::array<float, 3>& xo,
                            const std::optional<std::string>& mode = std::nullopt);
void get_cylindr_coord_dp(const std::array<double, 3>& xo, double& rho, double& phi, double& z,
                          const std::optional<std::string>& mode = std::nullopt);
void get_cylindr_coord_sp(const std::array<float, 3>& xo, float& rho, float& phi, float& z,
                          const std::optional<std::string>& mode = std::nullopt);
void get_cart_from_spher_dp(double r, double theta, double phi, std::array<double, 3>& xo,
                            const std::optional<std::string>& mode = std::nullopt);
void get_cart_from_spher_sp(float r, float theta, float phi, std::array<float, 3>& xo,
                            const std::optional<std::string>& mode = std::nullopt);
void get_spheric_coord_dp(const std::array<double, 3>& xo, double& r, double& theta,
                          double& phi, const std::optional<std::string>& mode = std::nullopt);
void get_spheric_coord_sp(const std::array<float, 3>& xo, float& r, float& theta, float& phi,
                          const std::optional<std::string>& mode = std::nullopt);

// ---- Planes and centroids ----
// Plane a x + b y + c z + d = 0 through three points; (a, b, c) = (p2 - p1) x (p3 - p1), not
// normalised. Colinear points give all zeros, with no message.
void get_plane_from_points(const std::array<double, 3>& p1, const std::array<double, 3>& p2,
                           const std::array<double, 3>& p3, double& a, double& b, double& c,
                           double& d);

// Centroid of the first n vertices (column k of the 3-row array is vertex k): for three points
// the centre of the circle through them, for more the centre of the best-fitting sphere; the
// barycentre is their average. Clears the error state; on failure both outputs are zero.
void get_centroid_coord(int n, const ksx::Matrix<double>& vertices,
                        std::array<double, 3>& centroid, std::array<double, 3>& barycentre);

// ---- Small linear systems and the 3x3 eigenproblem ----
// Inverse with diagnosis: ierr = 0 on success; a singular matrix (|det| < 1e-20) gives ierr = 1,
// the undivided adjugate in b and the error state set. Clears the error state.
void matrix_inverse(const std::array<std::array<double, 3>, 3>& a,
                    std::array<std::array<double, 3>, 3>& b, int& ierr);

// Eigenvalues and eigenvectors of a symmetric matrix (only the upper triangle and the diagonal
// are read) by cyclic Jacobi sweeps; column k of vectors belongs to values[k]. The values come
// in the order the diagonal holds them, unsorted. Clears the error state.
void matrix_diageigen(const std::array<std::array<double, 3>, 3>& a,
                      std::array<double, 3>& values, std::array<std::array<double, 3>, 3>& vectors);

// Solvers of W x = t for integer W and real t, returning the whole solution set: for variable
// k, ix = 0 when x_k = ts(k) is fixed (cf(k) = 0); ix = k when x_k is free (ts(k) = 0,
// cf(k) = 1); ix = m != k when x_k = ts(k) + cf(k) x_m. Each clears the error state on entry and
// sets it when the system is inconsistent or of a kind it does not solve.
void resolv_sist_1x2(const std::array<int, 2>& w, double t, std::array<double, 2>& ts,
                     std::array<double, 2>& cf, std::array<int, 2>& ix);
void resolv_sist_1x3(const std::array<int, 3>& w, double t, std::array<double, 3>& ts,
                     std::array<double, 3>& cf, std::array<int, 3>& ix);
void resolv_sist_2x2(const std::array<std::array<int, 2>, 2>& w, const std::array<double, 2>& t,
                     std::array<double, 2>& ts, std::array<double, 2>& cf,
                     std::array<int, 2>& ix);
void resolv_sist_2x3(const std::array<std::array<int, 3>, 2>& w, const std::array<double, 2>& t,
                     std::array<double, 3>& ts, std::array<double, 3>& cf,
                     std::array<int, 3>& ix);
void resolv_sist_3x3(const std::array<std::array<int, 3>, 3>& w, const std::array<double, 3>& t,
                     std::array<double, 3>& ts, std::array<double, 3>& cf,
                     std::array<int, 3>& ix);

}  // namespace KSX_Math_3D
