// Nuclear structure factor of a commensurately modulated phase (structure type 15 or -15): the
// atoms carry displacement waves tied to the phase's propagation vectors, each operator s turns
// a wave by its displacement matrix D_sm and shifts its phase by psi_sm. The sum runs over the
// commensurate supercell of L1 x L2 x L3 cells (L_a the common denominator of component a of
// the vectors that carry no magnetic contribution) and is divided by the number of cells and by
// Cen, with no further factor of the phase (the centring count is not applied). For Cen 2 the
// inverted image of an atom in cell n is the inverted atom of cell -n: its displacement is
// minus the wave at -n.
//
// The ten arguments of every kernel (see nuclear_kernel.h); ASFA, BSFA (and FHASEN when the
// pattern's Fou is set) receive F, result |F|^2, Friedel-averaged for powders, |F(h)|^2 for
// single-crystal F^2 data. Derivatives of the result with respect to the refined x, y, z, Biso,
// Occ, betas, wave parameters and object parameters are added to DERIV with the signs of their
// codes when parameters are refined and |Cry| < 2. The magnetic part is the caller's.
#pragma once

#include <array>

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

void Calc_SF_Nuclear_Mag(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset,
                         int cen, const std::array<double, 3>& h, double s2, double& result);

// Common denominator L_a of each component over the phase's propagation vectors (those with
// a magnetic contribution count as integers).
std::array<int, 3> Commensurate_Cell(job::Refinement_Job& J, int phase);

// Cells spanned along a, b, c by the cell in which the first count propagation vectors of the
// phase become commensurate: per axis the least common multiple of the denominators of the
// vectors' components (1 for a whole component or a vector that carries magnetic atoms).
void Calc_Cell_Multipliers(job::Refinement_Job& J, int phase, int count, std::array<int, 3>& multipliers);

}  // namespace tavrel
