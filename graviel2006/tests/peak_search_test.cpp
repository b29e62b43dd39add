// Automatic search of peaks, shoulders and background points on patterns simulated here, the
// search dialogs and the edits of the point lists.
#include <filesystem>
#include <memory>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006/dialogs/peak_commands.h"
#include "graviel2006/dialogs/peak_search.h"
#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/io/background_points.h"
#include "graviel2006/selection/point_lists.h"
#include "graviel2006_test_support.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

struct Peak {
  double centre, height, fwhm;
};

// Counting noise from a fixed linear congruential stream (Box-Muller), the same on any library.
struct Noise {
  std::uint64_t state = 12345;
  double uniform() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  }
  double gauss() { return std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }
};

// Gaussian peaks on background a + b x, with noise of sqrt(counts) when noisy.
KSX_Diffraction_Patterns::Diffraction_Pattern simulate(const std::vector<Peak>& peaks, double x0, double x1, double step,
                                                      double a, double b, bool noisy) {
  KSX_Diffraction_Patterns::Diffraction_Pattern p;
  Noise noise;
  for (double x = x0; x <= x1 + 1e-9; x += step) {
    double y = a + b * x;
    for (const Peak& k : peaks) {
      const double s = k.fwhm / 2.354820045;
      y += k.height * std::exp(-0.5 * (x - k.centre) * (x - k.centre) / (s * s));
    }
    if (noisy) y += std::sqrt(y) * noise.gauss();
    p.x.push_back(x), p.y.push_back(y);
  }
  p.npts = static_cast<int>(p.x.size());
  p.xmin = x0, p.xmax = x1;
  p.scat_var = "2theta";
  p.file_name = "simulated.dat";
  p.source_label = "XYSIGMA";
  return p;
}

// Every true peak has a found entry within tol; every entry lies within 2 FWHM of a true peak.
void expect_matches(const Search_Result& r, const std::vector<Peak>& peaks, double tol) {
  for (const Peak& k : peaks) {
    bool found = false;
    for (int i = 0; i < r.count; ++i) found = found || std::fabs(r.x[i] - k.centre) < tol;
    EXPECT_TRUE(found) << "peak at " << k.centre << " missed";
  }
  for (int i = 0; i < r.count; ++i) {
    bool near = false;
    for (const Peak& k : peaks) near = near || std::fabs(r.x[i] - k.centre) < 2 * k.fwhm;
    EXPECT_TRUE(near) << "entry at " << r.x[i] << " found in the noise";
  }
}

struct Search_Settings_Reset {
  explicit Search_Settings_Reset(Graviel2006_Job& G) {
    G.Peak_Search.peak_threshold = 0.02, G.Peak_Search.shoulder_threshold = 2.0, G.Peak_Search.bkg_threshold = 0.05, G.Peak_Search.iterations = 3, G.Indexing.peak_type = 1;
    G.Indexing.PeakList.peaks.clear();
    G.Background.BackgroundPoints.clear();
  }
};

TEST(PeakSearch, FindsEveryPeakAboveTheThresholdAndNoneInTheNoise) {
  Session session("search_peaks", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  const std::vector<Peak> peaks{{20.0, 6000, 0.12}, {27.3, 2500, 0.12}, {35.05, 900, 0.14},
                                {48.6, 450, 0.15}, {61.2, 1500, 0.18}, {75.0, 300, 0.2}};
  const auto p = simulate(peaks, 10, 85, 0.02, 300, -1.0, true);
  Search_Result r;
  Auto_Peak_Detect(G, p, 0, 200, " ", r);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  expect_matches(r, peaks, 0.02);
  // Each background lies near the true background under the peak (within 5 % of it).
  // The points are minima of noisy intervals: the background sits up to a few deviations low.
  for (int i = 0; i < r.count; ++i) EXPECT_NEAR(r.bkg[i], 300 - r.x[i], 3 * std::sqrt(300 - r.x[i])) << r.x[i];

  // peak.aps holds the same list, one line per peak in three F15.5 columns.
  std::istringstream in(read_file("peak.aps"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "! Data file: simulated.dat");
  std::getline(in, line);
  EXPECT_EQ(line, "! Format:    XYSIGMA");
  std::getline(in, line);
  EXPECT_EQ(line, "! peak_position   peak_intensity   background");
  for (int i = 0; i < r.count; ++i) {
    ASSERT_TRUE(std::getline(in, line));
    ASSERT_EQ(line.size(), 45u);
    EXPECT_NEAR(std::stod(line.substr(0, 15)), r.x[i], 1e-5);
    EXPECT_NEAR(std::stod(line.substr(15, 15)), r.y[i], 1e-5);
    EXPECT_NEAR(std::stod(line.substr(30, 15)), r.bkg[i], 1e-5);
  }
  EXPECT_FALSE(std::getline(in, line));

  // A window over part of the pattern finds only the peaks inside it.
  Search_Result part;
  Auto_Peak_Detect(G, p, 15, 40, " ", part);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  expect_matches(part, {peaks[0], peaks[1], peaks[2]}, 0.02);
}

TEST(PeakSearch, ShoulderOnTheFlankOfAStrongPeak) {
  Session session("search_shoulder", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  // The weak peak makes no maximum of its own: it is found as a shoulder.
  const std::vector<Peak> peaks{{30.0, 5000, 0.3}, {30.3, 1500, 0.3}, {50.0, 3000, 0.3}};
  const auto p = simulate(peaks, 20, 60, 0.02, 200, 0.0, false);
  double last = -1e30;
  int maxima = 0;
  for (int i = 1; i + 1 < p.npts; ++i)
    if (p.x[i] > 29.5 && p.x[i] < 31 && p.y[i] > p.y[i - 1] && p.y[i] >= p.y[i + 1]) ++maxima, last = p.x[i];
  ASSERT_EQ(maxima, 1) << last;  // the pair shows one maximum only
  Search_Result r;
  Auto_Peak_Detect(G, p, 0, 100, " ", r);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  expect_matches(r, peaks, 0.1);
  // With a shoulder threshold beyond any depth the shoulder goes.
  G.Peak_Search.shoulder_threshold = 1e30;
  Search_Result strict;
  Auto_Peak_Detect(G, p, 0, 100, " ", strict);
  for (int i = 0; i < strict.count; ++i) EXPECT_GT(std::fabs(strict.x[i] - 30.3), 0.1);
}

TEST(PeakSearch, CopperDoubletLosesItsKalpha2CompanionOnlyForTheDoubletType) {
  Session session("search_doublet", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  // 2theta of the K-alpha2 line at the same spacing: sin(theta2) = sin(theta1) lambda2/lambda1.
  const double t1 = 80.0, d2r = 3.14159265358979323846 / 180.0;
  const double t2 = 2 * std::asin(std::sin(t1 / 2 * d2r) * 1.54439 / 1.540599) / d2r;
  const std::vector<Peak> peaks{{t1, 4000, 0.08}, {t2, 2000, 0.08}};
  const auto p = simulate(peaks, 75, 85, 0.01, 100, 0.0, true);
  for (int type : {1, 2}) {
    G.Indexing.peak_type = type;
    Search_Result r;
    Auto_Peak_Detect(G, p, 0, 100, " ", r);
    ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
    if (type == 1) {
      expect_matches(r, peaks, 0.02);
    } else {
      expect_matches(r, {peaks[0]}, 0.02);
    }
  }
}

TEST(PeakSearch, BackgroundPointsLieOnTheBackgroundAndTheirFileReadsBack) {
  Session session("search_background", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  const std::vector<Peak> peaks{{20.0, 6000, 0.12}, {40.0, 3000, 0.12}, {60.0, 2000, 0.2}};
  const auto p = simulate(peaks, 10, 70, 0.02, 500, -2.0, true);
  Search_Result r;
  Auto_Peak_Detect(G, p, 0, 100, "background", r);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  ASSERT_GE(r.count, 10);
  std::istringstream in(read_file("background.xy"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "! Data file: simulated.dat");
  std::getline(in, line);
  EXPECT_EQ(line, "! Format:    XYSIGMA");
  std::getline(in, line);
  EXPECT_EQ(line, "! position      background_value");
  for (int i = 0; i < r.count; ++i) {
    if (i > 0) {
      EXPECT_GT(r.x[i], r.x[i - 1]);
    }
    for (const Peak& k : peaks) EXPECT_GT(std::fabs(r.x[i] - k.centre), 2 * k.fwhm) << r.x[i];
    // The mean of three counts of about 500 - 2x: within four of its standard deviations.
    const double b = 500 - 2 * r.x[i];
    EXPECT_NEAR(r.y[i], b, 4 * std::sqrt(b / 3)) << r.x[i];
    ASSERT_TRUE(std::getline(in, line));
    ASSERT_EQ(line.size(), 30u);
    EXPECT_NEAR(std::stod(line.substr(0, 15)), r.x[i], 1e-5);
    EXPECT_NEAR(std::stod(line.substr(15)), r.y[i], 1e-5);
  }
}

TEST(PeakSearch, FailuresLeaveTheResultAndAFailedRunIsForgotten) {
  Session session("search_fail", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  const auto p = simulate({{30, 1000, 0.2}}, 20, 40, 0.02, 100, 0, false);
  Search_Result r;
  r.count = 7;
  const std::string too_low = " The number of determined background points is too low, peak search impossible!";
  Auto_Peak_Detect(G, p, 30, 10, " ", r);  // upper limit below the window's first point
  EXPECT_TRUE(G.Peak_Search.PeakDetect_Error);
  EXPECT_EQ(G.Peak_Search.PeakDetect_Error_Text, too_low);
  EXPECT_EQ(r.count, 7);
  // A window of two points (20.00 and 20.02) gives no candidate that has two neighbours.
  G.Peak_Search.bkg_threshold = 1.0e6;
  Auto_Peak_Detect(G, p, 19.99, 20.03, "background", r);
  EXPECT_EQ(G.Peak_Search.PeakDetect_Error_Text, too_low);
  EXPECT_EQ(r.count, 7);
  G.Peak_Search.bkg_threshold = 0;  // no point is flat enough
  Auto_Peak_Detect(G, p, 0, 100, "background", r);
  EXPECT_EQ(G.Peak_Search.PeakDetect_Error_Text, too_low);
  G.Peak_Search.bkg_threshold = 0.05;
  Auto_Peak_Detect(G, p, 0, 100, " ", r);
  EXPECT_FALSE(G.Peak_Search.PeakDetect_Error);
  EXPECT_EQ(G.Peak_Search.PeakDetect_Error_Text, "");
  ASSERT_EQ(r.count, 1);
  EXPECT_NEAR(r.x[0], 30.0, 0.01);
  EXPECT_NEAR(r.bkg[0], 100.0, 1.0);
}

// A point count beyond the arrays is searched over the points there are.
TEST(PeakSearch, APointCountBeyondTheArraysSearchesThePointsThereAre) {
  Session session("search_count", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  auto p = simulate({{30, 1000, 0.2}}, 20, 40, 0.02, 100, 0, false);
  Search_Result whole;
  Auto_Peak_Detect(G, p, 0, 100, "background", whole);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  p.npts += 50;
  Search_Result r;
  Auto_Peak_Detect(G, p, 0, 100, "background", r);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  EXPECT_EQ(r.x, whole.x);
  EXPECT_EQ(r.y, whole.y);
}

// The background points live in the module lists until the end of a peak-mode run; a
// background run leaves them there until the next run.
TEST(PeakSearch, APeakRunReleasesTheBackgroundPointsAtItsEnd) {
  Session session("search_release", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  const auto p = simulate({{30, 1000, 0.2}}, 20, 40, 0.02, 100, 0, false);
  Search_Result r;
  Auto_Peak_Detect(G, p, 0, 100, "background", r);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  EXPECT_EQ(G.Peak_Search.bkg_x.size(), static_cast<std::size_t>(r.count));
  Search_Result peaks;
  Auto_Peak_Detect(G, p, 0, 100, " ", peaks);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  EXPECT_EQ(peaks.count, 1);
  EXPECT_TRUE(G.Peak_Search.bkg_x.empty());
  EXPECT_TRUE(G.Peak_Search.bkg_y.empty());
}

// A window of four points makes a grid of six: the noise scale of a background point spans
// seven grid points and would be read beyond the derivative; it takes those there are.
TEST(PeakSearch, AWindowOfFourPointsIsSearchedWithinItsGrid) {
  Session session("search_four", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  KSX_Diffraction_Patterns::Diffraction_Pattern p;
  p.x = {10, 11, 12, 13}, p.y = {100, 90, 95, 100};
  p.npts = 4, p.file_name = "four.dat", p.source_label = "XYSIGMA";
  G.Peak_Search.bkg_threshold = 1e6;  // every candidate is flat enough
  Search_Result r;
  r.count = 7;
  Auto_Peak_Detect(G, p, 0, 100, " ", r);
  EXPECT_TRUE(G.Peak_Search.PeakDetect_Error);
  EXPECT_EQ(G.Peak_Search.PeakDetect_Error_Text, " ! No peak detected ! ");
  EXPECT_EQ(r.count, 7);
}

// A gap in the data leaves an interval without points: it would test the candidate of the
// interval before once more and list that point twice, and the background spline of the peak
// search cannot pass twice through one position. Each point is listed once, in ascending order.
TEST(PeakSearch, AnIntervalWithoutPointsListsNoBackgroundPointTwice) {
  Session session("search_gap", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  KSX_Diffraction_Patterns::Diffraction_Pattern p;
  // Sixteen points, four intervals up to 10, 20, 30 and 40: the third holds no point.
  for (int i = 0; i <= 10; ++i) p.x.push_back(i), p.y.push_back(100 + i % 3);
  for (int i = 36; i <= 40; ++i) p.x.push_back(i), p.y.push_back(100 + i % 3);
  p.npts = static_cast<int>(p.x.size()), p.file_name = "gap.dat", p.source_label = "XYSIGMA";
  G.Peak_Search.bkg_threshold = 1e6;  // every candidate is flat enough
  Search_Result r;
  Auto_Peak_Detect(G, p, 0, 100, "background", r);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  ASSERT_EQ(r.count, 3);
  EXPECT_EQ(r.x, (std::vector<double>{3, 10, 36}));
}

// Profile 1 of the store holds p, plotted over its whole range.
void load(Graviel2006_Job& G, const KSX_Diffraction_Patterns::Diffraction_Pattern& p) {
  Slot(G, 1).pattern = p;
  Slot(G, 1).display.file_name = "simulated.dat";
  Slot(G, 1).display.kind = "DATA";
  G.Store.nperfiles = 1;
  G.View.Limits.PlotXmin = p.x.front(), G.View.Limits.PlotXmax = p.x.back();
  G.View.Limits.PlotYmin = 0, G.View.Limits.PlotYmax = 10000;
}

// A loaded profile read from a file named peak.aps or background.xy in the current folder is not
// written over: the search fails naming the file, the file and the result stay as they were.
TEST(PeakSearch, TheSearchFilesAreNotWrittenOverALoadedProfile) {
  const struct {
    const char *file, *mode;
  } cases[] = {{"peak.aps", " "}, {"background.xy", "background"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Session session("search_over_input", {}, false);
    Graviel2006_Job& G = session.G;
    Search_Settings_Reset reset(G);
    const auto p = simulate({{30, 1000, 0.2}}, 20, 40, 0.02, 100, 0, false);
    write_file(c.file, "20 100\n");
    load(G, p);
    Slot(G, 1).display.file_name = c.file;
    Search_Result r;
    r.count = 7;
    Auto_Peak_Detect(G, p, 0, 100, c.mode, r);
    EXPECT_TRUE(G.Peak_Search.PeakDetect_Error);
    EXPECT_NE(G.Peak_Search.PeakDetect_Error_Text.find(std::string("Error writing file: ") + c.file), std::string::npos)
        << G.Peak_Search.PeakDetect_Error_Text;
    EXPECT_EQ(read_file(c.file), "20 100\n");
    EXPECT_EQ(r.count, 7);
  }
}

// The failure's message is kept to the 120 characters of its text, also the refusal that names a
// loaded profile's file in a long folder.
TEST(PeakSearch, AFailureMessageIsCutToItsHundredAndTwentyCharacters) {
  Session session("search_long_message", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  const auto p = simulate({{30, 1000, 0.2}}, 20, 40, 0.02, 100, 0, false);
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path folder = before / std::string(130, 'f');
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  write_file("background.xy", "20 100\n");
  load(G, p);
  Slot(G, 1).display.directory = folder.string();
  Slot(G, 1).display.file_name = "background.xy";
  Search_Result r;
  Auto_Peak_Detect(G, p, 0, 100, "background", r);
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(G.Peak_Search.PeakDetect_Error);
  EXPECT_EQ(G.Peak_Search.PeakDetect_Error_Text.size(), 120u);
  EXPECT_EQ(G.Peak_Search.PeakDetect_Error_Text.rfind(" => Error writing file: background.xy (", 0), 0u);
}

// The mode is compared blank-padded: trailing blanks do not count, a leading blank makes it
// another text, which selects the peak search.
TEST(PeakSearch, ModeWithALeadingBlankIsThePeakSearch) {
  Session session("search_mode", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  const auto p = simulate({{30, 1000, 0.2}}, 20, 40, 0.02, 100, 0, false);
  Search_Result r;
  Auto_Peak_Detect(G, p, 0, 100, " background", r);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  EXPECT_EQ(r.count, 1);
  EXPECT_FALSE(std::filesystem::exists("background.xy"));
  EXPECT_TRUE(std::filesystem::exists("peak.aps"));
  Auto_Peak_Detect(G, p, 0, 100, "background  ", r);
  ASSERT_FALSE(G.Peak_Search.PeakDetect_Error) << G.Peak_Search.PeakDetect_Error_Text;
  EXPECT_GT(r.count, 1);
  EXPECT_TRUE(std::filesystem::exists("background.xy"));
}

// A background.xy that cannot be written is the writing failure, the result untouched.
TEST(PeakSearch, BackgroundFileThatCannotBeWrittenIsTheWritingFailure) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fail the writes";
  Session session("search_bgfile", {}, false);
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  const auto p = simulate({{30, 1000, 0.2}}, 20, 40, 0.02, 100, 0, false);
  std::filesystem::create_symlink("/dev/full", "background.xy");
  Search_Result r;
  r.count = 7;
  Auto_Peak_Detect(G, p, 0, 100, "background", r);
  EXPECT_TRUE(G.Peak_Search.PeakDetect_Error);
  EXPECT_EQ(G.Peak_Search.PeakDetect_Error_Text,
            " Problem writing in the 'background.xy' file: please check file properties ! ");
  EXPECT_EQ(r.count, 7);
  std::filesystem::remove("background.xy");
}

TEST(PeakSearch, DialogsFillThePeakListTheFitTableAndTheBackgroundPoints) {
  Session session("search_dialogs", platform::Script{}
                                        .dialog(148, {{1356, "0.02"}, {1020, "0"}, {1022, "1"}}, 1)
                                        .dialog(148, {}, 2)
                                        .dialog(148, {{1022, "0"}, {1020, "1"}}, 1)
                                        .dialog(149, {{1358, "0.05"}}, 1));
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  const std::vector<Peak> peaks{{20.0, 6000, 0.12}, {30.0, 2500, 0.12}, {40.0, 1500, 0.14}};
  load(G, simulate(peaks, 10, 50, 0.02, 300, 0.0, true));
  Slot(G, 1).pattern.wavelength1 = 1.2;
  bool error = true;
  std::string message;
  Search_Peaks_Dialog(G, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(G.Indexing.peak_type, 3);
  EXPECT_DOUBLE_EQ(FitLambda1(G.Fitting.Peak_Fit), 0.70926);
  EXPECT_DOUBLE_EQ(FitLambda2(G.Fitting.Peak_Fit), 0.71354);
  EXPECT_DOUBLE_EQ(FitKaRatio(G.Fitting.Peak_Fit), 0.5);
  ASSERT_EQ(G.Indexing.PeakList.peaks.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(G.Indexing.PeakList.peaks[i][0], peaks[i].centre, 0.02);

  // A cancelled fit search still moves the fit range to the plotted window.
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  G.View.Limits.PlotXmin = 15, G.View.Limits.PlotXmax = 45;
  Search_Fit_Peaks(G);
  EXPECT_TRUE(FitRangeLow(G.Fitting.Peak_Fit).defined && FitRangeHigh(G.Fitting.Peak_Fit).defined);
  EXPECT_DOUBLE_EQ(FitRangeLow(G.Fitting.Peak_Fit).x, 15);
  EXPECT_DOUBLE_EQ(FitRangeHigh(G.Fitting.Peak_Fit).x, 45);
  EXPECT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 0);
  Search_Fit_Peaks(G);
  ASSERT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 3);
  EXPECT_DOUBLE_EQ(FitLambda1(G.Fitting.Peak_Fit), 1.2);  // single peaks: the profile's wavelength twice
  EXPECT_DOUBLE_EQ(FitKaRatio(G.Fitting.Peak_Fit), 1.0);
  for (int i = 0; i < 3; ++i) {
    const Fit_Peak_Record& f = FitPeaks(G.Fitting.Peak_Fit).records[i];
    EXPECT_NEAR(f.position, peaks[i].centre, 0.02);
    EXPECT_NEAR(f.width, peaks[i].fwhm, 0.03);  // the FWHM of the simulated peak
    EXPECT_TRUE(f.marked && f.half_marked);
    EXPECT_DOUBLE_EQ(f.mark_x, f.position - f.width / 2);
  }

  Search_Background_Dialog(G, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_GE(G.Background.BackgroundPoints.size(), 5u);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A threshold typed that is not a number is not taken silently: the menu's search and the
// background search say which, and nothing is searched.
TEST(PeakSearch, AThresholdThatIsNotANumberIsRefusedByItsName) {
  Session session("search_not_number", platform::Script{}
                                           .dialog(148, {{1357, "two"}}, 1)
                                           .box()
                                           .dialog(149, {{1358, "0,05x"}}, 1)
                                           .box());
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  load(G, simulate({{20.0, 6000, 0.12}}, 10, 50, 0.02, 300, 0.0, true));
  const std::vector<std::array<double, 3>> old{{1, 1, 1}};
  G.Indexing.PeakList.peaks = old;
  G.Background.BackgroundPoints.clear();
  const double shoulder = G.Peak_Search.shoulder_threshold;
  ASSERT_TRUE(Run_Peak_Command(G, 40092));
  EXPECT_EQ(G.Indexing.PeakList.peaks, old);
  EXPECT_EQ(G.Peak_Search.shoulder_threshold, shoulder);
  ASSERT_TRUE(Run_Peak_Command(G, 40159));
  EXPECT_TRUE(G.Background.BackgroundPoints.empty());
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"The value typed for shoulder_threshold is not a number",
                                                        "The value typed for bkg_threshold is not a number"}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// Without a profile the searches say so after their dialog and change no list, also when slot 1
// still holds the pattern of a file whose reading was refused (the slot given back).
TEST(PeakSearch, WithoutAProfileNothingIsSearched) {
  Session session("search_no_profile", platform::Script{}.dialog(148, {}, 1).dialog(149, {}, 1));
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  load(G, simulate({{20.0, 6000, 0.12}, {30.0, 2500, 0.12}}, 10, 50, 0.02, 300, 0.0, false));
  G.Store.nperfiles = 0;
  Slot(G, 1).pattern.wavelength1 = 1.54;
  G.Indexing.peak_type = 1;
  const std::vector<std::array<double, 3>> old{{1, 1, 1}};
  G.Indexing.PeakList.peaks = old;
  bool error = false;
  std::string message;
  Search_Peaks_Dialog(G, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "No profile loaded");
  EXPECT_EQ(G.Indexing.PeakList.peaks, old);
  // The single-peak wavelengths are not those of the slot given back.
  EXPECT_EQ(FitLambda1(G.Fitting.Peak_Fit), 0.0);
  EXPECT_EQ(FitLambda2(G.Fitting.Peak_Fit), 0.0);
  G.Background.BackgroundPoints = {{1, 1}};
  Search_Background_Dialog(G, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "No profile loaded");
  EXPECT_EQ(G.Background.BackgroundPoints, (std::vector<std::pair<double, double>>{{1, 1}}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A profile without points has no height to give the fit range: both ends stand at height 0
// (the index that the search gives there lies before the points).
TEST(PeakSearch, TheFitRangeOfAProfileWithoutPointsStandsAtHeightZero) {
  Session session("search_fit_no_points", platform::Script{}.dialog(148, {}, 2));
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  load(G, simulate({{20.0, 6000, 0.12}}, 10, 50, 0.02, 300, 0.0, true));
  Slot(G, 1).pattern.x.clear(), Slot(G, 1).pattern.y.clear(), Slot(G, 1).pattern.npts = 0;
  G.View.Limits.PlotXmin = 15, G.View.Limits.PlotXmax = 45;
  Search_Fit_Peaks(G);
  const auto low = FitRangeLow(G.Fitting.Peak_Fit), high = FitRangeHigh(G.Fitting.Peak_Fit);
  EXPECT_TRUE(low.defined && high.defined);
  EXPECT_EQ(low.x, 15.0);
  EXPECT_EQ(low.y, 0.0);
  EXPECT_EQ(high.x, 45.0);
  EXPECT_EQ(high.y, 0.0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The automatic detection for a time-of-flight fit writes the position, intensity and marks of
// every peak, a zero FWHM (the sigma shift) and zero alpha and beta shifts; the eta shift stays as
// the fit set-up left it.
TEST(PeakSearch, TheFitDetectionOfATimeOfFlightProfileClearsTheSigmaAlphaAndBetaShifts) {
  Session session("search_fit_tof", platform::Script{}.dialog(148, {{1356, "0.02"}}, 1));
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  load(G, simulate({{20.0, 6000, 0.12}, {30.0, 2500, 0.12}}, 10, 50, 0.02, 300, 0.0, true));
  Slot(G, 1).pattern.scat_var = "TOF";
  G.View.Limits.PlotXmin = 12, G.View.Limits.PlotXmax = 45;
  for (Fit_Peak_Record& f : FitPeaks(G.Fitting.Peak_Fit).records) f.width = 0.5, f.alpha_shift = 0.2, f.beta_shift = 0.3, f.eta_shift = 0.4;
  Search_Fit_Peaks(G);
  ASSERT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 2);
  for (int i = 0; i < 2; ++i) {
    const Fit_Peak_Record& f = FitPeaks(G.Fitting.Peak_Fit).records[i];
    EXPECT_EQ(f.width, 0.0);
    EXPECT_EQ(f.alpha_shift, 0.0);
    EXPECT_EQ(f.beta_shift, 0.0);
    EXPECT_EQ(f.eta_shift, 0.4);
    EXPECT_FALSE(f.half_marked);
    EXPECT_EQ(f.mark_x, 0.0);
    EXPECT_EQ(f.mark_y, 0.0);
    EXPECT_TRUE(f.marked);
  }
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The scattering variable is compared blank-padded: with a leading blank it is neither 2theta
// nor tof, and the width and mark words of the fit peaks stay as they were.
TEST(PeakSearch, TheFitDetectionComparesTheScatteringVariableBlankPadded) {
  for (const char* var : {" 2theta", " tof"}) {
    Session session("search_fit_var", platform::Script{}.dialog(148, {{1356, "0.02"}}, 1));
    Graviel2006_Job& G = session.G;
    Search_Settings_Reset reset(G);
    load(G, simulate({{20.0, 6000, 0.12}, {30.0, 2500, 0.12}}, 10, 50, 0.02, 300, 0.0, true));
    Slot(G, 1).pattern.scat_var = var;
    G.View.Limits.PlotXmin = 12, G.View.Limits.PlotXmax = 45;
    for (Fit_Peak_Record& f : FitPeaks(G.Fitting.Peak_Fit).records) f.width = 0.5, f.half_marked = true, f.mark_x = 7, f.mark_y = 8;
    Search_Fit_Peaks(G);
    ASSERT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 2) << var;
    for (int i = 0; i < 2; ++i) {
      const Fit_Peak_Record& f = FitPeaks(G.Fitting.Peak_Fit).records[i];
      EXPECT_TRUE(f.marked);
      EXPECT_EQ(f.width, 0.5) << var;
      EXPECT_TRUE(f.half_marked) << var;
      EXPECT_EQ(f.mark_x, 7.0) << var;
      EXPECT_EQ(f.mark_y, 8.0) << var;
    }
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
}

TEST(PeakSearch, MorePeaksThanTheListHoldsAreRefusedAndTheListKept) {
  // Peaks every 0.5 degrees: far more than the list holds.
  std::vector<Peak> peaks;
  for (double c = 10.5; c < 139.9; c += 0.5) peaks.push_back({c, 1000, 0.1});
  ASSERT_GT(peaks.size(), 250u);
  // The menu's peak search, then the fit's automatic detection: each refused in an error box.
  Session session("search_too_many", platform::Script{}.dialog(148, {}, 1).box().dialog(148, {}, 1).box());
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  load(G, simulate(peaks, 10, 140, 0.01, 200, 0.0, false));
  const std::vector<std::array<double, 3>> old{{1, 1, 1}};
  G.Indexing.PeakList.peaks = old;
  ASSERT_TRUE(Run_Peak_Command(G, 40092));
  EXPECT_EQ(G.Indexing.PeakList.peaks, old);
  Search_Fit_Peaks(G);
  EXPECT_EQ(G.Indexing.PeakList.peaks, old);
  EXPECT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 0);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Maximum number of peaks reached!", "Maximum number of peaks reached!"}));
}

TEST(PeakSearch, PeakAndBackgroundEditsKeepTheListsOrderedAndRefuseBeyondTheirLimits) {
  Session session("search_edits", platform::Script{}.box().box().box());
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  G.View.Limits.PlotXmin = 0, G.View.Limits.PlotXmax = 100, G.View.Limits.PlotYmin = 0, G.View.Limits.PlotYmax = 1000;
  G.Indexing.PeakList.peaks = {{10, 500, 100}, {20, 400, 110}, {30, 300, 120}, {40, 350, 130}};
  Edit_Peak(G, 35, 330, true, false);  // between peaks 3 and 4: the mean of their backgrounds
  Edit_Peak(G, 50, 200, true, false);  // right of the last: the last peak's background
  Edit_Peak(G, 5, 200, true, false);   // left of the first: locate_r gives 1, the mean of the first two
  Edit_Peak(G, 10, 0, true, true);     // both switches: nothing
  ASSERT_EQ(G.Indexing.PeakList.peaks.size(), 7u);
  const std::vector<std::array<double, 3>> want{{5, 200, 105},  {10, 500, 100}, {20, 400, 110}, {30, 300, 120},
                                                {35, 330, 125}, {40, 350, 130}, {50, 200, 130}};
  EXPECT_EQ(G.Indexing.PeakList.peaks, want);
  G.Indexing.PeakList.peaks = {{10, 1, 1}, {10.5, 2, 2}};
  Edit_Peak(G, 10.4, 0, false, true);  // both inside the tolerance of 1: the first in the list goes
  EXPECT_EQ(G.Indexing.PeakList.peaks, (std::vector<std::array<double, 3>>{{10.5, 2, 2}}));
  Edit_Peak(G, 80, 0, false, true);
  G.Indexing.PeakList.peaks.assign(Max_Search_Peaks - 1, {1, 1, 1});
  Edit_Peak(G, 2, 2, true, false);
  Edit_Peak(G, 3, 3, true, false);
  EXPECT_EQ(G.Indexing.PeakList.peaks.size(), 200u);

  G.Indexing.PeakList.peaks.clear();
  Edit_Peak(G, 7, 70, true, false);  // the first peak of an empty list: background 0
  EXPECT_EQ(G.Indexing.PeakList.peaks, (std::vector<std::array<double, 3>>{{7, 70, 0}}));

  Edit_Background_Point(G, 30, 100, true, false);
  Edit_Background_Point(G, 10, 120, true, false);
  Edit_Background_Point(G, 20, 110, true, false);
  EXPECT_EQ(G.Background.BackgroundPoints, (std::vector<std::pair<double, double>>{{10, 120}, {20, 110}, {30, 100}}));
  Edit_Background_Point(G, 20.5, 150, false, true);  // y beyond 1 % of the window: not this point
  Edit_Background_Point(G, 20.5, 105, false, true);
  EXPECT_EQ(G.Background.BackgroundPoints, (std::vector<std::pair<double, double>>{{10, 120}, {30, 100}}));
  // The exchange sort of the points: two points at one x change places when a lower x comes in.
  G.Background.BackgroundPoints = {{10, 120}, {10, 110}};
  Edit_Background_Point(G, 5, 100, true, false);
  EXPECT_EQ(G.Background.BackgroundPoints, (std::vector<std::pair<double, double>>{{5, 100}, {10, 110}, {10, 120}}));
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"No peaks found in this position for removing",
                                                         "The limit number of peaks has been attained!",
                                                         "No background point found in this position for removing"}));
}

TEST(PeakSearch, FitSelectionTakesTheRangeThenAddsAndRemovesPeaks) {
  Session session("search_fit_clicks", platform::Script{}.box().box());
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  load(G, simulate({{30.0, 2000, 0.2}}, 20, 40, 0.02, 100, 0.0, false));
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  Select_Fit_Range_Or_Peak(G, 35, 100, false);
  Select_Fit_Range_Or_Peak(G, 25, 100, false);  // left of the first: refused
  EXPECT_FALSE(FitRangeHigh(G.Fitting.Peak_Fit).defined);
  Select_Fit_Range_Or_Peak(G, 25, 100, false);  // the first limit stays at 35: refused again
  Reset_Peak_Fit_Table(G.Fitting.Peak_Fit);
  Select_Fit_Range_Or_Peak(G, 25, 100, false);
  Select_Fit_Range_Or_Peak(G, 35, 100, false);
  ASSERT_TRUE(FitRangeHigh(G.Fitting.Peak_Fit).defined);
  Select_Fit_Range_Or_Peak(G, 30, 2100, false);
  ASSERT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 1);
  EXPECT_NEAR(FitPeaks(G.Fitting.Peak_Fit).records[0].width, 0.2, 0.03);
  EXPECT_DOUBLE_EQ(FitPeaks(G.Fitting.Peak_Fit).records[0].mark_y, 100 + 1000);
  Select_Fit_Range_Or_Peak(G, 33, 100, true);  // a time-of-flight peak: no width
  ASSERT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 2);
  EXPECT_FALSE(FitPeaks(G.Fitting.Peak_Fit).records[1].half_marked);
  Select_Fit_Range_Or_Peak(G, 30.005, 2100, false);  // within 0.1 % of the range: removed
  ASSERT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 1);
  EXPECT_DOUBLE_EQ(FitPeaks(G.Fitting.Peak_Fit).records[0].position, 33);
  Select_Fit_Range_Or_Peak(G, 45, 100, false);  // outside the range: nothing
  EXPECT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 1);
  EXPECT_EQ(session.errors().size(), 2u);
}

TEST(PeakSearch, FitCommandsOfTheMainWindow) {
  Session session("search_fit_commands", platform::Script{}.box());
  Graviel2006_Job& G = session.G;
  Search_Settings_Reset reset(G);
  load(G, simulate({{30.0, 2000, 0.2}}, 20, 40, 0.02, 100, 0.0, false));
  Slot(G, 1).pattern.scat_var = "Energy";
  G.Fitting.Peak_Fit.Fit_Settings.peak_count = 3;
  G.Fitting.Peak_Fit.Fit_Settings.cycles = 12;
  G.Fitting.Peak_Fit.Fit_Settings.lambda1 = 1.540599;
  FitRangeLow(G.Fitting.Peak_Fit) = {25.0, 100.0, true};
  G.Fitting.Peak_Fit.Fit_Peak_Table[0].label = "p1";
  EXPECT_TRUE(Run_Peak_Command(G, 40095));  // Enable: a fresh fit selection
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Settings.peak_count, 0);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Settings.cycles, 30);
  EXPECT_FALSE(FitRangeLow(G.Fitting.Peak_Fit).defined);
  EXPECT_TRUE(G.Fitting.Peak_Fit.Fit_Peak_Table[0].label.empty());
  // The whole peak-fit state is reset, the wavelengths included.
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Settings.lambda1, 0.0);
  EXPECT_EQ(G.Store.Plot_Mode, "calculation");
  EXPECT_TRUE(Run_Peak_Command(G, 40150));
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Fitting procedure is not available for this type of data"}));
  EXPECT_FALSE(Run_Peak_Command(G, 40019));
}

// Start Refinement chooses the fit by the scattering variable of profile 1 trimmed of trailing
// blanks only: a leading blank makes it no variable that can be fitted.
TEST(PeakSearch, StartRefinementComparesTheScatteringVariableBlankPadded) {
  const std::string no_fit = "Fitting procedure is not available for this type of data";
  const std::string no_range = "ERROR: The background line is not yet selected!";
  const struct {
    const char* var;
    std::string message;
  } cases[] = {{"2THETA  ", no_range}, {"TOF ", no_range}, {" 2theta", no_fit}, {" tof", no_fit}};
  for (const auto& t : cases) {
    Session session("start_fit_var", platform::Script{}.box());
    Graviel2006_Job& G = session.G;
    load(G, simulate({{30.0, 2000, 0.2}}, 20, 40, 0.02, 100, 0.0, false));
    Slot(G, 1).pattern.scat_var = t.var;
    G.Fitting.Peak_Fit = Peak_Fit_Type{};
    EXPECT_TRUE(Run_Peak_Command(G, 40150));
    EXPECT_EQ(session.errors(), (std::vector<std::string>{t.message})) << "'" << t.var << "'";
  }
}

// With nothing loaded the menus still offer profile fitting; Start Refinement then finds no
// scattering variable that can be fitted and says so.
TEST(PeakSearch, StartRefinementWithNothingLoadedSaysTheFitIsNotAvailable) {
  Session session("start_fit_empty", platform::Script{}.box().box());
  Graviel2006_Job& G = session.G;
  Set_Menus_None(G);
  auto offered = [](int item) {
    platform::Menu_Item* it = platform::Resources.menus.at(30001).item(item);
    return it && !it->greyed;
  };
  ASSERT_EQ(G.Store.nperfiles, 0);
  EXPECT_TRUE(offered(40095));
  EXPECT_TRUE(Run_Peak_Command(G, 40095));
  EXPECT_TRUE(offered(40150));
  EXPECT_TRUE(Run_Peak_Command(G, 40150));
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Fitting procedure is not available for this type of data"}));
  // Slot 1 still holding the profile of a load that failed is not fitted either.
  Slot(G, 1).pattern.scat_var = "2theta";
  ASSERT_EQ(G.Store.nperfiles, 0);
  EXPECT_TRUE(Run_Peak_Command(G, 40150));
  EXPECT_EQ(session.errors(), (std::vector<std::string>(2, "Fitting procedure is not available for this type of data")));
}

}  // namespace
}  // namespace graviel2006::testing
