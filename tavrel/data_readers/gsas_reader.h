// The routines and types of gsas_reader_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/gsas_reader_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Reads the next bank of the open data file into pattern p (called by Read_Pattern_Data for
// Ins 12). Stops the run on a file it cannot use.
void Read_GSAS_Data(job::Refinement_Job& J, int p);

}  // namespace tavrel
