// Temporary definition of the nuclear kernel that the cycle calls; it stops the run.
#include "tavrel/messages.h"
#include "tavrel/structure_factors/nuclear_kernel.h"

namespace tavrel {

void Calc_SF_Nuclear(int, int, int, int, int, int, int, double, double, double, double, double&) {
  Write_Message_Stop("Calc_SF_Nuclear: not built yet", true);
}

}  // namespace tavrel
