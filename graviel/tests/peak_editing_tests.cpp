// Peaks added and removed with the mouse: clicks at known window positions, the peak list and
// the list pattern after the right click, sorted by X.
#include <algorithm>
#include <cstdio>

#include "graviel/calc/calc_state.h"
#include "graviel/plot/peak_editing.h"
#include "graviel/plot/point_picking.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

// A pattern and, as pattern 2, the peak list of an automatic search: peaks at 20, 30, 30.05, 40
// with backgrounds 2, 4, 6, 8.
void load_peaks(graviel::Graviel_Job& G) {
  graviel_test::start(G, platform::Script(), 6, 100, 10);
  G.Calc_State.calc_services = {};
  G.Plot_State.Npat = 2;
  G.Plot_State.nb_pattern_to_plot = 2;
  G.Plot_State.num_file_on_screen = 1;
  G.Graviel_Params.nombre_de_points(1) = 61;
  for (int i = 1; i <= 61; ++i) {
    G.Graviel_Params.X(i, 1) = 10.0 + 0.5 * (i - 1);
    G.Graviel_Params.Y(i, 1) = 100.0;
  }
  const double pos[] = {20.0, 30.0, 30.05, 40.0}, back[] = {2.0, 4.0, 6.0, 8.0};
  G.Graviel_Params.position_pic = G.Graviel_Params.intensite_pic = G.Graviel_Params.background_pic = ksx::Array<double, 1>(4);
  G.Graviel_Params.nombre_de_points(2) = 4;
  for (int i = 1; i <= 4; ++i) {
    G.Graviel_Params.X(i, 2) = G.Graviel_Params.position_pic(i) = pos[i - 1];
    G.Graviel_Params.Y(i, 2) = G.Graviel_Params.intensite_pic(i) = 50.0 + i;
    G.Graviel_Params.background_pic(i) = back[i - 1];
  }
  G.Graviel_Params.trace_pattern(1) = G.Graviel_Params.trace_pattern(2) = 1;
  G.Calc_State.peaks_search_on = G.Peak_Editing.peaks_from_search = true;
  G.Plot_State.background_search = false;
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.sup = 0;
  G.Plot_State.sup_file = 1;
  G.Calc_State.npeak = 4;
  dessin(G);
}

double fx_of(graviel::Graviel_Job& G, double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X; }
double fy_of(graviel::Graviel_Job& G, double y) { return G.Plot_Driver.frame_bottom - (y - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y; }

using graviel_test::button;
using graviel_test::lines_of;

TEST(GravielPeakEditing, AddedPeaksAreSortedInWithTheMeanBackground) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peaks(G);
  int window_refreshed = 0;
  G.Calc_State.calc_services.write_peaks_window = [&](int n) { window_refreshed = n; };
  rw_control(G, 415);
  button(G, 1, fx_of(G, 15.0), fy_of(G, 70.0));
  button(G, 1, fx_of(G, 12.0), fy_of(G, 60.0));
  button(G, 1, 0.02, 0.5);  // outside the frame: ignored
  EXPECT_EQ(G.Peak_Editing.edited_points_count, 2);
  // Each added peak goes to the fitting table after the four there, intensity refined.
  const Fit_Start_Values& f = G.Calc_State.fit_start;
  ASSERT_GE(f.fit_param.size(), 9u + 4 * 6);
  EXPECT_NEAR(f.fit_param[9 + 4 * 4], 15.0, 1e-9);
  EXPECT_NEAR(f.fit_param[9 + 4 * 4 + 1], 70.0, 1e-9);
  EXPECT_EQ(f.fit_code[9 + 4 * 4 + 1], 1);
  EXPECT_NEAR(f.fit_param[9 + 4 * 5], 12.0, 1e-9);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(3), 2);
  EXPECT_EQ(G.Graviel_Params.data_file(3).name, "_");
  button(G, 3, 0.5, 0.5);
  EXPECT_FALSE(G.Peak_Editing.add_peaks);
  EXPECT_EQ(G.Plot_State.sup, 0);
  ASSERT_EQ(G.Graviel_Params.position_pic.extent(1), 6);
  const double pos[] = {12.0, 15.0, 20.0, 30.0, 30.05, 40.0};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_NEAR(G.Graviel_Params.position_pic(i), pos[i - 1], 1e-9) << i;
    EXPECT_NEAR(G.Graviel_Params.X(i, 2), pos[i - 1], 1e-9) << i;
  }
  EXPECT_NEAR(G.Graviel_Params.intensite_pic(1), 60.0, 1e-9);
  EXPECT_EQ(G.Graviel_Params.background_pic(1), 5.0);  // the mean of 2, 4, 6, 8
  EXPECT_EQ(G.Graviel_Params.background_pic(2), 5.0);
  EXPECT_EQ(G.Graviel_Params.background_pic(3), 2.0);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 6);
  EXPECT_EQ(G.Calc_State.npeak, 6);
  EXPECT_EQ(window_refreshed, 6);
  G.Calc_State.calc_services = {};
}

// Points added to a background list of the automatic search go, as they are clicked, to the
// list's background window when no window of clicked background points is open.
TEST(GravielPeakEditing, AddedBackgroundPointsGoToTheShownBackgroundWindow) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peaks(G);
  G.Calc_State.peaks_search_on = G.Peak_Editing.peaks_from_search = false;
  G.Plot_State.background_search = true;
  G.Calc_State.BG_num = 4;
  G.Calc_State.background_X = G.Calc_State.background_Y = ksx::Array<double, 1>(4);
  for (int i = 1; i <= 4; ++i) {
    G.Calc_State.background_X(i) = G.Graviel_Params.X(i, 2);
    G.Calc_State.background_Y(i) = G.Graviel_Params.Y(i, 2);
  }
  write_background_window(G, 4);
  const int shown = G.Info_Windows.background_window;
  ASSERT_NE(platform::window(shown), nullptr);
  const std::size_t before = lines_of(shown).size();
  rw_control(G, 415);
  button(G, 1, fx_of(G, 15.0), fy_of(G, 70.0));
  const std::vector<std::string> lines = lines_of(shown);
  ASSERT_EQ(lines.size(), before + 1);
  char expected[80];
  std::snprintf(expected, sizeof expected, " %6d  %12.5f  %12.5f", 1, G.Graviel_Params.X(1, 3), G.Graviel_Params.Y(1, 3));
  EXPECT_EQ(lines.back(), expected);
  button(G, 3, 0.5, 0.5);
}

// After an X-space change the list pattern holds converted abscissae while the peak list keeps
// the old ones: an added peak is merged with the points as the pattern shows them. The edit
// count stays as the right click leaves it.
TEST(GravielPeakEditing, AddedPeaksMergeWithThePointsThePatternShows) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peaks(G);
  for (int i = 1; i <= 4; ++i) G.Graviel_Params.position_pic(i) = 100.0 + i;  // not converted
  rw_control(G, 415);
  button(G, 1, fx_of(G, 25.0), fy_of(G, 70.0));
  button(G, 3, 0.5, 0.5);
  EXPECT_EQ(G.Peak_Editing.edited_points_count, 1);
  const double pos[] = {20.0, 25.0, 30.0, 30.05, 40.0};
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 5);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(G.Graviel_Params.X(i, 2), pos[i - 1], 1e-9) << i;
    EXPECT_NEAR(G.Graviel_Params.position_pic(i), pos[i - 1], 1e-9) << i;
  }
  rw_control(G, 416);
  button(G, 1, fx_of(G, 40.0), 0.5);
  button(G, 3, 0.5, 0.5);
  EXPECT_EQ(G.Peak_Editing.edited_points_count, 4);  // the points kept
}

TEST(GravielPeakEditing, OneClickRemovesPeaksCloserThanTheToleranceAndAllCanGo) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peaks(G);
  rw_control(G, 416);
  button(G, 1, fx_of(G, 30.02), 0.5);
  EXPECT_EQ(G.Peak_Editing.edited_points_count, 2);
  button(G, 1, fx_of(G, 30.02), 0.5);  // the marked points are far away now
  EXPECT_EQ(G.Peak_Editing.edited_points_count, 2);
  button(G, 1, fx_of(G, 35.0), 0.5);  // no peak there
  EXPECT_EQ(G.Peak_Editing.edited_points_count, 2);
  button(G, 3, 0.5, 0.5);
  EXPECT_FALSE(G.Peak_Editing.remove_peaks);
  ASSERT_EQ(G.Graviel_Params.position_pic.extent(1), 2);
  // The fitting table holds the two kept peaks only.
  const Fit_Start_Values& f = G.Calc_State.fit_start;
  ASSERT_EQ(f.fit_param.size(), 9u + 4 * 2);
  EXPECT_EQ(f.fit_param[9 + 4], 40.0);
  EXPECT_EQ(f.fit_param[9 + 5], 54.0);
  EXPECT_EQ(f.fit_code[9 + 5], 1);
  EXPECT_EQ(G.Graviel_Params.position_pic(1), 20.0);
  EXPECT_EQ(G.Graviel_Params.position_pic(2), 40.0);
  EXPECT_EQ(G.Graviel_Params.background_pic(2), 8.0);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 2);
  EXPECT_EQ(G.Plot_State.Npat, 2);

  rw_control(G, 416);
  button(G, 1, fx_of(G, 20.0), 0.5);
  button(G, 1, fx_of(G, 40.0), 0.5);
  button(G, 3, 0.5, 0.5);
  EXPECT_EQ(G.Plot_State.Npat, 1);  // the empty list pattern is dropped
  EXPECT_EQ(G.Calc_State.selected_points_number, 0);
  EXPECT_EQ(G.Graviel_Params.position_pic.extent(1), 0);
}

// The point marked for removal takes marker type, size and pen width from the list pattern,
// after the peak-list line style; the last loaded pattern (here another than the list) turns
// green without markers.
TEST(GravielPeakEditing, AMarkedPeakTakesTheListPatternsMarkers) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peaks(G);
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 3;
  G.Graviel_Params.nombre_de_points(3) = 61;
  for (int i = 1; i <= 61; ++i) {
    G.Graviel_Params.X(i, 3) = G.Graviel_Params.X(i, 1);
    G.Graviel_Params.Y(i, 3) = 80.0;
  }
  G.Graviel_Params.trace_pattern(3) = 1;
  G.Graviel_Params.pattern(2).type = 3;
  G.Graviel_Params.pattern(2).size = 2.5;
  G.Graviel_Params.pattern(2).pen_width = 2;
  G.Graviel_Params.pattern(3).size = 1.5;
  rw_control(G, 416);
  button(G, 1, fx_of(G, 20.0), 0.5);
  ASSERT_EQ(G.Peak_Editing.edited_points_count, 1);
  const Curve_Features& e = G.Graviel_Params.pattern(4);
  EXPECT_EQ(e.type, 3);
  EXPECT_EQ(e.size, 2.5);
  EXPECT_EQ(e.pen_width, 2);
  EXPECT_EQ(e.style, 4);
  EXPECT_EQ(G.Graviel_Params.pattern(3).color, 0x8000);
  EXPECT_EQ(G.Graviel_Params.pattern(3).size, 0.0);
  EXPECT_EQ(G.Graviel_Params.pattern(3).style, 4);
}

// Points picked with "Select points" are a peak list too: an added point goes to the selected
// points, sorted, into the fitting table and to the points window; the list pattern is styled
// as peaks.
TEST(GravielPeakEditing, SelectedPointsAreEditedAsAPeakList) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_peaks(G);
  G.Calc_State.peaks_search_on = G.Peak_Editing.peaks_from_search = false;
  G.Plot_State.peak_search = true;  // what the point selection leaves
  G.Point_Picking.select_point_X = G.Graviel_Params.position_pic;
  G.Point_Picking.select_point_Y = G.Graviel_Params.intensite_pic;
  G.Info_Windows.peaks_window = 0;
  rw_control(G, 415);
  button(G, 1, fx_of(G, 25.0), fy_of(G, 70.0));
  EXPECT_NEAR(G.Calc_State.fit_start.fit_param[9 + 4 * 4], 25.0, 1e-9);
  EXPECT_EQ(G.Graviel_Params.pattern(3).style, 4);  // the edit pattern shows sticks
  button(G, 3, 0.5, 0.5);
  ASSERT_EQ(G.Point_Picking.select_point_X.extent(1), 5);
  const double pos[] = {20.0, 25.0, 30.0, 30.05, 40.0};
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(G.Point_Picking.select_point_X(i), pos[i - 1], 1e-9) << i;
  ASSERT_NE(platform::window(G.Info_Windows.peaks_window), nullptr);
  EXPECT_EQ(platform::window(G.Info_Windows.peaks_window)->title, "Points selection:");
  rw_control(G, 416);
  button(G, 1, fx_of(G, 40.0), 0.5);
  button(G, 3, 0.5, 0.5);
  EXPECT_EQ(G.Point_Picking.select_point_X.extent(1), 4);
  EXPECT_EQ(G.Graviel_Params.pattern(2).color, 0xFF);
  EXPECT_EQ(G.Graviel_Params.pattern(2).style, 4);
}

// Over a single crystal's refinement profile (one or three curves) the points selected after the
// curves are the list that the removing mode edits.
TEST(GravielPeakEditing, RemovingOverASingleCrystalsProfileEditsThePointsSelected) {
  for (const int curves : {1, 3}) {
    SCOPED_TRACE(curves);
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    load_peaks(G);
    const int list = curves + 1;
    for (int i = 1; i <= 4; ++i) {
      G.Graviel_Params.X(i, list) = G.Graviel_Params.X(i, 2);
      G.Graviel_Params.Y(i, list) = G.Graviel_Params.Y(i, 2);
    }
    G.Graviel_Params.nombre_de_points(list) = 4;
    for (int p = 2; p <= curves; ++p) {
      G.Graviel_Params.nombre_de_points(p) = 61;
      for (int i = 1; i <= 61; ++i) G.Graviel_Params.X(i, p) = G.Graviel_Params.X(i, 1), G.Graviel_Params.Y(i, p) = 90.0;
    }
    for (int p = 1; p <= list; ++p) G.Graviel_Params.trace_pattern(p) = 1;
    G.Graviel_Params.nombre_de_points(list + 1) = 0;
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = list;
    G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = true;
    G.Data_Import.single_crystal_prf = true;
    G.Calc_State.peaks_search_on = G.Peak_Editing.peaks_from_search = false;
    G.Plot_State.peak_search = true;  // what the point selection leaves
    G.Point_Picking.select_point_X = G.Graviel_Params.position_pic;
    G.Point_Picking.select_point_Y = G.Graviel_Params.intensite_pic;
    dessin(G);
    rw_control(G, 416);
    button(G, 1, fx_of(G, 40.0), 0.5);
    EXPECT_EQ(G.Peak_Editing.edited_points_count, 1);
    button(G, 3, 0.5, 0.5);
    EXPECT_EQ(G.Plot_State.Npat, list);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(list), 3);
    ASSERT_EQ(G.Point_Picking.select_point_X.extent(1), 3);
    EXPECT_EQ(G.Point_Picking.select_point_X(3), 30.05);
    G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = false;
    G.Data_Import.single_crystal_prf = false;
  }
}

TEST(GravielPeakEditing, TheMenuCommandsLogAndStartTheirModeAlone) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    int command;
    const char* log;
    bool adding;
  };
  for (const Case& c : {Case{415, "> Add reflexions to the automatic peaks list:", true},
                        Case{416, "> Remove reflexions from the automatic peaks list:", false}}) {
    load_peaks(G);
    G.Plot_State.log_file = true;
    G.Plot_State.log_file_name = (graviel_test::scratch("peak_log") / "graviel.log").string();
    (c.adding ? G.Peak_Editing.remove_peaks : G.Peak_Editing.add_peaks) = true;  // the other mode ends
    general_status_bar(G);
    G.Log_Status.status_items[1].text = "left over";
    ASSERT_TRUE(rw_control(G, c.command));
    // The status bar takes the point-selection layout, its first field telling the mode.
    ASSERT_EQ(G.Log_Status.nb_status_in_status_bar, 3);
    ASSERT_EQ(G.Log_Status.status_items.size(), 3u);
    EXPECT_EQ(G.Log_Status.status_items[0].text, c.adding ? "Mouse: Left: select position & intensity  / Right: Valid & exit"
                                                          : "Mouse: Left: select peak to remove / Right: Valid & exit");
    EXPECT_EQ(G.Log_Status.status_items[1].text, " ");
    EXPECT_EQ(G.Log_Status.status_items[2].text, " ");
    // The redraw registers the mode's handler and the mode flags are cleared after it.
    EXPECT_FALSE(G.Peak_Editing.add_peaks);
    EXPECT_FALSE(G.Peak_Editing.remove_peaks);
    EXPECT_EQ(G.Peak_Editing.registered_edit, c.adding ? 1 : 2);
    const std::vector<std::string> log = lines_of(G.Log_Status.log_file_window);
    EXPECT_NE(std::find(log.begin(), log.end(), c.log), log.end()) << c.command;
    G.Plot_State.log_file = false;
    // The next redraw ends the mode: a click no longer adds a point.
    dessin(G);
    EXPECT_EQ(G.Peak_Editing.registered_edit, 0);
    button(G, 1, fx_of(G, 15.0), fy_of(G, 70.0));
    EXPECT_EQ(G.Peak_Editing.edited_points_count, 0);
  }
}

}  // namespace
