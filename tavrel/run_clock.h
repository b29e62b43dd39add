// The program-wide names of the fields declared with run_clock_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/run_clock_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Date_Values = ::tavrel::job::Default_Job.Status.Date_Values;
inline auto& Date_Text = ::tavrel::job::Default_Job.Status.Date_Text;
inline auto& Clock_Now = ::tavrel::job::Default_Job.Status.Clock_Now;
inline auto& Clock_Elapsed = ::tavrel::job::Default_Job.Status.Clock_Elapsed;
}  // namespace tavrel
