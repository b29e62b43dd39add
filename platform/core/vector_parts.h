// What the DXF, CGM and metafile writers share: the primitives that go on paper, the mapping of
// the drawing units onto the page, the extent of what is drawn, texts as characters, and the
// little-endian byte helpers of the two metafiles (which the BMP and PCX writers use too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/drawing.h"
#include "platform/core/vector_files.h"

namespace platform {

// The drawing units onto page pixels, y up (x from 0 to width, y from 0 to height).
struct Page_Map {
  double x0 = 0, y0 = 0, sx = 1, sy = 1;
  int width = 800, height = 600;
  Page_Map(const Drawing& d, const Vector_Page& page);
  Point operator()(Point p) const { return {(p.x - x0) * sx, (p.y - y0) * sy}; }
  double length(double r) const;  // a length along x (a radius)
};

// A primitive that paper shows: not exclusive-or drawing, clears or images, and with the points
// its kind needs.
bool on_paper(const Primitive& p);
// The corners of a rectangle, or a polygon's points, in page pixels.
std::vector<Point> page_outline(const Primitive& p, const Page_Map& map);
// The character height of a text in page pixels.
double text_height(const Primitive& p, const Page_Map& map);

// The smallest box about what is drawn in page pixels (a text counts by its anchor); false when
// nothing is.
struct Page_Box_Px {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
bool drawn_extent(const Drawing& d, const Page_Map& map, Page_Box_Px& box);

// The characters of a text: UTF-8 where it is well formed, any other byte a Latin-1 character;
// control characters are left out.
std::u32string text_characters(const std::string& s);
// The text in Latin-1: characters beyond it become '?'.
std::string latin1_text(const std::string& s);

// The place in palette[0..n) of the colour nearest to colour (RGB distance; the first of equals).
int nearest_colour(int colour, const int* palette, int n);

// Little-endian fields of the metafiles and bitmaps.
inline void put16(std::string& s, int v) {
  s += static_cast<char>(v & 255);
  s += static_cast<char>((v >> 8) & 255);
}
inline void put32(std::string& s, std::int64_t v) {
  put16(s, static_cast<int>(v & 0xFFFF));
  put16(s, static_cast<int>((v >> 16) & 0xFFFF));
}

}  // namespace platform
