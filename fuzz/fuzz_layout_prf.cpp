// Fuzz target of the profile result parser (.prf in all its layouts). Any input must end in a
// result or a failure with a line inside the file, never in a crash; what is read must be whole.
#include <cstdint>
#include <string>

#include "patterns/ksx_layout_prf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size > 8192) return 0;
  pl::Buffer_Source source(std::string(reinterpret_cast<const char*>(data), size), "fuzz.prf");
  const pl::Profile_Result r = pl::read_profile_result(source);
  if (r.failure.line < 0 || r.failure.line > source.line_number()) __builtin_trap();
  if (r.ok() && (r.yobs.size() != r.x.size() || r.ycalc.size() != r.x.size())) __builtin_trap();
  return 0;
}
