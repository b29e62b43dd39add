// State of the least-squares cycle kept between its steps and read by the listing and the final
// output: the cycle number, the chi2 values, the condition number of the last solution, the
// reflections that reach the point being computed, the point counters and the background flags
// of every pattern. Reset by Refine_LSQ at its start (the cycle results) or per cycle.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/model/control_data_types.h"
#include "tavrel/model/control_limits.h"
#include "tavrel/model/file_opening_types.h"

namespace tavrel {

// Unit of the run's listing file (.out).

// Work storage of the solution of the normal equations (tavrel/cycle/normal_equations.cpp), kept
// by the job over its cycles so that a cycle's solution allocates none of it again.
struct Sweep_Panel_Work {
  std::vector<double> v, w, g, va, vb, wb, gy, t, ga;  // a panel of the symmetric sweep
};
struct Normal_Eqs_Work {
  std::vector<double> scale, row_sum;          // row largest elements and row sums of |A|
  std::vector<double> sc, m, y, inv, x;        // the symmetric sweep: scales, matrix, results
  Sweep_Panel_Work panel;                      // a panel of the whole matrix
  std::vector<double> block, block_y;          // a wide panel's block, swept by narrow panels
  Sweep_Panel_Work block_panel;                // a narrow panel of that block
};

// Work storage of a pattern's agreement factors (tavrel/cycle/agreement_factors.cpp), kept by
// the job over its cycles.
struct Agreement_Work_Arrays {
  std::vector<char> keep, has_bragg;  // per point from 1: outside the excluded regions, with Bragg contributions
  std::vector<double> back, weight, lg;  // per point from 1: background, weight, log|yo / yc|
  std::vector<double> d, v, q, r, a, b, c;  // the correlation factor's points and their terms
  std::vector<long long> same;               // and the masks of their runs
};

inline constexpr bool Geometric_Restraints = false;  // nothing sets it: restraints follow Restraints_Present

}  // namespace tavrel
