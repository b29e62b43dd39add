// Test doubles of the routines of other folders that the reader calls, giving what those
// routines would give for the control files of these tests: the orthorhombic cell set-up and
// automatic constraints that change nothing the tests look at.
#include <cmath>

#include "tavrel/codes/symmetry_constraints.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/phase_cell.h"

namespace tavrel {

bool Set_Phase_Cell(int phase, int pattern) {
  const double a = Cell_Work(1), b = Cell_Work(2), c = Cell_Work(3);
  if (a <= 0.0 || b <= 0.0 || c <= 0.0) return false;
  if (Phase_Flags(phase).Laue == 3) {
    for (int k = 4; k <= 6; ++k) Cell_Work(k) = 90.0;
    for (int s = 9; s <= 11; ++s) Phase_Pattern_Params.Code(phase, s, pattern) = 0.0;
  }
  // Rectangular cells only: the reciprocal metric is diagonal.
  Metric_Coeffs = {};
  Metric_Coeffs[0][0] = 1.0 / (a * a);
  Metric_Coeffs[1][1] = 1.0 / (b * b);
  Metric_Coeffs[2][2] = 1.0 / (c * c);
  return true;
}

int Symmetry_Constraint_Calls = 0;
void Set_Symmetry_Constraints(bool) { ++Symmetry_Constraint_Calls; }

}  // namespace tavrel
