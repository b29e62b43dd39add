// KSX_Crystal_Metrics: the twofold axes of a lattice, by the criterion of Le Page: a direct row
// [u v w] is a twofold axis when a reciprocal row (h k l) with |u h + v k + w l| = 1 or 2 is
// parallel to it within the angular tolerance.
#include <array>
#include <cmath>
#include <vector>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace KSX_Crystal_Metrics {

namespace {

using vec3 = std::array<double, 3>;
using ivec3 = std::array<int, 3>;

// Capacity of the arrays in Twofold_List_Type, so the two must change together. The loop
// conditions test n against it, which keeps the writes at index n in range.
constexpr int max_axes = 12;

vec3 combine(int u, int v, int w, const vec3& a, const vec3& b, const vec3& c) {
  return {u * a[0] + v * b[0] + w * c[0], u * a[1] + v * b[1] + w * c[1],
          u * a[2] + v * b[2] + w * c[2]};
}

double length(const vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

void get_twofold_axes(const Cell_Type& cell, double tol, Twofold_List_Type& twofold) {
  using KSX_Math_3D::cross_product_dp;
  twofold = Twofold_List_Type{};

  const auto& co = cell.Cr_Orth_cel;
  const vec3 a = {co[0][0], co[1][0], co[2][0]};
  const vec3 b = {co[0][1], co[1][1], co[2][1]};
  const vec3 c = {co[0][2], co[1][2], co[2][2]};
  twofold.basis_a = a;
  twofold.basis_b = b;
  twofold.basis_c = c;

  // Dividing by V gives a . a* = 1 and a . b* = 0, so t . s below equals u h + v k + w l.
  const double vol = cell.cell_volume;
  vec3 as = cross_product_dp(b, c), bs = cross_product_dp(c, a), cs = cross_product_dp(a, b);
  for (int i = 0; i < 3; ++i) {
    as[i] /= vol;
    bs[i] /= vol;
    cs[i] /= vol;
  }

  // Axes in the order found.
  std::array<vec3, max_axes> cart{};
  std::array<ivec3, max_axes> uvw{}, hkl{};
  std::array<int, max_axes> mdot{};
  std::array<double, max_axes> obliq{};
  std::vector<double> len(max_axes, 0.0);
  int n = 0;

  const ivec3 fixed = {17, 41, 71};
  for (int u = 2; u >= 0 && n < max_axes; --u)
    for (int v = 2; v >= -2 && n < max_axes; --v)
      for (int w = 2; w >= -2 && n < max_axes; --w) {
        const ivec3 row = {u, v, w};
        // The loops run downward, so [2 0 0] comes before [1 0 0]; if kept, it would give the axis
        // double length and shut out the shorter row.
        if (!KSX_Math_General::co_prime(row, 2)) continue;
        const vec3 t = combine(u, v, w, a, b, c);
        for (int h = 2; h >= 0 && n < max_axes; --h)
          for (int k = 2; k >= -2 && n < max_axes; --k)
            for (int l = 2; l >= -2 && n < max_axes; --l) {
              const ivec3 rrow = {h, k, l};
              if (!KSX_Math_General::co_prime(rrow, 2)) continue;
              const int m = std::abs(u * h + v * k + w * l);
              if (m != 1 && m != 2) continue;
              const vec3 s = combine(h, k, l, as, bs, cs);
              // |t x s| / |t . s| is the tangent of the angle between the two rows. With beta = 92
              // and the other angles 90, [1 0 0] and (1 0 0) give m = 1 and delta = 2 degrees.
              const double delta = KSX_Math_General::atand_dp(length(cross_product_dp(t, s)) / m);
              // Written as a negation so that a NaN delta is rejected too.
              if (!(std::abs(delta) <= tol)) continue;
              bool known = false;
              // A zero determinant means that a parallel row is already kept: for indices -2..2,
              // (17, 41, 71) is never coplanar with two non-parallel rows. The first (h k l)
              // accepted for an axis therefore stays.
              for (int i = 0; i < n && !known; ++i)
                known = KSX_Math_3D::determ_v_i(fixed, row, uvw[i]) == 0;
              if (known) continue;
              cart[n] = t;
              uvw[n] = row;
              hkl[n] = rrow;
              len[n] = length(t);
              mdot[n] = m;
              obliq[n] = delta;
              ++n;
            }
      }

  std::vector<int> order;
  if (n > 0) {
    KSX_Math_General::sort_r(len, n, order);
    for (int i = 0; i < n; ++i) {
      // The positions in order count from 1.
      const int j = order[i] - 1;
      twofold.axis_cart[i] = cart[j];
      twofold.axis_uvw[i] = uvw[j];
      twofold.axis_hkl[i] = hkl[j];
      twofold.axis_dot[i] = mdot[j];
      twofold.axis_angle[i] = obliq[j];
      twofold.axis_len[i] = len[j];
    }
  }
  twofold.n_axes = n;
  twofold.angle_tol = tol;
}

}  // namespace KSX_Crystal_Metrics
