// Drawing recorder: the 2-D primitives a program draws into a pane, in the pane's own units,
// kept in order so that a backend can replay them (screen, PostScript, PNG) and tests can read
// them. Colours are RGB values with red in the lowest byte (255 red, 16711680 blue).
#pragma once

#include <string>
#include <vector>

namespace platform {

// Image: an image file (text) drawn into the rectangle of points[0] and points[1].
enum class Primitive_Kind { Line, Rectangle, Polygon, Circle, Text, Clear, Image };

struct Point {
  double x = 0, y = 0;
};

struct Primitive {
  Primitive_Kind kind = Primitive_Kind::Line;
  std::vector<Point> points;  // Line: 2; Rectangle: 2 corners; Polygon: n; Circle: centre; Text: anchor
  double radius = 0;
  std::string text;
  int colour = 0;
  bool xor_mode = false;  // exclusive-or drawing: drawing twice restores the pane
  bool filled = false;
  double line_width = 1;
  // Maps and hardcopy: the dash of a line (0 solid, 1 dashed, 2 dotted, 3 dash-dot).
  int line_style = 0;
  // Bitmaps and images: the text font (the kit's family, font_face; 0 the default) and the
  // character height as a fraction of the pane's height (0: the backend's default size).
  int font_family = 0;
  double char_height = 0;
  // A text's font family by name (empty: the backend's default family); a backend that lacks it
  // takes its nearest font.
  std::string font_name;
  bool background = false;  // the fill of a clear over the whole pane (clear_to)
  // A text's horizontal alignment on its anchor: 0 left, 1 centred, 2 right.
  int justify = 0;
  // A text's angle in degrees, counter-clockwise about its anchor.
  double angle = 0;
  bool bold = false;  // a text drawn in the bold face of its font
  // A text drawn slanted, underlined or struck out (the font's italic, underline and strike-out).
  bool italic = false, underline = false, strike_out = false;
  // A text drawn on a box of this colour, so that it covers what lay there (-1: on what lies
  // under it).
  int text_background = -1;
};

struct Drawing {
  // Drawing units of the pane: x from x0 to x1, y from y0 to y1 (y up).
  double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  int colour = 0;
  bool xor_mode = false;
  bool filled = false;
  double line_width = 1;
  int line_style = 0;  // the dash of what is drawn next (as Primitive::line_style)
  int justify = 0;     // the alignment of texts drawn next (as Primitive::justify)
  double text_angle = 0;  // the angle of texts drawn next (as Primitive::angle)
  Point pen;  // current point of move_to / line_to
  std::vector<Primitive> primitives;
  // Bitmaps and images: the graphics area (fractions of the pane, x from the left, y from the
  // bottom) into which the user units of set_units fall. While the area is the whole pane and
  // nothing has been drawn since the last clear, the user units are the pane's units (x0..y1);
  // otherwise points are converted into the pane's units as they are recorded, so that earlier
  // primitives stay where they were drawn.
  Point area_low{0, 0}, area_high{1, 1};
  double ux0 = 0, uy0 = 0, ux1 = 1, uy1 = 1;
  int font_family = 0;
  double char_width = 0, char_height = 0;
  std::string font_name;  // the font family by name of texts drawn next (as Primitive::font_name)
  bool bold = false;      // texts drawn next in the bold face (as Primitive::bold)
  bool italic = false, underline = false, strike_out = false;  // as Primitive's, for texts drawn next
  int text_background = -1;  // the box under texts drawn next (as Primitive::text_background)

  void set_units(double ax0, double ay0, double ax1, double ay1);
  void set_area(double fx0, double fy0, double fx1, double fy1);
  // A point of the user units in the pane's units; a length along x likewise.
  Point to_pane(Point p) const;
  double to_pane_length(double r) const;
  // The graphics area in the pane's units.
  void area_in_pane(double& ax0, double& ay0, double& ax1, double& ay1) const;
  // Nothing drawn since the last clear but its background fill.
  bool fresh() const {
    return primitives.empty() || primitives.back().kind == Primitive_Kind::Clear || primitives.back().background;
  }
  // A clear that fills the whole pane with colour (the fill follows the units set next).
  void clear_to(int colour);
  void clear();  // removes every primitive and records a Clear
  void move_to(double x, double y) { pen = {x, y}; }
  void line_to(double x, double y);
  void line(double xa, double ya, double xb, double yb);
  void rectangle(double xa, double ya, double xb, double yb);
  void polygon(const std::vector<Point>& points);
  void polyline(const std::vector<Point>& points);  // as lines between successive points
  void circle(double x, double y, double r);
  void text(double x, double y, const std::string& s);
  // Gives the text p the font of texts drawn next: family, height, name, style and box.
  void text_font_to(Primitive& p) const;
  void image(const std::string& path);  // over the whole graphics area
};

// The kits give a font's size in points. In a pane a text of 10 points is 0.022 of its height
// (the plotting programs' legends), other sizes in proportion: the char_height of a size.
constexpr double point_size_height(double points) { return 0.0022 * points; }

// The kit's font families by their look: 101 a fixed-pitch font (Courier), 102 a sans-serif
// (Helvetica/Arial), 103 a serif (Times Roman), 104 the Symbol font. Family 0 and any other
// family are the kit's default, the sans-serif.
enum class Font_Face { Default, Fixed, Sans, Serif, Symbol };
constexpr Font_Face font_face(int family) {
  switch (family) {
    case 101: return Font_Face::Fixed;
    case 102: return Font_Face::Sans;
    case 103: return Font_Face::Serif;
    case 104: return Font_Face::Symbol;
    default: return Font_Face::Default;
  }
}

// RGB value from its components (0..255).
constexpr int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

}  // namespace platform
