// Weight fractions of the phases of a pattern (scale-factor method with the Brindley
// correction) and the block of Bragg R-factors and weight fractions in the listing, the summary
// and the .rpa file.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Sets Weight_Fraction and Weight_Fraction_Sd for pattern u; Brindley coefficients below 1e-4
// become 1.0.
void Calc_Weight_Fractions(job::Refinement_Job& J, int u);
// The block of pattern u (units 7 and 8; "BRAG" lines on unit 2 when Rpa > 0).
void Write_Bragg_Block(job::Refinement_Job& J, int u);

}  // namespace tavrel
