// Drawing recorder: the 2-D primitives a program draws into a pane, in the pane's own units,
// kept in order so that a backend can replay them (screen, PostScript, PNG) and tests can read
// them. Colours are RGB values with red in the lowest byte (255 red, 16711680 blue).
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class Primitive_Kind { Line, Rectangle, Polygon, Circle, Text, Clear };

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
};

struct Drawing {
  // Drawing units of the pane: x from x0 to x1, y from y0 to y1 (y up).
  double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  int colour = 0;
  bool xor_mode = false;
  bool filled = false;
  double line_width = 1;
  Point pen;  // current point of move_to / line_to
  std::vector<Primitive> primitives;

  void set_units(double ax0, double ay0, double ax1, double ay1) { x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1; }
  void clear();  // removes every primitive and records a Clear
  void move_to(double x, double y) { pen = {x, y}; }
  void line_to(double x, double y);
  void line(double xa, double ya, double xb, double yb);
  void rectangle(double xa, double ya, double xb, double yb);
  void polygon(const std::vector<Point>& points);
  void polyline(const std::vector<Point>& points);  // as lines between successive points
  void circle(double x, double y, double r);
  void text(double x, double y, const std::string& s);
};

// RGB value from its components (0..255).
constexpr int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

}  // namespace platform
