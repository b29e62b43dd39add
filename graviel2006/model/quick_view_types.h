// The data of graphics/quick_view: the job's block and the types it is made of.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "graviel2006/model/program_state_types.h"

namespace graviel2006 {

// The quick-view window, its folder and pattern.
struct Quick_View_Block {
  int QuickViewWindow = 0;
  bool QuickViewOpen = false;
  int QuickViewBitmap = 0;
  std::string QuickViewDir;
  std::vector<std::string> QuickViewFiles;
  int QuickViewCount = 0, QuickViewIndex = 0;
  Diffraction_Pattern QuickViewPattern;
  Profile_Display_Record QuickViewRecord;
  std::array<double, 4> QuickViewFullLimits{}, QuickViewLimits{}, QuickViewLastLimits{};
  // The records hold the last file the reader rejected (a folder without a valid file).
  bool QuickViewRejected = false;
  // The four parts of the window's status bar.
  std::array<std::string, 4> QuickViewStatus;
  // Rubber band of the mouse: active and its start.
  bool Rubber = false;
  double Rubber_X = 0, Rubber_Y = 0;
  double Rubber_EX = 0, Rubber_EY = 0;  // its moving corner
};

}  // namespace graviel2006
