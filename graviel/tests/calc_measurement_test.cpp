// Centroid of a peak, integration between two limits and the linear fit of microstructural
// plots, against sums and closed forms written here.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "graviel/calc/measurements.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/testing/all_units.h"
#include "graviel/tests/calc_fixture.h"
#include "text/fixed_format.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/scratch_folders.h"

namespace {

using namespace graviel;
using calc_test::Store;

struct GravielMeasurements : Store {
  std::map<std::string, std::vector<std::pair<std::string, int>>> windows;
  std::map<std::string, bool> monospaced;
  void SetUp() override {
    Store::SetUp();
    G.Calc_State.calc_services.open_text_window = [this](const std::string& w, const std::string&, double, double,
                                            double, double, bool replace, bool courier) {
      if (replace) windows[w].clear();
      monospaced[w] = courier;
    };
    G.Calc_State.calc_services.write_text_window = [this](const std::string& w, const std::string& l, int c) {
      windows[w].emplace_back(l, c);
    };
  }
  // The two integration limits the mouse stores in the pattern after the loaded one.
  void limits(double x1, double level1, double x2, double level2) {
    G.Graviel_Params.X(1, 2) = x1, G.Graviel_Params.Y(1, 2) = level1;
    G.Graviel_Params.X(2, 2) = x2, G.Graviel_Params.Y(2, 2) = level2;
  }
  std::string line(const std::string& w, std::size_t k) {
    return std::string(fixfmt::trim_right(windows[w].at(k).first));
  }
};

TEST_F(GravielMeasurements, CentroidOfAGaussianOnAFlatBackground) {
  const double x0 = 30.0, fwhm = 0.4, height = 500.0, background = 80.0;
  const double s = fwhm / (2 * std::sqrt(2 * std::log(2.0)));
  for (bool in_d : {false, true}) {
    sample(1, 401, 28.0, 0.01, [&](double x) {
      return background + height * std::exp(-0.5 * (x - x0) * (x - x0) / (s * s));
    }, "g.dat");
    G.Plot_State.X_space = in_d ? 3 : 1;
    if (in_d)  // the same curve listed with X running downwards
      for (int i = 1; i <= 401; ++i) G.Graviel_Params.X(i, 1) = 32.0 - (i - 1) * 0.01;
    G.Plot_State.num_file_on_screen = 1;
    G.Plot_Driver.first_X = 28.0;
    G.Plot_Driver.last_X = 32.0;
    calcul_centroide(G, 0);
    EXPECT_NEAR(G.Measurements.centroid_result.Xc, in_d ? 32.0 - (x0 - 28.0) : x0, 1e-6);
    EXPECT_NEAR(G.Measurements.centroid_result.FWHM, fwhm, 1e-3);
    EXPECT_NEAR(G.Measurements.centroid_result.H, height, 0.5);
    EXPECT_NEAR(G.Measurements.centroid_result.Ymax - G.Measurements.centroid_result.Bmax, height, 1e-4);
    EXPECT_EQ(line("centroid", 1), "=> CENTROID:");
    EXPECT_EQ(windows["centroid"][1].second, 255);
    EXPECT_EQ(windows["centroid"][7].second, 65280);
    EXPECT_EQ(line("centroid", 11), "   . Int. - BG  =       500.");
    EXPECT_EQ(windows["centroid"].size(), 12u);
  }
  G.Plot_State.X_space = 1;
}

// The centroid window the shell opens shows its second line in red and its eighth in green, the
// other lines black.
using GravielCentroidWindow = calc_test::Store;

TEST_F(GravielCentroidWindow, LinesTwoAndEightInRedAndGreen) {
  platform::use_scripted_backend(platform::Script());
  install_calc_services(G);
  sample(1, 401, 28.0, 0.01, [](double x) { return 80.0 + 500.0 * std::exp(-0.5 * (x - 30.0) * (x - 30.0) / 0.0289); },
         "g.dat");
  G.Plot_State.X_space = 1;
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_Driver.first_X = 28.0;
  G.Plot_Driver.last_X = 32.0;
  calcul_centroide(G, 0);
  std::vector<std::string> coloured;
  for (const platform::Record& r : platform::Scripted.of("text-colour")) coloured.push_back(r.detail);
  ASSERT_EQ(coloured.size(), 2u);
  const int h = std::stoi(coloured[0]);
  EXPECT_EQ(coloured[0], std::to_string(h) + " 2 255");
  EXPECT_EQ(coloured[1], std::to_string(h) + " 8 65280");
  const platform::Window* w = platform::window(h);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::count(w->text.begin(), w->text.end(), '\n'), 12);
  // A second centroid opens the window anew, in the same colours.
  calcul_centroide(G, 0);
  ASSERT_EQ(platform::Scripted.of("text-colour").size(), 4u);
  const int h2 = std::stoi(platform::Scripted.of("text-colour")[2].detail);
  ASSERT_NE(platform::window(h2), nullptr);
  EXPECT_EQ(platform::window(h2)->line_colours, (std::vector<int>{0, 255, 0, 0, 0, 0, 0, 65280}));
  platform::Windows.clear();
}

// The height at the centroid is searched from the first point of the frame: a centroid below it
// (net intensities of both signs) is reached between that point and the one before it.
TEST_F(GravielMeasurements, CentroidHeightFromTheFirstPointOfTheFrame) {
  // Points 3..10 are in the frame; the background is flat at 100, the net values 10 0 -10 1 1 0 0 0
  // put the centroid at -3.5, and point 2 has net 0.
  load(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {100, 100, 110, 100, 90, 101, 101, 100, 100, 100}, "c.dat");
  G.Plot_State.X_space = 1;
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_Driver.first_X = 3.0;
  G.Plot_Driver.last_X = 10.0;
  calcul_centroide(G, 0);
  EXPECT_NEAR(G.Measurements.centroid_result.Xc, -3.5, 1e-2);
  EXPECT_NEAR(G.Measurements.centroid_result.H, -55.0, 1e-1);  // n(2) + (n(3) - n(2)) (Xc - 2)
}

TEST_F(GravielMeasurements, IntegrationAboveTheClickedBackground) {
  struct Case {
    std::vector<double> y;
    double level1, level2;
    double I, P, N, centroid, maximum, breadth;
  } cases[] = {{{12, 20, 12}, 12, 12, 8.0, 8.0, 0.0, 1.0, 20.0, 0.4},
               {{0, 10, 0}, 0, 0, 10.0, 10.0, 0.0, 1.0, 10.0, 1.0},
               // below the line through (0, 2) and (2, 2): a negative part, I = P + N
               {{2, 0, 6}, 2, 2, 0.0, 1.0, -1.0, 3.0, 6.0, 0.0}};
  for (const auto& c : cases) {
    for (bool reversed : {false, true}) {
      G.Plot_State.Npat = 0;
      load(1, {0, 1, 2}, c.y, "tri.dat");
      G.Plot_State.num_file_on_screen = 1;
      // The limit points of the mouse: point 1 the first click, point 2 the second.
      if (reversed)
        limits(2, c.level2, 0, c.level1);
      else
        limits(0, c.level1, 2, c.level2);
      int i1 = reversed ? 3 : 1, i2 = reversed ? 1 : 3;
      calcul_integration(G, i1, i2);
      EXPECT_EQ(i1, 1);
      EXPECT_EQ(i2, 3);
      const auto& r = G.Measurements.integration_result;
      EXPECT_NEAR(r.I, c.I, 1e-12);
      EXPECT_NEAR(r.P, c.P, 1e-12);
      EXPECT_NEAR(r.N, c.N, 1e-12);
      EXPECT_NEAR(r.I, r.P + r.N, 1e-12);
      EXPECT_NEAR(r.maximum, c.maximum, 1e-12);
      EXPECT_NEAR(r.integral_breadth, c.breadth, 1e-12);
      EXPECT_NEAR(r.centroid, c.centroid, 1e-12);
    }
  }
  EXPECT_EQ(line("integration", 7), "   . integrated intensity =         0.00");
  EXPECT_EQ(line("integration", 15), "   . Estimated integral breath =   0.0000");
}

TEST_F(GravielMeasurements, IntegrationOfNothingAboveTheBackgroundReportsNumbers) {
  // Zero intensity on a zero background: centroid and breadth would be 0/0.
  load(1, {0, 1, 2}, {0, 0, 0}, "flat.dat");
  G.Plot_State.num_file_on_screen = 1;
  limits(0, 0, 2, 0);
  int i1 = 1, i2 = 3;
  calcul_integration(G, i1, i2);
  const auto& r = G.Measurements.integration_result;
  EXPECT_EQ(r.centroid, 0.0);
  EXPECT_EQ(r.integral_breadth, 0.0);
  EXPECT_EQ(line("integration", 11), "   . Centroid position    =         0.00");
  EXPECT_EQ(line("integration", 15), "   . Estimated integral breath =   0.0000");
  // Both limits on one point: no background line, nothing integrated and no window written.
  G.Measurements.integration_result.n = -1;
  i1 = i2 = 2;
  calcul_integration(G, i1, i2);
  EXPECT_EQ(G.Measurements.integration_result.n, -1);
}

TEST_F(GravielMeasurements, IntegrationCountsOnlyTheIntervalsBetweenTheLimits) {
  // Limits at the second and the fourth point: the points outside them add nothing.
  load(1, {-1, 0, 1, 2, 3}, {10, 12, 20, 12, 30}, "five.dat");
  G.Plot_State.num_file_on_screen = 1;
  limits(0, 12, 2, 12);
  int i1 = 2, i2 = 4;
  calcul_integration(G, i1, i2);
  const auto& r = G.Measurements.integration_result;
  EXPECT_NEAR(r.I, 8.0, 1e-12);
  EXPECT_NEAR(r.P, 8.0, 1e-12);
  EXPECT_NEAR(r.N, 0.0, 1e-12);
  EXPECT_EQ(r.n, 3);
}

TEST_F(GravielMeasurements, IntegrationSigmaAndTheResultsFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("graviel_calc_int_" + std::to_string(::getpid()));
  scratch_folders::make(dir);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  load(1, {0, 0.5, 1.0, 1.5}, {10, 30, 50, 10}, "s.dat");
  G.Plot_State.num_file_on_screen = 1;
  for (int i = 1; i <= 4; ++i) G.Graviel_Params.sigY(i, 1) = std::sqrt(G.Graviel_Params.Y(i, 1));
  G.Calc_State.sigY_available = true;
  limits(0, 10, 1.5, 10);
  open_integration_file(G);
  ASSERT_TRUE(G.Calc_State.integration_file_open);
  int i1 = 1, i2 = 4;
  calcul_integration(G, i1, i2);
  close_integration_file(G);
  // Direct sums: trapezoids above 10, and the linear sum of the interval deviations.
  const double I = 0.5 * (10 + 30 - 20) * 0.5 + 0.5 * (30 + 50 - 20) * 0.5 + 0.5 * (50 + 10 - 20) * 0.5;
  double sI = 0;
  const double v = 10.0;  // both limit variances are 10
  const double var[] = {10, 30, 50, 10};
  for (int i = 1; i < 4; ++i) sI += 0.5 * 0.5 * std::sqrt(var[i - 1] + var[i] + 2 * v);
  EXPECT_NEAR(G.Measurements.integration_result.I, I, 1e-12);
  EXPECT_NEAR(G.Measurements.integration_result.sigma_I, sI, 1e-12);
  EXPECT_EQ(line("integration", 8).substr(0, 27), "                        +/-");
  G.Calc_State.sigY_available = false;
  std::ifstream in("gvl_integration.int");
  std::string header, record;
  std::getline(in, header);
  std::getline(in, record);
  EXPECT_EQ(header.substr(0, 20), "        Xlow       X");
  std::istringstream is(record);
  std::vector<double> f{std::istream_iterator<double>(is), std::istream_iterator<double>()};
  ASSERT_EQ(f.size(), 8u);
  EXPECT_NEAR(f[1], 1.5, 1e-9);
  EXPECT_NEAR(f[5], I, 0.005);
  EXPECT_NEAR(f[6], I, 0.005);
  EXPECT_NEAR(f[7], 0.0, 0.005);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}

TEST_F(GravielMeasurements, LinearFitOfTheChosenPoints) {
  load(1, {1, 2, 3}, {3, 5, 7}, "whp.dat");
  G.Plot_State.num_file_on_screen = 1;
  linear_fit(G);
  ASSERT_EQ(G.Plot_State.sup, 1);
  EXPECT_EQ(line("linear_fit", 8), "      a =    2.00000");
  EXPECT_EQ(line("linear_fit", 9), "      b =    1.00000");
  EXPECT_EQ(line("linear_fit", 11), "   Chi2 =   0.000000");
  EXPECT_TRUE(monospaced["linear_fit"]);  // the results window is in courier
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(G.Graviel_Params.X(i, 2), i - 1.0);
    EXPECT_NEAR(G.Graviel_Params.Y(i, 2), 2 * (i - 1.0) + 1, 1e-12);
  }
  EXPECT_EQ(short_file_name(G, 2), "linear fit");
  EXPECT_EQ(G.Graviel_Params.pattern(2).color, 255);

  // A chosen subset against the normal equations solved here; the line still spans every X and 0.
  const std::vector<double> xs{0.5, 1.0, 1.5, 2.0, 2.5, 3.0}, ys{1.1, 1.9, 3.2, 3.9, 40.0, 6.1};
  G.Plot_State.Npat = 0;
  load(1, xs, ys, "sub.dat");
  G.Calc_State.calc_services.fit_all_points_dialog_box = [] { return false; };
  G.Calc_State.calc_services.fit_points_dialog_box = [this] {
    for (int i = 1; i <= 6; ++i) G.Graviel_Params.fit_point(i) = i != 5;
  };
  linear_fit(G);
  double s = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < 6; ++i)
    if (i != 4) s += 1, sx += xs[i], sy += ys[i], sxx += xs[i] * xs[i], sxy += xs[i] * ys[i];
  const double slope = (s * sxy - sx * sy) / (s * sxx - sx * sx), intercept = (sy - slope * sx) / s;
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 7);
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 0.0);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 2), intercept, 1e-12);
  EXPECT_NEAR(G.Graviel_Params.Y(7, 2), intercept + 3.0 * slope, 1e-12);
  std::vector<double> x(xs), y(ys), sig(6, 0.0);
  std::vector<bool> flag{true, true, true, true, false, true};
  double a = 0, b = 0, sa = 0, sb = 0, chi2 = 0;
  ASSERT_TRUE(line_fit(x, y, sig, flag, false, a, b, sa, sb, chi2));
  double rss = 0;
  for (int i = 0; i < 6; ++i)
    if (flag[i]) rss += std::pow(ys[i] - intercept - slope * xs[i], 2);
  EXPECT_NEAR(chi2, rss, 1e-12);
  EXPECT_NEAR(sb, std::sqrt(rss / 3 * s / (s * sxx - sx * sx)), 1e-12);
  flag = {true, true, false, false, false, false};
  EXPECT_FALSE(line_fit(x, y, sig, flag, false, a, b, sa, sb, chi2));  // two points: no fit
}

TEST_F(GravielMeasurements, LinearFitLineStyleLeavesTheSettingsRecords) {
  load(1, {1, 2, 3}, {3, 5, 7}, "whp.dat");
  G.Plot_State.num_file_on_screen = 1;
  G.Graviel_Params.pattern(1).pen_width = 3;
  G.Graviel_Params.set_pattern(4).type = 6;
  const Curve_Features settings_2{65280, 2, 1.5, 2, 1}, mic_1{16711680, 5, 2.5, 0, 2};
  G.Graviel_Params.set_pattern(2) = settings_2;
  G.Graviel_Params.MIC_pattern(1) = mic_1;
  linear_fit(G);
  const Curve_Features& f = G.Graviel_Params.pattern(2);
  EXPECT_EQ(f.color, 255);
  EXPECT_EQ(f.type, 6);  // the marker of the settings' fourth record
  EXPECT_EQ(f.size, 0.0);
  EXPECT_EQ(f.style, 1);
  EXPECT_EQ(f.pen_width, 3);  // the pen of the fitted pattern, taken before its record is replaced
  EXPECT_EQ(G.Graviel_Params.trace_pattern(2), 1);
  EXPECT_TRUE(G.Calc_State.plot_linear_fit);
  // The fitted pattern draws with its microstructure record; the settings' records stay as read.
  EXPECT_EQ(G.Graviel_Params.pattern(1).color, mic_1.color);
  EXPECT_EQ(G.Graviel_Params.pattern(1).style, mic_1.style);
  const Curve_Features& s2 = G.Graviel_Params.set_pattern(2);
  EXPECT_EQ(s2.color, settings_2.color);
  EXPECT_EQ(s2.type, settings_2.type);
  EXPECT_EQ(s2.size, settings_2.size);
  EXPECT_EQ(s2.style, settings_2.style);
}

// With the store's last slot taken there is no room for the line, nor with a pattern that fills
// every row (the line has one point more): the fit is reported, and no line is written.
TEST_F(GravielMeasurements, LinearFitWithNoSlotLeftLeavesTheStore) {
  load(1, {1, 2, 3}, {3, 5, 7}, "whp.dat");
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.Npat = G.Graviel_Params.MaxCourbes;
  const Curve_Features mic_1{16711680, 5, 2.5, 0, 2};
  G.Graviel_Params.MIC_pattern(1) = mic_1;
  int drawn = 0;
  G.Calc_State.calc_services.trace_patterns = [&drawn] { ++drawn; };
  linear_fit(G);
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_FALSE(G.Calc_State.plot_linear_fit);
  ASSERT_EQ(windows["linear_fit"].size(), 13u);
  EXPECT_EQ(line("linear_fit", 8), "      a =    2.00000");
  EXPECT_EQ(line("linear_fit", 9), "      b =    1.00000");
  // Without the line the current pattern still takes its microstructure record and the patterns
  // are drawn.
  EXPECT_EQ(G.Graviel_Params.pattern(1).color, mic_1.color);
  EXPECT_EQ(G.Graviel_Params.pattern(1).style, mic_1.style);
  EXPECT_EQ(drawn, 1);

  windows.clear();
  G.Plot_State.Npat = 0;
  sample(1, G.Graviel_Params.MaxPoints, 1.0, 1.0, [](double x) { return 2.0 * x + 1.0; }, "full.dat");
  G.Graviel_Params.X(1, 3) = G.Graviel_Params.Y(1, 3) = 123.0;  // the row after the line's last
  linear_fit(G);
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_FALSE(G.Calc_State.plot_linear_fit);
  ASSERT_EQ(windows["linear_fit"].size(), 13u);
  EXPECT_EQ(line("linear_fit", 8), "      a =    2.00000");
  EXPECT_EQ(line("linear_fit", 9), "      b =    1.00000");
  EXPECT_EQ(G.Graviel_Params.X(1, 3), 123.0);
  EXPECT_EQ(G.Graviel_Params.Y(1, 3), 123.0);
}

TEST_F(GravielMeasurements, SizeStrainReport) {
  G.Menu_State.ASS_plot = true;
  G.Plot_State.num_file_on_screen = 1;
  G.Graviel_Params.data_file(1).name = "ass.dat";
  affichage_info_linear_fit(G, 4.0, 0.002, 0.0);
  const auto& w = windows["linear_fit"];
  EXPECT_EQ(std::string(fixfmt::trim_right(w[w.size() - 3].first)), " ===> Apparent size (A) = 1000./a   : ********");
  EXPECT_EQ(std::string(fixfmt::trim_right(w[w.size() - 2].first)), " ===> Apparent strain   = 2.sqrt(b) :     4.00 E-04");
  affichage_info_linear_fit(G, -1.0, -0.5, 0.0);
  EXPECT_EQ(std::string(fixfmt::trim_right(w[w.size() - 3].first)), " ===> Apparent size is not calculated: no size broadening");
  EXPECT_EQ(std::string(fixfmt::trim_right(w[w.size() - 2].first)), " ===> Apparent strain   = 2.sqrt(b) : not calculated !");
  G.Menu_State.ASS_plot = false;
}

}  // namespace
