// Structure files of a phase for the 3-D viewer.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Writes phase's structure into the open file unit; mode 0 ordinary, -10 nuclear and magnetic,
// -1 magnetic with its own file, q >= 1 magnetic phase written into the file of phase q.
void Write_Phase_Vst(job::Refinement_Job& J, int phase, int atoms_before, int unit, int mode);

}  // namespace tavrel
