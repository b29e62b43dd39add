#include "graviel2006/graphics/quick_view.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "graviel2006/io/xspace_conversion.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/io/prf_file.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/backend.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;
namespace fs = std::filesystem;

// Graphics units and the plot area of the 2-D plot.
constexpr double Page_W = 1200, Page_H = 800;
constexpr double A_X0 = 180, A_X1 = 1020, A_Y0 = 120, A_Y1 = 680;
constexpr int Black = 0, Blue = 65536 * 255, Green = 256 * 128;

struct Map {
  double x1, x2, y1, y2;
  double px(double x) const { return A_X0 + (x - x1) / (x2 - x1) * (A_X1 - A_X0); }
  double py(double y) const { return std::clamp(A_Y0 + (y - y1) / (y2 - y1) * (A_Y1 - A_Y0), A_Y0, A_Y1); }
  bool in_x(double x) const { return x >= x1 && x <= x2; }
};

// The segment from a to b cut to the limits of the plot area (false when none of it lies
// inside): a curve leaves the area where it crosses the frame.
bool clip_segment(const Map& m, double& xa, double& ya, double& xb, double& yb) {
  const double dx = xb - xa, dy = yb - ya;
  double t0 = 0.0, t1 = 1.0;
  auto edge = [&](double p, double q) {
    if (p == 0.0) return q >= 0.0;
    const double r = q / p;
    if (p < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!edge(-dx, xa - m.x1) || !edge(dx, m.x2 - xa) || !edge(-dy, ya - m.y1) || !edge(dy, m.y2 - ya)) return false;
  const double x0 = xa, y0 = ya;
  xa = x0 + t0 * dx, ya = y0 + t0 * dy;
  xb = x0 + t1 * dx, yb = y0 + t1 * dy;
  return true;
}

// The points joined in order, each segment drawn as far as it lies inside the plot area.
void line(const Map& m, const std::vector<double>& x, const std::vector<double>& y, int n) {
  for (int i = 1; i < n; ++i) {
    double xa = x[static_cast<std::size_t>(i - 1)], ya = y[static_cast<std::size_t>(i - 1)];
    double xb = x[static_cast<std::size_t>(i)], yb = y[static_cast<std::size_t>(i)];
    if (!clip_segment(m, xa, ya, xb, yb)) continue;
    pk::IGrMoveTo(m.px(xa), m.py(ya));
    pk::IGrLineTo(m.px(xb), m.py(yb));
  }
}

// The markers of the points inside the limits (a point outside is not shown at the frame).
void markers(const Map& m, const std::vector<double>& x, const std::vector<double>& y, int n) {
  for (int i = 0; i < n; ++i) {
    const double xi = x[static_cast<std::size_t>(i)], yi = y[static_cast<std::size_t>(i)];
    if (!m.in_x(xi) || !(yi >= m.y1 && yi <= m.y2)) continue;
    const double px = m.px(xi), py = m.py(yi);
    pk::IGrRectangle(px - 2, py - 2, px + 2, py + 2);
  }
}

void status(Graviel2006_Job& G, int part, const std::string& text) {
  auto& parts = G.Quick_View.QuickViewStatus;
  parts[static_cast<std::size_t>(part - 1)] = text;
  platform::set_status_text(G.Quick_View.QuickViewWindow, part, text);
}

void new_bitmap(Graviel2006_Job& G) {
  New_Off_Screen_Picture(G.Quick_View.QuickViewWindow, G.Quick_View.QuickViewBitmap, 400, 300);
}

void show_bitmap(Graviel2006_Job& G) {
  pk::IGrSelect(pk::Target_Window, G.Quick_View.QuickViewWindow);
  if (G.Quick_View.QuickViewBitmap != 0) pk::WBitmapPut(G.Quick_View.QuickViewBitmap);
}

// The folder, the names and the path joined from them are kept whole, not cut to the 250 and
// 200 characters of their working texts: a longer path cut would read another file than the
// one listed, or none, and call a sound file one of unknown format.
std::string path_of(Graviel2006_Job& G, int index) {
  return trim_right(G.Quick_View.QuickViewDir) + G.Config.PathSep + trim_right(G.Quick_View.QuickViewFiles[static_cast<std::size_t>(index - 1)]);
}

void draw(Graviel2006_Job& G) { Plot_QuickView_Profile(G, G.Quick_View.QuickViewLimits[0], G.Quick_View.QuickViewLimits[1], G.Quick_View.QuickViewLimits[2], G.Quick_View.QuickViewLimits[3]); }

void show_file(Graviel2006_Job& G) {
  bool error = false;
  std::string message;
  Read_PRF_File(G, path_of(G, G.Quick_View.QuickViewIndex), G.Quick_View.QuickViewPattern, G.Quick_View.QuickViewRecord, error, message);
  status(G, 1, trim_right(G.Quick_View.QuickViewRecord.directory) + G.Config.PathSep + trim_right(G.Quick_View.QuickViewRecord.file_name));
  status(G, 2, "( " + std::to_string(G.Quick_View.QuickViewIndex) + " / " + std::to_string(G.Quick_View.QuickViewCount) + " )");
  const Diffraction_Pattern& p = G.Quick_View.QuickViewPattern;
  G.Quick_View.QuickViewFullLimits = {p.xmin, p.xmax, p.ymin - 0.2 * (p.ymax - p.ymin), p.ymax};
  G.Quick_View.QuickViewLimits = G.Quick_View.QuickViewFullLimits;
  draw(G);
}

void grey(int item, bool enabled) { pk::WMenuSetState(item, 1, enabled ? 1 : 0); }

void select_directory(Graviel2006_Job& G) {
  std::string dir;
  pk::WSelectDir(0, dir, "Select Directory to Search");
  // The folder is kept until another is chosen: blanked on a cancel, the files still listed
  // would be looked for at the top of the file system by the previous and next buttons, which
  // would then show another file than the one named, or an empty record, without a word.
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return;
  G.Quick_View.QuickViewDir = dir;
  G.Quick_View.QuickViewCount = 0;
  G.Quick_View.QuickViewFiles.clear();
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(trim_right(dir), ec)) {
    const std::string n = e.path().filename().string();
    if (n.size() >= 4 && n.substr(n.size() - 4) == ".prf") names.push_back(n);  // "*.prf", ".prf" too
  }
  if (names.empty()) {
    Show_Error_Box("No PRF file in the selected directory ");
    return;
  }
  if (names.size() > 50) names.resize(50);
  std::string bad;
  // The progress of the check, in a dialog shown without a loop of its own.
  pk::WDialogLoad(120);
  pk::WDialogSelect(120);
  pk::WDialogRangeInteger(1221, 1, static_cast<int>(names.size()));
  pk::WDialogShow(-1, -1, 0, pk::Modeless);
  int done = 0;
  for (const std::string& n : names) {
    pk::WDialogSelect(120);
    pk::WDialogPutInteger(1221, ++done);
    bool error = false;
    std::string message;
    G.Quick_View.QuickViewFiles.push_back(n);
    Read_PRF_File(G, path_of(G, static_cast<int>(G.Quick_View.QuickViewFiles.size())), G.Quick_View.QuickViewPattern, G.Quick_View.QuickViewRecord, error, message);
    if (error) {
      G.Quick_View.QuickViewFiles.pop_back();
      bad = trim_right(bad) + "\r" + trim_right(n);
      bad = cut(bad, 250);
    }
  }
  pk::WDialogUnload(120);
  G.Quick_View.QuickViewCount = static_cast<int>(G.Quick_View.QuickViewFiles.size());
  G.Quick_View.QuickViewRejected = G.Quick_View.QuickViewCount == 0;
  show_bitmap(G);
  if (G.Quick_View.QuickViewCount != static_cast<int>(names.size()))
    pk::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, "Unkown format files:\r" + bad, "Attention");
  if (G.Quick_View.QuickViewCount == 0) {
    grey(40103, false), grey(40131, false);
    Show_Error_Box("No valid PRF file in the selected directory");
    return;
  }
  G.Quick_View.QuickViewIndex = 1;
  grey(40103, false);
  grey(40131, G.Quick_View.QuickViewCount >= 2);
  grey(40126, true);
  show_file(G);
  pk::WMessageEnable(platform::Event_Mouse_Move, 1);
  pk::WMessageEnable(platform::Event_Mouse_Down, 1);
  pk::WMessageEnable(platform::Event_Mouse_Up, 0);
}

void set_to_main(Graviel2006_Job& G) {
  if (G.Store.Plot_Mode != "single" && G.Store.Plot_Mode != "multi" && G.Store.Plot_Mode != "none") {
    pk::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1,
                    "Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\ror fitting", "Warning");
    return;
  }
  // The copy handed over is converted, not the file shown: converted in place, the Quick View
  // would draw the converted abscissae against the limits of the file's own (a plainly wrong
  // plot, its zoom and read-out in the wrong units).
  Diffraction_Pattern pattern = G.Quick_View.QuickViewPattern;
  Profile_Display_Record record = G.Quick_View.QuickViewRecord;
  bool error = true;
  std::string message;
  Convert_Xspace(G, pattern, record, error, message);
  if (error) {
    Show_Error_Box(trim_right(cut(message, 200)));
    return;
  }
  if (G.Store.ProfilePRFloaded) {
    if (G.Store.ProfilePRFactive < 1) Fault("Fault /lgrav_win_qvprf/ihand_winqvprf/20");
    if (!Ask_Yes_No("The main window contain a PRF profile:\r\r" + trim_right(Slot(G, G.Store.ProfilePRFactive).display.file_name) +
                        "\r\rDo you want overwrite this profile?",
                    "Warning"))
      return;
    Slot(G, G.Store.ProfilePRFactive) = Profile_Slot{pattern, record};
  } else {
    if (G.Store.nperfiles >= MaxProfiles) {
      Show_Info_Box("The maximum number of profiles has been attained!");
      return;
    }
    G.Store.ProfilePRFloaded = true;
    ++G.Store.nperfiles;
    Slot(G, G.Store.nperfiles) = Profile_Slot{pattern, record};
  }
  // The remake sets the main window's menus and tool bars and draws its plot: the main window
  // is the current one while it runs.
  pk::WindowSelect(0);
  pk::IGrSelect(pk::Target_Window, 0);
  G.Store.Plot_Mode = "none";
  Plot_ReMake(G);
  pk::WindowSelect(G.Quick_View.QuickViewWindow);
  pk::IGrSelect(pk::Target_Window, G.Quick_View.QuickViewWindow);
}

void close_window(Graviel2006_Job& G) {
  pk::IGrSelect(pk::Target_Window, 0);
  grey(40030, true);
  pk::WindowCloseChild(G.Quick_View.QuickViewWindow);
  G.Quick_View.QuickViewOpen = false;
}

// The kit's font family and style bits of a font choice (1..4) and a style choice (1..9).
int font_family(int font) { return 100 + std::clamp(font, 1, 4); }
int font_style(int style) {
  static const int styles[9] = {0, 1, 2, 4, 8, 3, 7, 6, 5};
  return styles[std::clamp(style, 1, 9) - 1];
}

// The rubber rectangle from its start to its moving corner on the window: in yellow by
// exclusive-or (drawn twice it is gone), or plain for the final one.
void rubber(Graviel2006_Job& G, bool exclusive) {
  auto& q = G.Quick_View;
  pk::IGrSelect(pk::Target_Window, q.QuickViewWindow);
  pk::IGrPlotMode(exclusive ? 3 : 0);
  pk::IGrColour(255 + 256 * 255);
  pk::IGrFillPattern(0);
  pk::IGrRectangle(q.Rubber_X, q.Rubber_Y, q.Rubber_EX, q.Rubber_EY);
  pk::IGrPlotMode(0);
}

// Page units of the cursor to data units of the last drawing.
std::array<double, 2> to_data(Graviel2006_Job& G, double x, double y) {
  const auto& l = G.Quick_View.QuickViewLastLimits;
  return {l[0] + (x - A_X0) / (A_X1 - A_X0) * (l[1] - l[0]), l[2] + (y - A_Y0) / (A_Y1 - A_Y0) * (l[3] - l[2])};
}


}  // namespace

void Draw_QuickView_Excluded(Graviel2006_Job& G, double x1, double ylow, double x2, double yhigh) {
  if (!G.Preferences.DisplayPreferences.QuickViewShowExcl) return;
  const Map m{x1, x2, ylow, yhigh};
  // The regions take the foreground colour, which the record keeps as their colour.
  G.Preferences.DisplayPreferences.QuickViewExclColour = G.Preferences.DisplayPreferences.QuickViewForeColour;
  pk::IGrColour(G.Preferences.DisplayPreferences.QuickViewExclColour);
  pk::IGrFillPattern(1);
  for (int r = 0; r < G.Quick_View.QuickViewRecord.nexcl; ++r) {
    // A rectangle between its two corners, whichever way round, cut at the plot area's edges.
    const double lo = G.Quick_View.QuickViewRecord.excl_min[static_cast<std::size_t>(r)];
    const double hi = G.Quick_View.QuickViewRecord.excl_max[static_cast<std::size_t>(r)];
    const double a = std::max(x1, std::min(lo, hi)), b = std::min(x2, std::max(lo, hi));
    if (a < b) pk::IGrRectangle(m.px(a), A_Y0, m.px(b), A_Y1);
  }
  pk::IGrFillPattern(0);
}

namespace {

// The observed, calculated and difference curves and the reflection marks in the limits.
void draw_curves_and_marks(Graviel2006_Job& G, double x1, double x2, double ylow, double yhigh) {
  const Diffraction_Pattern& p = G.Quick_View.QuickViewPattern;
  const Profile_Display_Record& r = G.Quick_View.QuickViewRecord;
  const double off = p.ymin - 0.14 * (p.ymax - p.ymin);
  const Map m{x1, x2, ylow, yhigh};
  // The points held in the arrays: a point count above them would read past their ends (a read
  // out of range).
  const int n = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
  const bool mono = profile_kind(r) == "MONO";
  pk::IGrColour(G.Preferences.DisplayPreferences.ProfileStyles[0].MarkerColour);
  markers(m, p.x, p.y, n);
  if (!mono) pk::IGrColour(G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour), line(m, p.x, p.y, n);
  // Without calculated values for every point drawn, the calculated and difference curves are
  // left out: they would read past the calculated values (a read out of range).
  if (p.ycalc.size() >= static_cast<std::size_t>(n)) {
    pk::IGrColour(G.Preferences.DisplayPreferences.YcalcColour);
    if (mono) markers(m, p.x, p.ycalc, n);
    else Profile_Line_Style(G.Preferences.DisplayPreferences.YcalcStyle, 1), line(m, p.x, p.ycalc, n), Plain_Line();
    std::vector<double> d(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = off + p.y[static_cast<std::size_t>(i)] - p.ycalc[static_cast<std::size_t>(i)];
    pk::IGrColour(mono ? G.Preferences.DisplayPreferences.YdifColour : Blue);
    if (mono) markers(m, p.x, d, n);
    else line(m, p.x, d, n);
  }
  // One row of marks per phase, below the difference curve's offset. Only the reflections listed
  // get marks: a file's reflection count above its list would read past the positions (a read
  // out of range).
  pk::IGrColour(Green);
  for (int k = 0; k < r.nrefl && k < static_cast<int>(r.refl_pos.size()); ++k) {
    const double pos = r.refl_pos[static_cast<std::size_t>(k)];
    if (!(pos > x1 && pos < x2)) continue;
    const int phase = k < static_cast<int>(r.refl_phase.size()) ? r.refl_phase[static_cast<std::size_t>(k)] : 1;
    const double g = 0.3 + 0.1 * (phase - 1);
    const double top = g * off;
    if (!(top > ylow)) continue;
    double bottom = (g + 0.085) * off;
    if (bottom <= ylow) bottom = ylow;
    // Cut where it leaves the plot area, as the curves are; a mark wholly above it is not seen.
    double xa = pos, ya = top, xb = pos, yb = bottom;
    if (!clip_segment(m, xa, ya, xb, yb)) continue;
    pk::IGrMoveTo(m.px(xa), m.py(ya));
    pk::IGrLineTo(m.px(xb), m.py(yb));
  }
}

}  // namespace

void Plot_QuickView_Profile(Graviel2006_Job& G, double x1, double x2, double ylow, double yhigh) {
  pk::WMessageEnable(platform::Event_Mouse_Move, 1);
  G.Quick_View.QuickViewLastLimits = {x1, x2, ylow, yhigh};
  new_bitmap(G);
  const Diffraction_Pattern& p = G.Quick_View.QuickViewPattern;
  pk::IGrFillPattern(1);
  pk::IGrColour(G.Preferences.DisplayPreferences.QuickViewBackColour);
  pk::IGrRectangle(0, 0, Page_W, Page_H);
  pk::IGrColour(G.Preferences.DisplayPreferences.QuickViewForeColour);
  pk::IGrRectangle(A_X0, A_Y0, A_X1, A_Y1);
  pk::IGrFillPattern(0);
  // Limits without width or height (a file of one point, or of one intensity throughout) get
  // no curves and no reflection marks: mapping them to the plot area would divide by zero and
  // draw garbage. The regions, the frame, the title and the scales are drawn as always.
  if (x2 > x1 && yhigh > ylow) draw_curves_and_marks(G, x1, x2, ylow, yhigh);
  Draw_QuickView_Excluded(G, x1, ylow, x2, yhigh);
  pk::IGrColour(Black);
  pk::IGrRectangle(A_X0, A_Y0, A_X1, A_Y1);
  const auto& dp = G.Preferences.DisplayPreferences;
  pk::IGrColour(dp.TitleColour);
  pk::WGrTextFont(font_family(dp.TitleFont), 0, 0.012, 0.03);
  pk::IGrCharOut(A_X0, A_Y1 + 30, trim_right(p.title));
  // The scales: tick marks on the x axis and on the left y axis, each with its number, in the
  // x-scale colour, font and style (the y scale too).
  char buf[64];
  for (int t = 0; t <= 4; ++t) {
    const double xv = x1 + t * (x2 - x1) / 4, yv = ylow + t * (yhigh - ylow) / 4;
    const double gx = A_X0 + t * (A_X1 - A_X0) / 4, gy = A_Y0 + t * (A_Y1 - A_Y0) / 4;
    pk::IGrColour(dp.LabelXColour);
    pk::IGrMoveTo(gx, A_Y0), pk::IGrLineTo(gx, A_Y0 + 10);
    pk::IGrMoveTo(A_X0, gy), pk::IGrLineTo(A_X0 + 10, gy);
    pk::WGrTextFont(font_family(dp.ScaleXFont), font_style(dp.ScaleXStyle), 0.01, 0.025);
    std::snprintf(buf, sizeof buf, "%.2f", xv);
    pk::IGrCharOut(gx - 30, A_Y0 - 35, buf);
    pk::WGrTextFont(font_family(dp.ScaleXFont), font_style(dp.ScaleXStyle), 0.01, 0.025);
    std::snprintf(buf, sizeof buf, "%.0f", yv);
    pk::IGrCharOut(A_X0 - 110, gy - 8, buf);
  }
  pk::WGrTextFont(101, 0, 0.01, 0.025);
  const std::string v = trim_right(p.scat_var);
  const std::string xt = v == "2theta" ? "2Theta" : v == "TOF" ? "TOF (usec)" : v == "mono" ? "Intensity (arb. units)" : " ";
  const std::string yt = v == "2theta" || v == "TOF" ? "Intensity (arb. units)" : v == "mono" ? "Fcalc. - Fobs." : " ";
  pk::IGrCharOut(A_X1 - 100, A_Y0 - 70, xt);
  // The y title runs up along the left axis.
  pk::IGrCharRotate(90);
  pk::IGrCharOut(40, 0.5 * (A_Y0 + A_Y1) - 0.5 * 12 * static_cast<double>(yt.size()), yt);
  pk::IGrCharRotate(0);
  show_bitmap(G);
}

void Clear_QuickView_Window(Graviel2006_Job& G) {
  new_bitmap(G);
  pk::IGrColour(G.Preferences.DisplayPreferences.QuickViewBackColour);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(0, 0, Page_W, Page_H);
  pk::IGrFillPattern(0);
  pk::IGrColour(Black);
  const std::string text = "Select the directory to view";
  pk::WGrTextFont(101, 0, 0.02, 0.05);
  pk::IGrCharOut(Page_W / 2 - 0.02 * Page_W * text.size() / 2, Page_H / 2, text);
  show_bitmap(G);
}

void Open_QuickView_Window(Graviel2006_Job& G) {
  pk::WindowOpenChild(G.Quick_View.QuickViewWindow, pk::Child_Window{"Quick View PRF Window", -1, -1, 400, 300});
  pk::WindowSelect(G.Quick_View.QuickViewWindow);
  pk::WMenuToolbar(30105, 1);
  // The file shown and its place in the folder, then the cursor's X and Y read-out.
  pk::WindowStatusBarParts(4, {5000, 1500, 1750, -1});
  G.Quick_View.QuickViewStatus = {};
  grey(40103, false), grey(40131, false), grey(40126, false);
  Clear_QuickView_Window(G);
}

void ihand_winqvprf(Graviel2006_Job& G, int type, int value, double x, double y) {
  switch (type) {
    case platform::Event_Menu:
      // With no valid file listed (a folder without one was chosen after another), the list is
      // empty: leafing would read past it, or names of the folder left in the folder chosen.
      // Handing over is refused only while the records hold the file the reader rejected last:
      // the store would get a profile that is no file's.
      if ((value == 40103 || value == 40131) && G.Quick_View.QuickViewCount < 1) return;
      if (value == 40126 && G.Quick_View.QuickViewCount < 1 && G.Quick_View.QuickViewRejected) return;
      switch (value) {
        case 40127: select_directory(G); return;
        // A press that reaches the handler at either end (its button greyed) would step outside
        // the list and read before its first or past its last name (a read out of range): the
        // position stays at the end.
        case 40103:
          grey(40131, true);
          if (G.Quick_View.QuickViewIndex > 1) --G.Quick_View.QuickViewIndex;
          grey(40103, G.Quick_View.QuickViewIndex > 1);
          show_file(G);
          return;
        case 40131:
          grey(40103, true);
          if (G.Quick_View.QuickViewIndex < G.Quick_View.QuickViewCount) ++G.Quick_View.QuickViewIndex;
          grey(40131, G.Quick_View.QuickViewIndex < G.Quick_View.QuickViewCount);
          show_file(G);
          return;
        case 40126: set_to_main(G); return;
        case 40114: close_window(G); return;
        default: return;
      }
    case platform::Event_Close_Request:
      if (G.Store.Plot_Mode == "none")
        for (int t : {platform::Event_Mouse_Move, platform::Event_Mouse_Down, platform::Event_Mouse_Up}) pk::WMessageEnable(t, 0);
      close_window(G);
      return;
    case platform::Event_Mouse_Down:
      if (value == 1) {
        pk::WMessageEnable(platform::Event_Mouse_Up, 1);
        G.Quick_View.Rubber = true, G.Quick_View.Rubber_X = G.Quick_View.Rubber_EX = x, G.Quick_View.Rubber_Y = G.Quick_View.Rubber_EY = y;
        rubber(G, true);
      } else if (value == 3) {
        G.Quick_View.QuickViewLimits = G.Quick_View.QuickViewFullLimits;
        draw(G);
      }
      return;
    case platform::Event_Mouse_Move: {
      const auto d = to_data(G, x, y);
      const auto& l = G.Quick_View.QuickViewLastLimits;
      if (d[0] >= l[0] && d[0] <= l[1] && d[1] >= l[2] && d[1] <= l[3]) {
        status(G, 3, "X= " + trim_right(fixfmt::F(d[0], 12, 4))), status(G, 4, "Y= " + trim_right(fixfmt::F(d[1], 12, 1)));
      } else {
        status(G, 3, " "), status(G, 4, " ");
      }
      if (G.Quick_View.Rubber) {
        rubber(G, true);  // erased at the old corner, drawn at the new one
        G.Quick_View.Rubber_EX = x, G.Quick_View.Rubber_EY = y;
        rubber(G, true);
      }
      return;
    }
    case platform::Event_Mouse_Up: {
      // A release that ends no rectangle of this window (its press came elsewhere) would zoom
      // to a corner left by an earlier rectangle, not to one the user dragged: it is ignored.
      if (!G.Quick_View.Rubber) return;
      pk::WMessageEnable(platform::Event_Mouse_Up, 0);
      G.Quick_View.Rubber = false;
      rubber(G, true);
      G.Quick_View.Rubber_EX = x, G.Quick_View.Rubber_EY = y;
      rubber(G, false);
      const auto a = to_data(G, G.Quick_View.Rubber_X, G.Quick_View.Rubber_Y), b = to_data(G, x, y);
      if (std::fabs(a[0] - b[0]) > 0.02)
        G.Quick_View.QuickViewLimits = {std::min(a[0], b[0]), std::max(a[0], b[0]), std::min(a[1], b[1]), std::max(a[1], b[1])};
      else
        G.Quick_View.QuickViewLimits = G.Quick_View.QuickViewLastLimits;
      draw(G);
      return;
    }
    case platform::Event_Expose: show_bitmap(G); return;
    case platform::Event_Resize:
      if (G.Quick_View.QuickViewCount > 0) draw(G);
      else Clear_QuickView_Window(G);
      return;
    default: return;
  }
}

}  // namespace graviel2006
