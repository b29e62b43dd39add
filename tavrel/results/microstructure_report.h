// The program-wide names of the fields declared with microstructure_report_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/results/microstructure_report_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Micro_Report_Sums = ::tavrel::job::Default_Job.Results.Micro_Report_Sums;
}  // namespace tavrel
