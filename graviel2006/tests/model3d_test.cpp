// The 3-D model of the profile grid: the smoothing against values worked here, the scene in the
// kit's model store, and the window's drag, wheel, animation and scale dialog.
#include <algorithm>
#include <memory>
#include <cmath>

#include "graviel2006/graphics/model3d.h"
#include "graviel2006_test_support.h"
#include "platform/core/bitmaps.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "tests/scratch_folders.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

// A fresh kit, a grid of 12 x 4 points and the model window opened on it.
void open_model(Graviel2006_Job& G) {
  pull_kit::Reset_Gl_Kit();
  make_grid(G, 12, 4);
  G.Model3D_View.Model3D = Model3D_State{};
  Model3D_Open(G);
}

TEST(Model3DSmoothing, FivePointWeightsOnAnImpulseAndShortRowsUnchanged) {
  std::vector<double> row(9, 0.0);
  row[4] = 35;  // k = 5 of 9
  Smooth_SG5(row.data(), 9, 1);
  EXPECT_EQ(row, (std::vector<double>{0, 0, -3, 12, 17, 12, -3, 0, 0}));
  std::vector<double> edge(7, 0.0);
  edge[2] = 35;  // k = 3: the first two values stay
  Smooth_SG5(edge.data(), 7, 1);
  EXPECT_EQ(edge, (std::vector<double>{0, 0, 17, 12, -3, 0, 0}));
  // A column at stride 3, and fewer than 5 values left alone.
  std::vector<double> grid = {0, 9, 9, 0, 9, 9, 35, 9, 9, 0, 9, 9, 0, 9, 9};
  Smooth_SG5(grid.data(), 5, 3);
  EXPECT_DOUBLE_EQ(grid[6], 17);  // only the middle of five values is smoothed
  EXPECT_DOUBLE_EQ(grid[3], 0);
  EXPECT_DOUBLE_EQ(grid[1], 9);
  std::vector<double> four = {1, 5, 2, 8};
  Smooth_SG5(four.data(), 4, 1);
  EXPECT_EQ(four, (std::vector<double>{1, 5, 2, 8}));
}

std::vector<std::string> texts() {
  std::vector<std::string> out;
  for (const auto& t : pull_kit::Model_3D().texts) out.push_back(t.text);
  return out;
}

TEST(Model3DBuild, SurfaceOfTenByFourWithRodsAndLabels) {
  Session session("model_build");
  Graviel2006_Job& G = session.G;
  pull_kit::Reset_Gl_Kit();
  G.Store.xaxis_label = "2theta (deg)";
  make_grid(G, 10, 4);
  G.Model3D_View.Model3D = Model3D_State{};
  Model3D_Build(G);
  const auto& m = pull_kit::Model_3D();
  EXPECT_EQ(pull_kit::W3dInfo(3), 120);
  EXPECT_EQ(pull_kit::W3dInfo(5), 360);
  // 40 surface vertices, then two rods of 20 profile points in 8 segments.
  const int rod_vertices = (pull_kit::W3dInfo(1) - 40) / 2;
  EXPECT_EQ(pull_kit::W3dInfo(1), 40 + 2 * rod_vertices);
  ASSERT_GE(m.facets.size(), 27u);
  EXPECT_EQ(m.facets[0].vertices, (std::vector<int>{0, 10, 11, 1}));  // facing up
  // Corners: W = 3, H = 2.5, D = 2; heights from -H/3 (smallest) to 2H/3 (largest).
  auto near = [](const platform::Vec3& v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-12);
    EXPECT_NEAR(v.y, y, 1e-12);
    EXPECT_NEAR(v.z, z, 1e-12);
  };
  near(m.vertices[0], -1.5, -2.5 / 3, -1);
  near(m.vertices[39], 1.5, 2.5 * 2 / 3, 1);
  // The X rod lies at y = -H/3, z = 0.55 D from -W/2 to W/2.
  near(m.vertices[40], -1.5, -2.5 / 3, 1.1);
  // Labels: five x values, the axis title, with 4 profiles only the first and last row.
  EXPECT_EQ(texts(), (std::vector<std::string>{"20.0", "22.7", "25.4", "28.1", "30.8", "2theta (deg)", "4.0", "", "",
                                               "", "1.0", "Pattern"}));
  // A label lies flat with its reference point where it belongs: (-W/2, -H/3, 0.625 D).
  const auto& first = m.texts[0].place;
  const platform::Vec3 at = first.point({0, 0, 0});
  near(at, -1.5, -2.5 / 3, 1.25);
  const auto& title = m.texts.back().place;
  near(title.point({0, 0, 0}), -2.1, -2.5 / 3, 0);
  // Each profile label is the value at its disc: five rows give the five pattern numbers, nine
  // rows every other one, eight rows the values between rows at the middle discs.
  const struct {
    int ny;
    std::vector<std::string> labels;
  } rows[] = {{5, {"5.0", "4.0", "3.0", "2.0", "1.0"}},
              {9, {"9.0", "7.0", "5.0", "3.0", "1.0"}},
              {8, {"8.0", "6.2", "4.5", "2.8", "1.0"}}};
  for (const auto& r : rows) {
    make_grid(G, 10, r.ny);
    Model3D_Build(G);
    const auto t = texts();
    EXPECT_EQ(std::vector<std::string>(t.begin() + 6, t.begin() + 11), r.labels) << r.ny;
  }
}

// A label is an F20.1 field without its blanks: a value too wide for it shows 20 asterisks.
TEST(Model3DBuild, LabelsTooWideForTheirFieldShowAsterisks) {
  Session session("model_labels");
  Graviel2006_Job& G = session.G;
  pull_kit::Reset_Gl_Kit();
  make_grid(G, 10, 4);
  G.Plot.Grid.Contour_X.front() = -3.04;
  G.Plot.Grid.Contour_X.back() = 1e19;
  G.Model3D_View.Model3D = Model3D_State{};
  Model3D_Build(G);
  const auto t = texts();
  ASSERT_GE(t.size(), 5u);
  EXPECT_EQ(t[0], "-3.0");
  EXPECT_EQ(t[4], std::string(20, '*'));
}

// The x-axis title is a text of 30 characters shown without its trailing blanks: a longer
// title is cut, its leading blanks stay.
TEST(Model3DBuild, TheXAxisTitleIsCutToThirtyCharacters) {
  Session session("model_x_title");
  Graviel2006_Job& G = session.G;
  pull_kit::Reset_Gl_Kit();
  make_grid(G, 10, 4);
  G.Model3D_View.Model3D = Model3D_State{};
  const struct {
    std::string title, shown;
  } cases[] = {{"  Q (1/A)   ", "  Q (1/A)"}, {" " + std::string(40, 'q'), " " + std::string(29, 'q')}};
  for (const auto& c : cases) {
    G.Store.xaxis_label = c.title;
    Model3D_Build(G);
    const auto t = texts();
    ASSERT_GE(t.size(), 6u);
    EXPECT_EQ(t[5], c.shown) << c.title;
  }
}

// Every label and title lies flat on the floor plane, its face up: the x labels and the x title
// read along +X, the profile labels too, and the profile title runs along +Z.
TEST(Model3DBuild, EveryTextLiesFlatAndTheProfileTitleRunsAlongZ) {
  Session session("model_flat_texts");
  Graviel2006_Job& G = session.G;
  pull_kit::Reset_Gl_Kit();
  make_grid(G, 10, 5);
  G.Store.nperfiles = 5;
  G.Model3D_View.Model3D = Model3D_State{};
  Model3D_Build(G);
  const auto& texts = pull_kit::Model_3D().texts;
  ASSERT_EQ(texts.size(), 12u);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const auto& place = texts[k].place;
    const platform::Vec3 o = place.point({0, 0, 0}), a = place.point({1, 0, 0}), u = place.point({0, 1, 0});
    const platform::Vec3 along{a.x - o.x, a.y - o.y, a.z - o.z}, up{u.x - o.x, u.y - o.y, u.z - o.z};
    EXPECT_NEAR(o.y, -2.5 / 3, 1e-12) << k;
    EXPECT_NEAR(along.y, 0, 1e-12) << k;
    EXPECT_NEAR(up.y, 0, 1e-12) << k;
    EXPECT_GT(along.z * up.x - along.x * up.z, 0) << k;  // the face looks up
    if (k + 1 < texts.size()) {
      EXPECT_GT(along.x, 0) << k;
      EXPECT_NEAR(along.z, 0, 1e-12) << k;
    } else {
      EXPECT_EQ(texts[k].text, "Pattern");
      EXPECT_NEAR(along.x, 0, 1e-12);
      EXPECT_NEAR(along.z, 0.08, 1e-12);
      EXPECT_NEAR(up.x, 0.15, 1e-12);
      EXPECT_NEAR(o.x, -2.1, 1e-12);
      EXPECT_NEAR(o.z, 0, 1e-12);
    }
  }
}

// A render command sets the method and its check mark only; the next redraw (an expose here)
// draws the model with it.
TEST(Model3DWindow, ARenderCommandSetsTheMethodForTheNextRedraw) {
  Session session("model_render");
  Graviel2006_Job& G = session.G;
  open_model(G);
  Model3D_State& m = G.Model3D_View.Model3D;
  const int w = m.Model3D_Handle;
  ASSERT_TRUE(platform::Windows[w].gl);
  const int frames = platform::Windows[w].gl->frames;
  EXPECT_EQ(m.Render_Method, 4);
  Model3D_Event(G, platform::Event_Menu, 40050, w, 0, 0);
  EXPECT_EQ(m.Render_Method, 0);
  EXPECT_EQ(platform::Windows[w].gl->frames, frames);
  Model3D_Event(G, platform::Event_Expose, 0, w, 0, 0);
  EXPECT_EQ(platform::Windows[w].gl->frames, frames + 1);
  G.Store.Plot_Mode = "graph2dcontour";
  Model3D_Event(G, platform::Event_Menu, 40041, w, 0, 0);
}

// Web site: the browser on the home page's address as its 100-character field holds it.
TEST(Model3DWindow, TheWebSiteCommandOpensTheHomePage) {
  Session session("model_web");
  Graviel2006_Job& G = session.G;
  open_model(G);
  const int w = G.Model3D_View.Model3D.Model3D_Handle;
  const std::string page = "http://home.example/" + std::string(100, 'h');
  for (const std::string& stored : {std::string("https://tavrel.example.org"), page}) {
    G.Launches.HomePageUrl = stored;
    platform::Scripted.records.clear();
    Model3D_Event(G, platform::Event_Menu, 40065, w, 0, 0);
    const auto started = platform::Scripted.of("process");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].argv, (std::vector<std::string>{"firefox", stored.substr(0, 100)}));
  }
  pull_kit::WglSelect(pull_kit::Gl_Release);
  pull_kit::WindowCloseChild(w);
}

TEST(Model3DWindow, DragWheelAnimationAndScale) {
  Session session("model_window", platform::Script{}
                                      .dialog(131, {{1308, "0.19"}}, 1)
                                      .box()
                                      .dialog(131, {{1308, "0.2"}, {1309, "5.0"}, {1310, "1"}}, 1));
  Graviel2006_Job& G = session.G;
  pull_kit::Reset_Gl_Kit();
  make_grid(G, 12, 4);
  const std::vector<double> before = G.Plot.Grid.Contour_Z;
  G.Model3D_View.Model3D = Model3D_State{};
  Model3D_Open(G);
  // Opening smooths once; along 12 points a linear row is unchanged by the weights.
  EXPECT_EQ(G.Plot.Grid.Contour_Z, before);
  Model3D_State& m = G.Model3D_View.Model3D;
  const int w = m.Model3D_Handle;
  EXPECT_DOUBLE_EQ(m.View_Rotation, -45);
  // A drag across the whole width turns by -180; down the whole height lowers by 180, clamped.
  Model3D_Event(G, platform::Event_Mouse_Down, 1, w, 0, 0);
  Model3D_Event(G, platform::Event_Mouse_Move, 0, w, 1200, 800);
  EXPECT_DOUBLE_EQ(m.View_Rotation, 135);  // -45 - 180 wrapped
  EXPECT_DOUBLE_EQ(m.View_Elevation, -89.9);
  Model3D_Event(G, platform::Event_Mouse_Up, 1, w, 0, 0);
  Model3D_Event(G, platform::Event_Mouse_Move, 0, w, 0, 0);
  EXPECT_DOUBLE_EQ(m.View_Rotation, 135);
  for (int k = 0; k < 25; ++k) Model3D_Event(G, platform::Event_Mouse_Down, 4, w, 0, 0);
  EXPECT_DOUBLE_EQ(m.View_Distance, 30);
  EXPECT_EQ(m.View_Track[2], 30);
  // The observer follows the angles: y = d sin(e).
  EXPECT_NEAR(m.View_Position[1], 30 * std::sin(-89.9 * 3.14159265358979 / 180), 1e-5);
  // Animation steps and their wrap at 180.
  m.View_Rotation = 180;
  Model3D_Event(G, platform::Event_Menu, 40074, w, 0, 0);  // anti-clockwise, then High turns it back
  Model3D_Event(G, platform::Event_Menu, 40040, w, 0, 0);
  EXPECT_DOUBLE_EQ(m.Animation_Step, 5);
  Model3D_Event(G, platform::Event_Timer, 1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(m.View_Rotation, -175);
  m.View_Rotation = -179, m.Animation_Step = -2;
  Model3D_Event(G, platform::Event_Timer, 1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(m.View_Rotation, 178);
  // Scale: 0.19 refused with its box, 0.2 and 5.0 accepted and the model rebuilt.
  Model3D_Event(G, platform::Event_Menu, 40062, w, 0, 0);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Invalid value. Try again."}));
  EXPECT_EQ(m.Model_Scale, (std::array<double, 3>{1, 1, 1}));
  Model3D_Event(G, platform::Event_Menu, 40062, w, 0, 0);
  EXPECT_EQ(m.Model_Scale, (std::array<double, 3>{0.2, 5.0, 1}));
  EXPECT_NEAR(pull_kit::Model_3D().vertices[0].x, -0.3, 1e-12);
  // Closing restores the menus of the plot mode.
  G.Store.Plot_Mode = "graph2dcontour";
  EXPECT_FALSE(Model3D_Event(G, platform::Event_Close_Request, 0, w, 0, 0));
  EXPECT_EQ(G.Store.Plot_Mode, "graph2dcontour");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

// Opened, the model with its rods is seen from distance 20 and lies wholly inside its window.
TEST(Model3DControls, TheModelOpensInsideItsWindow) {
  Session session("model_size");
  Graviel2006_Job& G = session.G;
  open_model(G);
  const auto& scene = platform::Windows.at(G.Model3D_View.Model3D.Model3D_Handle).gl;
  ASSERT_TRUE(scene.has_value());
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const platform::Vec3& v : pull_kit::Model_3D().vertices) {
    const auto p = scene->camera.project(v, 800, 600);
    ASSERT_TRUE(p.has_value());
    x0 = std::min(x0, p->x), x1 = std::max(x1, p->x), y0 = std::min(y0, p->y), y1 = std::max(y1, p->y);
  }
  EXPECT_GE(x0, 0);
  EXPECT_LE(x1, 800);
  EXPECT_GE(y0, 0);
  EXPECT_LE(y1, 600);
  EXPECT_DOUBLE_EQ(G.Model3D_View.Model3D.View_Distance, 20);
  pull_kit::WglSelect(pull_kit::Gl_Release);
  pull_kit::WindowCloseChild(G.Model3D_View.Model3D.Model3D_Handle);
}

// The window's title: the program title and version without their trailing blanks, one blank
// between (leading blanks are kept).
TEST(Model3DControls, TheTitleIsTitleAndVersionWithoutTrailingBlanks) {
  Session session("model_title");
  Graviel2006_Job& G = session.G;
  G.Config.ProgramTitle = " Graviel   ", G.Config.ProgramVersion = "v1.0  ";
  open_model(G);
  EXPECT_EQ(platform::Windows.at(G.Model3D_View.Model3D.Model3D_Handle).title, " Graviel v1.0");
  pull_kit::WglSelect(pull_kit::Gl_Release);
  pull_kit::WindowCloseChild(G.Model3D_View.Model3D.Model3D_Handle);
}

// Both control dialogs are shown over the model window, which owns them.
TEST(Model3DControls, TheControlDialogsAreOwnedByTheModelWindow) {
  Session session("model_controls_owner", platform::Script{}.push(123, 1257).push(130, 1257));
  Graviel2006_Job& G = session.G;
  open_model(G);
  View_Control_Dialog(G);
  Light_Control_Dialog(G);
  const std::string owner = " owner " + std::to_string(G.Model3D_View.Model3D.Model3D_Handle);
  std::vector<std::string> shows;
  for (const auto& r : platform::Scripted.of("dialog-show")) shows.push_back(r.detail);
  EXPECT_EQ(shows, (std::vector<std::string>{"123 Graviel 3D Obs. Control semi-modeless" + owner,
                                             "130 Graviel 3D Light Control semi-modeless" + owner}));
  pull_kit::WglSelect(pull_kit::Gl_Release);
  pull_kit::WindowCloseChild(G.Model3D_View.Model3D.Model3D_Handle);
}

// The scale, information and About dialogs of the model window are shown over it too.
TEST(Model3DControls, TheModalDialogsAreOwnedByTheModelWindow) {
  Session session("model_modal_owner", platform::Script{}.dialog(131, {}, 2).dialog(132, {}, 1).dialog(103, {}, 1));
  Graviel2006_Job& G = session.G;
  open_model(G);
  const int w = G.Model3D_View.Model3D.Model3D_Handle;
  for (int command : {40062, 40078, 40066}) Model3D_Event(G, platform::Event_Menu, command, w, 0, 0);
  std::vector<std::string> shows;
  for (const auto& r : platform::Scripted.of("dialog")) shows.push_back(r.detail);
  ASSERT_EQ(shows.size(), 3u);
  for (const std::string& show : shows) EXPECT_NE(show.find(" owner " + std::to_string(w)), std::string::npos) << show;
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  pull_kit::WglSelect(pull_kit::Gl_Release);
  pull_kit::WindowCloseChild(w);
}

TEST(Model3DControls, ViewAndLightDialogsMoveTheAnglesAndShowThePositions) {
  Session session("model_controls", platform::Script{}
                                        .change(123, 1263, "89")
                                        .change(123, 1262, "10")
                                        .push(123, 1257)
                                        .change(130, 1258, "89")
                                        .push(130, 1257));
  Graviel2006_Job& G = session.G;
  open_model(G);
  // At the start: the observer at (-13.07, 7.65, 13.07) (distance 20), the light at (0, 8.49, 8.49).
  EXPECT_EQ(Position_Text(G.Model3D_View.Model3D.View_Position[0]), "  -13.07");
  EXPECT_EQ(Position_Text(G.Model3D_View.Model3D.View_Position[1]), "    7.65");
  EXPECT_EQ(Position_Text(G.Model3D_View.Model3D.View_Position[2]), "   13.07");
  EXPECT_EQ(Position_Text(G.Model3D_View.Model3D.Light_Position[2]), "    8.49");
  EXPECT_EQ(Position_Text(12), "   12.00");
  EXPECT_EQ(Position_Text(-45), "  -45.00");
  EXPECT_EQ(Position_Text(123456.0), "********");  // wider than its eight characters
  std::vector<std::string> shown;  // the position fields of the two dialogs, as written
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "field" && (r.detail.rfind("123/1269=", 0) == 0 || r.detail.rfind("130/1293=", 0) == 0)) shown.push_back(r.detail);
  View_Control_Dialog(G);
  EXPECT_EQ(G.Model3D_View.Model3D.View_Track, (std::array<int, 3>{-45, 89, 10}));
  EXPECT_DOUBLE_EQ(G.Model3D_View.Model3D.View_Elevation, 89);
  EXPECT_DOUBLE_EQ(G.Model3D_View.Model3D.View_Distance, 10);
  EXPECT_NEAR(G.Model3D_View.Model3D.View_Position[1], 10 * std::sin(89 * 0.017453292), 1e-9);
  // The model window's own menu and status bar of five parts: the angles in parts 3 and 4.
  const platform::Window& win = platform::Windows.at(G.Model3D_View.Model3D.Model3D_Handle);
  EXPECT_EQ(win.menu, 30002);
  ASSERT_EQ(win.status_parts.size(), 5u);
  EXPECT_EQ(win.status_parts[2].text, " Rotation :   -45.00");
  EXPECT_EQ(win.status_parts[3].text, " Elevation :    89.00");
  EXPECT_EQ(win.status_parts[4].text, "Model 3D");
  Light_Control_Dialog(G);
  EXPECT_EQ(G.Model3D_View.Model3D.Light_Track, (std::array<int, 2>{89, 0}));
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "field" && (r.detail.rfind("123/1269=", 0) == 0 || r.detail.rfind("130/1293=", 0) == 0 ||
                              r.detail.rfind("130/1271=", 0) == 0))
      shown.push_back(r.detail);
  // Right-aligned in eight characters, the leading blanks kept by the text fields.
  EXPECT_NE(std::find(shown.begin(), shown.end(), "130/1271=    0.00"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "123/1269=    7.65"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "130/1293=    8.49"), shown.end());
  EXPECT_NEAR(G.Model3D_View.Model3D.Light_Position[1], 12 * std::sin(89 * 0.017453292), 1e-9);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The sketch is drawn anew at every move, on its background colour: the last one shows a light
// rotated by 90 at (115, 50) in the top view and raised by 89 at (225.70, 89.99) in the side
// view, the model squares filled in the model colour and outlined in blue.
TEST(Model3DControls, TheLightSketchIsDrawnAnewAtEachMove) {
  Session session("model_sketch",
                  platform::Script{}.change(130, 1259, "90").change(130, 1258, "89").push(130, 1257));
  Graviel2006_Job& G = session.G;
  open_model(G);
  Light_Control_Dialog(G);
  const platform::Drawing& d = platform::Field_Drawings[{130, 1045}];
  const auto fill = std::find_if(d.primitives.begin(), d.primitives.end(), [](const platform::Primitive& p) { return p.background; });
  ASSERT_NE(fill, d.primitives.end());
  EXPECT_EQ(fill->colour, 100 + 256 * 162 + 65536 * 80);
  std::vector<const platform::Primitive*> circles, squares;
  for (const platform::Primitive& p : d.primitives) {
    if (p.kind == platform::Primitive_Kind::Circle) circles.push_back(&p);
    if (p.kind == platform::Primitive_Kind::Rectangle && !p.background && p.points.size() == 2 &&
        std::fabs(std::fabs(p.points[1].x - p.points[0].x) - 12) < 1e-9)
      squares.push_back(&p);
  }
  ASSERT_EQ(circles.size(), 5u);  // the top view's circle and each marker filled and outlined
  ASSERT_EQ(squares.size(), 4u);
  const int blue = 65536 * 255, grey = 220 + 256 * 220 + 65536 * 220;
  EXPECT_TRUE(squares[0]->filled && squares[1]->filled && !squares[2]->filled && !squares[3]->filled);
  EXPECT_EQ(squares[0]->colour, G.Model3D_View.Model3D.Model_Colour);
  EXPECT_EQ(squares[3]->colour, blue);
  const struct { double x, y; bool filled; int colour; } markers[] = {
      {115, 50, true, grey}, {115, 50, false, blue}, {225.70, 89.99, true, grey}, {225.70, 89.99, false, blue}};
  for (int k = 0; k < 4; ++k) {
    const platform::Primitive& c = *circles[static_cast<std::size_t>(k + 1)];
    EXPECT_NEAR(c.points[0].x, markers[k].x, 0.005) << k;
    EXPECT_NEAR(c.points[0].y, markers[k].y, 0.005) << k;
    EXPECT_NEAR(c.radius, 5, 1e-9) << k;
    EXPECT_EQ(c.filled, markers[k].filled) << k;
    EXPECT_EQ(c.colour, markers[k].colour) << k;
  }
  pull_kit::WglSelect(pull_kit::Gl_Release);
  pull_kit::WindowCloseChild(G.Model3D_View.Model3D.Model3D_Handle);
}

// Only its close button (or button 2) ends a control dialog: a close request carrying the
// dialog's number is dropped like any other event, and the track bar still moves the light.
TEST(Model3DControls, OnlyTheCloseButtonEndsAControlDialog) {
  platform::Event close{};
  close.type = platform::Event_Close_Request;
  close.dialog = 130;
  Session session("model_controls_close", platform::Script{}.event(close).change(130, 1258, "30").push(130, 1257));
  Graviel2006_Job& G = session.G;
  open_model(G);
  Light_Control_Dialog(G);
  EXPECT_EQ(G.Model3D_View.Model3D.Light_Track, (std::array<int, 2>{30, 0}));
  EXPECT_DOUBLE_EQ(G.Model3D_View.Model3D.Light_Elevation, 30);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  pull_kit::WglSelect(pull_kit::Gl_Release);
  pull_kit::WindowCloseChild(G.Model3D_View.Model3D.Model3D_Handle);
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

TEST(Model3DWindow, SaveAsPostScriptWritesThePageAndABlankNameIsRefused) {
  const std::string ps = (std::filesystem::temp_directory_path() / ("graviel2006_model_" + std::to_string(::getpid()) + ".ps")).string();
  scratch_folders::removed_after(ps);
  Session session("model_export", platform::Script{}.dialog(122, {}, 1).file(ps).dialog(122, {}, 1).cancel_file().box());
  Graviel2006_Job& G = session.G;
  open_model(G);
  Model3D_Event(G, platform::Event_Menu, 40032, G.Model3D_View.Model3D.Model3D_Handle, 0, 0);
  const std::string text = read_file(ps);
  EXPECT_EQ(text.substr(0, 4), "%!PS");
  EXPECT_NE(text.find("Graviel-2006"), std::string::npos);
  Model3D_Event(G, platform::Event_Menu, 40032, G.Model3D_View.Model3D.Model3D_Handle, 0, 0);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Incorrect Filename"}));  // the box shows it trimmed
  std::filesystem::remove(ps);
}

// The names chosen for the save and the printout lose their trailing blanks only: a leading
// blank is part of the file's name.
TEST(Model3DWindow, SaveAndPrintNamesKeepTheirLeadingBlanks) {
  Session session("model_blanks", platform::Script{}.dialog(122, {}, 1).file(" model.ps  ").file(" print.ps  "));
  Graviel2006_Job& G = session.G;
  G.Config.OpSysCode = "LINU";
  open_model(G);
  Model3D_Event(G, platform::Event_Menu, 40032, G.Model3D_View.Model3D.Model3D_Handle, 0, 0);
  Model3D_Event(G, platform::Event_Menu, 40039, G.Model3D_View.Model3D.Model3D_Handle, 0, 0);
  EXPECT_EQ(read_file(" model.ps").substr(0, 4), "%!PS");
  EXPECT_EQ(read_file(" print.ps").substr(0, 4), "%!PS");
  EXPECT_FALSE(std::filesystem::exists("model.ps"));
  EXPECT_FALSE(std::filesystem::exists("print.ps"));
  EXPECT_TRUE(session.errors().empty());
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A save or a printout into a file that cannot be written says so, naming the file.
TEST(Model3DWindow, AHardcopyFileNotWrittenIsReported) {
  Session session("model_unwritten");
  const std::string svg = (session.dir / "missing" / "model.svg").string();
  const std::string ps = (session.dir / "missing" / "model.ps").string();
  platform::Scripted.script.dialog(122, {{1021, "1"}}, 1).file(svg).box().file(ps).box();
  Graviel2006_Job& G = session.G;
  G.Config.OpSysCode = "LINU";
  open_model(G);
  Model3D_Event(G, platform::Event_Menu, 40032, G.Model3D_View.Model3D.Model3D_Handle, 0, 0);
  Model3D_Event(G, platform::Event_Menu, 40039, G.Model3D_View.Model3D.Model3D_Handle, 0, 0);
  const auto errors = session.errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind(" => Error writing file: " + svg, 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind(" => Error writing file: " + ps, 0), 0u) << errors[1];
  EXPECT_FALSE(std::filesystem::exists(session.dir / "missing"));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

// In the window's loop the pointer of the OpenGL view (pixels, y downwards) is taken in the
// window's graphics units (y up): a drag from the top left corner to the bottom right one of the
// view turns it by -180 degrees and raises it by 180 (clamped to 89.9).
TEST(Model3DWindow, ADragOverTheWholeViewTurnsByHalfATurn) {
  using platform::Event;
  Session session("model_drag_pixels");
  Graviel2006_Job& G = session.G;
  pull_kit::Reset_Gl_Kit();
  make_grid(G, 12, 4);
  G.Model3D_View.Model3D = Model3D_State{};
  G.Store.Plot_Mode = "multi";
  // The model window is the next child window opened.
  int probe = 0;
  pull_kit::WindowOpenChild(probe, pull_kit::Child_Window{"probe", -1, -1, 100, 100});
  pull_kit::WindowCloseChild(probe);
  const int w = probe + 1;
  const auto [px, py] = platform::Scripted.gl_size;
  platform::Scripted.script.event(Event{platform::Event_Mouse_Down, 1, w, 0, 0})
      .event(Event{platform::Event_Mouse_Move, 0, w, static_cast<double>(px), static_cast<double>(py)})
      .event(Event{platform::Event_Mouse_Up, 1, w, static_cast<double>(px), static_cast<double>(py)})
      .event(Event{platform::Event_Close_Request, 0, w});
  pull_kit::WMessageEnable(platform::Event_Mouse_Down, 1);  // as the main window has them
  Model3D_Main(G);
  EXPECT_EQ(G.Model3D_View.Model3D.Model3D_Handle, w);
  EXPECT_DOUBLE_EQ(G.Model3D_View.Model3D.View_Rotation, 135);  // -45 - 180 wrapped
  EXPECT_DOUBLE_EQ(G.Model3D_View.Model3D.View_Elevation, 89.9);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// Closing the window sets the menus of the plot mode compared without its trailing blanks: a
// mode with trailing blanks is known, one with a leading blank is not and stops the program.
TEST(Model3DWindow, ClosingComparesThePlotModeWithoutItsTrailingBlanks) {
  for (const char* mode : {"graph3d   ", " graph3d"}) {
    SCOPED_TRACE(mode);
    const bool known = mode[0] != ' ';
    Session session("model_close_mode", known ? platform::Script{} : platform::Script{}.box());
    Graviel2006_Job& G = session.G;
    open_model(G);
    G.Store.Plot_Mode = mode;
    const int w = G.Model3D_View.Model3D.Model3D_Handle;
    if (known) {
      EXPECT_FALSE(Model3D_Event(G, platform::Event_Menu, 40041, w, 0, 0));
      EXPECT_TRUE(session.errors().empty());
    } else {
      EXPECT_THROW(Model3D_Event(G, platform::Event_Menu, 40041, w, 0, 0), platform::Scripted_Stop);
      ASSERT_EQ(session.errors().size(), 1u);
      EXPECT_NE(session.errors()[0].find("Fault: /lgrav_3dmodel/Model3D_Main/019"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace graviel2006::testing
