// The generic-graphics mode: curves of a generic data file (.gdf) or of the refinement program's
// sequential summary (.seq) drawn as polylines, scatter plots, histograms, polar plots or pie
// charts in a window of their own.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace graviel2006 {

struct Graviel2006_Job;

inline constexpr int Max_Generic_Curves = 40;

struct Generic_Plot_Store {
  std::string plot_type = "polyl";  // "polyl", "scatt", "histo", "polar", "piech"
  int curve_count = 0;
  std::array<int, Max_Generic_Curves> point_count{};
  std::array<std::string, Max_Generic_Curves> curve_name;
  std::array<bool, Max_Generic_Curves> legend{}, errbar{}, marker{}, scatter{};
  std::string title, legend_x, legend_y, file_name;
  // X, Y, E: (point, curve), rows x cols, column-major; zeros beyond a curve's points.
  int rows = 0, cols = 0;
  std::vector<double> X, Y, E;
  double x(int i, int j) const { return X[index(i, j)]; }
  double y(int i, int j) const { return Y[index(i, j)]; }
  double e(int i, int j) const { return E[index(i, j)]; }
  std::size_t index(int i, int j) const { return static_cast<std::size_t>((i - 1) + rows * (j - 1)); }
  void allocate(int r, int c) {
    rows = r < 0 ? 0 : r, cols = c < 0 ? 0 : c;
    X.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0);
    Y = X, E = X;
  }
  // The lines of the file last read (132 characters each).
  std::vector<std::string> lines;
  // Summary working data: variable names, the five selection columns (X, Y, error bar, marker,
  // legend), block starts and ends, and the phases of block 1.
  std::vector<std::string> var_names;
  std::vector<int> sel_x, sel_y, sel_e, sel_m, sel_l;
  std::vector<std::pair<int, int>> blocks;
  int nphase = 0;
  // Curves that a drawing may read: never beyond the arrays.
  int drawable_curves() const;
  int drawable_points(int j) const;
};
// The generic plot and its window.
struct Generic_Graphics_Block {
  Generic_Plot_Store Generic;
  // The window of the mode (0 while closed).
  int Generic_Window = 0;
};

// Puts the store back to its reset state (the readers' working data stay).
void Reset_Generic_Store(Graviel2006_Job& G);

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

// The drawings of the store into the current target, each clearing it first.
void Draw_XY_Plot(Graviel2006_Job& G);
void Draw_Histogram_Plot(Graviel2006_Job& G);
void Draw_Polar_Plot(Graviel2006_Job& G);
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
