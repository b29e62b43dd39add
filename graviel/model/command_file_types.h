// The block of command_file and the types it is made of, without the routines
// (declared in graviel/shell/command_file.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

struct Command_File_Block {
  bool command_file_ok = false;  // the last command file ran to its end
};

}  // namespace graviel
