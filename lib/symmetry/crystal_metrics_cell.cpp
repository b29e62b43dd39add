// KSX_Crystal_Metrics: the error state, the reciprocal cell, metric tensors, the
// crystal-to-Cartesian matrix and the set-up of Cell_Type.
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace KSX_Crystal_Metrics {

namespace {

using mat3 = std::array<std::array<double, 3>, 3>;
using vec3 = std::array<double, 3>;

using KSX_Math_General::acosd_dp;
using KSX_Math_General::cosd_dp;
using KSX_Math_General::sind_dp;

bool all_finite(const mat3& m) {
  for (const auto& row : m)
    for (double x : row)
      if (!std::isfinite(x)) return false;
  return true;
}

mat3 transpose(const mat3& m) {
  mat3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

// D = 1 - cos2(alpha) - cos2(beta) - cos2(gamma) + 2 cos(alpha) cos(beta) cos(gamma): V = abc sqrt(D).
double squared_volume_factor(const vec3& ang) {
  const double ca = cosd_dp(ang[0]), cb = cosd_dp(ang[1]), cg = cosd_dp(ang[2]);
  return 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
}

void set_bad_cell() {
  Crys_Error = true;
  Crys_Error_Text = " Bad cell parameters";
}

// Inverse of m into inv; false when m is singular or not finite (inv then holds what the
// inversion leaves).
bool invert(const mat3& m, mat3& inv) {
  int ierr = 0;
  KSX_Math_3D::matrix_inverse(m, inv, ierr);
  return ierr == 0 && all_finite(m) && all_finite(inv);
}

}  // namespace

void init_err_crys() {
  Crys_Error = false;
  Crys_Error_Text.clear();
}

void recip(const vec3& a, const vec3& ang, vec3& ar, vec3& angr, double& vol, double& volr) {
  const double ca = cosd_dp(ang[0]), cb = cosd_dp(ang[1]), cg = cosd_dp(ang[2]);
  const double sa = sind_dp(ang[0]), sb = sind_dp(ang[1]), sg = sind_dp(ang[2]);
  const double d = squared_volume_factor(ang);
  vol = std::sqrt(std::abs(d)) * a[0] * a[1] * a[2];
  volr = 1.0 / vol;
  ar[0] = sa * a[1] * a[2] / vol;
  ar[1] = sb * a[2] * a[0] / vol;
  ar[2] = sg * a[1] * a[0] / vol;
  angr[0] = acosd_dp((cb * cg - ca) / (sb * sg));
  angr[1] = acosd_dp((ca * cg - cb) / (sa * sg));
  angr[2] = acosd_dp((cb * ca - cg) / (sb * sa));
}

mat3 metrics(const vec3& a, const vec3& ang) {
  mat3 g{};
  g[0][0] = a[0] * a[0];
  g[1][1] = a[1] * a[1];
  g[2][2] = a[2] * a[2];
  g[0][1] = g[1][0] = a[0] * a[1] * cosd_dp(ang[2]);
  g[0][2] = g[2][0] = a[0] * a[2] * cosd_dp(ang[1]);
  g[1][2] = g[2][1] = a[1] * a[2] * cosd_dp(ang[0]);
  return g;
}

void get_cryst_orthog_matrix(const vec3& cellv, const vec3& ang, mat3& crystort,
                             const std::optional<std::string>& cartype) {
  const double ca = cosd_dp(ang[0]), cb = cosd_dp(ang[1]), cg = cosd_dp(ang[2]);
  const double sa = sind_dp(ang[0]), sb = sind_dp(ang[1]), sg = sind_dp(ang[2]);
  const bool x_along_a = cartype && !cartype->empty() && ((*cartype)[0] == 'A' || (*cartype)[0] == 'a');
  crystort = mat3{};
  if (x_along_a) {
    const double cas = (cg * cb - ca) / (sg * sb);  // cos(alpha*)
    crystort[0] = {cellv[0], cellv[1] * cg, cellv[2] * cb};
    crystort[1] = {0.0, cellv[1] * sg, -cellv[2] * sb * cas};
    crystort[2] = {0.0, 0.0, cellv[2] * sb * std::sqrt(1.0 - cas * cas)};
  } else {
    const double cgs = (ca * cb - cg) / (sa * sb);  // cos(gamma*)
    crystort[0] = {cellv[0] * sb * std::sqrt(1.0 - cgs * cgs), 0.0, 0.0};
    crystort[1] = {-cellv[0] * sb * cgs, cellv[1] * sa, 0.0};
    crystort[2] = {cellv[0] * cb, cellv[1] * ca, cellv[2]};
  }
}

void set_crystal_cell(const vec3& cellv, const vec3& angl, Cell_Type& celda,
                      const std::optional<std::string>& cartype,
                      const std::optional<vec3>& scell, const std::optional<vec3>& sangl) {
  // The inputs may be fields of celda itself: work on copies.
  const vec3 len = cellv;
  vec3 ang = angl;

  init_err_crys();
  if (scell && sangl) {
    celda.cell_len_std = *scell;
    celda.cell_ang_std = *sangl;
  } else {
    celda.cell_len_std = {0.0, 0.0, 0.0};
    celda.cell_ang_std = {0.0, 0.0, 0.0};
  }

  for (double& x : ang)
    if (x < 1.0e-5) x = 90.0;  // an angle left out
  celda.cell_len = len;
  celda.cell_ang = ang;

  recip(len, ang, celda.rcell_len, celda.rcell_ang, celda.cell_volume, celda.rcell_volume);

  if (cartype) {
    get_cryst_orthog_matrix(len, ang, celda.Cr_Orth_cel, cartype);
    celda.cart_frame = (cartype->empty() || (*cartype)[0] == ' ') ? "" : cartype->substr(0, 1);
  } else {
    get_cryst_orthog_matrix(len, ang, celda.Cr_Orth_cel);
    celda.cart_frame = "C";
  }

  // A singular matrix, or angles that cannot close a cell (the orthogonalisation matrix then
  // holds non-numbers), is a bad cell.
  if (!invert(celda.Cr_Orth_cel, celda.Orth_Cr_cel)) {
    set_bad_cell();
    return;
  }
  // Angles whose metric is not positive definite close no cell or only a flat one (120 120 120):
  // the volume from |D| and the rounding left in the matrix would pass the determinant test and
  // give a cell of no meaning, so the squared volume factor itself must be positive.
  if (!(squared_volume_factor(ang) > 1.0e-10)) {
    set_bad_cell();
    return;
  }

  celda.GD = metrics(len, ang);
  celda.GR = metrics(celda.rcell_len, celda.rcell_ang);

  if (celda.cart_frame == "C") {
    // In the z-along-c frame the B matrix is the transposed inverse of the orthogonalisation.
    celda.BL_M = transpose(celda.Orth_Cr_cel);
    celda.BL_Minv = transpose(celda.Cr_Orth_cel);
  } else {
    const vec3& r = celda.rcell_len;
    const vec3& ra = celda.rcell_ang;
    celda.BL_M = mat3{};
    celda.BL_M[0] = {r[0], r[1] * cosd_dp(ra[2]), r[2] * cosd_dp(ra[1])};
    celda.BL_M[1] = {0.0, r[1] * sind_dp(ra[2]), -r[2] * sind_dp(ra[1]) * cosd_dp(ang[0])};
    celda.BL_M[2] = {0.0, 0.0, 1.0 / len[2]};
    if (!invert(celda.BL_M, celda.BL_Minv)) set_bad_cell();
  }
}

}  // namespace KSX_Crystal_Metrics
