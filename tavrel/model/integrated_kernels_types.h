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
// Reduces the reflection lines of the Fourier list (3I4,5F14.6) to one line per unique
// reflection (3I4,2F14.8,F12.4) under the group of phase, writing the listing <code>.mrg.
std::vector<std::string> Merge_Reflections(const std::vector<std::string>& lines, int phase);
// Merges the reflections of a magnetic phase with equal sin(theta)/lambda and calculated
// intensity; writes <code>_<ph>_<p>.mrg and <code>_<ph>_<p>_merged.int; rf the R-factor.
void Write_Merged_Int(int pattern, int phase, double& rf);

}  // namespace tavrel
