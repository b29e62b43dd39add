// Distances, torsion and vector angles, folding, rotation matrices and point lists.
#include <algorithm>
#include <cmath>
#include <new>

#include "formats/ksx_structure_geometry.h"
#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"

namespace KSX_Structure_Geometry {

namespace {

using KSX_Math_3D::cross_product_dp;
using KSX_Math_General::acosd_dp;
using KSX_Math_General::cosd_dp;
using KSX_Math_General::modulo_lat;
using KSX_Math_General::sind_dp;

constexpr double kDegToRad = 0.017453292519943295;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The vector is a column on the right of m, so Cr_Orth_cel turns a difference of fractional
// coordinates into a Cartesian one.
Vec3 mat_vec(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// True when the optional one-character code asks for degrees.
bool in_degrees(const std::optional<std::string>& code) {
  return code && !code->empty() && ((*code)[0] == 'D' || (*code)[0] == 'd');
}

// Any code but D or d, an absent or empty one included, leaves the angle in radians: 180 with "D"
// becomes 3.14159, without a code it stays 180.
double to_radians(double angle, const std::optional<std::string>& code) {
  return in_degrees(code) ? angle * kDegToRad : angle;
}

// Angle between u and v, with the metric g (from its lower bounds) when given.
double vector_angle(std::span<const double> u, std::span<const double> v,
                    const ksx::Matrix<double>* g) {
  // Surplus components of the longer vector are ignored. If either vector is empty, both squares
  // stay 0 and the angle is 0.
  const std::size_t n = std::min(u.size(), v.size());
  if (!g) {
    double uu = 0.0, vv = 0.0, uv = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      uu += u[i] * u[i];
      vv += v[i] * v[i];
      uv += u[i] * v[i];
    }
    const double nu = std::sqrt(uu), nv = std::sqrt(vv);
    // The limit is on the absolute length, so a very short vector counts as null and no division
    // by its length takes place.
    if (nu < 1.0e-5 || nv < 1.0e-5) return 0.0;
    return acosd_dp(uv / nu / nv);
  }
  // A metric smaller than the vectors cannot be applied.
  if (static_cast<std::size_t>(g->extent(1)) < n || static_cast<std::size_t>(g->extent(2)) < n)
    return 0.0;
  const int r0 = g->lbound(1), c0 = g->lbound(2);
  // The bilinear form a·(g b) over the leading n by n block; it stands in for the plain dot
  // product in the same cosine formula.
  auto form = [&](std::span<const double> a, std::span<const double> b) {
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      double gb = 0.0;
      for (std::size_t j = 0; j < n; ++j)
        gb += (*g)(r0 + static_cast<int>(i), c0 + static_cast<int>(j)) * b[j];
      s += a[i] * gb;
    }
    return s;
  };
  const double uu = form(u, u), vv = form(v, v), uv = form(u, v);
  // A metric that is not positive definite can give a negative square; the angle is then 0.
  const double nu = uu > 0.0 ? std::sqrt(uu) : 0.0;
  const double nv = vv > 0.0 ? std::sqrt(vv) : 0.0;
  if (nu < 1.0e-5 || nv < 1.0e-5) return 0.0;
  return acosd_dp(uv / nu / nv);
}

std::vector<double> to_real(std::span<const int> v) { return {v.begin(), v.end()}; }

}  // namespace

// The coordination routines and the Euler extractions set this state but do not clear it. Call
// this before them when their own outcome is to be tested, or an earlier error still shows.
void Reset_Geometry_Error() {
  Geometry_Error = false;
  Geometry_Error_Text.clear();
}

double Calc_Torsion_Angle_Vec(const Vec3& u, const Vec3& v, const Vec3& w) {
  const Vec3 p = cross_product_dp(u, v);
  const Vec3 q = cross_product_dp(v, w);
  const double np = norm(p), nq = norm(q);
  // When three successive points lie on a line, a plane normal vanishes and the torsion is
  // undefined; 0 is returned without an error.
  if (np < 1.0e-5 || nq < 1.0e-5) return 0.0;
  const double a = acosd_dp(dot(p, q) / np / nq);
  const Vec3 m = cross_product_dp(p, q);
  // The vector m lies along v, on the side given by the sign of u·(v×w), which supplies the sign
  // the arc cosine lacks. For u, v, w along x, y, z: p = z, q = x, m = y, so s = 1 and the result
  // is -90 degrees.
  const double s = dot(m, v) < 0.0 ? -1.0 : 1.0;
  return -s * a;
}

double Calc_Torsion_Angle(const Vec3& P1, const Vec3& P2, const Vec3& P3, const Vec3& P4) {
  return Calc_Torsion_Angle_Vec(sub(P2, P1), sub(P3, P2), sub(P4, P3));
}

double Calc_Vector_Angle(std::span<const double> u, std::span<const double> v) {
  return vector_angle(u, v, nullptr);
}
double Calc_Vector_Angle(std::span<const double> u, std::span<const double> v,
                         const ksx::Matrix<double>& g) {
  return vector_angle(u, v, &g);
}
double Calc_Vector_Angle(std::span<const int> u, std::span<const int> v) {
  const auto ru = to_real(u), rv = to_real(v);
  return vector_angle(ru, rv, nullptr);
}
double Calc_Vector_Angle(std::span<const int> u, std::span<const int> v,
                         const ksx::Matrix<double>& g) {
  const auto ru = to_real(u), rv = to_real(v);
  return vector_angle(ru, rv, &g);
}

double Fold_Angle(double x) {
  constexpr double kSixPi = 18.84955592153876;
  constexpr double kTwoPi = 6.283185307179586;
  constexpr double kPi = 3.141592653589793;
  // fmod keeps the sign of its first argument, so three turns are added first to make it
  // non-negative for x down to -6 pi. For x = 4 the remainder is 4, above pi, and the result is
  // -2.2832.
  double y = std::fmod(x + kSixPi, kTwoPi);
  if (y > kPi) y -= kTwoPi;
  return y;
}

std::vector<double> Fold_Angle(const std::vector<double>& x) {
  std::vector<double> r(x.size());
  // The lambda selects the scalar overload; the bare overloaded name could not be deduced as the
  // callable.
  std::transform(x.begin(), x.end(), r.begin(), [](double v) { return Fold_Angle(v); });
  return r;
}

double Fold_Coordinate(double x) {
  // The shift makes the sum non-negative for x down to -10, so that cutting towards zero leaves a
  // fraction in [0, 1): -0.25 gives 9.75 and then 0.75.
  const double f = x + 10.0;
  return f - std::trunc(f);
}

// The vector forms go through modulo_lat, not through the scalar form above, so a change to one
// does not reach the other.
Vec3 Fold_Coordinate(const Vec3& x) { return modulo_lat(x); }
std::vector<double> Fold_Coordinate(const std::vector<double>& x) { return modulo_lat(x); }

double Calc_Distance_Frac(const Vec3& x1, const Vec3& x2, const Cell_Type& Cell) {
  // No lattice translation is tried: positions 0.05 and 0.95 along one axis count as 0.9 of a cell
  // apart.
  return norm(mat_vec(Cell.Cr_Orth_cel, sub(x2, x1)));
}

double Calc_Distance_Coords(const Vec3& x1, const Vec3& x2,
                            const std::optional<std::string>& Code) {
  // An absent code means Cartesian. An empty one becomes a blank, matches neither system and ends
  // in the 0 returned for unknown codes.
  const char c = !Code ? 'C' : (Code->empty() ? ' ' : (*Code)[0]);
  if (c == 'C' || c == 'c') return norm(sub(x2, x1));
  if (c == 'S' || c == 's') {
    // The components are radius, polar angle from z and azimuth, in degrees: (2, 90, 0) becomes
    // (2, 0, 0).
    auto cart = [](const Vec3& s) {
      const double st = sind_dp(s[1]);
      return Vec3{s[0] * st * cosd_dp(s[2]), s[0] * st * sind_dp(s[2]), s[0] * cosd_dp(s[1])};
    };
    return norm(sub(cart(x2), cart(x1)));
  }
  return 0.0;
}

void Calc_Distance_Sigma(const Cell_Type& Cell, const ksx::Array<double, 3>& D, const Vec3& x0,
                         const Vec3& x1, const Vec3& s0, const Vec3& s1, double& dis,
                         double& sdis) {
  const Vec3 delta = sub(x1, x0);
  const Vec3 y = mat_vec(Cell.Cr_Orth_cel, delta);
  dis = norm(y);
  if (dis <= 0.0) {
    // Coincident positions: no direction to propagate the uncertainties along.
    sdis = 0.0;
    return;
  }
  // The angle deviations are turned into radians, so the last three slices of D must be
  // derivatives per radian.
  const std::array<double, 6> sig = {Cell.cell_len_std[0], Cell.cell_len_std[1],
                                     Cell.cell_len_std[2], Cell.cell_ang_std[0] * kDegToRad,
                                     Cell.cell_ang_std[1] * kDegToRad,
                                     Cell.cell_ang_std[2] * kDegToRad};
  double S = 0.0;
  // The cell terms need all six derivative matrices; a smaller array contributes none.
  const bool have_d = D.extent(1) >= 3 && D.extent(2) >= 3 && D.extent(3) >= 6;
  if (have_d) {
    const int l1 = D.lbound(1), l2 = D.lbound(2), l3 = D.lbound(3);
    for (int k = 0; k < 6; ++k) {
      // For cell parameter k, g is y·(dM/dk delta), which is dis times the derivative of the
      // distance; the common factor 1/dis is applied once at the end.
      double g = 0.0;
      for (int r = 0; r < 3; ++r) {
        double dd = 0.0;
        for (int c = 0; c < 3; ++c) dd += D(l1 + r, l2 + c, l3 + k) * delta[c];
        g += y[r] * dd;
      }
      const double t = g * sig[k];
      S += t * t;
    }
  }
  for (int m = 0; m < 3; ++m) {
    // h is dis times the derivative along fractional axis m. Both ends share its size with
    // opposite signs, so their variances add.
    double h = 0.0;
    for (int r = 0; r < 3; ++r) h += Cell.Cr_Orth_cel[r][m] * y[r];
    S += h * h * (s0[m] * s0[m] + s1[m] * s1[m]);
  }
  // With a unit matrix, no cell deviations, delta (2, 0, 0) and x deviations 0.03 and 0.04, S = 4
  // * 0.0025 = 0.01 and sdis = 0.1 / 2 = 0.05.
  sdis = std::sqrt(S) / dis;
}

// M is the product Rz(Phi) Ry(Theta) Rz(Chi). Get_PhiTheChi reads the angles back from the last
// row and column, so the two must keep the same convention.
void Set_Euler_Matrix(Mat3& M, double Phi, double Theta, double Chi,
                      const std::optional<std::string>& Code) {
  const double ph = to_radians(Phi, Code), th = to_radians(Theta, Code),
               ch = to_radians(Chi, Code);
  const double cp = std::cos(ph), sp = std::sin(ph);
  const double ct = std::cos(th), st = std::sin(th);
  const double cc = std::cos(ch), sc = std::sin(ch);
  M[0] = {cp * ct * cc - sp * sc, -cp * ct * sc - sp * cc, cp * st};
  M[1] = {sp * ct * cc + cp * sc, cp * cc - sp * ct * sc, sp * st};
  M[2] = {-st * cc, st * sc, ct};
}

void Set_Matrix_Rx(Mat3& M, double Angle, const std::optional<std::string>& Code) {
  const double a = to_radians(Angle, Code);
  const double c = std::cos(a), s = std::sin(a);
  M[0] = {1.0, 0.0, 0.0};
  M[1] = {0.0, c, -s};
  M[2] = {0.0, s, c};
}

// The sine signs are mirrored against Rx and Rz because a positive turn about y takes z towards x.
void Set_Matrix_Ry(Mat3& M, double Angle, const std::optional<std::string>& Code) {
  const double a = to_radians(Angle, Code);
  const double c = std::cos(a), s = std::sin(a);
  M[0] = {c, 0.0, s};
  M[1] = {0.0, 1.0, 0.0};
  M[2] = {-s, 0.0, c};
}

void Set_Matrix_Rz(Mat3& M, double Angle, const std::optional<std::string>& Code) {
  const double a = to_radians(Angle, Code);
  const double c = std::cos(a), s = std::sin(a);
  M[0] = {c, -s, 0.0};
  M[1] = {s, c, 0.0};
  M[2] = {0.0, 0.0, 1.0};
}

// R is Rx Ry Rz for the three angles, in degrees without a code; a column vector is turned about z
// first and about x last.
void Set_Matrix_Rxyz(const Vec3& Ang, Mat3& R) {
  const double ca = cosd_dp(Ang[0]), sa = sind_dp(Ang[0]);
  const double cb = cosd_dp(Ang[1]), sb = sind_dp(Ang[1]);
  const double cg = cosd_dp(Ang[2]), sg = sind_dp(Ang[2]);
  R[0] = {cb * cg, -cb * sg, sb};
  R[1] = {ca * sg + sa * sb * cg, ca * cg - sa * sb * sg, -sa * cb};
  R[2] = {sa * sg - ca * sb * cg, sa * cg + ca * sb * sg, ca * cb};
}

void Get_Axis_Angle(const Mat3& M, Vec3& Axis, double& Angle) {
  // The trace of a rotation is 1 + 2 cos(angle): a trace of 0 gives t = -0.5 and 120 degrees. The
  // clamp keeps rounding from leaving the arc cosine's domain.
  const double t = std::clamp((M[0][0] - 1.0 + M[1][1] + M[2][2]) * 0.5, -1.0, 1.0);
  Angle = acosd_dp(t);
  // The off-diagonal differences used otherwise have length 2 sin(angle) and vanish at 180
  // degrees. There M = 2 n nT - 1, so each diagonal element plus 1 is twice a squared component of
  // the axis n. Axis is not normalised in either branch.
  if (std::abs(std::abs(Angle) - 180.0) < 0.001) {
    // Rounding can leave a diagonal element just below -1; its square root is then 0.
    auto root = [](double v) { return v > 0.0 ? std::sqrt(v) : 0.0; };
    const double t12 = M[0][1] < 0.0 ? -1.0 : 1.0;
    const double t13 = M[0][2] < 0.0 ? -1.0 : 1.0;
    Axis = {root(M[0][0] + 1.0), t12 * root(M[1][1] + 1.0), t13 * root(M[2][2] + 1.0)};
  } else {
    Axis = {M[1][2] - M[2][1], M[2][0] - M[0][2], M[0][1] - M[1][0]};
  }
}

// Only empty arrays are sized; those already filled keep their size whatever n is, and their
// contents are reset. For another size, call Free_Point_Set first.
void Alloc_Point_Set(int n, Point_Set_Type& List, int& Status) {
  if (n <= 0) {
    // Status 1 leaves the list untouched.
    Status = 1;
    return;
  }
  Status = 0;
  try {
    if (List.Point_Name.empty()) List.Point_Name.resize(static_cast<std::size_t>(n));
    if (List.Point_Tag.empty()) List.Point_Tag.resize(static_cast<std::size_t>(n));
    if (List.Point_X.empty()) List.Point_X = ksx::Matrix<double>(3, n);
  } catch (const std::exception&) {
    // Arrays sized before the failure stay in the list, and the reset below is not reached.
    Status = 2;
    return;
  }
  for (auto& name : List.Point_Name) name.clear();
  List.N_Points = 0;
  std::fill(List.Point_Tag.begin(), List.Point_Tag.end(), 0);
  List.Point_X.fill(0.0);
}

void Free_Point_Set(Point_Set_Type& List) {
  List.Point_Name = {};
  List.Point_Tag = {};
  List.Point_X = ksx::Matrix<double>();
}

}  // namespace KSX_Structure_Geometry
