// Presentation graphics: a plot described as data (title, axes, curves with error bars,
// markers) that the Qt backend draws with a plotting widget and the scripted backend records.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Curve_Style { Line, Points, Markers, Impulses };

struct Curve {
  std::string name;
  std::vector<double> x, y;
  std::vector<double> error;  // error bars (empty: none)
  int colour = 0;              // RGB, red in the lowest byte
  Curve_Style style = Curve_Style::Line;
  double size = 1;             // line width or marker size in pixels
};

struct Plot {
  std::string title;
  std::string x_label, y_label;
  double x_min = 0, x_max = 1, y_min = 0, y_max = 1;
  std::vector<Curve> curves;
  // Where the axes' frame lies in the pane's 0..1 drawing units (left, right, bottom, top), for a
  // program that maps pane positions to data itself or draws over the frame; unset, the kit
  // places the frame.
  std::optional<std::array<double, 4>> frame;
};

}  // namespace platform
