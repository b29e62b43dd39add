// Fuzz target of the plotting program's instrument-numbered, GSAS, CPI and Rigaku readers: the
// first byte picks the format (and the Rigaku extension), the rest is the file. A bad file must
// end in a refused load with the patterns loaded before kept, never in a crash.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_graviel_support.h"
#include "graviel/import/pattern_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  graviel::Graviel_Job& G = fuzz_graviel::job();
  if (size < 1 || size > 8192) return 0;
  static bool ready = (fuzz_graviel::set_up(G), true);
  (void)ready;
  static const int formats[] = {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 15};
  const int pick = data[0] % 13;
  const char* ext = pick == 11 ? ".txt" : pick == 12 ? ".asc" : ".dat";
  const std::string path = fuzz_graviel::write_input("fuzz_graviel_patterns", ext, data + 1, size - 1);
  init_param(G);
  G.Plot_State.run_graviel_by_command_file = true;  // no dialogs
  G.Plot_State.current_file_name = path;
  G.Plot_State.Num_file_format = formats[pick];
  lecture_fichier(G);
  fuzz_graviel::check_pattern_counts(G);
  std::remove(path.c_str());
  return 0;
}
