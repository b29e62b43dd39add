// The program-wide names of the fields declared with program_hooks_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/program_hooks_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Show_Progress_Hook = ::tavrel::job::Default_Job.Status.Show_Progress_Hook;
inline auto& Check_Stop_Request_Hook = ::tavrel::job::Default_Job.Status.Check_Stop_Request_Hook;
inline auto& Console_Input = ::tavrel::job::Default_Job.Status.Console_Input;
inline auto& Console_Prompt = ::tavrel::job::Default_Job.Status.Console_Prompt;
}  // namespace tavrel
