// Reflection and point routines of the optimised and pseudo-Voigt calculation modes.
//
// The phases these modes serve (nuclear phases without broadening models in modes 1 and 5;
// phases of profile code 7 of any structure type in modes 10 to 18) are all within the scope of
// the general constant-wavelength routines, which evaluate them with the fast nuclear kernel,
// the reflection constants kept per profile pass and the sparse normal-matrix update. The
// routines of these modes are therefore those routines: they give the same calculated pattern,
// the same derivatives (the cell coefficients with the same factor in every mode) and the same
// refinement as the full mode.
#pragma once

namespace tavrel {

// Whole reflection routine of modes 1 and 5: position, widths, intensity, corrections and the
// inner derivatives of reflection r of pattern m in its overlap slot. The flags become true
// when a negative Gaussian variance or Lorentzian width had to be replaced by 1e-10.
void Calc_Peak_FWHM(int reflection, int pattern, bool& neg_gauss, bool& neg_lorentz);
// The same for the pseudo-Voigt modes 10 to 18 (propagation vectors, special reflections,
// strain, size and shift models, every structure-factor kernel).
void Calc_Phase_Contribution(int reflection, int pattern, bool& neg_gauss, bool& neg_lorentz);
// Point i of pattern m at x: YC, and for refinement jobs the derivatives and the point's terms
// of the normal equations. Return the point from which the point loop continues (i).
int Calc_Profile_Value(int point, int pattern, double x);
int Calc_Profile_Asym(int point, int pattern, double x);

}  // namespace tavrel
