// The block of saving_dialogs and the types it is made of, without the routines
// (declared in graviel/dialogs/saving_dialogs.h).
#pragma once

#include <vector>

namespace graviel {

struct Graviel_Job;

inline constexpr int Save_Columns_Dialog = 3751, Save_Columns_YY_Dialog = 3752, Limits_Instrm0_Dialog = 3753,
                     Limits_XY_Dialog = 3754;

// A column dialog: one to two boxes per pattern, in columns of 20 rows. The ticks of the last
// showing are kept while the item count stays that of the last build of either dialog.
struct Column_Dialog {
  int id;
  int boxes;  // 2: X and Y, 1: Y
  std::vector<std::vector<int>> ticks;  // [box][pattern - 1]
  bool built = false;
};

struct Saving_Dialogs_Block {
  double Theta_ini = 0.0, Theta_fin = 0.0, Theta_step = 0.0;  // limits and step chosen
  int nb_item_multi = 0;  // item count of the last build of either column dialog
  Column_Dialog columns{Save_Columns_Dialog, 2, {}, false};        // X and Y columns
  Column_Dialog columns_yy{Save_Columns_YY_Dialog, 1, {}, false};  // Y columns
};

}  // namespace graviel
