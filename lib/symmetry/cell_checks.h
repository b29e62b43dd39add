// A guard of the programs' own, not of the cell set-up: the readers accept any six numbers and
// the set-up sets up whatever it is given, but a flat or impossible cell gives metrics of no
// meaning and makes the neighbour and image searches run without end. The programs that search
// refuse such a cell before they set it up.
#pragma once

#include <array>
#include <cmath>

#include "math/ksx_math_general.h"

namespace cell_checks {

// True when the six constants can be those of a cell: every length positive and finite, every
// angle strictly between 0 and 180 degrees, and a volume of at least a thousandth of a b c.
inline bool possible_cell(const std::array<double, 3>& cellv, const std::array<double, 3>& angl) {
  using KSX_Math_General::cosd_dp;
  for (int i = 0; i < 3; ++i) {
    if (!(cellv[i] > 0.0) || !std::isfinite(cellv[i])) return false;
    if (!(angl[i] > 0.0 && angl[i] < 180.0)) return false;
  }
  const double ca = cosd_dp(angl[0]), cb = cosd_dp(angl[1]), cg = cosd_dp(angl[2]);
  const double D = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  return D >= 1.0e-6 && std::isfinite(cellv[0] * cellv[1] * cellv[2]);
}

}  // namespace cell_checks
