// The program-wide names of the fields declared with dimensions_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/dimensions_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Run_Dimensions = ::tavrel::job::Default_Job.Run_Dimensions;
}  // namespace tavrel
