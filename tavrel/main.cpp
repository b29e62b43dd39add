// The console refinement program.
#include <string>
#include <vector>

#include "tavrel/main_program.h"
#include "text/file_units.h"

int main(int argc, char** argv) {
  // An interrupted run leaves no temporary files of its results behind.
  file_units::remove_temporaries_on_signals();
  return tavrel::Main_Console(std::vector<std::string>(argv + 1, argv + argc));
}
