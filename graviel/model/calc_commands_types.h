// The block of calc_commands and the types it is made of, without the routines
// (declared in graviel/shell/calc_commands.h).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace graviel {

struct Graviel_Job;

struct Calc_Commands_Block {
  // The data file and format a profile fit works on (set by the fit command, read by the reload).
  std::string fit_file_name;
  int fit_file_format = 0;
  std::map<std::string, int> text_windows;  // the result text windows by name: their handles
};

}  // namespace graviel
