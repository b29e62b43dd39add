// The data of dialogs/peak_search: the job's block and the types it is made of.
#pragma once

#include <string>
#include <vector>

#include "patterns/ksx_diffraction_patterns.h"

namespace graviel2006 {

inline constexpr int Max_Search_Peaks = 200;

// Settings and error state of the peak search.
struct Peak_Search_Block {
  // Settings of the search, kept from one search to the next (the peak type is peak_type).
  double peak_threshold = 0.02;
  double shoulder_threshold = 2.0;
  double bkg_threshold = 0.05;
  int iterations = 3;
  // Outcome of the last search: the flag is true after a failure, with its message (120).
  bool PeakDetect_Error = false;
  std::string PeakDetect_Error_Text;
  // Background points of the last search, kept from one run to the next.
  std::vector<double> bkg_x, bkg_y;
};

// What a search returns: positions, intensities and (peak modes) the background under each.
struct Search_Result {
  int count = 0;
  std::vector<double> x, y, bkg;
};

}  // namespace graviel2006
