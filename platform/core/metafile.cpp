// Windows metafile writers: the placeable metafile (16-bit records) and the enhanced metafile
// (32-bit records), both little-endian. One walk of the picture drives both: it keeps the pen,
// the brush and the font selected, replacing each by a new object only when it changes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/environment.h"
#include "platform/core/vector_files.h"
#include "platform/core/vector_parts.h"

namespace platform {

namespace {

struct Logical_Point {
  long x = 0, y = 0;
};

struct Gdi_Pen {
  int style = 0, width = 0, colour = 0;  // style 0 solid, 1 dash, 2 dot, 3 dash-dot, 5 none
  bool operator==(const Gdi_Pen&) const = default;
};

struct Gdi_Brush {
  bool hollow = true;
  int colour = 0;
  bool operator==(const Gdi_Brush&) const = default;
};

struct Gdi_Font {
  long height = 1;
  bool bold = false, italic = false, underline = false, strike_out = false;
  Font_Face face = Font_Face::Default;  // the kit's family
  bool operator==(const Gdi_Font&) const = default;
};

// A font's face name, character set (the Symbol font in its own, 2) and pitch and family
// (fixed-pitch modern 0x31, roman 0x12, decorative 0x50; the sans-serif takes the default 0).
struct Gdi_Face {
  std::string name;
  char charset = 0, pitch_and_family = 0;
};
Gdi_Face gdi_face(Font_Face face, char default_charset) {
  switch (face) {
    case Font_Face::Fixed: return {"Courier New", default_charset, 0x31};
    case Font_Face::Serif: return {"Times New Roman", default_charset, 0x12};
    case Font_Face::Symbol: return {"Symbol", 2, 0x50};
    case Font_Face::Sans:
    case Font_Face::Default: break;
  }
  return {"Arial", default_charset, 0};
}

// Object slots as the players hand them out: a new object takes the lowest free one.
struct Slots {
  int first = 0;
  std::vector<bool> taken;
  int most = 0;  // slots in use at most, counted from 0
  int take() {
    std::size_t k = 0;
    while (k < taken.size() && taken[k]) ++k;
    if (k == taken.size()) taken.push_back(false);
    taken[k] = true;
    most = std::max(most, first + static_cast<int>(k) + 1);
    return first + static_cast<int>(k);
  }
  void free(int slot) { taken[static_cast<std::size_t>(slot - first)] = false; }
};

template <class T>
struct Selected {
  int slot = -1;
  T value{};
};

// The walk: the picture in logical units of k a pixel (y down), as calls of out.
template <class Out>
void gdi_walk(const Drawing& d, const Page_Map& map, double k, Out& out, Slots& slots) {
  auto at = [&](Point px) { return Logical_Point{std::lround(px.x * k), std::lround((map.height - px.y) * k)}; };
  int text_colour = -1;
  int text_align = 24;  // as the header sets it: left on the base line
  // An object in use: its slot (-1 none yet) and what it is.
  Selected<Gdi_Pen> pen;
  Selected<Gdi_Brush> brush;
  Selected<Gdi_Font> font;
  // Selects an object like want: a new one replaces the one selected, which is deleted.
  auto use = [&](auto& now, const auto& want, auto create) {
    if (now.slot >= 0 && now.value == want) return;
    const int slot = slots.take();
    create(slot, want);
    out.select(slot);
    if (now.slot >= 0) out.remove(now.slot), slots.free(now.slot);
    now.slot = slot, now.value = want;
  };
  auto use_pen = [&](const Gdi_Pen& want) { use(pen, want, [&](int slot, const Gdi_Pen& v) { out.create_pen(slot, v); }); };
  auto use_brush = [&](const Gdi_Brush& want) {
    use(brush, want, [&](int slot, const Gdi_Brush& v) { out.create_brush(slot, v); });
  };
  auto use_font = [&](const Gdi_Font& want) {
    use(font, want, [&](int slot, const Gdi_Font& v) { out.create_font(slot, v); });
  };
  for (const Primitive& p : d.primitives) {
    if (!on_paper(p)) continue;
    // Outlines take the line's dash and width (a width of one pixel or less stays the thinnest
    // line, the only one drawn dashed); fills are edged in their own colour.
    const Gdi_Pen line{std::clamp(p.line_style, 0, 3), p.line_width > 1 ? static_cast<int>(std::lround(p.line_width * k)) : 0,
                       p.colour};
    const Gdi_Pen edge{0, 0, p.colour};
    switch (p.kind) {
      case Primitive_Kind::Line:
        use_pen(line);
        out.polyline({at(map(p.points[0])), at(map(p.points[1]))});
        break;
      case Primitive_Kind::Rectangle:
      case Primitive_Kind::Polygon: {
        std::vector<Logical_Point> v;
        for (Point q : page_outline(p, map)) v.push_back(at(q));
        use_pen(p.filled ? edge : line);
        use_brush({!p.filled, p.colour});
        out.polygon(v);
        break;
      }
      case Primitive_Kind::Circle: {
        const Point c = map(p.points[0]);
        const double r = map.length(p.radius);
        use_pen(p.filled ? edge : line);
        use_brush({!p.filled, p.colour});
        const Logical_Point a = at({c.x - r, c.y + r}), b = at({c.x + r, c.y - r});
        out.ellipse(a, b);
        break;
      }
      case Primitive_Kind::Text: {
        if (text_characters(p.text).empty()) break;
        use_font({std::max(1L, std::lround(text_height(p, map) * k)), p.bold, p.italic, p.underline, p.strike_out,
                  font_face(p.font_family)});
        if (text_colour != p.colour) out.text_colour(text_colour = p.colour);
        // On the base line: left, centred (TA_CENTER) or right (TA_RIGHT) of the anchor.
        if (const int align = p.justify == 1 ? 24 | 6 : p.justify == 2 ? 24 | 2 : 24; align != text_align)
          out.text_align(text_align = align);
        out.text(at(map(p.points[0])), p.text, font.value.height);
        break;
      }
      case Primitive_Kind::Clear:
      case Primitive_Kind::Image: break;
    }
  }
}

// ---- the placeable metafile: records of 16-bit words ----

int short_of(long v) { return static_cast<int>(std::clamp<long>(v, -32768, 32767)); }

struct Wmf_Out {
  std::string records;
  long count = 0, largest = 0;

  void record(int function, const std::string& params) {
    std::string p = params;
    if (p.size() % 2) p += '\0';
    const long words = 3 + static_cast<long>(p.size() / 2);
    put32(records, words);
    put16(records, function);
    records += p;
    largest = std::max(largest, words);
    ++count;
  }
  void word(int function, int v) {
    std::string p;
    put16(p, v);
    record(function, p);
  }
  void create_pen(int, const Gdi_Pen& pen) {
    std::string p;
    put16(p, pen.style);
    put16(p, short_of(pen.width));
    put16(p, 0);
    put32(p, pen.colour);
    record(0x02FA, p);  // CREATEPENINDIRECT
  }
  void create_brush(int, const Gdi_Brush& brush) {
    std::string p;
    put16(p, brush.hollow ? 1 : 0);  // BS_NULL, BS_SOLID
    put32(p, brush.colour);
    put16(p, 0);
    record(0x02FC, p);  // CREATEBRUSHINDIRECT
  }
  void create_font(int, const Gdi_Font& font) {
    std::string p;
    put16(p, -short_of(font.height));  // negative: the character height
    put16(p, 0), put16(p, 0), put16(p, 0);
    put16(p, font.bold ? 700 : 400);
    p += static_cast<char>(font.italic), p += static_cast<char>(font.underline), p += static_cast<char>(font.strike_out);
    // Character set (ANSI, or the Symbol font's own), precisions, quality, pitch and family.
    const Gdi_Face gf = gdi_face(font.face, 0);
    p += gf.charset;
    p.append(3, '\0');
    p += gf.pitch_and_family;
    std::string face = gf.name;
    face.resize(32, '\0');
    record(0x02FB, p + face);  // CREATEFONTINDIRECT
  }
  void select(int slot) { word(0x012D, slot); }
  void remove(int slot) { word(0x01F0, slot); }
  void text_colour(int colour) {
    std::string p;
    put32(p, colour);
    record(0x0209, p);  // SETTEXTCOLOR
  }
  void text_align(int mode) { word(0x012E, mode); }  // SETTEXTALIGN
  void points(std::string& p, const std::vector<Logical_Point>& v) {
    for (const Logical_Point& q : v) put16(p, short_of(q.x)), put16(p, short_of(q.y));
  }
  void polyline(const std::vector<Logical_Point>& v) {
    std::string p;
    put16(p, static_cast<int>(v.size()));
    points(p, v);
    record(0x0325, p);
  }
  void polygon(const std::vector<Logical_Point>& v) {
    std::string p;
    // A count is one word: a longer outline keeps its first 32767 points.
    const std::vector<Logical_Point> w(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(v.size(), 32767)));
    put16(p, static_cast<int>(w.size()));
    points(p, w);
    record(0x0324, p);
  }
  void ellipse(Logical_Point a, Logical_Point b) {
    std::string p;
    put16(p, short_of(b.y)), put16(p, short_of(b.x)), put16(p, short_of(a.y)), put16(p, short_of(a.x));
    record(0x0418, p);  // bottom, right, top, left
  }
  void text(Logical_Point at, const std::string& s, long) {
    std::string t = latin1_text(s).substr(0, 32767);
    std::string p;
    put16(p, static_cast<int>(t.size()));
    if (t.size() % 2) t += '\0';
    p += t;
    put16(p, short_of(at.y));
    put16(p, short_of(at.x));
    record(0x0521, p);  // TEXTOUT
  }
};

// ---- the enhanced metafile: records of 32-bit fields ----

struct Emf_Out {
  std::string records;
  long count = 0;

  void record(int type, const std::string& params) {
    std::string p = params;
    while (p.size() % 4) p += '\0';
    put32(records, type);
    put32(records, 8 + static_cast<long>(p.size()));
    records += p;
    ++count;
  }
  void dword(int type, long v) {
    std::string p;
    put32(p, v);
    record(type, p);
  }
  void pair(int type, long a, long b) {
    std::string p;
    put32(p, a), put32(p, b);
    record(type, p);
  }
  void create_pen(int slot, const Gdi_Pen& pen) {
    std::string p;
    put32(p, slot), put32(p, pen.style), put32(p, pen.width), put32(p, 0), put32(p, pen.colour);
    record(38, p);  // EMR_CREATEPEN
  }
  void create_brush(int slot, const Gdi_Brush& brush) {
    std::string p;
    put32(p, slot), put32(p, brush.hollow ? 1 : 0), put32(p, brush.colour), put32(p, 0);
    record(39, p);  // EMR_CREATEBRUSHINDIRECT
  }
  void create_font(int slot, const Gdi_Font& font) {
    std::string p;
    put32(p, slot);
    put32(p, -font.height), put32(p, 0), put32(p, 0), put32(p, 0), put32(p, font.bold ? 700 : 400);
    p += static_cast<char>(font.italic), p += static_cast<char>(font.underline), p += static_cast<char>(font.strike_out);
    // Character set (the default, or the Symbol font's own), precisions, quality, pitch and family.
    const Gdi_Face gf = gdi_face(font.face, 1);
    p += gf.charset;
    p.append(3, '\0');
    p += gf.pitch_and_family;
    for (char c : gf.name) put16(p, c);
    p.append(2 * (32 - gf.name.size()), '\0');
    record(82, p);  // EMR_EXTCREATEFONTINDIRECTW
  }
  void select(int slot) { dword(37, slot); }
  void remove(int slot) { dword(40, slot); }
  void text_colour(int colour) { dword(24, colour); }
  void text_align(int mode) { dword(22, mode); }  // EMR_SETTEXTALIGN
  void shape(int type, const std::vector<Logical_Point>& v) {
    std::string p;
    long x0 = v[0].x, y0 = v[0].y, x1 = x0, y1 = y0;
    for (const Logical_Point& q : v) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    put32(p, x0 / 10), put32(p, y0 / 10), put32(p, (x1 + 9) / 10), put32(p, (y1 + 9) / 10);  // bounds in pixels
    put32(p, static_cast<long>(v.size()));
    for (const Logical_Point& q : v) put32(p, q.x), put32(p, q.y);
    record(type, p);
  }
  void polyline(const std::vector<Logical_Point>& v) { shape(4, v); }
  void polygon(const std::vector<Logical_Point>& v) { shape(3, v); }
  void ellipse(Logical_Point a, Logical_Point b) {
    std::string p;
    put32(p, a.x), put32(p, a.y), put32(p, b.x), put32(p, b.y);
    record(42, p);  // EMR_ELLIPSE
  }
  void text(Logical_Point at, const std::string& s, long height) {
    std::u16string t;
    for (char32_t c : text_characters(s)) {
      if (c < 0x10000) {
        t += static_cast<char16_t>(c);
      } else {
        t += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        t += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      }
    }
    const long n = static_cast<long>(t.size());
    const long string_at = 76, dx_at = string_at + ((2 * n + 3) / 4) * 4;
    std::string p;
    p.append(16, '\0');  // bounds: not used by the players
    put32(p, 1);         // compatible graphics mode
    float scale = 2540.0f / 96;  // 0.01 mm a pixel
    std::uint32_t bits;
    std::memcpy(&bits, &scale, 4);
    put32(p, bits), put32(p, bits);
    put32(p, at.x), put32(p, at.y);
    put32(p, n), put32(p, string_at), put32(p, 0);
    p.append(16, '\0');  // no clipping rectangle
    put32(p, dx_at);
    for (char16_t c : t) put16(p, c);
    while ((8 + p.size()) % 4) p += '\0';
    // The advance of each character: an average width of the font.
    for (long k = 0; k < n; ++k) put32(p, std::lround(0.55 * static_cast<double>(height)));
    record(84, p);  // EMR_EXTTEXTOUTW
  }
};

}  // namespace

std::string wmf_file(const Drawing& d, const Vector_Page& page) {
  const Page_Map map(d, page);
  const double k = std::min(10.0, 32000.0 / std::max(map.width, map.height));
  const int right = short_of(std::lround(map.width * k)), bottom = short_of(std::lround(map.height * k));
  Wmf_Out out;
  out.word(0x0103, 8);  // SETMAPMODE: anisotropic
  std::string p;
  put16(p, 0), put16(p, 0);
  out.record(0x020B, p);  // SETWINDOWORG (y, x)
  p.clear();
  put16(p, bottom), put16(p, right);
  out.record(0x020C, p);  // SETWINDOWEXT (y, x)
  out.word(0x0102, 1);    // SETBKMODE: transparent
  out.word(0x012E, 24);   // SETTEXTALIGN: left on the base line
  Slots slots;
  gdi_walk(d, map, k, out, slots);
  out.record(0x0000, {});  // the end

  std::string s;
  put32(s, 0x9AC6CDD7L);
  put16(s, 0);
  put16(s, 0), put16(s, 0), put16(s, right), put16(s, bottom);
  put16(s, static_cast<int>(std::lround(96 * k)));
  put32(s, 0);
  int check = 0;
  for (std::size_t i = 0; i < 20; i += 2) check ^= static_cast<unsigned char>(s[i]) | (static_cast<unsigned char>(s[i + 1]) << 8);
  put16(s, check);
  put16(s, 1);  // in memory
  put16(s, 9);  // header words
  put16(s, 0x0300);
  put32(s, 9 + static_cast<long>(out.records.size() / 2));
  put16(s, slots.most);
  put32(s, out.largest);
  put16(s, 0);
  return s + out.records;
}

bool write_wmf(const Drawing& drawing, const std::string& path, const Vector_Page& page) {
  return write_text_file(path, wmf_file(drawing, page));
}

std::string emf_file(const Drawing& d, const Vector_Page& page) {
  const Page_Map map(d, page);
  const long w = map.width, h = map.height;
  Emf_Out out;
  out.dword(17, 8);  // EMR_SETMAPMODE: anisotropic, a tenth of a pixel
  out.pair(10, 0, 0);
  out.pair(9, 10 * w, 10 * h);
  out.pair(12, 0, 0);
  out.pair(11, w, h);
  out.dword(18, 1);   // EMR_SETBKMODE: transparent
  out.dword(22, 24);  // EMR_SETTEXTALIGN: left on the base line
  Slots slots;
  slots.first = 1;  // handle 0 is the metafile's own
  gdi_walk(d, map, 10, out, slots);
  std::string eof;
  put32(eof, 0), put32(eof, 16), put32(eof, 20);
  out.record(14, eof);  // EMR_EOF

  std::u16string description = u"Tavrel Suite";
  description += u'\0';
  description += u"Picture";
  description += u'\0';
  description += u'\0';
  std::string text;
  for (char16_t c : description) put16(text, c);
  while (text.size() % 4) text += '\0';
  const long header = 108 + static_cast<long>(text.size());

  Page_Box_Px box{0, 0, static_cast<double>(w), static_cast<double>(h)};
  const bool drawn = drawn_extent(d, map, box);
  std::string s;
  put32(s, 1);
  put32(s, header);
  if (drawn) {
    put32(s, static_cast<long>(std::floor(box.x0))), put32(s, static_cast<long>(std::floor(h - box.y1)));
    put32(s, static_cast<long>(std::ceil(box.x1))), put32(s, static_cast<long>(std::ceil(h - box.y0)));
  } else {
    put32(s, 0), put32(s, 0), put32(s, w - 1), put32(s, h - 1);
  }
  put32(s, 0), put32(s, 0), put32(s, std::lround(w * 2540.0 / 96)), put32(s, std::lround(h * 2540.0 / 96));
  put32(s, 0x464D4520L);  // " EMF"
  put32(s, 0x10000L);
  put32(s, header + static_cast<long>(out.records.size()));
  put32(s, out.count + 1);
  put16(s, std::max(1, slots.most));
  put16(s, 0);
  put32(s, static_cast<long>(description.size()));
  put32(s, 108);
  put32(s, 0);  // no palette
  put32(s, w), put32(s, h);
  put32(s, std::lround(w * 25.4 / 96)), put32(s, std::lround(h * 25.4 / 96));
  put32(s, 0), put32(s, 0), put32(s, 0);  // no pixel format, no OpenGL
  put32(s, std::lround(w * 25400.0 / 96)), put32(s, std::lround(h * 25400.0 / 96));
  return s + text + out.records;
}

bool write_emf(const Drawing& drawing, const std::string& path, const Vector_Page& page) {
  return write_text_file(path, emf_file(drawing, page));
}

}  // namespace platform
