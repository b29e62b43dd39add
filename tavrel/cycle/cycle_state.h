// The routines and types of cycle_state_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/cycle_state_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Background flags of pattern p from Nba, its sign and the interpolation-heights switch.
void Set_Background_Flags(job::Refinement_Job& J, int p);

}  // namespace tavrel
