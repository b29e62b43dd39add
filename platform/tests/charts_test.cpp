#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "platform/core/charts.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"

using namespace platform;

namespace {

double area(const std::vector<Point>& p) {
  double s = 0;
  for (std::size_t k = 0; k < p.size(); ++k) s += p[k].x * p[(k + 1) % p.size()].y - p[(k + 1) % p.size()].x * p[k].y;
  return 0.5 * s;  // positive counter-clockwise
}

const Map_Box Box{0, 0, 100, 100};

TEST(Charts, HistogramBarsStandInTheirSlotsFromTheBase) {
  // Two sets of three slots; set 2 (index 1) sits right of set 1 in each slot.
  const auto bars = histogram_primitives(Box, {10, -5, 50, 99}, 1, 2, 3, -10, 40, rgb(0, 0, 255));
  ASSERT_EQ(bars.size(), 3u);  // the fourth value has no slot
  const double base = 100.0 * 10 / 50;
  for (const Primitive& b : bars) {
    EXPECT_EQ(b.kind, Primitive_Kind::Rectangle);
    EXPECT_TRUE(b.filled);
    EXPECT_EQ(b.colour, rgb(0, 0, 255));
    EXPECT_DOUBLE_EQ(b.points[0].y, base);
  }
  const double slot = 100.0 / 3;
  EXPECT_NEAR(bars[0].points[0].x, 0.1 * slot + 0.4 * slot, 1e-9);
  EXPECT_NEAR(bars[0].points[1].x, 0.9 * slot, 1e-9);
  EXPECT_DOUBLE_EQ(bars[0].points[1].y, 40);   // 10 over -10..40
  EXPECT_DOUBLE_EQ(bars[1].points[1].y, 10);   // -5: a bar down from the base
  EXPECT_DOUBLE_EQ(bars[2].points[1].y, 100);  // clipped to the range
  // A range above 0: bars stand on its lower end; an empty range draws nothing.
  EXPECT_DOUBLE_EQ(histogram_primitives(Box, {15}, 0, 1, 1, 10, 20, 0)[0].points[0].y, 0);
  EXPECT_TRUE(histogram_primitives(Box, {1}, 0, 1, 1, 5, 5, 0).empty());
}

TEST(Charts, PolarPointsFrameAndMarkers) {
  const Map_Box wide{0, 0, 200, 100};  // the circle: centre (100, 50), radius 50
  const Point east = polar_point(wide, 4, 4, 0), north = polar_point(wide, 4, 2, 90);
  EXPECT_NEAR(east.x, 150, 1e-9);
  EXPECT_NEAR(east.y, 50, 1e-9);
  EXPECT_NEAR(north.x, 100, 1e-9);
  EXPECT_NEAR(north.y, 75, 1e-9);
  const auto frame = polar_frame_primitives(wide, 4, true);
  int spokes = 0, texts = 0;
  for (const Primitive& p : frame) {
    if (p.kind == Primitive_Kind::Text) ++texts;
    if (p.kind == Primitive_Kind::Line && p.points[0].x == 100 && p.points[0].y == 50) ++spokes;
    if (p.kind == Primitive_Kind::Line) {
      for (const Point& q : p.points) EXPECT_LE(std::hypot(q.x - 100, q.y - 50), 50 + 1e-9);
    }
  }
  EXPECT_EQ(spokes, 12);
  EXPECT_GE(texts, 12 + 2);  // angles and at least two radii
  const auto marks = polar_marker_primitives(wide, 4, {4, 1}, {180, 0}, rgb(255, 0, 0), 0.01);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(marks[0].points[0].x, 50, 1e-9);
  EXPECT_DOUBLE_EQ(marks[0].radius, 2);
  EXPECT_TRUE(polar_frame_primitives(wide, 0, true).empty());
}

TEST(Charts, PieSegmentsShareTheCircleByValueClockwiseFromTheTop) {
  const auto pie = pie_primitives(Box, {1, 0, 3, -2}, {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)});
  ASSERT_EQ(pie.size(), 2u);  // zero and negative values take no room
  const double circle = std::abs(area([] {
    std::vector<Point> c;
    for (int k = 0; k < 360; ++k) c.push_back({50 + 50 * std::cos(k * M_PI / 180), 50 + 50 * std::sin(k * M_PI / 180)});
    return c;
  }()));
  EXPECT_NEAR(std::abs(area(pie[0].points)) / circle, 0.25, 0.005);
  EXPECT_NEAR(std::abs(area(pie[1].points)) / circle, 0.75, 0.005);
  EXPECT_LT(area(pie[0].points), 0);  // clockwise
  // The first segment starts at the top and runs to the right: a quarter ends at 3 o'clock.
  EXPECT_NEAR(pie[0].points[1].x, 50, 1e-9);
  EXPECT_NEAR(pie[0].points[1].y, 100, 1e-9);
  EXPECT_NEAR(pie[0].points.back().x, 100, 1e-9);
  EXPECT_EQ(pie[0].colour, rgb(255, 0, 0));
  EXPECT_EQ(pie[1].colour, rgb(0, 0, 255));  // segment 3 keeps colour 3
  EXPECT_TRUE(pie_primitives(Box, {0, 0}, {}).empty());
}

TEST(Charts, ThreeDimensionalLinesFromAboveAndTheirFrame) {
  const Range_3D range{0, 10, 0, 1, 0, 5};
  Surface_View top;
  top.azimuth = 0, top.elevation = 90;
  const auto line = line3d_primitives(Box, range, top, {0, 10}, {0, 1}, {0, 5}, rgb(0, 0, 255));
  ASSERT_EQ(line.size(), 1u);
  EXPECT_NEAR(line[0].points[0].x, 0, 1e-9);
  EXPECT_NEAR(line[0].points[0].y, 0, 1e-9);
  EXPECT_NEAR(line[0].points[1].x, 100, 1e-9);
  EXPECT_NEAR(line[0].points[1].y, 100, 1e-9);
  // Seen edge-on from the front, height is up and depth is lost.
  Surface_View front;
  front.elevation = 0;
  const Point low = project_3d(Box, range, front, 5, 0, 0), high = project_3d(Box, range, front, 5, 1, 5);
  EXPECT_NEAR(low.x, high.x, 1e-9);
  EXPECT_GT(high.y, low.y);
  const auto frame = axes3d_primitives(Box, range, front);
  EXPECT_EQ(frame.size(), 4u + 3u + 3u);
  for (const Primitive& p : frame)
    for (const Point& q : p.points) EXPECT_TRUE(q.x >= -1e-9 && q.x <= 100 + 1e-9 && q.y >= -1e-9 && q.y <= 100 + 1e-9);
}

TEST(Charts, LegendRowsFromTheTop) {
  const auto key = legend_primitives(Box, {{"a", rgb(255, 0, 0), Key_Sample::Line, Line_Dashed},
                                           {"b", rgb(0, 0, 255), Key_Sample::Swatch, Line_Solid}},
                                     true, 0);
  ASSERT_EQ(key.size(), 5u);
  EXPECT_EQ(key[0].kind, Primitive_Kind::Rectangle);
  EXPECT_FALSE(key[0].filled);
  EXPECT_EQ(key[1].kind, Primitive_Kind::Line);
  EXPECT_EQ(key[1].line_style, Line_Dashed);
  EXPECT_DOUBLE_EQ(key[1].points[0].y, 75);
  EXPECT_EQ(key[2].text, "a");
  EXPECT_TRUE(key[3].filled);
  EXPECT_EQ(key[3].colour, rgb(0, 0, 255));
  EXPECT_LT(key[4].points[0].y, 50);
}

// The kit's calls lay the charts into the plot area of the graphics area and key the sets.
TEST(Charts, KitHistogramPieAndKeys) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("Generic", 600, 400);
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IPgPlotArea(0.15, 0.15, 0.85, 0.85);
  pull_kit::IPgNewPlot(3, 1, 2);
  pull_kit::IPgStyle(1, 0, 0, 0, rgb(0, 128, 0), 0);
  pull_kit::IPgArea(0, 0, 1, 10);
  pull_kit::IPgHistogram(1, {5, 10});
  const auto& p = Windows[0].drawing.primitives;
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].colour, rgb(0, 128, 0));
  EXPECT_NEAR(p[1].points[1].y, 0.85, 1e-9);
  EXPECT_NEAR(p[0].points[1].y, 0.5, 1e-9);
  pull_kit::IPgKeyAll({"counts"}, 0.85, 0.5, 0.95, 0.85);
  EXPECT_EQ(p.size(), 5u);  // frame, swatch, label
  EXPECT_TRUE(p[3].filled);

  pull_kit::IGrClear();
  pull_kit::IPgPlotArea(0.2, 0.2, 0.8, 0.8);
  pull_kit::IPgNewPlot(5, 3, 1);
  pull_kit::IPgPieChart({1, 1, 2});
  ASSERT_EQ(p.size(), 4u);
  EXPECT_NE(p[1].colour, p[2].colour);  // unstyled sets take distinct default colours
  pull_kit::IPgKeyAll({"x", "y", "z"}, 0.85, 0.5, 0.95, 0.85);
  EXPECT_EQ(p.size(), 4u + 6u);  // no frame around a pie's key
  EXPECT_EQ(p[4].colour, p[1].colour);

  pull_kit::IGrClear();
  pull_kit::IPgUnitsPolar(0);  // not above 0: radius 1
  pull_kit::IPgPolarPlot(1, {1}, {90});
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[1].points[0].y, 0.8, 1e-9);
}

TEST(Charts, ThreeDimensionalScalesStandOnTheEdgesNearestTheEye) {
  const Range_3D range{0, 10, 0, 1, 0, 5};
  Surface_View view;
  view.azimuth = 0, view.elevation = 22;
  auto numbers = [](const std::vector<Primitive>& p) {
    std::vector<Primitive> out;
    for (const Primitive& q : p)
      if (q.kind == Primitive_Kind::Text) out.push_back(q);
    return out;
  };
  // Seen from the front, the x scale runs along the front floor edge (y = 0): each number centred
  // under the point of its value, its tick pointing down from there.
  const auto x = scale3d_primitives(Box, range, view, 0, true, true);
  const auto xn = numbers(x);
  ASSERT_EQ(xn.size(), 6u);  // 0, 2, ..., 10
  for (std::size_t k = 0; k < xn.size(); ++k) {
    const Point at = project_3d(Box, range, view, 2.0 * k, 0, 0);
    EXPECT_EQ(xn[k].text, std::to_string(2 * k));
    EXPECT_NEAR(xn[k].points[0].x, at.x, 1e-9);
    EXPECT_LT(xn[k].points[0].y, at.y);
    EXPECT_EQ(xn[k].justify, 1);
  }
  EXPECT_EQ(x.size(), 12u);
  EXPECT_NEAR(x[0].points[0].x, project_3d(Box, range, view, 0, 0, 0).x, 1e-9);
  EXPECT_LT(x[0].points[1].y, x[0].points[0].y);
  // Turned half round, the edge at y = 1 is in front.
  Surface_View back = view;
  back.azimuth = 180;
  const auto xb = numbers(scale3d_primitives(Box, range, back, 0, false, true));
  ASSERT_FALSE(xb.empty());
  EXPECT_NEAR(xb[0].points[0].x, project_3d(Box, range, back, 0, 1, 0).x, 1e-9);
  // The z scale on the leftmost floor corner, its numbers right-aligned left of it at their heights.
  const auto z = numbers(scale3d_primitives(Box, range, view, 2, false, true));
  ASSERT_EQ(z.size(), 6u);  // 0, 1, ..., 5
  const Point foot = project_3d(Box, range, view, 0, 0, 0);
  for (std::size_t k = 0; k < z.size(); ++k) {
    EXPECT_EQ(z[k].justify, 2);
    EXPECT_LT(z[k].points[0].x, foot.x);
    EXPECT_NEAR(z[k].points[0].y, project_3d(Box, range, view, 0, 0, static_cast<double>(k)).y, 1e-9);
  }
  // A vertical title: a column of its letters (blanks left out) beyond the numbers.
  const auto title = label3d_primitives(Box, range, view, 2, "I (a u)", true);
  ASSERT_EQ(title.size(), 5u);  // "I", "(", "a", "u", ")"
  for (std::size_t k = 1; k < title.size(); ++k) {
    EXPECT_DOUBLE_EQ(title[k].points[0].x, title[0].points[0].x);
    EXPECT_LT(title[k].points[0].y, title[k - 1].points[0].y);
  }
  EXPECT_LT(title[0].points[0].x, z[0].points[0].x);
  EXPECT_EQ(label3d_primitives(Box, range, view, 0, "2theta", false).at(0).text, "2theta");
  // Turned a quarter: one text beyond the numbers, centred on the middle of the axis.
  for (double angle : {90.0, -90.0}) {
    const auto turned = label3d_primitives(Box, range, view, 2, "I (a u)", false, 0, {}, angle);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0].angle, angle);
    EXPECT_EQ(turned[0].justify, 1);
    EXPECT_LT(turned[0].points[0].x, z[0].points[0].x);
    const double mid = 0.5 * (project_3d(Box, range, view, 0, 0, 0).y + project_3d(Box, range, view, 0, 0, 5).y);
    EXPECT_NEAR(turned[0].points[0].y, mid, 1e-9);
    // Placed along its axis: from the low end to the high end the title moves as the axis does.
    const auto low = label3d_primitives(Box, range, view, 2, "I (a u)", false, 0, {}, angle, 0.0);
    const auto high = label3d_primitives(Box, range, view, 2, "I (a u)", false, 0, {}, angle, 1.0);
    ASSERT_EQ(low.size(), 1u);
    ASSERT_EQ(high.size(), 1u);
    EXPECT_NEAR(high[0].points[0].y - low[0].points[0].y,
                project_3d(Box, range, view, 0, 0, 5).y - project_3d(Box, range, view, 0, 0, 0).y, 1e-9);
    EXPECT_NEAR(high[0].points[0].x - low[0].points[0].x,
                project_3d(Box, range, view, 0, 0, 5).x - project_3d(Box, range, view, 0, 0, 0).x, 1e-9);
    EXPECT_NEAR(0.5 * (low[0].points[0].y + high[0].points[0].y), turned[0].points[0].y, 1e-9);
  }
  // The walls: floor and two back walls filled in their colours.
  const auto walls = walls3d_primitives(Box, range, view, rgb(128, 128, 128), rgb(160, 160, 160), rgb(192, 192, 192));
  ASSERT_EQ(walls.size(), 3u);
  EXPECT_TRUE(walls[0].filled && walls[1].filled && walls[2].filled);
  EXPECT_EQ(walls[2].colour, rgb(192, 192, 192));
}

TEST(Charts, NumbersOfAnEdgeSeenEndOnAreThinnedSoThatNoneTouchesItsNeighbour) {
  // Eleven graduations on each axis; each view foreshortens one edge, a roomy one keeps all.
  const Range_3D range{0, 1, 0, 1, 0, 1};
  std::vector<double> tenths;
  for (int k = 0; k <= 10; ++k) tenths.push_back(1 - 0.1 * k);
  struct Case {
    Surface_View view;
    int axis;
    double angle;
    bool thinned;
  };
  const Case cases[] = {
      {{0, 3}, 1, 0, true},     // the depth edge seen from nearly level
      {{-90, 4}, 0, 0, true},   // the same, turned a quarter
      {{0, 3}, 1, 30, true},    // slanted numbers
      {{0, 22}, 0, 0, false},   // the front edge, across the page
      {{0, 22}, 2, 0, false},   // the vertical axis
  };
  const double h = 0.03 * 100, w = 0.6 * h;
  for (const Case& c : cases) {
    const auto prims = scale3d_primitives(Box, range, c.view, c.axis, true, true, tenths, false, c.angle);
    std::vector<Primitive> texts;
    std::size_t ticks = 0;
    for (const Primitive& p : prims) (p.kind == Primitive_Kind::Text ? texts.push_back(p), 0 : ++ticks);
    EXPECT_EQ(ticks, tenths.size()) << c.axis;  // every tick stays
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, "1");
    if (c.thinned) EXPECT_LT(texts.size(), tenths.size()) << c.axis;
    else EXPECT_EQ(texts.size(), tenths.size()) << c.axis;
    // The extents of two neighbours drawn do not meet.
    auto extent = [&](const Primitive& t, double& x0, double& y0, double& x1, double& y1) {
      const double len = w * static_cast<double>(t.text.size());
      const double left = t.justify == 1 ? -0.5 * len : t.justify == 2 ? -len : 0;
      const double a = t.angle * std::acos(-1.0) / 180;
      x0 = y0 = 1e300, x1 = y1 = -1e300;
      for (double u : {left, left + len})
        for (double v : {0.0, h}) {
          const double x = t.points[0].x + u * std::cos(a) - v * std::sin(a), y = t.points[0].y + u * std::sin(a) + v * std::cos(a);
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    };
    for (std::size_t k = 1; k < texts.size(); ++k) {
      double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
      extent(texts[k - 1], ax0, ay0, ax1, ay1);
      extent(texts[k], bx0, by0, bx1, by1);
      EXPECT_TRUE(ax1 < bx0 || bx1 < ax0 || ay1 < by0 || by1 < ay0)
          << c.axis << " " << texts[k - 1].text << " " << texts[k].text;
    }
  }
}

TEST(Charts, ASurfacesScalesAndTitlesStandWhereTheFramesDo) {
  // The same cube asked for in the two ways: after a surface map and through the 3-D frame.
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("cube", 400, 300);
  pull_kit::IGrUnits(0, 0, 1200, 800);
  const auto& prims = Windows.at(0).drawing.primitives;
  auto drawn = [&](auto&& draw) {
    const std::size_t from = prims.size();
    draw();
    return std::vector<Primitive>(prims.begin() + static_cast<std::ptrdiff_t>(from), prims.end());
  };
  for (double azimuth : {40.0, 150.0, 250.0, 320.0}) {
    pull_kit::IPgNewPlot(8, 2, 4, 3);
    pull_kit::IPgArea(0, 0, 3, 2);
    pull_kit::IPgUnitsZ(0, 30);
    pull_kit::IPgElevation(30);
    pull_kit::IPgAzimuth(azimuth);
    pull_kit::IPgArea3D(0, 0, 0, 3, 2, 30);
    pull_kit::IPgSurfacePlot({0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 30}, 4, 3);
    const std::vector<std::vector<Primitive>> surface = {
        drawn([] { pull_kit::IPgXScale("TN"); }), drawn([] { pull_kit::IPgYScale("TN"); }),
        drawn([] { pull_kit::IPgZScale("TN"); }), drawn([] { pull_kit::IPgXLabel("x"); }),
        drawn([] { pull_kit::IPgYLabel("y"); }),  drawn([] { pull_kit::IPgZLabel("z"); })};
    const std::vector<std::vector<Primitive>> frame = {
        drawn([] { pull_kit::IPgScale3D('X', "TN"); }), drawn([] { pull_kit::IPgScale3D('Y', "TN"); }),
        drawn([] { pull_kit::IPgScale3D('Z', "TN"); }), drawn([] { pull_kit::IPgLabel3D('X', "x"); }),
        drawn([] { pull_kit::IPgLabel3D('Y', "y"); }),  drawn([] { pull_kit::IPgLabel3D('Z', "z"); })};
    for (std::size_t k = 0; k < surface.size(); ++k) {
      // A surface's scale draws its edge first (a surface has no frame); the rest is the frame's.
      const std::size_t skip = k < 3 ? 1 : 0;
      ASSERT_EQ(surface[k].size(), frame[k].size() + skip) << azimuth << " " << k;
      for (std::size_t j = 0; j < frame[k].size(); ++j) {
        const Primitive &a = surface[k][j + skip], &b = frame[k][j];
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.justify, b.justify);
        for (std::size_t q = 0; q < b.points.size(); ++q) {
          EXPECT_NEAR(a.points[q].x, b.points[q].x, 1e-9) << azimuth << " " << k << " " << j;
          EXPECT_NEAR(a.points[q].y, b.points[q].y, 1e-9) << azimuth << " " << k << " " << j;
        }
      }
    }
  }
  // An axis of no extent has no scale.
  pull_kit::IPgArea3D(1, 0, 0, 1, 2, 30);
  EXPECT_TRUE(drawn([] { pull_kit::IPgScale3D('X', "TN"); }).empty());
}

TEST(Charts, SurfaceFillsAndTheLightAtTheEye) {
  Map_Plot m;
  m.kind = Map_Kind::Surface;
  m.grid.nx = 5, m.grid.ny = 5;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) m.grid.z.push_back(i * j);
  m.box = Box;
  m.low_colour = rgb(200, 100, 0), m.high_colour = rgb(0, 0, 250);
  auto fills = [](const std::vector<Primitive>& p) {
    std::set<int> colours;
    int n = 0;
    for (const Primitive& q : p)
      if (q.filled) colours.insert(q.colour), ++n;
    return std::make_pair(n, colours);
  };
  m.fill = Surface_Fill::Uniform;
  EXPECT_EQ(fills(map_primitives(m)), std::make_pair(16, std::set<int>{rgb(200, 100, 0)}));
  m.fill = Surface_Fill::Banded;
  const auto banded = fills(map_primitives(m));
  EXPECT_EQ(banded.first, 16);
  EXPECT_LE(banded.second.size(), 8u);
  EXPECT_GT(banded.second.size(), 3u);
  m.filled = false;  // the lattice alone
  EXPECT_EQ(fills(map_primitives(m)).first, 0);

  // A flat grid seen from 30 degrees: the normal is vertical, the light halfway between the eye
  // (30 degrees up) and the vertical, i.e. 60 degrees up, so each facet takes 0.35 + 0.65 sin 60
  // of its colour.
  m.filled = true, m.fill = Surface_Fill::Uniform, m.lit = true;
  m.grid.z.assign(25, 3.0);
  m.view.elevation = 30;
  const double f = 0.35 + 0.65 * std::sqrt(3.0) / 2;
  const int shaded = rgb(static_cast<int>(std::lround(200 * f)), static_cast<int>(std::lround(100 * f)), 0);
  EXPECT_EQ(fills(map_primitives(m)), std::make_pair(16, std::set<int>{shaded}));
}

}  // namespace
