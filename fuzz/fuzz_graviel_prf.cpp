// Fuzz target of the plotting program's profile-file readers (the refinement program's .prf in
// its block and column layouts). A bad file must end in a refused load, never in a crash or an
// index outside the store.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "graviel/import/data_import.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  if (size > 4096) return 0;
  static bool ready = [] {
    MaxCourbes = 6;
    MaxPoints = 200;
    MaxRefl = 100;
    allocate_arrays();
    allocate_tmp_arrays();
    init_param();
    graviel_file_setup.clear();
    read_graviel_set(false);
    definition_couleurs();
    return true;
  }();
  (void)ready;
  const std::string path = "/tmp/fuzz_graviel_prf_" + std::to_string(::getpid()) + ".prf";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  init_param();
  run_Graviel_by_command_line = true;  // no folder listing
  current_file_name = path;
  Num_file_format = 101;
  lecture_rietveld_file();
  if (Lecture_ok && (nombre_de_points(1) > X.extent(1) || nombre_de_points(4) > X.extent(1) ||
                     nombre_de_points(4) > H_ref.extent(1)))
    __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
