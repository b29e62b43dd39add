// The routines and types of listing_blocks_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/listing_blocks_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The blocks of the cycle listing that List_Atom_Shifts calls, on its job.
// The out-of-limits report of the clamps of the call.
void List_Out_Of_Limits(job::Refinement_Job& J, bool final, const std::vector<int>& clamped);
// Phase heading, summary banner, .rpa phase records and the positional atom block.
void List_Atom_Positions(job::Refinement_Job& J, int phase, Listing_Call& call);
// Displacement vectors, anisotropic factors or rigid-body internal coordinates, form factors.
void List_Atom_Further_Blocks(job::Refinement_Job& J, int phase, Listing_Call& call);
// Non-atomic parameters of a phase in a pattern: update, clamps, cell, and their listing.
// listing_flags and summary_flags are tested on bit 0.
void List_Phase_Shifts(job::Refinement_Job& J, int pattern, int phase, int listing_flags, int summary_flags,
                       Listing_Call& call);
// Global parameters of a pattern, closed by its agreement factors for powder patterns.
void List_Pattern_Globals(job::Refinement_Job& J, int pattern, int cycle, Listing_Call& call);

}  // namespace tavrel
