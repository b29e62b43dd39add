// Raw-data format and microstructure-plot questions (format_dialogs.h).
#include "graviel/dialogs/format_dialogs.h"

#include <algorithm>

#include "graviel/links/dialog_builder.h"
#include "graviel/plot/help_texts.h"
#include "graviel/shell/text_commands.h"
#include "platform/core/backend.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/menu_state.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/settings.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

using platform::Field_Kind;

// Shows the dialog registered as id; the radio chosen among count starting at item first
// (1-based), 0 when not closed with OK.
int radio_choice(int id, int first, int count) {
  if (!pull_kit::WDialogLoad(id)) return 0;
  pull_kit::WDialogSelect(id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  int chosen = 0;
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1)
    for (int k = 0; k < count && chosen == 0; ++k)
      if (get_on(first + k)) chosen = k + 1;
  pull_kit::WDialogUnload(id);
  return chosen;
}

}  // namespace

void dialog_box_format_raw_data(std::string& filter) {
  static int last = 0;  // the radio shown chosen: the default at the first call, then the last OK
  const int count = std::min(N_Raw_Formats, static_cast<int>(graviel_raw_data_file.extent(1)));
  if (last == 0) last = default_raw_format >= 51 && default_raw_format <= 50 + count ? default_raw_format - 50 : 6;
  if (help_files) graviel_ins_text("the raw data files format:", "1.2  open ", 26, 10);
  Dialog_In_Code d(Raw_Format_Dialog, "      Format of the raw data file      ", 200);
  d.add(1, Field_Kind::Label, "Format of raw data file:", 5, 5, 190).font_bold = true;
  d.add(2, Field_Kind::Group, "", 5, 16, 190);
  for (int k = 1; k <= count; ++k)
    d.add(2 + k, Field_Kind::Radio, trim(graviel_raw_data_file(k).type), 10, 21 + 11 * (k - 1), 180, 1).int_value =
        k == last;
  d.finish(21 + 11 * count + 10);
  const int k = radio_choice(Raw_Format_Dialog, 3, count);
  if (Graviel_ins_window != 0 && platform::window(Graviel_ins_window)) platform::close_window(Graviel_ins_window);
  if (k == 0) {
    Num_file_format = 0;
    return;
  }
  last = k;
  Num_file_format = 50 + k;
  filter = trim(adjustl(graviel_raw_data_file(k).type)) + "|" + trim(graviel_raw_data_file(k).extension);
}

void tvmic_dialog_box() {
  static int last = 1;  // built once: the last choice is shown again
  Dialog_In_Code d(Microstructure_Plot_Dialog, "- Select microstructural plot - ", 150);
  d.add(1, Field_Kind::Radio, "Williamson Hall plot", 10, 5, 130, 1).int_value = last == 1;
  d.add(2, Field_Kind::Radio, "Average size-strain plot", 10, 16, 130, 1).int_value = last == 2;
  d.finish(35);
  click_on_ok = false;
  const int k = radio_choice(Microstructure_Plot_Dialog, 1, 2);
  if (k == 0) return;
  last = k;
  const bool whp = k == 1;
  if ((WHP_plot || ASS_plot) && whp != WHP_plot) {
    info_box = push_kit::Message_Box("WHP and ASS plots can not be mixed: please Reset !!", "Graviel message: ",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    return;
  }
  WHP_plot = whp;
  ASS_plot = !whp;
  click_on_ok = true;
}

}  // namespace graviel
