// The Quick View window: the calculated-pattern files of one folder leafed through one at a
// time, zoomed with the mouse, and handed to the main window as its PRF profile.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "graviel2006/model/program_state_types.h"
#include "graviel2006/model/quick_view_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The drawing of the file shown in x1..x2, ylow..yhigh.
void Plot_QuickView_Profile(Graviel2006_Job& G, double x1, double x2, double ylow, double yhigh);
void Draw_QuickView_Excluded(Graviel2006_Job& G, double x1, double ylow, double x2, double yhigh);
void Open_QuickView_Window(Graviel2006_Job& G);
void Clear_QuickView_Window(Graviel2006_Job& G);
// One event of the Quick View window.
void ihand_winqvprf(Graviel2006_Job& G, int type, int value, double x, double y);

}  // namespace graviel2006
