// Integrated single-crystal data in the cycle beside the routines of other_data_kinds.h: the
// calculated value of one reflection, the file of calculated data of a simulation, and the
// merging of equivalent reflections at the output of the agreement factors.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {

// Calculated value of reflection r of phase ph (F^2, or the flipping ratio of |Jbt| 10 phases);
// derivatives are added to DERIV by the kernels.
void Calc_Refl_Int(int pattern, int r, int phase, int nsym, int nat, int offset, int cen,
                   const std::array<int, 3>& hi, const std::array<double, 3>& h, double s2, double& value);
// Simulation of flipping ratios; ratio(phase) = sum of observations / sum of calculated values.
void Sim_Flipping_Ratios(int pattern, std::vector<double>& ratio);
// Writes <code>.int with the calculated values of a simulation, read back by the .int reader.
void Write_Simulated_Int(int phase, int pattern);

}  // namespace tavrel
