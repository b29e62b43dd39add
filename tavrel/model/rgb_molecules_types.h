// Molecules of rigid groups: the Jacobians of the molecule atoms' positions of each phase,
// refreshed with every set-up and kept in the refinement job.
#pragma once

#include <vector>

#include "tavrel/model/control_limits.h"
#include "tavrel/model/rigid_bodies_types.h"

namespace tavrel {

struct Molecule_Jacobian_Entry {
  int param_atom, slot, atom;
  RB_Vec3 dx;  // d(fractional position of atom)/d(value of slot of param_atom)
};

// Index by phase.
struct RGB_Molecules_Cache {
  std::vector<std::vector<Molecule_Jacobian_Entry>> jacobians =
      std::vector<std::vector<Molecule_Jacobian_Entry>>(NPHT + 1);
};

}  // namespace tavrel
