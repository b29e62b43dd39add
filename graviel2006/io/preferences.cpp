#include "graviel2006/io/preferences.h"
#include "graviel2006/generic/text_helpers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <variant>
#include <vector>

#include "graviel2006/startup/program_state.h"
#include "platform/core/environment.h"
#include "text/fixed_format.h"

namespace graviel2006 {
namespace {

int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

using Ref = std::variant<int*, bool*, std::string*>;

// One line of the file: a section title (fixed text), a text value or a record of numbers.
struct Line {
  int number;
  std::string format;     // "" for a text line
  std::vector<Ref> refs;  // empty for a section title
  std::string title;
  std::string message;    // reported when this line fails ("" when not reported)
  std::size_t length = 0; // the text value's length
};

template <std::size_t N>
void add_all(std::vector<Ref>& out, std::array<int, N>& a) {
  for (int& v : a) out.emplace_back(&v);
}

std::vector<Line> layout() {
  Preferences& p = Prefs;
  std::vector<Line> l;
  static std::string header2;
  header2 = trim(Program_Title) + " " + trim(Version_Text) + " " + trim(Date_Text);
  l.push_back({1, "", {}, "<<<<< Preferences setting file (do not edit and modify) >>>>>", "Error reading line 1 of header"});
  l.push_back({2, "", {}, header2, "Error reading line 2 of header"});
  l.push_back({3, "", {}, "<-- Main window Preferences -->", "Error reading line 1 of main window preferences values"});
  l.push_back({4, "(2i5,2i10,l3)", {&Window_Width, &Window_Height, &Empty_Background_Colour, &Empty_Text_Colour, &Confirm_Exit}, "",
               "Error reading main window preferences values"});
  l.push_back({5, "", {}, "<-- Environment Preferences -->", "Error reading title section environment"});
  l.push_back({6, "(2l3)", {&p.always_save_context, &p.internal_editor}, "", ""});
  l.push_back({7, "", {&Suite_Directory}, "", "", 512});
  l.push_back({8, "", {&Text_Editor}, "", "", 200});
  l.push_back({9, "", {&p.web_navigator}, "", "", 200});
  l.push_back({10, "", {&p.pdf_reader}, "", "", 200});
  l.push_back({11, "", {&p.cif_viewer}, "", "", 200});
  l.push_back({12, "", {&p.ps_viewer}, "", "", 200});
  l.push_back({13, "", {&p.compression_tool}, "", "Error reading enviroment preferences values", 200});
  l.push_back({14, "", {&Refinement_Program_Name}, "", "Error reading enviroment preferences values", 30});
  l.push_back({15, "", {&Console_Prefix}, "", "Error reading enviroment preferences values", 30});
  l.push_back({16, "", {}, "<-- Profile Data Preferences -->", "Error reading title section profiles data"});
  for (int k = 0; k < 12; ++k) {
    std::vector<Ref> r;
    add_all(r, p.styles[static_cast<std::size_t>(k)]);
    r.emplace_back(&p.style_match[static_cast<std::size_t>(k)]);
    l.push_back({17 + k, "(6i10,l3)", r, "", "Error reading setting of profiles data"});
  }
  l.push_back({29, "", {}, "<-- Graph 2D Preferences -->", "Error reading title section graphic 2D"});
  l.push_back({30, "", {&p.single_title}, "", "", 50});
  l.push_back({31, "", {&p.multi_title}, "", "", 50});
  l.push_back({32, "(3i10,l3)", {&Graph_Prefs.background_colour, &p.graph_foreground, &p.exclude_colour, &p.show_excluded}, "", ""});
  for (int k = 0; k < 3; ++k) {
    std::vector<Ref> r;
    add_all(r, p.title_labels[static_cast<std::size_t>(k)]);
    l.push_back({33 + k, "(5i10)", r, "", ""});
  }
  {
    std::vector<Ref> r;
    add_all(r, p.legend);
    l.push_back({36, "(4i10)", r, "", ""});
  }
  for (int k = 0; k < 2; ++k) {
    std::vector<Ref> r;
    add_all(r, p.scales[static_cast<std::size_t>(k)]);
    l.push_back({37 + k, "(5i10)", r, "", k == 1 ? "Error reading graphic 2D preferences values" : ""});
  }
  l.push_back({39, "", {}, "<-- Preferences Profile PRF-->", ""});
  for (int k = 0; k < 2; ++k) {
    std::vector<Ref> r;
    add_all(r, p.prf_curves[static_cast<std::size_t>(k)]);
    l.push_back({40 + k, "(5i10)", r, "", ""});
  }
  l.push_back({42, "(2i10,l3)", {&p.prf_ticks[0], &p.prf_ticks[1], &p.live_reflection_search}, "", ""});
  l.push_back({43, "(i10,4l3)",
               {&p.exclude_colour, &p.show_excluded, &Graph_Prefs.ignore_excluded_at_sides, &p.match_foreground, &p.hide_negative},
               "", "Error reading PRF preferences values"});
  l.push_back({44, "", {}, "<-- Graph 2D Contour Preferences -->", ""});
  l.push_back({45, "", {&p.contour_title}, "", "", 120});
  {
    std::vector<Ref> r;
    add_all(r, p.contour_colours);
    l.push_back({46, "(4i10)", r, "", ""});
  }
  l.push_back({47, "(3i10)", {&p.contour_type, &Graph_Prefs.contour_levels, &p.contour_granularity}, "", ""});
  {
    std::vector<Ref> r;
    add_all(r, p.level_colours);
    l.push_back({48, "(20i10)", r, "", "Error reading graphic 2D contour preferences values"});
  }
  l.push_back({49, "", {}, "<-- Graph 3D Preferences -->", ""});
  l.push_back({50, "", {&p.graph3d_title}, "", "", 50});
  l.push_back({51, "(i10)", {&p.graph3d_background}, "", "Error reading graphic 3D preferences values"});
  l.push_back({52, "", {}, "<-- Graph 3D Surface Preferences -->", ""});
  l.push_back({53, "", {&p.surface_title}, "", "", 50});
  {
    std::vector<Ref> r;
    add_all(r, p.surface_colours);
    l.push_back({54, "(4i10)", r, "", ""});
  }
  l.push_back({55, "(i10)", {&p.surface_type}, "", "Error reading graphic 3D Surface preferences values"});
  l.push_back({56, "", {}, "<-- QuickView PRF Preferences -->", ""});
  l.push_back({57, "(2i10)", {&p.quick_view_colours[0], &p.quick_view_colours[1]}, "", ""});
  l.push_back({58, "(l3)", {&p.quick_view_show_excluded}, "", ""});
  l.push_back({59, "(i10)", {&p.quick_view_exclude_colour}, "", "Error reading QuickView preferences values"});
  return l;
}

std::string record(const Line& line) {
  if (line.refs.empty()) return line.title;
  if (line.format.empty()) return trim(*std::get<std::string*>(line.refs[0]));
  std::vector<fixfmt::Value> v;
  for (const Ref& r : line.refs) {
    if (auto* i = std::get_if<int*>(&r)) v.emplace_back(static_cast<long long>(**i));
    else v.emplace_back(*std::get<bool*>(r));
  }
  return fixfmt::write_values(line.format, v);
}

bool parse(const Line& line, const std::string& text) {
  if (line.refs.empty()) return true;
  if (line.format.empty()) {
    *std::get<std::string*>(line.refs[0]) = trim(text.substr(0, std::min(text.size(), line.length)));
    return true;
  }
  // Read into copies first: a record that fails changes nothing.
  std::vector<int> ints(line.refs.size());
  std::vector<fixfmt::Target> t;
  bool tmp[32];
  for (std::size_t k = 0; k < line.refs.size(); ++k) {
    if (std::holds_alternative<int*>(line.refs[k])) t.emplace_back(&ints[k]);
    else tmp[k] = false, t.emplace_back(&tmp[k]);
  }
  if (fixfmt::read_values(text, line.format, t) != fixfmt::Read_OK) return false;
  for (std::size_t k = 0; k < line.refs.size(); ++k) {
    if (auto* i = std::get_if<int*>(&line.refs[k])) **i = ints[k];
    else *std::get<bool*>(line.refs[k]) = tmp[k];
  }
  return true;
}

}  // namespace

void Set_Preference_Defaults() {
  Preferences& p = Prefs;
  const std::string web = p.web_navigator, pdf = p.pdf_reader, cif = p.cif_viewer, ps = p.ps_viewer,
                    zip = p.compression_tool;
  p = Preferences{};
  p.web_navigator = web, p.pdf_reader = pdf, p.cif_viewer = cif, p.ps_viewer = ps, p.compression_tool = zip;
  const int colours[6] = {rgb(255, 0, 0), rgb(0, 0, 255), rgb(255, 255, 0), rgb(0, 255, 0), rgb(255, 0, 255), rgb(0, 255, 255)};
  for (int k = 0; k < 12; ++k) {
    const int c = colours[k % 6];
    p.styles[static_cast<std::size_t>(k)] = {c, 0, 1, c, 2, 5};
    p.style_match[static_cast<std::size_t>(k)] = true;
  }
  Graph_Prefs = Graph_Preferences{};
  Graph_Prefs.background_colour = rgb(150, 200, 150);
  p.graph_foreground = rgb(235, 235, 235);
  p.exclude_colour = rgb(192, 192, 192);
  p.title_labels = {{{rgb(128, 0, 64), 3, 1, 1, 20}, {rgb(0, 64, 128), 3, 1, 1, 15}, {rgb(0, 64, 128), 7, 1, 1, 15}}};
  p.legend = {3, 1, 1, 10};
  p.scales = {{{0, 0, 1, 1, 12}, {0, 0, 1, 1, 12}}};
  p.prf_curves = {{{0, 0, 1, 2, 5}, {rgb(0, 0, 255), 0, 1, 2, 5}}};
  p.prf_ticks = {rgb(0, 128, 0), 1};
  p.contour_colours = {rgb(214, 214, 214), rgb(255, 255, 202), rgb(50, 50, 235), rgb(235, 50, 50)};
  const int levels[20][3] = {{0, 0, 191},     {0, 0, 251},     {23, 23, 255},  {62, 62, 255},  {31, 131, 184},
                             {78, 176, 214},  {128, 128, 255}, {3, 222, 222},  {103, 254, 213}, {10, 245, 169},
                             {10, 245, 128},  {16, 248, 33},   {135, 222, 18}, {199, 247, 53}, {234, 234, 0},
                             {255, 255, 0},   {255, 62, 62},   {255, 60, 60},  {255, 0, 0},    {223, 0, 0}};
  for (int k = 0; k < 20; ++k) p.level_colours[static_cast<std::size_t>(k)] = rgb(levels[k][0], levels[k][1], levels[k][2]);
  p.graph3d_background = rgb(220, 200, 253);
  p.surface_colours = {rgb(193, 193, 132), rgb(198, 255, 198), rgb(128, 0, 0), rgb(255, 255, 0)};
  p.quick_view_colours = {rgb(164, 202, 246), rgb(255, 255, 255)};
  p.quick_view_exclude_colour = rgb(192, 192, 192);
}

std::string Preferences_Path() {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + Path_Separator + ".tvs" + Path_Separator + Preferences_File_Name;
}

void Write_Preferences(bool& error, std::string& message, const std::string&) {
  error = true;
  const std::string path = Preferences_Path();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string text;
  for (const Line& line : layout()) text += record(line) + "\n";
  // Through a temporary file renamed into place: a failed write keeps the earlier file.
  if (!platform::write_text_file(path, text)) {
    message = "Unable to write setting file";
    return;
  }
  error = false;
}

void Read_Preferences(const std::string& path, bool& error, std::string& message) {
  error = true;
  std::ifstream in(path);
  if (!in) {
    message = "Unable to read setting file";
    return;
  }
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
    lines.push_back(s);
  }
  std::size_t next = 0;
  for (const Line& line : layout()) {
    const bool have = next < lines.size();
    const std::string text = have ? lines[next] : std::string();
    if (line.number == 14 || line.number == 15) {
      if (!have) {
        message = line.message;
        return;
      }
      // Optional lines: a file written before they existed goes straight to the next section.
      if (line.number == 14 && text.find("tavrel") == std::string::npos) continue;
      if (line.number == 15 && text.find('<') != std::string::npos) continue;
      ++next;
      if (line.number == 15 && trim(text).empty()) continue;
      parse(line, text);
      continue;
    }
    ++next;
    if (!have || !parse(line, text)) {
      if (!line.message.empty()) {
        message = line.message;
        return;
      }
    }
  }
  error = false;
}

}  // namespace graviel2006
