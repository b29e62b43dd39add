/*
 * Splits paths at the current window state's separator, so a state must be current before
 * Split_Path runs.
 */
#include "tavrel/window/window_state.h"

#include "tavrel/run_state.h"
#include "text/fixed_format.h"

namespace tavrel::window {

void Split_Path(const std::string& path, std::string& name, std::string& folder) {
  // Working on a copy lets name or folder be the same string as path.
  const std::string p = fixfmt::trimmed(path);
  const auto sep = p.find_last_of(Window_State().Dir_Separator);
  if (sep == std::string::npos) {
    folder.clear();
    name = p;
    return;
  }
  // With '/', "a/b.pcr" gives "a/" and "b.pcr"; "a/" leaves name empty.
  folder = p.substr(0, sep + 1);
  name = p.substr(sep + 1);
}

std::string OS_Code(job::Refinement_Job& J) { return J.Status.OS_Tag; }

}  // namespace tavrel::window
