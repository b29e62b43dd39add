// Options asked before the data writers write: the patterns giving X and Y columns of a
// multicolumn file or Y columns of an XYY file, the 2theta range, step and layout of a
// free-format INSTRM_0 file, and the X range and header of an XY file.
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

// One flag per pattern 1 to Npat + sup (1 ticked, else 0), written only after OK; click_on_ok
// false on Cancel or when no box is ticked. The ticks are kept while the item count stays.
void save_colonnes_dialog_box(Graviel_Job& G, std::vector<int>& x_column_flags, std::vector<int>& y_column_flags);
void save_colonnes_yy_dialog_box(Graviel_Job& G, std::vector<int>& y_column_flags);
// Theta_ini, Theta_fin, Theta_step and the layout (1 Tavrel/Graviel, 0 Checkcell); click_on_ok.
void dialog_box_2theta_limits(Graviel_Job& G, int& layout_flag);
// Theta_ini, Theta_fin and whether a header is written (1 or 0); click_on_ok.
void dialog_box_2theta_limits_xy(Graviel_Job& G, int& header_flag);

}  // namespace graviel
