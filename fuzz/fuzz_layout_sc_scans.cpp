// Fuzz target of the 9W6 single-crystal scan parser. Any input must end in the scans or a failure
// with a line inside the file, never in a crash; a scan holds no more records than it announces.
#include <cstdint>
#include <string>
#include <vector>

#include "patterns/ksx_layout_sc_scans.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size > 8192) return 0;
  pl::Buffer_Source source(std::string(reinterpret_cast<const char*>(data), size), "fuzz.dat");
  pl::Sc_Scan_Census census;
  pl::Layout_Failure failure;
  pl::count_sc_scans(source, census, failure);
  if (failure.line < 0 || failure.line > source.line_number() + 1) __builtin_trap();
  source.rewind();
  std::vector<pl::Sc_Scan> scans;
  failure = {};
  pl::read_sc_scans(source, scans, failure);
  if (failure.line < 0 || failure.line > source.line_number() + 1) __builtin_trap();
  for (const pl::Sc_Scan& s : scans) {
    if (s.records.size() > static_cast<std::size_t>(s.count) || s.kind < 0 || s.kind > 2) __builtin_trap();
  }
  return 0;
}
