// The automatic sequence of single-crystal scans (toolbar "rewind", "stop", "forward"): one scan
// after another, a second apart, until the user presses "Stop HKLrama" or, for numbered
// single-scan files, the next file is missing.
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

// "rewind" (step -1), "forward" (+1) or "stop" (step 0, the command ends at once).
void hklrama(Graviel_Job& G, const std::string& command);
// The Stop button: closes its box and sets the stop flag.
void proc_stop_hklrama(Graviel_Job& G);

}  // namespace graviel
