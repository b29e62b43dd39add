// Rigid-body groups: what the set-up of each phase was made from (a snapshot of its inputs,
// compared at every call to tell whether the set-up is still current), and the listing switch
// of a quiet set-up, kept in the refinement job.
#pragma once

#include <vector>

#include "tavrel/model/control_limits.h"

namespace tavrel {

struct Rigid_Groups_Cache {
  std::vector<std::vector<double>> phase_inputs = std::vector<std::vector<double>>(NPHT + 1);  // by phase
  std::vector<double> now;  // the inputs of the current call
  bool Listing_On = true;   // off while a quiet set-up runs the second pass for its conversions only
};

}  // namespace tavrel
