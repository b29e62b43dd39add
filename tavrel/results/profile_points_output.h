// Profile-points file (.spr) of a pattern: for the points nearest to the reflections of the
// profile-matching phase, the observed net and calculated intensities and, per reflection of
// that phase reaching the point, the coefficient that turns its squared structure factor (times
// the scale) into its share of the calculated intensity there. The global search reads it.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Pattern n with npts points; YC does not include the background yet.
void Write_Spr_File(job::Refinement_Job& J, int n, int npts);

}  // namespace tavrel
