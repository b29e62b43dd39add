// Reflection and point routines of the optimised and pseudo-Voigt calculation modes.
#pragma once

namespace tavrel {

void Calc_Phase_Contribution(int reflection, int pattern, bool& neg_gauss, bool& neg_lorentz);
int Calc_Profile_Value(int point, int pattern, double x);
int Calc_Profile_Asym(int point, int pattern, double x);

}  // namespace tavrel
