// The newer plotting program: many powder patterns as curves, contour map and 3-D view, the
// refinement program's calculated patterns, treatments over the set.
#include <cstdio>
#include <string>
#include <vector>

#include "graviel2006/main_window/main_window.h"
#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "text/file_units.h"

int main(int argc, char** argv) {
  file_units::remove_temporaries_on_signals();
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("graviel-2006.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  return graviel2006::Main_Program(std::vector<std::string>(argv + 1, argv + argc));
}
