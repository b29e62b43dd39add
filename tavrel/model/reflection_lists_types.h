// Per-phase state of the reflection lists of a run beside the reflection arrays of
// global_arrays.h: counts per phase and pattern, the special-reflection list, the layer axis of
// layered phases, the d-spacing limit, and the data kind of integrated intensities. Reset by
// Init_Reflection_Lists (all zero).
#pragma once

#include <array>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/model/control_data_types.h"
#include "tavrel/model/control_limits.h"
#include "tavrel/model/reader_data_types.h"  // Pattern_More, the MORE switch of each pattern

namespace tavrel {

// Intensity corrections of a pattern: a table of n points (x, factor), or n polynomial
// coefficients when Poly is set (Cor = 1 selects the table).
struct Intensity_Corr_Type {
  int N = 0;
  bool Poly = false;
  std::array<double, 150> Xc{}, Yc{};
};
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

}  // namespace tavrel
