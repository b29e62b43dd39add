// Phase contribution files <code><phase><sfx>.sub: the calculated profile of one phase in one
// pattern, point by point, alone (Ipr = 2) or on top of the background (Ipr > 2), in the layout
// of the plotting programs' pattern files (a range line and integers for a constant step, else
// x-y pairs).
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The normalised profile value of reflection k of pattern n at point i, as the cycle
// calculates it (asymmetry included; 0 beyond the reflection's range).
double Reflection_Profile_Value(job::Refinement_Job& J, int k, int n, int i);

// Writes the contribution of phase q to pattern n; a file that cannot be opened stops the
// program. BK holds the background of every point.
void Write_Sub_Files(job::Refinement_Job& J, int n, int q);

}  // namespace tavrel
