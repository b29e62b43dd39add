// Fuzz target of the data-reduction reflection readers: the first byte chooses the format
// number (0 to 9), the rest is the reflection file, read with a cell and a wavelength given.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "tools/sorvik/sorvik.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / "sorvik_fuzz_reflections";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  file_units::open(61, "screen.txt", file_units::Mode::Write);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  {
    std::ofstream out("job.hkl", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  sorvik::Run_Data run;
  run.screen_unit = 61;
  run.opt.hkl_type = data[0] % 10;
  run.opt.input_file = "job.hkl";
  run.opt.cell_given = run.opt.wave_given = true;
  run.opt.wavelength = 1.2;
  KSX_Crystal_Metrics::set_crystal_cell({5, 6, 7}, {90, 100, 90}, run.opt.cell);
  run.opt.kvec_given = (data[0] & 0x10) != 0;
  KSX_Math_General::set_epsg(0.01);
  if (file_units::open(sorvik::Input_Unit, "job.hkl", file_units::Mode::Read) != file_units::IO_OK) return 0;
  try {
    sorvik::Read_Reflections(run);
  } catch (const sorvik::Stop&) {
  }
  file_units::close(sorvik::Input_Unit);
  file_units::rewind(61);
  return 0;
}
