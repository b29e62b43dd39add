// The routines and types of symmetry_constraints_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/symmetry_constraints_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// debug: write the diagnostic listing <code>_debug.inf.
void Set_Symmetry_Constraints(job::Refinement_Job& J, bool debug);

}  // namespace tavrel
