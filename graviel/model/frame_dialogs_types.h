// The block of frame_dialogs and the types it is made of, without the routines
// (declared in graviel/dialogs/frame_dialogs.h).
#pragma once

#include <optional>

#include "graviel/model/code_dialog_types.h"

namespace graviel {

struct Graviel_Job;

struct Frame_Dialogs_Block {
  bool orientation_paysage = true;  // PostScript export in landscape
  // Dialogs built at their first call, shown later as the last OK left them, with their items.
  std::optional<Code_Dialog> write_grad_dialog;
  int write_grad_x = 0, write_grad_y = 0;
  std::optional<Code_Dialog> orientation_dialog;
  int orientation_landscape = 0;
};

inline constexpr int Frame_Width_Dialog = 3711, Frame_Features_Dialog = 3712, Graduations_Dialog = 3713,
                     Grid_Dialog = 3714, Write_Grad_Dialog = 3715, Tics_Positions_Dialog = 3716,
                     Orientation_Dialog = 3717;

}  // namespace graviel
