// The atom-reflection table of scattering and magnetic form factors and the kernels of
// integrated data that read it: the searches and the simulation of single-crystal intensities.
#pragma once

#include <array>

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The metric of the table's fill from the phase's cell coefficients A..F of the pattern (slots
// 6-11): A, B, C on the diagonal, F at (1,2), E at (1,3), D at (2,3); the lower triangle 0.
std::array<std::array<double, 3>, 3> Table_Metric(job::Refinement_Job& J, int phase, int pattern);
// Fills the atom-reflection table (VAR columns 1 and 2) for the reflections r_hi down to r_lo
// of the phase and sets their extinction corrections. metric: A B C on the diagonal, F (1,2),
// E (1,3), D (2,3). Stops the program when the table would pass MaxPOINT entries.
void Fill_Atom_Refl_Table(job::Refinement_Job& J, int pattern, int phase, int offset, int r_hi, int r_lo,
                          const std::array<std::array<double, 3>, 3>& metric);
// Intensity of reflection r of a nuclear phase from the table (r_hi and nat those of the fill).
void Calc_SF_Int_Nuclear(job::Refinement_Job& J, int pattern, int r_hi, int r, int phase, int nsym, int nat, int offset, int cen,
                         const std::array<double, 3>& hkl, double s2, double& intensity);
// The same for a symmetry-mode phase: the positions are displaced by the mode amplitudes.
void Calc_SF_Int_Modes(job::Refinement_Job& J, int pattern, int r_hi, int r, int phase, int nsym, int nat, int offset, int cen,
                       const std::array<double, 3>& hkl, double s2, double& intensity);
// Marks the displaced positions of a mode phase (0: all phases) as stale.
void Clear_Int_Mode_Positions(job::Refinement_Job& J, int phase = 0);

}  // namespace tavrel
