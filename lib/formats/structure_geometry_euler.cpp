// Euler and four-circle angles of orthogonal matrices, frames of three positions and the
// rotation that turns one vector onto another.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "formats/ksx_structure_geometry.h"
#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"

namespace KSX_Structure_Geometry {

namespace {

using KSX_Math_3D::cross_product_dp;
using KSX_Math_General::acosd_dp;

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kPi = std::numbers::pi;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec3 mat_vec(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// v divided by its length; a null vector stays null.
Vec3 unit_or_null(const Vec3& v) {
  const double n2 = dot(v, v);
  if (!(n2 > 0.0)) return v;
  const double n = std::sqrt(n2);
  return {v[0] / n, v[1] / n, v[2] / n};
}

bool in_degrees(const std::optional<std::string>& code) {
  return code && !code->empty() && ((*code)[0] == 'D' || (*code)[0] == 'd');
}

// Arc cosine of a cosine that rounding may have pushed just outside [-1, 1].
double acos_clamped(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

// True when M^T M is the identity within 5e-5 (sum of the nine absolute deviations); a matrix
// with an undefined element is not orthogonal.
bool is_orthogonal(const Mat3& m) {
  Vec3 col[3];
  for (int j = 0; j < 3; ++j) col[j] = {m[0][j], m[1][j], m[2][j]};
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sum += std::abs(dot(col[i], col[j]) - (i == j ? 1.0 : 0.0));
  return sum <= 5.0e-5;
}

void set_error(const char* text) {
  Geometry_Error = true;
  Geometry_Error_Text = text;
}

}  // namespace

void Get_PhiTheChi(const Mat3& M, double& Phi, double& Theta, double& Chi,
                   const std::optional<std::string>& Code) {
  if (!is_orthogonal(M)) {
    set_error(" Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
    return;
  }
  double ph, th, ch;
  if (std::abs(M[2][2] - 1.0) < 1.0e-5) {
    ph = 0.0;
    // M is Rz(phi + chi). The arccosine of M(1,1) alone would give a turn by a negative
    // angle a positive chi, and the angles would not build M again: the sine keeps the sign.
    th = 0.0;
    ch = std::atan2(M[1][0], M[0][0]);
  } else if (std::abs(M[2][2] + 1.0) < 1.0e-5) {
    ph = 0.0;
    // Ry(pi) Rz(chi) has M(1,1) = -cos chi and M(2,1) = sin chi.
    th = kPi;
    ch = std::atan2(M[1][0], -M[0][0]);
  } else {
    th = acos_clamped(M[2][2]);
    ph = std::atan2(M[1][2], M[0][2]);
    ch = std::atan2(M[2][1], -M[2][0]);
  }
  const double f = in_degrees(Code) ? kRadToDeg : 1.0;
  Phi = ph * f;
  Theta = th * f;
  Chi = ch * f;
}

void Get_OmegaChiPhi(const Mat3& M, double& Omega, double& Chi, double& Phi,
                     const std::optional<std::string>& Code) {
  if (!is_orthogonal(M)) {
    set_error(" Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
    return;
  }
  double om, ch, ph;
  if (std::abs(M[2][2] - 1.0) < 1.0e-5) {
    om = 0.0;
    ch = 0.0;
    ph = std::atan2(M[0][1], M[0][0]);
  } else if (std::abs(M[2][2] + 1.0) < 1.0e-5) {
    // Rz(0) Ry(pi) Rz(-phi) has M(1,1) = -cos phi and M(1,2) = -sin phi.
    om = 0.0;
    ch = kPi;
    ph = std::atan2(-M[0][1], -M[0][0]);
  } else {
    om = std::atan2(-M[1][2], M[0][2]);
    ph = std::atan2(-M[2][1], -M[2][0]);
    ch = std::atan2(std::sqrt(M[2][0] * M[2][0] + M[2][1] * M[2][1]), M[2][2]);
  }
  const double f = in_degrees(Code) ? kRadToDeg : 1.0;
  Omega = om * f;
  Chi = ch * f;
  Phi = ph * f;
}

void Get_Molecule_Frame_Angles(const Vec3& x1, const Vec3& x2, const Vec3& x3, const Mat3& T,
                               double& Phi, double& Theta, double& Chi, Mat3* R,
                               const std::optional<std::string>& Code) {
  const Vec3 e1 = unit_or_null(mat_vec(T, sub(x1, x3)));
  const Vec3 w = unit_or_null(mat_vec(T, sub(x2, x3)));
  const Vec3 e3 = unit_or_null(cross_product_dp(e1, w));
  const Vec3 e2 = cross_product_dp(e3, e1);
  Mat3 r{};
  for (int i = 0; i < 3; ++i) r[i] = {e2[i], e3[i], e1[i]};
  if (R) *R = r;
  Get_PhiTheChi(r, Phi, Theta, Chi, Code);
}

void Get_Rotation_U_To_V(const Vec3& u, const Vec3& v, Mat3& R, Vec3* Axis, double* Angle) {
  if (Angle) *Angle = 0.0;
  if (Axis) *Axis = {0.0, 0.0, 0.0};

  auto largest = [](const Vec3& a) {
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::abs(a[i]) > std::abs(a[k])) k = i;
    return k;
  };
  const int iu = largest(u), iv = largest(v);
  bool parallel = false;
  if (iu == iv) {
    if (std::abs(v[iv]) <= 1.0e-5) {
      parallel = true;
    } else {
      const double ratio = u[iu] / v[iv];
      parallel = true;
      for (int k = 0; k < 3; ++k)
        if (std::abs(u[k] - ratio * v[k]) > 1.0e-5) parallel = false;
    }
  }
  const double nu = std::sqrt(dot(u, u)), nv = std::sqrt(dot(v, v));
  // A null vector has no direction to turn from or onto: the identity, as for parallel ones.
  if (parallel || !(nu > 0.0) || !(nv > 0.0)) {
    const double s = (parallel && u[iu] * v[iv] < 0.0) ? -1.0 : 1.0;
    R = {{{s, 0.0, 0.0}, {0.0, s, 0.0}, {0.0, 0.0, s}}};
    return;
  }
  const Vec3 axis = cross_product_dp(u, v);
  const double angle = acosd_dp(dot(u, v) / nv / nu);
  R = KSX_Crystal_Metrics::rot_matrix(axis, angle);
  if (Axis) *Axis = axis;
  if (Angle) *Angle = angle;
}

}  // namespace KSX_Structure_Geometry
