// The routines and types of user_reflection_lists_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/user_reflection_lists_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Stops the run when a file cannot be opened or read, on a wrong count of propagation vectors
// and when the pattern's list is full.
void Read_Hkl_List(job::Refinement_Job& J, int pattern, int maxreflx, int phase);

}  // namespace tavrel
