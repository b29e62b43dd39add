// The routines and types of run_state_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/run_state_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The tag of the system this build runs on.
std::string Host_OS_Tag();

}  // namespace tavrel
