// gvalsum: the windowed front-end of valsum.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "text/file_units.h"
#include "tools/gvalsum/gvalsum_window.h"

// Signal cleanup and the Qt backend are set up before the resources load; failure there returns 1
// before any window opens, otherwise Main_Gvalsum's result is the exit status.
int main(int argc, char** argv) {
  file_units::remove_temporaries_on_signals();
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("gvalsum.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  // Skips the program name: "gvalsum fluorite.kxf" gives one element, "fluorite.kxf".
  std::vector<std::string> args(argv + 1, argv + argc);
  return gvalsum::Main_Gvalsum(args);
}
