// Inner derivatives of a reflection: a value added to DERIV for the refined parameter that a
// slot of the phase's or the pattern's block carries.
#pragma once

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"

namespace tavrel {

// Adds v to the derivative of the parameter of slot `slot` of phase ph in pattern p, when that
// slot is refined as one of the first np parameters.
inline void add_phase_deriv(int ph, int p, int np, int slot, double v) {
  const int n = Phase_Pattern_Params.Num(ph, slot, p);
  if (n > 0 && n <= np) DERIV(n) += v;
}

// The same for slot `slot` of pattern p's own block.
inline void add_pattern_deriv(int p, int np, int slot, double v) {
  const int n = Pattern_Params.Num(slot, p);
  if (n > 0 && n <= np) DERIV(n) += v;
}

}  // namespace tavrel
