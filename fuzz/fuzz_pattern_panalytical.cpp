// Fuzz target of the PANalytical readers: the first byte picks the extension (.csv, .jcp, .udf,
// .xrdml) and with it the reader; the rest is the file.
#include "fuzz_pattern_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace dp = KSX_Diffraction_Patterns;
  if (size < 1 || size > ksx_fuzz_patterns::Max_Input) return 0;
  static const char* const exts[] = {".csv", ".jcp", ".udf", ".xrdml"};
  const std::string path = ksx_fuzz_patterns::scratch_name("pattern_panalytical", exts[data[0] % 4]);
  ksx_fuzz_patterns::write_scratch(path, data + 1, size - 1);
  dp::Diffraction_Pattern p;
  dp::Read_Diffraction_Pattern(path, p, "PANALYTICAL");
  ksx_fuzz_patterns::check(p);
  std::remove(path.c_str());
  return 0;
}
