// Dialogs of the frame of the plot: its width, its lines and tics, the graduation intervals, the
// grid, the writing of the graduations, the tick rows and difference curve of profile plots,
// and the page orientation of the PostScript export.
#pragma once

#include <optional>

#include "graviel/dialogs/code_dialog.h"
#include "graviel/model/frame_dialogs_types.h"

namespace graviel {

struct Graviel_Job;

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
