// The block of info_windows and the types it is made of, without the routines
// (declared in graviel/plot/info_windows.h).
#pragma once

namespace graviel {

struct Graviel_Job;

// The handles of the three windows (0 while not open).
struct Info_Windows_Block {
  int background_window = 0, peaks_window = 0, file_infos_window = 0;
};

}  // namespace graviel
