// Application of the shifts of a cycle and the listing of the cycle.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Applies the cycle's shifts to the parameters (within their limits, by the shift rule) and lists
// the parameters with their shifts. final is 0 during the cycles and Final_Pass for the final listing
// after convergence.
void List_Atom_Shifts(job::Refinement_Job& J, int cycle, int final);

}  // namespace tavrel
