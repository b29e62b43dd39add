// The routines and types of integrated_kernels_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/integrated_kernels_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Calculated value of reflection r of phase ph (F^2, or the flipping ratio of |Jbt| 10 phases);
// derivatives are added to DERIV by the kernels.
void Calc_Refl_Int(job::Refinement_Job& J, int pattern, int r, int phase, int nsym, int nat, int offset, int cen,
                   const std::array<int, 3>& hi, const std::array<double, 3>& h, double s2, double& value);
// Simulation of flipping ratios; ratio(phase) = sum of observations / sum of calculated values.
void Sim_Flipping_Ratios(job::Refinement_Job& J, int pattern, std::vector<double>& ratio);
// Writes <code>.int with the calculated values of a simulation, read back by the .int reader.
void Write_Simulated_Int(job::Refinement_Job& J, int phase, int pattern);

}  // namespace tavrel
