// Point lists: the points of a new unit cell and the orbit numbers of points under a group.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "formats/ksx_structure_geometry.h"
#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "text/fixed_format.h"

namespace KSX_Structure_Geometry {

namespace {

using KSX_Crystallographic_Symmetry::applyso;
using KSX_Crystallographic_Symmetry::lattice_trans;
using KSX_Math_General::modulo_lat;

// Points whose name, tag and coordinates the list really holds.
int points_held(const Point_Set_Type& p) {
  // point() reads components 1 to 3 without a test of its own, so a list with fewer rows must
  // count as empty here.
  if (p.Point_X.extent(1) < 3) return 0;
  long long n = std::max(p.N_Points, 0);
  n = std::min<long long>(n, static_cast<long long>(p.Point_Name.size()));
  n = std::min<long long>(n, p.Point_X.extent(2));
  return static_cast<int>(n);
}

Vec3 point(const Point_Set_Type& p, int i) {
  return {p.Point_X(1, i), p.Point_X(2, i), p.Point_X(3, i)};
}

// nint, halves away from zero.
int nint(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// The rows of Mt are the new axes in old coordinates, and Orig is the new origin in the old cell.
// Each source point is shifted through a box of old-cell translations, transformed, and kept if no
// equal point is in Npl yet. A nonzero Ierr from the inversion leaves Npl untouched; Ierr = 2
// means Npl is full. Pl and Npl must be different objects, since Pl is still being read while Npl
// is written.
void Set_New_Cell_Points(const Mat3& Mt, const Vec3& Orig, const Point_Set_Type& Pl,
                         Point_Set_Type& Npl, int& Ierr) {
  Ierr = 0;
  Mat3 inv{};
  KSX_Math_3D::matrix_inverse(Mt, inv, Ierr);
  if (Ierr != 0) return;

  // The box of old-cell translations that covers the new cell: the old coordinates of the
  // corners of the new cell, and always the old cell's range 0..1.
  std::array<int, 3> lo{}, hi{};
  // Seven corners are listed; the eighth, the origin, enters through the 0.0 in the minimum. For
  // new axes (1,1,0), (-1,1,0), (0,0,1) the first component spans -1 to 1 and the second 0 to 2.
  for (int c = 0; c < 3; ++c) {
    const double v1 = Mt[0][c], v2 = Mt[1][c], v3 = Mt[2][c];
    const double corners[7] = {v1, v2, v3, v1 + v2, v1 + v3, v2 + v3, v1 + v2 + v3};
    lo[c] = nint(std::min(0.0, *std::min_element(corners, corners + 7)));
    hi[c] = nint(std::max(1.0, *std::max_element(corners, corners + 7)));
  }

  const int nsource = points_held(Pl);
  const int room = Npl.Point_X.extent(1) < 3
                       ? 0
                       : std::min(static_cast<int>(Npl.Point_Name.size()), Npl.Point_X.extent(2));
  int count = 0;
  for (int i = 1; i <= nsource; ++i) {
    const Vec3 x = point(Pl, i);
    const std::string stem(fixfmt::trim_right(Pl.Point_Name[i - 1]));
    for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
      for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
        for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
          // With the first axis doubled and Orig zero, x = 0.5 gives 0.25, 0.75 and 1.25 for t1 =
          // 0, 1, 2. The third repeats the first by a whole translation and is dropped below.
          const Vec3 u = {x[0] + t1 - Orig[0], x[1] + t2 - Orig[1], x[2] + t3 - Orig[2]};
          Vec3 xn{};
          for (int c = 0; c < 3; ++c)
            xn[c] = u[0] * inv[0][c] + u[1] * inv[1][c] + u[2] * inv[2][c];
          xn = modulo_lat(xn);
          bool known = false;
          // The comparison runs over the points kept from all sources, so when two source points
          // fall on one position the earlier one gives the name.
          for (int k = count; k >= 1 && !known; --k) {
            const Vec3 p = point(Npl, k);
            known = lattice_trans({p[0] - xn[0], p[1] - xn[1], p[2] - xn[2]}, "P");
          }
          if (known) continue;
          if (count >= room) {
            // No room for a further point: the list keeps those that fit.
            Npl.N_Points = count;
            Ierr = 2;
            return;
          }
          ++count;
          for (int c = 0; c < 3; ++c) Npl.Point_X(c + 1, count) = xn[c];
          // The number is the place in the whole new list and does not restart for each source
          // point. The field width follows the number of digits, so no blanks come between the
          // underscore and the number.
          const std::string number = count < 10    ? fixfmt::I(count, 1)
                                     : count < 100 ? fixfmt::I(count, 2)
                                                   : fixfmt::I(count, 3);
          // The name is a 12-character field.
          Npl.Point_Name[count - 1] = fixfmt::pad(stem + "_" + number, 12);
          Npl.Point_Name[count - 1] = std::string(fixfmt::trim_right(Npl.Point_Name[count - 1]));
        }
  }
  Npl.N_Points = count;
}

// Tag 0 means not yet assigned. The first untagged point opens the next orbit, and its images
// under the operators tag the other members. For x = 0.1, 0.2, 0.9 on one axis with an inversion
// at the origin, the image of 0.1 meets 0.9, so the tags become 1, 2, 1.
void Set_Point_Orbits(const SpaceGroup_Type& SpG, Point_Set_Type& Pl) {
  const int n = std::min(points_held(Pl), static_cast<int>(Pl.Point_Tag.size()));
  // Old tags must go first, because any nonzero tag is taken below as an orbit already found. The
  // whole array is cleared, including places beyond n.
  std::fill(Pl.Point_Tag.begin(), Pl.Point_Tag.end(), 0);
  const int nops = std::clamp(SpG.Multiplicity, 0, static_cast<int>(SpG.Ops.size()));
  int r = 0;
  for (int i = 1; i <= n; ++i) {
    if (Pl.Point_Tag[i - 1] != 0) continue;
    Pl.Point_Tag[i - 1] = ++r;
    const Vec3 xi = point(Pl, i);
    for (int k = 1; k <= nops; ++k) {
      const Vec3 y = modulo_lat(applyso(SpG.Ops[k - 1], xi));
      for (int j = 1; j <= n; ++j) {
        // A tagged point is left alone, so a member keeps the number of the orbit that reached it
        // first.
        if (Pl.Point_Tag[j - 1] != 0) continue;
        const Vec3 xj = point(Pl, j);
        // The image may differ from the point by a centring vector as well as by whole cells,
        // hence the group's own lattice letter and translations.
        if (lattice_trans({xj[0] - y[0], xj[1] - y[1], xj[2] - y[2]}, SpG.Lattice_Letter,
                          KSX_Crystallographic_Symmetry::lattice_translations(SpG)))
          Pl.Point_Tag[j - 1] = r;
      }
    }
  }
}

}  // namespace KSX_Structure_Geometry
