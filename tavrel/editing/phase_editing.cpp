// Copying and deleting phases of the data model.
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/editing/model_editing.h"
#include "tavrel/editing/model_slots.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"

namespace tavrel {

namespace {

int atoms_before(job::Refinement_Job& J, int p) {
  int n = 0;
  for (int k = 1; k < p; ++k) n += J.Control.Phase_Flags(k).Nat;
  return n;
}

// Adds shift to every atom slot of the restraints of phase p that lies in first..last.
void shift_restraint_atoms(job::Refinement_Job& J, int p, int first, int last, int shift) {
  auto move = [&](int& slot) {
    if (slot >= first && slot <= last) slot += shift;
  };
  for (Distance_Restraint& r : J.Reader.Distance_Restraints(p)) move(r.Atom1), move(r.Atom2);
  for (Angle_Restraint& r : J.Reader.Angle_Restraints(p)) move(r.Atom1), move(r.Atom2), move(r.Atom3);
}

// Numbers the magnetic-domain sets of phases 1..count in phase order, as the reader numbers
// them; a phase beyond the last set keeps none. A copy that kept the number of its source would
// share one set with it, so that writing either phase would change the populations of both.
void renumber_domain_sets(job::Refinement_Job& J, int count) {
  const auto old = J.Control.Magnetic_Domain_Sets;
  J.Control.Magnetic_Domain_Sets.fill(Magnetic_Domain_Set{});
  int next = 0;
  for (int p = 1; p <= count; ++p) {
    int& index = J.Control.Phase_Flags(p).MagDom_Set;
    if (index == 0) continue;
    if (++next > Max_Magnetic_Domain_Sets || index > Max_Magnetic_Domain_Sets) {
      index = 0;
      continue;
    }
    J.Control.Magnetic_Domain_Sets(next) = old(index);
    index = next;
  }
}

}  // namespace

bool Copy_Phase(job::Refinement_Job& J, int n) {
  if (J.Control.Nph > 15) {
    Write_Message(J, " => Error copying the Phase. You already have the maximum number of phases allowed!");
    return false;
  }
  const int total = J.Control.Nph < 1 ? 0 : atoms_before(J, J.Control.Nph + 1);
  const int nat = J.Control.Phase_Flags(n).Nat;
  if (total + nat > NATS) {
    Write_Message(J, " => Error copying the Phase. The maximum number of atoms allowed was superada!");
    return false;
  }
  const int first = atoms_before(J, n);
  editing::Move_Phase_Slots(J, n, J.Control.Nph + 1, 1);
  editing::Move_Atom_Slots(J, first + 1, total + 1, NATS - total);
  // The copy's restraints name the copy's atoms, as reading them by their labels would: left on
  // the atoms of phase n they would tie the copy's restraints to another phase's atoms.
  shift_restraint_atoms(J, J.Control.Nph + 1, first + 1, first + nat, total - first);
  renumber_domain_sets(J, J.Control.Nph + 1);
  return true;
}

bool Delete_Phase(job::Refinement_Job& J, int n) {
  if (J.Control.Nph == 0) {
    Write_Message(J, " => Error deleting Phase. None phase is defined at the moment!");
    return false;
  }
  const int first = atoms_before(J, n);
  const int nat = J.Control.Phase_Flags(n).Nat;
  editing::Move_Phase_Slots(J, n + 1, n, J.Control.Nph - n);
  if (nat > 0) editing::Move_Atom_Slots(J, first + nat + 1, first + 1, NATS - first - nat);
  // The restraints of the later phases follow their atoms down (left as they were, they would
  // name the atoms that now sit in their old slots).
  for (int p = n; p < J.Control.Nph; ++p) shift_restraint_atoms(J, p, first + nat + 1, NATS, -nat);
  renumber_domain_sets(J, J.Control.Nph - 1);
  return true;
}

}  // namespace tavrel
