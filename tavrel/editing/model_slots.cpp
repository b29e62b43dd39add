// The per-pattern, per-phase and per-atom arrays of the data model, moved slot by slot.
#include "tavrel/editing/model_slots.h"

#include "tavrel/editing/model_slot_lists.h"

namespace tavrel::editing {

// The editor moves every array indexed by pattern (or phase) through these routines alone: moving
// only some of them on a deletion would leave the successors of the deleted slot holding part of
// their own data and part of their neighbour's.
void Move_Pattern_Slots(job::Refinement_Job& J, int src, int dst, int count) {
  visit_pattern_items(J, [&](auto& a, int dim) { move_slots(a, dim, src, dst, count); });
  Move_Scattering_Pattern_Slots(J, src, dst, count);
}

void Move_Phase_Slots(job::Refinement_Job& J, int src, int dst, int count) {
  visit_phase_items(J, [&](auto& a, int dim) { move_slots(a, dim, src, dst, count); });
}

void Move_Atom_Slots(job::Refinement_Job& J, int src, int dst, int count) {
  visit_atom_items(J, [&](auto& a, int dim) { move_slots(a, dim, src, dst, count); });
  Move_Scattering_Atom_Slots(J, src, dst, count);
}

}  // namespace tavrel::editing
