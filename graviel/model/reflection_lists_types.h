// The block of reflection_lists and the types it is made of, without the routines
// (declared in graviel/plot/reflection_lists.h).
#pragma once

#include "platform/core/drawing.h"

namespace graviel {

struct Graviel_Job;

struct Reflection_Lists_Block {
  // Labels of the reflections inside the frame: positions (and d-spacings by phase). The (hkl)
  // labels follow the write switch of indices_hkl, the peaks' d-spacings peak_search_write_d:
  // what the reflection-text dialogs set.
  bool write_position = false;
  int liste_hkl_window = 0, reflexions_list_window = 0;
  // The pattern whose points the last point list wrote, taken again when no other applies.
  int previous_list_pattern = 0;
  // The first drawn pattern found by the last look for the labels' wavelength, taken again when
  // none is drawn; pattern 1 before a first find (there is no pattern 0 to read).
  int first_file_on_screen = 1;
};

}  // namespace graviel
