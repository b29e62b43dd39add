// The program-wide names of the fields declared with parameter_names_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/reader/parameter_names_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Name_List = ::tavrel::job::Default_Job.Reader.Name_List;
}  // namespace tavrel
