// The data of dialogs/treatments: the job's block and the types it is made of.
#pragma once

#include <string>
#include <vector>

namespace graviel2006 {

// Tick marks of the treatments.
struct Treatments_Block {
  // One integer per loaded profile (1 ticked), filled by the offset and scaling dialogs.
  std::vector<int> TickedProfiles;
};

}  // namespace graviel2006
