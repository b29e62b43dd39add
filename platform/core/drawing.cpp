#include "platform/core/drawing.h"

namespace platform {

namespace {
Primitive make(const Drawing& d, Primitive_Kind kind, std::vector<Point> points) {
  Primitive p;
  p.kind = kind;
  p.points = std::move(points);
  p.colour = d.colour;
  p.xor_mode = d.xor_mode;
  p.filled = d.filled;
  p.line_width = d.line_width;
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
  if (points.empty()) return;
  move_to(points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) line_to(points[i].x, points[i].y);
}

void Drawing::circle(double x, double y, double r) {
  Primitive p = make(*this, Primitive_Kind::Circle, {{x, y}});
  p.radius = r;
  primitives.push_back(std::move(p));
}

void Drawing::text(double x, double y, const std::string& s) {
  Primitive p = make(*this, Primitive_Kind::Text, {{x, y}});
  p.text = s;
  primitives.push_back(std::move(p));
}

}  // namespace platform
