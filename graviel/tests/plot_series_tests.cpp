// Error bars, masking behind curves, pseudo-3D stacks with their joining lines, and the
// microstructure-file commands, checked on the recorded drawing of the scripted backend.
#include <cmath>
#include <sstream>

#include "graviel/calc/calc_state.h"
#include "graviel/import/raw_readers.h"
#include "graviel/links/links_state.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/view_commands.h"
#include "graviel/plot/text_fonts.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

void load_xy(graviel::Graviel_Job& G, const fs::path& file, const std::string& text) {
  graviel_test::write_file(file, text);
  G.Plot_State.current_file_name = file.string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
}

// Window position (drawing units, y upwards) of a data point, from the frame of the last redraw.
double wx(graviel::Graviel_Job& G, double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * (G.Plot_Driver.frame_right - G.Plot_Driver.frame_left) / (G.Plot_Driver.last_X - G.Plot_Driver.first_X); }
double wy(graviel::Graviel_Job& G, double y) { return 1.0 - (G.Plot_Driver.frame_bottom - (y - G.Plot_Driver.first_y) * (G.Plot_Driver.frame_bottom - G.Plot_Driver.frame_top) / (G.Plot_Driver.last_y - G.Plot_Driver.first_y)); }
double wh(graviel::Graviel_Job& G, double h) { return h * (G.Plot_Driver.frame_bottom - G.Plot_Driver.frame_top) / (G.Plot_Driver.last_y - G.Plot_Driver.first_y); }

const std::vector<platform::Primitive>& drawn() { return platform::window(0)->drawing.primitives; }

bool near(const platform::Point& a, double x, double y) { return std::fabs(a.x - x) < 1e-9 && std::fabs(a.y - y) < 1e-9; }

// The colour of the line from (x, ya) to (x, yb), or -1 when none is drawn.
int vertical_line_colour(double x, double ya, double yb) {
  for (const platform::Primitive& p : drawn())
    if (p.kind == platform::Primitive_Kind::Line && p.points.size() == 2 && near(p.points[0], x, ya) &&
        near(p.points[1], x, yb))
      return p.colour;
  return -1;
}

bool horizontal_line(double xa, double xb, double y) {
  for (const platform::Primitive& p : drawn())
    if (p.kind == platform::Primitive_Kind::Line && p.points.size() == 2 && near(p.points[0], xa, y) &&
        near(p.points[1], xb, y))
      return true;
  return false;
}

// A profile plot of the refinement program's profile file: three patterns of 11 points from
// 21 to 31, the third the difference curve at -50, with its zero line asked for.
void zero_line_profile_plot(graviel::Graviel_Job& G) {
  graviel_test::start(G, platform::Script());
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 3;
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Tavrel = true;
  G.Plot_State.Lecture_ok = true;
  for (int p = 1; p <= 3; ++p) {
    G.Graviel_Params.trace_pattern(p) = 1;
    G.Graviel_Params.nombre_de_points(p) = 11;
    for (int i = 1; i <= 11; ++i) {
      G.Graviel_Params.X(i, p) = 20.0 + i;
      G.Graviel_Params.Y(i, p) = p == 3 ? -50.0 + (i % 3) : 100.0 * p + i;
    }
  }
  G.Calc_State.decalage_difference = -50.0;
  G.View_Commands.plot_zero_difference = true;
}

TEST(GravielPlotSeries, ErrorBarsOfKnownSigmasAndTheirRoomInTheWindow) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("bars");
  std::string text;
  for (int i = 1; i <= 21; ++i) text += std::to_string(9 + i) + " " + std::to_string(100 + 10 * (i - 1)) + "\n";
  load_xy(G, dir / "a.xy", text);
  for (int i = 1; i <= 21; ++i) G.Graviel_Params.sigY(i, 1) = 2.0 + i;  // largest 23
  // Error bars asked for a pattern without sigmas: its sigmas still widen the Y window.
  G.Graviel_Params.sigma(1) = 0;
  G.View_Commands.trace_sigma = true;
  dessin(G);
  EXPECT_DOUBLE_EQ(G.Plot_State.max_sigY, 23.0);
  EXPECT_NEAR(G.Plot_State.zoom_Ymin, 77.0 - 0.1 * 246.0, 1e-9);
  G.View_Commands.trace_sigma = false;
  G.Graviel_Params.sigma(1) = 1;
  // Region 15..20 excluded, drawn in the background colour.
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 15.0;
  G.Graviel_Params.AHIGH(1) = 20.0;
  G.Plot_Driver.plot_in_excluded_regions = false;
  ASSERT_TRUE(rw_control(G, 213));
  ASSERT_TRUE(G.View_Commands.trace_sigma);
  // The Y window: the data 100..300 widened by the largest sigma, then by 10 % twice over.
  const double lo = 77.0 - 0.1 * 246.0;
  EXPECT_NEAR(G.Plot_State.user_zoom_ymin, lo, 1e-9);
  EXPECT_NEAR(G.Plot_State.user_zoom_ymax, 323.0 + 0.1 * (323.0 - lo), 1e-9);
  EXPECT_DOUBLE_EQ(G.Plot_State.max_sigY, 23.0);

  const int colour = G.Graviel_Params.pattern(1).color < 0 ? 0 : G.Graviel_Params.pattern(1).color;
  const int back = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
  for (int i = 1; i <= 21; ++i) {
    const double x = wx(G, G.Graviel_Params.X(i, 1)), y = wy(G, G.Graviel_Params.Y(i, 1)), h = wh(G, G.Graviel_Params.sigY(i, 1));
    // The bar of the first point after the region (X 21) keeps the region's pen, as the line
    // segment that leaves it does.
    const int expected = G.Graviel_Params.X(i, 1) >= 15.0 && G.Graviel_Params.X(i, 1) <= 21.0 ? back : colour;
    EXPECT_EQ(vertical_line_colour(x, y + h, y - h), expected) << "point " << i;
    EXPECT_TRUE(horizontal_line(x - 0.005, x + 0.005, y + h)) << "point " << i;
    EXPECT_TRUE(horizontal_line(x - 0.005, x + 0.005, y - h)) << "point " << i;
  }
  // Off again: no bar, and the window is the bare data range.
  ASSERT_TRUE(rw_control(G, 213));
  EXPECT_EQ(vertical_line_colour(wx(G, G.Graviel_Params.X(1, 1)), wy(G, G.Graviel_Params.Y(1, 1)) + wh(G, 3.0), wy(G, G.Graviel_Params.Y(1, 1)) - wh(G, 3.0)), -1);
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Ymin, 100.0);
  G.Plot_Driver.nombre_de_regions_exclues = 0;
}

// The colour of the line from (xa, ya) to (xb, yb), or -1 when none is drawn.
int line_colour(double xa, double ya, double xb, double yb) {
  for (const platform::Primitive& p : drawn())
    if (p.kind == platform::Primitive_Kind::Line && p.points.size() == 2 && near(p.points[0], xa, ya) && near(p.points[1], xb, yb))
      return p.colour;
  return -1;
}

TEST(GravielPlotSeries, LinesAndSticksTakeTheirPenAfterAPointOutsideTheRegions) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("region_pens");
  load_xy(G, dir / "a.xy", "10 100\n11 120\n12 140\n13 160\n14 180\n15 200\n");
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 12.0;  // points 3 and 4, bounds inclusive
  G.Graviel_Params.AHIGH(1) = 13.0;
  G.Settings.excluded_region_color = platform::rgb(1, 2, 3);
  G.Graviel_Params.pattern(1).color = platform::rgb(200, 0, 0);
  G.Graviel_Params.pattern(1).size = 0.0;
  const int colour = G.Graviel_Params.pattern(1).color;
  const int back = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
  struct Case {
    int style;
    bool in_regions;
    std::vector<int> pens;  // of the segments or sticks ending at points 2..6
  };
  const int region = G.Settings.excluded_region_color;
  const std::vector<Case> cases{
      {1, false, {colour, back, back, back, colour}},  // a gap, the segment leaving it too
      {1, true, {colour, region, region, region, colour}},
      {4, false, {colour, back, back, back, colour}},
      {4, true, {colour, region, region, region, colour}},
  };
  for (const Case& c : cases) {
    G.Graviel_Params.pattern(1).style = c.style;
    G.Plot_Driver.plot_in_excluded_regions = c.in_regions;
    dessin(G);
    for (int i = 2; i <= 6; ++i) {
      const double xa = wx(G, G.Graviel_Params.X(i - 1, 1)), ya = wy(G, G.Graviel_Params.Y(i - 1, 1));
      const double xb = wx(G, G.Graviel_Params.X(i, 1)), yb = wy(G, G.Graviel_Params.Y(i, 1));
      const int pen = c.style == 4 ? vertical_line_colour(xb, 1.0 - G.Plot_Driver.frame_bottom, yb) : line_colour(xa, ya, xb, yb);
      EXPECT_EQ(pen, c.pens[static_cast<std::size_t>(i - 2)]) << "style " << c.style << " point " << i;
    }
  }
}

// Three patterns X 0..100, Y 0..1000 (Y = 10 X, plus 1 for pattern 2 and 2 for pattern 3).
void load_three(graviel::Graviel_Job& G, const fs::path& dir) {
  for (int p = 1; p <= 3; ++p) {
    std::string text;
    for (int x = 0; x <= 100; x += 10) text += std::to_string(x) + " " + std::to_string(10 * x + p - 1) + "\n";
    G.Plot_State.Npat = p - 1;
    load_xy(G, dir / ("s" + std::to_string(p) + ".xy"), text);
  }
  ASSERT_EQ(G.Plot_State.Npat, 3);
}

// Indices in the drawing of the filled polygons in the background colour, with their first vertex.
std::vector<std::pair<size_t, platform::Point>> masks(graviel::Graviel_Job& G) {
  const int back = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
  std::vector<std::pair<size_t, platform::Point>> out;
  const auto& all = drawn();
  for (size_t k = 1; k < all.size(); ++k)  // the first primitive is the frame's fill
    if (all[k].kind == platform::Primitive_Kind::Polygon && all[k].filled && all[k].colour == back)
      out.push_back({k, all[k].points.front()});
  return out;
}

// With one sigma column the bars go to the last pattern of the order, from the column's sigmas,
// when that pattern has sigmas; whether the first pattern has any does not matter.
TEST(GravielPlotSeries, OneSigmaColumnGivesBarsToTheLastPatternWhenItHasSigmas) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("one_sigma_column");
  load_three(G, dir);
  allocate_sigma_arrays(G, 1);
  for (int i = 1; i <= 11; ++i) G.Graviel_Params.sigY(i, 1) = 5.0;
  G.View_Commands.trace_sigma = true;
  struct Case {
    bool first, last, bars;
  };
  for (const Case c : {Case{false, true, true}, Case{true, false, false}}) {
    G.Graviel_Params.sigma(1) = c.first;
    G.Graviel_Params.sigma(3) = c.last;
    dessin(G);
    const double x = wx(G, G.Graviel_Params.X(5, 3)), y = wy(G, G.Graviel_Params.Y(5, 3)), h = wh(G, 5.0);
    EXPECT_EQ(vertical_line_colour(x, y + h, y - h) != -1, c.bars) << "sigmas of pattern 1 " << c.first << ", of pattern 3 " << c.last;
  }
  G.View_Commands.trace_sigma = false;
}

// A draw over the picture after a click on a point draws the list pattern Npat alone, and the
// error bars of that pattern alone.
TEST(GravielPlotSeries, DirectDrawGivesBarsOnlyToThePatternsItDraws) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("direct_bars");
  load_three(G, dir);
  allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
  for (int p = 1; p <= 3; ++p) {
    G.Graviel_Params.sigma(p) = 1;
    for (int i = 1; i <= 11; ++i) G.Graviel_Params.sigY(i, p) = 10.0 * p;
  }
  G.View_Commands.trace_sigma = true;
  dessin(G);
  const std::size_t before = drawn().size();
  G.Point_Picking.click_on_point = true;
  trace_patterns_in_main_window(G);
  G.Point_Picking.click_on_point = false;
  G.View_Commands.trace_sigma = false;
  auto bars_after = [&](int p) {
    const double x = wx(G, G.Graviel_Params.X(5, p)), y = wy(G, G.Graviel_Params.Y(5, p)), h = wh(G, 10.0 * p);
    int n = 0;
    for (std::size_t k = before; k < drawn().size(); ++k) {
      const platform::Primitive& q = drawn()[k];
      n += q.kind == platform::Primitive_Kind::Line && q.points.size() == 2 && near(q.points[0], x, y + h) && near(q.points[1], x, y - h);
    }
    return n;
  };
  EXPECT_EQ(bars_after(3), 1);
  EXPECT_EQ(bars_after(1), 0);
  EXPECT_EQ(bars_after(2), 0);
}

// A full redraw while points are being selected (the selector stays set from the first click to
// the right click) draws every curve, not the list pattern alone: the data would vanish from the
// picture.
TEST(GravielPlotSeries, FullRedrawDuringAPointSelectionDrawsEveryCurve) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("redraw_selecting");
  load_three(G, dir);
  G.Calc_State.select_points = true;
  G.Point_Picking.click_on_point = true;
  dessin(G);
  for (int p = 1; p <= 3; ++p)
    EXPECT_NE(line_colour(wx(G, G.Graviel_Params.X(5, p)), wy(G, G.Graviel_Params.Y(5, p)), wx(G, G.Graviel_Params.X(6, p)),
                          wy(G, G.Graviel_Params.Y(6, p))),
              -1)
        << "pattern " << p;
  G.Point_Picking.click_on_point = false;
  G.Calc_State.select_points = false;
}

// The joining lines drawn (common colour 0x00AA00), each expected between point i = 1, 6 or 11
// of a pattern and the same point of the next one of three; their count.
int joins_every_fifth_point(graviel::Graviel_Job& G) {
  int joins = 0;
  for (const platform::Primitive& p : drawn())
    if (p.kind == platform::Primitive_Kind::Line && p.colour == 0x00AA00) {
      ++joins;
      bool matched = false;
      for (int i : {1, 6, 11})
        for (int q = 1; q <= 2; ++q)
          matched = matched || (near(p.points[0], wx(G, G.Graviel_Params.X(i, q)), wy(G, G.Graviel_Params.Y(i, q))) && near(p.points[1], wx(G, G.Graviel_Params.X(i, q + 1)), wy(G, G.Graviel_Params.Y(i, q + 1))));
      EXPECT_TRUE(matched);
    }
  return joins;
}

TEST(GravielPlotSeries, PseudoThreeDimensionalStacksOffsetMaskAndJoin) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto dir = graviel_test::scratch("stack");
  load_three(G, dir);
  init_grad(G);
  dessin(G);
  EXPECT_DOUBLE_EQ(G.Plot_Driver.X_range, 100.0);
  EXPECT_DOUBLE_EQ(G.Plot_Driver.Y_range, 1002.0);
  EXPECT_TRUE(masks(G).empty());  // hidden parts drawn

  // Negative stack: pattern k moves by (k - 1) times (-1, -0.02 Y range); masks behind each curve;
  // the file names go.
  G.Text_Fonts.legend_filename.write = true;
  ASSERT_TRUE(rw_control(G, 207));
  EXPECT_FALSE(G.Text_Fonts.legend_filename.write);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_NEAR(G.Graviel_Params.X(2, p), 10.0 - (p - 1), 1e-12);
    EXPECT_NEAR(G.Graviel_Params.Y(2, p), 100.0 + (p - 1) - (p - 1) * 0.02 * 1002.0, 1e-9);
    EXPECT_EQ(G.Graviel_Params.pattern(p).color, 255);
    EXPECT_EQ(G.Graviel_Params.pattern(p).size, 0.0);
    EXPECT_EQ(G.Graviel_Params.pattern(p).pen_width, 2);
  }
  EXPECT_FALSE(G.Plot_State.hidden_part);
  EXPECT_NEAR(G.Plot_Series.total_shift_x, -1.0, 1e-12);
  auto m = masks(G);
  ASSERT_EQ(m.size(), 3u);
  // In the forward order pattern 1 is masked first, each mask before the curve it lies under;
  // every visible point is a vertex, closed at the frame bottom.
  for (int p = 1; p <= 3; ++p) {
    int visible = 0;
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) visible += G.Graviel_Params.X(i, p) >= G.Plot_Driver.first_X && G.Graviel_Params.X(i, p) <= G.Plot_Driver.last_X;
    const platform::Primitive& poly = drawn()[m[p - 1].first];
    EXPECT_EQ(static_cast<int>(poly.points.size()), visible + 3) << "pattern " << p;
    EXPECT_NEAR(poly.points[visible].y, 1.0 - G.Plot_Driver.frame_bottom, 1e-12);
  }
  ASSERT_GE(G.Graviel_Params.X(1, 3), G.Plot_Driver.first_X);
  for (int p = 1; p <= 3; ++p) EXPECT_NEAR(m[p - 1].second.x, wx(G, G.Graviel_Params.X(1, p)), 1e-9);
  // Reversed order: pattern 3 masked and drawn first.
  G.Plot_State.plot_in_positive_order = false;
  G.Plot_State.zoom = true;  // keep the window: the vertices compare in the same frame
  dessin(G);
  m = masks(G);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_NEAR(m[0].second.x, wx(G, G.Graviel_Params.X(1, 3)), 1e-9);
  EXPECT_NEAR(m[2].second.x, wx(G, G.Graviel_Params.X(1, 1)), 1e-9);
  G.Plot_State.plot_in_positive_order = true;

  // Joining lines every 5 points from pattern to pattern, in the common colour.
  G.Plot_Series.lines_3d = true;
  G.Plot_Series.lines3D_step = 5;
  G.Plot_Series.common_color = 0x00AA00;
  dessin(G);
  EXPECT_EQ(joins_every_fifth_point(G), 6);
  // A step of 0 (the dialog's clamp for patterns of one point) joins every point and the
  // redraw ends.
  G.Plot_Series.lines3D_step = 0;
  dessin(G);
  int joins = 0;
  for (const platform::Primitive& p : drawn()) joins += p.kind == platform::Primitive_Kind::Line && p.colour == 0x00AA00;
  EXPECT_EQ(joins, 22);
  // The joining lines walk the drawing order whole: a pattern not drawn still has its points
  // joined to its neighbours'.
  G.Plot_Series.lines3D_step = 5;
  G.Graviel_Params.trace_pattern(2) = 0;
  dessin(G);
  EXPECT_EQ(joins_every_fifth_point(G), 6);
  G.Graviel_Params.trace_pattern(2) = 1;
  // A pattern shorter than point i is passed over there: its stale slots are not joined.
  G.Graviel_Params.nombre_de_points(2) = 5;
  dessin(G);
  joins = 0;
  for (const platform::Primitive& p : drawn())
    if (p.kind == platform::Primitive_Kind::Line && p.colour == 0x00AA00) {
      ++joins;
      EXPECT_FALSE(near(p.points[1], wx(G, G.Graviel_Params.X(6, 2)), wy(G, G.Graviel_Params.Y(6, 2))));
    }
  EXPECT_EQ(joins, 4);
  G.Graviel_Params.nombre_de_points(2) = 11;
  G.Plot_Series.lines_3d = false;
  G.Plot_State.zoom = false;

  // The positive command offsets the other way, accumulates, and draws the hidden parts.
  ASSERT_TRUE(rw_control(G, 208));
  EXPECT_NEAR(G.Graviel_Params.X(2, 3), 10.0, 1e-12);
  EXPECT_NEAR(G.Plot_Series.total_shift_x, 0.0, 1e-12);
  EXPECT_TRUE(G.Plot_State.hidden_part);
  EXPECT_TRUE(masks(G).empty());
}

TEST(GravielPlotSeries, MicrostructureCommandsOpenSaveAndSwitchPlots) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  const auto dir = graviel_test::scratch("miccmd");
  script.file((dir / "out.whp").string());  // 509
  script.file((dir / "out.whp").string());  // 106
  for (int i = 0; i < 6; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 200);
  std::ostringstream o;
  o << "! test\n";
  const double s[] = {0.25, 0.31, 0.42}, beta[] = {0.0031, 0.0035, 0.0042};
  for (int k = 0; k < 3; ++k) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.2f%10.4f%6d%6d%6d  %8.4f%8.4f%8.4f%10.2f%10.2f%10.4f\n",
                  s[k], 0.1, 0.1, 0.1, 0.1, 0.002, 0.002, beta[k], 0.003, 500.0, 12.5, 1, k, 0, 20.0, 0.1, 0.5, 100.0,
                  101.0, 0.004);
    o << buf;
  }
  graviel_test::write_file(dir / "a.mic", o.str());
  G.Menu_State.WHP_plot = true;
  G.Menu_State.ASS_plot = false;
  G.Plot_State.current_file_name = (dir / "a.mic").string();
  G.Plot_State.Num_file_format = 201;
  lecture_mic_file(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_TRUE(rw_control(G, 509));
  ASSERT_TRUE(fs::exists(dir / "out.whp"));
  // Opened while a WHP plot is shown: added to it.
  ASSERT_TRUE(rw_control(G, 106));
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_TRUE(G.Menu_State.WHP_plot && G.Plot_State.file_type.MIC);
  EXPECT_NEAR(G.Graviel_Params.X(1, 2), 0.42, 1e-5);  // written from the last point to the first
  EXPECT_NEAR(G.Graviel_Params.Y(1, 2), 0.0042, 1e-5);
  // To the average size-strain plot and back.
  ASSERT_TRUE(rw_control(G, 510));
  EXPECT_TRUE(G.Menu_State.ASS_plot);
  EXPECT_FALSE(G.Menu_State.WHP_plot);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 0.0031 / (0.25 * 0.25), 1e-12);
  ASSERT_TRUE(rw_control(G, 508));
  EXPECT_TRUE(G.Menu_State.WHP_plot);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 0.25, 1e-12);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 1), 0.0031, 1e-12);
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
}

}  // namespace

namespace {

using namespace graviel;
namespace fs = std::filesystem;

using graviel_test::three_profile_cif;

// A several-diffractogram CIF loaded as a result file.
void load_cif(graviel::Graviel_Job& G, const fs::path& file) {
  G.Plot_State.current_file_name = file.string();
  G.Plot_State.Num_file_format = 105;
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  G.Plot_State.prof_fit_type.CIF = true;
  lecture_rietveld_file(G);
}

// The zero line of the difference curve runs between its first and last drawn points; the
// user's horizontal and vertical lines run from the frame's left and bottom edges.
TEST(GravielPlotSeries, ZeroDifferenceAndUserLines) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  zero_line_profile_plot(G);
  G.Plot_Series.draw_horiz_line = G.Plot_Series.draw_vert_line = true;
  G.Plot_Series.Y_line_value = 150.0;
  G.Plot_Series.X_line_value = 25.0;
  dessin(G);
  EXPECT_EQ(G.Plot_Driver.premier_point, 1);
  EXPECT_EQ(G.Plot_Driver.dernier_point, 11);
  EXPECT_TRUE(horizontal_line(wx(G, 21.0), wx(G, 31.0), wy(G, -50.0)));
  EXPECT_TRUE(horizontal_line(G.Plot_Driver.frame_left, wx(G, G.Plot_Driver.last_X), wy(G, 150.0)));
  EXPECT_EQ(vertical_line_colour(wx(G, 25.0), 1.0 - G.Plot_Driver.frame_bottom, wy(G, G.Plot_Driver.last_y)), 0);
  G.View_Commands.plot_zero_difference = G.Plot_Series.draw_horiz_line = G.Plot_Series.draw_vert_line = false;

  // Of such a file every curve drawn records its first and last drawn points, and a redraw
  // without the difference curve keeps those of the last curve drawn.
  G.Graviel_Params.trace_pattern(3) = 0;
  G.Graviel_Params.nombre_de_points(2) = 7;
  dessin(G);
  EXPECT_EQ(G.Plot_Driver.premier_point, 1);
  EXPECT_EQ(G.Plot_Driver.dernier_point, 7);
  G.Graviel_Params.trace_pattern(2) = 0;
  G.Graviel_Params.trace_pattern(1) = 0;
  dessin(G);
  EXPECT_EQ(G.Plot_Driver.dernier_point, 7);
  // A Jana file records the difference curve's only, here with its zero line drawn. Without the
  // zero line every profile file shown clears them after the difference curve: a Jana file as
  // well as the refinement program's.
  G.Plot_State.prof_fit_type.Tavrel = false;
  G.Plot_State.prof_fit_type.JANA2000_2006 = true;
  ASSERT_FALSE(G.Data_Import.prf_loaded);
  for (int p = 1; p <= 3; ++p) G.Graviel_Params.trace_pattern(p) = 1;
  G.Plot_Driver.premier_point = G.Plot_Driver.dernier_point = 0;
  G.View_Commands.plot_zero_difference = true;
  dessin(G);
  EXPECT_EQ(G.Plot_Driver.premier_point, 1);
  EXPECT_EQ(G.Plot_Driver.dernier_point, 11);
  G.View_Commands.plot_zero_difference = false;
  dessin(G);
  EXPECT_EQ(G.Plot_Driver.premier_point, 0);
  EXPECT_EQ(G.Plot_Driver.dernier_point, 0);
  // The zero line asked for while no point of the difference curve was recorded (index 0):
  // no line is drawn and nothing is read before the curve's first point.
  G.Graviel_Params.trace_pattern(3) = 0;
  G.View_Commands.plot_zero_difference = true;
  dessin(G);
  ASSERT_EQ(G.Plot_Driver.premier_point, 0);
  int zero_lines = 0;
  for (const platform::Primitive& q : drawn())
    if (q.kind == platform::Primitive_Kind::Line && q.points.size() == 2 && std::fabs(q.points[0].y - wy(G, -50.0)) < 1e-9 &&
        std::fabs(q.points[1].y - wy(G, -50.0)) < 1e-9)
      ++zero_lines;
  EXPECT_EQ(zero_lines, 0);
  G.View_Commands.plot_zero_difference = false;
  G.Plot_State.prof_fit_type.JANA2000_2006 = false;
  G.Plot_State.file_type.RIETVELD = false;
}

// The zero line stays asked for when a plain file of three patterns follows a profile plot; the
// points recorded are the profile plot's, and no zero line is drawn over the plain curves.
TEST(GravielPlotSeries, NoZeroLineOverAPlainFileAfterAProfilePlot) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  zero_line_profile_plot(G);
  dessin(G);
  ASSERT_TRUE(horizontal_line(wx(G, 21.0), wx(G, 31.0), wy(G, -50.0)));
  // A plain file of three patterns over the same X, the option still on.
  G.Plot_State.file_type.RIETVELD = false;
  G.Plot_State.prof_fit_type.Tavrel = false;
  for (int p = 1; p <= 3; ++p)
    for (int i = 1; i <= 11; ++i) G.Graviel_Params.Y(i, p) = 10.0 * p * i;
  dessin(G);
  EXPECT_EQ(G.Plot_Driver.premier_point, 1);
  EXPECT_EQ(G.Plot_Driver.dernier_point, 11);
  EXPECT_FALSE(horizontal_line(wx(G, 21.0), wx(G, 31.0), wy(G, -50.0)));
  G.View_Commands.plot_zero_difference = false;
}

// In an excluded region shown in its colour, a profile plot draws the line in the background
// colour: every curve of a profile, RIETAN or Jana file, only the difference curve of a powder
// CIF. The tick markers take their phase colours in profile and Jana files only.
TEST(GravielPlotSeries, ExcludedRegionsAndTickColoursOfEachProfileKind) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 4;
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.Lecture_ok = true;
  for (int p = 1; p <= 4; ++p) {
    G.Graviel_Params.trace_pattern(p) = 1;
    G.Graviel_Params.nombre_de_points(p) = 11;
    for (int i = 1; i <= 11; ++i) {
      G.Graviel_Params.X(i, p) = 20.0 + i;
      G.Graviel_Params.Y(i, p) = 100.0 * p + i;
    }
  }
  for (int i = 1; i <= 11; ++i) G.Graviel_Params.H_ref(i).i_phase = 2;
  G.Graviel_Params.pattern(2).color = 0x00AA00;
  G.Plot_Driver.colored_tics = true;
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 24.5;
  G.Graviel_Params.AHIGH(1) = 26.5;
  G.Plot_Driver.plot_in_excluded_regions = true;
  G.Settings.excluded_region_color = 0x123456;
  const int back = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
  struct Kind {
    const char* name;
    bool Prof_Fit_Switches::*kind;
    int pen1, pen3;  // the pen in the region for curves 1 and 3
    bool tick_colours;
  } kinds[] = {{"profile", &Prof_Fit_Switches::Tavrel, back, back, true},
               {"Jana", &Prof_Fit_Switches::JANA2000_2006, back, back, true},
               {"RIETAN", &Prof_Fit_Switches::Rietan2000, back, back, false},
               {"CIF", &Prof_Fit_Switches::CIF, 0x123456, back, false}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
    G.Plot_State.prof_fit_type.*k.kind = true;
    for (int p = 1; p <= 3; ++p) G.Graviel_Params.PRF_pattern(p).style = 1;
    G.Graviel_Params.PRF_pattern(4).style = 0;
    G.Graviel_Params.PRF_pattern(4).size = 3.0;
    dessin(G);
    for (int p : {1, 3}) {
      // The segment that ends at the first point in the region (X 25).
      const int pen = line_colour(wx(G, 24.0), wy(G, 100.0 * p + 4), wx(G, 25.0), wy(G, 100.0 * p + 5));
      EXPECT_EQ(pen, p == 1 ? k.pen1 : k.pen3) << "curve " << p;
    }
    bool green = false;
    for (const platform::Primitive& q : drawn()) green = green || q.colour == 0x00AA00;
    EXPECT_EQ(green, k.tick_colours);
  }
  G.Plot_Driver.nombre_de_regions_exclues = 0;
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  G.Plot_State.file_type.RIETVELD = false;
}

// The integrated-intensity plot of the refinement program's crystal results takes open circles
// and no lines; another plot keeps its curves' styles.
TEST(GravielPlotSeries, IntegratedPlotDefaultsOnlyForCrystalResults) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Plot_State.Lecture_ok = true;
  G.Graviel_Params.trace_pattern(1) = 1;
  G.Graviel_Params.nombre_de_points(1) = 3;
  for (int i = 1; i <= 3; ++i) {
    G.Graviel_Params.X(i, 1) = i;
    G.Graviel_Params.Y(i, 1) = 10.0 * i;
  }
  G.Plot_State.plot_in_positive_order = true;
  G.Appearance_Dialogs.modif_pattern_style = G.Appearance_Dialogs.modif_pattern_marker = false;
  for (const bool xtal : {false, true}) {
    SCOPED_TRACE(xtal);
    G.Graviel_Params.PRF_pattern(1).style = 1;
    G.Graviel_Params.PRF_pattern(1).type = 0;
    G.Data_Import.single_crystal_prf = xtal;
    dessin(G);
    EXPECT_EQ(G.Graviel_Params.PRF_pattern(1).style, xtal ? 0 : 1);
    EXPECT_EQ(G.Graviel_Params.PRF_pattern(1).type, xtal ? 4 : 0);
  }
  // In the reverse drawing order the styles stay; a picture drawn in forward order takes them.
  G.Plot_State.plot_in_positive_order = false;
  G.Graviel_Params.PRF_pattern(1).style = 1;
  dessin(G);
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(1).style, 1);
  plot_patterns_in_main_window(G);
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(1).style, 0);
  // So does a drawing over the picture in forward order (a picked point's), after a full
  // redraw in reverse order left the styles.
  G.Graviel_Params.PRF_pattern(1).style = 1;
  dessin(G);
  ASSERT_EQ(G.Graviel_Params.PRF_pattern(1).style, 1);
  trace_patterns_in_main_window(G);
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(1).style, 0);
  G.Plot_State.plot_in_positive_order = true;
  G.Data_Import.single_crystal_prf = false;
}

TEST(GravielPlotSeries, PreviousAndNextProfilesOfASeveralDiffractogramCif) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 6; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 200);
  G.Data_Import.refinement_prf_mode = false;
  const auto dir = graviel_test::scratch("cifseries");
  graviel_test::write_file(dir / "m.cif", three_profile_cif());
  load_cif(G, dir / "m.cif");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Raw_Readers.n_refinement_prf, 3);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "profile1");
  ASSERT_TRUE(rw_control(G, 2015));  // the first: nothing happens
  EXPECT_EQ(G.Data_Import.prf_index, 1);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 100.0);
  // The profiles are read on from the file, the plot is not reset: a zoom stays, and another
  // reader's use of the data unit meanwhile does not move the place of the next profile.
  G.Plot_State.zoom = true;
  G.Plot_State.zoom_Xmin = 11.0, G.Plot_State.zoom_Xmax = 13.0, G.Plot_State.zoom_Ymin = 0.0, G.Plot_State.zoom_Ymax = 400.0;
  G.Data_Import.data_line = 2;
  // Forward to the last and one step beyond (nothing), then back.
  for (int k : {2, 3, 3}) {
    ASSERT_TRUE(rw_control(G, 2016));
    EXPECT_EQ(G.Data_Import.prf_index, k);
    EXPECT_EQ(G.Text_Fonts.legend_main.text, "profile" + std::to_string(k));
    EXPECT_EQ(G.Graviel_Params.Y(2, 1), 100.0 * k + 1);
    EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(   1   0   " + std::to_string(k) + ")");
  }
  ASSERT_TRUE(rw_control(G, 2015));
  EXPECT_EQ(G.Data_Import.prf_index, 2);
  EXPECT_EQ(G.Graviel_Params.Y(5, 1), 204.0);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "profile2");
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_TRUE(G.Plot_State.zoom);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 11.0);
  EXPECT_EQ(G.Plot_State.zoom_Xmax, 13.0);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  G.Data_Import.refinement_prf_mode = false;
}

// A profile of the CIF reached by the buttons is shown as read: one with a single reflection is
// drawn, without the loader's one-point refusal.
TEST(GravielPlotSeries, CifProfileWithOneReflectionIsShownWhenSteppedTo) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 6; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 200);
  G.Data_Import.refinement_prf_mode = false;
  const auto dir = graviel_test::scratch("cifonerefl");
  graviel_test::write_file(dir / "m.cif", graviel_test::cif_profiles(2, true));
  load_cif(G, dir / "m.cif");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Raw_Readers.n_refinement_prf, 2);
  ASSERT_TRUE(rw_control(G, 2016));
  EXPECT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Data_Import.prf_index, 2);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 1);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "profile2");
  EXPECT_TRUE(graviel_test::box_texts().empty());
  G.Data_Import.refinement_prf_mode = false;
}

TEST(GravielPlotSeries, NumberedFilesOfAMultiPatternRefinement) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 6; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 200);
  const auto dir = graviel_test::scratch("multiprf");
  G.Plot_State.multi_pattern = true;
  G.Links.multi_NPAT = 10;
  G.Plot_State.index_prf = 9;
  G.Graviel_Params.data_file(1).name = (dir / "run_9.prf").string();
  // From run_9 forward: run_10, which is missing; the message names it and the state is reset.
  ASSERT_TRUE(rw_control(G, 2016));
  EXPECT_EQ(G.Plot_State.index_prf, 10);
  EXPECT_EQ(graviel_test::box_texts(),
            std::vector<std::string>{" ! The " + (dir / "run_10.prf").string() + "doesn't exist !"});
  EXPECT_EQ(G.Plot_State.Npat, 0);
  ASSERT_TRUE(rw_control(G, 2016));  // the last of the series: nothing more
  EXPECT_EQ(graviel_test::box_texts().size(), 1u);

  // The "_" is looked for in the file's own name: one of its folder would name a file elsewhere
  // ("old_2.prf" beside the folder); a name without one keeps its text before the number.
  const fs::path sub = dir / "old_runs";
  G.Plot_State.multi_pattern = true;
  G.Links.multi_NPAT = 3;
  G.Plot_State.index_prf = 1;
  G.Graviel_Params.data_file(1).name = (sub / "run.prf").string();
  platform::Scripted.records.clear();
  ASSERT_TRUE(rw_control(G, 2016));
  EXPECT_EQ(G.Plot_State.current_file_name, (sub / "run.prf2.prf").string());
  EXPECT_EQ(graviel_test::box_texts(),
            std::vector<std::string>{" ! The " + (sub / "run.prf2.prf").string() + "doesn't exist !"});
  // The text from the last "." goes after the number, also where that "." comes before the "_".
  G.Plot_State.multi_pattern = true;
  G.Links.multi_NPAT = 3;
  G.Plot_State.index_prf = 1;
  G.Graviel_Params.data_file(1).name = (dir / "run.x_1").string();
  platform::Scripted.records.clear();
  ASSERT_TRUE(rw_control(G, 2016));
  EXPECT_EQ(G.Plot_State.current_file_name, (dir / "run.x_2.x_1").string());
  // Past 99 the number does not fit its two places: the name holds asterisks, said missing.
  G.Plot_State.multi_pattern = true;
  G.Links.multi_NPAT = 100;
  G.Plot_State.index_prf = 99;
  G.Graviel_Params.data_file(1).name = (dir / "run_99.prf").string();
  platform::Scripted.records.clear();
  ASSERT_TRUE(rw_control(G, 2016));
  EXPECT_EQ(G.Plot_State.current_file_name, (dir / "run_**.prf").string());
  G.Plot_State.multi_pattern = false;
  G.Links.multi_NPAT = 0;
}

// The next file of a multi-pattern run is read and shown as the refinement program's profile
// file, as the first one was: the reset before it clears the profile kind.
TEST(GravielPlotSeries, NextFileOfAMultiPatternRunIsShownAsARefinementProfile) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 4; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 200);
  const auto dir = graviel_test::scratch("multinext");
  graviel_test::write_file(dir / "run_2.prf", graviel_test::small_prf("Second pattern"));
  G.Plot_State.multi_pattern = true;
  G.Links.multi_NPAT = 2;
  G.Plot_State.index_prf = 1;
  G.Plot_State.prof_fit_type.Tavrel = true;
  G.Graviel_Params.data_file(1).name = (dir / "run_1.prf").string();
  ASSERT_TRUE(rw_control(G, 2016));
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.index_prf, 2);
  EXPECT_EQ(G.Plot_State.current_file_name, (dir / "run_2.prf").string());
  EXPECT_TRUE(G.Plot_State.file_type.RIETVELD);
  EXPECT_TRUE(G.Plot_State.prof_fit_type.Tavrel);
  // The menus treat it as such a file: no wavelength is entered over it.
  const platform::Menu_Item* m = platform::Resources.menus.at(Main_Menu).item(501);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->greyed);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  G.Plot_State.multi_pattern = false;
  G.Links.multi_NPAT = 0;
}

// The profile of a refinement of one pattern marked as a multi-pattern run: the buttons step
// through the run's numbered files only, and there is no other; the folder's files are not read.
TEST(GravielPlotSeries, MultiPatternRunOfOnePatternDoesNotStepThroughTheFolder) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 4; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 200);
  const auto dir = graviel_test::scratch("multione");
  G.Plot_State.multi_pattern = true;
  G.Links.multi_NPAT = 1;
  G.Plot_State.index_prf = 1;
  G.Data_Import.prf_browse = true;
  G.Data_Import.prf_file_list = {"a_1.prf", "b.prf"};
  G.Data_Import.n_prf_in_folder = 2;
  G.Data_Import.prf_index = 1;
  G.Graviel_Params.data_file(1).name = (dir / "a_1.prf").string();
  G.Plot_State.current_file_name = G.Graviel_Params.data_file(1).name;
  for (int id : {2016, 2015}) {
    ASSERT_TRUE(rw_control(G, id));
    EXPECT_EQ(G.Plot_State.index_prf, 1) << id;
    EXPECT_EQ(G.Data_Import.prf_index, 1) << id;
    EXPECT_EQ(G.Plot_State.current_file_name, (dir / "a_1.prf").string()) << id;
    EXPECT_TRUE(graviel_test::box_texts().empty()) << id;
  }
  G.Plot_State.multi_pattern = false;
  G.Links.multi_NPAT = 0;
  G.Data_Import.prf_browse = false;
  G.Data_Import.prf_file_list.clear();
  G.Data_Import.n_prf_in_folder = G.Data_Import.prf_index = 0;
}

// The profile files listed in the folder of the file shown are read from that folder.
TEST(GravielPlotSeries, FilesListedInTheFolderAreReadFromIt) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 4; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 200);
  const auto dir = graviel_test::scratch("prffolder");
  G.Data_Import.prf_browse = true;
  G.Data_Import.prf_file_list = {"a.prf", "b.prf"};
  G.Data_Import.n_prf_in_folder = 2;
  G.Data_Import.prf_index = 1;
  G.Graviel_Params.data_file(1).name = (dir / "a.prf").string();
  ASSERT_TRUE(rw_control(G, 2016));
  EXPECT_EQ(G.Data_Import.prf_index, 2);
  EXPECT_EQ(G.Plot_State.current_file_name, (dir / "b.prf").string());
  EXPECT_EQ(graviel_test::box_texts(),
            std::vector<std::string>{" ! The " + (dir / "b.prf").string() + "doesn't exist !"});
  G.Data_Import.prf_browse = false;
  G.Data_Import.prf_file_list.clear();
  G.Data_Import.n_prf_in_folder = G.Data_Import.prf_index = 0;
}

// Stepping back through a folder of Jana profiles reads the earlier file as a Jana profile too,
// not in the refinement program's layout (which would misread it).
TEST(GravielPlotSeries, PreviousFileOfTheFolderKeepsTheProfileFormatInForce) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int i = 0; i < 4; ++i) s.box();
  graviel_test::start(G, std::move(s), 6, 200);
  const auto dir = graviel_test::scratch("prfjana");
  G.Plot_State.my_cmd_line_default_format_prf = 102;
  G.Data_Import.prf_browse = true;
  G.Data_Import.prf_file_list = {"a.prf", "b.prf"};
  G.Data_Import.n_prf_in_folder = 2;
  G.Data_Import.prf_index = 2;
  G.Graviel_Params.data_file(1).name = (dir / "b.prf").string();
  ASSERT_TRUE(rw_control(G, 2015));
  EXPECT_EQ(G.Data_Import.prf_index, 1);
  EXPECT_EQ(G.Plot_State.Num_file_format, 102);
  EXPECT_TRUE(G.Plot_State.prof_fit_type.JANA2000_2006);
  EXPECT_FALSE(G.Plot_State.prof_fit_type.Tavrel);
  G.Data_Import.prf_browse = false;
  G.Data_Import.prf_file_list.clear();
  G.Data_Import.n_prf_in_folder = G.Data_Import.prf_index = 0;
}

}  // namespace

