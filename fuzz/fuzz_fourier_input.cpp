// Fuzz target of the Fourier program's readers: the input is a Fourier input file, optionally
// followed by a line "@@" and the reflection file it may name as "fuzz.fou". The input reader
// and the atom and reflection reader run as the program runs them; a file that passes them must
// leave finite reflections and a grid the transform takes, and small grids are synthesised.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "text/file_units.h"

namespace {

constexpr std::size_t Max_Input = 4096;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* t = std::getenv("TMPDIR");
  const auto dir = std::filesystem::path(t && *t ? t : "/tmp") / ("ksx_fuzz_fourier_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  // The program's console messages are not the fuzzer's concern.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > Max_Input) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find("\n@@\n");
  std::ofstream("fuzz.inp", std::ios::binary) << text.substr(0, cut);
  if (cut != std::string::npos)
    std::ofstream("fuzz.fou", std::ios::binary) << text.substr(cut + 4);
  else
    std::filesystem::remove("fuzz.fou");
  using namespace fourier;
  Fourier_Run_Type& R = Fourier_Run;
  Init_Fourier_Defaults();
  Get_Fourier_Command_Line({"fuzz"});
  if (R.Err == 0) Open_Fourier_Input();
  if (R.Err == 0) Read_Fourier_Input();
  if (R.Err == 0) Read_Fourier_Atoms_Reflections();
  if (R.Err == 0 && !R.mem_mode) {
    // A phase is reduced as (phase + 3600) modulo 360 with the sign of its dividend: within
    // [0, 360) from -3600 degrees on, within (-360, 0] below (the same cosine and sine).
    for (const Refl_Type& r : R.refl)
      if (!std::isfinite(r.fobs) || !std::isfinite(r.fcalc) || !std::isfinite(r.phase) || std::abs(r.phase) >= 360.0)
        std::abort();
    for (int n : R.grid)
      if (n < 8) std::abort();
    if (static_cast<double>(R.grid[0]) * R.grid[1] * R.grid[2] <= 32768.0) {
      Calc_Density_FFT();
      if (R.Err == 0 && R.scan_given) Write_Map_Peaks();
      // The coordination table of the distance listing grows with the cube of the distance
      // limit (gigabytes per atom at a few hundred angstroms, as allocated by design): the
      // listing is written for the limits of a structure's distances.
      if (R.Err == 0 && R.dist_max <= 10.0) Write_Fourier_Listing(R.listing_unit);
    }
  }
  Free_Fourier_Arrays();
  Close_Fourier_Files();
  file_units::close_all();
  return 0;
}
