// Fuzz target of the plotting program's reader of profile fitting input files (.PIK/.NEW): a bad
// file must end in a message naming the file and line, never in a crash or in a peak table
// beyond its bounds.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz_graviel_support.h"
#include "graviel/fit/corvek.h"
#include "graviel/testing/all_units.h"
#include "peak_fitting/ksx_peak_fitting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  graviel::Graviel_Job& G = fuzz_graviel::job();
  if (size > 16384) return 0;
  static bool ready = (fuzz_graviel::set_up(G), true);
  (void)ready;
  const std::string path = fuzz_graviel::write_input("fuzz_graviel_pik", ".pik", data, size);
  Pik_Header header;
  const std::string error = Read_PIK_File(G, path, header);
  const auto& s = G.Corvek.peak_fit.Fit_Settings;
  if (error.empty() && (s.peak_count < 1 || s.peak_count > KSX_Peak_Fitting::Max_Fit_Peaks)) __builtin_trap();
  if (!error.empty() && error.find(path) == std::string::npos) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
