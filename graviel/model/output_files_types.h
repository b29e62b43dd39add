// The block of output_files and the types it is made of, without the routines
// (declared in graviel/base/output_files.h).
#pragma once

#include <string>
#include <vector>

namespace graviel {

struct Graviel_Job;

// The files of a command-file run: those it reads (the command file and every data file) and
// those it writes. Blank outside a run.
struct Output_Files_Block {
  bool active = false;  // a command-file run is going on
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  // The last open refused by the check: its unit and why (blank when the last open was not
  // refused).
  int refused_unit = -1;
  std::string refusal;
};

}  // namespace graviel
