// The settings file ombrel.set (plot colours, level colours and line styles, the browser of the
// Unix version) and the last folder the program was left in.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/environment.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace ombrel {

namespace {

namespace fs = std::filesystem;

constexpr int Settings_Unit = 97;
// The limit that cut() puts on paths and on the lines of the files read here.
constexpr std::size_t Path_Length = 150;

constexpr std::array<Rgb, 20> Set_1 = {{{128, 255, 255}, {55, 255, 255}, {0, 255, 255}, {181, 218, 255},
                                        {77, 166, 255},  {6, 131, 255},  {153, 153, 255}, {94, 94, 255},
                                        {0, 0, 249},     {0, 0, 170},    {231, 81, 16},  {241, 107, 50},
                                        {255, 128, 0},   {255, 152, 49}, {230, 169, 9},  {247, 189, 36},
                                        {249, 205, 89},  {206, 191, 2},  {251, 232, 2},  {254, 240, 73}}};
constexpr std::array<Rgb, 20> Set_2 = {{{68, 120, 57},  {73, 150, 57},  {76, 186, 54},  {44, 252, 3},
                                        {166, 163, 72}, {199, 194, 55}, {224, 218, 33}, {250, 242, 0},
                                        {120, 48, 6},   {158, 67, 14},  {214, 91, 19},  {250, 144, 82},
                                        {238, 167, 242}, {223, 99, 230}, {226, 50, 235}, {242, 3, 255},
                                        {31, 95, 115},  {37, 132, 161}, {18, 161, 204}, {3, 204, 255}}};

std::string left_adjusted(const std::string& s) {
  const auto k = s.find_first_not_of(' ');
  return k == std::string::npos ? std::string() : s.substr(k);
}

// A variable holding only blanks comes out empty, which the path functions below take as no folder
// given.
std::string trimmed_variable(const std::string& name) {
  return fixfmt::trimmed(left_adjusted(platform::environment_variable(name)));
}

std::string cut(const std::string& path) { return path.substr(0, std::min(path.size(), Path_Length)); }

std::string in_folder(Ombrel_Job& O, const std::string& folder, const std::string& name) {
  return cut(folder + O.Shell.path_sep + name);
}

std::string unix_settings_folder(Ombrel_Job& O) { return in_folder(O, trimmed_variable("HOME"), ".tvs"); }

// The lines of a text file, each cut to 150 characters and left-adjusted; false when it cannot
// be opened.
bool read_lines(const std::string& path, std::vector<std::string>& lines) {
  // Opened in binary so that line ends arrive unconverted; the '\r' of a CRLF file is then removed
  // by hand, before the line is cut. Lines are appended, so the caller passes an empty vector.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (file_units::get_line(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(left_adjusted(cut(line)));
  }
  return true;
}

// The lines come from read_lines, which has removed leading blanks, so an indented "!" marks a
// comment too.
bool skipped(const std::string& line) { return fixfmt::trimmed(line).empty() || line[0] == '!'; }

// The integers of a line as GETNUM reads them; at least three entries, zero where absent.
std::vector<int> integers_of(const std::string& line, int& count) {
  std::vector<double> values(3);
  std::vector<int> integers(3);
  KSX_String_Utilities::GETNUM(line, values, integers, count);
  // Callers use v[0] to v[2] without a check, so the size is restored here if GETNUM left fewer
  // entries.
  if (integers.size() < 3) integers.resize(3, 0);
  return integers;
}

// The text after the first "=" of the line, left-adjusted and without trailing blanks.
std::string after_equals(const std::string& line) {
  // Only the first "=" splits the line, so a value may itself hold one: "Browser = a=b" gives
  // "a=b".
  const auto eq = line.find('=');
  return eq == std::string::npos ? std::string() : fixfmt::trimmed(left_adjusted(line.substr(eq + 1)));
}

// Fills the palette array only; handing the entries to the drawing layer is left to
// Read_Ombrel_Settings. A colour_set other than 2 or 3 uses Set_1.
void apply_colours(Ombrel_Job& O) {
  if (O.Colours.palette_background_set) {
    O.Colours.palette[0] = O.Colours.background;
    O.Colours.palette[120] = O.Colours.foreground;
  }
  for (std::size_t i = 0; i < 20; ++i) {
    Rgb c = Set_1[i];
    if (O.Colours.colour_set == 2) c = Set_2[i];
    else if (O.Colours.colour_set == 3) c = O.Colours.user_colours[i];
    O.Colours.palette[196 + 1 + i] = Rgb_Integer(c);
  }
}

}  // namespace

// Gives Set_1 for each value but 2, so set 3 does not lead to the user's colours; those are in
// Colour_Settings.
const std::array<Rgb, 20>& Level_Colour_Set(int set) { return set == 2 ? Set_2 : Set_1; }

// Red is the lowest byte: {255, 128, 0} gives 255 + 256 * 128 = 33023.
int Rgb_Integer(const Rgb& c) { return c.red + 256 * c.green + 65536 * c.blue; }

// Undoes Rgb_Integer for components from 0 to 255: 33023 gives 255, then 128, then 0. Bits above
// the third byte are dropped.
Rgb Rgb_From_Integer(int v) { return {v & 255, (v >> 8) & 255, (v >> 16) & 255}; }

// Restores styles and palette entries together; colour_set and user_colours keep their values.
// Line type 0 stands until the settings file or the user gives another.
void Reset_Level_Colours(Ombrel_Job& O) {
  for (std::size_t i = 0; i < 20; ++i) {
    O.Colours.level_style[i] = Level_Style{static_cast<int>(197 + i), 0, 1};
    O.Colours.palette[197 + i] = Rgb_Integer(Set_1[i]);
  }
}

// The whole Shell_State is replaced first, so os_kind and path_sep must be set after it. This also
// empties suite_dir, which Reload_Ombrel_Settings fills again. O.Colours is not touched.
void Init_Ombrel_State(Ombrel_Job& O) {
  const platform::OS_Info os = platform::os_info();
  O.Shell = Shell_State{};
  O.Shell.os_kind = os.type == 6 ? "WIND" : "UNIX";
  O.Shell.path_sep = os.separator;
  O.Job = Fourier_Job{};
  O.Export_Meta_File.clear();
  O.Export_PS_File.clear();
  O.Plot_Limits.fill(0.0);
}

// On Windows with TAVREL blank the bare file name is returned, which means the current folder.
// Elsewhere the file is in .tvs under HOME.
std::string Settings_Read_Path(Ombrel_Job& O) {
  if (O.Shell.os_kind == "WIND") {
    const std::string suite = trimmed_variable("TAVREL");
    return suite.empty() ? "ombrel.set" : in_folder(O, suite, "ombrel.set");
  }
  return in_folder(O, unix_settings_folder(O), "ombrel.set");
}

// The variable counts only on Windows; elsewhere the file is written where Settings_Read_Path
// finds it.
std::string Settings_Write_Path(Ombrel_Job& O, const std::string& variable) {
  if (O.Shell.os_kind == "WIND") {
    const std::string folder = trimmed_variable(variable);
    return folder.empty() ? "ombrel.set" : in_folder(O, folder, "ombrel.set");
  }
  return Settings_Read_Path(O);
}

// An empty result means that there is no place for the file, not the current folder;
// Set_Ombrel_Last_Directory tests for it before reading or writing. OMBREL is tried only when
// TAVREL is blank.
std::string Last_Directory_Path(Ombrel_Job& O) {
  if (O.Shell.os_kind == "WIND") {
    std::string folder = trimmed_variable("TAVREL");
    if (folder.empty()) folder = trimmed_variable("OMBREL");
    return folder.empty() ? std::string() : in_folder(O, folder, "ombrel.dir");
  }
  return in_folder(O, trimmed_variable("HOME"), ".ombrel_dir");
}

std::string Toolbar_Settings_Path(Ombrel_Job& O) {
  if (O.Shell.os_kind == "WIND") {
    std::string folder = trimmed_variable("TAVREL");
    if (folder.empty()) folder = trimmed_variable("OMBREL");
    return folder.empty() ? std::string() : in_folder(O, folder, "quorbar.set");
  }
  return in_folder(O, unix_settings_folder(O), "quorbar.set");
}

// Walks through the lines once with n as the shared position: colour line, colour set, up to 20
// level lines, then the browser. The order in the file therefore matters and must match what
// Write_Ombrel_Settings puts out.
void Reload_Ombrel_Settings(Ombrel_Job& O) {
  O.Shell.suite_dir = trimmed_variable("TAVREL");
  std::vector<std::string> lines;
  // With no readable file the colours stay as they were and palette_background_set is not raised.
  if (!read_lines(Settings_Read_Path(O), lines)) return;
  std::size_t n = 0;
  int count = 0;
  auto next_unskipped = [&]() -> const std::string* {
    while (n < lines.size() && skipped(lines[n])) ++n;
    // The pointer leads into lines, which must not grow while it is in use. n has already moved
    // past the returned line.
    return n < lines.size() ? &lines[n++] : nullptr;
  };
  // Plot colours: both 0 when the file has no colour line.
  O.Colours.background = 0;
  O.Colours.foreground = 0;
  if (const std::string* line = next_unskipped()) {
    const std::vector<int> v = integers_of(*line, count);
    O.Colours.background = v[0];
    O.Colours.foreground = v[1];
  }
  if (const std::string* line = next_unskipped()) {
    const std::vector<int> v = integers_of(*line, count);
    // A line with more or fewer than one number leaves the present colour set in force.
    if (count == 1) O.Colours.colour_set = v[0];
  }
  if (O.Colours.colour_set >= 1 && O.Colours.colour_set <= 3) {
    // Level lines are taken one after another without skipping, so a blank or comment line among
    // them would use up a level. When the file ends early, the remaining levels keep their styles.
    for (std::size_t i = 0; i < 20 && n < lines.size(); ++i, ++n) {
      const std::vector<int> v = integers_of(lines[n], count);
      Level_Style& s = O.Colours.level_style[i];
      if (O.Colours.colour_set == 3) {
        // Set 3 has the colour integer ahead of type and width, which shifts the other two by one
        // place. Widths below 1, absent ones included, become 1.
        O.Colours.user_colours[i] = Rgb_From_Integer(v[0]);
        s.line_type = v[1];
        s.line_width = std::max(1, v[2]);
      } else {
        s.line_type = v[0];
        s.line_width = std::max(1, v[1]);
      }
    }
  }
  if (O.Shell.os_kind != "WIND") {
    for (; n < lines.size(); ++n) {
      // The leading blanks written before "Browser" are already gone, so the key is compared at
      // the start of the line. The first match ends the search.
      if (skipped(lines[n]) || lines[n].compare(0, 4, "Brow") != 0) continue;
      O.Colours.browser = after_equals(lines[n]);
      break;
    }
  }
  // Must be raised before apply_colours, which copies background and foreground into the palette
  // only when it is set.
  O.Colours.palette_background_set = true;
  apply_colours(O);
}

// Builds all lines in memory first and only then opens the file. Each failure goes through fail,
// which leaves the message in Settings_Error_Text for the caller to show; on success that text is
// empty.
bool Write_Ombrel_Settings(Ombrel_Job& O, const std::string& variable) {
  O.Settings_Error_Text.clear();
  const std::string name = Settings_Write_Path(O, variable);
  auto fail = [&](const std::string& reason) {
    O.Settings_Error_Text = " => Error writing file: " + name + (reason.empty() ? "" : " (" + reason + ")");
    return false;
  };
  const bool unix_flavour = O.Shell.os_kind != "WIND";
  if (unix_flavour) {
    std::error_code ec;
    const fs::path folder = unix_settings_folder(O);
    // The .tvs folder may not exist yet on a first save, and the file could not be opened without
    // it.
    if (!fs::is_directory(folder, ec)) {
      fs::create_directories(folder, ec);
      if (ec) return fail(ec.message());
    }
  }
  std::vector<std::string> lines = {"!---- Background /Foreground ----!",
                                    fixfmt::I(O.Colours.background, 20) + fixfmt::I(O.Colours.foreground, 20),
                                    "!---- Levels ----!", fixfmt::I(O.Colours.colour_set, 3)};
  for (std::size_t i = 0; i < 20; ++i) {
    const Level_Style& s = O.Colours.level_style[i];
    const std::string style = fixfmt::I(s.line_type, 5) + fixfmt::I(s.line_width, 5);
    // The columns follow the reader: type and width for the built-in sets, colour first for set 3.
    // Another set number writes no level lines, and the reader expects none for it.
    if (O.Colours.colour_set == 1 || O.Colours.colour_set == 2) lines.push_back(style);
    else if (O.Colours.colour_set == 3) lines.push_back(fixfmt::I(Rgb_Integer(O.Colours.user_colours[i]), 15) + style);
  }
  if (unix_flavour) {
    lines.push_back("!---- Browser for Linux version ----!");
    lines.push_back("  Browser = " + fixfmt::pad(O.Colours.browser, 150));
    lines.push_back(" ");
  }
  if (file_units::is_connected(Settings_Unit)) file_units::close(Settings_Unit);
  if (file_units::open(Settings_Unit, name, file_units::Mode::Replace) != file_units::IO_OK)
    return fail(file_units::failure_reason(Settings_Unit));
  bool ok = true;
  for (const std::string& l : lines)
    if (file_units::write_line(Settings_Unit, l) != file_units::IO_OK) {
      ok = false;
      break;
    }
  // ok tells close whether the lines were all written, so it must be called after a failed write
  // as well. Its own status counts too, since a write can still fail at this point.
  const int status = file_units::close(Settings_Unit, ok);
  if (!ok || status != file_units::IO_OK) return fail(file_units::failure_reason(Settings_Unit));
  return true;
}

// Writing saves the current folder to the last-folder file; reading changes to the saved folder
// and records it in work_dir. Each mode letter other than w or W reads.
void Set_Ombrel_Last_Directory(Ombrel_Job& O, const std::string& mode) {
  const bool write = !mode.empty() && (mode[0] == 'w' || mode[0] == 'W');
  const std::string last = Last_Directory_Path(O);
  if (write) {
    if (last.empty()) return;
    platform::write_text_file(last, fixfmt::trimmed(platform::current_folder()) + "\n");
    return;
  }
  const std::string toolbar = Toolbar_Settings_Path(O);
  auto go_to = [&](const std::string& folder) {
    platform::change_folder(folder);
    O.Job.work_dir = folder;
  };
  std::vector<std::string> lines;
  // An existing toolbar file takes precedence: the last-folder file is then not consulted, even
  // when the toolbar file cannot be read or names no folder.
  if (!toolbar.empty() && platform::file_exists(toolbar)) {
    if (!read_lines(toolbar, lines)) return;
    for (const std::string& line : lines) {
      // The first "LastD" line with a folder after its "=" wins; those with an empty value are
      // passed over.
      if (line.find("LastD") == std::string::npos) continue;
      const std::string folder = after_equals(line);
      if (folder.empty()) continue;
      go_to(folder);
      return;
    }
    return;
  }
  if (last.empty() || !read_lines(last, lines) || lines.empty()) return;
  const std::string folder = fixfmt::trimmed(lines[0]);
  if (!folder.empty()) go_to(folder);
}

}  // namespace ombrel
