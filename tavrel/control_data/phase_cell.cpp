/*
 * Applies the lattice constraints of a phase's Laue class to the working cell and, in step, to the
 * code words of its cell slots in that pattern, then derives the reciprocal metric from the
 * constrained cell. The constraints come first and remain in place even when the metric cannot be
 * computed. Class 1 or an unlisted class changes neither values nor codes.
 */
#include "tavrel/control_data/phase_cell.h"

#include "tavrel/control_data/control_data.h"

namespace tavrel {

bool Set_Phase_Cell(job::Refinement_Job& J, int phase, int pattern) {
  auto& c = J.Control.Cell_Work;  // c(1..6) = a b c alpha beta gamma
  auto code = [&](int k) -> double& { return J.Control.Phase_Pattern_Params.Code(phase, Slot_Cell + k - 1, pattern); };
  auto angles90 = [&](std::initializer_list<int> ks) {
    for (int k : ks) {
      c(k) = 90.0;
      code(k) = 0.0;
    }
  };
  const int laue = J.Control.Phase_Flags(phase).Laue;
  switch (laue) {
    case 2: {
      const std::string info = J.Control.Phase_Space_Groups(phase).Info.substr(0, 2);
      char axis = info.empty() ? ' ' : info[0];
      // A leading minus is skipped, so "-b" selects b just as "b" does; any other letter, or an
      // empty text, fixes no angle.
      if (axis == '-') axis = info.size() > 1 ? info[1] : ' ';
      if (axis == 'b') angles90({4, 6});
      if (axis == 'c') angles90({4, 5});
      if (axis == 'a') angles90({5, 6});
      break;
    }
    case 3:
      angles90({4, 5, 6});
      break;
    case 4:
    case 5:
      c(2) = c(1);
      code(2) = code(1);
      angles90({4, 5, 6});
      break;
    case 6:
    case 7:
      c(2) = c(3) = c(1);
      code(2) = code(3) = code(1);
      c(5) = c(6) = c(4);
      code(5) = code(6) = code(4);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      c(2) = c(1);
      code(2) = code(1);
      angles90({4, 5});
      c(6) = 120.0;
      // The gamma slot takes the code of a instead of 0: in this lattice 2 g[0][1] equals g[0][0],
      // so the two coefficients vary together.
      code(6) = code(1);
      break;
    case 13:
    case 14:
      c(2) = c(3) = c(1);
      code(2) = code(3) = code(1);
      angles90({4, 5, 6});
      break;
    default:
      break;
  }
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::init_err_crys();
  KSX_Crystal_Metrics::set_crystal_cell({c(1), c(2), c(3)}, {c(4), c(5), c(6)}, cell, std::string("A"));
  if (KSX_Crystal_Metrics::Crys_Error) return false;
  const auto& g = cell.GR;
  J.Control.Metric_Coeffs[0][0] = g[0][0];
  J.Control.Metric_Coeffs[1][1] = g[1][1];
  J.Control.Metric_Coeffs[2][2] = g[2][2];
  // Doubled because each mixed product occurs twice in the quadratic form of h, k, l.
  J.Control.Metric_Coeffs[0][1] = 2.0 * g[0][1];
  J.Control.Metric_Coeffs[0][2] = 2.0 * g[0][2];
  J.Control.Metric_Coeffs[1][2] = 2.0 * g[1][2];
  if (!J.Control.Phase_Cell_Set(phase)) {
    J.Control.Phase_Cells(phase) = cell;
    J.Control.Phase_Cell_Set(phase) = 1;
  }
  return true;
}

}  // namespace tavrel
