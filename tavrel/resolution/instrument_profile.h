// Instrumental profile terms of a reflection from the pattern's resolution file: GGI, CCI,
// ALFI, BETI, SL_I and DL_I of the reflection.
#pragma once

namespace tavrel::job { struct Refinement_Job; }

namespace tavrel {

// Callers pass tan^2(theta), tan(theta), cos(theta) for 2theta data and x^2, x, 1 for energy data.
void Calc_Instr_Profile(job::Refinement_Job& J, int pattern, int wave, int reflection, double position, double v2,
                        double v3, double v4);
// Time of flight: interpolation in the pattern's resolution table at d.
void Interp_Resolution_Table(job::Refinement_Job& J, int pattern, int reflection, double d);

// Gaussian and Lorentzian FWHM of a pseudo-Voigt of width H and mixing eta.
void Split_Voigt_Breadth(double H, double eta, double& HG, double& HL);

}  // namespace tavrel
