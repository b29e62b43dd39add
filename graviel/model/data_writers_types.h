// The block of data_writers and the types it is made of, without the routines
// (declared in graviel/plotfiles/data_writers.h).
#pragma once

#include <optional>
#include <string>

namespace graviel {

struct Graviel_Job;

struct Data_Writers_Block {
  bool save_as_PRN = false;  // the peak list is written in the .PRN form
  std::string last_written_file;  // the file the last writer of this unit wrote (blank: none)
};

}  // namespace graviel
