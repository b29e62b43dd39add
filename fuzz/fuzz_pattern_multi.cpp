// Fuzz target of the multi-bank ISIS reader and of the background-file reader: an odd first byte
// reads the rest as an ISIS file into seven records, an even one as a background file (modes POL
// and INT in turn) for a small loaded pattern.
#include <vector>

#include "fuzz_pattern_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace dp = KSX_Diffraction_Patterns;
  if (size < 1 || size > ksx_fuzz_patterns::Max_Input) return 0;
  static const std::string path = ksx_fuzz_patterns::scratch_name("pattern_multi", ".dat");
  ksx_fuzz_patterns::write_scratch(path, data + 1, size - 1);
  if (data[0] % 2) {
    std::vector<dp::Diffraction_Pattern> ps(7);
    int npat = 7;
    dp::Read_Pattern_Multi(path, ps, npat, "ISIS");
    if (!dp::Pattern_Error) {
      if (npat < 0 || npat > 7) std::abort();
      for (int k = 0; k < npat; ++k) ksx_fuzz_patterns::check(ps[static_cast<std::size_t>(k)]);
    }
  } else {
    dp::Diffraction_Pattern p;
    dp::Allocate_Diffraction_Pattern(p, 50);
    p.xmin = 10.0;
    p.step = 0.5;
    p.xmax = 34.5;
    p.constant_step = (data[0] / 2) % 2 == 0;
    for (int i = 0; i < 50; ++i) p.x[static_cast<std::size_t>(i)] = 10.0 + 0.5 * i;
    dp::Read_Background_File(path, data[0] % 4 == 0 ? "POL" : "INT", p);
    if (p.bgr.size() < 50) std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
