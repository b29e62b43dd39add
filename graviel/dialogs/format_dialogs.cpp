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

// Two radio buttons in a column, the first chosen, OK and Cancel: 1 or 2, 0 when not closed
// with OK. Built again at every call.
int two_choice_question(int id, const std::string& title, const std::string& first, const std::string& second) {
  Dialog_In_Code d(id, title, 150);
  d.add(1, Field_Kind::Radio, first, 10, 5, 130, 1).int_value = 1;
  d.add(2, Field_Kind::Radio, second, 10, 16, 130, 1).int_value = 0;
  d.finish(35);
  return radio_choice(id, 1, 2);
}

void refuse_gsas_kind(Graviel_Job& G, const std::string& text, const std::string& log_text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, log_text);
    write_log_file(G, " ");
  }
  G.Plot_State.Lecture_ok = false;
}

}  // namespace

int list_choice(int dialog, const std::string& title, const std::string& label,
                const ksx::Array<File_Type_Entry, 1>& entries, int count, int& last) {
  count = std::min(count, static_cast<int>(entries.extent(1)));
  Dialog_In_Code d(dialog, "      " + title + "      ", 200);
  d.add(1, Field_Kind::Label, label, 5, 5, 190).font_bold = true;
  d.add(2, Field_Kind::Group, "", 5, 16, 190).height = 11 * count + 8;  // round the radios
  for (int k = 1; k <= count; ++k)
    d.add(2 + k, Field_Kind::Radio, trim(entries(k).type), 10, 21 + 11 * (k - 1), 180, 1).int_value = k == last;
  d.finish(21 + 11 * count + 10);
  const int chosen = radio_choice(dialog, 3, count);
  if (chosen != 0) last = chosen;
  return chosen;
}

void close_help_text_window(Graviel_Job& G) {
  if (G.Help_Texts.Graviel_ins_window != 0 && platform::window(G.Help_Texts.Graviel_ins_window)) platform::close_window(G.Help_Texts.Graviel_ins_window);
  G.Help_Texts.Graviel_ins_window = 0;
}

bool instrm11_data_type(Graviel_Job& G, int& choice) {
  G.Plot_State.click_on_ok = true;
  if (silent_mode(G)) {  // command-line runs take normalised data without asking
    choice = 1;
    return true;
  }
  const int k = two_choice_question(Instrm11_Dialog, "INSTRM = 11 data file:", "normalised data", "raw un-normalised data");
  G.Plot_State.click_on_ok = k != 0;
  if (k != 0) choice = k == 1 ? 1 : 0;
  return G.Plot_State.click_on_ok;
}

bool dialog_box_cps(Graviel_Job& G, bool& per_second) {
  const int k = two_choice_question(Cps_Dialog, ".UXD data:", "Countings", "Counts per second");
  G.Plot_State.click_on_ok = k != 0;
  if (k != 0) per_second = k == 2;
  return G.Plot_State.click_on_ok;
}

bool dialog_box_2theta_tof(Graviel_Job& G) {
  int& last = G.Format_Dialogs.gsas_kind_last;  // the last choice is shown again
  bool tof = G.Pattern_Readers.gsas_x_kind == -1;
  if (!silent_mode(G)) {
    Dialog_In_Code d(Gsas_Kind_Dialog, "      Type of GSAS data       ", 150);
    d.add(1, Field_Kind::Radio, "Constant Wavelength data", 10, 5, 130, 1).int_value = last == 1;
    d.add(2, Field_Kind::Radio, "Time of flight data", 10, 16, 130, 1).int_value = last == 2;
    d.finish(35);
    auto& fields = platform::Resources.dialogs[Gsas_Kind_Dialog].fields;  // an OK button only
    fields.erase(std::remove_if(fields.begin(), fields.end(), [](const platform::Field& f) { return f.id == 2; }),
                 fields.end());
    const int k = radio_choice(Gsas_Kind_Dialog, 1, 2);
    if (k == 0) return G.Plot_State.Lecture_ok;  // left without OK: nothing changes
    last = k;
    tof = k == 2;
  }
  if (!tof && G.Plot_State.Npat != 1 && G.Plot_State.data_tof) {
    refuse_gsas_kind(G, "! Constant wavelength data can not be midex with time of flight data !",
                     " => ! Constant wavelength data cannot be mixed with time of flight data !");
    return false;
  }
  if (tof && G.Plot_State.Npat != 1 && !G.Plot_State.data_tof) {
    refuse_gsas_kind(G, "! Time of flight data cannot be mixed with constant wavelength data ! ",
                     " => ! Time of flight data cannot be mixed with constant wavelength data !");
    return false;
  }
  G.Plot_State.data_tof = tof;
  G.Plot_State.data_2theta = !tof;
  G.Plot_State.data_energy = false;
  return true;
}

void dialog_box_format_raw_data(Graviel_Job& G, std::string& filter) {
  int& last = G.Format_Dialogs.raw_format_last;  // the default at the first call, then the last OK
  const int count = std::min(N_Raw_Formats, static_cast<int>(G.Graviel_Params.graviel_raw_data_file.extent(1)));
  if (last == 0) last = G.Settings.default_raw_format >= 51 && G.Settings.default_raw_format <= 50 + count ? G.Settings.default_raw_format - 50 : 6;
  if (G.Text_Commands.help_files) graviel_ins_text(G, "the raw data files format:", "1.2  open ", 26, 10);
  const int k = list_choice(Raw_Format_Dialog, "Format of the raw data file", "Format of raw data file:",
                            G.Graviel_Params.graviel_raw_data_file, count, last);
  close_help_text_window(G);
  if (k == 0) {
    G.Plot_State.Num_file_format = 0;
    return;
  }
  G.Plot_State.Num_file_format = 50 + k;
  filter = trim(adjustl(G.Graviel_Params.graviel_raw_data_file(k).type)) + "|" + trim(G.Graviel_Params.graviel_raw_data_file(k).extension);
}

void tvmic_dialog_box(Graviel_Job& G) {
  int& last = G.Format_Dialogs.tvmic_last;  // the last choice is shown again
  Dialog_In_Code d(Microstructure_Plot_Dialog, "- Select microstructural plot - ", 150);
  d.add(1, Field_Kind::Radio, "Williamson Hall plot", 10, 5, 130, 1).int_value = last == 1;
  d.add(2, Field_Kind::Radio, "Average size-strain plot", 10, 16, 130, 1).int_value = last == 2;
  d.finish(35);
  G.Plot_State.click_on_ok = false;
  const int k = radio_choice(Microstructure_Plot_Dialog, 1, 2);
  if (k == 0) return;
  last = k;
  const bool whp = k == 1;
  if ((G.Menu_State.WHP_plot || G.Menu_State.ASS_plot) && whp != G.Menu_State.WHP_plot) {
    G.Plot_State.info_box = push_kit::Message_Box("WHP and ASS plots can not be mixed: please Reset !!", "Graviel message: ",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    return;
  }
  G.Menu_State.WHP_plot = whp;
  G.Menu_State.ASS_plot = !whp;
  G.Plot_State.click_on_ok = true;
}

}  // namespace graviel
