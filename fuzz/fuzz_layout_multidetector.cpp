// Fuzz target of the multi-detector raw scan parsers. Any input must end in a scan or a failure,
// never in a crash; every pattern of a scan holds one count per angle.
#include <cstdint>
#include <string>

#include "patterns/ksx_layout_multidetector.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

void check(const pl::Layout_Result& r) {
  if (r.x.size() != r.y.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    pl::Buffer_Source source(text, "fuzz.dat");
    const pl::Analyser_Scan s = pl::read_analyser_scan(source);
    if (s.ok() && s.analysers.size() != static_cast<std::size_t>(s.columns - 6)) __builtin_trap();
    for (const pl::Layout_Result& r : s.analysers) check(r);
  }
  {
    pl::Buffer_Source source(text, "fuzz.mpd");
    const pl::Module_Scan s = pl::read_module_scan(source);
    if (s.counters.size() != static_cast<std::size_t>(pl::Module_Counters)) __builtin_trap();
    for (const pl::Layout_Result& r : s.counters) {
      check(r);
      if (r.points() != s.steps()) __builtin_trap();
    }
  }
  {
    pl::Buffer_Source source(text, "fuzz.00");
    const pl::Cell_Scan s = pl::read_cell_scan(source);
    if (s.ok()) {
      check(s.pattern);
      if (s.pattern.points() != 400 && s.pattern.points() != 800) __builtin_trap();
    }
  }
  {
    pl::Buffer_Source source(text, "fuzz.dat");
    check(pl::read_file_header_scan(source).pattern);
  }
  return 0;
}
