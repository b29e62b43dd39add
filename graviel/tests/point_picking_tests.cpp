// Point picking with the mouse: clicks sent at known window positions of the main plot, the
// points taken compared with the data coordinates of those positions by the frame's mapping,
// and the lists and windows they end in.
#include <set>
#include <sstream>

#include "graviel/calc/calc_state.h"
#include "graviel/calc/measurements.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/locked_cursor.h"
#include "graviel/plot/point_picking.h"
#include "graviel/plot/y_scales.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "text/fixed_format.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// One drawn pattern, a triangle peak on a flat background of 10.
void load_peak(graviel::Graviel_Job& G) {
  graviel_test::start(G, platform::Script(), 6, 100, 10);
  G.Calc_State.calc_services = {};
  G.Plot_State.Npat = 1;
  G.Plot_State.nb_pattern_to_plot = 1;
  G.Plot_State.num_file_on_screen = 1;
  G.Graviel_Params.nombre_de_points(1) = 41;
  for (int i = 1; i <= 41; ++i) {
    G.Graviel_Params.X(i, 1) = 10.0 + 0.5 * (i - 1);
    G.Graviel_Params.Y(i, 1) = 10.0 + std::max(0.0, 100.0 - 20.0 * std::abs(G.Graviel_Params.X(i, 1) - 20.0));
  }
  G.Graviel_Params.trace_pattern(1) = 1;
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.sup = 0;
  G.Plot_State.sup_file = 1;
  G.Calc_State.BG_num = G.Calc_State.selected_points_number = 0;
  G.Info_Windows.background_window = G.Point_Picking.selected_points_window = 0;
  dessin(G);
}

// Data coordinates of a window position, by the frame's mapping.
double data_x(graviel::Graviel_Job& G, double fx) { return (fx - G.Plot_Driver.frame_left) / G.Plot_Driver.coef_gr_X + G.Plot_Driver.first_X; }
double data_y(graviel::Graviel_Job& G, double fy) { return (G.Plot_Driver.frame_bottom - fy) / G.Plot_Driver.coef_gr_Y + G.Plot_Driver.first_y; }

using graviel_test::button;

using graviel_test::lines_of;

TEST(GravielPicking, BackgroundPointsInClickOrderIncludingTheFrameEdge) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  rw_control(G, 405);
  EXPECT_TRUE(G.Calc_State.create_Background);
  // Right to left, the last one exactly on the bottom-left corner of the frame; one outside.
  const std::vector<std::pair<double, double>> at{{0.7, 0.6}, {0.45, 0.8}, {0.5, 0.05}, {G.Plot_Driver.frame_left, G.Plot_Driver.frame_bottom}};
  for (const auto& [fx, fy] : at) button(G, 1, fx, fy);
  EXPECT_EQ(G.Calc_State.BG_num, 3);
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, "background_points");
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "background_points");  // the short name, of the file table
  EXPECT_EQ(G.Graviel_Params.pattern(2).color, 0x8000);
  EXPECT_EQ(G.Graviel_Params.pattern(2).type, 5);
  const std::vector<std::string> lines = lines_of(G.Info_Windows.background_window);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(platform::window(G.Info_Windows.background_window)->title, "Selected background points");
  char expected[80];
  std::snprintf(expected, sizeof expected, " %6d  %12.5f  %12.5f", 1, data_x(G, 0.7), data_y(G, 0.6));
  EXPECT_EQ(lines[0], expected);
  button(G, 3, 0.5, 0.5);
  EXPECT_FALSE(G.Calc_State.create_Background);
  ASSERT_EQ(G.Calc_State.background_X.extent(1), 3);
  const int taken[] = {0, 1, 3};
  for (int j = 1; j <= 3; ++j) {
    EXPECT_NEAR(G.Calc_State.background_X(j), data_x(G, at[static_cast<std::size_t>(taken[j - 1])].first), 1e-9) << j;
    EXPECT_NEAR(G.Calc_State.background_Y(j), data_y(G, at[static_cast<std::size_t>(taken[j - 1])].second), 1e-9) << j;
  }
  EXPECT_EQ(G.Calc_State.background_X(3), G.Plot_Driver.first_X);
  EXPECT_EQ(G.Calc_State.background_Y(3), G.Plot_Driver.first_y);

  // A new selection starts a new list and a new window.
  G.Calc_State.create_Background = true;
  G.Calc_State.BG_num = 0;
  button(G, 1, 0.6, 0.6);
  EXPECT_EQ(G.Plot_State.Npat, 3);
  const std::vector<std::string> again = lines_of(G.Info_Windows.background_window);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].substr(0, 7), "      1");
  button(G, 3, 0.5, 0.5);
}

// With every slot taken the clicks store nothing, and the list handed over at the end holds no
// point of the last loaded pattern (a data pattern, not the clicked points).
TEST(GravielPicking, WithoutASlotTheBackgroundListTakesNoLoadedPoints) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  const int last = G.Graviel_Params.MaxCourbes;
  for (int p = 2; p <= last; ++p) {
    G.Graviel_Params.nombre_de_points(p) = 41;
    G.Graviel_Params.data_file(p).name = "data";
    for (int i = 1; i <= 41; ++i) G.Graviel_Params.X(i, p) = G.Graviel_Params.X(i, 1), G.Graviel_Params.Y(i, p) = 7.0;
  }
  G.Plot_State.Npat = last;
  G.Calc_State.create_Background = true;
  button(G, 1, 0.5, 0.5);
  button(G, 1, 0.6, 0.6);
  EXPECT_EQ(G.Calc_State.BG_num, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(last).name, "data");
  EXPECT_EQ(G.Graviel_Params.Y(1, last), 7.0);
  button(G, 3, 0.5, 0.5);
  ASSERT_EQ(G.Calc_State.background_X.extent(1), 2);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_NE(G.Calc_State.background_X(j), G.Graviel_Params.X(j, last)) << j;
    EXPECT_NE(G.Calc_State.background_Y(j), 7.0) << j;
  }
}

// The background list pattern takes the colour, marker and line style of its table; its pen
// width is left as the record holds it.
TEST(GravielPicking, BackgroundPointsStyleLeavesThePenWidth) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  G.Graviel_Params.pattern(2) = Curve_Features{0x123456, 2, 1.0, 3, 0};
  rw_control(G, 405);
  button(G, 1, 0.5, 0.5);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  const Curve_Features& f = G.Graviel_Params.pattern(2);
  EXPECT_EQ(f.color, 0x8000);
  EXPECT_EQ(f.type, 5);
  EXPECT_DOUBLE_EQ(f.size, 3.0);
  EXPECT_EQ(f.style, 1);
  EXPECT_EQ(f.pen_width, 0);
  button(G, 3, 0.5, 0.5);
}

// Ending a selection the crystallinity command started: the list handed over is in increasing X
// (the points were clicked right to left), and the handler itself clears the request, whatever
// the calculation does with it.
std::vector<double> g_rate_list;
void record_rate_list(graviel::Graviel_Job& G) {
  g_rate_list.clear();
  for (int j = 1; j <= G.Calc_State.background_X.extent(1); ++j) g_rate_list.push_back(G.Calc_State.background_X(j));
}

TEST(GravielPicking, EndingACrystallinitySelectionSortsTheListAndClearsTheRequest) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  G.Program_Hooks.crystallinity_rate = record_rate_list;
  g_rate_list = {-1.0};
  rw_control(G, 405);
  G.Crystallinity.calcul_crystallinity_rate = true;
  for (const double fx : {0.7, 0.5, 0.3}) button(G, 1, fx, 0.5);
  button(G, 3, 0.5, 0.5);
  ASSERT_EQ(g_rate_list.size(), 3u);
  EXPECT_LT(g_rate_list[0], g_rate_list[1]);
  EXPECT_LT(g_rate_list[1], g_rate_list[2]);
  EXPECT_FALSE(G.Crystallinity.calcul_crystallinity_rate);
}

// The clicked background points and an automatic search's list share the one background window:
// the first click replaces the search's list, and the add mode writes on below the clicked points.
TEST(GravielPicking, ClickedBackgroundPointsTakeTheBackgroundWindow) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  G.Calc_State.background_X = G.Calc_State.background_Y = ksx::Array<double, 1>(2);
  G.Calc_State.background_X(1) = 12.0, G.Calc_State.background_X(2) = 28.0;
  G.Calc_State.background_Y(1) = G.Calc_State.background_Y(2) = 10.0;
  write_background_window(G, 2);
  const int searched = G.Info_Windows.background_window;
  ASSERT_EQ(platform::window(searched)->title, "Background points:");
  rw_control(G, 405);
  G.Calc_State.BG_num = 0;  // a new selection's count, as the existing tests start one
  button(G, 1, 0.4, 0.7);
  EXPECT_EQ(platform::window(searched), nullptr);
  ASSERT_NE(platform::window(G.Info_Windows.background_window), nullptr);
  EXPECT_EQ(platform::window(G.Info_Windows.background_window)->title, "Selected background points");
  button(G, 1, 0.6, 0.7);
  button(G, 3, 0.5, 0.5);
  EXPECT_EQ(lines_of(G.Info_Windows.background_window).size(), 2u);
  G.Plot_State.background_search = true;
  rw_control(G, 415);
  button(G, 1, 0.5, 0.7);
  const std::vector<std::string> lines = lines_of(G.Info_Windows.background_window);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].substr(0, 7), "      1");
  button(G, 3, 0.5, 0.5);
}

// A picked background point or point is shown by drawing the list pattern alone over the
// picture, which stays; the data curve is not drawn again until the right click redraws all.
TEST(GravielPicking, APickedPointDrawsTheListPatternAloneOverThePicture) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  for (int command : {405, 407}) {
    SCOPED_TRACE(command);
    load_peak(G);
    G.Graviel_Params.pattern(1).color = 0x010101;
    dessin(G);
    rw_control(G, command);
    const std::size_t shown = platform::window(0)->drawing.primitives.size();
    button(G, 1, 0.5, 0.5);
    button(G, 1, 0.6, 0.5);
    const std::vector<platform::Primitive>& now = platform::window(0)->drawing.primitives;
    ASSERT_GT(now.size(), shown);
    std::set<int> drawn;
    for (std::size_t i = shown; i < now.size(); ++i) drawn.insert(now[i].colour);
    EXPECT_EQ(drawn, std::set<int>{G.Graviel_Params.pattern(2).color});
    // A redraw before the selection ends still shows the data curve.
    dessin(G);
    bool curve = false;
    for (const platform::Primitive& q : platform::window(0)->drawing.primitives) curve = curve || q.colour == 0x010101;
    EXPECT_TRUE(curve);
    button(G, 3, 0.5, 0.5);
  }
}

TEST(GravielPicking, SelectedPointsKeepTheZoomAndGoToTheirList) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  G.Plot_State.zoom = true;
  G.Plot_State.zoom_Xmin = 15.0;
  G.Plot_State.zoom_Xmax = 25.0;
  dessin(G);
  const double lo = G.Plot_Driver.first_X, hi = G.Plot_Driver.last_X;
  rw_control(G, 407);
  EXPECT_TRUE(G.Calc_State.select_points);
  button(G, 1, 0.3, 0.5);
  button(G, 1, 0.6, 0.4);
  button(G, 3, 0.5, 0.5);
  EXPECT_FALSE(G.Calc_State.select_points);
  ASSERT_EQ(G.Point_Picking.select_point_X.extent(1), 2);
  EXPECT_NEAR(G.Point_Picking.select_point_X(2), data_x(G, 0.6), 1e-9);
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, "selected_points");
  const std::vector<std::string> lines = lines_of(G.Point_Picking.selected_points_window);
  ASSERT_EQ(lines.size(), 2u);
  char expected[80];
  std::snprintf(expected, sizeof expected, "  %12.5f  %12.5f", data_x(G, 0.3), data_y(G, 0.5));
  EXPECT_EQ(lines[0], expected);
  EXPECT_TRUE(G.Plot_State.zoom);  // the zoom stays
  EXPECT_EQ(G.Plot_Driver.first_X, lo);
  EXPECT_EQ(G.Plot_Driver.last_X, hi);
  // A focus, as in the background mode, ends with the selection.
  G.Plot_Driver.focus = true;
  rw_control(G, 407);
  button(G, 1, 0.4, 0.5);
  button(G, 3, 0.5, 0.5);
  EXPECT_FALSE(G.Plot_Driver.focus);
}

TEST(GravielPicking, ThreeIntegrationClicksIntegrateOnceAndStartANewPair) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  install_calc_services(G);  // the result window of the shell
  const fs::path here = fs::current_path(), dir = graviel_test::scratch("integration");
  fs::current_path(dir);
  rw_control(G, 611);
  EXPECT_TRUE(G.Calc_State.integration);
  auto fx_of = [&](double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X; };
  auto fy_of = [&](double y) { return G.Plot_Driver.frame_bottom - (y - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y; };
  G.Measurements.integration_result = Integration_Result{};
  button(G, 1, fx_of(14.2), fy_of(10.0));
  EXPECT_EQ(G.Point_Picking.integration_first, 9);  // X 14.0: the point before the first one past 14.2
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 1);
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 14.0);
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, "integration_limits");
  button(G, 1, fx_of(25.8), fy_of(10.0));
  EXPECT_EQ(G.Point_Picking.integration_second, 33);  // X 26.0: the first point past 25.8
  EXPECT_EQ(G.Calc_State.selected_points_number, 0);
  // The peak above the flat background: a triangle of height 100 and half-width 5.
  EXPECT_NEAR(G.Measurements.integration_result.I, 500.0, 1.0);
  // The integrated area is shaded in light grey down to the line between the two limits.
  const platform::Primitive* shade = nullptr;
  for (const platform::Primitive& q : platform::window(0)->drawing.primitives)
    if (q.kind == platform::Primitive_Kind::Polygon && q.filled && q.colour == 0xC0C0C0) shade = &q;
  ASSERT_NE(shade, nullptr);
  ASSERT_GE(shade->points.size(), 4u);
  EXPECT_EQ(shade->points.front().x, shade->points.back().x);  // closed on its first vertex
  const double base_y = 1.0 - fy_of(10.0);
  EXPECT_NEAR(shade->points[shade->points.size() - 2].y, base_y, 1e-9);
  EXPECT_NEAR(shade->points[shade->points.size() - 3].y, base_y, 1e-9);
  ASSERT_TRUE(G.Calc_Commands.text_windows.count("integration"));
  const int result_window = G.Calc_Commands.text_windows["integration"];
  EXPECT_NE(platform::window(result_window), nullptr);
  // A limit clicked below the data (the frame starts at 0, the data at 4) leaves the plot
  // window as it is.
  G.Graviel_Params.Y(1, 1) = 4.0;
  G.Plot_State.zoom = false;
  dessin(G);
  ASSERT_LT(G.Plot_Driver.first_y, 4.0);
  const double bottom = G.Plot_State.zoom_Ymin;
  button(G, 1, fx_of(18.0), G.Plot_Driver.frame_bottom - 0.002);
  EXPECT_EQ(G.Calc_State.selected_points_number, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 1);
  EXPECT_LT(G.Graviel_Params.Y(1, 2), 4.0);
  EXPECT_EQ(G.Plot_State.zoom_Ymin, bottom);
  button(G, 3, 0.5, 0.5);
  EXPECT_FALSE(G.Calc_State.integration);
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_EQ(platform::window(result_window), nullptr);  // the result window closes with the mode
  fs::current_path(here);
  // The integration went to the results file, closed with the mode.
  std::ifstream in(dir / "gvl_integration.int");
  std::vector<std::string> rows;
  for (std::string l; std::getline(in, l);) rows.push_back(l);
  ASSERT_EQ(rows.size(), 2u);  // the header and the one integration
  std::istringstream values(rows[1]);
  double lo = 0, hi = 0, centroid = 0, left = 0, right = 0, area = 0;
  values >> lo >> hi >> centroid >> left >> right >> area;
  EXPECT_EQ(lo, 14.0);
  EXPECT_EQ(hi, 26.0);
  EXPECT_NEAR(area, 500.0, 1.0);
}

// Without a free slot two clicks take no limits and integrate nothing, and the next click
// starts a new pair.
TEST(GravielPicking, NoIntegrationWithoutAFreeSlot) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  install_calc_services(G);
  const fs::path here = fs::current_path(), dir = graviel_test::scratch("integration_full");
  fs::current_path(dir);
  rw_control(G, 611);
  G.Plot_State.sup_file = 0;
  auto fx_of = [&](double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X; };
  auto fy_of = [&](double y) { return G.Plot_Driver.frame_bottom - (y - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y; };
  G.Measurements.integration_result = Integration_Result{};
  button(G, 1, fx_of(14.2), fy_of(10.0));
  button(G, 1, fx_of(25.8), fy_of(10.0));
  EXPECT_EQ(G.Measurements.integration_result.I, 0.0);
  EXPECT_FALSE(G.Calc_Commands.text_windows.count("integration"));
  EXPECT_EQ(G.Calc_State.selected_points_number, 0);  // the pair is over all the same
  button(G, 1, fx_of(14.2), fy_of(10.0));
  EXPECT_EQ(G.Calc_State.selected_points_number, 1);
  // A free slot but a current pattern without points: no limit either, and the pair ends.
  G.Calc_State.selected_points_number = 0;
  G.Plot_State.sup_file = 1;
  G.Graviel_Params.nombre_de_points(1) = 0;
  G.Graviel_Params.nombre_de_points(2) = 0;
  button(G, 1, fx_of(14.2), fy_of(10.0));
  button(G, 1, fx_of(25.8), fy_of(10.0));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 0);
  EXPECT_EQ(G.Measurements.integration_result.I, 0.0);
  EXPECT_EQ(G.Calc_State.selected_points_number, 0);
  button(G, 3, 0.5, 0.5);
  fs::current_path(here);
}

// In a refinement's profile plot the list pattern takes the wavelength of the pattern before it,
// also after the one curve of a single crystal's profile; with every slot taken there is no new
// pattern, and the last loaded one keeps its own.
TEST(GravielPicking, OnlyTheNewListPatternTakesTheWavelengthBefore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Tavrel = true;
  G.Calc_State.create_Background = true;
  // 1 or 4 loaded: pattern 2 or 5 is appended and takes the 2.0 of the pattern before; 6 loaded
  // (no slot): pattern 6 keeps its 2.0 rather than taking the 1.5 of pattern 5.
  for (const int loaded : {1, 4, 6}) {
    SCOPED_TRACE(loaded);
    G.Plot_State.Npat = loaded;
    G.Plot_State.sup_file = loaded < 6;
    G.Calc_State.BG_num = 0;
    for (int p = 2; p <= 6; ++p) G.Graviel_Params.data_file(p).name.clear(), G.Graviel_Params.longueur_d_onde(p) = 0.0;
    if (loaded > 1) G.Graviel_Params.longueur_d_onde(loaded - 1) = 1.5;
    G.Graviel_Params.longueur_d_onde(loaded) = 2.0;
    mouse_background(G, Mouse_Left_Click, 0.5, 0.5);
    EXPECT_EQ(G.Calc_State.BG_num, 1);
    EXPECT_EQ(G.Plot_State.Npat, std::min(loaded + 1, 6));
    EXPECT_EQ(G.Graviel_Params.longueur_d_onde(G.Plot_State.Npat), 2.0);
  }
  G.Calc_State.create_Background = false;
}

// With the profile flags left set and no pattern loaded (a failed re-read of the profile file),
// the first click takes slot 1, which has no pattern before it: its wavelength stays its own.
TEST(GravielPicking, AListPatternInSlotOneKeepsItsWavelength) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Tavrel = true;
  G.Calc_State.create_Background = true;
  G.Plot_State.Npat = 0;
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  mouse_background(G, Mouse_Left_Click, 0.5, 0.5);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Graviel_Params.data_file(1).name, "background_points");
  EXPECT_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5406);
  G.Calc_State.create_Background = false;
}

void move(graviel::Graviel_Job& G, double fx, double fy) {
  platform::Event e;
  e.type = platform::Event_Mouse_Move;
  e.x = fx;
  e.y = 1.0 - fy;
  main_window_mouse(G, e);
}

std::vector<std::string> texts_from(std::size_t first) {
  std::vector<std::string> v;
  const platform::Drawing& d = platform::window(0)->drawing;
  for (std::size_t i = first; i < d.primitives.size(); ++i)
    if (d.primitives[i].kind == platform::Primitive_Kind::Text) v.push_back(d.primitives[i].text);
  return v;
}

TEST(GravielLockedCursor, TheNearestPointInXIsMarkedWithItsCoordinates) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  G.Settings.locked_cursor = true;
  G.Identification.tmp_integer = 0;
  auto fx_of = [&](double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X; };
  const platform::Drawing& d = platform::window(0)->drawing;
  // The first point found is only recorded.
  std::size_t before = d.primitives.size();
  move(G, fx_of(20.0), 0.5);
  EXPECT_EQ(G.Locked_Cursor.npts, 1);
  EXPECT_EQ(G.Identification.tmp_integer, 1);
  EXPECT_EQ(G.Graviel_Params.tmp_X(1), 20.0);
  EXPECT_TRUE(texts_from(before).empty());
  // The next one is marked and its exact coordinates written, whatever the pointer's height.
  before = d.primitives.size();
  move(G, fx_of(22.0) + 0.2 * G.Plot_Driver.Critere_x, 0.3);
  EXPECT_EQ(G.Graviel_Params.tmp_X(1), 22.0);
  EXPECT_EQ(texts_from(before), (std::vector<std::string>{"X = 22.00000", "Y = 70.000"}));
  // Both lie on the plot's background colour, which covers the texts before them.
  const int back = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
  for (std::size_t i = before; i < d.primitives.size(); ++i)
    if (d.primitives[i].kind == platform::Primitive_Kind::Text) {
      EXPECT_EQ(d.primitives[i].text_background, back);
    }
  EXPECT_EQ(d.text_background, -1);  // the texts drawn after them lie on what is there
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 22.0);
  EXPECT_EQ(G.Graviel_Params.pattern(2).type, 5);
  EXPECT_EQ(G.Graviel_Params.pattern(2).color, G.Graviel_Params.pattern(1).color == 0xFF ? 0xFF0000 : 0xFF);
  // Outside every lock window nothing changes.
  before = d.primitives.size();
  move(G, fx_of(22.25), 0.3);
  EXPECT_EQ(G.Locked_Cursor.npts, 0);
  EXPECT_EQ(d.primitives.size(), before);
  EXPECT_EQ(G.Graviel_Params.tmp_X(1), 22.0);
  // Under the square-root scale the intensity follows the stored value.
  sqrt_y_scale(G, "plot");
  before = d.primitives.size();
  move(G, fx_of(21.0), 0.3);
  move(G, fx_of(20.0), 0.3);
  const std::vector<std::string> t = texts_from(before);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[2], "X = 20.00000");
  // Both numbers stripped of their leading blanks only: the G field's trailing blanks stay.
  EXPECT_EQ(fixfmt::trimmed(t[3]), "Y = 10.488     / I = 110.00");
  EXPECT_EQ(t[3].size(), 48u);
  G.Settings.locked_cursor = false;
}

// The derived pattern takes the marker size and line style of the current pattern, and keeps
// its own pen width; without a spare slot the marker and the texts still name the point found.
TEST(GravielLockedCursor, TheDerivedPatternKeepsItsPenWidthAndTheMarkerFollowsThePointFound) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  G.Settings.locked_cursor = true;
  G.Graviel_Params.pattern(1) = Curve_Features{0xFF, 4, 1.5, 2, 3};
  G.Graviel_Params.pattern(2).pen_width = 7;
  G.Identification.tmp_integer = 0;
  auto fx_of = [&](double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X; };
  move(G, fx_of(20.0), 0.5);
  const Curve_Features& derived = G.Graviel_Params.pattern(2);
  EXPECT_EQ(derived.color, 0xFF0000);
  EXPECT_EQ(derived.type, 5);
  EXPECT_EQ(derived.size, 1.5);
  EXPECT_EQ(derived.style, 2);
  EXPECT_EQ(derived.pen_width, 7);
  // No spare slot: slot 2 keeps its point, the marker goes to the point under the pointer.
  G.Plot_State.sup_file = 0;
  G.Graviel_Params.X(1, 2) = 12.0;
  const std::size_t before = platform::window(0)->drawing.primitives.size();
  move(G, fx_of(22.0), 0.5);
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 12.0);
  EXPECT_EQ(texts_from(before), (std::vector<std::string>{"X = 22.00000", "Y = 70.000"}));
  double px = 0;
  get_coord_pixel(G, "X", 22.0, px);
  const platform::Primitive& marker = platform::window(0)->drawing.primitives[before + 2];  // after the two erased and restored
  ASSERT_EQ(marker.kind, platform::Primitive_Kind::Circle);
  EXPECT_NEAR(marker.points[0].x, px, 1e-12);
  // Every slot loaded (no slot Npat+1): the point is still marked and reported.
  G.Plot_State.sup_file = 1;
  G.Plot_State.Npat = G.Graviel_Params.MaxCourbes;
  const std::size_t full = platform::window(0)->drawing.primitives.size();
  move(G, fx_of(21.0), 0.5);
  EXPECT_EQ(texts_from(full), (std::vector<std::string>{"X = 21.00000", "Y = 90.000"}));
  G.Plot_State.Npat = 1;
  G.Settings.locked_cursor = false;
}

// The derived point takes the conversion constants only for time-of-flight or energy data; for
// data of neither kind nor of constant wavelength it takes pattern 1's wavelength alone.
TEST(GravielLockedCursor, OnlyTimeOfFlightOrEnergyDataGiveTheConversionConstants) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  G.Settings.locked_cursor = true;
  G.Identification.tmp_integer = 0;
  auto fx_of = [&](double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X; };
  G.Graviel_Params.p1(1) = 5000.0;
  G.Graviel_Params.p1(2) = 0.0;
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  struct Kind {
    bool tof, energy;
    double p1;
    int coef_p1;
  };
  for (const Kind k : {Kind{false, false, 0.0, 0}, Kind{true, false, 5000.0, 1}, Kind{false, true, 5000.0, 1}}) {
    G.Plot_State.data_2theta = false;
    G.Plot_State.data_tof = k.tof;
    G.Plot_State.data_energy = k.energy;
    G.Graviel_Params.p1(2) = 0.0;
    G.Calc_State.coef_p1 = 0;
    move(G, fx_of(20.0), 0.5);
    ASSERT_EQ(G.Locked_Cursor.npts, 1);
    EXPECT_EQ(G.Graviel_Params.p1(2), k.p1) << k.tof << k.energy;
    EXPECT_EQ(G.Calc_State.coef_p1, k.coef_p1) << k.tof << k.energy;
    EXPECT_EQ(G.Graviel_Params.longueur_d_onde(2), 1.5406);
  }
  G.Plot_State.data_2theta = true;
  G.Plot_State.data_tof = G.Plot_State.data_energy = false;
  G.Settings.locked_cursor = false;
}

TEST(GravielLockedCursor, ThePointOnTheRightFrameEdgeGivesTheBareTexts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  G.Settings.locked_cursor = true;
  G.Identification.tmp_integer = 1;
  const double right = G.Plot_Driver.last_X;
  ASSERT_EQ(right, G.Graviel_Params.X(41, 1));  // the last point lies on the frame's right edge
  std::size_t before = platform::window(0)->drawing.primitives.size();
  move(G, G.Plot_Driver.frame_right, 0.5);
  // The bare texts "X = " and "Y = ", drawn without their trailing blanks.
  EXPECT_EQ(texts_from(before), (std::vector<std::string>{"X =", "Y ="}));
  EXPECT_EQ(G.Locked_Cursor.y_text, "Y = ");
  G.Settings.locked_cursor = false;
}

// The shaded area of an interval lying outside the plot window: no point of the pattern, and
// still the base line between the two limits, closed on its first vertex.
TEST(GravielPicking, IntegratedIntervalOutsideTheWindowShadesItsBaseLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peak(G);
  install_calc_services(G);
  G.Plot_State.zoom = true;
  G.Plot_State.zoom_Xmin = 25.0;
  G.Plot_State.zoom_Xmax = 30.0;
  dessin(G);
  ASSERT_GT(G.Plot_Driver.first_X, G.Graviel_Params.X(9, 1));
  G.Graviel_Params.nombre_de_points(2) = 2;
  G.Graviel_Params.X(1, 2) = 12.0, G.Graviel_Params.Y(1, 2) = 10.0;
  G.Graviel_Params.X(2, 2) = 14.0, G.Graviel_Params.Y(2, 2) = 10.0;
  const std::size_t before = platform::window(0)->drawing.primitives.size();
  G.Calc_State.calc_services.filled_polygone(1, 5, 5, 9);  // X 12 to 14
  const auto& all = platform::window(0)->drawing.primitives;
  const platform::Primitive* shade = nullptr;
  for (std::size_t k = before; k < all.size(); ++k)
    if (all[k].kind == platform::Primitive_Kind::Polygon && all[k].filled && all[k].colour == 0xC0C0C0) shade = &all[k];
  ASSERT_NE(shade, nullptr);
  ASSERT_EQ(shade->points.size(), 3u);
  auto fx_of = [&](double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X; };
  EXPECT_NEAR(shade->points[0].x, fx_of(14.0), 1e-9);  // point 2 of the base line first
  EXPECT_NEAR(shade->points[1].x, fx_of(12.0), 1e-9);
  EXPECT_NEAR(shade->points[2].x, fx_of(14.0), 1e-9);
  G.Plot_State.zoom = false;
}

}  // namespace
