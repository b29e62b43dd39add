// Fuzz target of the plain column parser: the first byte picks the options (columns, blank-line
// rule, end word, count line), the rest is the file. Any input ends in rows or a failure with a
// line, never in a crash, and the values always fill whole rows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_columns.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size < 1 || size > (1u << 16)) return 0;
  const unsigned pick = data[0];
  pl::Buffer_Source in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz.dat");
  pl::Column_Options options;
  options.columns = 1 + pick % 5;
  options.blank = static_cast<pl::Blank_Line>((pick >> 3) % 3);
  options.end_at_curve_problem = (pick & 128) != 0;
  if (pick & 32) options.end_word = "END";
  if (pick & 64) {
    int n = 0;
    pl::Layout_Failure f;
    if (!pl::read_count_line(in, n, f)) {
      if (f.line < 1) std::abort();
      return 0;
    }
    options.rows = static_cast<std::size_t>(n);
  }
  const pl::Column_Result r = pl::read_columns(in, options);
  if (r.values.size() % r.columns != 0) std::abort();
  if (options.rows != static_cast<std::size_t>(-1) && !r.failure && r.rows() != options.rows) std::abort();
  if (r.failure && r.failure.line < 1) std::abort();
  return 0;
}
