#include "graviel2006/io/preferences.h"
#include "graviel2006/text_helpers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <variant>
#include <vector>


#include "graviel2006/startup/program_state.h"
#include "platform/core/environment.h"
#include "text/fixed_format.h"
#include "text/text_lines.h"
#include "graviel2006/job/graviel2006_job.h"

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

std::vector<Line> layout(Graviel2006_Job& G) {
  Display_Preferences& p = G.Preferences.DisplayPreferences;
  std::vector<Line> l;
  const std::string header2 = trim_right(G.Config.ProgramTitle) + " " + trim_right(G.Config.ProgramVersion) + " " + trim_right(G.Config.ProgramDate);
  l.push_back({1, "", {}, "<<<<< Preferences setting file (do not edit and modify) >>>>>", "Error reading line 1 of header"});
  l.push_back({2, "", {}, header2, "Error reading line 2 of header"});
  l.push_back({3, "", {}, "<-- Main window Preferences -->", "Error reading line 1 of main window preferences values"});
  l.push_back({4, "(2i5,2i10,l3)", {&G.Config.Window_Width, &G.Config.Window_Height, &G.Config.Empty_Background_Colour, &G.Config.Empty_Text_Colour, &G.Config.AskBeforeExit}, "",
               "Error reading main window preferences values"});
  l.push_back({5, "", {}, "<-- Environment Preferences -->", "Error reading title section environment"});
  l.push_back({6, "(2l3)", {&G.Config.AlwaysSaveContext, &G.Config.UseInternalEditor}, "", ""});
  // The suite folder, the tool commands and the refinement program are read whole, not cut to
  // their 512, 200 and 30 characters: a cut folder, command or program would start another
  // program, or hand it another file, than the one set. The console prefix, a typed word, is cut.
  constexpr std::size_t whole = std::string::npos;
  l.push_back({7, "", {&G.Config.SuiteDir}, "", "", whole});
  l.push_back({8, "", {&G.Config.EditorCommand}, "", "", whole});
  l.push_back({9, "", {&G.Config.BrowserCommand}, "", "", whole});
  l.push_back({10, "", {&G.Config.PdfReaderCommand}, "", "", whole});
  l.push_back({11, "", {&G.Config.CifViewerCommand}, "", "", whole});
  l.push_back({12, "", {&G.Config.PsViewerCommand}, "", "", whole});
  l.push_back({13, "", {&G.Config.CompressionCommand}, "", "Error reading enviroment preferences values", whole});
  l.push_back({14, "", {&G.Config.SuiteExeName}, "", "Error reading enviroment preferences values", whole});
  l.push_back({15, "", {&G.Config.ConsolePrefix}, "", "Error reading enviroment preferences values", 30});
  l.push_back({16, "", {}, "<-- Profile Data Preferences -->", "Error reading title section profiles data"});
  for (int k = 0; k < 12; ++k) {
    Profile_Style& r = p.ProfileStyles[static_cast<std::size_t>(k)];
    l.push_back({17 + k, "(6i10,l3)",
                 {&r.LineColour, &r.LineStyle, &r.LinePitch, &r.MarkerColour, &r.MarkerType, &r.MarkerSize, &r.MatchColour}, "",
                 "Error reading setting of profiles data"});
  }
  l.push_back({29, "", {}, "<-- Graph 2D Preferences -->", "Error reading title section graphic 2D"});
  l.push_back({30, "", {&p.Title2DSingle}, "", "", 50});
  l.push_back({31, "", {&p.Title2DMulti}, "", "", 50});
  l.push_back({32, "(3i10,l3)", {&p.FrameBackColour, &p.FrameForeColour, &p.ExclColour, &p.ShowExclRegions}, "", ""});
  l.push_back({33, "(5i10)", {&p.TitleColour, &p.TitlePos, &p.TitleFont, &p.TitleStyle, &p.TitleSize}, "", ""});
  l.push_back({34, "(5i10)", {&p.LabelXColour, &p.LabelXPos, &p.LabelXFont, &p.LabelXStyle, &p.LabelXSize}, "", ""});
  l.push_back({35, "(5i10)", {&p.LabelYColour, &p.LabelYPos, &p.LabelYFont, &p.LabelYStyle, &p.LabelYSize}, "", ""});
  l.push_back({36, "(4i10)", {&p.LegendPos, &p.LegendFont, &p.LegendStyle, &p.LegendSize}, "", ""});
  l.push_back({37, "(5i10)", {&p.ScaleXColour, &p.ScaleXFormat, &p.ScaleXFont, &p.ScaleXStyle, &p.ScaleXSize}, "", ""});
  l.push_back({38, "(5i10)", {&p.ScaleYColour, &p.ScaleYFormat, &p.ScaleYFont, &p.ScaleYStyle, &p.ScaleYSize}, "",
               "Error reading graphic 2D preferences values"});
  l.push_back({39, "", {}, "<-- Preferences Profile PRF-->", ""});
  l.push_back({40, "(5i10)", {&p.YcalcColour, &p.YcalcStyle, &p.YcalcPitch, &p.YcalcMarker, &p.YcalcMarkerSize}, "", ""});
  l.push_back({41, "(5i10)", {&p.YdifColour, &p.YdifStyle, &p.YdifPitch, &p.YdifMarker, &p.YdifMarkerSize}, "", ""});
  l.push_back({42, "(2i10,l3)", {&p.ReflColour, &p.ReflPitch, &p.LiveReflections}, "", ""});
  l.push_back({43, "(i10,4l3)", {&p.ExclColour, &p.ShowExclRegions, &p.ExclIgnoreSides, &p.ExclMatchFore, &p.HideNegative}, "",
               "Error reading PRF preferences values"});
  l.push_back({44, "", {}, "<-- Graph 2D Contour Preferences -->", ""});
  l.push_back({45, "", {&p.ContourTitle}, "", "", 120});
  l.push_back({46, "(4i10)", {&p.ContourBackColour, &p.ContourForeColour, &p.ContourMinZColour, &p.ContourMaxZColour}, "", ""});
  l.push_back({47, "(3i10)", {&p.ContourType, &p.FillColourCount, &p.ContourLevels}, "", ""});
  {
    std::vector<Ref> r;
    for (int& c : p.FillColours) r.emplace_back(&c);
    l.push_back({48, "(20i10)", r, "", "Error reading graphic 2D contour preferences values"});
  }
  l.push_back({49, "", {}, "<-- Graph 3D Preferences -->", ""});
  l.push_back({50, "", {&p.Graph3DTitle}, "", "", 50});
  l.push_back({51, "(i10)", {&p.Graph3DBackColour}, "", "Error reading graphic 3D preferences values"});
  l.push_back({52, "", {}, "<-- Graph 3D Surface Preferences -->", ""});
  l.push_back({53, "", {&p.SurfaceTitle}, "", "", 50});
  l.push_back({54, "(4i10)", {&p.SurfaceBackColour, &p.SurfaceLatticeColour, &p.SurfaceMinZColour,
              &p.SurfaceMaxZColour}, "", ""});
  l.push_back({55, "(i10)", {&p.SurfaceType}, "", "Error reading graphic 3D Surface preferences values"});
  l.push_back({56, "", {}, "<-- QuickView PRF Preferences -->", ""});
  l.push_back({57, "(2i10)", {&p.QuickViewBackColour, &p.QuickViewForeColour}, "", ""});
  l.push_back({58, "(l3)", {&p.QuickViewShowExcl}, "", ""});
  l.push_back({59, "(i10)", {&p.QuickViewExclColour}, "", "Error reading QuickView preferences values"});
  return l;
}

std::string record(const Line& line) {
  if (line.refs.empty()) return line.title;
  if (line.format.empty()) return trim_right(*std::get<std::string*>(line.refs[0]));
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
    *std::get<std::string*>(line.refs[0]) = trim_right(cut(text, line.length));
    return true;
  }
  // Straight into the values: a record that fails keeps what it read before the failing field.
  std::vector<fixfmt::Target> t;
  for (const Ref& r : line.refs) {
    if (auto* i = std::get_if<int*>(&r)) t.emplace_back(*i);
    else t.emplace_back(std::get<bool*>(r));
  }
  if (fixfmt::read_values(text, line.format, t) != fixfmt::Read_OK) return false;
  return true;
}

}  // namespace

void Set_Default_Preferences(Graviel2006_Job& G) {
  Display_Preferences& p = G.Preferences.DisplayPreferences;
  p = Display_Preferences{};
  const int colours[6] = {rgb(255, 0, 0), rgb(0, 0, 255), rgb(255, 255, 0), rgb(0, 255, 0), rgb(255, 0, 255), rgb(0, 255, 255)};
  for (std::size_t k = 0; k < 12; ++k) {
    Profile_Style& r = p.ProfileStyles[k];
    r = Profile_Style{};
    r.LineColour = r.MarkerColour = colours[k % 6];
  }
  const int fill[20][3] = {{0, 0, 191},     {0, 0, 251},     {23, 23, 255},  {62, 62, 255},  {31, 131, 184},
                           {78, 176, 214},  {128, 128, 255}, {3, 222, 222},  {103, 254, 213}, {10, 245, 169},
                           {10, 245, 128},  {16, 248, 33},   {135, 222, 18}, {199, 247, 53}, {234, 234, 0},
                           {255, 255, 0},   {255, 62, 62},   {255, 60, 60},  {255, 0, 0},    {223, 0, 0}};
  for (std::size_t k = 0; k < 20; ++k) p.FillColours[k] = rgb(fill[k][0], fill[k][1], fill[k][2]);
  G.Config.AlwaysSaveContext = false;
  G.Config.UseInternalEditor = true;
}

std::string home_folder() {
  const char* home = std::getenv("HOME");
  return home ? std::string(home) : std::string();
}

std::string Preferences_Path(Graviel2006_Job& G) {
  return home_folder() + G.Config.PathSep + ".tvs" + G.Config.PathSep + G.Config.Preferences_File_Name;
}

void Write_Preferences(Graviel2006_Job& G, bool& error, std::string& message, const std::string&) {
  error = true;
  const std::string path = Preferences_Path(G);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string text;
  for (const Line& line : layout(G)) text += record(line) + "\n";
  // Through a temporary file renamed into place: a failed write keeps the earlier file. A write
  // that fails after the opening is reported as well: cleared, the flag would give out as saved
  // settings that are not in the file (a failure reported as success).
  if (!platform::write_text_file(path, text)) {
    message = "Unable to write setting file";
    return;
  }
  error = false;
}

void Read_Preferences(Graviel2006_Job& G, const std::string& path, bool& error, std::string& message) {
  error = true;
  std::ifstream in(path);
  if (!in) {
    message = "Unable to read setting file";
    return;
  }
  std::vector<std::string> lines;
  for (std::string s; file_units::get_line(in, s);) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
    lines.push_back(s);
  }
  std::size_t next = 0;
  for (const Line& line : layout(G)) {
    const bool have = next < lines.size();
    const std::string text = have ? lines[next] : std::string();
    if (line.number == 14 || line.number == 15) {
      // Both are read as texts of up to 100 characters before their tests.
      const std::string head = cut(text, 100);
      if (!have) {
        message = line.message;
        return;
      }
      // Optional lines: a file written before they existed goes straight to the next section.
      if (line.number == 14 && head.find("tavrel") == std::string::npos) continue;
      if (line.number == 15 && head.find('<') != std::string::npos) continue;
      ++next;
      if (line.number == 15 && trim(head).empty()) continue;
      // The refinement program is taken from the whole line, not its first 100 characters: the
      // dialog keeps a chosen program's path whole, and a cut path would start another program,
      // or none, than the one set.
      parse(line, line.number == 14 ? text : head);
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
