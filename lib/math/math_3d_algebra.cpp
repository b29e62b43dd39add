// KSX_Math_3D: module state, products of 3-vectors, determinants, inverses (also the one with a
// singularity diagnosis), rotations, transformed lengths and polyhedron volumes.
#include <cmath>
#include <limits>
#include <vector>

#include "math/ksx_math_3d.h"

namespace KSX_Math_3D {

namespace {

// Type-generic templates for 3-vectors and 3x3 matrices do the arithmetic, and the typed functions
// that follow forward to them for integer, real and complex elements. The adjugate serves both
// inversion routes, one answering a singular matrix with zeros and the other with an error code
// and message. Results are returned by value or through output arguments; the state shared between
// calls is the module's error flag, its text and the tolerance. The volume routine combines the
// cross product, dot product and norm over all triples of vertices.
template <class T>
using vec3 = std::array<T, 3>;
template <class T>
using mat3 = std::array<std::array<T, 3>, 3>;

constexpr double deg_to_rad = 0.017453292519943295;

// Complex elements are multiplied without conjugation, and integer ones in their own type, so each
// product and difference must fit an int.
template <class T>
vec3<T> cross(const vec3<T>& u, const vec3<T>& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Element (i, j) is u(i) v(j), with no conjugation of v for complex elements.
template <class T>
mat3<T> tensor(const vec3<T>& u, const vec3<T>& v) {
  mat3<T> m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = u[i] * v[j];
  return m;
}

// The matrix M returned gives M u = u x v, with v as the second factor. For v = (0, 0, 1) and u =
// (1, 0, 0) the product is (0, -1, 0), which is x cross z; transposing M would give v x u instead.
template <class T>
mat3<T> antisym(const vec3<T>& v) {
  const T z{};
  return {{{z, v[2], -v[1]}, {-v[2], z, v[0]}, {v[1], -v[0], z}}};
}

// Adjugate: b(i, j) is the cofactor of a(j, i).
template <class T>
mat3<T> adjugate(const mat3<T>& a) {
  mat3<T> b{};
  b[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  b[1][0] = -(a[1][0] * a[2][2] - a[1][2] * a[2][0]);
  b[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  b[0][1] = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]);
  b[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  b[2][1] = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]);
  b[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  b[1][2] = -(a[0][0] * a[1][2] - a[0][2] * a[1][0]);
  b[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  return b;
}

// Divides the adjugate by the determinant and leaves the module error state alone, so a caller has
// to recognise a singular matrix by the zero result.
template <class T>
mat3<T> invert(const mat3<T>& a) {
  const mat3<T> b = adjugate(a);
  // The first column of the adjugate holds the cofactors of the first row of a, so this is the
  // expansion along that row.
  const T det = a[0][0] * b[0][0] + a[0][1] * b[1][0] + a[0][2] * b[2][0];
  // A singular matrix gives the zero matrix, with no message.
  mat3<T> r{};
  // The limit is the smallest normal number of T, far below the 1e-20 of matrix_inverse: a double
  // matrix diag(1e-7, 1e-7, 1e-7), with determinant 1e-21, is inverted here but reported as
  // singular there. A NaN determinant fails the test and also gives zeros.
  if (std::abs(det) > std::numeric_limits<T>::min()) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = b[i][j] / det;
  }
  return r;
}

double dot(const vec3<double>& a, const vec3<double>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The three-argument hypot avoids overflow or underflow of the squares on the way to the root.
double norm(const vec3<double>& a) { return std::hypot(a[0], a[1], a[2]); }

vec3<double> minus(const vec3<double>& a, const vec3<double>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

}  // namespace

// ---- State ----

void init_err_math3d() {
  Math3D_Error = false;
  Math3D_Error_Text.clear();
}

// Neither matrix_inverse nor polyhedron_volume reads this tolerance; their limits are fixed
// constants.
void set_eps(double eps) { Math3D_Eps = eps; }

void set_eps_default() { Math3D_Eps = 1.0e-5; }

// ---- Products ----

std::array<int, 3> cross_product_in(const std::array<int, 3>& u, const std::array<int, 3>& v) {
  return cross(u, v);
}
std::array<float, 3> cross_product_sp(const std::array<float, 3>& u,
                                      const std::array<float, 3>& v) {
  return cross(u, v);
}
std::array<double, 3> cross_product_dp(const std::array<double, 3>& u,
                                       const std::array<double, 3>& v) {
  return cross(u, v);
}
std::array<std::complex<float>, 3> cross_product_cmpl_sp(
    const std::array<std::complex<float>, 3>& u, const std::array<std::complex<float>, 3>& v) {
  return cross(u, v);
}
std::array<std::complex<double>, 3> cross_product_cmpl_dp(
    const std::array<std::complex<double>, 3>& u, const std::array<std::complex<double>, 3>& v) {
  return cross(u, v);
}

std::array<std::array<int, 3>, 3> tensor_product_in(const std::array<int, 3>& u,
                                                    const std::array<int, 3>& v) {
  return tensor(u, v);
}
std::array<std::array<float, 3>, 3> tensor_product_sp(const std::array<float, 3>& u,
                                                      const std::array<float, 3>& v) {
  return tensor(u, v);
}
std::array<std::array<double, 3>, 3> tensor_product_dp(const std::array<double, 3>& u,
                                                       const std::array<double, 3>& v) {
  return tensor(u, v);
}
std::array<std::array<std::complex<float>, 3>, 3> tensor_product_cmpl_sp(
    const std::array<std::complex<float>, 3>& u, const std::array<std::complex<float>, 3>& v) {
  return tensor(u, v);
}
std::array<std::array<std::complex<double>, 3>, 3> tensor_product_cmpl_dp(
    const std::array<std::complex<double>, 3>& u, const std::array<std::complex<double>, 3>& v) {
  return tensor(u, v);
}

std::array<std::array<int, 3>, 3> mat_cross_in(const std::array<int, 3>& v) {
  return antisym(v);
}
std::array<std::array<float, 3>, 3> mat_cross_sp(const std::array<float, 3>& v) {
  return antisym(v);
}
std::array<std::array<double, 3>, 3> mat_cross_dp(const std::array<double, 3>& v) {
  return antisym(v);
}
std::array<std::array<std::complex<float>, 3>, 3> mat_cross_cmpl_sp(
    const std::array<std::complex<float>, 3>& v) {
  return antisym(v);
}
std::array<std::array<std::complex<double>, 3>, 3> mat_cross_cmpl_dp(
    const std::array<std::complex<double>, 3>& v) {
  return antisym(v);
}

// The integer determinants work in 64 bits so that no intermediate product overflows.
int determ_v_i(const std::array<int, 3>& p, const std::array<int, 3>& q,
               const std::array<int, 3>& r) {
  const long long p1 = p[0], p2 = p[1], p3 = p[2];
  const long long q1 = q[0], q2 = q[1], q3 = q[2];
  const long long r1 = r[0], r2 = r[1], r3 = r[2];
  // This is the triple product p . (q x r), the determinant of the matrix with rows p, q, r. The
  // sum is narrowed to int at the end, so the determinant itself must fit one.
  return static_cast<int>(p1 * (q2 * r3 - r2 * q3) + p2 * (q3 * r1 - r3 * q1) +
                          p3 * (q1 * r2 - r1 * q2));
}

double determ_v_r(const std::array<double, 3>& p, const std::array<double, 3>& q,
                  const std::array<double, 3>& r) {
  return p[0] * (q[1] * r[2] - r[1] * q[2]) + p[1] * (q[2] * r[0] - r[2] * q[0]) +
         p[2] * (q[0] * r[1] - r[0] * q[1]);
}

int determ_a_i(const std::array<std::array<int, 3>, 3>& a) {
  mat3<long long> m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
  return static_cast<int>(m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                          m[0][1] * (m[1][0] * m[2][2] - m[2][0] * m[1][2]) +
                          m[0][2] * (m[1][0] * m[2][1] - m[2][0] * m[1][1]));
}

// Expands along the first column, whereas invert and matrix_inverse expand along the first row, so
// the last digits may differ between them.
double determ_a_r(const std::array<std::array<double, 3>, 3>& a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[2][1] * a[1][2]) +
         a[1][0] * (a[2][1] * a[0][2] - a[2][2] * a[0][1]) +
         a[2][0] * (a[0][1] * a[1][2] - a[1][1] * a[0][2]);
}

// ---- Inverses ----

std::array<std::array<float, 3>, 3> invert_sp(const std::array<std::array<float, 3>, 3>& a) {
  return invert(a);
}

std::array<std::array<double, 3>, 3> invert_dp(const std::array<std::array<double, 3>, 3>& a) {
  return invert(a);
}

// Reports a singular matrix through both ierr and the module error state, which is cleared on
// entry. b must be a different object from a, because the determinant still reads a after b has
// been written.
void matrix_inverse(const std::array<std::array<double, 3>, 3>& a,
                    std::array<std::array<double, 3>, 3>& b, int& ierr) {
  ierr = 0;
  init_err_math3d();
  b = adjugate(a);
  const double det = a[0][0] * b[0][0] + a[0][1] * b[1][0] + a[0][2] * b[2][0];
  if (std::abs(det) < 1.0e-20) {  // b keeps the undivided adjugate
    ierr = 1;
    Math3D_Error = true;
    Math3D_Error_Text = "Singular Matrix: inversion imposible";
    return;
  }
  for (auto& row : b)
    for (double& x : row) x /= det;
}

// ---- Rotations ----

std::array<double, 3> rotate_ox(const std::array<double, 3>& x, double angle) {
  // Angles are in degrees and turn y towards z: (0, 1, 0) at 90 gives (0, 0, 1) within rounding.
  const double c = std::cos(angle * deg_to_rad), s = std::sin(angle * deg_to_rad);
  return {x[0], c * x[1] - s * x[2], s * x[1] + c * x[2]};
}

std::array<double, 3> rotate_oy(const std::array<double, 3>& x, double angle) {
  const double c = std::cos(angle * deg_to_rad), s = std::sin(angle * deg_to_rad);
  // The signs of s are opposite to those in the other two rotations because a positive angle turns
  // z towards x: (0, 0, 1) at 90 gives (1, 0, 0).
  return {c * x[0] + s * x[2], x[1], -s * x[0] + c * x[2]};
}

std::array<double, 3> rotate_oz(const std::array<double, 3>& x, double angle) {
  const double c = std::cos(angle * deg_to_rad), s = std::sin(angle * deg_to_rad);
  return {c * x[0] - s * x[1], s * x[0] + c * x[1], x[2]};
}

// ---- Lengths and volumes ----

double veclength(const std::array<std::array<double, 3>, 3>& a, const std::array<double, 3>& b) {
  vec3<double> v{};
  for (int i = 0; i < 3; ++i) v[i] = a[i][0] * b[0] + a[i][1] * b[1] + a[i][2] * b[2];
  return norm(v);
}

// Adds up pyramids with their apex at the centre and their bases on the faces, which are found by
// testing the plane of every vertex triple against all other vertices. The method relies on a
// convex body with the centre inside. Four nested loops make the work grow as the fourth power of
// n.
double polyhedron_volume(int n, const ksx::Matrix<double>& vertices,
                         const std::array<double, 3>& centre) {
  init_err_math3d();
  if (n < 4) {
    Math3D_Error = true;
    Math3D_Error_Text = "The number of vertices for polyhedron volume is less than 4";
    return 0.0;
  }
  // An n larger than the array's columns would read past the end of its storage (a crash or
  // garbage), so the call fails with its own message instead.
  if (vertices.extent(1) < 3 || vertices.extent(2) < n) {
    Math3D_Error = true;
    Math3D_Error_Text = "The number of vertices exceeds the size of the vertex array";
    return 0.0;
  }

  // Vertices relative to the centre.
  const int r0 = vertices.lbound(1), c0 = vertices.lbound(2);
  std::vector<vec3<double>> d(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) d[k][i] = vertices(r0 + i, c0 + k) - centre[i];

  double volume = 0.0;
  for (int i = 0; i < n - 2; ++i) {
    for (int j = i + 1; j < n - 1; ++j) {
      for (int k = j + 1; k < n; ++k) {
        const vec3<double> nrm = cross(minus(d[j], d[i]), minus(d[k], d[i]));
        const double len = norm(nrm);
        // Three colinear or coincident vertices span no triangle: nothing to add, and no
        // normal to divide by.
        if (!(len > 0.0)) continue;
        const double area = 0.5 * len;
        // Signed distance from the centre to the plane, the centre being the origin of d. Its sign
        // depends on the order of the three vertices.
        const double h = dot(d[i], nrm) / len;
        if (std::abs(h) < 1.0e-5) continue;  // the plane passes through the centre
        double divisor = 3.0;
        bool face = true;
        for (int m = 0; m < n; ++m) {
          if (m == i || m == j || m == k) continue;
          // The distance of vertex m from the plane times h. Both factors change sign with the
          // normal, so the product is positive on the centre's side whatever the order of i, j and
          // k. The limits of 0.001 below therefore apply to a squared length.
          const double e = (dot(minus(d[i], d[m]), nrm) / len) * h;
          if (e < -0.001) {  // vertex m beyond the plane: not a face
            face = false;
            break;
          }
          // A four-cornered face is met as four triangles that together cover it twice, hence 6 in
          // place of 3. For a cube of side 2, each face gives four triangles of area 2 at h = 1,
          // so 4 * 2 * 1 / 6 = 4/3, and six faces give 8.
          if (std::abs(e) < 0.001) divisor = 6.0;  // vertex m in the plane
        }
        if (face) volume += area * std::abs(h) / divisor;
      }
    }
  }
  return volume;
}

}  // namespace KSX_Math_3D
