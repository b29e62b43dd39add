// The block of selection_dialogs and the types it is made of, without the routines
// (declared in graviel/dialogs/selection_dialogs.h).
#pragma once

#include <array>
#include <string>

namespace graviel {

struct Graviel_Job;

// A list of check boxes built at the first call and keeping the states of the last OK.
struct Kept_Boxes {
  bool built = false;
  std::array<bool, 10> on{};
};

struct Selection_Dialogs_Block {
  int num_section_to_plot = 0;  // the section drawn when only one is
  Kept_Boxes sections_kept;     // the sections dialog
  Kept_Boxes detectors_kept;    // the detectors dialog, with the pattern before its first counter
  int first_pattern = 0;
};

inline constexpr int Select_Files_Dialog = 3741, New_Select_Files_Dialog = 3742, Select_Sections_Dialog = 3743,
                     Select_Detectors_Dialog = 3744, Extension_Dialog = 3745;

}  // namespace graviel
