// Reflection files of the final pass: the per-phase reflection file of a profile-matching phase
// (unit 16), which holds the phase's intensities (Jbt = 2) or moduli (Jbt = -2) so that a later
// run can start from them with Irf = 2.
#pragma once

#include <string>

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Opens the per-phase reflection file of phase S in pattern u and writes its header; a file
// that cannot be opened stops the program.
void Open_Phase_Reflection_File(job::Refinement_Job& J, int u, int S);

// The name of the per-phase reflection file of phase S in pattern u (the file service's option
// 10) when it is an input of the job that option 10 may rewrite (the phase's own list read under
// that name); blank otherwise.
std::string Phase_Reflection_File_Input(job::Refinement_Job& J, int u, int S);

// The line of reflection r: indices (with the propagation-vector number when the phase has
// vectors), multiplicity, the stored value and its sigma, the stored position and the width.
void Write_Phase_Reflection_Line(job::Refinement_Job& J, int u, int S, int r, double value, double sigma);

// Closes the per-phase reflection file, keeping it.
void Close_Phase_Reflection_File(job::Refinement_Job& J);

}  // namespace tavrel
