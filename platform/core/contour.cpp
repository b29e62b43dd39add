/*
 * Turns a grid of heights into drawing primitives: contour lines, filled bands, a lit 3-D surface,
 * a key and axis scales. Work runs from geometry to drawing: contour_segments, filled_bands and
 * project_surface yield bare shapes tagged with a level, band or grid cell, and map_primitives
 * scales these into the box and adds colours. Levels are known by their index throughout, so the
 * values, styles and labels must be listed in the same order, and ascending wherever bands are
 * looked up. The order of the output matters, since later primitives are meant to lie over earlier
 * ones. The functions keep no state between calls.
 */
#include "platform/core/contour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {

namespace {

constexpr double Pi = 3.14159265358979323846;

// A point with its value, for clipping.
struct Valued {
  // x and y are in grid coordinates and z is the grid's value there, so a clipped polygon can be
  // clipped again at another level.
  double x, y, z;
};

// The corners of cell (i, j), counter-clockwise from the lower left.
std::array<Valued, 4> cell_corners(const Grid_Map& g, int i, int j) {
  // This order is relied on elsewhere: edge e runs from corner e to e + 1, and corners 0 and 2 are
  // opposite, which filled_bands uses to find the middle of the cell.
  return {{{g.x(i), g.y(j), g.at(i, j)},
           {g.x(i + 1), g.y(j), g.at(i + 1, j)},
           {g.x(i + 1), g.y(j + 1), g.at(i + 1, j + 1)},
           {g.x(i), g.y(j + 1), g.at(i, j + 1)}}};
}

// Linear interpolation along a-b: values 10 and 20 with level 15 give t = 0.5, the midpoint. The
// two values must differ, or the division fails; both callers cut an edge just when its ends lie
// on different sides of the level.
Point cut(const Valued& a, const Valued& b, double level) {
  const double t = (level - a.z) / (b.z - a.z);
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// Exact comparison is intended: it serves to drop segments of no length, not to merge near points.
bool same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// Keeps the part of polygon where z >= level (keep_above) or z <= level.
std::vector<Valued> clip(const std::vector<Valued>& poly, double level, bool keep_above) {
  // Walks the edges once, keeping the inner corners and adding a cut wherever an edge changes
  // side. A triangle with values 0, 10, 20 kept above 5 becomes four points: the two corners at 10
  // and 20 and two cuts. A corner exactly at the level counts as inside for either direction, so
  // neighbouring bands share their border. An empty polygon gives an empty result.
  std::vector<Valued> out;
  const std::size_t n = poly.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Valued& a = poly[k];
    const Valued& b = poly[(k + 1) % n];
    const bool in_a = keep_above ? a.z >= level : a.z <= level;
    const bool in_b = keep_above ? b.z >= level : b.z <= level;
    if (in_a) out.push_back(a);
    if (in_a != in_b) {
      const Point p = cut(a, b, level);
      // The cut takes the level itself as its value, not an interpolated one, so rounding cannot
      // put it on the wrong side of its own level later.
      out.push_back({p.x, p.y, level});
    }
  }
  return out;
}

// Shoelace formula: positive for counter-clockwise points, negative for clockwise, 0 for fewer
// than three points.
double area(const std::vector<Point>& p) {
  double s = 0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const Point& a = p[k];
    const Point& b = p[(k + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return 0.5 * s;
}

// Index of the band that holds value z (-1 below the first level).
int band_of(const std::vector<double>& levels, double z) {
  // Binary search, so levels must ascend. With levels 10, 20, 30 the value 20 belongs to band 1
  // and 5 gives -1; the last band has no upper end, so 99 gives 2.
  return static_cast<int>(std::upper_bound(levels.begin(), levels.end(), z) - levels.begin()) - 1;
}

}  // namespace

// Treats each cell on its own (marching squares), so a contour comes out as loose segments, not as
// joined lines. Segments are grouped by level in the order given, and each keeps the index of its
// level.
std::vector<Contour_Segment> contour_segments(const Grid_Map& g, const std::vector<double>& levels) {
  std::vector<Contour_Segment> out;
  if (!g.valid()) return out;
  for (int l = 0; l < static_cast<int>(levels.size()); ++l) {
    const double level = levels[l];
    for (int j = 0; j + 1 < g.ny; ++j)
      for (int i = 0; i + 1 < g.nx; ++i) {
        // Edge e runs from corner e to e + 1.
        const std::array<Valued, 4> c = cell_corners(g, i, j);
        bool above[4];
        // Because a value equal to the level counts as above, a crossed edge has ends of different
        // value and cut can divide. Going round the four corners the side changes 0, 2 or 4 times,
        // so no other count needs handling.
        for (int k = 0; k < 4; ++k) above[k] = c[k].z >= level;
        Point at[4];
        bool crossed[4];
        int n = 0;
        for (int e = 0; e < 4; ++e) {
          crossed[e] = above[e] != above[(e + 1) % 4];
          if (crossed[e]) {
            at[e] = cut(c[e], c[(e + 1) % 4], level);
            ++n;
          }
        }
        auto add = [&](int ea, int eb) {
          // A corner exactly at the level with lower neighbours is cut on both its edges at the
          // corner itself, which would give a segment of no length.
          if (!same(at[ea], at[eb])) out.push_back({at[ea], at[eb], l});
        };
        if (n == 2) {
          int ea = -1, eb = -1;
          for (int e = 0; e < 4; ++e)
            if (crossed[e]) (ea < 0 ? ea : eb) = e;
          add(ea, eb);
        } else if (n == 4) {
          // A saddle: opposite corners lie on the same side, and the cell's mean decides which
          // pair is joined through the middle. Corners 1, 0, 1, 0 at level 0.4 have mean 0.5,
          // above like corner 0, so corners 0 and 2 are joined and the lines cut off corners 1 and
          // 3.
          const double mean = 0.25 * (c[0].z + c[1].z + c[2].z + c[3].z);
          // Corner k lies between edges k - 1 and k; the lines cut off the corners that are not joined.
          const bool join_0_2 = (mean >= level) == above[0];
          if (join_0_2) {
            add(0, 1);  // corner 1
            add(2, 3);  // corner 3
          } else {
            add(3, 0);  // corner 0
            add(1, 2);  // corner 2
          }
        }
      }
  }
  return out;
}

// Areas below the first level stay empty. A cell inside one band becomes a single quadrilateral;
// any other is split into four triangles about its centre, each clipped to the bands it reaches.
std::vector<Band_Polygon> filled_bands(const Grid_Map& g, const std::vector<double>& levels) {
  std::vector<Band_Polygon> out;
  if (!g.valid() || levels.empty()) return out;
  const int bands = static_cast<int>(levels.size());
  auto emit = [&](const std::vector<Valued>& poly, int band) {
    // Clipping can leave fewer than three points, or several on one spot where a triangle just
    // touches a level; neither has an area to fill.
    if (poly.size() < 3) return;
    Band_Polygon b;
    b.band = band;
    for (const Valued& v : poly) b.points.push_back({v.x, v.y});
    if (std::abs(area(b.points)) > 0) out.push_back(std::move(b));
  };
  for (int j = 0; j + 1 < g.ny; ++j)
    for (int i = 0; i + 1 < g.nx; ++i) {
      const std::array<Valued, 4> c = cell_corners(g, i, j);
      // The centre takes the mean of the corners, the same value contour_segments uses to settle a
      // saddle, so fills and lines agree on which corners are joined.
      const Valued centre{0.5 * (c[0].x + c[2].x), 0.5 * (c[0].y + c[2].y),
                          0.25 * (c[0].z + c[1].z + c[2].z + c[3].z)};
      double lo = centre.z, hi = centre.z;
      for (const Valued& v : c) lo = std::min(lo, v.z), hi = std::max(hi, v.z);
      const int first = band_of(levels, lo), last = band_of(levels, hi);
      if (last < 0) continue;  // wholly below the first level
      if (first == last) {
        emit({c[0], c[1], c[2], c[3]}, first);
        continue;
      }
      // A triangle is used because the value varies linearly over it, so each level cuts it along
      // a straight line; over the four-cornered cell it would not.
      for (int t = 0; t < 4; ++t) {
        const std::vector<Valued> tri = {c[t], c[(t + 1) % 4], centre};
        double tlo = centre.z, thi = centre.z;
        for (const Valued& v : tri) tlo = std::min(tlo, v.z), thi = std::max(thi, v.z);
        // The lower bound of 0 skips the part below the first level, for which band_of gives -1
        // and levels has no entry.
        for (int b = std::max(0, band_of(levels, tlo)); b <= band_of(levels, thi); ++b) {
          std::vector<Valued> part = clip(tri, levels[b], true);
          // The last band is open above, so it is clipped from below alone.
          if (b + 1 < bands) part = clip(part, levels[b + 1], false);
          emit(part, b);
        }
      }
    }
  return out;
}

// Turns the point about the vertical by the azimuth, then tilts it by the elevation; both are in
// degrees. Depth grows away from the eye. At elevation 0 the page shows w upwards and v is hidden
// in depth (azimuth 0); at 90 the view is from above, the page shows v upwards and depth is -w, so
// higher points are nearer. depth may be null.
Point project_unit_point(double u, double v, double w, const Surface_View& view, double* depth) {
  const double a = view.azimuth * Pi / 180, e = view.elevation * Pi / 180;
  const double xr = u * std::cos(a) - v * std::sin(a);
  const double yr = u * std::sin(a) + v * std::cos(a);
  if (depth) *depth = yr * std::cos(e) - w * std::sin(e);
  return {xr, w * std::cos(e) + yr * std::sin(e)};
}

std::vector<Surface_Facet> project_surface(const Grid_Map& g, double z_min, double z_max, const Surface_View& view) {
  std::vector<Surface_Facet> out;
  if (!g.valid()) return out;
  // Written as a negation so that an equal, reversed or NaN range also falls back to the grid's
  // own lowest and highest value.
  if (!(z_max > z_min)) {
    const auto [lo, hi] = std::minmax_element(g.z.begin(), g.z.begin() + static_cast<std::ptrdiff_t>(g.nx) * g.ny);
    z_min = *lo, z_max = *hi;
  }
  // A flat grid has no span; dividing by 1 puts all its heights at 0.
  const double span = z_max > z_min ? z_max - z_min : 1;
  // Not clamped: a value outside a given z_min..z_max gets a height below 0 or above 1 and stands
  // out of the cube.
  auto height = [&](double z) { return (z - z_min) / span; };
  for (int j = 0; j + 1 < g.ny; ++j)
    for (int i = 0; i + 1 < g.nx; ++i) {
      Surface_Facet f;
      f.i = i, f.j = j;
      const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
      double depth = 0, h = 0;
      for (int k = 0; k < 4; ++k) {
        // Grid indices, not g.x and g.y, are spread over -0.5..0.5, so the cube's floor is filled
        // whatever the extent of the axes.
        const double u = static_cast<double>(ci[k]) / (g.nx - 1) - 0.5;
        const double v = static_cast<double>(cj[k]) / (g.ny - 1) - 0.5;
        const double hk = height(g.at(ci[k], cj[k]));
        double d = 0;
        f.corners[k] = project_unit_point(u, v, hk - 0.5, view, &d);
        depth += d;
        h += hk;
      }
      f.depth = depth / 4;
      f.height = h / 4;
      out.push_back(f);
    }
  // Farthest first, by mean depth, so that drawing in this order lets near facets cover far ones.
  // The stable sort keeps grid order among equal depths, which makes the output repeatable.
  std::stable_sort(out.begin(), out.end(), [](const Surface_Facet& a, const Surface_Facet& b) { return a.depth > b.depth; });
  return out;
}

Surface_Fit cube_fit(const Map_Box& box, const Surface_View& view) {
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  for (int k = 0; k < 8; ++k) {
    // The three bits of k choose the low or high end of each axis, giving the eight corners.
    const Point p = project_unit_point(k & 1 ? 0.5 : -0.5, k & 2 ? 0.5 : -0.5, k & 4 ? 0.5 : -0.5, view);
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x), ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
  }
  const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  // One scale for both directions keeps the cube's proportions: a projection 1 wide and 1 high in
  // a box of 200 by 100 is scaled by 100. The signs come back below, so a box whose coordinates
  // run backwards is mirrored to match.
  const double s = std::min(xmax > xmin ? std::abs(bw) / (xmax - xmin) : 1, ymax > ymin ? std::abs(bh) / (ymax - ymin) : 1);
  Surface_Fit f;
  f.sx = bw < 0 ? -s : s, f.sy = bh < 0 ? -s : s;
  f.cx = 0.5 * (box.x0 + box.x1), f.cy = 0.5 * (box.y0 + box.y1);
  f.mx = 0.5 * (xmin + xmax), f.my = 0.5 * (ymin + ymax);
  return f;
}

Surface_Fit surface_fit(const Map_Plot& m) { return cube_fit(m.box, m.view); }

std::vector<double> even_levels(double lo, double hi, int n) {
  std::vector<double> out;
  // The ends are left out: 0 to 10 with n = 4 gives 2, 4, 6, 8.
  for (int i = 1; i <= n; ++i) out.push_back(lo + (hi - lo) * i / (n + 1));
  return out;
}

int blend_colour(int a, int b, double t) {
  // Clamping keeps each channel within 0..255, even for surface heights outside 0..1.
  t = std::clamp(t, 0.0, 1.0);
  auto part = [&](int shift) {
    const int x = (a >> shift) & 255, y = (b >> shift) & 255;
    return static_cast<int>(std::lround(x + (y - x) * t));
  };
  return rgb(part(0), part(8), part(16));
}

namespace {
// The cosine of the angle between a facet's normal (from its two diagonals, in the unit cube) and
// the light, halfway between the line of sight and the vertical, whichever side faces it.
double facet_light(const Grid_Map& g, const Surface_Facet& f, double zlo, double zhi, const Surface_View& view) {
  // The same fallback as in project_surface, so that the slopes match the facets drawn.
  const double span = zhi > zlo ? zhi - zlo : 1;
  const double du = 1.0 / (g.nx - 1), dv = 1.0 / (g.ny - 1);
  auto h = [&](int i, int j) { return (g.at(i, j) - zlo) / span; };
  const double d1[3] = {du, dv, h(f.i + 1, f.j + 1) - h(f.i, f.j)};
  const double d2[3] = {-du, dv, h(f.i, f.j + 1) - h(f.i + 1, f.j)};
  const double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
  const double a = view.azimuth * Pi / 180, e = view.elevation * Pi / 180;
  // The direction towards the eye: against the growth of the depth of project_unit_point.
  const double eye[3] = {-std::sin(a) * std::cos(e), -std::cos(a) * std::cos(e), std::sin(e)};
  // The sum of two unit vectors points along their bisector. At elevation 30 the light stands 60
  // degrees up, so a level facet gets 0.87. The sum is not of unit length, hence the division by
  // ll below.
  const double light[3] = {eye[0], eye[1], eye[2] + 1};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double ll = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
  return len > 0 && ll > 0 ? std::abs(n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / (len * ll) : 1;
}
}  // namespace

namespace {
// A label's text without its leading and trailing blanks.
std::string label_text(const std::string& label) {
  // For an empty or all-blank label both searches find nothing, and the result is empty.
  const std::size_t a = label.find_first_not_of(' '), b = label.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : label.substr(a, b - a + 1);
}
}  // namespace

Map_Box contour_label_box(const std::string& text, Point place, const Contour_Label_Style& style) {
  // An eighth of the height is added at either end. The label " 10 " with characters 4 wide and 8
  // high counts two characters: half_w = 4 + 1 = 5, a box 10 wide and 8 high.
  const double half_w = 0.5 * style.char_width * static_cast<double>(label_text(text).size()) + style.char_height / 8;
  const double half_h = 0.5 * style.char_height;
  return {place.x - half_w, place.y - half_h, place.x + half_w, place.y + half_h};
}

// Returns pairs of segment index and level. Segments must already be in the units of box, since
// spacing, margins and label sizes are measured in them. Each label goes to the midpoint that fits
// and lies farthest from the labels already placed, which spreads them over the map.
std::vector<std::pair<std::size_t, int>> contour_label_places(const std::vector<Contour_Segment>& segments,
                                                              const std::vector<std::string>& labels, const Map_Box& box,
                                                              const Contour_Label_Style& style) {
  std::vector<std::pair<std::size_t, int>> places;
  const double w = std::fabs(box.x1 - box.x0), h = std::fabs(box.y1 - box.y0);
  // Without boxes the size of a label is not considered, so a margin of 5 % and a least distance
  // stand in: a box of 240 by 120 gives margins 12 and 6 and spacing 10. With boxes the exact
  // overlap test replaces both.
  const double spacing = std::min(w, h) / 12, mx = style.boxes ? 0 : 0.05 * w, my = style.boxes ? 0 : 0.05 * h;
  const double bx0 = std::min(box.x0, box.x1) + mx, bx1 = std::max(box.x0, box.x1) - mx;
  const double by0 = std::min(box.y0, box.y1) + my, by1 = std::max(box.y0, box.y1) - my;
  std::vector<Point> placed;
  std::vector<Map_Box> taken;  // with boxes: the boxes of the labels placed
  auto mid = [&](std::size_t k) {
    const Contour_Segment& s = segments[k];
    return Point{(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2};
  };
  auto fits = [&](const std::string& label, Point p) {
    if (!style.boxes) return !(p.x < bx0 || p.x > bx1 || p.y < by0 || p.y > by1);
    const Map_Box b = contour_label_box(label, p, style);
    if (b.x0 < bx0 || b.x1 > bx1 || b.y0 < by0 || b.y1 > by1) return false;
    for (const Map_Box& o : taken)
      if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) return false;
    return true;
  };
  // One place for every labelled level first, then a second one for each where there is room.
  for (int round = 0; round < std::clamp(style.places_per_level, 0, 2); ++round)
    for (int level = 0; level < static_cast<int>(labels.size()); ++level) {
      const std::string& label = labels[static_cast<std::size_t>(level)];
      if (label.find_first_not_of(' ') == std::string::npos) continue;
      std::size_t best = segments.size();
      double best_distance = -1;
      for (std::size_t k = 0; k < segments.size(); ++k) {
        if (segments[k].level != level) continue;
        const Point p = mid(k);
        if (!fits(label, p)) continue;
        // With nothing placed yet the distance stays at the maximum, so the first segment that
        // fits wins; later ones tie and do not replace it.
        double nearest = std::numeric_limits<double>::max();
        for (const Point& q : placed) nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
        if (nearest > best_distance) best_distance = nearest, best = k;
      }
      // No segment of this level fits, or the best one is too close to another label: the level
      // goes without a label in this round.
      if (best == segments.size() || (!style.boxes && best_distance < spacing)) continue;
      placed.push_back(mid(best));
      if (style.boxes) taken.push_back(contour_label_box(label, mid(best), style));
      places.emplace_back(best, level);
    }
  return places;
}

std::vector<Primitive> map_primitives(const Map_Plot& m) {
  std::vector<Primitive> out;
  const Grid_Map& g = m.grid;
  if (!g.valid()) return out;
  // A grid of no extent gets scale 0, which puts its points on the box's edge instead of dividing
  // by zero. Reversed axes or boxes simply give a negative scale.
  const double gx = g.x_max != g.x_min ? (m.box.x1 - m.box.x0) / (g.x_max - g.x_min) : 0;
  const double gy = g.y_max != g.y_min ? (m.box.y1 - m.box.y0) / (g.y_max - g.y_min) : 0;
  auto to_box = [&](Point p) { return Point{m.box.x0 + (p.x - g.x_min) * gx, m.box.y0 + (p.y - g.y_min) * gy}; };
  std::vector<double> values;
  for (const Level_Style& l : m.levels) values.push_back(l.value);

  switch (m.kind) {
    case Map_Kind::Lines: {
      std::vector<Contour_Segment> segments = contour_segments(g, values);
      for (Contour_Segment& s : segments) {
        // Converted in place, because contour_label_places needs the segments in box units.
        s.a = to_box(s.a), s.b = to_box(s.b);
        const Level_Style& st = m.levels[s.level];
        Primitive p;
        p.kind = Primitive_Kind::Line;
        p.points = {s.a, s.b};
        p.colour = st.colour;
        p.line_width = st.width;
        p.line_style = st.line_style;
        out.push_back(std::move(p));
      }
      // The labels of the levels, centred on their places, over the lines (each on its patch).
      const Contour_Label_Style& ls = m.label_style;
      for (const auto& [k, level] : contour_label_places(segments, m.labels, m.box, ls)) {
        if (level >= static_cast<int>(m.levels.size())) continue;
        const Level_Style& st = m.levels[static_cast<std::size_t>(level)];
        const std::string& label = m.labels[static_cast<std::size_t>(level)];
        const Point place{(segments[k].a.x + segments[k].b.x) / 2, (segments[k].a.y + segments[k].b.y) / 2};
        if (ls.patch_colour) {
          const Map_Box b = contour_label_box(label, place, ls);
          Primitive r;
          r.kind = Primitive_Kind::Rectangle;
          r.points = {{b.x0, b.y0}, {b.x1, b.y1}};
          r.colour = *ls.patch_colour;
          r.filled = true;
          r.font_family = ls.font_family;
          r.char_height = ls.text_height;
          out.push_back(std::move(r));
        }
        Primitive t;
        t.kind = Primitive_Kind::Text;
        // With boxes the anchor is moved by 0.3 of the character height, to set the text in the
        // middle of its patch: height 10 at y = 50 gives 47.
        t.points = {{place.x, ls.boxes ? place.y - 0.3 * ls.char_height : place.y}};
        t.text = label_text(label);
        t.colour = ls.text_colour ? *ls.text_colour : st.colour;
        t.justify = 1;
        t.font_family = ls.font_family;
        t.char_height = ls.text_height;
        out.push_back(std::move(t));
      }
      break;
    }
    case Map_Kind::Filled:
      for (Band_Polygon& b : filled_bands(g, values)) {
        Primitive p;
        p.kind = Primitive_Kind::Polygon;
        for (const Point& pt : b.points) p.points.push_back(to_box(pt));
        p.colour = m.levels[b.band].colour;
        p.filled = true;
        out.push_back(std::move(p));
      }
      break;
    case Map_Kind::Surface: {
      // The unit cube's projection fits the box whatever the data, so turning the view keeps the scale.
      const Surface_Fit fit = surface_fit(m);
      // Repeats the fallback of project_surface so that a facet's height can be turned back into a
      // grid value; the two must stay in step, or bands and light would not match the shape.
      double zlo = m.z_min, zhi = m.z_max;
      if (!(zhi > zlo)) {
        const auto [lo, hi] = std::minmax_element(g.z.begin(), g.z.begin() + static_cast<std::ptrdiff_t>(g.nx) * g.ny);
        zlo = *lo, zhi = *hi;
      }
      for (const Surface_Facet& f : project_surface(g, m.z_min, m.z_max, m.view)) {
        Primitive p;
        p.kind = Primitive_Kind::Polygon;
        for (const Point& c : f.corners) p.points.push_back(fit.to_box(c));
        if (m.filled) {
          // Banded gives eight even steps: height 0.5 gives floor(4) / 7 = 0.57, and height 1
          // would give 8 and is held at 7, the full high colour.
          int colour = m.fill == Surface_Fill::Uniform ? m.low_colour
                       : m.fill == Surface_Fill::Banded
                           ? blend_colour(m.low_colour, m.high_colour, std::min(7.0, std::floor(8 * f.height)) / 7)
                           : blend_colour(m.low_colour, m.high_colour, f.height);
          if (!values.empty()) {
            // Levels, when given, override the fill style. With a range of 100 to 200, height 0.25
            // is looked up as 125.
            const int b = band_of(values, zlo + f.height * (zhi - zlo));
            colour = b < 0 ? m.low_colour : m.levels[b].colour;
          }
          // At least 35 % of the colour remains, so a facet edge-on to the light does not turn
          // black.
          if (m.lit) colour = blend_colour(0, colour, 0.35 + 0.65 * facet_light(g, f, zlo, zhi, m.view));
          p.colour = colour;
          p.filled = true;
          // Copied, not moved, since p is used again for the outline. Fill and outline go out
          // together for each facet, so that nearer fills also cover the outlines behind them.
          out.push_back(p);
        }
        // A facet narrower than two units either way gets no lattice outline: on a grid finer
        // than the screen the outlines would cover every facet and hide the surface's colours.
        if (m.filled) {
          double x0 = p.points[0].x, x1 = x0, y0 = p.points[0].y, y1 = y0;
          for (const Point& c : p.points) x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
          if (x1 - x0 < 2 || y1 - y0 < 2) continue;
        }
        p.filled = false;
        p.colour = m.lattice_colour;
        out.push_back(std::move(p));
      }
      break;
    }
  }
  return out;
}

std::vector<Primitive> map_key_primitives(const Map_Plot& m, const std::vector<std::string>& labels, const Map_Box& box) {
  std::vector<Primitive> out;
  const std::size_t n = m.levels.size();
  if (n == 0) return out;
  // In a box from y = 0 to 30 with three levels, each row is 10 high: level 0 fills 0 to 10 and
  // level 2 fills 20 to 30.
  const double row = (box.y1 - box.y0) / static_cast<double>(n);
  const double sample = 0.3 * (box.x1 - box.x0);
  Primitive frame;
  frame.kind = Primitive_Kind::Rectangle;
  frame.points = {{box.x0, box.y0}, {box.x1, box.y1}};
  out.push_back(frame);
  for (std::size_t k = 0; k < n; ++k) {
    const Level_Style& st = m.levels[k];
    // The highest level at the top.
    const double top = box.y1 - row * static_cast<double>(n - 1 - k), bottom = top - row;
    const double inset = 0.15 * row, left = box.x0 + 0.05 * (box.x1 - box.x0);
    Primitive p;
    p.colour = st.colour;
    if (m.kind == Map_Kind::Lines) {
      p.kind = Primitive_Kind::Line;
      p.points = {{left, 0.5 * (top + bottom)}, {left + sample, 0.5 * (top + bottom)}};
      p.line_style = st.line_style;
      p.line_width = st.width;
    } else {
      p.kind = Primitive_Kind::Rectangle;
      p.points = {{left, bottom + inset}, {left + sample, top - inset}};
      p.filled = true;
    }
    out.push_back(p);
    // Labels may be fewer than levels or empty; such a row shows its sample alone.
    if (k < labels.size() && !labels[k].empty()) {
      Primitive t;
      t.kind = Primitive_Kind::Text;
      t.points = {{left + sample + 0.05 * (box.x1 - box.x0), bottom + inset}};
      t.text = labels[k];
      out.push_back(t);
    }
  }
  return out;
}

// Gives ascending multiples of 1, 2, 5 or 10 times a power of ten, about as many as asked. For 0
// to 130 and about = 5, raw is 26 and power 10; 10 falls short of 19.5, 20 does not, so the marks
// are 0, 20, ... 120. An empty or infinite range gives none.
std::vector<double> round_graduations(double lo, double hi, int about) {
  std::vector<double> out;
  if (lo > hi) std::swap(lo, hi);
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span) || about < 1) return out;
  const double raw = span / about, power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (double f : {1.0, 2.0, 5.0, 10.0})
    if (f * power >= raw * 0.75) {
      step = f * power;
      break;
    }
  // Without this tolerance an end mark could be lost to rounding: 3 * 0.1 is slightly more than
  // 0.3.
  const double eps = step * 1e-9;
  // Multiplying k avoids the drift of repeated adding. Values next to zero become plain 0, which
  // also keeps a negative zero from being printed as "-0".
  for (double k = std::ceil((lo - eps) / step); k * step <= hi + eps; k += 1) out.push_back(std::abs(k * step) < eps ? 0 : k * step);
  return out;
}

std::vector<Primitive> scale_primitives(const Map_Box& box, double lo, double hi, bool x_axis, bool ticks, bool numbers,
                                        const std::vector<double>& values, double char_height) {
  std::vector<Primitive> out;
  if (hi == lo) return out;
  const std::vector<double> at = values.empty() ? round_graduations(lo, hi) : values;
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  const double tick = 0.02 * (x_axis ? h : w);
  for (double v : at) {
    // Works for a reversed scale too: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
    const double f = (v - lo) / (hi - lo);
    if (f < -1e-9 || f > 1 + 1e-9) continue;
    const Point base = x_axis ? Point{box.x0 + f * w, box.y0} : Point{box.x0, box.y0 + f * h};
    if (ticks) {
      Primitive p;
      p.kind = Primitive_Kind::Line;
      p.points = {base, x_axis ? Point{base.x, base.y + tick} : Point{base.x + tick, base.y}};
      out.push_back(p);
    }
    if (numbers) {
      char buf[32];
      // Whole numbers are written out in full, as %g would turn 1234567 into 1.23457e+06; the
      // limit keeps them well within buf.
      if (v == std::round(v) && std::abs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
      else std::snprintf(buf, sizeof buf, "%g", v);
      Primitive t;
      t.kind = Primitive_Kind::Text;
      t.text = buf;
      const double chars = static_cast<double>(t.text.size());
      if (char_height > 0) {
        // The height along each axis of the box, signed as the box runs.
        const double cx = w < 0 ? -char_height : char_height, cy = h < 0 ? -char_height : char_height;
        t.points = {x_axis ? Point{base.x, box.y0 - 1.4 * cy} : Point{box.x0 - 0.5 * cx, base.y - 0.35 * cy}};
        t.justify = x_axis ? 1 : 2;
      } else {
        // With no character height given, the text's width is guessed from its length: on the x
        // axis "100" starts 0.024 of the box width left of its tick.
        t.points = {x_axis ? Point{base.x - 0.008 * w * chars, box.y0 - 0.07 * h} : Point{box.x0 - 0.02 * w * (chars + 1), base.y - 0.01 * h}};
      }
      out.push_back(t);
    }
  }
  return out;
}

}  // namespace platform
