// The state of the windowed Fourier program: the shell flags, the job's file names and numbers
// that the start-up resets, and the colour settings of the plots kept in ombrel.set.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"

namespace ombrel {

struct Ombrel_Job;

inline const std::string Ombrel_Version = "04.06";
inline const std::string Default_Title = "****---- Graphic Fourier Program ----****";

// Shell state of the main window.
struct Shell_State {
  std::string os_kind = "UNIX";  // "WIND" or "UNIX"
  char path_sep = '/';
  std::string suite_dir;         // value of TAVREL
  int file_kind = 0;             // 0 input, 1 binary map, 2 ASCII grid, 3 MAP grid
  bool error_flag = false;
  bool modified = false;
  bool cancelled = false;
  bool fourier_ran = false;
  bool settings_changed = false;
  int listing_window = -1;
  std::array<int, 5> saved_menu_states{};  // Edit, Plot, Save, Print File, Fourier Program
};

// The parts of the Fourier job that the start-up and every Open reset.
struct Fourier_Job {
  std::string work_dir, code, input_file, atoms_file, refl_file, output_file, bin_file, asc_file;
  std::string title = Default_Title;
  int n_peaks = 0;
  int Nx = 0, Ny = 0, Nz = 0;
  double f000_value = 0.0;
  int list_option = 0;
  std::array<int, 9> refl_columns{};
  double dist_min = 0.0, dist_max = 0.0, angle_dmax = 0.0;
  double scale = 1.0;
  int synthesis = 0;
  double s_min = 0.0, s_max = 0.0, sigma_limit = 0.0;
  // What the Fourier input file carries besides: cell, space-group symbol, atoms, and the marks
  // of the commands met.
  std::array<double, 6> cell{};
  std::string spg_symbol;
  KSX_Atoms::Xtal_Atom_List_Type atom_list;
  bool atoms_given = false, cell_given = false, search_peaks = false, write_binary = false;
};

// The Fourier input file of the job: written (asking for its name) and read from the open
// input channel; failures show their message and set the shell's error_flag.
inline constexpr int Input_Unit = 24;
void Write_Fourier_Input(Ombrel_Job& O);
void Load_Fourier_Input(Ombrel_Job& O);
// The job's lines of the input file, in the layout of Write_Fourier_Input.
std::vector<std::string> Fourier_Input_Lines(Ombrel_Job& O);

// Line style of one contour level.
struct Level_Style {
  int palette_index = 0;  // 197 to 216
  int line_type = 0;      // 1 solid, 2 dots, 3 dashes, 4 dot/dash; 0 until chosen
  int line_width = 1;
};

struct Rgb {
  int red = 0, green = 0, blue = 0;
};

// Colour settings of the plots; palette holds the drawing layer's indexed colours as RGB
// integers (red + 256 green + 65536 blue): 0 background, 120 foreground, 197..216 the levels.
struct Colour_Settings {
  int background = 0;
  int foreground = 0;
  int colour_set = 1;
  std::array<Rgb, 20> user_colours{};
  std::array<Level_Style, 20> level_style{};
  std::string browser;
  std::array<int, 217> palette{};
  bool palette_background_set = false;  // entries 0 and 120 were given by the settings file
};

// The built-in level colours.
const std::array<Rgb, 20>& Level_Colour_Set(int set);  // set 1 or 2
int Rgb_Integer(const Rgb& c);
Rgb Rgb_From_Integer(int v);

// Resets the shell state and the job; os_kind and path_sep come from the operating system.
void Init_Ombrel_State(Ombrel_Job& O);
// Puts the level styles and palette entries 197..216 back to set #1.
void Reset_Level_Colours(Ombrel_Job& O);

// The paths of the settings, last-folder and toolbar files for the present os_kind; blank
// where the file has no place (the last folder on Windows with TAVREL and OMBREL blank).
std::string Settings_Read_Path(Ombrel_Job& O);
std::string Settings_Write_Path(Ombrel_Job& O, const std::string& variable);
std::string Last_Directory_Path(Ombrel_Job& O);
std::string Toolbar_Settings_Path(Ombrel_Job& O);

// Reads ombrel.set from its place and applies it (no window start-up).
void Reload_Ombrel_Settings(Ombrel_Job& O);
// Writes ombrel.set into the folder named by the environment variable; false, with the message
// already given through the error text, when it cannot be written (the earlier file stays).
bool Write_Ombrel_Settings(Ombrel_Job& O, const std::string& variable);
// Mode read ("r...") or write ("w..."); only the first letter counts, in any case.
void Set_Ombrel_Last_Directory(Ombrel_Job& O, const std::string& mode = "read");

}  // namespace ombrel
