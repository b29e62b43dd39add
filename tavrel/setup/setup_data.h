// The routines and types of setup_data_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/setup_data_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

void Init_Setup_Data(job::Refinement_Job& J);

}  // namespace tavrel
