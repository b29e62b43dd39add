// Fuzz target of the .XYY table parser: the input is the file, read whole and with a cut line
// buffer. A bad file must end in a failure with its line inside the file (or just past its end),
// and every point kept must be finite, with its line, in a column that has a title.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_xyy.h"
#include "fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size > (1u << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  lines += ksx_fuzz::line_ends(text);
  for (const std::size_t width : {std::string::npos, std::size_t{256}}) {
    pl::Buffer_Source source(text, "fuzz.xyy");
    pl::Xyy_Table t;
    const bool ok = pl::read_xyy(source, t, pl::Xyy_Options{width});
    if (ok == bool(t.failure)) std::abort();
    if (!ok && (t.failure.line < 0 || t.failure.line > lines + 1)) std::abort();
    for (const pl::Xyy_Pattern& p : t.patterns) {
      if (p.x.empty() || p.x.size() != p.y.size() || p.x.size() != p.esd.size() || p.x.size() != p.lines.size())
        std::abort();
      if (p.column < 2 || static_cast<std::size_t>(p.column) > t.titles.size()) std::abort();
      for (std::size_t i = 0; i < p.x.size(); ++i)
        if (!std::isfinite(p.x[i]) || !std::isfinite(p.y[i]) || !std::isfinite(p.esd[i]) || p.lines[i] < 2 ||
            p.lines[i] > lines)
          std::abort();
    }
  }
  return 0;
}
