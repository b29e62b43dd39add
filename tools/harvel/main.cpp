// The raw-data retrieval program.
#include <string>
#include <vector>

#include "text/file_units.h"
#include "tools/harvel/harvel.h"

int main(int argc, char** argv) {
  // Called before the run, so that it is in force when files are opened.
  file_units::remove_temporaries_on_signals();
  return harvel::Main_Harvel(std::vector<std::string>(argv + 1, argv + argc));
}
