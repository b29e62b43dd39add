// Raw-data format and microstructure-plot questions (format_dialogs.h).
#include "graviel/dialogs/format_dialogs.h"

#include <algorithm>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/log_status.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/help_texts.h"
#include "platform/core/backend.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

using platform::Field_Kind;

// Asks questions with radio buttons in dialogs built anew at each call, and remembers which radio
// was on for the next showing. radio_choice gives two results: the place chosen with OK, or 0, and
// through shown the radio that was on, which is kept even after a cancel. The raw-data question
// goes through list_choice and turns the place into a format number and a file filter. The
// microstructure question builds its own two radios and sets the plot flags, after checking them
// against the kind already loaded.
int list_choice(Graviel_Job& G, int dialog, const std::string& title, const std::string& label,
                const ksx::Array<File_Type_Entry, 1>& entries, int count, int& last) {
  // The count is held to the size of the table, so the loop below never reads past its last entry.
  count = std::min(count, static_cast<int>(entries.extent(1)));
  Dialog_In_Code d(dialog, "      " + title + "      ", 200);
  set_field_font(d.add(1, Field_Kind::Label, label, 5, 5, 190), G.Text_Fonts.bold_font);
  // With 8 entries the group is 96 high, from 16 to 112, and the last radio starts at 21 + 77 =
  // 98, inside it.
  d.add(2, Field_Kind::Group, "", 5, 16, 190).height = 11 * count + 8;  // round the radios
  // Numbers 1 and 2 are the label and the group, so the radios run from 3 to count + 2;
  // radio_choice is given 3 as the first for that reason.
  for (int k = 1; k <= count; ++k)
    d.add(2 + k, Field_Kind::Radio, trim(entries(k).type), 10, 21 + 11 * (k - 1), 180, 1).int_value = k == last;
  d.finish(21 + 11 * count + 10);
  // The dialog keeps its radio buttons from one showing to the next, also when it is cancelled.
  int shown = 0;
  const int chosen = radio_choice(dialog, 3, count, &shown);
  // 0 means that no radio was on; the earlier choice then stays.
  if (shown != 0) last = shown;
  return chosen;
}

void close_help_text_window(Graviel_Job& G) {
  // The window may already be gone, so it is closed only if it still exists. Its number is cleared
  // in either case.
  if (G.Help_Texts.Graviel_ins_window != 0 && platform::window(G.Help_Texts.Graviel_ins_window)) platform::close_window(G.Help_Texts.Graviel_ins_window);
  G.Help_Texts.Graviel_ins_window = 0;
}

void dialog_box_format_raw_data(Graviel_Job& G, std::string& file_filter) {
  int& last = G.Format_Dialogs.raw_format_last;  // the default at the first call, then the radio last on
  const int count = std::min(N_Raw_Formats, static_cast<int>(G.Graviel_Params.graviel_raw_data_file.extent(1)));
  // 0 stands for no choice yet. A default format of 53 marks the third radio.
  if (last == 0) last = G.Settings.my_RAW_data_default_format - 50;  // a default outside the group selects no radio
  if (G.Text_Commands.help_files) graviel_ins_text(G, "the raw data files format:", "1.2  open ", 26, 10);
  const int k = list_choice(G, Raw_Format_Dialog, "Format of the raw data file", "Format of raw data file:",
                            G.Graviel_Params.graviel_raw_data_file, count, last);
  // Closed before the answer is looked at, so that a cancel does not leave the help window open.
  close_help_text_window(G);
  if (k == 0) {
    G.Plot_State.Num_file_format = 0;
    return;
  }
  // The reverse of the step from default format to radio: place 3 gives format 53.
  G.Plot_State.Num_file_format = 50 + k;
  file_filter = trim(G.Graviel_Params.graviel_raw_data_file(k).type) + "|" + trim(G.Graviel_Params.graviel_raw_data_file(k).extension);
}

void tvmic_dialog_box(Graviel_Job& G) {
  int& last = G.Format_Dialogs.tvmic_last;  // the last choice is shown again
  Dialog_In_Code d(Microstructure_Plot_Dialog, "- Select microstructural plot - ", 150);
  d.add(1, Field_Kind::Radio, "Williamson Hall plot", 10, 5, 130, 1).int_value = last == 1;
  d.add(2, Field_Kind::Radio, "Average size-strain plot", 10, 16, 130, 1).int_value = last == 2;
  d.finish(35);
  // Cleared before the question, so that both a cancel and a refused choice leave it false.
  G.Plot_State.click_on_ok = false;
  int shown = 0;
  const int k = radio_choice(Microstructure_Plot_Dialog, 1, 2, &shown);
  if (shown != 0) last = shown;  // kept from one showing to the next, also when cancelled
  if (k == 0) return;
  const bool whp = k == 1;
  // Comparing with WHP_plot alone covers both kinds, since the first test has made sure that one
  // is loaded. With an ASS plot loaded WHP_plot is false, so choosing Williamson Hall is refused
  // and choosing size-strain again passes.
  if ((G.Menu_State.WHP_plot || G.Menu_State.ASS_plot) && whp != G.Menu_State.WHP_plot) {
    G.Plot_State.info_box = push_kit::Message_Box("WHP and ASS plots can not be mixed: please Reset !!", "Graviel message: ",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    return;
  }
  // The two flags are set as opposites, so exactly one is on after an accepted choice.
  G.Menu_State.WHP_plot = whp;
  G.Menu_State.ASS_plot = !whp;
  G.Plot_State.click_on_ok = true;
}

}  // namespace graviel
