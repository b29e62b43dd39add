// The folders the environment and the launcher's settings name (environment.h).
#include "graviel/base/environment.h"

#include <fstream>
#include <string>

#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/job/graviel_job.h"
#include "platform/core/environment.h"
#include "text/fixed_format.h"
#include "text/text_lines.h"

namespace graviel {

std::string drop_final_separator(const std::string& folder) {
  std::string f = fixfmt::trimmed(folder);
  if (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  return f;
}

void read_tavrel_environment(Graviel_Job& G) {
  G.Plot_State.tavrel_path_name = platform::environment_variable("TAVREL");
  if (!fixfmt::trimmed(G.Plot_State.tavrel_path_name).empty()) {
    G.Plot_State.tavrel_getenv = true;
    G.Plot_State.tavrel_path_name = drop_final_separator(G.Plot_State.tavrel_path_name);
    G.Plot_State.tavrel_dir = G.Plot_State.tavrel_path_name + path_separator() + "tavrel.dir";
  } else {
    G.Plot_State.tavrel_path_name.clear();
    G.Plot_State.tavrel_getenv = false;
  }
}

void get_quorbar_working_directory(Graviel_Job& G) {
  // The launcher's settings are read whether or not the launcher runs; no task list is taken.
  std::ifstream in(trim(G.Plot_State.tavrel_path_name) + path_separator() + "quorbar.set", std::ios::binary);
  if (!in) return;
  std::string line;
  while (file_units::get_line(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("LastDirectory =") == std::string::npos) continue;
    const std::string l = adjustl(line);
    // The folder field holds the rest of the line; its trailing blanks are padding.
    G.Plot_State.data_directory = l.size() > 15 ? trim(l.substr(15)) : std::string();
    return;
  }
}

}  // namespace graviel
