// CGM writer: the binary encoding (big-endian words) of a version 1 metafile of one picture.
#include <algorithm>
#include <cmath>

#include "platform/core/environment.h"
#include "platform/core/vector_files.h"
#include "platform/core/vector_parts.h"

namespace platform {

namespace {

void be16(std::string& s, int v) {
  s += static_cast<char>((v >> 8) & 255);
  s += static_cast<char>(v & 255);
}

// A string parameter: its length in one byte, or 255 and a 16-bit length from 255 characters on.
void cgm_string(std::string& s, const std::string& text) {
  const std::string t = text.substr(0, 32767);
  if (t.size() < 255) {
    s += static_cast<char>(t.size());
  } else {
    s += static_cast<char>(255);
    be16(s, static_cast<int>(t.size()));
  }
  s += t;
}

void colour(std::string& s, int c) {
  s += static_cast<char>(c & 255);
  s += static_cast<char>((c >> 8) & 255);
  s += static_cast<char>((c >> 16) & 255);
}

// An element: the header word (class, id, length up to 30 bytes), else the long form with the
// parameters in partitions of at most 32766 bytes, each after a word of its length (top bit set
// on all but the last). Parameters of odd length are padded with a zero byte.
void element(std::string& out, int cls, int id, const std::string& params = {}) {
  const std::size_t n = params.size();
  if (n <= 30) {
    be16(out, (cls << 12) | (id << 5) | static_cast<int>(n));
    out += params;
  } else {
    be16(out, (cls << 12) | (id << 5) | 31);
    std::size_t at = 0;
    do {
      const std::size_t part = std::min<std::size_t>(32766, n - at);
      be16(out, (at + part < n ? 0x8000 : 0) | static_cast<int>(part));
      out.append(params, at, part);
      at += part;
    } while (at < n);
  }
  if (n % 2) out += '\0';
}

struct Cgm_State {
  int line_colour = -1, fill_colour = -1, text_colour = -1, interior = -1, line_type = -1;
  int text_align = 0;  // horizontal text alignment in force (0 normal)
  double line_width = -1;
  int char_height = -1;
  int text_font = 1;  // the index into the font list in force (1 at the picture's start)
};

// The index into the font list of the kit's family: 1 Helvetica (the default), 2 Courier,
// 3 Times-Roman, 4 Symbol.
int cgm_font(int family) {
  switch (font_face(family)) {
    case Font_Face::Fixed: return 2;
    case Font_Face::Serif: return 3;
    case Font_Face::Symbol: return 4;
    case Font_Face::Sans:
    case Font_Face::Default: break;
  }
  return 1;
}

}  // namespace

std::string cgm_file(const Drawing& d, const Vector_Page& page) {
  const Page_Map map(d, page);
  const double k = 32000.0 / std::max(map.width, map.height);
  auto vdc = [&](double v) { return static_cast<int>(std::clamp<long>(std::lround(v * k), -32768, 32767)); };
  auto point = [&](std::string& s, Point p) {
    be16(s, vdc(p.x));
    be16(s, vdc(p.y));
  };

  std::string out, s;
  cgm_string(s, "Tavrel Suite");
  element(out, 0, 1, s);  // BEGIN METAFILE
  s.clear();
  be16(s, 1);
  element(out, 1, 1, s);  // METAFILE VERSION
  s.clear();
  cgm_string(s, "Tavrel Suite picture");
  element(out, 1, 2, s);  // METAFILE DESCRIPTION
  s.clear();
  be16(s, 1), be16(s, -1), be16(s, 0);
  element(out, 1, 11, s);  // METAFILE ELEMENT LIST: the drawing set
  s.clear();
  for (const char* font : {"Helvetica", "Courier", "Times-Roman", "Symbol"}) cgm_string(s, font);
  element(out, 1, 13, s);  // FONT LIST
  s.clear();
  cgm_string(s, "Picture 1");
  element(out, 0, 3, s);  // BEGIN PICTURE
  s.clear();
  be16(s, 1);
  element(out, 2, 2, s);  // COLOUR SELECTION MODE: direct
  s.clear();
  point(s, {0, 0});
  point(s, {static_cast<double>(map.width), static_cast<double>(map.height)});
  element(out, 2, 6, s);  // VDC EXTENT
  s.clear();
  colour(s, rgb(255, 255, 255));
  element(out, 2, 7, s);  // BACKGROUND COLOUR
  element(out, 0, 4);     // BEGIN PICTURE BODY

  Cgm_State st;
  auto attribute = [&](int& now, int want, int id, bool is_colour) {
    if (now == want) return;
    now = want;
    std::string a;
    if (is_colour) colour(a, want);
    else be16(a, want);
    element(out, 5, id, a);
  };
  auto line_attributes = [&](const Primitive& p) {
    attribute(st.line_colour, p.colour, 4, true);
    attribute(st.line_type, std::clamp(p.line_style, 0, 3) + 1, 2, false);  // 1 solid 2 dash 3 dot 4 dash-dot
    if (st.line_width != p.line_width) {
      st.line_width = p.line_width;
      // A real of fixed point: 16 bits whole, 16 bits fraction (the scale factor of the nominal width).
      const long fixed = std::lround(std::clamp(p.line_width, 0.0, 32767.0) * 65536);
      std::string a;
      be16(a, static_cast<int>(fixed >> 16));
      be16(a, static_cast<int>(fixed & 0xFFFF));
      element(out, 5, 3, a);
    }
  };
  for (const Primitive& p : d.primitives) {
    if (!on_paper(p)) continue;
    s.clear();
    switch (p.kind) {
      case Primitive_Kind::Line:
        line_attributes(p);
        point(s, map(p.points[0]));
        point(s, map(p.points[1]));
        element(out, 4, 1, s);  // POLYLINE
        break;
      case Primitive_Kind::Rectangle:
      case Primitive_Kind::Polygon: {
        std::vector<Point> v = page_outline(p, map);
        if (p.filled && v.size() >= 3) {
          attribute(st.fill_colour, p.colour, 23, true);
          attribute(st.interior, 1, 22, false);  // solid
          for (Point q : v) point(s, q);
          element(out, 4, 7, s);  // POLYGON
        } else {
          line_attributes(p);
          v.push_back(v.front());
          for (Point q : v) point(s, q);
          element(out, 4, 1, s);
        }
        break;
      }
      case Primitive_Kind::Circle:
        attribute(st.fill_colour, p.colour, 23, true);
        attribute(st.interior, p.filled ? 1 : 0, 22, false);  // solid, or hollow: the edge in the fill colour
        point(s, map(p.points[0]));
        be16(s, vdc(map.length(p.radius)));
        element(out, 4, 12, s);  // CIRCLE
        break;
      case Primitive_Kind::Text: {
        const std::string t = latin1_text(p.text);
        if (t.empty()) break;
        attribute(st.text_colour, p.colour, 14, true);
        attribute(st.char_height, std::max(1, vdc(text_height(p, map))), 15, false);
        attribute(st.text_font, cgm_font(p.font_family), 10, false);  // TEXT FONT INDEX
        if (const int h = p.justify == 1 ? 2 : p.justify == 2 ? 3 : 0; h != st.text_align) {
          // TEXT ALIGNMENT: normal, or centre or right on the base line; continuous parts 0.
          std::string a;
          be16(a, h), be16(a, h ? 4 : 0);
          a.append(8, '\0');
          element(out, 5, 18, a);
          st.text_align = h;
        }
        point(s, map(p.points[0]));
        be16(s, 1);  // final
        cgm_string(s, t);
        element(out, 4, 4, s);  // TEXT
        break;
      }
      case Primitive_Kind::Clear:
      case Primitive_Kind::Image: break;
    }
  }
  element(out, 0, 5);  // END PICTURE
  element(out, 0, 2);  // END METAFILE
  return out;
}

bool write_cgm(const Drawing& drawing, const std::string& path, const Vector_Page& page) {
  return write_text_file(path, cgm_file(drawing, page));
}

}  // namespace platform
