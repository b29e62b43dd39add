// The program-wide names of the fields declared with agreement_factors_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/reflections/agreement_factors_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Agreement_Stats = ::tavrel::job::Default_Job.Reflections.Agreement_Stats;
}  // namespace tavrel
