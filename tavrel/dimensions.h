// The routines and types of dimensions_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/dimensions_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The dimension file to read: tavrel.dim in the current folder, else in $TAVREL; empty when
// neither exists.
std::string Find_Dimension_File(job::Refinement_Job& J);

// Sets Run_Dimensions (messages through Write_Message). Dimensions that the arrays cannot be
// indexed or allocated with (Dimension_Limits_Error) stop the run with a message that names the
// file.
void Read_Dimension_File(job::Refinement_Job& J);

// Why the arrays of a job of num_patterns patterns cannot be made with these dimensions: a
// limit above the 32-bit indices (more than 1073741823), or arrays of more bytes than a process
// can address. Blank when they can.
std::string Dimension_Limits_Error(const Run_Dimensions_Type& d, int num_patterns);

}  // namespace tavrel
