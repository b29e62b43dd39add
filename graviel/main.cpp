// The plotting program: graviel [FILE [FORMAT [PATTERN]]] | [FORMAT FILE [PATTERN]] | last.
#include <cstdlib>
#include <string>
#include <vector>

#include "graviel/shell/startup.h"
#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "text/file_units.h"

int main(int argc, char** argv) {
  // An interrupted run leaves no temporary files of the files it writes behind.
  file_units::remove_temporaries_on_signals();
  std::vector<std::string> args(argv + 1, argv + argc);
  // A command file needs no display: without one its windows are drawn off screen.
  const bool batch = graviel::names_command_file(args);
  if (batch && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The output of a batch run holds the program's own messages, not the window system's notes.
  if (batch) platform::qt_drop_platform_noise();
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("graviel.res")) return 1;
  return graviel::graviel_main(args);
}
