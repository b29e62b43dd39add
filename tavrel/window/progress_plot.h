// Live progress plot of the windowed build: the plot pane shows one pattern of the running
// refinement (observed points, calculated and difference curves, reflection markers of every
// phase, excluded regions blanked, axes, and a title with the cycle number and chi2). The
// refinement code calls Show_Progress through the progress hook; the main window reuses the
// three drawing routines for zoom, resize and reset.
#pragma once

#include <optional>
#include <string>

#include "tavrel/window/window_state.h"
#include "tavrel/program_hooks.h"

namespace tavrel::window {

// The plot's limits, data window and last drawing are members of the program's state
// (tavrel/window/window_state.h).

// The progress hook: limits computed at the first call of a run, a drawing when n > 0.
void Show_Progress(job::Refinement_Job& J, int n);
// Plot_Limits from the full range of the plotted pattern.
void Reset_Plot_Limits(job::Refinement_Job& J);
// Clears the plot pane and sets the data window from Plot_Limits.
void Set_Plot_Area();
// Draws the plot; after_run present: the form drawn after a run (calculated curve without
// the background term of the run).
void Draw_Progress_Plot(job::Refinement_Job& J, std::optional<int> after_run = std::nullopt);
// The pattern the plot shows (Plot_Pattern, 0 standing for 1).
int Plotted_Pattern(job::Refinement_Job& J);
// The title line of the current drawing of pattern w.
std::string Progress_Title(job::Refinement_Job& J, int w);

// Fraction of the pane the plot frame takes on each side (the data window maps onto the frame).
inline constexpr double Frame_Low = 0.15, Frame_High = 0.85;
// Converts a point of the pane's drawing units (0..1) to data units of the current window.
void Pane_To_Data(double px, double py, double& x, double& y);

// Puts the progress state back to that of a program start.
void Reset_Progress_Plot();

}  // namespace tavrel::window
