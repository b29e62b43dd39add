// Fuzz target of the XRDML pattern reader: the input bytes are the XML file of two patterns.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "fuzz_pattern_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz::Max_Input) return 0;
  ksx_fuzz::read_as_pattern_file("xrdml", data, size, 13, ".xrdml");
  return 0;
}
