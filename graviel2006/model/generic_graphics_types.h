// The data of generic/generic_graphics: the job's block and the types it is made of.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace graviel2006 {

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

}  // namespace graviel2006
