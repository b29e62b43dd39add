// The crystallinity rate of a polymer pattern from background points clicked with the mouse.
#include "graviel/calc/calc_state.h"
#include "graviel/testing/all_units.h"
#include "graviel/tools/crystallinity.h"
#include "graviel_fixture.h"
#include "text/fixed_format.h"

namespace {

using namespace graviel;

using graviel_test::button;

// Pattern 1: intensity 100 at X 10, 10.5, .. 30 plus a peak of 50 at X 20 (one point); the
// background points clicked at the given (X, Y), then the right click.
std::string rate_with(graviel::Graviel_Job& G, const std::vector<std::pair<double, double>>& clicks) {
  graviel_test::start(G, platform::Script().box(), 6, 100, 10);
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
  G.Graviel_Params.nombre_de_points(1) = 41;
  for (int i = 1; i <= 41; ++i) {
    G.Graviel_Params.X(i, 1) = 10.0 + 0.5 * (i - 1);
    G.Graviel_Params.Y(i, 1) = i == 21 ? 150.0 : 100.0;
  }
  G.Graviel_Params.trace_pattern(1) = 1;
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.sup_file = 1;
  G.Plot_State.zoom = true;  // a fixed window, so that the clicks land where computed
  G.Plot_State.zoom_Xmin = 5.0, G.Plot_State.zoom_Xmax = 35.0, G.Plot_State.zoom_Ymin = 0.0, G.Plot_State.zoom_Ymax = 200.0;
  dessin(G);
  rw_control(G, 627);
  EXPECT_TRUE(G.Calc_State.create_Background);
  for (const auto& [x, y] : clicks)
    button(G, 1, G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X, G.Plot_Driver.frame_bottom - (y - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y);
  button(G, 3, 0.5, 0.5);
  EXPECT_FALSE(G.Crystallinity.calcul_crystallinity_rate);
  EXPECT_FALSE(G.Calc_State.create_Background);
  const std::vector<std::string> boxes = graviel_test::box_texts();
  return boxes.empty() ? "" : boxes.back();
}

TEST(GravielCrystallinity, RateAboveTheClickedBackground) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // 41 points in range: St = 41 x 100 + 50 = 4150.
  struct Case {
    std::vector<std::pair<double, double>> clicks;
    double rate;
  };
  const std::vector<Case> cases{
      {{{10.0, 40.0}, {30.0, 40.0}}, 1.0 - 41 * 40.0 / 4150.0},          // a flat background at 40
      {{{30.0, 40.0}, {20.0, 40.0}, {10.0, 40.0}}, 1.0 - 41 * 40.0 / 4150.0},  // clicked right to left
      {{{10.0, 100.0}, {30.0, 100.0}}, 1.0 - 4100.0 / 4150.0},           // on the data: only the peak
      // From 15 to 25 only: 21 points, St = 2150, background rising from 0 to 100 (sum 1050).
      {{{15.0, 0.0}, {25.0, 100.0}}, 1.0 - 1050.0 / 2150.0},
  };
  for (const Case& c : cases) {
    char expected[96];
    std::snprintf(expected, sizeof expected, " > Estimated crystallinity rate of polymer: %6.2f", c.rate);
    EXPECT_EQ(rate_with(G, c.clicks), expected) << c.clicks.front().first;
    // The clicked points' window ends with an empty line and the rate.
    const std::vector<std::string> lines = graviel_test::lines_of(G.Info_Windows.background_window);
    ASSERT_EQ(lines.size(), c.clicks.size() + 2);
    EXPECT_EQ(lines[c.clicks.size()], "");
    EXPECT_EQ(fixfmt::trimmed(lines.back()), expected);
  }
}

// The command ends the other mouse modes, the profile fit's peak marking among them.
TEST(GravielCrystallinity, CommandEndsTheOtherMouseModes) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 100, 10);
  G.Calc_State.select_points = G.Calc_State.integration = G.Menu_State.corvek_calcul = true;
  G.Corvek.corvek_selected_point = 2;
  rw_control(G, 627);
  EXPECT_FALSE(G.Calc_State.select_points || G.Calc_State.integration || G.Menu_State.corvek_calcul);
  EXPECT_EQ(G.Corvek.corvek_selected_point, 0);
  EXPECT_TRUE(G.Calc_State.create_Background && G.Crystallinity.calcul_crystallinity_rate);
}

// The command ends an earlier peak search, in the dispatcher's switch too, and starts a
// background selection of its own.
TEST(GravielCrystallinity, CommandEndsAnEarlierPeakSearch) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 100, 10);
  G.Plot_State.peak_search = G.Calc_State.peaks_search_on = G.Calc_State.auto_background_search = true;
  G.Plot_State.background_search = false;
  G.Calc_State.selected_points_number = 4;
  rw_control(G, 627);
  EXPECT_FALSE(G.Calc_State.peaks_search_on);
  EXPECT_FALSE(G.Plot_State.peak_search);
  EXPECT_FALSE(G.Calc_State.auto_background_search);
  EXPECT_TRUE(G.Plot_State.background_search);
  EXPECT_EQ(G.Calc_State.selected_points_number, 0);
}

}  // namespace
