// The program-wide names of the fields declared with global_search_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/search/global_search_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Solution_Cost = ::tavrel::job::Default_Job.Search.Solution_Cost;
inline auto& Solution_Filled = ::tavrel::job::Default_Job.Search.Solution_Filled;
inline auto& Cost_Label = ::tavrel::job::Default_Job.Search.Cost_Label;
inline auto& Labels_Pending = ::tavrel::job::Default_Job.Search.Labels_Pending;
}  // namespace tavrel
