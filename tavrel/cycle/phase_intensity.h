// The squared structure factor of a powder reflection from the kernel of its phase's structure
// type; the reflection routines of every data kind call it.
#pragma once

#include <array>

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Reflection i of pattern p of phase ph: H the integer indices, h the real ones (H plus the
// propagation vector of the reflection), s2 = 1/d^2. Profile-matching phases (Jbt 2, 3) return
// the intensity they hold.
double Phase_Structure_Intensity(job::Refinement_Job& J, int p, int i, int ph, const std::array<int, 3>& H,
                                 const std::array<double, 3>& h, double s2);

}  // namespace tavrel
