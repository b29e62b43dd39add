// Fit of the nine analytic form-factor coefficients of a species to a list of points. The
// module provides it for tabulated factors; no run path calls it.
#pragma once

#include <array>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {
}  // namespace tavrel
