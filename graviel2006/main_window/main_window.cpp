/*
 * Starts the program, sends window messages to their handlers and carries out the commands of the
 * main window. Start_Program reads the command line, sets defaults, reads the settings, opens the
 * window and may load a file; Message_Loop then passes each message to the window or dialog it
 * belongs to until Ihand_WinRoot returns false. State is shared through the job G, above all the
 * profile store, the plot mode and the visible limits. Commands that load profiles end in a remake
 * of the plot, which is why several of them first set the plot mode to "none".
 */
#include "graviel2006/graphics/plot_export.h"
#include "graviel2006/text_helpers.h"
#include "graviel2006/io/background_points.h"
#include "graviel2006/io/pattern_export.h"
#include "graviel2006/main_window/main_window.h"
#include "graviel2006/startup/boxes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <unistd.h>

#include "graviel2006/dialogs/display_selection.h"
#include "graviel2006/dialogs/peak_commands.h"
#include "graviel2006/dialogs/calculation_commands.h"
#include "graviel2006/dialogs/launches.h"
#include "graviel2006/dialogs/preferences_dialog.h"
#include "graviel2006/dialogs/refinement.h"
#include "graviel2006/dialogs/smoothing.h"
#include "graviel2006/generic/generic_graphics.h"
#include "graviel2006/dialogs/treatments.h"
#include "graviel2006/graphics/mouse_modes.h"
#include "graviel2006/dialogs/xspace.h"
#include "graviel2006/graphics/detector_viewer.h"
#include "graviel2006/graphics/model3d.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/graphics/quick_view.h"
#include "graviel2006/graphics/reflection_generator.h"
#include "graviel2006/io/buffer_files.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/io/numor_files.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/io/prf_file.h"
#include "graviel2006/io/raw_scan.h"
#include "graviel2006/io/recent_files.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_units.h"
#include "text/number_words.h"
#include "text/text_lines.h"
#include "graviel2006/job/graviel2006_job.h"

namespace fs = std::filesystem;

namespace graviel2006 {
namespace {

// The error_code form makes an unreadable path count as no folder instead of throwing; an empty
// text is no folder either.
bool is_dir(const std::string& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

// A folder that cannot be entered is passed over without a message, and the process stays where it
// was.
void change_dir(const std::string& p) {
  std::error_code ec;
  fs::current_path(p, ec);
}

std::string current_dir() {
  std::error_code ec;
  return fs::current_path(ec).string();
}

}  // namespace

// Sets the fixed start-up values. It has to run before Read_Configuration, which builds its paths
// with PathSep, and it overwrites the window size, which Start_Program therefore saves and puts
// back.
void init_configure(Graviel2006_Job& G) {
  G.Config.ProgramTitle = "Graviel-2006";
  G.Config.ProgramVersion = "Version: 0.50";
  G.Config.ProgramDate = "June 2013";
  G.Config.Program_Subtitle_1 = "a Powder Diffraction graphic tool";
  G.Config.Program_Subtitle_2 = "for Windows, Linux and MacOS";
  // The suite's pages on its web host, as the launcher names them (fixed at start-up).
  G.Launches.HomePageUrl = "https://tavrel.example.org";
  G.Launches.DownloadUrl = "https://tavrel.example.org/sites/tavrel/php/downloads.html";
  G.Config.Window_Width = 800;
  G.Config.Window_Height = 500;
  // Three components of 0..255 packed into one integer by steps of 256, here 130, 200 and 130.
  G.Config.Empty_Background_Colour = 130 + 256 * 200 + 65536 * 130;
  G.Config.Empty_Text_Colour = 65536 * 255;
  G.Config.AskBeforeExit = true;
#if defined(__APPLE__)
  G.Config.OpSysCode = "MACO";
#else
  G.Config.OpSysCode = "LINU";
#endif
  G.Config.PathSep = '/';
  const bool mac = G.Config.OpSysCode == "MACO";
  G.Config.EditorCommand = mac ? "bbedit" : "gedit";
  G.Launches.ExplorerCommand = mac ? "open ." : "konqueror";
  G.Config.BrowserCommand = mac ? "open -a firefox" : "firefox";
  G.Config.PdfReaderCommand = mac ? "open -a acroread" : "acroread";
  G.Config.CifViewerCommand.clear();
  G.Config.PsViewerCommand.clear();
  G.Config.CompressionCommand = mac ? "" : "gzip";
  G.Launches.ConsoleCommand = "xterm";
  G.Config.ConsolePrefix = mac ? "xterm" : "xterm -e";
  G.Config.Helper_Programs = {"tavrelw", "scribon", "vistrel", "gvalsum", "gmodalix", "ombrel",
                     "dicvol06", "drevin", "treor90", "Harvel", "ito15"};
  // The suite's own program is the first entry, so the order of the list above matters.
  G.Config.SuiteExeName = G.Config.Helper_Programs[0];
  // Taken before Read_Configuration changes the folder. The list of recent files is read from and
  // written to this folder, wherever the session moves later.
  G.Config.Start_Directory = current_dir();
  // "wgrav" + the digit before the last "." of the version text + the two after it.
  const auto dot = G.Config.ProgramVersion.rfind('.');
  // The digit before the dot is read below, so a dot must exist and must not be the first
  // character.
  if (dot == std::string::npos || dot == 0) Fault("Fault: /lgrav_initialize/init_configure/03 bad setfilename");
  // "Version: 0.50" gives "wgrav" + "0" + "50" + ".set", that is wgrav050.set. A new version
  // number thus looks for a preferences file of its own.
  G.Config.Preferences_File_Name = "wgrav" + G.Config.ProgramVersion.substr(dot - 1, 1) + G.Config.ProgramVersion.substr(dot + 1, 2) + ".set";
  G.Config.Recent_File_Name = "graviel.mlf";
  G.Config.Recent_Files = {"-", "-", "-", "-", "-"};
}

// Finds the suite and settings folders, then reads up to three small files from the settings
// folder: the last folder from quorbar.set, the last folder from graviel.dir, which wins because
// it is read later, and the current control file from tavrel.dir. Entering a folder here changes
// the current folder of the whole process.
void Read_Configuration(Graviel2006_Job& G) {
  // A suite folder that is already valid is kept; otherwise the environment variable is tried, and
  // if that fails too the setting is emptied after a warning.
  if (!is_dir(G.Config.SuiteDir)) {
    G.Config.SuiteDir = trim_right(platform::environment_variable("TAVREL"));
    if (!is_dir(G.Config.SuiteDir)) {
      pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, "Tavrel path not found...", "Warning");
      G.Config.SuiteDir.clear();
    }
  }
  G.Config.Settings_Directory = home_folder() + G.Config.PathSep + ".tvs";
  std::error_code ec;
  if (!is_dir(G.Config.Settings_Directory)) fs::create_directories(G.Config.Settings_Directory, ec);
  G.Config.CurrentPcrFile.clear();
  G.Config.Last_Data_File.clear();
  G.Config.WorkDir.clear();
  // Without a suite folder none of the three files is read. The settings folder is already set by
  // then, so the exit can still write the last folder into it.
  if (G.Config.SuiteDir.empty()) return;
  if (!G.Config.SuiteDir.empty() && G.Config.SuiteDir.back() == G.Config.PathSep) G.Config.SuiteDir.pop_back();
  if (!G.Config.Settings_Directory.empty() && G.Config.Settings_Directory.back() == G.Config.PathSep) G.Config.Settings_Directory.pop_back();
  const std::string sd = G.Config.Settings_Directory + G.Config.PathSep;
  if (fs::exists(sd + "quorbar.set", ec)) {
    std::ifstream in(sd + "quorbar.set");
    if (!in) {
      Show_Error_Box("The file: quorbar.set, cannot be opened!");
      return;
    }
    std::string line;
    while (file_units::get_line(in, line)) {
      line = trim(line.substr(0, 132));
      if (line.empty() || line[0] == '!') continue;
      // The first line that begins with these five letters, in upper or lower case, decides:
      // "LastDir = /data/run1" gives /data/run1. A line without "=" gives an empty folder, and the
      // search ends there as well.
      if (upper(line.substr(0, 5)) != "LASTD") continue;
      const auto eq = line.find('=');
      G.Config.WorkDir = eq == std::string::npos ? "" : trim(line.substr(eq + 1));
      if (!G.Config.WorkDir.empty()) change_dir(G.Config.WorkDir);
      break;
    }
  }
  if (fs::exists(sd + "graviel.dir", ec)) {
    std::ifstream in(sd + "graviel.dir");
    if (!in) {
      Show_Error_Box("The file: graviel.dir, cannot be opened!");
      return;
    }
    std::string line;
    if (file_units::get_line(in, line)) {
      // An empty first line clears WorkDir but enters no folder, so the process stays where
      // quorbar.set may have put it.
      G.Config.WorkDir = trim_right(line.substr(0, 512));
      if (!G.Config.WorkDir.empty()) change_dir(G.Config.WorkDir);
    }
  }
  if (fs::exists(sd + "tavrel.dir", ec)) {
    std::ifstream in(sd + "tavrel.dir");
    if (!in) {
      Show_Error_Box("The file: tavrel.dir, cannot be opened!");
      return;
    }
    std::string l1, l2;
    file_units::get_line(in, l1);
    // The first line holds the folder and the second the control file. Without a second line, or
    // with a blank one, no control file is set.
    const bool second = static_cast<bool>(file_units::get_line(in, l2));
    l1 = trim_right(cut(l1, 512));
    l2 = trim_right(cut(l2, 132));
    // A second line that contains a separator is a path by itself and the folder is ignored.
    // Otherwise the two are joined with nothing between them, so the first line must end in a
    // separator: "/data/" and "a.pcr" give /data/a.pcr.
    if (!second || l2.empty())
      G.Config.CurrentPcrFile.clear();
    else if (l2.find(G.Config.PathSep) != std::string::npos)
      G.Config.CurrentPcrFile = l2;
    else
      // Folder and name joined whole, not cut to the 512 characters of the control file: a cut
      // path would hand the refinement launch another control file, or none, than the one kept.
      G.Config.CurrentPcrFile = l1 + l2;
  }
}

// Puts the store, the generated reflections, the view and the preferences back to an empty
// session. The folders found by Read_Configuration are not touched, while the control file and the
// last data file are forgotten.
void Reset_Program_State(Graviel2006_Job& G) {
  G.Store.Profiles.clear();
  G.Store.nperfiles = 0;
  G.Store.ProfilePRFactive = 0;
  G.Store.ProfilePRFloaded = false;
  G.Store.ProfileShown.assign(MaxProfiles, true);
  G.Store.PRF_Curve_Switches = {true, true, true};
  G.Store.Shift_Offsets = {0.0, 0.0};
  G.Store.Multi_File_Set_Loaded = false;
  G.Store.Data_Format_Number = 1;
  G.Store.Plot_Mode = "none";
  // With this mark the next profile given to Convert_Xspace sets the x-space instead of being
  // compared with it.
  G.Store.xspace = "----";
  G.Store.MoveMode = 0;
  G.Store.SelectionMode = 0;
  G.Store.NumorDataDir.clear();
  G.Store.NumorDataDirSet = false;
  G.Reflection_Generator.NGenRefl = 0;
  G.Reflection_Generator.GenRefl.clear();
  G.Reflection_Generator.GenCell = {5, 5, 5, 90, 90, 90};
  G.Reflection_Generator.GenSpaceGroup = "P b m n";
  G.Reflection_Generator.GenCrystalSystem.clear();
  G.Reflection_Generator.HKLGenShown = false;
  G.Store.xaxis_label.clear();
  G.Store.yaxis_label.clear();
  G.Config.Recent_Files = {"-", "-", "-", "-", "-"};
  G.Config.Status_Parts = {};
  G.View.Limits = Plot_Limits{};
  Set_Default_Preferences(G);
  G.View.Rotation3D = 0.0;
  G.View.Elevation3D = 22.0;
  G.Config.Window_Width = 800;
  G.Config.Window_Height = 500;
  G.Config.CurrentPcrFile.clear();
  G.Config.Last_Data_File.clear();
  Set_Program_Hooks(G);
}

// Stores routines in the job so that code holding only the job can call them. The lambdas capture
// nothing and get the job as an argument, so the hooks do not tie one job to another.
void Set_Program_Hooks(Graviel2006_Job& G) {
  G.Hooks.Add_Excluded_Region = [](Graviel2006_Job& J, double from, double to, int& status, std::string& message) {
    Add_Excluded_Region(J, from, to, status, message);
  };
  G.Hooks.Launch_Arguments = [](Graviel2006_Job& J, int command) { return Launch_Arguments(J, command); };
  G.Hooks.About_Dialog = [](Graviel2006_Job& J, int owner) { About_Dialog(J, owner); };
  G.Hooks.Preferences_Dialog = [](Graviel2006_Job& J) { Preferences_Dialog(J); };
}

// args begins with the first real argument, since main leaves out the program name. The first is
// the file; the window size is read only when at least three arguments are given, so a width
// without a height is ignored.
void Read_Command_Line(Graviel2006_Job& G, const std::vector<std::string>& args) {
  G.Config.Command_Line_File.clear();
  if (!args.empty()) {
    // Kept whole, not cut to 256 characters: a cut name would load another file than the one named.
    std::string f = args[0];
    // Quotes at either end are turned into blanks and then trimmed, while blanks inside the name
    // stay: "my scan.dat" in quotes yields my scan.dat. The closing quote is looked for at the
    // last non-blank character, so trailing blanks do not hide it.
    if (!f.empty() && f.front() == '"') f[0] = ' ';
    const auto last = f.find_last_not_of(' ');
    if (last != std::string::npos && f[last] == '"') f[last] = ' ';
    G.Config.Command_Line_File = trim(f);
  }
  if (args.size() >= 3) {
    // A free-format read of the 30-character text: its first item.
    auto read_int = [](const std::string& s, int& v) {
      // A text without a readable integer leaves the size as it was.
      if (const std::optional<int> x = number_words::first_int(cut(s, 30))) v = *x;
    };
    read_int(args[1], G.Config.Window_Width);
    read_int(args[2], G.Config.Window_Height);
  }
}

// A width or height below 1 means no size was given, and 80 percent of the screen is used: 1920
// becomes 1536, in integer arithmetic.
void Open_Main_Window(Graviel2006_Job& G) {
  int w = G.Config.Window_Width, h = G.Config.Window_Height;
  if (w < 1) w = pull_kit::WInfoScreen(1) * 8 / 10;
  if (h < 1) h = pull_kit::WInfoScreen(2) * 8 / 10;
  pull_kit::WindowOpen(trim_right(G.Config.ProgramTitle) + " " + trim_right(G.Config.ProgramVersion) + "-2012", w, h, 30001);
  pull_kit::WMenuToolbar(30101, 1);
  pull_kit::WindowStatusBarParts(5, {4500, 1500, 1500, 1500, -1});
  pull_kit::WMenu(30001);
  pull_kit::IGrSelect(pull_kit::Target_Window, 0);
}

// The order of the steps matters. The hooks come first, the command line is read before
// init_configure overwrites the window size, the settings are read before the window opens, and
// the recent files go into the menu only once the window with that menu exists.
void Start_Program(Graviel2006_Job& G, const std::vector<std::string>& args) {
  Set_Program_Hooks(G);
  Read_Command_Line(G, args);
  const std::vector<std::string> keep(args);
  // Held over the call of init_configure, which sets the size to 800 by 500, and restored right
  // after it.
  const std::string file = G.Config.Command_Line_File;
  const int w = G.Config.Window_Width, h = G.Config.Window_Height;
  init_configure(G);
  G.Config.Command_Line_File = file;
  G.Config.Window_Width = w;
  G.Config.Window_Height = h;
  // The folder the program was started in. Read_Configuration may leave it, yet a relative file
  // name on the command line is meant from here.
  const std::string start = current_dir();
  Read_Configuration(G);
  Set_MultiFile_Titles(G);
  const std::string prefs = Preferences_Path(G);
  std::error_code ec;
  G.Config.Preferences_Found = fs::exists(prefs, ec);
  bool prefs_error = false;
  std::string prefs_message;
  if (G.Config.Preferences_Found) {
    prefs_error = true;
    Read_Preferences(G, prefs, prefs_error, prefs_message);
    // A failed read may have stopped part-way, so the titles are set once more. The error is kept
    // and shown only after the main window is open.
    if (prefs_error) Set_MultiFile_Titles(G);
  }
  Open_Main_Window(G);
  Read_Recent_Files(G);
  Update_Recent_Files(G);
  if (!G.Config.Preferences_Found)
    pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1,
                          "WARNING: No preferences file.\rDefault preferences will be used\r"
                          "Go to <Options> menu, click on <Preferences>\rand then on <Save global preferences>",
                          "Loading preferences file");
  // prefs_error can be true only if a file was found, so at most one of the two boxes appears.
  if (prefs_error)
    pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1,
                          "ERROR: loading preferences file.\r" + trim(prefs_message) + "\rDefault preferences will be used",
                          "Loading preferences file");
  Plot_Empty(G);
  Close_All_Profiles(G);
  Set_Menus_None(G);
  Plot_Empty(G);
  if (G.Config.Command_Line_File.empty()) return;
  // Back to the start folder, so that "scan.dat" on the command line is found beside the place it
  // was typed in.
  change_dir(start);
  const auto dot = G.Config.Command_Line_File.rfind('.');
  if (dot == std::string::npos) {
    pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, "ERROR: Unkown Data File format",
                          "Graviel-2006");
    return;
  }
  // Three characters after the last dot, in lower case: "scan.XYS" gives xys. An extension that
  // matches neither branch below leaves the program open with nothing loaded.
  const std::string ext = lower(G.Config.Command_Line_File.substr(dot + 1, 3));
  if (ext == "prf") {
    Open_Prf_File(G, G.Config.Command_Line_File);
    Plot_ReMake(G);
  } else if (ext == "dat" || ext == "xys" || ext == "xy" || ext.rfind("xy ", 0) == 0) {
    Open_Data_Files(G, G.Config.Command_Line_File);
    Plot_ReMake(G);
  }
}

namespace {

// The last folder goes into the settings folder, where the start-up reads it back: in the suite
// folder (a different one on this system) it would never be read, and the next start would open
// elsewhere without a word.
void exit_program_files(Graviel2006_Job& G) {
  // The last folder is a text of 512 characters, kept also when the exit is answered No, and
  // written trimmed.
  G.Config.WorkDir = cut(current_dir(), 512);
  // Without a settings folder there is no place for the file; the folder stays noted in the job
  // only.
  if (G.Config.Settings_Directory.empty()) return;
  // Through a temporary file renamed into place: a failed write keeps the earlier file.
  const std::string last_folder = trim_right(G.Config.WorkDir) + "\n";
  platform::write_text_file(G.Config.Settings_Directory + G.Config.PathSep + "graviel.dir", last_folder);
}

// Draws the loaded profiles in the chosen kind of plot. The 2-D and 3-D curves are drawn straight
// from the profiles; contour, surface and model first need the data built by
// Prepare_Graph2DContour. It returns true in every case, even after an error box, because the
// command has been dealt with and the program goes on.
bool run_graph(Graviel2006_Job& G, int command) {
  std::string message;
  if (command == Cmd::Graph_2D) {
    // The curves of all profiles in the current window, with the menus of the multi mode.
    Set_Menus_Multi(G);
    const auto& l = G.View.Limits;
    Plot_Graph2D(G, G.Store.nperfiles, l.PlotXmin, l.PlotXmax, l.PlotYmin, l.PlotYmax);
    return true;
  }
  if (command == Cmd::Graph_3D) {
    Set_Menus_Graph3D(G);
    // The angles go back to their fixed start values each time the command runs, so a view turned
    // earlier is not kept.
    G.View.Rotation3D = Graph3D_Rotation, G.View.Elevation3D = Graph3D_Elevation;
    Plot_Graph3D(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, G.View.Limits.GlobalYmin,
                 G.View.Limits.GlobalYmax, G.View.Rotation3D, G.View.Elevation3D);
    Show_View_Angles(G);
    return true;
  }
  // The surface takes every profile; the contour map and the model the rows of the contour window.
  const int first = command == Cmd::Graph_3D_Surface ? 1 : G.View.Limits.ContourFirst;
  const int last = command == Cmd::Graph_3D_Surface ? G.Store.nperfiles : G.View.Limits.ContourLast;
  // On failure the function leaves before any menu is switched, so the menus still fit the plot on
  // the screen.
  if (Prepare_Graph2DContour(G, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, first, last, message) != 0) {
    Show_Error_Box("ERROR: " + message);
    return true;
  }
  if (command == Cmd::OpenGL_Model) {
    Model3D_Main(G);
    return true;
  }
  if (command == Cmd::Graph_Contour) {
    Set_Menus_Graph2DContour(G);
    Plot_Graph2DContour(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, first, last);
  } else {
    Set_Menus_Graph3DSurf(G);
    G.View.Rotation3D = Graph3DSurf_Rotation, G.View.Elevation3D = Graph3D_Elevation;
    Plot_Graph3DSurf(G, G.View.Rotation3D, G.View.Elevation3D);
    Show_View_Angles(G);
  }
  return true;
}

}  // namespace

namespace {

// The plot modes whose visible window navigate may move.
bool plot_2d_mode(Graviel2006_Job& G) { return G.Store.Plot_Mode == "single" || G.Store.Plot_Mode == "multi" || G.Store.Plot_Mode == "calculation"; }

// The navigation tool bar: the visible window moved, widened or narrowed, then redrawn.
void navigate(Graviel2006_Job& G, int command) {
  const std::string x_fault = "/Fault: /lgrav_win_root/ihand_winroot/035 Op. not permitted";
  const std::string y_fault = "/Fault: /lgrav_win_root/ihand_winroot/035 Op. not permited";
  // Only chooses which of the two texts is used when the plot mode does not allow the command.
  const bool horizontal = command == 40106 || command == 40109 || command == 40133 || command == 40116;
  if (command == 40021 && !plot_2d_mode(G)) Fault("Fault: lgrav_win_root/ihand_win_root/017 focus no permited");
  if (!plot_2d_mode(G)) Fault(horizontal ? x_fault : y_fault);
  Plot_Limits& l = G.View.Limits;
  // Width and height are taken before the limits change, so both ends move by the same amount:
  // 10..60 shifted left by a tenth becomes 5..55.
  const double w = l.PlotXmax - l.PlotXmin, h = l.PlotYmax - l.PlotYmin;
  switch (command) {
    case 40106: l.PlotXmin -= 0.1 * w, l.PlotXmax -= 0.1 * w; break;
    case 40109: l.PlotXmin += 0.1 * w, l.PlotXmax += 0.1 * w; break;
    // Jumps to the start of the data with the width kept: with data in 5..120, a window 20..40
    // becomes 5..25. The next case does the same at the end and gives 100..120.
    case 40133: l.PlotXmin = l.GlobalXmin, l.PlotXmax = l.GlobalXmin + w; break;
    case 40116: l.PlotXmax = l.GlobalXmax, l.PlotXmin = l.GlobalXmax - w; break;
    case 40118: l.PlotYmin -= 0.05 * h, l.PlotYmax -= 0.05 * h; break;
    case 40119: l.PlotYmin += 0.05 * h, l.PlotYmax += 0.05 * h; break;
    // Each side moves by 5 percent of the present width, so widening and narrowing do not cancel
    // exactly: 0..100 widens to -5..105, and narrowing that gives 0.5..99.5.
    case 40136: l.PlotXmin -= 0.05 * w, l.PlotXmax += 0.05 * w; break;
    case 40137: l.PlotXmin += 0.05 * w, l.PlotXmax -= 0.05 * w; break;
    case 40021: Calc_Global_YRange(G); break;
    default: return;
  }
  Plot_Redraw(G);
}

// Profile 1 copied into a new last slot.
void copy_profile(Graviel2006_Job& G) {
  // Checked before Slot is asked for a place beyond the last profile.
  if (G.Store.nperfiles + 1 > MaxProfiles) {
    Show_Error_Box("The maximum number of profiles has been attained!");
    return;
  }
  // The new slot is reset before slot 1 is copied into it: with nothing loaded they are the
  // same slot, and the copy is a profile of no points.
  Profile_Slot& target = Slot(G, G.Store.nperfiles + 1);
  Init_Pattern(target.pattern);
  Init_Profile_Record(target.display);
  // A copy by value, so the new title, name and kind are set without touching profile 1.
  Profile_Slot copy = Slot(G, 1);
  std::string title = "Copy of " + trim_right(copy.display.file_name);
  copy.pattern.title = cut(title, 180);
  copy.display.file_name = "<copy>";
  copy.display.kind = "COPY";
  ++G.Store.nperfiles;
  Slot(G, G.Store.nperfiles) = std::move(copy);
}

}  // namespace

// Returns false for a command that is not its own, which lets Ihand_WinRoot offer the command to
// the next handler.
bool Run_Numor_Command(Graviel2006_Job& G, int command) {
  if (command != 40210 && command != 40211 && command != 40212) return false;
  // Set at first use only; a later change of the current folder does not alter it. The name is
  // stored with a separator at its end.
  if (G.Numors.Working_Folder.empty()) {
    std::error_code ec;
    G.Numors.Working_Folder = fs::current_path(ec).string() + std::string(1, G.Config.PathSep);
  }
  if (command == 40210) {
    View_Numor_Header(G);
    return true;
  }
  command == 40211 ? Open_Instrument_Numors(G) : Open_Numor_Files(G);
  // With profiles loaded the mode starts afresh; with none loaded it is left alone.
  if (G.Store.nperfiles > 0) G.Store.Plot_Mode = "none";
  // The numor commands stay enabled in the contour and 3-D plots, where the plain remake stops
  // the program and every loaded profile is lost (damage to loaded work).
  Plot_ReMake_From_Any_Mode(G);
  return true;
}

// Fixes the numor data folder once per session, as the flag keeps later calls from changing it. A
// separator is added when it is missing: /data/run becomes /data/run/.
void Numor_Directory_Setup(Graviel2006_Job& G) {
  if (G.Store.NumorDataDirSet) return;
  G.Store.NumorDataDir = current_dir();
  const std::string t = trim(G.Store.NumorDataDir);
  if (t.empty() || t.back() != G.Config.PathSep) G.Store.NumorDataDir = t + G.Config.PathSep;
  G.Store.NumorDataDirSet = true;
}

// Handles the messages of the main window. The result tells Message_Loop whether to go on: false
// comes only from a confirmed exit, and events that mean nothing here return true.
bool Ihand_WinRoot(Graviel2006_Job& G, int type, int value, double x, double y) {
  // The mouse code sees each event first; what it takes does not reach the menu commands.
  if (Plot_Mouse_Event(G, type, value, x, y)) return true;
  if (type == platform::Event_Expose) {
    Plot_Repaint(G);
    return true;
  }
  if (type == platform::Event_Resize) {
    Plot_Redraw(G);
    return true;
  }
  // A close request from the window is turned into the Exit command, so it asks the same question
  // and writes the same files as the menu item.
  if (type == platform::Event_Close_Request) value = Cmd::Exit, type = platform::Event_Menu;
  if (type != platform::Event_Menu) return true;
  switch (value) {
    case Cmd::Open_Pattern:
      Open_Data_Files(G, "");
      Plot_ReMake(G);
      return true;
    case Cmd::Open_Prf: {
      std::string name;
      pull_kit::WSelectFile("Input PRF File (*.prf)|*.prf|", 0, name, "Select PRF files to open");
      if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) == 1) Open_Prf_File(G, name);
      // Runs after a cancelled file dialog as well, so the plot is rebuilt from whatever is loaded
      // at that moment.
      Plot_ReMake(G);
      return true;
    }
    case Cmd::Open_Raw: {
      std::string name;
      pull_kit::WSelectFile("Input RawData File (*.7W4)|*.7w4|", 0, name, "Select RawData file to open");
      if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) == 1) Open_Raw_Data_File(G, name);
      Plot_ReMake(G);
      return true;
    }
    case Cmd::Open_Buffer:
      Load_Buffer_File(G, "");
      Plot_ReMake(G);
      return true;
    case Cmd::Save_Buffer:
      Write_Buffer_File(G);
      return true;
    case Cmd::Print:
      Export_PostScript(G);
      return true;
    case Cmd::Save_Graphic:
      Export_Graphics(G);
      return true;
    case Cmd::Save_Free_Pattern:
      Write_Free_Pattern(G);
      return true;
    case Cmd::Save_XYS_Pattern:
      Write_XYS_Pattern(G);
      return true;
    case Cmd::Save_Background: {
      int status = 0;
      std::string message;
      Write_Background_Points(G, status, message);
      // A cancelled dialog also comes back with a non-zero status; it is told apart by its message
      // and shows no box.
      if (status != 0 && trim(message) != "Cancelled") Show_Error_Box(message);
      return true;
    }
    case Cmd::Reset:
      Close_All_Profiles(G);
      Set_Menus_None(G);
      Plot_Empty(G);
      return true;
    case Cmd::Graph_2D:
    case Cmd::Graph_3D:
    case Cmd::Graph_Contour:
    case Cmd::Graph_3D_Surface:
    case Cmd::OpenGL_Model:
      return run_graph(G, value);
    // Runs the refinement, then fits its result, held in the last slot, to the plot's x-space. The
    // menus are switched off first and come back only if the run succeeds. If the conversion is
    // refused, both the menus and the loaded flag are undone.
    case Cmd::Run_Tavrel: {
      Set_Menus_None(G);
      int status = -1;
      Run_Refinement(G, status);
      if (status != 0) {
        Show_Error_Box("Error loading PRF file ...");
      } else {
        Set_Menus_Single(G);
        G.Store.ProfilePRFloaded = true;
        bool error = true;
        std::string message;
        Convert_Xspace(G, Slot(G, G.Store.nperfiles).pattern, Slot(G, G.Store.nperfiles).display, error, message);
        if (error) {
          Show_Error_Box(message);
          Set_Menus_None(G);
          G.Store.ProfilePRFloaded = false;
        }
      }
      // Set whether or not the run worked, so that the remake chooses the mode from what is
      // loaded.
      G.Store.Plot_Mode = "none";
      Plot_ReMake(G);
      return true;
    }
    case Cmd::Run_Sequential: {
      std::string answer, message;
      int status = -1;
      Sequential_Refinement_Setup(G, answer, status, message);
      if (status == -1 && trim(message) != "Cancelled") Show_Error_Box(message);
      // The command is started only with status 0; a cancelled setup ends without a box.
      if (status == 0) pull_kit::IOsCommand(Sequential_Command(G, answer), false, true);
      return true;
    }
    case Cmd::Admin_Excluded:
    case Cmd::Insert_Excluded:
    case Cmd::Delete:
    case Cmd::Sorting:
    case Cmd::Shift:
    case Cmd::Normalize:
    case Cmd::Offset_Align:
    case Cmd::Scaling_X:
    case Cmd::Scaling_Y:
      Run_Treatment_Command(G, value);
      return true;
    case 40106: case 40109: case 40133: case 40116: case 40118: case 40119: case 40136: case 40137: case 40021:
      navigate(G, value);
      return true;
    case 40105:
      pull_kit::WCursorShape(platform::Cursor_Drag);
      // Items 40105 and 40113 switch the drag mode on and off. Of the two, the one that would
      // change the present state is enabled, so the case for 40113 sets both the other way round.
      pull_kit::WMenuSetState(40113, 1, 1), pull_kit::WMenuSetState(40105, 1, 0), G.Store.MoveMode = 1;
      return true;
    case 40113:
      pull_kit::WCursorShape(platform::Cursor_Arrow);
      pull_kit::WMenuSetState(40113, 1, 0), pull_kit::WMenuSetState(40105, 1, 1), G.Store.MoveMode = 0;
      return true;
    case 40110:
      G.Store.MoveMode = 2, pull_kit::WMenuSetState(40110, 1, 0);
      return true;
    case Cmd::View_Target:
      G.Store.ViewTargetCentre = !G.Store.ViewTargetCentre, pull_kit::WMenuSetState(40111, 2, G.Store.ViewTargetCentre ? 1 : 0);
      Plot_Redraw(G);
      return true;
    case 40102:
      copy_profile(G);
      Plot_ReMake(G);
      return true;
    case 40154:
      HKLGen_Command(G);
      return true;
    case 40033:
      Preferences_Dialog(G);
      return true;
    case 40169:
      Detector2D_Main(G);
      G.Detector.Viewer.Numor_List_Valid = true;
      return true;
    case 40210:
    case 40211:
    case 40212:
      // The data folder must be set before the command runs; the call does nothing from the second
      // time on.
      Numor_Directory_Setup(G);
      Run_Numor_Command(G, value);
      return true;
    case 40030:
      pull_kit::WMenuSetState(40030, 1, 0);
      Open_QuickView_Window(G);
      G.Quick_View.QuickViewOpen = true;
      return true;
    case Cmd::Exit:
      // The last folder is written before the question, so it is kept even when the user answers
      // No. The list of recent files is written only when the program really ends.
      exit_program_files(G);
      if (G.Config.AskBeforeExit && !Ask_Yes_No("Are you sure?", "Exit")) return true;
      Write_Recent_Files(G);
      return false;
    case 40038:
    case 40067:
    case 40068:
    case 40069:
    case 40070: {
      // The first item has a number apart from the rest: 40038 gives 0, while 40067 to 40070 give
      // 1 to 4. This must agree with the order of Items in recent_files.cpp.
      const int k = value == 40038 ? 0 : value - 40066;
      Open_Recent_File(G, G.Config.Recent_Files[static_cast<std::size_t>(k)]);
      // The remake starts from plot mode "none": the recent files stay usable in the contour and
      // 3-D plots, where the remake as designed stops the program and every loaded profile is
      // lost (damage to loaded work). From the 2-D modes the remake sets the mode by the count
      // as before.
      G.Store.Plot_Mode = "none";
      Plot_ReMake(G);
      return true;
    }
    default:
      // Commands without a case of their own are offered to the handlers in turn, and the first
      // that returns true ends the search. Xspace_Command comes last and gets what the others have
      // declined; its result is not looked at.
      if (Run_Peak_Command(G, value)) return true;
      if (Run_Smoothing_Command(G, value)) return true;
      if (Run_Generic_Command(G, value)) return true;
      if (Run_Numor_Command(G, value)) return true;
      if (Run_Display_Command(G, value)) return true;
      if (!Calculation_Command(G, value) && !Launch_Command(G, value)) Xspace_Command(G, value);
      return true;
  }
}

// Sends each message to a single receiver. The text editor, clipboard, quick view and reflection
// generator are tested before the main window, and each continues the loop, so their messages do
// not reach the main window's commands. The loop ends with 0 when Ihand_WinRoot returns false.
int Message_Loop(Graviel2006_Job& G) {
  for (;;) {
    int type = 0;
    pull_kit::Win_Message message;
    pull_kit::WMessage(type, message);
    if (G.Launches.TextEditorWindow != 0 && message.win == G.Launches.TextEditorWindow && message.dialog == 0) {
      Ihand_TextEditor(G, type, message.value);
      continue;
    }
    if (G.Mouse_Modes.ClipBoardShown && message.dialog == 128) {
      Ihand_ClipBoard(G, type, message.value);
      continue;
    }
    // By its window number: a reset clears the in-use flag while the window stays open.
    if (message.win == G.Quick_View.QuickViewWindow && message.win != 0) {
      ihand_winqvprf(G, type, message.value, message.x, message.y);
      continue;
    }
    if (message.dialog == 156 && G.Reflection_Generator.HKLGenShown) {
      HKL_Gen_Dialog(G, type, message.value, message.value, message.value2);
      continue;
    }
    // Only messages of window 0 get here as commands; those of another window that matched no test
    // above are dropped.
    if (message.win == 0 && !Ihand_WinRoot(G, type, message.value, message.x, message.y)) return 0;
  }
}

int Main_Program(Graviel2006_Job& G, const std::vector<std::string>& args) {
  Start_Program(G, args);
  return Message_Loop(G);
}

int Main_Program(const std::vector<std::string>& args) {
  // The job holds the whole profile store: it lives on the heap.
  auto job = std::make_unique<Graviel2006_Job>();
  return Main_Program(*job, args);
}

}  // namespace graviel2006
