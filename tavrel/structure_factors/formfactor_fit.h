// The program-wide names of the fields declared with formfactor_fit_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/structure_factors/formfactor_fit_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& FormFactor_Fit_Points = ::tavrel::job::Default_Job.Structure.FormFactor_Fit_Points;
}  // namespace tavrel
