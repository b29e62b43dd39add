// KSX_Math_3D: conversions between Cartesian, cylindrical and spherical coordinates, the plane
// through three points and the centroid of a set of vertices.
#include <cmath>
#include <numbers>

#include "math/ksx_math_3d.h"

namespace KSX_Math_3D {

namespace {

template <class T>
using vec3 = std::array<T, 3>;

constexpr double deg_to_rad = 0.017453292519943295;
constexpr double rad_to_deg = 57.29577951308232;

// Only the first character of the mode is examined; "D" or "d" selects degrees.
bool in_degrees(const std::optional<std::string>& mode) {
  // The tests run left to right, so the string is read only when it exists and has a first
  // character; an absent or empty mode means radians.
  return mode && !mode->empty() && ((*mode)[0] == 'D' || (*mode)[0] == 'd');
}

template <class T>
vec3<T> cart_from_cylin(T rho, T phi, T z, bool deg) {
  // phi is a by-value copy, so the caller's angle stays in its own unit. With rho = 2 and phi = 90
  // degrees the result is (0, 2, z) up to rounding.
  if (deg) phi *= static_cast<T>(deg_to_rad);
  return {rho * std::cos(phi), rho * std::sin(phi), z};
}

template <class T>
void cylindr_coord(const vec3<T>& x, T& rho, T& phi, T& z, bool deg) {
  z = x[2];
  rho = std::sqrt(x[0] * x[0] + x[1] * x[1]);
  // Within Math3D_Eps of the axis in both x and y the angle would be mostly rounding noise, so it
  // is set to zero, while rho keeps its small value. Elsewhere atan2 picks the right quadrant:
  // (-1, 0, z) gives 180 degrees, not 0.
  if (std::abs(x[1]) > Math3D_Eps || std::abs(x[0]) > Math3D_Eps)
    phi = std::atan2(x[1], x[0]);
  else
    phi = 0;  // a point on the z axis
  if (deg) phi *= static_cast<T>(rad_to_deg);
}

template <class T>
vec3<T> cart_from_spher(T r, T theta, T phi, bool deg) {
  if (deg) {
    theta *= static_cast<T>(deg_to_rad);
    phi *= static_cast<T>(deg_to_rad);
  }
  const T st = std::sin(theta);
  return {r * std::cos(phi) * st, r * std::sin(phi) * st, r * std::cos(theta)};
}

template <class T>
void spheric_coord(const vec3<T>& x, T& r, T& theta, T& phi, bool deg) {
  r = std::sqrt(x[2] * x[2] + (x[1] * x[1] + x[0] * x[0]));
  // The origin has no direction. Returning here avoids the division by r below, and skipping the
  // degree conversion is harmless because both angles are zero.
  if (r <= 0) {
    theta = 0;
    phi = 0;
    return;
  }
  T q = x[2] / r;
  // Rounding can push the ratio slightly beyond 1 or -1, where acos would return NaN.
  if (q > 1) q = 1;
  if (q < -1) q = -1;
  theta = std::acos(q);
  const T pi = static_cast<T>(std::numbers::pi);
  // The comparison with pi needs theta in radians, so it must come before the conversion to
  // degrees. For example, (0, 0, -2) gives theta = pi here and leaves with r = 2, theta = 180 and
  // phi = 0 in degree mode.
  if (theta < Math3D_Eps || std::abs(theta - pi) < Math3D_Eps)
    phi = 0;  // a point on the polar axis
  else
    phi = std::atan2(x[1], x[0]);
  if (deg) {
    theta *= static_cast<T>(rad_to_deg);
    phi *= static_cast<T>(rad_to_deg);
  }
}

double dot(const vec3<double>& a, const vec3<double>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double norm(const vec3<double>& a) { return std::hypot(a[0], a[1], a[2]); }

vec3<double> minus(const vec3<double>& a, const vec3<double>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// Solution of m c = g by Cramer's rule, given det m.
vec3<double> cramer(const std::array<vec3<double>, 3>& m, const vec3<double>& g, double det) {
  vec3<double> c{};
  for (int k = 0; k < 3; ++k) {
    // Each unknown starts from a fresh copy of m, so that only column k holds g; reusing one copy
    // would leave the earlier replacements in place.
    std::array<vec3<double>, 3> mk = m;
    for (int i = 0; i < 3; ++i) mk[i][k] = g[i];
    // det must not be zero. Both callers reject a magnitude up to 1.0e-4 before they come here.
    c[k] = determ_a_r(mk) / det;
  }
  return c;
}

// Records the error without throwing or leaving the caller, so each call has to be followed by a
// return.
void fail(const char* text) {
  Math3D_Error = true;
  Math3D_Error_Text = text;
}

}  // namespace

// ---- Conversions ----

void get_cart_from_cylin_dp(double rho, double phi, double z, std::array<double, 3>& xo,
                            const std::optional<std::string>& mode) {
  xo = cart_from_cylin(rho, phi, z, in_degrees(mode));
}

void get_cart_from_cylin_sp(float rho, float phi, float z, std::array<float, 3>& xo,
                            const std::optional<std::string>& mode) {
  xo = cart_from_cylin(rho, phi, z, in_degrees(mode));
}

void get_cylindr_coord_dp(const std::array<double, 3>& xo, double& rho, double& phi, double& z,
                          const std::optional<std::string>& mode) {
  cylindr_coord(xo, rho, phi, z, in_degrees(mode));
}

void get_cylindr_coord_sp(const std::array<float, 3>& xo, float& rho, float& phi, float& z,
                          const std::optional<std::string>& mode) {
  cylindr_coord(xo, rho, phi, z, in_degrees(mode));
}

void get_cart_from_spher_dp(double r, double theta, double phi, std::array<double, 3>& xo,
                            const std::optional<std::string>& mode) {
  xo = cart_from_spher(r, theta, phi, in_degrees(mode));
}

void get_cart_from_spher_sp(float r, float theta, float phi, std::array<float, 3>& xo,
                            const std::optional<std::string>& mode) {
  xo = cart_from_spher(r, theta, phi, in_degrees(mode));
}

void get_spheric_coord_dp(const std::array<double, 3>& xo, double& r, double& theta,
                          double& phi, const std::optional<std::string>& mode) {
  spheric_coord(xo, r, theta, phi, in_degrees(mode));
}

void get_spheric_coord_sp(const std::array<float, 3>& xo, float& r, float& theta, float& phi,
                          const std::optional<std::string>& mode) {
  spheric_coord(xo, r, theta, phi, in_degrees(mode));
}

// ---- Plane and centroid ----

void get_plane_from_points(const std::array<double, 3>& p1, const std::array<double, 3>& p2,
                           const std::array<double, 3>& p3, double& a, double& b, double& c,
                           double& d) {
  // (a, b, c) is the cross product (p2 - p1) x (p3 - p1). It is not normalised: its length is
  // twice the area of the triangle, and collinear points give zero without any error being raised
  // here.
  a = (p2[1] - p1[1]) * (p3[2] - p1[2]) - (p2[2] - p1[2]) * (p3[1] - p1[1]);
  b = (p2[2] - p1[2]) * (p3[0] - p1[0]) - (p3[2] - p1[2]) * (p2[0] - p1[0]);
  c = (p3[1] - p1[1]) * (p2[0] - p1[0]) - (p2[1] - p1[1]) * (p3[0] - p1[0]);
  // Chosen so that a x + b y + c z + d = 0 holds at p2, and therefore at the other two points as
  // well.
  d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

void get_centroid_coord(int n, const ksx::Matrix<double>& vertices,
                        std::array<double, 3>& centroid, std::array<double, 3>& barycentre) {
  init_err_math3d();
  // Both results are zeroed before the checks, so every failing return leaves them at the origin.
  centroid = {0.0, 0.0, 0.0};
  barycentre = {0.0, 0.0, 0.0};
  if (n < 3) {
    fail("Centroid calculation needs 3 vertives as minimum");
    return;
  }
  // An n larger than the array's columns would read past the end of its storage (a crash or
  // garbage), so the call fails with its own message instead.
  if (vertices.extent(1) < 3 || vertices.extent(2) < n) {
    fail("The number of vertices exceeds the size of the vertex array");
    return;
  }
  // Each column is one vertex and its first three rows are x, y and z. Indices are offset from the
  // lower bounds, so the array need not start at a particular index.
  const int r0 = vertices.lbound(1), c0 = vertices.lbound(2);
  auto vertex = [&](int k) {  // k from 0
    return vec3<double>{vertices(r0, c0 + k), vertices(r0 + 1, c0 + k),
                        vertices(r0 + 2, c0 + k)};
  };

  // Three points always lie in one plane, which would make the sphere fit below singular. They get
  // the centre of their circumscribed circle instead.
  if (n == 3) {
    const vec3<double> p1 = vertex(0), p2 = vertex(1), p3 = vertex(2);
    vec3<double> nrm{};
    double d = 0.0;
    get_plane_from_points(p1, p2, p3, nrm[0], nrm[1], nrm[2], d);
    if (norm(nrm) <= 1.0e-4) {
      fail("Imposible to define a Plane with the three given points");
      return;
    }
    const vec3<double> u = minus(p2, p1), w = minus(p3, p1);
    const double lu = norm(u), lw = norm(w);
    // Coincident points already stop at the test above with a zero normal. This one catches a very
    // short side beside a long one: lengths 5e-5 and 10 at right angles give a normal of length
    // 5e-4, which passes there.
    if (lu <= 1.0e-4 || lw <= 1.0e-4) {
      fail("Check your points! Seems that two of them are equal");
      return;
    }
    // The plane of the points and the perpendicular bisector planes of p1-p2 and p1-p3.
    const vec3<double> uu{u[0] / lu, u[1] / lu, u[2] / lu};
    const vec3<double> wu{w[0] / lw, w[1] / lw, w[2] / lw};
    const vec3<double> mu{p1[0] + 0.5 * u[0], p1[1] + 0.5 * u[1], p1[2] + 0.5 * u[2]};
    const vec3<double> mw{p1[0] + 0.5 * w[0], p1[1] + 0.5 * w[1], p1[2] + 0.5 * w[2]};
    // Each row is a plane normal and g holds the matching offsets. For (0,0,0), (2,0,0), (0,2,0)
    // the rows are (0,0,4), (1,0,0), (0,1,0) and g is (0,1,1), so the centroid is (1,1,0) while
    // the barycentre is (2/3,2/3,0).
    const std::array<vec3<double>, 3> m{nrm, uu, wu};
    const vec3<double> g{-d, dot(mu, uu), dot(mw, wu)};
    const double det = determ_a_r(m);
    if (std::abs(det) <= 1.0e-4) {
      fail("Determinant is singular to calculate Centroid point");
      return;
    }
    centroid = cramer(m, g, det);
    for (int i = 0; i < 3; ++i) barycentre[i] = (p1[i] + p2[i] + p3[i]) / 3.0;
    return;
  }

  // Best-fitting sphere: moments up to the third order.
  double sx = 0, sy = 0, sz = 0;
  double sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
  double sxxx = 0, syyy = 0, szzz = 0, sxyy = 0, sxxy = 0, sxzz = 0, sxxz = 0, syzz = 0,
         syyz = 0;
  for (int k = 0; k < n; ++k) {
    const vec3<double> p = vertex(k);
    const double x = p[0], y = p[1], z = p[2];
    sx += x;
    sy += y;
    sz += z;
    sxx += x * x;
    syy += y * y;
    szz += z * z;
    sxy += x * y;
    sxz += x * z;
    syz += y * z;
    sxxx += x * x * x;
    syyy += y * y * y;
    szzz += z * z * z;
    sxyy += x * y * y;
    sxxy += x * x * y;
    sxzz += x * z * z;
    sxxz += x * x * z;
    syzz += y * z * z;
    syyz += y * y * z;
  }
  const double dn = n;
  const double r = sxx + syy + szz;
  std::array<vec3<double>, 3> a{};
  // Subtracting the products of the sums over n refers the second moments to the mean of the
  // vertices, which removes the unknown radius from the least-squares equations and leaves only
  // the centre.
  a[0][0] = sxx - sx * sx / dn;
  a[1][1] = syy - sy * sy / dn;
  a[2][2] = szz - sz * sz / dn;
  a[0][1] = a[1][0] = sxy - sx * sy / dn;
  a[0][2] = a[2][0] = sxz - sx * sz / dn;
  a[1][2] = a[2][1] = syz - sy * sz / dn;
  // For (0,0,0), (2,0,0), (0,2,0), (0,0,2) the matrix has 3 on the diagonal and -1 elsewhere, and
  // each g is (8 - 2 * 12 / 4) / 2 = 1, so the centre is (1,1,1), at equal distance from all four.
  const vec3<double> g{(sxxx + sxyy + sxzz - sx * r / dn) / 2.0,
                       (syyy + sxxy + syzz - sy * r / dn) / 2.0,
                       (szzz + sxxz + syyz - sz * r / dn) / 2.0};
  const double det = determ_a_r(a);
  // Vertices that all lie in one plane make the matrix singular, so four or more coplanar points
  // end here with an error, and the barycentre stays zero too.
  if (std::abs(det) <= 1.0e-4) {
    fail("Determinant is singular to calculate Centroid point");
    return;
  }
  centroid = cramer(a, g, det);
  barycentre = {sx / dn, sy / dn, sz / dn};
}

}  // namespace KSX_Math_3D
