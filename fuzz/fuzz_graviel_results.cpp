// Fuzz target of the plotting program's readers of outside result files: the first byte picks
// the format (profile fit 100, Jana 102, Rietan 103, Vavude 104, XND 106, and the refinement
// program's single-crystal profile file through 101), the rest is the file. A bad file must end
// in a refused load, never in a crash or in counts beyond the store.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_graviel_support.h"
#include "graviel/import/pattern_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  graviel::Graviel_Job& G = fuzz_graviel::job();
  if (size < 1 || size > 8192) return 0;
  static bool ready = (fuzz_graviel::set_up(G, 2000, 500, true), true);
  (void)ready;
  static const int formats[] = {100, 102, 103, 104, 106, 101};
  static const char* const ext[] = {".CVX", ".prf", ".pat", ".gra", ".PLG", ".prf"};
  const int pick = data[0] % 6;
  // The single-crystal case starts with its two header lines.
  const std::string path = fuzz_graviel::write_input("fuzz_graviel_results", ext[pick], data + 1, size - 1,
                                                     pick == 5 ? "title\n Sinthet/lamb\n" : "");
  init_param(G);
  G.Plot_State.Npat = 0;
  G.Plot_State.nb_pattern_to_plot = 0;
  G.Plot_State.run_Graviel_by_command_line = true;  // no dialogs, no folder listing
  G.Plot_State.current_file_name = path;
  G.Plot_State.Num_file_format = formats[pick];
  lecture_rietveld_file(G);
  fuzz_graviel::check_pattern_counts(G);
  if (G.Plot_State.Lecture_ok && G.Graviel_Params.nombre_de_points(4) > G.Graviel_Params.H_ref.extent(1) && G.Plot_State.Num_file_format != 104 && G.Plot_State.Num_file_format != 100)
    __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
