// Work data of the final output: the four result tables of a run's end, the weight fractions
// of the pattern being processed, and the fields of a packed reflection code (the helpers
// shared by the writers are in exports/final_output_data.h).
#pragma once

#include <functional>
#include <string>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

// Fields of a packed reflection code.
struct Refl_Code_Fields {
  int Phase = 0, Type = 0, H = 0, K = 0, L = 0;
};

}  // namespace tavrel
