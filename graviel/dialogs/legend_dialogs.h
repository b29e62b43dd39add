// Dialogs of the texts around the plot: the axis legends and the main title, and where the
// legends and the file names stand and at which angle.
#pragma once

#include "graviel/model/legend_dialogs_types.h"

namespace graviel {

struct Graviel_Job;

void dialog_box_legende(Graviel_Job& G);
// Sets click_on_ok; with OK the positions and rotations and the fonts of the new angles.
void select_legends_positions(Graviel_Job& G);

}  // namespace graviel
