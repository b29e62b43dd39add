/*
 * Runs the program from start to exit: settings load, command line, main window, event loop,
 * settings save. The run's state is passed by reference through these steps, and its path
 * separator, platform tag and folders are set by the load and reused later by the command-line,
 * file-selection and save steps. The process's current folder is shared state too: loading, the
 * command line and file selection move it, and saving records it before going back to the starting
 * folder. The status bar writers fill the value parts beside fixed labels.
 */
#include "zendrel/zendrel_init.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/window/ksx_message_window.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_plot.h"

namespace zendrel {

namespace {

namespace PK = pull_kit;

std::string trim_right(const std::string& s) { return fixfmt::trimmed(s); }
// Strips blanks only, so a leading tab stays; a string of nothing but blanks becomes empty.
std::string trim_left(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b);
}
std::string trim(const std::string& s) { return trim_right(trim_left(s)); }

// The values always go to the main window's bar, whichever window is the current output window.
void set_status(int part, const std::string& text) { platform::set_status_text(0, part, text); }

}  // namespace

// Needs Suite_Dir, OS_Tag and Path_Sep already set. Under "WIND" with a blank Suite_Dir the result
// is a bare name, resolved against the current folder; elsewhere the file sits in .tvs below HOME.
// The reading flag changes only the capital letter of the "WIND" name.
std::string Settings_Path(Zendrel_State& S, bool reading) {
  const std::string sep(1, S.Run.Path_Sep);
  if (S.Run.OS_Tag == "WIND") {
    const std::string name = reading ? "Zendrel.set" : "zendrel.set";
    if (trim(S.Run.Suite_Dir).empty()) return name;
    return trim_right(S.Run.Suite_Dir) + sep + name;
  }
  return trim_right(platform::environment_variable("HOME")) + sep + ".tvs" + sep + "zendrel.set";
}

void LOAD_SETTINGS_ZENDREL(Zendrel_State& S) {
  S.Run.Suite_Dir = platform::environment_variable("TAVREL");
  const platform::OS_Info os = platform::os_info();
  S.Run.OS_Tag = os.type == 6 ? "WIND" : "UNIX";
  S.Run.Path_Sep = os.separator;
  const std::string path = trim_left(Settings_Path(S, true));
  // Taken before a stored folder can move the process, because SAVE_SETTINGS_ZENDREL returns here
  // at the end.
  S.Run.Work_Dir = platform::current_folder();
  if (!platform::file_exists(trim_right(path))) return;
  std::ifstream in(trim_right(path));
  std::string raw;
  while (file_units::get_line(in, raw)) {
    // Files with CR LF line ends leave a CR here, which would otherwise end up in the folder name.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = trim_left(raw.substr(0, std::min<std::size_t>(raw.size(), 80)));
    if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
    // Five letters decide, in either case, so "LastDirectory = /data/run" matches and yields
    // "/data/run" after the equals sign and blank are dropped.
    if (KSX_String_Utilities::l_case(line.substr(0, 5)) != "lastd") continue;
    const std::size_t eq = line.find('=');
    S.Run.Last_Dir = trim_left(eq == std::string::npos ? line : line.substr(eq + 1));
    if (!trim(S.Run.Last_Dir).empty()) PK::IOsDirChange(trim_right(S.Run.Last_Dir));
  }
}

// Uses just the folder part of the first argument: "/data/run/job.kxf" moves to "/data/run", while
// a bare "job.kxf" leaves the folder alone.
void LINE_ARGUMENTS(Zendrel_State& S, const std::vector<std::string>& args) {
  S.Run.Start_Dir.clear();
  if (args.empty()) return;
  const std::string& arg = args[0];
  const std::size_t i = arg.rfind(S.Run.Path_Sep);
  if (i != std::string::npos) S.Run.Start_Dir = trim(arg.substr(0, i));
  if (!S.Run.Start_Dir.empty()) PK::IOsDirChange(S.Run.Start_Dir);
}

void MAIN_WINDOW(Zendrel_State& S) {
  PK::WindowOpen("Zendrel Program", 900, 700, Main_Menu);
  PK::WMenuToolbar(File_Toolbar, 1);
  CREATE_STATUSBAR();
  S.View_2D.Hkl_Window = -1;
}

// Parts count from 0: labels go in 1, 3 and 5, and the writers below put each value in the part
// after its label. The window must be open first.
void CREATE_STATUSBAR() {
  PK::WindowStatusBarParts(7, {900, 5000, 720, 850, 290, 600, -1}, {0, 1, 0, 1, 0, 1, 0});
  PK::WindowOutStatusBar(1, "Cell Parameters:");
  PK::WindowOutStatusBar(3, "Space group:");
  PK::WindowOutStatusBar(5, "HKL:");
}

// Fixed widths keep the numbers in columns: a length of 5.431 becomes "5.4310" right-aligned in 12
// characters. Only trailing blanks are cut, as the leading ones carry the alignment.
void WRITE_CELL_STATUSBAR(const KSX_Crystal_Metrics::Cell_Type& cell) {
  std::string t;
  for (double v : cell.cell_len) t += fixfmt::F(v, 12, 4);
  for (double v : cell.cell_ang) t += fixfmt::F(v, 8, 2);
  set_status(2, trim_right(t));
}

// Falls back from HM_Symbol to Hall_Symbol and then to "Unknown", so the part is never left blank.
void WRITE_SPGR_STATUSBAR(const KSX_Crystallographic_Symmetry::SpaceGroup_Type& group) {
  std::string t = trim(group.HM_Symbol.substr(0, std::min<std::size_t>(group.HM_Symbol.size(), 20)));
  if (t.empty()) t = trim(group.Hall_Symbol.substr(0, std::min<std::size_t>(group.Hall_Symbol.size(), 16)));
  if (t.empty()) t = "Unknown";
  set_status(4, t.substr(0, 20));
}

// Indices 1, -2, 10 show as "1  -2  10".
void WRITE_HKL_STATUSBAR(const std::array<int, 3>& hkl) {
  std::string t = trim(fixfmt::I(hkl[0], 5)) + "  " + trim(fixfmt::I(hkl[1], 5)) + "  " + trim(fixfmt::I(hkl[2], 5));
  set_status(6, t.substr(0, 20));
}

void Clear_Status_Values() {
  for (int part : {2, 4, 6}) set_status(part, "");
}

void SELECT_FILE(Zendrel_State& S) {
  std::string path = trim_right(platform::current_folder()) + std::string(1, S.Run.Path_Sep) + "*.kxf";
  PK::WSelectFile("Zendrel File|*.kxf|", 0, path, "Zendrel Files");
  // Cleared before the answer is checked, so a cancelled dialog leaves an empty name, which
  // READ_INPUT_FILE turns into Error_Flag.
  S.Run.Input_File.clear();
  if (PK::WInfoDialog(PK::Exit_Confirmed) != 1) return;
  path = trim_right(path);
  // For "/data/run/job.kxf" the last separator is at 9, giving folder "/data/run" and name
  // "job.kxf"; for "/job.kxf" it is at 0 and the folder kept is "/".
  const std::size_t i = path.rfind(S.Run.Path_Sep);
  if (i == std::string::npos) {
    S.Run.Input_File = path;
    return;
  }
  // The layer's selector does not change the folder: the program goes into the file's folder,
  // since the file is read by its bare name.
  PK::IOsDirChange(path.substr(0, i == 0 ? 1 : i));
  S.Run.Input_File = path.substr(i + 1);
}

void ABOUT() {
  if (!PK::WDialogLoad(122)) return;
  PK::WDialogSelect(122);
  PK::WDialogPutString(1180, Zendrel_Version);
  PK::WDialogPutString(1181, Zendrel_Date);
  PK::WDialogShow(-1, -1, 0, PK::Modal);
  PK::WDialogUnload(122);
}

void SAVE_SETTINGS_ZENDREL(Zendrel_State& S) {
  if (S.Run.OS_Tag != "WIND") {
    const std::string folder = trim_right(platform::environment_variable("HOME")) + std::string(1, S.Run.Path_Sep) + ".tvs";
    // With an error code these calls report failure without throwing; a folder that could not be
    // made then shows up as a failed open below.
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) std::filesystem::create_directories(folder, ec);
  }
  const std::string path = trim(Settings_Path(S, false));
  // Must precede the return to Work_Dir at the end, or the starting folder would be stored instead
  // of the last one used.
  S.Run.Last_Dir = platform::current_folder();
  const std::string text = "! Last Working Directory \n  LastDirectory = " + trim_right(S.Run.Last_Dir) + "\n   \n";
  int unit = -1;
  KSX_String_Utilities::get_logunit(unit);
  int status = unit < 0 ? file_units::IO_Open_Failed : file_units::open(unit, path, file_units::Mode::Replace);
  if (status == file_units::IO_OK) {
    const int written = file_units::write_text(unit, text);
    // The unit is closed even after a failed write, and close is told whether the text got
    // through. A write error is reported only if closing gave none of its own.
    status = file_units::close(unit, written == file_units::IO_OK);
    if (status == file_units::IO_OK && written != file_units::IO_OK) status = written;
  }
  if (status != file_units::IO_OK) {
    // The earlier settings file stays; the run ends anyway, so the failure is only told.
    const std::string reason = file_units::failure_reason(unit);
    std::fprintf(stderr, " => Error writing file: %s%s\n", path.c_str(), reason.empty() ? "" : (" (" + reason + ")").c_str());
  }
  if (!trim(S.Run.Work_Dir).empty()) PK::IOsDirChange(trim_right(S.Run.Work_Dir));
}

// Loading comes first because LINE_ARGUMENTS splits on the separator it sets, and a folder on the
// command line then overrides the stored one. The result is 0 even when the settings could not be
// saved.
int Main_Zendrel(Zendrel_State& S, const std::vector<std::string>& args) {
  LOAD_SETTINGS_ZENDREL(S);
  LINE_ARGUMENTS(S, args);
  MAIN_WINDOW(S);
  GENERAL_PROC(S);
  SAVE_SETTINGS_ZENDREL(S);
  return 0;
}

int Main_Zendrel(const std::vector<std::string>& args) {
  // The state holds large tables: on the heap, one per run.
  const auto S = std::make_unique<Zendrel_State>();
  return Main_Zendrel(*S, args);
}

}  // namespace zendrel
