// Fuzz target of the PANalytical text parsers: the first byte picks UDF, CSV or JCP; the rest is
// the file. A result holds as many x as y and at least one point; a fault names a line of the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_panalytical.h"
#include "fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size < 1 || size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  pl::Buffer_Source in(text, "fuzz.dat");
  pl::Layout_Result r;
  switch (data[0] % 3) {
    case 0: r = pl::parse_udf(in); break;
    case 1: r = pl::parse_csv(in); break;
    default: r = pl::parse_jcp(in); break;
  }
  int lines = 0;
  lines += ksx_fuzz::line_ends(text);
  if (!text.empty() && !ksx_fuzz::last_line_ended(text)) ++lines;
  if (r.ok() && (r.x.size() != r.y.size() || r.y.empty())) std::abort();
  if (!r.ok() && (r.failure.line < 0 || r.failure.line > lines)) std::abort();
  return 0;
}
