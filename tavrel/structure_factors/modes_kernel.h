// Structure-factor kernels that follow the atoms one by one (no vector blocks): the kernel of
// symmetry-mode phases (structure type 6 or -6) and the plain nuclear sum that it and the
// phases with shaped objects use. Both take the ten arguments of every structure-factor kernel
// (see nuclear_kernel.h) and compute what the nuclear kernel computes.
//
// A symmetry-mode phase places each atom at its reference position (slots 1-3) plus the sum,
// over the polarisation vectors of the phase that name the atom, of amplitude x vector x Coeff.
// The displaced positions and their derivatives with respect to the refined amplitudes are
// built once and kept until Clear_Mode_Positions (the cycle clears them for every phase at its
// start). A coordinate that carries its own code takes its derivative itself; the amplitudes
// get none through it.
//
// The plain sum evaluates the form factor of every object atom (negative species) at the
// rotated indices of each operator, with its derivatives, so that object parameters (slots 19
// to 64) are refined like the others. Derivatives are exact derivatives of the returned m^2 |F|^2,
// the Friedel-average cross terms included.
#pragma once

#include <array>

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

void Calc_SF_Modes(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                   const std::array<double, 3>& h, double s2, double& result);

// Forgets the displaced positions of every phase (phase 0) or of one phase.
void Clear_Mode_Positions(job::Refinement_Job& J, int phase = 0);
// The displaced position of atom g (run numbering) of a symmetry-mode phase, building the
// positions of the phase when they are not built.
std::array<double, 3> Mode_Position(job::Refinement_Job& J, int phase, int offset, int nat, int g);

// The nuclear sum over the phase's atoms at the positions pos (three per atom of the phase,
// in the order of the atoms; null: slots 1-3). Coded coordinates receive their derivatives;
// when dpos is given (and derivatives are produced) it receives as well, per atom and
// coordinate, the derivative of the result before the sign of any code (3 values per atom).
void Calc_SF_Plain(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                   const std::array<double, 3>& h, double s2, double& result,
                   const double* pos = nullptr, double* dpos = nullptr);

}  // namespace tavrel
