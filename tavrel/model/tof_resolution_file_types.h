// The time-of-flight resolution file (tavrel/results/tof_resolution_file.h) while the final
// pass writes it.
#pragma once

#include <string>
#include <vector>

namespace tavrel {

struct Tof_Resolution_File_State {
  int unit = -1;       // the open file, -1 when none
  int count = 0;       // table lines of the open bank
  double last_d = 0.0;  // d of the last table line of the open bank
};

}  // namespace tavrel
