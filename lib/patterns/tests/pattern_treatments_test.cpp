// Writers' layouts, and the treatments of a loaded pattern checked against values computed here:
// peak width, merging on a common step, background points and files, noisy points.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "pattern_test_support.h"
#include "patterns/ksx_diffraction_patterns.h"

namespace dp = KSX_Diffraction_Patterns;
using pattern_tests::read_file;
using pattern_tests::write_file;

namespace {

// A constant-step pattern with y = f(x).
template <class F>
dp::Diffraction_Pattern make(double xmin, double step, int n, F f) {
  dp::Diffraction_Pattern p;
  dp::Allocate_Diffraction_Pattern(p, n);
  p.xmin = xmin;
  p.step = step;
  p.xmax = xmin + (n - 1) * step;
  p.constant_step = true;
  p.ymax = -1e30;
  p.ymin = 1e30;
  for (int i = 0; i < n; ++i) {
    p.x[i] = xmin + i * step;
    p.y[i] = f(p.x[i]);
    p.sigma[i] = std::abs(p.y[i]);
    p.ymax = std::max(p.ymax, p.y[i]);
    p.ymin = std::min(p.ymin, p.y[i]);
  }
  return p;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t b = 0;
  for (std::size_t e; (e = text.find('\n', b)) != std::string::npos; b = e + 1) out.push_back(text.substr(b, e - b));
  return out;
}

}  // namespace

TEST(PatternWriters, Layouts) {
  auto p = make(1.0, 1.0, 25, [](double x) { return x; });
  p.y[0] = 2.5;
  p.y[1] = -2.5;
  p.title = "Writer test  ";
  const std::string ip = write_file("int.dat", "old content\n");
  dp::Write_Pattern_Integer_Counts(ip, p);
  auto l = lines(read_file(ip));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "       1.000000       1.000000      25.000000  Writer test");
  EXPECT_EQ(l[1].substr(0, 16), "       3      -3");
  EXPECT_EQ(l[3].size(), 40u);  // 25 points: 10, 10 and 5 to a line

  p.pattern_kind = "xrays_cw";
  p.scat_var = "2theta";
  p.wavelength1 = 1.5406;
  const std::string cp = write_file("counts.dat", "");
  dp::Write_Pattern_Counts(cp, p);
  l = lines(read_file(cp));
  EXPECT_EQ(l[1], "xrays_cw 2theta, Wavelength (angstroms):    1.54060");
  EXPECT_EQ(l[3].substr(0, 6), "    25");
  EXPECT_EQ(l[3].substr(27, 5), "    0");
  EXPECT_EQ(l.size(), 5u + 4u);  // 25 values, eight to a line
  dp::Write_Pattern_Counts(cp, p, "");
  l = lines(read_file(cp));
  EXPECT_EQ(l[3].substr(27, 5), "    1");
  EXPECT_EQ(l.size(), 5u + 8u);
  EXPECT_FALSE(dp::Pattern_Error);
  p.ymax = 1.0e9;
  dp::Write_Pattern_Counts(cp, p);
  EXPECT_FALSE(dp::Pattern_Error);
  p.ymax = 1.5e9;
  dp::Write_Pattern_Counts(cp, p);
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Text, " Too high counts ... format error in the file: " + cp + " at writing!");
  l = lines(read_file(cp));
  EXPECT_EQ(l[3], "!  Warning! Maximum number of counts above the allowed format     1500000000.0");
  EXPECT_EQ(l.size(), 6u + 4u);  // the file is complete

  const std::string xp = write_file("w.xys", "");
  dp::Write_Pattern_XYSigma(xp, p);
  EXPECT_EQ(lines(read_file(xp))[8], "!     2theta            Y          Sigma ");
  p.scat_var = "two-theta-degrees";
  p.constant_step = false;
  dp::Write_Pattern_XYSigma(xp, p);
  l = lines(read_file(xp));
  EXPECT_EQ(l[2], "COND: xrays_cw-two-theta-degrees-");
  EXPECT_EQ(l[5], "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn");
  EXPECT_EQ(l[8], "!     two-theta-        Y          Sigma ");

  // A file that cannot be opened: the message as it stands, the system's reason on a line of
  // its own.
  const std::string missing = (std::filesystem::path(xp).parent_path() / "no_such_folder" / "w.xys").string();
  dp::Write_Pattern_XYSigma(missing, p);
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Text, " Error opening the file: " + missing + " for writing!");
  EXPECT_FALSE(dp::Pattern_Error_Reason.empty());
  EXPECT_NE(dp::Pattern_Error_Message().find("for writing!\n (" + dp::Pattern_Error_Reason + ")"), std::string::npos)
      << dp::Pattern_Error_Message();
  dp::Reset_Pattern_Error();
  EXPECT_TRUE(dp::Pattern_Error_Reason.empty());
  p.constant_step = true;
  dp::Write_Pattern_XYSigma(xp, p);
  EXPECT_EQ(lines(read_file(xp))[5].substr(0, 27), "INTER   1.0000  1.0000  2 0");

  dp::Write_Pattern_XYSigma(pattern_tests::scratch().string() + "/no_such_dir/w.xys", p);
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Text.substr(0, 24), " Error opening the file:");
}

TEST(PeakWidth, LinearCrossingsAtHalfHeight) {
  // A triangle of height 100 and half-width at half height 0.1005 on the 0.01 grid.
  const double c = 30.003, hw = 0.201;
  auto p = make(29.5, 0.01, 101, [&](double x) { return std::max(0.0, 100.0 * (1 - std::abs(x - c) / hw)); });
  // Independent: the crossings of the linear interpolant through the points at y = 50.
  auto cross = [&](int i) { return p.x[i] + (p.x[i + 1] - p.x[i]) * (50 - p.y[i]) / (p.y[i + 1] - p.y[i]); };
  int l = 0, r = 0;
  for (int i = 0; i + 1 < p.npts; ++i) {
    if (p.y[i] < 50 && p.y[i + 1] >= 50) l = i;
    if (p.y[i] >= 50 && p.y[i + 1] < 50) r = i;
  }
  EXPECT_NEAR(dp::Peak_Half_Width(p, c, 100.0, 0.0), cross(r) - cross(l), 1e-12);
  EXPECT_FALSE(dp::Pattern_Error);
  // A window too narrow to reach the crossings gives no real width; one reaching them does.
  EXPECT_LT(dp::Peak_Half_Width(p, c, 100.0, 0.0, 0.05), cross(r) - cross(l) - 0.05);
  EXPECT_NEAR(dp::Peak_Half_Width(p, c, 100.0, 0.0, 0.3), cross(r) - cross(l), 1e-12);
  dp::Diffraction_Pattern one;
  dp::Allocate_Diffraction_Pattern(one, 1);
  EXPECT_EQ(dp::Peak_Half_Width(one, 0.0, 1.0, 0.0), -1.0);
  EXPECT_TRUE(dp::Pattern_Error);
}

TEST(Resampling, MergedOnTheSmallestStep) {
  // Two straight lines (which the splines reproduce exactly), maxima 50 and 100, steps 0.05 and
  // 0.02 over different ranges: both are scaled to 100 and averaged where they overlap.
  const std::vector<dp::Diffraction_Pattern> ps = {make(10.0, 0.05, 41, [](double x) { return 50.0 * x / 12.0; }),
                                                  make(11.0, 0.02, 101, [](double x) { return 100.0 * x / 13.0; })};
  dp::Diffraction_Pattern out;
  dp::Resample_Pattern(ps, 2, {true, true}, out);
  ASSERT_FALSE(dp::Pattern_Error);
  EXPECT_DOUBLE_EQ(out.step, 0.02);
  EXPECT_DOUBLE_EQ(out.xmin, 10.0);
  EXPECT_DOUBLE_EQ(out.xmax, 13.0);
  ASSERT_EQ(out.npts, 151);
  EXPECT_DOUBLE_EQ(out.monitor, 100.0);
  for (int k = 0; k < out.npts; ++k) {
    const double x = 10.0 + 0.02 * k;
    const double a = 50.0 * x / 12.0 * 100.0 / 50.0, b = 100.0 * x / 13.0;
    const bool in_b = x >= 11.0 - 1e-9;
    const bool in_a = x <= 12.0 + 1e-9;
    ASSERT_NEAR(out.x[k], x, 1e-9);
    const int m = int(in_a) + int(in_b);
    EXPECT_EQ(out.n_contrib[k], m);
    EXPECT_NEAR(out.y[k], ((in_a ? a : 0.0) + (in_b ? b : 0.0)) / m, 1e-9) << "x = " << x;
  }
  // One pattern with the norm given: scaled and on its own grid; variances of the located points.
  dp::Resample_Pattern(ps, 1, {true, false}, out, 10.0);
  ASSERT_EQ(out.npts, 41);
  EXPECT_NEAR(out.y[4], 50.0 * 10.2 / 12.0 * 10.0 / 50.0, 1e-9);
  EXPECT_NEAR(out.sigma[4], ps[0].sigma[3], 1e-9);  // x = 10.2 lies on point 5: the point before it
  dp::Resample_Pattern(ps, 2, {false, false}, out);
  EXPECT_EQ(dp::Pattern_Error_Text, "Number of Points in the new Pattern was zero! ");
  EXPECT_EQ(out.npts, 0);
}

TEST(Background, StrippingInterpolationPolynomial) {
  // Stripping without passes: the intensities clipped at mean + 2 (mean - minimum).
  auto p = make(0.0, 1.0, 21, [](double x) { return x == 10.0 ? 1000.0 : 100.0; });
  dp::Set_Background_Points(p, 0, 2);
  ASSERT_FALSE(dp::Pattern_Error);
  const double mean = (20 * 100.0 + 1000.0) / 21, top = mean + 2 * (mean - 100.0);
  EXPECT_NEAR(p.bgr[10], top, 1e-9);
  EXPECT_NEAR(p.bgr[3], 100.0, 1e-12);
  // One pass with h = 1 on a range: the mean of the two neighbours, bounded by the point itself.
  p = make(0.0, 1.0, 21, [](double x) { return 100.0 + x * x; });
  dp::Set_Background_Points(p, 1, 1, 5.0, 15.0);
  ASSERT_FALSE(dp::Pattern_Error);
  EXPECT_DOUBLE_EQ(p.bgr[4], 0.0);
  EXPECT_DOUBLE_EQ(p.bgr[5], std::min(p.y[5], (p.y[5] + p.y[6]) / 2));  // the end copy stands for x = 4
  EXPECT_DOUBLE_EQ(p.bgr[10], std::min(p.y[10], (p.y[9] + p.y[11]) / 2));
  // Several passes remove a sharp peak from a flat background.
  p = make(0.0, 0.1, 101, [](double x) { return 100.0 + 800.0 * std::exp(-0.5 * std::pow((x - 5) / 0.15, 2)); });
  dp::Set_Background_Points(p, 30, 8);
  EXPECT_NEAR(p.bgr[50], 100.0, 5.0);
  dp::Set_Background_Points(p, 1, 1, 50.0, 60.0);
  EXPECT_EQ(dp::Pattern_Error_Text, "No background points was determined into the range");

  // Straight lines between points, the first value before them, an end point at xmax.
  p = make(5.0, 1.0, 21, [](double) { return 0.0; });
  std::vector<double> v = {100.0, 200.0}, pos = {10.0, 20.0};
  dp::Set_Background_Inter(p, v, pos, 2);
  for (int i = 0; i < 21; ++i) {
    const double x = 5.0 + i;
    EXPECT_NEAR(p.bgr[i], x <= 10 ? 100.0 : x >= 20 ? 200.0 : 100.0 + 10.0 * (x - 10), 1e-9) << x;
  }
  // Background points that all lie beyond the pattern: every point takes the first value, none
  // is drawn on a line carried back from them.
  v = {100.0, 200.0};
  pos = {30.0, 40.0};
  dp::Set_Background_Inter(p, v, pos, 2);
  for (int i = 0; i < 21; ++i) EXPECT_DOUBLE_EQ(p.bgr[i], 100.0) << i;
  // Polynomial in x/x0 - 1.
  dp::Set_Background_Poly(p, 10.0, {5.0, 2.0}, 2);
  EXPECT_DOUBLE_EQ(p.bgr[5], 5.0);
  EXPECT_DOUBLE_EQ(p.bgr[15], 7.0);
}

TEST(Background, Files) {
  auto p = make(0.0, 50.0, 3, [](double) { return 1.0; });
  dp::Read_Background_File(write_file("b.pol", "header\nheader\n100 0\n\n10 0\n1 0\n"), "pol", p);
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.bgr[0], 91.0);
  EXPECT_DOUBLE_EQ(p.bgr[1], 100.0);
  EXPECT_DOUBLE_EQ(p.bgr[2], 111.0);
  p = make(0.0, 1.0, 101, [](double) { return 1.0; });
  dp::Read_Background_File(write_file("b.int", "! points\n! x bgr\n10 5\n90 15\n"), "INTERPOLATE", p);
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.bgr[0], 5.0);
  EXPECT_DOUBLE_EQ(p.bgr[10], 5.0);
  EXPECT_DOUBLE_EQ(p.bgr[50], 10.0);
  EXPECT_DOUBLE_EQ(p.bgr[95], 15.0);
  dp::Read_Background_File(write_file("b.bad", "h\nh\n10 x\n"), "INT", p);
  EXPECT_EQ(dp::Pattern_Error_Text, " Error reading background file!");
  EXPECT_EQ(dp::Pattern_Error_Line, 3);
  dp::Read_Background_File(write_file("b.int", "h\nh\n1 2\n"), "SPLINE", p);
  EXPECT_EQ(dp::Pattern_Error_Text, " Not a valid mode");
}

TEST(NoisyPoints, SpikesReplacedAndReported) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(pattern_tests::scratch());
  dp::Diffraction_Pattern p;
  dp::Allocate_Diffraction_Pattern(p, 9);
  p.title = "Spikes";
  p.y = {100, 100, 100, 400, 100, 100, 100, 200, 300};
  int n = 0;
  dp::Noisy_Points_Report(p, n, true);
  EXPECT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(p.y[3], 100.0);
  auto l = lines(read_file("NoisyPoints.inf"));
  ASSERT_EQ(l.size(), 24u);
  EXPECT_EQ(l[0], " => Analysis of Noisy points of Pattern Spikes");
  EXPECT_EQ(l[21], "   Counts-left:    100   100 Counts:    400 (   100) Counts-right:    100   100");
  EXPECT_EQ(l[23], " => Only one noisy point was found for this Pattern!");
  // A rising run and a window with a zero are never noisy; fewer than five points test nothing.
  p.y = {100, 200, 300, 400, 500, 0, 900, 0, 1};
  dp::Noisy_Points_Report(p, n);
  EXPECT_EQ(n, 0);
  p.npts = 4;
  dp::Noisy_Points_Report(p, n, true);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(lines(read_file("NoisyPoints.inf")).back(), " => No noisy points were found for this Pattern!");
  std::filesystem::current_path(cwd);
  p.npts = 0;
  dp::Noisy_Points_Report(p, n);
  EXPECT_EQ(dp::Pattern_Error_Text, "No Pattern points are defined");
}
