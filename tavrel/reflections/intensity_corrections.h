// The program-wide names of the fields declared with intensity_corrections_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/reflections/intensity_corrections_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& LP_Held = ::tavrel::job::Default_Job.Reflections.LP_Held;
inline auto& LP_Held_V = ::tavrel::job::Default_Job.Reflections.LP_Held_V;
inline auto& LP_Held_R = ::tavrel::job::Default_Job.Reflections.LP_Held_R;
}  // namespace tavrel
