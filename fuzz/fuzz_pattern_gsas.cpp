// Fuzz target of the library's GSAS bank reader: the first byte picks constant-wavelength
// reading, time-of-flight bank 1 or time-of-flight bank 2; the rest is the file.
#include "fuzz_pattern_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace dp = KSX_Diffraction_Patterns;
  if (size < 1 || size > ksx_fuzz_patterns::Max_Input) return 0;
  static const char* const modes[] = {"GSAS", "GSASTOF", "GSASTOF2"};
  static const std::string path = ksx_fuzz_patterns::scratch_name("pattern_gsas", ".gsa");
  ksx_fuzz_patterns::write_scratch(path, data + 1, size - 1);
  dp::Diffraction_Pattern p;
  dp::Read_Diffraction_Pattern(path, p, modes[data[0] % 3]);
  ksx_fuzz_patterns::check(p);
  std::remove(path.c_str());
  return 0;
}
