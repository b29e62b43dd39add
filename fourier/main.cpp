// The console Fourier-map program.
#include <string>
#include <vector>

#include "fourier/run_driver.h"
#include "text/file_units.h"

int main(int argc, char** argv) {
  // An interrupted run leaves no temporary files of its results behind.
  file_units::remove_temporaries_on_signals();
  return fourier::Main_Fourier(std::vector<std::string>(argv + 1, argv + argc));
}
