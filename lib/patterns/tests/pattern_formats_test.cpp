// Every pattern layout read by mode from a file written in it, and written back: the same points
// come out. A small peak pattern is always used; the PbSO4 X-ray counts too when they are present.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "pattern_layouts.h"
#include "pattern_test_support.h"
#include "patterns/ksx_diffraction_patterns.h"

namespace dp = KSX_Diffraction_Patterns;
namespace pl = pattern_layouts;
using pattern_tests::write_file;

namespace {

enum class Var { Y, E2 };  // variance: the counts, or the deviation squared

struct Layout_Case {
  const char* name;
  const char* mode;
  const char* ext;
  std::function<std::string(const pl::Source&)> write;
  Var var;
  // Points the layout holds of n written (some layouts lose the last ones by design).
  std::function<int(int)> kept = [](int n) { return n; };
  bool constant_step = true;
  bool npts_announced = false;  // npts stays the announced count although fewer points are read
};

const std::vector<Layout_Case>& layouts() {
  static const std::vector<Layout_Case> cases = {
      {"free", nullptr, ".dat", pl::free_format, Var::Y},
      {"gsas_std", "GSAS", ".gsa", pl::gsas_std, Var::Y},
      {"gsas_esd", "GSAS", ".gsa", pl::gsas_esd, Var::E2},
      {"gsas_alt_const", "GSAS", ".gsa", pl::gsas_alt_const, Var::E2},
      {"gsas_tof_bank2", "GSASTOF2", ".gsa", [](const pl::Source& s) { return pl::gsas_tof(s, 3, 2); }, Var::Y},
      {"qa7", "QA7", ".dat", pl::qa7, Var::Y, [](int n) { return 10 * (n / 10); }},
      {"old_qa7", "OLDQA7", ".dat", pl::old_qa7, Var::Y},
      {"qb3", "qb3", ".dat", pl::qb3, Var::Y},
      {"nls", "NLS", ".dat", pl::nls, Var::E2},
      {"k53", "K53", ".dat", pl::k53, Var::E2},
      {"hrpt", "HRPT", ".dat", pl::hrpt, Var::E2},
      {"timevar", "TIMEVARIABLE", ".dat", pl::timevar, Var::Y, [](int n) { return n; }, false},
      {"socabim", "SOCABIM", ".uxd", pl::socabim, Var::Y},
      {"socabim_2theta_tabs", "SOCABIM", ".uxd", pl::socabim_2theta_tabs, Var::Y},
      {"xysigma", "XYSIGMA", ".xys", pl::xysigma, Var::E2},
      {"xysigma_plain", "XYSIGMA", ".xys", pl::xysigma_plain, Var::E2, [](int n) { return n; }, false},
      {"csv", "PANALYTICAL", ".csv", pl::csv, Var::Y, [](int n) { return n; }, false},
      {"jcp", "PANALYTICAL", ".JCP", pl::jcp, Var::Y, [](int n) { return n; }, false},
      {"udf", "PANALYTICAL", ".udf", pl::udf, Var::Y},
      {"xrdml", "PANALYTICAL", ".xrdml", pl::xrdml, Var::Y, [](int n) { return n; }, false},
  };
  return cases;
}

dp::Diffraction_Pattern read(const std::string& path, const char* mode) {
  dp::Diffraction_Pattern p;
  if (mode) dp::Read_Diffraction_Pattern(path, p, mode);
  else dp::Read_Diffraction_Pattern(path, p);
  return p;
}

// The first n points of p are those of s; the gsas_tof case doubles nothing (bank 1 of 1).
void expect_points(const dp::Diffraction_Pattern& p, const pl::Source& s, int n, Var var, double xtol = 1e-4,
                   int npts = -1) {
  ASSERT_EQ(p.npts, npts < 0 ? n : npts);
  ASSERT_GE(p.x.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("point " + std::to_string(i + 1));
    EXPECT_NEAR(p.x[i], s.x(i), xtol);
    EXPECT_NEAR(p.y[i], s.y[i], 1e-6 * std::max(1.0, s.y[i]));
    const double v = var == Var::Y ? s.y[i] : s.e[i] * s.e[i];
    EXPECT_NEAR(p.sigma[i], v, 1e-6 * std::max(1.0, v));
    if (::testing::Test::HasFailure()) return;
  }
}

void run_layouts(const pl::Source& s, const std::string& tag) {
  for (const auto& c : layouts()) {
    SCOPED_TRACE(std::string(c.name) + " (" + tag + ")");
    const std::string path = write_file(tag + "_" + c.name + c.ext, c.write(s));
    const auto p = read(path, c.mode);
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    const int n = c.kept(s.n());
    expect_points(p, s, n, c.var, 1e-4, c.npts_announced ? s.n() : n);
    EXPECT_EQ(p.constant_step, c.constant_step);
    if (n > 0) {
      EXPECT_NEAR(p.xmin, s.xmin, 1e-4);
      EXPECT_DOUBLE_EQ(p.ymax, *std::max_element(s.y.begin(), s.y.begin() + n));
    }

    // Written back as XYSIGMA and read again: the same points, to the five decimals written.
    const std::string back = write_file(tag + "_" + c.name + "_back.xys", "");
    dp::Write_Pattern_XYSigma(back, p);
    ASSERT_FALSE(dp::Pattern_Error);
    const auto q = read(back, "XYSIGMA");
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    ASSERT_EQ(q.npts, p.npts);
    for (int i = 0; i < q.npts; ++i) {
      EXPECT_NEAR(q.x[i], p.x[i], 1e-5);
      EXPECT_NEAR(q.y[i], p.y[i], 1e-5);
      EXPECT_NEAR(std::sqrt(q.sigma[i]), std::sqrt(p.sigma[i]), 1e-5);
    }
    EXPECT_EQ(q.constant_step, p.constant_step);
  }
}

// The pattern writers' own layouts read back with the readers of those layouts.
void run_writers(const pl::Source& s, const std::string& tag) {
  dp::Diffraction_Pattern p;
  dp::Allocate_Diffraction_Pattern(p, s.n());
  p.title = s.title;
  p.xmin = s.xmin;
  p.step = s.step;
  p.xmax = s.xmax();
  for (int i = 0; i < s.n(); ++i) {
    p.x[i] = s.x(i);
    p.y[i] = s.y[i];
    p.sigma[i] = s.e[i] * s.e[i];
  }
  p.ymax = *std::max_element(s.y.begin(), s.y.end());
  {
    SCOPED_TRACE("integer counts read as free format (" + tag + ")");
    const std::string path = write_file(tag + "_int.dat", "");
    dp::Write_Pattern_Integer_Counts(path, p);
    const auto q = read(path, nullptr);
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    expect_points(q, s, s.n(), Var::Y);
    // The writer puts two blanks before the title; the reader keeps the second one.
    EXPECT_EQ(q.title, " " + s.title);
  }
  {
    SCOPED_TRACE("counts with deviations read as K53 (" + tag + ")");
    const std::string path = write_file(tag + "_counts.dat", "");
    dp::Write_Pattern_Counts(path, p, "var");
    const auto q = read(path, "K53");
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    expect_points(q, s, s.n(), Var::E2);
  }
}

}  // namespace

TEST(PatternLayouts, PeakPatternInEveryLayout) {
  const auto s = pl::peak_source();
  run_layouts(s, "peak");
  run_writers(s, "peak");
}

TEST(PatternLayouts, PbSO4CountsInEveryLayout) {
  const std::string file = std::string(KSX_SHARED_DATA) + "/pbso4/PBSO4.XRA";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "shared data absent: " << file;
  const auto p = read(file, "GSAS");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 6001);
  EXPECT_NEAR(p.xmin, 10.0, 1e-9);
  EXPECT_NEAR(p.step, 0.025, 1e-9);
  EXPECT_NEAR(p.xmax, 160.0, 1e-9);
  EXPECT_EQ(p.y[0], 179.0);
  EXPECT_EQ(p.y[1], 147.0);
  EXPECT_EQ(p.source_label, " 12  - GSAS");
  pl::Source s;
  s.title = "PbSO4 X-ray counts";
  s.xmin = p.xmin;
  s.step = p.step;
  s.y.assign(p.y.begin(), p.y.begin() + p.npts);
  s.e = pl::deviations(s.y);
  run_layouts(s, "pbso4");
  run_writers(s, "pbso4");
}
