// Fuzz target of the windowed Fourier program's MAP grid reader: the input is the MAP file,
// converted into a binary map beside it. A bad file must end in a refused conversion with its
// message, never in a crash; a converted one must hold the grid it announced.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_state.h"
#include "text/file_units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrel;
  if (size > 8192) return 0;
  const std::string base = "/tmp/fuzz_ombrel_map_" + std::to_string(::getpid());
  {
    std::ofstream out(base + ".map", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Ombrel_Job O;
  Init_Ombrel_State(O);
  O.Job.asc_file = base + ".map";
  O.Job.bin_file = base + ".bin";
  O.Shell.error_flag = false;
  Convert_Map_Ascii(O);
  if (!O.Shell.error_flag && (O.Job.Nx < 1 || O.Job.Ny < 1 || O.Job.Nz < 1)) __builtin_trap();
  file_units::close_all();
  std::remove((base + ".map").c_str());
  std::remove((base + ".bin").c_str());
  return 0;
}
