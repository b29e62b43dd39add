#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/contour.h"
#include "platform/core/postscript.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"

using namespace platform;

namespace {

// nx x ny values of f over x_min..x_max, y_min..y_max.
template <class F>
Grid_Map grid_of(int nx, int ny, double x0, double x1, double y0, double y1, F f) {
  Grid_Map g;
  g.nx = nx, g.ny = ny, g.x_min = x0, g.x_max = x1, g.y_min = y0, g.y_max = y1;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g.z.push_back(f(g.x(i), g.y(j)));
  return g;
}

double polygon_area(const std::vector<Point>& p) {
  double s = 0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const Point& a = p[k];
    const Point& b = p[(k + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return std::abs(0.5 * s);
}

// Area of each band.
std::map<int, double> band_areas(const std::vector<Band_Polygon>& bands) {
  std::map<int, double> a;
  for (const Band_Polygon& b : bands) a[b.band] += polygon_area(b.points);
  return a;
}

}  // namespace

TEST(Contours, PlaneGivesStraightLinesOnceEvenOnAGridColumn) {
  const Grid_Map plane = grid_of(5, 4, 0, 4, 0, 3, [](double x, double) { return x; });
  for (double level : {1.5, 2.0}) {
    const std::vector<Contour_Segment> s = contour_segments(plane, {level});
    ASSERT_EQ(s.size(), 3u) << level;  // one per row of cells, no second copy along the column
    double covered = 0;
    for (const Contour_Segment& c : s) {
      EXPECT_DOUBLE_EQ(c.a.x, level);
      EXPECT_DOUBLE_EQ(c.b.x, level);
      covered += std::abs(c.b.y - c.a.y);
    }
    EXPECT_DOUBLE_EQ(covered, 3);
  }
}

TEST(Contours, LevelsOutsideTheRangeGiveNothing) {
  const Grid_Map plane = grid_of(4, 4, 0, 3, 0, 3, [](double x, double y) { return x + y; });
  EXPECT_TRUE(contour_segments(plane, {-1, 6.5, 100}).empty());
  EXPECT_TRUE(filled_bands(plane, {6.5, 7}).empty());
  // A single level below the range: one band covers the whole grid.
  const auto all = band_areas(filled_bands(plane, {-5}));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_NEAR(all.at(0), 9, 1e-12);
  // A level touching the highest corner only draws no zero-length line.
  EXPECT_TRUE(contour_segments(plane, {6}).empty());
}

TEST(Contours, ConeGivesClosedRingsAtTheirRadius) {
  const Grid_Map cone = grid_of(41, 41, -2, 2, -2, 2, [](double x, double y) { return std::hypot(x, y); });
  for (double r : {0.75, 1.5}) {
    const std::vector<Contour_Segment> s = contour_segments(cone, {r});
    ASSERT_GT(s.size(), 20u);
    std::map<std::pair<long, long>, int> ends;
    for (const Contour_Segment& c : s) {
      for (const Point& p : {c.a, c.b}) {
        EXPECT_NEAR(std::hypot(p.x, p.y), r, 0.01);
        ++ends[{std::lround(p.x * 1e9), std::lround(p.y * 1e9)}];
      }
    }
    // A closed ring: every end point is shared by exactly two segments.
    for (const auto& [point, count] : ends) EXPECT_EQ(count, 2);
  }
}

TEST(Contours, SaddleCellsFollowTheMeanOfTheCorners) {
  // Corners counter-clockwise from the lower left: 1, -1, 1, -1 over the unit square; mean 0.
  Grid_Map saddle;
  saddle.nx = saddle.ny = 2;
  saddle.z = {1, -1, -1, 1};  // z(0,0)=1, z(1,0)=-1, z(0,1)=-1, z(1,1)=1
  auto near_corner = [](const Contour_Segment& s, double cx, double cy) {
    return std::abs(s.a.x - cx) + std::abs(s.a.y - cy) < 1 && std::abs(s.b.x - cx) + std::abs(s.b.y - cy) < 1 &&
           (s.a.x == cx || s.a.y == cy) && (s.b.x == cx || s.b.y == cy);
  };
  // Above the mean: the low corners are joined, the lines cut off the high corners (0,0) and (1,1).
  std::vector<Contour_Segment> s = contour_segments(saddle, {0.5});
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(near_corner(s[0], 0, 0) || near_corner(s[1], 0, 0));
  EXPECT_TRUE(near_corner(s[0], 1, 1) || near_corner(s[1], 1, 1));
  // At or below the mean: the high corners are joined, the lines cut off (1,0) and (0,1).
  for (double level : {-0.5, 0.0}) {
    s = contour_segments(saddle, {level});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(near_corner(s[0], 1, 0) || near_corner(s[1], 1, 0)) << level;
    EXPECT_TRUE(near_corner(s[0], 0, 1) || near_corner(s[1], 0, 1)) << level;
  }
  // The filled band above 0.5 is two separate corner squares of 1/16 each (the centre, at the
  // mean, is low); above -0.5 it is the whole square less two such corners.
  const std::vector<Band_Polygon> high = filled_bands(saddle, {0.5});
  EXPECT_NEAR(band_areas(high).at(0), 0.125, 1e-12);
  for (const Band_Polygon& b : high)
    for (const Point& p : b.points) EXPECT_TRUE((p.x <= 0.25 && p.y <= 0.25) || (p.x >= 0.75 && p.y >= 0.75));
  EXPECT_NEAR(band_areas(filled_bands(saddle, {-0.5})).at(0), 0.875, 1e-12);
}

TEST(Contours, FilledBandsCoverEachIntervalOfThePlane) {
  const Grid_Map plane = grid_of(5, 3, 0, 4, 0, 2, [](double x, double) { return x; });
  const auto a = band_areas(filled_bands(plane, {1, 2.5}));
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NEAR(a.at(0), 1.5 * 2, 1e-12);  // 1 <= x < 2.5
  EXPECT_NEAR(a.at(1), 1.5 * 2, 1e-12);  // x >= 2.5; x < 1 unfilled
}

TEST(Surfaces, ProjectionFollowsTheViewAndPaintsFarFacetsFirst) {
  const Grid_Map ramp = grid_of(3, 3, 0, 1, 0, 1, [](double x, double) { return x; });
  // From above: the grid as it is, x across, y up the page.
  std::vector<Surface_Facet> top = project_surface(ramp, 0, 1, Surface_View{0, 90});
  ASSERT_EQ(top.size(), 4u);
  for (const Surface_Facet& f : top) {
    EXPECT_NEAR(f.corners[0].x, f.i / 2.0 - 0.5, 1e-12);
    EXPECT_NEAR(f.corners[0].y, f.j / 2.0 - 0.5, 1e-12);
  }
  // Higher facets are nearer the eye above, so they are painted last.
  EXPECT_EQ(top.back().i, 1);
  // Edge-on from the front: the page's up is the height; the far row is painted first.
  std::vector<Surface_Facet> side = project_surface(ramp, 0, 1, Surface_View{0, 0});
  EXPECT_EQ(side.front().j, 1);
  EXPECT_EQ(side.back().j, 0);
  for (const Surface_Facet& f : side) EXPECT_NEAR(f.corners[1].y, (f.i + 1) / 2.0 - 0.5, 1e-12);
  // Turned by 90 degrees, x runs away from the eye: y runs right to left.
  const Point p = project_unit_point(0, 0.5, 0, Surface_View{90, 0});
  EXPECT_NEAR(p.x, -0.5, 1e-12);
  for (std::size_t k = 1; k < side.size(); ++k) EXPECT_GE(side[k - 1].depth, side[k].depth);
}

TEST(Maps, PrimitivesLieInTheBoxWithTheLevelStyles) {
  Map_Plot m;
  m.grid = grid_of(5, 3, 0, 4, 0, 2, [](double x, double) { return x; });
  m.box = {100, 10, 200, 30};
  m.levels = {{1.5, rgb(255, 0, 0), Line_Dashed, 2}};
  std::vector<Primitive> lines = map_primitives(m);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0].points[0].x, 137.5);
  EXPECT_EQ(lines[0].colour, rgb(255, 0, 0));
  EXPECT_EQ(lines[0].line_style, Line_Dashed);
  EXPECT_DOUBLE_EQ(lines[0].line_width, 2);

  m.kind = Map_Kind::Surface;
  m.levels.clear();
  const std::vector<Primitive> mesh = map_primitives(m);
  ASSERT_EQ(mesh.size(), 2u * 8);  // a filled facet and its outline per cell
  for (const Primitive& p : mesh)
    for (const Point& pt : p.points) {
      EXPECT_GE(pt.x, 100 - 1e-9);
      EXPECT_LE(pt.x, 200 + 1e-9);
      EXPECT_GE(pt.y, 10 - 1e-9);
      EXPECT_LE(pt.y, 30 + 1e-9);
    }
  m.filled = false;
  EXPECT_EQ(map_primitives(m).size(), 8u);
  EXPECT_EQ(blend_colour(rgb(0, 0, 0), rgb(200, 100, 50), 0.5), rgb(100, 50, 25));
  EXPECT_EQ(even_levels(0, 10, 4), (std::vector<double>{2, 4, 6, 8}));
}

TEST(Maps, KitCallsDrawIntoTheCurrentWindowWithTheSetStyles) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("maps", 400, 300);
  pull_kit::IGrUnits(0, 0, 1200, 800);
  const std::vector<double> z = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};  // 4 x 3, z = i
  pull_kit::IPgNewPlot(8, 2, 4, 3);
  pull_kit::IPgStyle(1, 3, 0, 0, rgb(0, 200, 0), 0);  // dashes
  pull_kit::IPgArea(0, 0, 3, 2);
  pull_kit::IPgContourPlot(z, 4, 3, {1.5, 0.5});
  const Window& w = Windows.at(0);
  ASSERT_EQ(w.drawing.primitives.size(), 4u);
  // Levels drawn in ascending order: 0.5 (set 1, green, dashed) first.
  EXPECT_EQ(w.drawing.primitives[0].colour, rgb(0, 200, 0));
  EXPECT_EQ(w.drawing.primitives[0].line_style, Line_Dashed);
  EXPECT_DOUBLE_EQ(w.drawing.primitives[0].points[0].x, 200);
  EXPECT_NE(w.drawing.primitives[3].colour, rgb(0, 200, 0));  // set 2 unstyled: a default colour
  EXPECT_EQ(w.drawing.primitives[3].line_style, Line_Solid);
  ASSERT_EQ(Scripted.of("map").size(), 1u);
  EXPECT_EQ(Scripted.of("map")[0].detail, "0 lines 4x3 levels=2 primitives=4");

  // Filled: two styled sets and four levels give colours running from the first to the second.
  pull_kit::IGrClear();
  pull_kit::IPgNewPlot(8, 2, 4, 3);
  pull_kit::IPgStyle(1, 4, 3, 3, rgb(0, 0, 0), 0);
  pull_kit::IPgStyle(2, 4, 3, 3, rgb(0, 0, 240), 0);
  pull_kit::IPgContourPlotF(z, 4, 3, {0.5, 1, 1.5, 2.5});
  std::vector<int> colours;
  for (const Primitive& p : Windows.at(0).drawing.primitives)
    if (p.kind == Primitive_Kind::Polygon) colours.push_back(p.colour);
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(*std::min_element(colours.begin(), colours.end()), rgb(0, 0, 0));
  EXPECT_EQ(*std::max_element(colours.begin(), colours.end()), rgb(0, 0, 240));

  // Surface: one filled facet and one outline per cell, the mesh in the current colour.
  pull_kit::IGrClear();
  pull_kit::IGrColour(rgb(0, 128, 0));
  pull_kit::IPgElevation(30);
  pull_kit::IPgAzimuth(-45);
  pull_kit::IPgUnitsZ(0, 3);
  pull_kit::IPgSurfacePlot(z, 4, 3);
  const auto& prims = Windows.at(0).drawing.primitives;
  ASSERT_EQ(prims.size(), 1u + 2 * 6);  // the clear, then the facets
  EXPECT_EQ(prims[2].colour, rgb(0, 128, 0));
  EXPECT_FALSE(prims[2].filled);
  // A grid that does not hold nx x ny values draws nothing.
  pull_kit::IPgContourPlot({1, 2, 3}, 2, 2, {1.5});
  EXPECT_EQ(Scripted.of("map").size(), 3u);
}

TEST(Maps, AutomaticLevelsAndTheKeyOfTheLastMap) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("maps", 400, 300);
  pull_kit::IGrUnits(0, 0, 1200, 800);
  const std::vector<double> z = {0, 1, 2, 3, 0, 1, 2, 3};  // 4 x 2, z = i
  pull_kit::IPgNewPlot(8, 2, 4, 2);
  pull_kit::IPgStyle(1, 4, 3, 3, rgb(50, 50, 235), 0);
  pull_kit::IPgStyle(2, 4, 3, 3, rgb(235, 50, 50), 0);
  pull_kit::IPgArea(0, 0, 3, 1);
  pull_kit::IPgContourPlotF(z, 4, 2, {});
  // Sixteen bands from the lowest value: the whole grid is filled, blue at the left, red at the right.
  EXPECT_NE(Scripted.of("map")[0].detail.find(" levels=16 "), std::string::npos);
  double area = 0;
  for (const Primitive& p : Windows.at(0).drawing.primitives) {
    ASSERT_EQ(p.kind, Primitive_Kind::Polygon);
    for (std::size_t k = 0; k < p.points.size(); ++k) {
      const Point& a = p.points[k];
      const Point& b = p.points[(k + 1) % p.points.size()];
      area += 0.5 * (a.x * b.y - b.x * a.y);
    }
    if (p.points[0].x < 10) {
      EXPECT_EQ(p.colour, rgb(50, 50, 235));
    }
    if (p.points[0].x > 1190) {
      EXPECT_EQ(p.colour, rgb(235, 50, 50));
    }
  }
  EXPECT_NEAR(std::abs(area), 1200.0 * 800, 1e-6);

  const std::size_t before = Windows.at(0).drawing.primitives.size();
  pull_kit::IGrColour(rgb(0, 0, 0));
  std::vector<std::string> labels;
  for (int k = 0; k < 16; ++k) labels.push_back("level " + std::to_string(k + 1));
  pull_kit::IPgKeyAll(labels, 1020, 80, 1176, 720);
  const auto& prims = Windows.at(0).drawing.primitives;
  ASSERT_EQ(prims.size(), before + 1 + 16 * 2);
  EXPECT_EQ(prims[before].kind, Primitive_Kind::Rectangle);  // the frame
  EXPECT_FALSE(prims[before].filled);
  // The lowest level at the bottom, the highest at the top.
  EXPECT_EQ(prims[before + 1].colour, rgb(50, 50, 235));
  EXPECT_NEAR(prims[before + 1].points[0].y, 80 + 0.15 * 40, 1e-9);
  EXPECT_EQ(prims.back().text, "level 16");
  EXPECT_GT(prims.back().points[0].y, 680);

  // The legend call's box is a fraction of the drawable whatever the units; the key call cuts
  // the labels to their length.
  const std::vector<Primitive> first(prims.begin() + static_cast<std::ptrdiff_t>(before), prims.end());
  pull_kit::IGrUnits(0, 0, 10, 10);
  pull_kit::IPgLegendBox(0.85, 0.1, 0.98, 0.9);
  std::vector<std::string> long_labels;
  for (const std::string& l : labels) long_labels.push_back(l + "      ");
  pull_kit::IPgKeyAll(long_labels, "R", 0, 8, 1, 0);
  ASSERT_EQ(prims.size(), before + 2 * first.size());
  for (std::size_t k = 0; k < first.size(); ++k) {
    const Primitive& again = prims[before + first.size() + k];
    ASSERT_EQ(again.points.size(), first[k].points.size());
    for (std::size_t q = 0; q < again.points.size(); ++q) {
      EXPECT_NEAR(again.points[q].x, first[k].points[q].x, 1e-9);
      EXPECT_NEAR(again.points[q].y, first[k].points[q].y, 1e-9);
    }
    if (again.kind == Primitive_Kind::Text) {
      EXPECT_EQ(again.text, first[k].text.substr(0, 8) + std::string(first[k].text.size() < 8 ? 8 - first[k].text.size() : 0, ' '));
    }
  }
}

TEST(Maps, SurfaceFillWithoutArgumentsIsTheKitsDefault) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("maps", 400, 300);
  const std::vector<double> z = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5};  // 4 x 3
  const auto surface = [&z] {
    pull_kit::IGrAreaClear();
    pull_kit::IPgArea(0, 0, 3, 2);
    pull_kit::IPgUnitsZ(0, 5);
    pull_kit::IPgElevation(30);
    pull_kit::IPgAzimuth(-60);
    pull_kit::IPgSurfacePlot(z, 4, 3);
    std::vector<std::pair<bool, int>> facets;
    for (const Primitive& p : Windows.at(0).drawing.primitives)
      if (p.kind == Primitive_Kind::Polygon) facets.emplace_back(p.filled, p.colour);
    return facets;
  };
  pull_kit::IPgNewPlot(8, 2, 4, 3);
  const auto plain = surface();
  ASSERT_FALSE(plain.empty());
  pull_kit::IPgSurfaceFill(pull_kit::Surface_Fill_Mesh, true);
  EXPECT_NE(surface(), plain);
  pull_kit::IPgSurfaceFill();  // both left out: graduated and unlit, as after a new plot
  EXPECT_EQ(surface(), plain);
  pull_kit::IPgSurfaceFill(pull_kit::Surface_Fill_Uniform);  // unlit: the default of the other
  const auto uniform = surface();
  pull_kit::IPgSurfaceFill(pull_kit::Surface_Fill_Uniform, false);
  EXPECT_EQ(surface(), uniform);
}

TEST(Maps, ContourLabelsSitOnTheirOwnLinesApartAndInsideTheBox) {
  // Rings of radius 1 and 1.5 about the centre of a 4 x 4 grid drawn into a 400 x 400 box:
  // radius r lies 100 r units from the box's centre (300, 300).
  Map_Plot m;
  m.grid = grid_of(41, 41, -2, 2, -2, 2, [](double x, double y) { return std::hypot(x, y); });
  m.box = {100, 100, 500, 500};
  m.levels = {{1.0, rgb(200, 0, 0), Line_Solid, 1}, {1.25, rgb(0, 200, 0), Line_Solid, 1}, {1.5, rgb(0, 0, 200), Line_Solid, 1}};
  m.labels = {" 1.000 ", ""};  // the middle level blank, the last past the list
  std::vector<Point> places;
  for (const Primitive& p : map_primitives(m)) {
    if (p.kind != Primitive_Kind::Text) continue;
    EXPECT_EQ(p.text, "1.000");
    EXPECT_EQ(p.colour, rgb(200, 0, 0));
    EXPECT_NEAR(std::hypot(p.points[0].x - 300, p.points[0].y - 300), 100, 1.0);
    places.push_back(p.points[0]);
  }
  ASSERT_EQ(places.size(), 2u);
  EXPECT_GE(std::hypot(places[0].x - places[1].x, places[0].y - places[1].y), 400.0 / 12);

  // A ring that lies mostly outside the box less its margin gets labels only inside it.
  m.labels = {"", "", "1.5"};
  m.grid = grid_of(41, 41, -1.6, 1.6, -1.6, 1.6, [](double x, double y) { return std::hypot(x, y); });
  int inside = 0;
  for (const Primitive& p : map_primitives(m))
    if (p.kind == Primitive_Kind::Text) {
      ++inside;
      EXPECT_GE(p.points[0].x, 120);
      EXPECT_LE(p.points[0].x, 480);
      EXPECT_GE(p.points[0].y, 120);
      EXPECT_LE(p.points[0].y, 480);
    }
  EXPECT_GE(inside, 1);

  // Through the kit: the labels follow their levels into ascending order, and a new plot
  // clears them.
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("maps", 400, 300);
  pull_kit::IGrUnits(0, 0, 400, 400);
  const Grid_Map cone = grid_of(41, 41, -2, 2, -2, 2, [](double x, double y) { return std::hypot(x, y); });
  pull_kit::IPgNewPlot(8, 2, 41, 41);
  pull_kit::IPgArea(-2, -2, 2, 2);
  pull_kit::IPgContourLabels({"outer", "inner"});
  pull_kit::IPgContourPlot(cone.z, 41, 41, {1.5, 0.75});
  std::map<std::string, int> seen;
  for (const Primitive& p : Windows.at(0).drawing.primitives)
    if (p.kind == Primitive_Kind::Text) {
      ++seen[p.text];
      EXPECT_NEAR(std::hypot(p.points[0].x - 200, p.points[0].y - 200), p.text == "inner" ? 75 : 150, 1.0) << p.text;
    }
  EXPECT_EQ(seen.size(), 2u);
  pull_kit::IGrClear();
  pull_kit::IPgNewPlot(8, 2, 41, 41);
  pull_kit::IPgContourPlot(cone.z, 41, 41, {1.5, 0.75});
  for (const Primitive& p : Windows.at(0).drawing.primitives) EXPECT_NE(p.kind, Primitive_Kind::Text);
}

// With boxes, one place per level and a patch: each label sits on a filled patch of its box,
// in the one colour given, lowered to the box's middle; no two boxes overlap, none leaves the
// box of the map, also where ten lines crowd into one column of cells.
TEST(Maps, BoxedContourLabelsOnPatchesNeverCoverEachOther) {
  Contour_Label_Style style;
  style.places_per_level = 1;
  style.boxes = true;
  style.char_width = 10, style.char_height = 16;
  style.text_colour = rgb(0, 0, 0);
  style.patch_colour = rgb(250, 250, 200);
  struct Case {
    const char* name;
    Grid_Map grid;
    std::size_t at_least;  // labels placed
  } cases[] = {
      // Lines x = v / 10 across the map: every level has room.
      {"spread", grid_of(10, 4, 11, 20, 0, 3, [](double x, double) { return 10 * x; }), 10},
      // A step between x = 14 and 15: all ten lines in one column of cells.
      {"crowded", grid_of(10, 4, 11, 20, 0, 3, [](double x, double) { return x + (x >= 15 ? 1000.0 : 0.0); }), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map_Plot m;
    m.grid = c.grid;
    m.box = {180, 120, 1020, 680};
    m.label_style = style;
    const auto [lo, hi] = std::minmax_element(m.grid.z.begin(), m.grid.z.end());
    for (int k = 1; k <= 10; ++k) {
      const double v = *lo + (*hi - *lo) * k / 11;
      m.levels.push_back({v, rgb(0, 0, 255), Line_Solid, 1});
      m.labels.push_back(std::to_string(static_cast<int>(v)));
    }
    const std::vector<Primitive> prims = map_primitives(m);
    std::vector<Map_Box> boxes;
    std::map<std::string, int> per_label;
    for (std::size_t i = 0; i < prims.size(); ++i) {
      if (prims[i].kind != Primitive_Kind::Text) continue;
      ++per_label[prims[i].text];
      EXPECT_EQ(prims[i].colour, rgb(0, 0, 0));
      ASSERT_GE(i, 1u);
      const Primitive& patch = prims[i - 1];  // drawn just before its text
      ASSERT_EQ(patch.kind, Primitive_Kind::Rectangle);
      EXPECT_TRUE(patch.filled);
      EXPECT_EQ(patch.colour, rgb(250, 250, 200));
      const Map_Box b{patch.points[0].x, patch.points[0].y, patch.points[1].x, patch.points[1].y};
      EXPECT_NEAR(b.x1 - b.x0, 10.0 * prims[i].text.size() + 4, 1e-9);
      EXPECT_NEAR(b.y1 - b.y0, 16, 1e-9);
      EXPECT_NEAR(prims[i].points[0].x, (b.x0 + b.x1) / 2, 1e-9);
      EXPECT_NEAR(prims[i].points[0].y, (b.y0 + b.y1) / 2 - 0.3 * 16, 1e-9);
      EXPECT_TRUE(b.x0 >= 180 && b.x1 <= 1020 && b.y0 >= 120 && b.y1 <= 680);
      for (const Map_Box& o : boxes)
        EXPECT_FALSE(b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) << prims[i].text;
      boxes.push_back(b);
    }
    EXPECT_GE(boxes.size(), c.at_least);
    for (const auto& [text, n] : per_label) EXPECT_EQ(n, 1) << text;
  }

  // Through the kit: the boxes take the current text font's size, the texts its font; a new
  // plot goes back to the plain labels.
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("maps", 400, 300);
  pull_kit::IGrUnits(0, 0, 1000, 500);
  const Grid_Map cone = grid_of(41, 41, -2, 2, -2, 2, [](double x, double y) { return std::hypot(x, y); });
  pull_kit::IPgNewPlot(8, 2, 41, 41);
  pull_kit::IPgArea(-2, -2, 2, 2);
  Contour_Label_Style kit_style;
  kit_style.boxes = true;
  kit_style.patch_colour = rgb(1, 2, 3);
  pull_kit::IPgContourLabels({"outer", "inner"}, kit_style);
  pull_kit::WGrTextFont(101, 0, 0.01, 0.04);
  pull_kit::IPgContourPlot(cone.z, 41, 41, {1.5, 0.75});
  int texts = 0;
  const std::vector<Primitive>& drawn = Windows.at(0).drawing.primitives;
  for (std::size_t i = 1; i < drawn.size(); ++i)
    if (drawn[i].kind == Primitive_Kind::Text) {
      ++texts;
      EXPECT_EQ(drawn[i].font_family, 101);
      EXPECT_NEAR(drawn[i].char_height, 0.04, 1e-12);
      ASSERT_EQ(drawn[i - 1].kind, Primitive_Kind::Rectangle);
      EXPECT_NEAR(drawn[i - 1].points[1].x - drawn[i - 1].points[0].x, 10.0 * 5 + 20.0 / 8 * 2, 1e-9);
      EXPECT_NEAR(drawn[i - 1].points[1].y - drawn[i - 1].points[0].y, 20, 1e-9);
    }
  EXPECT_EQ(texts, 4);  // two places for each level
  pull_kit::IGrClear();
  pull_kit::IPgNewPlot(8, 2, 41, 41);
  pull_kit::IPgContourLabels({"outer", "inner"});
  pull_kit::IPgContourPlot(cone.z, 41, 41, {1.5, 0.75});
  for (const Primitive& p : Windows.at(0).drawing.primitives) EXPECT_NE(p.kind, Primitive_Kind::Rectangle);
}

TEST(Maps, GraduationsAndScalesOfThePlotArea) {
  EXPECT_EQ(round_graduations(0, 10), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  const std::vector<double> g = round_graduations(0.13, 0.87);
  ASSERT_EQ(g.size(), 4u);
  EXPECT_NEAR(g[0], 0.2, 1e-12);
  EXPECT_NEAR(g[3], 0.8, 1e-12);
  EXPECT_EQ(round_graduations(-3, 3).size(), 7u);
  EXPECT_EQ(round_graduations(10, 0).front(), 0);
  EXPECT_TRUE(round_graduations(5, 5).empty());

  // The plot area of a page of 1200 x 800 units from 0.15 to 0.85: the rectangle (180, 120) to (1020, 680).
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("maps", 400, 300);
  pull_kit::IGrUnits(0, 0, 1200, 800);
  pull_kit::IGrColour(rgb(0, 0, 128));
  pull_kit::IPgPlotArea(0.15, 0.15, 0.85, 0.85);
  pull_kit::IPgArea(0, -1, 4, 1);
  pull_kit::IPgBorder();
  pull_kit::IPgXScale("TN");
  pull_kit::IPgYScale("T");
  pull_kit::IPgTitle("Plot 2D contour multi file", "L");
  const auto& prims = Windows.at(0).drawing.primitives;
  ASSERT_EQ(prims[0].kind, Primitive_Kind::Rectangle);
  EXPECT_DOUBLE_EQ(prims[0].points[0].x, 180);
  EXPECT_DOUBLE_EQ(prims[0].points[0].y, 120);
  EXPECT_DOUBLE_EQ(prims[0].points[1].x, 1020);
  EXPECT_DOUBLE_EQ(prims[0].points[1].y, 680);
  // x: ticks and numbers at 0, 1, ..., 4; y: ticks alone at -1, -0.5, ..., 1.
  std::vector<std::string> numbers;
  int ticks = 0;
  for (const Primitive& p : prims) {
    EXPECT_EQ(p.colour, rgb(0, 0, 128));
    if (p.kind == Primitive_Kind::Line) ++ticks;
    if (p.kind == Primitive_Kind::Text) numbers.push_back(p.text);
  }
  EXPECT_EQ(ticks, 5 + 5);
  EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "2", "3", "4", "Plot 2D contour multi file"}));
  EXPECT_DOUBLE_EQ(prims[1].points[0].x, 180);
  EXPECT_DOUBLE_EQ(prims[3].points[0].x, 390);
  EXPECT_DOUBLE_EQ(prims.back().points[0].x, 180);  // left-justified title
  EXPECT_GT(prims.back().points[0].y, 680);
  // A map lies in the plot area.
  pull_kit::IPgContourPlot({0, 1, 2, 3, 0, 1, 2, 3}, 4, 2, {1.5});
  EXPECT_DOUBLE_EQ(prims.back().points[0].x, 180 + 2 * 210);  // i = 1.5 of 0..3 is x = 2 of 0..4
}

TEST(Maps, ThePlotTitleTakesTheCurrentTextFont) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("maps", 400, 300);
  pull_kit::IGrUnits(0, 0, 1200, 800);
  pull_kit::IPgPlotArea(0.15, 0.15, 0.85, 0.85);
  const auto& prims = Windows.at(0).drawing.primitives;
  pull_kit::IPgTitle("plain");
  EXPECT_DOUBLE_EQ(prims.back().char_height, 0);  // no font given: the backend's default size
  // Family, style and size of the font set before, placed by the position on the plot area.
  pull_kit::WGrTextFont(101, 1, 0.02, 0.04);
  const struct {
    const char* position;
    double x;
    int justify;
  } cases[] = {{"L", 180, 0}, {"C", 600, 1}, {"R", 1020, 2}};
  for (const auto& c : cases) {
    pull_kit::IPgTitle("Contour title", c.position);
    const Primitive& t = prims.back();
    EXPECT_EQ(t.text, "Contour title");
    EXPECT_EQ(t.font_family, 101) << c.position;
    EXPECT_TRUE(t.bold) << c.position;
    EXPECT_FALSE(t.italic) << c.position;
    EXPECT_DOUBLE_EQ(t.char_height, 0.04) << c.position;
    EXPECT_DOUBLE_EQ(t.points[0].x, c.x) << c.position;
    EXPECT_EQ(t.justify, c.justify) << c.position;
    EXPECT_GT(t.points[0].y, 680) << c.position;
  }
  // The size follows the font: a smaller font, a smaller title.
  pull_kit::WGrTextFont(103, 2, 0.01, 0.02);
  pull_kit::IPgTitle("small");
  EXPECT_DOUBLE_EQ(prims.back().char_height, 0.02);
  EXPECT_TRUE(prims.back().italic);
  EXPECT_FALSE(prims.back().bold);
  EXPECT_EQ(prims.back().font_family, 103);
}

TEST(Maps, AxisTextSizesHoldUntilANewPlotAndReachThePostScriptPage) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("maps", 400, 300);
  pull_kit::IGrArea(0.25, 0.25, 0.75, 0.75);  // half the window high
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IPgArea(0, 0, 4, 1);
  pull_kit::IPgAxisTextSize(0.5, 0.25);
  pull_kit::IPgXScale("TN");
  pull_kit::IPgXLabel("across");
  pull_kit::IPgYScale("TN");
  pull_kit::IPgYLabel("up");
  const Drawing& d = Windows.at(0).drawing;
  double bx0, by0, bx1, by1;
  d.area_in_pane(bx0, by0, bx1, by1);
  const double pane = std::abs(d.y1 - d.y0), x_height = 0.5 * 0.08 * 0.5, y_height = 0.25 * 0.08 * 0.5;
  std::vector<std::string> x_texts, y_texts;
  for (const Primitive& p : d.primitives) {
    if (p.kind != Primitive_Kind::Text) continue;
    const Point a = p.points[0];
    if (std::abs(p.char_height - x_height) < 1e-12) {
      x_texts.push_back(p.text);
      // Centred under the frame, the title under the numbers, both clear of the frame.
      EXPECT_EQ(p.justify, 1) << p.text;
      EXPECT_LT(a.y + x_height * pane, by0) << p.text;
    } else if (std::abs(p.char_height - y_height) < 1e-12) {
      y_texts.push_back(p.text);
      if (p.text != "up") {
        EXPECT_EQ(p.justify, 2) << p.text;
        EXPECT_LT(a.x, bx0) << p.text;
      } else {
        EXPECT_GT(a.y, by1);
      }
    } else {
      ADD_FAILURE() << p.text << " at " << p.char_height;
    }
  }
  EXPECT_EQ(x_texts, (std::vector<std::string>{"0", "1", "2", "3", "4", "across"}));
  EXPECT_EQ(y_texts.size(), 7u);
  // The PostScript page writes each text at its height of the page (540 points high).
  const std::string ps = postscript_text(d);
  EXPECT_NE(ps.find("/Helvetica findfont 10.800 scalefont setfont"), std::string::npos);
  EXPECT_NE(ps.find("/Helvetica findfont 5.400 scalefont setfont"), std::string::npos);
  // A new plot takes the default size again.
  pull_kit::IPgNewPlot(1, 1, 4);
  pull_kit::IPgXScale("N");
  EXPECT_EQ(d.primitives.back().kind, Primitive_Kind::Text);
  EXPECT_EQ(d.primitives.back().char_height, 0);
}

TEST(Maps, SurfaceScalesRunAlongTheFrontEdgesOfItsCube) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("surface", 400, 300);
  pull_kit::IGrUnits(0, 0, 1200, 800);
  const std::vector<double> z = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};  // 4 x 3
  pull_kit::IPgNewPlot(8, 2, 4, 3);
  pull_kit::IPgArea(0, 0, 3, 2);
  pull_kit::IPgZScale("TN");  // no surface yet: nothing
  pull_kit::IPgZLabel("Density");
  EXPECT_TRUE(Windows.at(0).drawing.primitives.empty());
  pull_kit::IPgUnitsZ(0, 3);
  pull_kit::IPgElevation(30);
  pull_kit::IPgAzimuth(0);
  pull_kit::IPgSurfacePlot(z, 4, 3);
  // Seen from azimuth 0 and elevation 30, the cube point (u, v, w) lies at (u, w cos 30 + v sin 30)
  // before the fit; the cube's picture (1 wide, 2 (cos 30 + sin 30) / 2 high) is fitted into
  // the 1200 x 800 units and centred.
  const double e = 30 * std::acos(-1.0) / 180, s = std::min(1200.0, 800 / (std::cos(e) + std::sin(e)));
  auto at = [&](double u, double v, double w) { return Point{600 + s * u, 400 + s * (w * std::cos(e) + v * std::sin(e))}; };
  auto texts = [&](std::size_t from) {
    std::vector<const Primitive*> out;
    const auto& prims = Windows.at(0).drawing.primitives;
    for (std::size_t k = from; k < prims.size(); ++k)
      if (prims[k].kind == Primitive_Kind::Text) out.push_back(&prims[k]);
    return out;
  };
  // x along the nearer floor edge (v = -0.5), drawn with the scale, each number centred just
  // below the point of its value; a graduation outside the range is left out.
  std::size_t from = Windows.at(0).drawing.primitives.size();
  pull_kit::IPgXUserScale({0, 1.5, 3, 4});
  pull_kit::IPgXScale("TN");
  const Primitive& edge = Windows.at(0).drawing.primitives.at(from);
  ASSERT_EQ(edge.kind, Primitive_Kind::Line);
  EXPECT_NEAR(edge.points[0].x, at(-0.5, -0.5, -0.5).x, 1e-9);
  EXPECT_NEAR(edge.points[0].y, at(-0.5, -0.5, -0.5).y, 1e-9);
  EXPECT_NEAR(edge.points[1].x, at(0.5, -0.5, -0.5).x, 1e-9);
  auto t = texts(from);
  ASSERT_EQ(t.size(), 3u);
  const char* labels[] = {"0", "1.5", "3"};
  for (int k = 0; k < 3; ++k) {
    const Point p = at(k * 0.5 - 0.5, -0.5, -0.5);
    EXPECT_EQ(t[k]->text, labels[k]);
    EXPECT_NEAR(t[k]->points[0].x, p.x, 1e-9);
    EXPECT_LT(t[k]->points[0].y, p.y);
    EXPECT_GT(t[k]->points[0].y, p.y - 0.1 * s);
    EXPECT_EQ(t[k]->justify, 1);
  }
  // The vertical axis at the leftmost floor corner, from 0 to 3 (the IPgUnitsZ range), its
  // numbers right-aligned left of it; its title above the top.
  from = Windows.at(0).drawing.primitives.size();
  pull_kit::IPgZScale("TN");
  pull_kit::IPgZLabel("Density");
  t = texts(from);
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t.front()->text, "0");
  EXPECT_EQ(t[t.size() - 2]->text, "3");
  const Point top = at(-0.5, -0.5, 0.5);
  EXPECT_NEAR(t[t.size() - 2]->points[0].y, top.y, 1e-9);
  EXPECT_LT(t[t.size() - 2]->points[0].x, top.x);
  EXPECT_EQ(t[t.size() - 2]->justify, 2);
  EXPECT_EQ(t.back()->text, "Density");
  EXPECT_NEAR(t.back()->points[0].x, top.x, 1e-9);
  EXPECT_GT(t.back()->points[0].y, top.y);
  // Turned half round, the other floor edge is the nearer one.
  pull_kit::IPgAzimuth(180);
  pull_kit::IPgSurfacePlot(z, 4, 3);
  from = Windows.at(0).drawing.primitives.size();
  pull_kit::IPgXScale("N");
  t = texts(from);
  ASSERT_EQ(t.size(), 3u);
  // At azimuth 180 the point (u, v, w) lies at (-u, w cos 30 - v sin 30): the edge v = +0.5.
  const double near_y = 400 + s * (-0.5 * std::cos(e) - 0.5 * std::sin(e));
  EXPECT_NEAR(t[0]->points[0].x, 600 + s * 0.5, 1e-9);
  EXPECT_LT(t[0]->points[0].y, near_y);
  EXPECT_GT(t[0]->points[0].y, near_y - 0.1 * s);
  // A plot area or data range set after the surface is a new picture: flat scales again.
  pull_kit::IPgArea(0, 0, 3, 2);
  from = Windows.at(0).drawing.primitives.size();
  pull_kit::IPgXScale("N");
  t = texts(from);
  ASSERT_FALSE(t.empty());
  for (const Primitive* p : t) EXPECT_LT(p->points[0].y, 0.0);
  pull_kit::IPgSurfacePlot(z, 4, 3);
  // A new plot clears the graduations and a contour map brings the flat scales back.
  pull_kit::IPgNewPlot(8, 2, 4, 3);
  pull_kit::IPgContourPlot(z, 4, 3, {1.5});
  from = Windows.at(0).drawing.primitives.size();
  pull_kit::IPgXScale("N");
  t = texts(from);
  ASSERT_FALSE(t.empty());
  for (const Primitive* p : t) EXPECT_LT(p->points[0].y, 0.0);  // below the lower edge of the box
}
