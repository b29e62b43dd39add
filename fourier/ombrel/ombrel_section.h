// The section of the map that the plot window shows: view direction, current layers, layer
// ranges and sum modes, and the rectangular section array cut from the limits map.
#pragma once

#include <array>
#include <vector>

namespace ombrel {

struct Ombrel_Job;

struct Map_View {
  int view_dir = 1;  // 1 x-y stepping along z, 2 y-z along x, 3 z-x along y
  int layer_x = 1, layer_y = 1, layer_z = 1;
  bool add_layers = false;
  int n_ranges = 1;
  std::array<double, 2> range_from{}, range_to{};
  bool sum_all = true, sum_positive = false, sum_negative = false;
  std::array<double, 2> layer_values{};  // the two values last entered in the layer dialog
};


// The section array: nh x nv values, first index along the section's h axis.
struct Section {
  int nh = 0, nv = 0;
  std::vector<double> values;
  double at(int i, int j) const { return values[static_cast<std::size_t>((i - 1) + nh * (j - 1))]; }
};


// Fills Current_Section for the view (rectangular sections of the limits map).
void Build_Section(Ombrel_Job& O);
// The layers of the depth axis that a section sums: the current one, or the ranges of the
// layer dialog.
std::vector<std::pair<int, int>> Section_Layer_Ranges(Ombrel_Job& O);

}  // namespace ombrel
