// Profile files of Jana in its 2000 and 2006 layouts (pattern_readers.h), read through the shared
// layout parser: the reflections of all phases and the observed and calculated profile, with the
// excluded regions taken from the points flagged as not used.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "patterns/ksx_layout_outside_results.h"

namespace graviel {
namespace {

using readers::fail_at;
using readers::file_name;
namespace pl = KSX_Pattern_Layouts;

std::string jana_message(const pl::Layout_Failure& f) {
  static const std::pair<const char*, const char*> messages[] = {
      {"first line", "Error reading first line of Jana PRF file !"},
      {"phases", "Max. number of phases > 15 !"},
      {"probe", "Error reading Jana PRF file !"},
      {"dimension", "Dimension limited to 6 !"},
      {"layout", "Unknown Jana PRF file format !"},
      {"reflection", "Error reading \"number of reflection\" line !"},
      {"h k l", "Error reading h, k, l indices!"},
      {"profile", "Error reading \"Excluded region\" line !"},
      {"X Yobs Ycalc", "Error reading \"X Yobs Ycalc\" line !"},
  };
  std::string text = f.key;
  for (const auto& [key, message] : messages)
    if (f.key == key) text = message;
  return f.code == pl::Failure_Code::End_Of_File ? readers::with_reason(text, "the file ends here") : text;
}

}  // namespace

void lecture_fichier_jana2000_2006_prf(Graviel_Job& G) {
  // The four curves need four slots: fewer would be written past the store.
  if (G.Graviel_Params.MaxCourbes < 4) {
    fail_at(G, "!! Max_Patterns has to be greater than 4 in Graviel.set !!");
    return;
  }
  for (int i = 1; i <= G.Graviel_Params.code.extent(1); ++i) G.Graviel_Params.code(i) = 1;
  G.Plot_State.data_2theta = true;
  G.Plot_State.data_tof = false;
  G.Plot_State.data_energy = false;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  source.cut_lines(128);  // the reader's line buffer
  pl::Outside_Result r;
  pl::read_jana_profile(source, r);
  // In the order of the file: the box of each "Block" line, and the count of each counted line,
  // which warns of a "-NaN" field.
  for (const pl::Outside_Result::Noted_Line& noted : r.noted) {
    if (noted.block) {
      G.Plot_State.info_box = push_kit::Message_Box(" ! Only the first data block of the Jana PRF file will be displayed  !",
                                                    "Graviel message: " + file_name(G), platform::Buttons_OK,
                                                    platform::Icon_Information);
    } else {
      int count = 0;
      nombre_de_colonnes(G, noted.text, count);
    }
  }
  G.Plot_State.X_space = r.x_in_d ? 3 : 1;
  switch (r.x_code) {
    case 0: G.Plot_State.data_2theta = true, G.Plot_State.data_tof = false, G.Plot_State.data_energy = false; break;
    case 1:
    case 2: G.Plot_State.data_2theta = false, G.Plot_State.data_tof = true, G.Plot_State.data_energy = false; break;
    case 3: G.Plot_State.data_2theta = false, G.Plot_State.data_tof = false, G.Plot_State.data_energy = true; break;
    default: break;
  }

  // The first place where the read stops: the parser's fault, or a store of the plot overrun by
  // the reflections, the points or the excluded regions read before it.
  enum { None, Failure, Reflections, Points, Regions };
  int stop = r.ok() ? None : Failure;
  int stop_line = r.ok() ? std::numeric_limits<int>::max() : r.failure.line;
  auto at = [&](int line, int what) {
    if (line < stop_line) stop_line = line, stop = what;
  };
  enlarge_point_arrays(G, static_cast<long long>(r.x.size()));  // where it cannot, the points stop the read
  const std::size_t refl_limit = static_cast<std::size_t>(std::max(0, std::min(G.Graviel_Params.MaxRefl, G.Graviel_Params.MaxPoints)));
  if (r.reflections.size() > refl_limit) at(r.reflections[refl_limit].line, Reflections);
  const std::size_t points = static_cast<std::size_t>(std::max(0, G.Graviel_Params.MaxPoints));
  if (r.x.size() > points) at(r.point_lines[points], Points);
  const std::size_t regions = static_cast<std::size_t>(std::max(0, G.Graviel_Params.ALOW.extent(1)));
  if (r.excluded.size() > regions) at(r.excluded[regions].line, Regions);
  switch (stop) {
    case Failure: return fail_at(G, r.failure.line, jana_message(r.failure));
    case Reflections: return fail_at(G, stop_line, readers::with_reason("Error reading h, k, l indices!", "more reflections than Max_Refl"));
    case Points: return increase_maxpoints(G, static_cast<long long>(r.x.size()));
    case Regions:
      return fail_at(G, stop_line,
                     readers::with_reason("Error reading \"X Yobs Ycalc\" line !", "more excluded regions than the store holds"));
    default: break;
  }

  // Reflections.
  int j = 0, max_phase = 0;
  for (const pl::Result_Reflection& ref : r.reflections) {
    ++j;
    G.Graviel_Params.X(j, 4) = ref.position;
    G.Graviel_Params.H_ref(j).i_phase = ref.phase;
    G.Graviel_Params.H_ref(j).i_wave = ref.wave;
    G.Graviel_Params.H_ref(j).hkl = readers::hkl_label(ref.indices);
    max_phase = std::max(max_phase, ref.phase);
  }
  G.Graviel_Params.nombre_de_points(4) = j;
  G.Data_Import.n_phases = max_phase;

  // Profile and excluded regions.
  const int n = static_cast<int>(r.x.size());
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = G.Graviel_Params.X(i, 3) = r.x[k];
    G.Graviel_Params.Y(i, 1) = r.yobs[k];
    G.Graviel_Params.Y(i, 2) = r.ycalc[k];
    G.Graviel_Params.sigY(i, 1) = r.esd[k];
    G.Graviel_Params.code(i) = r.codes[k];
  }
  G.Graviel_Params.nombre_de_points(1) = G.Graviel_Params.nombre_de_points(2) = G.Graviel_Params.nombre_de_points(3) = n;
  G.Plot_Driver.nombre_de_regions_exclues = static_cast<int>(r.excluded.size());
  for (int k = 1; k <= G.Plot_Driver.nombre_de_regions_exclues; ++k) {
    G.Graviel_Params.ALOW(k) = r.excluded[static_cast<std::size_t>(k - 1)].low;
    G.Graviel_Params.AHIGH(k) = r.excluded[static_cast<std::size_t>(k - 1)].high;
  }
  // No point used at all: no region either.
  if (std::count(r.codes.begin(), r.codes.end(), 1) == 0)
    for (int k = 1; k <= G.Graviel_Params.ALOW.extent(1); ++k) G.Graviel_Params.ALOW(k) = G.Graviel_Params.AHIGH(k) = 0.0;
  // With no point there is no last x (X(0, 1) lies before the store, a read out of range): the
  // plot limits are then left as they were.
  if (n >= 1) {
    G.Data_Import.x_plot_min = G.Graviel_Params.X(1, 1);
    G.Data_Import.x_plot_max = G.Graviel_Params.X(n, 1);
  }
  place_difference_and_ticks(G);
  G.Plot_State.Lecture_ok = true;
}

}  // namespace graviel
