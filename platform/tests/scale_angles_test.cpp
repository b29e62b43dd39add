// Slanted numbers of the 3-D scales: the angle in each number, the number running away from the
// cube (checked against the direction of the scale's own ticks), the kit's angle per axis until a
// new plot, and the scripted record of a turned text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/charts.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"

using namespace platform;

namespace {

TEST(ScaleAngles, TurnedNumbersKeepTheirAnchorsAndRunAwayFromTheCube) {
  const Map_Box box{180, 120, 1020, 680};
  const Range_3D range{10, 30, 1, 5, 0, 500};
  const double pi = std::acos(-1.0);
  for (double azimuth : {0.0, 40.0, 150.0, 250.0, 320.0})
    for (int axis = 0; axis < 3; ++axis)
      for (double angle : {-30.0, 30.0, 60.0}) {
        const Surface_View view{azimuth, 22};
        const auto level = scale3d_primitives(box, range, view, axis, true, true);
        const auto turned = scale3d_primitives(box, range, view, axis, true, true, {}, false, angle);
        ASSERT_EQ(turned.size(), level.size());
        ASSERT_GE(turned.size(), 4u);
        const double dx = std::cos(angle * pi / 180), dy = std::sin(angle * pi / 180);
        for (std::size_t k = 1; k < turned.size(); k += 2) {
          const Primitive &tick = turned[k - 1], &t = turned[k];
          ASSERT_EQ(tick.kind, Primitive_Kind::Line);
          ASSERT_EQ(t.kind, Primitive_Kind::Text);
          EXPECT_EQ(t.text, level[k].text);
          EXPECT_EQ(t.angle, angle);
          EXPECT_EQ(level[k].angle, 0);
          EXPECT_DOUBLE_EQ(t.points[0].x, level[k].points[0].x);
          EXPECT_DOUBLE_EQ(t.points[0].y, level[k].points[0].y);
          // Outwards: the way the tick points from the edge.
          const double ox = tick.points[1].x - tick.points[0].x, oy = tick.points[1].y - tick.points[0].y;
          const double along = (dx * ox + dy * oy) / std::hypot(ox, oy);
          if (std::abs(along) < 0.2) continue;  // along the edge: aligned as a level number
          // From the anchor the text runs along its direction (left-aligned) or against it
          // (right-aligned); either way it moves outwards.
          ASSERT_NE(t.justify, 1) << azimuth << " " << axis << " " << angle;
          const double run = t.justify == 0 ? along : -along;
          EXPECT_GT(run, 0) << azimuth << " " << axis << " " << angle << " " << t.text;
        }
      }
}

TEST(ScaleAngles, TheKitKeepsAnAngleForEachAxisUntilANewPlot) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  pull_kit::WindowOpen("cube", 400, 300);
  pull_kit::IGrUnits(0, 0, 1200, 800);
  const auto& prims = Windows.at(0).drawing.primitives;
  // The angles of the texts that a drawing call adds.
  auto angles = [&](auto&& draw) {
    const std::size_t from = prims.size();
    draw();
    std::vector<double> out;
    for (std::size_t k = from; k < prims.size(); ++k)
      if (prims[k].kind == Primitive_Kind::Text) out.push_back(prims[k].angle);
    return out;
  };
  auto all_are = [](const std::vector<double>& v, double a) {
    if (v.empty()) return false;
    for (double x : v)
      if (x != a) return false;
    return true;
  };
  auto frame = [] {
    pull_kit::IPgNewPlot(8, 2, 4, 3);
    pull_kit::IPgElevation(30);
    pull_kit::IPgAzimuth(40);
    pull_kit::IPgArea3D(0, 0, 0, 3, 2, 30);
  };
  frame();
  pull_kit::IPgScaleAngle3D('X', -30);
  pull_kit::IPgScaleAngle3D('y', 30);
  EXPECT_TRUE(all_are(angles([] { pull_kit::IPgScale3D('X', "TN"); }), -30));
  // The last text drawn, as the scripted backend records it.
  ASSERT_FALSE(Scripted.records.empty());
  EXPECT_NE(Scripted.records.back().detail.find(" angle=-30"), std::string::npos) << Scripted.records.back().detail;
  EXPECT_TRUE(all_are(angles([] { pull_kit::IPgScale3D('Y', "TN"); }), 30));
  EXPECT_TRUE(all_are(angles([] { pull_kit::IPgScale3D('Z', "TN"); }), 0));
  EXPECT_EQ(Scripted.records.back().detail.find("angle="), std::string::npos);
  // The scales along a surface's cube take the same angles.
  pull_kit::IPgArea(0, 0, 3, 2);
  pull_kit::IPgUnitsZ(0, 30);
  pull_kit::IPgSurfacePlot({0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 30}, 4, 3);
  EXPECT_TRUE(all_are(angles([] { pull_kit::IPgXScale("TN"); }), -30));
  EXPECT_TRUE(all_are(angles([] { pull_kit::IPgYScale("TN"); }), 30));
  // A new plot draws its numbers level again.
  frame();
  EXPECT_TRUE(all_are(angles([] { pull_kit::IPgScale3D('X', "TN"); }), 0));
  EXPECT_TRUE(all_are(angles([] { pull_kit::IPgScale3D('Y', "TN"); }), 0));
}

}  // namespace
