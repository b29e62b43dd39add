// Sizing the map arrays and resampling the unit-cell map onto the plot limits.
#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ombrel {

namespace {

constexpr double Eps = 1e-4;

// A coordinate brought into the cell: near 0 or 1 it snaps there, otherwise whole periods go.
double into_cell(double t) {
  if (std::fabs(t) <= Eps) return 0.0;
  if (std::fabs(t - 1.0) <= Eps) return 1.0;
  t -= std::floor(t);
  return t;
}

// The grid cell (1-based) holding t along an axis of n points, its neighbour and the fraction.
void locate(double t, int n, int& c, int& next, double& f) {
  c = n;
  for (int k = 1; k <= n; ++k) {
    const double lo = static_cast<double>(k - 1) / n, hi = static_cast<double>(k) / n;
    if (std::fabs(t - lo) <= Eps || (lo < t && t <= hi)) {
      c = k;
      break;
    }
  }
  next = c + 1 > n ? 1 : c + 1;
  f = (t - static_cast<double>(c - 1) / n) * n;
  if (std::fabs(f) <= Eps) f = 0.0;
}

}  // namespace

void Allocate_Map_Arrays(Ombrel_Job& O, int n1, int n2, int n3) {
  // A grid that no array can hold fails as an allocation does, with error_flag and no message:
  // asking for it would end the program.
  if (!Grid_Size_Allowed(n1, n2, n3)) {
    O.Shell.error_flag = true;
    return;
  }
  O.Map.n1 = n1;
  O.Map.n2 = n2;
  O.Map.n3 = n3;
  O.Map.cell_map.resize(static_cast<std::size_t>(n1) * n2 * n3);
  O.Map.l1 = n1 + 1;
  O.Map.l2 = n2 + 1;
  O.Map.l3 = n3 + 1;
  O.Map.limits_map.resize(static_cast<std::size_t>(O.Map.l1) * O.Map.l2 * O.Map.l3);
}

void Resample_Map_To_Limits(Ombrel_Job& O) {
  Fourier_Map& m = O.Map;
  const bool whole = std::fabs(m.x_min) <= Eps && std::fabs(m.x_max - 1) <= Eps && std::fabs(m.y_min) <= Eps &&
                     std::fabs(m.y_max - 1) <= Eps && std::fabs(m.z_min) <= Eps && std::fabs(m.z_max - 1) <= Eps;
  std::size_t at = 0;
  for (int k = 1; k <= m.l3; ++k)
    for (int j = 1; j <= m.l2; ++j)
      for (int i = 1; i <= m.l1; ++i, ++at) {
        if (whole) {
          m.limits_map[at] = m.cell_at(i > m.n1 ? 1 : i, j > m.n2 ? 1 : j, k > m.n3 ? 1 : k);
          continue;
        }
        int a, a2, b, b2, c, c2;
        double fa, fb, fc;
        locate(into_cell(m.x_min + (i - 1) * m.dx), m.n1, a, a2, fa);
        locate(into_cell(m.y_min + (j - 1) * m.dy), m.n2, b, b2, fb);
        locate(into_cell(m.z_min + (k - 1) * m.dz), m.n3, c, c2, fc);
        double v = 0;
        for (int s = 0; s < 8; ++s) {
          const double w = ((s & 1) ? fa : 1 - fa) * ((s & 2) ? fb : 1 - fb) * ((s & 4) ? fc : 1 - fc);
          if (w != 0.0) v += w * m.cell_at((s & 1) ? a2 : a, (s & 2) ? b2 : b, (s & 4) ? c2 : c);
        }
        m.limits_map[at] = v;
      }
  if (m.limits_map.empty()) {
    m.rho_min = std::numeric_limits<float>::max();
    m.rho_max = -std::numeric_limits<float>::max();
  } else {
    const auto [lo, hi] = std::minmax_element(m.limits_map.begin(), m.limits_map.end());
    m.rho_min = *lo;
    m.rho_max = *hi;
  }
  m.oblique = {std::fabs(m.cell[5] - 90.0) > Eps, std::fabs(m.cell[3] - 90.0) > Eps, std::fabs(m.cell[4] - 90.0) > Eps};
}

}  // namespace ombrel
