// Generated reflections against an enumeration of indices written here (the library's absence
// rule only), the window's limits and refusals, and the HKL generation window driven through
// the main loop: set-up dialog, Start, track bars, Fine boxes and Close.
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <tuple>

#include <sys/resource.h>
#include <unistd.h>

#include "graviel2006/graphics/reflection_generator.h"
#include "graviel2006_test_support.h"
#include "math/ksx_math_general.h"
#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

constexpr double Pi = 3.14159265358979323846;

// Profile 1: a 2theta pattern from 10 to 100 degrees, y = 1000 + x.
void load_pattern(Graviel2006_Job& G, double lambda = 1.54) {
  Profile_Slot& s = Slot(G, 1);
  for (int i = 0; i <= 900; ++i) s.pattern.x.push_back(10.0 + 0.1 * i), s.pattern.y.push_back(1000.0 + 10.0 + 0.1 * i);
  s.pattern.npts = 901;
  s.pattern.xmin = 10, s.pattern.xmax = 100, s.pattern.ymin = 1010, s.pattern.ymax = 1100;
  s.pattern.scat_var = "2theta";
  s.pattern.wavelength1 = lambda;
  s.display.file_name = "p.dat";
  G.Store.nperfiles = 1;
  G.Store.xspace = "2theta";
  Plot_ReMake(G);
}

using Triple = std::tuple<int, int, int>;

// Classes of reflections of an orthorhombic group present between s_min and s_max: indices up to
// 12, s from the reciprocal metric of a rectangular cell, the group's absences from the library.
std::set<Triple> enumerate(const std::array<double, 3>& abc, const std::string& group, double smin, double smax) {
  KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(group, g);
  std::set<Triple> out;
  for (int h = -12; h <= 12; ++h)
    for (int k = -12; k <= 12; ++k)
      for (int l = -12; l <= 12; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const double s = 0.5 * std::sqrt(h * h / (abc[0] * abc[0]) + k * k / (abc[1] * abc[1]) + l * l / (abc[2] * abc[2]));
        if (s < smin || s > smax) continue;
        if (KSX_Reflections_Utilities::hkl_absenti({h, k, l}, g)) continue;
        out.insert({std::abs(h), std::abs(k), std::abs(l)});  // mmm: one class per |h| |k| |l|
      }
  return out;
}

Triple parse(const std::string& label) {
  int h = 0, k = 0, l = 0;
  EXPECT_EQ(std::sscanf(label.c_str(), " %d %d %d", &h, &k, &l), 3) << label;
  return {std::abs(h), std::abs(k), std::abs(l)};
}

// Marks of P b n m (a 5.2, b 5.6, c 7.8) over 20 degrees to xmax of the pattern of load_pattern.
void generate_pbnm(Graviel2006_Job& G, double xmax, bool& error, std::string& message) {
  load_pattern(G, 1.54);
  pull_kit::WDialogLoad(156);
  G.Reflection_Generator.GenCrystalSystem = "Orthorhombic";
  G.Reflection_Generator.GenSpaceGroup = "P b n m";
  for (auto [f, v] : {std::pair{1423, 5.2}, {1425, 5.6}, {1427, 7.8}}) pull_kit::WDialogPutReal(f, v);
  G.View.Limits.PlotXmin = 20, G.View.Limits.PlotXmax = xmax;
  HKLGen_Generate(G, error, message);
}

TEST(ReflectionGenerator, OrthorhombicMarksMatchAnEnumerationWithPositionsAndHeights) {
  Session session("hkl_ortho");
  Graviel2006_Job& G = session.G;
  bool error = true;
  std::string message;
  generate_pbnm(G, 60, error, message);
  ASSERT_FALSE(error) << message;
  const double smin = std::sin(10.0 * Pi / 180) / 1.54, smax = std::sin(30.0 * Pi / 180) / 1.54;
  const std::set<Triple> expected = enumerate({5.2, 5.6, 7.8}, "P b n m", smin, smax);
  ASSERT_GT(expected.size(), 20u);
  ASSERT_EQ(G.Reflection_Generator.NGenRefl, static_cast<int>(expected.size()));
  ASSERT_EQ(G.Reflection_Generator.GenRefl.size(), expected.size());
  std::set<Triple> got;
  for (const GenReflType& g : G.Reflection_Generator.GenRefl) {
    const auto [h, k, l] = parse(g.label);
    got.insert({h, k, l});
    EXPECT_EQ(g.label[0], ' ');
    const double s = 0.5 * std::sqrt(h * h / 27.04 + k * k / 31.36 + l * l / 60.84);
    const double tt = 2.0 * std::asin(1.54 * s) * 180 / Pi;
    EXPECT_NEAR(g.x, tt, 1e-9);
    // Height: the point at or below the position on the 0.1 degree grid.
    EXPECT_NEAR(g.y, 1000.0 + 10.0 + 0.1 * std::floor((tt - 10.0) / 0.1 + 1e-9), 1e-6) << g.label;
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(G.Reflection_Generator.GenCell[3], 90.0);
}

// A 2theta position is twice the arcsine in degrees by the factor 114.59155902616465, to the
// last bit; the list of the library's generator for the same cell gives each s.
TEST(ReflectionGenerator, TwoThetaPositionsTakeTheArcsineTimesTheDegreeFactor) {
  Session session("hkl_factor");
  Graviel2006_Job& G = session.G;
  bool error = true;
  std::string message;
  generate_pbnm(G, 100, error, message);
  ASSERT_FALSE(error) << message;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type group;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P b n m", group);
  KSX_Reflections_Utilities::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({5.2, 5.6, 7.8}, {90, 90, 90}, cell);
  const double smin = std::sin(10.0 * Pi / 180.0) / 1.54, smax = std::sin(50.0 * Pi / 180.0) / 1.54;
  std::vector<KSX_Reflections_Utilities::Refl_Short_Type> list(
      static_cast<std::size_t>(KSX_Reflections_Utilities::get_maxnumref(smax + 0.2, cell.cell_volume, std::nullopt, group.Multiplicity)));
  int m = 0;
  KSX_Reflections_Utilities::hkl_uni_reflect(cell, group, true, smin, smax, "s", m, list);
  ASSERT_EQ(G.Reflection_Generator.NGenRefl, m);
  for (int i = 0; i < m; ++i)
    EXPECT_EQ(G.Reflection_Generator.GenRefl[static_cast<std::size_t>(i)].x,
              std::asin(1.54 * list[static_cast<std::size_t>(i)].stl) * 114.59155902616465)
        << G.Reflection_Generator.GenRefl[static_cast<std::size_t>(i)].label;
}

// The 2theta limits take the library's sine of an angle in degrees. A window up to 3 degrees
// with lambda twice the sine of 1.5 degrees gives s_max 0.5 and, with s_min raised to 0.0002, a
// product of exactly 0.0001, which is not below it; the sine of the angle times pi over 180
// taken in another order is one bit smaller and refused the window.
TEST(ReflectionGenerator, TwoThetaLimitsTakeTheSineInDegrees) {
  Session session("hkl_sind");
  Graviel2006_Job& G = session.G;
  load_pattern(G, 2.0 * KSX_Math_General::sind_dp(1.5));
  pull_kit::WDialogLoad(156);
  G.Reflection_Generator.GenCrystalSystem = "Cubic";
  G.Reflection_Generator.GenSpaceGroup = "P m -3 m";
  pull_kit::WDialogPutReal(1423, 4.0);
  G.View.Limits.PlotXmin = 0, G.View.Limits.PlotXmax = 3;
  bool error = true;
  std::string message;
  HKLGen_Generate(G, error, message);
  EXPECT_FALSE(error);
  EXPECT_EQ(message, "");
  EXPECT_GT(G.Reflection_Generator.NGenRefl, 0);
}

TEST(ReflectionGenerator, WindowsAndCellsThatAreRefusedKeepThePreviousMarks) {
  Session session("hkl_refuse");
  Graviel2006_Job& G = session.G;
  load_pattern(G, 1.5);
  pull_kit::WDialogLoad(156);
  G.Reflection_Generator.GenCrystalSystem = "Cubic";
  G.Reflection_Generator.GenSpaceGroup = "P m -3 m";
  pull_kit::WDialogPutReal(1423, 4.0);
  pull_kit::WDialogPutReal(1425, 9.0);  // b and c copy a whatever their fields hold
  G.View.Limits.PlotXmin = 0, G.View.Limits.PlotXmax = 120;  // s_min raised to 0.0002, product 0.000115
  bool error = true;
  std::string message;
  HKLGen_Generate(G, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(G.Reflection_Generator.GenCell[1], 4.0);
  EXPECT_EQ(G.Reflection_Generator.GenCell[2], 4.0);
  const int n = G.Reflection_Generator.NGenRefl;
  ASSERT_GT(n, 0);
  // (1 0 0) at 2 asin(1.5 / 8), and reflections beyond the pattern's last point take its height.
  EXPECT_EQ(G.Reflection_Generator.GenRefl[0].label, " 1 0 0");
  EXPECT_NEAR(G.Reflection_Generator.GenRefl[0].x, 2.0 * std::asin(1.5 / 8.0) * 180 / Pi, 1e-9);
  EXPECT_DOUBLE_EQ(G.Reflection_Generator.GenRefl.back().y, 1100.0);
  // The last three windows hold more reflections than the library can count (its estimate at
  // INT_MAX): d-space down to 0.01 A, 30 microseconds of flight with dtt1 = 5000, and a
  // wavelength of 0.001 A. Each is refused before its list is allocated (some 50 GB).
  struct Case {
    const char* space;
    double lo, hi, a, c1;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"2theta", 0, 60, 4.0, 1.5, "Error liminf*limsup < 0.0001"},
      {"d-space", -2, -1, 4.0, 1.5, "Bad window limits"},
      {"Energy", 1, 2, 4.0, 1.5, "xspace not permited"},
      {" 2theta", 20, 60, 4.0, 1.5, "xspace not permited"},  // only trailing blanks are insignificant
      {"2theta", 20, 60, -1.0, 1.5, "Wrong cell parameters"},
      {"d-space", 0.01, 2.0, 10.0, 1.5, "Too many reflections in the window"},
      {"TOF", 30.0, 20000.0, 10.0, 5000.0, "Too many reflections in the window"},
      {"2theta", 10.0, 170.0, 10.0, 0.001, "Too many reflections in the window"},
  };
  const std::string first_label = G.Reflection_Generator.GenRefl[0].label;
  for (const Case& c : cases) {
    G.Store.xspace = c.space, G.View.Limits.PlotXmin = c.lo, G.View.Limits.PlotXmax = c.hi;
    Slot(G, 1).pattern.wavelength1 = c.c1;
    pull_kit::WDialogPutReal(1423, c.a);
    error = false;
    HKLGen_Generate(G, error, message);
    EXPECT_TRUE(error) << c.message;
    EXPECT_EQ(message, c.message);
    ASSERT_EQ(G.Reflection_Generator.NGenRefl, n) << c.message;
    EXPECT_EQ(G.Reflection_Generator.GenRefl[0].label, first_label) << c.message;
  }
  Slot(G, 1).pattern.wavelength1 = 1.5;
  // Time-of-flight constants with no root for the window (dtt1 = 1, dtt2 = -1 at 1000..2000):
  // the limits are not numbers and are refused, not handed to the estimate of the list.
  G.Store.xspace = "TOF", G.View.Limits.PlotXmin = 1000, G.View.Limits.PlotXmax = 2000;
  Slot(G, 1).pattern.wavelength1 = 1.0, Slot(G, 1).pattern.wavelength2 = -1.0;
  pull_kit::WDialogPutReal(1423, 4.0);
  HKLGen_Generate(G, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Error liminf*limsup < 0.0001");
  EXPECT_EQ(G.Reflection_Generator.NGenRefl, n);
  Slot(G, 1).pattern.wavelength1 = 1.5, Slot(G, 1).pattern.wavelength2 = 0.0;
  // Positive angles that close no cell (120, 120, 120) are refused like a negative length.
  G.Store.xspace = "2theta", G.View.Limits.PlotXmin = 20, G.View.Limits.PlotXmax = 60;
  G.Reflection_Generator.GenCrystalSystem = "Triclinic";
  G.Reflection_Generator.GenSpaceGroup = "P 1";
  for (int f : {1423, 1425, 1427}) pull_kit::WDialogPutReal(f, 4.0);
  for (int f : {1429, 1432, 1433}) pull_kit::WDialogPutReal(f, 120.0);
  HKLGen_Generate(G, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Wrong cell parameters");
  EXPECT_EQ(G.Reflection_Generator.NGenRefl, n);
  G.Reflection_Generator.GenCrystalSystem = "Cubic";
  G.Reflection_Generator.GenSpaceGroup = "P m -3 m";
  // In d-space the lower limit of s comes from the right end of the window.
  G.Store.xspace = "d-space", G.View.Limits.PlotXmin = 1.0, G.View.Limits.PlotXmax = 2.0;
  pull_kit::WDialogPutReal(1423, 4.0);
  HKLGen_Generate(G, error, message);
  ASSERT_FALSE(error);
  for (const GenReflType& g : G.Reflection_Generator.GenRefl) EXPECT_TRUE(g.x >= 1.0 - 1e-12 && g.x <= 2.0 + 1e-12) << g.x;
}

TEST(HklGenWindow, CubicTrackBarMovesTheCellAndTheMarksAndCloseKeepsThem) {
  Session session("hkl_window", platform::Script{}
                                    .menu(40154)
                                    .dialog(157, {{1424, "F m -3 m"}, {1421, "1.54"}}, 1)
                                    .push(156, 1437)
                                    .change(156, 1426, "40")
                                    .change(156, 1507, "1")
                                    .change(156, 1426, "40")
                                    .push(156, 2)
                                    .menu(Cmd::Exit)
                                    .box());
  Graviel2006_Job& G = session.G;
  load_pattern(G, 1.2);
  G.Reflection_Generator.GenCell = {5.0, 5.0, 5.0, 90, 90, 90};
  EXPECT_EQ(Message_Loop(G), 0);
  EXPECT_EQ(G.Reflection_Generator.GenSpaceGroup, "F m -3 m");
  EXPECT_EQ(G.Reflection_Generator.GenCrystalSystem, "Cubic");
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.wavelength1, 1.54);
  // Coarse +40: 1.2 times; then Fine makes 6.0 the reference: +40 gives 1.004 times that.
  EXPECT_NEAR(G.Reflection_Generator.GenCell[0], 6.0 * 1.004, 1e-12);
  EXPECT_EQ(G.Reflection_Generator.GenCell[1], G.Reflection_Generator.GenCell[0]);
  EXPECT_EQ(G.Reflection_Generator.GenCell[2], G.Reflection_Generator.GenCell[0]);
  EXPECT_FALSE(G.Reflection_Generator.HKLGenShown);
  // Marks of the last cell stay: F-centred, the first is (1 1 1).
  ASSERT_GT(G.Reflection_Generator.NGenRefl, 0);
  EXPECT_EQ(G.Reflection_Generator.GenRefl[0].label, " 1 1 1");
  EXPECT_NEAR(G.Reflection_Generator.GenRefl[0].x, 2.0 * std::asin(1.54 * std::sqrt(3.0) / (2 * 6.024)) * 180 / Pi, 1e-9);
  EXPECT_EQ(G.Store.SelectionMode, 0);
  EXPECT_EQ(G.Store.Plot_Mode, "single");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST(HklGenWindow, SetupRefusalsAndTheFixedParametersOfAMonoclinicGroup) {
  Session session("hkl_setup", platform::Script{}
                                   .dialog(157, {{1421, "0"}}, 1)
                                   .dialog(157, {{1424, " "}}, 1)
                                   .dialog(157, {{1424, "X 9 9"}}, 1)
                                   .dialog(157, {}, 2)
                                   .dialog(157, {{1424, "P 21/c"}}, 1));
  Graviel2006_Job& G = session.G;
  load_pattern(G, 1.54);
  const std::vector<std::string> expected = {"Bad wavelength", "Empty SPGR field", "Bad SPGR, unknow CrystalSys",
                                             "Cancelled"};
  for (const std::string& m : expected) {
    bool error = false;
    std::string message;
    HKLGen_Setup(G, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, m);
    EXPECT_EQ(G.Reflection_Generator.GenSpaceGroup, "P b m n");
  }
  bool error = true;
  std::string message;
  HKLGen_Setup(G, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(G.Reflection_Generator.GenCrystalSystem, "Monoclinic");
  pull_kit::WDialogLoad(156);
  G.Reflection_Generator.GenCell = {5, 6, 7, 80, 100, 70};
  HKLGen_Idle_State(G);
  EXPECT_EQ(G.Reflection_Generator.GenCell, (std::array<double, 6>{5, 6, 7, 90, 100, 90}));
  G.Store.xspace = "Energy";
  HKLGen_Setup(G, error, message);
  EXPECT_EQ(message, "xspace not permitted for this operation");
}

// In d-space the set-up shows the pattern's wavelength when its own scattering variable is
// "2theta", compared as stored: trailing blanks do not count, a leading blank does.
TEST(HklGenWindow, ThePatternsScatteringVariableIsComparedAsStored) {
  const struct {
    const char* scat_var;
    bool shown;
  } cases[] = {{"2theta  ", true}, {" 2theta", false}};
  for (const auto& c : cases) {
    Session session("hkl_scat_var", platform::Script{}.dialog(157, {{1424, "P 1"}}, 1));
    Graviel2006_Job& G = session.G;
    load_pattern(G, 1.54);
    Slot(G, 1).pattern.scat_var = c.scat_var;
    G.Store.xspace = "d-space";
    bool error = true;
    std::string message;
    HKLGen_Setup(G, error, message);
    ASSERT_FALSE(error) << message;
    bool put = false;
    for (const auto& r : platform::Scripted.of("field")) put = put || r.detail == "157/1421=1.54";
    EXPECT_EQ(put, c.shown) << "\"" << c.scat_var << "\"";
  }
}

// The set-up compares the plot's scattering variable less its trailing blanks only: " 2theta"
// and " TOF" are refused before the dialog is shown.
TEST(HklGenWindow, ThePlotsScatteringVariableKeepsItsLeadingBlank) {
  const struct {
    const char* xspace;
    const char* message;
  } cases[] = {{"2theta  ", ""}, {"TOF  ", ""}, {"d-space  ", ""},
               {" 2theta", "xspace not permitted for this operation"},
               {" TOF", "xspace not permitted for this operation"}};
  for (const auto& c : cases) {
    const bool accepted = std::string(c.message).empty();
    platform::Script script;
    if (accepted) script.dialog(157, {{1424, "P 1"}}, 1);
    Session session("hkl_xspace", script);
    Graviel2006_Job& G = session.G;
    load_pattern(G, 1.54);
    G.Store.xspace = c.xspace;
    bool error = !accepted;
    std::string message;
    HKLGen_Setup(G, error, message);
    EXPECT_EQ(error, !accepted) << "\"" << c.xspace << "\"";
    EXPECT_EQ(message, c.message) << "\"" << c.xspace << "\"";
    EXPECT_EQ(platform::Scripted.remaining(), 0u) << "\"" << c.xspace << "\"";
  }
}

// A Hall symbol that the library names by no Hermann-Mauguin symbol ("P 1 2" is P 1 2 1): the
// marks are those of the group typed, not an empty list.
TEST(HklGenWindow, AGroupTypedByItsHallSymbolGivesItsMarks) {
  Session session("hkl_hall", platform::Script{}
                                  .dialog(157, {{1424, "P 1 2 1"}}, 1)
                                  .dialog(157, {{1424, "P 1 2"}}, 1));
  Graviel2006_Job& G = session.G;
  load_pattern(G, 1.54);
  G.View.Limits.PlotXmin = 10, G.View.Limits.PlotXmax = 100;
  std::vector<std::string> labels[2];
  for (auto& list : labels) {
    bool error = true;
    std::string message;
    HKLGen_Setup(G, error, message);
    ASSERT_FALSE(error) << message;
    EXPECT_EQ(G.Reflection_Generator.GenCrystalSystem, "Monoclinic");
    pull_kit::WDialogLoad(156);
    G.Reflection_Generator.GenCell = {5, 6, 7, 90, 100, 90};
    HKLGen_Show_Cell(G);
    HKLGen_Generate(G, error, message);
    ASSERT_FALSE(error) << message;
    EXPECT_EQ(G.Reflection_Generator.GenCrystalSystem, "Monoclinic");
    for (const GenReflType& g : G.Reflection_Generator.GenRefl) list.push_back(g.label);
    pull_kit::WDialogUnload(156);
  }
  EXPECT_EQ(G.Reflection_Generator.GenSpaceGroup, "P 1 2");
  EXPECT_FALSE(labels[1].empty());
  EXPECT_EQ(labels[1], labels[0]);
}

TEST(HklGenWindow, ATypedHallSymbolKeepsItsLeadingBlank) {
  Session session("hkl_hall_blank", platform::Script{}.dialog(157, {{1424, " P 1 2"}}, 1));
  Graviel2006_Job& G = session.G;
  load_pattern(G, 1.54);
  bool error = true;
  std::string message;
  HKLGen_Setup(G, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(G.Reflection_Generator.GenSpaceGroup, " P 1 2");
  pull_kit::WDialogLoad(156);
  HKLGen_Idle_State(G);
  std::string shown;
  pull_kit::WDialogGetString(1439, shown);
  EXPECT_EQ(shown, " P 1 2");
  pull_kit::WDialogUnload(156);
}

// P 1 down to 0.0166 A in d-space: the estimate (about 2e9 records, 48 GB) stays below INT_MAX.
// Run in a child whose address space is held to 1 GB above its present size, so that the list
// cannot be allocated: 0 when the window is refused and the marks are kept.
int refusal_without_memory() {
  Session session("hkl_no_memory");
  Graviel2006_Job& G = session.G;
  load_pattern(G, 1.54);
  pull_kit::WDialogLoad(156);
  G.Reflection_Generator.GenCrystalSystem = "Triclinic";
  G.Reflection_Generator.GenSpaceGroup = "P 1";
  for (int f : {1423, 1425, 1427}) pull_kit::WDialogPutReal(f, 10.0);
  for (int f : {1429, 1432, 1433}) pull_kit::WDialogPutReal(f, 90.0);
  G.View.Limits.PlotXmin = 20, G.View.Limits.PlotXmax = 60;
  bool error = true;
  std::string message;
  HKLGen_Generate(G, error, message);
  const int n = G.Reflection_Generator.NGenRefl;
  if (error || n == 0) return 2;
  long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  if (pages <= 0) return 3;
  const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
  const rlimit limit{room, room};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 4;
  G.Store.xspace = "d-space", G.View.Limits.PlotXmin = 0.0166, G.View.Limits.PlotXmax = 2.0;
  HKLGen_Generate(G, error, message);
  return error && message == "Too many reflections in the window" && G.Reflection_Generator.NGenRefl == n ? 0 : 1;
}

TEST(ReflectionGenerator, AListThatCannotBeAllocatedIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer reserves far more address space for itself, and its allocator ends the
  // program on a failed allocation instead of throwing: no limit there.
  GTEST_SKIP() << "the address sanitizer's allocator does not throw on a failed allocation";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(refusal_without_memory()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace graviel2006::testing
