// The program-wide names of the fields declared with restraint_results_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/cycle/restraint_results_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Restraint_Sums = ::tavrel::job::Default_Job.Cycle.Restraint_Sums;
inline auto& Linear_Restraint_Sum = ::tavrel::job::Default_Job.Cycle.Linear_Restraint_Sum;
}  // namespace tavrel
