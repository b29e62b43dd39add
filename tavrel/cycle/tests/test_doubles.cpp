// Stand-ins for routines that the cycle calls and that are not built yet (the point routines of
// the optimised modes). The cycle listing's shift step is stood in for by applying the shifts VX with the code
// multipliers to every refined value of the parameter blocks (relaxation factors 1, no limits).
// Remove this file once the reflection and listing folders provide these routines.
#include <cmath>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/cycle_listing.h"
#include "tavrel/listing/fourier_filter.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/profile_modes.h"

namespace tavrel {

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
