// Fuzz target of the multi-counter raw scan parser (.7W4). Any input must end in a scan or a
// header failure, never in a crash; every counter holds one point per complete record.
#include <cstdint>
#include <string>

#include "patterns/ksx_layout_multicounter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size > 8192) return 0;
  pl::Buffer_Source source(std::string(reinterpret_cast<const char*>(data), size), "fuzz.7w4");
  const pl::Multicounter_Scan s = pl::read_multicounter_scan(source);
  if (s.ok()) {
    if (s.counters.size() != static_cast<std::size_t>(s.counter_count) || s.shifts.size() != s.counters.size())
      __builtin_trap();
    for (const pl::Layout_Result& c : s.counters)
      if (c.x.size() != s.angles.size() || c.y.size() != s.angles.size()) __builtin_trap();
  }
  return 0;
}
