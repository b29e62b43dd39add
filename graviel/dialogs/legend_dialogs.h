// Dialogs of the texts around the plot: the axis legends and the main title, and where the
// legends and the file names stand and at which angle.
#pragma once

namespace graviel {

struct Graviel_Job;

struct Legend_Dialogs_Block {
  bool change_legende = false;  // the legend texts were changed by the last dialog
};

inline constexpr int Legend_Text_Dialog = 3721, Legend_Positions_Dialog = 3722;

void dialog_box_legende(Graviel_Job& G);
// Sets click_on_ok; with OK the positions and rotations and the fonts of the new angles.
void select_legends_positions(Graviel_Job& G);

}  // namespace graviel
