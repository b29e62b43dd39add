// Fuzz target of the DQL parser: the input is the file, read whole and with a cut line buffer. A
// bad file must end in a failure with its line inside the file (or just past its end), and every
// point kept must be a pair of finite numbers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_dql.h"
#include "fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size > (1u << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  lines += ksx_fuzz::line_ends(text);
  for (const std::size_t width : {std::string::npos, std::size_t{256}}) {
    pl::Buffer_Source source(text, "fuzz.dql");
    pl::Layout_Result r;
    const bool ok = pl::read_dql(source, r, pl::Dql_Options{width});
    if (ok != r.ok() || r.x.size() != r.y.size()) std::abort();
    if (!ok && (r.failure.line < 1 || r.failure.line > lines + 1)) std::abort();
    for (std::size_t i = 0; i < r.x.size(); ++i)
      if (!std::isfinite(r.x[i]) || !std::isfinite(r.y[i])) std::abort();
    if (r.wavelength1 && !std::isfinite(*r.wavelength1)) std::abort();
  }
  return 0;
}
