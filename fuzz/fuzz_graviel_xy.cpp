// Fuzz target of the plotting program's free-format XY reader: the first byte picks the format
// (1 or 16) and the file's extension, the rest is the file. A bad file must end in a refused
// load with the patterns loaded before kept, never in a crash.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_graviel_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  graviel::Graviel_Job& G = fuzz_graviel::job();
  if (size < 1 || size > 4096) return 0;
  static bool ready = (fuzz_graviel::set_up(G), true);
  (void)ready;
  static const char* const ext[] = {".xy", ".dat", ".int", ".chi"};
  const std::string path = fuzz_graviel::write_input("fuzz_graviel_xy", ext[data[0] % 4], data + 1, size - 1);
  init_param(G);
  G.Plot_State.current_file_name = path;
  G.Plot_State.Num_file_format = (data[0] & 0x10) ? 16 : 1;
  lecture_fichier(G);
  fuzz_graviel::check_pattern_counts(G);
  std::remove(path.c_str());
  return 0;
}
