// The PbSO4 phase (P n m a) of the structure-derivative and integrated-data tests: its cell and
// its five atoms entered as phase 1.
#pragma once

#include <iterator>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/setup/setup_data.h"

namespace tavrel::cycle_testing {

struct Atom_Site {
  const char* label;
  const char* type;
  double x, y, z, biso, occ;
};
// Pb, S and O1, O2 on the mirror (4c), O3 on the general position (8d).
inline const Atom_Site PbSO4_Sites[] = {{"Pb", "PB", 0.1879, 0.25, 0.1673, 1.4, 0.5},
                                        {"S", "S", 0.0633, 0.25, 0.6842, 0.6, 0.5},
                                        {"O1", "O", 0.9083, 0.25, 0.5958, 1.9, 0.5},
                                        {"O2", "O", 0.1943, 0.25, 0.5433, 1.5, 0.5},
                                        {"O3", "O", 0.0810, 0.0265, 0.8089, 1.3, 1.0}};
inline constexpr int Pb = 1, O3 = 5;

// Space group, cell and atoms of phase 1 (Biso 0 without thermal widths); returns the number of
// atoms.
inline int pbso4_phase(bool thermal_widths = true) {
  auto& J = job::Current();
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", J.Control.Phase_Space_Groups(1));
  J.Control.Phase_Flags(1).Nsym = J.Control.Phase_Space_Groups(1).Num_Ops;
  J.Control.Phase_Flags(1).Cen = J.Control.Phase_Space_Groups(1).Centred;
  KSX_Crystal_Metrics::set_crystal_cell({8.478, 5.398, 6.958}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  const int nat = static_cast<int>(std::size(PbSO4_Sites));
  J.Control.Phase_Flags(1).Nat = nat;
  for (int a = 1; a <= nat; ++a) {
    const Atom_Site& s = PbSO4_Sites[a - 1];
    J.Control.Atom_Label(a) = s.label;
    J.Control.Atom_Typ(a) = s.type;
    J.Control.Atom_Params.Value(a, Slot_X) = s.x;
    J.Control.Atom_Params.Value(a, Slot_Y) = s.y;
    J.Control.Atom_Params.Value(a, Slot_Z) = s.z;
    J.Control.Atom_Params.Value(a, Slot_Biso) = thermal_widths ? s.biso : 0.0;
    J.Control.Atom_Params.Value(a, Slot_Occ) = s.occ;
  }
  return nat;
}

}  // namespace tavrel::cycle_testing
