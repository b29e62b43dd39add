// The program-wide names of the fields declared with setup_stages_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/setup/setup_stages_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel::setup {
inline auto& Codes_Changed = ::tavrel::job::Default_Job.Setup.Codes_Changed;
}  // namespace tavrel::setup
