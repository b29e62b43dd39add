// The Quick View window: the calculated-pattern files of one folder leafed through one at a
// time, zoomed with the mouse, and handed to the main window as its PRF profile.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "graviel2006/startup/program_state.h"

namespace graviel2006 {

struct Graviel2006_Job;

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
  // The four parts of the window's status bar.
  std::array<std::string, 4> QuickViewStatus;
  // Rubber band of the mouse: active and its start.
  bool Rubber = false;
  double Rubber_X = 0, Rubber_Y = 0;
  double Rubber_EX = 0, Rubber_EY = 0;  // its moving corner
};

// The drawing of the file shown in x1..x2, ylow..yhigh.
void Plot_QuickView_Profile(Graviel2006_Job& G, double x1, double x2, double ylow, double yhigh);
void Draw_QuickView_Excluded(Graviel2006_Job& G, double x1, double ylow, double x2, double yhigh);
void Open_QuickView_Window(Graviel2006_Job& G);
void Clear_QuickView_Window(Graviel2006_Job& G);
// One event of the Quick View window.
void ihand_winqvprf(Graviel2006_Job& G, int type, int value, double x, double y);

}  // namespace graviel2006
