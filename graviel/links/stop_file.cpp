// The status reader and the stop request of tavrel.tmp (stop_file.h).
#include "graviel/links/stop_file.h"

#include "graviel/links/dialog_builder.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "platform/core/dialogs.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "tavrel/window/stop_request_file.h"

namespace graviel {

std::string tavrel_tmp_path() {
  return tavrel_tmp::path_in(platform::environment_variable("TAVREL"), path_separator());
}

void lecture_tavrel_tmp(int& status) {
  status = 0;
  const std::optional<std::string> line = tavrel_tmp::read_line(tavrel_tmp_path());
  if (!line) return;
  if (*line == "WAITING COMMAND") return;
  status = *line == "NORMAL END OF TAVREL" ? 1 : -1;
}

bool stop_refinement() {
  platform::write_text_file(tavrel_tmp_path(), "TAVREL STOP REQUIRED\n");
  return false;
}

void write_waiting_command() { platform::write_text_file(tavrel_tmp_path(), "WAITING COMMAND\n"); }

void close_reading_data_box() {
  if (platform::loaded_dialog(Reading_Data_Box)) pull_kit::WDialogUnload(Reading_Data_Box);
}

void create_reading_data_box(const std::string& mode) {
  close_reading_data_box();
  const std::string text = mode.substr(0, 4) == "read"      ? "Graviel is reading the data"
                           : mode.substr(0, 7) == "process" ? "Processing data for plot. Please wait ..."
                                                            : "Reading and process the data";
  Dialog_In_Code d(Reading_Data_Box, trim(current_file_name) + ":", 200);
  d.add(1, platform::Field_Kind::Label, text, 5, 5, 190);
  d.store.height = 25;
  platform::unload_dialog(Reading_Data_Box);
  platform::Resources.dialogs[Reading_Data_Box] = d.store;
  if (!pull_kit::WDialogLoad(Reading_Data_Box)) return;
  pull_kit::WDialogSelect(Reading_Data_Box);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
}

}  // namespace graviel
