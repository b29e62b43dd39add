// Routines of the cycle for data other than constant-wavelength powder profiles: time of flight,
// energy dispersive, integrated intensities and Laue data, and the restraints.
#pragma once

#include "tavrel/cycle/restraints.h"  // Apply_Distance_Restraints, Apply_Linear_Restraints
#include "tavrel/cycle/integrated_kernels.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

void Calc_Refl_TOF(job::Refinement_Job& J, int reflection, int pattern, bool& neg_gauss, bool& neg_lorentz);
int Calc_Profile_TOF(job::Refinement_Job& J, int point, int pattern, double x);
void Calc_Refl_ED(job::Refinement_Job& J, int reflection, int pattern, bool& neg_gauss, bool& neg_lorentz);
int Calc_Profile_ED(job::Refinement_Job& J, int point, int pattern, double x);

void Sim_Flipping_Ratios(job::Refinement_Job& J, int pattern);
void Sim_SXtal_Intensities(job::Refinement_Job& J, int pattern);
void Calc_Int_Normal_Eqs(job::Refinement_Job& J, int pattern, int np);
void Calc_Int_Normal_Eqs_B(job::Refinement_Job& J, int pattern, int np);
void Calc_Laue_Normal_Eqs(job::Refinement_Job& J, int pattern, int np);
void Calc_Laue_Normal_Eqs_B(job::Refinement_Job& J, int pattern, int np);
// Agreement factors of a phase of integrated data; the phase's chi2 is returned in chi2.
void Calc_Rfactors_Flip(job::Refinement_Job& J, int pattern, int phase, int mode, int n, double& chi2);
void Calc_Rfactors_Int(job::Refinement_Job& J, int pattern, int phase, int mode, int n, double& chi2);

}  // namespace tavrel
