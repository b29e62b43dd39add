// The least-squares refinement cycle of a run.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Runs the cycles of the run; abnormal_end (set to 0 by the caller) becomes 1 on strong
// divergence or a singular normal matrix (a vanishing diagonal element or a vanishing pivot of
// the solution): the refinement then ends at once, without the shifts of that cycle.
void Refine_LSQ(job::Refinement_Job& J, int& abnormal_end);

// The point loop of one constant-wavelength pattern (reflections computed in order just before
// the first point that needs them).
void Calc_Pattern_CW(job::Refinement_Job& J, int pattern, bool& neg_gauss, bool& neg_lorentz);

}  // namespace tavrel
