// The plotting program: graviel [FILE [FORMAT [PATTERN]]] | [FORMAT FILE [PATTERN]] | last.
#include <string>
#include <vector>

#include "graviel/shell/startup.h"
#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"

int main(int argc, char** argv) {
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("graviel.res")) return 1;
  std::vector<std::string> args(argv + 1, argv + argc);
  return graviel::graviel_main(args);
}
