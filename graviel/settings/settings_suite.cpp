// Reader of the second half of graviel.set and of graviel.dir (settings_suite.h).
#include "graviel/settings/settings_suite.h"

#include <algorithm>
#include <array>

#include <fstream>
#include <sstream>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/plot/text_fonts.h"
#include "platform/core/environment.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

constexpr double Store_Eps = 1.0e-6;

// A line of the settings file: at most 132 characters, without its carriage return.
bool next_line(std::istream& in, std::string& line) {
  if (!file_units::get_line(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 132) line.resize(132);
  return true;
}

// Positions in on the line after the section title; false when absent or commented. A key line
// (one holding "=") is no title, as in the first half of the reader: a program line whose help
// text names "web sites" or "after tavrel run" would otherwise be taken for that title, and the
// lines after it read as web links or after-run words, the saved ones lost without a word.
bool find_section(const std::string& text, std::istringstream& in, const std::string& title) {
  in = std::istringstream(text);
  std::string key = title, line;
  int found = 0;
  do recherche(in, key, found, line);
  while (found == 1 && line.find('=') != std::string::npos);
  return found == 1;
}

std::string cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }
std::string clean(const std::string& s, std::size_t n = 256) { return trim(adjustl(cut(adjustl(s), n))); }

std::string after_colon(const std::string& line) {
  const std::size_t c = line.find(':');
  return trim(c == std::string::npos ? line : line.substr(c + 1));
}

// Text between positions a and b (exclusive), empty when b does not stand after a.
std::string between(const std::string& s, std::size_t a, std::size_t b) {
  if (b == std::string::npos) b = s.size();
  return b > a + 1 ? s.substr(a + 1, b - a - 1) : std::string();
}

Text_Font font(const char* face, int size, bool italic, bool bold, double angle) {
  return {face, size, italic, false, false, bold, angle};
}

// Kind text and argument count of table entry i after its path is known.
void classify(graviel::Graviel_Job& G, int i, const std::string& path) {
  if (path.find(".lnk") != std::string::npos) {
    G.Graviel_Params.version(i).clear();
    return;
  }
  const std::string kind = adjustl(G.Graviel_Params.version(i));
  if (!kind.empty() && (kind[0] == 'w' || kind[0] == 'W')) G.Graviel_Params.version(i) = "Windows version";
  windows_or_dos_version(G, i);
}

// The ten standard programs in the order in which missing ones are appended: their path and
// number in the links' state, default path and kind.
enum Standard_Program_Id {
  Prog_Tavrel, Prog_Tv_Console, Prog_Editor, Prog_Dicvol, Prog_Nimrax, Prog_Treor, Prog_Ito,
  Prog_Scribon, Prog_Gvalsum, Prog_Ombrel, N_Standard_Programs
};
struct Standard_Program {
  std::string* path;
  int* position;  // index into version and nb_dos_arg
  const char* default_path;
  const char* default_kind;
};
// The table on the job's links.
std::array<Standard_Program, N_Standard_Programs> standard_programs(Graviel_Job& G) {
  return {{
    {&G.Links.Tavrel, &G.Links.num_tavrel, "tavrelw", "Windows version"},
    // The console build of the refinement program is the suite's tavrel.
    {&G.Links.tv_console, &G.Links.num_tv_console, "tavrel", "DOS version"},
    {&G.Links.my_editor, &G.Links.num_edit, nullptr, "Windows version"},  // the desktop's editor
    {&G.Links.dicvol, &G.Links.num_dicvol, "Wdicvol06", "Windows version"},
    {&G.Links.nimrax, &G.Links.num_nimrax, "nimrax", "Windows version"},
    {&G.Links.treor, &G.Links.num_treor, "wtreor90", "Windows version"},
    {&G.Links.ito, &G.Links.num_ito, "wito15", "Windows version"},
    {&G.Links.scribon, &G.Links.num_scribon, "scribon", "Windows version"},
    {&G.Links.gvalsum, &G.Links.num_gvalsum, "gvalsum", "Windows version"},
    {&G.Links.ombrel, &G.Links.num_ombrel, "ombrel", "Windows version"}}};
}

// The standard program a key names, in the order the keys are compared; -1 for none.
int standard_key(const std::string& key) {
  auto begins = [&](const char* k) { return key.rfind(k, 0) == 0; };
  if (key == "TAVREL") return Prog_Tavrel;
  if (key == "TV_CONSOLE") return Prog_Tv_Console;
  if (key == "EDIT" || key == "EDITOR") return Prog_Editor;
  if (begins("DICVOL")) return Prog_Dicvol;
  if (begins("TREOR")) return Prog_Treor;
  if (begins("ITO")) return Prog_Ito;
  if (begins("NIMRAX")) return Prog_Nimrax;
  if (begins("SCRIBON")) return Prog_Scribon;
  return -1;
}

void read_programs(Graviel_Job& G, const std::string& text, bool file_found) {
  int counter = 0;
  bool seen[N_Standard_Programs] = {};
  G.Settings_Suite.n_user_programs = 0;
  std::istringstream in;
  std::string line;
  if (file_found && find_section(text, in, "RUN PROGRAMS")) {
    while (next_line(in, line)) {
      std::string l = adjustl(line);
      if (trim(l).empty() || l[0] == '!') break;
      // The paths keep the case they are written in: the file system here tells cases apart, so
      // a path turned to lower case would name another file than the one written, or none, and
      // the program started would not be the one the settings name. Keys, help texts and kinds
      // are read in upper case.
      const std::string as_written = l;
      upper_case(l);
      const std::size_t p = l.find('=');
      if (p == std::string::npos) continue;
      const std::size_t q = l.find('!'), r = l.rfind('!');
      const bool two = q != std::string::npos && r != q;
      const std::string key = trim(l.substr(0, p));
      const std::string value = q != std::string::npos && q > p ? between(as_written, p, q) : std::string();
      const int id = standard_key(key);
      if (id >= 0) {
        // A program named again takes the next position, as long as the standard entries keep
        // one for each program not yet named; past that it keeps the position it has. Counted on
        // without end, a key repeated often enough would put the standard programs' kinds into
        // the user programs' entries and then past the end of the kind and argument lists (a
        // read and a write out of range).
        const Standard_Program s = standard_programs(G)[static_cast<std::size_t>(id)];
        std::string& path = *s.path;
        int unseen = 0;
        for (int other = 0; other < N_Standard_Programs; ++other)
          if (!seen[other] && other != id) ++unseen;
        if (!seen[id] || counter + 1 + unseen <= N_Standard_Entries) *s.position = ++counter;
        seen[id] = true;
        // Left-adjusted before the quotes go: blanks inside the quotes stay in the path.
        if (!trim(value).empty()) path = trim(cut(remove_car(adjustl(value), "\""), 256));
        if (two) G.Graviel_Params.version(*s.position) = clean(l.substr(r + 1));
        classify(G, *s.position, l_case(path));
        if (id == Prog_Editor) {
          const std::size_t exe = l_case(path).find(".exe");
          if (exe != std::string::npos) path.resize(exe + 4);
        }
        continue;
      }
      if (G.Settings_Suite.n_user_programs >= N_User_Programs) continue;
      const int k = ++G.Settings_Suite.n_user_programs;
      G.Graviel_Params.user_progr_name(k) = trim(cut(adjustl(l.substr(0, p)), 16));
      if (trim(value).empty()) continue;
      G.Graviel_Params.user_progr(k) = trim(cut(remove_car(adjustl(value), "\""), 256));
      if (!two) {
        G.Graviel_Params.user_progr_help(k) = clean(l.substr(q + 1));
      } else {
        G.Graviel_Params.user_progr_help(k) = clean(between(l, q, r));
        G.Graviel_Params.tavrel_progr(k) = l_case(G.Graviel_Params.user_progr_help(k)).rfind("tavrel", 0) == 0 ? 1 : 0;
        G.Graviel_Params.version(user_program_entry(k)) = clean(l.substr(r + 1));
      }
      classify(G, user_program_entry(k), l_case(G.Graviel_Params.user_progr(k)));
    }
  }
  for (int id = 0; id < N_Standard_Programs; ++id) {
    if (seen[id]) continue;
    const Standard_Program s = standard_programs(G)[static_cast<std::size_t>(id)];
    *s.position = ++counter;
    *s.path = s.default_path ? std::string(s.default_path) : default_text_editor();
    G.Graviel_Params.version(*s.position) = s.default_kind;
  }
  for (int k = G.Settings_Suite.n_user_programs + 1; k <= N_User_Programs; ++k) {
    G.Graviel_Params.user_progr_name(k).clear();
    G.Graviel_Params.user_progr(k).clear();
    G.Graviel_Params.user_progr_help(k).clear();
    G.Graviel_Params.version(user_program_entry(k)).clear();
  }
}

void read_applications(Graviel_Job& G, const std::string& text, bool file_found) {
  std::string* paths[6] = {&G.Links.system_browser,    &G.Links.system_PS_viewer,  &G.Links.system_PDF_reader,
                           &G.Links.system_BMP_viewer, &G.Links.system_HGL_viewer, &G.Links.system_CIF_viewer};
  static const char* const keys[6] = {"BROWSER", "POSTSCRIPTVIEWER", "PDFREADER", "BMPVIEWER", "HGLVIEWER", "CIFVIEWER"};
  for (std::string* p : paths) p->clear();
  std::istringstream in;
  std::string line;
  if (!file_found || !find_section(text, in, "SYSTEM APPLICATIONS")) return;
  while (next_line(in, line)) {
    std::string l = adjustl(line);
    if (!l.empty() && l[0] == '!') break;
    const std::size_t p = l.find('=');
    if (p == std::string::npos) break;
    // Keys are compared without case; the value keeps its case: paths are case-sensitive here,
    // and one in upper case would name another file than the one written, or none.
    std::string key = trim(l.substr(0, p));
    upper_case(key);
    int which = -1;
    for (int k = 0; k < 6; ++k)
      if (key == keys[k]) which = k;
    if (which < 0) break;
    *paths[which] = clean(l.substr(p + 1));
  }
}

void read_web_sites(Graviel_Job& G, const std::string& text, bool file_found) {
  G.Settings_Suite.n_web_sites = 0;
  std::istringstream in;
  std::string line;
  if (!file_found || !find_section(text, in, "WEB SITES")) return;
  while (next_line(in, line)) {
    const std::string l = adjustl(line);
    const std::size_t p = l.find('=');
    if (p == std::string::npos) break;
    if (G.Settings_Suite.n_web_sites >= N_Web_Sites) continue;
    const int k = ++G.Settings_Suite.n_web_sites;
    std::size_t q = l.find('!');
    if (q == std::string::npos) q = l.size();
    G.Graviel_Params.web_site_name(k) = trim(cut(adjustl(l.substr(0, p)), 32));
    G.Graviel_Params.web_site_address(k) = clean(between(l, p, q));
    G.Graviel_Params.web_site_comment(k) = q < l.size() ? clean(l.substr(q + 1)) : std::string();
  }
}

void read_after_run(Graviel_Job& G, const std::string& text, bool file_found) {
  G.Links.plot_prf = true;
  G.Links.edit_pcr = G.Links.edit_new = G.Links.edit_scribon = G.Links.draw_vzm = false;
  std::istringstream in;
  std::string line;
  if (!file_found || !find_section(text, in, "AFTER TAVREL RUN") || !next_line(in, line)) return;
  upper_case(line);
  // As many words as the line has blank-separated items, at most eight.
  int n = 0;
  nombre_de_colonnes(G, line, n);
  if (!G.Plot_State.Lecture_ok || n <= 0) return;
  std::vector<std::string> words = free_items(line);
  if (static_cast<int>(words.size()) > std::min(n, 8)) words.resize(static_cast<std::size_t>(std::min(n, 8)));
  for (const std::string& w : words) {
    if (w == "NO_PLOT_PRF") G.Links.plot_prf = false;
    else if (w == "EDIT_PCR") G.Links.edit_pcr = true;
    else if (w == "EDIT_NEW") G.Links.edit_new = true;
    else if (w == "DRAW_VZM") G.Links.draw_vzm = true;
    else if (w == "SCRIBON" || w == "EDIT_SCRIBON") {
      // The settings writer records this choice as EDIT_SCRIBON.
      G.Links.edit_scribon = true;
      G.Links.edit_pcr = G.Links.edit_new = false;
    }
  }
}

void read_dir_file(Graviel_Job& G) {
  if (trim(G.Plot_State.graviel_path_name).empty()) return;
  const std::string name = trim(G.Plot_State.graviel_path_name) + std::string(1, path_separator()) + "graviel.dir";
  std::ifstream in(name, std::ios::binary);
  if (!in) return;
  std::string line;
  if (!file_units::get_line(in, line)) return;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  G.Data_Import.current_folder = clean(line);
  if (!G.Data_Import.current_folder.empty() && G.Data_Import.current_folder.back() != path_separator()) G.Data_Import.current_folder += path_separator();
  if (!file_units::get_line(in, line)) return;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (trim(line).empty()) return;
  G.Settings_Suite.last_pattern_file = clean(line);
  if (file_units::get_line(in, line)) {
    const std::vector<std::string> items = free_items(line);
    if (!items.empty())
      if (const std::optional<int> n = read_int(items[0])) G.Settings_Suite.data_format = *n;
  }
  if (G.Settings_Suite.data_format >= 51 && G.Settings_Suite.data_format <= 58) {
    G.Settings.my_RAW_data_default_format = G.Settings_Suite.data_format;
    G.Settings_Suite.last_raw_file = G.Settings_Suite.last_pattern_file;
    G.Settings_Suite.last_pattern_file.clear();
  } else if (G.Settings_Suite.data_format >= 100 && G.Settings_Suite.data_format <= 106) {
    G.Settings.my_PROF_default_format = G.Settings_Suite.data_format;
    G.Settings_Suite.last_profile_file = G.Settings_Suite.last_pattern_file;
    G.Settings_Suite.last_pattern_file.clear();
  } else if (G.Settings_Suite.data_format == -1) {
    G.Settings_Suite.last_gvz_file = G.Settings_Suite.last_pattern_file;
    G.Settings_Suite.last_pattern_file.clear();
  } else {
    G.Settings.my_PAT_default_format = G.Settings_Suite.data_format;
  }
}

}  // namespace

void read_color(std::istream& in, int& colour, bool& ok) {
  std::string line;
  if (!next_line(in, line)) {
    ok = false;
    return;
  }
  const std::string v = after_colon(line);
  if (trim(v).empty()) return;
  // One integer read in free format: the first item counts, whatever follows it.
  const std::vector<std::string> items = free_items(v);
  if (!items.empty())
    if (const std::optional<int> n = read_int(items[0])) {
      colour = *n;
      return;
    }
  int c = colour, decoded = 0;
  decode_rgb_color(adjustl(v), c, decoded);
  ok = decoded != 0;
  if (ok) colour = c;
}

void read_graviel_set_suite(Graviel_Job& G, bool& file_found) {
  std::string text;
  if (file_found) {
    std::ifstream file(trim(G.Plot_State.graviel_file_setup), std::ios::binary);
    // The file as records of at most 132 characters, so that a title searched for is found
    // within a record only.
    std::string line;
    while (next_line(file, line)) text += line + "\n";
  }
  std::istringstream in;
  std::string line;
  // Text colours.
  int* colours[6] = {&G.Text_Fonts.legend_main.color, &G.Text_Fonts.legend_X.color, &G.Text_Fonts.legend_Y.color, &G.Plot_State.grad_X.color, &G.Plot_State.grad_Y.color,
                     &G.Plot_State.indices_hkl.color};
  for (int* c : colours) *c = 0;
  if (file_found && find_section(text, in, "TEXT COLORS"))
    for (int* c : colours) {
      bool ok = true;
      read_color(in, *c, ok);
      if (!ok) *c = 0;
    }
  // Positions and angles.
  const double defaults[4][3] = {{0.6, 0.92, 0.0}, {0.05, 0.5, 90.0}, {-1.0, 0.05, 0.0}, {0.7, 0.25, 0.0}};
  Legend_Record* positions[4] = {&G.Text_Fonts.legend_X, &G.Text_Fonts.legend_Y, &G.Text_Fonts.legend_main, &G.Text_Fonts.legend_filename};
  auto reset = [&](int k) {
    positions[k]->position_X = defaults[k][0];
    positions[k]->position_Y = defaults[k][1];
    positions[k]->rotation = defaults[k][2];
  };
  for (int k = 0; k < 4; ++k) reset(k);
  if (file_found && find_section(text, in, "LEGENDS POSITIONS AND ROTATION"))
    for (int k = 0; k < 4; ++k) {
      bool ok = next_line(in, line);
      if (ok) read_legende_position_line(line, positions[k]->position_X, positions[k]->position_Y,
                                         positions[k]->rotation, ok);
      if (!ok) reset(k);
      if (k == 2 && G.Text_Fonts.legend_main.position_X < 0.0 && G.Text_Fonts.legend_main.rotation > Store_Eps) reset(2);
    }
  // Default fonts.
  G.Plot_State.indices_hkl.rotation = 90.0;
  G.Text_Fonts.legend_main.font = font("Times New Roman", 16, false, true, G.Text_Fonts.legend_main.rotation);
  G.Text_Fonts.legend_X.font = font("Times New Roman", 14, true, true, G.Text_Fonts.legend_X.rotation);
  G.Text_Fonts.legend_Y.font = font("Times New Roman", 14, true, true, G.Text_Fonts.legend_Y.rotation);
  G.Plot_State.grad_X.font = font("Times New Roman", 12, false, false, 0.0);
  G.Plot_State.grad_Y.font = font("Times New Roman", 12, false, false, 0.0);
  G.Text_Fonts.legend_filename.font = font("Courier", 10, false, false, 0.0);
  G.Plot_State.indices_hkl.font = font("Times New Roman", 10, false, false, G.Plot_State.indices_hkl.rotation);
  G.Text_Fonts.symbol_font = font("Symbol", 14, true, true, 0.0);
  G.Text_Fonts.dialog_box_font = font("Times New Roman", 12, false, false, 0.0);
  G.Text_Fonts.bold_font = font("Times New Roman", 11, false, true, 0.0);
  if (file_found) {
    if (find_section(text, in, "TEXT FONTS")) {
      Text_Font* fonts[8] = {&G.Text_Fonts.legend_main.font, &G.Text_Fonts.legend_X.font,        &G.Text_Fonts.legend_Y.font,    &G.Plot_State.grad_X.font,
                             &G.Plot_State.grad_Y.font,      &G.Text_Fonts.legend_filename.font, &G.Plot_State.indices_hkl.font, &G.Text_Fonts.dialog_box_font};
      for (Text_Font* f : fonts) {
        if (!next_line(in, line)) break;
        read_font_params(line, *f);
      }
      G.Text_Fonts.dialog_box_font.angle = 0.0;
      G.Text_Fonts.bold_font = G.Text_Fonts.dialog_box_font;
      G.Text_Fonts.bold_font.bold = true;
    }
    G.Text_Fonts.symbol_font = G.Text_Fonts.legend_X.font;
    G.Text_Fonts.symbol_font.face = "Symbol";
    G.Text_Fonts.symbol_font.angle = 0.0;
  }
  read_programs(G, text, file_found);
  read_applications(G, text, file_found);
  read_web_sites(G, text, file_found);
  read_after_run(G, text, file_found);
  read_dir_file(G);
}

}  // namespace graviel
