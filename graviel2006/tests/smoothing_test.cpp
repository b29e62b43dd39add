// Smoothing and arithmetic over profiles, against computations written here (a cubic kept by
// the five-point filter, a direct discrete Fourier low-pass, sums and differences by hand).
#include <memory>
#include <cmath>
#include <complex>
#include <sstream>

#include "graviel2006/dialogs/smoothing.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006_test_support.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

// Profiles 1..n on the same x: y = base(k) + sin of x; names p1.dat, ...
void make_profiles(Graviel2006_Job& G, int n, int npts = 40) {
  for (int k = 1; k <= n; ++k) {
    Profile_Slot& s = Slot(G, k);
    s.pattern = {};
    s.pattern.npts = npts;
    for (int i = 0; i < npts; ++i) {
      s.pattern.x.push_back(10.0 + 0.5 * i);
      s.pattern.y.push_back(100.0 * k + 20.0 * std::sin(0.7 * i) + (i % 3));
    }
    s.pattern.ymin = *std::min_element(s.pattern.y.begin(), s.pattern.y.end());
    s.pattern.ymax = *std::max_element(s.pattern.y.begin(), s.pattern.y.end());
    s.display = {};
    s.display.file_name = "p" + std::to_string(k) + ".dat";
    s.display.kind = "DATA      XYSIGMA";
  }
  G.Store.nperfiles = n;
}

TEST(Smoothing, SavitzkyGolayKeepsACubicAndTheEnds) {
  std::vector<double> y, cubic;
  for (int i = 0; i < 12; ++i) cubic.push_back(0.5 * i * i * i - 3.0 * i * i + 2.0 * i + 7.0);
  y = cubic;
  Savitzky_Golay_Array(y, 12);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(y[i], cubic[i], 1e-9) << i;
  // On noise the filter lowers the spread; the two points at each end are kept.
  std::vector<double> zigzag{5, 1, 5, 1, 5, 1, 5, 1, 5};
  Savitzky_Golay_Array(zigzag, 9);
  EXPECT_DOUBLE_EQ(zigzag[0], 5);
  EXPECT_DOUBLE_EQ(zigzag[1], 1);
  EXPECT_DOUBLE_EQ(zigzag[8], 5);
  EXPECT_NEAR(zigzag[2], (12.0 * 2 + (-3 * 5 + 17 * 5 - 3 * 5)) / 35.0, 1e-12);
  std::vector<double> four{1, 9, 2, 8};
  Savitzky_Golay_Array(four, 4);
  EXPECT_EQ(four, (std::vector<double>{1, 9, 2, 8}));
  std::vector<double> five{1, 9, 2, 8, 3};
  Savitzky_Golay_Array(five, 5);
  EXPECT_DOUBLE_EQ(five[1], 9);
  EXPECT_DOUBLE_EQ(five[3], 8);
  EXPECT_NEAR(five[2], (12.0 * 17 + (-3.0 - 3.0 * 3 + 17.0 * 2)) / 35.0, 1e-12);
}

// The low-pass by a direct transform of the data padded with zeros to M points: harmonic j
// times max(0, 1 - j^2 (p/2M)^2), the mean kept, the Nyquist term times max(0, 1 - p^2/4).
std::vector<double> direct_low_pass(const std::vector<double>& y, double p) {
  const int n = static_cast<int>(y.size());
  int b = 2;
  while (b < static_cast<int>(2.0 * n + 2.0 * p)) b *= 2;
  const int M = b / 2;
  const double c = (p / b) * (p / b);
  std::vector<std::complex<double>> X(M);
  for (int j = 0; j < M; ++j)
    for (int k = 0; k < n; ++k) X[j] += y[k] * std::polar(1.0, -2 * M_PI * j * k / M);
  for (int j = 1; j < M; ++j) {
    const int h = std::min(j, M - j);
    X[j] *= h == M / 2 ? std::max(0.0, 1 - 0.25 * p * p) : std::max(0.0, 1 - h * h * c);
  }
  std::vector<double> out(n);
  for (int k = 0; k < n; ++k) {
    std::complex<double> s;
    for (int j = 0; j < M; ++j) s += X[j] * std::polar(1.0, 2 * M_PI * j * k / M);
    out[k] = s.real() / M;
  }
  return out;
}

TEST(Smoothing, FourierFilterIsTheLowPassOfADirectTransform) {
  for (double p : {1.0, 5.0, 20.0}) {
    std::vector<double> y;
    for (int i = 0; i < 100; ++i) y.push_back(50 + 30 * std::exp(-0.01 * (i - 40) * (i - 40)) + 5 * std::sin(2.9 * i));
    const auto want = direct_low_pass(y, p);
    Fourier_Smooth_Array(y, 100, p);
    for (int i = 1; i < 99; ++i) EXPECT_NEAR(y[i], want[i], 1e-9) << "p " << p << " point " << i;
    EXPECT_DOUBLE_EQ(y[0], y[1]);
    EXPECT_DOUBLE_EQ(y[99], y[98]);
  }
  std::vector<double> two{3, 8};
  Fourier_Smooth_Array(two, 2, 1.0);
  EXPECT_DOUBLE_EQ(two[0], two[1]);
  std::vector<double> one{7};
  Fourier_Smooth_Array(one, 1, 1.0);
  EXPECT_EQ(one, std::vector<double>{7});
}

TEST(Smoothing, NewSmoothedProfileAndItsEfficiencyFile) {
  Session session("smooth_new", platform::Script{}
                                    .change(140, 1282, "5")
                                    .change(140, 1647, "1")
                                    .push(140, 1));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 1);
  G.Store.Plot_Mode = "single";
  const auto raw = Slot(G, 1).pattern.y;
  Smooth_Fourier(G);
  ASSERT_EQ(G.Store.nperfiles, 2);
  EXPECT_EQ(Slot(G, 1).pattern.y, raw);
  const Profile_Slot& s = Slot(G, 2);
  EXPECT_EQ(s.display.file_name, "<smoothing>");
  EXPECT_EQ(s.display.kind.substr(0, 4), "SMOO");
  EXPECT_EQ(s.pattern.title, "Smoothing Fourier of p1.dat");
  const auto want = direct_low_pass(raw, 5.0);
  for (int i = 1; i < 39; ++i) EXPECT_NEAR(s.pattern.y[i], want[i], 1e-9);
  std::istringstream in(read_file("graviel-2006.eff"));
  std::string line;
  for (int i = 1; i <= 40; ++i) {
    ASSERT_TRUE(std::getline(in, line)) << i;
    ASSERT_EQ(line.size(), 33u);
    EXPECT_EQ(std::stoi(line.substr(0, 5)), i);
    EXPECT_DOUBLE_EQ(std::stod(line.substr(5, 14)), 0.0);
    EXPECT_NEAR(std::stod(line.substr(19)), raw[i - 1] / s.pattern.y[i - 1], 1e-5);
  }
}

// A profile open from a file named graviel-2006.eff: the efficiency file is refused, so that
// data file keeps its content; the smoothed profile is still made.
TEST(Smoothing, EfficiencyFileDoesNotOverwriteAnOpenProfile) {
  Session session("smooth_eff_input", platform::Script{}
                                          .change(140, 1282, "5")
                                          .change(140, 1647, "1")
                                          .push(140, 1)
                                          .box());
  Graviel2006_Job& G = session.G;
  make_profiles(G, 1);
  G.Store.Plot_Mode = "single";
  Slot(G, 1).display.directory.clear();
  Slot(G, 1).display.file_name = "graviel-2006.eff";
  testing::write_file("graviel-2006.eff", "data\n");
  Smooth_Fourier(G);
  EXPECT_EQ(G.Store.nperfiles, 2);
  EXPECT_EQ(read_file("graviel-2006.eff"), "data\n");
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_NE(session.errors()[0].find("Error writing file: graviel-2006.eff"), std::string::npos) << session.errors()[0];
}

TEST(Smoothing, AllProfilesSkipTheCalculatedOneWithOneBox) {
  Session session("smooth_all", platform::Script{}.change(140, 1021, "1").push(140, 1).box());
  Graviel2006_Job& G = session.G;
  make_profiles(G, 3);
  Slot(G, 2).display.kind = "PRF";
  G.Store.Plot_Mode = "multi";
  auto y1 = Slot(G, 1).pattern.y, y2 = Slot(G, 2).pattern.y;
  Smooth_Profiles_SG(G);
  Savitzky_Golay_Array(y1, 40);
  EXPECT_EQ(Slot(G, 1).pattern.y, y1);
  EXPECT_EQ(Slot(G, 2).pattern.y, y2);
  EXPECT_EQ(G.Store.nperfiles, 3);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Profile p2.dat\ris of PRF type. It will be ignored"}));
}

// The kind is compared without its trailing blanks only: " PRF" is not a calculated profile and
// is smoothed, "PRF" followed by blanks is refused.
TEST(Smoothing, LeadingBlanksOfTheKindCount) {
  Session session("smooth_kind_blanks", platform::Script{}.change(140, 1021, "1").push(140, 1).box());
  Graviel2006_Job& G = session.G;
  make_profiles(G, 2);
  Slot(G, 1).display.kind = " PRF";
  Slot(G, 2).display.kind = "PRF       ";
  G.Store.Plot_Mode = "multi";
  auto y1 = Slot(G, 1).pattern.y, y2 = Slot(G, 2).pattern.y;
  Smooth_Profiles_SG(G);
  Savitzky_Golay_Array(y1, 40);
  EXPECT_EQ(Slot(G, 1).pattern.y, y1);
  EXPECT_EQ(Slot(G, 2).pattern.y, y2);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Profile p2.dat\ris of PRF type. It will be ignored"}));
}

// The profiles are treated while dialog 140 is still open: a refusal's box comes before the
// dialog closes.
TEST(Smoothing, ProfilesAreTreatedBeforeTheDialogCloses) {
  Session session("smooth_order", platform::Script{}.change(140, 1021, "1").push(140, 1).box());
  Graviel2006_Job& G = session.G;
  make_profiles(G, 2);
  Slot(G, 2).display.kind = "PRF";
  G.Store.Plot_Mode = "multi";
  Smooth_Fourier(G);
  int box = -1, closed = -1;
  for (std::size_t i = 0; i < platform::Scripted.records.size(); ++i) {
    const auto& r = platform::Scripted.records[i];
    if (r.kind == "box" && box < 0) box = static_cast<int>(i);
    if (r.kind == "dialog-close" && r.detail == "140") closed = static_cast<int>(i);
  }
  ASSERT_GE(box, 0);
  EXPECT_LT(box, closed);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Profile p2.dat\ris not of DATA type. It will be ignored"}));
}

// With no profile loaded the dialog is still asked: the new smoothed profile is the copy of the
// empty slot 1, a profile of no points, and the plot stays empty.
TEST(Smoothing, NoProfileGivesAnEmptySmoothedProfile) {
  Session session("smooth_none", platform::Script{}.push(140, 1));
  Graviel2006_Job& G = session.G;
  Reset_Program_State(G);
  ASSERT_EQ(G.Store.nperfiles, 0);
  Ihand_WinRoot(G, platform::Event_Menu, 40090);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(Slot(G, 1).pattern.npts, 0);
  EXPECT_EQ(Slot(G, 1).display.file_name, "<smoothing>");
  EXPECT_EQ(Slot(G, 1).pattern.title, "Smoothing Fourier of ");
  EXPECT_EQ(G.Store.Plot_Mode, "none");
  EXPECT_TRUE(session.errors().empty());
}

// A full store makes no smoothed profile and says so in the store's own error box.
TEST(Smoothing, FullStoreMakesNoNewProfile) {
  Session session("smooth_full", platform::Script{}.push(140, 1).box());
  Graviel2006_Job& G = session.G;
  make_profiles(G, 1);
  G.Store.nperfiles = MaxProfiles;
  G.Store.Plot_Mode = "single";
  Smooth_Profiles_SG(G);
  EXPECT_EQ(G.Store.nperfiles, MaxProfiles);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"The maximum number of profiles has been attained!"}));
}

TEST(Arithmetic, SumAverageAndDifferenceMakeNewProfiles) {
  Session session("arith", platform::Script{}
                               .change_cell(141, 1331, 4, 2, "1")
                               .change_cell(141, 1331, 4, 3, "1")
                               .push(141, 1)
                               .push(141, 1332)  // every row but the calculated one
                               .push(141, 1)
                               .dialog(139, {{1226, "3"}, {1227, "1"}}, 1)
                               .dialog(139, {{1226, "2"}, {1227, "2"}}, 1));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 3);
  Slot(G, 1).pattern.x[5] += 0.1;  // profile 1 lies elsewhere: the sum of 2 and 3 is allowed
  bool error = true;
  std::string message;
  Sum_Average_Profiles(G, 0, error, message);
  ASSERT_FALSE(error) << message;
  ASSERT_EQ(G.Store.nperfiles, 4);
  for (int i = 0; i < 40; ++i) EXPECT_DOUBLE_EQ(Slot(G, 4).pattern.y[i], Slot(G, 2).pattern.y[i] + Slot(G, 3).pattern.y[i]);
  EXPECT_EQ(Slot(G, 4).display.file_name, "<summation>");
  EXPECT_DOUBLE_EQ(Slot(G, 4).pattern.ymax, *std::max_element(Slot(G, 4).pattern.y.begin(), Slot(G, 4).pattern.y.end()));
  Slot(G, 4).display.kind = "PRF";  // a calculated profile cannot be ticked
  Sum_Average_Profiles(G, 1, error, message);
  EXPECT_EQ(message, "ERROR: The points of selected profiles are at different positions ");  // profile 1
  ASSERT_TRUE(error);
  Slot(G, 1).pattern.x[5] -= 0.1;
  Difference_Profiles(G, error, message);
  ASSERT_FALSE(error) << message;
  ASSERT_EQ(G.Store.nperfiles, 5);
  EXPECT_EQ(Slot(G, 5).pattern.title, "Difference of profiles: p3.dat - p1.dat");
  for (int i = 0; i < 40; ++i) EXPECT_DOUBLE_EQ(Slot(G, 5).pattern.y[i], 200.0);
  Difference_Profiles(G, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_DOUBLE_EQ(Slot(G, 6).pattern.ymin, 0.0);
  EXPECT_DOUBLE_EQ(Slot(G, 6).pattern.ymax, 0.0);
}

// The sum dialog takes only its push buttons: a repaint request of the main window while it is
// open leaves the plot as it is, where the multiply dialog redraws it.
TEST(Arithmetic, SumDialogIgnoresARepaintOfTheMainWindow) {
  auto main_draws = [] {
    int n = 0;
    for (const platform::Record& r : platform::Scripted.of("draw")) n += r.detail.rfind("0 ", 0) == 0;
    return n;
  };
  for (const bool sum : {true, false}) {
    platform::Script script;
    script.event(platform::Event{platform::Event_Expose, 0, 0});
    Session session(sum ? "arith_sum_expose" : "arith_mult_expose", sum ? script.push(141, 2) : script.push(159, 1533));
    Graviel2006_Job& G = session.G;
    make_profiles(G, 2);
    G.Store.Plot_Mode = "none";
    Plot_ReMake(G);
    const int before = main_draws();
    ASSERT_GT(before, 0);
    bool error = false;
    std::string message;
    if (sum) Sum_Average_Profiles(G, 0, error, message);
    else Multiply_Shift_Profiles(G, error, message);
    EXPECT_EQ(message, "Cancelled");
    if (sum) EXPECT_EQ(main_draws(), before);
    else EXPECT_GT(main_draws(), before);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
}

TEST(Arithmetic, ShiftsAndMultipliersAccumulateAndTheirFileCorrectsAgain) {
  Session session("arith_shift", platform::Script{}
                                     .change_cell(159, 1527, 2, 2, "1")
                                     .change_cell(159, 1527, 3, 2, "0.5")
                                     .change_cell(159, 1527, 4, 2, "2")
                                     .push(159, 1532)
                                     .push(159, 1532)
                                     .push(159, 1534)
                                     .push(159, 1533)
                                     .file("graviel-2006.eff"));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 2);
  const auto before = Slot(G, 2).pattern;
  bool error = false;
  std::string message;
  Multiply_Shift_Profiles(G, error, message);
  EXPECT_EQ(message, "Cancelled");
  for (int i = 0; i < 40; ++i) {
    EXPECT_DOUBLE_EQ(Slot(G, 2).pattern.x[i], before.x[i] + 1.0);
    EXPECT_DOUBLE_EQ(Slot(G, 2).pattern.y[i], before.y[i] * 4.0);
  }
  EXPECT_DOUBLE_EQ(Slot(G, 2).pattern.ymax, before.ymax * 4.0);
  EXPECT_DOUBLE_EQ(G.Smoothing.CumulativeShift[1], 1.0);
  EXPECT_DOUBLE_EQ(G.Smoothing.CumulativeMultiplier[1], 4.0);
  const std::string eff = read_file("graviel-2006.eff");
  EXPECT_EQ(eff, "    1       0.00000       1.00000\n    2       1.00000       0.25000\n");
  G.Smoothing.CumulativeShift.fill(0.0), G.Smoothing.CumulativeMultiplier.fill(1.0);
  // Read back as an efficiency file: point 2 of every profile moves by 1 and is divided by 0.25.
  const auto p1 = Slot(G, 1).pattern;
  Read_Efficiency_File(G, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.x[0], p1.x[0]);
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.x[1], p1.x[1] + 1.0);
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[1], p1.y[1] * 4.0);
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[2], p1.y[2]);
}

// "Save Shifts/Mult" where graviel-2006.eff cannot be written (a folder of that name): the
// failure is said, and the dialog stays open.
TEST(Arithmetic, ShiftFileThatCannotBeWrittenIsSaid) {
  Session session("arith_shift_unwritable", platform::Script{}.push(159, 1534).box().push(159, 1533));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 1);
  std::filesystem::create_directory("graviel-2006.eff");
  bool error = false;
  std::string message;
  Multiply_Shift_Profiles(G, error, message);
  EXPECT_EQ(message, "Cancelled");
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_NE(session.errors()[0].find("Error writing file: graviel-2006.eff"), std::string::npos) << session.errors()[0];
  EXPECT_TRUE(std::filesystem::is_directory("graviel-2006.eff"));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  std::filesystem::remove("graviel-2006.eff");
}

// "Save Shifts/Mult" while a profile open is the file graviel-2006.eff: that data file keeps its
// content, the refusal is said once and the dialog stays open.
TEST(Arithmetic, ShiftFileDoesNotOverwriteAnOpenProfile) {
  Session session("arith_shift_input", platform::Script{}.push(159, 1534).box().push(159, 1533));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 1);
  Slot(G, 1).display.directory.clear();
  Slot(G, 1).display.file_name = "graviel-2006.eff";
  testing::write_file("graviel-2006.eff", "data\n");
  bool error = false;
  std::string message;
  Multiply_Shift_Profiles(G, error, message);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(read_file("graviel-2006.eff"), "data\n");
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_NE(session.errors()[0].find("Error writing file: graviel-2006.eff"), std::string::npos) << session.errors()[0];
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// Multipliers that normalise the maxima: a profile whose maximum is 0 keeps its factor 1 (V / 0
// would make its intensities infinite), the other gets V / ymax.
TEST(Arithmetic, NormalisingAZeroMaximumKeepsTheFactor) {
  Session session("arith_norm_zero", platform::Script{}
                                         .change(159, 1666, "10")
                                         .push(159, 1665)
                                         .change_cell(159, 1527, 2, 1, "1")
                                         .change_cell(159, 1527, 2, 2, "1")
                                         .push(159, 1532)
                                         .push(159, 1533));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 2);
  Slot(G, 2).pattern.ymax = 0.0;
  const auto one = Slot(G, 1).pattern, two = Slot(G, 2).pattern;
  bool error = false;
  std::string message;
  Multiply_Shift_Profiles(G, error, message);
  EXPECT_EQ(message, "Cancelled");
  for (int i = 0; i < 40; ++i) {
    EXPECT_DOUBLE_EQ(Slot(G, 2).pattern.y[i], two.y[i]);
    EXPECT_NEAR(Slot(G, 1).pattern.y[i], one.y[i] * 10.0 / one.ymax, 1e-6 * std::fabs(one.y[i]) + 1e-9);
  }
}

TEST(Arithmetic, EfficiencyFileRecordsStopAtTheFirstBadOneAndTinyValuesCountAsOne) {
  Session session("arith_eff", platform::Script{}.file("e.eff").file("missing.eff").file(" missing.eff  "));
  Graviel2006_Job& G = session.G;
  make_profiles(G, 1, 5);
  write_file("e.eff", "1, 0.5, 2.0\n2 0 0.00005\n9 1 1\nbad line\n4 0 4\n");
  const auto p = Slot(G, 1).pattern;
  bool error = false;
  std::string message;
  Read_Efficiency_File(G, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.x[0], p.x[0] + 0.5);
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[0], p.y[0] / 2.0);
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[1], p.y[1]);  // 0.00005 is taken as 1
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[3], p.y[3]);  // after the bad record nothing more is read
  Read_Efficiency_File(G, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "ERROR opening the file missing.eff");
  Read_Efficiency_File(G, error, message);  // the name loses its trailing blanks only
  EXPECT_EQ(message, "ERROR opening the file  missing.eff");
}

// A record whose index is not an integer (a real, even a whole one) cannot be read: the reading
// ends there.
TEST(Arithmetic, EfficiencyRecordWithoutAnIntegerIndexEndsTheReading) {
  for (const char* index : {"2.5", "2.0"}) {
    Session session("arith_eff_index", platform::Script{}.file("i.eff"));
    Graviel2006_Job& G = session.G;
    make_profiles(G, 1, 5);
    write_file("i.eff", std::string("1 0 2.0\n") + index + " 0 4.0\n3 0 4.0\n");
    const auto p = Slot(G, 1).pattern;
    bool error = true;
    std::string message;
    Read_Efficiency_File(G, error, message);
    ASSERT_FALSE(error) << message;
    EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[0], p.y[0] / 2.0) << index;
    EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[1], p.y[1]) << index;
    EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[2], p.y[2]) << index;
  }
}

// A NaN or an infinity in a record ends the reading there: the points keep their values rather
// than becoming NaN or infinite in every profile.
TEST(Arithmetic, EfficiencyRecordWithANonFiniteValueEndsTheReading) {
  for (const char* record : {"2 0 nan", "2 inf 1.0", "2 0 -Infinity"}) {
    Session session("arith_eff_nan", platform::Script{}.file("n.eff"));
    Graviel2006_Job& G = session.G;
    make_profiles(G, 1, 5);
    write_file("n.eff", std::string("1 0 2.0\n") + record + "\n3 0 4.0\n");
    const auto p = Slot(G, 1).pattern;
    bool error = true;
    std::string message;
    Read_Efficiency_File(G, error, message);
    ASSERT_FALSE(error) << message;
    EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[0], p.y[0] / 2.0) << record;
    EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.x[1], p.x[1]) << record;
    EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[1], p.y[1]) << record;
    EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[2], p.y[2]) << record;
  }
}

}  // namespace
}  // namespace graviel2006::testing
