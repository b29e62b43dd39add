// How the curves look: their colour, marker, line style and pen width, once for all drawn
// patterns or pattern by pattern, and the step of the 3-D lines joining stacked patterns.
#pragma once

#include <string>

#include "graviel/plot/plot_series_state.h"
#include "graviel/shell/graviel_params.h"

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
