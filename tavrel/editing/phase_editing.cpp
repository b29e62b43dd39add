// Copying and deleting phases of the data model.
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/editing/model_editing.h"
#include "tavrel/editing/model_slots.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"

namespace tavrel {

namespace {

// Atoms of all phases share one list in phase order, so with 5, 4 and 5 atoms phase 3 starts after
// 9, at slot 10.
int atoms_before(job::Refinement_Job& J, int p) {
  int n = 0;
  for (int k = 1; k < p; ++k) n += J.Control.Phase_Flags(k).Nat;
  return n;
}

}  // namespace

// Fills the slot after the last phase but leaves Nph alone; the caller raises it on true.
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
  // The count makes the destination end exactly at slot NATS, so slots beyond the copied phase's
  // atoms are overwritten too.
  editing::Move_Atom_Slots(J, first + 1, total + 1, NATS - total);
  return true;
}

void Delete_Phase(job::Refinement_Job& J, int n) {
  if (J.Control.Nph == 0) {
    Write_Message(J, " => Error deleting Phase. None phase is defined at the moment!");
    return;
  }
  // Taken before the phase slots move, because slot n then holds the next phase's Nat.
  const int first = atoms_before(J, n);
  const int nat = J.Control.Phase_Flags(n).Nat;
  editing::Move_Phase_Slots(J, n + 1, n, J.Control.Nph - n);
  if (nat > 0) editing::Move_Atom_Slots(J, first + nat + 1, first + 1, NATS - first - nat);
}

}  // namespace tavrel
