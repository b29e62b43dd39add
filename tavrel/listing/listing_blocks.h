// The program-wide names of the fields declared with listing_blocks_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/listing/listing_blocks_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Current_Listing = ::tavrel::job::Default_Job.Listing.Current_Listing;
inline auto& Phase_Tables = ::tavrel::job::Default_Job.Listing.Phase_Tables;
}  // namespace tavrel
