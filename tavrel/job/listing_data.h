// The state of the listings. A block of the refinement job.
#pragma once

#include "tavrel/model/final_statistics_types.h"
#include "tavrel/model/listing_blocks_types.h"

namespace tavrel::job {

struct Listing_Data {
  // ---- tavrel/listing/final_statistics.h ----
  // Per pattern: points without Bragg contributions take part in the sums (0/1), set by the cycle.
  ksx::Array<int, 1> Points_Without_Refl = ksx::Array<int, 1>(NPATT);
  Final_Stats_Type Final_Stats;

  // ---- tavrel/listing/listing_blocks.h ----
  // The state of the call in progress (reset by List_Atom_Shifts).
  Listing_Call Current_Listing;
  Phase_Call_Tables Phase_Tables;
};

}  // namespace tavrel::job
