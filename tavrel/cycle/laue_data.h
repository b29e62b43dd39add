// The routines and types of laue_data_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/laue_data_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The list of Laue phase L (1-based).
inline Laue_Ref_List& Laue_List(int L) { return job::Job().Cycle.Laue_Refs[static_cast<std::size_t>(L - 1)]; }
}  // namespace tavrel
