// Fuzz target of the free-format and x, y, sigma parsers: the first byte picks the layout, the
// rest is the file. Any input ends in a result or a failure with a line, never in a crash, and a
// result holds as many x as y (and sigmas when the file gives them).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_free.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size < 1 || size > (1u << 16)) return 0;
  pl::Buffer_Source in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz.dat");
  if (data[0] % 2 == 0) {
    const pl::Layout_Result r = pl::read_free_format(in);
    if (r.ok() && (r.x.size() != r.y.size() || r.y.empty())) std::abort();
  } else {
    const pl::XY_Sigma_Result r = pl::read_xy_sigma(in);
    if (r.data.ok() && (r.data.x.size() != r.data.y.size() || r.data.esd.size() != r.data.y.size())) std::abort();
  }
  if (in.line_number() < 0) std::abort();
  return 0;
}
