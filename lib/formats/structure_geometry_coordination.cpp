// Coordination tables over all operators of the space group: the full calculation and the
// partial update after one atom has moved.
#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats/structure_geometry_search.h"
#include "text/fixed_format.h"

namespace KSX_Structure_Geometry {

namespace {

// What one search needs: the table it fills, the atoms the table and the list both hold, the
// neighbour capacity and the operators.
struct Search {
  Coord_Table_Type& table;
  const Cell_Type& cell;
  const SpaceGroup_Type& spg;
  const Xtal_Atom_List_Type& atoms;
  double dmax;
  int n;
  int capacity;
  int nops;
};

Search make_search(Coord_Table_Type& t, int maxc, double dmax, const Cell_Type& cell,
                   const SpaceGroup_Type& spg, const Xtal_Atom_List_Type& atoms) {
  int n = std::min(search_detail::atoms_held(atoms), t.Coord_N_Atoms);
  n = std::min(n, static_cast<int>(t.Coord_Count.size()));
  n = std::min({n, t.Coord_Atom.extent(1), t.Coord_Op.extent(1), t.Coord_Dist.extent(1)});
  n = t.Coord_Trans.extent(1) < 3 ? 0 : std::min(n, t.Coord_Trans.extent(2));
  int cap = std::min({std::max(maxc, 0), t.Coord_Max, t.Coord_Atom.extent(2),
                      t.Coord_Op.extent(2), t.Coord_Dist.extent(2), t.Coord_Trans.extent(3)});
  cap = std::max(cap, 0);
  const int nops = std::clamp(spg.Multiplicity, 0, static_cast<int>(spg.Ops.size()));
  return {t, cell, spg, atoms, dmax, std::max(n, 0), cap, nops};
}

// Refills the row of atom i with its neighbours: every operator image of every atom, plus
// whole-cell translations (the operator list already holds the centred operators).
void neighbours_of(const Search& s, int i) {
  static constexpr std::array<Vec3, 1> no_centring{};
  const Vec3 xi = s.atoms.Atom[i - 1].X;
  Coord_Table_Type& t = s.table;
  int& count = t.Coord_Count[i - 1];
  count = 0;
  bool full = false;
  std::vector<Vec3> accepted;
  for (int j = 1; j <= s.n && !full; ++j) {
    accepted.assign(1, xi);
    for (int k = 1; k <= s.nops && !full; ++k) {
      const Vec3 xs =
          KSX_Crystallographic_Symmetry::applyso(s.spg.Ops[k - 1], s.atoms.Atom[j - 1].X);
      full = !search_detail::search_images(xi, xs, no_centring, s.dmax, s.cell, accepted,
                                           [&](const Vec3&, const Vec3& tr, double d) {
                                             if (count >= s.capacity) return false;
                                             const int nc = ++count;
                                             t.Coord_Dist(i, nc) = d;
                                             t.Coord_Atom(i, nc) = j;
                                             t.Coord_Op(i, nc) = k;
                                             for (int a = 0; a < 3; ++a)
                                               t.Coord_Trans(a + 1, i, nc) = tr[a];
                                             return true;
                                           });
    }
  }
  if (full) {
    // The table cannot hold more: the further neighbours are dropped and the caller told.
    Geometry_Error = true;
    Geometry_Error_Text =
        " => Too many distances around atom: " +
        std::string(fixfmt::trim_right(fixfmt::pad(s.atoms.Atom[i - 1].Label, 5)));
  }
}

}  // namespace

// The error state is not cleared here: an error of an earlier geometry call stays reported.
// Only a failure of these routines sets it (too many neighbours, no memory for the search).
void Set_Coordination_Tables(int Maxcoor, double Dmax,
                             const Cell_Type& Cell, const SpaceGroup_Type& SpG,
                             const Xtal_Atom_List_Type& A) {
  Coord_Table_Type& Table = Coord_Table;
  try {
    const Search s = make_search(Table, Maxcoor, Dmax, Cell, SpG, A);
    for (int i = 1; i <= s.n; ++i) neighbours_of(s, i);
  } catch (const std::exception&) {
    Geometry_Error = true;
    Geometry_Error_Text = " => Not enough memory for the coordination tables";
  }
}

void Update_Coordination_Tables(int Moved, int Maxcoor, double Dmax,
                                const Cell_Type& Cell, const SpaceGroup_Type& SpG,
                                const Xtal_Atom_List_Type& A) {
  Coord_Table_Type& Table = Coord_Table;
  try {
    const Search s = make_search(Table, Maxcoor, Dmax, Cell, SpG, A);
    const int m = Moved;
    if (m < 1 || m > s.n) return;
    std::vector<char> old_mark(static_cast<std::size_t>(s.n), 0);
    std::vector<char> new_mark(static_cast<std::size_t>(s.n), 0);
    const auto mark_row = [&](std::vector<char>& mark) {
      const int count = std::clamp(Table.Coord_Count[m - 1], 0, s.capacity);
      for (int k = 1; k <= count; ++k) {
        const int j = Table.Coord_Atom(m, k);
        if (j >= 1 && j <= s.n) mark[j - 1] = 1;
      }
    };
    old_mark[m - 1] = 1;
    mark_row(old_mark);
    neighbours_of(s, m);
    old_mark[m - 1] = 0;
    new_mark[m - 1] = 0;
    mark_row(new_mark);
    for (int i = 1; i <= s.n; ++i)
      if (old_mark[i - 1] || new_mark[i - 1]) neighbours_of(s, i);
  } catch (const std::exception&) {
    Geometry_Error = true;
    Geometry_Error_Text = " => Not enough memory for the coordination tables";
  }
}

}  // namespace KSX_Structure_Geometry
