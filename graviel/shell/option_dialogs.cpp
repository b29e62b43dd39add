// The format choosers (option_dialogs.h).
#include "graviel/shell/option_dialogs.h"

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/dialogs/format_dialogs.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/help_texts.h"
#include "graviel/shell/text_commands.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {
namespace {

constexpr int Pattern_Format_Dialog = 3520;
constexpr int Result_Format_Dialog = 3522;

// The caption as shown, its leading blank kept.
std::string filter_of(const File_Type_Entry& e) { return trim(e.type) + "|" + trim(e.extension); }

}  // namespace

void dialog_box_format(Graviel_Job& G, std::string& file_filter) {
  int& last = G.Format_Dialogs.pattern_format_last;  // the default at the first call, then the radio last on
  if (last == 0) last = G.Settings.my_PAT_default_format;  // a default outside the group selects no radio
  if (G.Text_Commands.help_files) graviel_ins_text(G, "the data files format:", "1.2  open ", 22, 10);
  const int place =
      list_choice(G, Pattern_Format_Dialog, "Format of the data file", "Format of data file:", G.Graviel_Params.graviel_data_file, 16, last);
  close_help_text_window(G);
  if (place == 0) {
    G.Plot_State.Num_file_format = 0;  // the file_filter stays as it was
    return;
  }
  G.Plot_State.Num_file_format = place;
  file_filter = filter_of(G.Graviel_Params.graviel_data_file(place));
}

void select_rietveld_format(Graviel_Job& G, std::string& file_filter) {
  int& last = G.Format_Dialogs.profile_format_last;  // the default at the first call, then the radio last on
  if (last == 0) last = G.Settings.my_PROF_default_format - 99;  // a default outside the group selects no radio
  G.Plot_State.click_on_ok = false;
  const int place = list_choice(G, Result_Format_Dialog, "Format of Rietveld data file",
                                "Format of Rietveld/profile data file:", G.Graviel_Params.prof_fit_file, 7, last);
  if (place == 0) {
    G.Plot_State.Num_file_format = 0;
    return;
  }
  G.Plot_State.click_on_ok = true;
  G.Plot_State.Num_file_format = 99 + place;
  // The kind of the file is switched on; none is switched off here (the reset before a load
  // clears them).
  switch_on_profile_kind(G.Plot_State.prof_fit_type, G.Plot_State.Num_file_format);
  file_filter = filter_of(G.Graviel_Params.prof_fit_file(place));
}

}  // namespace graviel
