// The program-wide names of the fields declared with final_statistics_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/listing/final_statistics_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Points_Without_Refl = ::tavrel::job::Default_Job.Listing.Points_Without_Refl;
inline auto& Final_Stats = ::tavrel::job::Default_Job.Listing.Final_Stats;
}  // namespace tavrel
