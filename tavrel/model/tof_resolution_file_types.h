// What the time-of-flight resolution file (tavrel/results/tof_resolution_file.h) gathers during
// the final pass until it is written.
#pragma once

#include <string>
#include <vector>

namespace tavrel {

struct Tof_Resolution_File_State {
  bool started = false;
  std::string content;
  std::vector<std::string> bank_lines;  // the table of the open bank
  double last_d = 0.0;
};

}  // namespace tavrel
