// Builders shared by the tests of the bond-valence module: a coordination table of the geometry
// module filled by hand.
#pragma once

#include <algorithm>
#include <vector>

#include "formats/ksx_structure_geometry.h"

namespace bvs_test {

// One neighbour of an atom: its index (1-based) in the same list, distance and sigma in Angstrom.
struct Neighbour {
  int k;
  double d;
  double sigma = 0.0;
};

// The geometry module's coordination table made to hold exactly these neighbours, atom by atom.
inline void coordination(const std::vector<std::vector<Neighbour>>& nb) {
  KSX_Structure_Geometry::Coord_Table_Type& t = KSX_Structure_Geometry::Coord_Table;
  t = {};
  const int n = static_cast<int>(nb.size());
  int mx = 1;
  for (const auto& v : nb) mx = std::max(mx, static_cast<int>(v.size()));
  t.Coord_N_Atoms = n;
  t.Coord_Max = mx;
  t.Coord_Count.assign(n, 0);
  t.Coord_Atom = ksx::Matrix<int>(n, mx);
  t.Coord_Op = ksx::Matrix<int>(n, mx);
  t.Coord_Dist = ksx::Matrix<double>(n, mx);
  t.Coord_Sigma = ksx::Matrix<double>(n, mx);
  t.Coord_Trans = ksx::Array<double, 3>(3, n, mx);
  for (int i = 0; i < n; ++i) {
    t.Coord_Count[i] = static_cast<int>(nb[i].size());
    for (int s = 0; s < static_cast<int>(nb[i].size()); ++s) {
      t.Coord_Atom(i + 1, s + 1) = nb[i][s].k;
      t.Coord_Dist(i + 1, s + 1) = nb[i][s].d;
      t.Coord_Sigma(i + 1, s + 1) = nb[i][s].sigma;
    }
  }
}

}  // namespace bvs_test
