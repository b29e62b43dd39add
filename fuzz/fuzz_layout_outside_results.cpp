// Fuzz target of the parsers of outside programs' result files: the first byte picks the layout
// (Rietan plot, Vavude plot, XND profile with and without its fourth column, XND reflections,
// Jana profile), the rest is the file. A bad file must end in a failure with its line inside the
// file (or just past its end); every list kept must be as long as the points, every value finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_outside_results.h"
#include "fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size < 1 || size > (1u << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  int lines = 1;
  lines += ksx_fuzz::line_ends(text);
  pl::Buffer_Source source(text, "fuzz.result");
  pl::Outside_Result r;
  bool ok = false;
  switch (data[0] % 6) {
    case 0: ok = pl::read_rietan_plot(source, r); break;
    case 1: ok = pl::read_vavude_plot(source, r); break;
    case 2: ok = pl::read_xnd_profile(source, true, r); break;
    case 3: ok = pl::read_xnd_profile(source, false, r); break;
    case 4: ok = pl::read_xnd_reflections(source, r); break;
    default: ok = pl::read_jana_profile(source, r); break;
  }
  if (ok != r.ok()) std::abort();
  if (!ok && (r.failure.line < 1 || r.failure.line > lines + 1)) std::abort();
  const std::size_t n = r.x.size();
  if (r.yobs.size() != n || r.ycalc.size() != n || r.point_lines.size() != n) std::abort();
  if (!r.fourth.empty() && r.fourth.size() != n) std::abort();
  if (!r.codes.empty() && (r.codes.size() != n || r.esd.size() != n)) std::abort();
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(r.x[i]) || !std::isfinite(r.yobs[i]) || !std::isfinite(r.ycalc[i])) std::abort();
  for (const pl::Result_Reflection& ref : r.reflections)
    if (!std::isfinite(ref.position) || ref.line < 1 || ref.line > lines) std::abort();
  for (const pl::Excluded_Region& e : r.excluded)
    if (!std::isfinite(e.low) || !std::isfinite(e.high) || (e.slot > 0 && e.low > e.high)) std::abort();
  return 0;
}
