// The cycle for which the setup of the shaped objects holds (kept apart: the cycle's state and
// the scattering tables each define the listing unit).
#include "tavrel/job/refinement_job.h"
#include "tavrel/model/cycle_state_types.h"

namespace tavrel {

int Object_Setup_Cycle(job::Refinement_Job& J) { return J.Cycle.Cycle_Number; }

}  // namespace tavrel
