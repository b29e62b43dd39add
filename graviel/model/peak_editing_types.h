// The block of peak_editing and the types it is made of, without the routines
// (declared in graviel/plot/peak_editing.h).
#pragma once

namespace graviel {

struct Graviel_Job;

struct Peak_Editing_Block {
  bool add_peaks = false, remove_peaks = false;
  bool peaks_from_search = false;  // the peak list comes from the automatic search
  int edited_points_count = 0;
  // The edit handler the last redraw registered for the mouse (1 adding, 2 removing, 0 none):
  // it takes the clicks until the next redraw, after the mode flag is cleared.
  int registered_edit = 0;
};

}  // namespace graviel
