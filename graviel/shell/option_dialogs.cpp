// The format choosers (option_dialogs.h).
#include "graviel/shell/option_dialogs.h"

#include <algorithm>

#include "graviel/links/dialog_builder.h"
#include "graviel/plot/help_texts.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/text_commands.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {
namespace {

constexpr int Pattern_Format_Dialog = 3520;
constexpr int Result_Format_Dialog = 3522;

std::string filter_of(const File_Type_Entry& e) { return trim(adjustl(e.type)) + "|" + trim(e.extension); }

// The help-text window shown before a chooser, closed after it.
void close_help_text_window() {
  if (Graviel_ins_window != 0 && platform::window(Graviel_ins_window)) platform::close_window(Graviel_ins_window);
  Graviel_ins_window = 0;
}

}  // namespace

namespace {

// A list chooser built in code (once a run: the radios keep the last choice): a bold label, a
// group box and one radio per entry, captioned as the settings give it; the place chosen (from
// 1), 0 when the dialog was not closed with OK.
int list_choice(int dialog, const std::string& title, const std::string& label,
                const ksx::Array<File_Type_Entry, 1>& entries, int count, int& last) {
  count = std::min(count, static_cast<int>(entries.extent(1)));
  Dialog_In_Code d(dialog, "      " + title + "      ", 200);
  d.add(1, platform::Field_Kind::Label, label, 5, 5, 190).font_bold = true;
  d.add(2, platform::Field_Kind::Group, "", 5, 16, 190).height = 11 * count + 8;
  for (int k = 1; k <= count; ++k)
    d.add(2 + k, platform::Field_Kind::Radio, trim(entries(k).type), 10, 21 + 11 * (k - 1), 180, 1).int_value =
        k == last;
  d.finish(21 + 11 * count + 10);
  if (!pull_kit::WDialogLoad(dialog)) return 0;
  pull_kit::WDialogSelect(dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  int chosen = 0;
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1)
    for (int k = 1; k <= count && chosen == 0; ++k)
      if (get_on(2 + k)) chosen = k;
  pull_kit::WDialogUnload(dialog);
  if (chosen != 0) last = chosen;
  return chosen;
}

}  // namespace

void dialog_box_format(std::string& filter) {
  // The default at the first showing, then the last choice (kept in the default).
  int last = my_PAT_default_format >= 1 && my_PAT_default_format <= 16 ? my_PAT_default_format : 1;
  if (help_files) graviel_ins_text("the data files format:", "1.2  open ", 22, 10);
  const int place =
      list_choice(Pattern_Format_Dialog, "Format of the data file", "Format of data file:", graviel_data_file, 16, last);
  close_help_text_window();
  if (place == 0) {
    Num_file_format = 0;  // the filter stays as it was
    return;
  }
  Num_file_format = my_PAT_default_format = place;
  filter = filter_of(graviel_data_file(place));
}

void select_rietveld_format(std::string& filter) {
  int last = my_PRF_default_format >= 100 && my_PRF_default_format <= 106 ? my_PRF_default_format - 99 : 2;
  click_on_ok = false;
  const int place = list_choice(Result_Format_Dialog, "Format of Rietveld data file",
                                "Format of Rietveld/profile data file:", prof_fit_file, 7, last);
  if (place == 0) {
    Num_file_format = 0;
    return;
  }
  click_on_ok = true;
  Num_file_format = my_PRF_default_format = 99 + place;
  // The kind of the file is switched on; none is switched off here (the reset before a load
  // clears them).
  switch (Num_file_format) {
    case 100: prof_fit_type.Corvek = true; break;
    case 101: prof_fit_type.Tavrel = true; break;
    case 102: prof_fit_type.JANA2000_2006 = true; break;
    case 103: prof_fit_type.Rietan2000 = true; break;
    case 104: prof_fit_type.Vavude = true; break;
    case 105: prof_fit_type.CIF = true; break;
    default: prof_fit_type.XND = true; break;
  }
  filter = filter_of(prof_fit_file(place));
}

}  // namespace graviel
