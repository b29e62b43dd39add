// Reflection and point routines of the optimised and pseudo-Voigt calculation modes.
//
// The phases these modes serve (nuclear phases without broadening models in modes 1 and 5;
// phases of profile code 7 of any structure type in modes 10 to 18) are all within the scope of
// the general constant-wavelength routines. A reflection of a nuclear or stored-intensity phase
// with the plain width model (no strain, size, shift or layer broadening, no phase shift, not a
// special reflection or satellite) is prepared by a reflection routine of its own, which takes
// only the steps such a reflection needs, with the same operations as the general routine;
// every other reflection and every point go through the general routines (the reflection
// constants kept per profile pass, the sparse normal-matrix update). In modes 1, 5 and 10 to 18
// of a constant-wavelength pattern the structure factor of a nuclear phase comes from the
// single-precision kernel (Calc_SF_Nuclear_Fast), the profile with axial divergence (codes
// 7, 12) from prof_val (a reflection's window at once), the
// TCH pseudo-Voigt (code 7) going by reflections through the ring of per-point sums as the
// pseudo-Voigt does, so that their results agree with the full mode to single precision. The cell coefficients get
// the same factor in every mode.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Whole reflection routine of modes 1 and 5: position, widths, intensity, corrections and the
// inner derivatives of reflection r of pattern m in its overlap slot. The flags become true
// when a negative Gaussian variance or Lorentzian width had to be replaced by 1e-10.
void Calc_Peak_FWHM(job::Refinement_Job& J, int reflection, int pattern, bool& neg_gauss, bool& neg_lorentz);
// The same for the pseudo-Voigt modes 10 to 18 (propagation vectors, special reflections,
// strain, size and shift models, every structure-factor kernel).
void Calc_Phase_Contribution(job::Refinement_Job& J, int reflection, int pattern, bool& neg_gauss, bool& neg_lorentz);
// Point i of pattern m at x: YC, and for refinement jobs the derivatives and the point's terms
// of the normal equations. Return the point from which the point loop continues (i).
int Calc_Profile_Value(job::Refinement_Job& J, int point, int pattern, double x);
int Calc_Profile_Asym(job::Refinement_Job& J, int point, int pattern, double x);

// Whether pattern m is a constant-wavelength pattern in mode 1, 5 or 10 to 18, whose results
// agree with the full mode to single precision: its profiles with axial divergence are then
// taken in single precision too.
bool Single_Precision_Mode(job::Refinement_Job& J, int pattern);

// The normalised peak of the current phase of pattern m (Profile_Context) at X = (Delta/H)^2
// by profile code 5, 7 or 12, with the eta kept for the phase (Peak_Eta); any other code stops
// the run with " Illegal profile function request".
double Eval_Profile_Code(job::Refinement_Job& J, int pattern, int code, double X);

}  // namespace tavrel
