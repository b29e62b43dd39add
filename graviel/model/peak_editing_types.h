// The block of peak_editing and the types it is made of, without the routines
// (declared in graviel/plot/peak_editing.h).
#pragma once

namespace graviel {

struct Graviel_Job;

struct Peak_Editing_Block {
  bool add_peaks = false, remove_peaks = false;
  bool peaks_from_search = false;  // the peak list comes from the automatic search
  int edited_points_count = 0;
};

}  // namespace graviel
