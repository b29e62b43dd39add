// The data of startup/program_state: the job's block and the types it is made of.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "patterns/ksx_diffraction_patterns.h"

namespace graviel2006 {

using KSX_Diffraction_Patterns::Diffraction_Pattern;

inline constexpr int MaxProfiles = 2000;
inline constexpr int Max_Excluded_Regions = 100;
inline constexpr int Max_Prf_Phases = 16;

// What the program keeps beside each pattern: where it came from, its calculated-pattern fields
// (phases, reflections), its excluded regions.
struct Profile_Display_Record {
  std::string file_name;  // 250: the data file's name
  std::string directory;  // 250
  std::string kind;    // 40: "DATA" + format keyword from column 11, "PRF", "MONO"
  int nphases = 0;
  int nrefl = 0;
  std::vector<int> nkvec;
  int nkvec_max = 0;                 // vectors per phase that kvec holds
  std::vector<double> kvec;        // (3, nkvec_max, nphases), column-major
  std::vector<int> refl_code;
  std::vector<int> refl_kvec;
  std::vector<int> refl_phase;
  std::vector<double> refl_pos;
  std::vector<std::string> refl_label;
  int nexcl = 0;
  std::array<double, Max_Excluded_Regions> excl_min{};
  std::array<double, Max_Excluded_Regions> excl_max{};
  double& k(int component, int vector, int phase) {  // 1-based, as the file gives them
    return kvec[static_cast<std::size_t>((component - 1) + 3 * ((vector - 1) + nkvec_max * (phase - 1)))];
  }
};

// The kind of profile: the first 10 characters of kind without their trailing blanks (leading
// blanks count).
inline std::string profile_kind(const Profile_Display_Record& r) {
  std::string k = r.kind.substr(0, 10);
  k.erase(k.find_last_not_of(' ') + 1);
  return k;
}

struct Profile_Slot {
  Diffraction_Pattern pattern;
  Profile_Display_Record display;
};

// The loaded profiles and the switches that say how they are shown.
struct Profile_Store_Block {
  // Slots 1..nperfiles are in use (Profiles[0] is slot 1).
  std::vector<Profile_Slot> Profiles;
  int nperfiles = 0;
  int ProfilePRFactive = 0;
  bool ProfilePRFloaded = false;
  std::vector<bool> ProfileShown = std::vector<bool>(MaxProfiles, true);
  std::array<bool, 3> PRF_Curve_Switches{true, true, true};  // Ycalc, Yobs-Ycalc, ticks
  std::array<double, 2> Shift_Offsets{0.0, 0.0};
  bool ViewTargetCentre = false;
  bool Raw_Efficiency_Flag = false;
  bool Numor_Data_Flag = false;
  bool Multi_File_Set_Loaded = false;
  int Data_Format_Number = 1;
  std::string Plot_Mode = "none";
  std::string xspace = "----";
  int MoveMode = 0;
  // What clicks select in the calculation mode: 0 nothing, 1 profile fit, 2 peaks, 3 background,
  // 4 generated reflections.
  int SelectionMode = 0;
  // Folder of numor files, set from the current directory the first time a numor command runs.
  std::string NumorDataDir;
  bool NumorDataDirSet = false;
  std::string xaxis_label, yaxis_label;  // titles of the x and y axes
};

// ---- Start-up configuration ----
// The start-up configuration and the environment settings.
struct Configuration_Block {
  std::string Command_Line_File;
  int Window_Width = 800, Window_Height = 500;
  std::string OpSysCode = "LINU";
  char PathSep = '/';
  std::string ProgramTitle = "Graviel-2006";
  std::string ProgramVersion = "Version: 0.50";
  std::string ProgramDate = "June 2013";
  std::string Program_Subtitle_1 = "a Powder Diffraction graphic tool";
  std::string Program_Subtitle_2 = "for Windows, Linux and MacOS";
  std::string Start_Directory;
  std::string SuiteDir;
  std::string Settings_Directory;
  std::string WorkDir;
  std::string CurrentPcrFile;
  std::string Last_Data_File;
  std::string Preferences_File_Name = "wgrav050.set";
  std::string Recent_File_Name = "graviel.mlf";
  std::array<std::string, 5> Recent_Files{"-", "-", "-", "-", "-"};
  std::array<std::string, 11> Helper_Programs;
  // Environment settings, edited on the preferences dialog's "Environment" tab and kept in the
  // preferences file: the suite's folder (SuiteDir above), the refinement program's executable,
  // the outside programs started from the menus and the prefix of console programs.
  std::string SuiteExeName = "tavrelw";
  bool AlwaysSaveContext = false;  // kept in the file and the dialog only
  bool UseInternalEditor = true;   // text files open in the program's own editor window
  std::string EditorCommand = "gedit";
  std::string BrowserCommand = "firefox";
  std::string PdfReaderCommand = "acroread";
  std::string CifViewerCommand;  // kept in the file and the dialog only
  std::string PsViewerCommand;   // kept in the file and the dialog only
  std::string CompressionCommand = "gzip";  // decompresses compressed numor files
  std::string ConsolePrefix = "xterm -e";
  int Empty_Background_Colour = 130 + 256 * 200 + 65536 * 130;
  int Empty_Text_Colour = 65536 * 255;
  bool AskBeforeExit = true;
  std::array<std::string, 5> Status_Parts;
  // The preferences file was found at start-up.
  bool Preferences_Found = false;
};

// ---- Plot limits ----
struct Plot_Limits {
  double GlobalXmin = 0, GlobalXmax = 0, GlobalYmin = 0, GlobalYmax = 0;
  double PlotXmin = 0, PlotXmax = 0, PlotYmin = 0, PlotYmax = 0;
  double drawn_xmin = 0, drawn_xmax = 0, drawn_ymin = 0, drawn_ymax = 0;
  double prf_band = 0, diff_baseline = 0, prf_floor = 0, tick_step = 0;
  std::array<double, Max_Prf_Phases> tick_top{}, tick_bottom{};
  int phase_count = 0;
  int ContourFirst = 1, ContourLast = 1;
  // The first and last profile of the contour map drawn last.
  int drawn_first = 1, drawn_last = 1;
  bool MixedScatVar = false;
};
// The plot limits and the 3-D view angles.
struct View_Block {
  Plot_Limits Limits;
  double Rotation3D = 0.0, Elevation3D = 22.0;
};

}  // namespace graviel2006
