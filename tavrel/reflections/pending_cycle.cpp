// Routines of the optimised calculation modes that the cycle calls, until they are built; each
// stops the run.
#include "tavrel/messages.h"
#include "tavrel/reflections/profile_modes.h"

namespace tavrel {

void Calc_Phase_Contribution(int, int, bool&, bool&) {
  Write_Message_Stop("Calc_Phase_Contribution: not built yet", true);
}
int Calc_Profile_Value(int, int, double) {
  Write_Message_Stop("Calc_Profile_Value: not built yet", true);
  return 0;
}
int Calc_Profile_Asym(int, int, double) {
  Write_Message_Stop("Calc_Profile_Asym: not built yet", true);
  return 0;
}

}  // namespace tavrel
