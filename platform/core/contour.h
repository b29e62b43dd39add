// Maps of a 2-D grid of values: contour lines at given levels, filled colour bands between the
// levels and a 3-D surface seen from given angles. The core computes the geometry itself, so
// every backend draws the same picture and tests read it: the result of a map is a list of
// drawing primitives (lines, filled polygons) in the drawing units of the box it is drawn in.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/drawing.h"

namespace platform {

// Values z(i, j) at x = x_min + i (x_max - x_min) / (nx - 1), y = y_min + j (y_max - y_min) / (ny - 1);
// stored with i running fastest: z[i + nx * j].
struct Grid_Map {
  int nx = 0, ny = 0;
  std::vector<double> z;
  double x_min = 0, x_max = 1, y_min = 0, y_max = 1;

  double at(int i, int j) const { return z[static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * j]; }
  double x(int i) const { return nx > 1 ? x_min + (x_max - x_min) * i / (nx - 1) : x_min; }
  double y(int j) const { return ny > 1 ? y_min + (y_max - y_min) * j / (ny - 1) : y_min; }
  bool valid() const { return nx >= 2 && ny >= 2 && z.size() >= static_cast<std::size_t>(nx) * ny; }
};

// Line styles of contour lines (Primitive::line_style).
inline constexpr int Line_Solid = 0;
inline constexpr int Line_Dashed = 1;
inline constexpr int Line_Dotted = 2;
inline constexpr int Line_Dash_Dot = 3;

struct Level_Style {
  double value = 0;
  int colour = 0;
  int line_style = Line_Solid;
  double width = 1;
};

enum class Map_Kind { Lines, Filled, Surface };

// Viewing angles of a surface, in degrees: the azimuth turns the grid about the vertical axis
// (0: x runs to the right, y away from the viewer), the elevation lifts the eye above the grid
// plane (0: seen edge-on, 90: seen from above).
struct Surface_View {
  double azimuth = 0;
  double elevation = 22;
};

struct Map_Box {
  double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};

// How the facets of a surface are coloured: graduated from the low to the high colour by their
// height, all in the low colour, or in eight steps from the low to the high colour.
enum class Surface_Fill { Graduated, Uniform, Banded };

// How the labels of contour lines are placed and written.
struct Contour_Label_Style {
  int places_per_level = 2;  // at most this many places for each labelled level (1 or 2)
  // boxes: each label has a box of its text's width (char_width a character, with an eighth of
  // char_height to spare on either side) and one character's height (char_height), in the box's
  // units, centred on its place; a place is taken only when its box lies inside the map's box
  // and off the boxes of the labels placed before (this replaces the margin and the spacing of
  // the places), and the text is lowered to sit in the middle of its box.
  bool boxes = false;
  double char_width = 0, char_height = 0;
  int font_family = 0;       // the texts' font and height (as Primitive::font_family, char_height)
  double text_height = 0;
  std::optional<int> text_colour;   // the texts' colour; not given: their level's
  std::optional<int> patch_colour;  // a filled rectangle of this colour behind each text, its box
};

struct Map_Plot {
  Map_Kind kind = Map_Kind::Lines;
  Grid_Map grid;
  std::vector<Level_Style> levels;  // ascending values
  Map_Box box;                      // where the grid's rectangle lies, in drawing units
  // Surface: the vertical range shown (equal values: the grid's own range), the view, the
  // colours of the lowest and highest facets (bands of the levels when levels are given) and
  // of the mesh lines; filled false draws the mesh alone.
  double z_min = 0, z_max = 0;
  Surface_View view;
  int low_colour = rgb(0, 0, 255), high_colour = rgb(255, 0, 0), lattice_colour = 0;
  bool filled = true;
  Surface_Fill fill = Surface_Fill::Graduated;
  // lit: each facet's colour darkened by the angle between its normal and a light halfway
  // between the line of sight and the vertical, so the shape reads in one colour too.
  bool lit = false;
  // Contour lines: label k (the value of level k, say) is written on the lines of level k in its
  // colour; a blank label or a level past the list has none.
  std::vector<std::string> labels;
  Contour_Label_Style label_style;
};

struct Contour_Segment {
  Point a, b;
  int level = 0;  // index into the levels
};

// Where the labels of the levels go on contour lines (already in the box's units): one place
// for each labelled level in turn, then (with two places per level) a second one for each,
// every place the midpoint of one of the level's segments that lies inside the box less a
// margin of 5 % and is farthest from the labels placed before; a place closer than a twelfth of
// the box's smaller side to another label is not taken, so labels never pile up where the lines
// crowd. With boxes, the labels' boxes decide instead, as the style tells. Returns (segment
// index, level) pairs in placing order.
std::vector<std::pair<std::size_t, int>> contour_label_places(const std::vector<Contour_Segment>& segments,
                                                              const std::vector<std::string>& labels, const Map_Box& box,
                                                              const Contour_Label_Style& style = {});
// The box of a label of that text centred on place (boxes of the style).
Map_Box contour_label_box(const std::string& text, Point place, const Contour_Label_Style& style);

// Contour lines by marching squares over the grid's cells. A corner lies above a level when its
// value is at least the level; a cell edge whose ends lie on different sides is cut where the
// linear interpolation meets the level. Saddle rule: when the two corners of one diagonal lie
// above and the other two below, the mean of the four corners decides: a mean at or above the
// level joins the high corners (the lines cut off the low ones), else the low corners are joined.
// Segments of zero length (a level touching a corner value only) are left out; a level outside
// the grid's range gives none.
std::vector<Contour_Segment> contour_segments(const Grid_Map& grid, const std::vector<double>& levels);

struct Band_Polygon {
  std::vector<Point> points;
  int band = 0;  // index of the level at its lower bound
};

// Filled bands: band k covers the values from level k up to level k + 1 (the last band: all
// values from the last level up); values below the first level are not filled. Each cell is cut
// into four triangles about its centre, which takes the mean of the corners (the saddle rule of
// the lines), and each triangle is clipped to the bands it spans; a cell wholly inside one band
// gives one quadrilateral. The band edges meet the cell edges where the contour lines do. The
// levels must be ascending.
std::vector<Band_Polygon> filled_bands(const Grid_Map& grid, const std::vector<double>& levels);

// One cell of a projected surface: its corners on the view plane (the grid's box scaled to a
// unit cube centred on the origin), its distance from the eye (larger: farther) and its mean
// height within z_min..z_max (0..1).
struct Surface_Facet {
  std::array<Point, 4> corners;
  double depth = 0;
  double height = 0;
  int i = 0, j = 0;  // the cell
};

// The cells of the grid projected for the view, the farthest first (painter's order).
std::vector<Surface_Facet> project_surface(const Grid_Map& grid, double z_min, double z_max, const Surface_View& view);
// A point of the unit cube (each coordinate -0.5..0.5, w up) on the view plane; depth as above.
Point project_unit_point(double u, double v, double w, const Surface_View& view, double* depth = nullptr);

// n levels evenly spaced strictly inside lo..hi: lo + (hi - lo) i / (n + 1), i = 1..n.
std::vector<double> even_levels(double lo, double hi, int n);
// The colour a fraction t (0..1) of the way from a to b.
int blend_colour(int a, int b, double t);

// The primitives that draw the map into its box, in drawing order.
std::vector<Primitive> map_primitives(const Map_Plot& map);

// Graduations of an axis over lo..hi at a round step (1, 2 or 5 times a power of ten) that
// gives about `about` intervals; the values inside the range, ascending.
std::vector<double> round_graduations(double lo, double hi, int about = 5);

// Where a surface's unit cube lies in the map's box: the projection of its eight corners fitted
// into the box (centred, one scale for both directions), whatever the data.
struct Surface_Fit {
  double cx = 0, cy = 0, mx = 0, my = 0, sx = 1, sy = 1;
  Point to_box(Point projected) const { return {cx + (projected.x - mx) * sx, cy + (projected.y - my) * sy}; }
  // A point of the unit cube (each coordinate -0.5..0.5) in the box.
  Point at(double u, double v, double w, const Surface_View& view) const { return to_box(project_unit_point(u, v, w, view)); }
};
Surface_Fit cube_fit(const Map_Box& box, const Surface_View& view);
Surface_Fit surface_fit(const Map_Plot& map);

// A numbered scale along the lower edge (x_axis) or the left edge of box for data values lo..hi
// across it: ticks pointing into the box and the values outside it, at the given values (empty:
// round graduations); a value that is an integer is written without decimals. char_height, the
// numbers' height in the box's units, places them: centred under their ticks, or right-aligned
// left of them with their middle on the tick (0: where texts of the backend's default size go).
std::vector<Primitive> scale_primitives(const Map_Box& box, double lo, double hi, bool x_axis, bool ticks,
                                        bool numbers, const std::vector<double>& values = {},
                                        double char_height = 0);

// A key of the map's levels in box (drawing units): one row per level from the top, a sample
// (a filled swatch, or a short line in the level's style) and its label beside it; labels
// missing at the end are left blank.
std::vector<Primitive> map_key_primitives(const Map_Plot& map, const std::vector<std::string>& labels, const Map_Box& box);

}  // namespace platform
