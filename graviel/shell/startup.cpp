// Start-up of the plotting program (startup.h).
#include "graviel/shell/startup.h"

#include "graviel/shell/plot_state.h"
#include "platform/core/environment.h"
#include "text/fixed_format.h"

namespace graviel {

std::string drop_final_separator(const std::string& folder) {
  std::string f = fixfmt::trimmed(folder);
  if (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  return f;
}

void read_tavrel_environment() {
  tavrel_path_name = platform::environment_variable("TAVREL");
  if (!fixfmt::trimmed(tavrel_path_name).empty()) {
    tavrel_getenv = true;
    tavrel_path_name = drop_final_separator(tavrel_path_name);
    tavrel_dir = tavrel_path_name + path_separator() + "tavrel.dir";
  } else {
    tavrel_path_name.clear();
    tavrel_getenv = false;
  }
}

}  // namespace graviel
