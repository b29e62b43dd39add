// symcalc: the symmetry calculator.
#include <cstdio>

#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "text/file_units.h"
#include "symcalc.h"

// Sets up temporary-file cleanup, the Qt backend and the resources in that order, then runs the
// dialog loop; a failed load returns 1 instead.
int main(int argc, char** argv) {
  file_units::remove_temporaries_on_signals();
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("symcalc.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  return Symcalc::Main_Symmetry_Calculator();
}
