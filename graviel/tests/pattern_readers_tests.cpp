// Loading the instrument-numbered, GSAS, CPI and Rigaku pattern files: the PbSO4 X-ray counts
// written by the test in each layout come back as the same points, steps and sigmas; bad files
// are refused with the file and line named and the patterns loaded before kept.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "graviel/import/pattern_readers.h"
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
  Silent() { run_graviel_by_command_file = true; }
  ~Silent() { run_graviel_by_command_file = false; }
};

bool load(const fs::path& path, int format) {
  current_file_name = path.string();
  Num_file_format = format;
  lecture_fichier();
  return Lecture_ok;
}

// The pattern of slot p holds the first n PbSO4 counts at 10 + 0.025 (i - 1).
void expect_pbso4(int p, int n) {
  const auto& c = pbso4_counts();
  ASSERT_EQ(nombre_de_points(p), n);
  for (int i = 1; i <= n; ++i) {
    ASSERT_NEAR(X(i, p), Start + (i - 1) * Step, 1.0E-9) << "point " << i;
    ASSERT_EQ(Y(i, p), c[static_cast<std::size_t>(i - 1)] < 1.0E-5 ? 1.0 : c[static_cast<std::size_t>(i - 1)])
        << "point " << i;
  }
}

std::string last_box() {
  const auto t = graviel_test::box_texts();
  return t.empty() ? std::string() : t.back();
}

// Each layout of the family, written from the same counts, gives the same pattern.
TEST(GravielPatternReaders, InstrumentLayoutsGiveTheSameCounts) {
  graviel_test::start(platform::Script(), 12, 7000);
  Silent silent;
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
    ASSERT_TRUE(load(dir / k.file, k.format)) << last_box();
    ++slot;
    ASSERT_EQ(Npat, slot);
    expect_pbso4(slot, k.points);
    EXPECT_EQ(TV_format(slot), k.tv);
    EXPECT_EQ(sigma(slot), 1);
    EXPECT_EQ(data_file(slot).title, k.file);
    // Sigmas, from the layout's own rule (the loader keeps them in column 1 for the last load).
    for (int i : {1, 100, k.points}) {
      const double y = c[static_cast<std::size_t>(i - 1)];
      double expected = std::sqrt(y);
      if (k.format == 6) expected = std::sqrt(4.0 * y);  // (m1 / m2)^2 with monitors 2000 and 1000
      if (k.format == 5) expected = std::round(std::sqrt(y) * 10.0) / 10.0;
      if (k.format == 8) expected = std::round(std::sqrt(y) * 1000.0) / 1000.0;
      EXPECT_NEAR(sigY(i, 1), expected, 1.0E-9) << "point " << i;
    }
  }
  EXPECT_EQ(data_title, "PbSO4 HRPT");
  EXPECT_DOUBLE_EQ(mean_counters, 1.0);
  // The title of format 2 is what follows the range; the loads after it kept slot 1 as it was.
  expect_pbso4(1, n);
}

// The library's readers of the same layouts give the same points.
TEST(GravielPatternReaders, SameFilesAsTheLibraryReaders) {
  graviel_test::start(platform::Script(), 6, 7000);
  Silent silent;
  const std::string xra = std::string(KSX_EXAMPLES_DIR) + "/pbso4_xray/PBSO4.XRA";
  ASSERT_TRUE(load(xra, 11)) << last_box();
  namespace dp = KSX_Diffraction_Patterns;
  dp::Diffraction_Pattern lib;
  dp::Read_Diffraction_Pattern(xra, lib, std::string_view("GSAS"));
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Text;
  ASSERT_EQ(nombre_de_points(1), lib.npts);
  for (int i = 1; i <= lib.npts; ++i) {
    ASSERT_NEAR(X(i, 1), lib.x[static_cast<std::size_t>(i - 1)], 1.0E-9);
    ASSERT_NEAR(Y(i, 1), lib.y[static_cast<std::size_t>(i - 1)], 1.0E-9);
  }
  expect_pbso4(1, 6001);
  EXPECT_EQ(TV_format(1), 12);
  EXPECT_DOUBLE_EQ(sigY(2, 1), std::sqrt(pbso4_counts()[1]));
}

}  // namespace
