// DXF writer: an ASCII file of release 12 that any reader of the format takes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/core/environment.h"
#include "platform/core/vector_files.h"
#include "platform/core/vector_parts.h"

namespace platform {

namespace {

// The colour index palette: 1-9 the named colours, 10-249 24 hues in steps of 15 degrees, each
// at five values and two saturations, 250-255 greys. Entry 7 is taken as black: it draws black
// on a white sheet (white on a black screen).
const std::array<int, 256>& colour_table() {
  // Built once on first use. Entry 0 keeps its zero and is not offered by dxf_colour.
  static const std::array<int, 256> table = [] {
    std::array<int, 256> t{};
    t[1] = rgb(255, 0, 0), t[2] = rgb(255, 255, 0), t[3] = rgb(0, 255, 0), t[4] = rgb(0, 255, 255);
    t[5] = rgb(0, 0, 255), t[6] = rgb(255, 0, 255), t[7] = rgb(0, 0, 0), t[8] = rgb(128, 128, 128);
    t[9] = rgb(192, 192, 192);
    static const double values[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    for (int i = 10; i < 250; ++i) {
      // The tens give the hue, the last digit the value (in pairs) and the saturation (odd: half).
      // Index 30 has hue 30, value 1 and saturation 1, giving 255, 128, 0; index 31 has the same
      // hue at half saturation, giving 255, 191, 128.
      const double hue = (i - 10) / 10 * 15.0, v = values[(i - 10) % 10 / 2], s = (i - 10) % 2 ? 0.5 : 1.0;
      const double h6 = hue / 60, f = h6 - std::floor(h6);
      const double p = v * (1 - s), q = v * (1 - s * f), u = v * (1 - s * (1 - f));
      // h6 is the sector of the colour circle, 0 up to 6, and f the place within it; p, q and u
      // are the lowest, the falling and the rising component.
      double r = v, g = u, b = p;
      switch (static_cast<int>(h6) % 6) {
        case 0: r = v, g = u, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = u; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = u, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
      }
      t[i] = rgb(static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
                 static_cast<int>(std::lround(b * 255)));
    }
    static const int greys[6] = {51, 80, 105, 130, 190, 255};
    for (int k = 0; k < 6; ++k) t[250 + k] = rgb(greys[k], greys[k], greys[k]);
    return t;
  }();
  return table;
}

std::string real(double v) {
  char buf[40];
  // A tiny negative value such as -0.00003 would print as -0.0000, so whatever rounds to zero is
  // written as plain zero.
  std::snprintf(buf, sizeof buf, "%.4f", std::abs(v) < 5e-5 ? 0.0 : v);
  return buf;
}

// Collects the file as group pairs: a code on one line, its value on the next. Readers depend on
// this strict alternation, so everything is appended through pair.
struct Dxf {
  std::string s;
  void pair(int code, const std::string& value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3d\n", code);
    s += buf;
    s += value;
    s += '\n';
  }
  void pair(int code, int value) { pair(code, std::to_string(value)); }
  void num(int code, double value) { pair(code, real(value)); }
  // A point: group codes 10 + k, 20 + k, 30 + k.
  void point(int k, Point p) {
    num(10 + k, p.x);
    num(20 + k, p.y);
    // The drawing is flat, so z is written as 0.
    num(30 + k, 0);
  }
};

struct Line_Type {
  const char* name;
  const char* text;
  std::vector<double> dashes;  // pixels, a gap negative
};

const Line_Type& line_type(int style) {
  static const Line_Type types[] = {{"CONTINUOUS", "Solid line", {}},
                                    {"DASHED", "Dashed __ __ __", {8, -4}},
                                    {"DOT", "Dotted . . . .", {2, -3}},
                                    {"DASHDOT", "Dash dot __ . __", {8, -3, 2, -3}}};
  // The clamp matches the one that fills used in dxf_text, so a style outside 0..3 refers to a
  // type that was declared.
  return types[std::clamp(style, 0, 3)];
}

// Triangles that cover a simple polygon (ear clipping; a convex one as a fan). What is left when
// no ear can be found (a self-crossing outline) is fanned out from its first point.
std::vector<std::array<Point, 3>> triangles(std::vector<Point> v) {
  std::vector<std::array<Point, 3>> out;
  auto same = [](Point a, Point b) { return a.x == b.x && a.y == b.y; };
  // Repeated neighbouring points, and a last point equal to the first, make edges of no length
  // that would spoil the corner tests below.
  v.erase(std::unique(v.begin(), v.end(), same), v.end());
  while (v.size() > 1 && same(v.front(), v.back())) v.pop_back();
  if (v.size() < 3) return out;
  auto cross = [](Point a, Point b, Point c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  double area = 0;
  for (std::size_t k = 0; k < v.size(); ++k) area += cross({0, 0}, v[k], v[(k + 1) % v.size()]);
  // area is twice the signed area. Multiplying by turn makes a convex corner positive whichever
  // way round the outline runs.
  const double turn = area < 0 ? -1 : 1;
  bool convex = true;
  for (std::size_t k = 0; k < v.size() && convex; ++k)
    convex = turn * cross(v[k], v[(k + 1) % v.size()], v[(k + 2) % v.size()]) >= 0;
  auto fan = [&](const std::vector<Point>& w) {
    for (std::size_t k = 1; k + 1 < w.size(); ++k) out.push_back({w[0], w[k], w[k + 1]});
  };
  if (convex) {
    fan(v);
    return out;
  }
  // A point on the triangle's edge counts as inside, so it also prevents the ear.
  auto inside = [&](Point p, Point a, Point b, Point c) {
    return turn * cross(a, b, p) >= 0 && turn * cross(b, c, p) >= 0 && turn * cross(c, a, p) >= 0;
  };
  // k is the corner being tried and tried the number of failures since the last cut; once every
  // corner has failed in a row the loop gives up. For (0,0), (4,0), (1,1), (0,4) the corner at
  // (4,0) is an ear: the first three points become a triangle, and the remaining three are added
  // after the loop.
  std::size_t k = 0, tried = 0;
  while (v.size() > 3 && tried < v.size()) {
    const std::size_t n = v.size(), i = k % n, j = (k + 1) % n, l = (k + 2) % n;
    const double c = turn * cross(v[i], v[j], v[l]);
    bool ear = c > 0;
    for (std::size_t m = 0; ear && m < n; ++m)
      if (m != i && m != j && m != l && inside(v[m], v[i], v[j], v[l])) ear = false;
    // A corner with c == 0 lies on a straight line: it is removed without a triangle, as it covers
    // no area.
    if (ear || c == 0) {
      if (ear) out.push_back({v[i], v[j], v[l]});
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(j));
      tried = 0;
      // Erasing j shifts the later points down by one. When j wrapped round to 0, i was the last
      // index and has to follow.
      k = i < j ? i : i - 1;
    } else {
      ++k, ++tried;
    }
  }
  if (v.size() == 3 && cross(v[0], v[1], v[2]) != 0) out.push_back({v[0], v[1], v[2]});
  else if (v.size() > 3) fan(v);
  return out;
}

// A TEXT value: "%%" starts a control code, so a text that holds it writes each '%' as "%%%".
std::string text_value(const std::string& s) {
  const std::string t = latin1_text(s);
  if (t.find("%%") == std::string::npos) return t;
  std::string out;
  for (char c : t) out += c == '%' ? std::string("%%%") : std::string(1, c);
  return out;
}

}  // namespace

int dxf_colour(int colour) {
  const auto& t = colour_table();
  // The search starts at entry 1, so 1 is added to turn its position back into a colour index.
  // Index 0 is left out because the format reserves it for the colour of the enclosing block.
  return 1 + nearest_colour(colour, t.data() + 1, 255);
}

// Writes header, tables and entities in that order, with coordinates in the pixels of the page
// map. A first pass over the primitives finds the line types in use, since the tables that declare
// them come before the entities that name them.
std::string dxf_text(const Drawing& d, const Vector_Page& page) {
  const Page_Map map(d, page);
  Dxf out;
  // The continuous type is always declared because layer 0 names it.
  bool used[4] = {true, false, false, false};
  for (const Primitive& p : d.primitives)
    if (on_paper(p) && !p.filled) used[std::clamp(p.line_style, 0, 3)] = true;

  Page_Box_Px extent{0, 0, static_cast<double>(map.width), static_cast<double>(map.height)};
  drawn_extent(d, map, extent);
  out.pair(0, "SECTION");
  out.pair(2, "HEADER");
  out.pair(9, "$ACADVER");
  // The format's version code for release 12.
  out.pair(1, "AC1009");
  out.pair(9, "$DWGCODEPAGE");
  out.pair(3, "ANSI_1252");
  out.pair(9, "$EXTMIN");
  out.point(0, {extent.x0, extent.y0});
  out.pair(9, "$EXTMAX");
  out.point(0, {extent.x1, extent.y1});
  out.pair(9, "$LIMMIN");
  out.num(10, 0);
  out.num(20, 0);
  out.pair(9, "$LIMMAX");
  out.num(10, map.width);
  out.num(20, map.height);
  out.pair(0, "ENDSEC");

  out.pair(0, "SECTION");
  out.pair(2, "TABLES");
  out.pair(0, "TABLE");
  out.pair(2, "LTYPE");
  // The number of types that follow, so it must agree with the loop below, which skips the unused
  // ones.
  out.pair(70, static_cast<int>(std::count(std::begin(used), std::end(used), true)));
  for (int k = 0; k < 4; ++k) {
    if (!used[k]) continue;
    const Line_Type& t = line_type(k);
    // The length of one repeat of the pattern, gaps included: 8 + 3 + 2 + 3 = 16 for the dash-dot
    // type.
    double total = 0;
    for (double x : t.dashes) total += std::abs(x);
    out.pair(0, "LTYPE");
    out.pair(2, t.name);
    out.pair(70, 0);
    out.pair(3, t.text);
    out.pair(72, 65);
    out.pair(73, static_cast<int>(t.dashes.size()));
    out.num(40, total);
    for (double x : t.dashes) out.num(49, x);
  }
  out.pair(0, "ENDTAB");
  out.pair(0, "TABLE");
  out.pair(2, "LAYER");
  out.pair(70, 1);
  out.pair(0, "LAYER");
  out.pair(2, "0");
  out.pair(70, 0);
  out.pair(62, 7);
  out.pair(6, "CONTINUOUS");
  out.pair(0, "ENDTAB");
  out.pair(0, "ENDSEC");

  out.pair(0, "SECTION");
  out.pair(2, "ENTITIES");
  for (const Primitive& p : d.primitives) {
    if (!on_paper(p)) continue;
    // Starts an entity with the groups common to all kinds; the caller adds the geometry after it.
    // Without a line type of its own an entity takes that of its layer, which is continuous.
    auto entity = [&](const char* name, bool dashes) {
      out.pair(0, name);
      out.pair(8, "0");
      if (dashes && p.line_style > 0) out.pair(6, line_type(p.line_style).name);
      out.pair(62, dxf_colour(p.colour));
    };
    // Writes the header, one VERTEX for each point and the closing SEQEND, which a reader needs to
    // find the end of the list. A width above 0 is given as both start and end width, making a
    // band of even thickness, and such a band is not dashed.
    auto polyline = [&](const std::vector<Point>& v, bool closed, double width, double bulge) {
      entity("POLYLINE", width == 0);
      out.pair(66, 1);
      out.point(0, {0, 0});
      out.pair(70, closed ? 1 : 0);
      if (width > 0) out.num(40, width), out.num(41, width);
      for (Point q : v) {
        out.pair(0, "VERTEX");
        out.pair(8, "0");
        out.point(0, q);
        if (bulge != 0) out.num(42, bulge);
      }
      out.pair(0, "SEQEND");
      out.pair(8, "0");
    };
    switch (p.kind) {
      case Primitive_Kind::Line:
        entity("LINE", true);
        out.point(0, map(p.points[0]));
        out.point(1, map(p.points[1]));
        break;
      case Primitive_Kind::Rectangle:
      case Primitive_Kind::Polygon: {
        const std::vector<Point> v = page_outline(p, map);
        if (!p.filled) {
          polyline(v, true, 0, 0);
        } else if (p.kind == Primitive_Kind::Rectangle) {
          // A solid's third and fourth corners follow its first two in the opposite direction.
          entity("SOLID", false);
          out.point(0, v[0]);
          out.point(1, v[1]);
          out.point(2, v[3]);
          out.point(3, v[2]);
        } else {
          for (const auto& t : triangles(v)) {
            entity("SOLID", false);
            out.point(0, t[0]);
            out.point(1, t[1]);
            out.point(2, t[2]);
            // A solid has four corners, so a triangle repeats its last one.
            out.point(3, t[2]);
          }
        }
        break;
      }
      case Primitive_Kind::Circle: {
        const Point c = map(p.points[0]);
        const double r = map.length(p.radius);
        if (p.filled) {
          // A filled disc is drawn as a thick ring: a bulge of 1 makes each of the two sides a
          // half circle, here of radius r / 2, and the width r reaches r / 2 to either side. With
          // r = 10 the centre line runs at 5 and the band covers 0 to 10.
          polyline({{c.x - r / 2, c.y}, {c.x + r / 2, c.y}}, true, r, 1);
        } else {
          entity("CIRCLE", true);
          out.point(0, c);
          out.num(40, r);
        }
        break;
      }
      case Primitive_Kind::Text: {
        const std::string t = text_value(p.text);
        if (t.empty()) break;
        entity("TEXT", false);
        out.point(0, map(p.points[0]));
        out.num(40, text_height(p, map));
        out.pair(1, t);
        // Centred or right-aligned: the justification and its alignment point, the anchor.
        if (p.justify == 1 || p.justify == 2) {
          // justify uses the same numbers as the format, 1 centred and 2 right, so it is written
          // directly. Left-aligned text is the format's default and needs neither group.
          out.pair(72, p.justify);
          out.point(1, map(p.points[0]));
        }
        break;
      }
      case Primitive_Kind::Clear:
      // Neither kind has an entity here, so nothing is written for it.
      case Primitive_Kind::Image: break;
    }
  }
  out.pair(0, "ENDSEC");
  out.pair(0, "EOF");
  return out.s;
}

bool write_dxf(const Drawing& drawing, const std::string& path, const Vector_Page& page) {
  return write_text_file(path, dxf_text(drawing, page));
}

}  // namespace platform
