// The data-reduction program.
#include <string>
#include <vector>

#include "text/file_units.h"
#include "tools/sorvik/sorvik.h"

int main(int argc, char** argv) {
  file_units::remove_temporaries_on_signals();
  // The program name is skipped: args[0] is the control file code, and without it questions are
  // asked.
  return sorvik::Main_Sorvik(std::vector<std::string>(argv + 1, argv + argc));
}
