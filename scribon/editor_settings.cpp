// The editor's settings file scribon.set: the external text editor, the refinement program, the
// browser, the last folder and up to ten user tools of the User Defined menu.
#include <filesystem>

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "scribon/editor.h"
#include "scribon/editor_shell.h"
#include "scribon/scribon_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace scribon {

namespace {

namespace fs = std::filesystem;

// The unit the settings file is read and written on.
constexpr int Settings_Unit = 96;

std::string left_adjusted(const std::string& s) {
  const auto k = s.find_first_not_of(' ');
  return k == std::string::npos ? std::string() : s.substr(k);
}

// A field's value: left-adjusted, cut to its length, without trailing blanks.
std::string field(const std::string& s, std::size_t length = std::string::npos) {
  return fixfmt::trimmed(left_adjusted(s).substr(0, length));
}

// The text after the first "=" of the line (the whole line when there is none).
std::string value_of(const std::string& line) {
  const auto eq = line.find('=');
  return eq == std::string::npos ? line : line.substr(eq + 1);
}

void clear_settings(Scribon_State& S) {
  S.Editor_State.Editor.clear();
  S.Editor_State.Tavrel.clear();
  S.Editor_State.Browser.clear();
  S.Editor_State.LastDirectory.clear();
  S.Editor_State.Help_Dir.clear();
  S.Editor_State.N_Tools = 0;
  S.Editor_State.Tools.fill(Tool_Entry{});
}

// What one left-adjusted line sets: its key, its value, or its tool.
struct Setting_Line {
  std::string key, value;
  bool tool = false;
  Tool_Entry entry;
};

Setting_Line parse_line(const std::string& line) {
  Setting_Line r;
  if (line.empty() || line[0] == '!') return r;
  r.key = line.substr(0, 5);
  if (r.key == "Edito" || r.key == "Tavre" || r.key == "Brows" || r.key == "LastD") {
    r.value = field(value_of(line));
  } else if (r.key == "Tools" && line.find('=') != std::string::npos) {
    r.tool = true;
    const auto eq = line.find('=');
    const auto text = line.find("Text=");
    if (text != std::string::npos) {
      // The command lies between the first "=" and "Text=" (none when "Text=" holds that "=").
      r.entry.Command = text > eq ? field(line.substr(eq + 1, text - eq - 1)) : std::string();
      r.entry.Menu_Text = field(line.substr(text + 5), 20);
    } else {
      r.entry.Command = field(value_of(line));
      r.entry.Menu_Text = fixfmt::trimmed(r.entry.Command.substr(0, 20));
    }
  } else {
    r.key.clear();
  }
  return r;
}

void take_line(Scribon_State& S, const std::string& raw, bool& stop) {
  std::string whole = raw;
  if (!whole.empty() && whole.back() == '\r') whole.pop_back();
  // The line is taken as 80 characters. Where what lies beyond them belongs to a program path,
  // a folder or a tool's command, the line is kept whole instead: the cut path names another
  // file, so that the editor would start another program than the one set, or look in another
  // folder, without a word (a failure reported as success).
  const Setting_Line cut = parse_line(left_adjusted(whole.substr(0, 80)));
  const Setting_Line full = parse_line(left_adjusted(whole));
  const bool same_paths = cut.key == full.key && cut.value == full.value && cut.tool == full.tool &&
                          cut.entry.Command == full.entry.Command;
  const Setting_Line& l = same_paths ? cut : full;
  if (l.key == "Edito") S.Editor_State.Editor = l.value;
  else if (l.key == "Tavre") S.Editor_State.Tavrel = l.value;
  else if (l.key == "Brows") S.Editor_State.Browser = l.value;
  else if (l.key == "LastD") S.Editor_State.LastDirectory = l.value;
  else if (l.tool) {
    if (S.Editor_State.N_Tools == 10) {
      stop = true;
      return;
    }
    S.Editor_State.Tools[static_cast<std::size_t>(S.Editor_State.N_Tools++)] = l.entry;
  }
}

// Reads the settings file; false, with the failure's text, when it cannot be opened. A read
// error ends the reading quietly; what was read before it stays.
bool read_file(Scribon_State& S, const std::string& name, std::string& failure) {
  if (file_units::is_connected(Settings_Unit)) file_units::close(Settings_Unit);
  if (file_units::open(Settings_Unit, name, file_units::Mode::Read) != file_units::IO_OK) {
    const std::string reason = file_units::failure_reason(Settings_Unit);
    failure = " => Error opening file: " + name + (reason.empty() ? "" : " (" + reason + ")");
    return false;
  }
  std::string line;
  bool stop = false;
  while (!stop) {
    if (file_units::read_line(Settings_Unit, line) != file_units::IO_OK) break;
    take_line(S, line, stop);
  }
  file_units::close(Settings_Unit);
  return true;
}

}  // namespace

// The default refinement program: the windowed build on Windows, else the console build, which
// this suite installs under the name tavrel.
std::string Default_Tavrel(const Scribon_State& S) { return S.Editor_State.Op_System == "WIND" ? "tavrelw" : "tavrel"; }

std::string Settings_File_Name(Scribon_State& S) {
  const std::string sep(1, S.Editor_State.Dir_Sep);
  std::string name;
  if (S.Editor_State.Op_System == "WIND") {
    const std::string suite = fixfmt::trimmed(S.Editor_State.Suite_Dir);
    name = suite.empty() ? "scribon.set" : suite + sep + "scribon.set";
  } else {
    name = fixfmt::trimmed(pull_kit::IOsVariable("HOME")) + sep + ".tvs" + sep + "scribon.set";
  }
  // The name is kept whole, not cut to 250 characters: a cut name would read the settings from,
  // and write them at exit over, another file than the settings file.
  return name;
}

void Read_Settings(Scribon_State& S) {
  // The suite folder is kept whole, not cut to 80 characters: a cut folder would make the editor
  // read and write its settings, and look for its help pages, in another folder.
  S.Editor_State.Suite_Dir = fixfmt::trimmed(pull_kit::IOsVariable("TAVREL"));
  const platform::OS_Info os = platform::os_info();
  S.Editor_State.Op_System = os.type == 6 ? "WIND" : "UNIX";
  S.Editor_State.Dir_Sep = os.separator;
  clear_settings(S);
  S.Editor_State.Settings_File = Settings_File_Name(S);
  const std::string& name = S.Editor_State.Settings_File;
  std::error_code ec;
  if (!fs::exists(name, ec)) {
    S.Editor_State.Tavrel = Default_Tavrel(S);
  } else {
    // A pipe or a device in its place is not opened (it would block the start: a hang): the
    // file service refuses it as not a regular file, and the editor says so and starts with the
    // fields blank, as after a read error; unread in silence, the settings would be written over
    // at exit without a word (damage to an input).
    std::string failure;
    if (!read_file(S, name, failure))
      dialog_support::error_box(failure + "\r The editor starts with its default settings.");
  }
  S.Editor_State.Help_Dir = fixfmt::trimmed(S.Editor_State.Suite_Dir) + S.Editor_State.Dir_Sep + "scribon_htman" +
                          S.Editor_State.Dir_Sep;
}

void Write_Settings(Scribon_State& S) {
  S.Editor_State.Settings_File = Settings_File_Name(S);
  const std::string name = S.Editor_State.Settings_File;
  const bool unix_flavour = S.Editor_State.Op_System != "WIND";
  auto report = [&](const std::string& reason) {
    dialog_support::error_box(" => Error writing file: " + name + (reason.empty() ? "" : " (" + reason + ")"));
  };
  if (unix_flavour) {
    const fs::path folder = fs::path(name).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
      fs::create_directory(folder, ec);
      if (ec) return report(ec.message());
    }
  }
  if (fixfmt::trimmed(S.Editor_State.Tavrel).empty()) S.Editor_State.Tavrel = "tavrelw";
  S.Editor_State.LastDirectory = platform::current_folder();
  std::vector<std::string> lines = {"! External ASCII Editor for Scribon",
                                    "  Editor = " + fixfmt::trimmed(S.Editor_State.Editor),
                                    " ",
                                    "! Executable Tavrel program",
                                    "  Tavrel = " + fixfmt::trimmed(S.Editor_State.Tavrel),
                                    " "};
  if (unix_flavour) {
    lines.push_back("! Browser for Linux version");
    lines.push_back("  Browser = " + fixfmt::trimmed(S.Editor_State.Browser));
    lines.push_back(" ");
  }
  lines.push_back("! Last Directory Worked");
  lines.push_back("  LastDirectory = " + fixfmt::trimmed(S.Editor_State.LastDirectory));
  lines.push_back(" ");
  lines.push_back("! External Programs");
  for (int i = 0; i < S.Editor_State.N_Tools && i < 10; ++i) {
    const Tool_Entry& t = S.Editor_State.Tools[static_cast<std::size_t>(i)];
    lines.push_back("  Tools Defined = " + fixfmt::trimmed(t.Command) + " Text= " + fixfmt::trimmed(t.Menu_Text));
  }
  lines.push_back(" ");
  if (file_units::is_connected(Settings_Unit)) file_units::close(Settings_Unit);
  if (file_units::open(Settings_Unit, name, file_units::Mode::Replace) != file_units::IO_OK)
    return report(file_units::failure_reason(Settings_Unit));
  bool ok = true;
  for (const std::string& l : lines)
    if (file_units::write_line(Settings_Unit, l) != file_units::IO_OK) {
      ok = false;
      break;
    }
  const int status = file_units::close(Settings_Unit, ok);
  if (!ok || status != file_units::IO_OK) report(file_units::failure_reason(Settings_Unit));
}

}  // namespace scribon
