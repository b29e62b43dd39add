// Work data of the final output: the four result tables of a run's end, the weight fractions
// of the pattern being processed, and the fields of a packed reflection code (the helpers
// shared by the writers are in exports/final_output_data.h).
#pragma once

#include <functional>
#include <string>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

// Final agreement of the integrated data of a phase in a pattern (per cent, as listed), kept
// by the agreement routines' final pass for the structure report. RF is the factor on |F|,
// given only for intensities of single crystals (With_RF), not for flipping ratios or clusters.
struct Integrated_Agreement {
  bool Known = false;
  bool With_RF = false;
  bool Flipping = false;
  int Nobs = 0;
  double RF = 0.0, RF2 = 0.0, RF2w = 0.0, Chi2 = 0.0;
};

// Fields of a packed reflection code.
struct Refl_Code_Fields {
  int Phase = 0, Type = 0, H = 0, K = 0, L = 0;
};

}  // namespace tavrel
