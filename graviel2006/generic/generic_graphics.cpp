// The generic-graphics window, its commands and the drawing of the generic plot store.
#include "graviel2006/generic/generic_graphics.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graviel2006/dialogs/preferences_dialog.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/graphics/plot_export.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_names.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

std::size_t u(int i) { return static_cast<std::size_t>(i); }

const Profile_Style& style_of(Graviel2006_Job& G, int curve) { return Profile_Style_Of(G.Preferences, curve); }

// A text item's colour, font choice (1..4), style choice (1..9) and size, scaled by factor.
void text_setting(int colour, int font, int style, int size_setting, double factor) {
  static const int styles[9] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
  pk::IGrColour(colour);
  const double size = std::max(1, size_setting) / 1000.0 * factor;
  pk::WGrTextFont(100 + std::clamp(font, 1, 4), styles[std::clamp(style, 1, 9) - 1], size, 2.0 * size);
}

// The frame of a plot in the window's units (0..1) and the data range it shows.
struct Frame {
  double x0, y0, x1, y1, xmin, xmax, ymin, ymax;
  double px(double x) const { return x0 + (x1 - x0) * (x - xmin) / (xmax - xmin); }
  double py(double y) const { return y0 + (y1 - y0) * (y - ymin) / (ymax - ymin); }
};

Frame frame(double x0, double y0, double x1, double y1, double xmin, double xmax, double ymin, double ymax) {
  if (!(xmin < xmax)) xmin = 0, xmax = 1;
  if (!(ymin < ymax)) ymin = 0, ymax = 1;
  return {x0, y0, x1, y1, xmin, xmax, ymin, ymax};
}

void clear_target() {
  pk::IGrUnits(0, 0, 1, 1);
  pk::IGrClear();
}

// The title in the title settings (text factor 0.5), placed by the title position: 1 none,
// 2 left, 3 centre, 4 right.
void plot_title(Graviel2006_Job& G) {
  const auto& dp = G.Preferences.DisplayPreferences;
  if (dp.TitlePos == 1) return;
  text_setting(dp.TitleColour, dp.TitleFont, dp.TitleStyle, dp.TitleSize, 0.5);
  pk::IPgTitle(trim_right(G.Generic_Graphics.Generic.title), dp.TitlePos == 2 ? "L" : dp.TitlePos == 4 ? "R" : "C");
}

// Title, axis legends, frame and scales of the XY and histogram plots.
void common_text_block(Graviel2006_Job& G, const Frame& f) {
  pk::IPgPlotArea(f.x0, f.y0, f.x1, f.y1);
  pk::IPgArea(f.xmin, f.ymin, f.xmax, f.ymax);
  plot_title(G);
  // The axis legends in their settings, placed by their position codes (none, left, centre,
  // right; the y legend top, centre or bottom, vertical or rotated) as in the profile plots,
  // whose plot area is this frame: drawn in the page units of those plots.
  pk::IGrUnits(0, 0, 1200, 800);
  X_Axis_Label(G, trim_right(G.Generic_Graphics.Generic.legend_x));
  Y_Axis_Label(G, trim_right(G.Generic_Graphics.Generic.legend_y));
  pk::IGrUnits(0, 0, 1, 1);
  pk::IGrColour(0);
  pk::IGrFillPattern(0);
  pk::IGrLineWidth(2);
  pk::IGrRectangle(f.x0, f.y0, f.x1, f.y1);
  pk::IGrLineWidth(1);
  text_setting(G.Preferences.DisplayPreferences.ScaleXColour, G.Preferences.DisplayPreferences.ScaleXFont, G.Preferences.DisplayPreferences.ScaleXStyle,
               G.Preferences.DisplayPreferences.ScaleXSize, 1.0);
  pk::IPgXScale("NT");
  text_setting(G.Preferences.DisplayPreferences.ScaleYColour, G.Preferences.DisplayPreferences.ScaleYFont, G.Preferences.DisplayPreferences.ScaleYStyle,
               G.Preferences.DisplayPreferences.ScaleYSize, 1.0);
  pk::IPgYScale("NT");
}

// The line style of a row and its line width as it stands, also beyond the dialog's 1 to 5.
void row_line(const Profile_Style& s) {
  Profile_Line_Style(s.LineStyle, s.LinePitch);
  pk::IGrLineWidth(s.LinePitch);
}

// The legend font, style and size of the Graphic 2D preferences.
void legend_font(Graviel2006_Job& G) {
  static const int styles[9] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
  const auto& dp = G.Preferences.DisplayPreferences;
  pk::WGrTextFont(100 + std::clamp(dp.LegendFont, 1, 4), styles[std::clamp(dp.LegendStyle, 1, 9) - 1],
                  Milli_To_Real(std::max(1, dp.LegendSize)), Milli_To_Real2(std::max(1, dp.LegendSize)));
}

// A legend of all curves when any asks for one.
// lines: the sample of each curve takes its row's line style and pitch (the XY plot).
void legend_box(Graviel2006_Job& G, const std::vector<int>& colours, bool lines = false) {
  const int n = G.Generic_Graphics.Generic.drawable_curves();
  bool any = false;
  for (int j = 1; j <= n; ++j) any = any || G.Generic_Graphics.Generic.legend[u(j - 1)];
  if (!any) return;
  std::vector<std::string> names;
  for (int j = 1; j <= n; ++j) names.push_back(trim_right(G.Generic_Graphics.Generic.curve_name[u(j - 1)]));
  legend_font(G);
  // The legend box right of the frame: a sample line in each curve's colour and its name.
  pk::IGrColour(0);
  pk::IGrFillPattern(0);
  const double row = std::min(0.04, 0.34 / std::max(1, n));
  pk::IGrRectangle(0.85, 0.5, 0.95, 0.85);
  for (int j = 1; j <= n; ++j) {
    const double y = 0.84 - row * (j - 0.5);
    pk::IGrColour(colours[u(j - 1)]);
    if (lines) row_line(style_of(G, j));
    if (!lines || style_of(G, j).LineStyle >= 0) pk::IGrMoveTo(0.855, y), pk::IGrLineTo(0.875, y);
    Plain_Line();
    pk::IGrColour(0);
    pk::IGrCharOut(0.88, y - 0.008, names[u(j - 1)]);
  }
}

void marker_at(double x, double y, int kind) {
  if (kind <= 1) return;
  const double r = 0.004;
  if (kind == 2) {
    pk::IGrCircle(x, y, r);
  } else {
    pk::IGrRectangle(x - r, y - r, x + r, y + r);
  }
}

}  // namespace

void Reset_Generic_Store(Graviel2006_Job& G) {
  auto& g = G.Generic_Graphics.Generic;
  g.plot_type = "polyl";
  g.legend.fill(false), g.errbar.fill(false), g.marker.fill(false), g.scatter.fill(false);
  for (auto& n : g.curve_name) n.clear();
  g.curve_count = 0;
  g.point_count.fill(0);
  g.title.clear(), g.legend_x.clear(), g.legend_y.clear(), g.file_name.clear();
}

namespace {

// The white background: palette entry 0, under opaque texts too (the kit draws in full colour
// by itself).
void white_background() { pk::IGrPaletteRGB(0, 255, 255, 255); }

}  // namespace

// The window's drawing settings of the mode's start, then the store reset: the generic window the
// drawing target, its drawing area and units 0..1 both ways, on white.
void Reset_Generic_Graphics(Graviel2006_Job& G) {
  pk::IGrSelect(pk::Target_Window, G.Generic_Graphics.Generic_Window);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, 1, 1);
  white_background();
  Reset_Generic_Store(G);
}

void Draw_XY_Plot(Graviel2006_Job& G, std::optional<Generic_Axis_Limits> limits) {
  clear_target();
  auto& g = G.Generic_Graphics.Generic;
  const int n = g.drawable_curves();
  double xmin = std::numeric_limits<double>::max(), xmax = -xmin, ymin = xmin, ymax = -xmin;
  bool bars = false;
  for (int j = 1; j <= n; ++j) {
    bars = bars || g.errbar[u(j - 1)];
    for (int i = 1; i <= g.drawable_points(j); ++i) {
      xmin = std::min(xmin, g.x(i, j)), xmax = std::max(xmax, g.x(i, j));
      ymin = std::min(ymin, g.y(i, j)), ymax = std::max(ymax, g.y(i, j));
    }
  }
  if (bars) {
    double emax = 0;
    for (double e : g.E) emax = std::max(emax, std::fabs(e));
    ymin -= emax, ymax += emax;
  }
  if (limits) xmin = limits->xmin, xmax = limits->xmax, ymin = limits->ymin, ymax = limits->ymax;
  const Frame f = frame(0.15, 0.15, 0.85, 0.85, xmin, xmax, ymin, ymax);
  common_text_block(G, f);
  std::vector<int> colours;
  for (int j = 1; j <= n; ++j) {
    const auto& s = style_of(G, j);
    colours.push_back(s.LineColour);
    const int np = g.drawable_points(j);
    // The line in the row's style and pitch (style -1 "-None-" draws none); markers of the
    // row's kind ("-none-" draws none), a scatter curve at least circles so that it shows.
    if (!g.scatter[u(j - 1)] && np >= 1 && s.LineStyle >= 0) {
      pk::IGrColour(s.LineColour);
      row_line(s);
      pk::IGrMoveTo(f.px(g.x(1, j)), f.py(g.y(1, j)));
      for (int i = 2; i <= np; ++i) pk::IGrLineTo(f.px(g.x(i, j)), f.py(g.y(i, j)));
      Plain_Line();
    }
    const int kind = g.scatter[u(j - 1)] ? std::max(2, s.MarkerType) : g.marker[u(j - 1)] ? s.MarkerType : 1;
    if (kind > 1) {
      pk::IGrColour(s.MarkerColour);
      for (int i = 1; i <= np; ++i) marker_at(f.px(g.x(i, j)), f.py(g.y(i, j)), kind);
    }
    if (g.errbar[u(j - 1)]) {
      pk::IGrLineWidth(s.LinePitch);
      pk::IGrColour(s.LineColour);
      for (int i = 1; i <= np; ++i) {
        pk::IGrMoveTo(f.px(g.x(i, j)), f.py(g.y(i, j) - g.e(i, j) / 2));
        pk::IGrLineTo(f.px(g.x(i, j)), f.py(g.y(i, j) + g.e(i, j) / 2));
      }
      Plain_Line();
    }
  }
  legend_box(G, colours, true);
}

void Draw_Histogram_Plot(Graviel2006_Job& G, std::optional<Generic_Axis_Limits> limits) {
  clear_target();
  auto& g = G.Generic_Graphics.Generic;
  const int n = g.drawable_curves();
  double xmin = 0, xmax = 0, ymax = 0, ymin = 0;
  if (!g.X.empty()) {
    xmin = *std::min_element(g.X.begin(), g.X.end()), xmax = *std::max_element(g.X.begin(), g.X.end());
    ymin = std::min(0.0, *std::min_element(g.Y.begin(), g.Y.end())), ymax = *std::max_element(g.Y.begin(), g.Y.end());
  }
  if (limits) xmin = limits->xmin, xmax = limits->xmax, ymin = limits->ymin, ymax = limits->ymax;
  const Frame f = frame(0.15, 0.15, 0.85, 0.85, xmin, xmax, ymin, ymax);
  int most = 0;
  for (int j = 1; j <= n; ++j) most = std::max(most, g.drawable_points(j));
  pk::IPgNewPlot(3, std::max(1, n), std::max(1, most));
  common_text_block(G, f);
  std::vector<int> colours;
  for (int j = 1; j <= n; ++j) {
    colours.push_back(style_of(G, j).LineColour);
    pk::IPgStyle(j, 4, 0, 0, style_of(G, j).LineColour, 0);
    std::vector<double> v;
    for (int i = 1; i <= g.drawable_points(j); ++i) v.push_back(g.y(i, j));
    pk::IPgHistogram(j, v);
  }
  legend_box(G, colours);
}

void Draw_Polar_Plot(Graviel2006_Job& G, std::optional<double> radius_limit) {
  clear_target();
  auto& g = G.Generic_Graphics.Generic;
  const int n = g.drawable_curves();
  double rmax = g.X.empty() ? std::numeric_limits<double>::lowest() : *std::max_element(g.X.begin(), g.X.end());
  if (radius_limit) rmax = *radius_limit;
  if (!(rmax > 0)) rmax = 1;
  pk::IPgPlotArea(0.1, 0.1, 0.8, 0.8);
  plot_title(G);
  pk::IPgUnitsPolar(rmax);
  text_setting(G.Preferences.DisplayPreferences.ScaleXColour, G.Preferences.DisplayPreferences.ScaleXFont, G.Preferences.DisplayPreferences.ScaleXStyle,
               G.Preferences.DisplayPreferences.ScaleXSize, 1.0);
  pk::IGrColour(G.Preferences.DisplayPreferences.LabelXColour);
  pk::IPgPolarFrame();
  pk::IPgPolarScale("NT");
  std::vector<int> colours;
  for (int j = 1; j <= n; ++j) {
    colours.push_back(style_of(G, j).MarkerColour);
    pk::IPgStyle(j, 0, 0, 0, style_of(G, j).MarkerColour, 0);
    std::vector<double> r, a;
    for (int i = 1; i <= g.drawable_points(j); ++i) r.push_back(g.x(i, j)), a.push_back(g.y(i, j));
    // Markers only: the kind "-none-" draws nothing.
    if (style_of(G, j).MarkerType > 1) pk::IPgPolarPlot(j, r, a);
  }
  legend_box(G, colours);
}

void Draw_Pie_Chart(Graviel2006_Job& G) {
  clear_target();
  auto& g = G.Generic_Graphics.Generic;
  pk::IPgPlotArea(0.2, 0.2, 0.8, 0.8);
  plot_title(G);
  // Without a curve in the arrays there is no column 1 to read: the pie has no segment.
  const int n1 = g.drawable_curves() < 1 ? 0 : g.drawable_points(1);
  std::vector<double> v;
  for (int i = 1; i <= n1; ++i) {
    v.push_back(g.y(i, 1));
    pk::IPgStyle(i, 4, 0, 0, style_of(G, i).LineColour, 0);  // each segment in the colour of its style row
  }
  pk::IPgPieChart(v, 90);
  bool any = false;
  for (int j = 1; j <= g.drawable_curves(); ++j) any = any || g.legend[u(j - 1)];
  if (!any) return;
  std::vector<std::string> names;
  // The store holds 40 names: the key of a longer pie stops there, as name 41 would be read
  // past the table.
  for (int i = 1; i <= std::min(n1, Max_Generic_Curves); ++i) names.push_back(trim_right(g.curve_name[u(i - 1)]));
  // In the legend font and the key style "P", without a legend box of its own.
  legend_font(G);
  pk::IPgKeyAll(names, "P", 1, 40, 0, 0);
}

void Draw_Generic_Banner(Graviel2006_Job& G) {
  clear_target();
  pk::IGrColour(65536 * 255);
  pk::IGrCharJustify("C");
  pk::WGrTextFont(101, 1, 0.05, 0.07);
  pk::IGrCharOut(0.5, 0.6, trim_right(G.Config.ProgramTitle));
  pk::WGrTextFont(101, 3, 0.02, 0.04);
  pk::IGrCharOut(0.5, 0.5, "Generic Graphics Mode");
  pk::WGrTextFont(101, 1, 0.015, 0.03);
  pk::IGrCharOut(0.5, 0.2, trim_right(G.Config.ProgramVersion) + "  " + trim_right(G.Config.ProgramDate));
  pk::IGrCharJustify("L");
  pk::WGrTextFont(0, 0);  // the kit's default family and style
}

void Redraw_Generic_Plot(Graviel2006_Job& G) {
  const std::string& t = G.Generic_Graphics.Generic.plot_type;
  if (t == "polyl" || t == "scatt") Draw_XY_Plot(G);
  else if (t == "histo") Draw_Histogram_Plot(G);
  else if (t == "polar") Draw_Polar_Plot(G);
  else if (t == "piech") Draw_Pie_Chart(G);
}

namespace {

// The first four characters from the last dot of the whole name, a folder's dot included.
std::string extension_of(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : lower(name.substr(dot, 4));
}

void release_working_data(Graviel2006_Job& G) {
  auto& g = G.Generic_Graphics.Generic;
  g.lines.clear(), g.var_names.clear(), g.blocks.clear();
  g.sel_x.clear(), g.sel_y.clear(), g.sel_e.clear(), g.sel_m.clear(), g.sel_l.clear();
}

void expose(Graviel2006_Job& G) {
  if (G.Generic_Graphics.Generic.curve_count < 1)
    Draw_Generic_Banner(G);
  else
    Redraw_Generic_Plot(G);
}

}  // namespace

void Open_Generic_File(Graviel2006_Job& G, int& status) {
  status = 1;
  std::string name = ".gdf";
  pk::WSelectFile("Generic Data Files|*.gdf;*.seq|", 0, name, "Generic Data Files");
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return;
  // Kept whole, not cut to 255 characters: Reload reads the stored name, and a cut one would read
  // another file than the one opened, or none.
  G.Generic_Graphics.Generic.file_name = name;
  const std::string ext = extension_of(name);
  if (ext == ".gdf") return Read_GDF_File(G, name, status);
  if (ext == ".seq") return Read_SEQ_File(G, name, true, status);
  Show_Error_Box("Incompatible format for Graphics representation!");
}

void Export_Generic_Plot(Graviel2006_Job& G, const std::string& format) {
  std::string name;
  pk::WSelectFile("Graphic Plot File|*.ps; *.emf|", 0, name, "Export Graphics Files", true);
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1 || trim(name).empty()) return;
  name = trim_right(name);
  // The extension is forced within the file's own name: the last dot of a folder's name would
  // send the plot to a file beside that folder, over any file of that name there (damage to a
  // file the user did not name).
  const auto dot = file_names::last_dot(name);
  name = dot == std::string::npos ? name + "." + format : name.substr(0, dot + 1) + format;
  // Not in the export as designed: a name that is one of the profiles open would overwrite that
  // data file, an input of the session (damage to an input).
  if (Export_Refused(G, name)) return;
  if (format == "ps") {
    pk::IGrHardCopySelect(1, 2);
  } else {
    pk::IGrHardCopySelect(1, 11);
    pk::IGrHardCopyOptions(27, 2);
  }
  pk::IGrHardCopy(name);
  Redraw_Generic_Plot(G);
  pk::IGrHardCopy("S");
  // Not in the export as designed: a file the hardcopy could not write is said, so that a plot
  // not saved never passes as saved (failure reported as success).
  if (!pk::Hardcopy_Written()) Report_Hardcopy_Not_Written(name);
}

void Generic_Graphics_Menu(Graviel2006_Job& G, int command, int& status) {
  status = 0;
  switch (command) {
    case 40200:
      Open_Generic_File(G, status);
      if (status == 0) Redraw_Generic_Plot(G);
      break;
    case 40198: {
      const std::string& name = G.Generic_Graphics.Generic.file_name;
      if (trim(name).empty()) {
        Open_Generic_File(G, status);
      } else if (extension_of(name) == ".gdf") {
        Read_GDF_File(G, name, status);
      } else if (extension_of(name) == ".seq") {
        Read_SEQ_File(G, name, false, status);
      } else {
        Show_Error_Box("Incompatible format for Graphics representation!");
        status = 1;
      }
      if (status == 0) Redraw_Generic_Plot(G);
      break;
    }
    case 40201: {
      std::string none;
      pk::IGrHardCopySelect(1, 10);
      pk::WHardCopyOptions(none);
      pk::IGrHardCopy(" ");
      Redraw_Generic_Plot(G);
      pk::IGrHardCopy("S");
      break;
    }
    case 40195: Export_Generic_Plot(G, "ps"); break;
    case 40196: Export_Generic_Plot(G, "emf"); break;
    case 40203:
      release_working_data(G);
      // The window is cleared by the banner, once the reset has made it the target again.
      Reset_Generic_Graphics(G);
      Draw_Generic_Banner(G);
      break;
    case 40206:
      // The preferences dialog over this window; drawing comes back here (the new settings
      // show at the next redraw).
      Preferences_Dialog(G, G.Generic_Graphics.Generic_Window);
      white_background();
      pk::WindowSelect(G.Generic_Graphics.Generic_Window);
      pk::IGrSelect(pk::Target_Window, G.Generic_Graphics.Generic_Window);
      pk::IGrUnits(0, 0, 1, 1);
      break;
    case 40205:
      release_working_data(G);
      if (G.Generic_Graphics.Generic_Window) pk::WindowCloseChild(G.Generic_Graphics.Generic_Window);
      G.Generic_Graphics.Generic_Window = 0;
      status = -1;
      break;
    default: break;
  }
}

void Generic_Graphics_Main(Graviel2006_Job& G, bool ask_file, bool ask_given) {
  pk::Child_Window spec;
  spec.title = "Generic Graphics on Graviel";
  spec.width = 1000, spec.height = 600;
  pk::WindowOpenChild(G.Generic_Graphics.Generic_Window, spec);
  pk::WindowSelect(G.Generic_Graphics.Generic_Window);
  pk::WMenu(30004);
  pk::WMenuToolbar(30108, 1);
  Reset_Generic_Graphics(G);
  if (!ask_given) {
    Draw_Generic_Banner(G);
  } else if (ask_file) {
    int status = 1;
    Open_Generic_File(G, status);
    if (status == 0) Redraw_Generic_Plot(G);
  }
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (m.win != G.Generic_Graphics.Generic_Window) continue;
    if (type == platform::Event_Menu) {
      int status = 0;
      Generic_Graphics_Menu(G, m.value, status);
      if (status == -1) return;
    } else if (type == platform::Event_Expose || type == platform::Event_Resize) {
      expose(G);
    } else if (type == platform::Event_Close_Request) {
      pk::WindowCloseChild(G.Generic_Graphics.Generic_Window);
      G.Generic_Graphics.Generic_Window = 0;
      return;
    }
  }
}

bool Run_Generic_Command(Graviel2006_Job& G, int command) {
  if (command == 40179) {
    Generic_Graphics_Main(G);
    pk::WindowSelect(0);
    pk::IGrSelect(pk::Target_Window, 0);
    // "Graviel Generic Graphs" stays enabled in the contour and 3-D plots, where the plain remake
    // stops the program and every loaded profile is lost (damage to loaded work).
    Plot_ReMake_From_Any_Mode(G);
    return true;
  }
  if (command == 40155) {
    Generic_Graphics_Main(G, true, true);
    pk::WindowSelect(0);
    pk::IGrSelect(pk::Target_Window, 0);
    return true;
  }
  return false;
}

}  // namespace graviel2006
