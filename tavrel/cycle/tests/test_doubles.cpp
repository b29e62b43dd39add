// Stand-ins for the reflection-folder routines that the cycle calls, so that these tests link
// without their stubs: the corrections are 1 (no displacement factor, no preferred orientation,
// the first wavelength), which is what those routines give for the models the tests set up.
// The cycle listing's shift step is stood in for by applying the shifts VX with the code
// multipliers to every refined value of the parameter blocks (relaxation factors 1, no limits).
// Remove this file once the reflection and listing folders provide these routines.
#include <cmath>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/cycle_listing.h"
#include "tavrel/listing/fourier_filter.h"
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

// Factor on the applied shifts, for tests that need a run to diverge.
double Test_Shift_Factor = 1.0;

namespace {
template <class Block>
void shift_block(Block& b) {
  for (std::size_t e = 0; e < b.Num.size(); ++e) {
    const int j = b.Num.data()[e];
    if (j <= 0 || j > Nref_Par) continue;
    const double code = b.Code.data()[e];
    const double mult = code - std::copysign(10.0 * j, code);
    b.Value.data()[e] += Test_Shift_Factor * VX(j) * mult;
  }
}
}  // namespace

void List_Atom_Shifts(int, int) {
  shift_block(Phase_Pattern_Params);
  shift_block(Pattern_Params);
}
void Fourier_Filter(std::vector<double>&, int, double, int, int) {}

}  // namespace tavrel
