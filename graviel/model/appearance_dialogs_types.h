// The block of appearance_dialogs and the types it is made of, without the routines
// (declared in graviel/dialogs/appearance_dialogs.h).
#pragma once

#include <string>

#include "graviel/model/graviel_params_types.h"
#include "graviel/model/plot_series_state_types.h"

namespace graviel {

struct Graviel_Job;

struct Appearance_Dialogs_Block {
  bool modif_pattern_color = false, modif_pattern_marker = false, modif_pattern_style = false,
              modif_pattern_pen_width = false;
  int selected_color = 0;  // the last colour of the chooser
  // The 3D-lines step question: set up at its first call, with the highest step it then allows.
  bool built = false;
  int maximum = 0;
};

inline constexpr int Style_Dialog = 3761, Marker_Dialog = 3762, Pen_Width_Dialog = 3763, Lines_3D_Dialog = 3764;

}  // namespace graviel
