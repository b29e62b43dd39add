// Option dialogs of the plot: the X limits, the 2theta zero shift, the stacking shifts, the
// offsets, the excluded regions and the horizontal or vertical reference line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graviel/dialogs/code_dialog.h"
#include "graviel/plot/plot_series_state.h"
#include "graviel/shell/calc_dialogs.h"

namespace graviel {

struct Graviel_Job;

// The excluded-regions dialog, kept between calls while the number of regions stays the same, so
// the texts last typed are shown again.
struct Plot_Dialogs_Block {
  std::optional<Code_Dialog> kept;
  int kept_items = -1;
  std::vector<int> low_fields, high_fields;
};

// Code-built dialog numbers.
inline constexpr int Focus_Dialog = 3701, Zero_Shift_Dialog = 3702, Shift_Dialog = 3703,
                     Offset_Dialog = 3704, Excluded_Regions_Dialog = 3705, Line_Value_Dialog = 3706;

void dialog_box_focus(Graviel_Job& G);
void dialog_box_zero_shifts(Graviel_Job& G);
void dialog_box_shifts(Graviel_Job& G);
// Offsets pattern n, or every drawn pattern when same_for_all; sets click_on_ok.
void dialog_box_offsets(Graviel_Job& G, int n);
// The limits of the nombre_de_regions_exclues regions; sets click_on_ok.
void dialog_box_excluded_regions(Graviel_Job& G);
// "Y": the horizontal line; anything else the vertical one. click_on_ok true when accepted.
void select_xy_line_value(Graviel_Job& G, const std::string& axis);

}  // namespace graviel
