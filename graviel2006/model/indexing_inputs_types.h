// The data of dialogs/indexing_inputs: the job's block and the types it is made of.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace graviel2006 {

// The peaks found by the peak search: position (in the current xspace), height, background.
struct Peak_List_Type {
  std::vector<std::array<double, 3>> peaks;
};
// The peak list of the search and the peak type of the indexing inputs.
struct Indexing_Block {
  Peak_List_Type PeakList;
  // The radiation of the peak search: 1 single peaks, 2 Cu, 3 Mo, 4 Co K-alpha doublets.
  int peak_type = 1;
};

// What the drevin dialog starts from: the title, cell and lattice texts taken from a title that
// may hold "CELL:" and "SPGR:" markers.
struct Drevin_Title_Parts {
  std::string title, cell, lattice;
};

struct Drevin_Dialog_Values {
  std::string title, lattice, cell, tolerance, k_range, k_div, wavelength;
  int output = 1;  // 1 short, 2 long, 3 none; 0 when no radio is selected
  bool commensurate = false;
};

struct Dicvol_Dialog_Values {
  std::string title;
  int lines_used = 0;
  int itype = 2;
  std::array<int, 6> systems{1, 1, 1, 1, 0, 0};
  double amax = 25.0, bmax = 25.0, cmax = 25.0, bemin = 90.0, bemax = 125.0, volmin = 0.0,
         volmax = 2500.0;
  double wavelength = 1.5406, molecular_weight = 0.0, density = 0.0, density_error = 0.0;
  double eps = 0.03, fom = 10.0;
  int impurities = 0, zero_search = 0, zero_refinement = 1, dicvol06 = 0;
  std::array<double, 3> wave_comment{};  // lambda 1, lambda 2, ratio
};

struct Ito_Dialog_Values {
  std::string title;
  double wavelength = 1.5406, zero = 0.0;
};

struct Treor_Dialog_Values {
  std::string title;
  int choice = 3;  // 2 theta, 3 two-theta, 4 d-spacing
  double cell_edge_max = 20.0, vol_max = 1500.0, beta_max = 125.0, wavelength = 1.5406,
         zero = 0.0, fom = 10.0;
};

}  // namespace graviel2006
