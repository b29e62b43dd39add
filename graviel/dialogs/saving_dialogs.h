// Options asked before the data writers write: the patterns giving X and Y columns of a
// multicolumn file or Y columns of an XYY file, the 2theta range, step and layout of a
// free-format INSTRM_0 file, and the X range and header of an XY file.
#pragma once

#include <vector>
#include "graviel/model/saving_dialogs_types.h"

namespace graviel {

struct Graviel_Job;

// One flag per pattern 1 to Npat + sup (1 ticked, else 0), written only after OK; click_on_ok
// false on Cancel or when no box is ticked. The ticks are kept while the item count stays.
void save_colonnes_dialog_box(Graviel_Job& G, std::vector<int>& x_column_flags, std::vector<int>& y_column_flags);
void save_colonnes_yy_dialog_box(Graviel_Job& G, std::vector<int>& y_column_flags);
// Theta_ini, Theta_fin, Theta_step and the layout (1 Tavrel/Graviel, 0 Checkcell); click_on_ok.
void dialog_box_2theta_limits(Graviel_Job& G, int& layout_flag);
// Theta_ini, Theta_fin and whether a header is written (1 or 0); click_on_ok.
void dialog_box_2theta_limits_xy(Graviel_Job& G, int& header_flag);

}  // namespace graviel
