// Fuzz target of the plotting program's readers of outside result files: the first byte picks
// the format (profile fit 100, Jana 102, Rietan 103, Vavude 104, XND 106, and the refinement
// program's single-crystal profile file through 101), the rest is the file. A bad file must end
// in a refused load, never in a crash or in counts beyond the store.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/settings.h"

namespace {

void set_up() {
  using namespace graviel;
  MaxCourbes = 6;
  MaxPoints = 2000;
  MaxRefl = 500;
  allocate_arrays();
  allocate_tmp_arrays();
  allocate_sigma_arrays(1);
  init_param();
  graviel_file_setup.clear();
  read_graviel_set(false);
  definition_couleurs();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  if (size < 1 || size > 8192) return 0;
  static bool ready = (set_up(), true);
  (void)ready;
  static const int formats[] = {100, 102, 103, 104, 106, 101};
  static const char* const ext[] = {".CVX", ".prf", ".pat", ".gra", ".PLG", ".prf"};
  const int pick = data[0] % 6;
  const std::string path = "/tmp/fuzz_graviel_results_" + std::to_string(::getpid()) + ext[pick];
  {
    std::ofstream out(path, std::ios::binary);
    // The single-crystal case starts with its two header lines.
    if (pick == 5) out << "title\n Sinthet/lamb\n";
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  init_param();
  Npat = 0;
  nb_pattern_to_plot = 0;
  run_Graviel_by_command_line = true;  // no dialogs, no folder listing
  current_file_name = path;
  Num_file_format = formats[pick];
  lecture_rietveld_file();
  if (Npat < 0 || Npat > MaxCourbes) __builtin_trap();
  for (int k = 1; k <= Npat; ++k)
    if (nombre_de_points(k) < 0 || nombre_de_points(k) > MaxPoints) __builtin_trap();
  if (Lecture_ok && nombre_de_points(4) > H_ref.extent(1) && Num_file_format != 104 && Num_file_format != 100)
    __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
