// Point files of the final pass: the background, difference and XYDATA files of Ppl 2 to 4
// (.bac, before the background is added to YC), the simulated pattern with counting noise
// (.sim) and the rescaling of YC by per-point factors of the data file (Ins -11).
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Opens the .bac file of pattern p (stops when it cannot), writes the kind of Ppl(p), closes.
void Write_Point_File(job::Refinement_Job& J, int p);
// Replaces Y of pattern u by Poisson deviates of its values and writes the .sim file. The
// random numbers are seeded with the run's seed array on every call (a first seed of 0 seeds
// from the clock).
void Write_Sim_File(job::Refinement_Job& J, int u);
// Ins -11: reads Y and per-point factors (into VAR) from <data name>.dat and rescales YC by
// the factors over their mean. An unreadable range or factor list leaves YC unchanged.
void Apply_Point_Factors(job::Refinement_Job& J, int u);

}  // namespace tavrel
