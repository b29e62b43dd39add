// Position and peak widths of a reflection of a constant-wavelength pattern in the optimised
// calculation modes: the first half of the reflection routine (Calc_Peak_FWHM).
#pragma once

namespace tavrel {

// Reflection r of pattern m: REFS(r, 1) total width, REFS(r, 2) 2theta, REFS(r, 4) d, HALFG,
// and for profile 7 HALFL and GAM; TANN and TANN2 of the overlap slot. A negative squared
// Gaussian width or a negative Lorentzian width becomes 1.0e-10, sets the caller's flag to -1
// and writes one listing line. Returns false, storing nothing, when the phase does not
// contribute or the reflection cannot be reached (sin^2(theta) at or above 1, also when a cell
// or wavelength shift pushed it there): the caller gives it no intensity in this cycle.
bool Calc_Peak_FWHM(int r, int m, int& neg_gauss, int& neg_lorentz);

}  // namespace tavrel
