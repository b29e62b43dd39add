// Intensity corrections of one reflection: the Lorentz-polarisation, absorption, footprint and
// tabulated correction factor F_LP (Calc_LP_Absorption), and the correction product CORR of
// preferred orientation, overall displacement factor, surface roughness, wavelength weight and,
// for time of flight, absorption and extinction (Calc_Pref_Orient, _TOF, _ED).
//
// The angle term w of Calc_Pref_Orient is sin^2(theta) for every caller: the surface roughness
// uses tau = Tau / sqrt(w) = Tau / sin(theta), and the azimuthal average of model 3 uses w as
// sin^2(theta).
#pragma once

#include <array>

#include "math/ksx_array.h"

namespace tavrel {

using Metric_Type = std::array<std::array<double, 3>, 3>;

}  // namespace tavrel
