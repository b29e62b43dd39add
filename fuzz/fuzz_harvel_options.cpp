// Fuzz target of the retrieval program's option reader: the input is one command line.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "text/file_units.h"
#include "tools/harvel/harvel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / "harvel_fuzz_options";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  file_units::open(61, "screen.txt", file_units::Mode::Write);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  // A state of its own for each input: nothing is kept from the command before.
  harvel::Harvel_State H;
  H.Screen_Unit = 61;
  harvel::Read_Harvel_Options(H, std::string(reinterpret_cast<const char*>(data), size));
  file_units::rewind(61);
  return 0;
}
