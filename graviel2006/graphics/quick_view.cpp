#include "graviel2006/graphics/quick_view.h"
#include "graviel2006/generic/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "graviel2006/dialogs/xspace.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/io/prf_file.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/startup.h"
#include "platform/core/backend.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"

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

void line(const Map& m, const std::vector<double>& x, const std::vector<double>& y, int n) {
  bool pen = false;
  for (int i = 0; i < n; ++i) {
    const double xi = x[static_cast<std::size_t>(i)];
    if (!m.in_x(xi)) {
      pen = false;
      continue;
    }
    if (!pen) pk::IGrMoveTo(m.px(xi), m.py(y[static_cast<std::size_t>(i)])), pen = true;
    else pk::IGrLineTo(m.px(xi), m.py(y[static_cast<std::size_t>(i)]));
  }
}

void markers(const Map& m, const std::vector<double>& x, const std::vector<double>& y, int n) {
  for (int i = 0; i < n; ++i) {
    const double xi = x[static_cast<std::size_t>(i)];
    if (!m.in_x(xi)) continue;
    const double px = m.px(xi), py = m.py(y[static_cast<std::size_t>(i)]);
    pk::IGrRectangle(px - 2, py - 2, px + 2, py + 2);
  }
}

void status(int part, const std::string& text) {
  static std::array<std::string, 4> parts;
  parts[static_cast<std::size_t>(part - 1)] = text;
  if (platform::Window* w = platform::window(QuickViewWindow)) {
    w->status = parts[0] + " | " + parts[1] + " | " + parts[2] + " | " + parts[3];
    platform::changed(QuickViewWindow, platform::Change::Status);
  }
}

void new_bitmap() {
  pk::IGrSelect(pk::Target_Window, QuickViewWindow);
  int w = pk::WInfoDrawable(1), h = pk::WInfoDrawable(2);
  if (w < 1) w = 400;
  if (h < 1) h = 300;
  if (QuickViewBitmap != 0) pk::WBitmapDestroy(QuickViewBitmap);
  pk::WBitmapCreate(QuickViewBitmap, w, h);
  pk::IGrSelect(pk::Target_Bitmap, QuickViewBitmap);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, Page_W, Page_H);
}

void show_bitmap() {
  pk::IGrSelect(pk::Target_Window, QuickViewWindow);
  if (QuickViewBitmap != 0) pk::WBitmapPut(QuickViewBitmap);
}

std::string path_of(int index) {
  return trim(QuickViewDir) + Path_Separator + trim(QuickViewFiles[static_cast<std::size_t>(index - 1)]);
}

void draw() { Plot_QuickView_Profile(QuickViewLimits[0], QuickViewLimits[1], QuickViewLimits[2], QuickViewLimits[3]); }

void show_file() {
  bool error = false;
  std::string message;
  Read_PRF_File(path_of(QuickViewIndex), QuickViewPattern, QuickViewRecord, error, message);
  status(1, trim(QuickViewRecord.folder) + Path_Separator + trim(QuickViewRecord.name));
  status(2, "( " + std::to_string(QuickViewIndex) + " / " + std::to_string(QuickViewCount) + " )");
  const Diffraction_Pattern& p = QuickViewPattern;
  QuickViewFullLimits = {p.xmin, p.xmax, p.ymin - 0.2 * (p.ymax - p.ymin), p.ymax};
  QuickViewLimits = QuickViewFullLimits;
  draw();
}

void grey(int item, bool enabled) { pk::WMenuSetState(item, 1, enabled ? 1 : 0); }

void select_directory() {
  std::string dir;
  pk::WSelectDir(0, dir, "Select Directory to Search");
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return;
  QuickViewDir = dir;
  QuickViewCount = 0;
  QuickViewFiles.clear();
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(trim(dir), ec)) {
    const std::string n = e.path().filename().string();
    if (n.size() > 4 && n.substr(n.size() - 4) == ".prf") names.push_back(n);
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
    QuickViewFiles.push_back(n);
    Read_PRF_File(path_of(static_cast<int>(QuickViewFiles.size())), QuickViewPattern, QuickViewRecord, error, message);
    if (error) {
      QuickViewFiles.pop_back();
      bad = trim(bad) + "\r" + trim(n);
      bad = bad.substr(0, std::min<std::size_t>(bad.size(), 250));
    }
  }
  pk::WDialogUnload(120);
  QuickViewCount = static_cast<int>(QuickViewFiles.size());
  show_bitmap();
  if (QuickViewCount != static_cast<int>(names.size()))
    pk::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, "Unkown format files:\r" + bad, "Attention");
  if (QuickViewCount == 0) {
    grey(40103, false), grey(40131, false);
    Show_Error_Box("No valid PRF file in the selected directory");
    return;
  }
  QuickViewIndex = 1;
  grey(40103, false);
  grey(40131, QuickViewCount >= 2);
  grey(40126, true);
  show_file();
  pk::WMessageEnable(platform::Event_Mouse_Move, 1);
  pk::WMessageEnable(platform::Event_Mouse_Down, 1);
  pk::WMessageEnable(platform::Event_Mouse_Up, 0);
}

void set_to_main() {
  if (Plot_Mode != "single" && Plot_Mode != "multi" && Plot_Mode != "none") {
    pk::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1,
                    "Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\ror fitting", "Warning");
    return;
  }
  Diffraction_Pattern pattern = QuickViewPattern;
  Profile_Display_Record record = QuickViewRecord;
  bool error = true;
  std::string message;
  Convert_Xspace(pattern, record, error, message);
  if (error) {
    Show_Error_Box(trim(message.substr(0, std::min<std::size_t>(message.size(), 200))));
    return;
  }
  if (PRF_Loaded) {
    if (ProfilePRFactive < 1) Fault("Fault /lgrav_win_qvprf/ihand_winqvprf/20");
    if (!Ask_Yes_No("The main window contain a PRF profile:\r\r" + trim(Slot(ProfilePRFactive).display.name) +
                        "\r\rDo you want overwrite this profile?",
                    "Warning"))
      return;
    Slot(ProfilePRFactive) = Profile_Slot{pattern, record};
  } else {
    if (nperfiles >= Max_Profiles) {
      Show_Info_Box("The maximum number of profiles has been attained!");
      return;
    }
    PRF_Loaded = true;
    ++nperfiles;
    Slot(nperfiles) = Profile_Slot{pattern, record};
  }
  pk::IGrSelect(pk::Target_Window, 0);
  Plot_Mode = "none";
  Plot_ReMake();
  pk::IGrSelect(pk::Target_Window, QuickViewWindow);
}

void close_window() {
  pk::IGrSelect(pk::Target_Window, 0);
  grey(40030, true);
  pk::WindowCloseChild(QuickViewWindow);
  QuickViewOpen = false;
}

// Page units of the cursor to data units of the last drawing.
std::array<double, 2> to_data(double x, double y) {
  const auto& l = QuickViewLastLimits;
  return {l[0] + (x - A_X0) / (A_X1 - A_X0) * (l[1] - l[0]), l[2] + (y - A_Y0) / (A_Y1 - A_Y0) * (l[3] - l[2])};
}

bool Rubber = false;
double Rubber_X = 0, Rubber_Y = 0;

}  // namespace

void Draw_QuickView_Excluded(double x1, double ylow, double x2, double yhigh) {
  if (!DisplayPreferences.QuickViewShowExcl) return;
  const Map m{x1, x2, ylow, yhigh};
  // The regions take the foreground colour, which the record keeps as their colour.
  DisplayPreferences.QuickViewExclColour = DisplayPreferences.QuickViewForeColour;
  pk::IGrColour(DisplayPreferences.QuickViewExclColour);
  pk::IGrFillPattern(1);
  for (int r = 0; r < QuickViewRecord.nexcl; ++r) {
    const double a = std::max(x1, QuickViewRecord.excl_low[static_cast<std::size_t>(r)]);
    const double b = std::min(x2, QuickViewRecord.excl_high[static_cast<std::size_t>(r)]);
    if (a < b) pk::IGrRectangle(m.px(a), A_Y0, m.px(b), A_Y1);
  }
  pk::IGrFillPattern(0);
}

void Plot_QuickView_Profile(double x1, double x2, double ylow, double yhigh) {
  pk::WMessageEnable(platform::Event_Mouse_Move, 1);
  QuickViewLastLimits = {x1, x2, ylow, yhigh};
  new_bitmap();
  const Diffraction_Pattern& p = QuickViewPattern;
  const Profile_Display_Record& r = QuickViewRecord;
  const double off = p.ymin - 0.14 * (p.ymax - p.ymin);
  pk::IGrFillPattern(1);
  pk::IGrColour(DisplayPreferences.QuickViewBackColour);
  pk::IGrRectangle(0, 0, Page_W, Page_H);
  pk::IGrColour(DisplayPreferences.QuickViewForeColour);
  pk::IGrRectangle(A_X0, A_Y0, A_X1, A_Y1);
  pk::IGrFillPattern(0);
  if (!(x2 > x1) || !(yhigh > ylow)) {
    show_bitmap();
    return;
  }
  const Map m{x1, x2, ylow, yhigh};
  const int n = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
  const bool mono = trim(r.kind.substr(0, std::min<std::size_t>(r.kind.size(), 10))) == "MONO";
  pk::IGrColour(DisplayPreferences.ProfileStyles[0].MarkerColour);
  markers(m, p.x, p.y, n);
  if (!mono) pk::IGrColour(DisplayPreferences.ProfileStyles[0].LineColour), line(m, p.x, p.y, n);
  if (p.ycalc.size() >= static_cast<std::size_t>(n)) {
    pk::IGrColour(DisplayPreferences.YcalcColour);
    if (mono) markers(m, p.x, p.ycalc, n);
    else line(m, p.x, p.ycalc, n);
    std::vector<double> d(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = off + p.y[static_cast<std::size_t>(i)] - p.ycalc[static_cast<std::size_t>(i)];
    pk::IGrColour(mono ? DisplayPreferences.YdifColour : Blue);
    if (mono) markers(m, p.x, d, n);
    else line(m, p.x, d, n);
  }
  // One row of marks per phase, below the difference curve's offset.
  pk::IGrColour(Green);
  for (int k = 0; k < r.nrefl && k < static_cast<int>(r.ref_pos.size()); ++k) {
    const double pos = r.ref_pos[static_cast<std::size_t>(k)];
    if (!(pos > x1 && pos < x2)) continue;
    const int phase = k < static_cast<int>(r.ref_phase.size()) ? r.ref_phase[static_cast<std::size_t>(k)] : 1;
    const double g = 0.3 + 0.1 * (phase - 1);
    const double top = g * off;
    if (!(top > ylow)) continue;
    double bottom = (g + 0.085) * off;
    if (bottom <= ylow) bottom = ylow;
    pk::IGrMoveTo(m.px(pos), m.py(top));
    pk::IGrLineTo(m.px(pos), m.py(bottom));
  }
  Draw_QuickView_Excluded(x1, ylow, x2, yhigh);
  pk::IGrColour(Black);
  pk::IGrRectangle(A_X0, A_Y0, A_X1, A_Y1);
  pk::IGrColour(DisplayPreferences.TitleColour);
  pk::WGrTextFont(101, 0, 0.012, 0.03);
  pk::IGrCharOut(A_X0, A_Y1 + 30, trim(p.title));
  pk::IGrColour(DisplayPreferences.LabelXColour);
  pk::WGrTextFont(101, 0, 0.01, 0.025);
  char buf[64];
  for (int t = 0; t <= 4; ++t) {
    const double xv = x1 + t * (x2 - x1) / 4, yv = ylow + t * (yhigh - ylow) / 4;
    std::snprintf(buf, sizeof buf, "%.2f", xv);
    pk::IGrCharOut(A_X0 + t * (A_X1 - A_X0) / 4 - 30, A_Y0 - 35, buf);
    std::snprintf(buf, sizeof buf, "%.0f", yv);
    pk::IGrCharOut(A_X0 - 110, A_Y0 + t * (A_Y1 - A_Y0) / 4 - 8, buf);
  }
  const std::string v = trim(p.scat_var);
  const std::string xt = v == "2theta" ? "2Theta" : v == "TOF" ? "TOF (usec)" : v == "mono" ? "Intensity (arb. units)" : " ";
  const std::string yt = v == "2theta" || v == "TOF" ? "Intensity (arb. units)" : v == "mono" ? "Fcalc. - Fobs." : " ";
  pk::IGrCharOut(A_X1 - 100, A_Y0 - 70, xt);
  pk::IGrCharOut(20, A_Y1 + 30, yt);
  show_bitmap();
}

void Clear_QuickView_Window() {
  new_bitmap();
  pk::IGrColour(DisplayPreferences.QuickViewBackColour);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(0, 0, Page_W, Page_H);
  pk::IGrFillPattern(0);
  pk::IGrColour(Black);
  const std::string text = "Select the directory to view";
  pk::WGrTextFont(101, 0, 0.02, 0.05);
  pk::IGrCharOut(Page_W / 2 - 0.02 * Page_W * text.size() / 2, Page_H / 2, text);
  show_bitmap();
}

void Open_QuickView_Window() {
  pk::WindowOpenChild(QuickViewWindow, pk::Child_Window{"Quick View PRF Window", -1, -1, 400, 300});
  pk::WindowSelect(QuickViewWindow);
  pk::WMenuToolbar(30105, 1);
  grey(40103, false), grey(40131, false), grey(40126, false);
  Clear_QuickView_Window();
}

void ihand_winqvprf(int type, int value, double x, double y) {
  switch (type) {
    case platform::Event_Menu:
      switch (value) {
        case 40127: select_directory(); return;
        case 40103:
          grey(40131, true);
          if (QuickViewIndex > 1) --QuickViewIndex;
          grey(40103, QuickViewIndex > 1);
          show_file();
          return;
        case 40131:
          grey(40103, true);
          if (QuickViewIndex < QuickViewCount) ++QuickViewIndex;
          grey(40131, QuickViewIndex < QuickViewCount);
          show_file();
          return;
        case 40126: set_to_main(); return;
        case 40114: close_window(); return;
        default: return;
      }
    case platform::Event_Close_Request:
      if (Plot_Mode == "none")
        for (int t : {platform::Event_Mouse_Move, platform::Event_Mouse_Down, platform::Event_Mouse_Up}) pk::WMessageEnable(t, 0);
      close_window();
      return;
    case platform::Event_Mouse_Down:
      if (QuickViewCount < 1) return;
      if (value == 1) {
        pk::WMessageEnable(platform::Event_Mouse_Up, 1);
        Rubber = true, Rubber_X = x, Rubber_Y = y;
      } else if (value == 3) {
        QuickViewLimits = QuickViewFullLimits;
        draw();
      }
      return;
    case platform::Event_Mouse_Move: {
      const auto d = to_data(x, y);
      const auto& l = QuickViewLastLimits;
      if (d[0] >= l[0] && d[0] <= l[1] && d[1] >= l[2] && d[1] <= l[3]) {
        char a[32], b[32];
        std::snprintf(a, sizeof a, "%12.4f", d[0]);
        std::snprintf(b, sizeof b, "%12.1f", d[1]);
        status(3, "X= " + trim(a)), status(4, "Y= " + trim(b));
      } else {
        status(3, " "), status(4, " ");
      }
      return;
    }
    case platform::Event_Mouse_Up: {
      if (!Rubber) return;
      pk::WMessageEnable(platform::Event_Mouse_Up, 0);
      Rubber = false;
      const auto a = to_data(Rubber_X, Rubber_Y), b = to_data(x, y);
      if (std::fabs(a[0] - b[0]) > 0.02)
        QuickViewLimits = {std::min(a[0], b[0]), std::max(a[0], b[0]), std::min(a[1], b[1]), std::max(a[1], b[1])};
      else
        QuickViewLimits = QuickViewLastLimits;
      draw();
      return;
    }
    case platform::Event_Expose: show_bitmap(); return;
    case platform::Event_Resize:
      if (QuickViewCount > 0) draw();
      else Clear_QuickView_Window();
      return;
    default: return;
  }
}

}  // namespace graviel2006
