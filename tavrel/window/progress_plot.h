// Live progress plot of the windowed build: the plot pane shows one pattern of the running
// refinement (observed points, calculated and difference curves, reflection markers of every
// phase, excluded regions blanked, axes, and a title with the cycle number and chi2). The
// refinement code calls Show_Progress through the progress hook; the main window reuses the
// three drawing routines for zoom, resize and reset.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/plot.h"

namespace tavrel::window {

struct Plot_Limits_Type {
  double XMIN = 0, XMAX = 1, YMIN = 0, YMAX = 1, DELTA = 0.08;
};
inline Plot_Limits_Type Plot_Limits;
inline bool Plot_Initialised = false;
inline bool Plot_Reset_Pending = false;
inline std::string Plot_Title;
// The last finished drawing, shown again when the pane is exposed (0 members: none yet).
inline std::optional<platform::Plot> Plot_Bitmap;

// Data window of the plot, set by Set_Plot_Area from Plot_Limits; kept when the limits would
// give an empty window.
struct Data_Window_Type {
  double x_min = 0, x_max = 1, y_min = 0, y_max = 1;
};
inline Data_Window_Type Data_Window;

// The progress hook: limits computed at the first call of a run, a drawing when n > 0.
void Show_Progress(int n);
// Plot_Limits from the full range of the plotted pattern.
void Reset_Plot_Limits();
// Clears the plot pane and sets the data window from Plot_Limits.
void Set_Plot_Area();
// Draws the plot; after_run present: the form drawn after a run (calculated curve without
// the background term of the run).
void Draw_Progress_Plot(std::optional<int> after_run = std::nullopt);
// The pattern the plot shows (Plot_Pattern, 0 standing for 1).
int Plotted_Pattern();
// The title line of the current drawing of pattern w.
std::string Progress_Title(int w);

// Fraction of the pane the plot frame takes on each side (the data window maps onto the frame).
inline constexpr double Frame_Low = 0.15, Frame_High = 0.85;
// Converts a point of the pane's drawing units (0..1) to data units of the current window.
void Pane_To_Data(double px, double py, double& x, double& y);

// Lets the toolkit show what was drawn while a run holds the event loop (the program sets it to
// the backend's event pump; empty in tests).
inline std::function<void()> Show_Drawing_Now;

// Puts the progress state back to that of a program start.
void Reset_Progress_Plot();

}  // namespace tavrel::window
