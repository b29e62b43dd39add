// Per-phase state of the reflection lists of a run beside the reflection arrays of
// global_arrays.h: counts per phase and pattern, the special-reflection list, the layer axis of
// layered phases, the d-spacing limit, and the data kind of integrated intensities. Reset by
// Init_Reflection_Lists (all zero).
#pragma once

#include <array>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_limits.h"
#include "tavrel/reader/reader_data.h"  // Pattern_More, the MORE switch of each pattern

namespace tavrel {

// NREFL(phase, pattern): reflections of the phase in the pattern's list (the control data's
// count, read by the set-up, the cycle and the final output).
inline ksx::Array<int, 2>& NREFL = Phase_Refl_Count;
// Kind of the integrated data of a phase in a pattern (0 F^2, 1 F^2 of powders or twins, 2
// powder clusters, -2 powder clusters of time of flight).
inline ksx::Array<int, 2> Int_Data_Type(NPHT, NPATT);
// Special reflections of a phase in a pattern: h, k, l and the propagation-vector number.
inline ksx::Array<std::vector<std::array<int, 4>>, 2> Special_Hkl(NPHT, NPATT);
// Layer axis (0 none, 1 a, 2 b, 3 c) and order of a layered phase.
inline ksx::Array<int, 1> Layer_Axis(NPHT);
inline ksx::Array<int, 1> Layer_Order(NPHT);

// Intensity corrections of a pattern: a table of n points (x, factor), or n polynomial
// coefficients when Poly is set (Cor = 1 selects the table).
struct Intensity_Corr_Type {
  int N = 0;
  bool Poly = false;
  std::array<double, 150> Xc{}, Yc{};
};
inline ksx::Array<Intensity_Corr_Type, 1> Intensity_Corr_Data(NPATT);
// Pattern switch whose value 4 forces the simple polarisation form (1 - K) + K cos^2 2theta.
inline ksx::Array<int, 1> Polarisation_Switch(NPATT);
// Number of points of a pattern's observed data (set with the data).
inline ksx::Array<int, 1>& Pattern_Points = NPTS;
// Separate U, V, W for Lambda2 (a negative Ratio in the control file): slots 43-45.
inline ksx::Array<int, 1>& Separate_UVW_Lambda2 = Lambda2_UVW;
// Phases with propagation vectors: -k given explicitly (a negative Nvk), and EFF_MOMENT (0/1).
inline ksx::Array<int, 1> Minus_K_Explicit(NPHT);
inline ksx::Array<int, 1> Eff_Moment(NPHT);
// The phase's space-group line carries the word "Mag".
inline ksx::Array<int, 1> Mag_Symbol(NPHT);
// Absorption thickness mu t of each phase of a layered sample (Ilo 5 and 6).
inline ksx::Array<double, 2> Layer_MuT(NPHT, NPATT);
// Absorption coefficients of a pattern (c1 .. c10) prepared for the cylinder models.
inline ksx::Array<double, 2> Absorption_Coeffs(10, NPATT);
// Multi-axial preferred orientation of a phase in a pattern (models 2 and 3): per axis its
// direction, March parameter r and fraction f (the last fraction is 1 - the sum of the others),
// with their parameter numbers and code signs; N_Int integration steps of model 3.
struct Pref_Axis_Type {
  std::array<double, 3> Dir{};
  double R = 1.0, Fraction = 0.0;
  int R_Num = 0, Fraction_Num = 0;
  double R_Sign = 1.0, Fraction_Sign = 1.0;
};
struct Pref_Axes_Type {
  std::vector<Pref_Axis_Type> Axes;
  int N_Int = 1;
};
inline ksx::Array<Pref_Axes_Type, 2> Pref_Axes(NPHT, NPATT);

void Init_Reflection_Lists();

// Packed reflection word: phase, wavelength index and indices h, k, l in -128..127.
int Pack_Reflection(int phase, int wave, int h, int k, int l);
// Unpacks a word into phase, wavelength index and indices.
void Unpack_Reflection(int word, int& phase, int& wave, int& h, int& k, int& l);

}  // namespace tavrel
