/*
 * Turns a window's plot and recorded drawing into one list of primitives, then writes that list in
 * the requested format or hands it to the backend to print. The plot is laid out first as ordinary
 * primitives, so the writers need no knowledge of curves or axes. The SVG and HPGL texts are built
 * here, while the other formats get the same picture through writers declared elsewhere. A
 * separate size query follows the same page rules as the export, so a caller can project a view to
 * the right proportions beforehand. Plain text files take their own route, read into lines and
 * passed to the backend.
 */
#include "platform/core/hardcopy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/core/bitmaps.h"
#include "platform/core/environment.h"
#include "platform/core/gl_view.h"
#include "platform/core/postscript.h"
#include "platform/core/vector_files.h"
#include "platform/core/vector_parts.h"
#include "text/text_lines.h"

namespace platform {

namespace {

// The buffer bounds the result: snprintf cuts a number longer than 39 characters instead of
// writing past the end.
std::string num(double v, const char* format = "%.2f") {
  char buf[40];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

Primitive line_of(Point a, Point b, int colour, double width = 1) {
  Primitive p;
  p.kind = Primitive_Kind::Line;
  p.points = {a, b};
  p.colour = colour;
  p.line_width = width;
  return p;
}

Primitive text_of(Point at, const std::string& s) {
  Primitive p;
  p.kind = Primitive_Kind::Text;
  p.points = {at};
  p.text = s;
  return p;
}

// The part of segment a-b inside the rectangle (Liang-Barsky); false when none is.
bool clip_segment(Point& a, Point& b, double x0, double y0, double x1, double y1) {
  // t0 and t1 bound the visible part as fractions of the way from a to b. For (-5,5) to (15,5) in
  // a 0..10 square, the left edge raises t0 to 5/20 = 0.25 and the right edge lowers t1 to 15/20 =
  // 0.75, which gives (0,5) to (10,5). The rectangle must come with x0 <= x1 and y0 <= y1.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this edge, so no division is possible: it is either wholly
    // outside the edge or not limited by it.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both ends are measured from the old start, which the next line overwrites.
  const Point a0 = a;
  a = {a0.x + t0 * dx, a0.y + t0 * dy};
  b = {a0.x + t1 * dx, a0.y + t1 * dy};
  return true;
}

// Red sits in the lowest byte, so 255 gives "#ff0000". Bits above the third byte are ignored, and
// the buffer holds exactly the seven characters and the terminator.
std::string hex_colour(int c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 255, (c >> 8) & 255, (c >> 16) & 255);
  return buf;
}

// Length of the well-formed UTF-8 sequence at s[k], 0 when there is none.
std::size_t utf8_length(const std::string& s, std::size_t k) {
  const unsigned char c = static_cast<unsigned char>(s[k]);
  // Bytes 0x80 to 0xC1 yield 0: they are continuation bytes or could only begin an overlong
  // sequence.
  const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  // A sequence cut off by the end of the string counts as none, which also keeps the loop below
  // inside the string.
  if (n == 0 || k + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[k + i]) & 0xC0) != 0x80) return 0;
  return n;
}

// Text for an XML document: markup characters escaped, control characters left out, and a byte
// that does not start a UTF-8 sequence (a Latin-1 text) taken as the Latin-1 character.
std::string xml_escape(const std::string& s) {
  std::string out;
  for (std::size_t k = 0; k < s.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(s[k]);
    if (c >= 0x80) {
      if (const std::size_t n = utf8_length(s, k)) {
        out.append(s, k, n);
        // The loop's own increment takes the last step past the sequence.
        k += n - 1;
      } else {
        // Every Latin-1 character from 0x80 up takes two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Line breaks are dropped along with the other control characters; only the tab is kept.
        if (c >= 0x20 || c == '\t') out += static_cast<char>(c);
    }
  }
  return out;
}

// The result begins with a blank because it is appended straight after another attribute. An
// unlisted style gives a solid line.
const char* svg_dash(int style) {
  switch (style) {
    case Line_Dashed: return " stroke-dasharray=\"8,4\"";
    case Line_Dotted: return " stroke-dasharray=\"2,3\"";
    case Line_Dash_Dot: return " stroke-dasharray=\"8,3,2,3\"";
    default: return "";
  }
}

// Each dimension falls back by itself: a request of 1000 x 0 becomes 1000 x 600.
Vector_Page vector_page(const Hardcopy_Request& r) { return {r.width > 0 ? r.width : 800, r.height > 0 ? r.height : 600}; }

// The SVG font family of the kit's family: the font named first, then its like on machines
// without it, then the generic family.
std::string svg_font_family(int family) {
  switch (font_face(family)) {
    case Font_Face::Fixed: return "Courier, Courier New, monospace";
    case Font_Face::Serif: return "Times, Times New Roman, serif";
    case Font_Face::Symbol: return "Symbol";
    case Font_Face::Sans:
    case Font_Face::Default: break;
  }
  return "Helvetica, Arial, sans-serif";
}

}  // namespace

// Maps plot values linearly into a frame inside the pane and collects curves, frame, graduations
// and texts in that order, so the later ones lie over the curves.
Drawing plot_picture(const Plot& plot, const Drawing& units) {
  Drawing d;
  d.set_units(units.x0, units.y0, units.x1, units.y1);
  const double w = units.x1 - units.x0, h = units.y1 - units.y0;
  // The frame inside the pane, leaving room for graduations, labels and the title.
  const double fx0 = units.x0 + 0.12 * w, fx1 = units.x0 + 0.96 * w;
  const double fy0 = units.y0 + 0.12 * h, fy1 = units.y0 + 0.90 * h;
  // An empty value range gets scale 0 instead of a division by zero, and all its points fall on
  // the frame's left edge. With pane units 0..100 and values 0..10 the frame runs from 12 to 96,
  // the scale is 8.4 and the value 5 lands at 54.
  const double dx = plot.x_max != plot.x_min ? (fx1 - fx0) / (plot.x_max - plot.x_min) : 0;
  const double dy = plot.y_max != plot.y_min ? (fy1 - fy0) / (plot.y_max - plot.y_min) : 0;
  auto at = [&](double x, double y) { return Point{fx0 + (x - plot.x_min) * dx, fy0 + (y - plot.y_min) * dy}; };
  // Drawing units may run backwards, but clip_segment and the marker test need ordered bounds.
  const double lo_x = std::min(fx0, fx1), hi_x = std::max(fx0, fx1), lo_y = std::min(fy0, fy1), hi_y = std::max(fy0, fy1);
  // The ends are taken by value because clip_segment moves them.
  auto clipped = [&](Point a, Point b, int colour, double width) {
    if (clip_segment(a, b, lo_x, lo_y, hi_x, hi_y)) d.primitives.push_back(line_of(a, b, colour, width));
  };

  for (const Curve& c : plot.curves) {
    // Coordinate lists of unequal length are used only as far as both reach.
    const std::size_t n = std::min(c.x.size(), c.y.size());
    const double mark = 0.008 * std::abs(w);
    for (std::size_t k = 0; k < n; ++k) {
      const Point p = at(c.x[k], c.y[k]);
      switch (c.style) {
        case Curve_Style::Line:
          // Each point draws the segment to its successor, so the last one draws nothing and a
          // curve of a single point leaves no line.
          if (k + 1 < n) clipped(p, at(c.x[k + 1], c.y[k + 1]), c.colour, c.size);
          break;
        case Curve_Style::Impulses: {
          // Impulses start from zero, or from the range's end nearest to zero when zero is
          // outside: a range of 5..20 gives base 5, and -10..-2 gives -2. The min and max keep the
          // bounds in order for a reversed axis, as std::clamp requires.
          const double base = std::clamp(0.0, std::min(plot.y_min, plot.y_max), std::max(plot.y_min, plot.y_max));
          clipped(at(c.x[k], base), p, c.colour, c.size);
          break;
        }
        case Curve_Style::Points:
        case Curve_Style::Markers:
          // A marker whose centre is outside the frame is dropped whole; otherwise one of its arms
          // could still reach in. A centre near the edge keeps its marker, with the arms clipped.
          if (p.x < lo_x || p.x > hi_x || p.y < lo_y || p.y > hi_y) break;
          clipped({p.x - mark, p.y}, {p.x + mark, p.y}, c.colour, c.size);
          // Scaling by h/w makes the upright arm 0.008 of the pane's height, as the level arm is
          // 0.008 of its width.
          clipped({p.x, p.y - mark * std::abs(h / w)}, {p.x, p.y + mark * std::abs(h / w)}, c.colour, c.size);
          break;
      }
      // Error bars are drawn only when there is one error for each x value; a list of another
      // length is ignored entirely.
      if (k < c.error.size() && c.error.size() == c.x.size())
        clipped(at(c.x[k], c.y[k] - c.error[k]), at(c.x[k], c.y[k] + c.error[k]), c.colour, 1);
    }
  }

  // Frame and five graduations on each axis, with their values.
  Primitive frame;
  frame.kind = Primitive_Kind::Rectangle;
  frame.points = {{fx0, fy0}, {fx1, fy1}};
  d.primitives.push_back(frame);
  for (int k = 0; k <= 4; ++k) {
    // Five values include both ends of the range: 0..10 is marked at 0, 2.5, 5, 7.5 and 10.
    const double xv = plot.x_min + (plot.x_max - plot.x_min) * k / 4, yv = plot.y_min + (plot.y_max - plot.y_min) * k / 4;
    const Point px = at(xv, plot.y_min), py = at(plot.x_min, yv);
    d.primitives.push_back(line_of(px, {px.x, px.y + 0.015 * h}, 0));
    d.primitives.push_back(line_of(py, {py.x + 0.01 * w, py.y}, 0));
    d.primitives.push_back(text_of({px.x - 0.02 * w, fy0 - 0.05 * h}, num(xv, "%g")));
    d.primitives.push_back(text_of({units.x0 + 0.01 * w, py.y - 0.01 * h}, num(yv, "%g")));
  }
  if (!plot.title.empty()) d.primitives.push_back(text_of({units.x0 + 0.45 * w, units.y0 + 0.95 * h}, plot.title));
  if (!plot.x_label.empty()) d.primitives.push_back(text_of({units.x0 + 0.5 * w, units.y0 + 0.02 * h}, plot.x_label));
  if (!plot.y_label.empty()) d.primitives.push_back(text_of({units.x0 + 0.01 * w, units.y0 + 0.92 * h}, plot.y_label));
  return d;
}

// The plot goes in first, so the program's own primitives are drawn over it.
Drawing window_picture(const Window& w) {
  Drawing d = w.plot ? plot_picture(*w.plot, w.drawing) : Drawing{};
  // Needed for a window without a plot, whose drawing is still a fresh one without the window's
  // units.
  d.set_units(w.drawing.x0, w.drawing.y0, w.drawing.x1, w.drawing.y1);
  // Over a plot a clear starts the drawing anew; what came before it is gone.
  std::size_t first = 0;
  for (std::size_t i = 0; i < w.drawing.primitives.size(); ++i)
    if (w.drawing.primitives[i].kind == Primitive_Kind::Clear) first = i + 1;
  // Only what follows the last clear is copied: from line, clear, circle just the circle remains.
  // Without a clear, first stays 0 and everything is taken.
  d.primitives.insert(d.primitives.end(), w.drawing.primitives.begin() + static_cast<std::ptrdiff_t>(first),
                      w.drawing.primitives.end());
  return d;
}

std::string svg_text(const Drawing& d, int width, int height) {
  // Units of no extent get scale 1 to avoid dividing by zero.
  const double sx = d.x1 != d.x0 ? width / (d.x1 - d.x0) : 1;
  const double sy = d.y1 != d.y0 ? height / (d.y1 - d.y0) : 1;
  auto px = [&](double x) { return num((x - d.x0) * sx); };
  // SVG counts y downwards while drawing units go up, hence the subtraction: with units 0..100 on
  // a page 600 high, y = 25 is written as 450.
  auto py = [&](double y) { return num(height - (y - d.y0) * sy); };
  auto pts = [&](const std::vector<Point>& v) {
    std::string s;
    for (const Point& p : v) s += (s.empty() ? "" : " ") + px(p.x) + "," + py(p.y);
    return s;
  };
  const std::string W = std::to_string(width), H = std::to_string(height);
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                  W + "\" height=\"" + H + "\" viewBox=\"0 0 " + W + " " + H + "\">\n";
  s += "<rect x=\"0\" y=\"0\" width=\"" + W + "\" height=\"" + H + "\" fill=\"#ffffff\"/>\n";
  for (const Primitive& p : d.primitives) {
    // Exclusive-or drawing is for rubber bands on the screen, as in the PostScript writer.
    if (p.xor_mode || p.kind == Primitive_Kind::Clear || p.points.empty()) continue;
    const std::string c = hex_colour(p.colour);
    // A filled shape gets a thin outline in its own colour and ignores the line width and dash;
    // only an unfilled one uses them.
    const std::string paint = p.filled ? " fill=\"" + c + "\" stroke=\"" + c + "\" stroke-width=\"0.5\""
                                       : " fill=\"none\" stroke=\"" + c + "\" stroke-width=\"" + num(p.line_width) + "\"" +
                                             svg_dash(p.line_style);
    switch (p.kind) {
      case Primitive_Kind::Line:
        if (p.points.size() < 2) break;
        s += "<line x1=\"" + px(p.points[0].x) + "\" y1=\"" + py(p.points[0].y) + "\" x2=\"" + px(p.points[1].x) +
             "\" y2=\"" + py(p.points[1].y) + "\" stroke=\"" + c + "\" stroke-width=\"" + num(p.line_width) + "\"" +
             svg_dash(p.line_style) + "/>\n";
        break;
      case Primitive_Kind::Rectangle: {
        if (p.points.size() < 2) break;
        const Point a = p.points[0], b = p.points[1];
        // The two points are any opposite corners. A polygon accepts them in either order, whereas
        // an SVG rect needs its top left corner and sizes that are not negative.
        s += "<polygon points=\"" + pts({a, {b.x, a.y}, b, {a.x, b.y}}) + "\"" + paint + "/>\n";
        break;
      }
      case Primitive_Kind::Polygon: s += "<polygon points=\"" + pts(p.points) + "\"" + paint + "/>\n"; break;
      case Primitive_Kind::Circle:
        // The radius follows the horizontal scale alone, so a circle stays round even when the two
        // scales differ; abs covers units that run backwards.
        s += "<circle cx=\"" + px(p.points[0].x) + "\" cy=\"" + py(p.points[0].y) + "\" r=\"" + num(std::abs(p.radius * sx)) +
             "\"" + paint + "/>\n";
        break;
      case Primitive_Kind::Text:
        // The angle changes sign because SVG turns clockwise for positive angles, while recorded
        // angles turn anticlockwise. A character height of 0.05 on a page 600 high gives font size
        // 30; a height of zero or less gives 12.
        s += "<text x=\"" + px(p.points[0].x) + "\" y=\"" + py(p.points[0].y) + "\"" +
             (p.angle != 0 ? " transform=\"rotate(" + num(-p.angle) + " " + px(p.points[0].x) + " " + py(p.points[0].y) + ")\"" : "") +
             (p.justify == 1 ? " text-anchor=\"middle\"" : p.justify == 2 ? " text-anchor=\"end\"" : "") +
             " font-family=\"" + svg_font_family(p.font_family) + "\"" + (p.bold ? " font-weight=\"bold\"" : "") +
             (p.italic ? " font-style=\"italic\"" : "") +
             (p.underline || p.strike_out
                  ? std::string(" text-decoration=\"") + (p.underline ? "underline" : "") +
                        (p.underline && p.strike_out ? " " : "") + (p.strike_out ? "line-through" : "") + "\""
                  : std::string()) + " font-size=\"" +
             // The text's height as a fraction of the page, as the PostScript writer takes it.
             num(p.char_height > 0 ? p.char_height * height : 12) + "\" fill=\"" + c + "\">" + xml_escape(p.text) +
             "</text>\n";
        break;
      case Primitive_Kind::Clear:
      case Primitive_Kind::Image: break;  // images are shown on the screen only
    }
  }
  return s + "</svg>\n";
}

bool write_svg(const Drawing& drawing, const std::string& path, int width, int height) {
  return write_text_file(path, svg_text(drawing, width, height));
}

int hpgl_pen(int colour) {
  // The position in this table is the pen number, so reordering the entries would change which pen
  // draws a colour.
  static const std::array<int, 8> palette = {rgb(255, 255, 255), rgb(0, 0, 0),     rgb(255, 0, 0),   rgb(0, 255, 0),
                                             rgb(255, 255, 0),   rgb(0, 0, 255),   rgb(255, 0, 255), rgb(0, 255, 255)};
  return nearest_colour(colour, palette.data(), static_cast<int>(palette.size()));
}

std::string hpgl_text(const Drawing& d, const Hpgl_Page& page) {
  const double sx = d.x1 != d.x0 ? page.width / (d.x1 - d.x0) : 1;
  const double sy = d.y1 != d.y0 ? page.height / (d.y1 - d.y0) : 1;
  auto xy = [&](Point p) {
    // Coordinates are rounded to whole plotter units. The y axis already points up on the plotter,
    // so nothing is flipped here.
    return std::to_string(std::lround((p.x - d.x0) * sx)) + "," + std::to_string(std::lround((p.y - d.y0) * sy));
  };
  // Reads v[0] unchecked, so the list must not be empty; the caller below rules out lists of fewer
  // than two points.
  auto path = [&](const std::vector<Point>& v) {
    std::string s = "PU" + xy(v[0]) + ";PD";
    for (std::size_t k = 1; k < v.size(); ++k) s += (k > 1 ? "," : "") + xy(v[k]);
    return s + ";\n";
  };
  std::string s = "IN;\nDF;\n";
  // -1 stands for not yet chosen, so the first primitive normally writes both its pen and its line
  // type. After that they are written only on a change.
  int pen = -1, style = -1;
  for (const Primitive& p : d.primitives) {
    if (p.xor_mode || p.kind == Primitive_Kind::Clear || p.points.empty()) continue;
    const int want = hpgl_pen(p.colour);
    // White is skipped before the pen is touched, so the selected pen and line type still hold for
    // the next primitive.
    if (want == 0) continue;
    if (want != pen) s += "SP" + std::to_string(pen = want) + ";\n";
    if (p.line_style != style) {
      style = p.line_style;
      static const char* types[] = {"LT;", "LT2;", "LT1;", "LT4;"};
      // The clamp keeps an unknown style inside the table: 9 takes the last entry and -2 the
      // first.
      s += std::string(types[std::clamp(style, 0, 3)]) + "\n";
    }
    switch (p.kind) {
      case Primitive_Kind::Line:
        if (p.points.size() >= 2) s += "PU" + xy(p.points[0]) + ";PD" + xy(p.points[1]) + ";\n";
        break;
      case Primitive_Kind::Rectangle:
      case Primitive_Kind::Polygon: {
        // A copy, since a rectangle is expanded to four corners and an outline gets a closing
        // point.
        std::vector<Point> v = p.points;
        if (p.kind == Primitive_Kind::Rectangle) {
          if (v.size() < 2) break;
          v = {v[0], {v[1].x, v[0].y}, v[1], {v[0].x, v[1].y}};
        }
        if (v.size() < 2) break;
        // PM0 starts collecting the polygon at the current pen position, PM2 closes and ends it,
        // and FP fills it, so the first point need not be repeated. A filled shape with only two
        // points is drawn as an outline instead.
        if (p.filled && v.size() >= 3) {
          s += "PU" + xy(v[0]) + ";PM0;PD";
          for (std::size_t k = 1; k < v.size(); ++k) s += (k > 1 ? "," : "") + xy(v[k]);
          s += ";PM2;FP;PU;\n";
        } else {
          // An outline is plain pen movement and closes only if the first point is visited again.
          v.push_back(v[0]);
          s += path(v);
        }
        break;
      }
      case Primitive_Kind::Circle:
        // A filled circle is a wedge swept through the full 360 degrees; CI draws just the
        // outline. As in the SVG text, the radius uses the horizontal scale.
        s += "PU" + xy(p.points[0]) + ";" + (p.filled ? "WG" + std::to_string(std::lround(std::abs(p.radius * sx))) + ",0,360;"
                                                     : "CI" + std::to_string(std::lround(std::abs(p.radius * sx))) + ";") +
             "\n";
        break;
      case Primitive_Kind::Text: {
        std::string text;
        // The label ends at ETX: it and other control characters cannot stand inside it.
        for (char c : p.text)
          if (static_cast<unsigned char>(c) >= 0x20) text += c;
        // Label origin: left (1), centre (4) or right (7) of the anchor, on the base line; a
        // turned text in its direction (run, rise), level again after it.
        const double a = p.angle * 3.14159265358979323846 / 180;
        // An italic text is slanted (the plotter has no underline or strike-out of its own).
        const std::string turn = (p.angle != 0 ? ";DI" + num(std::cos(a), "%.4f") + "," + num(std::sin(a), "%.4f") : "") +
                                 (p.italic ? ";SL0.3" : "");
        // Direction and slant stay in force on the plotter, so whatever the label changed is set
        // back for the next one.
        const std::string level = (p.angle != 0 ? "DI1,0;" : "") + std::string(p.italic ? "SL0;" : "");
        // The label origin persists too: a centred or right-justified label returns it to LO1
        // afterwards, and other labels rely on finding it there.
        if (p.justify == 1 || p.justify == 2)
          s += "PU" + xy(p.points[0]) + turn + (p.justify == 1 ? ";LO4" : ";LO7") + ";LB" + text + "\x03;LO1;" + level + "\n";
        else
          s += "PU" + xy(p.points[0]) + turn + ";LB" + text + "\x03;" + level + "\n";
        break;
      }
      case Primitive_Kind::Clear:
      case Primitive_Kind::Image: break;  // images are shown on the screen only
    }
  }
  // Lifts the pen and puts it away at the end.
  return s + "PU;SP0;\n";
}

bool write_hpgl(const Drawing& drawing, const std::string& path, const Hpgl_Page& page) {
  return write_text_file(path, hpgl_text(drawing, page));
}

// Landscape uses the Page_Box defaults as they are; portrait replaces only the orientation and the
// size and keeps the default left and bottom.
Page_Box hardcopy_box(bool landscape) {
  Page_Box box;
  if (!landscape) {
    box.landscape = false;
    box.width = 523, box.height = 770;
  }
  return box;
}

namespace {

// The PostScript box of a request: with options 1 and 2 both given, the largest box of their
// proportions centred in the page, so the picture keeps the shape the program asked for.
Page_Box request_box(const Hardcopy_Request& r) {
  Page_Box box = hardcopy_box(r.landscape);
  // Without both dimensions there are no proportions to keep, so the whole box is used.
  if (r.width <= 0 || r.height <= 0) return box;
  // The tighter direction decides. A 523 x 270 request in the portrait box allows 1 across and
  // about 2.85 upwards, so the scale is 1 and the bottom moves up by (770 - 270) / 2 = 250.
  const double scale = std::min(box.width / r.width, box.height / r.height);
  const double w = r.width * scale, h = r.height * scale;
  // The margins are worked out from the full box, so this must come before its size is
  // overwritten.
  box.left += (box.width - w) / 2, box.bottom += (box.height - h) / 2;
  box.width = w, box.height = h;
  return box;
}

}  // namespace

// Must follow the same size rules as hardcopy, or a view projected for this page would be
// stretched or misplaced when written.
std::pair<int, int> hardcopy_page_size(const Hardcopy_Request& r) {
  switch (r.format) {
    case Hardcopy_Format::PostScript: {
      const Page_Box box = request_box(r);
      return {int(box.width), int(box.height)};
    }
    case Hardcopy_Format::SVG:
    case Hardcopy_Format::DXF:
    case Hardcopy_Format::CGM:
    case Hardcopy_Format::WMF:
    case Hardcopy_Format::EMF: {
      const Vector_Page page = vector_page(r);
      return {page.width, page.height};
    }
    // Zeros are passed on as they are; the view's size is filled in only when the image is made.
    case Hardcopy_Format::PNG: return {r.width, r.height};
    case Hardcopy_Format::HPGL:
    case Hardcopy_Format::Printer: break;  // the plot area of a landscape A4 sheet
  }
  return {Hpgl_Page{}.width, Hpgl_Page{}.height};
}

bool hardcopy(int handle, const Hardcopy_Request& r) {
  // Cleared before anything can fail, so a message from an earlier export does not outlive this
  // call.
  Write_Error_Text.clear();
  const Window* w = window(handle);
  // The window must exist even when the request brings its own picture.
  if (!w) return false;
  const Drawing picture = r.picture ? *r.picture : window_picture(*w);
  bool ok = false;
  switch (r.format) {
    case Hardcopy_Format::PostScript: ok = write_postscript(picture, r.path, request_box(r)); break;
    case Hardcopy_Format::SVG: {
      const Vector_Page page = vector_page(r);
      ok = write_svg(picture, r.path, page.width, page.height);
      break;
    }
    case Hardcopy_Format::HPGL: ok = write_hpgl(picture, r.path); break;
    case Hardcopy_Format::PNG: {
      // A window with nothing drawn in it (a text window) is taken as shown.
      if (!r.picture && !w->plot && w->drawing.primitives.empty()) return save_screenshot(handle, r.path);
      // The drawing area alone (no frame, menu, tool or status bar), at its size on the screen
      // or the size asked; rubber bands belong to the screen only.
      Drawing page = picture;
      // Only the window's own picture is filtered; a supplied one is rendered with all its
      // primitives.
      if (!r.picture) std::erase_if(page.primitives, [](const Primitive& p) { return p.xor_mode; });
      const auto [vw, vh] = gl_view_size(handle);
      // Width and height are replaced separately, so a request may fix one and take the other from
      // the view.
      return save_drawing_image(page, r.width > 0 ? r.width : vw, r.height > 0 ? r.height : vh, r.path);
    }
    case Hardcopy_Format::Printer: {
      // A backend may have no print function; calling an empty one would fail, so the request is
      // refused first.
      if (!backend().print) return false;
      Print_Request p = r.print;
      // The request is constant, so the default is filled into a copy.
      if (p.fallback_pdf.empty()) p.fallback_pdf = current_folder() + "/hardcopy.pdf";
      // A PDF written in place of a printer is reported by the file writer like the others.
      return backend().print(picture, p).has_value();
    }
    case Hardcopy_Format::DXF: ok = write_dxf(picture, r.path, vector_page(r)); break;
    case Hardcopy_Format::CGM: ok = write_cgm(picture, r.path, vector_page(r)); break;
    case Hardcopy_Format::WMF: ok = write_wmf(picture, r.path, vector_page(r)); break;
    case Hardcopy_Format::EMF: ok = write_emf(picture, r.path, vector_page(r)); break;
  }
  return ok;
}

std::optional<Text_Print_Options> text_print_options(const Text_Print_Options& initial) {
  // A missing dialog gives the same answer as a cancelled one.
  return backend().text_print_options ? backend().text_print_options(initial) : std::nullopt;
}

bool print_text_file(const std::string& path, const Print_Request& request) {
  if (!backend().print_text) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<std::string> lines;
  for (std::string line; file_units::get_line(in, line);) {
    // The file is opened in binary, so a CRLF ending leaves its carriage return here. Removing one
    // makes both kinds of line ending give the same text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // The loop also stops on a read error; this check keeps a partly read file from being printed as
  // if complete.
  if (in.bad()) return false;
  Print_Request p = request;
  // The job is named after the file's path unless the caller chose a title.
  if (p.title.empty()) p.title = path;
  if (p.fallback_pdf.empty()) p.fallback_pdf = current_folder() + "/hardcopy.pdf";
  return backend().print_text(lines, p).has_value();
}

}  // namespace platform
