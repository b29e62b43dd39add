// Fuzz target of the XRDML layout parser: the input bytes are the document, read first as a whole
// buffer and then every 2Theta scan of it. Each scan read must hold one angle per count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "patterns/ksx_layout_xrdml.h"

namespace pl = KSX_Pattern_Layouts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz::Max_Input) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  pl::Buffer_Source first(text, "fuzz.xrdml");
  const pl::Xrdml_Scan one = pl::read_xrdml(first);
  if (one.result.ok() && one.result.x.size() != one.result.y.size()) std::abort();
  pl::Buffer_Source all(text, "fuzz.xrdml");
  for (const pl::Xrdml_Scan& s : pl::read_xrdml_scans(all)) {
    if (!s.result.ok()) break;
    if (s.result.x.size() != s.result.y.size() || (!s.attenuation.empty() && s.attenuation.size() != s.result.y.size()))
      std::abort();
  }
  return 0;
}
