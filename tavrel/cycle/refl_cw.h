// Reflections of a constant-wavelength pattern: position, widths, intensity and the inner
// derivatives that the profile of each point reads from the overlap ring.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Prepares reflection i of pattern (x in degrees 2theta). neg_gauss / neg_lorentz become true
// when a negative Gaussian variance or Lorentzian width had to be replaced by 1e-10; they are
// never set false here.
void Calc_Refl_CW(job::Refinement_Job& J, int i, int pattern, bool& neg_gauss, bool& neg_lorentz);

}  // namespace tavrel
