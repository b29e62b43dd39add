// KSX_Crystal_Metrics: Niggli reduction on the Niggli matrix, with its four entry forms (six
// constants, six scalars, a set-up cell, three Cartesian basis vectors).
#include <array>
#include <cmath>
#include <string>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace KSX_Crystal_Metrics {

namespace {

using mat3 = std::array<std::array<double, 3>, 3>;
using vec3 = std::array<double, 3>;
using nmat = std::array<std::array<double, 3>, 2>;
using point5 = std::array<double, 5>;

using KSX_Math_General::acosd_dp;
using KSX_Math_General::cosd_dp;

// Each restart of the loop uses up one pass, including those that merely reorder the axes.
constexpr int max_passes = 100;

// Niggli matrix of a set-up cell, from its direct metric tensor.
nmat matrix_from_metric(const mat3& g) {
  // The first row holds the squared lengths a.a, b.b, c.c; the second holds b.c, a.c, a.b, so that
  // entry i of it belongs to the angle opposite axis i.
  return {{{g[0][0], g[1][1], g[2][2]}, {g[1][2], g[0][2], g[0][1]}}};
}

// The six constants a Niggli matrix describes.
void constants_of(const nmat& n, vec3& len, vec3& ang) {
  // The diagonal products must be positive, because the angles are found by dividing by the
  // lengths taken from them.
  len = {std::sqrt(n[0][0]), std::sqrt(n[0][1]), std::sqrt(n[0][2])};
  ang[0] = acosd_dp(n[1][0] / (len[1] * len[2]));
  ang[1] = acosd_dp(n[1][1] / (len[0] * len[2]));
  ang[2] = acosd_dp(n[1][2] / (len[0] * len[1]));
}

double dot(const vec3& u, const vec3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

}  // namespace

// Neither the reduction nor niggli_cell_vect clears the error state on entry.
void Niggli_Cell_NiggliMat(nmat& n_mat, point5* niggli_point, Cell_Type* celln, mat3* trans) {
  // Works on the six numbers alone, without tracking basis vectors. A, B, C are the squared
  // lengths and xi, eta, zeta twice the products b.c, a.c, a.b; the doubling is undone when n_mat
  // is written back.
  double A = n_mat[0][0], B = n_mat[0][1], C = n_mat[0][2];
  double xi = 2.0 * n_mat[1][0], eta = 2.0 * n_mat[1][1], zeta = 2.0 * n_mat[1][2];

  // The tolerance grows with the mean cell length, as the sixth root of A B C is the cube root of
  // a b c. For a = b = c = 5 it is 5.0e-4.
  const double eps = 1.0e-4 * std::pow(A * B * C, 1.0 / 6.0);

  // The given cell, for the transformation search.
  Cell_Type given{};
  // Must be built before n_mat is overwritten with the reduced values below.
  if (trans) {
    vec3 len{}, ang{};
    constants_of(n_mat, len, ang);
    set_crystal_cell(len, ang, given);
  }

  // Tolerant comparisons.
  const auto gt = [eps](double x, double y) { return x > y + eps; };
  const auto lt = [eps](double x, double y) { return x < y - eps; };
  const auto eq = [&](double x, double y) { return !gt(x, y) && !gt(y, x); };
  const auto tsign = [eps](double x) { return std::abs(x) < eps ? 0 : (x < -eps ? -1 : 1); };
  // Never returns 0, so the steps that use it always shift by a whole vector.
  const auto sgn = [eps](double x) { return x < -eps ? -1.0 : 1.0; };

  bool reduced = false;
  int passes = 0;
  while (!reduced) {
    if (++passes > max_passes) break;
    // 1. A <= B
    if (gt(A, B) || (eq(A, B) && gt(std::abs(xi), std::abs(eta)))) {
      std::swap(A, B);
      std::swap(xi, eta);
    }
    // 2. B <= C
    if (gt(B, C) || (eq(B, C) && gt(std::abs(eta), std::abs(zeta)))) {
      std::swap(B, C);
      std::swap(eta, zeta);
      // Starts again because the new B may be smaller than A. Step 1 needs no restart, since step
      // 2 follows it directly.
      continue;
    }
    // 3. Signs: all positive, or all non-positive.
    if (tsign(xi) * tsign(eta) * tsign(zeta) > 0) {
      xi = std::abs(xi), eta = std::abs(eta), zeta = std::abs(zeta);
    } else {
      xi = -std::abs(xi), eta = -std::abs(eta), zeta = -std::abs(zeta);
    }
    // 4.
    if (gt(std::abs(xi), B) || (eq(xi, B) && lt(2.0 * eta, zeta)) || (eq(xi, -B) && zeta < -eps)) {
      // Replaces c by c - s b. C is updated first because it needs the old xi: with B = 10, C =
      // 20, xi = 14 it becomes 16, and xi then becomes -6.
      const double s = sgn(xi);
      C = B + C - xi * s;
      eta = eta - zeta * s;
      xi = xi - 2.0 * B * s;
      continue;
    }
    // 5.
    if (gt(std::abs(eta), A) || (eq(eta, A) && lt(2.0 * xi, zeta)) || (eq(eta, -A) && zeta < -eps)) {
      // The same shift with a in place of b: c becomes c - s a, which changes C, xi and eta but
      // leaves zeta alone.
      const double s = sgn(eta);
      C = A + C - eta * s;
      xi = xi - zeta * s;
      eta = eta - 2.0 * A * s;
      continue;
    }
    // 6.
    if (gt(std::abs(zeta), A) || (eq(zeta, A) && lt(2.0 * xi, eta)) || (eq(zeta, -A) && eta < -eps)) {
      // Here b becomes b - s a, so B changes and the next pass has to check the order of the
      // lengths again.
      const double s = sgn(zeta);
      B = A + B - zeta * s;
      xi = xi - eta * s;
      zeta = zeta - 2.0 * A * s;
      continue;
    }
    // 7.
    const double S = A + B + xi + eta + zeta;
    // S is the change in C when c is replaced by a + b + c, so a negative S means that the body
    // diagonal is shorter than c.
    if (S < -eps || (std::abs(S) < eps && 2.0 * (A + eta) + zeta > eps)) {
      C = A + B + C + xi + eta + zeta;
      xi = 2.0 * B + xi + zeta;
      eta = 2.0 * A + eta + zeta;
      continue;
    }
    reduced = true;
  }

  // Written back even when the pass limit was hit, whereas the optional outputs are then left
  // untouched.
  n_mat = {{{A, B, C}, {xi / 2.0, eta / 2.0, zeta / 2.0}}};
  if (!reduced) {
    Crys_Error = true;
    Crys_Error_Text = " The limit of iterations in Niggli_Cell_NiggliMat has been reached!";
    return;
  }

  // Scaled by C, with the doubled products: equal lengths and three angles of 60 degrees give 1,
  // 1, 1, 1, 1.
  if (niggli_point) *niggli_point = {A / C, B / C, xi / C, eta / C, zeta / C};
  if (celln) {
    vec3 len{}, ang{};
    constants_of(n_mat, len, ang);
    set_crystal_cell(len, ang, *celln);
    // The transformation is filled only when celln is given too, which is why the entry forms
    // below pass a local cell. If the search fails, trans becomes the identity.
    if (trans) {
      bool ok = false;
      get_transfm_matrix(given, *celln, *trans, ok, 0.3);
      if (!ok) *trans = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    }
  }
}

void niggli_cell_abc(std::array<double, 6>& cellv, point5* niggli_point, Cell_Type* celln,
                     mat3* trans) {
  // Clearing the state first makes the later test of Crys_Error reflect this call alone.
  init_err_crys();
  const double a = cellv[0], b = cellv[1], c = cellv[2];
  nmat n = {{{a * a, b * b, c * c},
             {b * c * cosd_dp(cellv[3]), c * a * cosd_dp(cellv[4]), a * b * cosd_dp(cellv[5])}}};
  Cell_Type reduced{};
  Niggli_Cell_NiggliMat(n, niggli_point, &reduced, trans);
  if (Crys_Error) return;
  if (celln) *celln = reduced;
  vec3 len{}, ang{};
  constants_of(n, len, ang);
  // cellv receives the reduced constants whether or not celln is given, unlike the six-scalar
  // form.
  cellv = {len[0], len[1], len[2], ang[0], ang[1], ang[2]};
}

void niggli_cell_params(double& a, double& b, double& c, double& alpha, double& beta,
                        double& gamma, point5* niggli_point, Cell_Type* celln, mat3* trans) {
  init_err_crys();
  // Each angle must stay at least one degree below the sum of the other two: 60, 60, 119.5 is
  // refused because 120.5 exceeds 120.
  if (gamma + 1.0 > alpha + beta || beta + 1.0 > alpha + gamma || alpha + 1.0 > beta + gamma) {
    Crys_Error = true;
    Crys_Error_Text = " The provided angles cannot set a unit cell!";
    return;
  }
  Cell_Type cell{};
  set_crystal_cell({a, b, c}, {alpha, beta, gamma}, cell);
  if (Crys_Error) return;
  nmat n = matrix_from_metric(cell.GD);
  Cell_Type reduced{};
  Niggli_Cell_NiggliMat(n, niggli_point, &reduced, trans);
  if (Crys_Error) return;
  // The six scalars are overwritten only when there is no celln to take the result.
  if (celln) {
    *celln = reduced;
  } else {
    a = reduced.cell_len[0], b = reduced.cell_len[1], c = reduced.cell_len[2];
    alpha = reduced.cell_ang[0], beta = reduced.cell_ang[1], gamma = reduced.cell_ang[2];
  }
}

void niggli_cell_type(Cell_Type& cell, point5* niggli_point, Cell_Type* celln, mat3* trans) {
  init_err_crys();
  // Starts from the stored metric tensor, not from the lengths and angles, so GD must be up to
  // date.
  nmat n = matrix_from_metric(cell.GD);
  Cell_Type reduced{};
  Niggli_Cell_NiggliMat(n, niggli_point, &reduced, trans);
  if (Crys_Error) return;
  if (celln)
    *celln = reduced;
  else
    cell = reduced;
}

void niggli_cell_vect(const vec3& t1, const vec3& t2, const vec3& t3, point5* niggli_point,
                      Cell_Type* celln, mat3* trans) {
  // The determinant is the cell volume up to sign, so the limit is absolute and depends on the
  // length unit of the vectors.
  if (std::abs(KSX_Math_3D::determ_v_r(t1, t2, t3)) < 1.0e-4) {
    Crys_Error = true;
    Crys_Error_Text = " The three input vectors are nor linearly independent!";
    return;
  }
  nmat n = {{{dot(t1, t1), dot(t2, t2), dot(t3, t3)}, {dot(t2, t3), dot(t1, t3), dot(t1, t2)}}};
  Cell_Type reduced{};
  Niggli_Cell_NiggliMat(n, niggli_point, &reduced, trans);
  // An error state set before the call also ends here, so celln is filled only if the caller
  // starts with it clear.
  if (Crys_Error) return;
  if (celln) *celln = reduced;
}

}  // namespace KSX_Crystal_Metrics
