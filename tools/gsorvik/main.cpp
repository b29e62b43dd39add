// gsorvik: the windowed front-end of sorvik.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "text/file_units.h"
#include "tools/gsorvik/gsorvik_window.h"

// Prepares temporary-file cleanup, the Qt backend and the resources, then returns the window
// routine's result as exit status.
int main(int argc, char** argv) {
  file_units::remove_temporaries_on_signals();
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("gsorvik.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  // Skips the program's own name: "gsorvik pbso4.red" gives one element, the control file.
  std::vector<std::string> args(argv + 1, argv + argc);
  return gsorvik::Main_Gsorvik(args);
}
