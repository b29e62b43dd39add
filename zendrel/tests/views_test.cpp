// The program path through the scripted backend: the whole program on the example tilt series,
// the plane plot against the absences worked out in the test, the plot scale, the mouse in both
// views, the settings dialogs, the dynamic cell and the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "math/ksx_math_3d.h"
#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/fixed_format.h"
#include "zendrel/zendrel_init.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_plot.h"
#include "zendrel/zendrel_proc.h"
#include "zendrel/tests/zendrel_scripted_fixture.h"

namespace fs = std::filesystem;
using namespace zendrel;

namespace {

struct Views : ::testing::Test {
  std::unique_ptr<Zendrel_State> state = std::make_unique<Zendrel_State>();  // the run's data
  Zendrel_State& S = *state;
  fs::path home, data, start = fs::current_path();
  void SetUp() override {
    home = zendrel_test::fresh_home("views_");
    data = home / "data";
    fs::create_directories(data);
    for (const char* f : {"nacl.kxf", "nacl_peaks.ref", "tilt.kxf", "tilt.eld"})
      fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "zendrel_viewer" / f, data / f);
    fs::current_path(home);
  }
  void TearDown() override { zendrel_test::leave_home(start, home); }
  void install(platform::Script script) { zendrel_test::install_scripted(S, std::move(script)); }
  void begin(platform::Script script) {
    install(std::move(script));
    MAIN_WINDOW(S);
    START_LOOP(S);
  }
  // Opens a job of the data folder as the Open command does after its file dialog.
  void open(const std::string& name) {
    fs::current_path(data);
    S.Run.Input_File = name;
    testing::internal::CaptureStdout();
    LOAD_JOB(S);
    listing = testing::internal::GetCapturedStdout();
  }
  void run_events() { zendrel_test::run_events(S); }
  // A run of its own with its window, that opens one job of the data folder.
  void open_alone(Zendrel_State& T, const std::string& name) {
    zendrel_test::install_scripted(T, platform::Script{});
    MAIN_WINDOW(T);
    START_LOOP(T);
    fs::current_path(data);
    T.Run.Input_File = name;
    testing::internal::CaptureStdout();
    LOAD_JOB(T);
    testing::internal::GetCapturedStdout();
  }
  static std::vector<std::string> boxes() { return zendrel_test::boxes(); }
  static int count_circles(int colour, bool filled) {
    int n = 0;
    for (const auto& p : platform::Windows[0].drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Circle && p.colour == colour && p.filled == filled) ++n;
    return n;
  }
  static bool has_text(const std::string& t) {
    for (const auto& p : platform::Windows[0].drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Text && p.text == t) return true;
    return false;
  }
  static void write_file(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  // The text of part n (from 1) of the main window's status bar.
  static std::string part(int n) { return platform::Windows[0].status_parts.at(static_cast<std::size_t>(n - 1)).text; }
  // The alignment of the first text t drawn in the main window (-1 when none).
  static int justify_of(const std::string& t) {
    for (const auto& p : platform::Windows[0].drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Text && p.text == t) return p.justify;
    return -1;
  }
  std::string listing;
};

constexpr int White = 0xFFFFFF, Magenta = 255 | (255 << 16);

}  // namespace

TEST_F(Views, WholeProgramFindsTheCellOfTheTiltSeriesAndRemembersItsFolder) {
  install(platform::Script{}
              .menu(Cmd::Open)
              .file((data / "tilt.kxf").string())
              .menu(Cmd::Determine_Cell)
              .menu(Cmd::Help)
              .menu(Cmd::Exit));
  testing::internal::CaptureStdout();
  EXPECT_EQ(Main_Zendrel(S, {}), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(S.Job.ED_Mode);
  EXPECT_EQ(S.Job.Geometry, 5);
  EXPECT_TRUE(S.View_3D.View_3D_On);
  EXPECT_TRUE(Item_Checked(S, Cmd::View_3D));
  EXPECT_FALSE(Item_Enabled(S, Cmd::View_2D));
  EXPECT_TRUE(Item_Enabled(S, Cmd::ED_Angles));
  auto len = S.Job.Current_Cell.cell_len;
  std::sort(len.begin(), len.end());
  EXPECT_NEAR(len[0], 4.2, 0.01) << out;
  EXPECT_NEAR(len[1], 5.6, 0.01);
  EXPECT_NEAR(len[2], 7.3, 0.01);
  EXPECT_NE(out.find(" => List of processed Electron Diffraction reciprocal experimental planes"), std::string::npos);
  EXPECT_NE(out.find("Cell-Type: Orthorhombic"), std::string::npos) << out;
  EXPECT_TRUE(boxes().empty());
  // The settings remember the job's folder; the program goes back to where it started.
  std::ifstream in(home / ".tvs" / "zendrel.set");
  std::string l1, l2, l3;
  std::getline(in, l1);
  std::getline(in, l2);
  std::getline(in, l3);
  EXPECT_EQ(l1, "! Last Working Directory ");
  EXPECT_EQ(l2, "  LastDirectory = " + data.string());
  EXPECT_EQ(l3, "   ");
  EXPECT_EQ(fs::current_path(), home);
}

// Two runs side by side: a plane view of rock salt in one state, the tilt series and its cell
// search in another; neither touches the other, and a third run of the first job gives its data
// again.
TEST_F(Views, TwoRunsSideBySideKeepTheirOwnData) {
  begin(platform::Script{});
  open("nacl.kxf");
  const std::string nacl_listing = listing;
  ASSERT_TRUE(S.View_2D.View_2D_On);
  const int nacl_plane = S.Points.Plane_Refl_List.nref;
  const auto nacl_xy = S.Points.Plane_Refl_XY;
  ASSERT_GT(nacl_plane, 0);

  const auto other = std::make_unique<Zendrel_State>();
  Zendrel_State& T = *other;
  T.Run.Path_Sep = '/';
  T.Run.OS_Tag = "UNIX";
  INIT_GLOBAL_PARAMETERS(T);
  T.Run.Input_File = "tilt.kxf";
  bool ok = false;
  testing::internal::CaptureStdout();
  LOAD_JOB(T);
  SEARCH_SHORTEST_VECTORS(T, ok);
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(T.Run.Error_Flag);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(T.Job.ED_Mode);
  EXPECT_EQ(T.Job.Geometry, 5);
  EXPECT_GT(T.Job.Num_ED_Planes, 0);
  auto len = T.Job.Current_Cell.cell_len;
  std::sort(len.begin(), len.end());
  EXPECT_NEAR(len[0], 4.2, 0.01);
  EXPECT_NEAR(len[2], 7.3, 0.01);
  EXPECT_TRUE(T.View_3D.View_3D_On);
  EXPECT_FALSE(T.View_2D.View_2D_On);
  EXPECT_TRUE(Item_Checked(T, Cmd::View_3D));
  EXPECT_FALSE(Item_Checked(T, Cmd::View_2D));
  EXPECT_TRUE(T.Points.Plane_Refl_XY.empty());

  // The first run is as it was.
  EXPECT_TRUE(S.View_2D.View_2D_On);
  EXPECT_FALSE(S.View_3D.View_3D_On);
  EXPECT_TRUE(Item_Checked(S, Cmd::View_2D));
  EXPECT_FALSE(Item_Checked(S, Cmd::View_3D));
  EXPECT_FALSE(S.Job.ED_Mode);
  EXPECT_EQ(S.Job.Geometry, -1);
  EXPECT_EQ(S.Job.Num_ED_Planes, 0);
  EXPECT_EQ(S.Job.Space_Group.HM_Symbol, "F m -3 m");
  EXPECT_NEAR(S.Job.Current_Cell.cell_len[0], 5.6402, 1e-9);
  EXPECT_DOUBLE_EQ(S.Job.Dmin, 0.9);
  EXPECT_TRUE(S.Points.Cell_Search_Listing.empty());
  EXPECT_EQ(S.Points.Plane_Refl_List.nref, nacl_plane);
  EXPECT_EQ(S.Points.Plane_Refl_XY, nacl_xy);

  // A fresh run of the same job reads the same data.
  const auto again = std::make_unique<Zendrel_State>();
  Zendrel_State& U = *again;
  U.Run.Path_Sep = '/';
  U.Run.OS_Tag = "UNIX";
  INIT_GLOBAL_PARAMETERS(U);
  fs::current_path(data);
  U.Run.Input_File = "nacl.kxf";
  testing::internal::CaptureStdout();
  LOAD_JOB(U);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), nacl_listing);
  EXPECT_EQ(U.Points.Plane_Refl_XY, nacl_xy);
  EXPECT_EQ(U.Job.Reflections.nref, S.Job.Reflections.nref);
}

TEST_F(Views, SettingsLinesAndTheCommandLineChooseTheFolder) {
  // Folders named relative to home, where the run starts; b's name makes its settings line
  // longer than 80 characters.
  const std::string long_name = "b_a_folder_whose_name_makes_the_settings_line_longer_than_a_card_of_80";
  const fs::path a = home / "a", c = home / "c", b = home / long_name;
  for (const auto& p : {a, b, c}) fs::create_directories(p);
  fs::create_directories(home / ".tvs");
  std::ofstream(home / ".tvs" / "zendrel.set") << "! LastDirectory = c\n"
                                               << "   lastdir = a\n"
                                               << "LASTDIRECTORY=" << long_name << "\n";
  install(platform::Script{});
  LOAD_SETTINGS_ZENDREL(S);
  // Every line is obeyed in turn and the comment counts for nothing; a line is read as its
  // first 80 characters, so b's name is cut, names no folder, and a stays current.
  ASSERT_GT(14 + long_name.size(), 80u);
  EXPECT_EQ(fs::current_path(), a);
  EXPECT_EQ(S.Run.Work_Dir, home.string());
  fs::current_path(home);
  std::ofstream(home / ".tvs" / "zendrel.set") << "lastdir = a\nLASTDIRECTORY=../c\n";
  LOAD_SETTINGS_ZENDREL(S);
  EXPECT_EQ(fs::current_path(), c);
  LINE_ARGUMENTS(S, {(c / "job.kxf").string()});
  EXPECT_EQ(fs::current_path(), c);
  LINE_ARGUMENTS(S, {"job.kxf"});
  EXPECT_EQ(fs::current_path(), c);
  EXPECT_TRUE(S.Run.Start_Dir.empty());
}

TEST_F(Views, PlanePlotOfRockSaltShowsTheFCentringLayerByLayer) {
  begin(platform::Script{});
  open("nacl.kxf");
  ASSERT_FALSE(S.Run.Error_Flag);
  ASSERT_TRUE(S.View_2D.View_2D_On);
  EXPECT_EQ(S.View_2D.View_Axis, 3);
  EXPECT_TRUE(Item_Checked(S, Cmd::View_C));
  EXPECT_TRUE(Item_Checked(S, Cmd::Observed));
  EXPECT_FALSE(Item_Enabled(S, Cmd::ED_Angles));
  EXPECT_EQ(part(2), "      5.6402      5.6402      5.6402   90.00   90.00   90.00");
  EXPECT_EQ(part(4), "F m -3 m");
  // Structure factors of every reflection up to sin(theta)/lambda = 1/d_min.
  ASSERT_GT(S.Job.Reflections.nref, 0);
  double fmax = 0;
  for (int i = 0; i < S.Job.Reflections.nref; ++i) fmax = std::max(fmax, (*S.Job.Reflections.refl)[i].fcalc);
  EXPECT_GT(fmax, 0.0);
  // The nodes of the plane l = 0 within d_min, counted here: F centring lets through those
  // with h, k, l all even or all odd.
  const double a = 5.6402, dmin = 0.9;
  auto count_nodes = [&](int layer, bool allowed) {
    int n = 0;
    for (int h = -20; h <= 20; ++h)
      for (int k = -20; k <= 20; ++k) {
        if (!h && !k) continue;
        if (a / std::sqrt(double(h * h + k * k)) < dmin) continue;
        const bool all_even = h % 2 == 0 && k % 2 == 0 && layer % 2 == 0;
        const bool all_odd = h % 2 != 0 && k % 2 != 0 && layer % 2 != 0;
        if ((all_even || all_odd) == allowed) ++n;
      }
    return n;
  };
  EXPECT_EQ(count_circles(White, true), count_nodes(0, true));
  EXPECT_EQ(count_circles(Magenta, false), 0);
  EXPECT_TRUE(has_text("L= 0"));
  EVENTO_MENU(S, Cmd::Absences);
  EXPECT_TRUE(Item_Checked(S, Cmd::Absences));
  EXPECT_EQ(count_circles(Magenta, false), count_nodes(0, false));
  // Up: the same nodes drawn for layer 1, where only h, k both odd stay.
  EVENTO_MENU(S, Cmd::Up);
  EXPECT_EQ(S.View_2D.Layer[2], 1);
  EXPECT_TRUE(has_text("L= 1"));
  EXPECT_EQ(count_circles(White, true), count_nodes(1, true));
  EXPECT_EQ(count_circles(Magenta, false), count_nodes(1, false));
  // Down twice from 1 stops at the lowest layer of the reflections.
  const int lowest = S.View_2D.Layer_Limits[0][2];
  for (int i = 0; i < 50; ++i) EVENTO_MENU(S, Cmd::Down);
  EXPECT_EQ(S.View_2D.Layer[2], lowest);
  // The a* view; choosing it again does nothing.
  EVENTO_MENU(S, Cmd::View_A);
  EXPECT_EQ(S.View_2D.View_Axis, 1);
  EXPECT_TRUE(Item_Checked(S, Cmd::View_A));
  EXPECT_FALSE(Item_Checked(S, Cmd::View_C));
  EXPECT_TRUE(has_text("H= 0"));
  // Close resets the state, blanks the status values and shows the title screen.
  EVENTO_MENU(S, Cmd::Close);
  EXPECT_FALSE(S.View_2D.View_2D_On);
  EXPECT_DOUBLE_EQ(S.Job.Dmin, 1.0);
  EXPECT_FALSE(Item_Enabled(S, Cmd::Close));
  EXPECT_FALSE(Item_Checked(S, Cmd::Absences));
  EXPECT_TRUE(part(2).empty());
  EXPECT_TRUE(has_text("Zendrel"));
  EXPECT_EQ(justify_of("Zendrel"), 1);  // the title screen is centred on its anchors
  const auto& texts = platform::Windows[0].drawing.primitives;
  const auto title = std::find_if(texts.begin(), texts.end(), [](const auto& p) { return p.text == "Zendrel"; });
  EXPECT_DOUBLE_EQ(title->points.at(0).x, 0.5);
}

TEST_F(Views, ScaleFitsTheDataIntoTheWindow) {
  begin(platform::Script{});
  S.View_2D.View_2D_On = true;
  S.View_3D.View_3D_On = false;
  KSX_Reflections_Utilities::init_reflist(S.Points.Plane_Refl_List, 2);
  S.Points.Plane_Refl_XY = {{-2, -1, 0}, {2, 1, 0}};
  SET_SCALE_LIMITS(S);
  EXPECT_DOUBLE_EQ(S.View_2D.Plot_Scale, 180.0);
  EXPECT_EQ(S.Window.Units_Now, (std::array<double, 4>{-400, -300, 400, 300}));
  // 3-D points: each range made symmetric, the larger half winning.
  S.View_2D.View_2D_On = false;
  S.View_3D.View_3D_On = true;
  S.Job.ED_Mode = false;
  S.Points.Reflec_Cart = {{-0.5, -1.5, 0, 0, 1}, {1.2, 1.0, 0, 0, 1}};
  S.Points.Num_Reflec = 2;
  SET_SCALE_LIMITS(S);
  EXPECT_EQ(S.View_2D.Plot_X_Range, (std::array<double, 2>{-1.2, 1.2}));
  EXPECT_EQ(S.View_2D.Plot_Y_Range, (std::array<double, 2>{-1.5, 1.5}));
  S.Job.ED_Mode = true;
  S.Job.Dmin = 0.5;
  SET_SCALE_LIMITS(S);
  EXPECT_EQ(S.View_2D.Plot_X_Range, (std::array<double, 2>{-2, 2}));
  S.Job.ED_Mode = false;
}

TEST_F(Views, CellGridReachesTheResolutionAndAZeroBasisVectorDrawsNone) {
  begin(platform::Script{});
  KSX_Crystal_Metrics::set_crystal_cell({4, 4, 4}, {90, 90, 90}, S.Job.Current_Cell);
  S.View_2D.Plot_Scale = 10.0;
  const auto& drawn = platform::Windows[0].drawing.primitives;
  auto lines_from = [&](std::size_t from, int colour) {
    int n = 0;
    for (std::size_t i = from; i < drawn.size(); ++i)
      if (drawn[i].kind == platform::Primitive_Kind::Line && (colour < 0 || drawn[i].colour == colour)) ++n;
    return n;
  };
  // |a*| = 0.25 and d_min = 1.6: 1/(d_min |a*|) = 2.5 rounds to 3, so i and j run over -4..4.
  std::size_t from = drawn.size();
  PLOT_RECCELL_GRID(S, {1, 0, 0}, {0, 1, 0}, 1.6);
  EXPECT_EQ(lines_from(from, -1), 2 * 8 * 9);
  EXPECT_EQ(lines_from(from, 255 << 16), 2);  // the two cell edges leaving the origin, in blue
  // A basis vector of length 0 would make the line counts a division by zero: no grid.
  from = drawn.size();
  PLOT_RECCELL_GRID(S, {0, 0, 0}, {0, 1, 0}, 1.6);
  PLOT_RECCELL_GRID(S, {1, 0, 0}, {0, 0, 0}, 1.6);
  EXPECT_EQ(lines_from(from, -1), 0);
}

TEST_F(Views, MouseReadsOutPicksAndTurnsTheLattice) {
  begin(platform::Script{});
  open("nacl.kxf");
  ASSERT_TRUE(S.View_2D.View_2D_On);
  // The node (2 0 0) of the plane, in plot units.
  double x = 0, y = 0;
  for (int i = 0; i < S.Points.Plane_Refl_List.nref; ++i)
    if ((*S.Points.Plane_Refl_List.refl)[i].hkl == std::array<int, 3>{2, 0, 0}) {
      x = S.Points.Plane_Refl_XY[i][0] * S.View_2D.Plot_Scale;
      y = S.Points.Plane_Refl_XY[i][1] * S.View_2D.Plot_Scale;
    }
  EVENTO_MOUSEMOVE(S, 0, x + 5.0, y - 4.0, 0);  // 5 units away still counts
  EXPECT_EQ(part(6), "2  0  0");
  EVENTO_MOUSEBUTDOWN(S, 1, 0, x + 2, y + 2);
  EXPECT_EQ(S.View_2D.Picked_Hkl, (std::array<int, 3>{2, 0, 0}));
  EVENTO_MOUSEBUTDOWN(S, 1, 0, x + 5.5, y);
  EXPECT_EQ(S.View_2D.Picked_Hkl, (std::array<int, 3>{0, 0, 0}));

  // The lattice view: a left drag in rotation mode turns points and cell axes about y by
  // 180/W degrees a pixel, and about x by 180/H a pixel.
  EVENTO_MENU(S, Cmd::View_3D);
  ASSERT_TRUE(S.View_3D.View_3D_On);
  EXPECT_TRUE(Item_Checked(S, Cmd::Rot_XY));
  const auto before = S.Points.Reflec_Cart;
  const auto axes_before = S.View_3D.Cell_Axes_View;
  const platform::Window& w = platform::Windows[0];
  const double ux = (w.drawing.x1 - w.drawing.x0) / 800.0, uy = (w.drawing.y1 - w.drawing.y0) / 600.0;
  const double x0 = w.drawing.x0 + 400 * ux, y0 = w.drawing.y1 - 300 * uy;
  EVENTO_MOUSEBUTDOWN(S, 1, 0, x0, y0);
  EXPECT_TRUE(S.View_3D.Dragging);
  EVENTO_MOUSEMOVE(S, 0, x0 + 40 * ux, y0, 4);
  const double angle = 180.0 / 800.0 * 40;
  for (std::size_t i = 0; i < before.size(); i += 37) {
    const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
    EXPECT_NEAR(S.Points.Reflec_Cart[i][0], before[i][0] * c + before[i][2] * s, 1e-9);
    EXPECT_NEAR(S.Points.Reflec_Cart[i][2], -before[i][0] * s + before[i][2] * c, 1e-9);
    EXPECT_NEAR(S.Points.Reflec_Cart[i][1], before[i][1], 1e-12);
  }
  EXPECT_NEAR(S.View_3D.Cell_Axes_View[0][1][0], axes_before[0][1][0] * std::cos(angle * M_PI / 180), 1e-9);
  // Ctrl turns the drawn cell alone.
  const auto points = S.Points.Reflec_Cart;
  EVENTO_MOUSEMOVE(S, 0, x0 + 40 * ux, y0 - 30 * uy, 5);
  EXPECT_EQ(S.Points.Reflec_Cart, points);
  // Zoom mode: a move down scales points and drawn axes by 0.9.
  EVENTO_MENU(S, Cmd::Zoom);
  const auto z_before = S.Points.Reflec_Cart;
  EVENTO_MOUSEMOVE(S, 0, x0 + 40 * ux, y0 - 40 * uy, 4);
  EXPECT_NEAR(S.View_3D.Zoom_3D, 0.9, 1e-12);
  EXPECT_NEAR(S.Points.Reflec_Cart[3][0], 0.9 * z_before[3][0], 1e-12);
  EXPECT_NEAR(S.Points.Reflec_Cart[3][3], 0.9 * z_before[3][3], 1e-12);
  EVENTO_MOUSEBUTUP(S, 0);
  EXPECT_FALSE(S.View_3D.Dragging);
  // Without a drag nothing moves.
  const auto still = S.Points.Reflec_Cart;
  EVENTO_MOUSEMOVE(S, 0, x0, y0, 0);
  EXPECT_EQ(S.Points.Reflec_Cart, still);
  // Translation follows the pointer in plot units.
  EVENTO_MENU(S, Cmd::Translate);
  EVENTO_MOUSEBUTDOWN(S, 3, 0, x0, y0);
  EVENTO_MOUSEMOVE(S, 0, x0 + 30, y0 - 12, 16);
  EXPECT_NEAR(S.View_3D.Shift_X, 30 / S.View_2D.Plot_Scale, 1e-12);
  EXPECT_NEAR(S.View_3D.Shift_Y, -12 / S.View_2D.Plot_Scale, 1e-12);
  EVENTO_MENU(S, Cmd::New_Centre);
  EXPECT_EQ(S.View_3D.Shift_X, 0.0);
  EXPECT_TRUE(Item_Checked(S, Cmd::Rot_XY));
  EXPECT_FALSE(Item_Checked(S, Cmd::Translate));
  // Change d_min undoes the zoom of the drawn axes even when cancelled.
  platform::Scripted.script.steps.clear();
  platform::Scripted.next = 0;
  platform::Scripted.script.dialog(110, {}, 2);
  const auto zoomed = S.View_3D.Cell_Axes_View;
  EVENTO_MENU(S, Cmd::Change_Dmin);
  EXPECT_DOUBLE_EQ(S.View_3D.Zoom_3D, 1.0);
  EXPECT_NEAR(S.View_3D.Cell_Axes_View[0][1][0], zoomed[0][1][0] / 0.9, 1e-12);
}

TEST_F(Views, SettingsDialogsSetTheStateOrKeepItWithAMessage) {
  begin(platform::Script{}
            .dialog(110, {{1040, "0.5"}, {1041, "1.2"}}, 1)
            .dialog(109, {{1039, "Q 9 9 9"}}, 1)
            .box()
            .dialog(109, {{1039, "P 21/c"}}, 1)
            .dialog(111, {{1042, "4 4 4 90 90"}}, 1)
            .box()
            .dialog(111, {{1042, "4 5 6 90 100 90"}, {1044, "1"}, {1045, "7 7 7 90 90 120"}}, 1)
            .dialog(116, {{1064, "1"}}, 1)
            .dialog(105, {{1034, "1 1"}}, 1)
            .dialog(105, {{1034, "1 1 0"}}, 1));
  S.Job.Current_Cell = KSX_Crystal_Metrics::Cell_Type{};
  KSX_Crystal_Metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, S.Job.Current_Cell);
  S.Job.Num_Cells = 1;
  S.Job.Dmin = 1.0;
  EXPECT_EQ(DIALOG_DMIN(S), 0);
  EXPECT_DOUBLE_EQ(S.Job.Dmin, 0.5);
  EXPECT_DOUBLE_EQ(S.Job.Wavelength, 1.2);
  EXPECT_DOUBLE_EQ(S.Job.Xyz_Limits[1][1], 2.0);
  const std::string before = S.Job.Space_Group.HM_Symbol;
  EXPECT_EQ(DIALOG_SPACEGROUP(S), 0);
  EXPECT_EQ(S.Job.Space_Group.HM_Symbol, before);  // the bad symbol is refused
  EXPECT_EQ(DIALOG_SPACEGROUP(S), 0);
  EXPECT_EQ(part(4), S.Job.Space_Group.HM_Symbol);
  EXPECT_NE(S.Job.Space_Group.HM_Symbol.find("21/c"), std::string::npos);
  EXPECT_EQ(DIALOG_CELL(S), 0);
  EXPECT_DOUBLE_EQ(S.Job.Current_Cell.cell_len[0], 5.0);  // five numbers: the message, the cell stays
  EXPECT_EQ(DIALOG_CELL(S), 0);
  EXPECT_DOUBLE_EQ(S.Job.Current_Cell.cell_ang[1], 100.0);
  EXPECT_EQ(S.Job.Num_Cells, 3);  // cell 3 set, cell 2 kept
  EXPECT_DOUBLE_EQ(S.Job.Extra_Cells[1].cell_ang[2], 120.0);
  S.Job.Dmin = 0.8;
  EXPECT_EQ(DIALOG_LIMITS_XYZ(S), 0);
  EXPECT_DOUBLE_EQ(S.Job.Xyz_Limits[0][0], -1.25);
  EXPECT_DOUBLE_EQ(S.Job.Xyz_Limits[2][1], 1.25);
  S.View_2D.View_Axis = 3;
  EXPECT_EQ(VIEW_ZONE_AXIS(S), -1);
  EXPECT_EQ(S.View_2D.View_Axis, 3);
  EXPECT_EQ(VIEW_ZONE_AXIS(S), 0);
  EXPECT_EQ(S.View_2D.View_Axis, 4);
  const auto& b1 = S.View_2D.Zone_Axis.basis_1;
  EXPECT_EQ(b1[0] * 1 + b1[1] * 1 + b1[2] * 0, 0);
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1], "6 real numbers should be given for the cell parameters");
}

TEST_F(Views, DynamicCellFollowsTheTrackBarsUnderTheCrystalSystem) {
  begin(platform::Script{}.menu(Cmd::Dynamic_Cell).change(115, 1057, "50"));
  open("nacl.kxf");
  EVENTO_MENU(S, Cmd::View_3D);
  ASSERT_TRUE(S.View_3D.View_3D_On);
  run_events();
  // Cubic: the a bar carries b and c; the c bar and the angles cannot be changed.
  EXPECT_NEAR(S.Job.Current_Cell.cell_len[0], 5.6402 * 1.5, 1e-9);
  EXPECT_NEAR(S.Job.Current_Cell.cell_len[1], 5.6402 * 1.5, 1e-9);
  EXPECT_NEAR(S.Job.Current_Cell.cell_len[2], 5.6402 * 1.5, 1e-9);
  for (double a : S.Job.Current_Cell.cell_ang) EXPECT_DOUBLE_EQ(a, 90.0);
  pull_kit::WDialogSelect(115);
  double shown = 0;
  pull_kit::WDialogGetReal(1053, shown);
  EXPECT_NEAR(shown, 5.6402 * 1.5, 1e-9);
  int bar = 0;
  pull_kit::WDialogGetTrackBar(1058, bar);
  EXPECT_EQ(bar, 50);
  EXPECT_EQ(pull_kit::WInfoField(1059, pull_kit::Field_State), 0);
  EXPECT_EQ(pull_kit::WInfoField(1054, pull_kit::Field_State), 2);
}

TEST_F(Views, PlaneAnglesDialogChoosesThePlanesAndCalculatesTheCell) {
  begin(platform::Script{}.menu(Cmd::ED_Angles));
  open("tilt.kxf");
  ASSERT_TRUE(S.Job.ED_Mode);
  ASSERT_EQ(S.Job.Num_ED_Planes, 3);
  const int all_points = S.Points.Num_Reflec;
  run_events();
  EXPECT_TRUE(S.Dialogs.ED_Angles_Open);
  // The plane with the longest u2, wherever the reader's order put it.
  int k = 0;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(S.Job.ED_Planes[i].u2_modulus - 0.382513) < 1e-6) k = i + 1;
  ASSERT_GT(k, 0);
  // "UnCheck all except plane #": only that plane stays in use and the points come from it.
  platform::Scripted.script.change(112, 1049, std::to_string(k)).change(112, 1048, "1");
  run_events();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(S.Job.ED_Planes[i].use, i + 1 == k) << i;
  int nodes = 0;  // the plane's nodes other than the origin within 1/d_min = 0.5
  for (int i = -5; i <= 5; ++i)
    for (int j = -5; j <= 5; ++j)
      if ((i || j) && std::hypot(0.238095 * i, 0.382513 * j) <= 0.5) ++nodes;
  EXPECT_EQ(S.Points.Num_Reflec, nodes);
  EXPECT_LT(S.Points.Num_Reflec, all_points);
  // "Check All" takes every plane again; then "Calculate Cell" fills the indices and zone axes.
  testing::internal::CaptureStdout();
  platform::Scripted.script.change(112, 1047, "1").push(112, 1066);
  run_events();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(S.Points.Num_Reflec, all_points);
  pull_kit::WDialogSelect(112);
  int checked = 0;
  pull_kit::WDialogGetCheckBox(1048, checked);
  EXPECT_EQ(checked, 0);
  for (int i = 0; i < 3; ++i) {
    std::string indices, zone;
    pull_kit::WGridGetCellString(1043, 5, i + 1, indices);
    pull_kit::WGridGetCellString(1043, 6, i + 1, zone);
    const auto& p = S.Job.ED_Planes[i];
    char want[64];
    std::snprintf(want, sizeof want, "(%4d%4d%4d)  (%4d%4d%4d)", p.hkl_u1[0], p.hkl_u1[1], p.hkl_u1[2], p.hkl_u2[0],
                  p.hkl_u2[1], p.hkl_u2[2]);
    EXPECT_EQ(indices, want);
    std::snprintf(want, sizeof want, "[%4d%4d%4d]", S.Job.ED_Plane_Uvw[i][0], S.Job.ED_Plane_Uvw[i][1], S.Job.ED_Plane_Uvw[i][2]);
    EXPECT_EQ(zone, want);
  }
  platform::Scripted.script.push(112, 1037);
  run_events();
  EXPECT_FALSE(S.Dialogs.ED_Angles_Open);
}

TEST_F(Views, ReciprocalCellsDialogRangesAndItsExit) {
  begin(platform::Script{}.menu(Cmd::Recip_Cell).change_cell(106, 1046, 1, 1, "-1").change_cell(106, 1046, 1, 2, "2"));
  open("nacl.kxf");
  EVENTO_MENU(S, Cmd::View_3D);
  run_events();
  EXPECT_TRUE(S.Dialogs.Cells_Dialog_Open);
  EXPECT_TRUE(S.View_3D.Cell_Shown[0]);
  EXPECT_EQ(S.View_3D.Cell_Ranges[0][0][0], -1);
  EXPECT_EQ(S.View_3D.Cell_Ranges[0][0][1], 2);
  // The lattice of cell 1 in the colour of a*: the axis itself and one line from -1 a* to 2 a*
  // for each of the 7 x 7 multiples of b* and c*.
  int a_lines = 0;
  for (const auto& p : platform::Windows[0].drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Line && p.colour == S.View_3D.Cell_Axis_Colours[0][0]) ++a_lines;
  EXPECT_EQ(a_lines, 1 + 7 * 7);  // the a* axis and one line per (q, r)
  platform::Scripted.script.push(106, 1037);
  run_events();
  EXPECT_FALSE(S.Dialogs.Cells_Dialog_Open);
  EXPECT_FALSE(S.View_2D.Show_Cell);
  EXPECT_FALSE(Item_Checked(S, Cmd::Recip_Cell));
  S.View_3D.Cell_Ranges[0][0] = {-3, 3};
}

TEST_F(Views, ResolutionCirclesDialogPacksTheCirclesAndTheirColours) {
  const int chosen = 0x3366CC;
  begin(platform::Script{}
            .menu(Cmd::Res_Circles_Dialog)
            .change_cell(103, 1009, 2, 1, "1")
            .change_cell(103, 1009, 3, 1, "2.82")
            .change_cell(103, 1009, 5, 1, "1")
            .colour(chosen)
            .change_cell(103, 1009, 7, 2, "1")
            .change_cell(103, 1009, 8, 2, "1.5")
            .change_cell(103, 1009, 2, 3, "1")  // checked without a d-spacing: dropped
            .push(103, 1)
            .menu(Cmd::Circles_Toggle));
  open("nacl.kxf");
  run_events();
  ASSERT_EQ(S.View_2D.Num_Circles, 2);
  EXPECT_DOUBLE_EQ(S.View_2D.Circles[0].d, 2.82);
  EXPECT_EQ(S.View_2D.Circles[0].colour, chosen);
  EXPECT_DOUBLE_EQ(S.View_2D.Circles[1].d, 1.5);
  EXPECT_EQ(S.View_2D.Circles[1].colour, 0xFF);  // red, the colour of circle 7 (row 2 of the second group)
  EXPECT_TRUE(S.View_2D.Show_Res_Circles);
  // The first circle passes through the node of nearest d-spacing, (2 0 0) at d = a/2.
  bool found = false;
  for (const auto& p : platform::Windows[0].drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Circle && p.colour == chosen && !p.filled) {
      EXPECT_NEAR(p.radius, 2.0 / 5.6402 * S.View_2D.Plot_Scale, 1e-6);
      found = true;
    }
  EXPECT_TRUE(found);
}

// A d_min of 0, which the field allows, would list reflections without end: it is refused with a
// box and the old one kept, the circles still taken.
TEST_F(Views, ResolutionCirclesDialogRefusesAZeroDmin) {
  begin(platform::Script{}
            .menu(Cmd::Res_Circles_Dialog)
            .change(103, 1005, "0")
            .change_cell(103, 1009, 2, 1, "1")
            .change_cell(103, 1009, 3, 1, "2.82")
            .push(103, 1)
            .box());
  open("nacl.kxf");
  const double before = S.Job.Dmin;
  run_events();
  EXPECT_EQ(S.Job.Dmin, before);
  EXPECT_EQ(S.View_2D.Num_Circles, 1);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"d_min must be a positive number"}));
}

TEST_F(Views, ReflectionWindowTakesTheMeasuredPointsAroundThePickedReflection) {
  begin(platform::Script{});
  S.View_2D.View_2D_On = true;
  S.View_2D.View_Axis = 3;
  // Measured points on a grid around (1 0 -2), the edges of the selection among them.
  S.Job.Reffil_Records.clear();
  int want = 0;
  for (int i = -7; i <= 7; ++i)
    for (int j = -7; j <= 7; ++j)
      for (double dl : {-0.05, 0.0, 0.05, 0.0501}) {
        const double H = 1 + i * 0.1, K = j * 0.1, L = -2 + dl;
        S.Job.Reffil_Records.push_back({H, K, L, 0, 0, 0, 100.0 - i * i - j * j});
        if (std::fabs(H - 1) <= 0.5 + 1e-12 && std::fabs(K) <= 0.5 + 1e-12 && std::fabs(dl) <= 0.05 + 1e-12) ++want;
      }
  // Exactly on the edges: 0.5 in-plane and 0.05 along the view are in, 0.5001 is out.
  S.Job.Reffil_Records.push_back({1.5, 0.5, -2.05, 0, 0, 0, 1});
  S.Job.Reffil_Records.push_back({1.5001, 0.0, -2.0, 0, 0, 0, 1});
  ++want;
  S.Job.Num_Reffil = static_cast<int>(S.Job.Reffil_Records.size()) + 5;  // counting records that do not exist
  PLOT_CONTOUR(S, {1, 0, -2});
  EXPECT_EQ(S.View_2D.Contour_Points, want);
  ASSERT_GT(S.View_2D.Hkl_Window, 0);
  EXPECT_EQ(platform::window(S.View_2D.Hkl_Window)->title, "HKL 1  0  -2");
  EXPECT_FALSE(platform::Scripted.of("map").empty());
  // b* view: h is x and l is y, k the thin direction.
  S.View_2D.View_Axis = 2;
  const int window = S.View_2D.Hkl_Window;
  PLOT_CONTOUR(S, {1, 0, -2});
  EXPECT_EQ(S.View_2D.Hkl_Window, window);  // the open window is used again
  int along_b = 0;
  for (const auto& r : S.Job.Reffil_Records)
    if (std::fabs(r[0] - 1) <= 0.5 + 1e-12 && std::fabs(r[2] + 2) <= 0.5 + 1e-12 && std::fabs(r[1]) <= 0.05 + 1e-12) ++along_b;
  EXPECT_EQ(S.View_2D.Contour_Points, along_b);
  // At most 1000 points.
  S.Job.Reffil_Records.assign(1500, {1, 0, -2, 0, 0, 0, 5});
  S.Job.Num_Reffil = 1500;
  PLOT_CONTOUR(S, {1, 0, -2});
  EXPECT_EQ(S.View_2D.Contour_Points, 1000);
  // A drag in the window turns the surface: elevation up to 45 at most, azimuth down by 2 a step
  // when the pointer does not move right.
  S.View_2D.Hover_Hkl = {1, 0, -2};
  EVENTO_MOUSEBUTDOWN(S, 1, S.View_2D.Hkl_Window, 0.5, 0.5);
  EXPECT_TRUE(S.View_3D.Dragging);
  for (int i = 1; i <= 30; ++i) EVENTO_MOUSEMOVE(S, S.View_2D.Hkl_Window, 0.5, 0.5 + 0.01 * i, 0);
  EXPECT_DOUBLE_EQ(S.View_2D.Hkl_View_Angle1, 45.0);
  EXPECT_DOUBLE_EQ(S.View_2D.Hkl_View_Angle2, -60.0);
  // Its close request closes it alone.
  EXPECT_TRUE(HANDLE_MESSAGE(S, platform::Event_Close_Request, 0, S.View_2D.Hkl_Window, 0, 0, 0, 0));
  EXPECT_EQ(S.View_2D.Hkl_Window, -1);
  EXPECT_FALSE(HANDLE_MESSAGE(S, platform::Event_Close_Request, 0, 0, 0, 0, 0, 0));
}

TEST_F(Views, StatusBarTextsAndThePlaneLegend) {
  begin(platform::Script{});
  // Seven parts: labels in the plain parts 1, 3, 5, values in the sunken parts 2, 4, 6.
  EXPECT_EQ(platform::Scripted.of("status-parts").at(0).detail, "0 900/0 5000/1 720/0 850/1 290/0 600/1 -1/0");
  EXPECT_EQ(part(1), "Cell Parameters:");
  EXPECT_EQ(part(3), "Space group:");
  EXPECT_EQ(part(5), "HKL:");
  EXPECT_EQ(part(7), "");
  WRITE_CELL_STATUSBAR(KSX_Crystal_Metrics::Cell_Type{[] {
    KSX_Crystal_Metrics::Cell_Type c;
    KSX_Crystal_Metrics::set_crystal_cell({5.4, 5.4, 5.4}, {90, 90, 90}, c);
    return c;
  }()});
  EXPECT_EQ(part(2), "      5.4000      5.4000      5.4000   90.00   90.00   90.00");
  WRITE_HKL_STATUSBAR({1, -2, 10});
  EXPECT_EQ(part(6), "1  -2  10");
  KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
  g.HM_Symbol = "";
  g.Hall_Symbol = " -P 2ybc";
  WRITE_SPGR_STATUSBAR(g);
  EXPECT_EQ(part(4), "-P 2ybc");
  g.Hall_Symbol = "";
  WRITE_SPGR_STATUSBAR(g);
  EXPECT_EQ(part(4), "Unknown");
  // The legend's second arrow leans at the angle between a* and b*: 60 degrees in a hexagonal
  // cell (gamma 120), 90 in a cubic one.
  for (const auto& [gamma, lean] : std::vector<std::pair<double, double>>{{120.0, 60.0}, {90.0, 90.0}}) {
    KSX_Crystal_Metrics::set_crystal_cell({3, 3, 5}, {90, 90, gamma}, S.Job.Current_Cell);
    S.View_2D.View_Axis = 3;
    INIT_DISPLAY(S);
    PLOT_SYSTEM(S);
    // The second arrow's shaft is the fourth line drawn (the first arrow has a shaft and two
    // head strokes); the window keeps it in the unit square of the legend.
    std::vector<platform::Primitive> lines;
    for (const auto& p : platform::Windows[0].drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Line) lines.push_back(p);
    ASSERT_GE(lines.size(), 4u);
    const auto& shaft = lines[3];
    const double angle = std::atan2(shaft.points[1].y - shaft.points[0].y, shaft.points[1].x - shaft.points[0].x) * 180 / M_PI;
    EXPECT_NEAR(angle, lean, 1e-6) << gamma;
    EXPECT_EQ(S.Window.Units_Now, (std::array<double, 4>{0, 0, 1, 1}));  // the units are put back
  }
}

TEST_F(Views, ExportsWriteThePlanePlotNamedAfterTheJob) {
  begin(platform::Script{});
  open("nacl.kxf");
  EVENTO_MENU(S, Cmd::View_3D);  // the exports draw the plane plot whatever view is shown
  EVENTO_MENU(S, Cmd::Export_PS);
  EVENTO_MENU(S, Cmd::Export_EMF);
  std::ifstream ps(data / "nacl.ps");
  ASSERT_TRUE(ps.good());
  std::string text((std::istreambuf_iterator<char>(ps)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("%!PS", 0), 0u);
  EXPECT_NE(text.find("L= 0"), std::string::npos);
  std::ifstream emf(data / "nacl.emf", std::ios::binary);
  ASSERT_TRUE(emf.good());
  unsigned char head[4] = {};
  emf.read(reinterpret_cast<char*>(head), 4);
  EXPECT_EQ(head[0], 1);  // EMR_HEADER
  EXPECT_EQ(head[1] | head[2] | head[3], 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Views, PrintDrawsThePlanePlotOnTheCurrentDevice) {
  // After the metafile export the current device is the metafile driver: Print asks its file in
  // the options dialog and writes the plane plot there. With the printer as the current device
  // the plot goes to the printer.
  const fs::path printed = home / "printed.emf";
  begin(platform::Script{}.file(printed.string()));
  open("nacl.kxf");
  EVENTO_MENU(S, Cmd::View_3D);  // Print draws the plane plot whatever view is shown
  EVENTO_MENU(S, Cmd::Export_EMF);
  EVENTO_MENU(S, Cmd::Print);
  std::ifstream emf(printed, std::ios::binary);
  ASSERT_TRUE(emf.good());
  unsigned char head[4] = {};
  emf.read(reinterpret_cast<char*>(head), 4);
  EXPECT_EQ(head[0], 1);  // EMR_HEADER
  EXPECT_TRUE(platform::Scripted.of("print").empty());

  pull_kit::IGrHardCopySelect(1, 10);
  EVENTO_MENU(S, Cmd::Print);
  const auto prints = platform::Scripted.of("print");
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].detail.find("(0 primitives)"), std::string::npos) << prints[0].detail;
  EXPECT_TRUE(boxes().empty());
}

// The PostScript export has no clip: every spot it writes lies wholly within the picture's box
// (the frame of the plane plot), and every spot the screen shows whole is written. Rock salt's
// plane as it opens, and with a frame that holds only the middle of the plane (the window clips
// the nodes past it).
TEST_F(Views, PostScriptExportWritesEverySpotClippedToTheFrame) {
  for (const double part : {1.0, 0.4}) {
    SCOPED_TRACE(part);
    begin(platform::Script{});
    open("nacl.kxf");
    const std::array<double, 4> u = S.Window.Units_Now;
    set_units(S, u[0] * part, u[1] * part, u[2] * part, u[3] * part);
    DRAW_PLOT(S);
    int whole = 0, past = 0;  // the filled spots on the screen, whole in the frame or reaching past it
    for (const auto& p : platform::Windows[0].drawing.primitives) {
      if (p.kind != platform::Primitive_Kind::Circle || !p.filled) continue;
      const double x = p.points[0].x, y = p.points[0].y, r = p.radius;
      const bool in = x - r >= u[0] * part && x + r <= u[2] * part && y - r >= u[1] * part && y + r <= u[3] * part;
      ++(in ? whole : past);
    }
    EXPECT_EQ(past > 0, part < 1.0) << whole << " whole, " << past << " past the frame";
    EVENTO_MENU(S, Cmd::Export_PS);
    std::ifstream in(data / "nacl.ps");
    ASSERT_TRUE(in.good());
    // The box in the picture's own axes: a landscape page is turned about its corner.
    double l = 0, b = 0, r = 0, t = 0;
    bool landscape = false, boxed = false, clipped = false;
    int spots = 0, before_clip = 0;
    for (std::string line; std::getline(in, line);) {
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1) == 4) {
        l = x0, b = y0, r = x1, t = y1;
        boxed = true;
      }
      if (line == "%%Orientation: Landscape") {
        landscape = true;
        const double bl = l, bb = b, br = r, bt = t;
        l = bb, r = bt, b = 595 - br, t = 595 - bl;
      }
      // The clip path: the box's corners, counter-clockwise from its lower left.
      std::array<double, 8> c{};
      if (std::sscanf(line.c_str(), "newpath %lf %lf moveto %lf %lf lineto %lf %lf lineto %lf %lf lineto closepath clip", &c[0],
                      &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) == 8) {
        const std::array<double, 8> corners{l, b, r, b, r, t, l, t};
        for (std::size_t k = 0; k < 8; ++k) EXPECT_NEAR(c[k], corners[k], 1e-3) << k;
        clipped = true;
      }
      if (line.find(" 0 360 arc fill") != std::string::npos) {
        ++spots;
        if (!clipped) ++before_clip;
      }
    }
    ASSERT_TRUE(boxed);
    EXPECT_TRUE(landscape);
    EXPECT_TRUE(clipped);
    EXPECT_EQ(before_clip, 0);
    EXPECT_EQ(spots, whole + past);
    EXPECT_TRUE(boxes().empty());
    // The screen goes on showing every spot, for the window to clip.
    int shown = 0;
    for (const auto& p : platform::Windows[0].drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Circle && p.filled) ++shown;
    EXPECT_EQ(shown, whole + past);
    fs::remove(data / "nacl.ps");
  }
}

TEST_F(Views, AnExportThatCannotBeWrittenSaysSoWithTheReason) {
  // A folder in the export file's place: the file is not written, and the box names it.
  for (const auto& [command, name] : std::vector<std::pair<int, std::string>>{{Cmd::Export_PS, "nacl.ps"},
                                                                              {Cmd::Export_EMF, "nacl.emf"}}) {
    SCOPED_TRACE(name);
    begin(platform::Script{}.box());
    open("nacl.kxf");
    fs::create_directories(data / name);
    EVENTO_MENU(S, command);
    EXPECT_TRUE(fs::is_directory(data / name));
    const std::vector<std::string> b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].rfind(" => Error writing file: " + name + " (", 0), 0u) << b[0];
    EXPECT_EQ(b[0].back(), ')');
    fs::remove_all(data / name);
  }
}

// An export file that is the job file open (a link to it) is refused by name and the job file
// stays as it was.
TEST_F(Views, AnExportOntoTheJobFileIsRefused) {
  begin(platform::Script{}.box());
  open("nacl.kxf");
  const auto read_text = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = read_text(data / "nacl.kxf");
  fs::create_symlink("nacl.kxf", data / "nacl.ps");
  EVENTO_MENU(S, Cmd::Export_PS);
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0], " => Error writing file: nacl.ps (it is the file nacl.kxf open in the window)");
  EXPECT_EQ(read_text(data / "nacl.kxf"), before);
  fs::remove(data / "nacl.ps");
}

TEST_F(Views, DynamicCellFineBoxesRecentreTheBarsOfAnOrthorhombicCell) {
  begin(platform::Script{}
            .menu(Cmd::Dynamic_Cell)
            .change(115, 1058, "20")
            .change(115, 1508, "1")
            .change(115, 1058, "50")
            .change(115, 1053, "9.5")
            .change(115, 1057, "10"));
  open("nacl.kxf");
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P m m m", S.Job.Space_Group);
  KSX_Crystal_Metrics::set_crystal_cell({4, 5, 6}, {90, 90, 90}, S.Job.Current_Cell);
  EVENTO_MENU(S, Cmd::View_3D);
  run_events();
  // b: +20 % of 5 is 6; Fine makes 6 the centre with a span of 5 %; +50 of 1000 is then 6.3.
  EXPECT_NEAR(S.Job.Current_Cell.cell_len[1], 6.3, 1e-12);
  EXPECT_DOUBLE_EQ(S.View_3D.Dyn_Base[1], 6.0);
  EXPECT_DOUBLE_EQ(S.View_3D.Dyn_Divisor[1], 1000.0);
  pull_kit::WDialogSelect(115);
  std::string left, right;
  pull_kit::WDialogGetString(1514, left);
  pull_kit::WDialogGetString(1523, right);
  EXPECT_EQ(left, "-10%");
  EXPECT_EQ(right, "+10%");
  // A value typed for c is taken over at the next move of another bar; a is 4.4.
  EXPECT_NEAR(S.Job.Current_Cell.cell_len[2], 9.5, 1e-12);
  EXPECT_NEAR(S.Job.Current_Cell.cell_len[0], 4.4, 1e-12);
  // The angles of the orthorhombic system cannot be edited.
  EXPECT_EQ(pull_kit::WInfoField(1055, pull_kit::Field_State), 2);
  EXPECT_EQ(pull_kit::WInfoField(1061, pull_kit::Field_State), 0);
  EXPECT_EQ(part(2).substr(0, 24), "      4.4000      6.3000");
}

TEST_F(Views, LatticeViewColoursFiltersAndUserDirection) {
  begin(platform::Script{}.dialog(105, {{1034, "1 1 0"}}, 1));
  open("nacl.kxf");
  // The user direction [1 1 0] and back to c* on a second choice. The cell grid of the c* plane
  // goes off with its item: it would be drawn from the c* basis over the [1 1 0] plane.
  EVENTO_MENU(S, Cmd::Recip_Cell);
  EXPECT_TRUE(S.View_2D.Show_Cell);
  EVENTO_MENU(S, Cmd::View_User);
  EXPECT_FALSE(S.View_2D.Show_Cell);
  EXPECT_FALSE(Item_Checked(S, Cmd::Recip_Cell));
  EXPECT_EQ(S.View_2D.View_Axis, 4);
  EXPECT_TRUE(Item_Checked(S, Cmd::View_User));
  EXPECT_FALSE(Item_Enabled(S, Cmd::Up));
  EXPECT_TRUE(has_text("View [uvw]= 1   1   0"));
  EXPECT_EQ(justify_of("View [uvw]= 1   1   0"), 2);  // the caption ends at its anchor
  for (int i = 0; i < S.Points.Plane_Refl_List.nref; ++i) {
    const auto& h = (*S.Points.Plane_Refl_List.refl)[i].hkl;
    EXPECT_EQ(h[0] + h[1], 0);  // every node of the zone [1 1 0]
  }
  EVENTO_MENU(S, Cmd::View_User);
  EXPECT_EQ(S.View_2D.View_Axis, 3);
  EXPECT_TRUE(Item_Checked(S, Cmd::View_C));

  // Four points: the least value colour 1, the greatest colour 20, one on d_min drawn, one below
  // it and one outside the box left out (both still widen the colour scale).
  EVENTO_MENU(S, Cmd::View_3D);
  S.Job.Dmin = 1.0;
  S.Points.Reflec_Cart = {{0.1, 0, 0, 0.0, 2.0}, {0.2, 0, 0, 10.0, 1.0}, {0.3, 0, 0, 40.0, 0.999}, {0.4, 0, 0, 20.0, 3.0}, {0.5, 0, 0, 2.75, 3.0}};
  S.Points.Reflec_Inside = {true, true, true, false, true};
  S.Points.Num_Reflec = S.Points.Reflec_Capacity = 5;
  S.Job.Num_Cells = 0;
  S.View_2D.Show_Points_3D = true;
  DRAW_PLOT_3D(S);
  std::vector<std::pair<double, int>> discs;
  for (const auto& p : platform::Windows[0].drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Circle && p.filled) discs.push_back({p.points[0].x, p.colour});
  std::sort(discs.begin(), discs.end());
  ASSERT_EQ(discs.size(), 3u);
  // Step (40 - 0) / 20 = 2: 0 gives 1 (after the clamp), 10 gives 5, 2.75 gives 1 (1.4 steps).
  EXPECT_EQ(discs[0].second, S.View_3D.Point_Colours[0]);
  EXPECT_EQ(discs[1].second, S.View_3D.Point_Colours[4]);
  EXPECT_EQ(discs[2].second, S.View_3D.Point_Colours[0]);
  EXPECT_NEAR(discs[1].first - discs[0].first, 0.1 * S.View_2D.Plot_Scale, 1e-9);
}

TEST_F(Views, RightClickShowsTheMeasuredSpotAndTheEditorWindowClosesAlone) {
  begin(platform::Script{});
  open("nacl.kxf");
  EXPECT_EQ(S.Job.Num_Reffil, 9 * 11 * 11 * 3);
  double x = 0, y = 0;
  for (int i = 0; i < S.Points.Plane_Refl_List.nref; ++i)
    if ((*S.Points.Plane_Refl_List.refl)[i].hkl == std::array<int, 3>{2, 2, 0}) {
      x = S.Points.Plane_Refl_XY[i][0] * S.View_2D.Plot_Scale;
      y = S.Points.Plane_Refl_XY[i][1] * S.View_2D.Plot_Scale;
    }
  EVENTO_MOUSEBUTDOWN(S, 1, 0, x, y);
  EXPECT_EQ(S.View_2D.Picked_Hkl, (std::array<int, 3>{2, 2, 0}));
  EVENTO_MOUSEBUTDOWN(S, 3, 0, x, y);
  // The spot of (2 2 0): its 11 x 11 points of the layers within 0.05 of l = 0.
  EXPECT_EQ(S.View_2D.Contour_Points, 11 * 11 * 3);
  ASSERT_GT(S.View_2D.Hkl_Window, 0);
  // The plane plot is drawn again into the main window, not into the reflection window.
  const std::size_t in_reflection_window = platform::Windows[S.View_2D.Hkl_Window].drawing.primitives.size();
  EVENTO_MENU(S, Cmd::Absences);
  EXPECT_EQ(platform::Windows[S.View_2D.Hkl_Window].drawing.primitives.size(), in_reflection_window);
  EXPECT_GT(count_circles(Magenta, false), 0);
  // The job file in the editor; closing that window does not end the run.
  EVENTO_MENU(S, Cmd::Edit_Input);
  int editor = 0;
  for (const auto& [h, w] : platform::Windows)
    if (w.editor && w.title == "Zendrel ASCII Editor") editor = h;
  ASSERT_GT(editor, 0);
  EXPECT_NE(platform::Windows[editor].text.find("TITLE Rock salt NaCl"), std::string::npos);
  EXPECT_TRUE(HANDLE_MESSAGE(S, platform::Event_Close_Request, 0, editor, 0, 0, 0, 0));
  EXPECT_EQ(platform::window(editor), nullptr);
}

TEST_F(Views, FileInEditorKeepsItsLastChoiceWhenTheSelectorIsCancelled) {
  // Cancelled at the first use: no editor. Then a file chosen, then cancelled again: the earlier
  // file is opened once more.
  begin(platform::Script{}.cancel_file().file((data / "nacl.kxf").string()).cancel_file());
  auto editors = [] {
    std::vector<std::string> texts;
    for (const auto& [h, w] : platform::Windows)
      if (w.editor && w.title == "Zendrel ASCII Editor") texts.push_back(w.text);
    return texts;
  };
  EVENTO_MENU(S, Cmd::Open_Editor);
  EXPECT_TRUE(editors().empty());
  EVENTO_MENU(S, Cmd::Open_Editor);
  EVENTO_MENU(S, Cmd::Open_Editor);
  const auto texts = editors();
  ASSERT_EQ(texts.size(), 2u);
  for (const std::string& t : texts) EXPECT_NE(t.find("TITLE Rock salt NaCl"), std::string::npos);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST_F(Views, CellsOfKnownLatticesFoundFromTheirPlaneFilesThroughTheProgram) {
  struct Lattice {
    const char* name;
    std::array<double, 6> p;
    const char* type;
  };
  const std::vector<Lattice> lattices{
      {"cubic", {4.0, 4.0, 4.0, 90, 90, 90}, "Cubic"},
      {"tetragonal", {3.9, 3.9, 6.1, 90, 90, 90}, "Tetragonal"},
      {"monoclinic", {5.0, 6.0, 7.0, 90, 105, 90}, "Monoclinic"},
      {"hexagonal", {3.2, 3.2, 5.2, 90, 90, 120}, "Hexagonal"},
      {"triclinic", {5.1, 6.3, 7.2, 82, 97, 111}, "Triclinic"},
  };
  auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  for (const Lattice& lat : lattices) {
    SCOPED_TRACE(lat.name);
    // The reciprocal basis from a direct basis written out here (a along x, b in the xy-plane).
    const double d = M_PI / 180, ca = std::cos(lat.p[3] * d), cb = std::cos(lat.p[4] * d), cg = std::cos(lat.p[5] * d),
                 sg = std::sin(lat.p[5] * d);
    const std::array<double, 3> a{lat.p[0], 0, 0}, b{lat.p[1] * cg, lat.p[1] * sg, 0};
    const double cx = lat.p[2] * cb, cy = lat.p[2] * (ca - cb * cg) / sg;
    const std::array<double, 3> c{cx, cy, std::sqrt(lat.p[2] * lat.p[2] - cx * cx - cy * cy)};
    const double v = dot(a, cross(b, c));
    std::array<std::array<double, 3>, 3> r{cross(b, c), cross(c, a), cross(a, b)};
    for (auto& x : r)
      for (double& e : x) e /= v;
    // Zone planes that share a*: each u2 by its length, its angle to a* and its azimuth about a*.
    const double la = std::sqrt(dot(r[0], r[0]));
    const std::array<double, 3> ua{r[0][0] / la, r[0][1] / la, r[0][2] / la};
    auto perp = [&](const std::array<double, 3>& x) {
      const double t = dot(x, ua);
      return std::array<double, 3>{x[0] - t * ua[0], x[1] - t * ua[1], x[2] - t * ua[2]};
    };
    std::array<double, 3> e1 = perp(r[1]);
    const double l1 = std::sqrt(dot(e1, e1));
    for (double& e : e1) e /= l1;
    const std::array<double, 3> e2 = cross(ua, e1);
    std::string planes = "reciprocal_bases\n";
    for (const auto& u2 : {r[1], r[2], std::array<double, 3>{r[1][0] + r[2][0], r[1][1] + r[2][1], r[1][2] + r[2][2]},
                           std::array<double, 3>{r[1][0] - r[2][0], r[1][1] - r[2][1], r[1][2] - r[2][2]}}) {
      const double l2 = std::sqrt(dot(u2, u2));
      const double angle = std::acos(dot(u2, ua) / l2) / d;
      const std::array<double, 3> q = perp(u2);
      const double azimuth = std::atan2(dot(q, e2), dot(q, e1)) / d;
      char line[160];
      std::snprintf(line, sizeof line, "%.9f %.9f %.9f %.9f P\n", la, l2, angle, azimuth);
      planes += line;
    }
    write_file(data / "lattice.eld", planes);
    write_file(data / "lattice.kxf", "TITLE a lattice\nCELL 5 5 5 90 90 90\nSPGR P 1\nD_MIN 1.2\nELDFIL lattice.eld\n");
    begin(platform::Script{});
    open("lattice.kxf");
    ASSERT_TRUE(S.Job.ED_Mode);
    testing::internal::CaptureStdout();
    EVENTO_MENU(S, Cmd::Determine_Cell);
    const std::string out = testing::internal::GetCapturedStdout();
    const double volume = v;
    EXPECT_NEAR(S.Job.Current_Cell.cell_volume, volume, 0.01 * volume) << out;
    if (std::string(lat.name) != "triclinic") {
      std::array<double, 3> got = S.Job.Current_Cell.cell_len, want{lat.p[0], lat.p[1], lat.p[2]};
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 0.02) << out;
    }
    const auto first = out.find(" -> Cell #   1: ");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.compare(out.find("Cell-Type: ", first) + 11, std::string(lat.type).size(), lat.type), 0) << out;
  }
}

TEST_F(Views, SpotsOfAJustOpenedJobShowTheObservedIntensities) {
  // File > Open shows the observed intensities (I_Obs checked), the strongest measured spot at
  // the full symbol size; rock salt without measured intensities gets spots of one size.
  write_file(data / "obs.kxf", "TITLE Rock salt, measured\nCELL 5.6402 5.6402 5.6402 90 90 90\nSPGR F m -3 m\n"
                               "D_MIN 0.9\nHKLFIL obs.hkl\n");
  write_file(data / "obs.hkl", "2 0 0 100 1\n2 2 0 60 1\n4 0 0 30 1\n4 2 0 5 1\n");
  const int strongest_colour = platform::rgb(255, 60, 60);  // the colour of class 18 of 18
  for (const char* job : {"nacl.kxf", "obs.kxf"}) {
    SCOPED_TRACE(job);
    begin(platform::Script{}.menu(Cmd::Open).file((data / job).string()));
    testing::internal::CaptureStdout();
    run_events();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(S.View_2D.View_2D_On);
    const bool measured = std::string(job) == "obs.kxf";
    EXPECT_EQ(S.View_2D.Intensity_Kind, 0);
    EXPECT_TRUE(Item_Checked(S, Cmd::I_Obs));
    EXPECT_FALSE(Item_Checked(S, Cmd::I_Calc));
    double largest = 0, smallest = 1e300;
    int strongest = 0;
    for (const auto& p : platform::Windows[0].drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Circle && p.filled && p.colour != White) {
        largest = std::max(largest, p.radius);
        smallest = std::min(smallest, p.radius);
        if (p.colour == strongest_colour) ++strongest;
      }
    ASSERT_GT(largest, 0.0);
    if (measured) {
      EXPECT_NEAR(largest, 0.5 * S.View_2D.Symbol_Size * S.View_2D.Plot_Scale, 1e-9);
      EXPECT_GE(strongest, 1);  // (2 0 0)
    } else {
      EXPECT_NEAR(largest, smallest, 1e-9);
    }
    fs::current_path(home);
  }
}

TEST_F(Views, CellSearchReportsOnStandardOutputOnly) {
  // The tilt series: the listing on standard output and the cell adopted; the menu command shows
  // no window or box of its own.
  begin(platform::Script{}.box());
  open("tilt.kxf");
  testing::internal::CaptureStdout();
  EVENTO_MENU(S, Cmd::Determine_Cell);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Cell-Type: Orthorhombic"), std::string::npos) << out;
  EXPECT_FALSE(KSX_Message_Window::Info_Window_State.Open);
  EXPECT_TRUE(boxes().empty());
  std::vector<double> found;
  for (double v : S.Job.Current_Cell.cell_len) found.push_back(v);
  std::sort(found.begin(), found.end());
  EXPECT_NEAR(found[0], 4.2, 0.01);

  // Rock salt's plane view has no points to search: the listing says so, and no box comes.
  EVENTO_MENU(S, Cmd::Close);
  open("nacl.kxf");
  testing::internal::CaptureStdout();
  EVENTO_MENU(S, Cmd::Determine_Cell);
  const std::string none = testing::internal::GetCapturedStdout();
  EXPECT_NE(none.find(" => A total of    0 different cells has been found"), std::string::npos) << none;
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(KSX_Message_Window::Info_Window_State.Open);
}

TEST_F(Views, ASecondJobDrawsItsOwnPlaneAtOnce) {
  // The tilt series in the lattice view, then rock salt: its plane is drawn and stays drawn, with
  // no bitmap of the tilt series' points put over it.
  begin(platform::Script{}
            .menu(Cmd::Open)
            .file((data / "tilt.kxf").string())
            .menu(Cmd::Open)
            .file((data / "nacl.kxf").string())
            .menu(Cmd::Observed)
            .menu(Cmd::Observed));
  testing::internal::CaptureStdout();
  run_events();
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(S.View_2D.View_2D_On);
  EXPECT_FALSE(S.View_3D.View_3D_On);
  EXPECT_EQ(S.View_3D.Bitmap_3D, 0);
  EXPECT_FALSE(Item_Checked(S, Cmd::View_3D));
  EXPECT_TRUE(Item_Checked(S, Cmd::View_2D));
  EXPECT_TRUE(has_text("L= 0"));
  const int shown = count_circles(White, true);
  for (const auto& p : platform::Windows[0].drawing.primitives) EXPECT_NE(p.kind, platform::Primitive_Kind::Image);

  // The same plane as rock salt opened alone.
  const auto alone = std::make_unique<Zendrel_State>();
  Zendrel_State& T = *alone;
  open_alone(T, "nacl.kxf");
  EXPECT_GT(shown, 0);
  EXPECT_EQ(count_circles(White, true), shown);
}

// A job file whose CELL line gives no cell (no numbers, or six that close no cell) is not
// taken: the box says why, and rock salt opened before is closed rather than drawn on under the
// refused file's name. The next good file opens as usual.
TEST_F(Views, AFileWithoutAUsableCellIsRefusedAndTheLastCrystalIsNotDrawnOn) {
  struct Case {
    std::string body;
    std::string message;
  };
  const std::vector<Case> cases{
      {"%%% not a keyword line\nCELL abc\nD_MIN 1.0\n",
       "The file bad.kxf was not taken: the cell of line 2 cannot be used (Bad Cell Parameters...)"},
      {"TITLE flat\nCELL 4 4 4 150 150 150\n",
       "The file bad.kxf was not taken: the cell of line 2 cannot be used (Bad cell parameters)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    write_file(data / "bad.kxf", c.body);
    begin(platform::Script{}
              .menu(Cmd::Open)
              .file((data / "nacl.kxf").string())
              .menu(Cmd::Open)
              .file((data / "bad.kxf").string())
              .box());
    testing::internal::CaptureStdout();
    run_events();
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], c.message);
    EXPECT_TRUE(S.Run.Error_Flag);
    EXPECT_EQ(S.Run.Input_File, "");
    EXPECT_FALSE(S.View_2D.View_2D_On);
    EXPECT_FALSE(S.View_3D.View_3D_On);
    EXPECT_EQ(S.Job.Current_Cell.cell_volume, 0.0);
    EXPECT_EQ(part(2), "");
    for (int id : {Cmd::Close, Cmd::Print, Cmd::View_2D}) EXPECT_FALSE(Item_Enabled(S, id)) << id;
    EXPECT_EQ(count_circles(White, true), 0);
    open("nacl.kxf");
    EXPECT_FALSE(S.Run.Error_Flag);
    EXPECT_TRUE(S.View_2D.View_2D_On);
    EXPECT_GT(count_circles(White, true), 0);
  }
}

TEST_F(Views, HelpAndListReflectionsDoNothing) {
  // F1, the tool bar's button and List Reflections, without and with a job: no box, no window,
  // no guide, and the screen as it was.
  begin(platform::Script{});
  for (bool with_job : {false, true}) {
    SCOPED_TRACE(with_job);
    if (with_job) open("nacl.kxf");
    const std::size_t windows = platform::Windows.size();
    const std::size_t primitives = platform::Windows[0].drawing.primitives.size();
    const std::size_t records = platform::Scripted.records.size();
    for (int command : {Cmd::Help, Cmd::Help_Tool, Cmd::List_Reflections}) EVENTO_MENU(S, command);
    EXPECT_EQ(platform::Windows.size(), windows);
    EXPECT_EQ(platform::Windows[0].drawing.primitives.size(), primitives);
    EXPECT_EQ(platform::Scripted.records.size(), records);
    EXPECT_FALSE(KSX_Message_Window::Info_Window_State.Open);
    EXPECT_TRUE(platform::Scripted.of("help").empty());
    EXPECT_TRUE(boxes().empty());
  }
}

TEST_F(Views, OpeningAJobReplacesThePointsOfTheLastInEitherOrder) {
  // One job, then the other, in one session: the points kept and drawn (also on a layer step,
  // which draws without building the list again) are those of a run that opened only the last.
  for (const auto& [first, last] : std::vector<std::pair<std::string, std::string>>{{"nacl.kxf", "tilt.kxf"}, {"tilt.kxf", "nacl.kxf"}}) {
    SCOPED_TRACE(first + " then " + last);
    const auto alone = std::make_unique<Zendrel_State>();
    Zendrel_State& T = *alone;
    open_alone(T, last);
    EVENTO_MENU(T, Cmd::Up);
    const int alone_spots = count_circles(White, true) + count_circles(T.View_2D.Colour_Allowed, true);

    const auto both = std::make_unique<Zendrel_State>();
    Zendrel_State& U = *both;
    zendrel_test::install_scripted(U, platform::Script{}.menu(Cmd::Open).file((data / first).string()).menu(Cmd::Open).file((data / last).string()));
    MAIN_WINDOW(U);
    START_LOOP(U);
    testing::internal::CaptureStdout();
    zendrel_test::run_events(U);
    EVENTO_MENU(U, Cmd::Up);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(U.Run.Error_Flag);
    EXPECT_EQ(U.View_2D.View_2D_On, T.View_2D.View_2D_On);
    EXPECT_EQ(U.Points.Plane_Refl_List.nref, T.Points.Plane_Refl_List.nref);
    EXPECT_EQ(U.Points.Plane_Refl_XY, T.Points.Plane_Refl_XY);
    EXPECT_EQ(U.Points.Num_Reflec, T.Points.Num_Reflec);
    EXPECT_EQ(U.Points.Reflec_Cart, T.Points.Reflec_Cart);
    EXPECT_EQ(count_circles(White, true) + count_circles(U.View_2D.Colour_Allowed, true), alone_spots);
  }
}
