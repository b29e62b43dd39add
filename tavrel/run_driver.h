// The routines and types of run_driver_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/run_driver_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Copies into next what a job run after finished inherits from it in one process (a series of
// the sequential mode, the next job asked for by the console program, the windowed program's
// next run); next keeps its declared values in everything else.
void Carry_Into_Next_Job(const job::Refinement_Job& finished, job::Refinement_Job& next);

}  // namespace tavrel
