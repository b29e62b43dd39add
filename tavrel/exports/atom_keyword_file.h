// The atom and moment keyword file <code><phase>.atm: cell, group, propagation vectors and every
// atom of the cell (or of a chosen new or enlarged cell) made from the refined asymmetric unit,
// with the Fourier components of the moments of magnetic phases; and the two computations it
// rests on for modulated phases.
#pragma once

#include <array>

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Writes the file of phase (1..16); atoms_before is the number of atoms of the phases before it.
void Write_Atm_File(job::Refinement_Job& J, int phase, int atoms_before);

// Fractional displacement of the copy of atom (run-wide index) made by operator (1 = identity)
// in the lattice translation (t1, t2, t3), summed over the atom's displacement waves.
void Calc_Atom_Displacement(job::Refinement_Job& J, std::array<double, 3>& displacement, int phase, int atom, int op, int t1,
                            int t2, int t3);

}  // namespace tavrel
