// Automatic peak and background search on simulated patterns (known peaks on a known background
// with a little noise), the detection steps on small lists, and the background subtraction.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "graviel/calc/curve_math.h"
#include "graviel/calc/peak_search.h"
#include "graviel/plotfiles/data_writers.h"
#include "graviel/testing/all_units.h"
#include "tests/scratch_folders.h"
#include "graviel/tests/calc_fixture.h"
#include "platform/scripted/scripted_backend.h"

namespace {

using namespace graviel;
using calc_test::Store;

struct Peak {
  double position, height, fwhm;
};

double background_at(double x) { return 100.0 + 0.5 * x; }

// Gaussian peaks on the linear background, plus a reproducible noise of amplitude `noise`.
double simulated(double x, const std::vector<Peak>& peaks, double noise, unsigned& seed) {
  double y = background_at(x);
  for (const auto& p : peaks) {
    const double s = p.fwhm / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    y += p.height * std::exp(-0.5 * (x - p.position) * (x - p.position) / (s * s));
  }
  seed = seed * 1103515245u + 12345u;
  return y + noise * (((seed >> 16) & 0x7fff) / 16383.5 - 1.0);
}

struct GravielPeakSearch : Store {
  std::filesystem::path dir, previous;
  void SetUp() override {
    Store::SetUp();
    previous = std::filesystem::current_path();
    // One folder per test and process: ctest runs the tests side by side.
    dir = scratch_folders::make(
        std::filesystem::temp_directory_path() /
        ("graviel_calc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
         std::to_string(::getpid())));
    std::filesystem::current_path(dir);
    G.Plot_State.nb_iter = 1;
    G.Plot_State.X_space = 1;
    // The background window routine counts the points it shows, as in the program.
    G.Calc_State.calc_services.write_background_window = [this](int n) { write_background_window(G, n); };
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    free_lists();
    Store::TearDown();
  }
  void free_lists() {
    G.Graviel_Params.position_pic = G.Graviel_Params.intensite_pic = G.Graviel_Params.background_pic = ksx::Array<double, 1>();
    G.Calc_State.background_X = G.Calc_State.background_Y = ksx::Array<double, 1>();
  }
  // Pattern 1 from 10 to 70 deg in steps of 0.02, shown, the frame over all of it.
  void simulate(const std::vector<Peak>& peaks, double noise) {
    unsigned seed = 12345u;
    sample(1, 3001, 10.0, 0.02, [&](double x) { return simulated(x, peaks, noise, seed); },
           "C:\\data\\sim.dat");
    G.Graviel_Params.data_file(1).format = 1;
    G.Plot_State.num_file_on_screen = 1;
    G.Plot_Driver.borne_inf_x = 10.0;
    G.Plot_Driver.borne_sup_x = 70.0;
  }
  static std::vector<std::vector<double>> read_table(const std::string& file, int& comments) {
    std::ifstream in(file);
    std::vector<std::vector<double>> rows;
    std::string line;
    comments = 0;
    while (std::getline(in, line)) {
      if (line.rfind("!", 0) == 0) {
        ++comments;
        continue;
      }
      std::istringstream is(line);
      std::vector<double> r;
      double v;
      while (is >> v) r.push_back(v);
      rows.push_back(r);
    }
    return rows;
  }
};

TEST_F(GravielPeakSearch, FindsEverySimulatedPeakAndNothingElse) {
  const std::vector<Peak> peaks{{20.0, 1000.0, 0.2}, {35.0, 400.0, 0.25}, {52.3, 120.0, 0.3}};
  simulate(peaks, 1.0);
  platform::use_scripted_backend(platform::Script().box());
  G.Calc_State.peaks_search_on = true;
  G.Plot_State.background_search = false;
  automatic_search(G);
  ASSERT_EQ(G.Calc_State.nb_peaks, 3);
  EXPECT_TRUE(G.Calc_State.peaks_search_on);
  EXPECT_EQ(G.Calc_State.selected_points_number, 3);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(G.Graviel_Params.position_pic(k), peaks[k - 1].position, 0.01) << k;
    EXPECT_NEAR(G.Graviel_Params.intensite_pic(k), background_at(peaks[k - 1].position) + peaks[k - 1].height,
                0.03 * peaks[k - 1].height) << k;
    EXPECT_NEAR(G.Graviel_Params.background_pic(k), background_at(peaks[k - 1].position), 3.0) << k;
  }
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "Graviel message: Automatic peaks search results:");
  EXPECT_EQ(boxes[0].box.text, "  3 peaks have been found");
  // The peaks are the new pattern, and peak.aps read back holds the same list.
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 3);
  EXPECT_EQ(G.Graviel_Params.X(2, 2), G.Graviel_Params.position_pic(2));
  EXPECT_EQ(G.Graviel_Params.pattern(2).style, 4);
  // Its short name and its full name in the data folder differ by one letter.
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "peaks.aps");
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, G.Plot_State.data_directory + "peak.aps");
  int comments = 0;
  const auto rows = read_table("peak.aps", comments);
  EXPECT_EQ(comments, 2);
  ASSERT_EQ(rows.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(rows[k - 1][0], G.Graviel_Params.position_pic(k), 1e-5);
    EXPECT_NEAR(rows[k - 1][1], G.Graviel_Params.intensite_pic(k), 1e-5);
    EXPECT_NEAR(rows[k - 1][2], G.Graviel_Params.background_pic(k), 1e-5);
  }
  // background.xy holds points on the known background.
  const auto bg = read_table("background.xy", comments);
  EXPECT_EQ(comments, 3);
  ASSERT_GE(bg.size(), 10u);
  for (const auto& r : bg) EXPECT_NEAR(r[1], background_at(r[0]), 2.0) << r[0];
  // Start values of the profile fit: one refined intensity per peak above its background.
  EXPECT_EQ(G.Calc_State.npeak, 3);
  EXPECT_EQ(G.Calc_State.fit_start.fit_mode, 2);
  const int j = 10 + G.Calc_State.fit_start.fit_nb_background;
  EXPECT_EQ(G.Calc_State.fit_start.fit_param[j - 1], G.Graviel_Params.position_pic(1));
  EXPECT_EQ(G.Calc_State.fit_start.fit_code[j], 1);
  EXPECT_NEAR(G.Calc_State.fit_start.fit_param[j], G.Graviel_Params.intensite_pic(1) - G.Graviel_Params.background_pic(1), 1e-12);
  EXPECT_EQ(G.Calc_State.BG_num, 0);  // the background lists are freed after a peak search
  EXPECT_TRUE(G.Calc_State.background_X.empty());
}

// peak.aps names the pattern by its short name (a bank's label here), background.xy by its full
// file name.
TEST_F(GravielPeakSearch, ResultFilesNameTheShortAndTheFullName) {
  simulate({{20.0, 1000.0, 0.2}}, 1.0);
  G.Graviel_Params.data_file(1).title = "BANK_2  ";
  platform::use_scripted_backend(platform::Script().box());
  G.Calc_State.peaks_search_on = true;
  G.Plot_State.background_search = false;
  automatic_search(G);
  ASSERT_EQ(G.Calc_State.nb_peaks, 1);
  auto first_line = [](const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
  };
  EXPECT_EQ(first_line("peak.aps"), "! BANK_2");
  EXPECT_EQ(first_line("background.xy"), "! Data file: C:\\data\\sim.dat");
}

TEST_F(GravielPeakSearch, NoiseAloneGivesNoPeak) {
  simulate({}, 1.0);
  platform::use_scripted_backend(platform::Script().box());
  G.Calc_State.peaks_search_on = true;
  int closed = 0;
  G.Calc_State.calc_services.close_peaks_window = [&] { ++closed; };
  automatic_search(G);
  EXPECT_EQ(G.Calc_State.nb_peaks, 0);
  EXPECT_FALSE(G.Calc_State.peaks_search_on);
  EXPECT_EQ(G.Calc_State.selected_points_number, 0);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(closed, 1);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, " ! No peak detected !");
}

TEST_F(GravielPeakSearch, InDSpacingTheListComesOutIncreasing) {
  // The same peaks given in d, the file listing d decreasing.
  const double lambda = 1.5406;
  const std::vector<Peak> peaks{{20.0, 1000.0, 0.2}, {35.0, 400.0, 0.25}};
  simulate(peaks, 0.5);
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(1); ++i)
    G.Graviel_Params.X(i, 1) = lambda / (2 * std::sin(G.Graviel_Params.X(i, 1) * M_PI / 360));
  G.Plot_Driver.borne_inf_x = G.Graviel_Params.X(3001, 1);
  G.Plot_Driver.borne_sup_x = G.Graviel_Params.X(1, 1);
  G.Plot_State.X_space = 3;
  platform::use_scripted_backend(platform::Script().box());
  G.Calc_State.peaks_search_on = true;
  automatic_search(G);
  ASSERT_EQ(G.Calc_State.nb_peaks, 2);
  EXPECT_NEAR(G.Graviel_Params.position_pic(1), lambda / (2 * std::sin(35.0 * M_PI / 360)), 2e-3);
  EXPECT_NEAR(G.Graviel_Params.position_pic(2), lambda / (2 * std::sin(20.0 * M_PI / 360)), 2e-3);
}

TEST_F(GravielPeakSearch, TooFewPointsAreReportedAsTooFewBackgroundPoints) {
  sample(1, 4, 10, 1, [](double x) { return x; });
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_Driver.borne_inf_x = 0;
  G.Plot_Driver.borne_sup_x = 100;
  platform::use_scripted_backend(platform::Script().box());
  G.Calc_State.peaks_search_on = true;
  automatic_search(G);
  EXPECT_FALSE(G.Calc_State.peaks_search_on);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "Graviel message: Peak search procedure:");
  EXPECT_EQ(boxes[0].box.text.rfind("! Not enough data points", 0), 0u);
}

// A current pattern outside the store is searched as one of no point: the search ends with its
// message and its flag cleared, not silently with the flag left set for the caller's redraw.
TEST_F(GravielPeakSearch, ACurrentPatternOutsideTheStoreEndsWithTheTooFewPointsMessage) {
  sample(1, 40, 10, 1, [](double x) { return x; });
  G.Plot_Driver.borne_inf_x = 0;
  G.Plot_Driver.borne_sup_x = 100;
  for (const int q : {0, G.Graviel_Params.MaxCourbes + 1}) {
    SCOPED_TRACE(q);
    G.Plot_State.num_file_on_screen = q;
    platform::use_scripted_backend(platform::Script().box());
    G.Calc_State.peaks_search_on = true;
    automatic_search(G);
    EXPECT_FALSE(G.Calc_State.peaks_search_on);
    EXPECT_EQ(G.Plot_State.Npat, 1);
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].box.text.rfind("! Not enough data points", 0), 0u);
  }
}

TEST_F(GravielPeakSearch, DoubletCompanionsAreRemovedByRatioAndHeight) {
  struct Case {
    int type;
    double second_position, second_height;
    int kept;
  } cases[] = {{2, 30.0767, 50.0, 1}, {2, 30.0767, 80.0, 2}, {1, 30.0767, 50.0, 2}};
  for (const auto& c : cases) {
    G.Graviel_Params.position_pic = G.Graviel_Params.intensite_pic = G.Graviel_Params.background_pic = ksx::Array<double, 1>(3);
    G.Graviel_Params.position_pic(1) = 30.0, G.Graviel_Params.intensite_pic(1) = 110.0, G.Graviel_Params.background_pic(1) = 10.0;
    G.Graviel_Params.position_pic(2) = c.second_position, G.Graviel_Params.intensite_pic(2) = 10.0 + c.second_height, G.Graviel_Params.background_pic(2) = 10.0;
    G.Graviel_Params.position_pic(3) = 45.0, G.Graviel_Params.intensite_pic(3) = 60.0, G.Graviel_Params.background_pic(3) = 10.0;
    G.Plot_State.peak_search_jobtyp = c.type;
    int nb = 3;
    if (c.type != 1) search_doublets(G, nb);
    EXPECT_EQ(nb, c.kept + 1) << c.second_height;
    EXPECT_EQ(G.Graviel_Params.position_pic(nb), 45.0);
  }
  // Fe uses the cobalt ratio 1.0022: sin ratio 1.0022 is a companion, 1.0072 is not.
  const double t1 = 40.0;
  for (double r : {1.0022, 1.0072}) {
    G.Graviel_Params.position_pic = G.Graviel_Params.intensite_pic = G.Graviel_Params.background_pic = ksx::Array<double, 1>(2);
    G.Graviel_Params.position_pic(1) = t1, G.Graviel_Params.intensite_pic(1) = 100.0;
    G.Graviel_Params.position_pic(2) = 2 * std::asin(r * std::sin(t1 * M_PI / 360)) * 360 / (2 * M_PI);
    G.Graviel_Params.intensite_pic(2) = 50.0;
    G.Plot_State.peak_search_jobtyp = 5;
    int nb = 2;
    search_doublets(G, nb);
    EXPECT_EQ(nb, r < 1.005 ? 1 : 2) << r;
  }
}

TEST_F(GravielPeakSearch, PeakBelowTheFirstBackgroundPointIsDroppedAndReported) {
  G.Calc_State.background_X = G.Calc_State.background_Y = ksx::Array<double, 1>(2);
  G.Calc_State.background_X(1) = 5.0, G.Calc_State.background_Y(1) = 10.0;
  G.Calc_State.background_X(2) = 15.0, G.Calc_State.background_Y(2) = 10.0;
  G.Graviel_Params.position_pic = G.Graviel_Params.intensite_pic = G.Graviel_Params.background_pic = ksx::Array<double, 1>(2);
  G.Graviel_Params.position_pic(1) = 4.0, G.Graviel_Params.intensite_pic(1) = 50.0;
  G.Graviel_Params.position_pic(2) = 10.0, G.Graviel_Params.intensite_pic(2) = 50.0;
  bruit_de_fond_pic(G, 2, 2);
  EXPECT_EQ(G.Graviel_Params.background_pic(1), -1.0);
  EXPECT_NEAR(G.Graviel_Params.background_pic(2), 10.0, 1e-12);
  // A resampled curve that stands 40 above the background around x = 10 only.
  ksx::Array<double, 1> xs(40), ys(40);
  for (int i = 1; i <= 40; ++i) xs(i) = 0.5 * i, ys(i) = std::fabs(xs(i) - 10.0) < 2 ? 50.0 : 10.0;
  std::vector<std::string> lines;
  G.Calc_State.calc_services.write_results_line = [&](const std::string& l) { lines.push_back(l); };
  int nb = 2;
  verif_intensite(G, xs, ys, 39, nb);
  EXPECT_EQ(nb, 1);
  EXPECT_EQ(G.Graviel_Params.position_pic(1), 10.0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "  X=         4.00000 :   >> negative background value !");
}

TEST_F(GravielPeakSearch, BackgroundCountIsFreedWithItsLists) {
  // A background search keeps its points; the peak search that follows frees them, and the
  // count with them, so that nothing offers to save points that are gone.
  simulate({{20.0, 1000.0, 0.2}, {35.0, 400.0, 0.25}}, 1.0);
  platform::use_scripted_backend(platform::Script().box());
  G.Plot_State.background_search = true;
  automatic_search(G);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  ASSERT_GT(G.Calc_State.BG_num, 1);
  ASSERT_GE(G.Calc_State.background_X.extent(1), G.Calc_State.BG_num);
  G.Plot_State.Npat = 1;
  G.Plot_State.background_search = false;
  G.Calc_State.peaks_search_on = true;
  automatic_search(G);
  ASSERT_EQ(G.Calc_State.nb_peaks, 2);
  EXPECT_TRUE(G.Calc_State.background_X.empty());
  EXPECT_EQ(G.Calc_State.BG_num, 0);
  const std::size_t boxes = platform::Scripted.of("box").size();
  save_background_points(G);
  EXPECT_EQ(platform::Scripted.of("box").size(), boxes);
}

// The background window counts the points; it shows nothing while the peak-search flag stands,
// as after a peak search (the automatic background leaves that flag), and the count is then left.
TEST_F(GravielPeakSearch, BackgroundCountIsTheWindowsOnly) {
  simulate({{20.0, 1000.0, 0.2}, {35.0, 400.0, 0.25}}, 1.0);
  platform::use_scripted_backend(platform::Script().box());
  for (const bool after_peaks : {false, true}) {
    G.Plot_State.Npat = 1;
    G.Calc_State.BG_num = 0;
    G.Plot_State.background_search = true;
    G.Calc_State.peaks_search_on = after_peaks;
    automatic_search(G);
    ASSERT_EQ(G.Plot_State.Npat, 2) << after_peaks;
    ASSERT_GT(G.Calc_State.background_X.extent(1), 1) << after_peaks;
    EXPECT_EQ(G.Calc_State.BG_num, after_peaks ? 0 : G.Graviel_Params.nombre_de_points(2)) << after_peaks;
  }
}

// The background pattern is named "background" in full too: the slot's earlier name, another
// file's path, would be listed for it in the file names.
TEST_F(GravielPeakSearch, BackgroundPatternDoesNotKeepTheSlotsOldName) {
  simulate({{20.0, 1000.0, 0.2}, {35.0, 400.0, 0.25}}, 1.0);
  G.Graviel_Params.data_file(2).name = "C:\\data\\other.dat";
  platform::use_scripted_backend(platform::Script().box());
  G.Plot_State.background_search = true;
  automatic_search(G);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "background");
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, "background");
}

// With every slot of the store holding a pattern the result gets none, and the search flags go
// with it: left standing, the next search would drop the last loaded pattern as its result.
TEST_F(GravielPeakSearch, NoSlotLeftForTheResultClearsTheSearchFlags) {
  for (const bool background : {true, false}) {
    simulate({{20.0, 1000.0, 0.2}, {35.0, 400.0, 0.25}}, 1.0);
    G.Plot_State.Npat = G.Graviel_Params.MaxCourbes;
    platform::use_scripted_backend(platform::Script().box());
    G.Plot_State.background_search = background;
    G.Calc_State.peaks_search_on = G.Plot_State.peak_search = !background;
    automatic_search(G);
    EXPECT_EQ(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes) << background;
    EXPECT_FALSE(G.Plot_State.background_search) << background;
    EXPECT_FALSE(G.Calc_State.peaks_search_on) << background;
    EXPECT_FALSE(G.Plot_State.peak_search) << background;
    if (!background) {
      EXPECT_EQ(G.Calc_State.nb_peaks, 2);
    }
  }
}

TEST_F(GravielPeakSearch, ResultFileNotPutInPlaceEndsTheSearch) {
  // A folder in the place of the result file refuses the file when it is closed into place: the
  // search says so and adds no pattern, in either mode. The background points found stay listed
  // when background.xy fails; a failed peak.aps frees them.
  struct Case {
    const char* file;
    bool background;
    const char* text;
  } cases[] = {
      {"background.xy", true, " Problem writing in the 'background.xy' file: please check file properties ! "},
      {"peak.aps", false, " Problem writing in the 'peak.aps' file: please check the file properties."}};
  for (const auto& c : cases) {
    simulate({{20.0, 1000.0, 0.2}}, 1.0);
    G.Plot_State.Npat = 1;
    std::filesystem::create_directory(c.file);
    platform::use_scripted_backend(platform::Script().box());
    G.Plot_State.background_search = c.background;
    G.Calc_State.peaks_search_on = !c.background;
    automatic_search(G);
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u) << c.file;
    EXPECT_EQ(boxes[0].box.title, "Graviel message: Automatic peaks search procedure:");
    EXPECT_EQ(boxes[0].box.text, c.text);
    EXPECT_EQ(G.Plot_State.Npat, 1) << c.file;
    EXPECT_FALSE(G.Plot_State.background_search);
    EXPECT_FALSE(G.Calc_State.peaks_search_on);
    EXPECT_EQ(G.Calc_State.background_X.empty(), !c.background) << c.file;
    EXPECT_TRUE(std::filesystem::is_directory(c.file));
    std::filesystem::remove(c.file);
  }
}

using GravielBackground = GravielPeakSearch;

TEST_F(GravielBackground, AutomaticBackgroundSubtractionLeavesThePeaks) {
  const std::vector<Peak> peaks{{25.0, 800.0, 0.2}, {48.0, 300.0, 0.3}};
  simulate(peaks, 0.5);
  platform::use_scripted_backend(platform::Script());
  G.Plot_State.sup_file = 1;
  std::vector<std::string> titles;
  for (int choice : {1, 2}) {
    G.Plot_State.Npat = 1;
    G.Calc_State.BG_num = 0;
    G.Calc_State.calc_services.radio_dialog = [&](const std::string& title, const std::vector<std::string>& c) {
      titles.push_back(title);
      EXPECT_EQ(c[choice - 1], choice == 1 ? "Linear interpolation" : "Spline interpolation");
      return std::optional<int>(choice);
    };
    remove_background_contribution(G);
    // Pattern 2 is the background curve on the data's X, pattern 3 the data minus it.
    ASSERT_EQ(G.Plot_State.Npat, 2);
    ASSERT_EQ(G.Plot_State.sup, 1);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 3001);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(3), 3001);
    EXPECT_EQ(G.Calc_State.sup_comment, "! data - background");
    EXPECT_EQ(short_file_name(G, 3), "data - background");
    EXPECT_EQ(G.Graviel_Params.data_file(3).title, "data - background");  // the label as well
    for (int i = 1; i <= 3001; i += 50) {
      const double x = G.Graviel_Params.X(i, 1);
      EXPECT_NEAR(G.Graviel_Params.Y(i, 2), background_at(x), 2.0) << x;
      double peak = 0;
      for (const auto& p : peaks) {
        const double s = p.fwhm / (2 * std::sqrt(2 * std::log(2.0)));
        peak += p.height * std::exp(-0.5 * (x - p.position) * (x - p.position) / (s * s));
      }
      EXPECT_NEAR(G.Graviel_Params.Y(i, 3), peak, 2.5) << x;
    }
    EXPECT_EQ(G.Calc_State.BG_num, 0);  // the points are used up
  }
  EXPECT_EQ(titles.front(), "Select your interpolation type:");
}

TEST_F(GravielBackground, InterpolationThroughClickedPoints) {
  sample(1, 9, 0, 1, [](double) { return 50.0; });  // data x = 0..8
  std::vector<double> bx{1.5, 4.0, 6.0}, by{10.0, 20.0, 10.0};
  load(2, bx, by);
  G.Plot_State.num_file_on_screen = 1;
  G.Calc_State.BG_num = 3;
  G.Calc_State.background_X = G.Calc_State.background_Y = ksx::Array<double, 1>(3);
  for (int j = 1; j <= 3; ++j) G.Calc_State.background_X(j) = bx[j - 1], G.Calc_State.background_Y(j) = by[j - 1];
  interpolate_background_points(G, 1);
  const std::vector<double> want{10, 10, 12, 16, 20, 15, 10, 10, 10};
  for (int i = 1; i <= 9; ++i) EXPECT_NEAR(G.Graviel_Params.Y(i, 2), want[i - 1], 1e-12) << i;
  EXPECT_EQ(short_file_name(G, 2), "background (linear interpol.)");
  EXPECT_EQ(G.Calc_State.BG_num, 0);
  // Spline: through the points, extended beyond them by the end cubics.
  G.Calc_State.BG_num = 3;
  interpolate_background_points(G, 2);
  EXPECT_NEAR(G.Graviel_Params.Y(5, 2), 20.0, 1e-12);  // x = 4 is a point
  std::vector<double> y2(3);
  derivee_seconde(bx.data(), by.data(), 3, y2.data());
  double beyond = 0;
  splint(bx.data(), by.data(), 3, y2.data(), 8.0, beyond);
  EXPECT_NEAR(G.Graviel_Params.Y(9, 2), beyond, 1e-12);
  data_moins_background(G);
  EXPECT_NEAR(G.Graviel_Params.Y(5, 3), 30.0, 1e-12);
}

// The mouse keeps the points in click order: clicked from right to left they give the same
// curve as from left to right, each point taking part.
TEST_F(GravielBackground, PointsClickedFromRightToLeftAllShapeTheCurve) {
  platform::use_scripted_backend(platform::Script());
  const std::vector<double> want{10, 10, 12, 16, 20, 15, 10, 10, 10};
  for (int choice : {1, 2}) {
    sample(1, 9, 0, 1, [](double) { return 50.0; });  // data x = 0..8
    load(2, {6.0, 4.0, 1.5}, {10.0, 20.0, 10.0}, "background_points");
    G.Plot_State.Npat = 2;
    G.Plot_State.num_file_on_screen = 1;
    G.Calc_State.BG_num = 3;
    G.Calc_State.auto_background_search = false;
    G.Calc_State.calc_services.radio_dialog = [&](const std::string&, const std::vector<std::string>&) {
      return std::optional<int>(choice);
    };
    remove_background_contribution(G);
    ASSERT_EQ(short_file_name(G, 2), choice == 1 ? "background (linear interpol.)" : "background (spline interpol.)");
    EXPECT_EQ(G.Graviel_Params.data_file(2).title, short_file_name(G, 2));  // the label as well
    if (choice == 1) {
      for (int i = 1; i <= 9; ++i) EXPECT_NEAR(G.Graviel_Params.Y(i, 2), want[i - 1], 1e-12) << i;
    } else {
      EXPECT_NEAR(G.Graviel_Params.Y(5, 2), 20.0, 1e-12);  // x = 4, the middle point
      EXPECT_NEAR(G.Graviel_Params.Y(7, 2), 10.0, 1e-12);  // x = 6
    }
    EXPECT_NEAR(G.Graviel_Params.Y(5, 3), 50.0 - G.Graviel_Params.Y(5, 2), 1e-12);
  }
}

TEST_F(GravielBackground, NoSlotLeftForTheDifferenceOrOnePointForASpline) {
  sample(1, 9, 0, 1, [](double) { return 50.0; });
  G.Plot_State.num_file_on_screen = 1;
  // One point (the second one repeats its X): the spline curve is its level.
  G.Calc_State.BG_num = 2;
  G.Calc_State.background_X = G.Calc_State.background_Y = ksx::Array<double, 1>(2);
  G.Calc_State.background_X(1) = G.Calc_State.background_X(2) = 3.0;
  G.Calc_State.background_Y(1) = 7.0, G.Calc_State.background_Y(2) = 9.0;
  load(8, {0.0}, {0.0});  // the background slot is the last of the store
  interpolate_background_points(G, 2);
  for (int i = 1; i <= 9; ++i) EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(i, 8), 7.0) << i;
  G.Plot_State.sup = 0;
  const int plotted = G.Plot_State.nb_pattern_to_plot;
  data_moins_background(G);
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, plotted);
}

// Clicks made while the store had no slot for their list were counted and not kept: the last
// pattern is then loaded data, which command 622 neither takes for the points nor replaces.
TEST_F(GravielBackground, ClicksNotKeptLeaveTheLastLoadedPatternAlone) {
  platform::use_scripted_backend(platform::Script().box());
  sample(1, 9, 0, 1, [](double) { return 50.0; });
  sample(2, 9, 0, 1, [](double x) { return 5.0 * x; }, "loaded data");
  G.Plot_State.num_file_on_screen = 1;
  G.Calc_State.BG_num = 3;
  G.Calc_State.auto_background_search = false;
  G.Calc_State.calc_services.radio_dialog = [](const std::string&, const std::vector<std::string>&) {
    return std::optional<int>(1);
  };
  remove_background_contribution(G);
  EXPECT_EQ(short_file_name(G, 2), "loaded data");
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(G.Graviel_Params.Y(i, 2), 5.0 * (i - 1)) << i;
  EXPECT_EQ(G.Calc_State.BG_num, 0);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, " You have to select background points before !");
}

TEST_F(GravielBackground, SelectionRefusesASecondListAndAsksForPoints) {
  platform::use_scripted_backend(platform::Script().box());
  sample(1, 9, 0, 1, [](double) { return 50.0; });
  G.Plot_State.num_file_on_screen = 1;
  int asked = 0;
  G.Calc_State.calc_services.radio_dialog = [&](const std::string& t, const std::vector<std::string>& c) {
    ++asked;
    EXPECT_EQ(t, "Select your background selection:");
    EXPECT_EQ(c[1], "select background points");
    return std::optional<int>(2);
  };
  G.Menu_State.corvek_calcul = true;
  G.Corvek.corvek_selected_point = 2;  // a profile fit's peak marking under way
  background_points_selection(G);
  EXPECT_TRUE(G.Calc_State.create_Background);
  EXPECT_FALSE(G.Menu_State.corvek_calcul);
  EXPECT_EQ(G.Corvek.corvek_selected_point, 0);
  EXPECT_TRUE(G.Plot_State.background_search);
  EXPECT_FALSE(G.Calc_State.auto_background_search);
  G.Calc_State.BG_num = 4;
  background_points_selection(G);  // a list exists: nothing happens
  EXPECT_EQ(asked, 1);
  // Command 622 with no points and a search that finds none: both messages.
  G.Calc_State.BG_num = 0;
  G.Calc_State.create_Background = false;
  platform::use_scripted_backend(platform::Script().box().box());
  G.Plot_Driver.borne_inf_x = 0, G.Plot_Driver.borne_sup_x = 8;
  remove_background_contribution(G);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.title, "Graviel message: Background points search procedure");
  EXPECT_EQ(boxes[1].box.text, " You have to select background points before !");
  EXPECT_EQ(asked, 1);
}

}  // namespace
