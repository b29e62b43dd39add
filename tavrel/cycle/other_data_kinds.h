// Routines of the cycle for data other than constant-wavelength powder profiles: time of flight,
// energy dispersive, integrated intensities and Laue data, and the restraints.
#pragma once

#include "tavrel/cycle/restraints.h"  // Apply_Distance_Restraints, Apply_Linear_Restraints
#include "tavrel/cycle/integrated_kernels.h"

namespace tavrel {

void Calc_Refl_TOF(int reflection, int pattern, bool& neg_gauss, bool& neg_lorentz);
int Calc_Profile_TOF(int point, int pattern, double x);
void Calc_Refl_ED(int reflection, int pattern, bool& neg_gauss, bool& neg_lorentz);
int Calc_Profile_ED(int point, int pattern, double x);

void Sim_Flipping_Ratios(int pattern);
void Sim_SXtal_Intensities(int pattern);
void Calc_Int_Normal_Eqs(int pattern, int np);
void Calc_Int_Normal_Eqs_B(int pattern, int np);
void Calc_Laue_Normal_Eqs(int pattern, int np);
void Calc_Laue_Normal_Eqs_B(int pattern, int np);
// Agreement factors of a phase of integrated data; the phase's chi2 is returned in chi2.
void Calc_Rfactors_Flip(int pattern, int phase, int mode, int n, double& chi2);
void Calc_Rfactors_Int(int pattern, int phase, int mode, int n, double& chi2);

}  // namespace tavrel
