// Sum, difference, average and multiplication of patterns, the filters of the shown pattern, the
// change of wavelength and the normalisation, against direct sums and the Bragg law.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/tests/calc_fixture.h"
#include "text/fixed_format.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/scratch_folders.h"

namespace {

using namespace graviel;
using calc_test::Store;

constexpr double pi = 3.14159265358979323846;

using GravielArithmetic = Store;

TEST_F(GravielArithmetic, SumMatchesPointsWithinTheTolerance) {
  auto f = [](double x) { return 100 + x * x; };
  auto g = [](double x) { return 3 * x; };
  struct Case {
    double dx;
    bool second_counts;
  } cases[] = {{0.004, true}, {0.006, false}};
  for (const auto& c : cases) {
    sample(1, 50, 10.0, 0.02, f, "a.dat");
    sample(2, 50, 10.0 + c.dx, 0.02, g, "b.dat");
    addition(G);
    ASSERT_EQ(G.Plot_State.sup, 1);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(3), 50);
    EXPECT_EQ(short_file_name(G, 3), "summed_curve");
    for (int i = 1; i <= 50; ++i) {
      const double x = 10.0 + (i - 1) * 0.02;
      EXPECT_EQ(G.Graviel_Params.X(i, 3), G.Graviel_Params.X(i, 1));
      EXPECT_NEAR(G.Graviel_Params.Y(i, 3), f(x) + (c.second_counts ? g(x + c.dx) : 0.0), 1e-9);
    }
    EXPECT_EQ(G.Plot_State.Npat, 2);  // the loaded patterns stay as they are
  }
}

TEST_F(GravielArithmetic, AFullStoreGetsNoResultCurve) {
  // Eight loaded patterns fill the store: no slot follows them, and no curve is built.
  for (int p = 1; p <= G.Graviel_Params.MaxCourbes; ++p) sample(p, 20, 10.0, 0.1, [](double x) { return x; });
  G.Plot_State.sup = 1;
  addition(G);
  EXPECT_EQ(G.Plot_State.sup, 0);
  G.Plot_State.sup = 1;
  moyenne(G);
  EXPECT_EQ(G.Plot_State.sup, 0);
  G.Plot_State.sup = 1;
  soustraction(G, "CMD");
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_EQ(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes);
}

TEST_F(GravielArithmetic, SumOrAverageOfOnePatternIsRefused) {
  platform::use_scripted_backend(platform::Script().box().box());
  sample(1, 10, 0, 1, [](double x) { return x; });
  sample(2, 12, 0, 1, [](double x) { return x; });  // another point count
  addition(G);
  EXPECT_EQ(G.Plot_State.sup, 0);
  moyenne(G);
  EXPECT_EQ(G.Plot_State.sup, 0);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.text, "! X values are not identical !");
  EXPECT_EQ(boxes[0].box.title, "Graviel message: Summed curve");
  EXPECT_EQ(boxes[1].box.title, "Graviel message: Averaged curve");
}

TEST_F(GravielArithmetic, AverageOfThreeIdenticalPatternsIsEachOfThem) {
  for (int p = 1; p <= 3; ++p) sample(p, 20, 5, 0.1, [](double x) { return std::sin(x) + 2; }, "p" + std::to_string(p));
  moyenne(G);
  ASSERT_EQ(G.Plot_State.sup, 1);
  for (int i = 1; i <= 20; ++i) EXPECT_NEAR(G.Graviel_Params.Y(i, 4), G.Graviel_Params.Y(i, 1), 1e-12);
  EXPECT_EQ(G.Calc_State.sup_comment.rfind("! Average curve: ", 0), 0u);
  EXPECT_LE(G.Calc_State.sup_comment.size(), 128u);
  EXPECT_EQ(short_file_name(G, 4), "averaged_curve");
}

TEST_F(GravielArithmetic, DifferenceMatchesGridsAndFollowsTheChosenOrder) {
  // 1000 and 998 points on one grid: 998 points a - b.
  sample(1, 1000, 10, 0.01, [](double x) { return 5 * x; }, "C:\\d\\first.dat");
  sample(2, 998, 10, 0.01, [](double x) { return x; }, "second.dat");
  soustraction(G, "CMD");
  ASSERT_EQ(G.Plot_State.sup, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(3), 998);
  EXPECT_NEAR(G.Graviel_Params.Y(500, 3), 4 * G.Graviel_Params.X(500, 1), 1e-9);
  // b shifted by one step: each point of a finds its X in b by the search; the common range.
  sample(2, 1000, 10.01, 0.01, [](double x) { return x; }, "second.dat");
  soustraction(G, "CMD");
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(3), 999);
  for (int k : {1, 400, 999}) {
    EXPECT_NEAR(G.Graviel_Params.X(k, 3), 10.01 + (k - 1) * 0.01, 1e-9);
    EXPECT_NEAR(G.Graviel_Params.Y(k, 3), 4 * G.Graviel_Params.X(k, 3), 1e-9);
  }
  // Interactive, second choice: second - first, named in the title.
  sample(2, 1000, 10, 0.01, [](double x) { return x; }, "second.dat");
  std::vector<std::string> offered;
  G.Calc_State.calc_services.radio_dialog = [&](const std::string& title, const std::vector<std::string>& c) {
    EXPECT_EQ(title, "- Difference curve -");
    offered = c;
    return std::optional<int>(2);
  };
  soustraction(G, " ");
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], "first.dat - second.dat");
  EXPECT_EQ(offered[1], "second.dat - first.dat");
  EXPECT_EQ(G.Calc_State.sup_comment, "! second.dat - first.dat");
  EXPECT_NEAR(G.Graviel_Params.Y(10, 3), -4 * G.Graviel_Params.X(10, 1), 1e-9);
  EXPECT_EQ(short_file_name(G, 3), "difference_curve");
  G.Calc_State.calc_services.radio_dialog = [](const std::string&, const std::vector<std::string>&) {
    return std::optional<int>();
  };
  soustraction(G, " ");
  EXPECT_EQ(G.Plot_State.sup, 0);
}

// The points a slot kept from a longer pattern before are no points of the pattern now in it.
TEST_F(GravielArithmetic, DifferenceSearchesOnlyThePointsOfTheSecondPattern) {
  platform::use_scripted_backend(platform::Script().box());
  sample(2, 10, 10, 1.0, [](double x) { return x; }, "longer.dat");
  sample(1, 10, 15, 1.0, [](double x) { return x; }, "first.dat");
  G.Graviel_Params.nombre_de_points(2) = 5;  // X 10 to 14; 15 to 19 are left from before
  soustraction(G, "CMD");
  EXPECT_EQ(G.Plot_State.sup, 0);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "! X values are not identical !");
}

// X scales without a common point give one and the same box from the menu and from a command
// file: the command file's run fails on the missing curve all the same.
TEST_F(GravielArithmetic, DifferenceOfOtherXWarnsAlikeInBothModes) {
  platform::use_scripted_backend(platform::Script().box().box());
  G.Calc_State.calc_services.radio_dialog = [](const std::string&, const std::vector<std::string>&) {
    return std::optional<int>(1);
  };
  sample(1, 10, 10, 1.0, [](double x) { return x; }, "first.dat");
  sample(2, 10, 30, 1.0, [](double x) { return x; }, "second.dat");
  soustraction(G, " ");
  EXPECT_EQ(G.Plot_State.sup, 0);
  soustraction(G, "CMD");
  EXPECT_EQ(G.Plot_State.sup, 0);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& b : boxes) {
    EXPECT_EQ(b.box.text, "! X values are not identical !");
    EXPECT_EQ(b.box.title, "Graviel message: Difference curve");
  }
  EXPECT_EQ(boxes[1].box.icon, boxes[0].box.icon);
}

// The curves are named by the patterns' labels (two columns of one file read as two patterns
// share the file name), and each result curve takes its own label, not the one its slot held.
TEST_F(GravielArithmetic, CurvesAreNamedByThePatternLabels) {
  sample(1, 20, 10.0, 0.1, [](double x) { return 2 * x; }, "/d/two.dat");
  sample(2, 20, 10.0, 0.1, [](double x) { return x; }, "/d/two.dat");
  G.Graviel_Params.data_file(1).title = "column  2";
  G.Graviel_Params.data_file(2).title = "column  3";
  G.Graviel_Params.data_file(3).title = "an earlier pattern";
  G.Graviel_Params.data_file(3).name = "/d/earlier.dat";
  std::vector<std::string> offered;
  G.Calc_State.calc_services.radio_dialog = [&](const std::string&, const std::vector<std::string>& c) {
    offered = c;
    return std::optional<int>(1);
  };
  soustraction(G, " ");
  EXPECT_EQ(offered, (std::vector<std::string>{"column  2 - column  3", "column  3 - column  2"}));
  EXPECT_EQ(G.Calc_State.sup_comment, "! column  2 - column  3");
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, "difference_curve");
  EXPECT_EQ(G.Graviel_Params.data_file(3).name, "difference_curve");  // the file-name list names no other file
  moyenne(G);
  EXPECT_EQ(G.Calc_State.sup_comment.rfind("! Average curve: column  2 \\ column  3 \\", 0), 0u) << G.Calc_State.sup_comment;
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, "averaged_curve");
  addition(G);
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, "summed_curve");
  G.Plot_State.num_file_on_screen = 1;
  calcul_derivative(G);
  EXPECT_EQ(G.Calc_State.sup_comment, "! column  2 derivative_curve");
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, "derivative_curve");
  std::string title;
  G.Calc_State.calc_services.fields_dialog = [&](const std::string& t, const std::vector<std::pair<std::string, std::string>>&) {
    title = t;
    return std::optional<std::vector<std::string>>();
  };
  enter_coef(G, 2);
  EXPECT_EQ(title, "  2- column  3");
}

TEST_F(GravielArithmetic, MultiplicationFactorsAndTheirRefusals) {
  G.Data_Import.keep_sigmas = true;  // the settings option "sigma_arrays"
  sample(2, 3, 1, 1, [](double x) { return 10 * x; }, "sample.dat");
  G.Graviel_Params.sigma(2) = 1;
  G.Graviel_Params.sigY(1, 2) = 2.0;
  std::string title;
  std::vector<std::pair<std::string, std::string>> answers{{"2", "3"}, {"0.5", "-2"}, {"abc", "4"}, {"2 5", "1,"}};
  std::size_t call = 0;
  G.Calc_State.calc_services.fields_dialog = [&](const std::string& t,
                                    const std::vector<std::pair<std::string, std::string>>& f) {
    title = t;
    EXPECT_EQ(f[0].first, "X multiplying coefficient:");
    EXPECT_EQ(f[1].second, "1");
    const auto& a = answers[call++];
    return std::optional<std::vector<std::string>>({a.first, a.second});
  };
  enter_coef(G, 2);
  EXPECT_EQ(title, "  2- sample.dat");
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Graviel_Params.X(3, 2), 6.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 2), 90.0);
  EXPECT_EQ(G.Graviel_Params.sigY(1, 2), 6.0);
  enter_coef(G, 2);  // a negative factor becomes 1
  EXPECT_EQ(G.Graviel_Params.X(3, 2), 3.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 2), 90.0);
  enter_coef(G, 2);  // letters: nothing changes, the dialog was still confirmed
  EXPECT_EQ(G.Graviel_Params.X(3, 2), 3.0);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  enter_coef(G, 2);  // a free-format read takes the first number of the field
  EXPECT_EQ(G.Graviel_Params.X(3, 2), 6.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 2), 90.0);
  G.Calc_State.calc_services.fields_dialog = nullptr;  // cancelled
  enter_coef(G, 2);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  G.Data_Import.keep_sigmas = false;
}

using GravielFilters = Store;

TEST_F(GravielFilters, DerivativeOfALineAndOfASine) {
  sample(1, 40, 2, 0.5, [](double x) { return 7 * x - 3; }, "line.dat");
  G.Plot_State.num_file_on_screen = 1;
  calcul_derivative(G);
  ASSERT_EQ(G.Plot_State.sup, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 39);
  for (int i = 1; i <= 39; ++i) EXPECT_NEAR(G.Graviel_Params.Y(i, 2), 7.0, 1e-9);
  sample(1, 300, 0, 0.02, [](double x) { return std::sin(x); });
  calcul_derivative(G);
  for (int i = 20; i <= 280; i += 52) EXPECT_NEAR(G.Graviel_Params.Y(i, 2), std::cos(G.Graviel_Params.X(i, 2)), 1e-4);
}

TEST_F(GravielFilters, AFullStoreGetsNoFilteredCurve) {
  for (int p = 1; p <= G.Graviel_Params.MaxCourbes; ++p) sample(p, 20, 10.0, 0.1, [](double x) { return x; });
  G.Plot_State.num_file_on_screen = 1;
  G.Calc_State.calc_services.dialog_box_enter_integer = [&](int& v, const std::string&, int) {
    v = 3;
    G.Plot_State.click_on_ok = true;
  };
  calcul_derivative(G);
  calcul_smoothing(G);
  calcul_fourier_filtering(G);
  EXPECT_EQ(G.Plot_State.sup, 0);
  // The counts are asked and kept all the same: only the curve has no room.
  EXPECT_EQ(G.Plot_State.nb_iter, 3);
  EXPECT_EQ(G.Calc_State.fourier_window, 3);
}

TEST_F(GravielFilters, DerivativeOfTwoPointsMakesNoCurve) {
  sample(1, 2, 0, 1.0, [](double x) { return x; }, "two.dat");
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.sup = 0;
  calcul_derivative(G);
  EXPECT_EQ(G.Plot_State.sup, 0);
}

TEST_F(GravielFilters, SmoothingCommandAsksThePassesAndTitlesTheCurve) {
  std::vector<double> xs, ys;
  for (int i = 0; i < 15; ++i) xs.push_back(i), ys.push_back(i == 7 ? 64.0 : 0.0);
  load(1, xs, ys, "spike.dat");
  G.Plot_State.num_file_on_screen = 1;
  int answer = 1;
  G.Calc_State.calc_services.dialog_box_enter_integer = [&](int& v, const std::string& key, int max) {
    EXPECT_EQ(key, "iterations");
    EXPECT_EQ(max, 100);
    v = answer;
    G.Plot_State.click_on_ok = true;
  };
  calcul_smoothing(G);
  ASSERT_EQ(G.Plot_State.sup, 1);
  EXPECT_EQ(G.Graviel_Params.Y(8, 2), 0.0);
  EXPECT_EQ(G.Graviel_Params.Y(9, 2), 20.0);
  EXPECT_EQ(G.Graviel_Params.Y(10, 2), 10.0);
  EXPECT_EQ(G.Graviel_Params.Y(11, 2), 2.0);
  EXPECT_EQ(G.Calc_State.sup_comment, "! spike.dat smoothed_curve with  1 iterations:");
  answer = 250;  // capped at 100, which does not fit two columns
  calcul_smoothing(G);
  EXPECT_EQ(G.Plot_State.nb_iter, 100);
  EXPECT_EQ(G.Calc_State.sup_comment, "! spike.dat smoothed_curve with ** iterations:");
  G.Plot_State.sup = 0;
  answer = 0;
  calcul_smoothing(G);
  EXPECT_EQ(G.Plot_State.sup, 0);
}

TEST_F(GravielFilters, FilteredCurveTitlesHold128Characters) {
  // A long file name: the title is cut at its 128 characters, in the curve and in the log.
  std::vector<double> xs, ys;
  for (int i = 0; i < 40; ++i) xs.push_back(i), ys.push_back(i);
  const std::string name = std::string(150, 'n') + ".dat";
  load(1, xs, ys, name);
  G.Plot_State.num_file_on_screen = 1;
  G.Calc_State.calc_services.dialog_box_enter_integer = [&](int& v, const std::string&, int) {
    v = 3;
    G.Plot_State.click_on_ok = true;
  };
  std::vector<std::string> logged;
  G.Plot_State.log_file = true;
  G.Calc_State.calc_services.write_log_file = [&](const std::string& l) { logged.push_back(l); };
  calcul_smoothing(G);
  EXPECT_EQ(G.Calc_State.sup_comment, "! " + name.substr(0, 126));
  G.Calc_State.sup_comment.clear();
  calcul_fourier_filtering(G);
  EXPECT_EQ(G.Calc_State.sup_comment, "! " + name.substr(0, 126));
  ASSERT_EQ(logged.size(), 2u);
  for (const auto& l : logged) EXPECT_EQ(l, std::string(10, ' ') + "! " + name.substr(0, 126));
  G.Plot_State.log_file = false;
}

// The filter by a direct discrete Fourier sum: the first L values transformed, each frequency j
// weighted by max(0, 1 - (pts/m)^2 j^2) and the last by max(0, 1 - pts^2/4), returned halved.
std::vector<double> direct_low_pass(const std::vector<double>& v, int L, int m, double pts) {
  std::vector<std::complex<double>> C(L / 2 + 1);
  for (int j = 0; j <= L / 2; ++j)
    for (int t = 0; t < L; ++t) C[j] += v[t] * std::polar(1.0, 2 * pi * j * t / L);
  const double cst = (pts / m) * (pts / m);
  std::vector<double> out(L);
  for (int t = 0; t < L; ++t) {
    double s = C[0].real();
    for (int j = 1; j < L / 2; ++j)
      s += 2 * std::max(0.0, 1 - cst * j * j) * (C[j] * std::polar(1.0, -2 * pi * j * t / L)).real();
    s += std::max(0.0, 1 - 0.25 * pts * pts) * C[L / 2].real() * (t % 2 ? -1 : 1);
    out[t] = 0.5 * s / L;
  }
  return out;
}

TEST_F(GravielFilters, FourierFilterIsTheDirectLowPass) {
  const int n = 100;
  std::vector<double> y(4 * n, 0.0);
  for (int i = 0; i < n; ++i) y[i] = 50 + 30 * std::exp(-0.01 * (i - 40) * (i - 40)) + 5 * std::sin(2.5 * i);
  const std::vector<double> original = y;
  const double pts = 7.0;
  smooft(G, y.data(), 2 * n, pts, 4 * n);  // n_min = 214: m = 256, the first 128 values transformed
  const auto want = direct_low_pass(original, 128, 256, pts);
  for (int t = 0; t < 128; ++t) EXPECT_NEAR(y[t], want[t], 1e-9) << t;

  // The command doubles the halved result.
  std::vector<double> xs, ys(original.begin(), original.begin() + n);
  for (int i = 0; i < n; ++i) xs.push_back(i);
  load(1, xs, ys, "p.dat");
  G.Plot_State.num_file_on_screen = 1;
  G.Calc_State.calc_services.dialog_box_enter_integer = [this](int& v, const std::string& key, int max) {
    EXPECT_EQ(key, "points in window");
    EXPECT_EQ(max, 1000);
    v = 7;
    G.Plot_State.click_on_ok = true;
  };
  calcul_fourier_filtering(G);
  ASSERT_EQ(G.Plot_State.sup, 1);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(G.Graviel_Params.Y(i, 2), 2 * want[i - 1], 1e-9);
  EXPECT_EQ(G.Calc_State.sup_comment, "! p.dat smoothed_curve with a window of  7 points");
  EXPECT_EQ(G.Calc_State.fourier_window, 7);
}

TEST_F(GravielFilters, FourierWindowTooLargeIsReported) {
  platform::use_scripted_backend(platform::Script().box().box());
  std::vector<double> y(400, 1.0);
  smooft(G, y.data(), 200, 1000.0, 400);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, " M is too big! ....m =   4096  Maximun:    400");
  EXPECT_EQ(y[0], 1.0);

  // From the command, the unfiltered pattern is not stored as its filtered curve.
  std::vector<double> xs, ys(100, 10.0);
  for (int i = 0; i < 100; ++i) xs.push_back(i);
  load(1, xs, ys, "p.dat");
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.sup = 0;
  G.Calc_State.calc_services.dialog_box_enter_integer = [this](int& v, const std::string&, int) {
    v = 1000;
    G.Plot_State.click_on_ok = true;
  };
  calcul_fourier_filtering(G);
  EXPECT_EQ(platform::Scripted.of("box").size(), 2u);
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
}

// The change of wavelength of pattern 1 (five points from 20 degrees at 1.5406 A, read from the
// file `name`), the new wavelength answered 0.7093 A.
struct GravielWavelength : Store {
  void to_convert(const std::string& name) {
    G.Plot_State.Npat = 0;
    sample(1, 5, 20.0, 1.0, [](double x) { return x; }, name);
    G.Graviel_Params.longueur_d_onde(1) = 1.5406;
    G.Plot_State.num_file_on_screen = 1;
    G.Calc_State.calc_services.select_longueurdonde = [this](int p) {
      G.Graviel_Params.longueur_d_onde(p) = 0.7093;
      G.Plot_State.click_on_ok = true;
    };
  }
};

TEST_F(GravielWavelength, NewWavelengthFollowsBraggAndIsWritten) {
  const auto dir = scratch_folders::make(std::filesystem::temp_directory_path() /
                                         ("graviel_calc_nwl_" + std::to_string(::getpid())));
  const std::string source = (dir / "abc.dat").string();
  struct Case {
    double l0, l1, top;
    int kept;
  } cases[] = {{1.5406, 0.7093, 140.0, 131}, {0.7093, 1.5406, 100.0, -1}};
  for (const auto& c : cases) {
    G.Plot_State.Npat = 0;
    sample(1, static_cast<int>(c.top - 10) + 1, 10.0, 1.0, [](double x) { return x * 2; }, source);
    G.Graviel_Params.longueur_d_onde(1) = c.l0;
    G.Plot_State.num_file_on_screen = 1;
    G.Calc_State.calc_services.select_longueurdonde = [&](int p) {
      EXPECT_EQ(p, 2);
      G.Graviel_Params.longueur_d_onde(p) = c.l1;
      G.Plot_State.click_on_ok = true;
    };
    platform::use_scripted_backend(platform::Script().box());
    G.Graviel_Params.trace_pattern(2) = 0;  // the slot left deselected by an earlier read
    change_wave_length(G);
    ASSERT_EQ(G.Plot_State.Npat, 2);
    // The new pattern is counted as drawn and is drawn.
    EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 2);
    EXPECT_TRUE(G.Graviel_Params.trace_pattern(2));
    // Every kept point obeys sin(theta') = sin(theta) l1 / l0; a point beyond it is dropped.
    int expected = 0;
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(1); ++i) {
      const double s = std::sin(G.Graviel_Params.X(i, 1) * pi / 360) * c.l1 / c.l0;
      if (s * s >= 1) continue;
      ++expected;
      EXPECT_NEAR(G.Graviel_Params.X(expected, 2), 2 * std::asin(s) * 180 / pi, 1e-9);
      EXPECT_EQ(G.Graviel_Params.Y(expected, 2), G.Graviel_Params.Y(i, 1));
    }
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), expected);
    if (c.kept > 0) {
      EXPECT_EQ(expected, c.kept);
      EXPECT_NEAR(G.Graviel_Params.X(1, 2), 4.60, 0.005);
      EXPECT_NEAR(G.Graviel_Params.X(expected, 2), 51.27, 0.005);
    } else {
      EXPECT_LT(G.Graviel_Params.X(expected, 2), 180.0);
      EXPECT_NEAR(2 * std::asin(c.l0 / c.l1) * 180 / pi, 54.83, 0.01);
      EXPECT_EQ(expected, 45);  // 10..54 degrees
    }
    // The file read back holds the header and the kept points.
    std::ifstream in(dir / "abc.NWL");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "! Powder Diffraction Pattern calculated from : " + source);
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 18), "! Old wavelength: ");
    EXPECT_NEAR(std::stod(line.substr(18, 10)), c.l0, 1e-5);
    std::getline(in, line);
    int rows = 0;
    double t = 0, yv = 0;
    while (in >> t >> yv) {
      ++rows;
      EXPECT_NEAR(t, G.Graviel_Params.X(rows, 2), 1e-5);
      EXPECT_NEAR(yv, G.Graviel_Params.Y(rows, 2), 1e-5);
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(platform::Scripted.of("box").at(0).box.text, (dir / "abc.NWL").string() + " has been created");
  }
  // A refused new wavelength changes nothing.
  G.Calc_State.calc_services.select_longueurdonde = [this](int) { G.Plot_State.click_on_ok = false; };
  G.Plot_State.Npat = 1;
  change_wave_length(G);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  // Every slot taken: no slot for the new pattern, nothing is asked or written.
  bool asked = false;
  G.Calc_State.calc_services.select_longueurdonde = [&asked](int) { asked = true; };
  G.Plot_State.Npat = G.Graviel_Params.MaxCourbes;
  change_wave_length(G);
  EXPECT_FALSE(asked);
  EXPECT_EQ(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes);
  std::filesystem::remove_all(dir);
}

// The new pattern's short name is "new_wave_length"; a source without an extension in a dotted
// folder gets its .NWL file beside it, named after it.
TEST_F(GravielWavelength, NewWavelengthFileOfANameWithoutExtension) {
  const auto dir = scratch_folders::make(std::filesystem::temp_directory_path() /
                                         ("graviel_nwl_" + std::to_string(::getpid()) + ".d"));
  to_convert((dir / "abc").string());
  G.Graviel_Params.data_file(2).name = "/old/loaded_before.dat";  // a pattern the slot held before
  platform::use_scripted_backend(platform::Script().box());
  change_wave_length(G);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "new_wave_length");
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, "new_wave_length");
  EXPECT_TRUE(std::filesystem::exists(dir / "abc.NWL"));
  EXPECT_EQ(platform::Scripted.of("box").at(0).box.text, (dir / "abc.NWL").string() + " has been created");
  std::filesystem::remove_all(dir);
}

// The message of a long file name is its first 256 characters: the end of the sentence falls
// off when the name fills them.
TEST_F(GravielWavelength, NewWavelengthMessageHolds256Characters) {
  const auto dir = scratch_folders::make(std::filesystem::temp_directory_path() /
                                         ("graviel_nwl_long_" + std::to_string(::getpid())));
  const auto folder = dir / std::string(230, 'f');
  std::filesystem::create_directories(folder);
  to_convert((folder / "abc.dat").string());
  platform::use_scripted_backend(platform::Script().box());
  change_wave_length(G);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  const std::string file = (folder / "abc.NWL").string();
  ASSERT_GT(file.size(), 256u - 18u);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(G.Calc_State.info_text, (file + " has been created ").substr(0, 256));
  EXPECT_EQ(platform::Scripted.of("box").at(0).box.text,
            std::string(fixfmt::trim_right((file + " has been created ").substr(0, 256))));
  std::filesystem::remove_all(dir);
}

// A .NWL file that cannot be opened is said and the command ends: no points, no new pattern,
// and no word of a file created.
TEST_F(GravielWavelength, NewWavelengthFileThatCannotBeOpenedIsSaid) {
  const auto dir = scratch_folders::make(std::filesystem::temp_directory_path() /
                                         ("graviel_nwl_closed_" + std::to_string(::getpid())));
  to_convert((dir / "no_such_folder" / "abc.dat").string());
  platform::use_scripted_backend(platform::Script().box());
  change_wave_length(G);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "no_such_folder" / "abc.NWL"));
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text.rfind(" => Error writing file: " + (dir / "no_such_folder" / "abc.NWL").string() + " (", 0), 0u)
      << boxes[0].box.text;
  EXPECT_EQ(G.Calc_State.info_text.find("has been created"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// A selected pattern whose points are all zero is left as it is; the others are scaled.
TEST_F(GravielWavelength, NormalisationLeavesAZeroPatternFinite) {
  sample(1, 3, 0, 1, [](double) { return 0.0; });
  sample(2, 3, 0, 1, [](double x) { return x + 1; });
  G.Calc_State.calc_services.fields_dialog = [](const std::string&,
                                                const std::vector<std::pair<std::string, std::string>>&) {
    return std::optional<std::vector<std::string>>({"100"});
  };
  data_normalization(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(G.Graviel_Params.Y(i, 1), 0.0) << i;
  EXPECT_NEAR(G.Graviel_Params.Y(3, 2), 100.0, 1e-12);
}

TEST_F(GravielWavelength, NormalisationScalesToTheRate) {
  G.Data_Import.keep_sigmas = true;  // the store keeps one sigma column per pattern
  sample(1, 5, 0, 1, [](double x) { return 500 * x + 500; });  // maximum 2500
  G.Graviel_Params.sigma(1) = 1;
  G.Graviel_Params.sigY(3, 1) = 50.0;
  sample(2, 3, 0, 1, [](double x) { return x + 1; });
  std::string typed = "100";
  G.Calc_State.calc_services.fields_dialog = [&](const std::string&,
                                    const std::vector<std::pair<std::string, std::string>>& f) {
    EXPECT_EQ(f[0].first, "Enter normalization rate: [100]:");
    EXPECT_EQ(f[0].second, "100");
    return std::optional<std::vector<std::string>>({typed});
  };
  G.Plot_State.zoom_Ymax = 77.0;
  data_normalization(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_NEAR(G.Graviel_Params.Y(5, 1), 100.0, 1e-12);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 1), 20.0, 1e-12);
  EXPECT_NEAR(G.Graviel_Params.sigY(3, 1), 2.0, 1e-12);
  EXPECT_NEAR(G.Graviel_Params.Y(3, 2), 100.0, 1e-12);
  EXPECT_EQ(G.Plot_State.user_zoom_ymax, 77.0);
  typed = "";  // an empty field means rate 1
  data_normalization(G);
  EXPECT_NEAR(G.Graviel_Params.Y(5, 1), 1.0, 1e-12);
  typed = "x";
  data_normalization(G);
  EXPECT_NEAR(G.Graviel_Params.Y(5, 1), 1.0, 1e-12);
  for (const char* field : {"50 7", "50,7"}) {  // a free-format read takes the field's first number
    typed = field;
    G.Plot_State.click_on_ok = false;
    data_normalization(G);
    EXPECT_TRUE(G.Plot_State.click_on_ok) << field;
    EXPECT_NEAR(G.Graviel_Params.Y(5, 1), 50.0, 1e-12) << field;
    typed = "1";
    data_normalization(G);
  }
  G.Data_Import.keep_sigmas = false;
}

}  // namespace
