// Shared pieces of the plotting program's fuzz targets: the program's stores set up once, the
// input written to a scratch file of this process, and the counts a load may leave checked.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "graviel/import/data_import.h"
#include "graviel/testing/all_units.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"

namespace fuzz_graviel {

// The program's job of the fuzzing process, kept from one input to the next as the program keeps
// its state from one file to the next.
inline graviel::Graviel_Job& job() {
  static const std::unique_ptr<graviel::Graviel_Job> j = std::make_unique<graviel::Graviel_Job>();
  return *j;
}

// Sizes the stores for six patterns of max_points points and max_refl reflections (with the
// sigma store where asked), and reads the settings and colours as the program starts.
inline void set_up(graviel::Graviel_Job& G, int max_points = 2000, int max_refl = 500, bool sigma = false) {
  using namespace graviel;
  G.Graviel_Params.MaxCourbes = 6;
  G.Graviel_Params.MaxPoints = max_points;
  G.Graviel_Params.MaxRefl = max_refl;
  allocate_arrays(G);
  allocate_tmp_arrays(G);
  if (sigma) allocate_sigma_arrays(G, 1);
  init_param(G);
  G.Plot_State.graviel_file_setup.clear();
  read_graviel_set(G, false);
  definition_couleurs(G);
}

// The scratch file /tmp/<name>_<pid><extension> holding head, then the size bytes at data.
inline std::string write_input(const std::string& name, const char* extension, const std::uint8_t* data,
                               std::size_t size, const std::string& head = "") {
  const std::string path = "/tmp/" + name + "_" + std::to_string(::getpid()) + extension;
  std::ofstream out(path, std::ios::binary);
  out << head;
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

// Traps unless the patterns loaded and their points stay within the stores.
inline void check_pattern_counts(graviel::Graviel_Job& G) {
  using namespace graviel;
  if (G.Plot_State.Npat < 0 || G.Plot_State.Npat > G.Graviel_Params.MaxCourbes) __builtin_trap();
  for (int k = 1; k <= G.Plot_State.Npat; ++k)
    if (G.Graviel_Params.nombre_de_points(k) < 0 || G.Graviel_Params.nombre_de_points(k) > G.Graviel_Params.MaxPoints) __builtin_trap();
}

}  // namespace fuzz_graviel
