// Loading the instrument-numbered, GSAS, CPI and Rigaku pattern files: the PbSO4 X-ray counts
// written by the test in each layout come back as the same points, steps and sigmas; bad files
// are refused with the file and line named and the patterns loaded before kept.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <tuple>

#include "graviel/base/graviel_params.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "patterns/ksx_diffraction_patterns.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

constexpr double Start = 10.0, Step = 0.025;

// The counts of the example's GSAS file, parsed here from its fixed columns (eight a count).
const std::vector<double>& pbso4_counts() {
  static const std::vector<double> counts = [] {
    std::ifstream in(std::string(KSX_EXAMPLES_DIR) + "/pbso4_xray/PBSO4.XRA", std::ios::binary);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::vector<double> c;
    while (std::getline(in, line))
      for (std::size_t col = 0; col + 8 <= line.size(); col += 8) c.push_back(std::stod(line.substr(col, 8)));
    c.resize(6001);
    return c;
  }();
  return counts;
}

std::string fmt(const char* f, double a) {
  char b[64];
  std::snprintf(b, sizeof b, f, a);
  return b;
}
std::string fmt(const char* f, double a, double b2) {
  char b[64];
  std::snprintf(b, sizeof b, f, a, b2);
  return b;
}

// Values in lines of per_line items, each item made by item(i).
template <class F>
std::string lines_of(int n, int per_line, F item) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += item(i);
    if ((i + 1) % per_line == 0 || i + 1 == n) s += "\n";
  }
  return s;
}

std::string free_counts(int n) {
  const auto& c = pbso4_counts();
  return lines_of(n, 10, [&](int i) { return fmt(" %.0f", c[static_cast<std::size_t>(i)]); });
}

struct Silent {
  graviel::Graviel_Job& G;
  explicit Silent(graviel::Graviel_Job& job) : G(job) { G.Plot_State.run_graviel_by_command_file = true; }
  ~Silent() { G.Plot_State.run_graviel_by_command_file = false; }
};

bool load(graviel::Graviel_Job& G, const fs::path& path, int format) {
  G.Plot_State.current_file_name = path.string();
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

// The pattern of slot p holds the first n PbSO4 counts at 10 + 0.025 (i - 1).
void expect_pbso4(graviel::Graviel_Job& G, int p, int n) {
  const auto& c = pbso4_counts();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(p), n);
  for (int i = 1; i <= n; ++i) {
    ASSERT_NEAR(G.Graviel_Params.X(i, p), Start + (i - 1) * Step, 1.0E-9) << "point " << i;
    ASSERT_EQ(G.Graviel_Params.Y(i, p), c[static_cast<std::size_t>(i - 1)] < 1.0E-5 ? 1.0 : c[static_cast<std::size_t>(i - 1)])
        << "point " << i;
  }
}

std::string last_box() {
  const auto t = graviel_test::box_texts();
  return t.empty() ? std::string() : t.back();
}

// K5.3 line 4 and QC5 headers are read in their fixed columns, where a field without a point
// takes its implied decimals: monitors F10.1 ("     20000" is 2000.0), deviations F8.2 ("     400"
// is 4.00), steps and starts F8.3; the point count of line 4 is not used.
TEST(GravielPatternReaders, FixedHeaderFieldsTakeTheirImpliedDecimals) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box(), 6, 200);
  Silent silent(G);
  const auto dir = graviel_test::scratch("implied_decimals");
  // I6, 1X, 2F10.3, I5 (the sigma switch, columns 28-32), 2F10.1 (the monitors, columns 33-52)
  const std::string line4 = std::string("     0") + " " + "     0.000" + "     0.000" + "    0" + "     20000" + "    1000.0\n";
  graviel_test::write_file(dir / "k0.dat", "t\nl2\nl3\n" + line4 + "10.0 0.5 11.0\n100 100 400\n");
  ASSERT_TRUE(load(G, dir / "k0.dat", 6)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_NEAR(G.Graviel_Params.sigY(3, 1), std::sqrt(4.0 * 400.0), 1.0E-9);  // (2000 / 1000)^2
  std::string with_sigmas = line4;
  with_sigmas.replace(28, 4, "   1");
  graviel_test::write_file(dir / "k1.dat", "t\nl2\nl3\n" + with_sigmas + "10.0 0.5 11.0\n100 100 400\n     400    10.0     100\n");
  ASSERT_TRUE(load(G, dir / "k1.dat", 6)) << last_box();
  EXPECT_NEAR(G.Graviel_Params.sigY(1, 1), 4.0, 1.0E-9);
  EXPECT_NEAR(G.Graviel_Params.sigY(2, 1), 10.0, 1.0E-9);
  EXPECT_NEAR(G.Graviel_Params.sigY(3, 1), 1.0, 1.0E-9);
  EXPECT_EQ(G.Graviel_Params.raw_sigma(2), 1);
  // A letter in a fixed field of line 4 is a read error of that line.
  std::string bad = line4;
  bad.replace(40, 1, "x");
  graviel_test::write_file(dir / "kx.dat", "t\nl2\nl3\n" + bad + "10.0 0.5 11.0\n100 100 400\n");
  EXPECT_FALSE(load(G, dir / "kx.dat", 6));
  EXPECT_NE(last_box().find("Error reading line 4"), std::string::npos) << last_box();
  // QC5: step "   25" and start "  10000" without points are 0.025 and 10.000.
  std::string qc5 = "QC5\n" + std::string(16, ' ') + "      25\n   10000\n 1000.0  1000.0\n";
  for (int l = 0; l < 2; ++l) qc5 += lines_of(10, 10, [](int) { return std::string(" 1   100"); });
  qc5 += "  -1000\n";
  graviel_test::write_file(dir / "q.dat", qc5);
  ASSERT_TRUE(load(G, dir / "q.dat", 7)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(3), 10);
  EXPECT_NEAR(G.Graviel_Params.X(1, 3), 10.0, 1.0E-9);
  EXPECT_NEAR(G.Graviel_Params.X(10, 3), 10.0 + 9 * 0.025, 1.0E-9);
  fs::remove_all(dir);
}

// Each layout of the family, written from the same counts, gives the same pattern.
TEST(GravielPatternReaders, InstrumentLayoutsGiveTheSameCounts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 12, 7000);
  Silent silent(G);
  const auto dir = graviel_test::scratch("instrm");
  const auto& c = pbso4_counts();
  const int n = 6001;
  const std::string range = "   10.000   0.025  160.000\n";
  auto pairs = [&](int width) {
    return lines_of(n, 10, [&](int i) { return fmt(width == 6 ? " 1%6.0f" : " 1%8.0f", c[static_cast<std::size_t>(i)]); });
  };
  struct Case {
    int format;
    const char* file;
    std::string text;
    int tv;
    int points;
  };
  char monitors[80];
  std::snprintf(monitors, sizeof monitors, "%6d %10.3f%10.3f%5d%10.1f%10.1f", n, 0.0, 0.0, 0, 2000.0, 1000.0);
  std::string blocks;
  for (int i = 0; i < n; i += 10) {
    const int m = std::min(10, n - i);
    for (int k = 0; k < m; ++k) blocks += fmt("%8.0f", c[static_cast<std::size_t>(i + k)]);
    blocks += "\n";
    for (int k = 0; k < m; ++k) blocks += fmt("%8.1f", std::sqrt(c[static_cast<std::size_t>(i + k)]));
    blocks += "\n";
  }
  // Format 7 counts 10 points less than its full lines: 601 lines give 6000 points.
  std::string f7 = "PbSO4 QC5 layout\n" + std::string(16, ' ') + "   0.025\n  10.000\n 1000.0  1000.0\n";
  f7 += lines_of(6010, 10, [&](int i) { return fmt(" 1%6.0f", i < n ? c[static_cast<std::size_t>(i)] : 0.0); });
  f7 += "  -1000\n";
  std::string f10 = "l1\nl2\nl3\nl4\n" + range;
  f10 += lines_of(n, 5, [&](int i) { return fmt("%6.0f%10.0f", 1.0, c[static_cast<std::size_t>(i)]); });
  const std::vector<Case> cases = {
      {2, "f2.dat", range.substr(0, range.size() - 1) + "  PbSO4 free\n" + free_counts(n), 0, n},
      {3, "f3.dat", range + pairs(6), 1, n},
      {4, "f4.dat",
       "line one\n" + std::string(32, ' ') + "PbSO4 QB3\nline three\n 0 0 10.0 0 0 0 0 0 0.025\n6001\n" + pairs(8), 3,
       n},
      {5, "f5.dat", range + blocks, 4, n},
      {6, "f6.dat", std::string("PbSO4 K5.3\nl2\nl3\n") + monitors + "\n" + range + free_counts(n),
       5, n},
      {7, "f7.dat", f7, 6, 6000},
      {8, "f8.dat", "PbSO4 HRPT\nl2\n" + range + free_counts(n) +
                        lines_of(n, 10, [&](int i) { return fmt(" %.3f", std::sqrt(c[static_cast<std::size_t>(i)])); }),
       8, n},
      {10, "f10.dat", f10, 11, n},
  };
  int slot = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE("format " + std::to_string(k.format));
    graviel_test::write_file(dir / k.file, k.text);
    ASSERT_TRUE(load(G, dir / k.file, k.format)) << last_box();
    ++slot;
    ASSERT_EQ(G.Plot_State.Npat, slot);
    expect_pbso4(G, slot, k.points);
    EXPECT_EQ(G.Graviel_Params.TV_format(slot), k.tv);
    EXPECT_EQ(G.Graviel_Params.sigma(slot), 1);
    EXPECT_EQ(G.Graviel_Params.data_file(slot).title, k.file);
    // Sigmas, from the layout's own rule (the loader keeps them in column 1 for the last load).
    for (int i : {1, 100, k.points}) {
      const double y = c[static_cast<std::size_t>(i - 1)];
      double expected = std::sqrt(y);
      if (k.format == 6) expected = std::sqrt(4.0 * y);  // (m1 / m2)^2 with monitors 2000 and 1000
      if (k.format == 5) expected = std::round(std::sqrt(y) * 10.0) / 10.0;
      if (k.format == 8) expected = std::round(std::sqrt(y) * 1000.0) / 1000.0;
      EXPECT_NEAR(G.Graviel_Params.sigY(i, 1), expected, 1.0E-9) << "point " << i;
    }
  }
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "PbSO4 HRPT");
  EXPECT_DOUBLE_EQ(G.Pattern_Readers.mean_counters, 1.0);
  // The title of format 2 is what follows the range; the loads after it kept slot 1 as it was.
  expect_pbso4(G, 1, n);
}

// Format 2 takes its range only from a "Thmin Step Thmax" line: a BANK line is passed over like
// any text line, and a TSAMP after the range is part of the title.
TEST(GravielPatternReaders, FreeFormatRangeLineOnly) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 100);
  Silent silent(G);
  const auto dir = graviel_test::scratch("free_bank");
  graviel_test::write_file(dir / "bank.dat", "PbSO4 bank\nBANK 1 5 5 CONST 1000.0 50.0 0 0 STD\n"
                                             "10.0 0.5 12.0 my sample TSAMP 295.5\n1 2 3 4 5\n");
  ASSERT_TRUE(load(G, (dir / "bank.dat").string(), 2)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 5);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 10.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(5, 1), 12.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(5, 1), 5.0);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "my sample TSAMP 295.5");
  // The title is kept to the pattern title's 256 characters.
  const std::string long_title(256, 't');
  graviel_test::write_file(dir / "long.dat", "10.0 0.5 12.0 " + long_title + "cut off\n1 2 3 4 5\n");
  ASSERT_TRUE(load(G, (dir / "long.dat").string(), 2)) << last_box();
  EXPECT_EQ(G.Text_Fonts.legend_main.text, long_title);
  // The words after the range are the title also when a line before it holds the same words; a
  // range of three numbers alone leaves the title as it was.
  graviel_test::write_file(dir / "same.dat", "my sample\n10.0 0.5 12.0 my sample\n1 2 3 4 5\n");
  G.Text_Fonts.legend_main.text = "before";
  ASSERT_TRUE(load(G, (dir / "same.dat").string(), 2)) << last_box();
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "my sample");
  graviel_test::write_file(dir / "bare.dat", "my sample\n10.0 0.5 12.0\n1 2 3 4 5\n");
  G.Text_Fonts.legend_main.text = "before";
  ASSERT_TRUE(load(G, (dir / "bare.dat").string(), 2)) << last_box();
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "before");
  // The columns are blank-separated: a range written with commas and one word is two columns.
  graviel_test::write_file(dir / "comma.dat", "10.0,0.5,12.0 sample\n1 2 3 4 5\n");
  G.Text_Fonts.legend_main.text = "before";
  ASSERT_TRUE(load(G, (dir / "comma.dat").string(), 2)) << last_box();
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 5);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "before");
  // The title is taken with the range, before its checks: a refused range leaves it taken.
  graviel_test::start(G, platform::Script().box(1), 6, 100);
  graviel_test::write_file(dir / "down.dat", "20.0 0.5 10.0 refused sample\n1 2 3\n");
  EXPECT_FALSE(load(G, (dir / "down.dat").string(), 2));
  EXPECT_EQ(graviel_test::box_texts().at(0), "! THmin <= THmax !");
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "refused sample");
}

// Format 2 counts the columns of every line it reads before trying it as the range line: a
// "-NaN" column, on a line before the range or on the range line itself, fails the load.
TEST(GravielPatternReaders, FreeFormatColumnCountFailsTheLoad) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("free_nan_column");
  for (const char* text : {"my -NaN sample\n10.0 0.5 12.0\n1 2 3 4 5\n", "10.0 0.5 12.0 -NaN\n1 2 3 4 5\n"}) {
    SCOPED_TRACE(text);
    graviel_test::start(G, platform::Script().box().box(), 6, 100);
    graviel_test::write_file(dir / "nan.dat", text);
    EXPECT_FALSE(load(G, (dir / "nan.dat").string(), 2));
    const auto boxes = graviel_test::box_texts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("is -NaN !!"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find(" Error reading the \"2Theta_min step 2Theta_max\" line"), std::string::npos) << boxes[1];
  }
  graviel_test::fs::remove_all(dir);
}

// The library's readers of the same layouts give the same points.
TEST(GravielPatternReaders, SameFilesAsTheLibraryReaders) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 7000);
  Silent silent(G);
  const std::string xra = std::string(KSX_EXAMPLES_DIR) + "/pbso4_xray/PBSO4.XRA";
  ASSERT_TRUE(load(G, xra, 11)) << last_box();
  namespace dp = KSX_Diffraction_Patterns;
  dp::Diffraction_Pattern lib;
  dp::Read_Diffraction_Pattern(xra, lib, std::string_view("GSAS"));
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Text;
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), lib.npts);
  for (int i = 1; i <= lib.npts; ++i) {
    ASSERT_NEAR(G.Graviel_Params.X(i, 1), lib.x[static_cast<std::size_t>(i - 1)], 1.0E-9);
    ASSERT_NEAR(G.Graviel_Params.Y(i, 1), lib.y[static_cast<std::size_t>(i - 1)], 1.0E-9);
  }
  expect_pbso4(G, 1, 6001);
  EXPECT_EQ(G.Graviel_Params.TV_format(1), 12);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 1), std::sqrt(pbso4_counts()[1]));

  // The QC5 and HRPT layouts of a part of the same counts.
  const auto dir = graviel_test::scratch("library");
  const auto& c = pbso4_counts();
  const int n = 400;
  std::string f7 = "PbSO4 QC5 layout\n" + std::string(16, ' ') + "   0.025\n  10.000\n 1000.0   500.0\n";
  f7 += lines_of(n + 10, 10, [&](int i) { return fmt(" 2%6.0f", c[static_cast<std::size_t>(i)]); }) + "  -1000\n";
  // Eight columns a value, which both free format and the library's fixed columns read.
  std::string f8 = "PbSO4 HRPT\nl2\n   10.000   0.025   19.975\n" +
                   lines_of(n, 10, [&](int i) { return fmt("%8.0f", c[static_cast<std::size_t>(i)]); }) +
                   lines_of(n, 10, [&](int i) { return fmt("%8.3f", std::sqrt(c[static_cast<std::size_t>(i)]) + 1.0); });
  const std::vector<std::tuple<int, std::string, const char*>> layouts = {{7, f7, "QC5"}, {8, f8, "HRPT"}};
  for (const auto& [format, text, mode] : layouts) {
    SCOPED_TRACE(mode);
    const fs::path path = dir / (std::string(mode) + ".dat");
    graviel_test::write_file(path, text);
    ASSERT_TRUE(load(G, path, format)) << last_box();
    dp::Diffraction_Pattern other;
    dp::Read_Diffraction_Pattern(path.string(), other, std::string_view(mode));
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Text;
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), other.npts);
    for (int i = 1; i <= other.npts; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      ASSERT_NEAR(G.Graviel_Params.X(i, G.Plot_State.Npat), other.x[k], 1.0E-9) << i;
      ASSERT_NEAR(G.Graviel_Params.Y(i, G.Plot_State.Npat), other.y[k], 1.0E-9) << i;
      ASSERT_NEAR(G.Graviel_Params.sigY(i, 1), std::sqrt(other.sigma[k]), 1.0E-6 * G.Graviel_Params.sigY(i, 1)) << i;
    }
  }
}


// Format 7: at most Max_Points / 10 data lines, the last line before the end line not counted;
// a file without an end line is read to that limit and loaded, never refused for Max_Points.
TEST(GravielPatternReaders, Format7LinesAndLimit) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("instrm7");
  const auto data_line = [](int counter, int y0) {
    std::string l;
    char buf[16];
    for (int k = 0; k < 10; ++k) std::snprintf(buf, sizeof buf, "%2d%6d", counter, y0 + k), l += buf;
    return l + "\n";
  };
  const std::string head = "title 7\n" + std::string(16, ' ') + "   0.050\n  10.000\n  2000.0  1000.0\n";
  std::string three;
  for (int l = 0; l < 3; ++l) three += data_line(2, 100 + 10 * l);
  std::string eight;
  for (int l = 0; l < 8; ++l) eight += data_line(1, 100 + 10 * l);
  const struct {
    const char* name;
    std::string text;
    int points;
  } cases[] = {{"end line after three", head + three + " 1 -1000\n", 20}, {"no end line, 8 lines", head + eight, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    graviel_test::start(G, platform::Script(), 6, 50);
    Silent silent(G);
    graviel_test::write_file(dir / "a.dat", c.text);
    ASSERT_TRUE(load(G, dir / "a.dat", 7));
    EXPECT_TRUE(platform::Scripted.of("box").empty());
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), c.points);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(c.points, 1), 10.0 + (c.points - 1) * 0.05);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(12, 1), 111.0);
    const double counter = c.points == 20 ? 2.0 : 1.0;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(12, 1), std::sqrt(111.0 * 2.0 / counter));
    EXPECT_DOUBLE_EQ(G.Pattern_Readers.mean_counters, counter);
  }
  fs::remove_all(dir);
}

// Bad files: a clear message naming the file and the line, the slot given back and the pattern
// loaded before kept.
TEST(GravielPatternReaders, BadFilesAreRefusedAndEarlierPatternsStay) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("instrm_bad");
  struct Case {
    int format;
    std::string text;
    std::string message;  // part of the box text
  };
  const std::vector<Case> cases = {
      {2, "10.0 0.5 12.0\n1 2 3\n", "the file ends before value 4 of 5\n(line 2)"},
      {2, "10.0 0.5 12.0\n1 2 x 4 5\n", "Error reading intensities\n(line 2)"},
      {2, "20.0 0.1 10.0\n1 2 3\n", "! THmin <= THmax !"},
      {2, "10.0 0.0 12.0\n1 2 3\n", "! Problem with THmin, step & THmax !\n(line 1)"},
      // The order of start and end is checked first, then the count: a descending range, and an
      // end just below the start, are refused for their order; one point for its count.
      {2, "20.0 -0.1 10.0\n1 2 3\n", "! THmin <= THmax !"},
      {2, "10.0 0.1 9.96\n1 2 3\n", "! THmin <= THmax !"},
      {2, "10.0 20.0 12.0\n1 2 3\n", "! Problem with THmin, step & THmax !\n(line 1)"},
      {2, "10.0 -0.1 12.0\n1 2 3\n", "! Problem with THmin, step & THmax !\n(line 1)"},
      // More points than the store holds fail before the counts are read.
      {2, "10.0 0.01 12.0\n1 2 3\n", "! NPTS = 50. Please increase MaxPoints in \"graviel.set !"},
      {3, "10.0 0.01 12.0\n 1   100\n", "! NPTS = 50. Please increase MaxPoints in \"graviel.set !"},
      {2, std::string(15, 'a') + "\n" + "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\n",
       " Error reading the \"2Theta_min step 2Theta_max\" line\n(line 15)"},  // the range line within 15 lines
      {2, "title\n" + [] { std::string c; for (int k = 0; k < 14; ++k) c += "! note\n"; return c; }() + "10.0 0.5 12.0\n1 2 3 4 5\n",
       " Error reading the \"2Theta_min step 2Theta_max\" line\n(line 15)"},  // comment lines count among the 15
      {5, "10.0 0.01 12.0\n", "! NPTS = 201. Please increase MaxPoints in \"graviel.set !"},  // the file's count
      // Format 5 checks no range, but a zero step has no count (a division by zero) and an end
      // before the start with a positive step no point: neither is loaded.
      {5, "10.0 0.0 12.0\n", "! Problem with THmin, step & THmax !"},
      {5, "12.0 0.5 10.0\n", "! Problem with THmin, step & THmax !"},
      {8, "t\nl2\n10.0 0.5 19.5\n1 2 3 4 5 6 7 8 9 10\n1 2 3 4 5 6 7 8 9 10\n1 2 zz\n",
       "Error reading standard deviations\n(line 6)"},  // the 20 counts in free format, then the deviations
      {3, "10.0 0.5 11.0\n 1   100 1   1x0 1   100\n", "Error reading data\n(line 2)"},
      {10, "l1\nl2\nl3\nl4\n10.0 0.5 11.0\n     0       100     1       100     1       100\n", " ! Zero time at     1point !"},
      {4, "1\n2\n3\n 0 0 190.0 0 0 0 0 0 0.025\n", "! Erroneous format: THmin > 180.00 !"},
      // A count of no point has no last point to check.
      {4, "1\n2\n3\n 0 0 10.0 0 0 0 0 0 0.025\n   0\n", "Error reading line 5\n(line 5)"},
      {12, "c\n10\n11\n0.5\nCu\n1.54\n", "No \"SCANDATA\" line before the end of the file\n(line 7)"},
      {12, "c\n50\n40\n", "! THmin <= THmax !"},
      {11, "title\nl2\nl3\nl4\nl5\nl6\nl7\nBANK 1 2 1 CONST 1000 2 0 0 STD\n", "BANK not found!"},
      // A file that ends before its BANK line is refused as one without a BANK line.
      {11, "title\nl2\n", "BANK not found!"},
      {11, "title\nBANK 1 2 1 CONST 1000 2 0 0 XYZ\n", " !! XYZ keyword not recognized by Graviel !!"},
      {11, "title\nBANK 1 2 1 CONST 1000 2 0 0 XYZABCDE\n", " !! XYZAB keyword not recognized by Graviel !!"},
      {11, "title\nBANK 1 2 1 RALF 1000 2 0 0 STD\n", " => Only BINTYP=CONST is allowed for standard data"},
      {11, "title\nBANK 1 2 1 CONS 1000 2 0 0 STD\n 1   100 1   100\n", " => Only BINTYP=CONST is allowed for standard data"},
      {11, "title\nBANK 1 3 1 CONST 1000 2 0 0 FXYE\n10 1 1\n", "Error reading data: the file ends before value 1 of 3\n(line 4)"},
      {11, "title\nBANK 1 3 1 CONST 1000 2 0 0 FXYE\n10 1 1\n20 2\n", "Error reading data: the file ends before value 3 of 3\n(line 5)"},
      // A file that ends before its range, or within the heading lines before it, is refused:
      // read on, it would load the range and counts of the file loaded before as its own.
      {4, "1\n2\n", "Error reading line 3"},
      {4, "1\n2\n3\n 0 0 10.0 0 0 0 0 0 0.025\n", "Error reading line 5"},
      {6, "t\nl2\nl3\n     5         0         0    0    1000.0    1000.0\n", "the file ends before value 1 of 3"},
      {8, "t\nl2\n", "the file ends before value 1 of 3"},
      {10, "l1\nl2\nl3\n", "Error reading lines 1-4"},
      {10, "l1\nl2\nl3\nl4\n", "Error reading the \"2Theta_min step 2Theta_max\" line"},
      {14, "h\n1 2\n", "no BANK line in the file"},
      {14, "h\n100 1 1\n", "no BANK line before the data\n(line 2)"},
      // Data that end before the last point are refused in every member that counts its points:
      // read on, the points not read would keep the counts of the file loaded before.
      {4, "1\n2\n3\n 0 0 10.0 0 0 0 0 0 0.025\n  12\n 1     100 1     100\n", "the file ends before point"},
      {5, "10.0 0.5 12.0\n     100     200     300     400     500\n", "the file ends before point 1 of 5"},
      {6, "t\nl2\nl3\n     5         0         0    0    1000.0    1000.0\n10.0 0.5 12.0\n1 2 3\n",
       "the file ends before value 4 of 5"},
      {10, "l1\nl2\nl3\nl4\n10.0 0.5 12.5\n     1       100     1       100     1       100     1       100     1       100\n",
       "the file ends before point"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("format " + std::to_string(k.format) + ": " + k.message);
    graviel_test::start(G, platform::Script().box(1).box(1), 6, 50);
    Silent silent(G);
    graviel_test::write_file(dir / "good.dat", "10.0 0.5 12.0\n5 6 7 8 9\n");
    ASSERT_TRUE(load(G, dir / "good.dat", 2));
    graviel_test::write_file(dir / "bad.dat", k.text);
    EXPECT_FALSE(load(G, dir / "bad.dat", k.format));
    EXPECT_EQ(G.Plot_State.Npat, 1);
    EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 5);
    EXPECT_EQ(G.Graviel_Params.Y(5, 1), 9.0);
    const auto boxes = platform::Scripted.of("box");
    ASSERT_FALSE(boxes.empty());
    const std::string text = boxes.back().box.text;
    EXPECT_NE(text.find(k.message), std::string::npos) << text;
    if (k.message.find("Zero time") != std::string::npos) {  // no title; its file and line follow the text
      EXPECT_EQ(boxes.back().box.title, "");
      EXPECT_NE(text.find("\n(" + dir.string() + "/bad.dat, line 6)"), std::string::npos) << text;
    }
    if (text.find("(line") != std::string::npos) {
      EXPECT_NE(boxes.back().box.title.find(dir.string() + "/bad.dat"), std::string::npos);
    }
  }
}

TEST(GravielPatternReaders, InstrumentEdgeCases) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50);
  Silent silent(G);
  const auto dir = graviel_test::scratch("instrm_edges");
  // Format 10, normalised: times 1, 2, 3 (mean 2) and counts 10, 10, 30 give 20, 10, 20.
  graviel_test::write_file(dir / "t.dat", "l1\nl2\nl3\nl4\n10.0 0.5 11.0\n     1        10     2        10     3        30\n");
  ASSERT_TRUE(load(G, dir / "t.dat", 10));
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 20.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 20.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 1), std::sqrt(10.0));
  // Format 3: intensity 0 and counter 0 become 1 and 1 (sigma 1); counter 4 on 400 gives 10.
  graviel_test::write_file(dir / "q.dat", "10.0 0.5 10.5\n 0     0 4   400\n");
  ASSERT_TRUE(load(G, dir / "q.dat", 3));
  EXPECT_EQ(G.Graviel_Params.Y(1, 2), 1.0);
  EXPECT_EQ(G.Graviel_Params.sigY(1, 1), 1.0);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 10.0);
  EXPECT_DOUBLE_EQ(G.Pattern_Readers.mean_counters, 2.5);
  // Format 7 with the second monitor below 1: ratio 1; a counter of 4 on 400 gives 10.
  std::string f7 = "t\n" + std::string(16, ' ') + "   0.500\n  10.000\n  5000.0     0.5\n";
  for (int l = 0; l < 2; ++l) f7 += " 4   400\n";  // a short line: the other pairs read as 0
  f7 += "  -1000\n";
  graviel_test::write_file(dir / "q7.dat", f7);
  ASSERT_TRUE(load(G, dir / "q7.dat", 7));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(3), 10);  // two lines before the end line: the first one counts
  EXPECT_EQ(G.Graviel_Params.sigY(1, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 3), 1.0);  // blank pairs read as 0 and become 1
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(10, 3), 14.5);
  // Format 8 with three points: intensities, then their deviations.
  graviel_test::write_file(dir / "h8.dat", "t\nl2\n10.0 0.5 11.0\n1 2 3\n0.5 0 2\n");
  ASSERT_TRUE(load(G, dir / "h8.dat", 8)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 3);
  EXPECT_EQ(G.Graviel_Params.Y(3, 4), 3.0);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 1.0);  // a deviation of 0 becomes 1
  // The range-line message of formats 5, 6, 8 and 10 has no leading blank, that of format 2 has.
  graviel_test::start(G, platform::Script().box(1).box(1).box(1).box(1), 6, 50);
  G.Plot_State.run_graviel_by_command_file = true;
  // A GSAS bank of an unknown type is refused in the box of GSAS data.
  graviel_test::write_file(dir / "x.gsa", "title\nBANK 1 2 1 CONST 1000 2 0 0 XYZ\n");
  EXPECT_FALSE(load(G, dir / "x.gsa", 11));
  ASSERT_FALSE(platform::Scripted.of("box").empty());
  EXPECT_EQ(platform::Scripted.of("box").back().box.title, "Graviel message: GSAS data");
  EXPECT_EQ(last_box(), " !! XYZ keyword not recognized by Graviel !!");
  for (const auto& [format, text, message] :
       {std::tuple<int, std::string, std::string>{5, "a b c\n", "Error reading the \"2Theta_min step 2Theta_max\" line"},
        {8, "t\nl2\nx y z\n", "Error reading the \"2Theta_min step 2Theta_max\" line"},
        {2, std::string(20, 'a') + "\n", " Error reading the \"2Theta_min step 2Theta_max\" line"}}) {
    graviel_test::write_file(dir / "r.dat", text);
    EXPECT_FALSE(load(G, dir / "r.dat", format));
    EXPECT_EQ(last_box().rfind(message, 0), 0u) << format << ": " << last_box();
  }
}

TEST(GravielPatternReaders, MultiBankFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 50);
  Silent silent(G);
  const auto dir = graviel_test::scratch("banks");
  graviel_test::write_file(dir / "one.dat", "10.0 0.5 11.0\n1 2 3\n");
  ASSERT_TRUE(load(G, dir / "one.dat", 2));
  // ISIS: two banks in slots 2 and 3, the sigmas in their own columns; x and y and sigma times
  // 1000, and with RALF divided by the bin width, the last point dropped.
  graviel_test::write_file(dir / "isis.dat",
                           "header\nBANK 1 RALF\n1000 1 0.1\n1002 2 0.2\n1006 3 0.3\n# note\nBANK 2\n2000 4 0.4\n2001 5 0.5\n2002 6 0.6\n");
  ASSERT_TRUE(load(G, dir / "isis.dat", 14)) << last_box();
  EXPECT_EQ(G.Plot_State.Npat, 3);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 3);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 2);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(3), 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 2), 1000.0 / 2.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 2), 2000.0 / 4.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 2), 200.0 / 4.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 3), 4000.0 / 1.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 3), 400.0);
  // Each bank is labelled by its slot; the pattern loaded before keeps its own label.
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "BANK_2");
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, "BANK_3");
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "one.dat");
  EXPECT_TRUE(G.Plot_State.data_tof);
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), std::sqrt(2.0));  // column 1 holds pattern 1's sigmas again
  EXPECT_EQ(G.Graviel_Params.sigma(1), 0);  // the sigma flags made again, all clear
  EXPECT_EQ(G.Graviel_Params.TV_format(3), 14);

  // GSAS: an FXYE bank, an ESD bank and an ALT RALF bank in three slots.
  graviel_test::start(G, platform::Script(), 8, 50);
  G.Plot_State.run_graviel_by_command_file = true;
  std::string alt;
  char b[96];
  std::snprintf(b, sizeof b, "%8.0f%7.4f%5.3f%8.0f%7.4f%5.3f\n", 32000.0, 5.0, 1.0, 32064.0, 7.0, 0.0);
  alt = b;
  graviel_test::write_file(dir / "g.gsa",
                           "title\nBANK 1 2 1 CONST 1000.0 2.0 0 0 FXYE\n1000.0 400 20\n1002.0 0 0\n"
                           "BANK 2 3 1 CONST 2000.0 1.0 0 0 ESD\n     100      10     200       0     300       3\n"
                           "BANK 3 2 1 RALF 32000 64 0 0 ALT\n" + alt);
  ASSERT_TRUE(load(G, dir / "g.gsa", 11)) << last_box();
  EXPECT_EQ(G.Plot_State.Npat, 3);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "BANK_1");
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, "g.gsa");  // the ALT bank has no bank label
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 10.02);  // centidegrees, as the bank's range: 1002 / 100
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 1.0);  // below 1.0E-5
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 3);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(3, 2), 20.02);  // centidegrees: 2000 / 100 + 2 x 1 / 100
  EXPECT_EQ(G.Graviel_Params.Y(3, 2), 300.0);
  // The last triplet stays a point with the width of the last bin (before, it only closed the
  // last bin); its deviation 0 becomes 1.0 before the width divides it.
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(3), 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 3), 1000.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 3), 5.0 * 1000.0 / 2.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 1), 1.0 * 1000.0 / 2.0);  // the sigma scaled as the counts
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 3), 1002.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 3), 7.0 * 1000.0 / 2.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 1), 1.0 * 1000.0 / 2.0);
  EXPECT_EQ(G.Graviel_Params.TV_format(3), 12);
  EXPECT_EQ(G.Pattern_Readers.gsas_x_kind, 1);
  // A constant-wavelength ALT CONST bank is in centidegrees: 32000 / 32 / 100 = 10 degrees, not 1000.
  graviel_test::start(G, platform::Script(), 8, 50);
  G.Plot_State.run_graviel_by_command_file = true;
  graviel_test::write_file(dir / "c.gsa", "title\nBANK 1 2 1 CONST 1000 2 0 0 ALT\n" + alt);
  ASSERT_TRUE(load(G, dir / "c.gsa", 11)) << last_box();
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 10.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 32064.0 / 3200.0);
  EXPECT_DOUBLE_EQ(G.Data_Import.x_start, 10.0);
  // The BANK line counts up to its column 128: a data type standing past column 80 is read.
  graviel_test::start(G, platform::Script(), 8, 50);
  G.Plot_State.run_graviel_by_command_file = true;
  const std::string wide = "BANK 1 2 1 CONST 1000 2 0 0" + std::string(70, ' ') + "FXY";
  ASSERT_GT(wide.size(), 80u);
  ASSERT_LE(wide.size(), 128u);
  graviel_test::write_file(dir / "w.gsa", "title\n" + wide + "\n10.0 400\n10.02 9\n");
  ASSERT_TRUE(load(G, dir / "w.gsa", 11)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 9.0);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "BANK_1");
  // The x, y and e of an FXYE point are free-format numbers: a point may run over line ends
  // (blank lines passed over), and the next point begins on a new line.
  graviel_test::start(G, platform::Script(), 8, 50);
  G.Plot_State.run_graviel_by_command_file = true;
  graviel_test::write_file(dir / "s.gsa", "title\nBANK 1 3 1 CONST 1000 2 0 0 FXYE\n1000 400\n\n20 7\n1002\n9 3\n1004 16 4\n");
  ASSERT_TRUE(load(G, dir / "s.gsa", 11)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 10.02);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 9.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 16.0);
  EXPECT_EQ(G.Graviel_Params.sigY(3, 1), 4.0);
  // A two-point STD bank read in a fresh store (a command-file run: no question).
  const auto load_std_bank = [&](const std::string& file, const std::string& text) {
    graviel_test::start(G, platform::Script(), 8, 50);
    G.Plot_State.run_graviel_by_command_file = true;
    graviel_test::write_file(dir / file, text);
    return load(G, dir / file, 11) && G.Graviel_Params.nombre_de_points(1) == 2;
  };
  // A STD bank may step down: its points descend from BCOEF1.
  ASSERT_TRUE(load_std_bank("down.gsa", "title\nBANK 1 2 1 CONST 2000 -2 0 0 STD\n 1   400 4   100\n")) << last_box();
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 20.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 19.98);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 1), 5.0);
  // The counter number of a STD pair is an F2.0 field: written with its point it reads the same.
  ASSERT_TRUE(load_std_bank("real.gsa", "title\nBANK 1 2 1 CONST 2000 2 0 0 STD\n1.   4004.   400\n")) << last_box();
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 1), 20.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 1), 10.0);
  // A STD or ESD bank of step 0 is read: its points stand at one angle, and the plot window of
  // that single angle is widened as for a bank of one point.
  for (const char* bank : {"BANK 1 2 1 CONST 1000 0 0 0 STD\n 1   100 1   400\n", "BANK 1 2 1 CONST 1000 0 0 0 ESD\n     100      10     400      20\n"}) {
    SCOPED_TRACE(bank);
    ASSERT_TRUE(load_std_bank("flat.gsa", std::string("title\n") + bank)) << last_box();
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 10.0);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 10.0);
    EXPECT_EQ(G.Graviel_Params.Y(2, 1), 400.0);
    dessin(G);
    EXPECT_LT(G.Plot_State.zoom_Xmin, 10.0);
    EXPECT_GT(G.Plot_State.zoom_Xmax, 10.0);
    EXPECT_TRUE(std::isfinite(G.Plot_Driver.coef_gr_X));
    EXPECT_GT(G.Plot_Driver.coef_gr_X, 0.0);
  }
}

// A slot that held a pattern before (here the second pattern, taken out when pattern 1 is put
// back after a profile fit) is labelled by the file now read into it: the label that pattern
// left does not count as one the GSAS reader gave.
TEST(GravielPatternReaders, AGsasBankInAUsedSlotIsLabelledByItsFile) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 50);
  Silent silent(G);
  const auto dir = graviel_test::scratch("used_slot");
  graviel_test::write_file(dir / "one.dat", "10.0 0.5 11.0\n1 2 3\n");
  graviel_test::write_file(dir / "two.dat", "10.0 0.5 11.0\n4 5 6\n");
  ASSERT_TRUE(load(G, dir / "one.dat", 2));
  ASSERT_TRUE(load(G, dir / "two.dat", 2));
  ASSERT_EQ(G.Graviel_Params.data_file(2).title, "two.dat");
  graviel::harvel_file_features(G);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  graviel_test::write_file(dir / "s.gsa", "title\nBANK 1 2 1 CONST 2000 2 0 0 STD\n 1   400 4   100\n");
  ASSERT_TRUE(load(G, dir / "s.gsa", 11)) << last_box();
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "s.gsa");
  fs::remove_all(dir);
}

TEST(GravielPatternReaders, CpiAndRigakuFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 5000);
  Silent silent(G);
  const auto dir = graviel_test::scratch("cpi");
  std::string cpi = "comment\n10.0\n90.0\n0.02\nCu\n1.5406\nother\nSCANDATA\n";
  for (int i = 0; i < 4001; ++i) cpi += std::to_string(100 + i % 7) + "\n";
  graviel_test::write_file(dir / "a.cpi", cpi);
  ASSERT_TRUE(load(G, dir / "a.cpi", 12)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 4001);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(4001, 1), 90.0);
  EXPECT_EQ(G.Graviel_Params.Y(8, 1), 100.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5406);

  graviel_test::write_file(dir / "r.txt", "Sample\tquartz\nStart\t5\nStep\t9\n10.00\t125\n1.0E+02\t5\n# c\n10.02,130\n");
  ASSERT_TRUE(load(G, dir / "r.txt", 15)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 2);
  EXPECT_NEAR(G.Data_Import.x_step, 0.02, 1.0E-12);  // from the data, not the header
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 1), std::sqrt(125.0));
  EXPECT_EQ(G.Graviel_Params.Y(2, 2), 130.0);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "quartz");

  graviel_test::write_file(dir / "r.asc",
                           "*SAMPLE\t= corundum\n*WAVE_LENGTH1\t= 1.5405\n*START\t= 20\n*STEP\t= 0.5\n*COUNT\t= 3\n1,2,3\n*END\n9 9 9\n");
  ASSERT_TRUE(load(G, dir / "r.asc", 15)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(3), 3);
  EXPECT_EQ(G.Graviel_Params.Y(3, 3), 3.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(3, 3), 21.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(3), 1.5405);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 1), std::sqrt(2.0));
  EXPECT_EQ(G.Text_Fonts.legend_main.text, " corundum");  // the value after "=" whole
  // A Sample line with no value gives a blank title, not the title of the file read before.
  graviel_test::write_file(dir / "s.asc", "*SAMPLE\t=\n*START\t= 20\n*STEP\t= 0.5\n*COUNT\t= 1\n4\n*END\n");
  ASSERT_TRUE(load(G, dir / "s.asc", 15)) << last_box();
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "");
  G.Text_Fonts.legend_main.text = "quartz";
  graviel_test::write_file(dir / "s.txt", "Sample\t\nStep\t9\n10.00\t125\n10.02\t130\n");
  ASSERT_TRUE(load(G, dir / "s.txt", 15)) << last_box();
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "");
  // A last data line without its y ends the data there: the points before it load.
  graviel_test::write_file(dir / "t.txt", "Step\t9\n10.00\t125\n10.02\t130\n10.04\t\n# end\n\n");
  ASSERT_TRUE(load(G, dir / "t.txt", 15)) << last_box();
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 2);
  EXPECT_NEAR(G.Data_Import.x_step, 0.02, 1.0E-12);

  // A count equal to the store's capacity is refused with that count; a file shorter than its
  // count is refused; another extension is not a Rigaku file.
  graviel_test::start(G, platform::Script().box(1).box(1).box(1).box(1), 6, 5000);
  G.Plot_State.run_graviel_by_command_file = true;
  graviel_test::write_file(dir / "big.asc", "*COUNT\t= 5000\n");
  EXPECT_FALSE(load(G, dir / "big.asc", 15));
  EXPECT_EQ(last_box(), "! NPTS = 5000. Please increase MaxPoints in \"graviel.set !");
  graviel_test::write_file(dir / "big.asc", "*COUNT\t= 4999\n");
  EXPECT_FALSE(load(G, dir / "big.asc", 15));
  EXPECT_EQ(last_box(), "Error reading Y data\n(the file ends before point 1 of 4999)\n(line 2)");
  graviel_test::write_file(dir / "r.raw", "1 2\n");
  EXPECT_FALSE(load(G, dir / "r.raw", 15));
  EXPECT_EQ(last_box(), "Extension and data file format not compatible");
  // A count of 0 loads an empty pattern; a text file without a point is refused, the reason on
  // a line of its own.
  graviel_test::write_file(dir / "zero.asc", "*COUNT\t= 0\n*END\n");
  ASSERT_TRUE(load(G, dir / "zero.asc", 15)) << last_box();
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), 0);
  graviel_test::write_file(dir / "none.txt", "Sample\tx\nStep\t1\n");
  EXPECT_FALSE(load(G, dir / "none.txt", 15));
  EXPECT_EQ(last_box(), "Error reading X and Y data\n(no data point in the file)\n(line 3)");
  // A text file reaches the store's capacity: the box, then the pattern keeps MaxPoints points,
  // also when the file holds no more than that; the reading stops there, so that a line after
  // them that would not read is not reached.
  for (const int lines : {10, 12, 13}) {
    graviel_test::start(G, platform::Script().box(1), 6, 10);
    std::string t = "Step\t0.1\n";
    for (int i = 0; i < lines; ++i) t += std::to_string(10 + i) + ".0\t" + (lines == 13 && i == 11 ? std::string() : std::to_string(100 + i)) + "\n";
    graviel_test::write_file(dir / "cap.txt", t);
    ASSERT_TRUE(load(G, dir / "cap.txt", 15)) << lines;
    EXPECT_EQ(last_box(), "! NPTS = 11. Please increase MaxPoints in \"graviel.set !") << lines;
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 10) << lines;
  }
  graviel_test::start(G, platform::Script().box(1), 6, 5000);
  G.Plot_State.run_graviel_by_command_file = true;
  EXPECT_FALSE(load(G, dir / "r.raw", 15));
  EXPECT_EQ(last_box(), "Extension and data file format not compatible");
  EXPECT_EQ(G.Plot_State.Npat, 0);
  // Files that would load with what the store held are refused: a Rigaku ASCII file without a
  // point count, a Rigaku text line without its y (not the end of the data), a CPI file shorter
  // than its range.
  const struct {
    const char* name;
    std::string text;
    int format;
    const char* words;
  } refused[] = {
      {"nocount.asc", "*SAMPLE\t= corundum\n*START\t= 20\n*STEP\t= 0.5\n", 15, "*COUNT"},
      {"gap.txt", "Step\t0.02\n10.00\t125\n10.02\t\n10.04\t130\n", 15, "Error reading Y data"},
      {"short.cpi", cpi.substr(0, cpi.find("SCANDATA") + 9) + "1\n2\n", 12, "the file ends before point 3 of 4001"},
      {"nan.cpi", cpi.substr(0, cpi.find("SCANDATA") + 9) + "1\nNaN\n" + cpi.substr(cpi.find("SCANDATA") + 13), 12,
       "Error reading data\n(line 10)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    graviel_test::start(G, platform::Script().box(1), 6, 5000);
    G.Plot_State.run_graviel_by_command_file = true;
    graviel_test::write_file(dir / r.name, r.text);
    EXPECT_FALSE(load(G, dir / r.name, r.format));
    EXPECT_NE(last_box().find(r.words), std::string::npos) << last_box();
    EXPECT_EQ(G.Plot_State.Npat, 0);
  }
}

// The CPI header values and counts are read in free format: a blank line before one is passed
// over, and the value is taken from the next line that holds one.
TEST(GravielPatternReaders, CpiValuesRunPastBlankLines) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50);
  Silent silent(G);
  const auto dir = graviel_test::scratch("cpi_blank");
  graviel_test::write_file(dir / "b.cpi", "comment\n\n10.0\n10.4\n \n0.2\nCu\n\n1.5406\nSCANDATA\n100\n\n \n200 7\n\n300\n");
  ASSERT_TRUE(load(G, dir / "b.cpi", 12)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(3, 1), 10.4);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 200.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 300.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5406);
  fs::remove_all(dir);
}

// The values of every Rigaku ASCII data line are counted before they are read: a "-NaN" field
// shows the count's warning, in the order of the lines; a value among the pattern's counts that
// is no finite number is then refused at its line, one past the count is read all the same.
TEST(GravielPatternReaders, RigakuAsciiCountsWarnOfNaN) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("asc_nan");
  const struct {
    const char* data;
    bool loads;
    std::vector<std::string> boxes;
  } cases[] = {
      {"1,-NaN,3\n", false, {" ==> Error reading: string  2 is -NaN !!", "Error reading Y data\n(line 4)"}},
      {"1 2\n-NaN 3\n", false, {" ==> Error reading: string  1 is -NaN !!", "Error reading Y data\n(line 5)"}},
      {"1 NaN 3\n", false, {"Error reading Y data\n(line 4)"}},
      {"1 2 3 -NaN\n! c\n4 -NaN\n", true,
       {" ==> Error reading: string  4 is -NaN !!", " ==> Error reading: string  2 is -NaN !!"}},
      {"1 2 3\ninf NaN\n", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    graviel_test::start(G, platform::Script().box(1).box(1).box(1), 6, 50);
    graviel_test::write_file(dir / "n.asc", std::string("*START\t= 20\n*STEP\t= 0.5\n*COUNT\t= 3\n") + c.data + "*END\n");
    EXPECT_EQ(load(G, dir / "n.asc", 15), c.loads);
    EXPECT_EQ(graviel_test::box_texts(), c.boxes);
    if (c.loads) {
      ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
      EXPECT_EQ(G.Graviel_Params.Y(3, 1), 3.0);
    }
  }
  fs::remove_all(dir);
}

// Multi-bank time of flight: y and sigma are stored times 1000 whatever the heading says; the
// first line that is not three numbers (a blank line too) ends the whole file, also when another
// bank follows; RALF on a later BANK line divides every bank; and a point before any BANK line
// is refused at its line.
TEST(GravielPatternReaders, MultiBankEndsAtALineWithoutThreeNumbers) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 50);
  Silent silent(G);
  const auto dir = graviel_test::scratch("banks_end");
  struct Case {
    const char* text;
    int banks;
    std::vector<int> points;  // per bank
    double y11;               // Y(1, 1)
  } cases[] = {
      {"title\nfac_y 2\nBANK 1\n1000 1 0.5\n1010 2 0.5\n# note\n1020 3 0.5\n\n1030 4 0.5\nBANK 2\n2000 3 1\n", 1, {3}, 1000.0},
      {"title\nBANK 1\n1000 1 0.5\n1010 2\n1020 3 0.5\n", 1, {1}, 1000.0},
      {"title\nBANK 1\n1000 1 0.5\n1010 2 0.5\nEND\n", 1, {2}, 1000.0},
      // Only a line whose first character is "!" or "#" is a comment: an indented one ends the file.
      {"title\nBANK 1\n1000 1 0.5\n  # note\n1010 2 0.5\n", 1, {1}, 1000.0},
      {"title\nBANK 1\n1000 1 0.5\n1002 2 0.5\n1006 3 0.5\nBANK 2 RALF\n2000 4 0.4\n2001 5 0.5\n", 2, {2, 1}, 500.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    graviel_test::start(G, platform::Script(), 8, 50);
    G.Plot_State.run_graviel_by_command_file = true;
    graviel_test::write_file(dir / "b.dat", c.text);
    ASSERT_TRUE(load(G, dir / "b.dat", 14)) << last_box();
    ASSERT_EQ(G.Plot_State.Npat, c.banks);
    for (int b = 1; b <= c.banks; ++b) EXPECT_EQ(G.Graviel_Params.nombre_de_points(b), c.points[static_cast<std::size_t>(b - 1)]) << b;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), c.y11);
  }
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 2), 4000.0);  // the RALF bank's bin of 1

  const struct {
    const char* text;
    const char* words;
  } bad[] = {{"title\n1000 1 0.5\nBANK 1\n", "no BANK line before the data\n(line 2)"},
             {"title\nheading\n", "no BANK line in the file"},
             {"title\nBANK 1\n1000 nan 0.5\n", "not a finite number\n(line 3)"},
             {"title\nBANK 1\n1000 1 0.5\ninfinity 1 0.5\n", "not a finite number\n(line 4)"}};
  for (const auto& k : bad) {
    SCOPED_TRACE(k.text);
    graviel_test::start(G, platform::Script().box(), 8, 50);
    G.Plot_State.run_graviel_by_command_file = true;
    graviel_test::write_file(dir / "bad.dat", k.text);
    EXPECT_FALSE(load(G, dir / "bad.dat", 14));
    EXPECT_NE(last_box().find(k.words), std::string::npos) << last_box();
    EXPECT_EQ(G.Plot_State.Npat, 0);
  }
}

// Format 8: the point count is trunc((end - start) / step + 1.5), and the counts and then the
// deviations are read in free format over as many lines as they take, each block from a new line.
TEST(GravielPatternReaders, Format8FreeFormatBlocks) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 50);
  Silent silent(G);
  const auto dir = graviel_test::scratch("instrm8_free");
  graviel_test::write_file(dir / "h8.dat", "HRPT run\nl2\n0.0 1.0 2.6\n1 2\n3 4\n5 6 7 0\n");
  ASSERT_TRUE(load(G, dir / "h8.dat", 8)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 4);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(4, 1), 3.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 3.0);
  EXPECT_EQ(G.Graviel_Params.Y(4, 1), 4.0);
  EXPECT_EQ(G.Graviel_Params.sigY(1, 1), 5.0);
  EXPECT_EQ(G.Graviel_Params.sigY(3, 1), 7.0);
  EXPECT_EQ(G.Graviel_Params.sigY(4, 1), 1.0);  // a deviation of 0 becomes 1
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "HRPT run");
  // The title field holds 256 characters.
  graviel_test::write_file(dir / "long.dat", std::string(300, 't') + "\nl2\n0.0 1.0 2.6\n1 2 3 4\n5 6 7 8\n");
  ASSERT_TRUE(load(G, dir / "long.dat", 8)) << last_box();
  EXPECT_EQ(G.Text_Fonts.legend_main.text, std::string(256, 't'));
  // A count or deviation that is no finite number is no number.
  for (const char* text : {"HRPT run\nl2\n0.0 1.0 2.6\n1 inf 3 4\n5 6 7 8\n", "HRPT run\nl2\n0.0 1.0 2.6\n1 2 3 4\n5 6 nan 8\n"}) {
    SCOPED_TRACE(text);
    graviel_test::start(G, platform::Script().box(), 8, 50);
    G.Plot_State.run_graviel_by_command_file = true;
    graviel_test::write_file(dir / "inf.dat", text);
    EXPECT_FALSE(load(G, dir / "inf.dat", 8));
    EXPECT_NE(last_box().find("Error reading"), std::string::npos) << last_box();
  }
}

// Headers read in free format run over as many lines as their numbers need: the range of format 5
// and the nine numbers of line 4 of format 4 (the words after the ninth are passed over). Format 4
// has no end in its header and leaves the scan end as it was.
TEST(GravielPatternReaders, FreeFormatHeadersRunOverLines) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 50);
  Silent silent(G);
  const auto dir = graviel_test::scratch("instrm_free_headers");
  std::string f5 = "10.0 0.5\n  11.0\n";
  for (int k = 0; k < 3; ++k) f5 += fmt("%8.0f", 100.0 + k);
  f5 += "\n";
  for (int k = 0; k < 3; ++k) f5 += fmt("%8.1f", 10.0 + k);
  f5 += "\n";
  graviel_test::write_file(dir / "s5.dat", f5);
  ASSERT_TRUE(load(G, dir / "s5.dat", 5)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(3, 1), 11.0);
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 102.0);
  const std::string head = "1\n" + std::string(32, ' ') + "title\nrun\n";
  const std::string data = "   2\n 4     400 4     900\n";
  for (const std::string& scan : {std::string("0 0 10.0 0 0 0 0 0 0.5 deg\n"), std::string("0 0 10.0 0 0\n 0 0\n 0 0.5\n")}) {
    G.Data_Import.x_end = -1.0;
    graviel_test::write_file(dir / "q4.dat", head + scan + data);
    ASSERT_TRUE(load(G, dir / "q4.dat", 4)) << scan << last_box();
    const int p = G.Plot_State.Npat;
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(p), 2) << scan;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, p), 10.0) << scan;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, p), 10.5) << scan;
    EXPECT_EQ(G.Graviel_Params.Y(2, p), 900.0) << scan;
    EXPECT_EQ(G.Data_Import.x_end, -1.0) << scan;
  }
}

// The time-of-flight reader labels each bank " BANK: " and its bank number, which counts on
// from the slot before the first one it fills.
TEST(GravielPatternReaders, BankLabelsOfTheReaderNameTheBankNumber) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 50);
  const auto dir = graviel_test::scratch("instrm14_labels");
  graviel_test::write_file(dir / "t.dat", "header\nBANK 1\n1000 1 0.1\nBANK 2\n2000 4 0.4\n");
  G.Plot_State.current_file_name = (dir / "t.dat").string();
  G.Plot_State.Npat = 3;
  // The loader gives the banks their own sigma columns before it calls this reader.
  G.Data_Import.keep_sigmas = true;
  allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
  ASSERT_TRUE(reopen_data_unit(G, G.Plot_State.current_file_name));
  lecture_fichier_instrm14(G);
  G.Data_Import.data_unit.close();
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, " BANK: 3");
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, " BANK: 4");
}

// Format 5 checks neither the order of start and end nor the sign of the step: a descending
// range whose count gives points is read as written.
TEST(GravielPatternReaders, Format5DescendingRange) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 50);
  Silent silent(G);
  const auto dir = graviel_test::scratch("instrm4_descending");
  std::string f5 = "20.0 -0.5 18.0\n";
  for (int k = 0; k < 5; ++k) f5 += fmt("%8.0f", 100.0 + k);
  f5 += "\n";
  for (int k = 0; k < 5; ++k) f5 += fmt("%8.1f", 10.0 + k);
  f5 += "\n";
  graviel_test::write_file(dir / "s5.dat", f5);
  ASSERT_TRUE(load(G, dir / "s5.dat", 5)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 5);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 20.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(5, 1), 18.0);
  EXPECT_EQ(G.Graviel_Params.Y(5, 1), 104.0);
}

// Formats 3, 4 and 10: a pair missing at the end of a short data line reads as blank fields (0),
// which the fix-ups then treat as any zero.
TEST(GravielPatternReaders, ShortFixedDataLinesReadAsBlank) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 50);
  Silent silent(G);
  const auto dir = graviel_test::scratch("instrm_short_lines");
  graviel_test::write_file(dir / "q3.dat", "10.0 0.5 12.0\n 4   400 4   400 4   400 4   400\n");
  ASSERT_TRUE(load(G, dir / "q3.dat", 3)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 5);
  EXPECT_EQ(G.Graviel_Params.sigY(4, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.Y(5, 1), 1.0);  // counter 0 and count 0 become 1
  EXPECT_EQ(G.Graviel_Params.sigY(5, 1), 1.0);
  graviel_test::write_file(dir / "q4.dat", "1\n2\n3\n 0 0 10.0 0 0 0 0 0 0.5\n   5\n 4     400 4     400 4     400 4     400\n");
  ASSERT_TRUE(load(G, dir / "q4.dat", 4)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 5);
  EXPECT_EQ(G.Graviel_Params.sigY(4, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.Y(5, 2), 1.0);
  // Format 10 (normalised without a question in silent mode): the missing third time is 0.
  graviel_test::start(G, platform::Script().box(1), 8, 50);
  G.Plot_State.run_graviel_by_command_file = true;
  graviel_test::write_file(dir / "t10.dat", "l1\nl2\nl3\nl4\n10.0 0.5 11.0\n    1.       100    1.       100\n");
  EXPECT_FALSE(load(G, dir / "t10.dat", 10));
  EXPECT_EQ(last_box().rfind(" ! Zero time at     3point !", 0), 0u) << last_box();
  // The point number is an I5 field: a number of six digits is written as five asterisks.
  graviel_test::start(G, platform::Script().box(1), 8, 100005);
  G.Plot_State.run_graviel_by_command_file = true;
  std::string wide = "l1\nl2\nl3\nl4\n1.0 0.0001 11.0\n";
  for (int l = 0; l < 20000; ++l) wide += "    1.       100    1.       100    1.       100    1.       100    1.       100\n";
  wide += "    0.       100\n";
  graviel_test::write_file(dir / "t10w.dat", wide);
  EXPECT_FALSE(load(G, dir / "t10w.dat", 10));
  EXPECT_EQ(last_box().rfind(" ! Zero time at *****point !", 0), 0u) << last_box();
}

// The kind-of-data dialogs: GSAS time of flight, INSTRM = 11 raw counts, and a cancelled choice.
TEST(GravielPatternReaders, KindOfDataDialogs) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("dialogs");
  graviel_test::start(G, platform::Script()
                          .dialog(3525, {{101, "0"}, {102, "1"}}, 1)
                          .dialog(3523, {{101, "0"}, {102, "1"}}, 1)
                          .dialog(3523, {}, 2),
                      6, 50);
  // Time-of-flight STD banks are counter numbers and intensities, ten pairs a line, as for
  // constant wavelength.
  graviel_test::write_file(dir / "t.gsa", "title\nBANK 1 3 1 CONST 1000.0 2.0 0 0 STD\n 4   400 1     0 1     9\n");
  ASSERT_TRUE(load(G, dir / "t.gsa", 11)) << last_box();
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 1000.0);  // no division by 100 for time of flight
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(3, 1), 1004.0);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 400.0);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 1.0);             // no count
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 1), 10.0);  // 400 counts over 4 counters
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(3, 1), 3.0);
  EXPECT_TRUE(G.Plot_State.data_tof);
  EXPECT_EQ(G.Pattern_Readers.gsas_x_kind, -1);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_tof);
  const std::string f10 = "l1\nl2\nl3\nl4\n10.0 0.5 11.0\n     1        10     2        10     3        30\n";
  graviel_test::write_file(dir / "t.dat", f10);
  ASSERT_TRUE(load(G, dir / "t.dat", 10));
  EXPECT_EQ(G.Graviel_Params.Y(3, 2), 30.0);  // raw counts: not rescaled by the times
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(3, 1), std::sqrt(30.0));
  EXPECT_FALSE(load(G, dir / "t.dat", 10));  // cancelled: no message, the slot given back
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_TRUE(graviel_test::box_texts().empty());
}

// A GSAS file that begins with an ALT bank of RALF binning is not asked the kind of data (its x
// do not depend on it); the first bank of another type fixes the kind from the flags as they
// stand, here time of flight from the RALF bank's start.
TEST(GravielPatternReaders, RalfBankIsNotAskedTheKindOfData) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("ralf_kind");
  graviel_test::start(G, platform::Script(), 6, 50);
  char alt[96];
  std::snprintf(alt, sizeof alt, "%8.0f%7.4f%5.3f%8.0f%7.4f%5.3f\n", 32000.0, 5.0, 1.0, 32064.0, 7.0, 0.0);
  const std::string ralf = std::string("BANK 1 2 1 RALF 32000 64 0 0 ALT\n") + alt;
  graviel_test::write_file(dir / "r.gsa", "title\n" + ralf);
  ASSERT_TRUE(load(G, dir / "r.gsa", 11)) << last_box();
  EXPECT_EQ(G.Pattern_Readers.gsas_x_kind, 0);
  EXPECT_TRUE(G.Plot_State.data_tof);  // 32000 / 32 = 1000 > 180
  graviel_test::start(G, platform::Script(), 6, 50);
  G.Plot_State.data_tof = false;
  graviel_test::write_file(dir / "rf.gsa", "title\n" + ralf + "BANK 2 2 1 CONST 1000 2 0 0 FXY\n1000 5\n1002 6\n");
  ASSERT_TRUE(load(G, dir / "rf.gsa", 11)) << last_box();
  EXPECT_EQ(G.Pattern_Readers.gsas_x_kind, -1);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 2), 1002.0);  // time of flight: x as read
  for (const platform::Record& r : platform::Scripted.of("dialog-show"))
    EXPECT_NE(r.detail.rfind("3525 ", 0), 0u) << r.detail;
}

// A first bank of a type the reader refuses, or an ALT bank of another binning than RALF or
// CONST, is refused without the kind of data being asked, and the kind stays unset for the next
// GSAS file.
TEST(GravielPatternReaders, ARefusedBankIsNotAskedTheKindOfData) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("refused_kind");
  char alt[96];
  std::snprintf(alt, sizeof alt, "%8.0f%7.4f%5.3f%8.0f%7.4f%5.3f\n", 32000.0, 5.0, 1.0, 32064.0, 7.0, 0.0);
  for (const auto& [bank, text] :
       {std::pair<std::string, std::string>{"BANK 1 2 1 CONST 1000 2 0 0 XYZ\n1 2\n", " !! XYZ keyword not recognized by Graviel !!"},
        {std::string("BANK 1 2 1 LOG 1000 2 0 0 ALT\n") + alt, " => Only BINTYP=RALF or CONST is allowed for ALT data"}}) {
    SCOPED_TRACE(bank);
    graviel_test::start(G, platform::Script().box(1), 6, 50);
    graviel_test::write_file(dir / "x.gsa", "title\n" + bank);
    EXPECT_FALSE(load(G, dir / "x.gsa", 11));
    EXPECT_EQ(last_box(), text);
    EXPECT_EQ(G.Pattern_Readers.gsas_x_kind, 0);
    for (const platform::Record& r : platform::Scripted.of("dialog-show"))
      EXPECT_NE(r.detail.rfind("3525 ", 0), 0u) << r.detail;
  }
  fs::remove_all(dir);
}

// A bank whose BANK line gives no point is read as a bank of no point, and the banks after it
// are read on; an ALT bank of no point has no last x and is refused at its BANK line.
TEST(GravielPatternReaders, ABankOfNoPointIsReadEmpty) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("empty_bank");
  for (const char* type : {"STD", "ESD", "FXY", "FXYE"}) {
    SCOPED_TRACE(type);
    graviel_test::start(G, platform::Script(), 8, 50);
    G.Plot_State.run_graviel_by_command_file = true;
    graviel_test::write_file(dir / "e.gsa", std::string("title\nBANK 1 0 0 CONST 1000 2 0 0 ") + type +
                                                "\nBANK 2 2 1 CONST 2000 2 0 0 STD\n 1   400 4   100\n");
    ASSERT_TRUE(load(G, dir / "e.gsa", 11)) << last_box();
    ASSERT_EQ(G.Plot_State.Npat, 2);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 0);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 2);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 2), 20.02);
  }
  // A file of one bank of no point loads a pattern of no point, and drawing it keeps finite axes.
  graviel_test::start(G, platform::Script(), 8, 50);
  G.Plot_State.run_graviel_by_command_file = true;
  graviel_test::write_file(dir / "o.gsa", "title\nBANK 1 0 0 CONST 1000 2 0 0 STD\n");
  ASSERT_TRUE(load(G, dir / "o.gsa", 11)) << last_box();
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 0);
  dessin(G);
  EXPECT_TRUE(std::isfinite(G.Plot_Driver.coef_gr_X));
  EXPECT_TRUE(std::isfinite(G.Plot_Driver.coef_gr_Y));
  graviel_test::start(G, platform::Script().box(1), 8, 50);
  G.Plot_State.run_graviel_by_command_file = true;
  graviel_test::write_file(dir / "a.gsa", "title\nBANK 1 0 0 CONST 1000 2 0 0 ALT\n");
  EXPECT_FALSE(load(G, dir / "a.gsa", 11));
  EXPECT_EQ(last_box(), "Error reading the BANK line\n(line 2)");
  fs::remove_all(dir);
}

// A STD or ESD data line that ends before the pairs it must hold, or a blank one, gives 0 for
// the fields it lacks (the intensity floor of STD banks then applies), and the load succeeds.
TEST(GravielPatternReaders, AShortGsasDataLineReadsItsMissingFieldsAsZero) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("short_gsas_line");
  struct Case {
    const char* text;
    int n;
    double y[3];
  };
  const Case cases[] = {
      {"title\nBANK 1 3 1 CONST 1000 2 0 0 STD\n 4   400\n", 3, {400.0, 1.0, 1.0}},
      {"title\nBANK 1 3 1 CONST 1000 2 0 0 ESD\n     100      10\n", 3, {100.0, 0.0, 0.0}},
      {"title\nBANK 1 6 1 CONST 1000 2 0 0 ESD\n     100      10     200      10\n\n", 6, {100.0, 200.0, 0.0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    graviel_test::start(G, platform::Script(), 8, 50);
    G.Plot_State.run_graviel_by_command_file = true;
    graviel_test::write_file(dir / "s.gsa", k.text);
    ASSERT_TRUE(load(G, dir / "s.gsa", 11)) << last_box();
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), k.n);
    for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(i, 1), k.y[i - 1]) << i;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.X(k.n, 1), 10.0 + 0.02 * (k.n - 1));
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(k.n, 1), k.n == 3 ? k.y[2] : 0.0);
  }
  fs::remove_all(dir);
}

// A BANK line of a negative point count, or without the first x and the step (fewer than six
// words), is refused at that line, as the first bank of a file and as a later one: no pattern of
// a negative count, nor one on a grid the line does not give, is loaded.
TEST(GravielPatternReaders, ABankLineOfANegativeCountOrWithoutItsCoefficientsIsRefused) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("bad_bank_line");
  const std::string good = "BANK 1 2 1 CONST 1000 2 0 0 STD\n 1   400 4   100\n";
  for (const char* bad : {"BANK 2 -5 1 CONST 1000 2 0 0 STD\n", "BANK 2 2 1 CONST 1000\n 1   400 4   100\n"}) {
    for (const bool later : {false, true}) {
      SCOPED_TRACE(std::string(bad) + (later ? " (second bank)" : ""));
      graviel_test::start(G, platform::Script().box(1), 8, 50);
      G.Plot_State.run_graviel_by_command_file = true;
      graviel_test::write_file(dir / "b.gsa", "title\n" + (later ? good : std::string()) + bad);
      EXPECT_FALSE(load(G, dir / "b.gsa", 11));
      EXPECT_EQ(last_box(), "Error reading the BANK line\n(line " + std::string(later ? "4" : "2") + ")");
      for (int p = 1; p <= G.Graviel_Params.MaxCourbes; ++p) EXPECT_GE(G.Graviel_Params.nombre_de_points(p), 0) << p;
    }
  }
  fs::remove_all(dir);
}

// A later bank of more points than the store holds fails with the too-many-points report, also
// when its type or binning would be refused: the count is checked first.
TEST(GravielPatternReaders, ALaterBankOfTooManyPointsIsReportedBeforeItsType) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("later_bank_count");
  const std::string good = "BANK 1 2 1 CONST 1000 2 0 0 STD\n 1   400 4   100\n";
  for (const char* bad : {"BANK 2 60 6 CONST 1000 2 0 0 XYZ\n", "BANK 2 60 6 LOG 1000 2 0 0 ESD\n"}) {
    SCOPED_TRACE(bad);
    graviel_test::start(G, platform::Script().box(1), 8, 50);
    G.Plot_State.run_graviel_by_command_file = true;
    graviel_test::write_file(dir / "m.gsa", "title\n" + good + bad);
    EXPECT_FALSE(load(G, dir / "m.gsa", 11));
    EXPECT_EQ(last_box(), "! NPTS = 50. Please increase MaxPoints in \"graviel.set !");
  }
  fs::remove_all(dir);
}
}  // namespace

// The counter numbers of formats 3 and 4 are F2.0 fields: a counter written with its point reads
// as the same number.
TEST(GravielPatternReaders, CounterNumbersAreRealFields) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50);
  Silent silent(G);
  const auto dir = graviel_test::scratch("instrm_counters");
  graviel_test::write_file(dir / "q.dat", "10.0 0.5 10.5\n2.   1004.   400\n");
  ASSERT_TRUE(load(G, dir / "q.dat", 3)) << last_box();
  EXPECT_EQ(G.Graviel_Params.sigY(1, 1), std::sqrt(50.0));
  EXPECT_EQ(G.Graviel_Params.sigY(2, 1), 10.0);
  EXPECT_DOUBLE_EQ(G.Pattern_Readers.mean_counters, 3.0);
  std::string qb3 = "1\n" + std::string(32, ' ') + "title\nrun\n0 0 10.0 0 0 0 0 0 0.5\n   2\n";
  qb3 += "4.     400\n";
  graviel_test::write_file(dir / "b.dat", qb3);
  ASSERT_TRUE(load(G, dir / "b.dat", 4)) << last_box();
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 2);
  EXPECT_EQ(G.Graviel_Params.sigY(1, 1), 10.0);
}
