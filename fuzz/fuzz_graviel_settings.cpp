// Fuzz target of the plotting program's settings reader: the input up to its first zero byte is
// graviel.set, the rest graviel.dir. Any file must give counts and table positions within their
// tables, never a crash.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_graviel_support.h"
#include "graviel/links/links_state.h"
#include "graviel/settings/settings_suite.h"
#include "graviel/testing/all_units.h"

// Splits each input into two files in a folder named by process id, has the settings reader load
// them into a job that outlives the input, then traps on any count or position out of range. The
// stores are sized once, on the first input within the size limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  graviel::Graviel_Job& G = fuzz_graviel::job();
  if (size > 8192) return 0;
  static bool ready = (fuzz_graviel::set_up(G), true);
  (void)ready;
  // For the five bytes a, b, 0, c, d the cut is 2: two bytes go to each file. Without a zero byte
  // the cut equals the size and the second file is created empty.
  std::size_t cut = 0;
  while (cut < size && data[cut] != 0) ++cut;
  const std::string folder = "/tmp/fuzz_graviel_settings_" + std::to_string(::getpid());
  ::mkdir(folder.c_str(), 0700);
  const std::string set = folder + "/graviel.set", dir = folder + "/graviel.dir";
  {
    // The block closes the stream, so the bytes are on file before the reader opens it.
    std::ofstream out(set, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(cut));
  }
  {
    std::ofstream out(dir, std::ios::binary);
    if (cut < size)
      out.write(reinterpret_cast<const char*>(data + cut + 1), static_cast<std::streamsize>(size - cut - 1));
  }
  G.Plot_State.graviel_path_name = folder;
  G.Plot_State.graviel_file_setup = set;
  read_graviel_set(G, false);
  if (G.Settings_Suite.n_user_programs < 0 || G.Settings_Suite.n_user_programs > N_User_Programs) __builtin_trap();
  if (G.Settings_Suite.n_web_sites < 0 || G.Settings_Suite.n_web_sites > N_Web_Sites) __builtin_trap();
  // Positions count from 1, so zero traps here, while a count of zero passes above.
  for (int n : {G.Links.num_tavrel, G.Links.num_tv_console, G.Links.num_edit, G.Links.num_dicvol, G.Links.num_nimrax, G.Links.num_treor, G.Links.num_ito, G.Links.num_scribon,
                G.Links.num_gvalsum, G.Links.num_ombrel})
    if (n < 1 || n > N_Programs) __builtin_trap();
  G.Plot_State.graviel_file_setup.clear();
  G.Plot_State.graviel_path_name.clear();
  std::remove(set.c_str());
  std::remove(dir.c_str());
  return 0;
}
