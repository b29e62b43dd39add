// Profile of one point of a constant-wavelength pattern: the Bragg sum of the reflections that
// reach it, its derivatives with respect to every refined parameter, and its contribution to the
// normal equations.
#pragma once

#include <cstddef>
#include <vector>

#include "tavrel/model/profile_state_types.h"

namespace tavrel {

namespace job {
struct Profile_State;
struct Refinement_Job;
}

// The derivative row of overlap slot s.
const Ring_Row& Ring_Rows(job::Refinement_Job& J, int s);
// Rebuilds the row of slot s from DERSTO(s, 1..Nref_Par).
void Store_Ring_Row(job::Refinement_Job& J, int s);

// Class of every refined parameter (1..Nref_Par) for the profile factors of phase ph in pattern
// n, built from the parameter numbers of the blocks when first asked for after an invalidation.
const std::vector<unsigned char>& Param_Classes(job::Refinement_Job& J, int ph, int n);
// Forgets the class tables (the cycle calls it before each pattern's pass).
void Invalidate_Param_Classes(job::Refinement_Job& J);

// A profile pass over the points of a pattern: while one is open, the model stays as it is
// except for the reflections whose rows Store_Ring_Row refreshes, so that Calc_Profile_CW keeps
// the point-independent constants of each reflection from its first point on. Outside a pass
// they are taken again at every point.
struct Profile_Pass {
  explicit Profile_Pass(job::Refinement_Job& J);
  ~Profile_Pass();
  Profile_Pass(const Profile_Pass&) = delete;
  Profile_Pass& operator=(const Profile_Pass&) = delete;
  job::Profile_State& State;  // that of the job current when the pass opened
};

// Point i of pattern n at x = TXV(i, n), with Refl_First(n)..Refl_Last(n) set by the cycle.
// Writes YC(i, n) and DERIV and, when the pattern is refined, adds to RJAC (upper triangle) and
// VX (inside a pass, the terms of consecutive points with the same non-zero derivatives reach
// RJAC and VX together, at the latest when the pass closes). Returns the point from which the
// point loop continues (i).
int Calc_Profile_CW(job::Refinement_Job& J, int i, int n, double x);

// Points at which the profile of codes 7 and 12 was computed so far in the current
// job: the values of a reflection kept from pass to pass while its peak, widths and shape stay
// are not counted again.
unsigned long Axial_Points_Taken(job::Refinement_Job& J);

// The points whose profile values of codes 7 and 12 are kept now, and their bound: the values of
// the windows of a pass are kept for the next while they fit in 8 points for each point of a
// pattern (MaxPOINT), or in Axial_Points_Floor points (15 MB) where that is more; past that, a
// window is released once the points have left it, and a window that does not fit beside those
// still in reach is not kept (its points are taken a few at a time as the points reach them,
// in one small set of values per overlap slot), so that what is kept stays within the bound.
inline constexpr std::size_t Axial_Points_Floor = std::size_t{1} << 18;
std::size_t Axial_Points_Kept(job::Refinement_Job& J);
std::size_t Axial_Points_Bound(job::Refinement_Job& J);

// Derivative row of one reflection for the profile routines of the other calculation modes:
// DERIV(j) += DERSTO(s, j) u f(j), f the class factors of the TCH pseudo-Voigt with axial
// divergence (Calc_TCH_Derivs; the size parameters only when bit 0 of model_flag is clear) or of
// the pseudo-Voigt with axial divergence (Calc_Peak_Derivs, position term a_P = 2 Delta q / A_f),
// from the profile value p, the asymmetry terms Fa, Fb, the asymmetry factor Af and the outputs
// of the axial-divergence shape in Profile_Context.
void Calc_TCH_Derivs(job::Refinement_Job& J, int k, int n, int s, int sp, double u, double p, double Fa, double Fb,
                     double Af, int model_flag);
void Calc_Peak_Derivs(job::Refinement_Job& J, int n, int s, int sp, double u, double p, double Fa, double Fb, double q,
                      double Af);

// Weight of point i of pattern n in the fit for the total calculated count yc, by the pattern's
// weighting scheme (VAR as it stands); 0 where the variance is not positive.
double Point_Weight(job::Refinement_Job& J, int i, int n, double yc);
// Point i of pattern n once its Bragg part is known: YC takes it; for a pattern with observations
// r is the observed count less the Bragg part and the background and w the point's weight (the
// variance of a pattern weighted by its calculated counts set first). False for a calculated
// pattern, which has nothing to fit.
bool Point_Residual(job::Refinement_Job& J, int i, int n, double bragg, double& r, double& w);

}  // namespace tavrel
