// Multicolumn .XYY files (raw_readers.h): the whole table is read and checked first, so that a
// bad file leaves the patterns loaded before as they were; the store is then re-dimensioned and
// filled.
#include <algorithm>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "patterns/ksx_layout_xyy.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

namespace pl = KSX_Pattern_Layouts;

constexpr int Xyy_Patterns = 1000, Xyy_Points = 1000;
constexpr int Error_Bars_Item = 213;

void refuse(graviel::Graviel_Job& G, const std::string& name, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: " + name, platform::Buttons_OK, platform::Icon_Exclamation);
  G.Plot_State.Lecture_ok = false;
}

std::string at(const std::string& text, int line) { return text + "\n(line " + std::to_string(line) + ")"; }

// The first line past the store's limits (a pattern beyond the 1000th, or a point beyond the
// 1000th of a pattern), with its message; 0 when the table fits.
int first_line_past_limits(const pl::Xyy_Table& table, std::string& message) {
  int line = 0;
  for (std::size_t k = 0; k < table.patterns.size(); ++k) {
    const pl::Xyy_Pattern& p = table.patterns[k];
    if (static_cast<int>(k) >= Xyy_Patterns) {
      const int l = p.lines.front();
      if (!line || l < line) line = l, message = "! More than 1000 patterns in the .XYY file !";
      break;
    }
    if (static_cast<int>(p.lines.size()) > Xyy_Points) {
      const int l = p.lines[static_cast<std::size_t>(Xyy_Points)];
      if (!line || l < line) line = l, message = "! More than 1000 points in a pattern of the .XYY file !";
    }
  }
  return line;
}

}  // namespace

void get_tab_nb(const std::string& line, int& count, int length) {
  count = 0;
  const std::size_t n = std::min(line.size(), static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < n; ++i) count += line[i] == '\t';
}

void lecture_fichier_xyy(Graviel_Job& G) {
  const std::string name = trim(adjustl(G.Plot_State.current_file_name));
  pl::Buffer_Source source;
  std::string reason;
  if (!pl::load_file(name, source, reason)) {
    refuse(G, "", " ERROR OPENING THE " + name + " FILE !");  // the text names the file
    return;
  }
  pl::Xyy_Table table;
  pl::read_xyy(source, table, pl::Xyy_Options{256});
  // The table is checked in the order of its lines: a line past the store's limits comes before
  // any fault after it.
  std::string limit;
  if (const int line = first_line_past_limits(table, limit)) {
    refuse(G, name, at(limit, line));
    return;
  }
  const pl::Layout_Failure& f = table.failure;
  if (f.key == "titles") return refuse(G, name, at("! No column titles in the .XYY file !", f.line));
  if (f.key == "intensity") return refuse(G, name, at("! Data line without intensity in the .XYY file !", f.line));
  if (f.key == "value") return refuse(G, name, at("! Value that is not a number in the .XYY file !", f.line));
  // A title line without data lines: the count of the last pattern would be written for a
  // pattern 0, out of the store's range.
  if (f) return refuse(G, name, name + " file contains no data !!");
  const std::vector<std::string>& titles = table.titles;
  const std::vector<pl::Xyy_Pattern>& patterns = table.patterns;
  const bool any_sigma = table.any_sigma;

  if (any_sigma) G.Raw_Readers.error_bars = true;
  const bool bars = G.Raw_Readers.error_bars;
  if (bars && !silent_mode(G)) push_kit::Check_Menu_Item(Error_Bars_Item, true);

  // The store, 1000 patterns of 1000 points, with the settings read again; the file, its format,
  // the unattended run, the folder, the error bars and the File command's flag are kept, the
  // file's bare name is not.
  const std::string folder = G.Data_Import.current_folder;
  const bool xyy_loaded = G.Plot_State.file_type.XYY;
  redimension_store(G, Xyy_Patterns, Xyy_Points);
  G.Plot_State.current_file_name = name;
  G.Data_Import.current_folder = folder;
  G.Raw_Readers.error_bars = bars;
  G.Plot_State.file_type.XYY = xyy_loaded;
  G.Links.fichier_reduit.clear();
  const int format = G.Plot_State.Num_file_format;
  G.Data_Import.keep_sigmas = true;
  allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
  G.Graviel_Params.sigma.fill(0);
  G.Graviel_Params.raw_sigma.fill(0);
  G.Graviel_Params.sigY.fill(0.0);

  const int n = static_cast<int>(patterns.size());
  for (int k = 1; k <= n; ++k) {
    const pl::Xyy_Pattern& p = patterns[static_cast<std::size_t>(k - 1)];
    const int np = static_cast<int>(p.x.size());
    G.Graviel_Params.nombre_de_points(k) = np;
    for (int i = 1; i <= np; ++i) {
      G.Graviel_Params.X(i, k) = p.x[static_cast<std::size_t>(i - 1)];
      G.Graviel_Params.Y(i, k) = p.y[static_cast<std::size_t>(i - 1)];
      if (p.has_sigma) G.Graviel_Params.sigY(i, k) = p.esd[static_cast<std::size_t>(i - 1)];
    }
    if (p.has_sigma) G.Graviel_Params.sigma(k) = 1;
    G.Graviel_Params.data_file(k).format = format;
    G.Graviel_Params.data_file(k).name = name;
    G.Graviel_Params.data_file(k).title = p.label;
  }
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = n;
  G.Plot_State.num_file_on_screen = 1;
  G.Text_Fonts.legend_X.text = titles[0];
  G.Data_Import.user_legends = true;
  G.Plot_State.Lecture_ok = true;
}

}  // namespace graviel
