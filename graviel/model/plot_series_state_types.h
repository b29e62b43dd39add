// The block of plot_series_state and the types it is made of, without the routines
// (declared in graviel/plot/plot_series_state.h).
#pragma once

namespace graviel {

struct Graviel_Job;

struct Plot_Series_Block {
  // Sums of every shift and offset entered, and the switches of the last shifts typed in.
  double total_shift_x = 0.0, total_shift_y = 0.0, total_offset_x = 0.0, total_offset_y = 0.0;
  bool shift_X_input = false, shift_Y_input = false;
  // The horizontal and vertical reference lines.
  double X_line_value = 0.0, Y_line_value = 0.0;
  bool draw_vert_line = false, draw_horiz_line = false;
  // Lines joining the points of successive patterns: drawn, every how many points (0 none), pen.
  bool lines_3d = false;
  int lines3D_step = 0;
  int common_color = 0;
};

}  // namespace graviel
