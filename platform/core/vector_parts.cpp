/*
 * Turns drawing primitives into page pixels and stored text into characters for the vector
 * writers. A Page_Map is built first from a drawing and its page. Primitives are then filtered by
 * on_paper before page_outline or drawn_extent reads their points, because page_outline itself
 * takes points[0] and points[1] of a rectangle unchecked.
 */
#include "platform/core/vector_parts.h"

#include <algorithm>
#include <cmath>

namespace platform {

Page_Map::Page_Map(const Drawing& d, const Vector_Page& page)
    : x0(d.x0), y0(d.y0), width(std::max(1, page.width)), height(std::max(1, page.height)) {
  // Equal limits would divide by zero, so the scale is then 1. Reversed limits give a negative
  // scale, which is why length takes the absolute value. Units 0 to 4 on a width of 800 give sx =
  // 200.
  sx = d.x1 != d.x0 ? width / (d.x1 - d.x0) : 1;
  sy = d.y1 != d.y0 ? height / (d.y1 - d.y0) : 1;
}

double Page_Map::length(double r) const { return std::abs(r * sx); }

int nearest_colour(int colour, const int* palette, int n) {
  int best = 0;
  long best_d = -1;
  for (int k = 0; k < n; ++k) {
    long d = 0;
    for (int shift : {0, 8, 16}) {
      const long e = ((colour >> shift) & 255) - ((palette[k] >> shift) & 255);
      d += e * e;
    }
    // The strict comparison keeps the first of equally near entries; a best_d of -1 marks that
    // nothing has been compared yet. An empty palette gives 0.
    if (best_d < 0 || d < best_d) best = k, best_d = d;
  }
  return best;
}

bool on_paper(const Primitive& p) {
  if (p.xor_mode) return false;
  switch (p.kind) {
    case Primitive_Kind::Line:
    case Primitive_Kind::Rectangle: return p.points.size() >= 2;
    case Primitive_Kind::Polygon: return p.points.size() >= 2;
    case Primitive_Kind::Circle: return !p.points.empty() && p.radius != 0;
    case Primitive_Kind::Text: return !p.points.empty() && !p.text.empty();
    case Primitive_Kind::Clear:
    case Primitive_Kind::Image: return false;
  }
  return false;
}

std::vector<Point> page_outline(const Primitive& p, const Page_Map& map) {
  std::vector<Point> v;
  if (p.kind == Primitive_Kind::Rectangle) {
    const Point a = p.points[0], b = p.points[1];
    for (Point q : {a, Point{b.x, a.y}, b, Point{a.x, b.y}}) v.push_back(map(q));
  } else {
    for (Point q : p.points) v.push_back(map(q));
  }
  return v;
}

double text_height(const Primitive& p, const Page_Map& map) {
  // A height of 0 or less falls back to 0.02 of the page: 12 pixels on a height of 600.
  return (p.char_height > 0 ? p.char_height : 0.02) * map.height;
}

bool drawn_extent(const Drawing& d, const Page_Map& map, Page_Box_Px& box) {
  bool any = false;
  auto take = [&](double x, double y) {
    if (!any) box = {x, y, x, y};
    box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
    box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
    any = true;
  };
  for (const Primitive& p : d.primitives) {
    if (!on_paper(p)) continue;
    if (p.kind == Primitive_Kind::Circle) {
      const Point c = map(p.points[0]);
      const double r = map.length(p.radius);
      take(c.x - r, c.y - r);
      take(c.x + r, c.y + r);
    } else if (p.kind == Primitive_Kind::Text) {
      const Point a = map(p.points[0]);
      take(a.x, a.y);
    } else {
      for (Point q : page_outline(p, map)) take(q.x, q.y);
    }
  }
  return any;
}

std::u32string text_characters(const std::string& s) {
  std::u32string out;
  for (std::size_t k = 0; k < s.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(s[k]);
    std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
    // A sequence cut off by the end of the string is read as a single Latin-1 byte, which also
    // keeps s[k + i] in range.
    if (k + n > s.size()) n = 1;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t i = 1; i < n; ++i) {
      const unsigned char t = static_cast<unsigned char>(s[k + i]);
      if ((t & 0xC0) != 0x80) {
        n = 1, cp = c;
        break;
      }
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8: the lead byte is Latin-1.
    if (n > 1 && ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      n = 1, cp = c;
    // The loop's own ++k steps over the last byte, so only the n - 1 others are skipped here.
    k += n - 1;
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;
    out += cp;
  }
  return out;
}

std::string latin1_text(const std::string& s) {
  std::string out;
  for (char32_t c : text_characters(s)) out += static_cast<char>(c <= 0xFF ? c : U'?');
  return out;
}

}  // namespace platform
