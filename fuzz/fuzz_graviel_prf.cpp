// Fuzz target of the plotting program's profile-file readers (the refinement program's .prf in
// its block and column layouts). A bad file must end in a refused load, never in a crash or an
// index outside the store.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_graviel_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  graviel::Graviel_Job& G = fuzz_graviel::job();
  if (size > 4096) return 0;
  static bool ready = (fuzz_graviel::set_up(G, 200, 100), true);
  (void)ready;
  const std::string path = fuzz_graviel::write_input("fuzz_graviel_prf", ".prf", data, size);
  init_param(G);
  G.Plot_State.run_Graviel_by_command_line = true;  // no folder listing
  G.Plot_State.current_file_name = path;
  G.Plot_State.Num_file_format = 101;
  lecture_rietveld_file(G);
  if (G.Plot_State.Lecture_ok && (G.Graviel_Params.nombre_de_points(1) > G.Graviel_Params.X.extent(1) || G.Graviel_Params.nombre_de_points(4) > G.Graviel_Params.X.extent(1) ||
                     G.Graviel_Params.nombre_de_points(4) > G.Graviel_Params.H_ref.extent(1)))
    __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
