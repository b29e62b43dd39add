// The block of command_line and the types it is made of, without the routines
// (declared in graviel/shell/command_line.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

struct Command_Line_Block {
  int command_line_format = 0;
};

}  // namespace graviel
