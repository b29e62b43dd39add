// The routines and types of global_search_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/global_search_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The simulated annealing of the job's selected parameters (pattern, npar refined).
void Run_SimAnneal(job::Refinement_Job& J, int pattern, int npar);
// The Monte-Carlo search of the job.
void Run_Grid_Search(job::Refinement_Job& J, int pattern);

}  // namespace tavrel
