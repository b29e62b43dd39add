// Instrumental profile of one reflection from the pattern's resolution model
// (Resolution_Params): writes the reflection's GGI (HG^2, or sigma^2 for time of flight), CCI
// (HL, or gamma), ALFI, BETI, SL_I and DL_I (global_arrays.h). The caller clears GGI, CCI, ALFI
// and BETI of the reflection first; values that no rule writes stay as they are.
#pragma once

namespace tavrel {

// Constant-wavelength and energy-dispersive patterns. For 2theta data: position the
// reflection's 2theta in degrees, T2 = tan^2 theta, T1 = tan theta, T0 = cos theta; for energy
// data: position E, T2 = E^2, T1 = E, T0 = 1. wavelength (1 or 2) selects U_inst..Z_inst.
void Calc_Instr_Profile(int pattern, int wavelength, int reflection, double position, double T2,
                        double T1, double T0);

// Time-of-flight patterns: the d-spacing tables interpolated at the reflection's d-spacing.
void Interp_Resolution_Table(int pattern, int reflection, double d_spacing);

}  // namespace tavrel
