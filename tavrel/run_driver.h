// The program-wide names of the fields declared with run_driver_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/run_driver_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Pending_Warning = ::tavrel::job::Default_Job.Status.Pending_Warning;
inline auto& Pending_Warning_Text = ::tavrel::job::Default_Job.Status.Pending_Warning_Text;
inline auto& Job_Abnormal_End = ::tavrel::job::Default_Job.Status.Job_Abnormal_End;
}  // namespace tavrel
