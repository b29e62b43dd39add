// The block of legend_dialogs and the types it is made of, without the routines
// (declared in graviel/dialogs/legend_dialogs.h).
#pragma once

namespace graviel {

struct Graviel_Job;

struct Legend_Dialogs_Block {
  bool change_legende = false;  // the legend texts were changed by the last dialog
};

inline constexpr int Legend_Text_Dialog = 3721, Legend_Positions_Dialog = 3722;

}  // namespace graviel
