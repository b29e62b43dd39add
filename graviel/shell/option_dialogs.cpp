// The format choosers (option_dialogs.h).
#include "graviel/shell/option_dialogs.h"

#include "graviel/shell/graviel_params.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {
namespace {

constexpr int Pattern_Format_Dialog = 3520;
constexpr int Result_Format_Dialog = 3522;
constexpr int First_Radio = 103;

// Shows the chooser with the radio of place default_place on; the place chosen, 0 on Cancel.
int choose(int dialog, int default_place) {
  if (!pull_kit::WDialogLoad(dialog)) return 0;
  pull_kit::WDialogSelect(dialog);
  pull_kit::WDialogPutRadioButton(First_Radio + default_place - 1);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  int place = 0;
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) pull_kit::WDialogGetRadioButton(First_Radio, place);
  pull_kit::WDialogUnload(dialog);
  return place;
}

std::string filter_of(const File_Type_Entry& e) { return trim(adjustl(e.type)) + "|" + trim(e.extension); }

}  // namespace

void dialog_box_format(std::string& filter) {
  const int place = choose(Pattern_Format_Dialog, my_PAT_default_format >= 1 && my_PAT_default_format <= 16
                                                       ? my_PAT_default_format
                                                       : 1);
  if (place < 1 || place > 16) {
    Num_file_format = 0;
    filter.clear();
    return;
  }
  Num_file_format = my_PAT_default_format = place;
  filter = filter_of(graviel_data_file(place));
}

void select_rietveld_format(std::string& filter) {
  const int def = my_PRF_default_format >= 100 && my_PRF_default_format <= 106 ? my_PRF_default_format : 101;
  const int place = choose(Result_Format_Dialog, def - 99);
  click_on_ok = place >= 1 && place <= 7;
  if (!click_on_ok) {
    filter.clear();
    return;
  }
  Num_file_format = my_PRF_default_format = 99 + place;
  prof_fit_type = Prof_Fit_Switches{};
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
