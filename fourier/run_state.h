// The run state of the Fourier program: one per process, shared by the run steps.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "math/ksx_array.h"
#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/run_files.h"

namespace fourier {

inline constexpr int Max_Atoms = 800;
inline constexpr int Max_Reflections = 100000;

// A reflection of the synthesis: hkl, mult, fobs, fcalc, sfobs (sigma of fobs), stl
// (sin(theta)/lambda), aux1 the weight, phase (degrees, 0 <= phase < 360), f_real and f_imag the
// A and B read from the file, aux2 and aux3 the coefficient of the synthesis.
using Refl_Type = KSX_Reflections_Utilities::Refl_Type;

// Column numbers (1-based, 0 absent) of the reflection file.
enum Column { Col_H, Col_K, Col_L, Col_Fo, Col_Fc, Col_Sigma, Col_Phase, Col_A, Col_B };

struct Fourier_Run_Type {
  // Files: names and the units of the open ones (0 when closed).
  std::string input_file, listing_file, hkl_file, atom_file, peaks_file, bin_file, mem_file, code;
  // The input name as given (with ".inp" when it has no dot), before input_file cuts it to 150
  // characters: a longer name is refused rather than read as the file of its first 150.
  std::string input_name;
  std::string listing_name;  // the listing name given as the second argument, likewise
  int input_unit = 0, listing_unit = 0, hkl_unit = 0, atom_unit = 0;
  int vts_unit = 0, pdb_unit = 0;  // the exports, held open until the run's results go in place
  file_units::Run_Files files;  // what the run reads and writes, checked by Check_Output_Files
  int Err = 0;  // 0 success, -1 failure of the last step
  std::string version_text = "(Version: Windows XP/Vista/7)   ";
  std::string release_text = "04.06";
  std::string title, title_line;

  // Given-flags and settings of the input file.
  bool cell_given = false, spgr_given = false, grid_given = false, atoms_given = false,
       four_given = false, refl_given = false, scan_given = false, bin_given = false, form_given = false;
  bool smin_given = false, smax_given = false;
  bool msf_mode = false, sflist_mode = false, mem_mode = false;
  int file_mode = 0, list_option = 0, kind = 1;
  std::array<int, 3> grid{};
  double f000 = 0.0, scale = 1.0, s_min = 0.0, s_max = 0.0, sigma_factor = 0.0;
  std::array<int, 9> refl_columns{};
  double dist_min = 1.0, dist_max = 2.5, angle_dmax = 0.0;
  int npeaks = 0;

  KSX_Crystal_Metrics::Cell_Type cell;
  std::string spgr_symbol;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type spg;
  KSX_Atoms::Xtal_Atom_List_Type atoms;

  std::vector<Refl_Type> refl;
  std::array<int, 3> hmin{}, hmax{};
  double s_list_min = 0.0, s_list_max = 0.0;

  // The density map and its description.
  bool rho_done = false;
  ksx::Array<double, 3> rho;
  std::array<double, 6> limits{};  // x1, x2, y1, y2, z1, z2
  std::array<double, 3> steps{};
  int refl_used = 0;
  double rho_max = 0.0, rho_min = 0.0, rho_mean = 0.0, rho_sigma = 0.0;

  // Peaks: number found and records (x, y, z, occupancy, density).
  int npeaks_found = 0;
  std::vector<std::array<double, 5>> peaks;

  double cpu_start = 0.0, cpu_end = 0.0;
};

inline Fourier_Run_Type Fourier_Run;

// Titles of the synthesis kinds 1..6 (15 characters).
inline const std::array<std::string, 6> Synthesis_Titles = {"Fourier Fo     ", "Fourier Fc     ", "Differ. (Fo-Fc)",
                                                            "Patterson (Fo) ", "Patterson (Fc) ", "Fourier (A,B)  "};

}  // namespace fourier
