// Stand-ins for the reflection-folder routines that the cycle calls, so that these tests link
// without their stubs: the corrections are 1 (no displacement factor, no preferred orientation,
// the first wavelength), which is what those routines give for the models the tests set up.
// Remove this file once the reflection folder provides them.
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/pref_orient.h"
#include "tavrel/reflections/profile_modes.h"
#include "tavrel/reflections/sort_reflections.h"

namespace tavrel {

void Sort_Reflections(int, int, int) {}
void Calc_Pref_Orient(int pattern, int, int i, int, double, double, double, double, double,
                      const std::array<std::array<double, 3>, 3>&, double, double&, int) {
  CORR(i, pattern) = 1.0;
}
void Calc_Peak_FWHM(int, int, bool&, bool&) { Write_Message_Stop("Calc_Peak_FWHM", true); }
void Calc_Phase_Contribution(int, int, bool&, bool&) {
  Write_Message_Stop("Calc_Phase_Contribution", true);
}
int Calc_Profile_Value(int, int, double) { return 0; }
int Calc_Profile_Asym(int, int, double) { return 0; }

}  // namespace tavrel
