#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/results/point_files.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

using testing::Scratch_Folder;
using testing::Small_Model;
using testing::lines_of;

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

TEST(PointFiles, BackgroundAndDifferenceLayouts) {
  auto& J = job::Current();
  Scratch_Folder dir("point_files");
  Small_Model m(25);
  m.Add(1, 1, 0, 0, 11.0, 0.3, 50.0);
  m.Set_Profiles(1.5);
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.02;
  J.Control.Zero_i(1) = 0.01;
  J.Control.Ppl(1) = 2;
  Write_Point_File(J, 1);
  auto l = lines_of(testing::read_file("job.bac"));
  ASSERT_EQ(l.size(), 4u);
  const auto head = numbers(l[0].substr(0, 48));
  EXPECT_NEAR(head[0], 10.0 - 0.03, 1e-6);
  EXPECT_NEAR(head[1], 0.1, 1e-6);
  EXPECT_NEAR(head[2], 12.4 - 0.03, 1e-6);
  EXPECT_EQ(l[0].substr(48, 22), "  Background of: data ");
  EXPECT_EQ(numbers(l[1]).size(), 10u);
  EXPECT_EQ(numbers(l[3]).size(), 5u);
  EXPECT_EQ(numbers(l[3])[4], std::lround(J.Arrays.BK(25, 1)));

  // Difference file, unequal steps: x less the zeros and Y - B - YC per point.
  J.Control.Ppl(1) = 3;
  J.Control.Constant_Step(1) = 0;
  Write_Point_File(J, 1);
  l = lines_of(testing::read_file("job.bac"));
  ASSERT_EQ(l.size(), 26u);
  EXPECT_EQ(l[0].substr(0, 32), "!  Difference pattern for : job ");
  for (int i : {1, 11, 25}) {
    const auto v = numbers(l[i]);
    EXPECT_NEAR(v[0], J.Arrays.TXV(i, 1) - 0.03, 1e-4);
    EXPECT_NEAR(v[1], J.Arrays.Y(i, 1) - J.Arrays.BK(i, 1) - J.Arrays.YC(i, 1), 1e-4);
  }
}

// XYDATA layout: a negative variance gives the root of its magnitude, never a NaN.
TEST(PointFiles, XydataDifferencePlusBackgroundWithItsSigma) {
  auto& J = job::Current();
  Scratch_Folder dir("point_xydata");
  Small_Model m(5);
  J.Control.Ppl(1) = 4;
  for (int i = 1; i <= 5; ++i) J.Arrays.Y(i, 1) = 50.0, J.Arrays.YC(i, 1) = 20.0, J.Arrays.VAR(i, 1) = 16.0;
  J.Arrays.VAR(2, 1) = -16.0;
  Write_Point_File(J, 1);
  const auto l = lines_of(testing::read_file("job.bac"));
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l[0], "XYDATA");
  EXPECT_EQ(l[5], std::string(45, '-'));
  for (int i : {6, 7}) EXPECT_EQ(l[i].substr(17), "         30.00          4.00") << l[i];
}

TEST(PointFiles, SimulatedPatternHasPoissonCounts) {
  auto& J = job::Current();
  Scratch_Folder dir("sim_file");
  const int n = 20000;
  Small_Model m(n);
  for (int i = 1; i <= n; ++i) J.Arrays.Y(i, 1) = i <= 10 ? -3.0 : 40.0;
  J.Reader.Seeds.fill(4711);
  Write_Sim_File(J, 1);
  double sum = 0, sum2 = 0;
  for (int i = 11; i <= n; ++i) {
    ASSERT_EQ(J.Arrays.Y(i, 1), std::round(J.Arrays.Y(i, 1)));
    sum += J.Arrays.Y(i, 1), sum2 += J.Arrays.Y(i, 1) * J.Arrays.Y(i, 1);
  }
  const double count = n - 10, mean = sum / count, var = sum2 / count - mean * mean;
  EXPECT_NEAR(mean, 40.0, 4.0 * std::sqrt(40.0 / count));
  EXPECT_NEAR(var, 40.0, 4.0 * 40.0 * std::sqrt(2.0 / count));
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(J.Arrays.Y(i, 1), 0.0);  // a negative mean gives no counts
  const std::string first = testing::read_file("job.sim");
  const auto l = lines_of(first);
  ASSERT_EQ(l.size(), 1u + n / 8);
  EXPECT_EQ(l[0].substr(48), "  PbSO4 small model");
  EXPECT_EQ(numbers(l[1]).size(), 8u);
  EXPECT_EQ(numbers(l[2])[3], J.Arrays.Y(12, 1));
  // The run's seed is set on every write: the same seed and pattern give the same file, another
  // seed other counts.
  for (int i = 1; i <= n; ++i) J.Arrays.Y(i, 1) = i <= 10 ? -3.0 : 40.0;
  Write_Sim_File(J, 1);
  EXPECT_EQ(testing::read_file("job.sim"), first);
  for (int i = 1; i <= n; ++i) J.Arrays.Y(i, 1) = i <= 10 ? -3.0 : 40.0;
  J.Reader.Seeds.fill(815);
  Write_Sim_File(J, 1);
  EXPECT_NE(testing::read_file("job.sim"), first);
  // Unequal steps: x and counts on each line.
  J.Control.Constant_Step(1) = 0;
  J.Arrays.TXV(3, 1) = 10.25;
  Write_Sim_File(J, 1);
  const auto u = lines_of(testing::read_file("job.sim"));
  ASSERT_EQ(u.size(), 1u + n);
  EXPECT_EQ(u[0], "!  Simulated pattern of: PbSO4 small model");
  EXPECT_EQ(numbers(u[3]), (std::vector<double>{10.25, 0.0}));
}

TEST(PointFiles, PerPointFactorsRescaleTheCalculatedPattern) {
  auto& J = job::Current();
  Scratch_Folder dir("point_factors");
  Small_Model m(12);
  for (int i = 1; i <= 12; ++i) J.Arrays.YC(i, 1) = 100.0 + i;
  // 12 points announced, 10 pairs given: the pairs read are used.
  std::string text = "h1\nh2\nh3\nh4\n 10.0 0.1 11.1\n";
  for (int line = 0; line < 2; ++line) {
    for (int j = 0; j < 5; ++j) text += fixfmt::write("(f6.0,f10.0)", j % 2 ? 3.0 : 1.0, 500.0 + j);
    text += "\n";
  }
  testing::write_file("data.dat", text);
  Apply_Point_Factors(J, 1);
  // Mean of the factors 1 3 1 3 1 1 3 1 3 1 is 1.8.
  EXPECT_DOUBLE_EQ(J.Arrays.YC(1, 1), 101.0 / 1.8);
  EXPECT_DOUBLE_EQ(J.Arrays.YC(2, 1), 102.0 * 3.0 / 1.8);
  EXPECT_DOUBLE_EQ(J.Arrays.YC(11, 1), 111.0);
  EXPECT_EQ(J.Arrays.Y(2, 1), 501.0);
  EXPECT_EQ(J.Arrays.VAR(2, 1), 3.0);
  // A range with a zero step is not read: nothing changes.
  testing::write_file("data.dat", "h1\nh2\nh3\nh4\n 10.0 0.0 11.1\n     1       500\n");
  Apply_Point_Factors(J, 1);
  EXPECT_DOUBLE_EQ(J.Arrays.YC(1, 1), 101.0 / 1.8);
  // Factors of mean 0 leave the pattern finite and as it was; a range of more pairs than the
  // pattern has points fills only its points.
  for (const char* range : {" 10.0 0.1 10.9\n", " 10.0 0.1 19.9\n"}) {
    for (int i = 1; i <= 12; ++i) J.Arrays.YC(i, 1) = 100.0 + i;
    std::string zeros = std::string("h1\nh2\nh3\nh4\n") + range;
    for (int line = 0; line < 20; ++line) {
      for (int j = 0; j < 5; ++j) zeros += fixfmt::write("(f6.0,f10.0)", 0.0, 7.0);
      zeros += "\n";
    }
    testing::write_file("data.dat", zeros);
    Apply_Point_Factors(J, 1);
    for (int i = 1; i <= 12; ++i) EXPECT_DOUBLE_EQ(J.Arrays.YC(i, 1), 100.0 + i) << range << i;
    EXPECT_EQ(J.Arrays.Y(10, 1), 7.0);
  }
}

}  // namespace
}  // namespace tavrel
