// Peak search of a density map inside the asymmetric unit of the space group.
#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "maps/ksx_density_maps.h"

namespace KSX_Density_Maps {

namespace {

using Vec3 = std::array<double, 3>;

constexpr double Min_Peak_Distance = 0.25;  // Angstrom

// Indices count from 1: with n = 8, 0 gives 8 and 9 gives 1. The correction of r is needed because
// % keeps the sign of a negative i - 1.
int wrap(int i, int n) {
  int r = (i - 1) % n;
  if (r < 0) r += n;
  return r + 1;
}

double frac10(double w) {
  const double v = w + 10.0;
  return v - std::trunc(v);
}

// The 18 face and edge neighbours: offsets before the point in the order c, b, a (the point must
// be strictly higher) and after it (at least as high).
constexpr std::array<std::array<int, 3>, 9> Preceding = {{{-1, 0, 0}, {-1, -1, 0}, {0, -1, 0},
                                                          {1, -1, 0}, {0, 0, -1}, {-1, 0, -1},
                                                          {1, 0, -1}, {0, -1, -1}, {0, 1, -1}}};
// These offsets are the negatives of those in Preceding. With a strict test on one half and a
// loose one on the other, two equal neighbours cannot both be maxima: the later one fails against
// the earlier.
constexpr std::array<std::array<int, 3>, 9> Following = {{{1, 0, 0}, {-1, 1, 0}, {0, 1, 0},
                                                          {1, 1, 0}, {0, 0, 1}, {-1, 0, 1},
                                                          {1, 0, 1}, {0, -1, 1}, {0, 1, 1}}};

Vec3 reduced_image(const KSX_Crystallographic_Symmetry::SymOp_Type& op, const Vec3& x) {
  const Vec3 y = KSX_Crystallographic_Symmetry::applyso(op, x);
  return {frac10(y[0]), frac10(y[1]), frac10(y[2])};
}

// The count is limited to the operators stored, so loops over Ops stay inside it. Ops must hold at
// least one operator, as the clamp starts at 1.
int num_ops(const SpaceGroup_Type& SpG) {
  return std::clamp(SpG.Multiplicity, 1, static_cast<int>(SpG.Ops.size()));
}

// The position moved into the asymmetric unit: the first image inside its box, else the image
// under the last operator.
Vec3 into_asym_unit(const Vec3& x, const SpaceGroup_Type& SpG) {
  const int m = num_ops(SpG);
  Vec3 img{};
  for (int n = 0; n < m; ++n) {
    img = reduced_image(SpG.Ops[n], x);
    bool inside = true;
    for (int a = 0; a < 3; ++a)
      inside = inside && SpG.Asym_Unit[a][0] <= img[a] && img[a] <= SpG.Asym_Unit[a][1] + 1.0e-5;
    if (inside) return img;
  }
  return img;
}

}  // namespace

// Fits a quadratic to the logarithm of the map around the grid point and moves to its stationary
// point. A Gaussian peak is exactly quadratic in its logarithm, so the fit suits that shape.
void Interpol_Peak_Position(Vec3& Pos, const Int_Map_Type& IMap, int i, int j, int k) {
  const std::array<int, 3> n = {IMap.extent(1), IMap.extent(2), IMap.extent(3)};
  auto L = [&](int di, int dj, int dk) {
    // Values below 1 count as 1, so zero and negative points give a logarithm of 0.
    const int v = IMap(wrap(i + di, n[0]), wrap(j + dj, n[1]), wrap(k + dk, n[2]));
    return std::log(static_cast<double>(std::max(v, 1)));
  };
  // The 19 points: centre, 6 faces, 12 edges.
  double gx = 0, gy = 0, gz = 0, hxy = 0, hxz = 0, hyz = 0;
  std::array<double, 3> face_axis{}, face_other{}, edge_with{}, edge_without{};
  const double l0 = L(0, 0, 0);
  for (int di = -1; di <= 1; ++di)
    for (int dj = -1; dj <= 1; ++dj)
      for (int dk = -1; dk <= 1; ++dk) {
        const int nz = (di != 0) + (dj != 0) + (dk != 0);
        if (nz == 0 || nz == 3) continue;
        const double v = L(di, dj, dk);
        gx += di * v;
        gy += dj * v;
        gz += dk * v;
        hxy += di * dj * v;
        hxz += di * dk * v;
        hyz += dj * dk * v;
        const std::array<int, 3> d = {di, dj, dk};
        for (int a = 0; a < 3; ++a) {
          if (nz == 1) {
            (d[a] != 0 ? face_axis : face_other)[a] += v;
          } else {
            (d[a] != 0 ? edge_with : edge_without)[a] += v;
          }
        }
      }
  // Least-squares divisors: the squares of one offset sum to 10 over the points used (2 faces and
  // 8 edges), and the product of two offsets is non-zero at 4 edges.
  gx /= 10.0, gy /= 10.0, gz /= 10.0;
  hxy /= 4.0, hxz /= 4.0, hyz /= 4.0;
  // Second derivatives along each axis. For a constant map the weights cancel: 2 - 10 - 24 + 40 -
  // 8 = 0. For the square of the offset along the axis they give (2 + 5 * 8) / 21 = 2, as they
  // must.
  std::array<double, 3> hd{};
  for (int a = 0; a < 3; ++a)
    hd[a] = (face_axis[a] - 10.0 * l0 - 6.0 * face_other[a] + 5.0 * edge_with[a] -
             2.0 * edge_without[a]) /
            21.0;
  // H d = -g by Cramer's rule.
  const double h[3][3] = {{hd[0], hxy, hxz}, {hxy, hd[1], hyz}, {hxz, hyz, hd[2]}};
  const double b[3] = {-gx, -gy, -gz};
  auto det3 = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double det = det3(h);
  Vec3 dv{};
  bool ok = true;
  for (int c = 0; c < 3; ++c) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q) m[r][q] = q == c ? b[r] : h[r][q];
    dv[c] = det3(m) / det;
    // The negated test also catches the NaN that a zero determinant can give. One component beyond
    // a grid step cancels the whole shift, and the grid point itself is kept.
    if (!(std::abs(dv[c]) <= 1.0)) ok = false;
  }
  if (!ok) dv = {0.0, 0.0, 0.0};
  const std::array<int, 3> idx = {wrap(i, n[0]), wrap(j, n[1]), wrap(k, n[2])};
  for (int a = 0; a < 3; ++a) {
    double x = frac10(static_cast<double>(idx[a] - 1) / n[a] + dv[a] / n[a]);
    // 0.9995 and 0.0005 both become 0, so a peak on the cell edge has one form.
    if (std::abs(x) <= 0.001 || std::abs(x - 1.0) <= 0.001) x = 0.0;
    Pos[a] = x;
  }
}

void Add_Distinct_Peak(const std::array<double, 4>& Peak, const SpaceGroup_Type& SpG,
                       const Cell_Type& Cell, int& npeaks, ksx::Array<double, 2>& Peaks) {
  if (Peaks.extent(1) < 4 || npeaks < 0 || npeaks >= Peaks.extent(2)) return;
  const Vec3 x = into_asym_unit({Peak[0], Peak[1], Peak[2]}, SpG);
  const int m = num_ops(SpG);
  const int r0 = Peaks.lbound(1), c0 = Peaks.lbound(2);
  for (int p = 0; p < npeaks; ++p) {
    const Vec3 xp = {Peaks(r0, c0 + p), Peaks(r0 + 1, c0 + p), Peaks(r0 + 2, c0 + p)};
    // The images of each stored peak are compared with the new one, so a symmetry copy is dropped
    // as well as a repeat. The peak stored first stays.
    for (int n = 0; n < m; ++n) {
      const Vec3 img = reduced_image(SpG.Ops[n], xp);
      if (KSX_Structure_Geometry::Calc_Distance_Frac(img, x, Cell) <= Min_Peak_Distance) return;
    }
  }
  for (int a = 0; a < 3; ++a) Peaks(r0 + a, c0 + npeaks) = x[a];
  Peaks(r0 + 3, c0 + npeaks) = Peak[3];
  ++npeaks;
}

void Search_Density_Peaks(const Map_Type& Rho, const SpaceGroup_Type& SpG, const Cell_Type& Cell,
                          int& npeaks, ksx::Array<double, 2>& Peaks,
                          std::optional<bool> Absolute) {
  Reset_Map_Error();
  Peaks.fill(0.0);
  // On entry npeaks is the number wanted, on return the number found. A Peaks array with fewer
  // than 4 rows gives none.
  const int wanted = std::min(npeaks, Peaks.extent(1) >= 4 ? Peaks.extent(2) : 0);
  npeaks = 0;
  const std::array<int, 3> n = {Rho.extent(1), Rho.extent(2), Rho.extent(3)};
  if (wanted < 1 || n[0] == 0 || n[1] == 0 || n[2] == 0) return;
  const bool absolute = Absolute.value_or(false);

  double d = 0.0;
  for (const double r : Rho) d = std::max(d, std::abs(r));
  if (!(d > 0.0)) return;  // a map that is zero everywhere has no peak
  // The largest absolute density becomes 1000, which the threshold sweep relies on: with d = 2.5,
  // a density of 1 becomes 400.
  const double scale = 1000.0 / d;
  Int_Map_Type imap(n[0], n[1], n[2]);
  {
    const double* src = Rho.data();
    int* dst = imap.data();
    for (std::size_t q = 0; q < Rho.size(); ++q) {
      const int v = static_cast<int>(std::lround(src[q] * scale));
      dst[q] = absolute ? std::abs(v) : v;
    }
  }

  std::array<int, 3> start{}, end{};
  for (int a = 0; a < 3; ++a) {
    const double l = SpG.Asym_Unit[a][0], u = SpG.Asym_Unit[a][1];
    const int nl = static_cast<int>(std::lround(l * n[a]));
    // With n = 8, bounds of 0 and 0.5 give indices 1 to 5. A lower bound of -0.25 gives -2, one
    // point below the bound. An upper bound of 1 stops at 8, as 9 would repeat 1.
    start[a] = l >= 0.0 ? nl + 1 : nl;
    end[a] = std::min(static_cast<int>(std::lround(u * n[a])) + 1, n[a]);
  }
  auto at = [&](int i, int j, int k) { return imap(wrap(i, n[0]), wrap(j, n[1]), wrap(k, n[2])); };

  // The local maxima in visiting order (k outer, then j, then i). A maximum met in a threshold
  // sweep is met again, and discarded, in every later sweep, so each one is tried once, in the
  // sweep of its band (T < v <= T + 10).
  struct Candidate {
    // The indices are kept as visited and can be 0 or negative, so they are wrapped on use; v is
    // the scaled height.
    int i, j, k, v;
  };
  std::vector<Candidate> maxima;
  for (int k = start[2]; k <= end[2]; ++k)
    for (int j = start[1]; j <= end[1]; ++j)
      for (int i = start[0]; i <= end[0]; ++i) {
        const int v = at(i, j, k);
        if (v <= 0) continue;
        bool is_max = true;
        for (const auto& o : Preceding)
          if (!(v > at(i + o[0], j + o[1], k + o[2]))) {
            is_max = false;
            break;
          }
        for (int q = 0; is_max && q < 9; ++q) {
          const auto& o = Following[q];
          if (!(v >= at(i + o[0], j + o[1], k + o[2]))) is_max = false;
        }
        if (is_max) maxima.push_back({i, j, k, v});
      }

  for (int t = 990; t >= 0; t -= 10) {
    for (const Candidate& c : maxima) {
      // A height of 1000 falls in the band of t = 990 and a height of 10 in that of t = 0. Inside
      // a band the visiting order holds, so 991 can be stored before 1000.
      if (!(c.v > t && c.v <= t + 10)) continue;
      Vec3 pos{};
      Interpol_Peak_Position(pos, imap, c.i, c.j, c.k);
      // The stored height is the original density, which keeps its sign even when the search ran
      // on absolute values.
      const double value = Rho(wrap(c.i, n[0]), wrap(c.j, n[1]), wrap(c.k, n[2]));
      Add_Distinct_Peak({pos[0], pos[1], pos[2], value}, SpG, Cell, npeaks, Peaks);
      if (npeaks == wanted) return;
    }
  }
}

}  // namespace KSX_Density_Maps
