// The mouse on the main plot: clicks, zoom and point picking on the profile plot, its gesture
// modes (drag, excluded-region band, offset, x and y scaling), the contour zoom and the turning
// of the 3-D views. Positions arrive in graphics units (1200 by 800, the frame from 180 to 1020
// across and 120 to 680 up).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "graviel2006/model/program_state_types.h"
#include "graviel2006/model/mouse_modes_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The reflections of the loaded calculated profile under the cursor (data units).
void Search_PRF_Refl(Graviel2006_Job& G, double x, double y, bool& changed, bool& removed, Reflection_Hits& hits);
// The generated reflections (positions gen_x, tops of their marks gen_y) under the cursor: within
// 1 % of the window in x and below the mark; its own hint state.
void Search_HKLGen_Refl(Graviel2006_Job& G, double x, double y, const std::vector<double>& gen_x, const std::vector<double>& gen_y,
                        bool& changed, bool& removed, Reflection_Hits& hits);
// The profile whose intensity at x is nearest to y; slot unchanged when none covers x.
void Find_Pointed_Profile(Graviel2006_Job& G, double x, double y, int& slot);
// Writes the reflections hit into the clipboard dialog, the newest block on top.
void Show_Reflections_In_Clipboard(Graviel2006_Job& G, const Reflection_Hits& ReflectionHits);

// Mouse message kinds 4 (pressed), 5 (released), 6 (moved); button 1 left, 3 right; the cursor
// in graphics units.
void Mouse_Click_Plot(Graviel2006_Job& G, int kind, int button, double gx, double gy);
void MouseMovement_DragPlot(Graviel2006_Job& G, int kind, int button, double gx, double gy);
void MouseMovement_SelExclReg(Graviel2006_Job& G, int kind, int button, double gx, double gy);
void MouseMovement_OffsetAlign(Graviel2006_Job& G, int kind, int button, double gx, double gy, const std::vector<int>& ticks);
void MouseMovement_ScaleX(Graviel2006_Job& G, int kind, int button, double gx, double gy, const std::vector<int>& ticks);
void MouseMovement_ScaleY(Graviel2006_Job& G, int kind, int button, double gx, double gy, const std::vector<int>& ticks);
void MouseMovement_graph2dcontour(Graviel2006_Job& G, int kind, int button, double gx, double gy);
void MouseMovement_Graph3D(Graviel2006_Job& G, int kind, int button, double gx, double gy);

// Hands a mouse message of the main window to the routine of the plot mode and MoveMode;
// false for any other message.
bool Plot_Mouse_Event(Graviel2006_Job& G, int type, int button, double gx, double gy);

// The marks of the selection mode over the plot of the calculation mode: the fit range and fit
// peaks (1), the peak list (2), the background points (3).
void Draw_Selection_Marks(Graviel2006_Job& G);

// Conversions between graphics units and the data units of the profile plot drawn last.
double Graphics_To_Data_X(Graviel2006_Job& G, double gx);
double Graphics_To_Data_Y(Graviel2006_Job& G, double gy);
double Data_To_Graphics_X(Graviel2006_Job& G, double x);
double Data_To_Graphics_Y(Graviel2006_Job& G, double y);

}  // namespace graviel2006
