// The program-wide names of the fields declared with symmetry_constraints_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/codes/symmetry_constraints_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Editor_Beta_Codes = ::tavrel::job::Default_Job.Codes.Editor_Beta_Codes;
}  // namespace tavrel
