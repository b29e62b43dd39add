// Option dialogs of the plot: the X limits, the 2theta zero shift, the stacking shifts, the
// offsets, the excluded regions and the horizontal or vertical reference line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graviel/dialogs/code_dialog.h"
#include "graviel/model/calc_dialogs_types.h"
#include "graviel/model/plot_dialogs_types.h"
#include "graviel/model/plot_series_state_types.h"

namespace graviel {

struct Graviel_Job;

void dialog_box_focus(Graviel_Job& G);
void dialog_box_zero_shifts(Graviel_Job& G);
void dialog_box_shifts(Graviel_Job& G);
// Offsets pattern n, or every drawn pattern when same_for_all; sets click_on_ok.
void dialog_box_offsets(Graviel_Job& G, int n);
// The limits of the nombre_de_regions_exclues regions; sets click_on_ok.
void dialog_box_excluded_regions(Graviel_Job& G);
// Reads a 16-character field into target; false, target left, when it does not read as a
// finite number.
bool read_finite(Code_Dialog& d, int field, double& target);
// "Y": the horizontal line; anything else the vertical one. click_on_ok true when accepted.
void select_xy_line_value(Graviel_Job& G, const std::string& axis);

}  // namespace graviel
