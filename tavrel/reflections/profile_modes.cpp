// Reflection and point routines of the optimised calculation modes.
#include "tavrel/reflections/profile_modes.h"

#include "tavrel/cycle/profile_cw.h"
#include "tavrel/cycle/refl_cw.h"

namespace tavrel {

// Both reflection routines forward to Calc_Refl_CW and both point routines to Calc_Profile_CW, so
// changing either shared routine changes these modes too.
void Calc_Peak_FWHM(int r, int m, bool& neg_gauss, bool& neg_lorentz) {
  Calc_Refl_CW(r, m, neg_gauss, neg_lorentz);
}

void Calc_Phase_Contribution(int r, int m, bool& neg_gauss, bool& neg_lorentz) {
  Calc_Refl_CW(r, m, neg_gauss, neg_lorentz);
}

// The result must be passed on, since the point loop resumes from it.
int Calc_Profile_Value(int i, int m, double x) { return Calc_Profile_CW(i, m, x); }

int Calc_Profile_Asym(int i, int m, double x) { return Calc_Profile_CW(i, m, x); }

}  // namespace tavrel
