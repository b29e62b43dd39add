// Peak shapes of time-of-flight and energy-dispersive reflections outside the point routines
// (Calc_Profile_TOF and Calc_Profile_ED of other_data_kinds.h), for the agreement factors and the
// ordering of the overlaps.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Peak of reflection k of pattern n (x unit 1 or 2) at x, with the reflection's values as the
// reflection routine left them: the normalised profile value; peak receives the peak position.
// An energy-dispersive point beyond Wdt times the width gives 0.
double Tof_Ed_Peak_Value(job::Refinement_Job& J, int k, int n, double x, double& peak);

// The same at point i of the pattern (x = TXV(i, n)), taken from the last profile pass of the
// reflection when that pass reached the point.
double Tof_Ed_Pass_Value(job::Refinement_Job& J, int k, int n, int i, double& peak);
// Forgets the values of reflection k of pattern n kept from its last pass (the reflection
// routine calls it when it computes the reflection again).
void Tof_Ed_Forget_Values(job::Refinement_Job& J, int k, int n);

// Position of the peak of reflection k of pattern n: the stored time of flight with Zero, Zero_i
// and Dtt2 d^2 (codes other than 10), or the stored energy with Zero and Dtt2 / d^2.
double Tof_Ed_Peak_Position(job::Refinement_Job& J, int k, int n);

// Half-extents of the window of reflection k of pattern n (x unit 1 or 2) below and above its
// peak: Wdt times its width, for time of flight (but code 7) with the exponential tails added.
void Tof_Ed_Window(job::Refinement_Job& J, int k, int n, double& elo, double& ehi);

// Bragg R and RF factors of phase ph in time-of-flight or energy-dispersive pattern n, written
// as those of the constant-wavelength patterns; the free intensities of a phase with Jbt = 2
// are updated from the observed counts.
void Phase_Rfactors_TOF_ED(job::Refinement_Job& J, int n, int ph, bool print);

}  // namespace tavrel
