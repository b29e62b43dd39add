// Restraints added to the normal equations as extra weighted observations: linear relations
// between refined parameters, interatomic distances, bond angles and moment magnitudes. Each
// restraint with calculated value V, target T and sigma adds w (T - V) dV/dp to VX and
// w dV/dp dV/dq to the upper triangle of RJAC, with w = chi2 / sigma^2 (chi2 of the cycle).
// The calculated values and the per-phase statistics are kept for the cycle listing
// (restraint_results.h, reader_data.h).
#pragma once

#include <array>
#include <string>

#include "tavrel/job/refinement_job.h"
#include "tavrel/model/reader_data_types.h"

namespace tavrel {

using Restraint_Vec = std::array<double, 3>;

// Linear restraints 1..NLI (Linear_Constraints); adds their weighted sum to Linear_Restraint_Sum.
void Apply_Linear_Restraints(job::Refinement_Job& J, double chi2);
// Distance, angle and moment restraints of every phase; fills Restraint_Sums.
void Apply_Distance_Restraints(job::Refinement_Job& J, double chi2);

// Why a distance or angle restraint cannot be applied: blank when it can; otherwise what it
// names that the run does not have ("no atom O9": a label that matched no atom of its phase;
// "no operator 40": a symmetry code outside the rotation table). Such a restraint takes no part
// in the normal equations or the sums, and the cycle listing shows it as not applied.
std::string Restraint_Not_Applied(const Distance_Restraint& r);
std::string Restraint_Not_Applied(const Angle_Restraint& r);

// Distance restraint k of phase ph between the fractional positions x1 and x2 (x2 before its
// symmetry operator and translation): the distance d and, for the first and the second atom,
// the vectors whose division by d gives the derivatives of d with respect to their fractional
// coordinates. Restraints with an unknown symmetry code give d = 0 and zero vectors.
void Calc_Distance_Restraint(job::Refinement_Job& J, const Restraint_Vec& x1, const Restraint_Vec& x2, double& d,
                             Restraint_Vec& g1, Restraint_Vec& g2, int ph, int k);
// Angle restraint k of phase ph at the vertex x2 (positions before their operators): the angle
// in degrees and its derivatives (degrees per unit of fractional coordinate) with respect to
// the coordinates of the three atoms; the derivatives are 0 at 0 and 180 degrees.
void Calc_Angle_Restraint(job::Refinement_Job& J, const Restraint_Vec& x1, const Restraint_Vec& x2, const Restraint_Vec& x3,
                          double& angle, Restraint_Vec& d1, Restraint_Vec& d2, Restraint_Vec& d3, int ph,
                          int k);

}  // namespace tavrel
