// The drawing of the main window, the box zoom and the coordinate read-out, driven by the
// user's mouse through the scripted backend.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "graviel_fixture.h"
#include "graviel_samples.h"
#include "graviel/testing/all_units.h"
#include "graviel/import/data_import.h"
#include "graviel/links/sequential_plot.h"
#include "graviel/links/stop_file.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/plot/text_fonts.h"
#include "text/fixed_format.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

platform::Event mouse(int type, double fx, double fy, int button = 1) {
  platform::Event e;
  e.type = type;
  e.value = button;
  e.window = 0;
  e.x = fx;
  e.y = 1.0 - fy;  // drawing units run upwards
  return e;
}

// Loads a small two-column pattern (X 10..30, Y 0..400) and draws it.
void load_parabola(graviel::Graviel_Job& G) {
  const auto dir = graviel_test::scratch("plot");
  std::string text;
  for (int i = 0; i <= 20; ++i) text += std::to_string(10 + i) + " " + std::to_string(i * i) + "\n";
  graviel_test::write_file(dir / "p.xy", text);
  G.Plot_State.current_file_name = (dir / "p.xy").string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  dessin(G);
}

void run_loop(graviel::Graviel_Job& G) {
  G.Plot_State.skip_exit_message = true;
  push_kit::Set_Mouse_Handler([&G](const platform::Event& e) { main_window_mouse(G, e); });
  push_kit::Set_Dispatcher([&G](int id) {
    if (!rw_control(G, id) && id == Exit_Command) shutdown_check(G);
  });
  push_kit::Run_Message_Loop(Exit_Command);
  G.Plot_State.skip_exit_message = false;
}

// The data value at a window fraction, from the frame of the last redraw.
double x_at(graviel::Graviel_Job& G, double f) { return G.Plot_Driver.first_X + (f - G.Plot_Driver.frame_left) * (G.Plot_Driver.last_X - G.Plot_Driver.first_X) / (G.Plot_Driver.frame_right - G.Plot_Driver.frame_left); }
double y_at(graviel::Graviel_Job& G, double f) { return G.Plot_Driver.first_y + (G.Plot_Driver.frame_bottom - f) * (G.Plot_Driver.last_y - G.Plot_Driver.first_y) / (G.Plot_Driver.frame_bottom - G.Plot_Driver.frame_top); }

TEST(GravielPlot, FrameAndCurveOfOnePattern) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  EXPECT_EQ(G.Plot_Driver.first_X, 10.0);
  EXPECT_EQ(G.Plot_Driver.last_X, 30.0);
  EXPECT_EQ(G.Plot_Driver.first_y, 0.0);
  EXPECT_EQ(G.Plot_Driver.last_y, 400.0);
  // Every segment of the curve lies inside the frame, and the frame's graduation labels run
  // from the first to the last X.
  const platform::Drawing& d = platform::window(0)->drawing;
  int segments = 0;
  std::vector<std::string> labels;
  for (const platform::Primitive& p : d.primitives) {
    if (p.kind == platform::Primitive_Kind::Line && p.colour == G.Graviel_Params.pattern(1).color) {
      ++segments;
      for (const platform::Point& q : p.points) {
        EXPECT_GE(q.x, G.Plot_Driver.frame_left - 0.003);  // a marker may reach over the edge
        EXPECT_LE(q.x, G.Plot_Driver.frame_right + 0.003);
      }
    }
    if (p.kind == platform::Primitive_Kind::Text) labels.push_back(p.text);
  }
  EXPECT_GE(segments, 20);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "10"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "30"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), "2\xCE\xB8 (\xC2\xB0)"), labels.end());  // the 2theta legend
}

// The graduation labels are written in their own fonts and colours; an X label 0.02 below the
// frame, a Y label 0.015 above its graduation and ending 0.02 left of the frame at 0.01 per
// character.
TEST(GravielPlot, GraduationLabelsTakeTheirFontsAndColours) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Plot_State.grad_X.color = 0x0000C0;
  G.Plot_State.grad_Y.color = 0x00C000;
  G.Plot_State.grad_X.font.size = 14;
  G.Plot_State.grad_Y.font.size = 8;
  G.Plot_State.grad_Y.font.face = "Courier New";
  load_parabola(G);
  bool x_label = false, y_label = false;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives) {
    if (p.kind != platform::Primitive_Kind::Text) continue;
    if (p.text == "2\xCE\xB8 (\xC2\xB0)") {
      EXPECT_NE(p.font_name, "Courier New");  // the X legend keeps its own face
    }
    if (p.text == "30") {  // the last X graduation
      x_label = true;
      EXPECT_EQ(p.colour, 0x0000C0);
      EXPECT_NEAR(p.char_height, platform::point_size_height(14), 1e-12);
      EXPECT_NEAR(p.points[0].x, G.Plot_Driver.frame_right - 0.5 * 0.01 * 2, 1e-9);
      EXPECT_NEAR(p.points[0].y, 1.0 - (G.Plot_Driver.frame_bottom + 0.02), 1e-9);  // 0.02 below the frame
    }
    if (p.text == "400") {  // the last Y graduation
      y_label = true;
      EXPECT_EQ(p.colour, 0x00C000);
      EXPECT_NEAR(p.char_height, platform::point_size_height(8), 1e-12);
      EXPECT_EQ(p.font_name, "Courier New");
      EXPECT_NEAR(p.points[0].x, G.Plot_Driver.frame_left - 0.02 - 0.01 * 3, 1e-9);
      EXPECT_NEAR(p.points[0].y, 1.0 - (G.Plot_Driver.frame_top - 0.015), 1e-9);  // 0.015 above the top graduation
    }
  }
  EXPECT_TRUE(x_label);
  EXPECT_TRUE(y_label);
}

TEST(GravielPlot, BoxZoomReadOutAndUnzoom) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  const double fx0 = 0.3, fy0 = 0.2, fx1 = 0.6, fy1 = 0.5;
  const double x0 = x_at(G, fx0), x1 = x_at(G, fx1), ytop = y_at(G, fy0), ybottom = y_at(G, fy1);
  const double rx = 0.45, ry = 0.4;
  s.event(mouse(platform::Event_Mouse_Move, rx, ry, 0))
      .event(mouse(platform::Event_Mouse_Down, fx0, fy0))
      .event(mouse(platform::Event_Mouse_Move, 0.5, 0.4))
      .event(mouse(platform::Event_Mouse_Up, fx1, fy1))
      .event(platform::Event{platform::Event_Close_Request});
  const platform::Window saved = *platform::window(0);
  platform::use_scripted_backend(s);
  platform::open_window(saved);
  // The read-out of the first move, in the frame of the whole pattern.
  const std::string expect_x = "X = " + fixfmt::F(x_at(G, rx), 12, 5);
  const std::string expect_y = fixfmt::trimmed("Y = " + fixfmt::G(y_at(G, ry), 12, 5));
  run_loop(G);
  EXPECT_TRUE(G.Plot_State.zoom);
  EXPECT_NEAR(G.Plot_State.zoom_Xmin, x0, 1e-9);
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, x1, 1e-9);
  // No rubber rectangle stays in the redrawn picture.
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives) EXPECT_FALSE(p.xor_mode);
  EXPECT_NEAR(G.Plot_State.zoom_Ymin, ybottom, 1e-9);
  EXPECT_NEAR(G.Plot_State.zoom_Ymax, ytop, 1e-9);
  // The redraw keeps the boxed window, its axes running from graduation to graduation.
  EXPECT_LE(G.Plot_Driver.first_X, x0);
  EXPECT_GT(G.Plot_Driver.first_X, x0 - G.Plot_Driver.div_x);
  EXPECT_GE(G.Plot_Driver.last_y, ytop);
  EXPECT_LT(G.Plot_Driver.last_y, ytop + G.Plot_Driver.div_y);
  const auto statuses = platform::Scripted.of("status");
  bool seen = false;
  for (const auto& r : statuses)
    if (r.detail.find(expect_x) != std::string::npos && r.detail.find(expect_y) != std::string::npos) seen = true;
  EXPECT_TRUE(seen) << expect_x << " " << expect_y;

  // A click (no movement) does not zoom; a right click goes back to the whole pattern.
  platform::Script s2;
  // The pointer goes out and back before the release: a click, and the rubber rectangle drawn
  // meanwhile is gone.
  s2.event(mouse(platform::Event_Mouse_Down, 0.5, 0.5))
      .event(mouse(platform::Event_Mouse_Move, 0.6, 0.6))
      .event(mouse(platform::Event_Mouse_Move, 0.62, 0.65))
      .event(mouse(platform::Event_Mouse_Up, 0.5, 0.5))
      .event(platform::Event{platform::Event_Close_Request});
  const platform::Window w2 = *platform::window(0);
  platform::use_scripted_backend(s2);
  platform::open_window(w2);
  const std::size_t before = platform::window(0)->drawing.primitives.size();
  run_loop(G);
  EXPECT_TRUE(G.Plot_State.zoom);
  EXPECT_NEAR(G.Plot_State.zoom_Xmin, x0, 1e-9);
  EXPECT_EQ(platform::window(0)->drawing.primitives.size(), before);
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives) EXPECT_FALSE(p.xor_mode);
  platform::Script s3;
  s3.event(mouse(platform::Event_Mouse_Down, 0.5, 0.5, 3))
      .event(mouse(platform::Event_Mouse_Up, 0.5, 0.5, 3))
      .event(platform::Event{platform::Event_Close_Request});
  const platform::Window w3 = *platform::window(0);
  platform::use_scripted_backend(s3);
  platform::open_window(w3);
  run_loop(G);
  EXPECT_FALSE(G.Plot_State.zoom);
  EXPECT_EQ(G.Plot_Driver.first_X, 10.0);
  EXPECT_EQ(G.Plot_Driver.last_X, 30.0);
}

// Only the zoom pointer asks for the finished drag: while a mode picks points, a drag with the
// left button draws no rubber rectangle and zooms nothing; the zoom pointer's drag draws one.
TEST(GravielPlot, RubberRectangleOnlyForTheZoomPointer) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  auto rubber_shown = [] {
    for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
      if (p.xor_mode) return true;
    return false;
  };
  for (const bool picking : {true, false}) {
    SCOPED_TRACE(picking ? "picking background points" : "zoom pointer");
    G.Calc_State.create_Background = picking;
    main_window_mouse(G, mouse(platform::Event_Mouse_Down, 0.3, 0.3));
    main_window_mouse(G, mouse(platform::Event_Mouse_Move, 0.5, 0.5));
    EXPECT_EQ(rubber_shown(), !picking);
    main_window_mouse(G, mouse(platform::Event_Mouse_Up, 0.5, 0.5));
    EXPECT_FALSE(rubber_shown());
    EXPECT_EQ(G.Plot_State.zoom, !picking);
  }
  G.Calc_State.create_Background = false;
}

TEST(GravielPlot, BoxZoomGivesAutomaticGraduationsAgain) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  // User graduations on both axes: three intervals, fixed first and last values.
  G.Plot_State.grad_auto_X = G.Plot_State.grad_auto_Y = false;
  G.Plot_State.auto_first_grad_X = G.Plot_State.auto_last_grad_X = false;
  G.Plot_State.auto_first_grad_Y = G.Plot_State.auto_last_grad_Y = false;
  mouse_zoom(G, Mouse_Drag_End, 0.5, 0.5, 0.3, 0.2, 0.6, 0.5);
  EXPECT_TRUE(G.Plot_State.zoom);
  EXPECT_TRUE(G.Plot_State.grad_auto_X && G.Plot_State.grad_auto_Y);
  EXPECT_TRUE(G.Plot_State.auto_first_grad_X && G.Plot_State.auto_last_grad_X);
  EXPECT_TRUE(G.Plot_State.auto_first_grad_Y && G.Plot_State.auto_last_grad_Y);
  // The axes run from graduation to graduation of the boxed window.
  EXPECT_EQ(G.Plot_Driver.first_X, G.Plot_Driver.borne_inf_x);
  EXPECT_EQ(G.Plot_Driver.last_X, G.Plot_Driver.borne_sup_x);
}

TEST(GravielPlot, RoundGraduationSteps) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    double lo, hi, step, first;
    int n;
  };
  // The step: a tenth of the range raised to the next whole multiple of its leading power of ten
  // (the range rescaled by tens until that power is at least 10); the first graduation: a
  // multiple of that power, not of the step.
  for (const Case& c : {Case{0.0, 95.0, 10.0, 0.0, 10}, Case{0.7, 0.95, 0.03, 0.7, 9},
                        Case{-3.5, 6.3, 1.0, -3.5, 10}, Case{10.0, 30.0, 2.0, 10.0, 10},
                        Case{9.97, 160.03, 20.0, 0.0, 9}, Case{-8000.0, 16000.0, 3000.0, -8000.0, 8},
                        Case{-730.0, 2950.0, 400.0, -800.0, 10}, Case{0.0, 9.0, 0.9, 0.0, 10},
                        // 0.57 rescaled is 5699.999..: its power of ten below it is 5690 (no tolerance).
                        Case{0.57, 0.6, 0.003, 0.569, 11}}) {
    double step = 0, first = 0, last = 0;
    int n = 0;
    graduations_automatiques(G, c.lo, c.hi, step, n, first, last);
    EXPECT_NEAR(step, c.step, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_NEAR(first, c.first, 1e-12) << c.lo << ".." << c.hi;
    EXPECT_EQ(n, c.n) << c.lo << ".." << c.hi;
    EXPECT_NEAR(last, c.first + c.n * c.step, 1e-9);
    EXPECT_GE(last, c.hi);
  }
}

// With the graduations starting at a value of the user's and the axis ending at the last
// graduation, a label stands at the place of its value in the data's mapping.
TEST(GravielPlot, LabelsOfAUserFirstGraduationStandAtTheirValues) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  G.Plot_State.auto_first_grad_X = false;
  G.Plot_Driver.first_grad_X = 11.0;
  dessin(G);
  ASSERT_EQ(G.Plot_Driver.first_X, 10.0);
  ASSERT_GT(G.Plot_Driver.last_X, 30.0);  // 11 + 10 steps of 2
  bool found = false;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text && p.text == "21") {
      found = true;
      const double at = G.Plot_Driver.frame_left + (21.0 - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X;
      EXPECT_NEAR(p.points[0].x, at - 0.5 * 0.01 * 2, 1e-9);
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 21);  // the last point, at 30, is inside the frame
  EXPECT_LE(G.Graviel_Params.X(21, 1), G.Plot_Driver.last_X);
}

// A user's graduations with no count of intervals take five: the division by the count would
// put every graduation at no position.
TEST(GravielPlot, UserGraduationsWithoutACountTakeFive) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  G.Plot_State.grad_auto_X = false;
  G.Plot_Driver.x_nb_grad = 0;
  dessin(G);
  EXPECT_EQ(G.Plot_Driver.x_nb_grad, 5);
  EXPECT_NEAR(G.Plot_Driver.div_x, 4.0, 1e-12);
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    for (const platform::Point& q : p.points) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
  // A negative count divides as it is: the range over -2 intervals, and no graduation to draw.
  G.Plot_Driver.x_nb_grad = -2;
  dessin(G);
  EXPECT_EQ(G.Plot_Driver.x_nb_grad, -2);
  EXPECT_NEAR(G.Plot_Driver.div_x, -10.0, 1e-12);
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    for (const platform::Point& q : p.points) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
  G.Plot_State.grad_auto_X = true;
}

// A graduation label takes the decimals its value needs with at most four places: 10.10001 is
// written "10.1", not with four decimals.
TEST(GravielPlot, GraduationLabelsTakeTheDecimalsOfFourPlaces) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  G.Plot_State.grad_auto_X = false;
  G.Plot_State.auto_first_grad_X = G.Plot_State.auto_last_grad_X = false;
  G.Plot_Driver.first_grad_X = 10.10001;
  G.Plot_Driver.last_grad_X = 30.10001;
  G.Plot_Driver.x_nb_grad = 4;
  dessin(G);
  std::vector<std::string> labels;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text) labels.push_back(p.text);
  for (const char* v : {"10.1", "15.1", "20.1", "25.1", "30.1"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), v), labels.end()) << v;
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "10.1000"), labels.end());
  G.Plot_State.grad_auto_X = G.Plot_State.auto_first_grad_X = G.Plot_State.auto_last_grad_X = true;
}

// A graduation label wider than 16 characters is written whole: cut to 16, 2e16 would read as
// 2e15.
TEST(GravielPlot, AGraduationLabelWiderThanSixteenCharactersIsWrittenWhole) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  G.Plot_State.zoom = true;
  G.Plot_State.zoom_Ymin = 0.0;
  G.Plot_State.zoom_Ymax = 2.0e16;
  dessin(G);
  ASSERT_EQ(G.Plot_Driver.borne_sup_y, 2.0e16);
  bool whole = false, cut = false;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives) {
    if (p.kind != platform::Primitive_Kind::Text) continue;
    if (p.text == "20000000000000000") whole = true;
    if (p.text == "2000000000000000" && p.points[0].y > 1.0 - G.Plot_Driver.frame_top) cut = true;
  }
  EXPECT_TRUE(whole);
  EXPECT_FALSE(cut);
  EXPECT_NEAR(G.Plot_Driver.pixel_X_text, G.Plot_Driver.frame_left - 0.02 - 0.01 * 17, 1e-12);
  G.Plot_State.zoom = false;
}

// A negative Y graduation gets its tick but a label only with the negative graduations on; with
// no frame side the ticks and labels are still drawn; four minor ticks lie between two
// graduations, none before the first.
TEST(GravielPlot, NegativeLabelsSidelessFrameAndMinorTicks) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Plot_State.frame_color = 0x123456;
  load_parabola(G);
  for (const bool negative : {false, true}) {
    SCOPED_TRACE(negative);
    G.Plot_Driver.write_neg_grad = negative;
    G.Plot_Driver.frame_line_thickness = 0;
    G.Plot_State.zoom = true;
    G.Plot_State.zoom_Ymin = -500.0;
    G.Plot_State.zoom_Ymax = 500.0;
    dessin(G);
    ASSERT_EQ(G.Plot_Driver.borne_inf_y, -500.0);
    const double b = 1.0 - G.Plot_Driver.frame_bottom, l = G.Plot_Driver.frame_left;
    const double y500 = 1.0 - G.Plot_Driver.frame_bottom;  // the first Y graduation lies on the bottom
    bool label = false, tick = false, side = false;
    int minor_x = 0;
    for (const platform::Primitive& p : platform::window(0)->drawing.primitives) {
      if (p.kind == platform::Primitive_Kind::Text && p.text == "-500") label = true;
      if (p.kind != platform::Primitive_Kind::Line || p.colour != 0x123456) continue;
      const platform::Point a = p.points[0], c = p.points[1];
      if (std::fabs(a.y - c.y) < 1e-12 && std::fabs(a.y - y500) < 1e-9 && std::fabs(c.x - l) < 1e-12) tick = true;
      if (std::fabs(a.x - c.x) > 0.5 || std::fabs(a.y - c.y) > 0.5) side = true;
      if (std::fabs(a.x - c.x) < 1e-12 && std::fabs(c.y - b) < 1e-12 && std::fabs(a.y - c.y - 0.0025 * G.Plot_Driver.x_minor_length) < 1e-12) {
        ++minor_x;
        EXPECT_GT(a.x, l + 1e-9);
      }
    }
    EXPECT_EQ(label, negative);
    EXPECT_TRUE(tick);
    EXPECT_FALSE(side);
    EXPECT_EQ(minor_x, 4 * G.Plot_Driver.x_nb_grad);
  }
  G.Plot_Driver.frame_line_thickness = 3;
  G.Plot_State.zoom = false;
}

// The frame sides, the major and the minor ticks take the frame's colour and one scale of pen
// width; the leftmost Y label is kept for the Y legend.
TEST(GravielPlot, FramePensShareOneScaleAndTheLeftmostLabelIsKept) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Plot_State.frame_color = 0x123456;
  G.Plot_State.grad_X.color = 0x0000C0;  // the labels' colours are not the ticks'
  G.Plot_State.grad_Y.color = 0x00C000;
  G.Plot_Driver.frame_line_thickness = G.Plot_Driver.x_tick_width = G.Plot_Driver.y_tick_width = 2;
  G.Plot_Driver.x_minor_width = G.Plot_Driver.y_minor_width = 2;
  load_parabola(G);
  std::set<double> widths;
  int lines = 0;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Line && p.colour == 0x123456) {
      ++lines;
      widths.insert(p.line_width);
    }
  EXPECT_GT(lines, 40);  // sides, major and minor ticks
  EXPECT_EQ(widths.size(), 1u);
  // "400", three characters 0.02 left of the frame, is the widest label.
  EXPECT_NEAR(G.Plot_Driver.pixel_X_text, G.Plot_Driver.frame_left - 0.02 - 0.01 * 3, 1e-12);
}

TEST(GravielPlot, ReadOutOutsideTheFrameShowsBareLabels) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  affichage_coordonnees(G, G.Plot_Driver.frame_left, 0.5);  // on the left edge
  EXPECT_EQ(G.Log_Status.status_items[4].text, "X = ");
  EXPECT_EQ(G.Log_Status.status_items[5].text, "Y = ");
  G.Plot_State.scale_Y.linear = false;
  G.Plot_State.scale_Y.LOG = true;
  double fy = 0;
  get_coord_pixel(G, "Y", 0.0, fy);  // ln I = 0 lies inside only when the frame holds it
  G.Plot_Driver.first_y = -1.0;
  G.Plot_Driver.last_y = 1.0;
  G.Plot_Driver.coef_gr_Y = (G.Plot_Driver.frame_bottom - G.Plot_Driver.frame_top) / 2.0;
  get_coord_pixel(G, "Y", 0.0, fy);
  affichage_coordonnees(G, 0.5, fy);
  EXPECT_EQ(G.Log_Status.status_items[5].text, "Y = " + fixfmt::G(0.0, 12, 5) + " / I = " + fixfmt::G(1.0, 12, 5));
  // Above the frame the Y fraction is the frame's top.
  get_coord_pixel(G, "Y", 5.0, fy);
  EXPECT_EQ(fy, G.Plot_Driver.frame_top);
  double fx = 0;
  get_coord_pixel(G, "X", G.Plot_Driver.first_X - 1.0, fx);
  EXPECT_LT(fx, G.Plot_Driver.frame_left);
  // The axis is compared over the length given, as a blank-padded field.
  double padded = -9.0;
  get_coord_pixel(G, "X ", G.Plot_Driver.first_X, padded, 2);
  EXPECT_EQ(padded, G.Plot_Driver.frame_left);
  double other = -9.0;
  get_coord_pixel(G, "XY", G.Plot_Driver.first_X, other, 2);
  EXPECT_EQ(other, -9.0);
}

TEST(GravielPlot, RietveldPlotHasTicksBelowTheDifference) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("plot_prf");
  // A small profile file of the current layout: 2 phases, 5 points, 3 reflections.
  const std::string t = graviel_test::small_prf("Test title", {0, 0, -12}, {{{1, 0, 0}, {1, 1, 0}, {-2, 1, 3}}});
  graviel_test::write_file(dir / "two.prf", t);
  graviel_test::start(G, platform::Script());
  G.Plot_State.current_file_name = (dir / "two.prf").string();
  G.Plot_State.Num_file_format = 101;
  G.Plot_State.run_Graviel_by_command_line = true;
  lecture_rietveld_file(G);
  G.Plot_State.run_Graviel_by_command_line = false;
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "Test title");
  EXPECT_EQ(G.Graviel_Params.H_ref(1).i_phase, 1);
  EXPECT_EQ(G.Graviel_Params.H_ref(2).i_phase, 1);
  EXPECT_EQ(G.Graviel_Params.H_ref(3).i_phase, 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(3).hkl, "( -2  1  3)");
  EXPECT_DOUBLE_EQ(G.Graviel_Params.H_ref(1).wave, 1.5406);
  // Rows below the lowest observed or calculated value strictly inside the X window (points 2
  // to 4): row 2 under row 1.
  const double lo = 40.0, range = 160.0;
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 4), lo - range / 20.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(3, 4), lo - 2.0 * range / 20.0);
  // The difference curve lies under both rows: offset lo - (1 x 2 + 1) x range x 0.2.
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 3), 10.0 - 12.0 + lo - 3.0 * range * 0.2);
  G.Text_Fonts.legend_filename.write = false;  // the file list's samples would add lines of the tick colour
  dessin(G);
  G.Text_Fonts.legend_filename.write = true;
  // Tick marks are drawn in the colour of the reflection features, one per reflection.
  int ticks = 0;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Line && p.colour == G.Graviel_Params.PRF_pattern(4).color) ++ticks;
  EXPECT_EQ(ticks, 3);
  // The window is the range of every curve, the tick rows included, with no further margin.
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Ymin, G.Plot_State.Ymini);
  EXPECT_DOUBLE_EQ(G.Plot_State.Ymini, std::min(G.Graviel_Params.Ymin(3), G.Graviel_Params.Ymin(4)));
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Xmin, 20.0);
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Xmax, 24.0);
  // The reflection texts are drawn last, over the frame and the title, and their font's menu
  // entry comes with them.
  const auto greyed = [] { return platform::Resources.menus.at(Main_Menu).item(819)->greyed; };
  EXPECT_TRUE(greyed());
  std::set<std::string> without;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text) without.insert(p.text);
  G.Plot_State.indices_hkl.write = true;
  for (int phase = 1; phase <= 2; ++phase) G.Graviel_Params.write_indices_reflexion(phase) = 1;
  dessin(G);
  EXPECT_FALSE(greyed());
  const auto& prims = platform::window(0)->drawing.primitives;
  std::size_t title = prims.size(), first_text = prims.size();
  for (std::size_t k = 0; k < prims.size(); ++k) {
    if (prims[k].kind != platform::Primitive_Kind::Text) continue;
    if (prims[k].text == "Test title") title = k;
    if (!without.count(prims[k].text) && first_text == prims.size()) first_text = k;
  }
  ASSERT_LT(title, prims.size());
  ASSERT_LT(first_text, prims.size());
  EXPECT_GT(first_text, title);
  G.Plot_State.indices_hkl.write = false;
  dessin(G);
  EXPECT_TRUE(greyed());
}

// After a failed reading the redraw draws nothing, with or without patterns in the store: the
// picture before stays.
TEST(GravielPlot, RedrawAfterAFailedReadingLeavesThePicture) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  const std::size_t drawn = platform::window(0)->drawing.primitives.size();
  for (int patterns : {1, 0}) {
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = patterns;
    G.Plot_State.Lecture_ok = false;
    dessin(G);
    EXPECT_EQ(platform::window(0)->drawing.primitives.size(), drawn) << patterns;
  }
}

// The redraw gives the cross cursor to the modes that pick points, the arrow to the zoom.
TEST(GravielPlot, RedrawShowsTheCursorOfTheMouseMode) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  load_parabola(G);
  EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Arrow);
  bool* modes[] = {&G.Calc_State.create_Background, &G.Calc_State.select_points, &G.Calc_State.integration,
                   &G.Menu_State.corvek_calcul, &G.Peak_Editing.add_peaks, &G.Peak_Editing.remove_peaks};
  for (bool* mode : modes) {
    *mode = true;
    dessin(G);
    EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Cross);
    *mode = false;
    dessin(G);
    EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Arrow);
  }
}

TEST(GravielPlot, ARewrittenProfileFileIsReplottedWhenThePointerMoves) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("plot_reload");
  auto write = [&](double peak) {
    std::string t = "Reload\n";
    char buf[256];
    std::snprintf(buf, sizeof buf, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, 3, 1.54, 1.54, 0.0, 0.0, 0.0, 0);
    t += buf;
    t += "     1     0     0\n 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
    for (int i = 0; i < 3; ++i) {
      const double y = i == 1 ? peak : 10.0;
      std::snprintf(buf, sizeof buf, "%12.4f\t%8.1f\t%8.1f\t%8.1f\t%8.1f\n", 20.0 + i, y, y, 0.0, 1.0);
      t += buf;
    }
    std::snprintf(buf, sizeof buf, "%12.4f\t%8s\t%8s\t%8s\t%8s\t%8d\t(%3d%3d%3d)\t%3d%3d\n", 21.0, "", "", "", "", 0, 1,
                  1, 1, 0, 1);
    t += buf;
    graviel_test::write_file(dir / "r.prf", t);
  };
  write(100.0);
  graviel_test::start(G, platform::Script());
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Tavrel = true;
  G.Plot_State.current_file_name = (dir / "r.prf").string();
  G.Plot_State.Num_file_format = 101;
  G.Plot_State.run_Graviel_by_command_line = true;
  lecture_rietveld_file(G);
  G.Plot_State.run_Graviel_by_command_line = false;
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  dessin(G);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 100.0);
  mouse_zoom(G, Mouse_Move, 0.5, 0.5);  // unchanged file: nothing read
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 100.0);
  write(500.0);
  fs::last_write_time(dir / "r.prf", fs::last_write_time(dir / "r.prf") + std::chrono::seconds(5));
  mouse_zoom(G, Mouse_Move, 0.02, 0.5);  // left of the frame: no check
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 100.0);
  EXPECT_EQ(G.Data_Import.n_prf_in_folder, 0);  // the first read was silent
  mouse_zoom(G, Mouse_Move, 0.5, 0.5);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 500.0);
  EXPECT_EQ(G.Data_Import.n_prf_in_folder, 1);  // the reader lists the folder's profile files again
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_GE(G.Plot_Driver.last_y, 500.0);  // redrawn with the new range
}

// A single-crystal profile file of the refinement program, one point per reflection in one
// curve, is read again too when a refinement run rewrites it.
TEST(GravielPlot, ARewrittenSingleCrystalProfileIsReplottedWhenThePointerMoves) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("plot_reload_xtal");
  auto write = [&](double calc) {
    std::string t = "integrated intensities\n Sinthet/lamb   F2obs   F2calc\n";
    char buf[200];
    for (const double obs : {100.0, 300.0}) {
      std::snprintf(buf, sizeof buf, "%12.5f%12.2f%12.2f%12.2f%12.2f%4d%4d%4d\n", obs / 1000.0, obs, calc + obs, 0.0, 0.0, 1, 0, 0);
      t += buf;
    }
    graviel_test::write_file(dir / "x.prf", t);
  };
  write(0.0);
  graviel_test::start(G, platform::Script());
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = true;
  G.Data_Import.plot_f2calc_f2obs = true;
  G.Data_Import.plot_intensity_stl = G.Data_Import.plot_flipping_ratio = false;
  G.Pattern_Readers.sort_by_x = false;
  G.Plot_State.current_file_name = (dir / "x.prf").string();
  G.Plot_State.Num_file_format = 101;
  G.Plot_State.run_Graviel_by_command_line = true;  // no plot-type dialog at either reading
  lecture_rietveld_file(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  dessin(G);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 100.0);
  write(50.0);
  fs::last_write_time(dir / "x.prf", fs::last_write_time(dir / "x.prf") + std::chrono::seconds(5));
  mouse_zoom(G, Mouse_Move, 0.5, 0.5);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 150.0);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  // Points left in slot 4 under the pointer are no reflections of this result: none is taken
  // into the derived pattern.
  double x = 0, y = 0;
  get_position_curseur(G, "X", 0.5, x);
  get_position_curseur(G, "Y", 0.5, y);
  G.Graviel_Params.nombre_de_points(4) = 1;
  G.Graviel_Params.X(1, 4) = x;
  G.Graviel_Params.Y(1, 4) = y;
  G.Plot_State.sup_file = 1;
  G.Plot_State.sup = 0;
  G.Graviel_Params.nombre_de_points(2) = 0;
  mouse_zoom(G, Mouse_Move, 0.5, 0.5);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 0);
  EXPECT_EQ(G.Plot_State.sup, 0);
  G.Plot_State.run_Graviel_by_command_line = false;
  G.Data_Import.plot_f2calc_f2obs = false;
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = false;
}

}  // namespace

namespace {

using namespace graviel;

// n patterns of points (x, y) drawn, after a start with an empty script.
void set_points(graviel::Graviel_Job& G, int p, const std::vector<std::pair<double, double>>& xy) {
  G.Graviel_Params.nombre_de_points(p) = static_cast<int>(xy.size());
  for (std::size_t i = 0; i < xy.size(); ++i) {
    G.Graviel_Params.X(static_cast<int>(i) + 1, p) = xy[i].first;
    G.Graviel_Params.Y(static_cast<int>(i) + 1, p) = xy[i].second;
  }
  G.Graviel_Params.trace_pattern(p) = 1;
}

void one_pattern(graviel::Graviel_Job& G, const std::vector<std::pair<double, double>>& xy) {
  graviel_test::start(G, platform::Script());
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.Lecture_ok = true;
  set_points(G, 1, xy);
}

TEST(GravielPlotWindow, MarginsOfSequentialMicrostructureAndSquarePlots) {
  {  // a sequential result from 10 to 20: 10 % on the left, then 10 % of the widened range
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    one_pattern(G, {{10.0, 1.0}, {20.0, 2.0}});
    G.Plot_State.file_type.TVSEQ_SEQ = true;
    dessin(G);
    EXPECT_NEAR(G.Plot_State.zoom_Xmin, 9.0, 1e-9);
    EXPECT_NEAR(G.Plot_State.zoom_Xmax, 21.1, 1e-9);
    EXPECT_NEAR(G.Plot_State.user_zoom_xmax, 21.1, 1e-9);
  }
  {  // a microstructure plot starts at the origin
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    one_pattern(G, {{0.2, 0.003}, {0.5, 0.004}});
    G.Plot_State.file_type.MIC = true;
    dessin(G);
    EXPECT_EQ(G.Plot_State.zoom_Xmin, 0.0);
    EXPECT_EQ(G.Plot_State.zoom_Ymin, 0.0);
    EXPECT_EQ(G.Plot_State.Xmini, 0.0);
  }
  {  // F2obs against F2calc: one range on both axes, a frame half the window wide, the diagonal
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    one_pattern(G, {{0.0, 10.0}, {50.0, 80.0}});
    G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = true;
    dessin(G);
    EXPECT_EQ(G.Plot_State.zoom_Xmin, 0.0);
    EXPECT_EQ(G.Plot_State.zoom_Ymin, 0.0);
    EXPECT_EQ(G.Plot_State.zoom_Xmax, 80.0);
    EXPECT_EQ(G.Plot_State.zoom_Ymax, 80.0);
    EXPECT_EQ(G.Plot_Driver.frame_width, 0.5);
    EXPECT_EQ(G.Plot_Driver.frame_top, 0.15);
    EXPECT_EQ(G.Plot_Driver.frame_bottom, 0.85);
    bool diagonal = false;
    for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Line && p.points.size() == 2 && std::fabs(p.points[0].x - 0.25) < 1e-9 &&
          std::fabs(p.points[0].y - 0.15) < 1e-9 && std::fabs(p.points[1].x - 0.75) < 1e-9 && std::fabs(p.points[1].y - 0.85) < 1e-9)
        diagonal = true;
    EXPECT_TRUE(diagonal);
  }
}

TEST(GravielPlotWindow, ExcludedPointsOfAnyPatternLeaveTheExtrema) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  one_pattern(G, {{10.0, 5.0}, {20.0, 500.0}, {30.0, 7.0}});
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 20.0;  // the bound itself is excluded
  G.Graviel_Params.AHIGH(1) = 25.0;
  calcul_extrema(G);
  EXPECT_EQ(G.Graviel_Params.Ymax(1), 7.0);
  G.Plot_Driver.plot_in_excluded_regions = true;
  calcul_extrema(G);
  EXPECT_EQ(G.Graviel_Params.Ymax(1), 500.0);
}

TEST(GravielPlotWindow, NoFileNamesBeyondSeventeenFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 20, 100, 10);  // room for 18 patterns
  G.Plot_State.Lecture_ok = true;
  for (int files : {17, 18}) {
    SCOPED_TRACE(files);
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = files;
    for (int p = 1; p <= files; ++p) set_points(G, p, {{10.0, 1.0 * p}, {20.0, 2.0 * p}});
    G.Text_Fonts.legend_filename.write = true;
    dessin(G);
    EXPECT_EQ(G.Text_Fonts.legend_filename.write, files == 17);
  }
}

// Error bars widen the data range by the largest sigma, then by 10 % twice over; the window
// follows the widened extrema, also where a plot file keeps its own window.
TEST(GravielPlotWindow, ErrorBarsWidenTheExtremaAndTheWindow) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  one_pattern(G, {{10.0, 0.0}, {20.0, 100.0}});
  G.Graviel_Params.sigY(1, 1) = G.Graviel_Params.sigY(2, 1) = 5.0;
  G.Graviel_Params.sigma(1) = true;
  G.View_Commands.trace_sigma = true;
  dessin(G);
  for (double v : {G.Plot_State.Ymini, G.Plot_State.zoom_Ymin, G.Plot_State.user_zoom_ymin}) EXPECT_NEAR(v, -16.0, 1e-9);
  for (double v : {G.Plot_State.Ymaxi, G.Plot_State.zoom_Ymax, G.Plot_State.user_zoom_ymax}) EXPECT_NEAR(v, 117.1, 1e-9);
  G.Plot_Files.fichier_gvl = true;  // the limits of a plot file being opened: the margins still apply
  G.Plot_State.zoom_Ymin = 0.0;
  G.Plot_State.zoom_Ymax = 50.0;
  dessin(G);
  EXPECT_NEAR(G.Plot_State.zoom_Ymin, -16.0, 1e-9);
  EXPECT_NEAR(G.Plot_State.zoom_Ymax, 117.1, 1e-9);
}

// The largest sigma starts again from -1e9 at every redraw with error bars, also with no sigma
// array: a value left by an earlier plot gives no margin to the one drawn now.
TEST(GravielPlotWindow, ErrorBarsWithoutSigmasTakeNoMarginLeftFromAnEarlierPlot) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  one_pattern(G, {{10.0, 0.0}, {20.0, 100.0}});
  G.Graviel_Params.sigY = ksx::Array<double, 2>();
  G.Plot_State.max_sigY = 5.0;
  G.View_Commands.trace_sigma = true;
  dessin(G);
  EXPECT_EQ(G.Plot_State.max_sigY, -1.0e9);
  EXPECT_EQ(G.Plot_State.zoom_Ymin, 0.0);
  EXPECT_EQ(G.Plot_State.zoom_Ymax, 100.0);
}

// No drawable point: X falls back to -10..130 and Y to 0..1, so that the axes keep finite
// graduations; an X window with no point inside keeps its Y range for the same reason.
TEST(GravielPlotWindow, NoPointToDrawStillGivesFiniteAxes) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  one_pattern(G, {{10.0, 5.0}, {20.0, 50.0}});
  G.Graviel_Params.trace_pattern(1) = 0;
  dessin(G);
  EXPECT_EQ(G.Graviel_Params.Xmin(1), 1.0e9);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, -10.0);
  EXPECT_EQ(G.Plot_State.zoom_Xmax, 130.0);
  EXPECT_EQ(G.Plot_State.zoom_Ymin, 0.0);
  EXPECT_EQ(G.Plot_State.zoom_Ymax, 1.0);
  for (double v : {G.Plot_Driver.div_y, G.Plot_Driver.coef_gr_Y}) {
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GT(v, 0.0);
  }
  // Error bars on with no drawn point: no sigma was met, and the Y window stays 0..1.
  G.View_Commands.trace_sigma = true;
  dessin(G);
  EXPECT_EQ(G.Plot_State.zoom_Ymin, 0.0);
  EXPECT_EQ(G.Plot_State.zoom_Ymax, 1.0);
  G.View_Commands.trace_sigma = false;
  G.Graviel_Params.trace_pattern(1) = 1;
  dessin(G);
  G.Plot_State.zoom_Xmin = 12.0;  // no point strictly inside 12..18
  G.Plot_State.zoom_Xmax = 18.0;
  calcul_yextrema_range(G);
  EXPECT_EQ(G.Plot_State.zoom_Ymin, 5.0);
  EXPECT_EQ(G.Plot_State.zoom_Ymax, 50.0);
  G.Plot_State.zoom = true;
  dessin(G);
  EXPECT_TRUE(std::isfinite(G.Plot_Driver.coef_gr_Y));
  EXPECT_GT(G.Plot_Driver.coef_gr_Y, 0.0);
}

// The user's reference lines are drawn over the frame also when no pattern is loaded.
TEST(GravielPlotWindow, ReferenceLinesWithoutPatterns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  one_pattern(G, {});
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
  G.Plot_Series.draw_vert_line = true;
  G.Plot_Series.X_line_value = 60.0;
  dessin(G);
  const double x = G.Plot_Driver.frame_left + (60.0 - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X;
  int vertical = 0;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Line && p.points.size() == 2 && std::fabs(p.points[0].x - x) < 1e-9 &&
        std::fabs(p.points[1].x - x) < 1e-9)
      ++vertical;
  EXPECT_EQ(vertical, 1);
  G.Plot_Series.draw_vert_line = false;
}

// With no pattern loaded the picture still runs over Npat + sup: a computed curve in slot 1 is
// drawn, and its name is written when file names are on.
TEST(GravielPlotWindow, AComputedCurveIsDrawnWithNoPatternLoaded) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  one_pattern(G, {{10.0, 1.0}, {15.0, 4.0}, {20.0, 2.0}});
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
  G.Plot_State.sup = 1;
  G.Graviel_Params.data_file(1).name = "computed_curve";
  G.Text_Fonts.legend_filename.write = true;
  dessin(G);
  int segments = 0;
  bool named = false;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives) {
    if (p.kind == platform::Primitive_Kind::Line && p.colour == G.Graviel_Params.pattern(1).color) ++segments;
    if (p.kind == platform::Primitive_Kind::Text && p.text == "computed_curve") named = true;
  }
  EXPECT_GE(segments, 2);
  EXPECT_TRUE(named);
}

// A loaded reflection file shows the previous/next reflection buttons at the redraw, until a reset.
TEST(GravielPlotWindow, AReflectionFileShowsTheReflectionButtons) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  one_pattern(G, {{10.0, 1.0}, {20.0, 2.0}});
  G.Menu_State.hkl_buttons = false;
  dessin(G);
  EXPECT_FALSE(G.Menu_State.hkl_buttons);
  const auto dir = graviel_test::scratch("plot_hkl");
  graviel_test::write_file(dir / "r.txt", "12.5 (1 0 0)\n17.5 (1 1 0)\n");
  G.Plot_State.current_file_name = (dir / "r.txt").string();
  read_reflections_file(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  dessin(G);
  EXPECT_TRUE(G.Menu_State.hkl_buttons);
  dessin(G);  // every redraw shows them again
  EXPECT_TRUE(G.Menu_State.hkl_buttons);
  reinitialisation(G);
  EXPECT_FALSE(G.Pattern_Readers.hkl_file_loaded);
  fs::remove_all(dir);
}

// The new picture closes the stop and waiting boxes left open.
TEST(GravielPlotWindow, TheRedrawClosesTheStopBox) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  one_pattern(G, {{10.0, 1.0}, {20.0, 2.0}});
  stop_dialog_box();
  ASSERT_NE(platform::loaded_dialog(Stop_Box), nullptr);
  dessin(G);
  EXPECT_EQ(platform::loaded_dialog(Stop_Box), nullptr);
}

}  // namespace
