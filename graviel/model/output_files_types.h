// The block of output_files and the types it is made of, without the routines
// (declared in graviel/base/output_files.h).
#pragma once

#include "text/run_files.h"

namespace graviel {

struct Graviel_Job;

// The files of a command-file run: those it reads (the command file and every data file) and
// those it writes. Blank outside a run.
struct Output_Files_Block {
  bool active = false;  // a command-file run is going on
  file_units::Run_Files files;
};

}  // namespace graviel
