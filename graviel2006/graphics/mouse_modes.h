// The mouse on the main plot: clicks, zoom and point picking on the profile plot, its gesture
// modes (drag, excluded-region band, offset, x and y scaling), the contour zoom and the turning
// of the 3-D views. Positions arrive in graphics units (1200 by 800, the frame from 180 to 1020
// across and 120 to 680 up).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "graviel2006/startup/program_state.h"

namespace graviel2006 {

struct Graviel2006_Job;


// Hits of the reflection hints under the cursor: count and up to 28 reflection numbers, of the
// calculated profile's reflections or, when generated is set, of the generated ones (GenRefl).
struct Reflection_Hits {
  int count = 0;
  std::array<int, 28> index{};
  bool generated = false;
};

// The reflections of the loaded calculated profile under the cursor (data units).
void Search_PRF_Refl(Graviel2006_Job& G, double x, double y, bool& changed, bool& removed, Reflection_Hits& hits);
// The generated reflections (positions gen_x, tops of their marks gen_y) under the cursor: within
// 1 % of the window in x and below the mark; its own hint state.
void Search_HKLGen_Refl(Graviel2006_Job& G, double x, double y, const std::vector<double>& gen_x, const std::vector<double>& gen_y,
                        bool& changed, bool& removed, Reflection_Hits& hits);
// The profile whose intensity at x is nearest to y; slot unchanged when none covers x.
void Find_Pointed_Profile(Graviel2006_Job& G, double x, double y, int& slot);
// Writes the reflections hit into the clipboard dialog, the newest block on top.
void Show_Reflections_In_Clipboard(Graviel2006_Job& G, const Reflection_Hits& hits);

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

// States of the mouse routines, kept between messages.
struct Click_State {
  bool band = false;
  double ax = 0, ay = 0, bx = 0, by = 0;
  double last_x = 0, last_y = 0;
  bool last_inside = false;
  Reflection_Hits hits;      // reflections of the calculated profile under the cursor
  Reflection_Hits gen_hits;  // generated reflections under the cursor
};

struct Hint_State {
  bool shown = false;
  std::array<int, 28> last{};
};

struct Drag_State {
  bool dragging = false;
  double px = 0, py = 0;
};

struct Band_State {
  bool on = false;
  double x1 = 0, x2 = 0;
};

struct Offset_State {
  bool line = false, inside = false;
  double sx = 0, sy = 0, ex = 0, ey = 0;
};

struct Scale_State {
  bool inside = false, gesture = false, pivot = false, positive = false;
  double sx = 0, sy = 0, ex = 0, ey = 0, marker = 0;
};

struct Contour_State {
  bool selecting = false;
  double sx = 0, sy = 0, ex = 0, ey = 0;
};

struct View3D_State {
  bool dragging = false;
  double px = 0, py = 0;
};

// What mouse clicks do now.
struct Mouse_Modes_Block {
  // Edit switches of the peak and background selection.
  bool InsertPeak = false, DeletePeak = false;
  bool InsertBackgroundPoint = false, DeleteBackgroundPoint = false;
  // The clipboard dialog of the reflections clicked on is loaded.
  bool ClipBoardShown = false;
  // Phase of the current mouse drag.
  int Mouse_Drag_Phase = 0;
  Click_State Click;
  Hint_State PRF_Hint, HKLGen_Hint;
  Drag_State Drag;
  Band_State Band;
  Offset_State Offset;
  Scale_State ScaleX_State, ScaleY_State;
  Contour_State Contour;
  // Rows of the contour drawn last.
  int Contour_First_Drawn = 0, Contour_Last_Drawn = 0;
  View3D_State View3D;
};

}  // namespace graviel2006
