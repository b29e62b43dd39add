// Reader of the settings file graviel.set (settings_reader.h).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/shell/settings_reader.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/resolution.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/settings/settings_suite.h"
#include "graviel/shell/startup.h"
#include "platform/core/drawing.h"
#include "platform/core/environment.h"
#include "platform/push_kit/push_kit.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

constexpr int Colour_Table[10][3] = {{0, 0, 255},   {255, 0, 0},   {0, 128, 0},     {255, 0, 255},
                                     {128, 0, 0},   {0, 255, 0},   {0, 0, 0},       {128, 128, 128},
                                     {255, 0, 0},   {0, 255, 255}};

int table_colour(int slot) {
  const int* c = Colour_Table[(slot - 1) % 10];
  return c[0] + 256 * c[1] + 65536 * c[2];
}

// The file's text as records of at most 132 characters, each line cut there (also for the
// title search, which otherwise would find a title past the 132nd character).
std::string records_of(const std::string& text) {
  std::istringstream in(text);
  std::string records, line;
  while (file_units::get_line(in, line)) {
    if (line.size() > 132) line.resize(132);
    records += line + "\n";
  }
  return records;
}

struct Settings_File {
  std::string text;
  bool found = false;
  // A stream at the start of the file.
  std::istringstream rewind() const { return std::istringstream(text); }
};

// Finds a section title; the stream then stands after the title line. A key line (one holding
// "=") is no title: the writer puts "write_Y_negative_graduations=" above [GRADUATIONS], and
// taken for that title it would make the line after it the graduations line, so that a file the
// program saved gives back the default graduations instead of those saved, without a word.
bool section(const Settings_File& f, std::istringstream& in, const std::string& title) {
  if (!f.found) return false;
  in = f.rewind();
  std::string key = title, line;
  int found = 0;
  do recherche(in, key, found, line);
  while (found == 1 && line.find('=') != std::string::npos);
  return found == 1;
}

bool next(std::istringstream& in, std::string& line) {
  if (!file_units::get_line(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 132) line.resize(132);
  return true;
}

// The free-format items of the text after a title: a free-format read runs over line ends, so
// lines are taken until n items stand or the file ends.
std::vector<std::string> items_after(std::istringstream& in, std::size_t n) {
  std::string text, line;
  std::vector<std::string> items;
  while (items.size() < n && next(in, line)) {
    text += " " + line;
    items = free_items(text);
  }
  return items;
}

int count_values(graviel::Graviel_Job& G, const std::string& line) {
  int n = 0;
  nombre_de_colonnes(G, line, n);
  return G.Plot_State.Lecture_ok ? n : -1;
}

// The values a line holds, counted as its blank-separated columns ("2,52" is one); an empty or
// unusable line holds none.
int column_count(graviel::Graviel_Job& G, const std::string& line) { return std::max(count_values(G, line), 0); }

bool read_integers(const std::string& text, int n, std::vector<double>& out) {
  return read_values(text, std::string(static_cast<std::size_t>(std::max(n, 0)), 'i'), out);
}

bool flag_line(std::istringstream& in) {
  std::string l;
  if (!next(in, l)) return false;
  l = adjustl(l);
  return !l.empty() && (l[0] == 'y' || l[0] == 'Y' || l[0] == '1');
}

// How a curve-style entry line read: whole, or its four numbers after a colour text that does
// not decode (the colour then stays as it was), or not at all.
enum class Entry { Read, Numbers_Only, None };

// A curve-style entry: n, colour (integer or RGB text), marker, size, style, pen width.
Entry style_entry(const std::string& line, Curve_Features& f) {
  std::vector<double> v;
  if (read_values(line, "iiirii", v)) {
    f = {static_cast<int>(v[1]), static_cast<int>(v[2]), v[3], static_cast<int>(v[4]), static_cast<int>(v[5])};
    return Entry::Read;
  }
  // n, read from the start of the line, then the colour text from "RGB(" (from the first
  // character without one) to the first ")".
  const std::vector<std::string> items = free_items(line);
  if (items.empty() || !read_int(items[0])) return Entry::None;
  const std::size_t found_rgb = line.find("RGB(");
  const std::size_t rgb = found_rgb == std::string::npos ? 0 : found_rgb;
  // Without a ")" the colour text ends at the first character, and the numbers follow it.
  const std::size_t found_close = line.find(')');
  const std::size_t close = found_close == std::string::npos ? 0 : found_close;
  int colour = 0, ok = 0;
  decode_rgb_color(close >= rgb ? line.substr(rgb, close - rgb + 1) : std::string(), colour, ok);
  if (!read_values(line.substr(close + 1), "irii", v)) return Entry::None;
  f.type = static_cast<int>(v[0]);
  f.size = v[1];
  f.style = static_cast<int>(v[2]);
  f.pen_width = static_cast<int>(v[3]);
  if (!ok) return Entry::Numbers_Only;
  f.color = colour;
  return Entry::Read;
}

// A section of curve styles under its older or its present title: the line after the title
// skipped, then one entry line per record; a failure anywhere gives every record its default.
// True when a title was found.
bool read_styles(const Settings_File& f, std::istringstream& in, const std::string& old_title,
                 const std::string& title, ksx::Array<Curve_Features, 1>& styles,
                 const std::vector<Curve_Features>& defaults) {
  std::vector<Curve_Features> c(defaults.size());
  std::string line;
  const bool found = section(f, in, old_title) || section(f, in, title);
  bool ok = found && next(in, line);
  for (std::size_t k = 0; k < c.size() && ok; ++k) ok = next(in, line) && style_entry(line, c[k]) == Entry::Read;
  const std::vector<Curve_Features>& taken = ok ? c : defaults;
  for (int k = 1; k <= static_cast<int>(taken.size()) && k <= styles.extent(1); ++k) styles(k) = taken[k - 1];
  return found;
}

// The main window's place and size (fractions of the screen), brought back onto the screen.
void read_main_window_place(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  std::string line;
  bool ok = false;
  std::vector<double> v;
  if (section(f, in, "MAIN WINDOW POSITION AND SIZE") && next(in, line) && count_values(G, line) == 4 &&
      read_numbers(line, 4, v)) {
    ok = true;
    G.Startup.window_left = v[0];
    G.Startup.window_top = v[1];
    G.Startup.window_width = v[2];
    G.Startup.window_height = v[3];
  }
  if (!ok) {
    G.Startup.window_left = G.Startup.window_top = 0.1;
    G.Startup.window_width = G.Startup.window_height = 0.8;
  }
  if (G.Startup.window_left < 0.0 || G.Startup.window_left > 0.8) G.Startup.window_left = 0.1;
  if (G.Startup.window_top < 0.0 || G.Startup.window_top > 0.8) G.Startup.window_top = 0.1;
  if (G.Startup.window_width < 0.0 || G.Startup.window_width > 1.0 - G.Startup.window_left) G.Startup.window_width = 1.0 - G.Startup.window_left;
  if (G.Startup.window_height < 0.0 || G.Startup.window_height > 1.0 - G.Startup.window_top) G.Startup.window_height = 1.0 - G.Startup.window_top;
}

// The log switch (LOG FILE) and the log file's name, an old log deleted; kept when there is no file.
void read_log_file(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  const std::string sep(1, path_separator());
  G.Plot_State.log_file = false;
  if (f.found) {
    if (section(f, in, "LOG FILE")) G.Plot_State.log_file = flag_line(in);
    // The program's folder is GRAVIEL's, else TAVREL's. Without either the log is the current
    // folder's, as the start values name it: a blank folder before the separator would name a
    // log at the root of the drive, deleted here though it is no file of this run (damage).
    std::string folder = trim(G.Plot_State.graviel_path_name);
    if (folder.empty()) folder = trim(G.Plot_State.tavrel_path_name);
    G.Plot_State.log_file_name = folder.empty() ? std::string("graviel.log") : folder + sep + "graviel.log";
    if (platform::file_exists(G.Plot_State.log_file_name)) platform::delete_file(G.Plot_State.log_file_name);
  }
}

// Help files: the flag and, as a second item, the help viewer.
void read_help_files(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  Settings_Block& S = G.Settings;
  std::string line;
  S.help_file = false;
  G.Graviel_Params.help_viewer = "winhlp32";
  if (section(f, in, "HELP FILES") && next(in, line)) {
    // The items are counted as blank-separated columns: "Y,viewer" is one.
    const int n = count_values(G, line);
    const std::vector<std::string> items = free_items(line);
    if (n >= 1 && !items.empty()) {
      const char c = items[0].empty() ? ' ' : items[0][0];
      if (c == 'Y' || c == 'y' || c == '1') S.help_file = true;
      if (n >= 2 && items.size() >= 2) G.Graviel_Params.help_viewer = items[1];
    }
  }
}

// The sigma arrays' flag and the [OPTIONS] switches.
void read_options(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  Settings_Block& S = G.Settings;
  std::string line;
  G.Data_Import.keep_sigmas = false;
  if (section(f, in, "SIGMA ARRAYS")) G.Data_Import.keep_sigmas = flag_line(in);
  G.Plot_State.skip_exit_message = S.pcr_history = S.locked_cursor = G.Plot_State.follow_quorbar_folder = S.peak_search_write_d = false;
  if (section(f, in, "[OPTIONS]")) {
    while (next(in, line)) {
      std::string l = adjustl(line);
      if (trim(l).empty()) break;
      lower_case(l);
      without_car(l, ' ');
      auto on = [&](const std::string& key) {
        return l.rfind(key + "=y", 0) == 0 || l.rfind(key + "=1", 0) == 0;
      };
      if (on("write_log_file")) G.Plot_State.log_file = true;
      if (on("help_file")) S.help_file = true;
      if (on("sigma_arrays")) G.Data_Import.keep_sigmas = true;
      if (on("skip_exit_message")) G.Plot_State.skip_exit_message = true;
      if (on("pcr_history")) S.pcr_history = true;
      if (on("locked_cursor")) S.locked_cursor = true;
      if (on("follow_quorbar_folder")) G.Plot_State.follow_quorbar_folder = true;
      if (on("peak_search_write_d")) S.peak_search_write_d = true;
      if (on("peak_search_write_2t")) S.peak_search_write_2t = true;
    }
  }
}

// Shifts, offsets and the tick rows of profile plots.
void read_shifts_and_offsets(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  Settings_Block& S = G.Settings;
  std::string line;
  S.shift_x = S.shift_y = S.offset_x = S.offset_y = 0.0;
  G.Plot_State.tics_shift = 20.0;
  G.Plot_State.tics_interval = 1.0;
  G.Plot_State.prf_diff_shift = 0.1875;
  if (section(f, in, "SHIFT AND OFFSET")) {
    for (int k = 0; k < 6 && next(in, line); ++k) {
      std::string l = adjustl(line);
      lower_case(l);
      const std::size_t eq = l.find('=');
      if (eq == std::string::npos) continue;
      std::vector<double> v;
      const std::string rest = l.substr(eq + 1);
      auto starts = [&](const char* a, const char* b) { return l.rfind(a, 0) == 0 || l.rfind(b, 0) == 0; };
      if (starts("shift_x", "x_shift") && read_numbers(rest, 1, v)) S.shift_x = v[0];
      else if (starts("shift_y", "y_shift") && read_numbers(rest, 1, v)) S.shift_y = v[0];
      else if (starts("offset_x", "x_offset") && read_numbers(rest, 1, v)) S.offset_x = v[0];
      else if (starts("offset_y", "y_offset") && read_numbers(rest, 1, v)) S.offset_y = v[0];
      else if (starts("prf_tics", "tics_prf") && read_numbers(rest, 2, v)) {
        G.Plot_State.tics_shift = v[0];
        G.Plot_State.tics_interval = v[1];
      } else if (starts("shift_prf_diff", "prf_diff_shift") && read_numbers(rest, 1, v)) {
        G.Plot_State.prf_diff_shift = v[0];
      }
    }
  }
}

// Peak-search and background thresholds: reals after the title, on one line or continued on
// the lines that follow.
void read_thresholds(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  auto reals = [&](const std::string& title, int n, std::vector<double>& v) {
    if (!section(f, in, title)) return false;
    const std::vector<std::string> items = items_after(in, static_cast<std::size_t>(n));
    if (static_cast<int>(items.size()) < n) return false;
    v.clear();
    for (int k = 0; k < n; ++k) {
      const std::optional<double> r = read_real(items[static_cast<std::size_t>(k)]);
      if (!r) return false;
      v.push_back(*r);
    }
    return true;
  };
  std::vector<double> v;
  G.Calc_State.peak_critere = 0.02;
  G.Calc_State.shoulder_critere = 2.0;
  if (reals("PEAK SEARCH DETECTION THRESHOLDS", 2, v)) G.Calc_State.peak_critere = v[0], G.Calc_State.shoulder_critere = v[1];
  G.Calc_State.background_critere = 0.05;
  if (reals("BACKGROUND THRESHOLD", 1, v)) G.Calc_State.background_critere = v[0];
}

// Pattern curve styles.
void read_pattern_styles(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  std::string line;
  int read = 0;
  bool found = section(f, in, "PLOT OPTIONS SETTINGS") || section(f, in, "PATTERNS PLOT OPTIONS");
  if (found && next(in, line)) {
    while (read < G.Graviel_Params.set_pattern.extent(1) && next(in, line)) {
      // A colour text that does not decode still gives the slot its four numbers, with the
      // colour it had, and ends the list.
      Curve_Features c = G.Graviel_Params.set_pattern(read + 1);
      const Entry e = style_entry(line, c);
      if (e == Entry::None) break;
      G.Graviel_Params.set_pattern(++read) = c;
      if (e == Entry::Numbers_Only) break;
    }
  }
  for (int k = read + 1; k <= G.Graviel_Params.set_pattern.extent(1); ++k) G.Graviel_Params.set_pattern(k) = {table_colour(k), 4, 1.5, 1, 1};
}

// Profile-plot and peak-fitting-plot styles.
void read_profile_styles(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  std::string line;
  const bool found = read_styles(f, in, "PRF FILE OPTIONS", "PRF PLOT OPTIONS", G.Graviel_Params.set_PRF_pattern,
              {{platform::rgb(255, 0, 0), 4, 1.5, 0, 1},
               {platform::rgb(0, 0, 0), 1, 0.0, 1, 1},
               {platform::rgb(0, 0, 255), 1, 0.0, 1, 1},
               {platform::rgb(0, 128, 0), 8, 2.5, 0, 1}});
  // The profile-plot display options: up to four lines from where the styles ended, from the end
  // of the file when the section is absent (also when its title is commented out). The file
  // names of a profile plot and the labels of negative Y graduations are switched where the
  // drawing reads them.
  if (!found) in = std::istringstream();
  if (f.found) {
    G.Text_Fonts.legend_PRF_filename.write = G.Plot_Driver.write_neg_grad = true;
    G.Data_Import.exclude_cell_from_title = G.Plot_Driver.colored_tics = false;
    for (int k = 0; k < 4 && next(in, line); ++k) {
      std::string l = trim(adjustl(line));
      lower_case(l);
      if (l.empty()) break;
      const char value = l.back();
      if (l.find("write_y_negative_graduations=") != std::string::npos) {
        if (value == '0') G.Plot_Driver.write_neg_grad = false;
      } else if (l.find("write_prf_filename=") != std::string::npos) {
        if (value == '0') G.Text_Fonts.legend_PRF_filename.write = false;
      } else if (l.find("exclude_cell_from_title") != std::string::npos) {
        if (value == '1' || value == 'y') G.Data_Import.exclude_cell_from_title = true;
      } else if (l.find("colored_tics") != std::string::npos) {
        if (value == '1' || value == 'y') G.Plot_Driver.colored_tics = true;
      }
    }
  }
}

// The per-pattern display flags start again from nothing; the peak-fitting and the
// microstructure curve styles.
void read_other_styles(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  for (int k = 1; k <= G.Graviel_Params.write_position_reflexion.extent(1); ++k) G.Graviel_Params.write_position_reflexion(k) = false;
  for (int k = 1; k <= G.Graviel_Params.write_d_reflexion.extent(1); ++k) G.Graviel_Params.write_d_reflexion(k) = false;
  read_styles(f, in, "CVX FILE OPTIONS", "CVX PLOT OPTIONS", G.Graviel_Params.set_CVX_pattern,
              {{platform::rgb(255, 0, 0), 4, 1.5, 0, 1},
               {platform::rgb(0, 0, 0), 1, 0.0, 1, 1},
               {platform::rgb(0, 0, 255), 1, 0.0, 1, 1},
               {platform::rgb(0, 0, 0), 1, 0.0, 1, 1},
               {platform::rgb(0, 128, 0), 8, 2.5, 0, 1}});
  for (int k = 1; k <= G.Graviel_Params.set_MIC_pattern.extent(1); ++k) G.Graviel_Params.set_MIC_pattern(k) = {table_colour(k), 5, 2.5, 0, 1};
}

// User file types: "extension ! type" lines, four entries.
void read_user_file_types(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  std::string line;
  Graviel_Params_Block& P = G.Graviel_Params;
  const int entries = std::min(P.user_file_extension.extent(1), P.user_file_name.extent(1));
  for (int k = 1; k <= entries; ++k) P.user_file_extension(k) = P.user_file_name(k) = "";
  if (section(f, in, "EDIT FILES") && next(in, line)) {
    P.n_user_files = 0;
    while (P.n_user_files < 4 && next(in, line)) {
      ++P.n_user_files;
      const std::size_t mark = line.find('!');
      if (mark == std::string::npos || P.n_user_files > entries) continue;
      P.user_file_extension(P.n_user_files) = trim(adjustl(line.substr(0, mark)));
      P.user_file_name(P.n_user_files) = trim(adjustl(line.substr(mark + 1)));
    }
    P.n_user_files = 4;
  }
}

// File types of the pattern formats (the filters of the open dialogs).
void set_file_types(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  std::string line;
  static const char* const filters[16] = {"*.XY;*.DAT;*.BGR;*.EPF;*.XYN", "*.DAT;*.SUB;*.SIM;*.BAC", "*.DAT",
                                    "*.DAT;*.QB3", "*.DAT", "*.DAT", "*.DAT", "*.DAT", "*.UXD;*.DQL", "*.DAT",
                                    "*.DAT;*.GSS;*.GSA", "*.CPI", "*.UDF;*.XRDML;*.JCP;*.CSV", "*.DAT",
                                    "*.TXT", "*.SPC"};
  static const char* const types[16] = {" 1. X,Y data + INSTRM=10", " 2. INSTRM=0: Free F.(Ti,step,Tf)",
                                  " 3. INSTRM=1: Old QA7 ", " 4. INSTRM=3: QB3 (Ostrel)",
                                  " 5. INSTRM=4: Brookhaven(Synchr.)", " 6. INSTRM=5: K5.3",
                                  " 7. INSTRM=6: QC5/7W4/K5.7", " 8. INSTRM=8: HRPT/DMC (PSI)",
                                  " 9. INSTRM=9: RX (BAXS/Socabim)", "10. INSTRM=11: Variable Time step",
                                  "11. GSAS data", "12. CPI (Xrays)", "13. PANalytical / Philips formats",
                                  "14. INSTRM=14: ISIS norm. data", "15. Rigaku RINT", "16. DIFFAX (.spc)"};
  Graviel_Params_Block& P = G.Graviel_Params;
  for (int k = 1; k <= P.graviel_data_file.extent(1); ++k) P.graviel_data_file(k) = {};
  for (int k = 1; k <= P.prof_fit_file.extent(1); ++k) P.prof_fit_file(k) = {};
  for (int k = 1; k <= P.MIC_file.extent(1); ++k) P.MIC_file(k) = {};
  // "n filter ! description" lines; the list ends at the first line that is not one.
  if (section(f, in, "DATA FILES EXTENSIONS") && next(in, line)) {
    while (next(in, line)) {
      const std::size_t mark = line.find('!');
      if (mark == std::string::npos) break;
      const std::vector<std::string> items = free_items(line.substr(0, mark));
      const std::optional<int> n = items.size() >= 2 ? read_int(items[0]) : std::nullopt;
      if (!n || *n < 1 || *n > 16 || *n > P.graviel_data_file.extent(1)) break;
      P.graviel_data_file(*n) = {adjustl(items[1].substr(0, 37)), trim(adjustl(line.substr(mark + 1, 37)))};
    }
  }
  for (int k = 1; k <= 16 && k <= P.graviel_data_file.extent(1); ++k) {
    if (trim(P.graviel_data_file(k).extension).empty()) P.graviel_data_file(k).extension = filters[k - 1];
    if (trim(P.graviel_data_file(k).type).empty()) P.graviel_data_file(k).type = types[k - 1];
  }
  static const char* const prf_f[7][2] = {{"*.CVX", "100: Graviel/Corvek CVX file"}, {"*.PRF", "101: Tavrel PRF file"},
                                    {"*.PRF", "102: Jana2000/Jana2006 PRF file"}, {"*.PAT", "103: Rietan2000 PAT file"},
                                    {"*.GRA", "104: Vavude GRA file"}, {"*.CIF", "105: powder CIF file"},
                                    {"*.PLG", "106: XND profile file"}};
  for (int k = 1; k <= 7 && k <= G.Graviel_Params.prof_fit_file.extent(1); ++k) G.Graviel_Params.prof_fit_file(k) = {prf_f[k - 1][0], prf_f[k - 1][1]};
  static const char* const raw_f[8][2] = {{"*.DAT", "51. ESRF multi analysers"}, {"*.7W4", "52. 7W4 multi counters (Pendrix)"},
                                    {"*.MPD", "53. HRMPD K57(Pendrix)"},    {"*.00", "54. K53/K86 (Pendrix)"},
                                    {"*.*", "55. 9W2 (Pendrix)"},           {"*.UXD", "56. UXD multiscans (Socabim)"},
                                    {"*.*", "57. 9W6 single/multiple scans "},
                                    {"*.XRDML", "58. XRDML multiscans (Panalytical)"}};
  for (int k = 1; k <= 8 && k <= G.Graviel_Params.graviel_raw_data_file.extent(1); ++k)
    G.Graviel_Params.graviel_raw_data_file(k) = {raw_f[k - 1][0], raw_f[k - 1][1]};
  static const char* const mic_f[4][2] = {{"*.MIC", "201: .MIC Tavrel"}, {"*.WHP", "202: Williamson Hall plot file"},
                                          {"*.ASS", "203: Average Size-Strain plot file"}, {"*.IPC", "204: .IPC Graviel"}};
  for (int k = 1; k <= 4 && k <= P.MIC_file.extent(1); ++k) P.MIC_file(k) = {mic_f[k - 1][0], mic_f[k - 1][1]};
}

// Default formats (pattern, raw, profile file): one to three values, each in its range.
void read_default_formats(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  Settings_Block& S = G.Settings;
  std::string line;
  std::vector<double> v;
  const bool found = section(f, in, "DEFAULT FORMAT") && next(in, line);
  const int n = found ? column_count(G, line) : 0;
  if (!found || (n >= 1 && n <= 3)) {
    bool ok = found && read_integers(line, n, v) && v[0] >= 1 && v[0] <= 16 && (n < 2 || (v[1] >= 51 && v[1] <= 58)) &&
              (n < 3 || (v[2] >= 100 && v[2] <= 106));
    S.my_PAT_default_format = ok ? static_cast<int>(v[0]) : 1;
    if (!ok || n >= 2) S.my_RAW_data_default_format = ok ? static_cast<int>(v[1]) : 56;
    if (!ok || n >= 3) S.my_PROF_default_format = ok ? static_cast<int>(v[2]) : 101;
  }
}

// Default formats of the command line (.dat, .uxd, .prf); a line with no item keeps them.
void read_command_line_formats(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  std::string line;
  const bool found = section(f, in, "COMMAND LINE DEFAULT FORMATS") && next(in, line);
  std::vector<double> v;
  const int n = found ? column_count(G, line) : 0;
  bool ok = found;
  if (n == 1 && read_integers(line, 1, v)) {
    ok = v[0] >= 1 && v[0] <= 16;
    if (ok) G.Plot_State.my_cmd_line_default_format_dat = static_cast<int>(v[0]);
  } else if (n == 2 && read_integers(line, 2, v)) {
    ok = v[0] >= 1 && v[0] <= 16 && v[1] >= 51;
    if (ok) {
      G.Plot_State.my_cmd_line_default_format_dat = static_cast<int>(v[0]);
      if (v[1] > 100 && v[1] < 106) {
        G.Plot_State.my_cmd_line_default_format_prf = static_cast<int>(v[1]);
        G.Plot_State.my_cmd_line_default_format_uxd = 56;
      } else {
        G.Plot_State.my_cmd_line_default_format_uxd = static_cast<int>(v[1]);
      }
    }
  } else if (n >= 3 && read_integers(line, 3, v)) {
    ok = v[0] >= 1 && v[0] <= 16 && v[1] >= 51 && v[1] <= 58 && v[2] >= 100 && v[2] <= 106;
    if (ok) {
      G.Plot_State.my_cmd_line_default_format_dat = static_cast<int>(v[0]);
      G.Plot_State.my_cmd_line_default_format_uxd = static_cast<int>(v[1]);
      G.Plot_State.my_cmd_line_default_format_prf = static_cast<int>(v[2]);
    }
  } else if (n > 0) {
    ok = false;
  }
  if (!ok) {
    G.Plot_State.my_cmd_line_default_format_dat = 1;
    G.Plot_State.my_cmd_line_default_format_uxd = 56;
    G.Plot_State.my_cmd_line_default_format_prf = 101;
  }
}

// The plot type of a single-crystal result file (v, negative: sorted by X) and of a .MIC file
// (w) given on the command line.
void read_command_line_plot_types(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  std::string line;
  const bool found = section(f, in, "DEFAULT COMMAND LINE VALUES FOR") && next(in, line);
  const int n = found ? column_count(G, line) : 0;
  if (!found || n > 0) {
    std::vector<double> v;
    int kind = 1, mic = 1;
    const bool ok = found && read_integers(line, std::min(n, 2), v) && std::abs(v[0]) >= 1 && std::abs(v[0]) <= 3 &&
                    (n < 2 || (v[1] >= 1 && v[1] <= 2));
    if (ok) {
      kind = static_cast<int>(v[0]);
      if (n >= 2) mic = static_cast<int>(v[1]);
    }
    G.Data_Import.plot_f2calc_f2obs = std::abs(kind) == 1;
    G.Data_Import.plot_intensity_stl = std::abs(kind) == 2;
    G.Data_Import.plot_flipping_ratio = std::abs(kind) == 3;
    G.Pattern_Readers.sort_by_x = kind < 0;
    if (!ok || n >= 2) G.Graviel_Params.mic_command_line_plot = mic;
  }
}

// Screen colours and the colour of excluded regions.
void read_screen_colours(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  Settings_Block& S = G.Settings;
  std::string line;
  G.Plot_State.back_screen_color = platform::rgb(166, 202, 240);
  G.Plot_State.back_text_color = platform::rgb(0, 0, 255);
  G.Plot_State.back_plot_color = platform::rgb(255, 255, 255);
  G.Plot_State.frame_color = platform::rgb(0, 0, 0);
  if (section(f, in, "BACKGROUND SCREEN")) {
    int* targets[4] = {&G.Plot_State.back_screen_color, &G.Plot_State.back_text_color, &G.Plot_State.back_plot_color, &G.Plot_State.frame_color};
    for (int k = 0; k < 4 && next(in, line); ++k) {
      const std::size_t colon = line.find(':');
      const std::string v = trim(adjustl(colon == std::string::npos ? line : line.substr(colon + 1)));
      if (v.empty()) continue;
      // One integer in free format (a value of separators alone holds none).
      const std::vector<std::string> items = free_items(v);
      if (const std::optional<int> n = items.empty() ? std::nullopt : read_int(items.front())) {
        *targets[k] = *n;
      } else {
        int c = 0, ok = 0;
        decode_rgb_color(v, c, ok);
        if (ok) *targets[k] = c;
      }
    }
  }
  // The colour of excluded regions, as RGB(r,g,b) text only; kept when there is no file.
  if (f.found) {
    S.excluded_region_color = platform::rgb(192, 192, 192);
    if (section(f, in, "EXCLUDED REGION COLOR") && next(in, line)) {
      int c = 0, ok = 0;
      decode_rgb_color(trim(line), c, ok);
      if (ok) S.excluded_region_color = c;
    }
  }
}

// Frame width, frame features, graduations and grid.
void read_frame(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  std::string line;
  // The placement of the plot frame in the window: top, bottom, width and height.
  G.Plot_Driver.frame_top = 0.15;
  G.Plot_Driver.frame_bottom = 0.85;
  G.Plot_Driver.frame_width = 0.7;
  G.Plot_Driver.frame_height = 0.7;
  G.Plot_Driver.frame_width_set = 0.7;
  std::vector<double> v;
  // The writer's title has round brackets, older files square ones: searched for the square
  // form only, the width the program saved would be dropped at every read without a word.
  if (section(f, in, "FRAME WIDTH [0.2-0.8]") || section(f, in, "FRAME WIDTH (0.2-0.8)")) {
    const std::vector<std::string> items = items_after(in, 1);
    const std::optional<double> w = items.empty() ? std::nullopt : read_real(items[0]);
    if (w && *w >= 0.2 && *w <= 0.8) G.Plot_Driver.frame_width_set = *w;
  }
  int fe[9] = {3, 3, 3, 1, 1, 4, 4, 3, 3};
  if (section(f, in, "FRAME FEATURES") && next(in, line)) {
    // The count alone decides: a blank line holds neither 5 nor 9 values.
    int n = 0;
    nombre_de_colonnes(G, line, n);
    int got[9];
    bool ok = false;
    if (n == 5 && read_integers(line, 5, v)) {
      const int a[9] = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[1]),
                        static_cast<int>(v[2]), static_cast<int>(v[2]), static_cast<int>(v[3]),
                        static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[4])};
      std::copy(a, a + 9, got);
      ok = true;
    } else if (n == 9 && read_integers(line, 9, v)) {
      for (int k = 0; k < 9; ++k) got[k] = static_cast<int>(v[static_cast<std::size_t>(k)]);
      ok = true;
    } else if (n != 5 && n != 9) {
      // Another count reads nothing: the values in force are checked and kept when in range.
      const int now[9] = {G.Plot_Driver.frame_line_thickness, G.Plot_Driver.x_tick_width, G.Plot_Driver.y_tick_width,
                          G.Plot_Driver.x_minor_width,        G.Plot_Driver.y_minor_width, G.Plot_Driver.x_tick_length,
                          G.Plot_Driver.y_tick_length,        G.Plot_Driver.x_minor_length, G.Plot_Driver.y_minor_length};
      std::copy(now, now + 9, got);
      ok = true;
    }
    for (int k = 0; ok && k < 9; ++k) ok = got[k] >= 0 && got[k] <= 9;
    if (ok) std::copy(got, got + 9, fe);
  }
  G.Plot_Driver.frame_line_thickness = fe[0];
  G.Plot_Driver.x_tick_width = fe[1];
  G.Plot_Driver.y_tick_width = fe[2];
  G.Plot_Driver.x_minor_width = fe[3];
  G.Plot_Driver.y_minor_width = fe[4];
  G.Plot_Driver.x_tick_length = fe[5];
  G.Plot_Driver.y_tick_length = fe[6];
  G.Plot_Driver.x_minor_length = fe[7];
  G.Plot_Driver.y_minor_length = fe[8];
  G.Plot_Driver.x_nb_grad = G.Plot_Driver.y_nb_grad = 0;
  G.Plot_Driver.x_minor_intervals = G.Plot_Driver.Y_tics_number = 5;
  if (section(f, in, "GRADUATIONS") && next(in, line)) {
    const int n = count_values(G, line);
    if ((n == 2 || n == 4) && read_integers(line, n, v)) {
      G.Plot_Driver.x_nb_grad = static_cast<int>(v[0]);
      G.Plot_Driver.y_nb_grad = static_cast<int>(v[1]);
      if (n == 4) {
        G.Plot_Driver.x_minor_intervals = static_cast<int>(v[2]);
        G.Plot_Driver.Y_tics_number = static_cast<int>(v[3]);
      }
    }
  }
  G.Plot_State.grad_auto_X = G.Plot_Driver.x_nb_grad == 0;
  G.Plot_State.grad_auto_Y = G.Plot_Driver.y_nb_grad == 0;
  G.Plot_Driver.grille_X = G.Plot_Driver.grille_Y = false;
  if (section(f, in, "GRID") && next(in, line) && read_integers(line, 2, v)) {
    G.Plot_Driver.grille_X = static_cast<int>(v[0]) == 1;
    G.Plot_Driver.grille_Y = static_cast<int>(v[1]) == 1;
  }
}

// Default wavelengths.
void read_wavelengths(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  Settings_Block& S = G.Settings;
  std::string line;
  bool found = section(f, in, "MY X-Rays WAVELENGTHS (A)") || section(f, in, "MY WAVELENGTHS (A)");
  std::vector<double> v;
  if (found && next(in, line)) {
    const int n = column_count(G, line);
    // An unusable line (empty, or an item that is no number) keeps all four.
    if (n == 0 || !read_numbers(line, n, v)) return;
    if (n <= 4) {
      S.alpha1 = v[0];
      S.alpha2 = n >= 2 ? v[1] : v[0];
      if (n == 2 && std::abs(v[1] - v[0]) < G.Plot_State.eps) S.alpha2 = v[0];
      S.ratio_I = n >= 3 ? v[2] : (n == 2 && std::abs(v[1] - v[0]) >= G.Plot_State.eps ? 0.5 : 1.0);
      S.wavelength_4 = n == 4 ? v[3] : 0.0;
      return;
    }
  }
  S.alpha1 = 1.540598;
  S.alpha2 = 1.54439;
  S.ratio_I = 0.5;
  S.wavelength_4 = 0.0;
}

// The user's resolution parameters: three or four values give IRESO -2 (with Z as the fourth),
// five or more IRESO 1.
void read_resolution_parameters(Graviel_Job& G, const Settings_File& f, std::istringstream& in) {
  Resolution_Block& R = G.Resolution;
  std::string line;
  R.my_U = R.my_V = R.my_W = R.my_X = R.my_Y = R.my_Z = 0.0;
  R.resolution_given = false;
  bool got = false;
  if (section(f, in, "MY RESOLUTION PARAMETERS"))
    while (!got && next(in, line)) got = line.empty() || line[0] != '!';
  if (!got) return;
  const int n = column_count(G, line);
  std::vector<double> v;
  if (n >= 3) R.IRESO = n <= 4 ? -2 : 1;
  if (n >= 3 && read_numbers(line, std::min(n, 6), v)) {
    R.my_U = v[0], R.my_V = v[1], R.my_W = v[2];
    if (n == 4) R.my_Z = v[3];
    if (n >= 5) R.my_X = v[3], R.my_Y = v[4];
    if (n >= 6) R.my_Z = v[5];
    R.resolution_given = true;
  }
}

// The resolution file: IRESO and the file name; a file that does not exist is reported (when
// report is set) and dropped.
void read_resolution_file(Graviel_Job& G, const Settings_File& f, std::istringstream& in, bool report) {
  Resolution_File_Block& RF = G.Resolution_File;
  RF.irf_file_name.clear();
  if (!section(f, in, "MY IRF FILE")) return;
  const std::vector<std::string> items = items_after(in, 2);
  const std::optional<int> kind = items.size() >= 2 ? read_int(items[0]) : std::nullopt;
  if (!kind) return;
  RF.irf_file_name = trim(adjustl(items[1]));
  if (!RF.irf_file_name.empty() && !platform::file_exists(RF.irf_file_name) && report) {
    push_kit::Message_Box(RF.irf_file_name + " Erroneous IRF file defined in Graviel.set !", "Graviel message:",
                          platform::Buttons_OK, platform::Icon_Exclamation);
    RF.irf_file_name.clear();
  }
  G.Resolution.IRESO = *kind;
}

}  // namespace

void read_graviel_set(Graviel_Job& G, bool report) {
  Settings_File f;
  const std::string name = trim(G.Plot_State.graviel_file_setup);
  f.found = !name.empty() && platform::file_exists(name);
  if (f.found) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream s;
    s << file.rdbuf();
    f.text = records_of(s.str());
  }
  std::istringstream in;
  read_main_window_place(G, f, in);
  read_log_file(G, f, in);
  read_help_files(G, f, in);
  read_options(G, f, in);
  // Sigma arrays: one column per pattern only when asked for.
  allocate_sigma_arrays(G, G.Data_Import.keep_sigmas ? G.Graviel_Params.MaxCourbes : 1);
  read_shifts_and_offsets(G, f, in);
  read_thresholds(G, f, in);
  read_pattern_styles(G, f, in);
  read_profile_styles(G, f, in);
  read_other_styles(G, f, in);
  read_user_file_types(G, f, in);
  set_file_types(G, f, in);
  read_default_formats(G, f, in);
  read_command_line_formats(G, f, in);
  read_command_line_plot_types(G, f, in);
  read_screen_colours(G, f, in);
  read_resolution_parameters(G, f, in);
  G.Graviel_Params.intrinsic_profile = false;
  if (section(f, in, "DETERMINATION OF INTRINSIC PROFI")) G.Graviel_Params.intrinsic_profile = flag_line(in);
  read_wavelengths(G, f, in);
  read_resolution_file(G, f, in, report);
  read_frame(G, f, in);
  read_graviel_set_suite(G, f.found);
}

}  // namespace graviel
