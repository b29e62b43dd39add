// The representation-analysis program: modalix [code | input file].
#include <string>
#include <vector>

#include "modalix/modalix_data.h"
#include "text/file_units.h"

int main(int argc, char** argv) {
  file_units::remove_temporaries_on_signals();
  std::vector<std::string> args(argv, argv + argc);
  return Modalix::Modalix_Main(args);
}
