// State of the least-squares cycle kept between its steps and read by the listing and the final
// output: the cycle number, the chi2 values, the condition number of the last solution, the
// reflections that reach the point being computed, the point counters and the background flags
// of every pattern. Reset by Refine_LSQ at its start (the cycle results) or per cycle.
#pragma once

#include <string_view>

#include "math/ksx_array.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_limits.h"
#include "tavrel/file_opening.h"

namespace tavrel {

// Unit of the run's listing file (.out).

inline int Current_Cycle = 1;             // 1 in the first cycle
inline double Weighted_Residual_Sum = 0.0;  // sum over patterns of W x S(w (yo - yc)^2)
inline double Run_First_Chi2 = 0.0;       // chi2 of the first cycle of the run (kept once)
inline double Condition_Number = 0.0;     // of the last solved normal matrix

// Run flags derived by the run conditions and read by the cycle.
inline bool Single_Pattern_Format = true;   // the control file has no NPATT line
inline bool Integrated_Present = false;     // some phase has |Irf| = 4
inline bool Domains_Present = false;        // some phase has N_Domains /= 0
inline constexpr bool Geometric_Restraints = false;  // nothing sets it: restraints follow Restraints_Present
inline bool Convergence_By_Shifts = true;   // Least_Squares_On at the start of Refine_LSQ

// Per pattern: first and last reflection reaching the point being computed, the points
// computed in the cycle and the points with Bragg contributions.
inline ksx::Array<int, 1> Refl_First(NPATT), Refl_Last(NPATT);
inline ksx::Array<int, 1> Points_Computed(NPATT), Bragg_Points(NPATT);
// Per pattern: the background is refined / read from a file (set before the first cycle).
inline ksx::Array<int, 1> Background_Refined(NPATT), Background_From_File(NPATT);  // 0 or 1

// Per pattern: the largest change of the Fourier-filtered background at a point in the last
// filtering, in standard deviations of the point (0 for other backgrounds).
inline ksx::Array<double, 1> Background_Filter_Change(NPATT);

// Bragg R and RF factors of each phase in each pattern (Calc_Phase_Rfactors).
inline ksx::Array<double, 2> Phase_Bragg_R(NPHT, NPATT), Phase_RF(NPHT, NPATT);
// Margin factor of the excluded-region test of the phase R factors, per pattern.
inline ksx::Array<double, 1> Exclusion_Margin(NPATT);

// Writes one line to the listing (nothing when the listing is not open).
void Write_Listing(std::string_view line);

// Background flags of pattern p from Nba, its sign and the interpolation-heights switch.
void Set_Background_Flags(int p);

}  // namespace tavrel
