// Fuzz target of the UXD parser: the input is the file; every scan is read in turn. A bad file
// must end in a failure with its line inside the file, never in a crash or a scan of no points.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_uxd.h"
#include "fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size > (1u << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  pl::Buffer_Source source(text, "fuzz.uxd");
  pl::Uxd_Scans scans(source);
  pl::Uxd_Scan scan;
  int lines = 1;
  lines += ksx_fuzz::line_ends(text);
  while (scans.next(scan))
    if (scan.pattern.points() == 0 || !scan.pattern.ok()) std::abort();
  if (!scan.pattern.ok() && (scan.pattern.failure.line < 0 || scan.pattern.failure.line > lines)) std::abort();
  return 0;
}
