// The block of plot_dialogs and the types it is made of, without the routines
// (declared in graviel/dialogs/plot_dialogs.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graviel/model/code_dialog_types.h"
#include "graviel/model/calc_dialogs_types.h"
#include "graviel/model/plot_series_state_types.h"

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

}  // namespace graviel
