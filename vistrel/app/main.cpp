// The 3-D structure viewer.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "text/file_units.h"
#include "vistrel/view/shell.h"

// Start-up runs in order: signal clean-up, Qt backend, resources, then the viewer; a failed
// resource load prints its message and returns 1 before the viewer starts.
int main(int argc, char** argv) {
  file_units::remove_temporaries_on_signals();
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("vistrel.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  return vistrel::Main_Viewer(std::vector<std::string>(argv + 1, argv + argc));
}
