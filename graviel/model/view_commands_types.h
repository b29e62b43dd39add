// The block of view_commands and the types it is made of, without the routines
// (declared in graviel/shell/view_commands.h).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace graviel {

struct Graviel_Job;

struct View_Commands_Block {
  bool trace_sigma = false;           // error bars are drawn
  bool plot_zero_difference = false;  // the line Yobs - Ycalc = 0 is drawn
  bool reload_PRF = false;            // a profile file is being read again
};

}  // namespace graviel
