// The point list of the electron-diffraction planes.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "math/ksx_math_general.h"
#include "text/fixed_format.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"

namespace zendrel {

void GEN_CARTESIAN_ED(Zendrel_State& S, std::array<ED_Plane_Type, Max_ED_Planes>& planes, int n_planes,
                      double d_min, const std::optional<Mat3>& rotation) {
  using KSX_Math_General::cosd_sp;
  using KSX_Math_General::sind_sp;
  for (ED_Plane_Type& p : planes) p.node_u1 = p.node_u2 = 0;
  const double q = 1.0 / d_min, q2 = q * q;
  const int np = std::clamp(n_planes, 0, Max_ED_Planes);
  // A plane whose basis vector has no length (a line "0 0.5 90" of the plane file) has no net: its
  // ranges would be the nearest integer of an infinite quotient, a count of no meaning that sizes
  // the list and bounds the loops. It is passed over like a plane not in use.
  auto usable = [](const ED_Plane_Type& p) { return p.use && p.u1_modulus > 0.0 && p.u2_modulus > 0.0; };
  auto ranges = [&](const ED_Plane_Type& p, int& m1, int& m2) {
    m1 = static_cast<int>(std::lround(q / p.u1_modulus)) + 1;
    m2 = static_cast<int>(std::lround(q / p.u2_modulus)) + 1;
  };
  long long m = 0;
  for (int k = 0; k < np; ++k) {
    if (!usable(planes[k])) continue;
    int m1 = 0, m2 = 0;
    ranges(planes[k], m1, m2);
    m += static_cast<long long>(2 * m1 + 1) * (2 * m2 + 1);
  }
  const auto rows = static_cast<std::size_t>(std::max(m, 0LL));
  S.Points.Reflec_Cart.assign(rows, {0, 0, 0, 0, 0});
  S.Points.Reflec_Hkl.assign(rows, {0, 0, 0});
  S.Points.Reflec_Inside.assign(rows, false);

  int n = 0;
  for (int k = 0; k < np; ++k) {
    ED_Plane_Type& p = planes[k];
    if (!usable(p)) continue;
    int m1 = 0, m2 = 0;
    ranges(p, m1, m2);
    const double cp = cosd_sp(static_cast<float>(p.angle)), sp = sind_sp(static_cast<float>(p.angle));
    const double cw = cosd_sp(static_cast<float>(p.ref_angle)),
                 sw = sind_sp(static_cast<float>(p.ref_angle));
    for (int i = -m1; i <= m1; ++i) {
      for (int j = -m2; j <= m2; ++j) {
        if (i == 0 && j == 0) continue;
        const double gx = i * p.u1_modulus + j * p.u2_modulus * cp;
        const double gy = j * p.u2_modulus * sp;
        const double l2 = gx * gx + gy * gy;
        if (l2 > q2) continue;
        ++n;
        if (i == 0 && j == 1) p.node_u2 = n;
        if (i == 1 && j == 0) p.node_u1 = n;
        auto& row = S.Points.Reflec_Cart[n - 1];
        row[0] = gx;
        row[1] = cw * gy;
        row[2] = sw * gy;
        bool inside = true;
        for (int a = 0; a < 3; ++a)
          if (row[a] < S.Job.Xyz_Limits[a][0] || row[a] > S.Job.Xyz_Limits[a][1]) inside = false;
        S.Points.Reflec_Inside[n - 1] = inside;
        row[3] = 10.0 * (k + 1);
        row[4] = 1.0 / std::sqrt(l2);
      }
    }
  }
  if (rotation) {
    const Mat3& t = *rotation;
    for (int r = 0; r < n; ++r) {
      auto& row = S.Points.Reflec_Cart[r];
      const double x = row[0], y = row[1], z = row[2];
      for (int a = 0; a < 3; ++a) row[a] = t[a][0] * x + t[a][1] * y + t[a][2] * z;
    }
  }
  S.Points.Num_Reflec = n;
  S.Points.Reflec_Capacity = static_cast<int>(m);
  std::cout << " => D_min=" << fixfmt::F(d_min, 8, 3) << "   N_refobs=" << fixfmt::I(n, 6) << '\n';
}

}  // namespace zendrel
