// Fuzz target of the text pattern readers chosen by mode keyword: the first byte picks the mode
// (free format, the instrument layouts, Socabim UXD, XYSIGMA), the rest is the file. A bad file
// must end in the pattern error state, never in a crash.
#include "fuzz_pattern_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace dp = KSX_Diffraction_Patterns;
  if (size < 1 || size > ksx_fuzz_patterns::Max_Input) return 0;
  static const char* const modes[] = {"DEFAULT", "QA7", "OLDQA7", "QB3", "NLS", "K53",
                                      "HRPT", "TIMEVARIABLE", "SOCABIM", "XYSIGMA"};
  const char* mode = modes[data[0] % (sizeof(modes) / sizeof(modes[0]))];
  static const std::string path = ksx_fuzz_patterns::scratch_name("pattern_text", ".dat");
  ksx_fuzz_patterns::write_scratch(path, data + 1, size - 1);
  dp::Diffraction_Pattern p;
  dp::Read_Diffraction_Pattern(path, p, mode);
  ksx_fuzz_patterns::check(p);
  std::remove(path.c_str());
  return 0;
}
