// The status reader and the stop request of tavrel.tmp (stop_file.h).
#include "graviel/links/stop_file.h"

#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "platform/core/environment.h"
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

}  // namespace graviel
