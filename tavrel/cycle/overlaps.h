// Reflections contributing to each point of a pattern.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Sets KR(1..npts, n) = last * MaxREFLX + first for every point (first = last = 0: no
// reflection; MaxREFLX: a point of an excluded region). Stops the run when more than MaxOVERL
// reflections reach a point, when no point has a reflection, when the asymmetry parameters
// cannot be determined or when a preferred orientation is refined from zero values.
void Order_Overlaps(job::Refinement_Job& J, int n, int npts);

}  // namespace tavrel
