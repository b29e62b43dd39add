/*
 * Turns data into lists of drawing primitives placed in a box: histograms, polar plots, pies, 3-D
 * frames with their scales and labels, and legends. The functions keep no state between calls, and
 * input that cannot be drawn gives an empty list, not an error. The 3-D functions each work out
 * the fit of the cube and its edges anew from box, range and view, so a curve, its walls, axes and
 * numbers line up only when they are given the same three. Depths of the floor corners decide
 * which walls stand at the back and which edges carry the scales.
 */
#include "platform/core/charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace platform {

namespace {

constexpr double Pi = 3.14159265358979323846;

Primitive shape(Primitive_Kind kind, std::vector<Point> points, int colour, bool filled) {
  Primitive p;
  p.kind = kind;
  p.points = std::move(points);
  p.colour = colour;
  p.filled = filled;
  return p;
}

Primitive label(double x, double y, const std::string& s, int colour) {
  Primitive t = shape(Primitive_Kind::Text, {{x, y}}, colour, false);
  t.text = s;
  return t;
}

// Whole numbers below 1e9 are written in full, since %g keeps six significant digits and would
// turn 1234567 into 1.23457e+06. Label placement also uses the length of this text, so a change of
// format moves the 3-D axis labels.
std::string number(double v) {
  char b[32];
  if (v == std::floor(v) && std::abs(v) < 1e9) std::snprintf(b, sizeof b, "%.0f", v);
  else std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// Centre and radius of the largest circle in box.
void circle_of(const Map_Box& box, double& cx, double& cy, double& r) {
  cx = 0.5 * (box.x0 + box.x1), cy = 0.5 * (box.y0 + box.y1);
  r = 0.5 * std::min(std::abs(box.x1 - box.x0), std::abs(box.y1 - box.y0));
}

std::vector<Point> circle_points(double cx, double cy, double r) {
  std::vector<Point> pts;
  // Step 120 repeats the angle of step 0, so 121 points make a closed outline when joined by
  // add_polyline.
  for (int k = 0; k <= 120; ++k) pts.push_back({cx + r * std::cos(2 * Pi * k / 120), cy + r * std::sin(2 * Pi * k / 120)});
  return pts;
}

// Joins n points with n - 1 separate lines; none or one point adds nothing.
void add_polyline(std::vector<Primitive>& out, const std::vector<Point>& pts, int colour) {
  for (std::size_t i = 1; i < pts.size(); ++i) out.push_back(shape(Primitive_Kind::Line, {pts[i - 1], pts[i]}, colour, false));
}

}  // namespace

// Bars fill 80% of a slot, shared by the sets, with 10% free on either side. In a box 100 wide
// with 4 slots and 2 sets, a slot is 25 and a bar 10, so bar 2 of set 1 starts at 50 + 2.5 + 10 =
// 62.5.
std::vector<Primitive> histogram_primitives(const Map_Box& box, const std::vector<double>& values, int set, int sets,
                                            int slots, double y_lo, double y_hi, int colour) {
  std::vector<Primitive> out;
  // Written as a negated comparison so that a NaN limit is turned away too, before the division by
  // y_hi - y_lo.
  if (slots < 1 || sets < 1 || set < 0 || set >= sets || !(y_hi > y_lo)) return out;
  const double slot = (box.x1 - box.x0) / slots, bar = 0.8 * slot / sets;
  auto y_of = [&](double v) { return box.y0 + (std::clamp(v, y_lo, y_hi) - y_lo) / (y_hi - y_lo) * (box.y1 - box.y0); };
  // Zero is clamped like the values: for a range of 10 to 20 the bars stand on the bottom of the
  // box, and for a range wholly below zero they hang from its top.
  const double base = y_of(0);
  for (int j = 0; j < std::min<int>(slots, static_cast<int>(values.size())); ++j) {
    const double x = box.x0 + j * slot + 0.1 * slot + set * bar;
    const double top = y_of(values[static_cast<std::size_t>(j)]);
    // A bar without height is left out, be it a zero or a value clamped to the same limit as the
    // base.
    if (top == base) continue;
    out.push_back(shape(Primitive_Kind::Rectangle, {{x, base}, {x + bar, top}}, colour, true));
  }
  return out;
}

// Angles run anticlockwise from the positive x direction. A radius above r_max lands outside the
// circle, which the frame uses to place its angle numbers at 1.1 r_max; without a positive r_max
// the point falls on the centre.
Point polar_point(const Map_Box& box, double r_max, double radius, double degrees) {
  double cx, cy, r;
  circle_of(box, cx, cy, r);
  const double f = r_max > 0 ? radius / r_max : 0, a = degrees * Pi / 180;
  return {cx + f * r * std::cos(a), cy + f * r * std::sin(a)};
}

std::vector<Primitive> polar_frame_primitives(const Map_Box& box, double r_max, bool numbers) {
  std::vector<Primitive> out;
  if (!(r_max > 0)) return out;
  double cx, cy, r;
  circle_of(box, cx, cy, r);
  add_polyline(out, circle_points(cx, cy, r), 0);
  std::vector<double> rings = round_graduations(0, r_max, 4);
  // The outer circle is already drawn, so a graduation equal to r_max, give or take rounding, gets
  // no ring of its own.
  for (double v : rings)
    if (v > 0 && v < r_max * (1 - 1e-9)) add_polyline(out, circle_points(cx, cy, r * v / r_max), 0);
  for (int k = 0; k < 12; ++k) out.push_back(shape(Primitive_Kind::Line, {{cx, cy}, polar_point(box, r_max, r_max, 30.0 * k)}, 0, false));
  if (numbers) {
    // The rim is added after the rings are drawn, so that it gets a number without a second
    // circle.
    rings.push_back(r_max);
    // The radius numbers stand just below the spoke at 0 degrees, each under the place where its
    // ring crosses it.
    for (double v : rings)
      if (v > 0) out.push_back(label(cx + r * v / r_max, cy - 0.06 * r, number(v), 0));
    for (int k = 0; k < 12; ++k) {
      const Point p = polar_point(box, r_max, 1.1 * r_max, 30.0 * k);
      out.push_back(label(p.x, p.y, number(30.0 * k), 0));
    }
  }
  return out;
}

// The marker radius is marker_size as a fraction of the box width: 0.02 in a box 300 wide gives 6.
// Where the two lists differ in length, the surplus of the longer is ignored.
std::vector<Primitive> polar_marker_primitives(const Map_Box& box, double r_max, const std::vector<double>& radius,
                                               const std::vector<double>& degrees, int colour, double marker_size) {
  std::vector<Primitive> out;
  const double size = marker_size * std::abs(box.x1 - box.x0);
  for (std::size_t i = 0; i < std::min(radius.size(), degrees.size()); ++i) {
    Primitive m = shape(Primitive_Kind::Circle, {polar_point(box, r_max, radius[i], degrees[i])}, colour, true);
    m.radius = size;
    out.push_back(m);
  }
  return out;
}

// Slices follow each other clockwise from start_degrees, in proportion to the positive values.
// Values 1, 0 and 3 from 90 degrees give a slice from 90 to 0 and one from 0 to -270; the zero
// takes no angle.
std::vector<Primitive> pie_primitives(const Map_Box& box, const std::vector<double>& values, const std::vector<int>& colours,
                                      double start_degrees) {
  std::vector<Primitive> out;
  double total = 0;
  for (double v : values)
    if (v > 0) total += v;
  if (!(total > 0)) return out;
  double cx, cy, r;
  circle_of(box, cx, cy, r);
  double angle = start_degrees;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!(values[k] > 0)) continue;
    const double sweep = 360 * values[k] / total;
    // One step for every 3 degrees or part of them keeps the arc looking round: a sweep of 90
    // takes 30 steps, and a sliver still gets one, which makes it a triangle.
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep / 3)));
    std::vector<Point> pts{{cx, cy}};
    for (int s = 0; s <= steps; ++s) {
      const double a = (angle - sweep * s / steps) * Pi / 180;  // clockwise
      pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    // The colour goes by the position in values, skipped entries included, so a slice keeps its
    // colour when another value drops to zero. A short colour list repeats.
    const int colour = colours.empty() ? 0 : colours[k % colours.size()];
    out.push_back(shape(Primitive_Kind::Polygon, std::move(pts), colour, true));
    angle -= sweep;
  }
  return out;
}

namespace {

// A data point of range g on the page, the cube fitted into its box once for many points.
Point project_fitted(const Surface_Fit& fit, const Range_3D& g, const Surface_View& view, double x, double y, double z) {
  // Maps the range to -0.5 to 0.5 about the cube's centre: 2.5 in a range of 0 to 10 becomes
  // -0.25. A range of no width goes to the middle, which avoids a division by zero.
  auto unit = [](double v, double lo, double hi) { return hi != lo ? (v - lo) / (hi - lo) - 0.5 : 0; };
  return fit.at(unit(x, g.x_min, g.x_max), unit(y, g.y_min, g.y_max), unit(z, g.z_min, g.z_max), view);
}

}  // namespace

// Fits the cube on every call; for many points, keep the fit and use project_fitted as
// line3d_primitives does.
Point project_3d(const Map_Box& box, const Range_3D& g, const Surface_View& view, double x, double y, double z) {
  return project_fitted(cube_fit(box, view), g, view, x, y, z);
}

// The plot's own z limits win when they are in order; otherwise the smallest and largest of the
// first nx * ny grid heights stand in. An invalid grid leaves the limits as they are, so the range
// can still be empty.
Range_3D surface_range(const Map_Plot& m) {
  Range_3D r{m.grid.x_min, m.grid.x_max, m.grid.y_min, m.grid.y_max, m.z_min, m.z_max};
  if (!(r.z_max > r.z_min) && m.grid.valid()) {
    const auto [lo, hi] = std::minmax_element(m.grid.z.begin(), m.grid.z.begin() + static_cast<std::ptrdiff_t>(m.grid.nx) * m.grid.ny);
    r.z_min = *lo, r.z_max = *hi;
  }
  return r;
}

std::vector<Primitive> line3d_primitives(const Map_Box& box, const Range_3D& range, const Surface_View& view,
                                         const std::vector<double>& x, const std::vector<double>& y,
                                         const std::vector<double>& z, int colour) {
  const Surface_Fit fit = cube_fit(box, view);
  std::vector<Point> pts;
  for (std::size_t i = 0; i < std::min({x.size(), y.size(), z.size()}); ++i)
    pts.push_back(project_fitted(fit, range, view, x[i], y[i], z[i]));
  std::vector<Primitive> out;
  add_polyline(out, pts, colour);
  return out;
}

namespace {

// The depth of the floor corner at x index i and y index j (0 low end, 1 high end).
double floor_depth(const Surface_View& view, int i, int j) {
  // The floor is the face at -0.5 in unit height. Depth grows away from the eye, which far_corner
  // and axis_edge both rely on.
  double d = 0;
  project_unit_point(i ? 0.5 : -0.5, j ? 0.5 : -0.5, -0.5, view, &d);
  return d;
}

// The floor corner farthest from the eye, which carries the two back walls.
void far_corner(const Surface_View& view, int& fx, int& fy) {
  double far_depth = -1e300;
  fx = fy = 0;
  for (int k = 0; k < 4; ++k) {
    const double d = floor_depth(view, k & 1, (k >> 1) & 1);
    // Bit 0 of k is the x index and bit 1 the y index. The strict comparison gives a tie to the
    // lower k, so the choice is repeatable for the same view.
    if (d > far_depth) far_depth = d, fx = k & 1, fy = (k >> 1) & 1;
  }
}

// The page points of the frame of range g: p(i, j, z) at x index i, y index j (0 low end, 1 high
// end) and height z, or any data point.
struct Frame_Point {
  const Range_3D& g;
  const Surface_View& view;
  Surface_Fit fit;
  Frame_Point(const Map_Box& box, const Range_3D& range, const Surface_View& sv) : g(range), view(sv), fit(cube_fit(box, sv)) {}
  Point operator()(int i, int j, double z) const { return data(i ? g.x_max : g.x_min, j ? g.y_max : g.y_min, z); }
  Point data(double x, double y, double z) const { return project_fitted(fit, g, view, x, y, z); }
};

}  // namespace

std::vector<Primitive> axes3d_primitives(const Map_Box& box, const Range_3D& g, const Surface_View& view) {
  int fx = 0, fy = 0;
  far_corner(view, fx, fy);
  const Frame_Point p(box, g, view);
  std::vector<Primitive> out;
  // The floor outline returns to its first corner to close. Each back wall adds only its two
  // uprights and top, since its foot is already part of the floor.
  add_polyline(out, {p(0, 0, g.z_min), p(1, 0, g.z_min), p(1, 1, g.z_min), p(0, 1, g.z_min), p(0, 0, g.z_min)}, 0);
  add_polyline(out, {p(0, fy, g.z_min), p(0, fy, g.z_max), p(1, fy, g.z_max), p(1, fy, g.z_min)}, 0);
  add_polyline(out, {p(fx, 0, g.z_min), p(fx, 0, g.z_max), p(fx, 1, g.z_max), p(fx, 1, g.z_min)}, 0);
  return out;
}

namespace {

// One axis edge of the frame on the page: its two ends (at the axis range's low and high end),
// the data point of each end and the page direction pointing away from the cube.
struct Axis_Edge {
  Point a, b;
  double lo = 0, hi = 1;
  Point out;
  Point at(double v) const {
    // An axis without extent puts each value at end a rather than dividing by zero.
    const double t = hi != lo ? (v - lo) / (hi - lo) : 0;
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
};

// Axes 0 and 1 run along the floor, on the side nearer the eye. Any other axis is taken as the
// vertical one, so callers check the range of axis first.
Axis_Edge axis_edge(const Map_Box& box, const Range_3D& g, const Surface_View& view, int axis) {
  auto depth = [&](int i, int j) { return floor_depth(view, i, j); };
  const Frame_Point p(box, g, view);
  Axis_Edge e;
  const Point centre = p.data(0.5 * (g.x_min + g.x_max), 0.5 * (g.y_min + g.y_max), g.z_min);
  auto away = [&](Point mid) {
    Point d{mid.x - centre.x, mid.y - centre.y};
    const double n = std::hypot(d.x, d.y);
    // When the floor is seen so that the edge's middle falls on the floor's centre, there is no
    // direction to normalise; down the page is used instead.
    return n > 1e-12 ? Point{d.x / n, d.y / n} : Point{0, -1};
  };
  if (axis == 0 || axis == 1) {
    // The side nearer the eye (smaller depth) of the two edges running along the axis.
    int side = 0;
    // Compares the summed depths of the two ends of each edge, which orders them as their middles
    // would be if depth is linear. Equal sums keep side 0.
    if (axis == 0) side = depth(0, 1) + depth(1, 1) < depth(0, 0) + depth(1, 0) ? 1 : 0;
    else side = depth(1, 0) + depth(1, 1) < depth(0, 0) + depth(0, 1) ? 1 : 0;
    e.a = axis == 0 ? p(0, side, g.z_min) : p(side, 0, g.z_min);
    e.b = axis == 0 ? p(1, side, g.z_min) : p(side, 1, g.z_min);
    e.lo = axis == 0 ? g.x_min : g.y_min, e.hi = axis == 0 ? g.x_max : g.y_max;
    e.out = away({0.5 * (e.a.x + e.b.x), 0.5 * (e.a.y + e.b.y)});
  } else {
    int ci = 0, cj = 0;
    double left = 1e300;
    for (int k = 0; k < 4; ++k) {
      const Point c = p(k & 1, k >> 1, g.z_min);
      // The vertical axis stands on the leftmost floor corner on the page, so that its numbers,
      // set to the left, clear the cube. The margin keeps rounding from switching between corners
      // that share an x.
      if (c.x < left - 1e-12) left = c.x, ci = k & 1, cj = k >> 1;
    }
    e.a = p(ci, cj, g.z_min), e.b = p(ci, cj, g.z_max);
    e.lo = g.z_min, e.hi = g.z_max;
    e.out = {-1, 0};
  }
  return e;
}

double box_size(const Map_Box& box) { return std::min(std::abs(box.x1 - box.x0), std::abs(box.y1 - box.y0)); }

// Left, centred or right of its anchor, by the side of the cube a text stands on.
int justify_for(const Point& out) { return out.x < -0.4 ? 2 : out.x > 0.4 ? 0 : 1; }

// The rectangle, upright on the page, that holds a text of letters h high and w wide, by its
// alignment and turned about its anchor.
struct Text_Extent {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Extents that merely share an edge count as touching.
  bool touches(const Text_Extent& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// Turns the four corners of the text about its anchor and takes their bounds. For 5 letters with h
// 2 and w 1.2 the length is 6; centred and turned by 90 degrees, the text spans -2 to 0 in x and
// -3 to 3 in y from the anchor.
Text_Extent text_extent(const Primitive& t, double h, double w) {
  const double length = w * static_cast<double>(t.text.size());
  const double left = t.justify == 1 ? -0.5 * length : t.justify == 2 ? -length : 0;
  const double a = t.angle * Pi / 180, c = std::cos(a), s = std::sin(a);
  const Point at = t.points.at(0);
  // Starts inside out, so the first corner sets all four sides.
  Text_Extent r{1e300, 1e300, -1e300, -1e300};
  for (double u : {left, left + length})
    for (double v : {0.0, h}) {
      const double x = at.x + u * c - v * s, y = at.y + u * s + v * c;
      r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x), r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
    }
  return r;
}

}  // namespace

// Uses the same far corner as axes3d_primitives, so the filled walls lie behind its lines.
// wall_colour_x fills the wall that runs along x, wall_colour_y the one along y. These are opaque
// areas to be drawn before the lines and curves they back.
std::vector<Primitive> walls3d_primitives(const Map_Box& box, const Range_3D& g, const Surface_View& view,
                                          int floor_colour, int wall_colour_x, int wall_colour_y) {
  int fx = 0, fy = 0;
  far_corner(view, fx, fy);
  const Frame_Point p(box, g, view);
  return {shape(Primitive_Kind::Polygon, {p(0, 0, g.z_min), p(1, 0, g.z_min), p(1, 1, g.z_min), p(0, 1, g.z_min)}, floor_colour, true),
          shape(Primitive_Kind::Polygon, {p(0, fy, g.z_min), p(0, fy, g.z_max), p(1, fy, g.z_max), p(1, fy, g.z_min)}, wall_colour_x, true),
          shape(Primitive_Kind::Polygon, {p(fx, 0, g.z_min), p(fx, 0, g.z_max), p(fx, 1, g.z_max), p(fx, 1, g.z_min)}, wall_colour_y, true)};
}

namespace {

// The graduations of an edge: the given values inside its range (empty: round graduations).
std::vector<double> edge_values(const Axis_Edge& e, const std::vector<double>& values) {
  // A range may run downwards, so the limits are put in order before comparing.
  const double lo = std::min(e.lo, e.hi), hi = std::max(e.lo, e.hi);
  if (values.empty()) return round_graduations(lo, hi);
  std::vector<double> out;
  // The slack, a billionth of the range, keeps a value meant for the end of the axis that rounding
  // has pushed just past it.
  const double slack = 1e-9 * (hi - lo);
  for (double v : values)
    if (v >= lo - slack && v <= hi + slack) out.push_back(v);
  return out;
}

}  // namespace

std::vector<Primitive> scale3d_primitives(const Map_Box& box, const Range_3D& range, const Surface_View& view, int axis,
                                          bool ticks, bool numbers, const std::vector<double>& values, bool edge,
                                          double angle, double char_height) {
  std::vector<Primitive> out;
  if (axis < 0 || axis > 2) return out;
  const Axis_Edge e = axis_edge(box, range, view, axis);
  // A range of no width has no scale: its values would all fall on one point.
  if (!(e.hi != e.lo)) return out;
  if (edge) out.push_back(shape(Primitive_Kind::Line, {e.a, e.b}, 0, false));
  const double tick = 0.015 * box_size(box);
  // Letters are taken as 0.6 of their height wide. Here h and w serve the overlap test alone; the
  // height is not stored in the text primitives, so the caller's char_height has to match the size
  // they are drawn at.
  const double h = char_height > 0 ? char_height : 0.03 * box_size(box), w = 0.6 * h;
  std::optional<Text_Extent> last;  // the number drawn last
  for (double v : edge_values(e, values)) {
    const Point p = e.at(v);
    if (ticks) out.push_back(shape(Primitive_Kind::Line, {p, {p.x + tick * e.out.x, p.y + tick * e.out.y}}, 0, false));
    if (numbers) {
      // Numbers stand 2.5 ticks out from the edge. Text rises from its base line, so below the
      // cube it is lowered by another 1.5 ticks to keep it off the tick.
      Primitive t = label(p.x + 2.5 * tick * e.out.x, p.y + 2.5 * tick * e.out.y - (e.out.y < -0.4 ? 1.5 * tick : 0), number(v), 0);
      t.justify = justify_for(e.out);
      if (angle != 0) {
        // The end of a turned number nearer the cube at its anchor, unless it runs along the edge.
        const double a = angle * Pi / 180, along = std::cos(a) * e.out.x + std::sin(a) * e.out.y;
        // The sign of along tells whether the text reads away from the cube. Below an edge with
        // out at (0, -1), an angle of 90 gives -1, so the number is set right and its last letter
        // is next to the tick.
        if (std::abs(along) > 0.1) t.justify = along > 0 ? 0 : 2;
        t.angle = angle;
      }
      // A number that would touch the one drawn before it is left out (the edge seen nearly
      // end-on), so that every number shown can be read; its tick stays.
      const Text_Extent x = text_extent(t, h, w);
      // The extent in last changes only when a number is drawn, so one left out does not block the
      // next.
      if (last && x.touches(*last)) continue;
      last = x;
      out.push_back(t);
    }
  }
  return out;
}

// Places the axis title clear of the numbers. Pass the same values and char_height as to
// scale3d_primitives, because the gap is worked out from the numbers that would be shown. A
// vertical title stacks its letters and ignores angle; along sets the place between the low end
// (0) and the high end (1).
std::vector<Primitive> label3d_primitives(const Map_Box& box, const Range_3D& range, const Surface_View& view, int axis,
                                          const std::string& text, bool vertical, double char_height,
                                          const std::vector<double>& values, double angle, double along) {
  std::vector<Primitive> out;
  if (axis < 0 || axis > 2 || text.empty()) return out;
  const Axis_Edge e = axis_edge(box, range, view, axis);
  const double size = box_size(box), tick = 0.015 * size;
  const double h = char_height > 0 ? char_height : 0.03 * size, w = 0.6 * h;
  const bool turned = !vertical && angle != 0;
  // A plain title on the vertical axis needs no gap and takes no notice of along.
  if (axis == 2 && !vertical && !turned) {
    // Above the top of the vertical axis.
    Primitive t = label(e.b.x, e.b.y + 1.5 * h, text, 0);
    t.justify = 1;
    out.push_back(t);
    return out;
  }
  // Beyond the widest number of the axis: its extent in the outward direction, and a gap.
  std::size_t longest = 1;
  for (double v : edge_values(e, values)) longest = std::max(longest, number(v).size());
  // The first term is where the numbers start; the others are their width or height, as far as
  // each lies in the outward direction. With size 200, the default height 6 and out at (-1, 0),
  // numbers of 4 letters reach 7.5 + 14.4 = 21.9.
  const double numbers = 2.5 * tick + std::abs(e.out.x) * w * static_cast<double>(longest) + std::abs(e.out.y) * 1.5 * h;
  // Room for the part of the title that reaches back towards the numbers. A turned title is
  // centred on its place, so half its length counts when out points up or down.
  const double own = vertical ? w
                     : turned   ? std::abs(e.out.x) * h + std::abs(e.out.y) * 0.5 * w * static_cast<double>(text.size())
                                : std::abs(e.out.y) * h;
  const double gap = numbers + own + 0.8 * h;
  const double at = std::clamp(along, 0.0, 1.0);
  const Point mid{e.a.x + at * (e.b.x - e.a.x) + gap * e.out.x, e.a.y + at * (e.b.y - e.a.y) + gap * e.out.y};
  if (turned) {
    // Centred on its place, the middle of its letters (not its base line) on it.
    const double a = angle * Pi / 180;
    // Shifts the base line by 0.35 h against the letters' upward direction: at 90 degrees letters
    // rise towards -x, so the anchor moves to +x.
    Primitive t = label(mid.x + 0.35 * h * std::sin(a), mid.y - 0.35 * h * std::cos(a), text, 0);
    t.justify = 1;
    t.angle = angle;
    out.push_back(t);
    return out;
  }
  if (!vertical) {
    Primitive t = label(mid.x, mid.y, text, 0);
    t.justify = justify_for(e.out);
    out.push_back(t);
    return out;
  }
  // Centres the column on mid. Three letters with h 10 have a step of 11, a top 16.5 above mid,
  // and base lines at 5.5, -5.5 and -16.5.
  const double step = 1.1 * h, top = mid.y + 0.5 * step * static_cast<double>(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    // A space draws nothing but still uses up its step, which leaves the gap between words.
    if (text[k] == ' ') continue;
    Primitive t = label(mid.x, top - step * static_cast<double>(k + 1), std::string(1, text[k]), 0);
    t.justify = 1;
    out.push_back(t);
  }
  return out;
}

// Rows share the box height equally from the top down, with the sample between 5% and 30% of the
// width and the text from 35%. The frame is drawn even without entries, and frame_colour colours
// the texts whether or not there is a frame.
std::vector<Primitive> legend_primitives(const Map_Box& box, const std::vector<Key_Entry>& entries, bool framed,
                                         int frame_colour) {
  std::vector<Primitive> out;
  if (framed) out.push_back(shape(Primitive_Kind::Rectangle, {{box.x0, box.y0}, {box.x1, box.y1}}, frame_colour, false));
  if (entries.empty()) return out;
  const double w = box.x1 - box.x0, row = (box.y1 - box.y0) / static_cast<double>(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Key_Entry& e = entries[k];
    const double top = box.y1 - row * static_cast<double>(k), mid = top - 0.5 * row;
    const double sx0 = box.x0 + 0.05 * w, sx1 = box.x0 + 0.3 * w;
    switch (e.sample) {
      case Key_Sample::Line: {
        Primitive l = shape(Primitive_Kind::Line, {{sx0, mid}, {sx1, mid}}, e.colour, false);
        l.line_style = e.line_style;
        out.push_back(l);
        break;
      }
      case Key_Sample::Marker: {
        Primitive m = shape(Primitive_Kind::Circle, {{0.5 * (sx0 + sx1), mid}}, e.colour, true);
        // The radius follows the smaller of sample width and row height, so markers of
        // neighbouring rows stay apart: a sample 25 wide in a row of 20 gives 4.
        m.radius = 0.2 * std::min(std::abs(sx1 - sx0), std::abs(row));
        out.push_back(m);
        break;
      }
      case Key_Sample::Swatch:
        out.push_back(shape(Primitive_Kind::Rectangle, {{sx0, mid - 0.3 * row}, {sx1, mid + 0.3 * row}}, e.colour, true));
        break;
    }
    // The base line sits a fifth of a row below the middle, which brings the letters about level
    // with the sample.
    out.push_back(label(box.x0 + 0.35 * w, mid - 0.2 * row, e.label, frame_colour));
  }
  return out;
}

}  // namespace platform
