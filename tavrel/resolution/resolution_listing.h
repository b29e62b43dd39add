// Resolution listing: how the instrumental resolution of a pattern is modelled, written to the
// run's listing (.out) once per pattern whose Res is not 0, before the refinement cycles. For a
// time-of-flight pattern whose file gave sigma/gamma or alpha/beta tables, the matching
// instrumental coefficients are set to 0, so that the profile takes those contributions from
// the tables alone.
#pragma once

namespace tavrel::job { struct Refinement_Job; }

namespace tavrel {

void Write_Resolution_Info(job::Refinement_Job& J, int pattern);

}  // namespace tavrel
