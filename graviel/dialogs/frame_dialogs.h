// Dialogs of the frame of the plot: its width, its lines and tics, the graduation intervals, the
// grid, the writing of the graduations, the tick rows and difference curve of profile plots,
// and the page orientation of the PostScript export.
#pragma once

#include <optional>

#include "graviel/dialogs/code_dialog.h"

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

// Called whenever a bar of the frame-features or graduation dialog (shown, selected) moves:
// writes the bar's position in four columns into the value display that follows it; true.
bool horiz_scroll_proc(int bar);

// Set click_on_ok (the caller redraws).
void dialog_box_frame_width(Graviel_Job& G);
void dialog_box_frame_features(Graviel_Job& G);
// Redraw themselves after OK.
void dialog_box_graduations(Graviel_Job& G);
void dialog_box_grille(Graviel_Job& G);
void dialog_box_write_grad(Graviel_Job& G);
void dialog_box_tics_positions(Graviel_Job& G);
void orientation_box(Graviel_Job& G);

}  // namespace graviel
