// Fuzz target of the data-reduction control-file reader (twin items included): the input is a
// control file. An orderly stop of the run is an end, not a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "text/file_units.h"
#include "tools/sorvik/sorvik.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / "sorvik_fuzz_control";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  file_units::open(61, "screen.txt", file_units::Mode::Write);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  {
    std::ofstream out("job.red", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  sorvik::Run_Data run;
  run.screen_unit = 61;
  try {
    sorvik::Read_Reduction_Control("job.red", run);
  } catch (const sorvik::Stop&) {
  }
  file_units::close(sorvik::Control_Unit);
  file_units::rewind(61);
  return 0;
}
