// The generic-graphics mode: curves of a generic data file (.gdf) or of the refinement program's
// sequential summary (.seq) drawn as polylines, scatter plots, histograms, polar plots or pie
// charts in a window of their own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>
#include "graviel2006/model/generic_graphics_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// Puts the store back to its reset state (the readers' working data stay).
void Reset_Generic_Store(Graviel2006_Job& G);
// The window's start settings (drawing target, area and units 0..1) and the store reset.
void Reset_Generic_Graphics(Graviel2006_Job& G);

// The generic data file reader: status 0 when read, 1 after a refusal (its message shown).
void Read_GDF_File(Graviel2006_Job& G, const std::string& name, int& status);
// The same on the lines of a file, without any box: the message of a refusal.
int Read_GDF_Lines(Graviel2006_Job& G, const std::vector<std::string>& lines, std::string& message);

// The sequential summary reader: with reread true the file is read and the selection rebuilt;
// then the curve dialog. status 0 when curves were chosen, 1 after a refusal or a cancel.
void Read_SEQ_File(Graviel2006_Job& G, const std::string& name, bool reread, int& status);
// Reading of the summary's lines into the working data, without boxes.
int Read_SEQ_Lines(Graviel2006_Job& G, const std::vector<std::string>& lines, std::string& message);
// The curves of the selection (one point per block) into the store.
void Fill_SEQ_Curves(Graviel2006_Job& G);

// Axis limits given to a drawing in place of the ones it computes from the store.
struct Generic_Axis_Limits {
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
};

// The drawings of the store into the current target, each clearing it first. The XY plot and the
// histogram take given axis limits, the polar plot a given radius limit, in place of the
// computed ones.
void Draw_XY_Plot(Graviel2006_Job& G, std::optional<Generic_Axis_Limits> limits = std::nullopt);
void Draw_Histogram_Plot(Graviel2006_Job& G, std::optional<Generic_Axis_Limits> limits = std::nullopt);
void Draw_Polar_Plot(Graviel2006_Job& G, std::optional<double> radius_limit = std::nullopt);
void Draw_Pie_Chart(Graviel2006_Job& G);
void Draw_Generic_Banner(Graviel2006_Job& G);
void Redraw_Generic_Plot(Graviel2006_Job& G);

// The mode: window, store reset, optionally a file asked for at once, its message loop.
void Generic_Graphics_Main(Graviel2006_Job& G, bool ask_file = false, bool ask_given = false);
void Generic_Graphics_Menu(Graviel2006_Job& G, int command, int& status);
void Open_Generic_File(Graviel2006_Job& G, int& status);
void Export_Generic_Plot(Graviel2006_Job& G, const std::string& format);

// The main window's two entries into the mode; false for any other command.
bool Run_Generic_Command(Graviel2006_Job& G, int command);

}  // namespace graviel2006
