// Files and listing blocks that close a run: the sequential summary <code>.seq (one block per
// run of a sequence) and the table of array dimensions at the end of the listing.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Appends the run's block to <code>.seq: a new file when Rpa = -3 (Rpa then becomes -2, so
// that the following runs of the sequence append), else appended to the existing file.
void Write_Sequential_Summary(job::Refinement_Job& J);

// The dynamic and fixed array limits of the run, to the listing unit.
void Write_Dimensions_Report(job::Refinement_Job& J, int unit);

}  // namespace tavrel
