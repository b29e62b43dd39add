// The scattering tables of each pattern, moved with their pattern and their atoms.
#include "tavrel/editing/model_slots.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel::editing {

// The number after each table is the position of its pattern index. Deleting pattern 2 of 4
// arrives as src 3, dst 2, count 2, so slots 3 and 4 move to 2 and 3.
void Move_Scattering_Pattern_Slots(job::Refinement_Job& J, int src, int dst, int count) {
  move_slots(J.Structure.N_Species, 1, src, dst, count);
  move_slots(J.Structure.Species_Code, 2, src, dst, count);
  move_slots(J.Structure.Dfp, 2, src, dst, count);
  move_slots(J.Structure.Dfpp, 2, src, dst, count);
  move_slots(J.Structure.Form_Points, 2, src, dst, count);
  move_slots(J.Structure.Form_Values, 3, src, dst, count);
  move_slots(J.Structure.Form_S, 3, src, dst, count);
  move_slots(J.Structure.Atom_Species, 3, src, dst, count);
}

// Atom_Species is also moved by pattern, along dimension 3; here dimension 1 is the atom index, so
// an atom's entries move for every pattern at once.
void Move_Scattering_Atom_Slots(job::Refinement_Job& J, int src, int dst, int count) { move_slots(J.Structure.Atom_Species, 1, src, dst, count); }

}  // namespace tavrel::editing
