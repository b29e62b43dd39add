// The program-wide names of the fields declared with multipole_form_factors_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/structure_factors/multipole_form_factors_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Nuclear_SF_Given = ::tavrel::job::Default_Job.Structure.Nuclear_SF_Given;
}  // namespace tavrel
