// Fuzz target of the old Philips scan parser. Every scan listed holds as many x as counts and no
// more counts than its steps allow; a fault names a line of the file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_old_philips.h"
#include "fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  pl::Buffer_Source in(text, "fuzz");
  const pl::Old_Philips_File f = pl::parse_old_philips(in);
  int lines = 0;
  lines += ksx_fuzz::line_ends(text);
  if (!text.empty() && !ksx_fuzz::last_line_ended(text)) ++lines;
  for (const pl::Old_Philips_Scan& s : f.scans) {
    const auto& r = s.points;
    if (r.x.size() != r.y.size()) std::abort();
    if (static_cast<double>(r.y.size()) > (s.steps >= 0 ? std::floor(s.steps) + 1.0 : 0.0)) std::abort();
    if (s.header_line < 5 || s.header_line > lines) std::abort();
  }
  if (!f.ok() && (f.failure.line < 1 || f.failure.line > lines)) std::abort();
  return 0;
}
