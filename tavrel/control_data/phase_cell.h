// Cell set-up of a phase for one pattern: the lattice rules of the phase's Laue class applied to
// Cell_Work and to the code words of the six cell slots of Phase_Pattern_Params, the reciprocal
// metric coefficients into Metric_Coeffs, and the phase's Phase_Cells record (set once per
// control file, by the first pattern that sets the phase up).
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// phase 1..Nph, pattern 1..NPATT; Cell_Work holds the cell as read; Laue and the space group of
// the phase are set. Returns false when the cell cannot be set up (a singular metric, such as a
// zero edge): Metric_Coeffs and Phase_Cells are then left unchanged.
bool Set_Phase_Cell(job::Refinement_Job& J, int phase, int pattern);

}  // namespace tavrel
