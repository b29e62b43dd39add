// The launcher's settings, selection, program starts, dimension file and its main window.
#include "tools/quorbar/quorbar.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/pdf_viewer.h"
#include "platform/core/resources.h"
#include "platform/core/toolbar.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"
#include "text/window/ksx_message_window.h"

namespace quorbar {

namespace fs = std::filesystem;
using namespace pull_kit;
using KSX_Message_Window::Show_Error_Box;
using KSX_Message_Window::Show_Info_Box;

namespace {

// Strips blanks only, not tabs; a string of nothing but blanks gives an empty one.
std::string trim_left(const std::string& s) {
  std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}
std::string trim_right(const std::string& s) {
  std::size_t i = s.find_last_not_of(' ');
  return i == std::string::npos ? "" : s.substr(0, i + 1);
}
// True for an empty string and for one holding only blanks. Most starts below use it to decide
// that a setting or the selected code is not given.
bool blank(const std::string& s) { return trim_right(s).empty(); }
// The separator is kept as one character; this gives it as a string so that it can be joined to
// paths with +.
std::string sep(const Quorbar_State& S) { return std::string(1, S.separator); }
bool exists(const std::string& name) { return platform::file_exists(name); }
// The first lines of a text file (at most limit), without their line ends; empty when it cannot
// be opened, which the file service refuses also for a FIFO or a device that would block the
// start.
std::vector<std::string> read_lines(const std::string& path, std::size_t limit = std::string::npos) {
  // An empty result can mean no free unit, a file that would not open, or a file with no lines:
  // callers cannot tell these apart and fall back to their defaults in each case.
  std::vector<std::string> lines;
  int unit = -1;
  KSX_String_Utilities::get_logunit(unit);
  if (unit < 0 || file_units::open(unit, path, file_units::Mode::Read) != file_units::IO_OK) return lines;
  std::string line;
  while (lines.size() < limit && file_units::read_line(unit, line) == file_units::IO_OK) lines.push_back(line);
  file_units::close(unit);
  return lines;
}

// Writes text into part (from 1) of the main window's eight-part status bar.
void set_status_part(int part, const std::string& text) { pull_kit::WindowOutStatusBar(part, text); }

// Local date as day/month/year with leading zeros. The tm fields count months from 0 and years
// from 1900, so tm_mon 0 with tm_year 100 prints month 01 and year 2000.
std::string today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return buf;
}

// Writes text into path through a temporary file renamed into place; on failure leaves the
// earlier file as it was and, when tell is set, says so in an error box with the reason.
bool write_replaced(const std::string& path, const std::string& text, bool tell = true) {
  int unit = -1;
  KSX_String_Utilities::get_logunit(unit);
  // A missing unit is treated as a failed open, so both cases take the same path to the message
  // below.
  int status = unit < 0 ? file_units::IO_Open_Failed
                        : file_units::open(unit, path, file_units::Mode::Replace);
  if (status == file_units::IO_OK) {
    int written = file_units::write_text(unit, text);
    // The close is told whether the text was written in full. When the close itself reports
    // success after a failed write, the write's status is put back, so a partial text never counts
    // as saved.
    status = file_units::close(unit, written == file_units::IO_OK);
    if (status == file_units::IO_OK && written != file_units::IO_OK) status = written;
  }
  if (status == file_units::IO_OK) return true;
  if (!tell) return false;
  // The reason is asked for after the close, by unit number; when there is none the box names the
  // path alone.
  std::string reason = file_units::failure_reason(unit);
  Show_Error_Box(" => Error writing file: " + path + (reason.empty() ? "" : " (" + reason + ")"));
  return false;
}

// The prefix words that start a console program (the setting as written, word by word).
std::vector<std::string> prefix_words(const Quorbar_State& S) { return Split_Words(S.settings.prefix); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings file

std::string Settings_File_Path(Quorbar_State& S, bool create_folder) {
  // On WIND the settings lie in the suite folder; elsewhere they lie in .tvs under the home
  // folder. Both settings_path assignments come through here, so reading and writing agree on the
  // place.
  if (S.os_tag == "WIND") return S.suite_dir + "quorbar.set";
  std::string home = platform::environment_variable("HOME");
  std::string folder = home + sep(S) + ".tvs";
  if (create_folder) {
    // The error is dropped here: if the folder could not be made, opening the file for writing
    // fails next and Write_Quorbar_Settings shows that.
    std::error_code ec;
    fs::create_directories(folder, ec);
  }
  return folder + sep(S) + "quorbar.set";
}

// Works in a fixed order. The system tag and separator come first because the paths need them,
// then the built-in defaults for that system, then the lines of the settings file over those
// defaults, and last the folders derived from the suite folder. A missing file simply leaves the
// defaults in place.
void Read_Quorbar_Settings(Quorbar_State& S) {
  platform::OS_Info os = platform::os_info();
  S.os_tag = os.type == 6 ? "WIND" : (os.variant == 14 ? "LINU" : "MACO");
  S.separator = os.separator;
  S.suite_dir = trim_right(platform::environment_variable("TAVREL"));
  // suite_dir ends with a separator or is empty, so file names are appended to it directly. With
  // TAVREL unset it stays empty and the names built on it are relative to the current folder.
  if (!S.suite_dir.empty() && S.suite_dir.back() != S.separator) S.suite_dir += sep(S);
  S.dim_path = S.suite_dir + "tavrel.dim";
  Quorbar_Settings& s = S.settings;
  // Starts from a fresh record, so a second read does not add its tools after those of the first.
  s = Quorbar_Settings{};
  if (S.os_tag == "WIND") {
    s.browser = "C:\\Program Files\\Mozilla Firefox\\firefox.exe";
  } else if (S.os_tag == "LINU") {
    s.browser = "firefox";
    s.prefix = "xterm -e";
  } else {
    s.editor = "open";
    s.browser = "open";
    s.prefix = "xterm -e";
  }
  S.settings_path = Settings_File_Path(S, false);
  for (std::string raw : read_lines(S.settings_path)) {
    // Files with CR LF line ends keep the CR after the line is read; without this it would become
    // the last character of the value.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = trim_left(raw.substr(0, 250));
    if (line.empty() || line[0] == '!') continue;
    std::size_t eq = line.find('=');
    // Without "=" the whole line is taken as the value. The Tools branch is the exception and
    // skips such a line.
    std::string value = trim_right(trim_left(eq == std::string::npos ? line : line.substr(eq + 1)));
    // Keys are matched, with case, on their first five characters: "LastDirectory" is recognised
    // as "LastD" and "Tools Defined" as "Tools". A key renamed in Write_Quorbar_Settings must keep
    // these five or its value is no longer read back.
    std::string key = line.substr(0, 5);
    // An empty value keeps the default for the prefix, the behaviour and the browser. For the
    // editor, the programs and the viewers it is stored as empty, which has a meaning of its own:
    // an empty editor selects the built-in one in Edit_Text_File.
    if (key == "Prefi") { if (!value.empty()) s.prefix = value; }
    else if (key == "Behav") { if (!value.empty()) s.behaviour = value.substr(0, 10); }
    else if (key == "Edito") s.editor = value;
    else if (key == "Tavre") {
      // Earlier launchers stored "wtavrel", a name the suite does not build: its windowed
      // refinement build is "tavrelw".
      s.refinement = value == "wtavrel" ? "tavrelw" : value;
    }
    else if (key == "Gravi") s.plotting = value;
    else if (key == "Brows") { if (!value.empty()) s.browser = value; }
    else if (key == "PDFVi") s.pdf_viewer = value;
    else if (key == "PSVie") s.ps_viewer = value;
    else if (key == "LastD") {
      s.last_directory = value;
      if (!value.empty()) {
        if (s.last_directory.back() != S.separator) s.last_directory += sep(S);
        S.working_folder = s.last_directory;
        // The process itself moves to the folder. Get_Quorbar_Arguments clears working_folder
        // afterwards and takes the current folder when no path was given, and that is how the last
        // folder survives until the window opens.
        IOsDirChange(s.last_directory);
      }
    } else if (key == "Tools") {
      // There are four slots; further tool lines are ignored. Slots fill in file order, which is
      // also the order of the tool menu.
      if (s.tool_count >= 4 || eq == std::string::npos) continue;
      Quorbar_Tool& t = s.tools[s.tool_count++];
      std::string rest = line.substr(eq + 1);
      // "Tools Defined = /opt/view Text= Viewer" leaves " /opt/view Text= Viewer" after the first
      // "=". The part before "Text=" gives the path "/opt/view" and the part after it the label
      // "Viewer", cut to 80 and 20 characters.
      std::size_t tx = rest.find("Text=");
      if (tx != std::string::npos) {
        t.path = trim_right(trim_left(rest.substr(0, tx))).substr(0, 80);
        t.label = trim_right(trim_left(rest.substr(tx + 5)).substr(0, 20));
      } else {
        // With no "Text=" the same text serves as path and as label, each cut to its own length.
        t.path = trim_right(trim_left(rest).substr(0, 80));
        t.label = trim_right(trim_left(rest).substr(0, 20));
      }
    }
  }
  S.help_dir = S.suite_dir + (S.os_tag == "WIND" ? "Help" : "Html") + sep(S);
  if (S.os_tag != "WIND" && !blank(s.pdf_viewer)) platform::set_pdf_viewer(trim_right(s.pdf_viewer));
  S.docs_dir = S.suite_dir + "Docs" + sep(S);
}

// Writes the whole file anew from S.settings, in the form Read_Quorbar_Settings understands. A
// mode starting with "dialog_box" asks for a confirming box after success; other callers pass an
// empty mode and save silently. False means the file was not replaced and the user has been told.
bool Write_Quorbar_Settings(Quorbar_State& S, const std::string& mode) {
  const Quorbar_Settings& s = S.settings;
  S.settings_path = Settings_File_Path(S, true);
  // The folder saved is the one the process is in, not S.working_folder, so a caller that changes
  // folder must call IOsDirChange before saving.
  std::string last = platform::current_folder();
  std::ostringstream o;
  // Each entry is a comment line starting with "!", an indented "name = value" line and a line
  // with one blank. The reader drops the first and the last and strips the indent before it looks
  // at the key.
  auto key = [&](const char* comment, const char* name, const std::string& value) {
    o << comment << "\n  " << name << " = " << trim_right(value) << "\n \n";
  };
  key("! External ASCII Editor for the Toolbar", "Editor", s.editor);
  key("! Executable Tavrel program", "Tavrel", s.refinement);
  key("! Executable Graviel program", "Graviel", s.plotting);
  key("! Browser program version", "Browser", s.browser);
  key("! PDF Viewer program", "PDFViewer", s.pdf_viewer);
  key("! PS Viewer program version", "PSViewer", s.ps_viewer);
  key("! Behaviour of the toolbar (Always on Top - onTop, or Expose)", "Behaviour", s.behaviour);
  key("! Prefix for launching console programs", "Prefix", s.prefix);
  if (s.tool_count > 0) {
    o << "! External Programs\n";
    for (int i = 0; i < s.tool_count; ++i)
      o << "  Tools Defined = " << trim_right(s.tools[i].path) << " Text= "
        << trim_right(s.tools[i].label) << "\n";
    o << " \n";
  }
  key("! Last Working Directory", "LastDirectory", last);
  if (!write_replaced(S.settings_path, o.str())) return false;
  if (mode.substr(0, 10) == "dialog_box")
    Show_Info_Box(" Preferences have been saved in " + S.settings_path + " setting file");
  return true;
}

// Brings the menu in line with the tool list, so it has to run after each change of tool_count.
// Slot i belongs to ids[i]; the identifiers are not consecutive, and Quorbar_Dispatch holds the
// same four in the same order.
void Update_Tool_Menu(Quorbar_State& S) {
  static const int ids[4] = {40117, 40112, 40114, 40115};
  const Quorbar_Settings& s = S.settings;
  for (int i = 0; i < 4; ++i) {
    bool defined = i < s.tool_count;
    std::string text = defined ? trim_right(s.tools[i].label) : "---- Not Defined ----";
    // The text is changed in the menu resources, and each menu is asked because the item is looked
    // up by its identifier alone; menus without it are passed over.
    for (auto& [id, menu] : platform::Resources.menus)
      if (platform::Menu_Item* item = menu.item(ids[i])) item->text = text;
    // An undefined slot stays visible with its placeholder text but is disabled.
    WMenuSetState(ids[i], 1, defined ? 1 : 0);
  }
  // The entry above the four tools is enabled as soon as one of them is defined.
  WMenuSetState(40044, 1, s.tool_count > 0 ? 1 : 0);
}

// Fills the dialog from S.settings, then handles its messages until it is confirmed with button 1,
// cancelled with button 2 or closed. Confirming copies the fields to S.settings in memory; the
// file is written by button 1033, or at the latest when Main_Quorbar ends.
void Edit_Quorbar_Settings(Quorbar_State& S) {
  Quorbar_Settings& s = S.settings;
  const bool win = S.os_tag == "WIND";
  // The two arrays run in parallel: entry i holds the path field and the label field of tool i.
  static const int path_fields[4] = {1005, 1020, 1024, 1028};
  static const int label_fields[4] = {1019, 1023, 1027, 1031};
  if (!WDialogLoad(Settings_Dialog)) return;
  WDialogPutString(1011, s.refinement);
  WDialogPutString(1012, s.plotting);
  WDialogPutString(1014, s.editor);
  WDialogPutString(1015, s.browser);
  // On WIND no PDF viewer is set from here, so the field is emptied and disabled, and confirming
  // clears the setting as well.
  if (win) {
    WDialogPutString(1001, "");
    WDialogFieldState(1001, 0);
  } else {
    WDialogPutString(1001, s.pdf_viewer);
  }
  WDialogPutString(1003, s.ps_viewer);
  for (int i = 0; i < 4; ++i) {
    WDialogPutString(path_fields[i], i < s.tool_count ? s.tools[i].path : "");
    WDialogPutString(label_fields[i], i < s.tool_count ? s.tools[i].label : "");
  }
  WDialogPutCheckBox(1032, trim_right(s.behaviour) == "onTop" ? 1 : 0);
  WDialogPutString(1045, s.prefix);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  // Lets the user pick a program and puts the choice both into value and into the dialog field.
  // When the selector is cancelled neither changes. With name_only the folder is cut off, so
  // "/opt/suite/tavrel" is kept as "tavrel", a bare name that the start code can hand to
  // platform::suite_program.
  auto browse = [&](const std::string& title, std::string& value, int field, bool name_only) {
    std::string name = value;
    WSelectFile("Programs files|*.exe;*|", 160, name, title);
    if (WInfoDialog(Exit_Confirmed) != 1) return;
    if (name_only) {
      std::size_t p = name.find_last_of(S.separator);
      if (p != std::string::npos) name = name.substr(p + 1);
    }
    value = name;
    WDialogSelect(Settings_Dialog);
    WDialogPutString(field, value);
  };
  for (;;) {
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    if (type == platform::Event_Close_Request) break;
    if (type != platform::Event_Push_Button) continue;
    if (m.value == 2) break;
    if (m.value == 1) {
      WDialogSelect(Settings_Dialog);
      WDialogGetString(1011, s.refinement);
      WDialogGetString(1012, s.plotting);
      WDialogGetString(1014, s.editor);
      WDialogGetString(1015, s.browser);
      if (win) {
        s.pdf_viewer.clear();
      } else {
        WDialogGetString(1001, s.pdf_viewer);
        if (!blank(s.pdf_viewer)) platform::set_pdf_viewer(trim_right(s.pdf_viewer));
      }
      WDialogGetString(1003, s.ps_viewer);
      // The list is built apart and then replaces the old one whole, so slots that are no longer
      // used end up empty.
      std::array<Quorbar_Tool, 4> tools{};
      int count = 0;
      for (int i = 0; i < 4; ++i) {
        std::string path, label;
        WDialogGetString(path_fields[i], path);
        WDialogGetString(label_fields[i], label);
        // A row without a path is dropped, even if it has a label, and later rows move up. With
        // paths in rows 1 and 3 the result is two tools, and row 3 becomes the second menu entry.
        if (blank(path)) continue;
        tools[count++] = Quorbar_Tool{trim_right(label).substr(0, 20), trim_right(path).substr(0, 80)};
      }
      s.tools = tools;
      s.tool_count = count;
      // Must follow the assignment of tools and tool_count, which it reads.
      Update_Tool_Menu(S);
      WDialogGetString(1045, s.prefix);
      int check = 0;
      WDialogGetCheckBox(1032, check);
      // The behaviour is looked at when Open_Quorbar_Window opens the window, once per run, so a
      // change made here shows at the next start.
      s.behaviour = check ? "onTop" : "Expose";
      break;
    }
    if (m.value == 1033) Write_Quorbar_Settings(S, "dialog_box");
    else if (m.value == 1038) browse("Select Tavrel program", s.refinement, 1011, true);
    else if (m.value == 1039) browse("Select Graviel program", s.plotting, 1012, true);
    else if (m.value == 1040) browse("Select editor program", s.editor, 1014, false);
    else if (m.value == 1041) browse("Select browser program", s.browser, 1015, false);
    else if (m.value == 1042) { if (!win) browse("Select PDF viewer program", s.pdf_viewer, 1001, false); }
    else if (m.value == 1043) browse("Select PostScript viewer program", s.ps_viewer, 1003, false);
    else if (m.value >= 1034 && m.value <= 1037) {
      // The choice goes into the tool's path at once (a later Cancel keeps it); the tool
      // count changes only when the dialog is confirmed.
      int i = m.value - 1034;
      // Works on a copy, so that comparing it with the text before tells a new choice from a
      // cancelled selector. The field is then written again to show the path as stored, cut to 80
      // characters.
      std::string path = s.tools[i].path;
      const std::string before = path;
      browse("Select external program #" + std::to_string(i + 1), path, path_fields[i], false);
      if (path != before) {
        s.tools[i].path = path.substr(0, 80);
        WDialogSelect(Settings_Dialog);
        WDialogPutString(path_fields[i], s.tools[i].path);
      }
    }
  }
  WDialogUnload(Settings_Dialog);
}

// ---------------------------------------------------------------------------------------------
// Working folder, selection, file types

const std::vector<File_Type>& File_Types() {
  // Each row ties a menu command to the filter of its file selector and to the extension looked
  // for in the current folder. An empty extension, as in the XY/XYS row, keeps
  // Update_File_Type_Menu from touching that item.
  static const std::vector<File_Type> types = {
      {40029, "Atom List File|*.atm|", "atm"},
      {40017, "Background File|*.bac|", "bac"},
      {40032, "Output Modalix File|*.bsr|", "bsr"},
      {40036, "Bond Valence Information File|*.bvs|", "bvs"},
      {40035, "General Input File|*.kxf|", "kxf"},
      {40034, "Crystallographic Information File|*.cif|", "cif"},
      {40039, "Reflection File|*.col|", "col"},
      {40022, "Intensity Correction File|*.cor|", "cor"},
      {40019, "Input Data File|*.dat|", "dat"},
      {40030, "Geometric Calculations File|*.dis|", "dis"},
      {40042, "Structure Factors File|*.fou|", "fou"},
      {40041, "Reflections Data File|*.fsq|", "fsq"},
      {40051, "Vistrel File|*.vzm;*.kxf|", "vzm"},
      {40038, "General Reflections File|*.hkl|", "hkl"},
      {40031, "Input Fourier File|*.inp|", "inp"},
      {40027, "Integrated Intensity File|*.int|", "int"},
      {40020, "Instrumental Resolution File|*.irf|", "irf"},
      {40023, "Microestructural Information File|*.mic|", "mic"},
      {40057, "Merged reflection File|*.mrg|", "mrg"},
      {40024, "Output General File|*.out|", "out"},
      {40018, "Input Control File|*.pcr|", "pcr"},
      {40056, "Peaks from Fourier Maps|*.pks|", "pks"},
      {40052, "Profile Refinement File|*.prf|", "prf"},
      {40037, "Input Sorvik File|*.red|", "red"},
      {40040, "Rejected Reflections File|*.rej|", "rej"},
      {40065, "Input file for Drevin|*.sat|", "sat"},
      {40021, "Numerical Profile File|*.shp|", "shp"},
      {40033, "Input Modalix File|*.smb|", "smb"},
      {40026, "Profile Output File|*.sub|", "sub"},
      {40025, "Summary Information File|*.sum|", "sum"},
      {40066, "Drevin Output File|*.sup|", "sup"},
      {40028, "Symmetry Output File|*.sym|", "sym"},
      {40059, "XY/XYS File|*.xy; *.xys|", ""},
  };
  return types;
}

// Cuts the selected name at its first dot: "lab6.prf" gives the code "lab6" and the type "prf". At
// most three characters of the type are kept, so "lab6.xrdml" gives "xrd". Without a dot the whole
// name is the code, and an empty name leaves both empty.
void Split_Selected_File(Quorbar_State& S, bool upper_type) {
  S.code.clear();
  S.type.clear();
  std::string name = trim_right(S.selected_file);
  if (name.empty()) return;
  std::size_t dot = name.find('.');
  if (dot == std::string::npos) {
    S.code = name;
    return;
  }
  S.code = name.substr(0, dot);
  S.type = name.substr(dot + 1, 3);
  // Changes the letters a to z only; the type is then shown in capitals. The code keeps its case,
  // since file names are built from it.
  if (upper_type)
    for (char& c : S.type)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Must run after Read_Quorbar_Settings, which sets the separator and may have moved the process to
// the last working folder.
void Get_Quorbar_Arguments(Quorbar_State& S, const std::vector<std::string>& args) {
  S.working_folder.clear();
  S.code.clear();
  S.data_file.clear();
  S.type.clear();
  S.selected_file.clear();
  // With one or two arguments the first names the file; with any other number they are ignored.
  // "data/lab6.pcr" gives the folder "data/" and the file "lab6.pcr".
  if (args.size() == 1 || args.size() == 2) {
    const std::string& a = args[0];
    std::size_t p = a.find_last_of(S.separator);
    if (p != std::string::npos) {
      S.working_folder = a.substr(0, p + 1);
      S.selected_file = a.substr(p + 1);
    } else {
      S.selected_file = a;
    }
  }
  if (S.working_folder.empty()) {
    S.working_folder = platform::current_folder();
    if (S.working_folder.empty() || S.working_folder.back() != S.separator)
      S.working_folder += sep(S);
  } else {
    // Later steps look for names such as S.code + ".pcr" without a folder, so the process has to
    // be in the folder that was given.
    IOsDirChange(S.working_folder);
  }
  Split_Selected_File(S, false);
}

std::string Folder_Status_Text(const std::string& folder) {
  std::string f = trim_right(folder);
  // A text of 76 characters or more is shortened to 5 + 3 + 67 = 75: its start, three dots and its
  // last 67 characters, where the folder's own name stands. One of 75 is shown whole.
  if (f.size() >= 76) return f.substr(0, 5) + "..." + f.substr(f.size() - 67);
  return f;
}

// The odd parts hold captions and the even parts values, so a later change rewrites just parts 2,
// 4 or 6. The date is set here and stays as it was at this call.
void Show_Status(Quorbar_State& S) {
  set_status_part(1, "Working Directory:");
  set_status_part(2, Folder_Status_Text(S.working_folder));
  set_status_part(3, "Code File:");
  set_status_part(4, S.code);
  set_status_part(5, "Type:");
  set_status_part(6, S.type);
  set_status_part(7, "Date:");
  set_status_part(8, today());
}

// Takes over the folder, code and type of the file the user picks. On a cancelled selector, or a
// name without a folder, the earlier selection stays.
void Select_File_Of_Type(Quorbar_State& S, const std::string& filter) {
  std::string name;
  WSelectFile(filter, 42, name, "Select Tavrel Suite Files");
  if (WInfoDialog(Exit_Confirmed) != 1) return;
  std::size_t p = name.find_last_of(S.separator);
  if (p == std::string::npos) return;
  S.working_folder = name.substr(0, p + 1);
  // The selector leaves the process in the chosen file's folder.
  IOsDirChange(S.working_folder);
  S.selected_file = name.substr(p + 1);
  Split_Selected_File(S, true);
  set_status_part(2, Folder_Status_Text(S.working_folder));
  set_status_part(4, S.code);
  set_status_part(6, S.type);
}

void Select_Suite_File(Quorbar_State& S) {
  Select_File_Of_Type(S, 
      "Input Control Files (*.pcr)|*.pcr|General Output Information (*.out)|*.out|"
      "Cristallographic Information Files (*.cif)|*.cif|General Input Files (*.kxf)|*.kxf|"
      "Input Modalix Files (*.smb)|*.smb|Fourier Input Files (*.inp)|*.inp|");
}

void Select_Working_Folder(Quorbar_State& S) {
  std::string folder = S.working_folder;
  WSelectDir(72, folder, "Select Working Directory");
  if (WInfoDialog(Exit_Confirmed) != 1) return;
  if (folder.empty() || folder.back() != S.separator) folder += sep(S);
  S.working_folder = folder;
  // The order matters: the menu update and the saved settings both read the process's current
  // folder, so the process has to move before either is called.
  IOsDirChange(folder);
  Update_File_Type_Menu();
  set_status_part(2, Folder_Status_Text(S.working_folder));
  Write_Quorbar_Settings(S, "");
}

// Enables a file type's menu entry when the current folder holds at least one regular file with
// that extension and disables it otherwise. The comparison is exact, so "LAB6.DAT" does not enable
// the entry for "dat".
void Update_File_Type_Menu() {
  std::vector<std::string> present;
  // With the error code, a folder that cannot be opened gives an empty listing instead of an
  // exception, and the typed entries are then disabled.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(platform::current_folder(), ec)) {
    if (!e.is_regular_file(ec)) continue;
    std::string ext = e.path().extension().string();
    // The extension comes with its dot, which the table does not have.
    if (!ext.empty()) present.push_back(ext.substr(1));
  }
  for (const File_Type& t : File_Types()) {
    if (!*t.pattern) continue;
    bool found = false;
    for (const std::string& ext : present) found = found || ext == t.pattern;
    WMenuSetState(t.id, 1, found ? 1 : 0);
  }
}

// Forgets the code and the type; selected_file and the working folder stay. With an empty code the
// programs of the menu start without a file.
void Clear_Selected_File(Quorbar_State& S) {
  S.code.clear();
  S.type.clear();
  set_status_part(4, "");
  set_status_part(6, "");
}

// ---------------------------------------------------------------------------------------------
// Starting programs

std::vector<std::string> Split_Words(const std::string& text) {
  // Splits at blanks outside double quotes; the quotes themselves are dropped. xterm -e "my tool"
  // gives three words, the last being my tool, and a quote inside a word joins on: a"b c"d is the
  // one word ab cd. A quote left open runs to the end of the text.
  std::vector<std::string> words;
  std::string word;
  // any records that a word has begun, which an empty word cannot show. So "" yields an empty
  // word, while a run of several blanks yields none.
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  // The last word has no blank after it to end it.
  if (any) words.push_back(word);
  return words;
}

// Builds the argument list in the order prefix, program, arguments. A blank program gives an empty
// list even when a prefix is wanted, and callers take that as nothing to start.
std::vector<std::string> Suite_Command(Quorbar_State& S, const std::string& program,
                                       const std::vector<std::string>& arguments, bool with_prefix) {
  std::vector<std::string> argv;
  if (blank(program)) return argv;
  if (with_prefix) argv = Split_Words(S.settings.prefix);
  std::string p = trim_right(trim_left(program));
  // A program given with its own quotes is one word; plain, the whole text names it.
  if (p.find('"') != std::string::npos) {
    for (const std::string& w : Split_Words(p)) argv.push_back(w);
  } else {
    argv.push_back(p);
  }
  // start_with and start_plotting pass an empty string when they found no file; dropping it here
  // starts the program without an argument instead of with an empty one.
  for (const std::string& a : arguments)
    if (!a.empty()) argv.push_back(a);
  return argv;
}

// For arguments given as one text: it is split into words, so a name with blanks needs quotes. The
// form taking a list keeps each entry as one argument.
std::vector<std::string> Suite_Command(Quorbar_State& S, const std::string& program,
                                       const std::string& argument, bool with_prefix) {
  return Suite_Command(S, program, Split_Words(argument), with_prefix);
}

void Run_Suite_Program(Quorbar_State& S, const std::string& program,
                       const std::vector<std::string>& arguments, bool with_prefix) {
  // The command is built without the prefix first, so the test for emptiness concerns the program
  // alone and a terminal is not opened for nothing.
  std::vector<std::string> command = Suite_Command(S, program, arguments, false);
  if (command.empty()) return;
  std::vector<std::string> argv;
  if (with_prefix) argv = prefix_words(S);
  argv.insert(argv.end(), command.begin(), command.end());
  // The toolbar does not wait for the program nor check its start.
  IOsCommand(argv, false, false);
}

bool Windowed_Refinement(const std::string& program) {
  const std::string p = trim_right(trim_left(program));
  if (p.empty()) return false;
  // Only the first character tells the build, whatever follows.
  return p[0] == 'w' || p[0] == 'W';
}

// The order of the names is the order of preference: the first one that exists wins, and an empty
// string means none does. Names without a folder are looked for in the current one.
std::string First_Existing(const std::vector<std::string>& names) {
  for (const std::string& n : names)
    if (exists(n)) return n;
  return "";
}

void Edit_Text_File(Quorbar_State& S, const std::string& file) {
  const std::string& editor = S.settings.editor;
  if (blank(editor)) {
    // -1 means that no editor window is open. There is one at a time: while it is open a further
    // request does nothing, and Quorbar_Event_Loop sets the -1 again when it is closed.
    if (S.editor_window != -1) return;
    Child_Window spec;
    spec.title = "Tavrel Suite Editor";
    spec.width = 800;
    spec.height = 600;
    WindowOpenChild(S.editor_window, spec);
    WEditFile(trim_right(file), 39, 0);
    return;
  }
  Run_Suite_Program(S, editor, {trim_right(file)});
}

void Open_Web_Page(Quorbar_State& S, const std::string& address) {
  if (blank(S.settings.browser)) return;
  std::vector<std::string> argv = Split_Words(S.settings.browser);
  // The address goes last as a single argument, and the console prefix is not used here.
  argv.push_back(address);
  IOsCommand(argv, false, false);
}

bool Control_File_Needs_Data(const std::string& pcr_path) {
  // Five lines are looked at, and the line after each "!Job" line among them.
  const std::vector<std::string> lines = read_lines(pcr_path, 10);
  // at moves over the lines read while n counts the lines looked at. A "!Job" line uses up the
  // line after it without counting it, so five steps can need up to ten lines, the limit given to
  // read_lines.
  std::size_t at = 0;
  for (int n = 0; n < 5 && at < lines.size();) {
    ++n;
    // The marks are looked for in the first 20 characters of a line only.
    std::string head = lines[at++].substr(0, 20);
    if (head.find("NPATT") != std::string::npos) return false;
    if (head.find("!Job") != std::string::npos) {
      // A "!Job" line with nothing after it settles nothing, and the answer stays that data are
      // needed.
      if (at >= lines.size()) break;
      const std::optional<double> job = number_words::first_real(lines[at++]);
      // A line that does not begin with a number is taken as asking for a data file.
      if (job && std::abs(*job) > 1) return false;
    }
  }
  // Reached when none of the lines looked at ruled data out. With "!Job" followed by "2 7 1" the
  // number 2 has returned false above, while 0, 1 and -1 lead here.
  return true;
}

// Starts the refinement with what the selection allows: alone without a code or a control file,
// with the code when data are at hand or not needed, and otherwise with a data file the user is
// asked for. Cancelling that question starts nothing.
void Run_Refinement_Program(Quorbar_State& S) {
  const std::string setting = trim_right(S.settings.refinement);
  if (setting.empty()) return;
  // Judged on the setting as typed, because the test looks at the first character and the name
  // resolved below may begin with a folder. The result decides both the arguments and whether the
  // console prefix is used.
  const bool windowed = Windowed_Refinement(setting);
  // The suite's own build is taken from beside the launcher when it is there.
  const std::string program = setting.find('"') != std::string::npos ? setting : platform::suite_program(setting);
  const std::string& c = S.code;
  // The starts do not wait for the program, so this shows the files present at that moment, not
  // those the program will write.
  auto refresh = [] { Update_File_Type_Menu(); };
  if (blank(c)) {
    Run_Suite_Program(S, program, {}, !windowed);
    return refresh();
  }
  if (!exists(c + ".pcr")) {
    Run_Suite_Program(S, program);
    return refresh();
  }
  // Each name is one argument, whatever blanks it holds.
  const std::vector<std::string> own =
      windowed ? std::vector<std::string>{c} : std::vector<std::string>{c, c, "lprompt"};
  // Any one of these files next to the control file counts as data; which one it is does not
  // matter here.
  bool data = !First_Existing({c + ".dat", c + ".uxd", c + ".udf", c + ".csv", c + ".xrdml",
                               c + ".int"}).empty();
  // The control file is opened only when no data file was found.
  if (data || !Control_File_Needs_Data(c + ".pcr")) {
    Run_Suite_Program(S, program, own, !windowed);
    return refresh();
  }
  // The selector is offered the data file chosen before, if there was one.
  std::string name = S.data_file;
  WSelectFile("Data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", 168, name,
              "Select data file");
  if (WInfoDialog(Exit_Confirmed) != 1) return;
  std::size_t p = name.find_last_of(S.separator);
  // The data file is passed on by its bare name, so the process moves to its folder first.
  if (p != std::string::npos) IOsDirChange(name.substr(0, p + 1));
  S.data_file = p == std::string::npos ? name : name.substr(p + 1);
  const std::vector<std::string> arg = windowed ? std::vector<std::string>{c, S.data_file}
                                                : std::vector<std::string>{c, S.data_file, "lprompt"};
  Run_Suite_Program(S, program, arg, !windowed);
  refresh();
}

// Lets the user type or pick a command and starts it with button 1. Button 2 or closing the window
// leaves without a start; each way out ends at the unload below.
void Run_Script_Dialog(Quorbar_State& S) {
  if (!WDialogLoad(Script_Dialog)) return;
  WDialogPutString(1046, "");
  WDialogShow(-1, -1, 0, Semi_Modeless);
  for (;;) {
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    if (type == platform::Event_Close_Request) break;
    if (type != platform::Event_Push_Button) continue;
    if (m.value == 2) break;
    if (m.value == 1047) {
      std::string name;
      WSelectFile("Programs/Scripts files|*.exe;*;*.bat|", 168, name, "Select Script/Program");
      if (WInfoDialog(Exit_Confirmed) == 1) {
        std::size_t p = name.find_last_of(S.separator);
        if (p != std::string::npos) IOsDirChange(name.substr(0, p + 1));
        WDialogSelect(Script_Dialog);
        WDialogPutString(1046, name);
      }
    } else if (m.value == 1) {
      std::string text;
      WDialogSelect(Script_Dialog);
      WDialogGetString(1046, text);
      // The prefix and the words of the field: the prefix alone for a blank field; nothing
      // to start when both are blank.
      const std::vector<std::string> command = Split_Words(text);
      std::vector<std::string> argv = prefix_words(S);
      argv.insert(argv.end(), command.begin(), command.end());
      if (!argv.empty()) IOsCommand(argv, false, false);
      break;
    }
  }
  WDialogUnload(Script_Dialog);
}

// Turns a menu command into the file to show and whether the text editor shows it. An empty path
// means that the command is not a manual, and Quorbar_Dispatch relies on that to go on looking.
Manual Manual_Of(Quorbar_State& S, int id) {
  const bool win = S.os_tag == "WIND";
  struct Entry { int id; const char* name; char kind; };  // h help, p pdf/docs, t text
  static const Entry entries[] = {
      {40074, "modalix", 'h'}, {40046, "valsum", 'h'}, {40047, "sorvik", 'h'},
      {40083, "selvane", 'h'}, {40086, "dicvol06", 'h'}, {40092, "scribon", 'h'},
      {40062, "fourier", 'h'}, {40090, "vistrel", 'h'},
      {40077, "modalix.pdf", 'p'}, {40080, "valsum.pdf", 'p'}, {40075, "sorvik.pdf", 'p'},
      {40084, "selvane.pdf", 'p'}, {40087, "dicvol06.pdf", 'p'}, {40093, "scribon.pdf", 'p'},
      {40089, "fourier.pdf", 'p'}, {40098, "Tavrel_Manual.pdf", 'p'},
      {40049, "Flipping_Ratios_in_Tavrel.pdf", 'p'}, {40099, "TOF_Tavrel.pdf", 'p'},
      {40091, "vistrel.pdf", 'p'}, {40095, "graviel.pdf", 'p'},
      {40079, "modalix.inf", 't'}, {40081, "valsum.inf", 't'}, {40082, "sorvik.inf", 't'},
      {40085, "selvane.inf", 't'}, {40088, "dicvol06.inf", 't'}, {40054, "ito15.inf", 't'},
      {40094, "Kelvor.inf", 't'}, {40058, "Zendrel.inf", 't'}, {40015, "nimrax.inf", 't'},
      {40073, "treor90.inf", 't'}, {40096, "graviel.inf", 't'}, {40061, "tavrelc.inf", 't'},
      {40097, "graviel.new", 't'}, {40060, "Tavrel_News.htm", 'p'},
      {40068, "graviel_news.htm", 'p'}};
  // This manual lies beside the help folder, not in it. From "/opt/suite/Html/" the last separator
  // is dropped and the text cut after the one before, which leaves "/opt/suite/" and gives
  // "/opt/suite/scribon_htman/index.htm".
  if (id == 40050) {
    std::string help = S.help_dir;
    if (!help.empty() && help.back() == S.separator) help.pop_back();
    std::size_t p = help.find_last_of(S.separator);
    std::string parent = p == std::string::npos ? "" : help.substr(0, p + 1);
    return {parent + "scribon_htman" + sep(S) + "index.htm", false};
  }
  for (const Entry& e : entries) {
    if (e.id != id) continue;
    // The table holds help names without an extension because it depends on the system; the other
    // kinds are full file names in the Docs folder.
    if (e.kind == 'h') return {S.help_dir + e.name + (win ? ".chm" : ".html"), false};
    return {S.docs_dir + e.name, e.kind == 't'};
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Dimension file

namespace {

// Stands in for a dimension file with fewer than four lines. The first four rows must keep this
// order, since limits are matched to lines by position and not by name.
const char* const Dimension_Template[5] = {
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern",
    "MaxREFLX  = 20000     ! Maximum number of reflections",
    "MaxPARAM  =   300     ! Maximum number of free parameters",
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
    "shorten   =  0.7      ! Control the size of the window corresponding to the wtavrel program"};

// The integer read in free format from the text between the first "=" and the first "!".
bool read_limit(const std::string& line, int& value) {
  // Both marks are needed, "=" before "!". "MaxPARAM  =   300     ! ..." gives 300; on a line of
  // another shape, or without a number, value is left alone and the caller's default stands.
  std::size_t e = line.find('='), b = line.find('!');
  if (e == std::string::npos || b == std::string::npos || b <= e) return false;
  const std::optional<int> v = number_words::first_int(std::string_view(line).substr(e + 1, b - e - 1));
  if (v) value = *v;
  return v.has_value();
}

std::size_t shorten_line(const std::vector<std::string>& lines) {
  // The search starts at the fifth line because the first four belong to the limits, even if one
  // of their comments holds the word.
  for (std::size_t i = 4; i < lines.size(); ++i)
    if (lines[i].find("shorten") != std::string::npos) return i;
  return std::string::npos;
}

}  // namespace

// Gives the lines along with the values, because Dimension_Text later puts new values into those
// same lines and so keeps their comments.
void Read_Dimension_Lines(const std::string& path, std::vector<std::string>& lines,
                          Dimension_Values& values) {
  values = Dimension_Values{};
  lines.clear();
  for (std::string& line : read_lines(path, 34)) lines.push_back(line.substr(0, 512));
  // This also covers a file that does not exist, for which read_lines gives no lines. The values
  // then stay at their defaults.
  if (lines.size() < 4) {
    lines.assign(std::begin(Dimension_Template), std::end(Dimension_Template));
    return;
  }
  int* limits[4] = {&values.max_point, &values.max_reflx, &values.max_param, &values.max_overl};
  // The result is not needed: a line that cannot be read leaves the default in its limit.
  for (int i = 0; i < 4; ++i) read_limit(lines[i], *limits[i]);
  std::size_t s = shorten_line(lines);
  if (s != std::string::npos) {
    std::size_t e = lines[s].find('=');
    const std::optional<double> v =
        e == std::string::npos ? std::nullopt : number_words::first_real(std::string_view(lines[s]).substr(e + 1));
    // A shorten line without "=", without a number or with an infinite one or NaN gives 0.7. With
    // no such line at all the default of Dimension_Values stays.
    values.shorten = v && std::isfinite(*v) ? *v : 0.7;
  }
}

// Works on its own copy of the lines and replaces just the value fields, so comments and
// additional lines come through. Lines that read_limit would refuse for their marks are left as
// they are here too.
std::vector<std::string> Dimension_Text(std::vector<std::string> lines, const Dimension_Values& v) {
  const int limits[4] = {v.max_point, v.max_reflx, v.max_param, v.max_overl};
  for (std::size_t i = 0; i < 4 && i < lines.size(); ++i) {
    std::string& l = lines[i];
    std::size_t e = l.find('='), b = l.find('!');
    if (e == std::string::npos || b == std::string::npos || b <= e) continue;
    // Characters after "=" up to two before "!" hold the value; the one before "!" stays.
    std::size_t room = b - e >= 2 ? b - e - 2 : 0;
    std::string digits = std::to_string(limits[i]);
    // The value is set to the right in at most the first seven places after "=". In "MaxPARAM  =
    // 300     ! ..." the "=" is at 10 and the "!" at 22, so room is 10 and width 7, and a new 450
    // goes to places 15 to 17.
    std::size_t width = std::min<std::size_t>(7, room);
    // A value that does not fit its field leaves the line as it was, so its comment survives.
    if (digits.size() > width) continue;
    // The whole field is blanked first, so no digit of a longer old value is left beside the new
    // one.
    for (std::size_t k = 0; k < room; ++k) l[e + 1 + k] = ' ';
    l.replace(e + 1 + width - digits.size(), digits.size(), digits);
  }
  std::size_t s = shorten_line(lines);
  if (s != std::string::npos) {
    std::string& l = lines[s];
    std::size_t e = l.find('=');
    if (e != std::string::npos) {
      // Seven characters are replaced from the second place after "=". A shorter line is filled
      // with blanks first so that all seven exist; 0.7 then goes in as " 0.700" and one blank.
      if (l.size() < e + 2 + 7) l.resize(e + 2 + 7, ' ');
      l.replace(e + 2, 7, fixfmt::F(v.shorten, 6, 3) + " ");
    }
  }
  // Also removes blanks added above when the line was filled up.
  for (std::string& l : lines) l = trim_right(l);
  return lines;
}

// Reads the dimension file, lets the user change the values and writes the file back. Leaving the
// dialog by anything but button 1 returns before the file is touched.
void Write_Tavrel_Dim(Quorbar_State& S) {
  std::vector<std::string> lines;
  Dimension_Values v;
  Read_Dimension_Lines(S.dim_path, lines, v);
  if (!WDialogLoad(Dimension_Dialog)) return;
  WDialogPutInteger(1048, v.max_point);
  WDialogPutInteger(1049, v.max_reflx);
  WDialogPutInteger(1050, v.max_param);
  WDialogPutInteger(1051, v.max_overl);
  // Shown with three decimals; the blanks that fill the number to six places are taken off for the
  // text field.
  std::string shown = fixfmt::F(v.shorten, 6, 3);
  WDialogPutString(1052, shown.erase(0, shown.find_first_not_of(' ')));
  // The fraction is typed as text: one that is no number is refused saying why, and the dialog
  // is shown again, so that it never becomes the old value unseen.
  for (;;) {
    WDialogShow(-1, -1, 0, Modal);
    if (WInfoDialog(Exit_Button) != 1) {
      WDialogUnload(Dimension_Dialog);
      return;
    }
    std::string typed;
    WDialogGetString(1052, typed);
    typed = trim_right(trim_left(typed));
    // On success the number is already in v.shorten. The dialog stays loaded while the loop
    // repeats, so the other fields keep what was typed and are read once the loop ends.
    if (fixfmt::parse_free_real(typed, v.shorten)) break;
    WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1,
                "Fractional size of the windows reserved for wtavrel: \"" + typed + "\" is not a number",
                "Setting the dimensions of Tavrel Arrays");
  }
  WDialogGetInteger(1048, v.max_point);
  WDialogGetInteger(1049, v.max_reflx);
  WDialogGetInteger(1050, v.max_param);
  WDialogGetInteger(1051, v.max_overl);
  // The integer fields have to be read before this, while the dialog is still loaded.
  WDialogUnload(Dimension_Dialog);
  std::string text;
  for (const std::string& l : Dimension_Text(lines, v)) text += l + "\n";
  // A file that cannot be written is left as it was, without a box.
  write_replaced(S.dim_path, text, false);
}

// ---------------------------------------------------------------------------------------------
// Main window, event loop and dispatcher

void Open_Quorbar_Window(Quorbar_State& S) {
  // The kit's window flags: 103, with the flag that keeps the window on top when asked for.
  const int flags = trim_right(S.settings.behaviour) == "onTop" ? 103 | Stays_On_Top : 103;
  WindowOpen("Tavrel Suite ToolBar", 985, 1, Main_Menu, flags);
  WMenu(Main_Menu);
  WMenuToolbar(Main_Toolbar);
  // Eight widths and eight styles; the alternating 0 and 1 follow the captions and values that
  // Show_Status writes. The parts have to be set up before it fills them.
  WindowStatusBarParts(8, {1200, 4350, 650, 1400, 410, 560, 425, -1}, {0, 1, 0, 1, 0, 1, 0, 1});
  Show_Status(S);
}

// Runs until the exit command sets S.quit, which leaves without a question, or until closing the
// main window is confirmed. Saving the settings is left to Main_Quorbar, so both ways out save
// them.
void Quorbar_Event_Loop(Quorbar_State& S) {
  S.quit = 0;
  // The menu states are set before the first message, so the first menu opened already matches the
  // folder and the tools.
  Update_File_Type_Menu();
  Update_Tool_Menu(S);
  for (;;) {
    int type = 0;
    Win_Message m;
    WMessage(type, m);
    if (type == platform::Event_Menu) {
      Quorbar_Dispatch(S, m.value);
      if (S.quit == 1) return;
    } else if (type == platform::Event_Close_Request) {
      // Closing the editor window closes that window alone; setting -1 lets Edit_Text_File open a
      // new one.
      if (S.editor_window != -1 && m.win == S.editor_window) {
        WindowCloseChild(S.editor_window);
        S.editor_window = -1;
        continue;
      }
      // Window 0 is the main one; close requests of other windows do not end the toolbar.
      if (m.win != 0) continue;
      WMessageBox(3, 2, 1, "Do you really want to quit the Tavrel Suite toolbar ?", "Exit");
      if (WInfoDialog(Exit_Button) == 1) return;
    }
  }
}

namespace {

void start_with(Quorbar_State& S, const std::string& program,
                const std::vector<std::string>& candidates, bool prefix, bool refresh) {
  // Without a code the candidates would be bare extensions such as ".pcr", so they are not looked
  // up. When none of the candidates exists the program still starts, without a file.
  std::string arg = blank(S.code) ? "" : First_Existing(candidates);
  Run_Suite_Program(S, platform::suite_program(program), {arg}, prefix);
  if (refresh) Update_File_Type_Menu();
}

void start_plotting(Quorbar_State& S, const std::string& program, std::vector<std::string> extra,
                    const std::string& message) {
  const std::string& c = S.code;
  std::string arg;
  if (!blank(c)) {
    // A profile file comes before the data file, and the extra extensions are tried last. For the
    // code "lab6" the order starts lab6.prf, lab6_1.prf, lab6.dat.
    std::vector<std::string> names = {c + ".prf", c + "_1.prf", c + ".dat"};
    for (const std::string& e : extra) names.push_back(c + e);
    arg = First_Existing(names);
    // The box reports the missing file, and the program is then started without one.
    if (arg.empty()) Show_Error_Box(message);
  }
  Run_Suite_Program(S, platform::suite_program(program), {arg});
}

void about() {
  if (!WDialogLoad(About_Dialog)) return;
  WDialogPutString(1021, "Toolbar Tavrel Suite Program (2.05)");
  WDialogPutString(1023, "July-2011");
  WDialogPutString(1022, "The Tavrel Suite developers");
  WDialogShow(-1, -1, 0, Modal);
  WDialogUnload(About_Dialog);
}

}  // namespace

// Looks for the command first among the file types, then the manuals, then the tools, and last in
// the switch. The first match ends the search, so an identifier used in one of the tables never
// reaches the switch.
void Quorbar_Dispatch(Quorbar_State& S, int id) {
  // A reference, so the names below are built from the code selected at this moment; it may be
  // empty, which start_with and start_plotting check.
  const std::string& c = S.code;
  const bool win = S.os_tag == "WIND";
  const std::string web = "https://tavrel.example.org";
  for (const File_Type& t : File_Types())
    if (t.id == id) return Select_File_Of_Type(S, t.filter);
  Manual manual = Manual_Of(S, id);
  if (!manual.path.empty()) {
    if (manual.editor) Edit_Text_File(S, manual.path);
    else WHelpFile(manual.path);
    return;
  }
  static const int tool_ids[4] = {40117, 40112, 40114, 40115};
  for (int i = 0; i < 4; ++i)
    if (id == tool_ids[i]) {
      // A slot without a tool does nothing, but its command still ends here.
      if (i < S.settings.tool_count) Run_Suite_Program(S, S.settings.tools[i].path);
      return;
    }
  switch (id) {
    case 40003: Edit_Text_File(S, S.selected_file); break;
    // Saved at once so that the folder of the selected file is recorded as the last one.
    case 40005: Select_Suite_File(S); Write_Quorbar_Settings(S, ""); break;
    // Only sets the flag; the event loop sees it as soon as this call returns.
    case 40009: S.quit = 1; break;
    case 40010: Edit_Quorbar_Settings(S); break;
    case 40011: Show_Info_Box("Sorry, It is under construction!"); break;
    case 40013: Open_Web_Page(S, web + "/sites/tavrel/php/downloads.html"); break;
    case 40014: about(); break;
    case 40016: Open_Web_Page(S, web + "/sites/tavrel/php/Tavrel_News.htm"); break;
    case 40043: Select_Working_Folder(S); break;
    case 40055: Clear_Selected_File(S); Update_File_Type_Menu(); break;
    case 40070: Run_Script_Dialog(S); break;
    case 40071: Write_Tavrel_Dim(S); break;
    case 40106:
      Show_Info_Box("This program is no longer started from the toolbar: start it from its own folder.");
      break;
    case 40006: start_with(S, "gsorvik", {c + ".red"}, false, true); break;
    case 40007: Run_Suite_Program(S, platform::suite_program("selvane")); break;
    case 40101: start_with(S, "gvalsum", {c + ".kxf"}, false, true); break;
    // The WIND build has its own window and goes without the prefix; the other one is a console
    // program and needs it. Command 40109 follows the same pattern.
    case 40102: start_with(S, win ? "wdicvol06" : "dicvol06", {c + ".dic"}, !win, true); break;
    case 40103: start_with(S, "scribon", {c + ".pcr"}, false, false); break;
    case 40104: Run_Refinement_Program(S); break;
    case 40105: start_with(S, "ombrel", {c + ".inp", c + ".bin"}, false, false); break;
    // For the code "lab6" this tries lab6.vzm, then lab61.vzm, then lab6.kxf.
    case 40107: start_with(S, "vistrel", {c + ".vzm", c + "1.vzm", c + ".kxf"}, false, false); break;
    case 40108:
      if (win) start_plotting(S, "graviel", {}, "Sorry, good file for Graviel not found!");
      else Show_Info_Box("Sorry, this version of Graviel is not running under Linux/MacOS!");
      break;
    case 40109: start_with(S, win ? "wtreor90" : "treor90", {c + ".inp"}, !win, true); break;
    case 40110: start_with(S, "gmodalix", {c + ".smb"}, false, true); break;
    case 40111:
      start_plotting(S, "graviel-2006", {".xys", ".xy"}, "Sorry, good file for Graviel-2006 not found!");
      break;
    case 40113: Run_Suite_Program(S, "pellix"); break;
    case 40118: start_with(S, "drevin", {c + ".sat"}, true, true); break;
    case 40119:
      // Looked for in the suite folder before the start, so that a suite without this program
      // gives a message instead of a start that nobody checks.
      if (!exists(S.suite_dir + (win ? "nscribon.exe" : "nscribon")))
        Show_Info_Box("Sorry, this version of Scribon is not implemented yet!");
      else start_with(S, "nscribon", {c + ".pcr"}, false, false);
      break;
    default: break;  // popups and commands without an action
  }
}

// The order carries meaning: the settings give the separator and folder the arguments need, the
// window needs the behaviour setting and the selection for its status bar, and the settings are
// written after the loop to record the folder in use at the end.
int Main_Quorbar(const std::vector<std::string>& args) {
  Quorbar_State S;
  Read_Quorbar_Settings(S);
  Get_Quorbar_Arguments(S, args);
  Open_Quorbar_Window(S);
  Quorbar_Event_Loop(S);
  Write_Quorbar_Settings(S, "");
  // The window may be gone by now, so it is closed only if it still exists.
  if (platform::window(0)) platform::close_window(0);
  return 0;
}

}  // namespace quorbar
