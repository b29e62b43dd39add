// The DXF, CGM, metafile, BMP and PCX writers, each read back by a small reader of the format
// here, and the kit's drivers choosing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "platform/core/hardcopy.h"
#include "platform/core/image_files.h"
#include "platform/core/postscript.h"
#include "platform/core/vector_files.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/hardcopy_files.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

int u8(const std::string& s, std::size_t at) { return static_cast<unsigned char>(s.at(at)); }
int le16(const std::string& s, std::size_t at) { return u8(s, at) | (u8(s, at + 1) << 8); }
int sle16(const std::string& s, std::size_t at) { return static_cast<std::int16_t>(le16(s, at)); }
long le32(const std::string& s, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(le16(s, at)) | (static_cast<std::uint32_t>(le16(s, at + 2)) << 16));
}
int be16(const std::string& s, std::size_t at) { return (u8(s, at) << 8) | u8(s, at + 1); }
int sbe16(const std::string& s, std::size_t at) { return static_cast<std::int16_t>(be16(s, at)); }

// The test picture, in units 0..10 x 0..5 onto a page of 800 x 400 pixels (80 pixels a unit):
// a red dashed line corner to corner, a black outline, a filled L (not convex), a filled square,
// a circle and a disc, a Latin-1 text in UTF-8, and what paper leaves out (a rubber band, an
// image).
Drawing test_picture() {
  Drawing d;
  d.set_units(0, 0, 10, 5);
  auto add = [&](Primitive p) { d.primitives.push_back(p); };
  Primitive p;
  p.kind = Primitive_Kind::Line, p.points = {{0, 0}, {10, 5}}, p.colour = rgb(255, 0, 0), p.line_style = 1;
  add(p);
  p = {}, p.kind = Primitive_Kind::Rectangle, p.points = {{1, 1}, {3, 2}};
  add(p);
  p = {}, p.kind = Primitive_Kind::Polygon, p.filled = true, p.colour = rgb(0, 0, 255);
  p.points = {{4, 1}, {7, 1}, {7, 2}, {5, 2}, {5, 4}, {4, 4}};  // area 3 + 2 = 5 units
  add(p);
  p = {}, p.kind = Primitive_Kind::Rectangle, p.filled = true, p.points = {{8, 1}, {9, 2}}, p.colour = rgb(0, 128, 0);
  add(p);
  p = {}, p.kind = Primitive_Kind::Circle, p.points = {{2, 4}}, p.radius = 0.5;
  add(p);
  p.filled = true, p.points = {{8, 4}};
  add(p);
  p = {}, p.kind = Primitive_Kind::Text, p.points = {{1, 0.5}}, p.text = "\xC3\x85 1";
  add(p);
  p = {}, p.kind = Primitive_Kind::Line, p.points = {{0, 5}, {10, 0}}, p.xor_mode = true;
  add(p);
  p = {}, p.kind = Primitive_Kind::Image, p.points = {{0, 0}, {1, 1}}, p.text = "x.png";
  add(p);
  return d;
}
const Vector_Page test_page{800, 400};

// ---- DXF ----

struct Dxf_Entity {
  std::string type;
  std::multimap<int, std::string> values;
  double num(int code) const { return std::stod(values.find(code)->second); }
};

// The file as group-code pairs, its HEADER variables and its ENTITIES (vertices folded into
// their POLYLINE as codes 10/20/42 of the polyline's "vertices").
struct Dxf_File {
  std::map<std::string, std::vector<double>> header;
  std::vector<std::string> line_types;
  std::vector<Dxf_Entity> entities;
  std::vector<std::vector<Point>> vertices;  // per POLYLINE
  std::vector<std::vector<double>> bulges;
  bool ends_with_eof = false;
};

Dxf_File read_dxf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::pair<int, std::string>> pairs;
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) pairs.push_back({std::stoi(code), value});
  Dxf_File f;
  f.ends_with_eof = !pairs.empty() && pairs.back() == std::pair<int, std::string>{0, "EOF"};
  std::string section;
  std::string variable;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto& [c, v] = pairs[k];
    if (c == 0 && v == "SECTION") {
      section = pairs.at(k + 1).second;
      ++k;
      continue;
    }
    if (c == 0 && v == "ENDSEC") {
      section.clear();
      continue;
    }
    if (section == "HEADER") {
      if (c == 9) variable = v;
      else if (c == 10 || c == 20 || c == 30) f.header[variable].push_back(std::stod(v));
    } else if (section == "TABLES") {
      if (c == 0 && v == "LTYPE") f.line_types.push_back(pairs.at(k + 1).second);
    } else if (section == "ENTITIES") {
      if (c == 0) {
        if (v == "VERTEX") {
          f.vertices.back().push_back({});
          f.bulges.back().push_back(0);
        } else if (v != "SEQEND") {
          f.entities.push_back({v, {}});
          if (v == "POLYLINE") f.vertices.emplace_back(), f.bulges.emplace_back();
        }
        continue;
      }
      const bool in_vertex = k > 0 && !f.vertices.empty() && !f.vertices.back().empty() && f.entities.back().type == "POLYLINE";
      if (in_vertex && c == 10) f.vertices.back().back().x = std::stod(v);
      else if (in_vertex && c == 20) f.vertices.back().back().y = std::stod(v);
      else if (in_vertex && c == 42) f.bulges.back().back() = std::stod(v);
      else if (!in_vertex) f.entities.back().values.insert({c, v});
    }
  }
  return f;
}

TEST(Hardcopy_Files, DxfHoldsTheEntitiesInPagePixelsYUp) {
  const Dxf_File f = read_dxf(dxf_text(test_picture(), test_page));
  ASSERT_TRUE(f.ends_with_eof);
  std::map<std::string, int> count;
  for (const Dxf_Entity& e : f.entities) ++count[e.type];
  // The L is cut into triangles; the square is one solid; the outline and the disc are polylines.
  EXPECT_EQ(count, (std::map<std::string, int>{{"LINE", 1}, {"POLYLINE", 2}, {"SOLID", 5}, {"CIRCLE", 1}, {"TEXT", 1}}));
  EXPECT_EQ(f.line_types, (std::vector<std::string>{"CONTINUOUS", "DASHED"}));
  // Extents: what is drawn (the corner-to-corner line spans the page), limits: the page.
  EXPECT_EQ(f.header.at("$EXTMIN"), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(f.header.at("$EXTMAX"), (std::vector<double>{800, 400, 0}));
  EXPECT_EQ(f.header.at("$LIMMAX"), (std::vector<double>{800, 400}));

  const Dxf_Entity& line = f.entities[0];
  EXPECT_EQ(line.type, "LINE");
  EXPECT_EQ(line.num(11), 800);
  EXPECT_EQ(line.num(21), 400);  // y up
  EXPECT_EQ(line.values.find(6)->second, "DASHED");
  EXPECT_EQ(line.values.find(62)->second, "1");  // red

  EXPECT_EQ(f.vertices[0].size(), 4u);  // the outline: a closed polyline of the four corners
  EXPECT_EQ(f.entities[1].values.find(70)->second, "1");
  EXPECT_EQ(f.entities[1].values.find(62)->second, "7");  // black
  EXPECT_EQ(f.vertices[0][2].x, 240);
  EXPECT_EQ(f.vertices[0][2].y, 160);

  // The solids of the L cover its area and lie inside its box.
  double area = 0;
  for (const Dxf_Entity& e : f.entities) {
    if (e.type != "SOLID" || e.values.find(62)->second != std::to_string(dxf_colour(rgb(0, 0, 255)))) continue;
    const Point a{e.num(10), e.num(20)}, b{e.num(11), e.num(21)}, c{e.num(12), e.num(22)};
    EXPECT_EQ(e.num(13), c.x);  // a triangle repeats its third corner
    area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    for (Point q : {a, b, c}) {
      EXPECT_GE(q.x, 320);
      EXPECT_LE(q.x, 560);
      EXPECT_GE(q.y, 80);
      EXPECT_LE(q.y, 320);
    }
  }
  EXPECT_NEAR(area, 5 * 80 * 80, 1e-6);
  // The square's solid in the order that fills it: corners 1, 2, 4, 3.
  const Dxf_Entity* square = nullptr;
  for (const Dxf_Entity& e : f.entities)
    if (e.type == "SOLID" && e.values.find(62)->second == std::to_string(dxf_colour(rgb(0, 128, 0)))) square = &e;
  ASSERT_TRUE(square);
  EXPECT_EQ((std::vector<double>{square->num(10), square->num(11), square->num(12), square->num(13)}),
            (std::vector<double>{640, 720, 640, 720}));
  EXPECT_EQ(square->num(22), 160);

  for (const Dxf_Entity& e : f.entities) {
    if (e.type == "CIRCLE") {
      EXPECT_EQ(e.num(10), 160);
      EXPECT_EQ(e.num(20), 320);
      EXPECT_EQ(e.num(40), 40);
    } else if (e.type == "TEXT") {
      EXPECT_EQ(e.values.find(1)->second, "\xC5 1");  // Latin-1 for the code page
      EXPECT_EQ(e.num(40), 8);                        // 2 % of the page height
      EXPECT_EQ(e.num(10), 80);
      EXPECT_EQ(e.num(20), 40);
    }
  }
  // The disc: two half-circle arcs on a circle of half the radius, as wide as the radius.
  ASSERT_EQ(f.vertices[1].size(), 2u);
  const Dxf_Entity& disc = *std::find_if(f.entities.rbegin(), f.entities.rend(), [](auto& e) { return e.type == "POLYLINE"; });
  EXPECT_EQ(disc.num(40), 40);
  EXPECT_EQ(disc.num(41), 40);
  EXPECT_EQ(f.vertices[1][0].x, 620);
  EXPECT_EQ(f.vertices[1][1].x, 660);
  EXPECT_EQ(f.vertices[1][0].y, 320);
  EXPECT_EQ(f.bulges[1], (std::vector<double>{1, 1}));
}

TEST(Hardcopy_Files, DxfColourIndexIsTheNearest) {
  const std::pair<int, int> cases[] = {{rgb(255, 0, 0), 1},     {rgb(0, 0, 0), 7},     {rgb(255, 255, 255), 255},
                                       {rgb(128, 128, 128), 8}, {rgb(250, 250, 0), 2}, {rgb(255, 128, 0), 30},
                                       {rgb(128, 0, 0), 16},    {rgb(0, 0, 250), 5}};
  for (auto [colour, index] : cases) EXPECT_EQ(dxf_colour(colour), index) << colour;
}

TEST(Hardcopy_Files, DxfFillsAnOutlineWithACutInTriangles) {
  // A comb (three teeth) keeps its area; a bow tie that crosses itself still gets solids.
  Drawing d;
  d.set_units(0, 0, 800, 400);
  Primitive p;
  p.kind = Primitive_Kind::Polygon, p.filled = true;
  p.points = {{0, 0}, {50, 0}, {50, 30}, {40, 30}, {40, 10}, {30, 10}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
  d.primitives.push_back(p);
  double area = 0;
  int solids = 0;
  for (const Dxf_Entity& e : read_dxf(dxf_text(d, test_page)).entities) {
    const Point a{e.num(10), e.num(20)}, b{e.num(11), e.num(21)}, c{e.num(12), e.num(22)};
    area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    ++solids;
  }
  EXPECT_NEAR(area, 50 * 10 + 3 * 10 * 20, 1e-6);
  EXPECT_LE(solids, 10);
  d.primitives[0].points = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  EXPECT_GE(read_dxf(dxf_text(d, test_page)).entities.size(), 1u);
}

// ---- CGM ----

struct Cgm_Element {
  int cls, id;
  std::string params;
};

// Walks the elements (short and long forms, partitions, padding) to END METAFILE; fails the test
// on a header that runs past the end or bytes left after END METAFILE.
std::vector<Cgm_Element> read_cgm(const std::string& s) {
  std::vector<Cgm_Element> out;
  std::size_t at = 0;
  while (at + 2 <= s.size()) {
    const int h = be16(s, at);
    at += 2;
    Cgm_Element e{h >> 12, (h >> 5) & 127, {}};
    int n = h & 31;
    if (n < 31) {
      e.params = s.substr(at, static_cast<std::size_t>(n));
      at += static_cast<std::size_t>(n + n % 2);
    } else {
      for (bool more = true; more;) {
        const int w = be16(s, at);
        more = w & 0x8000;
        n = w & 0x7FFF;
        e.params += s.substr(at + 2, static_cast<std::size_t>(n));
        at += 2 + static_cast<std::size_t>(n + n % 2);
      }
    }
    out.push_back(e);
    if (e.cls == 0 && e.id == 2) break;
  }
  EXPECT_EQ(at, s.size());
  return out;
}

TEST(Hardcopy_Files, CgmElementsWalkToEndMetafile) {
  const std::vector<Cgm_Element> e = read_cgm(cgm_file(test_picture(), test_page));
  ASSERT_GE(e.size(), 12u);
  const std::vector<std::pair<int, int>> opening = {{0, 1}, {1, 1}, {1, 2}, {1, 11}, {1, 13}, {0, 3}, {2, 2}, {2, 6}, {2, 7}, {0, 4}};
  for (std::size_t k = 0; k < opening.size(); ++k) EXPECT_EQ(std::pair(e[k].cls, e[k].id), opening[k]) << k;
  EXPECT_EQ(std::pair(e[e.size() - 2].cls, e[e.size() - 2].id), std::pair(0, 5));
  EXPECT_EQ(std::pair(e.back().cls, e.back().id), std::pair(0, 2));
  EXPECT_EQ(be16(e[1].params, 0), 1);  // version 1
  EXPECT_EQ(be16(e[6].params, 0), 1);  // direct colour
  const std::string& extent = e[7].params;
  ASSERT_EQ(extent.size(), 8u);
  EXPECT_EQ((std::vector<int>{sbe16(extent, 0), sbe16(extent, 2), sbe16(extent, 4), sbe16(extent, 6)}),
            (std::vector<int>{0, 0, 32000, 16000}));

  std::map<std::pair<int, int>, int> count;
  for (const Cgm_Element& x : e) ++count[{x.cls, x.id}];
  EXPECT_EQ(count[std::pair(4, 1)], 2);   // POLYLINE: the line and the outline
  EXPECT_EQ(count[std::pair(4, 7)], 2);   // POLYGON: the L and the square
  EXPECT_EQ(count[std::pair(4, 12)], 2);  // CIRCLE
  EXPECT_EQ(count[std::pair(4, 4)], 1);   // TEXT
  for (const Cgm_Element& x : e) {
    if (x.cls == 4 && x.id == 1 && x.params.size() == 8) {  // the line, corner to corner, y up
      EXPECT_EQ((std::vector<int>{sbe16(x.params, 0), sbe16(x.params, 2), sbe16(x.params, 4), sbe16(x.params, 6)}),
                (std::vector<int>{0, 0, 32000, 16000}));
    } else if (x.cls == 4 && x.id == 1) {  // the outline, closed: five points
      EXPECT_EQ(x.params.size(), 20u);
    } else if (x.cls == 4 && x.id == 4) {
      EXPECT_EQ(be16(x.params, 4), 1);                       // final
      EXPECT_EQ(x.params.substr(6), std::string("\x03\xC5 1"));  // counted Latin-1 string
    } else if (x.cls == 4 && x.id == 12 && sbe16(x.params, 0) == 6400) {
      EXPECT_EQ(sbe16(x.params, 2), 12800);
      EXPECT_EQ(sbe16(x.params, 4), 1600);
    } else if (x.cls == 5 && x.id == 4) {
      EXPECT_EQ(x.params.size(), 3u);  // a direct colour of three bytes (padded in the file)
    }
  }
}

TEST(Hardcopy_Files, CgmLongPolygonIsPartitioned) {
  Drawing d;
  d.set_units(0, 0, 1, 1);
  Primitive p;
  p.kind = Primitive_Kind::Polygon, p.filled = true;
  for (int k = 0; k < 9000; ++k) p.points.push_back({0.5 + 0.4 * std::cos(k * 2e-3), 0.5 + 0.4 * std::sin(k * 2e-3)});
  d.primitives.push_back(p);
  const std::string s = cgm_file(d, test_page);
  int polygons = 0;
  for (const Cgm_Element& x : read_cgm(s))
    if (x.cls == 4 && x.id == 7) {
      EXPECT_EQ(x.params.size(), 36000u);
      ++polygons;
    }
  EXPECT_EQ(polygons, 1);
  EXPECT_NE(s.find("\xFF\xFE"), std::string::npos);  // a first partition of 32766 bytes, more to come
}

// ---- Windows metafiles ----

// The objects a record stream creates, selects and deletes, checked as a player keeps them: a
// selected or deleted object exists, and the table never holds more than the header allows.
struct Object_Table {
  std::map<int, char> live;  // slot -> 'p'en, 'b'rush, 'f'ont
  std::map<char, int> selected;
  int most = 0;  // slots in use at most, counted from 0
  bool valid = true;
  void create(int slot, char kind) {
    if (live.count(slot)) valid = false;
    live[slot] = kind;
    most = std::max(most, slot + 1);
  }
  // A placeable metafile's player puts a new object into the lowest free slot.
  void create_lowest(char kind) {
    int slot = 0;
    while (live.count(slot)) ++slot;
    create(slot, kind);
  }
  void select(int slot) {
    if (!live.count(slot)) valid = false;
    else selected[live[slot]] = slot;
  }
  void remove(int slot) {
    auto it = live.find(slot);
    if (it == live.end()) {
      valid = false;
      return;
    }
    auto sel = selected.find(it->second);
    if (sel != selected.end() && sel->second == slot) valid = false;  // still selected
    live.erase(it);
  }
};

TEST(Hardcopy_Files, PlaceableMetafileRecordsWalkToTheEnd) {
  const std::string s = wmf_file(test_picture(), test_page);
  ASSERT_GE(s.size(), 40u);
  EXPECT_EQ(static_cast<std::uint32_t>(le32(s, 0)), 0x9AC6CDD7u);
  EXPECT_EQ((std::vector<int>{sle16(s, 6), sle16(s, 8), sle16(s, 10), sle16(s, 12)}), (std::vector<int>{0, 0, 8000, 4000}));
  EXPECT_EQ(le16(s, 14), 960);  // logical units an inch
  int check = 0;
  for (int k = 0; k < 10; ++k) check ^= le16(s, 2 * k);
  EXPECT_EQ(le16(s, 20), check);
  const std::size_t base = 22;
  EXPECT_EQ(le16(s, base), 1);
  EXPECT_EQ(le16(s, base + 2), 9);
  EXPECT_EQ(le16(s, base + 4), 0x0300);
  EXPECT_EQ(le32(s, base + 6) * 2, static_cast<long>(s.size() - base));

  std::map<int, int> count;
  Object_Table objects;
  long largest = 0;
  std::size_t at = base + 18, last = 0;
  std::string text;
  std::vector<int> line;
  while (at + 6 <= s.size()) {
    const long words = le32(s, at);
    const int function = le16(s, at + 4);
    ASSERT_GE(words, 3);
    ASSERT_LE(at + 2 * static_cast<std::size_t>(words), s.size());
    largest = std::max(largest, words);
    ++count[function];
    const std::size_t p = at + 6;
    switch (function) {
      case 0x02FA: objects.create_lowest('p'); break;
      case 0x02FC: objects.create_lowest('b'); break;
      case 0x02FB: objects.create_lowest('f'); break;
      case 0x012D: objects.select(le16(s, p)); break;
      case 0x01F0: objects.remove(le16(s, p)); break;
      default: break;
    }
    if (function == 0x0325 && line.empty())
      for (int k = 0; k < 2 * le16(s, p); ++k) line.push_back(sle16(s, p + 2 + 2 * k));
    if (function == 0x0521) text = s.substr(p + 2, static_cast<std::size_t>(le16(s, p)));
    last = at;
    at += 2 * static_cast<std::size_t>(words);
  }
  EXPECT_EQ(at, s.size());
  EXPECT_EQ(le32(s, last), 3);  // the end record
  EXPECT_EQ(le16(s, last + 4), 0);
  EXPECT_EQ(largest, le32(s, base + 12));
  EXPECT_EQ(count[0x0325], 1);  // POLYLINE: the line
  EXPECT_EQ(count[0x0324], 3);  // POLYGON: the outline, the L, the square
  EXPECT_EQ(count[0x0418], 2);  // ELLIPSE
  EXPECT_EQ(count[0x0521], 1);  // TEXTOUT
  EXPECT_EQ(line, (std::vector<int>{0, 4000, 8000, 0}));  // y down
  EXPECT_EQ(text, "\xC5 1");
  EXPECT_TRUE(objects.valid);
  EXPECT_EQ(objects.most, le16(s, base + 10));
  EXPECT_EQ(objects.live.size(), 3u);  // a pen, a brush and a font at the end
}

TEST(Hardcopy_Files, EnhancedMetafileRecordsWalkToEof) {
  const std::string s = emf_file(test_picture(), test_page);
  ASSERT_GE(s.size(), 108u);
  EXPECT_EQ(le32(s, 0), 1);  // EMR_HEADER
  const long header = le32(s, 4);
  EXPECT_EQ(header % 4, 0);
  EXPECT_EQ(le32(s, 40), 0x464D4520L);  // " EMF"
  EXPECT_EQ(le32(s, 48), static_cast<long>(s.size()));
  // Bounds: what is drawn, in pixels of the page (y down); frame: the page in 0.01 mm.
  EXPECT_EQ((std::vector<long>{le32(s, 8), le32(s, 12), le32(s, 16), le32(s, 20)}), (std::vector<long>{0, 0, 800, 400}));
  EXPECT_EQ((std::vector<long>{le32(s, 24), le32(s, 28), le32(s, 32), le32(s, 36)}), (std::vector<long>{0, 0, 21167, 10583}));
  EXPECT_EQ((std::vector<long>{le32(s, 72), le32(s, 76)}), (std::vector<long>{800, 400}));  // reference device
  const long description = le32(s, 60);
  EXPECT_EQ(le32(s, 64), 108);
  std::u16string d;
  for (long k = 0; k < description; ++k) d += static_cast<char16_t>(le16(s, 108 + 2 * static_cast<std::size_t>(k)));
  EXPECT_EQ(d.substr(0, 13), std::u16string(u"Tavrel Suite\0", 13));

  std::map<long, int> count;
  Object_Table objects;
  long records = 1;
  std::size_t at = static_cast<std::size_t>(header), last = 0;
  std::u16string text;
  std::vector<long> line;
  while (at + 8 <= s.size()) {
    const long type = le32(s, at), size = le32(s, at + 4);
    ASSERT_GE(size, 8);
    ASSERT_EQ(size % 4, 0);
    ASSERT_LE(at + static_cast<std::size_t>(size), s.size());
    ++count[type], ++records;
    const std::size_t p = at + 8;
    switch (type) {
      case 38: objects.create(static_cast<int>(le32(s, p)), 'p'); break;
      case 39: objects.create(static_cast<int>(le32(s, p)), 'b'); break;
      case 82: objects.create(static_cast<int>(le32(s, p)), 'f'); break;
      case 37: objects.select(static_cast<int>(le32(s, p))); break;
      case 40: objects.remove(static_cast<int>(le32(s, p))); break;
      case 4:
        for (long k = 0; k < 2 * le32(s, p + 16); ++k) line.push_back(le32(s, p + 20 + 4 * static_cast<std::size_t>(k)));
        break;
      case 84: {
        const long n = le32(s, p + 36), offset = le32(s, p + 40);
        for (long k = 0; k < n; ++k) text += static_cast<char16_t>(le16(s, at + static_cast<std::size_t>(offset + 2 * k)));
        EXPECT_LE(le32(s, p + 64) + 4 * n, size);  // the advances lie inside the record
        EXPECT_EQ((std::vector<long>{le32(s, p + 28), le32(s, p + 32)}), (std::vector<long>{800, 3600}));
        break;
      }
      default: break;
    }
    last = at;
    at += static_cast<std::size_t>(size);
  }
  EXPECT_EQ(at, s.size());
  EXPECT_EQ(le32(s, last), 14);  // EMR_EOF
  EXPECT_EQ(le32(s, last + 4), 20);
  EXPECT_EQ(records, le32(s, 52));
  EXPECT_TRUE(objects.valid);
  EXPECT_LE(objects.most, le16(s, 56));
  EXPECT_EQ(objects.live.count(0), 0u);  // handle 0 is the metafile's own
  EXPECT_EQ(count[4], 1);                // EMR_POLYLINE
  EXPECT_EQ(count[3], 3);                // EMR_POLYGON
  EXPECT_EQ(count[42], 2);               // EMR_ELLIPSE
  EXPECT_EQ(count[84], 1);               // EMR_EXTTEXTOUTW
  EXPECT_EQ(line, (std::vector<long>{0, 4000, 8000, 0}));  // tenths of a pixel, y down
  EXPECT_EQ(text, u"\u00C5 1");
}

TEST(Hardcopy_Files, MetafilesOfAnEmptyDrawingAreComplete) {
  const Drawing empty;
  const std::string w = wmf_file(empty, test_page), e = emf_file(empty, test_page);
  EXPECT_EQ(le32(w, w.size() - 6), 3);
  EXPECT_EQ(le32(e, 52), 9);  // the header, the mapping (5), background mode, text alignment, EOF
  EXPECT_GE(le16(e, 56), 1);
  EXPECT_EQ((std::vector<long>{le32(e, 8), le32(e, 12), le32(e, 16), le32(e, 20)}), (std::vector<long>{0, 0, 799, 399}));
  EXPECT_EQ(read_cgm(cgm_file(empty)).size(), 12u);
  EXPECT_TRUE(read_dxf(dxf_text(empty)).entities.empty());
}

// ---- bitmaps ----

Rgb_Image test_image(int width, int height) {
  Rgb_Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* p = image.at(x, y);
      // Row 0 one colour with a channel above 0xC0 (long runs, run bytes as values); the others varied.
      p[0] = y == 0 ? 200 : static_cast<unsigned char>(x * 7 + y);
      p[1] = y == 0 ? 10 : static_cast<unsigned char>(255 - x);
      p[2] = static_cast<unsigned char>(y * 40);
    }
  return image;
}

Rgb_Image read_bmp(const std::string& s) {
  EXPECT_EQ(s.substr(0, 2), "BM");
  EXPECT_EQ(le32(s, 2), static_cast<long>(s.size()));
  EXPECT_EQ(le32(s, 14), 40);
  EXPECT_EQ(le16(s, 28), 24);
  EXPECT_EQ(le32(s, 30), 0);
  Rgb_Image image(static_cast<int>(le32(s, 18)), static_cast<int>(le32(s, 22)));
  const std::size_t row = (3 * static_cast<std::size_t>(image.width) + 3) / 4 * 4;
  EXPECT_EQ(s.size(), static_cast<std::size_t>(le32(s, 10)) + row * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(le32(s, 10)) + (image.height - 1 - y) * row + 3 * static_cast<std::size_t>(x);
      unsigned char* p = image.at(x, y);
      p[0] = static_cast<unsigned char>(u8(s, at + 2)), p[1] = static_cast<unsigned char>(u8(s, at + 1)),
      p[2] = static_cast<unsigned char>(u8(s, at));
    }
  return image;
}

// Decodes each plane line on its own, and fails when a run crosses the end of one.
Rgb_Image read_pcx(const std::string& s) {
  EXPECT_EQ(u8(s, 0), 0x0A);
  EXPECT_EQ(u8(s, 1), 5);
  EXPECT_EQ(u8(s, 2), 1);
  EXPECT_EQ(u8(s, 3), 8);
  EXPECT_EQ(u8(s, 65), 3);
  const int line = le16(s, 66);
  EXPECT_EQ(line % 2, 0);
  Rgb_Image image(le16(s, 8) - le16(s, 4) + 1, le16(s, 10) - le16(s, 6) + 1);
  std::size_t at = 128;
  for (int y = 0; y < image.height; ++y)
    for (int c = 0; c < 3; ++c) {
      std::vector<int> bytes;
      while (static_cast<int>(bytes.size()) < line) {
        int n = 1, v = u8(s, at++);
        if ((v & 0xC0) == 0xC0) n = v & 0x3F, v = u8(s, at++);
        bytes.insert(bytes.end(), static_cast<std::size_t>(n), v);
      }
      EXPECT_EQ(static_cast<int>(bytes.size()), line);
      for (int x = 0; x < image.width; ++x) image.at(x, y)[c] = static_cast<unsigned char>(bytes[static_cast<std::size_t>(x)]);
    }
  EXPECT_EQ(at, s.size());
  return image;
}

TEST(Hardcopy_Files, BmpAndPcxDecodeToTheImage) {
  for (auto [w, h] : {std::pair{3, 2}, std::pair{70, 3}, std::pair{1, 1}}) {
    const Rgb_Image image = test_image(w, h);
    const Rgb_Image bmp = read_bmp(bmp_file(image)), pcx = read_pcx(pcx_file(image));
    EXPECT_EQ(bmp.width, w);
    EXPECT_EQ(bmp.height, h);
    EXPECT_EQ(bmp.rgb, image.rgb) << w;
    EXPECT_EQ(pcx.width, w);
    EXPECT_EQ(pcx.height, h);
    EXPECT_EQ(pcx.rgb, image.rgb) << w;
  }
  // A 3-pixel row takes 9 bytes, padded to 12; the first pixel of the file is the bottom row's.
  const std::string b = bmp_file(test_image(3, 2));
  EXPECT_EQ(b.size(), 54u + 2 * 12);
  EXPECT_EQ(u8(b, 54 + 2), 1);         // bottom row: red 1
  EXPECT_EQ(u8(b, 54 + 12 + 2), 200);  // top row: red 200
}

TEST(Hardcopy_Files, ImageFormatFollowsTheExtension) {
  struct Case {
    const char* path;
    Image_Format image, driver;
  };
  const Case cases[] = {{"a.bmp", Image_Format::BMP, Image_Format::BMP},   {"A.BMP", Image_Format::BMP, Image_Format::BMP},
                        {"d/x.Pcx", Image_Format::PCX, Image_Format::PCX}, {"p.png", Image_Format::PNG, Image_Format::PNG},
                        {"j.JPEG", Image_Format::JPEG, Image_Format::PNG}, {"q.ppm", Image_Format::PPM, Image_Format::PNG},
                        {"plain", Image_Format::PNG, Image_Format::PNG},   {"d.bmp/plain", Image_Format::PNG, Image_Format::PNG},
                        {"dot.", Image_Format::PNG, Image_Format::PNG},    {"x.bmp.gif", Image_Format::PNG, Image_Format::PNG}};
  for (const Case& c : cases) {
    EXPECT_EQ(image_file_format(c.path), c.image) << c.path;
    EXPECT_EQ(bitmap_driver_format(c.path), c.driver) << c.path;
  }
  EXPECT_FALSE(write_image(Rgb_Image{}, "never.bmp", Image_Format::BMP));
  EXPECT_FALSE(write_image(test_image(2, 2), "never.png", Image_Format::PNG));  // the backend's
}

// ---- the kit's drivers ----

TEST(Hardcopy_Files, KitDriversWriteTheirFormats) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  Scratch scratch("ksx_hardcopy_files_");
  pull_kit::WindowOpen("hardcopy", 400, 300);
  pull_kit::IGrUnits(0, 0, 1, 1);
  struct Case {
    int driver, option27;
    const char* name;
    std::string start;  // the file's first bytes
  };
  const Case cases[] = {{8, 0, "map.dxf", "  0\nSECTION\n"},
                        {9, 0, "map.cgm", std::string("\x00\x2D", 2)},  // BEGIN METAFILE, 13 bytes
                        {11, 0, "map.wmf", "\xD7\xCD\xC6\x9A"},
                        {11, 2, "map.emf", std::string("\x01\x00\x00\x00", 4)},
                        {11, 1, "other.wmf", "\xD7\xCD\xC6\x9A"}};
  for (const Case& c : cases) {
    pull_kit::IGrHardCopySelect(1, c.driver);
    pull_kit::IGrHardCopyOptions(27, c.option27);
    pull_kit::IGrHardCopyOptions(1, 640);
    pull_kit::IGrHardCopyOptions(2, 480);
    pull_kit::IGrHardCopy(scratch / c.name);
    pull_kit::IGrCircle(0.5, 0.5, 0.25);  // the redraw
    pull_kit::IGrHardCopy("S");
    ASSERT_TRUE(pull_kit::Hardcopy_Written()) << c.name;
    const std::string s = read_all(scratch / c.name);
    EXPECT_EQ(s.substr(0, c.start.size()), c.start) << c.name;
    EXPECT_EQ(Scripted.of("file").back().detail, scratch / c.name);
  }
  // The page follows the options: the EMF's reference device, the DXF's limits.
  const std::string emf = read_all(scratch / "map.emf");
  EXPECT_EQ((std::vector<long>{le32(emf, 72), le32(emf, 76)}), (std::vector<long>{640, 480}));
  EXPECT_EQ(read_dxf(read_all(scratch / "map.dxf")).header.at("$LIMMAX"), (std::vector<double>{640, 480}));
  EXPECT_EQ(read_dxf(read_all(scratch / "map.dxf")).entities.size(), 1u);

  // A folder that does not exist: nothing written, and no temporary file left.
  pull_kit::IGrHardCopySelect(1, 8);
  pull_kit::IGrHardCopy(scratch / "absent/map.dxf");
  pull_kit::IGrHardCopy("S");
  EXPECT_FALSE(pull_kit::Hardcopy_Written());
  // The bitmap driver: the drawing at the size asked (the scripted backend renders nothing, so
  // nothing is written; the request is recorded).
  pull_kit::IGrHardCopySelect(1, 6);
  pull_kit::IGrHardCopy(scratch / "map.BMP");
  pull_kit::IGrHardCopy("S");
  EXPECT_FALSE(pull_kit::Hardcopy_Written());
  ASSERT_EQ(Scripted.of("image").size(), 1u);
  EXPECT_EQ(Scripted.of("image")[0].detail.rfind(scratch / "map.BMP" + " 640x480 (", 0), 0u);
  EXPECT_EQ(scratch.files(), 5);
}

TEST(Hardcopy_Files, OptionsDialogOffersTheDriversFiles) {
  use_scripted_backend(Script{}.file("/tmp/a.dxf").file("/tmp/a.cgm").file("/tmp/a.emf"));
  pull_kit::Reset_Kit();
  std::string name = "filename";
  for (int driver : {8, 9, 11}) {
    pull_kit::IGrHardCopySelect(1, driver);
    pull_kit::IGrHardCopyOptions(27, 2);
    pull_kit::WHardCopyOptions(name);
  }
  EXPECT_EQ(name, "/tmp/a.emf");
  EXPECT_EQ(Scripted.remaining(), 0u);
}

// Each text drawn after WGrTextFont is written in its family and style: PostScript by the
// standard font names (the Symbol font in its one face), SVG by font-family, CGM by the index into
// its font list, the metafiles by the face name (the Symbol font in its own character set). The
// default family and one outside the kit's are the sans-serif.
TEST(Hardcopy_Files, EachWriterWritesTheTextsFontFamily) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("Plot", 800, 400);
  struct Case {
    int family, style;
    std::string ps, svg;
    int cgm;
    std::string gdi;
  };
  const std::string sans = "Helvetica, Arial, sans-serif", fixed = "Courier, Courier New, monospace",
                    serif = "Times, Times New Roman, serif";
  const std::vector<Case> cases{{0, 0, "/Helvetica", sans, 1, "Arial"},
                                {101, 0, "/Courier", fixed, 2, "Courier New"},
                                {101, 3, "/Courier-BoldOblique", fixed, 2, "Courier New"},
                                {102, 1, "/Helvetica-Bold", sans, 1, "Arial"},
                                {103, 0, "/Times-Roman", serif, 3, "Times New Roman"},
                                {103, 2, "/Times-Italic", serif, 3, "Times New Roman"},
                                {103, 3, "/Times-BoldItalic", serif, 3, "Times New Roman"},
                                {104, 0, "/Symbol", "Symbol", 4, "Symbol"},
                                {104, 1, "/Symbol", "Symbol", 4, "Symbol"},
                                {7, 0, "/Helvetica", sans, 1, "Arial"}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    pull_kit::WGrTextFont(cases[i].family, cases[i].style, 0.01, 0.03);
    pull_kit::IGrCharOut(0.1, 0.05 + 0.09 * static_cast<double>(i), "row" + std::to_string(i));
  }
  const Drawing& d = Windows[0].drawing;
  const std::string ps = postscript_text(d), svg = svg_text(d);
  const std::size_t body = ps.find("%%EndProlog");
  ASSERT_NE(body, std::string::npos);
  for (const char* face : {"/Courier-Oblique", "/Times-Roman", "/Times-BoldItalic"})
    EXPECT_NE(ps.find(std::string("ISOLatin1Encoding def currentdict end ") + face + " exch"), std::string::npos) << face;
  EXPECT_EQ(ps.find("end /Symbol exch definefont"), std::string::npos);
  std::vector<int> cgm_fonts;
  int font = 1;
  for (const Cgm_Element& e : read_cgm(cgm_file(d, test_page))) {
    if (e.cls == 1 && e.id == 13) {  // FONT LIST
      EXPECT_EQ(e.params, std::string("\x09Helvetica\x07" "Courier\x0bTimes-Roman\x06Symbol"));
    }
    if (e.cls == 5 && e.id == 10) font = be16(e.params, 0);  // TEXT FONT INDEX
    if (e.cls == 4 && e.id == 4) cgm_fonts.push_back(font);
  }
  ASSERT_EQ(cgm_fonts.size(), cases.size());
  // The metafiles: a font for each text (each differs from the one before), its face name and
  // character set.
  std::vector<std::pair<std::string, int>> wmf, emf;
  const std::string w = wmf_file(d, test_page);
  for (std::size_t at = 22 + 18; at + 6 <= w.size();) {
    const long words = le32(w, at);
    ASSERT_GE(words, 3);
    if (le16(w, at + 4) == 0x02FB) wmf.push_back({w.substr(at + 6 + 18, w.find('\0', at + 6 + 18) - (at + 6 + 18)), u8(w, at + 6 + 13)});
    at += static_cast<std::size_t>(words) * 2;
  }
  const std::string e = emf_file(d, test_page);
  for (std::size_t at = 0; at + 8 <= e.size();) {
    const long size = le32(e, at + 4);
    ASSERT_GE(size, 8);
    if (le32(e, at) == 82) {
      std::string name;
      for (std::size_t c = at + 12 + 28; le16(e, c) != 0; c += 2) name += static_cast<char>(le16(e, c));
      emf.push_back({name, u8(e, at + 12 + 23)});
    }
    at += static_cast<std::size_t>(size);
  }
  ASSERT_EQ(wmf.size(), cases.size());
  ASSERT_EQ(emf.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string text = "(row" + std::to_string(i) + ")";
    const std::size_t at = ps.find(text, body);
    ASSERT_NE(at, std::string::npos) << text;
    // The font set last before the text.
    const std::size_t set = ps.rfind(" findfont ", at), line = ps.rfind('\n', set) + 1;
    EXPECT_EQ(ps.substr(line, set - line), c.ps) << c.family << " " << c.style;
    const std::size_t svg_at = svg.find(">row" + std::to_string(i) + "<"), element = svg.rfind("<text", svg_at);
    EXPECT_NE(svg.substr(element, svg_at - element).find("font-family=\"" + c.svg + "\""), std::string::npos) << c.family;
    EXPECT_EQ(cgm_fonts[i], c.cgm) << c.family;
    EXPECT_EQ(wmf[i], std::make_pair(c.gdi, c.family == 104 ? 2 : 0)) << c.family;
    EXPECT_EQ(emf[i], std::make_pair(c.gdi, c.family == 104 ? 2 : 1)) << c.family;
  }
}

}  // namespace

// Texts left, centred, right and left again at one anchor: each writer aligns them on it.
TEST(Hardcopy_Files, TextAlignmentReachesEveryWriter) {
  Drawing d;
  d.set_units(0, 0, 10, 5);
  for (int j : {0, 1, 2, 0}) {
    d.justify = j;
    d.text(5, 2.5, "Ab");
  }
  // DXF: justification 72 (1 centre, 2 right) with the anchor as alignment point.
  const Dxf_File f = read_dxf(dxf_text(d, test_page));
  std::vector<std::string> justify;
  for (const Dxf_Entity& e : f.entities) {
    if (e.type != "TEXT") continue;
    auto j = e.values.find(72);
    justify.push_back(j == e.values.end() ? "-" : j->second);
    if (j != e.values.end()) {
      EXPECT_DOUBLE_EQ(e.num(11), e.num(10));
      EXPECT_DOUBLE_EQ(e.num(21), e.num(20));
    }
  }
  EXPECT_EQ(justify, (std::vector<std::string>{"-", "1", "2", "-"}));
  // CGM: TEXT ALIGNMENT (class 5, 18) when it changes: centre and right on the base line, then normal.
  std::vector<std::pair<int, int>> cgm;
  for (const Cgm_Element& e : read_cgm(cgm_file(d, test_page)))
    if (e.cls == 5 && e.id == 18) {
      ASSERT_EQ(e.params.size(), 12u);
      cgm.push_back({be16(e.params, 0), be16(e.params, 2)});
    }
  EXPECT_EQ(cgm, (std::vector<std::pair<int, int>>{{2, 4}, {3, 4}, {0, 0}}));
  // Metafiles: SETTEXTALIGN on the base line (24), with TA_CENTER (6) or TA_RIGHT (2).
  const std::string w = wmf_file(d, test_page);
  std::vector<int> wmf;
  for (std::size_t at = 22 + 18; at + 6 <= w.size();) {
    const long words = le32(w, at);
    ASSERT_GE(words, 3);
    if (le16(w, at + 4) == 0x012E) wmf.push_back(le16(w, at + 6));
    at += static_cast<std::size_t>(words) * 2;
  }
  EXPECT_EQ(wmf, (std::vector<int>{24, 30, 26, 24}));
  const std::string e = emf_file(d, test_page);
  std::vector<long> emf;
  for (std::size_t at = 0; at + 8 <= e.size();) {
    const long size = le32(e, at + 4);
    ASSERT_GE(size, 8);
    if (le32(e, at) == 22) emf.push_back(le32(e, at + 8));
    at += static_cast<std::size_t>(size);
  }
  EXPECT_EQ(emf, (std::vector<long>{24, 30, 26, 24}));
}

// A plain text, a bold italic one and an underlined one: each metafile font carries its weight
// (400 normal, 700 bold) and its italic and underline switches.
TEST(Hardcopy_Files, MetafileFontsCarryTheTextsStyle) {
  Drawing d;
  d.set_units(0, 0, 10, 5);
  d.text(1, 1, "plain");
  d.bold = d.italic = true;
  d.text(1, 2, "bold italic");
  d.bold = d.italic = false;
  d.underline = true;
  d.text(1, 3, "underlined");
  struct Font {
    int weight, italic, underline;
    bool operator==(const Font&) const = default;
  };
  const std::vector<Font> want{{400, 0, 0}, {700, 1, 0}, {400, 0, 1}};
  const std::string w = wmf_file(d, test_page);
  std::vector<Font> wmf;
  for (std::size_t at = 22 + 18; at + 6 <= w.size();) {
    const long words = le32(w, at);
    ASSERT_GE(words, 3);
    if (le16(w, at + 4) == 0x02FB)  // CREATEFONTINDIRECT: height, width, escapement, orientation, weight, italic, underline
      wmf.push_back({le16(w, at + 6 + 8), static_cast<unsigned char>(w[at + 6 + 10]), static_cast<unsigned char>(w[at + 6 + 11])});
    at += static_cast<std::size_t>(words) * 2;
  }
  EXPECT_EQ(wmf, want);
  const std::string e = emf_file(d, test_page);
  std::vector<Font> emf;
  for (std::size_t at = 0; at + 8 <= e.size();) {
    const long size = le32(e, at + 4);
    ASSERT_GE(size, 8);
    if (le32(e, at) == 82)  // EMR_EXTCREATEFONTINDIRECTW: slot, then the font as above in 32-bit fields
      emf.push_back({static_cast<int>(le32(e, at + 12 + 16)), static_cast<unsigned char>(e[at + 12 + 20]),
                     static_cast<unsigned char>(e[at + 12 + 21])});
    at += static_cast<std::size_t>(size);
  }
  EXPECT_EQ(emf, want);
}
