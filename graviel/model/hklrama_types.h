// The block of hklrama and the types it is made of, without the routines
// (declared in graviel/shell/hklrama.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

inline constexpr int Hklrama_Box = 3650;          // the small box of the Stop button

inline constexpr int Hklrama_Stop_Button = 103;   // its button "Stop HKLrama"

inline constexpr int Hklrama_Timer = 16384 + 8190;  // wakes the sequence (a number the dispatcher passes over)

struct Hklrama_Block {
  int hklrama_step = 0;        // -1, 0 or +1: the step of the sequence
  bool hklrama_stop = false;   // set by the Stop button
  double hklrama_seconds = 1.0;  // the pause between two scans
};

}  // namespace graviel
