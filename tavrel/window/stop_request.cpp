/*
 * Reads the request file afresh at each poll and acts only on an exact match with one of two
 * texts; a missing file or another line changes nothing.
 */
#include "tavrel/window/stop_request.h"

#include <optional>

#include "platform/pull_kit/pull_kit.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/window/stop_request_file.h"
#include "tavrel/window/window_messages.h"
#include "tavrel/window/window_state.h"
#include "text/fixed_format.h"

namespace tavrel::window {

std::string Stop_Request_Path() {
  return tavrel_tmp::path_in(fixfmt::trimmed(pull_kit::IOsVariable("TAVREL")), Window_State().Dir_Separator);
}

void Check_Stop_Request(job::Refinement_Job& J, int& cycle) {
  const std::optional<std::string> line = tavrel_tmp::read_line(Stop_Request_Path());
  if (!line) return;
  const std::string& request = *line;
  if (request == "TAVREL STOP REQUIRED") {
    Stop_Warning_Box("TAVREL INTERRUPTED");
  } else if (request == "TAVREL FINISH REQUIRED") {
    // With NCY = 10 the caller's counter becomes 11, past the last cycle asked for.
    cycle = J.Control.NCY + 1;
  }
}

}  // namespace tavrel::window
