// The Quick View window: the calculated-pattern files of one folder leafed through one at a
// time, zoomed with the mouse, and handed to the main window as its PRF profile.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "graviel2006/startup/program_state.h"

namespace graviel2006 {

inline int QuickViewWindow = 0;
inline bool QuickViewOpen = false;
inline int QuickViewBitmap = 0;
inline std::string QuickViewDir;
inline std::vector<std::string> QuickViewFiles;
inline int QuickViewCount = 0, QuickViewIndex = 0;
inline Diffraction_Pattern QuickViewPattern;
inline Profile_Display_Record QuickViewRecord;
inline std::array<double, 4> QuickViewFullLimits{}, QuickViewLimits{}, QuickViewLastLimits{};

// The drawing of the file shown in x1..x2, ylow..yhigh.
void Plot_QuickView_Profile(double x1, double x2, double ylow, double yhigh);
void Draw_QuickView_Excluded(double x1, double ylow, double x2, double yhigh);
void Open_QuickView_Window();
void Clear_QuickView_Window();
// One event of the Quick View window.
void ihand_winqvprf(int type, int value, double x, double y);

}  // namespace graviel2006
