/*
 * Checks the two writers of calculated-pattern files by writing into a scratch folder and reading
 * the text back against the model in memory. Prf_Model puts a small two-phase pattern into the job
 * that job::Current() returns, written() opens the output unit around one writer call and hands
 * back the lines, and split_tabs() cuts a line into columns. The expected numbers come from the
 * same job arrays the writer reads, so a test compares them only to the precision of the printed
 * decimals. Points and reflections count from 1 while the line vector counts from 0, which is why
 * the indices carry offsets such as 4 + i.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/exports/calculated_pattern.h"
#include "tavrel/file_opening.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::Scratch_Folder;
using testing::Small_Model;
using testing::lines_of;

// Empty columns are kept, so a line with n tabs gives n + 1 fields: "a\t\tb" gives three, the
// middle one empty, and an empty line gives one empty field. The column counts checked below
// depend on this.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t t = line.find('\t', start);
    out.push_back(line.substr(start, t == std::string::npos ? std::string::npos : t - start));
    if (t == std::string::npos) return out;
    start = t + 1;
  }
}

// Writes the file of the call into job.prf and returns its lines.
template <class F>
std::vector<std::string> written(F call) {
  // The unit has to be open before the call, because the writers are handed no file name, and
  // closed before the file is read back.
  EXPECT_EQ(file_units::open(Unit::Prf, "job.prf", file_units::Mode::Write), 0);
  call();
  file_units::close(Unit::Prf);
  return lines_of(testing::read_file("job.prf"));
}

// Two phases, three reflections, profiles with background in YC as the driver leaves them.
struct Prf_Model : Small_Model {
  // The order of the Add calls is the order of the reflection lines in the file; the tests pick
  // the second (1 -2 1 3) and the third (phase 2) by position.
  Prf_Model(int points = 120) : Small_Model(points, 2) {
    auto& J = job::Current();
    Add(1, 1, 0, 1, 15.0, 0.3, 50.0);
    Add(1, -2, 1, 3, 18.0, 0.3, 30.0);
    Add(2, 0, 0, 2, 20.0, 0.3, 20.0);
    Set_Profiles(1.1);
    Add_Background_To_YC();
    J.Control.LowT(1, 1) = 10.5;
    J.Control.HighT(1, 1) = 11.0;
    J.Control.Nex(1) = 1;
  }
  // The maximum starts from 0, so a pattern with only negative values would give 0.
  double y_max() const {
    auto& J = job::Current();
    double m = 0;
    for (int i = 1; i <= Points; ++i) m = std::max({m, J.Arrays.Y(i, 1), J.Arrays.YC(i, 1)});
    return m;
  }
};

TEST(CalculatedPatternFile, TabLayoutReadsBackItsNumbers) {
  auto& J = job::Current();
  Scratch_Folder dir("prf_tab");
  Prf_Model m;
  J.Control.Prf(1) = 3;
  J.Control.Title = "COMM PbSO4 test run";
  const double ymax = m.y_max();  // below 1000: 3 decimals, no scaling
  ASSERT_GT(ymax, 100.0);
  ASSERT_LT(ymax, 1000.0);
  // The 3 is the number of reflections to list. The last two numbers come back as offsets: a
  // quarter of ymax is taken off the difference column, and a quarter of 20.05, 5.0125, off the
  // background column.
  const auto l = written([&] { Write_Prf_File(J, 1, 3, 0, 20.05, ymax); });
  ASSERT_EQ(l.size(), 5u + 120u + 3u);
  EXPECT_EQ(l[0].substr(0, 24), " PbSO4 test run    CELL:");  // COMM dropped, blank kept
  EXPECT_NE(l[0].find("SPGR: P n m a"), std::string::npos);
  EXPECT_EQ(l[1].substr(0, 10), "  2    120");
  EXPECT_EQ(l[2], "     2     1     0     0     1");
  EXPECT_EQ(l[3], "      10.50000      11.00000");
  EXPECT_EQ(l[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  EXPECT_EQ(l[4].size(), 46u);
  const double D = ymax / 4.0, B = 20.05 / 4.0;
  for (int i : {1, 4, 6, 50, 120}) {
    const auto f = split_tabs(l[4 + i]);
    ASSERT_EQ(f.size(), 5u) << l[4 + i];
    EXPECT_NEAR(std::stod(f[0]), J.Arrays.TXV(i, 1), 1e-4);
    EXPECT_NEAR(std::stod(f[1]), J.Arrays.Y(i, 1), 1e-3);
    EXPECT_NEAR(std::stod(f[2]), J.Arrays.YC(i, 1), 1e-3);
    const double x = J.Arrays.TXV(i, 1);
    const double diff = (x >= 10.5 && x <= 11.0) ? -D : J.Arrays.Y(i, 1) - J.Arrays.YC(i, 1) - D;  // limits included
    EXPECT_NEAR(std::stod(f[3]), diff, 1e-3) << "point " << i;
    EXPECT_NEAR(std::stod(f[4]), J.Arrays.BK(i, 1) - B, 1e-3);
  }
  // Reflections: position, marker level (phase 2 one step m below), indices, vector, type.
  const int step = static_cast<int>(ymax / 16.0);
  // Five head lines and 120 points fill the indices 0 to 124, so reflection n stands at 124 + n.
  const auto r2 = split_tabs(l[124 + 2]);
  ASSERT_EQ(r2.size(), 8u);
  EXPECT_NEAR(std::stod(r2[0]), 18.0, 1e-4);
  EXPECT_EQ(std::stoi(r2[5]), 0);
  EXPECT_EQ(r2[6], "( -2  1  3)");
  EXPECT_EQ(r2[7], "  0  0");
  EXPECT_EQ(std::stoi(split_tabs(l[124 + 3])[5]), -step);
  // The phase's own zero shift moves its reflections' marks.
  J.Control.Phase_Pattern_Params.Value(1, Slot_PhZero, 1) = 0.25;
  const auto shifted = written([&] { Write_Prf_File(J, 1, 3, 0, 20.05, ymax); });
  EXPECT_NEAR(std::stod(split_tabs(shifted[124 + 2])[0]), 18.25, 1e-4);
}

TEST(CalculatedPatternFile, ScalingAndDecimalsFollowTheLargestValue) {
  auto& J = job::Current();
  Scratch_Folder dir("prf_scale");
  Prf_Model m(20);
  J.Control.Prf(1) = 3;
  // The largest value chooses the format: 99.9 gives four decimals, 5.0e4 one, and 2.5e7 none with
  // the intensities multiplied by 0.01. An infinite or undefined maximum must still give finite,
  // unscaled numbers without decimals.
  const struct {
    double y_max;
    double sc;
    int decimals;
  } cases[] = {{99.9, 1.0, 4}, {2.5e7, 0.01, 0}, {5.0e4, 1.0, 1},
               {std::numeric_limits<double>::infinity(), 1.0, 0},
               {std::numeric_limits<double>::quiet_NaN(), 1.0, 0}};
  for (const auto& c : cases) {
    const auto l = written([&] { Write_Prf_File(J, 1, 0, 0, 0.0, c.y_max); });
    ASSERT_EQ(l.size(), 5u + 20u) << c.y_max;
    const auto f = split_tabs(l[4 + 3]);
    // Rounding costs at most half a unit of the last decimal, so 0.6 of a unit is allowed, for
    // example 0.00006 with four decimals.
    EXPECT_NEAR(std::stod(f[1]), c.sc * J.Arrays.Y(3, 1), 0.6 * std::pow(10.0, -c.decimals)) << c.y_max;
    // The point is expected even with no decimals: "123." has it as the last character and gives 0
    // digits after it.
    const std::size_t dot = f[1].find('.');
    EXPECT_EQ(f[1].size() - dot - 1, static_cast<std::size_t>(c.decimals)) << c.y_max;
  }
}

TEST(CalculatedPatternFile, CombinedLayoutAndItsSwitchToTheTabLayout) {
  auto& J = job::Current();
  Scratch_Folder dir("prf_combined");
  Prf_Model m(5);
  // 5 points, 3 reflections: three combined lines, then two plain point lines.
  J.Control.Prf(1) = -3;
  auto l = written([&] { Write_Prf_File(J, 1, 3, 0, 0.0, 100.0); });
  ASSERT_EQ(l.size(), 5u + 5u);
  EXPECT_EQ(l[4].size(), 52u);
  EXPECT_EQ(split_tabs(l[5]).size(), 9u);
  EXPECT_EQ(split_tabs(l[5])[8], "  0  0");
  EXPECT_EQ(split_tabs(l[9]).size(), 5u);
  EXPECT_EQ(J.Control.Prf(1), -3);
  // More reflections than points: the tab layout, and the switch stays 3.
  J.Control.NPTS(1) = 2;
  // Three reflections no longer fit beside two points, so they get lines of their own: 5 + 2 + 3.
  l = written([&] { Write_Prf_File(J, 1, 3, 0, 0.0, 100.0); });
  EXPECT_EQ(J.Control.Prf(1), 3);
  EXPECT_EQ(l[4].size(), 46u);
  EXPECT_EQ(l.size(), 5u + 2u + 3u);
}

TEST(CalculatedPatternFile, ManyPhasesSplitTheCountLine) {
  auto& J = job::Current();
  Scratch_Folder dir("prf_phases");
  Prf_Model m(4);
  J.Control.Nph = 11;
  J.Control.Prf(1) = 3;
  J.Control.Nex(1) = 0;
  // The line holds two numbers per phase and the count of excluded regions, 2 * 11 + 1 = 23 here,
  // split as 16 and 7. With two phases the same rule gave five numbers on one line.
  const auto l = written([&] { Write_Prf_File(J, 1, 0, 0, 0.0, 10.0); });
  EXPECT_EQ(l[2], "     2     1     0     0     0     0     0     0     0     0     0     0     0     0     0     0");
  EXPECT_EQ(l[3], "     0     0     0     0     0     0     0");
}

TEST(CalculatedPatternFile, BlockLayoutReadsBack) {
  Scratch_Folder dir("prf_block");
  Prf_Model m(10);
  const int r = m.Add(10, 1, 2, 3, 21.0, 0.3, 10.0);  // phase 10: a negative code
  const auto l = written([&] { Write_Prf_File_B(job::Current(), 1, 0, r, 0.0125, 800.0); });
  EXPECT_EQ(l[1], "3111   1.0000   0.0125");
  EXPECT_EQ(l[2], "  10.900  10.000 0.10000       8       0");
  // Y and YC blocks, eight values a line, three decimals.
  ASSERT_GE(l.size(), 5u + 2u + 2u + 1u + 1u + 1u + 1u);
  // Ten values at eight a line take two lines, which are joined before reading. The tolerance is
  // half of the third decimal.
  std::istringstream y(l[5] + " " + l[6]);
  for (int i = 1; i <= 10; ++i) {
    double v;
    y >> v;
    EXPECT_NEAR(v, job::Current().Arrays.Y(i, 1), 5e-4);
  }
  EXPECT_EQ(l[5].size(), 63u);
  // The codes in fields of ten, also the code of a tenth phase that fills its field.
  ASSERT_EQ(l[9].size(), 40u) << l[9];
  std::vector<long long> c;
  // The fields are cut by column and not at blanks, because a negative code that fills its ten
  // places touches the code before it.
  for (std::size_t f = 0; f < 4; ++f) c.push_back(std::stoll(l[9].substr(10 * f, 10)));
  EXPECT_NE(l[9][30], ' ') << l[9];
  EXPECT_EQ(Decode_Refl_Code(static_cast<int>(c[3])).Phase, 10);
  EXPECT_EQ(Decode_Refl_Code(static_cast<int>(c[1])).H, -2);
  EXPECT_EQ(l[11], "       1");
  EXPECT_EQ(l[12], "   10.50   11.00");
}

}  // namespace
}  // namespace tavrel
