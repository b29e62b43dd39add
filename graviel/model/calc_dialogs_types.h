// The block of calc_dialogs and the types it is made of, without the routines
// (declared in graviel/shell/calc_dialogs.h).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graviel/model/calc_state_types.h"
#include "graviel/model/reflection_lists_types.h"

namespace graviel {

struct Graviel_Job;

struct Calc_Dialogs_Block {
  bool same_for_all = false;  // one value for every drawn pattern (same-for-all question)
  int x_space_last = 1;       // the X variable chosen last (1 2theta, 2 time of flight, 3 energy)
};

// Dialog numbers of the run-time dialogs.
inline constexpr int Fit_Points_Dialog = 3611;

inline constexpr int Radio_Dialog = 3612;

inline constexpr int Fields_Dialog = 3613;

inline constexpr int Fields_List_Dialog = 3614;

}  // namespace graviel
