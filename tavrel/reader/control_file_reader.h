// The routines and types of control_file_reader_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/control_file_reader_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Reads the control file into the job. The console program calls it without the switch; 1
// makes Ls2 of pattern 1 equal to 4 when no pattern has it.
void Read_Control_File(job::Refinement_Job& J, std::optional<int> reader_switch = std::nullopt);

}  // namespace tavrel
