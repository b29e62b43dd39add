/*
 * Turns the arrays of the running refinement into a drawing of one pattern in the plot pane.
 * Show_Progress runs Reset_Plot_Limits and then Set_Plot_Area on a first call or a pending reset;
 * the order matters, because the second derives Data_Window from the Plot_Limits left by the
 * first. Draw_Progress_Plot reads both and keeps the finished plot and its title. All of this
 * lives in Window_State(), so a changed Data_Window holds from one drawing to the next until the
 * limits are set again.
 */
#include "tavrel/window/progress_plot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "math/ksx_math_general.h"
#include "platform/core/drawing.h"
#include "platform/pull_kit/pull_kit.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/cycle/agreement_factors.h"
#include "tavrel/run_state.h"
#include "tavrel/window/window_state.h"
#include "tavrel/program_hooks.h"
#include "text/fixed_format.h"

namespace tavrel::window {

namespace {

constexpr double Huge = FLT_MAX;  // 3.4028235E38
constexpr int Red = platform::rgb(255, 0, 0);
constexpr int Black = platform::rgb(0, 0, 0);
constexpr int Blue = platform::rgb(0, 0, 255);
constexpr int Green = platform::rgb(0, 128, 0);
// As a y value it breaks a line curve, which is how blanked points and the gaps between reflection
// markers are made.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Cry above Cry_Powder_Refinement decides alone, whatever Int(w) holds.
bool integrated(job::Refinement_Job& J, int w) { return J.Control.Cry > Cry_Powder_Refinement || J.Control.Int(w) != 0; }

// Both bounds belong to the region: with 14 to 15 excluded, points at 14.0 and 15.0 are hidden
// too.
bool excluded(job::Refinement_Job& J, int w, double x) {
  for (int k = 1; k <= std::min(J.Control.Nex(w), Max_Excluded); ++k)
    if (J.Control.LowT(k, w) <= x && x <= J.Control.HighT(k, w)) return true;
  return false;
}

// The x range the control file gives for the plot. A range that is not set (both 0, the state
// of a control file without a range line) stands for the whole pattern: taken as it is, it
// would leave an empty data window and no plot at all.
void x_range(job::Refinement_Job& J, int w, double& lo, double& hi) {
  lo = J.Reader.Plot_Range(1, w);
  hi = J.Reader.Plot_Range(2, w);
  // Catches a reversed range, such as 50 to 20, as well as the unset one.
  if (hi <= lo) {
    lo = -Huge;
    hi = Huge;
  }
}

platform::Curve curve(const char* name, int colour, platform::Curve_Style style, double size) {
  platform::Curve c;
  c.name = name;
  c.colour = colour;
  c.style = style;
  c.size = size;
  return c;
}

}  // namespace

int Plotted_Pattern(job::Refinement_Job& J) {
  int w = J.Reader.Plot_Pattern == 0 ? 1 : J.Reader.Plot_Pattern;
  // A number outside the patterns falls back to 1; the max keeps pattern 1 valid even when
  // Pattern_Count is 0.
  if (w < 1 || w > std::max(1, J.Control.Pattern_Count)) w = 1;
  return w;
}

void Reset_Plot_Limits(job::Refinement_Job& J) {
  const int w = Plotted_Pattern(J);
  // NPTS is capped by the allocated length, so the loops cannot run past the arrays.
  const int n = std::min(J.Control.NPTS(w), J.Arrays.TXV.extent(1));
  Plot_Limits_Type& L = Window_State().Plot_Limits;
  if (integrated(J, w)) {
    double lo = Huge, hi = -Huge, ymax = -Huge;
    for (int i = 1; i <= n; ++i) {
      lo = std::min(lo, J.Arrays.TXV(i, w));
      hi = std::max(hi, J.Arrays.TXV(i, w));
      ymax = std::max(ymax, J.Arrays.Y(i, w));
    }
    // The margin keeps the end points off the frame. With no points XMIN ends up far above XMAX,
    // which Set_Plot_Area refuses.
    L.XMIN = lo - 0.02;
    L.XMAX = hi + 0.02;
    L.YMIN = 0.0;
    L.YMAX = std::max(-1.0e10, ymax);
  } else {
    double lim1 = 0, lim2 = 0;
    x_range(J, w, lim1, lim2);
    std::vector<double> x(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = J.Arrays.TXV(i, w);
    const int i1 = n >= 1 ? KSX_Math_General::locate_r(x, n, lim1) : 1;
    // An empty pattern gives i1 = 1 and i2 = 0, so the loops below do not run and the limits come
    // out reversed.
    const int i2 = n >= 1 ? KSX_Math_General::locate_r(x, n, lim2) : 0;
    double xlo = Huge, xhi = -Huge, ylo = Huge;
    for (int i = i1; i <= i2; ++i) {
      xlo = std::min(xlo, J.Arrays.TXV(i, w));
      xhi = std::max(xhi, J.Arrays.TXV(i, w));
      ylo = std::min(ylo, J.Arrays.Y(i, w));
    }
    // Negative observed values do not pull the lower limit below 0.
    L.YMIN = std::max(0.0, std::min(1.0e10, ylo));
    double a = std::min(1.0e10, xlo), b = std::max(-1.0e10, xhi);
    for (int k = 1; k <= std::min(J.Control.Nex(w), Max_Excluded); ++k) {
      // Trims a region at the left end: with first point 10 and region 10 to 12, a becomes 12. A
      // region 14 to 15 inside the pattern leaves a at 10.
      if (a >= J.Control.LowT(k, w)) a = std::max(a, J.Control.HighT(k, w));
      // The right end moves only when it lies in the region: last point 19 and region 18 to 20
      // give 18.
      if (J.Control.LowT(k, w) <= b && b <= J.Control.HighT(k, w)) b = J.Control.LowT(k, w);
    }
    L.XMIN = std::max(a, lim1);
    L.XMAX = std::min(b, lim2);
    double ymax = -1.0e10;
    // Excluded points are left out, so a strong peak in a blanked region does not flatten the
    // visible curves.
    for (int i = i1; i <= i2; ++i)
      if (!excluded(J, w, J.Arrays.TXV(i, w))) ymax = std::max(ymax, J.Arrays.Y(i, w));
    L.YMAX = ymax;
  }
  // The vertical spacing unit for everything below the profile: limits 101 to 110 give 0.72.
  L.DELTA = 0.08 * (L.YMAX - L.YMIN);
}

void Set_Plot_Area() {
  Window_Program_State& W = Window_State();
  pull_kit::WindowSelect(W.Plot_Pane);
  pull_kit::IGrUnits(0.0, 0.0, 1.0, 1.0);
  pull_kit::IGrClear();
  const Plot_Limits_Type& L = W.Plot_Limits;
  // Leaves three DELTA below for markers and difference curve: 101 to 110 gives 98.84 to 110.72.
  // The negated tests that follow also refuse NaN limits, but the pane has been cleared by then.
  const double y0 = L.YMIN - 3.0 * L.DELTA, y1 = L.YMAX + L.DELTA;
  // An empty window is refused: the previous one stays.
  if (!(L.XMAX > L.XMIN) || !(y1 > y0)) return;
  W.Data_Window = {L.XMIN, L.XMAX, y0, y1};
}

// Linear map from frame to window: px 0.15 gives x_min, 0.5 the middle and 0.85 x_max. Points
// outside the frame are not clamped and give values beyond the window.
void Pane_To_Data(double px, double py, double& x, double& y) {
  const double fx = (px - Frame_Low) / (Frame_High - Frame_Low);
  const double fy = (py - Frame_Low) / (Frame_High - Frame_Low);
  const Data_Window_Type& D = Window_State().Data_Window;
  x = D.x_min + fx * (D.x_max - D.x_min);
  y = D.y_min + fy * (D.y_max - D.y_min);
}

std::string Progress_Title(job::Refinement_Job& J, int w) {
  const std::string file = fixfmt::trimmed(J.Status.File_Names(w)) + fixfmt::trimmed(J.Status.Data_Ext(w));
  const double chi2 = J.Reflections.Agreement_Stats(w).All.Chi2;
  std::string t;
  if (J.Control.Cry == Cry_Simulated_Annealing) {
    t = "Function evaluations: " + fixfmt::I(J.Cycle.Cycle_Number, 10) + fixfmt::X(11) + file;
  } else if (J.Control.Pattern_Temperature(w) > 1.0e-6) {
    // The cycle field is three wide, so cycle 1234 prints as ***.
    t = "Temperature: " + fixfmt::F(J.Control.Pattern_Temperature(w), 8, 2) + "    Cycle:" + fixfmt::I(J.Cycle.Cycle_Number, 3) +
        "     Chi2:" + fixfmt::G(chi2, 10, 3) + file;
  } else {
    t = "Cycle:" + fixfmt::I(J.Cycle.Cycle_Number, 3) + "     Chi2:" + fixfmt::G(chi2, 10, 3) + file;
  }
  if (t.size() > 120) t.resize(120);
  return fixfmt::trimmed(t);
}

// Axes follow Data_Window, but the base line and marker rows follow Plot_Limits, so a zoom does
// not shift them in data units. Only the presence of after_run counts; its value is not read.
void Draw_Progress_Plot(job::Refinement_Job& J, std::optional<int> after_run) {
  Window_Program_State& W = Window_State();
  const int w = Plotted_Pattern(J);
  const int n = std::min(J.Control.NPTS(w), J.Arrays.TXV.extent(1));
  const Plot_Limits_Type& L = W.Plot_Limits;
  // Zero level of the difference curve: 99.56 for limits 101 to 110.
  const double base = L.YMIN - 2.0 * L.DELTA;
  platform::Plot plot;
  plot.x_min = W.Data_Window.x_min;
  plot.x_max = W.Data_Window.x_max;
  plot.y_min = W.Data_Window.y_min;
  plot.y_max = W.Data_Window.y_max;
  // The frame where the zoom takes it to be.
  plot.frame = std::array<double, 4>{Frame_Low, Frame_High, Frame_Low, Frame_High};

  // A negative Ipr(w) sends even an integrated pattern to the profile layout.
  const bool int_layout = integrated(J, w) && J.Control.Ipr(w) >= 0;
  // Excluded regions are blanked (profile layout): what lies in them is not drawn.
  const bool blank = !int_layout && (J.Control.Ipr(w) >= 0 || J.Control.Cry == Cry_Powder_Refinement);
  const auto hidden = [&](double x) { return blank && excluded(J, w, x); };

  platform::Curve obs = curve("Yobs", Red, platform::Curve_Style::Points, 1.0);
  for (int i = 1; i <= n; ++i) {
    obs.x.push_back(J.Arrays.TXV(i, w));
    // A hidden point keeps its x and gets NaN for y, so both vectors stay equally long and point i
    // stays at index i - 1.
    obs.y.push_back(hidden(J.Arrays.TXV(i, w)) ? NaN : J.Arrays.Y(i, w));
  }
  plot.curves.push_back(obs);

  if (int_layout) {
    platform::Curve calc = curve("Ycal", Black, platform::Curve_Style::Points, 1.0);
    platform::Curve diff = curve("Yobs-Ycal", Blue, platform::Curve_Style::Points, 1.0);
    for (int i = 1; i <= n; ++i) {
      calc.x.push_back(J.Arrays.TXV(i, w));
      calc.y.push_back(J.Arrays.YC(i, w));
      diff.x.push_back(J.Arrays.TXV(i, w));
      diff.y.push_back(J.Arrays.Y(i, w) - J.Arrays.YC(i, w) + base);
    }
    platform::Curve line = curve("Zero", Blue, platform::Curve_Style::Line, 1.0);
    line.x = {L.XMIN, L.XMAX};
    line.y = {base, base};
    plot.curves.push_back(calc);
    plot.curves.push_back(diff);
    plot.curves.push_back(line);
  } else {
    // One element more than n, so that b is indexed from 1 like the arrays; it stays 0 where no
    // background applies.
    std::vector<double> b(static_cast<std::size_t>(n) + 1, 0.0);
    if (J.Control.Cry == Cry_Powder_Refinement || (J.Control.Cry < Cry_Powder_Refinement && J.Control.Int(w) == 0 && J.Control.Ipr(w) >= 0))
      for (int i = 1; i <= n; ++i) b[static_cast<std::size_t>(i)] = Get_Background(J, i, w);
    const bool during = !after_run.has_value();
    platform::Curve calc = curve("Ycal", Black, platform::Curve_Style::Line, 1.0);
    platform::Curve diff = curve("Yobs-Ycal", Blue, platform::Curve_Style::Line, 1.0);
    for (int i = 1; i <= n; ++i) {
      // During a run YC = 90 on a background of 10 draws at 100; after a run it draws at 90.
      const double bi = during ? b[static_cast<std::size_t>(i)] : 0.0;
      const double x = J.Arrays.TXV(i, w);
      calc.x.push_back(x);
      calc.y.push_back(hidden(x) ? NaN : J.Arrays.YC(i, w) + bi);
      diff.x.push_back(x);
      // With Y = 101, YC = 90 and background 10 the point lies at 100.56, one above the base
      // 99.56.
      diff.y.push_back(hidden(x) ? NaN : J.Arrays.Y(i, w) + base - J.Arrays.YC(i, w) - bi);
    }
    plot.curves.push_back(calc);
    plot.curves.push_back(diff);
    if (J.Control.Ipr(w) >= 0 || J.Control.Cry == Cry_Powder_Refinement) {
      // Reflection markers: one short vertical line per reflection, one row per phase.
      const double q = L.DELTA / std::max(J.Control.Nph + 1, 4);
      int count = 0;
      // REFS holds the reflections of all phases in one list, so the loop needs the sum over
      // phases, capped by the allocated length.
      for (int k = 1; k <= NPHT; ++k) count += J.Control.Phase_Refl_Count(k, w);
      count = std::min(count, J.Arrays.REFS.extent(1));
      std::vector<std::pair<double, int>> marks;
      for (int h = 1; h <= count; ++h) {
        const double x = J.Arrays.REFS(h, 2, w);
        // The comparison is strict: a reflection exactly at XMIN or XMAX gets no marker.
        if (!(L.XMIN < x && x < L.XMAX) || hidden(x)) continue;
        // The row is the phase field of the code (negative for phases 9 to 16, whose rows lie
        // above YMIN).
        marks.emplace_back(x, J.Arrays.IREFS(h, w) / 134217728);
      }
      std::sort(marks.begin(), marks.end());
      platform::Curve bragg = curve("Bragg", Green, platform::Curve_Style::Line, 1.0);
      for (const auto& [x, p] : marks) {
        // With q = 0.144 and YMIN = 101, phase 2 runs from 100.712 down to 100.424. Markers are 2q
        // long but rows only q apart, so neighbouring rows overlap by half.
        const double top = L.YMIN - p * q;
        bragg.x.insert(bragg.x.end(), {x, x, x});
        // The closing NaN keeps the line from joining one marker to the next.
        bragg.y.insert(bragg.y.end(), {top, top - 2.0 * q, NaN});
      }
      plot.curves.push_back(bragg);
    }
  }

  // A Uni value other than 0, 1 or 2 leaves both labels as the new plot has them.
  if (int_layout) {
    plot.x_label = "sin(Theta)/Lambda";
    plot.y_label = "Intensity (arb. units)";
  } else if (J.Control.Uni(w) == 0) {
    plot.x_label = "2Theta";
    plot.y_label = "Intensity (arb. units)";
  } else if (J.Control.Uni(w) == 1) {
    plot.x_label = "TOF (usec)";
    plot.y_label = "Intensity (arb. units)";
  } else if (J.Control.Uni(w) == 2) {
    plot.x_label = "Energy (KeV)";
    plot.y_label = " ";
  }
  W.Plot_Title = Progress_Title(J, w);
  plot.title = W.Plot_Title;

  pull_kit::WindowSelect(W.Plot_Pane);
  pull_kit::IGrClear();
  pull_kit::IGrUnits(0.0, 0.0, 1.0, 1.0);
  pull_kit::IPgPlot(plot);
  // Must follow IPgPlot, because the move empties the local plot.
  W.Plot_Bitmap = std::move(plot);
  if (W.Show_Drawing_Now) W.Show_Drawing_Now();
}

// Limits are kept between calls, so the scale stays steady: an observed value rising to 500 later
// leaves YMAX at 110 until a reset is pending. With n of 0 or less only the limits are prepared.
void Show_Progress(job::Refinement_Job& J, int n) {
  Window_Program_State& W = Window_State();
  if (!W.Plot_Initialised) {
    Reset_Plot_Limits(J);
    Set_Plot_Area();
    W.Plot_Initialised = true;
  } else if (W.Plot_Reset_Pending) {
    Reset_Plot_Limits(J);
    Set_Plot_Area();
    W.Plot_Reset_Pending = false;
  }
  if (n > 0) Draw_Progress_Plot(J);
}

// With Plot_Initialised false, the next Show_Progress works out limits and window afresh.
void Reset_Progress_Plot() {
  Window_Program_State& W = Window_State();
  W.Plot_Limits = {};
  W.Plot_Initialised = false;
  W.Plot_Reset_Pending = false;
  W.Plot_Title.clear();
  W.Plot_Bitmap.reset();
  W.Data_Window = {};
}

}  // namespace tavrel::window
