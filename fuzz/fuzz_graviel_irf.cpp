// Fuzz target of the plotting program's reader of instrumental resolution files: the first byte
// picks the kind of resolution function (IRESO 1, -1, 4, 8, or 5 with time-of-flight data of one
// or three banks), the rest is the file. A bad file must end in a refused read, never in a crash
// or in a table count beyond its arrays.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_graviel_support.h"
#include "graviel/calc/resolution.h"
#include "graviel/calc/resolution_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  graviel::Graviel_Job& G = fuzz_graviel::job();
  if (size < 1 || size > 8192) return 0;
  static bool ready = (fuzz_graviel::set_up(G), true);
  (void)ready;
  static const int kinds[] = {1, -1, 4, 8, 5, 5};
  const int pick = data[0] % 6;
  const std::string path = fuzz_graviel::write_input("fuzz_graviel_irf", ".irf", data + 1, size - 1);
  G.Resolution.IRESO = kinds[pick];
  G.Plot_State.data_tof = G.Resolution.IRESO == 5;
  G.Plot_State.data_2theta = !G.Plot_State.data_tof;
  G.Plot_State.Npat = pick == 5 ? 3 : 1;
  G.Plot_State.num_file_on_screen = pick == 5 ? 2 : 1;
  G.Resolution_File.irf_file_name = path;
  read_irf_file(G, "no");
  if (G.Resolution.npts_IRF < 0 || G.Resolution.npts_IRF > 100 || (G.Resolution.npts_IRF > 0 && G.Resolution.npts_IRF > G.Graviel_Params.X_IRESO_4.extent(1))) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
