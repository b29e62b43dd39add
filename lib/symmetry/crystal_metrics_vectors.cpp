// KSX_Crystal_Metrics: Cartesian vectors and rotation matrices from the cell, derivatives of
// the orthogonalisation matrix and standard deviations of the volume.
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace KSX_Crystal_Metrics {

namespace {

using mat3 = std::array<std::array<double, 3>, 3>;
using vec3 = std::array<double, 3>;

using KSX_Math_General::cosd_dp;
using KSX_Math_General::sind_dp;

constexpr double deg_to_rad = 0.017453292519943295;

vec3 mat_vec(const mat3& m, const vec3& v) {
  vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

double length(const vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

std::string trim_right(const std::string& s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Rodrigues formula; u is taken by value because it is normalised in place. For u = (0, 0, 1) and
// 90 degrees, c = 0, s = 1 and m = 1, so the first column is (0, 1, 0): x turns into y.
mat3 rotation_about(vec3 u, double angle) {
  const double len = length(u);
  if (len < 1.17549435e-38) {
    u = {0.0, 0.0, 1.0};
  } else {
    for (double& x : u) x /= len;
  }
  const double c = cosd_dp(angle), s = sind_dp(angle), m = 1.0 - c;
  const double x = u[0], y = u[1], z = u[2];
  mat3 r{};
  r[0] = {c + x * x * m, x * y * m - z * s, x * z * m + y * s};
  r[1] = {x * y * m + z * s, c + y * y * m, y * z * m - x * s};
  r[2] = {x * z * m - y * s, y * z * m + x * s, c + z * z * m};
  return r;
}

}  // namespace

vec3 cart_vector(const std::string& mode, const vec3& v, const Cell_Type& celda) {
  const std::string m = trim_right(mode);
  if (m == "d" || m == "D") return mat_vec(celda.Cr_Orth_cel, v);
  // GR turns reciprocal components into components along a, b, c, which Cr_Orth_cel can then take;
  // GD does the opposite step for "bld".
  if (m == "r" || m == "R") return mat_vec(celda.Cr_Orth_cel, mat_vec(celda.GR, v));
  if (m == "bl" || m == "BL") return mat_vec(celda.BL_M, v);
  if (m == "bld" || m == "BLD") return mat_vec(celda.BL_M, mat_vec(celda.GD, v));
  return vec3{};  // mode not recognised
}

vec3 cart_u_vector(const std::string& mode, const vec3& v, const Cell_Type& celda) {
  vec3 r = cart_vector(mode, v, celda);
  const double len = length(r);
  // An unrecognised mode also arrives here as the zero vector, and the test keeps it from becoming
  // NaN.
  if (len > 0.0)
    for (double& x : r) x /= len;
  return r;
}

mat3 rot_matrix(const vec3& axis, double angle) { return rotation_about(axis, angle); }

mat3 rot_matrix(const vec3& axis, double angle, const Cell_Type& celda) {
  // The axis may have any length, since rotation_about normalises it after the change to Cartesian
  // components.
  return rotation_about(mat_vec(celda.Cr_Orth_cel, axis), angle);
}

void get_deriv_orth_cell(const Cell_Type& cellp, ksx::Array<double, 3>& de_orthcell,
                         const std::optional<std::string>& cartype) {
  // Indices count from 1. Elements that are zero for the chosen frame are not assigned below, so
  // they rely on the new array starting at zero.
  de_orthcell = ksx::Array<double, 3>(3, 3, 6);
  auto& d = de_orthcell;
  const double a = cellp.cell_len[0], b = cellp.cell_len[1], c = cellp.cell_len[2];
  const double ca = cosd_dp(cellp.cell_ang[0]), cb = cosd_dp(cellp.cell_ang[1]),
               cg = cosd_dp(cellp.cell_ang[2]);
  const double sa = sind_dp(cellp.cell_ang[0]), sb = sind_dp(cellp.cell_ang[1]),
               sg = sind_dp(cellp.cell_ang[2]);
  // The cart_frame of cellp is not consulted: cartype must name the frame the cell was set up
  // with, or the derivatives belong to another matrix.
  const bool x_along_a = cartype && !cartype->empty() && ((*cartype)[0] == 'A' || (*cartype)[0] == 'a');

  if (x_along_a) {
    const double g = (ca - cb * cg) / sg;
    // c lies along the unit vector (cb, g, u), so u follows from cb^2 + g^2 + u^2 = 1, and u du =
    // sb cb dbeta - g dg gives the (3, 3) terms. A flat cell has u = 0, by which the formulas
    // cannot divide.
    const double u = std::sqrt(sb * sb - g * g);
    const double dg_gamma = (cb - ca * cg) / (sg * sg);  // dg/dgamma
    d(1, 1, 1) = 1.0;
    d(1, 2, 2) = cg;
    d(1, 2, 6) = -b * sg;
    d(1, 3, 3) = cb;
    d(1, 3, 5) = -c * sb;
    d(2, 2, 2) = sg;
    d(2, 2, 6) = b * cg;
    d(2, 3, 3) = g;
    d(2, 3, 4) = -c * sa / sg;
    d(2, 3, 5) = c * sb * cg / sg;
    d(2, 3, 6) = c * dg_gamma;
    d(3, 3, 3) = u;
    d(3, 3, 4) = c * g * sa / (sg * u);
    d(3, 3, 5) = c * (sb * cb - g * sb * cg / sg) / u;
    d(3, 3, 6) = -c * g * dg_gamma / u;
  } else {
    const double h = (cg - ca * cb) / sa;
    // Here a lies along (u, h, cb), b along (0, sa, ca) and c along z. For a = 4 and beta = 90,
    // d(3, 1, 5) = -4: opening beta by 0.01 radian lowers the z component of a by 0.04.
    const double u = std::sqrt(sb * sb - h * h);
    const double dh_alpha = (cb - ca * cg) / (sa * sa);  // dh/dalpha
    d(1, 1, 1) = u;
    d(1, 1, 4) = -a * h * dh_alpha / u;
    d(1, 1, 5) = a * (sb * cb - h * ca * sb / sa) / u;
    d(1, 1, 6) = a * h * sg / (sa * u);
    d(2, 1, 1) = h;
    d(2, 1, 4) = a * dh_alpha;
    d(2, 1, 5) = a * ca * sb / sa;
    d(2, 1, 6) = -a * sg / sa;
    d(3, 1, 1) = cb;
    d(3, 1, 5) = -a * sb;
    d(2, 2, 2) = sa;
    d(2, 2, 4) = b * ca;
    d(3, 2, 2) = ca;
    d(3, 2, 4) = -b * sa;
    d(3, 3, 3) = 1.0;
  }
}

double cell_volume_sigma(const Cell_Type& cell) {
  const vec3& l = cell.cell_len;
  const vec3& sl = cell.cell_len_std;
  const vec3& sa = cell.cell_ang_std;
  const double sum_len = std::abs(sl[0]) + std::abs(sl[1]) + std::abs(sl[2]);
  const double sum_ang = std::abs(sa[0]) + std::abs(sa[1]) + std::abs(sa[2]);
  if (sum_len < 1.0e-5 && sum_ang < 1.0e-5) return 0.0;

  double s = 0.0;
  // Relative variances of the lengths add up. For a = b = c = 10 with sigmas 0.01 and exact right
  // angles, s = 3e-6 and the result is 0.00173 x 1000 = 1.73.
  for (int i = 0; i < 3; ++i) s += (sl[i] / l[i]) * (sl[i] / l[i]);
  if (sum_ang > 1.0e-5) {
    const double ca = cosd_dp(cell.cell_ang[0]), cb = cosd_dp(cell.cell_ang[1]),
                 cg = cosd_dp(cell.cell_ang[2]);
    const double sna = sind_dp(cell.cell_ang[0]), snb = sind_dp(cell.cell_ang[1]),
                 sng = sind_dp(cell.cell_ang[2]);
    // D is (V / abc)^2, so dV/V = dD / (2 D); dD/dalpha = 2 sna (ca - cb cg), and the 2 cancels.
    // With three right angles the angle terms vanish.
    const double d = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    // (dV/V)^2 = sum (sigma_i sin_i (cos_i - cos_j cos_k) / D)^2, angles in radians: D enters
    // squared, as in the full propagation of volume_sigma_from_cell. Dividing by D once would
    // give a wrong sigma for every oblique cell (monoclinic: V sigma_beta |cos beta| in place of
    // V sigma_beta |cot beta|), and the two routines would disagree on the same cell.
    const double d2 = d * d;
    const double ra = sa[0] * deg_to_rad, rb = sa[1] * deg_to_rad, rg = sa[2] * deg_to_rad;
    const double ta = sna * (ca - cb * cg), tb = snb * (cb - ca * cg), tg = sng * (cg - ca * cb);
    s += (ra * ra / d2) * ta * ta + (rb * rb / d2) * tb * tb + (rg * rg / d2) * tg * tg;
  }
  return std::sqrt(s) * cell.cell_volume;
}

void volume_sigma_from_cell(const vec3& a, const vec3& ang, const vec3& sa, const vec3& sang,
                            double& vol, double& sigma) {
  vol = 0.0;
  sigma = 0.0;
  const double ca = cosd_dp(ang[0]), cb = cosd_dp(ang[1]), cg = cosd_dp(ang[2]);
  const double sna = sind_dp(ang[0]), snb = sind_dp(ang[1]), sng = sind_dp(ang[2]);
  const double d = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  const double rd = std::sqrt(d);
  const double abc = a[0] * a[1] * a[2];
  // Set before the test for sigmas, so the volume is delivered even when sigma stays 0. The angles
  // must close a cell, since a negative d makes rd and vol NaN.
  vol = abc * rd;
  const double sum_len = std::abs(sa[0]) + std::abs(sa[1]) + std::abs(sa[2]);
  const double sum_ang = std::abs(sang[0]) + std::abs(sang[1]) + std::abs(sang[2]);
  if (sum_len < 1.0e-5 && sum_ang < 1.0e-5) return;

  const double la = sa[0] * a[1] * a[2] * rd;
  const double lb = sa[1] * a[0] * a[2] * rd;
  const double lc = sa[2] * a[0] * a[1] * rd;
  double total = la * la + lb * lb + lc * lc;
  // Partial derivative of V by the angle, per radian, hence the conversion of the sigma from
  // degrees. With lengths 10, beta = 120, the other angles 90 and a sigma of 0.1 degree on beta
  // alone, ab = -0.873; squaring drops the sign and sigma is 0.873.
  const double aa = sang[0] * abc * sna * (ca - cb * cg) / rd * deg_to_rad;
  const double ab = sang[1] * abc * snb * (cb - ca * cg) / rd * deg_to_rad;
  const double ag = sang[2] * abc * sng * (cg - ca * cb) / rd * deg_to_rad;
  total += aa * aa + ab * ab + ag * ag;
  sigma = std::sqrt(total);
}

}  // namespace KSX_Crystal_Metrics
