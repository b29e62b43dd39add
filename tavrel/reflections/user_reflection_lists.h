// The program-wide names of the fields declared with user_reflection_lists_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/reflections/user_reflection_lists_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Last_Hkl_Read = ::tavrel::job::Default_Job.Reflections.Last_Hkl_Read;
inline auto& Last_Hkl_Read_Real = ::tavrel::job::Default_Job.Reflections.Last_Hkl_Read_Real;
}  // namespace tavrel
