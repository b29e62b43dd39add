#include "tavrel/window/stop_request.h"

#include <filesystem>
#include <fstream>

#include "platform/pull_kit/pull_kit.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/window/window_messages.h"
#include "tavrel/window/window_state.h"
#include "text/fixed_format.h"

namespace tavrel::window {

std::string Stop_Request_Path() {
  const std::string folder = fixfmt::trimmed(pull_kit::IOsVariable("TAVREL"));
  if (folder.find_first_not_of(' ') == std::string::npos) return "tavrel.tmp";
  return folder + Dir_Separator + "tavrel.tmp";
}

void Check_Stop_Request(int& cycle) {
  const std::string path = Stop_Request_Path();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  std::string line;
  {
    std::ifstream in(path);
    if (!in || !std::getline(in, line)) return;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 256) line.resize(256);
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const std::string request = fixfmt::trimmed(line.substr(first));
  if (request == "TAVREL STOP REQUIRED") {
    Stop_Warning_Box("TAVREL INTERRUPTED");
  } else if (request == "TAVREL FINISH REQUIRED") {
    cycle = NCY + 1;
  }
}

}  // namespace tavrel::window
