// The retrieval program on numors of the multi-detector instrument QA7 written here in its
// layout: the 25 detectors of every numor merged on one grid, without and with a calibration,
// read back with the library's pattern reader and checked against sums worked out here.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "harvel_test_support.h"

namespace {

using namespace harvel_tests;
using namespace numor_layouts;

// Every detector sees the same straight line of intensity against 2theta, so that a correct
// merge gives it back wherever any detector covers the angle.
double line_of(double two_theta) { return 100.0 + 20.0 * two_theta; }

constexpr int Steps = 17;
constexpr double Start = 150.0, Step = 0.5;  // the scan of detector 1; detector m stands 6(m - 1) lower

// counts(m) of a step at angle t: the line times scale(m), detector 13 holding nonsense.
template <class Scale>
std::vector<std::string> qa7_numor(int numor, int monitor, Scale scale) {
  std::vector<int> i1(31, 0);
  i1[4] = 2;  // angles per step
  i1[6] = Steps;
  i1[23] = 25;
  std::vector<double> f1(50, 0.0);
  f1[17] = 2.52;
  f1[45] = 1.5, f1[47] = 1.75;
  std::vector<int> i2;
  for (int j = 0; j < Steps; ++j) {
    const double t = Start + Step * j;
    i2.insert(i2.end(), {monitor, 60000, static_cast<int>(std::lround(t * 1000)), 0});
    for (int m = 1; m <= 25; ++m)
      i2.push_back(m == 13 ? 999999 : static_cast<int>(std::lround(scale(m, t - 6.0 * (m - 1)))));
  }
  return join({r_block(numor), a_block(header_text("QA7", "exp", "date")), a_block("Multi-detector run"), s_block(),
               f_block(f1), int_block('I', i1), int_block('I', i2)});
}

TEST(HarvelQA7, DetectorsOfTwoNumorsMergedWithoutAndWithCalibration) {
  const fs::path dir = scratch("qa7");
  fs::create_directories(dir / "data");
  const std::string d = " -dir " + quoted(dir / "data");

  // Without calibration the counts are merged as measured: the mean of the curves covering an
  // angle, their variance the mean over the number of curves.
  write_lines(dir / "data" / "000301", qa7_numor(301, 5000, [](int, double t) { return line_of(t); }));
  write_lines(dir / "data" / "000302", qa7_numor(302, 5000, [](int, double t) { return line_of(t); }));
  // Detector 13 holds nonsense that only the calibration below leaves out: its range is not
  // checked here.
  Run_Result r = run_harvel(dir, split("-ins QA7 -num 301 302 -add -cod raw" + d));
  ASSERT_EQ(r.status, 0) << r.screen;
  auto p = read_xys(dir / "raw_0001.xys");
  ASSERT_EQ(p.npts, 305);  // 6 to 158 degrees
  EXPECT_NEAR(p.x[0], 6.0, 1e-6);
  EXPECT_NE(p.title.find("Numors added from     301 to     302"), std::string::npos) << p.title;
  for (int i = 0; i < p.npts; ++i) {
    const double x = 6.0 + 0.5 * i;
    if (x > 78.0 - 1e-9 && x < 86.0 + 1e-9) continue;  // detector 13's range
    int n = 0;
    for (int m = 1; m <= 25; ++m) {
      const double lo = Start - 6.0 * (m - 1);
      if (x > lo - 1e-9 && x < lo + Step * (Steps - 1) + 1e-9) n += 2;
    }
    ASSERT_NEAR(p.x[i], x, 1e-5);
    ASSERT_NEAR(p.y[i], line_of(x), 1e-4) << x;
    ASSERT_NEAR(p.sigma[i], line_of(x) / n, 2e-3) << x;
  }

  // With a calibration: positions shift every detector by 0.5 degree, counts are divided by the
  // efficiency and the step monitor and scaled to the monitor asked for; detector 13 (negative
  // efficiency) is out, which leaves a gap between the ranges of its neighbours.
  auto effic = [](int m) { return m == 13 ? -1.0 : m % 2 ? 1.0 : 0.5; };
  std::ofstream cal(dir / "qa7.cal");
  cal << "QA7 calibration\n25 detectors\n0.5";
  for (int m = 2; m <= 25; ++m) cal << " " << -6.0 * (m - 1);
  cal << "\n";
  for (int m = 1; m <= 25; ++m) cal << " " << effic(m);
  cal << "\n";
  cal.close();
  // Numor 302 counts twice as long: twice the monitor and twice the counts.
  const auto measured = [&](double scale) {
    return [=](int m, double t) { return scale * effic(m) * line_of(t + 0.5); };
  };
  write_lines(dir / "data" / "000301", qa7_numor(301, 5000, measured(1.0)));
  write_lines(dir / "data" / "000302", qa7_numor(302, 10000, measured(2.0)));
  r = run_harvel(dir, split("-ins QA7 -num 301 302 -add -nor 20000 -cod cal -cal qa7.cal" + d));
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.screen.find("Calibration file:"), std::string::npos);  // QA7 reads it silently
  p = read_xys(dir / "cal_0001.xys");
  ASSERT_EQ(p.npts, 305);
  EXPECT_NEAR(p.x[0], 6.5, 1e-6);
  for (int i = 0; i < p.npts; ++i) {
    const double x = 6.5 + 0.5 * i;
    int n = 0;
    double weighted = 0.0;
    for (int m = 1; m <= 25; ++m) {
      const double lo = Start - 6.0 * (m - 1) + 0.5;
      if (m != 13 && x > lo - 1e-9 && x < lo + Step * (Steps - 1) + 1e-9) {
        n += 2;
        weighted += 2 * 4.0 * line_of(x) / effic(m);
      }
    }
    if (n == 0) {
      ASSERT_TRUE(x > 80.5 && x < 84.5) << x;  // the gap
      ASSERT_EQ(p.y[i], 0.0) << x;
      ASSERT_NEAR(p.sigma[i], 1.0, 1e-6) << x;
      continue;
    }
    ASSERT_NEAR(p.y[i], 4.0 * line_of(x), 1e-4) << x;  // normalised to 20000 from 5000
    ASSERT_NEAR(p.sigma[i], weighted / (double(n) * n), 2e-3 * p.sigma[i]) << x;
  }
}

}  // namespace
