// The block of startup and the types it is made of, without the routines
// (declared in graviel/shell/startup.h).
#pragma once

#include <string>
#include <vector>

namespace graviel {

struct Graviel_Job;

inline constexpr int Main_Menu = 30001;

inline constexpr int Powder_Toolbar = 30101;

inline constexpr int Single_Crystal_Toolbar = 30102;

inline constexpr int Exit_Command = 16385;

struct Startup_Block {
  // Main-window placement: fractions of the screen (left, top, width, height).
  double window_left = 0.1, window_top = 0.1, window_width = 0.8, window_height = 0.8;
  // The command line as the program received it (items joined by blanks).
  std::string command_line_text;
};

}  // namespace graviel
