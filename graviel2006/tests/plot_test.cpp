// Plot assembly: limits from the loaded profiles, the band of a calculated pattern, the states of
// each plot mode, the contour grid against an interpolation done here, and the start-up command
// line.
#include <memory>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "graviel2006/dialogs/xspace.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/io/prf_file.h"
#include "graviel2006/io/raw_scan.h"
#include "graviel2006/selection/point_lists.h"
#include "graviel2006_test_support.h"
#include "platform/core/bitmaps.h"
#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

void add_profile(Graviel2006_Job& G, int k, double x0, double step, int n, double (*y)(double), const char* kind = "DATA      XYSIGMA") {
  Profile_Slot& s = Slot(G, k);
  s.pattern = Diffraction_Pattern{};
  s.pattern.npts = n;
  for (int i = 0; i < n; ++i) s.pattern.x.push_back(x0 + step * i), s.pattern.y.push_back(y(x0 + step * i));
  s.pattern.ycalc = s.pattern.y;
  s.pattern.xmin = s.pattern.x.front(), s.pattern.xmax = s.pattern.x.back();
  s.pattern.ymin = *std::min_element(s.pattern.y.begin(), s.pattern.y.end());
  s.pattern.ymax = *std::max_element(s.pattern.y.begin(), s.pattern.y.end());
  s.pattern.scat_var = "2theta";
  s.display.file_name = "p" + std::to_string(k);
  s.display.kind = kind;
  G.Store.nperfiles = std::max(G.Store.nperfiles, k);
  G.Store.xspace = "2theta";
}

double flat(double) { return 100.0; }
double ramp(double x) { return 10.0 * x; }

bool greyed(int item) {
  platform::Menu_Item* it = platform::Resources.menus.at(30001).item(item);
  return it && it->greyed;
}

TEST(PlotAssembly, LimitsFollowTheDataWithAFivePercentMargin) {
  Session session("limits");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 10.0, 0.5, 21, flat);  // x 10..20, y 100
  add_profile(G, 2, 5.0, 1.0, 11, ramp);   // x 5..15, y 50..150
  Plot_ReMake(G);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmin, 5.0);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmax, 20.0);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotYmin, 50.0 - 5.0);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotYmax, 150.0 + 5.0);
  EXPECT_EQ(G.Store.Plot_Mode, "multi");
  EXPECT_FALSE(G.Store.ProfilePRFloaded);

  // The y range of a zoomed window: only points strictly inside it count.
  G.View.Limits.PlotXmin = 5.5, G.View.Limits.PlotXmax = 8.5;  // ramp points 6, 7, 8: y 60..80
  Calc_Global_YRange(G);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotYmin, 60.0 - 1.0);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotYmax, 80.0 + 1.0);

  // Excluded regions at the sides cut the range when the preference asks for it.
  G.Preferences.DisplayPreferences.ExclIgnoreSides = true;
  Slot(G, 2).display.nexcl = 1;
  Slot(G, 2).display.excl_min[0] = 0.0, Slot(G, 2).display.excl_max[0] = 9.0;
  Calc_Global_XRange(G);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmin, 9.0);
}

// A profile of no points, alone or among others: the window stays finite and the plot is drawn
// (the range of no point would give a scale that never ends). The limits are checked before each
// remake so that a fault stops the test instead of drawing without end.
TEST(PlotAssembly, AProfileOfNoPointsGetsAFiniteWindow) {
  Session session("no_points");
  Graviel2006_Job& G = session.G;
  // The x window of the loaded profiles, checked before the remake that draws in it.
  // Every scale number readable: none is the asterisks of a value too large for its field.
  auto scales_readable = [] {
    for (const auto& p : platform::Windows.at(0).drawing.primitives)
      if (p.text.find('*') != std::string::npos) return false;
    return true;
  };
  auto remake_in = [&](double lo, double hi, const char* mode) {
    Calc_Global_XRange(G);
    ASSERT_DOUBLE_EQ(G.View.Limits.PlotXmin, lo);
    ASSERT_DOUBLE_EQ(G.View.Limits.PlotXmax, hi);
    Plot_ReMake(G);
    EXPECT_EQ(G.Store.Plot_Mode, mode);
    EXPECT_DOUBLE_EQ(G.View.Limits.GlobalXmin, lo);
    EXPECT_DOUBLE_EQ(G.View.Limits.GlobalXmax, hi);
    EXPECT_FALSE(platform::Windows.at(0).drawing.primitives.empty());
    EXPECT_TRUE(scales_readable());
  };
  Slot(G, 1).pattern = Diffraction_Pattern{};
  Slot(G, 1).pattern.scat_var = "2theta";
  Slot(G, 1).display.file_name = "empty";
  G.Store.nperfiles = 1, G.Store.xspace = "2theta";
  remake_in(0.0, 1.0, "single");
  if (HasFatalFailure()) return;

  // Its y limits left at the largest real and its negative, as a shift of the profiles leaves
  // them, give the y window 0 to 1 as well.
  Slot(G, 1).pattern.ymin = std::numeric_limits<float>::max(), Slot(G, 1).pattern.ymax = -std::numeric_limits<float>::max();
  G.Store.Plot_Mode = "none";
  Plot_ReMake(G);
  EXPECT_DOUBLE_EQ(G.View.Limits.GlobalYmin, 0.0);
  EXPECT_DOUBLE_EQ(G.View.Limits.GlobalYmax, 1.0);
  EXPECT_TRUE(scales_readable());

  // Among profiles with points it adds nothing to the ranges.
  add_profile(G, 2, 10.0, 0.5, 5, flat);  // x 10..12, y 100
  remake_in(10.0, 12.0, "multi");
  EXPECT_DOUBLE_EQ(G.View.Limits.GlobalYmin, 100.0);
  EXPECT_DOUBLE_EQ(G.View.Limits.GlobalYmax, 100.0);
}

double huge(double) { return 1e17; }

// A window of no width is drawn one unit wide; at values where adding one changes nothing (a
// single point at x = 1e17, constant intensities of 1e17) it would keep no width, and where the
// scale's step is below the spacing of the reals (two points 16 apart at 1e17) the scale would
// never end. Each window is checked before the remake, then the plot must hold its scale numbers.
TEST(PlotAssembly, AWindowOfNoWidthAtLargeValuesIsDrawn) {
  struct Case {
    const char* what;
    double x0, step;
    int n;
    double (*f)(double);
    double width;       // of the x window before the remake
    const char* label;  // a scale number the plot must show
  };
  const Case cases[] = {
      {"one point at x = 5", 5.0, 0.5, 1, flat, 0.0, "6.0"},
      {"one point at x = 1e17", 1e17, 0.5, 1, flat, 0.0, "101.0"},
      {"two points 16 apart at x = 1e17", 1e17, 16.0, 2, flat, 16.0, "101.0"},
      {"constant y = 1e17", 10.0, 0.5, 5, huge, 2.0, "12.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session session("no_width");
    Graviel2006_Job& G = session.G;
    add_profile(G, 1, c.x0, c.step, c.n, c.f);
    Calc_Global_XRange(G);
    ASSERT_EQ(G.View.Limits.PlotXmax - G.View.Limits.PlotXmin, c.width);
    ASSERT_EQ(Slot(G, 1).pattern.ymin, Slot(G, 1).pattern.ymax);
    ASSERT_EQ(Slot(G, 1).pattern.ymin, c.f(0.0));
    Plot_ReMake(G);
    int numbers = 0;
    bool label = false;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
      if (pr.kind != platform::Primitive_Kind::Text || pr.text.empty()) continue;
      numbers += pr.text.find_first_not_of("0123456789.-*") == std::string::npos;
      label = label || pr.text == c.label;
    }
    EXPECT_GE(numbers, 7);  // six of the y scale at least and one of the x scale
    EXPECT_LE(numbers, 100);
    EXPECT_TRUE(label);
  }
}

// A raw scan without a complete record: twenty detectors of no points, their limits left at the
// largest real and its negative, are plotted in the window 0 to 1.
TEST(PlotAssembly, ARawScanWithoutRecordsIsPlottedInAFiniteWindow) {
  Session session("no_records", platform::Script{}.dialog(158, {}, 1));
  Graviel2006_Job& G = session.G;
  std::string t = "Raw scan\nD1B  lambda : 2.5200\nline three\n";
  for (int j = 1; j <= 50; ++j) t += "  1.0";
  t += "\n";
  for (int j = 1; j <= 20; ++j) t += " 0.0";
  t += "\nalpha\nmonitor\nomega\ntemp\nowner\nline eleven\ndescriptors\n";
  write_file(session.dir / "empty.7W4", t);
  G.Store.nperfiles = 0;
  Open_Raw_Data_File(G, (session.dir / "empty.7W4").string());
  ASSERT_EQ(G.Store.nperfiles, 20);
  ASSERT_EQ(Slot(G, 1).pattern.npts, 0);
  Calc_Global_XRange(G);
  ASSERT_DOUBLE_EQ(G.View.Limits.PlotXmin, 0.0);
  ASSERT_DOUBLE_EQ(G.View.Limits.PlotXmax, 1.0);
  Plot_ReMake(G);
  EXPECT_EQ(G.Store.Plot_Mode, "multi");
  EXPECT_DOUBLE_EQ(G.View.Limits.GlobalYmin, 0.0);
  EXPECT_DOUBLE_EQ(G.View.Limits.GlobalYmax, 1.0);
}

// The calculated profile is found by the first 10 characters of its kind without their trailing
// blanks: a kind with a leading blank is another kind.
TEST(PlotAssembly, TheCalculatedProfileIsKnownByItsKindWithoutTrailingBlanks) {
  const struct {
    const char* kind;
    bool prf;
  } cases[] = {{"PRF       XYSIGMA", true}, {"MONO", true}, {" PRF", false}, {" MONO", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Session session("prf_kind");
    Graviel2006_Job& G = session.G;
    add_profile(G, 1, 10.0, 0.5, 21, ramp, c.kind);
    Plot_ReMake(G);
    EXPECT_EQ(G.Store.ProfilePRFloaded, c.prf);
  }
}

TEST(PlotAssembly, CalculatedPatternLeavesRoomForDifferenceAndTicks) {
  Session session("prf_band");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 10.0, 0.5, 21, ramp, "PRF");  // y 100..200
  Slot(G, 1).display.nphases = 5;
  Plot_ReMake(G);
  EXPECT_TRUE(G.Store.ProfilePRFloaded);
  EXPECT_EQ(G.Store.ProfilePRFactive, 1);
  const double d = 100.0;
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotYmin, 100.0 - 0.2 * d);
  EXPECT_DOUBLE_EQ(G.View.Limits.tick_step, 0.14 * d / 60.0);
  // Phase 5's ticks run from 42 to 49 steps below the lowest intensity.
  EXPECT_NEAR(G.View.Limits.diff_baseline + G.View.Limits.tick_top[4], 100.0 - 42 * G.View.Limits.tick_step, 1e-9);
  EXPECT_NEAR(G.View.Limits.diff_baseline + G.View.Limits.tick_bottom[4], 100.0 - 49 * G.View.Limits.tick_step, 1e-9);
  EXPECT_EQ(G.Store.Plot_Mode, "single");
  EXPECT_TRUE(greyed(40095));  // profile fitting is not offered for a calculated pattern
}

// The y range of a window over a calculated pattern: the band from the widened range, the lower
// limit by the curves switched on (the difference curve, else the last phase's ticks, else none).
TEST(PlotAssembly, TheWindowBelowACalculatedPatternFollowsItsCurves) {
  const struct {
    bool difference, ticks;
    double ymin;
  } cases[] = {{true, true, 100.5 - 0.2 * 99.0},
               {true, false, 100.5 - 0.2 * 99.0},
               {false, true, 100.5 - 0.14 * 99.0 + 0.14 * 99.0 - 25.0 * 0.14 * 99.0 / 36.0},
               {false, false, 100.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.difference) + std::to_string(c.ticks));
    Session session("prf_window");
    Graviel2006_Job& G = session.G;
    add_profile(G, 1, 10.0, 0.5, 21, ramp, "PRF");  // y 100..200
    Slot(G, 1).display.nphases = 2;
    Plot_ReMake(G);
    G.Store.PRF_Curve_Switches = {true, c.difference, c.ticks};
    Calc_Global_YRange(G);  // points strictly inside 10..20: y 105..195, widened to 100.5..199.5
    EXPECT_DOUBLE_EQ(G.View.Limits.PlotYmax, 199.5);
    EXPECT_NEAR(G.View.Limits.prf_band, 0.14 * 99.0, 1e-9);
    EXPECT_NEAR(G.View.Limits.diff_baseline, 100.5 - 0.14 * 99.0, 1e-9);
    EXPECT_NEAR(G.View.Limits.tick_step, 0.14 * 99.0 / 36.0, 1e-9);
    EXPECT_NEAR(G.View.Limits.PlotYmin, c.ymin, 1e-9);
  }
}

TEST(PlotAssembly, MenuStatesOfTheEmptyWindowAndThePlotModes) {
  Session session("menus");
  Graviel2006_Job& G = session.G;
  EXPECT_TRUE(greyed(40122));   // Print
  EXPECT_TRUE(greyed(40009));   // Save Buffer file
  EXPECT_FALSE(greyed(40014));  // Open Pattern file
  EXPECT_FALSE(greyed(40095));  // profile fitting Enable stays usable
  add_profile(G, 1, 10.0, 0.5, 21, flat);
  // One profile clears the picked peaks, background points and generated reflections; more keep them.
  auto pick = [&] {
    G.Indexing.PeakList.peaks = {{12.0, 100.0}};
    G.Background.BackgroundPoints = {{11.0, 90.0}, {13.0, 95.0}};
    G.Reflection_Generator.NGenRefl = 3;
  };
  pick();
  Plot_ReMake(G);
  EXPECT_TRUE(G.Indexing.PeakList.peaks.empty());
  EXPECT_TRUE(G.Background.BackgroundPoints.empty());
  EXPECT_EQ(G.Reflection_Generator.NGenRefl, 0);
  EXPECT_FALSE(greyed(40122));
  EXPECT_TRUE(greyed(40031));   // no contour of one profile
  for (int k = 2; k <= 4; ++k) add_profile(G, k, 10.0, 0.5, 21, ramp);
  pick();
  Plot_ReMake(G);
  EXPECT_EQ(G.Indexing.PeakList.peaks.size(), 1u);
  EXPECT_EQ(G.Background.BackgroundPoints.size(), 2u);
  EXPECT_EQ(G.Reflection_Generator.NGenRefl, 3);
  G.Indexing.PeakList.peaks.clear(), G.Background.BackgroundPoints.clear(), G.Reflection_Generator.NGenRefl = 0;
  EXPECT_FALSE(greyed(40031));
  EXPECT_FALSE(greyed(40141));  // Shift
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40031));
  EXPECT_EQ(G.Store.Plot_Mode, "graph2dcontour");
  EXPECT_TRUE(greyed(40031));
  EXPECT_FALSE(greyed(40027));
  EXPECT_TRUE(greyed(40014));
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40125));
  EXPECT_EQ(G.Store.Plot_Mode, "graph3dsurf");
  EXPECT_EQ(G.Config.Status_Parts[3], " Elevation :    22.00");
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40027));
  EXPECT_EQ(G.Store.Plot_Mode, "multi");
}

// The x-space conversions by the variables loaded: one variable enables its own command and
// leaves the other as it was; mixed variables or another variable grey both.
TEST(PlotAssembly, XspaceCommandsFollowTheScatteringVariables) {
  Session session("xspace_menus");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 10.0, 0.5, 21, flat);
  const struct {
    const char* first;
    const char* second;  // nullptr: one profile
    bool enabled_42, enabled_43;
  } cases[] = {{"2theta", nullptr, true, true}, {"TOF", nullptr, true, true}, {"2theta", "TOF", false, false},
               {"d-space", nullptr, false, false},
               // The variable loses its trailing blanks only: a leading blank makes another one.
               {"2theta  ", nullptr, true, true}, {" 2theta", nullptr, false, false}, {"2theta", " 2theta", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + (c.second ? std::string("+") + c.second : std::string()));
    G.Store.nperfiles = 1;
    Slot(G, 1).pattern.scat_var = c.first;
    if (c.second) {
      add_profile(G, 2, 10.0, 0.5, 21, flat);
      Slot(G, 2).pattern.scat_var = c.second;
    }
    pull_kit::WMenuSetState(40042, 1, 1);
    pull_kit::WMenuSetState(40043, 1, 1);
    G.Store.Plot_Mode = "none";
    Plot_ReMake(G);
    EXPECT_EQ(!greyed(40042), c.enabled_42);
    EXPECT_EQ(!greyed(40043), c.enabled_43);
  }
}

// One ramp profile plotted, then the calculation state with the given mouse mode.
void ramp_in_mouse_mode(Graviel2006_Job& G, int mode) {
  add_profile(G, 1, 10.0, 0.5, 21, ramp);
  Plot_ReMake(G);
  Set_MoveMode_Menus(G, mode);
}

// The lines of one colour in a drawing.
int lines_of_colour(const platform::Drawing& d, int colour) {
  int n = 0;
  for (const platform::Primitive& pr : d.primitives) n += pr.kind == platform::Primitive_Kind::Line && pr.colour == colour;
  return n;
}

// A remake in the calculation state (a search mode on) rebuilds the plot of the profiles instead
// of stopping the program with them; the x-space command, still enabled there, reaches it.
TEST(PlotAssembly, ARemakeInTheCalculationStateKeepsTheProfiles) {
  Session session("remake_calc", platform::Script{}.box());  // "Same xspace..." of the command
  Graviel2006_Job& G = session.G;
  ramp_in_mouse_mode(G, 2);
  ASSERT_EQ(G.Store.Plot_Mode, "calculation");
  Plot_ReMake(G);
  EXPECT_EQ(G.Store.Plot_Mode, "single");
  EXPECT_EQ(G.Store.nperfiles, 1);
  EXPECT_TRUE(session.errors().empty());
  int search = 2;
  Set_MoveMode_Menus(G, search);
  ASSERT_EQ(G.Store.Plot_Mode, "calculation");
  ASSERT_FALSE(greyed(40042));
  EXPECT_TRUE(Xspace_Command(G, 40042));
  EXPECT_EQ(G.Store.Plot_Mode, "single");
  EXPECT_EQ(G.Store.nperfiles, 1);
  for (const std::string& e : session.errors()) EXPECT_EQ(e.find("Fault"), std::string::npos) << e;
}

// The marks of the fit selection: the peaks the fit takes, up to the first undefined record and
// never past the fit's count, where records of an earlier, longer selection may stay.
TEST(PlotAssembly, FitSelectionMarksThePeaksOfTheFitOnly) {
  Session session("fit_marks");
  Graviel2006_Job& G = session.G;
  ramp_in_mouse_mode(G, 1);
  FitRangeLow(G.Fitting.Peak_Fit) = {11.0, 110.0, true};
  FitRangeHigh(G.Fitting.Peak_Fit) = {19.0, 190.0, true};
  auto peaks = FitPeaks(G.Fitting.Peak_Fit);
  for (int i = 0; i < 3; ++i) {
    peaks.records[static_cast<std::size_t>(i)] = Fit_Peak_Record{};
    peaks.records[static_cast<std::size_t>(i)].position = 12.0 + 2 * i;
    peaks.records[static_cast<std::size_t>(i)].height = 170.0;
    peaks.records[static_cast<std::size_t>(i)].marked = true;
  }
  auto blue_lines = [] { return lines_of_colour(platform::Windows.at(0).drawing, 65536 * 255); };
  peaks.count = 3;
  peaks.records[1].marked = false;  // stops at the first undefined record
  Plot_Redraw(G);
  EXPECT_EQ(blue_lines(), 1);
  peaks.records[1].marked = true;
  peaks.count = 2;  // record 3 is left from a longer selection
  Plot_Redraw(G);
  EXPECT_EQ(blue_lines(), 2);
}

// A range whose two points stand at one x has no slope: the line of a peak goes down to the flat
// background through point 1, at finite page positions.
TEST(PlotAssembly, AFitRangeOfOneXDrawsThePeakLineToAFlatBackground) {
  Session session("fit_marks_one_x");
  Graviel2006_Job& G = session.G;
  ramp_in_mouse_mode(G, 1);
  FitRangeLow(G.Fitting.Peak_Fit) = {15.0, 120.0, true};
  FitRangeHigh(G.Fitting.Peak_Fit) = {15.0, 160.0, true};
  auto peaks = FitPeaks(G.Fitting.Peak_Fit);
  peaks.records[0] = Fit_Peak_Record{};
  peaks.records[0].position = 16.0;
  peaks.records[0].height = 170.0;
  peaks.records[0].marked = true;
  peaks.count = 1;
  Plot_Redraw(G);
  const auto& l = G.View.Limits;
  const double page_y = 120.0 + (120.0 - l.drawn_ymin) / (l.drawn_ymax - l.drawn_ymin) * 560.0;
  int blue = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
    if (pr.kind != platform::Primitive_Kind::Line || pr.colour != 65536 * 255) continue;
    ++blue;
    ASSERT_EQ(pr.points.size(), 2u);
    for (const auto& pt : pr.points) EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y));
    EXPECT_NEAR(std::min(pr.points[0].y, pr.points[1].y), page_y, 1e-6);
  }
  EXPECT_EQ(blue, 1);
}

// The plot of a profile of one point has a window of no width, that of a flat profile one of no
// height: a dot's size or a reflection's height taken in units of no extent would be NaN. Those
// marks are then not drawn, and nothing drawn is NaN.
TEST(PlotAssembly, MarksOverAWindowOfNoWidthOrHeightDrawNothingNaN) {
  struct Case {
    int points, mode;
  };
  for (Case c : {Case{1, 1}, Case{1, 3}, Case{21, 4}}) {
    Session session("marks_no_extent");
    Graviel2006_Job& G = session.G;
    add_profile(G, 1, 5.0, 0.5, c.points, flat);
    Plot_ReMake(G);
    Set_MoveMode_Menus(G, c.mode);
    FitRangeLow(G.Fitting.Peak_Fit) = {5.0, 100.0, true};
    G.Background.BackgroundPoints = {{5.0, 100.0}, {5.0, 100.0}};
    G.Reflection_Generator.GenRefl = {{7.0, 100.0, " 1 0 0"}};
    G.Reflection_Generator.NGenRefl = 1;
    Plot_Redraw(G);
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      for (const auto& pt : pr.points) ASSERT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y)) << "mode " << c.mode;
  }
}

// The marks are clipped to the plot area: a picked peak outside the window draws nothing, a
// background segment leaving it stops at its edge.
TEST(PlotAssembly, MarksAreClippedToThePlotArea) {
  Session session("marks_clip");
  Graviel2006_Job& G = session.G;
  ramp_in_mouse_mode(G, 2);
  G.Indexing.PeakList.peaks = {{12.0, 120.0, 0.0}, {30.0, 150.0, 0.0}};  // the window is 10 .. 20
  Plot_Redraw(G);
  EXPECT_EQ(lines_of_colour(platform::Windows.at(0).drawing, 0) - lines_of_colour(platform::Bitmaps.at(G.Plot.Plot_Bitmap).drawing, 0), 1);
  G.Indexing.PeakList.peaks.clear();
  int three = 3;
  Set_MoveMode_Menus(G, three);
  G.Background.BackgroundPoints = {{15.0, 150.0}, {25.0, 150.0}};
  Plot_Redraw(G);
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Line && pr.colour == 65536 * 255) {
      for (const platform::Point& q : pr.points) EXPECT_LE(q.x, 1020.0 + 1e-9);
    }
  // The point inside has its dot: a filled ellipse of ratio 0.75, dark blue over olive 1.2 times
  // as large; the point outside has none.
  std::vector<std::pair<double, double>> sizes;  // width, height
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Polygon && pr.filled && (pr.colour == 65536 * 200 || pr.colour == 128 + 256 * 128)) {
      double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
      for (const platform::Point& q : pr.points) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
      sizes.emplace_back(x1 - x0, y1 - y0);
    }
  ASSERT_EQ(sizes.size(), 2u);
  for (const auto& [w, h] : sizes) EXPECT_NEAR(h / w, 0.75, 1e-9);
  EXPECT_NEAR(sizes[0].first / sizes[1].first, 1.2, 1e-9);
}

// Over a fit shown in its own range the marks stand at their points of that picture: a peak at
// 12 in the middle of a fit drawn from 11 to 13, where the view window (10 .. 20) would put it
// at a fifth of the plot area.
TEST(PlotAssembly, MarksOverAShownFitTakeItsUnits) {
  Session session("marks_fit");
  Graviel2006_Job& G = session.G;
  ramp_in_mouse_mode(G, 2);
  G.Indexing.PeakList.peaks = {{12.0, 120.0, 0.0}};
  G.Store.ProfilePRFactive = 1;  // the fit's picture is drawn as a calculated pattern
  draw_fit_picture(G, Fit_View{11.0, 13.0, 100.0, 140.0});
  Plot_Repaint(G);
  std::vector<double> xs;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Line && pr.colour == 0 && pr.line_width == 2)
      for (const platform::Point& q : pr.points) xs.push_back(q.x);
  ASSERT_FALSE(xs.empty());
  for (double x : xs) EXPECT_NEAR(x, 600.0, 1e-6);
}

// The generated reflections are the marks of mouse mode 4: drawn on the window over the copied
// picture, never into the picture, and gone once another mouse mode is set.
TEST(PlotAssembly, GeneratedReflectionsAreWindowMarksOfTheirMouseModeOnly) {
  Session session("gen_marks");
  Graviel2006_Job& G = session.G;
  ramp_in_mouse_mode(G, 4);
  G.Reflection_Generator.GenRefl = {{12.0, 120.0, " 1 0 0"}, {15.0, 150.0, " 1 1 0"}};
  G.Reflection_Generator.NGenRefl = 2;
  auto green_lines = [](const platform::Drawing& d) { return lines_of_colour(d, 128 * 256); };
  Plot_Redraw(G);
  EXPECT_EQ(green_lines(platform::Bitmaps.at(G.Plot.Plot_Bitmap).drawing), 0);
  EXPECT_EQ(green_lines(platform::Windows.at(0).drawing), 2);
  Plot_Repaint(G);
  EXPECT_EQ(green_lines(platform::Windows.at(0).drawing), 2);
  int zero = 0;
  Set_MoveMode_Menus(G, zero);
  Plot_Redraw(G);
  EXPECT_EQ(green_lines(platform::Windows.at(0).drawing), 0);
  Set_Menus_Single(G);
  Plot_Redraw(G);
  EXPECT_EQ(green_lines(platform::Windows.at(0).drawing), 0);
}

std::vector<std::string> texts() {
  std::vector<std::string> out;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Text) out.push_back(pr.text);
  return out;
}

bool has(const std::vector<std::string>& v, const std::string& t) { return std::find(v.begin(), v.end(), t) != v.end(); }

// The empty window's texts are cut to their lengths (title, version and date 30, subtitles 100)
// and lose their trailing blanks only.
TEST(PlotAssembly, TheEmptyWindowCutsItsTextsAndKeepsTheirLeadingBlanks) {
  Session session("empty_texts");
  Graviel2006_Job& G = session.G;
  G.Config.ProgramTitle = " Graviel-2006" + std::string(20, ' ') + "TAIL";
  G.Config.Program_Subtitle_1 = " first" + std::string(94, '.') + "CUT";
  G.Config.Program_Subtitle_2 = " second";
  G.Config.ProgramVersion = " Version: 0.50  ";
  G.Config.ProgramDate = " June 2013" + std::string(20, ' ') + "X";
  Plot_Empty(G);
  const auto t = texts();
  EXPECT_TRUE(has(t, " Graviel-2006"));
  EXPECT_TRUE(has(t, " first" + std::string(94, '.')));
  EXPECT_TRUE(has(t, " second"));
  EXPECT_TRUE(has(t, " Version: 0.50   June 2013"));
}

// The empty picture leaves the kit's default font and the plot area of the data plots (after a
// contour map that left the whole page as that area).
TEST(PlotAssembly, TheEmptyWindowLeavesTheDefaultFontAndThePlotArea) {
  Session session("empty_state");
  Graviel2006_Job& G = session.G;
  pull_kit::IPgPlotArea(0, 0, 1, 1);
  Plot_Empty(G);
  ASSERT_NE(platform::find_bitmap(G.Plot.Plot_Bitmap), nullptr);
  EXPECT_EQ(platform::find_bitmap(G.Plot.Plot_Bitmap)->drawing.font_family, 0);
  pull_kit::IPgBorder();
  const platform::Primitive& border = platform::Windows.at(0).drawing.primitives.back();
  ASSERT_EQ(border.kind, platform::Primitive_Kind::Rectangle);
  ASSERT_EQ(border.points.size(), 2u);
  EXPECT_NEAR(border.points[0].x, 180, 1e-9);
  EXPECT_NEAR(border.points[0].y, 120, 1e-9);
  EXPECT_NEAR(border.points[1].x, 1020, 1e-9);
  EXPECT_NEAR(border.points[1].y, 680, 1e-9);
}

TEST(ProfilePlot, TitlesLegendAndExcludedRegions) {
  Session session("plot2d");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 10.0, 0.5, 21, flat);
  Slot(G, 1).pattern.title = "PbSO4 run    CELL: 8.47 5.39 6.95";
  Plot_ReMake(G);
  EXPECT_TRUE(has(texts(), "PbSO4 run"));  // the pattern title before "CELL:"
  EXPECT_TRUE(has(texts(), "p1"));         // its legend entry
  G.Preferences.DisplayPreferences.Title2DSingle = "My own title";
  Plot_Redraw(G);
  EXPECT_TRUE(has(texts(), "My own title"));
  G.Preferences.DisplayPreferences.Title2DSingle = "Four";             // four characters or fewer: the pattern title again
  Plot_Redraw(G);
  EXPECT_TRUE(has(texts(), "PbSO4 run"));
  // Lengths count without trailing blanks only: "   Four" has seven characters and is drawn as it
  // stands, its leading blanks included; the pattern title keeps its leading blank too.
  G.Preferences.DisplayPreferences.Title2DSingle = "   Four  ";
  Plot_Redraw(G);
  EXPECT_TRUE(has(texts(), "   Four"));
  G.Preferences.DisplayPreferences.Title2DSingle = " Fou";
  Slot(G, 1).pattern.title = " PbSO4 run CELL: 8.47";
  Plot_Redraw(G);
  EXPECT_TRUE(has(texts(), " PbSO4 run"));
  Slot(G, 1).pattern.title = "PbSO4 run    CELL: 8.47 5.39 6.95";
  // The single and multi titles are drawn to their 50 characters.
  const std::string long_title = std::string(50, 'S') + "beyond";
  G.Preferences.DisplayPreferences.Title2DSingle = long_title;
  Plot_Redraw(G);
  EXPECT_TRUE(has(texts(), long_title.substr(0, 50)));
  EXPECT_FALSE(has(texts(), long_title));
  // The pattern title is a text of 180 characters: a "CELL:" beyond them is not part of it.
  G.Preferences.DisplayPreferences.Title2DSingle = "";
  const std::string wide = std::string(185, 'T') + " CELL: 8.47";
  Slot(G, 1).pattern.title = wide;
  Plot_Redraw(G);
  EXPECT_TRUE(has(texts(), wide.substr(0, 180)));
  EXPECT_FALSE(has(texts(), wide.substr(0, 185)));
  Slot(G, 1).pattern.title = "PbSO4 run    CELL: 8.47 5.39 6.95";

  // An excluded region redrawn in its colour over the points inside it.
  Slot(G, 1).display.nexcl = 1;
  Slot(G, 1).display.excl_min[0] = 12.0, Slot(G, 1).display.excl_max[0] = 14.0;
  Plot_Redraw(G);
  int grey = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    grey += pr.colour == G.Preferences.DisplayPreferences.ExclColour && pr.kind == platform::Primitive_Kind::Circle;
  EXPECT_EQ(grey, 5);  // the markers of x = 12, 12.5, 13, 13.5, 14
  // A profile of no points beside it draws no excluded region (its last point does not exist).
  add_profile(G, 2, 12.0, 0.5, 1, flat);
  Slot(G, 2).pattern.npts = 0, Slot(G, 2).pattern.x.clear(), Slot(G, 2).pattern.y.clear(), Slot(G, 2).pattern.ycalc.clear();
  Slot(G, 2).display.nexcl = 1;
  Slot(G, 2).display.excl_min[0] = 12.0, Slot(G, 2).display.excl_max[0] = 14.0;
  Plot_ReMake(G);
  grey = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    grey += pr.colour == G.Preferences.DisplayPreferences.ExclColour && pr.kind == platform::Primitive_Kind::Circle;
  EXPECT_EQ(grey, 5);

  // Thirty-three profiles: the multi title and no legend.
  for (int k = 2; k <= 33; ++k) add_profile(G, k, 10.0, 0.5, 21, flat);
  Plot_ReMake(G);
  EXPECT_TRUE(has(texts(), "Plot multi file"));
  EXPECT_FALSE(has(texts(), "p1"));
  G.Preferences.DisplayPreferences.Title2DMulti = std::string(50, 'M') + "beyond";
  Plot_Redraw(G);
  EXPECT_TRUE(has(texts(), std::string(50, 'M')));
}

// With a calculated pattern and "hide negative values" the left margin from 0.9 of the frame
// bottom to 0.9 of the zero level is painted in the background colour; with the zero level below
// the frame nothing is painted.
TEST(ProfilePlot, HiddenNegativeValuesAreAMarginPaintedOver) {
  double (*const below_zero)(double) = [](double x) { return 10.0 * x - 50.0; };
  double (*const above_zero)(double) = [](double x) { return 10.0 * x + 100.0; };
  for (auto* y : {below_zero, above_zero}) {
    Session session("hide_negative");
    Graviel2006_Job& G = session.G;
    add_profile(G, 1, 0.0, 0.5, 21, y, "PRF");
    const int back = platform::rgb(1, 2, 3);
    G.Preferences.DisplayPreferences.FrameBackColour = back;
    Plot_ReMake(G);
    ASSERT_TRUE(G.Store.ProfilePRFloaded);
    const auto& l = G.View.Limits;
    const double gy = 120.0 + (0.0 - l.drawn_ymin) / (l.drawn_ymax - l.drawn_ymin) * 560.0;
    std::vector<platform::Primitive> masks;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Rectangle && pr.filled && pr.colour == back &&
          std::max(pr.points[0].x, pr.points[1].x) <= 180.0 + 1e-6)  // not the page's own fill
        masks.push_back(pr);
    if (y == above_zero) {
      EXPECT_LE(gy, 120.0);
      EXPECT_TRUE(masks.empty());
      continue;
    }
    ASSERT_EQ(masks.size(), 1u);
    const auto& p = masks[0].points;
    EXPECT_NEAR(std::min(p[0].x, p[1].x), 0.0, 1e-6);
    EXPECT_NEAR(std::max(p[0].x, p[1].x), 180.0, 1e-6);
    EXPECT_NEAR(std::min(p[0].y, p[1].y), 108.0, 1e-6);
    EXPECT_NEAR(std::max(p[0].y, p[1].y), 0.9 * gy, 1e-6);
  }
}

// A window of no width and no height (one point of a flat profile): every point drawn is finite.
TEST(ProfilePlot, AWindowWithoutWidthOrHeightDrawsFinitePoints) {
  Session session("empty_window");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 5.0, 0.5, 1, flat);
  Plot_Graph2D(G, 1, 5.0, 5.0, 100.0, 100.0);
  int points = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    for (const auto& pt : pr.points) {
      EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y));
      ++points;
    }
  EXPECT_GT(points, 0);
}

// A legend text is written in its row's line colour, on a light ground too.
TEST(ProfilePlot, LegendTextsInTheLineColourOfTheirRow) {
  const int white = platform::rgb(255, 255, 255), black = 0, yellow = platform::rgb(255, 255, 0);
  Session session("legend_colour");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 10.0, 0.5, 21, flat);
  G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour = yellow;
  G.Preferences.DisplayPreferences.FrameBackColour = white;
  for (int position : {2, 4}) {  // inside the frame, right of it
    G.Preferences.DisplayPreferences.LegendPos = position;
    G.Preferences.DisplayPreferences.FrameForeColour = position == 2 ? black : white;
    Plot_ReMake(G);
    int text = -1;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Text && pr.text == "p1") text = pr.colour;
    EXPECT_EQ(text, yellow) << position;
  }
}

// A legend entry's key shows its row's marker colour beside the line colour, with the row's
// marker (none for the marker type "-none-").
TEST(ProfilePlot, TheLegendKeyShowsTheMarkerColourOfItsRow) {
  const int marker = platform::rgb(10, 20, 30);
  Session session("legend_marker");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 10.0, 0.5, 21, flat);
  G.Preferences.DisplayPreferences.ProfileStyles[0].MarkerColour = marker;
  G.Preferences.DisplayPreferences.LegendPos = 3;  // the column at 840
  for (int type : {2, 1}) {
    G.Preferences.DisplayPreferences.ProfileStyles[0].MarkerType = type;
    Plot_ReMake(G);
    int keys = 0, lines = 0;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
      if (pr.points.empty() || pr.points[0].y < 620 || pr.points[0].x < 830 || pr.points[0].x > 900) continue;
      keys += pr.kind == platform::Primitive_Kind::Circle && pr.colour == marker;
      lines += pr.kind != platform::Primitive_Kind::Circle && pr.kind != platform::Primitive_Kind::Text &&
               pr.colour == G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour;
    }
    EXPECT_EQ(keys, type == 2 ? 1 : 0) << type;
    EXPECT_GE(lines, 1) << type;
  }
}

// The calculated and difference curves of a PRF profile with the line style "-None-" draw no
// line; with a style of 0 or more they do.
TEST(ProfilePlot, CalculatedCurvesWithoutALineStyleDrawNothing) {
  const int ycalc = platform::rgb(1, 2, 3), ydif = platform::rgb(3, 2, 1);
  for (const int style : {-1, 0}) {
    SCOPED_TRACE(style);
    Session session("prf_no_line");
    Graviel2006_Job& G = session.G;
    add_profile(G, 1, 10.0, 0.5, 21, ramp, "PRF");
    auto& dp = G.Preferences.DisplayPreferences;
    dp.YcalcColour = ycalc, dp.YdifColour = ydif;
    dp.YcalcStyle = dp.YdifStyle = style;
    Plot_ReMake(G);
    ASSERT_TRUE(G.Store.ProfilePRFloaded);
    int lines = 0;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Line && (pr.colour == ycalc || pr.colour == ydif)) ++lines;
    if (style < 0) EXPECT_EQ(lines, 0);
    else EXPECT_GT(lines, 0);
  }
}

TEST(ProfilePlot, CurvesTakeTheLineStyleAndPitchOfTheirRow) {
  // Style of the row (0 solid .. 4 dot/dot/dash) and pitch: the kit's line type and width.
  const struct {
    int style, pitch, line_style, width;
  } cases[] = {{0, 1, platform::Line_Solid, 1},  {1, 2, platform::Line_Dotted, 2},
               {2, 5, platform::Line_Dashed, 5}, {3, 3, platform::Line_Dash_Dot, 3},
               {4, 1, platform::Line_Dash_Dot, 1}, {0, 8, platform::Line_Solid, 8}};  // 8: from a preferences file
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    Session session("styles");
    Graviel2006_Job& G = session.G;
    add_profile(G, 1, 10.0, 0.5, 21, ramp);
    G.Preferences.DisplayPreferences.ProfileStyles[0].LineStyle = c.style, G.Preferences.DisplayPreferences.ProfileStyles[0].LinePitch = c.pitch;
    G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour = platform::rgb(1, 2, 3);
    Plot_ReMake(G);
    int curve = 0, other = 0;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
      if (pr.kind != platform::Primitive_Kind::Line) continue;
      if (pr.colour == platform::rgb(1, 2, 3) && pr.line_style == c.line_style && pr.line_width == c.width) ++curve;
      else if (pr.line_style != platform::Line_Solid || pr.line_width != 1) ++other;
    }
    EXPECT_GE(curve, 10);   // the profile's segments
    EXPECT_EQ(other, 0);    // frame, ticks and legend stay plain
  }
}

// The reflection ticks are drawn in the reflexion colour and pitch, a pitch beyond the dialog's
// 1 to 5 (from a preferences file) as it stands.
TEST(ProfilePlot, ReflectionTicksTakeTheReflexionPitch) {
  Session session("refl_pitch");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 10.0, 0.5, 21, ramp, "PRF");
  Profile_Slot& s = Slot(G, 1);
  // The third reflection's phase lies outside the tick table: drawn in its nearest row, no crash.
  s.display.nphases = 1, s.display.nrefl = 3;
  s.display.refl_pos = {12.0, 15.0, 17.0}, s.display.refl_phase = {1, 1, 0};
  auto& dp = G.Preferences.DisplayPreferences;
  dp.ReflColour = platform::rgb(4, 5, 6), dp.ReflPitch = 7;
  Plot_ReMake(G);
  ASSERT_TRUE(G.Store.ProfilePRFloaded);
  G.Store.PRF_Curve_Switches[2] = true;
  Plot_Redraw(G);
  int ticks = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Line && pr.colour == dp.ReflColour) {
      EXPECT_EQ(pr.line_width, 7);
      ++ticks;
    }
  EXPECT_EQ(ticks, 3);
}

TEST(ProfilePlot, ARowWithoutALineStillDrawsItsMarkers) {
  const int line = platform::rgb(1, 2, 3), marker = platform::rgb(4, 5, 6);
  const struct {
    int marker_type, points;
    bool circles;
  } cases[] = {{2, 21, true}, {2, 3000, true}, {1, 21, false}};  // "circle" (a long pattern too), "-none-"
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker_type);
    SCOPED_TRACE(c.points);
    Session session("no_line");
    Graviel2006_Job& G = session.G;
    add_profile(G, 1, 10.0, 0.01, c.points, ramp);
    Profile_Style& row = G.Preferences.DisplayPreferences.ProfileStyles[0];
    row.LineStyle = -1, row.LineColour = line, row.MarkerColour = marker, row.MatchColour = false;
    row.MarkerType = c.marker_type;
    G.Preferences.DisplayPreferences.LegendPos = 1;  // no legend, whose key line takes the line colour
    Plot_ReMake(G);
    int lines = 0, circles = 0;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
      lines += pr.kind == platform::Primitive_Kind::Line && pr.colour == line;
      circles += pr.kind == platform::Primitive_Kind::Circle && pr.colour == marker;
    }
    EXPECT_EQ(lines, 0);
    if (c.circles) EXPECT_GE(circles, c.points);
    else EXPECT_EQ(circles, 0);
  }
}

// A single-crystal profile is known by the first 10 characters of its kind without their
// trailing blanks: "MONO" followed by blanks draws no line, a kind with a leading blank is not
// "MONO" and draws its line.
TEST(ProfilePlot, TheMonoKindLosesItsTrailingBlanksOnly) {
  const int line = platform::rgb(1, 2, 3);
  const struct {
    const char* kind;
    bool line_drawn;
  } cases[] = {{"MONO      XYSIGMA", false}, {"MONO", false}, {" MONO", true}, {"DATA", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Session session("mono_kind");
    Graviel2006_Job& G = session.G;
    add_profile(G, 1, 10.0, 0.5, 21, ramp, c.kind);
    Slot(G, 1).pattern.sigma.clear();  // no error bars: every line in the line colour is the curve
    Profile_Style& row = G.Preferences.DisplayPreferences.ProfileStyles[0];
    row.LineStyle = 0, row.LineColour = line, row.MarkerColour = platform::rgb(4, 5, 6), row.MatchColour = false;
    G.Preferences.DisplayPreferences.LegendPos = 1;
    Plot_ReMake(G);
    int lines = 0;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      lines += pr.kind == platform::Primitive_Kind::Line && pr.colour == line;
    EXPECT_EQ(lines > 0, c.line_drawn);
  }
}

TEST(ProfilePlot, TitleAndLabelsStandAtTheirPositionCodes) {
  Session session("labels");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 10.0, 0.5, 21, flat);
  Slot(G, 1).pattern.title = "Aligned title";
  G.Store.xaxis_label = "2theta";
  G.Store.yaxis_label = "Cts";
  auto text = [](const std::string& t) {
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Text && pr.text == t) return pr;
    return platform::Primitive{};
  };
  // Title and x label: 2 left, 3 centre, 4 right of the plot area.
  for (const auto& [position, justify] : std::vector<std::pair<int, int>>{{2, 0}, {3, 1}, {4, 2}}) {
    G.Preferences.DisplayPreferences.TitlePos = G.Preferences.DisplayPreferences.LabelXPos = position;
    Plot_ReMake(G);
    EXPECT_EQ(text("Aligned title").justify, justify) << position;
    EXPECT_EQ(text("2theta").justify, justify) << position;
  }
  EXPECT_GT(text("Aligned title").points.at(0).x, text("2theta").points.at(0).x - 1e-9);
  // The y label vertical: a column of its letters, above the area (T), beside its middle (C) or
  // its bottom (B).
  std::map<char, double> middle;
  double column_x = 0;
  for (const auto& [position, where] : std::vector<std::pair<int, char>>{{2, 'T'}, {5, 'C'}, {8, 'B'}}) {
    G.Preferences.DisplayPreferences.LabelYPos = position;
    Plot_ReMake(G);
    const platform::Primitive c = text("C"), t = text("t"), s = text("s");
    ASSERT_FALSE(c.points.empty()) << position;
    EXPECT_DOUBLE_EQ(c.points[0].x, s.points[0].x);
    EXPECT_GT(c.points[0].y, t.points[0].y);
    EXPECT_GT(t.points[0].y, s.points[0].y);
    EXPECT_EQ(c.angle, 0) << position;
    column_x = c.points[0].x;
    middle[where] = t.points[0].y;
  }
  EXPECT_GT(middle['T'], middle['C']);
  EXPECT_GT(middle['C'], middle['B']);
  // Rotated - (read downwards) and rotated + (read upwards): the label as one text turned a
  // quarter, starting or ending at the top, centred on the middle, ending or starting at the
  // bottom, where the column stands; the texts after it stand level again.
  const struct {
    int position;
    double angle;
    int justify;
    char where;
  } rotated[] = {{3, -90, 0, 'T'}, {4, 90, 2, 'T'}, {6, -90, 1, 'C'}, {7, 90, 1, 'C'}, {9, -90, 2, 'B'}, {10, 90, 0, 'B'}};
  std::map<char, double> anchor;
  for (const auto& r : rotated) {
    G.Preferences.DisplayPreferences.LabelYPos = r.position;
    Plot_ReMake(G);
    const platform::Primitive l = text("Cts");
    ASSERT_FALSE(l.points.empty()) << r.position;
    EXPECT_TRUE(text("C").points.empty()) << r.position;
    EXPECT_EQ(l.angle, r.angle) << r.position;
    EXPECT_EQ(l.justify, r.justify) << r.position;
    // Its baseline beside the column's place, on the side that puts its letters over it.
    EXPECT_NEAR(l.points[0].x, column_x, 20) << r.position;
    if (r.angle < 0) EXPECT_LT(l.points[0].x, column_x) << r.position;
    else EXPECT_GT(l.points[0].x, column_x) << r.position;
    EXPECT_EQ(text("2theta").angle, 0) << r.position;
    if (anchor.count(r.where)) { EXPECT_DOUBLE_EQ(anchor[r.where], l.points[0].y) << r.position; }
    anchor[r.where] = l.points[0].y;
  }
  EXPECT_GT(anchor['T'], anchor['C']);
  EXPECT_GT(anchor['C'], anchor['B']);
  int right = 0;  // the title and the x label at position 4, and the y-scale numbers
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    right += pr.kind == platform::Primitive_Kind::Text && pr.justify == 2;
  EXPECT_GE(right, 4);
}

TEST(ContourMap, GridOfTheProfilesInsideTheWindowAndItsProfileAxis) {
  Session session("contour");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) {
    add_profile(G, k, 10.0, 1.0, 20, [](double x) { return x * x; });
    for (double& v : Slot(G, k).pattern.y) v += 1000.0 * k;
    Slot(G, k).pattern.t_sample = 10.0 * k;
  }
  Plot_ReMake(G);
  std::string message;
  // Ten points strictly inside 10.5 .. 20.5 (11 .. 20); a point on a limit stays out.
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), 0) << message;
  EXPECT_EQ(G.Plot.Grid.nx, 10);
  EXPECT_EQ(G.Plot.Grid.ny, 4);
  EXPECT_DOUBLE_EQ(G.Plot.Grid.Contour_X.front(), 11.0);
  EXPECT_TRUE(G.Plot.Grid.by_temperature);
  EXPECT_EQ(G.Plot.Grid.Contour_Y, (std::vector<double>{10, 20, 30, 40}));
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 10; ++i)
      EXPECT_DOUBLE_EQ(G.Plot.Grid.Contour_Z[static_cast<std::size_t>(j * 10 + i)], (11.0 + i) * (11.0 + i) + 1000.0 * (j + 1));
  Set_Menus_Graph2DContour(G);
  Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
  int polygons = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    polygons += pr.kind == platform::Primitive_Kind::Polygon || pr.kind == platform::Primitive_Kind::Line;
  EXPECT_GT(polygons, 10);

  // Temperatures that do not run one way: pattern numbers.
  Slot(G, 3).pattern.t_sample = 15.0;
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), 0);
  EXPECT_FALSE(G.Plot.Grid.by_temperature);
  EXPECT_EQ(G.Plot.Grid.Contour_Y, (std::vector<double>{1, 2, 3, 4}));

  const struct {
    double xmin, xmax;
    int last;
    const char* message;
  } refused[] = {
      {11.0, 20.5, 4, "Data points along X < 10"},  // 11 on the limit: nine points
      {10.5, 20.5, 3, "Data points along Y < 4"},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(Prepare_Graph2DContour(G, r.xmin, r.xmax, 1, r.last, message), -1);
    EXPECT_EQ(message, r.message);
  }
  Slot(G, 2).pattern.x[3] += 0.01;
  EXPECT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), -1);
  EXPECT_EQ(message, "X-values of different patterns are not equal ");
  Slot(G, 2).pattern.x.push_back(99.0);
  EXPECT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), -1);
  EXPECT_EQ(message, "X Size mismatch data");
  G.Store.xspace = "d-space";
  EXPECT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), -1);
  EXPECT_EQ(message, "Graphic type not permitted in present xspace");
}

// The contour title in the title's font, style and size, centred over the plot area.
TEST(ContourMap, TheTitleTakesTheTitleTextSetting) {
  Session session("contour_title");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) add_profile(G, k, 10.0, 1.0, 20, ramp);
  std::string message;
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), 0) << message;
  Set_Menus_Graph2DContour(G);
  auto& dp = G.Preferences.DisplayPreferences;
  dp.ContourTitle = "Heating run";
  dp.TitlePos = 3;
  dp.TitleFont = 3;   // Times Roman: family 103
  dp.TitleStyle = 6;  // "B+I"
  dp.TitleSize = 30;  // 0.03 wide, 0.06 high
  Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
  const platform::Primitive* title = nullptr;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Text && pr.text == "Heating run") title = &pr;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->font_family, 103);
  EXPECT_TRUE(title->bold);
  EXPECT_TRUE(title->italic);
  EXPECT_FALSE(title->underline);
  EXPECT_DOUBLE_EQ(title->char_height, 0.06);
  EXPECT_EQ(title->justify, 1);
  EXPECT_DOUBLE_EQ(title->points[0].x, 600);
}

// The page set-up of the contour map and of both 3-D views makes palette entry 0 the mode's
// background colour (the surface then gives it the lattice colour): an opaque title is boxed in
// the page's background, and a clear of the page fills with it.
TEST(ContourMap, PaletteEntryZeroIsThePagesBackground) {
  Session session("contour_palette");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) add_profile(G, k, 10.0, 1.0, 20, ramp);
  std::string message;
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), 0) << message;
  auto& dp = G.Preferences.DisplayPreferences;
  dp.ContourBackColour = platform::rgb(10, 20, 30);
  dp.Graph3DBackColour = platform::rgb(40, 50, 60);
  dp.SurfaceBackColour = platform::rgb(70, 80, 90);
  dp.SurfaceLatticeColour = platform::rgb(100, 110, 120);
  dp.ContourTitle = "Heating run";
  dp.TitlePos = 3;
  dp.TitleStyle = 5;  // "Opaque"
  Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
  const platform::Primitive* title = nullptr;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Text && pr.text == "Heating run") title = &pr;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text_background, platform::rgb(10, 20, 30));
  auto cleared = [] {
    pull_kit::IGrSelect(pull_kit::Target_Window, 0);
    pull_kit::IGrArea(0, 0, 1, 1);
    pull_kit::IGrAreaClear();
    return platform::Windows.at(0).drawing.primitives.back().colour;
  };
  EXPECT_EQ(cleared(), platform::rgb(10, 20, 30));
  Plot_Graph3D(G, G.Store.nperfiles, 10.0, 30.0, 0.0, 100.0, 0.0, 22.0);
  EXPECT_EQ(cleared(), platform::rgb(40, 50, 60));
  Plot_Graph3DSurf(G, 0.0, 22.0);
  EXPECT_EQ(cleared(), platform::rgb(100, 110, 120));
  dp.FrameBackColour = platform::rgb(130, 140, 150);
  Plot_Graph2D(G, G.Store.nperfiles, 10.0, 30.0, 0.0, 100.0);
  EXPECT_EQ(cleared(), platform::rgb(130, 140, 150));
}

// A point count beyond the first profile's x array, or intensities shorter than the x arrays,
// are not read past: the grid takes the x values held and 0 where a profile has no intensity.
TEST(ContourMap, ArraysShorterThanTheirCountsAreNotReadPast) {
  Session session("contour_short");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) add_profile(G, k, 10.0, 1.0, 20, ramp);
  Slot(G, 1).pattern.npts = 30;
  Slot(G, 3).pattern.y.resize(15);
  std::string message;
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 100.0, 1, 4, message), 0) << message;
  ASSERT_EQ(G.Plot.Grid.nx, 19);  // 11 .. 29, the values the x array holds
  EXPECT_DOUBLE_EQ(G.Plot.Grid.Contour_X.back(), 29.0);
  const auto z = [&](int i, int j) { return G.Plot.Grid.Contour_Z[static_cast<std::size_t>((j - 1) * 19 + i - 1)]; };
  EXPECT_DOUBLE_EQ(z(14, 3), 240.0);  // x = 24, the last intensity of profile 3
  EXPECT_DOUBLE_EQ(z(15, 3), 0.0);
  EXPECT_DOUBLE_EQ(z(19, 4), 290.0);
}

// The contour lines carry no value texts inside the map; the key of the custom fill gives the
// level numbers.
TEST(ContourMap, OnlyTheKeyIsLabelled) {
  Session session("contour_values");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) add_profile(G, k, 10.0, 1.0, 20, ramp);  // z = 10 x: lines at x = z / 10
  std::string message;
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), 0) << message;
  Set_Menus_Graph2DContour(G);
  G.Preferences.DisplayPreferences.ContourType = 1;
  Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
  int inside = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Text && !pr.points.empty() && pr.points[0].x > 181 && pr.points[0].x < 1019 &&
        pr.points[0].y > 121 && pr.points[0].y < 679)
      ++inside;
  EXPECT_EQ(inside, 0);
  for (int k = 1; k <= 4; ++k) add_profile(G, k, 10.0, 1.0, 20, ramp);
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), 0) << message;
  // Only the custom fill has a key: its level numbers, the ends marked, in the y-scale colour;
  // the scales' numbers in the colours of their settings.
  auto key = [] {
    std::vector<std::pair<std::string, int>> out;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Text && !pr.points.empty() && pr.points[0].x > 1030) out.push_back({pr.text, pr.colour});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return std::atoi(a.first.c_str()) < std::atoi(b.first.c_str()); });
    return out;
  };
  auto& dp = G.Preferences.DisplayPreferences;
  dp.ScaleXColour = platform::rgb(10, 20, 30), dp.ScaleYColour = platform::rgb(40, 50, 60);
  for (int type : {3, 4}) {
    dp.ContourType = type;
    Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
    EXPECT_TRUE(key().empty()) << type;
  }
  dp.ContourType = 5;
  for (const auto& [count, drawn] : {std::pair{10, 8}, {2, 4}, {25, 20}}) {
    dp.FillColourCount = count;
    Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
    EXPECT_EQ(dp.FillColourCount, drawn);
    const auto labels = key();
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(drawn)) << count;
    for (int m = 1; m <= drawn; ++m) {
      const std::string number = std::to_string(m);
      EXPECT_EQ(labels[static_cast<std::size_t>(m - 1)].first, m == 1 ? "1 Min" : m == drawn ? number + " Max" : number);
      EXPECT_EQ(labels[static_cast<std::size_t>(m - 1)].second, dp.ScaleYColour);
    }
  }
  int x_numbers = 0, y_numbers = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
    if (pr.kind != platform::Primitive_Kind::Text || pr.points.empty() || pr.text.empty() || !std::isdigit(pr.text.back())) continue;
    x_numbers += pr.points[0].y < 120 && pr.points[0].x > 150 && pr.colour == dp.ScaleXColour;
    y_numbers += pr.points[0].x < 180 && pr.points[0].y > 100 && pr.colour == dp.ScaleYColour;
  }
  EXPECT_GE(x_numbers, 2);
  EXPECT_GE(y_numbers, 2);
}

// The intensity range of a drawing is that of the grid as it stands: intensities changed in
// place after the preparation (as the 3-D model's low-pass filter does) move the levels with
// them, so halving every intensity draws the same bands in the same colours.
TEST(ContourMap, TheLevelsFollowTheGridAsItStands) {
  Session session("contour_range");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) add_profile(G, k, 10.0, 1.0, 20, ramp);
  std::string message;
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), 0) << message;
  auto& dp = G.Preferences.DisplayPreferences;
  dp.ContourType = 5, dp.FillColourCount = 4;
  for (int m = 0; m < 4; ++m) dp.FillColours[static_cast<std::size_t>(m)] = platform::rgb(10 + m, 20, 30);
  auto bands = [&G] {
    Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
    std::map<int, int> out;  // polygons by fill colour
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Polygon && pr.filled && (pr.colour & 0xffff00) == platform::rgb(0, 20, 30)) ++out[pr.colour];
    return out;
  };
  const std::map<int, int> before = bands();
  ASSERT_GE(before.size(), 2u);
  for (double& z : G.Plot.Grid.Contour_Z) z *= 0.5;
  EXPECT_EQ(bands(), before);
}

// The contour title stands by the title position (none, left, centre, right) in the title's
// colour; the plot area has a black border of thickness 2.
TEST(ContourMap, TitleByItsPositionAndABorderOfThicknessTwo) {
  Session session("contour_title");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) add_profile(G, k, 10.0, 1.0, 20, ramp);
  std::string message;
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), 0) << message;
  G.Preferences.DisplayPreferences.ContourTitle = "My contour";
  G.Preferences.DisplayPreferences.TitleColour = platform::rgb(128, 0, 64);
  std::vector<double> at;
  for (int pos = 1; pos <= 4; ++pos) {
    G.Preferences.DisplayPreferences.TitlePos = pos;
    Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
    int titles = 0, borders = 0;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
      if (pr.kind == platform::Primitive_Kind::Text && pr.text == "My contour") {
        ++titles;
        EXPECT_EQ(pr.colour, platform::rgb(128, 0, 64));
        at.push_back(pr.points[0].x);
      }
      if (pr.kind == platform::Primitive_Kind::Rectangle && !pr.filled && pr.line_width == 2 && pr.colour == 0) ++borders;
    }
    EXPECT_EQ(titles, pos == 1 ? 0 : 1) << pos;
    EXPECT_EQ(borders, 1) << pos;
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);
  // The title and the x label lose their trailing blanks only.
  G.Preferences.DisplayPreferences.ContourTitle = "  My contour  ";
  G.Store.xaxis_label = " 2theta ";
  Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
  bool title = false, label = false;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Text) title = title || pr.text == "  My contour", label = label || pr.text == " 2theta";
  EXPECT_TRUE(title);
  EXPECT_TRUE(label);
}

// The picture is drawn title first, then the x and y labels, then the x and y scales, and the
// border last.
TEST(ContourMap, TitleLabelsScalesAndBorderInTheirOrder) {
  Session session("contour_order");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) add_profile(G, k, 10.0, 1.0, 20, ramp);
  G.Store.xaxis_label = "2theta";
  std::string message;
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), 0) << message;
  auto& dp = G.Preferences.DisplayPreferences;
  dp.ContourTitle = "My contour";
  dp.TitlePos = 3;
  dp.LabelYPos = 7;
  dp.ContourType = 1;
  Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
  const std::vector<platform::Primitive>& prims = platform::Windows.at(0).drawing.primitives;
  std::size_t title = prims.size(), x_label = title, y_label = title, x_scale = title, y_scale = title, border = title;
  for (std::size_t k = 0; k < prims.size(); ++k) {
    const platform::Primitive& pr = prims[k];
    auto first = [&](std::size_t& at) { at = std::min(at, k); };
    if (pr.kind == platform::Primitive_Kind::Rectangle && !pr.filled && pr.line_width == 2 && pr.colour == 0) first(border);
    if (pr.kind != platform::Primitive_Kind::Text || pr.points.empty()) continue;
    if (pr.text == "My contour") first(title);
    if (pr.text == "2theta") first(x_label);
    if (pr.text == "Pattern") first(y_label);
    if (!pr.text.empty() && std::isdigit(static_cast<unsigned char>(pr.text.back()))) {
      if (pr.points[0].y < 120 && pr.points[0].x > 150) first(x_scale);
      if (pr.points[0].x < 180 && pr.points[0].y > 100) first(y_scale);
    }
  }
  ASSERT_LT(border, prims.size());
  EXPECT_LT(title, x_label);
  EXPECT_LT(x_label, y_label);
  EXPECT_LT(y_label, x_scale);
  EXPECT_LT(x_scale, y_scale);
  EXPECT_LT(y_scale, border);
}

// The axis labels of the contour map at each position code stand as those of the curve plot do
// (the same anchor, turn and alignment), in place of the presentation-graphics label.
TEST(ContourMap, AxisLabelsStandAsOnTheCurvePlot) {
  Session session("contour_labels");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) add_profile(G, k, 10.0, 1.0, 20, ramp);  // equal temperatures: "Pattern"
  G.Store.xaxis_label = "2theta";
  G.Store.yaxis_label = "Pattern";
  std::string message;
  ASSERT_EQ(Prepare_Graph2DContour(G, 10.5, 20.5, 1, 4, message), 0) << message;
  ASSERT_FALSE(G.Plot.Grid.by_temperature);
  struct Placed {
    std::string text;
    double x, y, angle;
    int justify;
    bool operator==(const Placed&) const = default;
  };
  // The label's texts: the word, or the letters of its column, left of the y-scale numbers; and
  // the x label.
  auto labels = [] {
    std::vector<Placed> out;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
      if (pr.kind != platform::Primitive_Kind::Text || pr.points.empty()) continue;
      const bool letters = !pr.text.empty() && std::all_of(pr.text.begin(), pr.text.end(), ::isalpha);
      if ((letters && pr.points[0].x < 120) || pr.text == "2theta")
        out.push_back({pr.text, pr.points[0].x, pr.points[0].y, pr.angle, pr.justify});
    }
    // In the order of their places (the two plots draw the labels in their own order).
    std::sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return std::tie(a.y, a.x, a.text) < std::tie(b.y, b.x, b.text); });
    return out;
  };
  for (int code = 1; code <= 10; ++code) {
    G.Preferences.DisplayPreferences.LabelYPos = code;
    G.Preferences.DisplayPreferences.LabelXPos = code <= 4 ? code : 3;
    Plot_ReMake(G);  // the curve plot
    const std::vector<Placed> curve = labels();
    Plot_Graph2DContour(G, G.Store.nperfiles, 10.5, 20.5, 1, 4);
    const std::vector<Placed> contour = labels();
    EXPECT_EQ(contour, curve) << code;
    const std::size_t words = std::count_if(contour.begin(), contour.end(), [](const Placed& p) { return p.text == "Pattern"; });
    const std::size_t columns = std::count_if(contour.begin(), contour.end(), [](const Placed& p) { return p.text == "P"; });
    EXPECT_EQ(words, code == 3 || code == 4 || code == 6 || code == 7 || code == 9 || code == 10 ? 1u : 0u) << code;
    EXPECT_EQ(columns, code == 2 || code == 5 || code == 8 ? 1u : 0u) << code;
  }
}

// The surface's x-scale numbers slant at -30 degrees and its y-scale numbers at +30; the
// intensity numbers stay level, and the next 3-D curve view is level again.
TEST(ThreeDimensionalViews, SurfaceScaleNumbersSlantByTheirAxis) {
  Session session("surface_angles");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 5; ++k) add_profile(G, k, 10.0, 0.5, 21, ramp);
  Plot_ReMake(G);
  auto numbers = [] {
    std::map<double, std::vector<double>> by_angle;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
      if (pr.kind != platform::Primitive_Kind::Text) continue;
      char* end = nullptr;
      const double v = std::strtod(pr.text.c_str(), &end);
      if (!pr.text.empty() && end && *end == '\0') by_angle[pr.angle].push_back(v);
    }
    return by_angle;
  };
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40125));
  auto by_angle = numbers();
  ASSERT_GE(by_angle[-30].size(), 2u);
  ASSERT_GE(by_angle[30].size(), 2u);
  ASSERT_GE(by_angle[0].size(), 2u);
  for (double v : by_angle[-30]) EXPECT_TRUE(v >= G.Plot.Grid.xmin && v <= G.Plot.Grid.xmax) << v;  // the scattering axis
  for (double v : by_angle[30]) EXPECT_TRUE(v >= 1 && v <= 5) << v;                   // the pattern numbers
  for (double v : by_angle[0]) EXPECT_TRUE(v >= G.Plot.Grid.zmin - 1e-9 && v <= G.Plot.Grid.zmax + 1e-9) << v;
  EXPECT_EQ(by_angle.size(), 3u);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40028));
  by_angle = numbers();
  EXPECT_EQ(by_angle.size(), 1u);
  EXPECT_GE(by_angle[0].size(), 2u);
}

// The surface's intensity range is that of the grid as it stands: intensities changed in place
// after the preparation (as the 3-D model's low-pass filter does) give the intensity scale its
// numbers.
TEST(ThreeDimensionalViews, TheSurfaceScaleFollowsTheGridAsItStands) {
  Session session("surface_range");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 5; ++k) add_profile(G, k, 10.0, 0.5, 21, ramp);
  Plot_ReMake(G);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40125));
  for (double& z : G.Plot.Grid.Contour_Z) z *= 0.5;
  const auto [lo, hi] = std::minmax_element(G.Plot.Grid.Contour_Z.begin(), G.Plot.Grid.Contour_Z.end());
  Plot_Graph3DSurf(G, 0, 22);
  std::vector<double> level;  // the intensity numbers stand level
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
    if (pr.kind != platform::Primitive_Kind::Text || pr.angle != 0) continue;
    char* end = nullptr;
    const double v = std::strtod(pr.text.c_str(), &end);
    if (!pr.text.empty() && end && *end == '\0') level.push_back(v);
  }
  ASSERT_GE(level.size(), 2u);
  for (double v : level) EXPECT_TRUE(v >= *lo - 1e-9 && v <= *hi + 1e-9) << v;
}

TEST(ThreeDimensionalViews, ADragTurnsTheViewWithinItsLimits) {
  Session session("turn");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) add_profile(G, k, 10.0, 0.5, 21, ramp);
  Plot_ReMake(G);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40028));
  EXPECT_EQ(G.Store.Plot_Mode, "graph3d");
  EXPECT_DOUBLE_EQ(G.View.Rotation3D, 0.0);
  EXPECT_DOUBLE_EQ(G.View.Elevation3D, 22.0);
  Ihand_WinRoot(G, platform::Event_Mouse_Down, 0, 900, 700);
  // Held at -180 and 0, then at 180 and 45.
  for (int i = 1; i <= 400; ++i) Ihand_WinRoot(G, platform::Event_Mouse_Move, 0, 900 - i, 700 - i);
  EXPECT_DOUBLE_EQ(G.View.Rotation3D, -180.0);
  EXPECT_DOUBLE_EQ(G.View.Elevation3D, 0.0);
  for (int i = 1; i <= 400; ++i) Ihand_WinRoot(G, platform::Event_Mouse_Move, 0, 500 + i, 300 + i);
  EXPECT_DOUBLE_EQ(G.View.Rotation3D, 180.0);
  EXPECT_DOUBLE_EQ(G.View.Elevation3D, 45.0);
  Ihand_WinRoot(G, platform::Event_Mouse_Up, 0, 0, 200);  // the release ends the drag
  Ihand_WinRoot(G, platform::Event_Mouse_Move, 0, 100, 100);
  EXPECT_DOUBLE_EQ(G.View.Rotation3D, 180.0);
}

std::vector<platform::Primitive> filled_polygons() {
  std::vector<platform::Primitive> out;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Polygon && pr.filled) out.push_back(pr);
  return out;
}

// The title in the size of the curves' page with the font of a fresh picture; the axis titles in
// that size, the intensity title as a column of its letters beside its axis.
TEST(ThreeDimensionalViews, TheAxisTitlesTakeTheTitleSizeAndTheIntensityTitleStandsUpright) {
  Session session("graph3d_titles");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 5; ++k) add_profile(G, k, 10.0, 0.1, 200, ramp);
  G.Store.xaxis_label = "2theta (deg)";
  Plot_ReMake(G);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40028));
  const platform::Primitive* title = nullptr;
  const platform::Primitive* patterns = nullptr;
  std::string column;
  double column_height = 0;
  for (const platform::Primitive& p : platform::Windows.at(0).drawing.primitives) {
    if (p.kind != platform::Primitive_Kind::Text) continue;
    if (p.text == "Plot 3D multi file") title = &p;
    if (p.text == "Patterns") patterns = &p;
    EXPECT_NE(p.text, "Intensity (arb. units)");  // never written across
    if (p.text.size() == 1 && std::string("Intensity (arb. units)").find(p.text) != std::string::npos &&
        !std::isdigit(static_cast<unsigned char>(p.text[0])))
      column += p.text, column_height = p.char_height;
  }
  ASSERT_TRUE(title && patterns);
  EXPECT_EQ(title->font_family, platform::Drawing{}.font_family);
  EXPECT_NE(title->font_family, 101);
  EXPECT_DOUBLE_EQ(patterns->char_height, title->char_height);
  EXPECT_EQ(column, "Intensity(arb.units)");
  EXPECT_DOUBLE_EQ(column_height, title->char_height);
}

TEST(ThreeDimensionalViews, CurvesOfTheShortestLengthWithAxisTitlesAndScales) {
  Session session("graph3d");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 10.0, 0.01, 1000, ramp);
  add_profile(G, 2, 10.0, 0.01, 800, ramp);
  add_profile(G, 3, 10.0, 0.01, 1200, ramp);
  G.Store.xaxis_label = "2Theta";
  Plot_ReMake(G);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40028));
  std::map<int, int> segments;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Line) ++segments[pr.colour];
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(segments[G.Preferences.DisplayPreferences.ProfileStyles[static_cast<std::size_t>(i - 1)].LineColour], 799) << i;
  const auto t = texts();
  EXPECT_TRUE(has(t, "Patterns"));
  EXPECT_TRUE(has(t, "2Theta"));
  EXPECT_TRUE(has(t, "Plot 3D multi file"));
  // Numbers on the scattering axis (10 .. 18) and the intensity axis, none on the profile axis.
  EXPECT_TRUE(has(t, "12") && has(t, "14"));
  EXPECT_FALSE(has(t, "0.5"));  // a graduation of the profile axis 0 .. 2

  // The menu draws the curves over the view window, a redraw over the whole data range.
  // (the numbers of the scattering axis: the intensities are 100 and more)
  const auto scale_numbers = [] {
    std::vector<double> out;
    for (const std::string& s : texts())
      if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])) && s.find_first_not_of("0123456789.") == std::string::npos &&
          std::stod(s) < 50)
        out.push_back(std::stod(s));
    return out;
  };
  G.View.Limits.PlotXmin = 12.0, G.View.Limits.PlotXmax = 14.0;
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40028));
  const std::vector<double> in_window = scale_numbers();
  ASSERT_FALSE(in_window.empty());
  for (double v : in_window) EXPECT_TRUE(v >= 12.0 - 1e-9 && v <= 14.0 + 1e-9) << v;
  Plot_Redraw(G);
  EXPECT_TRUE(has(texts(), "18"));

  // Thirteen profiles: profile 13 takes the colour of style row 1 again.
  for (int r = 0; r < 12; ++r) G.Preferences.DisplayPreferences.ProfileStyles[static_cast<std::size_t>(r)].LineColour = platform::rgb(10 + r, 20, 30);
  for (int k = 4; k <= 13; ++k) add_profile(G, k, 10.0, 0.01, 900, ramp);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40027));  // back to the 2-D plot, then remade
  Plot_ReMake(G);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40028));
  segments.clear();
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Line) ++segments[pr.colour];
  EXPECT_EQ(segments[platform::rgb(10, 20, 30)], 2 * 799);
  EXPECT_EQ(segments[platform::rgb(11, 20, 30)], 799);
}

// The curves take the count, the ranges and the view angles they are given: two of three
// profiles, the job's own angles untouched.
TEST(ThreeDimensionalViews, CurvesOfTheCountAndViewGiven) {
  Session session("graph3d_args");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 3; ++k) add_profile(G, k, 10.0, 0.5, 21, ramp);
  Plot_ReMake(G);
  for (int r = 0; r < 3; ++r) G.Preferences.DisplayPreferences.ProfileStyles[static_cast<std::size_t>(r)].LineColour = platform::rgb(10 + r, 20, 30);
  G.View.Rotation3D = 5.0, G.View.Elevation3D = 30.0;
  Plot_Graph3D(G, 2, 10.0, 20.0, 100.0, 200.0, -90.0, 10.0);
  std::map<int, int> segments;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Line) ++segments[pr.colour];
  EXPECT_EQ(segments[platform::rgb(10, 20, 30)], 20);
  EXPECT_EQ(segments[platform::rgb(11, 20, 30)], 20);
  EXPECT_EQ(segments[platform::rgb(12, 20, 30)], 0);
  EXPECT_DOUBLE_EQ(G.View.Rotation3D, 5.0);
  EXPECT_DOUBLE_EQ(G.View.Elevation3D, 30.0);
}

// A count above the loaded profiles draws those loaded, each with its points.
TEST(ThreeDimensionalViews, TheCountStopsAtTheLoadedProfiles) {
  Session session("graph3d_count");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 3; ++k) add_profile(G, k, 10.0, 0.5, 21, ramp);
  Plot_ReMake(G);
  for (int r = 0; r < 3; ++r) G.Preferences.DisplayPreferences.ProfileStyles[static_cast<std::size_t>(r)].LineColour = platform::rgb(10 + r, 20, 30);
  Plot_Graph3D(G, 5, 10.0, 20.0, 100.0, 200.0, 0.0, 22.0);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(lines_of_colour(platform::Windows.at(0).drawing, platform::rgb(10 + r, 20, 30)), 20) << r;
}

// The intensity axis runs over the data y range as it is: profiles of one constant intensity
// give an axis without length, which has no scale, and their curves stand at its one height.
TEST(ThreeDimensionalViews, EqualIntensitiesGiveAnAxisWithoutScale) {
  Session session("graph3d_flat");
  Graviel2006_Job& G = session.G;
  add_profile(G, 1, 10.0, 0.5, 21, flat);
  add_profile(G, 2, 10.0, 0.5, 21, flat);
  Plot_ReMake(G);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40028));
  for (const std::string& s : texts()) {
    if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])) && s.find_first_not_of("0123456789.") == std::string::npos) {
      EXPECT_LT(std::stod(s), 50.0) << s;  // the scattering axis's numbers only
    }
  }
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    if (pr.kind == platform::Primitive_Kind::Line && pr.colour == G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour) {
      for (const platform::Point& q : pr.points) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    }

  // The surface likewise: its intensity range is the grid's, one value here.
  for (int k = 3; k <= 4; ++k) add_profile(G, k, 10.0, 0.5, 21, flat);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40027));
  Plot_ReMake(G);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40125));
  ASSERT_EQ(G.Store.Plot_Mode, "graph3dsurf");
  for (const std::string& s : texts()) {
    if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])) && s.find_first_not_of("0123456789.") == std::string::npos) {
      EXPECT_LT(std::stod(s), 50.0) << s;
    }
  }
}

// The surface's frame is drawn in the drawing colour of the page, which the lattice colour
// replaces, as the lattice is; the scales follow the blue title and only the axis titles are black.
TEST(ThreeDimensionalViews, TheSurfaceFrameTakesTheLatticeColourAndItsScalesTheTitleColour) {
  Session session("surface_colours");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 5; ++k) add_profile(G, k, 10.0, 0.5, 21, ramp);
  Plot_ReMake(G);
  const int lattice = platform::rgb(0, 160, 0), blue = platform::rgb(0, 0, 255);
  G.Preferences.DisplayPreferences.SurfaceLatticeColour = lattice;
  G.Preferences.DisplayPreferences.SurfaceType = 5;  // the lattice alone
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40125));
  int lattice_lines = 0, numbers = 0;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
    if (pr.kind == platform::Primitive_Kind::Line) {
      EXPECT_TRUE(pr.colour == lattice || pr.colour == blue) << pr.colour;  // the frame, the ticks
      lattice_lines += pr.colour == lattice;
    } else if (pr.kind == platform::Primitive_Kind::Text) {
      char* end = nullptr;
      std::strtod(pr.text.c_str(), &end);
      if (!pr.text.empty() && end && *end == '\0') {
        EXPECT_EQ(pr.colour, blue) << pr.text;
        ++numbers;
      }
      if (pr.text == "Intensity (arb. units)") { EXPECT_EQ(pr.colour, 0); }
    }
  }
  EXPECT_GT(lattice_lines, 0);
  EXPECT_GT(numbers, 4);
}

TEST(ThreeDimensionalViews, SurfaceTypesTitleWallsAndTheProfileAxisTitle) {
  Session session("surface");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 5; ++k) {
    add_profile(G, k, 10.0, 0.5, 21, ramp);
    for (std::size_t i = 0; i < Slot(G, k).pattern.y.size(); ++i) Slot(G, k).pattern.y[i] += 30.0 * k * (i % 4);
  }
  Plot_ReMake(G);
  const int low = platform::rgb(128, 0, 0), high = platform::rgb(255, 255, 0);
  G.Preferences.DisplayPreferences.SurfaceMinZColour = low, G.Preferences.DisplayPreferences.SurfaceMaxZColour = high;
  std::map<int, std::set<int>> facet_colours;
  std::map<int, int> facets;
  for (int type = 1; type <= 5; ++type) {
    G.Preferences.DisplayPreferences.SurfaceType = type;
    ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40125));
    const auto polygons = filled_polygons();
    ASSERT_GE(polygons.size(), 3u);
    // The frame's floor and back walls in the three shading greys come first.
    EXPECT_EQ(polygons[0].colour, platform::rgb(128, 128, 128));
    EXPECT_EQ(polygons[1].colour, platform::rgb(160, 160, 160));
    EXPECT_EQ(polygons[2].colour, platform::rgb(192, 192, 192));
    facets[type] = static_cast<int>(polygons.size()) - 3;
    for (std::size_t k = 3; k < polygons.size(); ++k) facet_colours[type].insert(polygons[k].colour);
  }
  EXPECT_EQ(G.Plot.Grid.ny, 5);
  EXPECT_EQ(facets[1], (G.Plot.Grid.nx - 1) * 4);  // one facet per cell of the grid
  EXPECT_EQ(facets[5], 0);       // type 5: the lattice alone
  for (int c : facet_colours[2]) {  // one colour, shaded: darker reds only
    int r, g, b;
    pull_kit::WRGBsplit(c, r, g, b);
    EXPECT_TRUE(r <= 128 && g == 0 && b == 0) << c;
  }
  EXPECT_GT(facet_colours[2].size(), 1u);
  for (int c : facet_colours[3]) {  // graduated, unshaded: on the line from the low to the high colour
    int r, g, b;
    pull_kit::WRGBsplit(c, r, g, b);
    EXPECT_NEAR((r - 128) / 127.0, g / 255.0, 0.01) << c;
    EXPECT_EQ(b, 0);
  }
  EXPECT_GT(facet_colours[3].size(), 8u);
  EXPECT_LE(facet_colours[4].size(), 8u);  // "Variable": eight steps
  EXPECT_NE(facet_colours[1], facet_colours[3]);  // the shading of type 1

  // The title in blue in Times Roman; the profile axis titled by the y-label code.
  bool blue_title = false;
  for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
    blue_title = blue_title || (pr.text == "Plot 3D surface multi file" && pr.colour == platform::rgb(0, 0, 255) && pr.font_family == 103);
  EXPECT_TRUE(blue_title);
  EXPECT_TRUE(has(texts(), "Intensity (arb. units)"));
  const struct {
    int code;
    bool word, column;
    double angle;
  } codes[] = {{1, false, false, 0}, {7, true, false, 90}, {9, true, false, -90}, {2, false, true, 0}};
  for (const auto& c : codes) {
    G.Preferences.DisplayPreferences.LabelYPos = c.code;
    ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40125));
    EXPECT_EQ(has(texts(), "Pattern"), c.word) << c.code;
    EXPECT_EQ(has(texts(), "P"), c.column) << c.code;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.text == "Pattern") { EXPECT_EQ(pr.angle, c.angle) << c.code; }
  }
  // The Top, Centre and Bottom codes of one turn place the title by the axis's high end, its
  // middle and its low end: three distinct places on one line, the centre halfway.
  std::vector<platform::Point> places;
  for (int code : {3, 6, 9}) {
    G.Preferences.DisplayPreferences.LabelYPos = code;
    ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40125));
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.text == "Pattern") places.push_back(pr.points[0]);
  }
  ASSERT_EQ(places.size(), 3u);
  EXPECT_GT(std::hypot(places[0].x - places[2].x, places[0].y - places[2].y), 0.05);
  EXPECT_NEAR(places[1].x, 0.5 * (places[0].x + places[2].x), 1e-9);
  EXPECT_NEAR(places[1].y, 0.5 * (places[0].y + places[2].y), 1e-9);
}

// Upright boxes of the texts of the current drawing, letters 0.6 of their height wide, turned
// about their anchors (x0, y0, x1, y1 in the drawing's units), with the texts.
std::vector<std::pair<std::string, std::array<double, 4>>> text_boxes() {
  std::vector<std::pair<std::string, std::array<double, 4>>> out;
  const platform::Drawing& d = platform::Windows.at(0).drawing;
  for (const platform::Primitive& pr : d.primitives) {
    if (pr.kind != platform::Primitive_Kind::Text || pr.text.empty()) continue;
    const double h = pr.char_height * std::abs(d.y1 - d.y0), w = 0.6 * h * static_cast<double>(pr.text.size());
    const double left = pr.justify == 1 ? -0.5 * w : pr.justify == 2 ? -w : 0.0;
    const double a = pr.angle * 3.14159265358979323846 / 180, c = std::cos(a), sn = std::sin(a);
    std::array<double, 4> b{1e300, 1e300, -1e300, -1e300};
    for (double u : {left, left + w})
      for (double v : {0.0, h}) {
        const double x = pr.points[0].x + u * c - v * sn, y = pr.points[0].y + u * sn + v * c;
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
      }
    out.emplace_back(pr.text, b);
  }
  return out;
}

// The surface in the view it opens with: every text within the window and none over another.
TEST(ThreeDimensionalViews, SurfaceTextsStayInTheWindowAndApart) {
  Session session("surface_texts");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 50; ++k) add_profile(G, k, 10.0, 0.5, 161, ramp);
  Plot_ReMake(G);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40125));
  EXPECT_DOUBLE_EQ(G.View.Rotation3D, 0.0);
  const platform::Drawing& d = platform::Windows.at(0).drawing;
  const auto boxes = text_boxes();
  ASSERT_GE(boxes.size(), 8u);
  for (const auto& [text, b] : boxes)
    EXPECT_TRUE(b[0] >= d.x0 && b[1] >= d.y0 && b[2] <= d.x1 && b[3] <= d.y1) << text;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const auto &a = boxes[i].second, &b = boxes[j].second;
      EXPECT_FALSE(a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]) << boxes[i].first << " over " << boxes[j].first;
    }
  // Square-on views lean a millionth of a degree; others are the rotation itself.
  EXPECT_DOUBLE_EQ(Surface_Azimuth(0), 1e-6);
  EXPECT_DOUBLE_EQ(Surface_Azimuth(-90), 270 + 1e-6);
  EXPECT_DOUBLE_EQ(Surface_Azimuth(-30), 330);
  EXPECT_DOUBLE_EQ(Surface_Azimuth(45), 45);
}

// The titles of both views are texts of 50 characters and the x label one of 30.
TEST(ThreeDimensionalViews, TitlesAndTheXLabelAreCutToTheirLengths) {
  Session session("graph3d_cut");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 6; ++k) add_profile(G, k, 10.0, 0.5, 21, ramp);
  Plot_ReMake(G);
  G.Store.xaxis_label = std::string(30, 'x') + "CUT";
  G.Preferences.DisplayPreferences.Graph3DTitle = std::string(50, 'c') + "CUT";
  G.Preferences.DisplayPreferences.SurfaceTitle = std::string(50, 's') + "CUT";
  for (const auto& [command, title] : {std::pair{40028, std::string(50, 'c')}, std::pair{40125, std::string(50, 's')}}) {
    ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, command));
    const auto t = texts();
    EXPECT_TRUE(has(t, title)) << command;
    EXPECT_TRUE(has(t, std::string(30, 'x'))) << command;
    for (const std::string& s : t) EXPECT_EQ(s.find("CUT"), std::string::npos) << command << ": " << s;
  }
}

// Both views stand in the plot area 0.15 .. 0.85 of the page; the curves' title and axis titles
// take palette colour 1, and the x label loses its trailing blanks only.
TEST(ThreeDimensionalViews, PlotAreaTitleColourAndTheXLabel) {
  Session session("graph3d_area");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 6; ++k) add_profile(G, k, 10.0, 0.5, 21, ramp);
  Plot_ReMake(G);
  G.Store.xaxis_label = " 2theta ";
  G.Preferences.DisplayPreferences.Graph3DTitle = "Curves";
  G.Preferences.DisplayPreferences.SurfaceTitle = "Surface";
  for (const int command : {40028, 40125}) {
    ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, command));
    double top = -1e300;
    bool label = false;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives) {
      if (pr.kind == platform::Primitive_Kind::Line)
        for (const platform::Point& q : pr.points) top = std::max(top, q.y);
      if (pr.kind == platform::Primitive_Kind::Text) {
        label = label || pr.text == " 2theta";
        if (pr.text == "Curves" || pr.text == "Patterns") {
          EXPECT_EQ(pr.colour, platform::rgb(1, 1, 1)) << pr.text;
        }
        if (pr.text == "Surface") {
          EXPECT_EQ(pr.colour, platform::rgb(0, 0, 255));
        }
      }
    }
    EXPECT_NEAR(top, 0.85 * 800, 1e-6) << command;
    EXPECT_TRUE(label) << command;
  }
  // A profile of no points gives curves of no points under the same titles and frame.
  Slot(G, 2).pattern.npts = 0, Slot(G, 2).pattern.x.clear(), Slot(G, 2).pattern.y.clear();
  Plot_Graph3D(G, G.Store.nperfiles, 10.0, 20.0, 0.0, 100.0, 0.0, 22.0);
  EXPECT_TRUE(has(texts(), "Curves"));
  EXPECT_TRUE(has(texts(), "Patterns"));
}

// Both views centre their title over the plot area, as the kit's plot title does by default,
// in the title's own font and size.
TEST(ThreeDimensionalViews, TitlesStandCentredOverThePlotArea) {
  Session session("graph3d_title");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 6; ++k) add_profile(G, k, 10.0, 0.5, 21, ramp);
  Plot_ReMake(G);
  // Titles of 50 characters: blanks typed after them are not part of them, and a centred title
  // stands over the middle without them.
  G.Preferences.DisplayPreferences.Graph3DTitle = "Curves    ";
  G.Preferences.DisplayPreferences.SurfaceTitle = "Surface  ";
  for (const auto& [command, title, font] : {std::tuple{40028, std::string("Curves"), 0}, std::tuple{40125, std::string("Surface"), 103}}) {
    ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, command));
    const platform::Primitive* shown = nullptr;
    for (const platform::Primitive& pr : platform::Windows.at(0).drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Text && pr.text == title) shown = &pr;
    ASSERT_NE(shown, nullptr) << command;
    EXPECT_EQ(shown->justify, 1) << command;
    EXPECT_NEAR(shown->points[0].x, 0.5 * (0.15 + 0.85) * 1200, 1e-6) << command;
    if (font != 0) {
      EXPECT_EQ(shown->font_family, font) << command;
    }
  }
}

TEST(StartUp, CommandLineFileAndWindowSize) {
  Session session("cmdline", {}, false);
  Graviel2006_Job& G = session.G;
  const struct {
    std::vector<std::string> args;
    std::string file;
    int width, height;
  } cases[] = {
      {{}, "", 800, 500},
      {{"run.dat", "1000", "700"}, "run.dat", 1000, 700},
      {{"run.dat", "1000"}, "run.dat", 800, 500},            // two arguments: both sizes stay
      {{"\"my run.prf\"", "9x9", "600"}, "my run.prf", 800, 600},  // quotes go; a bad number keeps its default
      // Each size is the first item of a free-format read of its text.
      {{"run.dat", "1000,700", " 640 480"}, "run.dat", 1000, 640},
      // A name beyond 256 characters is kept whole, so that the file named is the one loaded.
      {{"\"" + std::string(300, 'r') + ".dat\""}, std::string(300, 'r') + ".dat", 800, 500},
  };
  for (const auto& c : cases) {
    G.Config.Window_Width = 800, G.Config.Window_Height = 500;
    Read_Command_Line(G, c.args);
    EXPECT_EQ(G.Config.Command_Line_File, c.file);
    EXPECT_EQ(G.Config.Window_Width, c.width);
    EXPECT_EQ(G.Config.Window_Height, c.height);
  }
}

TEST(StartUp, CommandLineOpensByExtension) {
  Session session("cmd_open", platform::Script{}.box().box().box().box().box(), false);
  Graviel2006_Job& G = session.G;
  setenv("TAVREL", session.dir.c_str(), 1);
  write_file(session.dir / "pattern.xys", "Series\n10 100 10\n10.5 200 14\n11 150 12\n");
  Start_Program(G, {(session.dir / "pattern.xys").string()});
  EXPECT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(G.Store.Plot_Mode, "single");
  // Without a preferences file the only box is the warning of the defaults.
  auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.back().box.title, "Loading preferences file");
  EXPECT_EQ(boxes.back().box.text, "WARNING: No preferences file.\rDefault preferences will be used\r"
                                   "Go to <Options> menu, click on <Preferences>\rand then on <Save global preferences>");
  Reset_Program_State(G);
  Start_Program(G, {"nodot"});
  boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes.back().box.text, "ERROR: Unkown Data File format");
  // A dot in a folder is a dot of the name: its "extension" is no known one, and nothing is said.
  Reset_Program_State(G);
  Start_Program(G, {"run.2/nodot"});
  boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes.back().box.title, "Loading preferences file");
  EXPECT_EQ(G.Store.nperfiles, 0);
}

TEST(StartUp, WithoutTheSuiteFolderTheWarningAndNoSettingsFiles) {
  Session session("no_env", platform::Script{}.box().box(), false);
  Graviel2006_Job& G = session.G;
  namespace fs = std::filesystem;
  fs::create_directories(session.dir / "work");
  fs::create_directories(session.dir / ".tvs");
  write_file(session.dir / ".tvs" / "graviel.dir", (session.dir / "work").string() + "\n");
  Start_Program(G, {});
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes.front().box.title, "Warning");
  EXPECT_EQ(boxes.front().box.text, "Tavrel path not found...");
  EXPECT_EQ(G.Config.SuiteDir, "");
  // Without a suite folder the settings files are not read: the folder stays.
  EXPECT_EQ(fs::current_path(), session.dir);
  EXPECT_EQ(platform::Windows.count(0), 1u);
  fs::remove_all(session.dir / ".tvs");
}

// The suite folder loses its trailing separator, the root folder's only character too.
TEST(StartUp, TheSuiteFolderLosesItsTrailingSeparator) {
  Session session("suite_separator", {}, false);
  Graviel2006_Job& G = session.G;
  init_configure(G);
  for (const auto& [given, kept] : {std::pair<std::string, std::string>{session.dir.string() + "/", session.dir.string()},
                                    {"/", ""}}) {
    G.Config.SuiteDir = given;
    Read_Configuration(G);
    EXPECT_EQ(G.Config.SuiteDir, kept) << given;
  }
  std::filesystem::current_path(session.dir);
}

// The suite folder of the environment is a text: its trailing blanks are no part of the folder,
// and a separator before them is still removed.
TEST(StartUp, TheSuiteFolderOfTheEnvironmentLosesItsTrailingBlanks) {
  Session session("suite_blanks", {}, false);
  Graviel2006_Job& G = session.G;
  init_configure(G);
  for (const std::string& given : {session.dir.string() + "  ", session.dir.string() + "/ "}) {
    G.Config.SuiteDir.clear();
    setenv("TAVREL", given.c_str(), 1);
    Read_Configuration(G);
    EXPECT_EQ(G.Config.SuiteDir, session.dir.string()) << "[" << given << "]";
  }
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  std::filesystem::current_path(session.dir);
}

TEST(StartUp, ToolCommandsOfTheSystem) {
  Session session("tools", {}, false);
  Graviel2006_Job& G = session.G;
  init_configure(G);
  EXPECT_EQ(G.Config.EditorCommand, "gedit");
  EXPECT_EQ(G.Launches.ExplorerCommand, "konqueror");
  EXPECT_EQ(G.Config.BrowserCommand, "firefox");
  EXPECT_EQ(G.Config.PdfReaderCommand, "acroread");
  EXPECT_EQ(G.Config.CompressionCommand, "gzip");
  EXPECT_EQ(G.Launches.ConsoleCommand, "xterm");
  EXPECT_EQ(G.Config.ConsolePrefix, "xterm -e");
  EXPECT_EQ(G.Config.Preferences_File_Name, "wgrav050.set");
}

TEST(StartUp, SettingsFilesOfTheSuiteFolderAndTheExitCommand) {
  Session session("settings", platform::Script{}.box(platform::Answer_No).box(platform::Answer_Yes), false);
  Graviel2006_Job& G = session.G;
  namespace fs = std::filesystem;
  const fs::path tvs = session.dir / ".tvs";
  fs::create_directories(tvs);
  fs::create_directories(session.dir / "from_quorbar");
  fs::create_directories(session.dir / "from_graviel");
  setenv("TAVREL", session.dir.c_str(), 1);
  init_configure(G);
  // quorbar.set: the first LASTD line (any case) after comments; graviel.dir then wins.
  write_file(tvs / "quorbar.set", "! comment\n\nlastd = " + (session.dir / "from_quorbar").string() + "\nLASTD=/nowhere\n");
  Read_Configuration(G);
  EXPECT_EQ(std::filesystem::current_path(), session.dir / "from_quorbar");
  // A blank graviel.dir blanks the last folder and leaves the current one.
  write_file(tvs / "graviel.dir", "\n");
  Read_Configuration(G);
  EXPECT_EQ(G.Config.WorkDir, "");
  EXPECT_EQ(std::filesystem::current_path(), session.dir / "from_quorbar");
  // The line is the folder as written, leading blanks included: no such folder, so the current
  // one stays.
  write_file(tvs / "graviel.dir", "  " + (session.dir / "from_graviel").string() + "\n");
  Read_Configuration(G);
  EXPECT_EQ(G.Config.WorkDir, "  " + (session.dir / "from_graviel").string());
  EXPECT_EQ(std::filesystem::current_path(), session.dir / "from_quorbar");
  write_file(tvs / "graviel.dir", (session.dir / "from_graviel").string() + "\n");
  write_file(tvs / "tavrel.dir", "/data/runs/\npbso4.pcr\n");
  Read_Configuration(G);
  EXPECT_EQ(std::filesystem::current_path(), session.dir / "from_graviel");
  EXPECT_EQ(G.Config.CurrentPcrFile, "/data/runs/pbso4.pcr");
  write_file(tvs / "tavrel.dir", "/data/runs/\n/other/job.pcr\n");
  Read_Configuration(G);
  EXPECT_EQ(G.Config.CurrentPcrFile, "/other/job.pcr");
  // Each line loses only its trailing blanks: the folder and the name are joined as written.
  write_file(tvs / "tavrel.dir", "/data/runs/  \n  pbso4.pcr  \n");
  Read_Configuration(G);
  EXPECT_EQ(G.Config.CurrentPcrFile, "/data/runs/  pbso4.pcr");
  write_file(tvs / "tavrel.dir", "/data/runs/\n  \n");
  Read_Configuration(G);
  EXPECT_EQ(G.Config.CurrentPcrFile, "");
  // A folder near its 512 characters and the name are joined whole: the path names the file kept.
  const std::string deep = "/data/" + std::string(504, 'r') + "/";
  write_file(tvs / "tavrel.dir", deep + "\npbso4.pcr\n");
  Read_Configuration(G);
  EXPECT_EQ(G.Config.CurrentPcrFile, deep + "pbso4.pcr");
  write_file(tvs / "tavrel.dir", "/data/runs/\n/other/job.pcr\n");

  // Exit: the folder is kept in graviel.dir, then the question; No goes back to the loop.
  Open_Main_Window(G);
  std::filesystem::current_path(session.dir);
  EXPECT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40005));
  EXPECT_EQ(read_file(tvs / "graviel.dir"), session.dir.string() + "\n");
  EXPECT_FALSE(fs::exists(session.dir / "graviel.dir"));  // not in the suite folder, which no start reads
  // The last folder of the running program is the one recorded, though it goes on.
  EXPECT_EQ(G.Config.WorkDir, session.dir.string());
  // The next start opens in the folder recorded.
  std::filesystem::current_path(session.dir / "from_graviel");
  fs::remove(tvs / "quorbar.set");
  Read_Configuration(G);
  EXPECT_EQ(std::filesystem::current_path(), session.dir);
  EXPECT_FALSE(Ihand_WinRoot(G, platform::Event_Menu, 40005));
  EXPECT_EQ(platform::Scripted.of("box").back().box.text, "Are you sure?");
}

// The addresses of the web pages are fixed at start-up: quorbar.set gives the last folder alone,
// whatever address lines it holds before or after its LASTD line.
TEST(StartUp, TheLauncherSettingsGiveTheLastFolderAlone) {
  Session session("web_addresses", platform::Script{}, false);
  Graviel2006_Job& G = session.G;
  namespace fs = std::filesystem;
  const fs::path tvs = session.dir / ".tvs";
  fs::create_directories(tvs);
  setenv("TAVREL", session.dir.c_str(), 1);
  init_configure(G);
  write_file(tvs / "quorbar.set", "  HomePageUrl = http://home.example/\n  LastDirectory = " + session.dir.string() +
                                      "\n  DOWNLOADURL=  http://get.example/  \n");
  Read_Configuration(G);
  EXPECT_EQ(G.Launches.HomePageUrl, "https://tavrel.example.org");
  EXPECT_EQ(G.Launches.DownloadUrl, "https://tavrel.example.org/sites/tavrel/php/downloads.html");
  EXPECT_EQ(fs::current_path(), session.dir);
}

// The last folder is kept as its first 512 characters.
TEST(StartUp, TheLastFolderIsKeptToItsLength) {
  Session session("lastdir", platform::Script{}, false);
  Graviel2006_Job& G = session.G;
  namespace fs = std::filesystem;
  fs::create_directories(session.dir / ".tvs");
  setenv("TAVREL", session.dir.c_str(), 1);
  init_configure(G);
  Read_Configuration(G);
  G.Config.AskBeforeExit = false;
  fs::path deep = session.dir;
  while (deep.string().size() <= 600) deep /= std::string(100, 'd');
  fs::create_directories(deep);
  Open_Main_Window(G);
  fs::current_path(deep);
  EXPECT_FALSE(Ihand_WinRoot(G, platform::Event_Menu, 40005));
  fs::current_path(session.dir);
  EXPECT_EQ(read_file(fs::path(G.Config.Settings_Directory) / "graviel.dir"), deep.string().substr(0, 512) + "\n");
}

}  // namespace
}  // namespace graviel2006::testing

