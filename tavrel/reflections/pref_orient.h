// Intensity corrections of a constant-wavelength reflection: overall displacement factor,
// preferred orientation, microabsorption and the weight of the wavelength.
#pragma once

#include <array>

namespace tavrel {

// Multiplies I by the correction product, stores it in CORR(i, pattern); when NP > 0 scales
// DERIV(1..NP) by it and adds the derivatives of its own parameters.
void Calc_Pref_Orient(int pattern, int wave, int i, int phase, double inv_d2, double stl2,
                      double h, double k, double l,
                      const std::array<std::array<double, 3>, 3>& gstar, double sin2theta,
                      double& I, int NP);

}  // namespace tavrel
