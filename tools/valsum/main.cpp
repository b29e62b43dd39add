/*
 * Passes the arguments after the program name to Main_Valsum and returns its status once the file
 * units are closed.
 */
#include <string>
#include <vector>

#include "text/file_units.h"
#include "tools/valsum/valsum.h"

int main(int argc, char** argv) {
  file_units::remove_temporaries_on_signals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = valsum::Main_Valsum(args);
  file_units::close_all();
  return status;
}
