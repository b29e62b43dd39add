// Structure files imported into a new control data set, the template for simple calculations
// and the form for instrumental resolution files.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace scribon {

struct Scribon_State;

// Structure imports. The selectors run a file selector and import the chosen file; the
// importers read File_Code + ".ins"/".res" or ".cif", or the named keyword file. A file that
// cannot be imported is reported in the error box and leaves the control data as they were.
void Select_Shelx_File(Scribon_State& S);
void Select_Cif_File(Scribon_State& S);
void Select_Ascii_File(Scribon_State& S);  // the template's Ascii button
void Import_Shelx_File(Scribon_State& S);
void Import_Cif_File(Scribon_State& S);
void Import_Ascii_File(Scribon_State& S, const std::string& file);

// Template for simple calculations (dialog 213); any mode ("cif", "shelx") puts it into
// imported mode, in which OK keeps the control data held.
void Simple_Calculation_Template(Scribon_State& S, std::optional<std::string> mode = std::nullopt);
void Fill_Template_Pages();
// The resolution type named on the first line of a resolution file ("... ireso N"); 0 when
// there is none or the file cannot be read.
int Get_Irf_Ireso(const std::string& file);

// Resolution-file form (dialog 305).
void Irf_Template_Dialog(Scribon_State& S);

// The values of the resolution-file form, as the form's writer and reader hold them.
struct Irf_Form {
  std::string Title;
  int Ireso = 0;
  // Presence of the blocks.
  bool Jobt_On = false, Prof_On = false, Wave_On = false, Geom_On = false, Thrg_On = false,
       Cthm_On = false, Rkk_On = false, Asym_On = false, Uvw_On = false;
  bool Tofrg_On = false, Twoth_On = false, D2tof_On = false, Sigma_On = false, Gamma_On = false,
       D2tot_On = false, Alfbe_On = false, Alfbt_On = false;
  int Jobt = 0;          // 1..6 (0 none)
  int Profile_Code = 0;  // the code written after PROF
  std::array<double, 3> Shape{};
  std::array<double, 3> Wave{};  // Lambda_1, Lambda_2, Ratio
  int Geometry = 0;              // 1..6
  double Geom_Value = 0.0;
  std::array<double, 3> Range{};  // Th_min/Tof_min, Step, Th_max/Tof_max
  double Cthm = 0.0, Rkk = 0.0;
  std::array<double, 2> Asym{};
  std::array<std::array<double, 6>, 2> Uvw{};
  int Uvw_Rows = 0;
  double Twoth = 0.0;
  std::array<double, 2> D2tof{};
  std::array<double, 3> Sigma{}, Gamma{};
  std::array<double, 4> D2tot{}, Alfbe{}, Alfbt{};
  int N_Points = 0;  // table points, at most 60
  std::array<std::array<double, 3>, 60> Points{};
};

// The text of a resolution file written from the form; false (with the message) when the job
// type does not belong to the form of the resolution type.
bool Irf_File_Lines(const Irf_Form& form, std::vector<std::string>& lines, std::string& message);
// The form read back from the lines of a resolution file, for the resolution type ireso.
Irf_Form Irf_Form_From_Lines(const std::vector<std::string>& lines, int ireso);

}  // namespace scribon
