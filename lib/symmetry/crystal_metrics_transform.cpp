// KSX_Crystal_Metrics: change of basis of a cell, the search of the small integer matrix between
// two cells of one lattice, and the primitive cell of a centred cell.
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

using KSX_Math_General::acosd_dp;

// Constants of the basis whose vectors are the rows of m (row convention), from the metric g:
// G' = m g m^T. Angles below 1e-5 become 90, as the set-up takes them.
void row_basis_constants(const mat3& g, const mat3& m, vec3& len, vec3& ang) {
  mat3 gm{};  // g m^T
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) gm[i][j] = g[i][0] * m[j][0] + g[i][1] * m[j][1] + g[i][2] * m[j][2];
  mat3 gp{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) gp[i][j] = m[i][0] * gm[0][j] + m[i][1] * gm[1][j] + m[i][2] * gm[2][j];
  for (int i = 0; i < 3; ++i) len[i] = std::sqrt(gp[i][i]);
  ang[0] = acosd_dp(gp[1][2] / (len[1] * len[2]));
  ang[1] = acosd_dp(gp[0][2] / (len[0] * len[2]));
  ang[2] = acosd_dp(gp[0][1] / (len[0] * len[1]));
  for (double& x : ang)
    if (x < 1.0e-5) x = 90.0;
}

mat3 transpose(const mat3& m) {
  mat3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

double dot(const vec3& u, const vec3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

}  // namespace

void change_setting_cell(const Cell_Type& cell, const mat3& mat, Cell_Type& cellt,
                         const std::optional<std::string>& matkind) {
  bool it_convention = false;
  if (matkind && matkind->size() >= 2) {
    const std::string two = matkind->substr(0, 2);
    it_convention = two == "it" || two == "IT";
  }
  // Column convention: the new vectors are the columns of mat, i.e. the rows of its transpose.
  const mat3 rows = it_convention ? transpose(mat) : mat;
  vec3 len{}, ang{};
  row_basis_constants(cell.GD, rows, len, ang);
  set_crystal_cell(len, ang, cellt);
}

void get_transfm_matrix(const Cell_Type& cella, const Cell_Type& cellb, mat3& trm, bool& ok,
                        double tol) {
  ok = false;
  trm = mat3{};
  // Elements in storage order (1,1), (2,1), (3,1), (1,2), ... each from -2 to 2, the first
  // varying slowest: e[k] is element (k % 3 + 1, k / 3 + 1).
  constexpr int n_all = 5 * 5 * 5 * 5 * 5 * 5 * 5 * 5 * 5;
  std::array<int, 9> e{};
  e.fill(-2);
  for (int count = 0; count < n_all; ++count) {
    if (count > 0) {
      for (int k = 8; k >= 0; --k) {  // next matrix: the last element counts fastest
        if (e[k] < 2) {
          ++e[k];
          break;
        }
        e[k] = -2;
      }
    }
    // m(i, j) = e[(j-1)*3 + (i-1)]
    const int m11 = e[0], m21 = e[1], m31 = e[2], m12 = e[3], m22 = e[4], m32 = e[5], m13 = e[6],
              m23 = e[7], m33 = e[8];
    const int det = m11 * (m22 * m33 - m23 * m32) - m12 * (m21 * m33 - m23 * m31) +
                    m13 * (m21 * m32 - m22 * m31);
    if (det != 1) continue;
    const mat3 m = {{{double(m11), double(m12), double(m13)},
                     {double(m21), double(m22), double(m23)},
                     {double(m31), double(m32), double(m33)}}};
    // Each candidate is a whole set-up, which resets the module error state (or reports a
    // candidate of no volume).
    Cell_Type cand;
    change_setting_cell(cella, m, cand);
    double d = 0.0;
    for (int i = 0; i < 3; ++i)
      d += std::abs(cand.cell_len[i] - cellb.cell_len[i]) + std::abs(cand.cell_ang[i] - cellb.cell_ang[i]);
    if (d < tol) {
      trm = m;
      ok = true;
      return;
    }
  }
}

void get_primitive_cell(const std::string& lat_type, const Cell_Type& centred_cell,
                        Cell_Type& primitive_cell, mat3& transfm) {
  constexpr double h = 0.5, t1 = 1.0 / 3.0, t2 = 2.0 / 3.0;
  const char type = lat_type.empty() ? ' ' : lat_type[0];
  switch (type) {
    case 'A': case 'a':
      transfm = {{{1, 0, 0}, {0, h, h}, {0, -h, h}}};
      break;
    case 'B': case 'b':
      transfm = {{{h, 0, h}, {0, 1, 0}, {-h, 0, h}}};
      break;
    case 'C': case 'c':
      transfm = {{{h, h, 0}, {-h, h, 0}, {0, 0, 1}}};
      break;
    case 'I': case 'i':
      transfm = {{{1, 0, 0}, {0, 1, 0}, {h, h, h}}};
      break;
    case 'R': case 'r':
      transfm = {{{t2, t1, t1}, {-t1, t1, t1}, {-t1, -t2, t1}}};
      break;
    case 'F': case 'f':
      transfm = {{{h, 0, h}, {h, h, 0}, {0, h, h}}};
      break;
    default:
      primitive_cell = centred_cell;
      transfm = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      return;
  }
  std::array<vec3, 3> v{};
  const mat3& co = centred_cell.Cr_Orth_cel;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i)
      v[k][i] = co[i][0] * transfm[k][0] + co[i][1] * transfm[k][1] + co[i][2] * transfm[k][2];
  vec3 len{}, ang{};
  for (int k = 0; k < 3; ++k) len[k] = std::sqrt(dot(v[k], v[k]));
  ang[0] = acosd_dp(dot(v[1], v[2]) / (len[1] * len[2]));
  ang[1] = acosd_dp(dot(v[0], v[2]) / (len[0] * len[2]));
  ang[2] = acosd_dp(dot(v[0], v[1]) / (len[0] * len[1]));
  set_crystal_cell(len, ang, primitive_cell);
}

}  // namespace KSX_Crystal_Metrics
