// The mouse on the main plot through the scripted backend: messages at the graphics position of
// known data coordinates add, remove, zoom, shift and scale what lies there.
#include <cmath>
#include <cstdio>
#include <memory>

#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006/dialogs/treatments.h"
#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/graphics/mouse_modes.h"
#include "graviel2006/graphics/reflection_generator.h"
#include "graviel2006/io/background_points.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/selection/point_lists.h"
#include "graviel2006_test_support.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

using platform::Event_Mouse_Down;
using platform::Event_Mouse_Move;
using platform::Event_Mouse_Up;

// n profiles of 201 points from 20 to 40 degrees: a Gaussian peak at 30 on a background 100 k.
void load_profiles(Graviel2006_Job& G, int n) {
  for (int k = 1; k <= n; ++k) {
    Profile_Slot& s = Slot(G, k);
    s.pattern = {};
    for (int i = 0; i <= 200; ++i) {
      const double x = 20 + 0.1 * i;
      s.pattern.x.push_back(x);
      s.pattern.y.push_back(100.0 * k + 1000 * std::exp(-0.5 * (x - 30) * (x - 30) / 0.04));
    }
    s.pattern.npts = 201;
    s.pattern.xmin = 20, s.pattern.xmax = 40;
    s.pattern.ymin = 100.0 * k, s.pattern.ymax = 100.0 * k + 1000;
    s.pattern.scat_var = "2theta";
    s.pattern.t_sample = 10.0 * k;
    s.display = {};
    s.display.file_name = "p" + std::to_string(k) + ".dat";
    s.display.kind = "DATA";
  }
  G.Store.nperfiles = n;
  G.Store.xspace = "2theta";
  Plot_ReMake(G);
}

// A click at data (x, y): the cursor moves there, the left button goes down and up.
void click(Graviel2006_Job& G, double x, double y) {
  const double gx = Data_To_Graphics_X(G, x), gy = Data_To_Graphics_Y(G, y);
  Ihand_WinRoot(G, Event_Mouse_Move, 0, gx, gy);
  Ihand_WinRoot(G, Event_Mouse_Down, 1, gx, gy);
  Ihand_WinRoot(G, Event_Mouse_Up, 1, gx, gy);
}

// A drag with the left button from data (x1, y1) to (x2, y2).
void drag(Graviel2006_Job& G, double x1, double y1, double x2, double y2) {
  const double ax = Data_To_Graphics_X(G, x1), ay = Data_To_Graphics_Y(G, y1);
  const double bx = Data_To_Graphics_X(G, x2), by = Data_To_Graphics_Y(G, y2);
  Ihand_WinRoot(G, Event_Mouse_Move, 0, ax, ay);
  Ihand_WinRoot(G, Event_Mouse_Down, 1, ax, ay);
  Ihand_WinRoot(G, Event_Mouse_Move, 0, bx, by);
  Ihand_WinRoot(G, Event_Mouse_Up, 1, bx, by);
}

void calculation_mode(Graviel2006_Job& G, int mode) {
  Set_MoveMode_Menus(G, mode);
  ASSERT_EQ(G.Store.Plot_Mode, "calculation");
  ASSERT_EQ(G.Store.SelectionMode, mode);
}

TEST(MouseClicks, BackgroundPointsAndPeaksAreAddedAndRemovedWhereClicked) {
  Session session("mouse_points");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  G.Background.BackgroundPoints.clear();
  G.Indexing.PeakList.peaks.clear();
  calculation_mode(G, 3);
  const double x = G.View.Limits.drawn_xmin + 0.3 * (G.View.Limits.drawn_xmax - G.View.Limits.drawn_xmin);
  const double y = G.View.Limits.drawn_ymin + 0.2 * (G.View.Limits.drawn_ymax - G.View.Limits.drawn_ymin);
  click(G, x, y);  // neither switch: only the read-out
  EXPECT_TRUE(G.Background.BackgroundPoints.empty());
  EXPECT_EQ(G.Config.Status_Parts[2].substr(0, 4), " X= ");
  G.Mouse_Modes.InsertBackgroundPoint = true, G.Mouse_Modes.DeleteBackgroundPoint = false;
  click(G, x, y);
  click(G, x - 2, y);
  ASSERT_EQ(G.Background.BackgroundPoints.size(), 2u);
  EXPECT_NEAR(G.Background.BackgroundPoints[1].first, x, 1e-9);
  EXPECT_NEAR(G.Background.BackgroundPoints[1].second, y, 1e-9);
  EXPECT_NEAR(G.Background.BackgroundPoints[0].first, x - 2, 1e-9);
  G.Mouse_Modes.InsertBackgroundPoint = false, G.Mouse_Modes.DeleteBackgroundPoint = true;
  click(G, x + 0.05, y);
  ASSERT_EQ(G.Background.BackgroundPoints.size(), 1u);
  EXPECT_NEAR(G.Background.BackgroundPoints[0].first, x - 2, 1e-9);

  calculation_mode(G, 2);
  G.Mouse_Modes.InsertPeak = true, G.Mouse_Modes.DeletePeak = false;
  click(G, 30, 1100);
  ASSERT_EQ(G.Indexing.PeakList.peaks.size(), 1u);
  EXPECT_NEAR(G.Indexing.PeakList.peaks[0][0], 30, 1e-9);
  EXPECT_NEAR(G.Indexing.PeakList.peaks[0][1], 1100, 1e-6);
  // Its mark: a black line of thickness 2, the thickness back to 1 after it.
  Draw_Selection_Marks(G);
  const platform::Drawing& d = platform::window(0)->drawing;
  const platform::Primitive& mark = d.primitives.back();
  EXPECT_EQ(mark.kind, platform::Primitive_Kind::Line);
  EXPECT_EQ(mark.colour, 0);
  EXPECT_EQ(mark.line_width, 2);
  EXPECT_EQ(d.line_width, 1);
  G.Mouse_Modes.InsertPeak = false, G.Mouse_Modes.DeletePeak = true;
  click(G, 30.1, 900);
  EXPECT_TRUE(G.Indexing.PeakList.peaks.empty());
}

TEST(MouseClicks, FitSelectionTakesTheRangeThenThePeaks) {
  Session session("mouse_fit");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  calculation_mode(G, 1);
  click(G, 25, 100);
  click(G, 35, 100);
  click(G, 30, 1100);
  ASSERT_TRUE(G.Fitting.Peak_Fit.Fit_Settings.background[0].defined && G.Fitting.Peak_Fit.Fit_Settings.background[1].defined);
  EXPECT_NEAR(G.Fitting.Peak_Fit.Fit_Settings.background[0].x, 25, 1e-9);
  EXPECT_NEAR(G.Fitting.Peak_Fit.Fit_Settings.background[1].x, 35, 1e-9);
  ASSERT_EQ(G.Fitting.Peak_Fit.Fit_Settings.peak_count, 1);
  EXPECT_NEAR(G.Fitting.Peak_Fit.Fit_Peak_Table[0].position, 30, 1e-9);
  EXPECT_NEAR(G.Fitting.Peak_Fit.Fit_Peak_Table[0].width, 2.3548 * 0.2, 0.05);  // the FWHM of the simulated peak
  EXPECT_EQ(G.Config.Status_Parts[0], "A peak was added");
}

// The fit selection takes a click by the scattering variable of profile 1 compared blank-padded:
// trailing blanks do not count, a leading blank does (no fit of that variable).
TEST(MouseClicks, FitSelectionComparesTheScatteringVariableBlankPadded) {
  const struct {
    const char* var;
    bool taken;
  } cases[] = {{"2THETA  ", true}, {"tof ", true}, {" 2theta", false}, {" tof", false}};
  for (const auto& t : cases) {
    Session session("mouse_fit_var");
    Graviel2006_Job& G = session.G;
    load_profiles(G, 1);
    Slot(G, 1).pattern.scat_var = t.var;
    G.Fitting.Peak_Fit = Peak_Fit_Type{};
    calculation_mode(G, 1);
    click(G, 25, 100);
    EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Settings.background[0].defined, t.taken) << "'" << t.var << "'";
  }
}

// A click writes the peak's position, intensity, width and marks into the record past the last
// peak; the flags and starting values the fit set-up keeps there stay, also in the record a
// deleted peak leaves behind.
TEST(MouseClicks, AFitPeakClickKeepsTheSetUpValuesOfItsRecord) {
  Session session("mouse_fit_record");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  auto& table = G.Fitting.Peak_Fit.Fit_Peak_Table;
  table[0].use = 0, table[0].refine = {1, 0, 1, 0, 0, 1}, table[0].eta_shift = 0.3;
  calculation_mode(G, 1);
  click(G, 25, 100);
  click(G, 35, 100);
  click(G, 30, 1100);
  ASSERT_EQ(G.Fitting.Peak_Fit.Fit_Settings.peak_count, 1);
  EXPECT_NEAR(table[0].position, 30, 1e-9);
  EXPECT_EQ(table[0].use, 0);
  EXPECT_EQ(table[0].refine, (std::array<int, 6>{1, 0, 1, 0, 0, 1}));
  EXPECT_DOUBLE_EQ(table[0].eta_shift, 0.3);
  click(G, 30, 1100);  // on the peak: removed, its record left as it was
  ASSERT_EQ(G.Fitting.Peak_Fit.Fit_Settings.peak_count, 0);
  EXPECT_EQ(table[0].use, 0);
  click(G, 31, 900);
  ASSERT_EQ(G.Fitting.Peak_Fit.Fit_Settings.peak_count, 1);
  EXPECT_NEAR(table[0].position, 31, 1e-9);
  EXPECT_EQ(table[0].refine, (std::array<int, 6>{1, 0, 1, 0, 0, 1}));
}

// A click on a time-of-flight profile writes the position, the intensity, a zero FWHM (the sigma
// shift), zero alpha and beta shifts and cleared half-width marks; the eta shift stays as the fit
// set-up left it.
TEST(MouseClicks, ATimeOfFlightFitPeakClickClearsTheSigmaAlphaAndBetaShiftsAndKeepsEta) {
  Session session("mouse_fit_tof");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  Slot(G, 1).pattern.scat_var = "tof";
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  auto& table = G.Fitting.Peak_Fit.Fit_Peak_Table;
  table[0].width = 0.5, table[0].alpha_shift = 0.2, table[0].beta_shift = 0.3, table[0].eta_shift = 0.4;
  table[0].half_marked = true, table[0].mark_x = 1, table[0].mark_y = 2;
  calculation_mode(G, 1);
  click(G, 25, 100);
  click(G, 35, 100);
  click(G, 30, 1100);
  ASSERT_EQ(G.Fitting.Peak_Fit.Fit_Settings.peak_count, 1);
  EXPECT_NEAR(table[0].position, 30, 1e-9);
  EXPECT_TRUE(table[0].marked);
  EXPECT_EQ(table[0].width, 0.0);
  EXPECT_FALSE(table[0].half_marked);
  EXPECT_EQ(table[0].mark_x, 0.0);
  EXPECT_EQ(table[0].mark_y, 0.0);
  EXPECT_EQ(table[0].alpha_shift, 0.0);
  EXPECT_EQ(table[0].beta_shift, 0.0);
  EXPECT_EQ(table[0].eta_shift, 0.4);
}

// Without a loaded profile a click in the fit range of a 2theta fit adds no peak: slot 1 may hold
// the pattern of a file whose reading was refused, and the width would be measured on it. A
// time-of-flight click measures nothing and is taken.
TEST(MouseClicks, WithoutAProfileAFitPeakClickTakesNoWidth) {
  Session session("mouse_fit_no_profile");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  G.Store.nperfiles = 0;  // slot 1 keeps a pattern that is not loaded
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  FitRangeLow(G.Fitting.Peak_Fit) = {25.0, 100.0, true};
  FitRangeHigh(G.Fitting.Peak_Fit) = {35.0, 100.0, true};
  Select_Fit_Range_Or_Peak(G, 30, 1100, false);
  EXPECT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 0);
  Select_Fit_Range_Or_Peak(G, 30, 1100, true);
  EXPECT_EQ(FitPeaks(G.Fitting.Peak_Fit).count, 1);
}

// Without a loaded profile the fit selection takes no click: the scattering variable of the
// pattern slot 1 keeps is not read.
TEST(MouseClicks, WithoutAProfileTheFitSelectionTakesNoClick) {
  Session session("mouse_fit_no_profile_click");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  calculation_mode(G, 1);
  G.Store.nperfiles = 0;  // slot 1 keeps a 2theta pattern that is not loaded
  click(G, 25, 100);
  EXPECT_FALSE(FitRangeLow(G.Fitting.Peak_Fit).defined);
}

TEST(MouseClicks, ARubberBandZoomsAndTheRightButtonResets) {
  Session session("mouse_zoom");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 2);
  ASSERT_EQ(G.Store.Plot_Mode, "multi");
  drag(G, 24, 300, 28, 800);
  EXPECT_NEAR(G.View.Limits.PlotXmin, 24, 1e-9);
  EXPECT_NEAR(G.View.Limits.PlotXmax, 28, 1e-9);
  EXPECT_NEAR(G.View.Limits.PlotYmin, 300, 1e-6);
  EXPECT_NEAR(G.View.Limits.PlotYmax, 800, 1e-6);
  EXPECT_NEAR(G.View.Limits.drawn_xmin, 24, 1e-9);
  // A drag of no width is a click: the window stays, the pointed profile is named.
  drag(G, 26, 230, 26, 700);
  EXPECT_NEAR(G.View.Limits.PlotXmin, 24, 1e-9);
  EXPECT_EQ(G.Config.Status_Parts[1], "Pointed Pattern    2");
  Ihand_WinRoot(G, Event_Mouse_Down, 3, 600, 400);
  EXPECT_NEAR(G.View.Limits.PlotXmin, 20, 1e-9);
  EXPECT_NEAR(G.View.Limits.PlotXmax, 40, 1e-9);
}

TEST(MouseModes, DraggingThePlotMovesTheWindowByHalfTheDrag) {
  Session session("mouse_drag");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  G.Store.MoveMode = 1;
  const double x0 = G.View.Limits.PlotXmin, x1 = G.View.Limits.PlotXmax;
  const double gy = Data_To_Graphics_Y(G, 500);
  Ihand_WinRoot(G, Event_Mouse_Down, 1, Data_To_Graphics_X(G, 25), gy);
  Ihand_WinRoot(G, Event_Mouse_Move, 0, Data_To_Graphics_X(G, 35), gy);  // 10 to the right
  EXPECT_NEAR(G.View.Limits.PlotXmin, x0 - 5, 1e-9);
  EXPECT_NEAR(G.View.Limits.PlotXmax, x1 - 5, 1e-9);
  Ihand_WinRoot(G, Event_Mouse_Up, 1, 0, 0);
  platform::Cursor_Shape = platform::Cursor_Drag;
  Ihand_WinRoot(G, Event_Mouse_Down, 3, 0, 0);  // the right button ends the mode
  EXPECT_EQ(G.Store.MoveMode, 0);
  EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Arrow);
}

TEST(MouseModes, ABandBecomesAnExcludedRegionWhicheverWayItIsDragged) {
  Session session("mouse_band");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  for (const auto& [from, to] : {std::pair{26.0, 28.0}, std::pair{34.0, 32.0}}) {
    G.Store.MoveMode = 2;
    drag(G, from, 500, to, 500);
    EXPECT_EQ(G.Store.MoveMode, 0);
  }
  const auto& r = Slot(G, 1).display;
  ASSERT_EQ(r.nexcl, 2);
  EXPECT_NEAR(r.excl_min[0], 26, 1e-9);
  EXPECT_NEAR(r.excl_max[0], 28, 1e-9);
  EXPECT_NEAR(r.excl_min[1], 32, 1e-9);
  EXPECT_NEAR(r.excl_max[1], 34, 1e-9);
  // Started left of the frame at a positive x: the band starts at the frame's left edge.
  G.Store.MoveMode = 2;
  Ihand_WinRoot(G, Event_Mouse_Down, 1, 100, 400);
  Ihand_WinRoot(G, Event_Mouse_Up, 1, Data_To_Graphics_X(G, 22), 400);
  ASSERT_EQ(r.nexcl, 3);
  EXPECT_NEAR(r.excl_min[2], G.View.Limits.drawn_xmin, 1e-9);
}

// A profile holding its 100 regions refuses the 101st, naming the file with its leading blanks.
TEST(MouseModes, ABandOnAFullRegionTableIsRefused) {
  Session session("mouse_band_full", platform::Script{}.box());
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  auto& r = Slot(G, 1).display;
  r.file_name = " p1.dat ";
  r.nexcl = Max_Excluded_Regions;
  G.Store.MoveMode = 2;
  drag(G, 26, 500, 28, 500);
  EXPECT_EQ(r.nexcl, Max_Excluded_Regions);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Profile No  p1.dathas too much number of Excluded Regions"}));
}

// Over several profiles the band goes to the treatments' dialog through the hook the start-up
// sets, which adds it to the profiles ticked there; a job whose hooks no main window set adds
// nothing and shows nothing.
TEST(MouseModes, ABandOverSeveralProfilesAddsTheRegionToThoseTickedInTheDialog) {
  Session session("mouse_band_many", platform::Script{}.change_cell(121, 1228, 3, 2, "1").push(121, 1));
  Graviel2006_Job& G = session.G;
  load_profiles(G, 2);
  G.Store.MoveMode = 2;
  drag(G, 28, 500, 26, 500);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(Slot(G, 1).display.nexcl, 0);
  ASSERT_EQ(Slot(G, 2).display.nexcl, 1);
  EXPECT_NEAR(Slot(G, 2).display.excl_min[0], 26, 1e-6);
  EXPECT_NEAR(Slot(G, 2).display.excl_max[0], 28, 1e-6);

  G.Hooks = Program_Hooks_Block{};
  G.Store.MoveMode = 2;
  drag(G, 32, 500, 34, 500);
  EXPECT_EQ(G.Store.MoveMode, 0);
  EXPECT_EQ(Slot(G, 1).display.nexcl + Slot(G, 2).display.nexcl, 1);
  EXPECT_TRUE(session.errors().empty());
}

TEST(MouseModes, OffsetShiftsTheTickedProfilesByTheVector) {
  Session session("mouse_offset", platform::Script{}.box(platform::Answer_Yes));
  Graviel2006_Job& G = session.G;
  load_profiles(G, 2);
  Slot(G, 1).display.nexcl = 1, Slot(G, 1).display.excl_min[0] = 21, Slot(G, 1).display.excl_max[0] = 22;
  Slot(G, 1).display.file_name = " p1.dat  ";  // the leading blank stays in the list of names
  G.Treatments.TickedProfiles = {1, 0};
  G.Store.MoveMode = 3;
  const auto before1 = Slot(G, 1).pattern, before2 = Slot(G, 2).pattern;
  drag(G, 25, 300, 26.5, 550);
  EXPECT_EQ(G.Store.MoveMode, 0);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "Confirmation");
  EXPECT_EQ(boxes[0].box.text, "The following profiles will be shift to\rthe relative position:    1.500 ,    250.0\r p1.dat\r");
  for (int i = 0; i < 201; i += 50) {
    EXPECT_NEAR(Slot(G, 1).pattern.x[i], before1.x[i] + 1.5, 1e-9);
    EXPECT_NEAR(Slot(G, 1).pattern.y[i], before1.y[i] + 250, 1e-6);
    EXPECT_DOUBLE_EQ(Slot(G, 2).pattern.x[i], before2.x[i]);
  }
  EXPECT_NEAR(Slot(G, 1).display.excl_min[0], 22.5, 1e-9);
}

TEST(MouseModes, ScalingXTakesAPivotThenTheRatioOfTheDrag) {
  Session session("mouse_scale", platform::Script{}.box(platform::Answer_Yes));
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  G.Treatments.TickedProfiles = {1};
  G.Store.MoveMode = 5;
  const auto before = Slot(G, 1).pattern;
  click(G, 30, 500);  // the pivot
  drag(G, 32, 500, 32.8, 500);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "The following profiles will be scaling at X according\rto following equation: "
                               "X' = 1.0250      X0.0000\rp1.dat\r");
  for (int i = 0; i < 201; i += 50) EXPECT_NEAR(Slot(G, 1).pattern.x[i], before.x[i] * 1.025, 1e-9);
  EXPECT_NEAR(Slot(G, 1).pattern.xmax, 40 * 1.025, 1e-9);
  EXPECT_EQ(G.Store.MoveMode, 0);
}

// A left release ends the offset gesture, and the ratio gesture of a scaling after its pivot,
// as it comes: the mode ends and the confirmation is asked (here cancelled, nothing changes).
TEST(MouseModes, ALeftReleaseEndsTheOffsetAndTheScalingRatio) {
  struct Case {
    int mode;
    bool pivot_first;
    std::string text;
  };
  const Case cases[] = {
      {3, false, "The following profiles will be shift to\rthe relative position:    0.000 ,      0.0\rp1.dat\r"},
      {5, true, "The following profiles will be scaling at X according\rto following equation: "
                "X' = 1.0000      X0.0000\rp1.dat\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Session session("mouse_release", platform::Script{}.box(platform::Answer_Cancel));
    Graviel2006_Job& G = session.G;
    load_profiles(G, 1);
    G.Treatments.TickedProfiles = {1};
    G.Store.MoveMode = c.mode;
    const auto before = Slot(G, 1).pattern;
    if (c.pivot_first) click(G, 30, 500);
    const double gx = Data_To_Graphics_X(G, 30), gy = Data_To_Graphics_Y(G, 500);
    Ihand_WinRoot(G, Event_Mouse_Move, 0, gx, gy);
    Ihand_WinRoot(G, Event_Mouse_Up, 1, gx, gy);
    EXPECT_EQ(G.Store.MoveMode, 0);
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].box.text, c.text);
    EXPECT_EQ(Slot(G, 1).pattern.x, before.x);
    EXPECT_EQ(Slot(G, 1).pattern.y, before.y);
  }
}

TEST(MouseModes, ContourRectangleSelectsTheRoundedRowsAndTheXRange) {
  Session session("mouse_contour");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 8);
  for (int k = 1; k <= 8; ++k) Slot(G, k).pattern.t_sample = 0;  // pattern numbers on the row axis
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40031));
  ASSERT_EQ(G.Store.Plot_Mode, "graph2dcontour");
  auto gx = [&G](double x) { return 180 + (x - G.Plot.Grid.xmin) / (G.Plot.Grid.xmax - G.Plot.Grid.xmin) * 840; };
  auto gy = [&G](double y) { return 120 + (y - G.Plot.Grid.ymin) / (G.Plot.Grid.ymax - G.Plot.Grid.ymin) * 560; };
  Ihand_WinRoot(G, Event_Mouse_Move, 0, gx(25), gy(2.4));
  EXPECT_EQ(G.Config.Status_Parts[3], " Pattern:   2");
  Ihand_WinRoot(G, Event_Mouse_Down, 1, gx(25), gy(5.6));
  Ihand_WinRoot(G, Event_Mouse_Up, 1, gx(35), gy(2.4));  // dragged upwards: the same rows
  EXPECT_EQ(G.Plot.Grid.ny, 5);
  EXPECT_DOUBLE_EQ(G.Plot.Grid.Contour_Y.front(), 2);
  EXPECT_DOUBLE_EQ(G.Plot.Grid.Contour_Y.back(), 6);
  EXPECT_GE(G.Plot.Grid.xmin, 25 - 1e-9);
  EXPECT_LE(G.Plot.Grid.xmax, 35 + 1e-9);
  Ihand_WinRoot(G, Event_Mouse_Down, 3, 600, 400);  // the full extent again
  EXPECT_EQ(G.Plot.Grid.ny, 8);
  EXPECT_LT(G.Plot.Grid.xmin, 20.2);  // the grid starts above the lowest x
  EXPECT_GT(G.Plot.Grid.xmax, 39.8);
}

// A release that ends no rectangle of the contour (the press came in another plot mode) leaves
// the contour's window and rows as they were.
TEST(MouseModes, AContourReleaseWithoutItsPressKeepsTheWindow) {
  Session session("mouse_contour_lone_release");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 8);
  for (int k = 1; k <= 8; ++k) Slot(G, k).pattern.t_sample = 0;
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40031));
  const auto before = G.View.Limits;
  const int rows = G.Plot.Grid.ny;
  pull_kit::WMessageEnable(platform::Event_Mouse_Up, 1);  // left on by a gesture of the curve plot
  Ihand_WinRoot(G, Event_Mouse_Up, 1, 700, 500);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmin, before.PlotXmin);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmax, before.PlotXmax);
  EXPECT_EQ(G.View.Limits.ContourFirst, before.ContourFirst);
  EXPECT_EQ(G.View.Limits.ContourLast, before.ContourLast);
  EXPECT_EQ(G.Plot.Grid.ny, rows);
  EXPECT_TRUE(session.errors().empty());
}

// On a temperature axis the rows drawn are still profile numbers: a click after a zoom and the
// next "Graph 2D Contour" take the zoomed profiles, not their temperatures.
TEST(MouseModes, ContourZoomOnATemperatureAxisKeepsProfileNumbers) {
  Session session("mouse_contour_temperature");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 8);
  for (int k = 1; k <= 8; ++k) Slot(G, k).pattern.t_sample = 0.1 * k;  // 0.1 .. 0.8
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40031));
  ASSERT_TRUE(G.Plot.Grid.by_temperature);
  EXPECT_EQ(G.View.Limits.drawn_first, 1);
  EXPECT_EQ(G.View.Limits.drawn_last, 8);
  auto gx = [&G](double x) { return 180 + (x - G.Plot.Grid.xmin) / (G.Plot.Grid.xmax - G.Plot.Grid.xmin) * 840; };
  auto gy = [&G](double y) { return 120 + (y - G.Plot.Grid.ymin) / (G.Plot.Grid.ymax - G.Plot.Grid.ymin) * 560; };
  Ihand_WinRoot(G, Event_Mouse_Down, 1, gx(25), gy(0.25));
  Ihand_WinRoot(G, Event_Mouse_Up, 1, gx(35), gy(0.65));
  ASSERT_TRUE(session.errors().empty()) << session.errors().front();
  const int first = G.View.Limits.ContourFirst, last = G.View.Limits.ContourLast;
  EXPECT_GE(first, 1);
  EXPECT_GE(last - first + 1, 4);
  EXPECT_EQ(G.View.Limits.drawn_first, first);
  EXPECT_EQ(G.View.Limits.drawn_last, last);
  EXPECT_EQ(G.Plot.Grid.ny, last - first + 1);
  Ihand_WinRoot(G, Event_Mouse_Down, 1, 600, 400);  // a click: the same window and rows again
  Ihand_WinRoot(G, Event_Mouse_Up, 1, 600, 400);
  EXPECT_EQ(G.View.Limits.ContourFirst, first);
  EXPECT_EQ(G.View.Limits.ContourLast, last);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40031));
  EXPECT_TRUE(session.errors().empty()) << session.errors().front();
  EXPECT_EQ(G.Plot.Grid.ny, last - first + 1);
  EXPECT_DOUBLE_EQ(G.Plot.Grid.Contour_Y.front(), 0.1 * first);
}

// The 3-D drag takes one step a message, however far the pointer went; an unchanged x or y
// counts as a move to the left or down.
TEST(MouseModes, The3DViewTurnsOneDegreeAMessageWhateverTheDistance) {
  Session session("mouse_3d");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 4);
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40028));
  // Straight up in ten small moves: the elevation rises, the rotation falls.
  Ihand_WinRoot(G, Event_Mouse_Down, 1, 500, 300);
  for (int i = 1; i <= 10; ++i) Ihand_WinRoot(G, Event_Mouse_Move, 0, 500, 300 + i);
  EXPECT_DOUBLE_EQ(G.View.Elevation3D, 32.0);
  EXPECT_DOUBLE_EQ(G.View.Rotation3D, -10.0);
  EXPECT_EQ(G.Config.Status_Parts[3], " Elevation :    32.00");
  // 300 units right and 50 down in one move: one degree each.
  Ihand_WinRoot(G, Event_Mouse_Move, 0, 800, 260);
  EXPECT_DOUBLE_EQ(G.View.Rotation3D, -9.0);
  EXPECT_DOUBLE_EQ(G.View.Elevation3D, 31.0);
  Ihand_WinRoot(G, Event_Mouse_Up, 1, 800, 260);
}

// The 3-D drag draws only in the two 3-D plot modes: in another mode it turns the view and
// writes the angles, but leaves the picture alone.
TEST(MouseModes, The3DDragDrawsNothingOutsideThe3DModes) {
  Session session("mouse_3d_other_mode");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 4);
  ASSERT_EQ(G.Store.Plot_Mode, "multi");
  G.View.Rotation3D = 0, G.View.Elevation3D = 22;
  const std::size_t drawn = platform::Scripted.of("draw").size();
  MouseMovement_Graph3D(G, Event_Mouse_Down, 1, 500, 300);
  MouseMovement_Graph3D(G, Event_Mouse_Move, 0, 510, 310);
  MouseMovement_Graph3D(G, Event_Mouse_Up, 1, 510, 310);
  EXPECT_DOUBLE_EQ(G.View.Rotation3D, 1.0);
  EXPECT_DOUBLE_EQ(G.View.Elevation3D, 23.0);
  EXPECT_EQ(G.Config.Status_Parts[2], " Rotation :     1.00");
  EXPECT_EQ(platform::Scripted.of("draw").size(), drawn);
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

// A calculated profile with reflections at 10, 10.5, 11 and 50; the ticks drawn from 0 to 10.
// Profile 1 made the calculated profile, with one phase and these reflections.
void make_prf(Graviel2006_Job& G, const std::vector<double>& pos, const std::vector<std::string>& labels) {
  Profile_Slot& s = Slot(G, 1);
  s.display.kind = "PRF";
  s.display.nphases = 1, s.display.nrefl = static_cast<int>(pos.size());
  s.display.refl_pos = pos;
  s.display.refl_phase.assign(pos.size(), 1);
  s.display.refl_label = labels;
  G.Store.ProfilePRFactive = 1, G.Store.ProfilePRFloaded = true;
}

void prf_with_ticks(Graviel2006_Job& G) {
  Profile_Slot& s = Slot(G, 1);
  s.display.kind = "PRF";
  s.display.nrefl = 4;
  s.display.refl_pos = {10, 10.5, 11, 50};
  s.display.refl_label = {" (1 0 0) ph:1", " (1 1 0) ph:1", " (1 1 1) ph:1", " (2 0 0) ph:1"};
  G.Store.nperfiles = 1, G.Store.ProfilePRFactive = 1, G.Store.ProfilePRFloaded = true;
  G.View.Limits.PlotXmin = 0, G.View.Limits.PlotXmax = 100;
  G.View.Limits.diff_baseline = 0, G.View.Limits.phase_count = 1, G.View.Limits.tick_top[0] = 10, G.View.Limits.tick_bottom[0] = 0;
}

TEST(ReflectionHints, HitsInTheTickBandAndTheirChanges) {
  Session session("hints", {}, false);
  Graviel2006_Job& G = session.G;
  prf_with_ticks(G);
  bool changed = false, removed = false;
  Reflection_Hits hits;
  Search_PRF_Refl(G, 10.5, 20, changed, removed, hits);  // above the band: nothing
  EXPECT_EQ(hits.count, 0);
  EXPECT_FALSE(changed || removed);
  Search_PRF_Refl(G, 10.5, 5, changed, removed, hits);  // tolerance 2: the first three
  ASSERT_EQ(hits.count, 3);
  EXPECT_EQ(hits.index[2], 3);
  EXPECT_TRUE(changed);
  Search_PRF_Refl(G, 9.0, 5, changed, removed, hits);  // 10 and 10.5: the first two entries agree
  EXPECT_EQ(hits.count, 2);
  EXPECT_FALSE(changed || removed);
  Search_PRF_Refl(G, 30, 5, changed, removed, hits);
  EXPECT_TRUE(removed);
  EXPECT_FALSE(changed);
}

TEST(ReflectionHints, GeneratedReflectionsAreHitBelowTheirMarksOnly) {
  Session session("hints_gen", {}, false);
  Graviel2006_Job& G = session.G;
  G.View.Limits.PlotXmin = 0, G.View.Limits.PlotXmax = 100, G.View.Limits.PlotYmin = 0, G.View.Limits.PlotYmax = 1000;
  std::vector<double> gx, gy;
  for (int r = 0; r < 40; ++r) gx.push_back(20 + 0.01 * r), gy.push_back(500);
  gx.push_back(60), gy.push_back(300);
  bool changed = false, removed = false;
  Reflection_Hits hits;
  Search_HKLGen_Refl(G, 60, 350, gx, gy, changed, removed, hits);  // above the mark
  EXPECT_EQ(hits.count, 0);
  Search_HKLGen_Refl(G, 60, 250, gx, gy, changed, removed, hits);
  ASSERT_EQ(hits.count, 1);
  EXPECT_EQ(hits.index[0], 41);
  EXPECT_TRUE(changed);
  Search_HKLGen_Refl(G, 20.2, 100, gx, gy, changed, removed, hits);  // 40 within the tolerance: the first 28
  EXPECT_EQ(hits.count, 28);
  EXPECT_EQ(hits.index[27], 28);
}

TEST(ReflectionHints, TheCursorBelowAGeneratedReflectionMarksAndLabelsIt) {
  Session session("hints_gen_plot");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  G.Reflection_Generator.GenRefl = {{25, 500, " 1 0 0"}, {30, 900, " 1 1 0"}};
  G.Reflection_Generator.NGenRefl = 2, G.Reflection_Generator.HKLGenShown = true;
  auto move_to = [&G](double x, double y) {
    Ihand_WinRoot(G, Event_Mouse_Move, 0, Data_To_Graphics_X(G, x), Data_To_Graphics_Y(G, y));
  };
  // What the window shows beyond the plot: magenta lines at x and the legend's texts.
  auto hint = [&G] {
    std::vector<double> lines;
    std::vector<std::string> texts;
    for (const platform::Primitive& p : platform::Windows.at(0).drawing.primitives) {
      if (p.kind == platform::Primitive_Kind::Line && p.colour == 255 + 65536 * 255 && p.line_width == 3)
        lines.push_back(Graphics_To_Data_X(G, p.points[0].x));
      if (p.kind == platform::Primitive_Kind::Text && p.text.find(" 1 ") == 0) texts.push_back(p.text);
    }
    return std::pair{lines, texts};
  };
  move_to(30, 1000);  // above the mark: nothing
  EXPECT_TRUE(hint().first.empty());
  move_to(30, 400);
  auto [lines, texts] = hint();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0], 30, 1e-9);
  EXPECT_EQ(texts, std::vector<std::string>{" 1 1 0"});
  move_to(35, 400);  // away: the hint goes
  EXPECT_TRUE(hint().first.empty());
  EXPECT_TRUE(hint().second.empty());
  move_to(25, 100);
  EXPECT_EQ(hint().second, std::vector<std::string>{" 1 0 0"});
  G.Reflection_Generator.HKLGenShown = false;
}

// The cursor in the tick band of the calculated profile: red ticks of thickness 3 over the
// ticks of the reflections hit (not the whole height), and a grey box whose first text is the
// lowest line.
TEST(ReflectionHints, TheCursorOnAProfileTickRedrawsTheTickInRedWithItsLabels) {
  Session session("hints_prf_plot");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  make_prf(G, {25, 25.2, 35}, {" (1 0 0) ph:1", " (1 1 0) ph:1", " (2 0 0) ph:1"});
  G.Preferences.DisplayPreferences.LiveReflections = true;
  G.View.Limits.diff_baseline = 200, G.View.Limits.phase_count = 1, G.View.Limits.tick_top[0] = 100, G.View.Limits.tick_bottom[0] = 50;
  Ihand_WinRoot(G, Event_Mouse_Move, 0, Data_To_Graphics_X(G, 25.1), Data_To_Graphics_Y(G, 270));
  std::vector<std::array<double, 3>> ticks;
  std::vector<double> text_x, text_y;
  std::vector<std::string> texts;
  bool grey_box = false;
  double box_left = 0, box_bottom = 0;
  for (const platform::Primitive& p : platform::Windows.at(0).drawing.primitives) {
    if (p.kind == platform::Primitive_Kind::Line && p.colour == 255 && p.line_width == 3) {
      ticks.push_back({Graphics_To_Data_X(G, p.points[0].x), Graphics_To_Data_Y(G, p.points[0].y), Graphics_To_Data_Y(G, p.points[1].y)});
    }
    if (p.kind == platform::Primitive_Kind::Rectangle && p.filled && p.colour == 220 + 256 * 220 + 65536 * 220) {
      grey_box = true;
      box_left = std::min(p.points[0].x, p.points[1].x), box_bottom = std::min(p.points[0].y, p.points[1].y);
    }
    if (p.kind == platform::Primitive_Kind::Text && p.text.find(" (") == 0)
      texts.push_back(p.text), text_x.push_back(p.points[0].x), text_y.push_back(p.points[0].y);
  }
  ASSERT_EQ(ticks.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(ticks[k][0], k == 0 ? 25 : 25.2, 1e-9);
    EXPECT_NEAR(ticks[k][1], 300, 1e-6);
    EXPECT_NEAR(ticks[k][2], 250, 1e-6);
  }
  EXPECT_TRUE(grey_box);
  ASSERT_EQ(texts, (std::vector<std::string>{" (1 0 0) ph:1", " (1 1 0) ph:1"}));
  // Text k at (0.5, k - 0.5) of the box's units, 6 page units a character and 20 a line.
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(text_x[k], box_left + 3, 1e-6);
    EXPECT_NEAR(text_y[k], box_bottom + 20 * k + 10, 1e-6);
  }
  G.Preferences.DisplayPreferences.LiveReflections = false;
}

// Over a fit shown in its own range the red ticks stand where that picture draws the
// reflections: 25 and 25.2 at page x 600 and 684 of a fit drawn from 24 to 26, where the view
// window (20 .. 40) would put them at 390 and 398.4, away from their ticks.
TEST(ReflectionHints, RedTicksOverAShownFitStandAtItsReflections) {
  Session session("hints_prf_fit");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  make_prf(G, {25, 25.2, 35}, {" (1 0 0) ph:1", " (1 1 0) ph:1", " (2 0 0) ph:1"});
  G.Preferences.DisplayPreferences.LiveReflections = true;
  G.View.Limits.diff_baseline = 200, G.View.Limits.phase_count = 1, G.View.Limits.tick_top[0] = 100, G.View.Limits.tick_bottom[0] = 50;
  ASSERT_NEAR(G.View.Limits.PlotXmin, 20, 1e-9);
  ASSERT_NEAR(G.View.Limits.PlotXmax, 40, 1e-9);
  draw_fit_picture(G, Fit_View{24.0, 26.0, 0.0, 1200.0});
  Ihand_WinRoot(G, Event_Mouse_Move, 0, Data_To_Graphics_X(G, 25.1), Data_To_Graphics_Y(G, 270));
  std::vector<double> xs;
  for (const platform::Primitive& p : platform::Windows.at(0).drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Line && p.colour == 255 && p.line_width == 3) xs.push_back(p.points[0].x);
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_NEAR(xs[0], 600, 1e-6);
  EXPECT_NEAR(xs[1], 684, 1e-6);
  G.Preferences.DisplayPreferences.LiveReflections = false;
}

// While the generator's marks are shown, their hits replace the calculated profile's: a click
// copies the generated reflection to the clipboard, a click over the profile's ticks nothing.
TEST(ReflectionHints, AClickCopiesTheGeneratedReflectionsUnderTheCursor) {
  Session session("hints_gen_click");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 1);
  make_prf(G, {25, 35}, {" (1 0 0) ph:1", " (1 1 0) ph:1"});
  G.Store.PRF_Curve_Switches[2] = true;
  G.Preferences.DisplayPreferences.LiveReflections = true;
  G.View.Limits.diff_baseline = 0, G.View.Limits.phase_count = 1, G.View.Limits.tick_top[0] = 60, G.View.Limits.tick_bottom[0] = 0;
  G.Reflection_Generator.GenRefl = {{25, 500, " 1 0 0"}, {30, 900, " 1 1 0"}};
  G.Reflection_Generator.NGenRefl = 2, G.Reflection_Generator.HKLGenShown = true;
  G.Mouse_Modes.ClipBoardShown = false;
  auto click_at = [&G](double x, double y) {
    const double gx = Data_To_Graphics_X(G, x), gy = Data_To_Graphics_Y(G, y);
    Ihand_WinRoot(G, Event_Mouse_Move, 0, gx, gy);
    Ihand_WinRoot(G, Event_Mouse_Down, 1, gx, gy);
    Ihand_WinRoot(G, Event_Mouse_Up, 1, gx, gy);
  };
  auto clipboard = [] {
    std::string text;
    pull_kit::WDialogSelect(128);
    pull_kit::WDialogGetString(1264, text);
    return text;
  };
  click_at(30, 400);  // below the generated (1 1 0), above the profile's ticks
  ASSERT_TRUE(G.Mouse_Modes.ClipBoardShown);
  EXPECT_EQ(clipboard(), "   1)    30.0000 1 1 0\n---------\n");
  click_at(35, 30);  // on the profile's tick of (1 1 0): no generated reflection there, nothing copied
  EXPECT_EQ(clipboard(), "   1)    30.0000 1 1 0\n---------\n");
  G.Reflection_Generator.HKLGenShown = false, G.Reflection_Generator.NGenRefl = 0, G.Reflection_Generator.GenRefl.clear();
  G.Preferences.DisplayPreferences.LiveReflections = false;
  G.Mouse_Modes.ClipBoardShown = false;
}

TEST(ReflectionHints, TheClipboardListsTheNewestBlockOnTop) {
  Session session("clipboard");
  Graviel2006_Job& G = session.G;
  prf_with_ticks(G);
  Reflection_Hits first, second;
  first.count = 1, first.index[0] = 4;
  second.count = 2, second.index[0] = 1, second.index[1] = 2;
  G.Mouse_Modes.ClipBoardShown = false;
  Show_Reflections_In_Clipboard(G, first);
  Show_Reflections_In_Clipboard(G, second);
  std::string text;
  pull_kit::WDialogSelect(128);
  pull_kit::WDialogGetString(1264, text);
  EXPECT_EQ(text, "   2)    10.5000 (1 1 0) ph:1\n   1)    10.0000 (1 0 0) ph:1\n---------\n"
                  "   1)    50.0000 (2 0 0) ph:1\n---------\n");
  G.Mouse_Modes.ClipBoardShown = false;
}

// Hits kept from the last cursor move while the PRF profile they index was closed: the click
// copies nothing (slot 0 would be read before the store; a slot past the loaded ones is no
// loaded profile).
TEST(ReflectionHints, HitsOfAClosedPrfProfileCopyNothing) {
  Session session("clipboard_closed_prf");
  Graviel2006_Job& G = session.G;
  prf_with_ticks(G);
  Reflection_Hits hits;
  hits.count = 1, hits.index[0] = 2;
  for (int active : {0, 2}) {
    SCOPED_TRACE(active);
    G.Store.ProfilePRFactive = active;
    G.Mouse_Modes.ClipBoardShown = false;
    Show_Reflections_In_Clipboard(G, hits);
    EXPECT_FALSE(G.Mouse_Modes.ClipBoardShown);
  }
}

// The block of one click holds 2000 characters: 28 hits of 60-character labels lose the end of
// the first hits, which stand last.
TEST(ReflectionHints, TheClipboardBlockHoldsTwoThousandCharacters) {
  Session session("clipboard_long");
  Graviel2006_Job& G = session.G;
  std::vector<double> pos;
  std::vector<std::string> labels;
  Reflection_Hits hits;
  for (int t = 1; t <= 28; ++t) {
    pos.push_back(10 + 0.01 * t);
    labels.push_back(std::string(59, 'a' + static_cast<char>(t % 26)) + "z");
    hits.index[static_cast<std::size_t>(t - 1)] = t;
  }
  hits.count = 28;
  make_prf(G, pos, labels);
  G.Store.nperfiles = 1;
  G.Mouse_Modes.ClipBoardShown = false;
  Show_Reflections_In_Clipboard(G, hits);
  std::string full;
  for (int i = 1; i <= 28; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%4d) %10.4f%s\n", i, pos[static_cast<std::size_t>(i - 1)], labels[static_cast<std::size_t>(i - 1)].c_str());
    full = line + full;
  }
  ASSERT_GT(full.size(), 2000u);
  std::string text;
  pull_kit::WDialogSelect(128);
  pull_kit::WDialogGetString(1264, text);
  EXPECT_EQ(text, full.substr(0, 2000) + "---------\n");
  G.Mouse_Modes.ClipBoardShown = false;
}

}  // namespace
}  // namespace graviel2006::testing
