// Further kinds of presentation graphics: histogram bars, polar plots, pie charts, 3-D lines
// with their axis frame, and legends of data sets. As with the maps, the core lays each out as
// drawing primitives in the drawing units of the box it fills, so that the screen and every
// writer (PostScript, SVG, HPGL, printer) show the same picture and tests read it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/contour.h"

namespace platform {

// Bars of data set `set` (0-based) of `sets` in box: value j stands in slot j of `slots` equal
// slots across the box, the sets side by side in the middle four fifths of each slot; a bar
// runs from the base (0, or the nearer end of y_lo..y_hi when 0 lies outside) to its value,
// clipped to y_lo..y_hi; filled in colour. Values beyond the slots are left out.
std::vector<Primitive> histogram_primitives(const Map_Box& box, const std::vector<double>& values, int set, int sets,
                                            int slots, double y_lo, double y_hi, int colour);

// Polar plots: radius 0..r_max fills the largest circle centred in box; angles in degrees,
// counter-clockwise from the right.
Point polar_point(const Map_Box& box, double r_max, double radius, double degrees);
// The frame: the outer circle, circles at the round graduations inside it, and spokes every 30
// degrees; with numbers, the radii along the 0-degree spoke and the angles outside the circle.
std::vector<Primitive> polar_frame_primitives(const Map_Box& box, double r_max, bool numbers);
// Markers (filled circles of marker_size, a fraction of the box width) at (radius, angle) pairs.
std::vector<Primitive> polar_marker_primitives(const Map_Box& box, double r_max, const std::vector<double>& radius,
                                               const std::vector<double>& degrees, int colour, double marker_size);

// Pie chart of the positive values in the largest circle centred in box: segments clockwise
// from start_degrees (90: the top), each a filled polygon (arcs in steps of at most 3 degrees)
// in colours[k] (cycled); non-positive values take no room; nothing when no value is positive.
std::vector<Primitive> pie_primitives(const Map_Box& box, const std::vector<double>& values, const std::vector<int>& colours,
                                      double start_degrees = 90);

// 3-D lines: a point (x across, y in depth, z up) within the ranges lies in the unit cube that
// the view turns and tilts as for a surface, and the cube's projection fits the box.
struct Range_3D {
  double x_min = 0, x_max = 1, y_min = 0, y_max = 1, z_min = 0, z_max = 1;
};
Point project_3d(const Map_Box& box, const Range_3D& range, const Surface_View& view, double x, double y, double z);
// The range of a surface map's cube: the grid's x and y, the vertical range shown (equal values:
// the grid's own), so that the frame's scales and titles run along the cube of the surface.
Range_3D surface_range(const Map_Plot& map);
// A polyline through the points.
std::vector<Primitive> line3d_primitives(const Map_Box& box, const Range_3D& range, const Surface_View& view,
                                         const std::vector<double>& x, const std::vector<double>& y,
                                         const std::vector<double>& z, int colour);
// The axis frame: the three back walls of the cube (the floor and the two walls farthest from
// the eye) as outlines.
std::vector<Primitive> axes3d_primitives(const Map_Box& box, const Range_3D& range, const Surface_View& view);

// The frame's walls filled: the floor and the two back walls in three colours (rgb), drawn
// before their outlines.
std::vector<Primitive> walls3d_primitives(const Map_Box& box, const Range_3D& range, const Surface_View& view,
                                          int floor_colour, int wall_colour_x, int wall_colour_y);
// Graduations and titles of the frame's axes: axis 0 (x) along the floor edge nearest the eye at
// constant y, axis 1 (y) along the nearest floor edge at constant x, axis 2 (z) up the vertical
// edge at the floor corner farthest to the left of the page. Ticks point away from the cube, the
// numbers stand beyond them, aligned on their side, at the given values (empty: round
// graduations of the axis range; values outside it are left out); edge: the axis edge itself
// too, for a cube drawn without its frame. Nothing for an axis of no extent. angle (degrees
// counter-clockwise, 0 level) turns each number about its anchor; a turned number starts at its
// anchor and runs away from the cube (it ends there when its direction points towards the cube).
// A number that would touch the one drawn before it (texts char_height high in the box's units,
// 0: 3 % of the box) is left out, its tick kept.
std::vector<Primitive> scale3d_primitives(const Map_Box& box, const Range_3D& range, const Surface_View& view, int axis,
                                          bool ticks, bool numbers, const std::vector<double>& values = {},
                                          bool edge = false, double angle = 0, double char_height = 0);
// The title of an axis beyond its numbers (texts char_height high in the box's units, 0: 3 % of
// the box; values: the graduations of its scale, as above), centred on its edge at the fraction
// along of it from its lowest value; vertical: a column of its characters, one under the other;
// else angle (degrees counter-clockwise, not 0): one text turned by it. The z title neither
// vertical nor turned stands above the top of its axis.
std::vector<Primitive> label3d_primitives(const Map_Box& box, const Range_3D& range, const Surface_View& view, int axis,
                                          const std::string& text, bool vertical, double char_height = 0,
                                          const std::vector<double>& values = {}, double angle = 0,
                                          double along = 0.5);

// A legend: one row per entry from the top of box, a sample and the label beside it.
enum class Key_Sample { Line, Marker, Swatch };
struct Key_Entry {
  std::string label;
  int colour = 0;
  Key_Sample sample = Key_Sample::Line;
  int line_style = Line_Solid;
};
// framed: an outline around the box in frame_colour.
std::vector<Primitive> legend_primitives(const Map_Box& box, const std::vector<Key_Entry>& entries, bool framed,
                                         int frame_colour);

}  // namespace platform
