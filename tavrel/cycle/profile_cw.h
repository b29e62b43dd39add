// Profile of one point of a constant-wavelength pattern: the Bragg sum of the reflections that
// reach it, its derivatives with respect to every refined parameter, and its contribution to the
// normal equations.
#pragma once

namespace tavrel {

// Point i of pattern n at x = TXV(i, n), with Refl_First(n)..Refl_Last(n) set by the cycle.
// Writes YC(i, n) and DERIV and, when the pattern is refined, adds to RJAC (upper triangle) and
// VX. Returns the point from which the point loop continues (i).
int Calc_Profile_CW(int i, int n, double x);

// Weight of point i of pattern n in the fit for the total calculated count yc, by the pattern's
// weighting scheme (VAR as it stands); 0 where the variance is not positive.
double Point_Weight(int i, int n, double yc);

}  // namespace tavrel
