// How the curves look: their colour, marker, line style and pen width, once for all drawn
// patterns or pattern by pattern, and the step of the 3-D lines joining stacked patterns.
#pragma once

#include <string>

#include "graviel/model/appearance_dialogs_types.h"
#include "graviel/model/graviel_params_types.h"
#include "graviel/model/plot_series_state_types.h"

namespace graviel {

struct Graviel_Job;

// The record a choice for pattern i writes: the profile curves of a refinement-program file,
// the curves of a CVX file, a microstructure file's, else the pattern's own.
Curve_Features& drawing_record(Graviel_Job& G, int i);
// "  i- title": the title of the pattern-by-pattern dialogs.
std::string pattern_title(Graviel_Job& G, int i);

// Every drawn pattern at once when same_for_all, else each drawn pattern in turn.
void change_pattern_color(Graviel_Job& G);
// Pattern i, or (same_for_all) every drawn pattern with i the first of them.
void dialog_box_select_style(Graviel_Job& G, int i);
void dialog_box_select_marker(Graviel_Job& G, int i);
void dialog_box_select_pen_width(Graviel_Job& G, int i);
// lines3D_step and lines_3d; click_on_ok.
void dialog_box_3dlines_step(Graviel_Job& G);

}  // namespace graviel
