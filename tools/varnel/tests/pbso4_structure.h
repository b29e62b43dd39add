// The PbSO4 structure of the comparison tests: the Pnma cell and its five sites, all with one
// isotropic B.
#pragma once

#include <array>
#include <span>

#include "tools/varnel/varnel.h"

namespace varnel {

inline constexpr std::array<double, 3> Pbso4_Cell = {8.48, 5.398, 6.958};

struct Site {
  const char* lab;
  const char* chem;
  std::array<double, 3> x;
  double occ;
};

// The cell, the space group and the atom list of the sites into d.
inline void set_pbso4_structure(Varnel_Data& d, std::span<const Site> sites, double biso) {
  KSX_Crystal_Metrics::set_crystal_cell(Pbso4_Cell, {90, 90, 90}, d.cell);
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", d.spg);
  KSX_Atoms::Init_Atom_List(static_cast<int>(sites.size()), d.atoms);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    auto& a = d.atoms.Atom[i];
    a.Label = sites[i].lab;
    a.Chem_Symbol = a.Species = sites[i].chem;
    a.X = sites[i].x;
    a.Occ = sites[i].occ;
    a.Biso = biso;
  }
}

}  // namespace varnel
