/*
 * Records drawing calls as primitives that carry their own copy of the current colour, line and
 * font settings, so later changes of state do not touch what is already recorded. Most calls go
 * through make, which converts points from user units to pane units by to_pane. The pen stays in
 * user units and is converted only when a line is recorded. set_units either redefines the pane's
 * units, while the pane is fresh, or only changes the conversion for what follows.
 */
#include "platform/core/drawing.h"

namespace platform {

namespace {
Primitive make(const Drawing& d, Primitive_Kind kind, std::vector<Point> points) {
  Primitive p;
  p.kind = kind;
  for (Point& pt : points) pt = d.to_pane(pt);
  p.points = std::move(points);
  p.colour = d.colour;
  p.xor_mode = d.xor_mode;
  p.filled = d.filled;
  p.line_width = d.line_width;
  p.line_style = d.line_style;
  p.font_family = d.font_family;
  p.char_height = d.char_height;
  if (kind == Primitive_Kind::Text) d.text_font_to(p);
  return p;
}
}  // namespace

void Drawing::clear() {
  primitives.clear();
  primitives.push_back(make(*this, Primitive_Kind::Clear, {}));
}

void Drawing::line_to(double x, double y) {
  primitives.push_back(make(*this, Primitive_Kind::Line, {pen, {x, y}}));
  pen = {x, y};
}

void Drawing::line(double xa, double ya, double xb, double yb) {
  move_to(xa, ya);
  line_to(xb, yb);
}

void Drawing::rectangle(double xa, double ya, double xb, double yb) {
  primitives.push_back(make(*this, Primitive_Kind::Rectangle, {{xa, ya}, {xb, yb}}));
}

void Drawing::polygon(const std::vector<Point>& points) {
  primitives.push_back(make(*this, Primitive_Kind::Polygon, points));
}

void Drawing::polyline(const std::vector<Point>& points) {
  // A single point records no line but still moves the pen there.
  if (points.empty()) return;
  move_to(points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) line_to(points[i].x, points[i].y);
}

void Drawing::circle(double x, double y, double r) {
  Primitive p = make(*this, Primitive_Kind::Circle, {{x, y}});
  // make converts points only, so the radius is scaled here.
  p.radius = to_pane_length(r);
  primitives.push_back(std::move(p));
}

void Drawing::text(double x, double y, const std::string& s) {
  Primitive p = make(*this, Primitive_Kind::Text, {{x, y}});
  p.text = s;
  p.justify = justify;
  p.angle = text_angle;
  primitives.push_back(std::move(p));
}

void Drawing::text_font_to(Primitive& p) const {
  p.font_family = font_family;
  p.char_height = char_height;
  p.font_name = font_name;
  p.bold = bold;
  p.italic = italic;
  p.underline = underline;
  p.strike_out = strike_out;
  p.text_background = text_background;
}

void Drawing::set_units(double ax0, double ay0, double ax1, double ay1) {
  ux0 = ax0, uy0 = ay0, ux1 = ax1, uy1 = ay1;
  const bool whole = area_low.x == 0 && area_low.y == 0 && area_high.x == 1 && area_high.y == 1;
  // Redefining the pane's units would shift primitives already recorded, so it is done only while
  // there are none but the background. The background fill is then stretched to the new corners so
  // that it still covers the pane.
  if (whole && fresh()) {
    x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
    for (auto p = primitives.rbegin(); p != primitives.rend() && p->background; ++p) p->points = {{x0, y0}, {x1, y1}};
  }
}

void Drawing::clear_to(int fill) {
  clear();
  Primitive p = make(*this, Primitive_Kind::Rectangle, {});
  // The corners are set after make because they are already pane units; passing them through
  // to_pane would shrink the fill to the graphics area.
  p.points = {{x0, y0}, {x1, y1}};
  p.colour = fill;
  p.filled = true;
  p.xor_mode = false;
  p.background = true;
  primitives.push_back(std::move(p));
}

void Drawing::set_area(double fx0, double fy0, double fx1, double fy1) {
  area_low = {fx0, fy0};
  area_high = {fx1, fy1};
}

Point Drawing::to_pane(Point p) const {
  // With equal units and the whole pane as area the point is returned untouched, which also avoids
  // rounding.
  if (ux0 == x0 && ux1 == x1 && uy0 == y0 && uy1 == y1 && area_low.x == 0 && area_low.y == 0 && area_high.x == 1 &&
      area_high.y == 1)
    return p;
  // Goes from user units to a fraction of the area, then of the pane, then to pane units. With
  // user x 0..10, an area from 0.5 to 1 and a pane 0..1, x = 5 gives 0.5, then 0.75. A zero user
  // range maps to the area's low edge instead of dividing by zero.
  const double fx = ux1 != ux0 ? (p.x - ux0) / (ux1 - ux0) : 0, fy = uy1 != uy0 ? (p.y - uy0) / (uy1 - uy0) : 0;
  const double ax = area_low.x + fx * (area_high.x - area_low.x), ay = area_low.y + fy * (area_high.y - area_low.y);
  return {x0 + ax * (x1 - x0), y0 + ay * (y1 - y0)};
}

double Drawing::to_pane_length(double r) const {
  // Only the x scale counts, so a circle keeps one radius even where x and y scale differently.
  return ux1 != ux0 ? r * (area_high.x - area_low.x) * (x1 - x0) / (ux1 - ux0) : r;
}

void Drawing::area_in_pane(double& ax0, double& ay0, double& ax1, double& ay1) const {
  ax0 = x0 + area_low.x * (x1 - x0), ax1 = x0 + area_high.x * (x1 - x0);
  ay0 = y0 + area_low.y * (y1 - y0), ay1 = y0 + area_high.y * (y1 - y0);
}

void Drawing::image(const std::string& path) {
  double ax0, ay0, ax1, ay1;
  area_in_pane(ax0, ay0, ax1, ay1);
  // Built without make, since the area's corners are already in pane units.
  Primitive p;
  p.kind = Primitive_Kind::Image;
  p.points = {{ax0, ay0}, {ax1, ay1}};
  p.text = path;
  primitives.push_back(std::move(p));
}

}  // namespace platform
