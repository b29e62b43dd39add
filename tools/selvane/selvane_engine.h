// Selvane: proposes the space groups that agree with a measured list of reflections. This is the
// window-free part of the program: its settings, the selection file, the reflection files, the
// test of every setting of a crystal system for systematic absences and the report ".spg".
#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Selvane {

struct Selvane_Settings_Type {
  std::string code;             // job code; the report is code + ".spg"
  std::string title;            // job title
  std::string reflection_file;  // reflection file, as a rule without folder
  std::string argument;         // start argument, later the selection file
  std::string suite_folder;     // value of TAVREL
  std::string system_tag = "UNIX";
  char separator = '/';
  char crystal_system = 'M';    // M O T R H C
  char centred_answer = 'y';    // Y or N
  bool test_centred = true;
  double threshold = 3.0;       // % of the maximum intensity
  double n_sigma = 3.0;
  double max_angle = 40.0;      // powder: largest 2theta (degrees)
  double dfwhm = 1.5;           // powder: least separation of neighbours, in FWHM
  double wavelength = 0.0;
  std::array<double, 6> cell{};
  bool powder = false;
  bool cif = false;
  int format = 0;               // 0 SHELX, 1 free, 2 CIF
  int error = 0;
};

// Where the boxes and the information window lines go; the program wires them to the message
// window, the tests record them. Unset calls do nothing.
struct Selvane_Messages {
  std::function<void(const std::string&)> error_box;
  std::function<void(const std::string&)> stop_box;
  std::function<void(const std::string&, int style)> info_line;  // style -1: none
};

struct Reflection_List {
  int capacity = 0;
  std::vector<std::array<int, 3>> hkl;
  std::vector<double> intensity, sigma, two_theta, fwhm;
  std::vector<short> good;
  int count = 0;
  double max_intensity = 0.0;
};

// One accepted group of a run, in listed order (for callers that show it).
struct Listed_Group {
  int number = 0;
  std::string hm, hall;
  int absences = 0;
  double merit = 0.0;
};

// The program's data for its whole run: made by the main routine and passed to the routines.
struct Selvane_State {
  Selvane_Settings_Type Settings;
  Selvane_Messages Messages;
  std::vector<Listed_Group> Last_Listed;  // the accepted groups of the last run, in listed order
};

// Reads the selection file named by St.Settings.argument; error 1 on failure.
void Read_Selvane_Kxf(Selvane_State& St);

// Reads the reflection file of the settings in the form they choose (the name gets ".hkl" when
// it has none and the file is not a CIF). False when the powder count is unreadable or too low
// (the error box has been shown).
bool Read_Reflections(Selvane_State& St, const std::string& filename, Reflection_List& list);

// Looks up one CIF header item from the start of an open file: mode "symmetry" (case aside) the
// cell setting, "wave" the wavelength (also the first word of the first row of a loop of the
// wavelength and its identifier). value is blank when the item is missing, blank or "?".
void Read_CIF_Header_Items(std::istream& in, const std::string& mode, std::string& value);
// The search of one header item from the start of an open CIF: value is the text behind the item
// name on the first line that begins with it (left-adjusted; 64 characters, enclosing single
// quotes removed); found is false and value blank when there is no such line or its value is
// blank or begins with "?". The stream is left at the line after the one found.
void Read_CIF_Item_Value(std::istream& in, const std::string& item, std::string& value, bool& found);
// Rewinds an open CIF and leaves it at the first line after the header block of the reflection
// loop (every line read when it has none); cosines tells whether the loop holds the diffracted
// beam's cosines.
void Read_CIF_Reflection_Items(std::istream& in, bool& cosines);

// Outcome of a selection run.
enum class Run_Outcome { Done, Missing_File, Too_Few_Reflections, Bad_Count, Write_Error, No_Wavelength, Bad_Cell };

// The selection run on St.Settings: writes code.spg and the information window lines, and the
// accepted groups into St.Last_Listed. Too_Few_Reflections means the stop box was shown and the
// program must end.
Run_Outcome Select_Space_Groups(Selvane_State& St);


}  // namespace Selvane
