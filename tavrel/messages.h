// The program-wide names of the fields declared with messages_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/messages_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Message_Unit = ::tavrel::job::Default_Job.Status.Message_Unit;
inline auto& Run_Error = ::tavrel::job::Default_Job.Status.Run_Error;
inline auto& Run_Error_Text = ::tavrel::job::Default_Job.Status.Run_Error_Text;
inline auto& Message_Output = ::tavrel::job::Default_Job.Status.Message_Output;
inline auto& Message_Style = ::tavrel::job::Default_Job.Status.Message_Style;
inline auto& Stop_Message_Output = ::tavrel::job::Default_Job.Status.Stop_Message_Output;
}  // namespace tavrel
