// Small helpers shared by the writers of the final output and of the files for other programs,
// with the types of final_output_data_types.h and the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/final_output_data_types.h"
#include "tavrel/job/refinement_job.h"

#include <string>

namespace tavrel {

double Point_Background(job::Refinement_Job& J, int i, int p);

// Cell constant j (1..6: a b c alpha beta gamma) of phase k in pattern p; the phase's cell
// record where the per-pattern constants are not set.
double Phase_Cell_Value(job::Refinement_Job& J, int k, int j, int p);

Refl_Code_Fields Decode_Refl_Code(int code);

// The run title as result files quote it: from its fifth character when it begins with "COMM"
// (at most 146 characters), else whole (150), without trailing blanks.
std::string Quoted_Title(job::Refinement_Job& J);

// Writes text (which may hold several records separated by line ends) as lines on unit.
void Put_Lines(int unit, const std::string& text);

// Mixing value (or Pearson VII exponent) of phase S's profile code in pattern u for reflection
// r at stored position P, as the profile of the reflection uses it.
double Reflection_Shape_Value(job::Refinement_Job& J, int S, int u, int code, int r, double P);

}  // namespace tavrel
