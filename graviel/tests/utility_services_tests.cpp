// Small services of the drawing code: the derived pattern of a reflection selection, the
// graduation reset and the time of day.
#include <cmath>

#include "graviel/plot/plot_driver.h"
#include "graviel/plot/selected_points.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

// Two loaded patterns, the second shown, with a microstructure style of its own.
struct Utility_Services : ::testing::Test {
  graviel_test::Test_Job test_job;
  Graviel_Job& G = test_job.G;
  void SetUp() override {
    graviel_test::start(G, platform::Script());
    two_patterns();
  }
  void two_patterns() {
    G.Plot_State.Npat = 2;
    G.Plot_State.num_file_on_screen = 2;
    for (int p = 1; p <= 2; ++p) {
      G.Graviel_Params.nombre_de_points(p) = 3;
      G.Graviel_Params.trace_pattern(p) = 1;
      for (int i = 1; i <= 3; ++i) {
        G.Graviel_Params.X(i, p) = 10.0 * p + i;
        G.Graviel_Params.Y(i, p) = 100.0 * p + i;
      }
    }
    G.Graviel_Params.MIC_pattern(2) = {0x00FF00, 7, 3.5, 2, 4};
    G.Graviel_Params.MIC_pattern(3) = {0x123456, 1, 1.0, 3, 6};
  }
};

TEST_F(Utility_Services, SelectedPointGoesToTheDerivedPattern) {
  G.Plot_State.sup_file = 1;
  G.Plot_State.sup = 0;
  int n = 0;
  create_selected_hkl_file(G, 3, n);
  create_selected_hkl_file(G, 1, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(G.Plot_State.sup, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 3), 23.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 3), 203.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 3), 21.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 3), 201.0);
  // Red, the shown pattern's marker and size, no line, the derived pattern's own pen width.
  const Curve_Features& f = G.Graviel_Params.MIC_pattern(3);
  EXPECT_EQ(f.color, 255);
  EXPECT_EQ(f.type, 7);
  EXPECT_DOUBLE_EQ(f.size, 3.5);
  EXPECT_EQ(f.style, 0);
  EXPECT_EQ(f.pen_width, 6);
}

TEST_F(Utility_Services, WithoutFreeSlotTheCountStillGrows) {
  G.Plot_State.sup_file = 0;
  G.Plot_State.sup = 0;
  G.Graviel_Params.X(1, 3) = -5.0;
  int n = 4;
  create_selected_hkl_file(G, 2, n);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 3), -5.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(5, 3), 0.0);
  EXPECT_EQ(G.Graviel_Params.MIC_pattern(3).color, 0x123456);
}

// The zoom dialog's fixed choices go back to automatic and the plot limits to the data's extrema.
TEST_F(Utility_Services, InitGradMakesEveryGraduationAutomatic) {
  G.Plot_State.nb_pattern_to_plot = 2;
  bool* choices[6] = {&G.Plot_State.grad_auto_X,       &G.Plot_State.grad_auto_Y,      &G.Plot_State.auto_first_grad_X,
                      &G.Plot_State.auto_last_grad_X, &G.Plot_State.auto_first_grad_Y, &G.Plot_State.auto_last_grad_Y};
  for (bool* c : choices) *c = false;
  G.Plot_State.zoom = true;
  G.Plot_State.zoom_Xmin = 12.5;
  G.Plot_State.zoom_Xmax = 12.9;
  init_grad(G);
  for (bool* c : choices) EXPECT_TRUE(*c);
  EXPECT_FALSE(G.Plot_State.zoom);
  EXPECT_LE(G.Plot_State.zoom_Xmin, 11.0);
  EXPECT_GE(G.Plot_State.zoom_Xmax, 23.0);
}

TEST(GravielUtilityServices, TimeOfDayInSeconds) {
  EXPECT_FLOAT_EQ(seconds_of_day(1, 2, 3, 500), 3723.5f);
  EXPECT_FLOAT_EQ(seconds_of_day(0, 0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(seconds_of_day(23, 59, 59, 999), 86399.999f);
  float t = -1.0f;
  get_time(t);
  EXPECT_GE(t, 0.0f);
  EXPECT_LT(t, 86400.0f);
}

}  // namespace
