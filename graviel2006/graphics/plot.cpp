#include "graviel2006/graphics/plot.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "graviel2006/graphics/mouse_modes.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/contour.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

constexpr double Page_W = 1200, Page_H = 800;
constexpr double Area_X0 = 180, Area_X1 = 1020, Area_Y0 = 120, Area_Y1 = 680;


// Line colour of the profile style rows; profile i uses row ((i - 1) mod 12) + 1.
int profile_colour(Graviel2006_Job& G, int i) { return Profile_Style_Of(G.Preferences, i).LineColour; }

// A new off-screen picture of the window's size, made the drawing target in page units.
void begin_picture(Graviel2006_Job& G) {
  G.Plot.Shown_Fit.reset();
  New_Off_Screen_Picture(0, G.Plot.Plot_Bitmap, G.Config.Window_Width, G.Config.Window_Height);
}

void end_picture(Graviel2006_Job& G) {
  pk::IGrSelect(pk::Target_Window, 0);
  pk::WBitmapPut(G.Plot.Plot_Bitmap);
}

void fill_page(int colour) {
  pk::IGrColour(colour);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(0, 0, Page_W, Page_H);
  pk::IGrFillPattern(0);
}

// The page filled in the colour, which also becomes palette entry 0: the background opaque
// texts stand on.
void clear_page(int colour) {
  Palette_Background(colour);
  fill_page(colour);
}

// A round step giving about n intervals over the range.
double nice_step(double range, int n) {
  if (!(range > 0)) return 1.0;
  const double raw = range / n;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / mag;
  return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * mag;
}

// A window of no width drawn one unit wide. From about 1e16 on, adding one changes nothing and
// the window would keep no width (every position a division by zero, and a scale loop that never
// ends: a hang): there it is widened by a millionth of its value.
void widen(double lo, double& hi) {
  if (hi > lo) return;
  hi = lo + 1.0;
  if (!(hi > lo)) hi = lo + 1e-6 * std::abs(lo);
}

// The next tick of a scale. When the step no longer moves the value (a step below the spacing of
// reals at large values, or an infinite value) the loop would never end (a hang): the result is
// then NaN, which ends it.
double next_tick(double v, double step) {
  const double next = v + step;
  return next > v ? next : std::numeric_limits<double>::quiet_NaN();
}

std::string number_text(double v, double step) {
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step))), 0, 6);
  if (decimals == 0) return trim(fixfmt::I(std::llround(v), 16));
  return trim(fixfmt::F(v, 16, decimals));
}

struct Mapping {
  double xmin, xmax, ymin, ymax;
  double px(double x) const { return Area_X0 + (x - xmin) / (xmax - xmin) * (Area_X1 - Area_X0); }
  double py(double y) const { return Area_Y0 + (y - ymin) / (ymax - ymin) * (Area_Y1 - Area_Y0); }
};

double clip(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// A polyline of x, y in the plot area; dense curves keep the lowest and highest point of each
// page unit across, so that every peak stays visible.
void curve(const Mapping& m, const std::vector<double>& x, const std::vector<double>& y, int n) {
  bool pen = false;
  double col = -1, lo = 0, hi = 0, last = 0;
  auto flush = [&](double c) {
    if (!pen) {
      pk::IGrMoveTo(c, lo);
      pen = true;
    } else {
      pk::IGrLineTo(c, last);
    }
    pk::IGrLineTo(c, lo);
    pk::IGrLineTo(c, hi);
  };
  const bool dense = n > 2 * static_cast<int>(Area_X1 - Area_X0);
  for (int i = 0; i < n; ++i) {
    if (x[static_cast<std::size_t>(i)] < m.xmin || x[static_cast<std::size_t>(i)] > m.xmax) continue;
    const double px = m.px(x[static_cast<std::size_t>(i)]);
    const double py = clip(m.py(y[static_cast<std::size_t>(i)]), Area_Y0, Area_Y1);
    if (!dense) {
      if (!pen) pk::IGrMoveTo(px, py), pen = true;
      else pk::IGrLineTo(px, py);
      continue;
    }
    const double c = std::floor(px);
    if (c != col) {
      if (col >= 0) flush(col);
      col = c, lo = hi = py;
    }
    lo = std::min(lo, py), hi = std::max(hi, py), last = py;
  }
  if (dense && col >= 0) flush(col);
}

bool is_prf(const Profile_Display_Record& r) {
  const std::string k = profile_kind(r);
  return k == "PRF" || k == "MONO";
}

void tick_table(Graviel2006_Job& G, double band) {
  G.View.Limits.prf_band = band;
  if (G.View.Limits.phase_count >= 1) {
    G.View.Limits.tick_step = band / (8.0 * G.View.Limits.phase_count + 20.0);
    for (int p = 1; p <= G.View.Limits.phase_count && p <= Max_Prf_Phases; ++p) {
      G.View.Limits.tick_top[static_cast<std::size_t>(p - 1)] = band - (8.0 * (p - 1) + 10.0) * G.View.Limits.tick_step;
      G.View.Limits.tick_bottom[static_cast<std::size_t>(p - 1)] = band - (8.0 * (p - 1) + 17.0) * G.View.Limits.tick_step;
    }
  }
}

}  // namespace

void New_Off_Screen_Picture(int window, int& bitmap, int fallback_w, int fallback_h) {
  pk::IGrSelect(pk::Target_Window, window);
  int w = pk::WInfoDrawable(1), h = pk::WInfoDrawable(2);
  if (w < 1) w = fallback_w;
  if (h < 1) h = fallback_h;
  if (bitmap != 0) pk::WBitmapDestroy(bitmap);
  pk::WBitmapCreate(bitmap, w, h);
  pk::IGrSelect(pk::Target_Bitmap, bitmap);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, Page_W, Page_H);
}

void Set_MultiFile_Titles(Graviel2006_Job& G) { Set_Default_Preferences(G); }

void Calc_Global_XRange(Graviel2006_Job& G) {
  double lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    const Diffraction_Pattern& p = Slot(G, i).pattern;
    // A profile without points has no first or last abscissa to read.
    if (p.npts < 1) continue;
    lo = std::min(lo, p.x.front());
    hi = std::max(hi, p.x[static_cast<std::size_t>(p.npts - 1)]);
  }
  if (G.Preferences.DisplayPreferences.ExclIgnoreSides) {
    double clo = std::numeric_limits<float>::max(), chi = -std::numeric_limits<float>::max();
    for (int i = 1; i <= G.Store.nperfiles; ++i) {
      const Profile_Slot& s = Slot(G, i);
      double a = s.pattern.xmin, b = s.pattern.xmax;
      for (int j = 0; j < s.display.nexcl; ++j)
        if (s.display.excl_min[static_cast<std::size_t>(j)] <= 0 || s.display.excl_min[static_cast<std::size_t>(j)] <= a)
          a = std::max(s.display.excl_max[static_cast<std::size_t>(j)], a);
      for (int j = 0; j < s.display.nexcl; ++j)
        if (s.display.excl_max[static_cast<std::size_t>(j)] >= b) b = std::min(s.display.excl_min[static_cast<std::size_t>(j)], b);
      clo = std::min(clo, a), chi = std::max(chi, b);
    }
    if (clo < chi) lo = clo, hi = chi;
  }
  // Loaded profiles without a single point leave the range at +/-3.4e38, a window taken from no
  // abscissa at all: inverted at the largest real, its scale would show nothing but asterisks
  // and the cursor read-out figures of that size (garbage). They get the window 0 to 1.
  if (lo > hi && G.Store.nperfiles >= 1) lo = 0.0, hi = 1.0;
  G.View.Limits.GlobalXmin = G.View.Limits.PlotXmin = lo;
  G.View.Limits.GlobalXmax = G.View.Limits.PlotXmax = hi;
}

void Calc_Global_YRange(Graviel2006_Job& G) {
  double low = G.View.Limits.GlobalYmax, high = G.View.Limits.GlobalYmin;
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    const Diffraction_Pattern& p = Slot(G, i).pattern;
    for (int k = 0; k < p.npts; ++k) {
      const double x = p.x[static_cast<std::size_t>(k)];
      if (x > G.View.Limits.PlotXmin && x < G.View.Limits.PlotXmax) {
        low = std::min(low, p.y[static_cast<std::size_t>(k)]);
        high = std::max(high, p.y[static_cast<std::size_t>(k)]);
      }
    }
  }
  if (low >= high) return;
  const double w = 0.05 * (high - low);
  G.View.Limits.PlotYmax = high + w;
  const double lo = low - w;
  if (G.Store.ProfilePRFloaded) {
    const double R = G.View.Limits.PlotYmax - lo;
    G.View.Limits.diff_baseline = lo - 0.14 * R;
    G.View.Limits.prf_floor = lo - 0.2 * R;
    tick_table(G, 0.14 * R);
    if (G.Store.PRF_Curve_Switches[1]) G.View.Limits.PlotYmin = G.View.Limits.prf_floor;
    else if (G.Store.PRF_Curve_Switches[2] && G.View.Limits.phase_count >= 1)
      G.View.Limits.PlotYmin = G.View.Limits.diff_baseline + G.View.Limits.tick_bottom[static_cast<std::size_t>(G.View.Limits.phase_count - 1)];
    else G.View.Limits.PlotYmin = lo;
  } else {
    G.View.Limits.PlotYmin = lo;
  }
}

void Plot_ReMake(Graviel2006_Job& G) {
  // The calculation state is admitted too: commands that stay enabled in it end with a remake
  // (the x-space conversions 40042 and 40043 of a 2theta or TOF plot, "Graviel Generic
  // Graphs"), and a stop there would end the program with every loaded profile lost.
  if (G.Store.Plot_Mode != "none" && G.Store.Plot_Mode != "single" && G.Store.Plot_Mode != "multi" && G.Store.Plot_Mode != "calculation")
    Fault("Fault /lgrav_graphics/Plot_ReMake/02 mode invalid por this subroutine");
  if (G.Store.nperfiles == 0) {
    Plot_Empty(G);
    return;
  }
  pk::IGrSelect(pk::Target_Window, 0);
  Calc_Global_XRange(G);
  double ymin = std::numeric_limits<double>::max(), ymax = -std::numeric_limits<double>::max();
  for (int i = 1; i <= G.Store.nperfiles; ++i) ymin = std::min(ymin, Slot(G, i).pattern.ymin), ymax = std::max(ymax, Slot(G, i).pattern.ymax);
  // Profiles of no points alone, their y limits left at +3.4e38 and -3.4e38 (a shift, a
  // normalisation or a reader recomputing them), give a window taken from no intensity at all,
  // inverted at the largest real, whose scale shows nothing but asterisks (garbage): they get
  // the window 0 to 1 as in x.
  if (ymin > ymax) ymin = 0.0, ymax = 1.0;
  const double d = ymax - ymin;
  G.View.Limits.GlobalYmin = ymin, G.View.Limits.GlobalYmax = ymax;
  G.View.Limits.PlotYmax = ymax + 0.05 * d;
  G.View.Limits.PlotYmin = ymin - 0.05 * d;
  G.View.Limits.ContourFirst = 1, G.View.Limits.ContourLast = G.Store.nperfiles;
  G.View.Limits.prf_band = 0.14 * d;
  G.View.Limits.diff_baseline = ymin - 0.14 * d;
  G.View.Limits.prf_floor = ymin - 0.2 * d;
  pk::WMenuSetState(40016, 1, 1);
  G.Store.ProfilePRFloaded = false;
  for (int i = 1; i <= G.Store.nperfiles; ++i)
    if (is_prf(Slot(G, i).display)) {
      G.Store.ProfilePRFactive = i;
      G.Store.ProfilePRFloaded = true;
      G.View.Limits.PlotYmin = G.View.Limits.prf_floor;
      G.View.Limits.phase_count = Slot(G, i).display.nphases;
      tick_table(G, G.View.Limits.prf_band);
      break;
    }
  G.View.Limits.MixedScatVar = false;
  const std::string v1 = trim_right(Slot(G, 1).pattern.scat_var);
  for (int i = 2; i <= G.Store.nperfiles; ++i)
    if (trim_right(Slot(G, i).pattern.scat_var) != v1) G.View.Limits.MixedScatVar = true;
  // Mixed variables and any other variable grey both conversions; "2theta" and "TOF" enable
  // their own command and leave the other as it is.
  if (G.View.Limits.MixedScatVar || (v1 != "2theta" && v1 != "TOF")) {
    pk::WMenuSetState(40042, 1, 0);
    pk::WMenuSetState(40043, 1, 0);
  } else {
    pk::WMenuSetState(v1 == "2theta" ? 40042 : 40043, 1, 1);
  }
  if (G.Store.nperfiles == 1) {
    int zero = 0;
    Set_MoveMode_Menus(G, zero);
    Set_Menus_Single(G);
    G.Indexing.PeakList.peaks.clear();
    G.Background.BackgroundPoints.clear();
    G.Reflection_Generator.NGenRefl = 0;
    if (G.Store.ProfilePRFloaded)
      for (int c : {40024, 40095, 40099, 40120, 40138, 40139, 40154}) pk::WMenuSetState(c, 1, 0);
  } else {
    Set_Menus_Multi(G);
  }
  Plot_Graph2D(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, G.View.Limits.PlotYmin, G.View.Limits.PlotYmax);
}

void Plot_ReMake_From_Any_Mode(Graviel2006_Job& G) {
  const std::string& mode = G.Store.Plot_Mode;
  if (mode == "graph2dcontour" || mode == "graph3d" || mode == "graph3dsurf") G.Store.Plot_Mode = "none";
  Plot_ReMake(G);
}

namespace {

// The markers of a set, unless its marker type is "-none-".
void markers(const Mapping& m, const std::vector<double>& x, const std::vector<double>& y, int n, int type, int size) {
  if (type <= 1) return;
  const double r = std::max(1.0, 0.4 * size);
  for (int k = 0; k < n; ++k) {
    const double xv = x[static_cast<std::size_t>(k)], yv = y[static_cast<std::size_t>(k)];
    if (xv < m.xmin || xv > m.xmax || yv < m.ymin || yv > m.ymax) continue;
    pk::IGrCircle(m.px(xv), m.py(yv), r);
  }
}


// The set of one profile or of a part of it: markers, then the line unless its style is -None-
// or the profile is a single-crystal one.
void profile_set(const Mapping& m, const std::vector<double>& x, const std::vector<double>& y, int n,
                 const Profile_Style& style, bool mono, std::optional<int> colour = std::nullopt) {
  pk::IGrColour(colour.value_or(style.MarkerColour));
  markers(m, x, y, n, style.MarkerType, style.MarkerSize);
  if (style.LineStyle >= 0 && !mono) {
    pk::IGrColour(colour.value_or(style.LineColour));
    Profile_Line_Style(style.LineStyle, style.LinePitch);
    pk::IGrLineWidth(style.LinePitch);  // the row's pitch as it stands, also beyond the dialog's 1 to 5
    curve(m, x, y, n);
    Plain_Line();
  }
}

// The justification of a title or x-label position (2 left, 3 centre, 4 right) and the page x
// its text is anchored at: the plot area's left edge, its centre or its right edge.
std::string position_code(int position) { return position == 2 ? "L" : position == 4 ? "R" : "C"; }
double position_x(int position) { return position == 2 ? Area_X0 : position == 4 ? Area_X1 : 0.5 * (Area_X0 + Area_X1); }

// The y label at its two-letter position code ("TV" .. "B9" for positions 2 to 10) in the left
// margin: the first letter puts it above the plot area, beside its middle or beside its bottom;
// the second writes it vertical (a column of its characters, one under the other), rotated -
// (turned a quarter clockwise, read downwards) or rotated + (a quarter counter-clockwise, read
// upwards).
void y_label(int position, const std::string& text, int size) {
  static const char* const codes[10] = {"--", "TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9"};
  const char* const code = codes[std::clamp(position, 1, 10) - 1];
  const char where = code[0], how = code[1];
  const double step = 2.0 * size / 1000.0 * 800.0;  // the character height in page units
  const double middle = 0.5 * (Area_Y0 + Area_Y1);
  if (how == 'R' || how == '9') {
    // One text along the margin, its start (read downwards) or its end (read upwards) at the
    // top, centred on the middle, or its end or start at the bottom of the plot area; the line
    // of its letters' middle on the column's place.
    const bool down = how == 'R';
    const char* const justify = where == 'C' ? "C" : (where == 'T') == down ? "L" : "R";
    pk::IGrCharRotate(down ? -90 : 90);
    pk::IGrCharJustify(justify);
    pk::IGrCharOut(40 + (down ? -0.35 : 0.35) * step, where == 'T' ? 700 : where == 'B' ? Area_Y0 : middle, text);
    pk::IGrCharRotate(0);
    pk::IGrCharJustify("L");
    return;
  }
  const double length = step * static_cast<double>(text.size());
  const double top = where == 'T' ? 700 : where == 'B' ? Area_Y0 + length : middle + 0.5 * length;
  pk::IGrCharJustify("C");
  for (std::size_t k = 0; k < text.size(); ++k)
    if (text[k] != ' ') pk::IGrCharOut(40, top - step * static_cast<double>(k + 1), std::string(1, text[k]));
  pk::IGrCharJustify("L");
}

}  // namespace

namespace {

// The kit's font of a font choice (1..4) and a style choice (1..9), at width by height of the page.
void text_font(int font, int style, double width, double height) {
  static const int styles[9] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
  pk::WGrTextFont(100 + std::clamp(font, 1, 4), styles[std::clamp(style, 1, 9) - 1], width, height);
}

// A 3-D view's title (a field of 50 characters, without its trailing blanks) at the top of the
// page in the current font, centred over the plot area, as the kit's plot title places it by
// default.
void title_3d(const std::string& title) {
  pk::IGrCharJustify("C");
  pk::IGrCharOut(0.5 * (Area_X0 + Area_X1), 760, trim_right(cut(title, 50)));
  pk::IGrCharJustify("L");
}

}  // namespace

double Milli_To_Real(const int& n) { return n / 1000.0; }

double Milli_To_Real2(const int& n) { return 2.0 * (n / 1000.0); }

void text_setting(int colour, int font, int style, int size) {
  pk::IGrColour(colour);
  text_font(font, style, Milli_To_Real(size), Milli_To_Real2(size));
}

void Palette_Background(int colour) { pk::IGrPaletteRGB(0, colour & 255, (colour >> 8) & 255, (colour >> 16) & 255); }

void Scale_Text_Setting(Graviel2006_Job& G, char axis) {
  const auto& dp = G.Preferences.DisplayPreferences;
  const bool x = axis == 'X';
  const int size = x ? dp.ScaleXSize : dp.ScaleYSize;
  text_setting(x ? dp.ScaleXColour : dp.ScaleYColour, x ? dp.ScaleXFont : dp.ScaleYFont, x ? dp.ScaleXStyle : dp.ScaleYStyle, size);
  // The scale's numbers take the setting's height, 2 x size / 1000 of the page.
  const double factor = 2.0 * size / 1000.0 / pk::Axis_Text_Height;
  pk::IPgAxisTextSize(x ? factor : 0.0, x ? 0.0 : factor);
}

int Custom_Fill_Levels(Graviel2006_Job& G) {
  auto& dp = G.Preferences.DisplayPreferences;
  dp.ContourLevels = std::clamp(dp.ContourLevels, 3, 50);
  dp.FillColourCount = std::clamp(dp.FillColourCount, 4, 20) / 4 * 4;
  return dp.FillColourCount;
}

void Custom_Fill_Key(Graviel2006_Job& G, int n, double x0, double y0, double x1, double y1) {
  std::vector<std::string> labels;
  for (int m = 1; m <= n; ++m) {
    const std::string number = trim(fixfmt::I(m, 3));
    labels.push_back(m == 1 ? "1 Min" : m == n ? number + " Max" : number);
  }
  const auto& dp = G.Preferences.DisplayPreferences;
  // The scale-Y setting at 0.8 of its size.
  pk::IGrColour(dp.ScaleYColour);
  text_font(dp.ScaleYFont, dp.ScaleYStyle, 0.8 * dp.ScaleYSize / 1000.0, 1.6 * dp.ScaleYSize / 1000.0);
  pk::IPgKeyAll(labels, x0, y0, x1, y1);
}

namespace {

// The black border of the plot area, in page units, of thickness 2.
void plot_area_border() {
  pk::IGrColour(0);
  pk::IGrFillPattern(0);
  pk::IGrLineWidth(2);
  pk::IGrRectangle(Area_X0, Area_Y0, Area_X1, Area_Y1);
  pk::IGrLineWidth(1);
}

// The intensity range of the contour grid as it stands, smallest and largest value (the 3-D
// model's filter smooths it in place); an empty grid keeps the range of its preparation.
std::pair<double, double> grid_z_range(const Contour_Grid& g) {
  if (g.Contour_Z.empty()) return {g.zmin, g.zmax};
  const auto [lo, hi] = std::minmax_element(g.Contour_Z.begin(), g.Contour_Z.end());
  return {*lo, *hi};
}

}  // namespace

void X_Axis_Label(Graviel2006_Job& G, const std::string& text) {
  const auto& dp = G.Preferences.DisplayPreferences;
  if (dp.LabelXPos == 1) return;
  text_setting(dp.LabelXColour, dp.LabelXFont, dp.LabelXStyle, dp.LabelXSize);
  pk::IGrCharJustify(position_code(dp.LabelXPos));
  pk::IGrCharOut(position_x(dp.LabelXPos), 45, text);
  pk::IGrCharJustify("L");
}

void Y_Axis_Label(Graviel2006_Job& G, const std::string& text) {
  const auto& dp = G.Preferences.DisplayPreferences;
  if (dp.LabelYPos == 1) return;
  text_setting(dp.LabelYColour, dp.LabelYFont, dp.LabelYStyle, dp.LabelYSize);
  y_label(dp.LabelYPos, text, dp.LabelYSize);
}

void Plot_Graph2D(Graviel2006_Job& G, int n, double xmin, double xmax, double ymin, double ymax) {
  if (G.Store.ProfilePRFloaded && G.Store.ProfilePRFactive < 1) Fault("Fault /lgrav_graphics/plot_graph2d/034");
  if (G.Store.ProfilePRFloaded && G.Store.ProfilePRFactive > n) Fault("Fault /lgrav_graphics/plot_graph2d/035");
  begin_picture(G);
  G.View.Limits.drawn_xmin = xmin, G.View.Limits.drawn_xmax = xmax, G.View.Limits.drawn_ymin = ymin, G.View.Limits.drawn_ymax = ymax;
  clear_page(G.Preferences.DisplayPreferences.FrameBackColour);
  pk::IGrColour(G.Preferences.DisplayPreferences.FrameForeColour);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(Area_X0, Area_Y0, Area_X1, Area_Y1);
  pk::IGrFillPattern(0);
  // A window of no width or height would divide every page position by zero (NaN points, a
  // crash of the drawing): it is drawn one unit wide or high.
  widen(xmin, xmax);
  widen(ymin, ymax);
  const Mapping m{xmin, xmax, ymin, ymax};
  for (int i = 1; i <= n; ++i) {
    if (!G.Store.ProfileShown[static_cast<std::size_t>(i - 1)]) continue;
    const Profile_Slot& s = Slot(G, i);
    const Diffraction_Pattern& p = s.pattern;
    const Profile_Style& style = Profile_Style_Of(G.Preferences, i);
    // A point count beyond the arrays the profile holds would read past them (a crash): the
    // points drawn are those that exist, and a profile without its sigma array draws no bars.
    const int np = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
    const bool mono = profile_kind(s.display) == "MONO";
    profile_set(m, p.x, p.y, np, style, mono);
    if (mono && p.sigma.size() >= static_cast<std::size_t>(np)) {
      pk::IGrColour(style.LineColour);
      for (int k = 0; k < np; ++k) {
        const double x = p.x[static_cast<std::size_t>(k)], y = p.y[static_cast<std::size_t>(k)], e = p.sigma[static_cast<std::size_t>(k)];
        if (x < xmin || x > xmax) continue;
        pk::IGrMoveTo(m.px(x), clip(m.py(y - e), Area_Y0, Area_Y1));
        pk::IGrLineTo(m.px(x), clip(m.py(y + e), Area_Y0, Area_Y1));
      }
    }
    // A profile of no points has no last point to test the regions against: it is skipped
    // (reading x(npts) there would read outside the profile).
    if (!G.Preferences.DisplayPreferences.ShowExclRegions || np < 1) continue;
    for (int j = 0; j < s.display.nexcl; ++j) {
      const double lo = s.display.excl_min[static_cast<std::size_t>(j)], hi = s.display.excl_max[static_cast<std::size_t>(j)];
      if (!(lo <= hi && lo < xmax && hi > xmin && lo <= p.x[static_cast<std::size_t>(np - 1)] && p.x[0] <= hi)) continue;
      int i1 = -1, i2 = -1;
      for (int k = 0; k < np && i1 < 0; ++k)
        if (p.x[static_cast<std::size_t>(k)] >= lo && p.x[static_cast<std::size_t>(k)] <= hi) i1 = k;
      for (int k = np - 1; k >= 0 && i2 < 0; --k)
        if (p.x[static_cast<std::size_t>(k)] >= lo && p.x[static_cast<std::size_t>(k)] <= hi) i2 = k;
      if (i1 < 0 || i2 - i1 + 1 < 2) continue;
      const std::vector<double> xs(p.x.begin() + i1, p.x.begin() + i2 + 1), ys(p.y.begin() + i1, p.y.begin() + i2 + 1);
      profile_set(m, xs, ys, i2 - i1 + 1, style, mono, G.Preferences.DisplayPreferences.ExclColour);
    }
  }
  // Title: the pattern title of profile n (its 180 characters) cut before "CELL:", or the titles
  // of the preferences.
  std::string title = n >= 1 ? cut(Slot(G, n).pattern.title, 180) : std::string();
  if (title.find("CELL:") != std::string::npos) title = title.substr(0, title.find("CELL:"));
  // The single and multi titles are texts of 50 characters; the single title counts by its
  // length without trailing blanks, leading blanks are its own.
  const std::string single = G.Preferences.DisplayPreferences.Title2DSingle.substr(0, 50);
  if (n < 2 && trim_right(single).size() >= 5) title = single;
  if (n >= 2) title = G.Preferences.DisplayPreferences.Title2DMulti.substr(0, 50);
  const int title_pos = G.Preferences.DisplayPreferences.TitlePos;
  if (title_pos != 1) {
    text_setting(G.Preferences.DisplayPreferences.TitleColour, G.Preferences.DisplayPreferences.TitleFont, G.Preferences.DisplayPreferences.TitleStyle,
                 G.Preferences.DisplayPreferences.TitleSize);
    pk::IGrCharJustify(position_code(title_pos));
    pk::IGrCharOut(position_x(title_pos), 700, trim_right(title));
    pk::IGrCharJustify("L");
  }
  // Scales.
  text_setting(G.Preferences.DisplayPreferences.ScaleYColour, G.Preferences.DisplayPreferences.ScaleYFont, G.Preferences.DisplayPreferences.ScaleYStyle,
               G.Preferences.DisplayPreferences.ScaleYSize);
  const double sx = nice_step(xmax - xmin, 8), sy = nice_step(ymax - ymin, 6);
  for (double v = std::ceil(ymin / sy) * sy; v <= ymax + 1e-9 * sy; v = next_tick(v, sy)) {
    const double py = m.py(v);
    pk::IGrMoveTo(Area_X0, py), pk::IGrLineTo(Area_X0 + 10, py);
    pk::IGrCharJustify("R");
    pk::IGrCharOut(Area_X0 - 10, py - 6, number_text(v, sy));
    pk::IGrCharJustify("L");
  }
  // Negative values hidden: the left margin from 0.9 of the frame bottom up to 0.9 of the zero
  // level is painted over in the background colour.
  if (G.Store.ProfilePRFloaded && G.Preferences.DisplayPreferences.HideNegative) {
    const double gy = m.py(0.0);
    if (gy > Area_Y0) {
      pk::IGrColour(G.Preferences.DisplayPreferences.FrameBackColour);
      pk::IGrFillPattern(1);
      pk::IGrRectangle(0, 108, Area_X0, 0.9 * gy);
      pk::IGrFillPattern(0);
    }
  }
  text_setting(G.Preferences.DisplayPreferences.ScaleXColour, G.Preferences.DisplayPreferences.ScaleXFont, G.Preferences.DisplayPreferences.ScaleXStyle,
               G.Preferences.DisplayPreferences.ScaleXSize);
  for (double v = std::ceil(xmin / sx) * sx; v <= xmax + 1e-9 * sx; v = next_tick(v, sx)) {
    const double px = m.px(v);
    pk::IGrMoveTo(px, Area_Y0), pk::IGrLineTo(px, Area_Y0 + 10);
    pk::IGrCharJustify("C");
    pk::IGrCharOut(px, Area_Y0 - 30, number_text(v, sx));
  }
  pk::IGrCharJustify("L");
  Y_Axis_Label(G, trim_right(G.Store.yaxis_label.substr(0, 30)));
  X_Axis_Label(G, trim_right(G.Store.xaxis_label.substr(0, 30)));
  if (G.Store.ProfilePRFloaded) {
    const Profile_Slot& s = Slot(G, G.Store.ProfilePRFactive);
    const Diffraction_Pattern& p = s.pattern;
    const int np = std::min<int>(p.npts, static_cast<int>(std::min({p.x.size(), p.y.size(), p.ycalc.size()})));
    const bool mono = profile_kind(s.display) == "MONO";
    auto prf_curve = [&](const std::vector<double>& y, int colour, int style, int pitch, int marker, int marker_size) {
      pk::IGrColour(colour);
      if (mono) {
        markers(m, p.x, y, np, marker, marker_size);
      } else if (style >= 0) {  // the line style "-None-" draws no line
        Profile_Line_Style(style, pitch);
        pk::IGrLineWidth(pitch);
        curve(m, p.x, y, np);
        Plain_Line();
      }
    };
    if (G.Store.PRF_Curve_Switches[0]) prf_curve(p.ycalc, G.Preferences.DisplayPreferences.YcalcColour, G.Preferences.DisplayPreferences.YcalcStyle,
        G.Preferences.DisplayPreferences.YcalcPitch, G.Preferences.DisplayPreferences.YcalcMarker, G.Preferences.DisplayPreferences.YcalcMarkerSize);
    if (G.Store.PRF_Curve_Switches[1]) {
      std::vector<double> d(static_cast<std::size_t>(np));
      for (int k = 0; k < np; ++k)
        d[static_cast<std::size_t>(k)] = G.View.Limits.diff_baseline - p.ycalc[static_cast<std::size_t>(k)] + p.y[static_cast<std::size_t>(k)];
      prf_curve(d, G.Preferences.DisplayPreferences.YdifColour, G.Preferences.DisplayPreferences.YdifStyle, G.Preferences.DisplayPreferences.YdifPitch,
                G.Preferences.DisplayPreferences.YdifMarker, G.Preferences.DisplayPreferences.YdifMarkerSize);
    }
    pk::IGrColour(G.Preferences.DisplayPreferences.ReflColour);
    pk::IGrLineWidth(G.Preferences.DisplayPreferences.ReflPitch);
    if (G.Store.PRF_Curve_Switches[2] && s.display.nphases >= 1)
      for (int r = 0; r < s.display.nrefl; ++r) {
        const double x = s.display.refl_pos[static_cast<std::size_t>(r)];
        // A phase number outside the tick table (a damaged file) would read past it (a crash):
        // it takes the nearest row.
        const int ph = std::clamp(s.display.refl_phase[static_cast<std::size_t>(r)], 1, Max_Prf_Phases);
        if (x < xmin || x > xmax) continue;
        const double top = G.View.Limits.diff_baseline + G.View.Limits.tick_top[static_cast<std::size_t>(ph - 1)];
        const double bottom = G.View.Limits.diff_baseline + G.View.Limits.tick_bottom[static_cast<std::size_t>(ph - 1)];
        pk::IGrMoveTo(m.px(x), clip(m.py(top), Area_Y0, Area_Y1));
        pk::IGrLineTo(m.px(x), clip(m.py(bottom), Area_Y0, Area_Y1));
      }
  }
  Plain_Line();
  if (G.Store.ViewTargetCentre) {
    pk::IGrColour(0);
    pk::IGrMoveTo(600, 120), pk::IGrLineTo(600, 680);
    pk::IGrMoveTo(180, 400), pk::IGrLineTo(1020, 400);
    pk::IGrRectangle(500, 320, 700, 480);
    pk::IGrRectangle(400, 240, 800, 560);
  }
  plot_area_border();
  // Legend: every profile, shown or not, when there are at most 32.
  const int lp = G.Preferences.DisplayPreferences.LegendPos;
  if (lp != 1 && G.Store.nperfiles <= 32) {
    const double lx = lp == 2 ? 216 : lp == 3 ? 840 : 1044;
    static const int styles[9] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
    pk::WGrTextFont(100 + std::clamp(G.Preferences.DisplayPreferences.LegendFont, 1, 4),
                    styles[std::clamp(G.Preferences.DisplayPreferences.LegendStyle, 1, 9) - 1],
                    G.Preferences.DisplayPreferences.LegendSize / 1000.0, 2.0 * G.Preferences.DisplayPreferences.LegendSize / 1000.0);
    for (int i = 1; i <= n; ++i) {
      const double ly = (0.8 - 0.02 * (i - 1)) * 800.0;
      // The key: a solid line in the row's line colour with the row's marker in its marker colour.
      const Profile_Style& style = Profile_Style_Of(G.Preferences, i);
      pk::IGrColour(profile_colour(G, i));
      pk::IGrMoveTo(lx, ly + 5), pk::IGrLineTo(lx + 30, ly + 5);
      if (style.MarkerType > 1) {
        pk::IGrColour(style.MarkerColour);
        pk::IGrCircle(lx + 15, ly + 5, std::max(1.0, 0.4 * style.MarkerSize));
        pk::IGrColour(profile_colour(G, i));
      }
      pk::IGrCharOut(lx + 36, ly, trim_right(Slot(G, i).display.file_name.substr(0, 250)));
    }
  }
  end_picture(G);
}

void Plot_Redraw(Graviel2006_Job& G) {
  if (G.Store.Plot_Mode == "none") Plot_Empty(G);
  else if (G.Store.Plot_Mode == "single" || G.Store.Plot_Mode == "multi")
    Plot_Graph2D(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, G.View.Limits.PlotYmin, G.View.Limits.PlotYmax);
  else if (G.Store.Plot_Mode == "calculation")
    Plot_Graph2D(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, G.View.Limits.PlotYmin, G.View.Limits.PlotYmax), Draw_Selection_Marks(G);
  else if (G.Store.Plot_Mode == "graph2dcontour")
    Plot_Graph2DContour(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, G.View.Limits.ContourFirst,
                        G.View.Limits.ContourLast);
  else if (G.Store.Plot_Mode == "graph3d")
    Plot_Graph3D(G, G.Store.nperfiles, G.View.Limits.GlobalXmin, G.View.Limits.GlobalXmax, G.View.Limits.GlobalYmin,
                 G.View.Limits.GlobalYmax, G.View.Rotation3D, G.View.Elevation3D);
  else if (G.Store.Plot_Mode == "graph3dsurf") Plot_Graph3DSurf(G, G.View.Rotation3D, G.View.Elevation3D);
}

void draw_fit_picture(Graviel2006_Job& G, const Fit_View& view) {
  const bool was_loaded = G.Store.ProfilePRFloaded;
  G.Store.ProfilePRFloaded = true;
  Plot_Graph2D(G, 1, view.x1, view.x2, view.ymin, view.ymax);
  G.Store.ProfilePRFloaded = was_loaded;
  G.Plot.Shown_Fit = view;
}

void draw_shown_plot(Graviel2006_Job& G) {
  // The window's own picture: a fit shown over the plot of its mode is drawn again with it.
  if (!G.Plot.Shown_Fit) return Plot_Redraw(G);
  draw_fit_picture(G, *G.Plot.Shown_Fit);
  Draw_Selection_Marks(G);
}

void Plot_Repaint(Graviel2006_Job& G) {
  if (G.Quick_View.QuickViewOpen && G.Quick_View.QuickViewBitmap != 0) {
    pk::IGrSelect(pk::Target_Window, G.Quick_View.QuickViewWindow);
    pk::WBitmapPut(G.Quick_View.QuickViewBitmap);
  }
  pk::IGrSelect(pk::Target_Window, 0);
  const std::string& m = G.Store.Plot_Mode;
  if (m != "none" && m != "single" && m != "multi" && m != "graph3d" && m != "graph2dcontour" && m != "graph_2dcontour" &&
      m != "graph3dsurf" && m != "calculation")
    return;
  if (G.Plot.Plot_Bitmap != 0) pk::WBitmapPut(G.Plot.Plot_Bitmap);
  Draw_Selection_Marks(G);
}

void Plot_Empty(Graviel2006_Job& G) {
  begin_picture(G);
  pk::IPgPlotArea(Area_X0 / Page_W, Area_Y0 / Page_H, Area_X1 / Page_W, Area_Y1 / Page_H);
  fill_page(G.Config.Empty_Background_Colour);
  pk::IGrColour(G.Config.Empty_Text_Colour);
  pk::IGrCharJustify("C");
  pk::WGrTextFont(101, 1, 0.05, 0.07);
  pk::IGrCharOut(600, 480, trim_right(G.Config.ProgramTitle.substr(0, 30)));
  pk::WGrTextFont(101, 3, 0.02, 0.04);
  pk::IGrCharOut(600, 400, G.Config.Program_Subtitle_1.substr(0, 100));
  pk::IGrCharOut(600, 360, G.Config.Program_Subtitle_2.substr(0, 100));
  pk::WGrTextFont(101, 1, 0.015, 0.03);
  pk::IGrCharOut(600, 160, trim_right(G.Config.ProgramVersion.substr(0, 30)) + "  " + trim_right(G.Config.ProgramDate.substr(0, 30)));
  pk::IGrCharJustify("L");
  pk::WGrTextFont(0, 0);  // the kit's default family and style
  end_picture(G);
}

// ---- Contour map and 3-D views ----

int Prepare_Graph2DContour(Graviel2006_Job& G, double xmin, double xmax, int first, int last, std::string& message) {
  if (G.Store.xspace != "2theta" && G.Store.xspace != "TOF" && G.Store.xspace != "mono") {
    message = "Graphic type not permitted in present xspace";
    return -1;
  }
  for (int k = 1; k < G.Store.nperfiles; ++k)
    if (Slot(G, k).pattern.x.size() != Slot(G, k + 1).pattern.x.size()) {
      message = "X Size mismatch data";
      return -1;
    }
  for (int k = 1; k < G.Store.nperfiles; ++k) {
    const std::vector<double>& a = Slot(G, k).pattern.x;
    const std::vector<double>& b = Slot(G, k + 1).pattern.x;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) {
        message = "X-values of different patterns are not equal ";
        return -1;
      }
  }
  const Diffraction_Pattern& p1 = Slot(G, 1).pattern;
  // A point count beyond the x array would search and copy x values past its end (a read out of
  // range): the window is sought among the values the array holds.
  const int n = std::min<int>(p1.npts, static_cast<int>(p1.x.size()));
  int i1 = 0, i2 = 0;
  if (n >= 1) {
    i1 = n, i2 = 1;
    for (int i = 1; i <= n; ++i)
      if (p1.x[static_cast<std::size_t>(i - 1)] > xmin) {
        i1 = i;
        break;
      }
    for (int i = n; i >= 1; --i)
      if (p1.x[static_cast<std::size_t>(i - 1)] < xmax) {
        i2 = i;
        break;
      }
  }
  const int ny = last - first + 1;
  if (ny < 4) {
    message = "Data points along Y < 4";
    return -1;
  }
  const int nx = i2 - i1 + 1;
  if (nx < 10) {
    message = "Data points along X < 10";
    return -1;
  }
  Contour_Grid g;
  g.nx = nx, g.ny = ny;
  g.Contour_X.assign(p1.x.begin() + (i1 - 1), p1.x.begin() + i2);
  // The profile axis: temperatures when they run strictly one way over all loaded profiles.
  bool monotonic = G.Store.nperfiles >= 2;
  if (monotonic) {
    const bool up = Slot(G, 2).pattern.t_sample > Slot(G, 1).pattern.t_sample;
    for (int k = 3; k <= G.Store.nperfiles && monotonic; ++k)
      monotonic = up ? Slot(G, k).pattern.t_sample > Slot(G, k - 1).pattern.t_sample
                     : Slot(G, k).pattern.t_sample < Slot(G, k - 1).pattern.t_sample;
  }
  g.by_temperature = monotonic;
  for (int j = 0; j < ny; ++j) g.Contour_Y.push_back(monotonic ? Slot(G, first + j).pattern.t_sample : first + j);
  g.Contour_Z.resize(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  g.zmin = std::numeric_limits<double>::max(), g.zmax = -std::numeric_limits<double>::max();
  for (int j = 0; j < ny; ++j) {
    const std::vector<double>& y = Slot(G, first + j).pattern.y;
    for (int i = 0; i < nx; ++i) {
      const std::size_t src = static_cast<std::size_t>(i1 - 1 + i);
      // Only the x arrays are checked alike: intensities that stop short of them would be read
      // past their end (a read out of range), so the points they lack hold 0.
      const double v = src < y.size() ? y[src] : 0.0;
      g.Contour_Z[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)] = v;
      g.zmin = std::min(g.zmin, v), g.zmax = std::max(g.zmax, v);
    }
  }
  g.xmin = *std::min_element(g.Contour_X.begin(), g.Contour_X.end()), g.xmax = *std::max_element(g.Contour_X.begin(), g.Contour_X.end());
  g.ymin = *std::min_element(g.Contour_Y.begin(), g.Contour_Y.end()), g.ymax = *std::max_element(g.Contour_Y.begin(), g.Contour_Y.end());
  if (!(g.ymax > g.ymin)) g.ymax = g.ymin + 1.0;
  G.Plot.Grid = std::move(g);
  return 0;
}

void Plot_Graph2DContour(Graviel2006_Job& G, [[maybe_unused]] int count, double xmin, double xmax, int first, int last) {
  // The window and the profile numbers drawn, for the contour's mouse handler (not the grid's
  // y values, which on a temperature axis are temperatures).
  G.View.Limits.drawn_xmin = xmin, G.View.Limits.drawn_xmax = xmax;
  G.View.Limits.drawn_first = first, G.View.Limits.drawn_last = last;
  begin_picture(G);
  clear_page(G.Preferences.DisplayPreferences.ContourBackColour);
  pk::IGrColour(G.Preferences.DisplayPreferences.ContourForeColour);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(Area_X0, Area_Y0, Area_X1, Area_Y1);
  pk::IGrFillPattern(0);
  pk::IPgPlotArea(Area_X0 / Page_W, Area_Y0 / Page_H, Area_X1 / Page_W, Area_Y1 / Page_H);
  pk::IPgArea(G.Plot.Grid.xmin, G.Plot.Grid.ymin, G.Plot.Grid.xmax, G.Plot.Grid.ymax);
  const auto [zmin, zmax] = grid_z_range(G.Plot.Grid);
  const double zr = zmax - zmin;
  const int type = G.Preferences.DisplayPreferences.ContourType;
  if (type == 1 || type == 2) {
    // Ten contour lines inside the intensity range.
    pk::IPgNewPlot(8, 10, G.Plot.Grid.nx, G.Plot.Grid.ny);
    pk::IPgStyle(1, 0, 0, 0, G.Preferences.DisplayPreferences.ContourMinZColour, 0);
    pk::IPgStyle(2, 0, 0, 0, G.Preferences.DisplayPreferences.ContourMaxZColour, 0);
    std::vector<double> levels;
    for (int k = 1; k <= 10; ++k) levels.push_back(zmin + zr * k / 11.0);
    pk::IPgContourPlot(G.Plot.Grid.Contour_Z, G.Plot.Grid.nx, G.Plot.Grid.ny, levels);
  } else if (type == 3 || type == 4) {
    // Sixteen bands from the lowest value, coloured from the minimum-Z to the maximum-Z colour.
    pk::IPgNewPlot(8, 2, G.Plot.Grid.nx, G.Plot.Grid.ny);
    pk::IPgStyle(1, 4, 3, 3, G.Preferences.DisplayPreferences.ContourMinZColour, 0);
    pk::IPgStyle(2, 4, 3, 3, G.Preferences.DisplayPreferences.ContourMaxZColour, 0);
    std::vector<double> levels;
    for (int k = 0; k < 16; ++k) levels.push_back(zmin + zr * k / 16.0);
    pk::IPgContourPlotF(G.Plot.Grid.Contour_Z, G.Plot.Grid.nx, G.Plot.Grid.ny, levels);
  } else if (type == 5) {
    const int n = Custom_Fill_Levels(G);
    pk::IPgNewPlot(8, n, G.Plot.Grid.nx, G.Plot.Grid.ny);
    std::vector<double> levels;
    for (int m = 1; m <= n; ++m) {
      pk::IPgStyle(m, 4, 0, 0, G.Preferences.DisplayPreferences.FillColours[static_cast<std::size_t>(m - 1)], 0);
      levels.push_back(zmin + m * zr / n);
    }
    pk::IPgContourPlotF(G.Plot.Grid.Contour_Z, G.Plot.Grid.nx, G.Plot.Grid.ny, levels);
    Custom_Fill_Key(G, n, 1030, Area_Y0, 1190, Area_Y1);
  }
  const auto& dp = G.Preferences.DisplayPreferences;
  if (dp.TitlePos != 1) {
    text_setting(dp.TitleColour, dp.TitleFont, dp.TitleStyle, dp.TitleSize);
    pk::IPgTitle(trim_right(dp.ContourTitle.substr(0, 120)), position_code(dp.TitlePos));
  }
  pk::IGrLineWidth(1);
  // The axis labels by their position codes, as on the curve plot: x justified under the plot
  // area, the profile axis along the left margin (a column, or turned either way); then the
  // scales.
  X_Axis_Label(G, trim_right(G.Store.xaxis_label.substr(0, 30)));
  Y_Axis_Label(G, G.Plot.Grid.by_temperature ? "Temperature" : "Pattern");
  Scale_Text_Setting(G, 'X');
  pk::IPgXScale("TN");
  Scale_Text_Setting(G, 'Y');
  pk::IPgYScale("TN");
  pk::IPgAxisTextSize(0, 0);
  pk::IPgPlotArea(0, 0, 1, 1);
  plot_area_border();
  end_picture(G);
}

void Show_View_Angles(Graviel2006_Job& G) {
  Set_Status(G, 3, " Rotation : " + trim_right(fixfmt::F(G.View.Rotation3D, 8, 2)));
  Set_Status(G, 4, " Elevation : " + trim_right(fixfmt::F(G.View.Elevation3D, 8, 2)));
}

void Plot_Graph3D(Graviel2006_Job& G, int count, double xmin, double xmax, double ymin, double ymax, double rotation,
                  double elevation) {
  begin_picture(G);
  clear_page(G.Preferences.DisplayPreferences.Graph3DBackColour);
  // Without profiles the smallest point count has no value to take (a work array of the largest
  // integer would exhaust the memory): the background alone. A count beyond the loaded profiles
  // would take slots that hold none, of no points, and every loaded curve would be drawn without
  // a point (a plainly wrong picture).
  count = std::min(count, G.Store.nperfiles);
  int u = std::numeric_limits<int>::max();
  for (int i = 1; i <= count; ++i) u = std::min(u, Slot(G, i).pattern.npts);
  u = std::max(u, 0);
  if (count < 1) {
    end_picture(G);
    return;
  }
  pk::IPgPlotArea(Area_X0 / Page_W, Area_Y0 / Page_H, Area_X1 / Page_W, Area_Y1 / Page_H);
  pk::IPgNewPlot(6, count, u, 0);
  // A negative rotation is taken as 360 degrees plus its value.
  pk::IPgAzimuth(rotation < 0 ? 360.0 + rotation : rotation);
  pk::IPgElevation(std::clamp(elevation, 0.0, 45.0));
  // Scattering axis across, profiles in depth (0 .. count - 1), intensity up.
  pk::IPgArea3D(xmin, 0.0, ymin, xmax, count - 1.0, ymax);
  pk::IGrColourN(1);
  // The title's size; its font and style stay as they are. The axis titles follow in that size.
  pk::IGrCharSize(0.013333, 0.04);
  title_3d(G.Preferences.DisplayPreferences.Graph3DTitle);
  pk::IPgLabel3D('Y', "Patterns", "C", 0.6);
  pk::IPgLabel3D('X', trim_right(G.Store.xaxis_label.substr(0, 30)), "C", 0.6);
  pk::IPgLabel3D('Z', "Intensity (arb. units)", "CV", 0.8);
  pk::IPgFrame3D();
  pk::IPgScale3D('X', "NT");
  pk::IPgScale3D('Z', "NT");
  std::vector<double> x(static_cast<std::size_t>(u)), y(x.size()), z(x.size());
  for (int i = 1; i <= count; ++i) {
    const Diffraction_Pattern& p = Slot(G, i).pattern;
    pk::IPgStyle(i, 0, 0, 0, profile_colour(G, i), 0);
    for (int k = 0; k < u; ++k) {
      x[static_cast<std::size_t>(k)] = p.x[static_cast<std::size_t>(k)];
      y[static_cast<std::size_t>(k)] = i - 1;
      z[static_cast<std::size_t>(k)] = p.y[static_cast<std::size_t>(k)];
    }
    pk::IPgLine3D(i, x, y, z);
  }
  pk::IGrColourN(1);
  end_picture(G);
}

void Turn_3D_View(Graviel2006_Job& G, bool right, bool up) {
  double& r = G.View.Rotation3D;
  double& e = G.View.Elevation3D;
  if (right) {
    if (r < 180) r += 1;
  } else if (r > -180) {
    r -= 1;
  }
  if (up) {
    if (e < 45) e += 1;
  } else if (e > 0) {
    e -= 1;
  }
}

double Surface_Azimuth(double rotation) {
  // A negative rotation is taken as 360 degrees plus its value. Square on to a side (a multiple
  // of 90 degrees) two floor corners lie equally far left and the vertical axis could rise from
  // the near end of the profile axis, its numbers over the profile numbers and its title over
  // the back wall: a millionth of a degree more puts it at the far end, the picture unchanged.
  const double a = rotation < 0 ? 360.0 + rotation : rotation;
  return std::fmod(a, 90.0) == 0.0 ? a + 1e-6 : a;
}

void Plot_Graph3DSurf(Graviel2006_Job& G, double rotation, double elevation) {
  begin_picture(G);
  clear_page(G.Preferences.DisplayPreferences.SurfaceBackColour);
  // The page keeps the colour it was cleared with; palette entry 0 becomes the lattice colour.
  Palette_Background(G.Preferences.DisplayPreferences.SurfaceLatticeColour);
  pk::IPgPlotArea(Area_X0 / Page_W, Area_Y0 / Page_H, Area_X1 / Page_W, Area_Y1 / Page_H);
  pk::IPgNewPlot(8, 2, G.Plot.Grid.nx, G.Plot.Grid.ny);
  // The surface type: 1 graduated colours with shading, 2 one colour with shading, 3 graduated
  // colours, 4 "Variable" (eight steps of colour), 5 the lattice alone.
  switch (G.Preferences.DisplayPreferences.SurfaceType) {
    case 2: pk::IPgSurfaceFill(pk::Surface_Fill_Uniform, true); break;
    case 3: pk::IPgSurfaceFill(pk::Surface_Fill_Graduated, false); break;
    case 4: pk::IPgSurfaceFill(pk::Surface_Fill_Banded, false); break;
    case 5: pk::IPgSurfaceFill(pk::Surface_Fill_Mesh, false); break;
    default: pk::IPgSurfaceFill(pk::Surface_Fill_Graduated, true); break;
  }
  pk::IPgStyle(1, 1, 0, 0, G.Preferences.DisplayPreferences.SurfaceMinZColour, 0);
  pk::IPgStyle(2, 1, 0, 0, G.Preferences.DisplayPreferences.SurfaceMaxZColour, 0);
  pk::IPgElevation(std::clamp(elevation, 0.0, 45.0));
  pk::IPgAzimuth(Surface_Azimuth(rotation));
  // The shading greys fill the floor and the back walls of the frame.
  pk::IPgFrame3DWalls(platform::rgb(128, 128, 128), platform::rgb(160, 160, 160), platform::rgb(192, 192, 192));
  pk::IPgArea(G.Plot.Grid.xmin, G.Plot.Grid.ymin, G.Plot.Grid.xmax, G.Plot.Grid.ymax);
  const auto [zmin, zmax] = grid_z_range(G.Plot.Grid);
  pk::IPgUnitsZ(zmin, zmax);
  pk::IPgArea3D(G.Plot.Grid.xmin, G.Plot.Grid.ymin, zmin, G.Plot.Grid.xmax, G.Plot.Grid.ymax, zmax);
  // The page's drawing colour, given the lattice colour: the frame and the lattice.
  pk::IGrColour(G.Preferences.DisplayPreferences.SurfaceLatticeColour);
  pk::IPgFrame3D();
  pk::IPgSurfacePlot(G.Plot.Grid.Contour_Z, G.Plot.Grid.nx, G.Plot.Grid.ny);
  // Title in blue (Times Roman), the scales after it (Courier), then the axis titles in black.
  pk::IGrColour(platform::rgb(0, 0, 255));
  pk::WGrTextFont(103, 0, 0.02, 0.04);
  title_3d(G.Preferences.DisplayPreferences.SurfaceTitle);
  pk::WGrTextFont(101, 0, 0.015, 0.03);
  // The numbers of the x scale slant down to the right, those of the y scale up.
  pk::IPgScaleAngle3D('X', -30);
  pk::IPgScaleAngle3D('Y', 30);
  pk::IPgScale3D('X', "TN");
  pk::IPgScale3D('Y', "TN");
  pk::IPgScale3D('Z', "TN");
  pk::IGrColour(0);
  pk::WGrTextFont(101, 0, 0.02, 0.04);
  pk::IPgLabel3D('X', trim_right(G.Store.xaxis_label.substr(0, 30)), " ");
  // The profile axis by the y-label position code: 1 none, the "Vert" codes (2, 5, 8) a column,
  // the "Rot-" codes (3, 6, 9) turned clockwise, the "Rot+" codes (4, 7, 10) counter-clockwise;
  // the Top codes (2-4) by the axis's high end, the Centre codes (5-7) by its middle, the Bottom
  // codes (8-10) by its low end.
  const int code = std::clamp(G.Preferences.DisplayPreferences.LabelYPos, 1, 10);
  const double along = code <= 4 ? 0.85 : code <= 7 ? 0.5 : 0.15;
  if (code != 1)
    pk::IPgLabel3D('Y', G.Plot.Grid.by_temperature ? "Temperature" : "Pattern", code % 3 == 2 ? "V" : code % 3 == 0 ? "R" : "9",
                   along);
  pk::IPgLabel3D('Z', "Intensity (arb. units)", "T");
  pk::WGrTextFont(101, 0);
  end_picture(G);
}

// The kit's line type of a preferences line style (0 solid, 1 dotted, 2 dashed, 3 dot/dash,
// 4 dot/dot/dash, which the kit draws as dot/dash) and the line thickness of a pitch.
void Profile_Line_Style(int style, int pitch) {
  static const int types[5] = {1, 2, 3, 4, 4};
  pk::IGrLineType(types[std::clamp(style, 0, 4)]);
  pk::IGrLineWidth(std::clamp(pitch, 1, 5));
}
void Plain_Line() {
  pk::IGrLineType(1);
  pk::IGrLineWidth(1);
}

}  // namespace graviel2006
