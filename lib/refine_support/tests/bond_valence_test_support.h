// Builders shared by the tests of the bond-valence module: the coordination record of the
// geometry module filled by hand.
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

// Makes the coordination record hold exactly these neighbours, atom by atom.
inline void set_coordination(const std::vector<std::vector<Neighbour>>& nb) {
  namespace geo = KSX_Structure_Geometry;
  const int n = static_cast<int>(nb.size());
  int mx = 1;
  for (const auto& v : nb) mx = std::max(mx, static_cast<int>(v.size()));
  geo::Coord_N_Atoms = n;
  geo::Coord_Max = mx;
  geo::Coord_Count.assign(n, 0);
  geo::Coord_Atom = ksx::Matrix<int>(n, mx);
  geo::Coord_Op = ksx::Matrix<int>(n, mx);
  geo::Coord_Dist = ksx::Matrix<double>(n, mx);
  geo::Coord_Sigma = ksx::Matrix<double>(n, mx);
  geo::Coord_Trans = ksx::Array<double, 3>(3, n, mx);
  for (int i = 0; i < n; ++i) {
    geo::Coord_Count[i] = static_cast<int>(nb[i].size());
    for (int s = 0; s < static_cast<int>(nb[i].size()); ++s) {
      geo::Coord_Atom(i + 1, s + 1) = nb[i][s].k;
      geo::Coord_Dist(i + 1, s + 1) = nb[i][s].d;
      geo::Coord_Sigma(i + 1, s + 1) = nb[i][s].sigma;
    }
  }
}

}  // namespace bvs_test
