// Fuzz target of the plotting program's plot-file (.gvz) and plot-state file (.gvl) readers: the
// input is read as both, checked whole as the readers do before anything is applied. Any file
// must be accepted or refused with a line number within the file, never a crash.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_graviel_support.h"
#include "graviel/plotfiles/plot_files.h"
#include "fuzz_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  graviel::Graviel_Job& G = fuzz_graviel::job();
  if (size > 16384) return 0;
  static bool ready = (fuzz_graviel::set_up(G), true);
  (void)ready;
  const std::string path = fuzz_graviel::write_input("fuzz_graviel_gvz", ".gvz", data, size);
  std::size_t lines = 1;
  lines += static_cast<std::size_t>(ksx_fuzz::line_ends({reinterpret_cast<const char*>(data), size}));
  const bool ok = gvz_file_valid(G, path);
  if (!ok && (G.Plot_Files.gvz_error_line < 0 || static_cast<std::size_t>(G.Plot_Files.gvz_error_line) > lines + 1)) __builtin_trap();
  if (ok && G.Plot_Files.gvz_error_line != 0) __builtin_trap();
  G.Plot_Files.gvz_error_line = 0;
  G.Plot_State.current_file_name = path;
  lecture_fichier_gvl(G);
  if (!G.Plot_State.Lecture_ok && (G.Plot_Files.gvz_error_line < 0 || static_cast<std::size_t>(G.Plot_Files.gvz_error_line) > lines + 1)) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
