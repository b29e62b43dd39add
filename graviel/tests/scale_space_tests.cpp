// The Y scales and the X space of the plot, through the menu commands: the stored values against
// the formulas written here, the legends, and the round trips back to the data as read.
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "graviel/calc/calc_state.h"
#include "graviel/plot/info_windows.h"
#include "graviel/plot/x_space.h"
#include "graviel/plot/y_scales.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
constexpr double Pi = 3.14159265358979323846;

// One drawn pattern with these points; no profile file.
void load(graviel::Graviel_Job& G, const std::vector<double>& x, const std::vector<double>& y, platform::Script script = {}) {
  graviel_test::start(G, std::move(script), 6, 50, 10);
  G.Calc_State.calc_services = {};
  G.Calc_State.wl = G.Calc_State.coef_p1 = 0;
  G.Plot_State.scale_Y = Scale_Y_Type{};
  G.Plot_State.X_space = 1;
  G.Plot_State.data_2theta = true;
  G.Plot_State.data_tof = G.Plot_State.data_energy = false;
  G.Plot_State.Npat = 1;
  G.Plot_State.sup = 0;
  G.Graviel_Params.nombre_de_points(1) = static_cast<int>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    G.Graviel_Params.X(static_cast<int>(i) + 1, 1) = x[i];
    G.Graviel_Params.Y(static_cast<int>(i) + 1, 1) = y[i];
  }
  G.Graviel_Params.trace_pattern(1) = 1;
  G.Plot_State.Lecture_ok = true;
  G.Text_Fonts.legend_Y.text = "Counts";
  G.Plot_State.legend_intensity = "Intensity";
  G.Text_Fonts.legend_X.text = G.Plot_State.legend_2theta;
  calcul_extrema(G);
}

std::vector<double> column_y(graviel::Graviel_Job& G, int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(G.Graviel_Params.Y(i, 1));
  return v;
}

TEST(GravielYScale, EachScaleAgainstItsFormulaAndBackToLinear) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::vector<double> x{0.5, 1.0, 2.0, 3.0, 4.0}, y{-9.0, 0.0, 1.0e-6, 4.0, 100.0};
  struct Case {
    int command;
    std::function<double(double x, double y)> expected;
    std::string legend;
  };
  const std::vector<Case> cases{
      {304, [](double, double v) { return v > 0 ? std::sqrt(v) : -std::sqrt(-v); }, "SQRT[Intensity]"},
      {305, [](double xx, double v) { return v * xx * xx; }, "Y(Q).Q**2"},
  };
  for (const Case& c : cases) {
    load(G, x, y);
    G.Plot_State.X_space = c.command == 305 ? 2 : 1;  // Y(Q).Q2 is offered in Q space only
    rw_control(G, c.command);
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(G.Graviel_Params.Y(i, 1), c.expected(x[i - 1], y[i - 1]), 1e-12) << c.command << " " << i;
    EXPECT_EQ(G.Text_Fonts.legend_Y.text, c.legend);
    rw_control(G, 302);
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(G.Graviel_Params.Y(i, 1), y[i - 1], 1e-9) << c.command << " back " << i;
    // Each scale names the intensity legend, not the legend shown before.
    EXPECT_EQ(G.Text_Fonts.legend_Y.text, "Intensity");
    EXPECT_TRUE(G.Plot_State.scale_Y.linear);
  }
}

// The legend shown is a field of 256 characters: a full intensity legend fills it before the
// closing bracket.
TEST(GravielYScale, AFullIntensityLegendFillsTheShownLegend) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::string full(256, 'A');
  for (const int command : {304, 303}) {
    load(G, {1.0, 2.0}, {4.0, 9.0});
    G.Plot_State.legend_intensity = full;
    rw_control(G, command);
    EXPECT_EQ(G.Text_Fonts.legend_Y.text, command == 304 ? "SQRT[" + full.substr(0, 251) : "log[" + full.substr(0, 252)) << command;
  }
  load(G, {1.0, 2.0}, {4.0, 9.0});
  G.Plot_State.legend_intensity = full.substr(0, 250);
  rw_control(G, 304);
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "SQRT[" + full.substr(0, 250) + "]");
}

TEST(GravielYScale, LogIsRefusedOverNegativeValuesAndClampsSmallOnes) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load(G, {1, 2, 3}, {-1.0, 5.0, 10.0}, platform::Script().box());
  rw_control(G, 303);
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0],
            " >> At least one point has a negative Y value: LOG(Y) can not be calculated !");
  EXPECT_EQ(column_y(G, 3), (std::vector<double>{-1.0, 5.0, 10.0}));
  EXPECT_TRUE(G.Plot_State.scale_Y.linear);
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "Counts");
  // Over a refinement's profile plot the negative values become 0 without a message.
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = true;
  G.Plot_State.Npat = 4;
  G.Graviel_Params.trace_pattern(2) = G.Graviel_Params.trace_pattern(3) = G.Graviel_Params.trace_pattern(4) = 1;
  rw_control(G, 303);
  EXPECT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 0.0);
  EXPECT_NEAR(G.Graviel_Params.Y(3, 1), std::log(10.0), 1e-12);
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = false;

  load(G, {1, 2, 3, 4}, {0.0, 1.0e-6, 5.0, 10.0});
  rw_control(G, 303);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 0.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 0.0);
  EXPECT_NEAR(G.Graviel_Params.Y(3, 1), std::log(5.0), 1e-12);
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "log[Intensity]");
  // Log then square root: the root of the linear values, not of their logarithm.
  rw_control(G, 304);
  EXPECT_NEAR(G.Graviel_Params.Y(3, 1), std::sqrt(5.0), 1e-12);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 1), 1.0, 1e-12);  // the clamped point came back as e^0
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "SQRT[Intensity]");
  // The current scale again changes nothing.
  rw_control(G, 304);
  EXPECT_NEAR(G.Graviel_Params.Y(3, 1), std::sqrt(5.0), 1e-12);
}

// A scale applied again while it is current (the template and raw-data commands do so) leaves
// the values of that scale: no second root or logarithm is taken of them.
TEST(GravielYScale, ACurrentScaleAppliedAgainKeepsItsValues) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    void (*scale)(graviel::Graviel_Job&, const std::string&);
    double expected;
  };
  for (const Case c : {Case{sqrt_y_scale, 9.0}, Case{log_y_scale, std::log(81.0)}, Case{y_q2_scale, 81.0 * 4.0}}) {
    load(G, {2.0}, {81.0});
    c.scale(G, "no_plot");
    c.scale(G, "no_plot");
    EXPECT_NEAR(G.Graviel_Params.Y(1, 1), c.expected, 1e-12);
    linear_y_scale(G, "no_plot");
    EXPECT_NEAR(G.Graviel_Params.Y(1, 1), 81.0, 1e-9);
  }
}

TEST(GravielYScale, LimitsTakeEverySlotOfTheTable) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load(G, {1, 2, 3}, {4.0, 9.0, 16.0});
  G.Graviel_Params.Y(10, 1) = 49.0;   // beyond the pattern's points
  G.Graviel_Params.Y(1, 3) = -25.0;   // a pattern slot not in use
  sqrt_y_scale(G, "no_plot");
  EXPECT_DOUBLE_EQ(G.Plot_State.Ymaxi, 49.0);  // untransformed: outside every pattern
  EXPECT_DOUBLE_EQ(G.Plot_State.Ymini, -25.0);
  EXPECT_DOUBLE_EQ(G.Plot_State.user_zoom_ymax, 49.0);
  EXPECT_DOUBLE_EQ(G.Plot_State.user_zoom_ymin, -25.0);
}

TEST(GravielYScale, ANewFileArrivesUntransformedAndTakesTheScaleInForce) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("scale_load");
  graviel_test::write_file(dir / "c.xy", "10 1\n11 4\n12 9\n");
  load(G, {1, 2, 3}, {16.0, 25.0, 36.0}, platform::Script().dialog(3520, {}, 1).file((dir / "c.xy").string()));
  rw_control(G, 304);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 4.0);
  rw_control(G, 101);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_TRUE(G.Plot_State.scale_Y.SQRT);
  // Both patterns under the square root of their values as read.
  EXPECT_EQ(column_y(G, 3), (std::vector<double>{4.0, 5.0, 6.0}));
  EXPECT_EQ(G.Graviel_Params.Y(1, 2), 1.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 2), 2.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 2), 3.0);
  rw_control(G, 302);
  EXPECT_EQ(G.Graviel_Params.Y(3, 2), 9.0);
}

// A single-crystal profile file of the refinement program is a profile plot of its own three
// curves: a scale places its difference curve again, and the logarithm is not refused over it.
TEST(GravielYScale, ASingleCrystalProfileIsPlacedAgainAndTakesTheLogarithm) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("scale_xtal");
  std::string file = "integrated intensities\n Sinthet/lamb   F2obs   F2calc\n";
  for (const auto& [stl, obs, calc] : {std::tuple{0.10, -5.0, 2.0}, {0.20, 400.0, 361.0}, {0.30, 100.0, 121.0}}) {
    char b[200];
    std::snprintf(b, sizeof b, "%12.5f%12.2f%12.2f%12.2f%12.2f%4d%4d%4d\n", stl, obs, calc, 0.0, 0.0, 1, 0, 0);
    file += b;
  }
  graviel_test::write_file(dir / "x.prf", file);
  graviel_test::start(G, platform::Script().box(), 6, 50, 10);
  G.Plot_State.scale_Y = Scale_Y_Type{};
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = true;
  G.Data_Import.plot_intensity_stl = true;
  G.Data_Import.plot_flipping_ratio = G.Data_Import.plot_f2calc_f2obs = false;
  G.Plot_State.current_file_name = (dir / "x.prf").string();
  G.Plot_State.Num_file_format = 101;
  G.Plot_State.run_Graviel_by_command_line = true;
  lecture_rietveld_file(G);
  G.Plot_State.run_Graviel_by_command_line = false;
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.Npat, 3);
  dessin(G);
  ASSERT_LT(G.Plot_State.Ymini, 0.0);
  auto expect_placed = [&](const char* scale) {
    const double shift = G.Graviel_Params.Y(1, 3) - (G.Graviel_Params.Y(1, 1) - G.Graviel_Params.Y(1, 2));
    for (int i = 2; i <= 3; ++i)
      EXPECT_NEAR(G.Graviel_Params.Y(i, 3) - (G.Graviel_Params.Y(i, 1) - G.Graviel_Params.Y(i, 2)), shift, 1e-9) << scale << " " << i;
  };
  rw_control(G, 304);
  EXPECT_NEAR(G.Graviel_Params.Y(2, 1), 20.0, 1e-9);
  expect_placed("sqrt");
  rw_control(G, 303);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_TRUE(G.Plot_State.scale_Y.LOG);
  EXPECT_NEAR(G.Graviel_Params.Y(2, 1), std::log(400.0), 1e-9);
  expect_placed("log");
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = false;
  G.Data_Import.plot_intensity_stl = false;
}

std::vector<double> two_thetas() { return {10.0, 25.5, 47.25, 90.0, 133.0}; }

double stl_of(double tt, double lambda) { return std::sin(tt * Pi / 360.0) / lambda; }

TEST(GravielXSpace, SinThetaOverLambdaThenOneOverDAndBack) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::vector<double> tt = two_thetas();
  load(G, tt, {1, 2, 3, 4, 5});
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  G.Info_Windows.file_infos_window = 0;
  rw_control(G, 116);  // the table of the patterns, which follows the X space
  rw_control(G, 505);
  EXPECT_EQ(G.Plot_State.X_space, 4);
  EXPECT_EQ(platform::window(G.Info_Windows.file_infos_window)->title,
            "Constant wavelength data: plot in sinTheta/lambda (A-1) space");
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_stl);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), stl_of(tt[i - 1], 1.5406), 1e-12) << i;
  rw_control(G, 506);
  EXPECT_EQ(G.Plot_State.X_space, 5);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_s);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), 2.0 * stl_of(tt[i - 1], 1.5406), 1e-12) << i;
  rw_control(G, 505);
  EXPECT_EQ(G.Plot_State.X_space, 4);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_stl);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), stl_of(tt[i - 1], 1.5406), 1e-12) << i;
  rw_control(G, 502);
  EXPECT_EQ(G.Plot_State.X_space, 1);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_2theta);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), tt[i - 1], 1e-9) << i;
  // Y is never touched.
  EXPECT_EQ(column_y(G, 5), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(GravielXSpace, EverySpaceFromEveryOtherComesBackToTheData) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::vector<double> tt = two_thetas();
  const double lambda = 0.7093;
  // The value of each space (2 Q, 3 d, 4 sin theta/lambda, 5 1/d) of a 2theta, from Bragg's law.
  auto value = [&](int space, double t) {
    const double s = stl_of(t, lambda);
    switch (space) {
      case 2: return 4.0 * Pi * s;
      case 3: return 1.0 / (2.0 * s);
      case 4: return s;
      case 5: return 2.0 * s;
      default: return t;
    }
  };
  for (int a = 2; a <= 5; ++a)
    for (int b = 2; b <= 5; ++b) {
      if (a == b) continue;
      load(G, tt, {1, 2, 3, 4, 5});
      G.Graviel_Params.longueur_d_onde(1) = lambda;
      rw_control(G, 501 + a);
      rw_control(G, 501 + b);
      ASSERT_EQ(G.Plot_State.X_space, b);
      for (int i = 1; i <= 5; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), value(b, tt[i - 1]), 1e-9) << a << "->" << b << " " << i;
      rw_control(G, 502);
      for (int i = 1; i <= 5; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), tt[i - 1], 1e-8) << a << "->" << b << " back " << i;
    }
}

TEST(GravielXSpace, TimeOfFlightThroughItsCoefficient) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::vector<double> tof{5000.0, 7500.0, 12500.0};
  load(G, tof, {1, 2, 3});
  G.Plot_State.data_2theta = false;
  G.Plot_State.data_tof = true;
  G.Graviel_Params.p1(1) = 5000.0;
  G.Calc_State.coef_p1 = 1;  // known from the data file
  G.Text_Fonts.legend_X.text = G.Plot_State.legend_tof;
  rw_control(G, 504);
  EXPECT_EQ(G.Plot_State.X_space, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), tof[i - 1] / 5000.0, 1e-12);
  rw_control(G, 503);
  EXPECT_EQ(G.Plot_State.X_space, 2);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_q);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), 2.0 * Pi * 5000.0 / tof[i - 1], 1e-9);
  rw_control(G, 502);
  EXPECT_EQ(G.Plot_State.X_space, 1);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_tof);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), tof[i - 1], 1e-7);
}

TEST(GravielXSpace, TheSpaceFollowsTheDataWhateverTheFlags) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // Q values with no wavelength known: Q to d needs none, and the space names the result.
  load(G, {1.0, 2.0, 4.0}, {1, 2, 3});
  G.Plot_State.X_space = 2;
  G.Text_Fonts.legend_X.text = G.Plot_State.legend_q;
  rw_control(G, 504);
  EXPECT_EQ(G.Plot_State.X_space, 3);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_d);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(G.Graviel_Params.X(i, 1), 2.0 * Pi / std::pow(2.0, i - 1), 1e-12);
  // 2theta data whose wavelength is refused, with a coefficient flag left set: nothing changes.
  load(G, {20.0, 30.0}, {1, 2});
  G.Calc_State.coef_p1 = 1;
  G.Graviel_Params.longueur_d_onde(1) = 0.0;
  G.Calc_State.calc_services.select_longueurdonde = [&](int) { G.Calc_State.wl = 0; };
  rw_control(G, 503);
  EXPECT_EQ(G.Plot_State.X_space, 1);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 20.0);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_2theta);
  G.Calc_State.calc_services = {};
}

// The integrated intensities of a single-crystal profile: the three curves go back to 2theta
// with the wavelength of the first.
TEST(GravielXSpace, SingleCrystalCurvesShareTheFirstWavelength) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const double lambda = 1.5406, stl = std::sin(30.0 * Pi / 360.0) / lambda;
  load(G, {stl}, {1});
  G.Plot_State.Npat = 3;
  for (int p = 2; p <= 3; ++p) {
    G.Graviel_Params.nombre_de_points(p) = 1;
    G.Graviel_Params.X(1, p) = stl;
    G.Graviel_Params.trace_pattern(p) = 1;
    G.Graviel_Params.longueur_d_onde(p) = 0.0;
  }
  G.Graviel_Params.longueur_d_onde(1) = lambda;
  G.Calc_State.wl = 1;  // the file gave it
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = G.Data_Import.single_crystal_prf = true;
  G.Plot_State.X_space = 4;
  int asked = 0;
  G.Calc_State.calc_services.select_longueurdonde = [&](int) { ++asked; };
  rw_control(G, 502);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(G.Plot_State.X_space, 1);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(G.Graviel_Params.longueur_d_onde(p), lambda) << p;
    EXPECT_NEAR(G.Graviel_Params.X(1, p), 30.0, 1e-9) << p;
  }
  G.Calc_State.calc_services = {};
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = G.Data_Import.single_crystal_prf = false;
}

// d twice converts once; back in 2theta the reflexions list follows the peak-search flag,
// also for points picked by hand (no peak found by the search).
TEST(GravielXSpace, TheSameSpaceTwiceAndTheReflexionsListOnReturn) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::vector<double> tt = two_thetas();
  load(G, tt, {1, 2, 3, 4, 5});
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  auto greyed_802 = [] {
    const platform::Menu_Item* item = platform::Resources.menus.at(Main_Menu).item(802);
    return item != nullptr && item->greyed;
  };
  rw_control(G, 504);
  ASSERT_EQ(G.Plot_State.X_space, 3);
  std::vector<double> d;
  for (int i = 1; i <= 5; ++i) d.push_back(G.Graviel_Params.X(i, 1));
  rw_control(G, 504);
  EXPECT_EQ(G.Plot_State.X_space, 3);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(G.Graviel_Params.X(i, 1), d[i - 1]) << i;
  EXPECT_TRUE(greyed_802());
  G.Calc_State.nb_peaks = 0;
  G.Calc_State.peaks_search_on = false;
  for (const bool shown : {true, false}) {
    G.Plot_State.peak_search = shown;
    rw_control(G, 504);
    rw_control(G, 502);
    EXPECT_EQ(G.Plot_State.X_space, 1);
    EXPECT_EQ(greyed_802(), !shown) << shown;
  }
  G.Plot_State.peak_search = false;
}

// The return from Q with no raw kind known converts nothing and keeps the space's name, asks
// nothing, and draws the plot and sets the reflexions list as any return does.
TEST(GravielXSpace, TheReturnWithNoRawKindKeepsTheSpaceAndRedraws) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load(G, {1.0, 2.0}, {1, 2});
  G.Plot_State.X_space = 2;
  G.Plot_State.data_2theta = false;
  static int asked;
  asked = 0;
  const auto hook = G.Program_Hooks.dialog_box_x_space;
  G.Program_Hooks.dialog_box_x_space = [](graviel::Graviel_Job&) { ++asked; };
  update_menu_item(802, Item_Enabled);
  rw_control(G, 502);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(G.Plot_State.X_space, 2);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 2.0);
  const platform::Menu_Item* item = platform::Resources.menus.at(Main_Menu).item(802);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->greyed);
  G.Program_Hooks.dialog_box_x_space = hook;
}

// An omega scan has no 2theta to return to: the return keeps its space and values and asks
// nothing about the kind of X.
TEST(GravielXSpace, TheReturnKeepsAnOmegaScan) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load(G, {10.0, 10.5}, {1, 2});
  G.Plot_State.X_space = 6;
  G.Plot_State.data_2theta = false;
  static int asked;
  asked = 0;
  const auto hook = G.Program_Hooks.dialog_box_x_space;
  G.Program_Hooks.dialog_box_x_space = [](graviel::Graviel_Job&) { ++asked; };
  rw_control(G, 502);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(G.Plot_State.X_space, 6);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 10.5);
  G.Program_Hooks.dialog_box_x_space = hook;
}

// A command for the space already shown, with no wavelength, coefficient, single-crystal file or
// powder CIF known, does nothing: the reflexions list keeps its state.
TEST(GravielXSpace, TheSpaceShownWithNoFlagDoesNothing) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load(G, {1.0, 2.0}, {1, 2});
  G.Plot_State.X_space = 2;
  update_menu_item(802, Item_Enabled);
  rw_control(G, 503);
  const platform::Menu_Item* item = platform::Resources.menus.at(Main_Menu).item(802);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->greyed);
  EXPECT_EQ(G.Plot_State.X_space, 2);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 2.0);
  // With a wavelength known the plot is drawn again and the list greyed.
  G.Calc_State.wl = 1;
  rw_control(G, 503);
  EXPECT_TRUE(platform::Resources.menus.at(Main_Menu).item(802)->greyed);
}

// A gate refused after the chain has begun (1/d back to 2theta: halved and taken to Q before the
// wavelength is asked; time of flight to d: pattern 1 divided by its coefficient before pattern 2
// is asked its own): the values, and the window, are those of the space still shown.
TEST(GravielXSpace, AGateRefusedMidwayPutsTheValuesBack) {
  struct Case {
    const char* what;
    bool tof;
    int x_space, command;
  };
  for (const Case& c : {Case{"1/d to 2theta", false, 5, 502}, Case{"tof to d", true, 1, 504}}) {
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    load(G, {0.2, 0.4}, {1, 2});
    G.Plot_State.Npat = 2;
    G.Graviel_Params.nombre_de_points(2) = 2;
    G.Graviel_Params.X(1, 2) = 0.3;
    G.Graviel_Params.X(2, 2) = 0.5;
    G.Graviel_Params.trace_pattern(2) = 1;
    G.Plot_State.data_2theta = !c.tof;
    G.Plot_State.data_tof = c.tof;
    G.Plot_State.X_space = c.x_space;
    G.Graviel_Params.longueur_d_onde(1) = G.Graviel_Params.longueur_d_onde(2) = 0.0;
    G.Graviel_Params.p1(1) = c.tof ? 5000.0 : 0.0;
    G.Graviel_Params.p1(2) = 0.0;
    G.Plot_State.zoom_Xmin = 0.2;
    G.Plot_State.zoom_Xmax = 0.5;
    const std::string legend = G.Text_Fonts.legend_X.text;
    int asked = 0;
    G.Calc_State.calc_services.select_longueurdonde = [&](int) { ++asked, G.Calc_State.wl = 0; };
    G.Calc_State.calc_services.coefficient_passage = [&](int) { ++asked, G.Calc_State.coef_p1 = 0; };
    rw_control(G, c.command);
    EXPECT_EQ(asked, 1) << c.what;
    EXPECT_EQ(G.Plot_State.X_space, c.x_space) << c.what;
    EXPECT_EQ(G.Text_Fonts.legend_X.text, legend) << c.what;
    EXPECT_EQ(G.Graviel_Params.X(1, 1), 0.2) << c.what;
    EXPECT_EQ(G.Graviel_Params.X(2, 1), 0.4) << c.what;
    EXPECT_EQ(G.Graviel_Params.X(1, 2), 0.3) << c.what;
    EXPECT_EQ(G.Plot_State.zoom_Xmin, 0.2) << c.what;
    EXPECT_EQ(G.Plot_State.zoom_Xmax, 0.5) << c.what;
  }
}

TEST(GravielXSpace, ACancelledCoefficientLeavesEverything) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load(G, {20.0, 30.0}, {1, 2});
  G.Plot_State.data_2theta = false;
  G.Plot_State.data_energy = true;
  G.Text_Fonts.legend_X.text = G.Plot_State.legend_energy;
  int asked = 0;
  G.Calc_State.calc_services.coefficient_passage = [&](int) {
    ++asked;
    G.Calc_State.coef_p1 = 0;
  };
  rw_control(G, 503);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(G.Plot_State.X_space, 1);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_energy);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 20.0);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 30.0);
  // Tokens outside the list, or the same space twice, do nothing.
  transf_x_space(G, "q   ", "q");
  EXPECT_FALSE(G.X_Space.x_space_chain_done);
  transf_x_space(G, "theta", "d");
  EXPECT_FALSE(G.X_Space.x_space_chain_done);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 20.0);
  G.Calc_State.calc_services = {};
}

}  // namespace
