// Temporary definitions of routines of this folder that the cycle calls; each stops the run.
#include "tavrel/messages.h"
#include "tavrel/reflections/pref_orient.h"
#include "tavrel/reflections/profile_modes.h"
#include "tavrel/reflections/sort_reflections.h"

namespace tavrel {

void Sort_Reflections(int, int, int) { Write_Message_Stop("Sort_Reflections: not built yet", true); }
void Calc_Pref_Orient(int, int, int, int, double, double, double, double, double,
                      const std::array<std::array<double, 3>, 3>&, double, double&, int) {
  Write_Message_Stop("Calc_Pref_Orient: not built yet", true);
}
void Calc_Peak_FWHM(int, int, bool&, bool&) { Write_Message_Stop("Calc_Peak_FWHM: not built yet", true); }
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
