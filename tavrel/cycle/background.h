// Background of a powder pattern: refresh of the refined background models at the start of each
// cycle, the background at one point, the Fourier-filtered background, and the derivatives of a
// point's background with respect to the background parameters.
//
// Bkg_Coef(k) of a pattern is Pattern_Params slot Slot_Background + k (slot 14 is the first);
// the interpolation abscissae are Bkg_Pos.
#pragma once

namespace tavrel {

// Recomputes BK(., p) from the background parameters of pattern p (refined models only).
void Refresh_Background(int p);

// Background at point i of pattern p: the transformed file background for Nba = +1, BK(i, p)
// otherwise.
double Get_Background(int i, int p);

// Adds d background / d parameter of point i of pattern p (abscissa x) to DERIV for every
// refined background parameter.
void Add_Background_Derivs(int i, int p, double x);

// Adds twice the Fourier-filtered difference yobs - ycalc - background to BK(., p); n is the
// capacity of the work array.
void Filter_Background(int p, int n);

}  // namespace tavrel
