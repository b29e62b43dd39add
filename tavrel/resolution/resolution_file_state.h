// The program-wide names of the fields declared with resolution_file_state_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/resolution/resolution_file_state_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Irf_Kept_Open = ::tavrel::job::Default_Job.Files.Irf_Kept_Open;
}  // namespace tavrel
