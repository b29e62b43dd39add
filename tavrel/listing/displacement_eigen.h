// Eigen-analysis of the anisotropic displacement tensor of an atom, written to the listing.
#pragma once

#include <array>

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// beta: beta11 beta22 beta33 beta12 beta13 beta23 of the atom times 10000.
void List_U_Eigen(job::Refinement_Job& J, int phase, const std::array<double, 6>& beta);

}  // namespace tavrel
