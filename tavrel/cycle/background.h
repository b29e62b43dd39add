// Background of a powder pattern: refresh of the refined background models at the start of each
// cycle, the background at one point, the Fourier-filtered background, and the derivatives of a
// point's background with respect to the background parameters.
//
// Bkg_Coef(k) of a pattern is Pattern_Params slot Slot_Background + k (slot 14 is the first);
// the interpolation abscissae are Bkg_Pos.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Recomputes BK(., p) from the background parameters of pattern p: the refined model plus the
// additional background profiles times their coefficients (Bkg_Coef(277 + k), slot 290 + k).
// For a fixed background kept by Keep_Fixed_Background only the profiles' part is renewed.
void Refresh_Background(job::Refinement_Job& J, int p);

// True when pattern p has additional background profiles and some of their coefficients are
// refined.
bool Profile_Coefs_Refined(job::Refinement_Job& J, int p);

// Before the first cycle: keeps the background of pattern p without its additional profiles
// when the background itself is fixed but some profile coefficients are refined, so that each
// refresh adds the profiles with the current coefficients; forgets it otherwise. Needs the
// background flags of the pattern.
void Keep_Fixed_Background(job::Refinement_Job& J, int p);

// Background at point i of pattern p: the transformed file background for Nba = +1, BK(i, p)
// otherwise.
double Get_Background(job::Refinement_Job& J, int i, int p);

// True when the background of every point of pattern p is BK(i, p) as it stands (all but the
// transformed file background), so that a pass over the points may read the array itself.
bool Background_As_Stored(job::Refinement_Job& J, int p);

// Adds d background / d parameter of point i of pattern p (abscissa x) to DERIV for every
// refined background parameter.
void Add_Background_Derivs(job::Refinement_Job& J, int i, int p, double x);

// Adds twice the Fourier-filtered difference yobs - ycalc - background to BK(., p); n is the
// capacity of the work array. The difference is 0 in the excluded regions and at the points
// whose Bragg part exceeds Filter_Peak_Sigmas standard deviations of the counts.
void Filter_Background(job::Refinement_Job& J, int p, int n);

inline constexpr double Filter_Peak_Sigmas = 3.0;

}  // namespace tavrel
