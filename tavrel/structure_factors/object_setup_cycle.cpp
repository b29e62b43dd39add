// The cycle for which the setup of the shaped objects holds (kept apart: the cycle's state and
// the scattering tables each define the listing unit).
#include "tavrel/cycle/cycle_state.h"

namespace tavrel {

int Object_Setup_Cycle() { return job::Job().Cycle.Current_Cycle; }

}  // namespace tavrel
