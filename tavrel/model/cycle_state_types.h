// State of the least-squares cycle kept between its steps and read by the listing and the final
// output: the cycle number, the chi2 values, the condition number of the last solution, the
// reflections that reach the point being computed, the point counters and the background flags
// of every pattern. Reset by Refine_LSQ at its start (the cycle results) or per cycle.
#pragma once

#include <string_view>

#include "math/ksx_array.h"
#include "tavrel/model/control_data_types.h"
#include "tavrel/model/control_limits.h"
#include "tavrel/model/file_opening_types.h"

namespace tavrel {

// Unit of the run's listing file (.out).

inline constexpr bool Geometric_Restraints = false;  // nothing sets it: restraints follow Restraints_Present

}  // namespace tavrel
