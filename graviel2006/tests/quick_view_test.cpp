// The Quick View window through the scripted backend: a folder of calculated-pattern files read
// with its refusals, leafing through them, zooming and handing the file shown to the store.
#include <algorithm>
#include <memory>
#include <cmath>
#include <fstream>
#include <map>

#include "graviel2006/graphics/quick_view.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006_test_support.h"
#include "platform/core/bitmaps.h"
#include "platform/core/toolbar.h"
#include "text/fixed_format.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

// A calculated pattern of two phases in the refinement program's tab layout, peaks at centre.
void write_prf(const std::filesystem::path& file, double centre) {
  std::ofstream out(file);
  const std::string tab = "\t";
  out << "Quick view test    CELL: 5.0 5.0 5.0\n";
  out << fixfmt::write("(i3,i7,5f12.5,i5)", 2, 200, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0) << "\n";
  out << "     1     1     0     0     0\n";
  out << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i < 200; ++i) {
    const double t = 10.0 + 0.1 * i;
    const double c = 100.0 + 1000.0 * std::exp(-0.5 * std::pow((t - centre) / 0.2, 2));
    out << fixfmt::write("(f12.4,4(a,f8.1))", t, tab, c + 5, tab, c, tab, 5.0, tab, 100.0) << "\n";
  }
  const int m = static_cast<int>(1105.0 / 16.0);
  for (int r = 0; r < 2; ++r)
    out << fixfmt::F(centre + r, 12, 4) << tab << std::string(8, ' ') << tab << std::string(8, ' ') << tab
        << std::string(8, ' ') << tab << std::string(8, ' ')
        << fixfmt::write("(a,i8,a,3i3,a,2i3)", tab, -r * m, tab + "(", 1, r, 0, ")" + tab, 0, 0) << "\n";
}

TEST(QuickView, ExcludedRegionsTakeTheForegroundColourAsTheirOwn) {
  const std::string folder = (std::filesystem::temp_directory_path() / ("graviel2006_qvx_" + std::to_string(::getpid()))).string();
  Session session("qvx", platform::Script{}.file(folder));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(folder);
  write_prf(std::filesystem::path(folder) / "a.prf", 15.0);
  Open_QuickView_Window(G);
  G.Quick_View.QuickViewOpen = true;
  ihand_winqvprf(G, platform::Event_Menu, 40127, 0, 0);
  ASSERT_EQ(G.Quick_View.QuickViewCount, 1);
  const int fore = platform::rgb(7, 8, 9);
  G.Preferences.DisplayPreferences.QuickViewForeColour = fore;
  G.Preferences.DisplayPreferences.QuickViewExclColour = platform::rgb(1, 1, 1);
  G.Quick_View.QuickViewRecord.nexcl = 1;
  G.Quick_View.QuickViewRecord.excl_min[0] = 12.0, G.Quick_View.QuickViewRecord.excl_max[0] = 14.0;
  auto filled = [&] {
    int n = 0;
    auto count = [&](const platform::Drawing& d) {
      for (const platform::Primitive& pr : d.primitives) n += pr.kind == platform::Primitive_Kind::Rectangle && pr.colour == fore;
    };
    for (const auto& [id, w] : platform::Windows) count(w.drawing);
    for (const auto& [id, b] : platform::Bitmaps) count(b.drawing);
    return n;
  };
  const auto& f = G.Quick_View.QuickViewFullLimits;
  G.Preferences.DisplayPreferences.QuickViewShowExcl = false;
  Plot_QuickView_Profile(G, f[0], f[1], f[2], f[3]);
  EXPECT_EQ(G.Preferences.DisplayPreferences.QuickViewExclColour, platform::rgb(1, 1, 1));  // nothing drawn, nothing set
  G.Preferences.DisplayPreferences.QuickViewShowExcl = true;
  Plot_QuickView_Profile(G, f[0], f[1], f[2], f[3]);
  EXPECT_EQ(G.Preferences.DisplayPreferences.QuickViewExclColour, fore);
  EXPECT_GE(filled(), 1);
  // A region whose limits are the other way round is the same rectangle.
  auto filled_in_bitmap = [&] {
    int n = 0;
    for (const platform::Primitive& pr : platform::Bitmaps.at(G.Quick_View.QuickViewBitmap).drawing.primitives)
      n += pr.kind == platform::Primitive_Kind::Rectangle && pr.colour == fore && pr.filled;
    return n;
  };
  const int with_region = filled_in_bitmap();
  G.Quick_View.QuickViewRecord.excl_min[0] = 14.0, G.Quick_View.QuickViewRecord.excl_max[0] = 12.0;
  Plot_QuickView_Profile(G, f[0], f[1], f[2], f[3]);
  EXPECT_EQ(filled_in_bitmap(), with_region);
  G.Quick_View.QuickViewRecord.nexcl = 0;
  Plot_QuickView_Profile(G, f[0], f[1], f[2], f[3]);
  EXPECT_EQ(filled_in_bitmap(), with_region - 1);
  G.Quick_View.QuickViewRecord.nexcl = 1;
  // The calculated curve takes the Ycalc line style; the scales have their tick marks.
  const int calc = platform::rgb(3, 4, 5);
  G.Preferences.DisplayPreferences.YcalcColour = calc, G.Preferences.DisplayPreferences.YcalcStyle = 2;
  Plot_QuickView_Profile(G, f[0], f[1], f[2], f[3]);
  int dashed = 0, solid = 0, ticks = 0;
  auto count = [&](const platform::Drawing& d) {
    for (const platform::Primitive& pr : d.primitives) {
      if (pr.kind != platform::Primitive_Kind::Line) continue;
      if (pr.colour == calc) ++(pr.line_style == platform::Line_Dashed ? dashed : solid);
      if (pr.colour == G.Preferences.DisplayPreferences.LabelXColour && pr.line_style == platform::Line_Solid) ++ticks;
    }
  };
  for (const auto& [id, b] : platform::Bitmaps) count(b.drawing);
  EXPECT_GT(dashed, 0);
  EXPECT_EQ(solid, 0);
  EXPECT_GE(ticks, 10);
  // The numbers of both scales in the x-scale font (Times Roman), none in the y-scale one.
  G.Preferences.DisplayPreferences.ScaleXFont = 3, G.Preferences.DisplayPreferences.ScaleYFont = 4;
  Plot_QuickView_Profile(G, f[0], f[1], f[2], f[3]);
  std::map<int, int> fonts;
  for (const auto& [id, b] : platform::Bitmaps)
    for (const platform::Primitive& pr : b.drawing.primitives)
      if (pr.kind == platform::Primitive_Kind::Text) ++fonts[pr.font_family];
  EXPECT_EQ(fonts[103], 10);
  EXPECT_EQ(fonts[104], 0);
}

TEST(QuickView, FolderLeafingZoomAndHandingToTheMainWindow) {
  const std::string folder = (std::filesystem::temp_directory_path() / ("graviel2006_qv_" + std::to_string(::getpid()))).string();
  Session session("qv", platform::Script{}.file(folder).box().box(platform::Answer_No));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(folder);
  write_prf(std::filesystem::path(folder) / "a.prf", 15.0);
  write_prf(std::filesystem::path(folder) / "b.prf", 20.0);
  write_file(std::filesystem::path(folder) / "broken.prf", "not a profile\n");
  Open_QuickView_Window(G);
  G.Quick_View.QuickViewOpen = true;
  const int w = G.Quick_View.QuickViewWindow;
  ihand_winqvprf(G, platform::Event_Menu, 40127, 0, 0);
  ASSERT_EQ(G.Quick_View.QuickViewCount, 2);
  std::vector<std::string> boxes;
  for (const auto& r : platform::Scripted.of("box")) boxes.push_back(r.box.title + ": " + r.box.text);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Attention: Unkown format files:\r\rbroken.prf");  // each name after a return
  auto greyed = [&](int item) { return !platform::toolbar_can_send(G.Quick_View.QuickViewWindow, item); };
  EXPECT_EQ(G.Quick_View.QuickViewIndex, 1);
  EXPECT_TRUE(greyed(40103));
  EXPECT_FALSE(greyed(40131));
  EXPECT_FALSE(greyed(40126));
  // The window's status bar names the file shown and its place among the files read.
  auto status_part = [&](int part) {
    const platform::Window* win = platform::window(w);
    return win && win->status_parts.size() >= 4 ? win->status_parts[static_cast<std::size_t>(part - 1)].text : std::string("(no bar)");
  };
  EXPECT_EQ(status_part(1), folder + "/a.prf");
  EXPECT_EQ(status_part(2), "( 1 / 2 )");
  ihand_winqvprf(G, platform::Event_Mouse_Move, 0, 600, 400);
  EXPECT_EQ(status_part(3).substr(0, 3), "X= ");
  EXPECT_EQ(status_part(4).substr(0, 3), "Y= ");
  // The whole file: x from the pattern, y from 0.2 of the range below its minimum.
  const Diffraction_Pattern& p = G.Quick_View.QuickViewPattern;
  EXPECT_DOUBLE_EQ(G.Quick_View.QuickViewFullLimits[0], p.xmin);
  EXPECT_DOUBLE_EQ(G.Quick_View.QuickViewFullLimits[2], p.ymin - 0.2 * (p.ymax - p.ymin));
  const std::string first = G.Quick_View.QuickViewRecord.file_name;
  ihand_winqvprf(G, platform::Event_Menu, 40131, 0, 0);
  EXPECT_EQ(G.Quick_View.QuickViewIndex, 2);
  EXPECT_TRUE(greyed(40131));
  EXPECT_FALSE(greyed(40103));
  EXPECT_NE(G.Quick_View.QuickViewRecord.file_name, first);
  EXPECT_EQ(status_part(2), "( 2 / 2 )");
  ihand_winqvprf(G, platform::Event_Menu, 40103, 0, 0);
  EXPECT_EQ(G.Quick_View.QuickViewIndex, 1);
  EXPECT_TRUE(greyed(40103));
  // A press past either end keeps the position and shows the file there.
  ihand_winqvprf(G, platform::Event_Menu, 40103, 0, 0);
  EXPECT_EQ(G.Quick_View.QuickViewIndex, 1);
  EXPECT_EQ(G.Quick_View.QuickViewRecord.file_name, first);
  EXPECT_EQ(status_part(2), "( 1 / 2 )");
  // A drag from the left to the middle of the plot area zooms into that part; a click without
  // a drag keeps the last limits; the right button shows the whole file again.
  ihand_winqvprf(G, platform::Event_Mouse_Down, 1, 180, 680);
  ihand_winqvprf(G, platform::Event_Mouse_Move, 0, 400, 300);
  // The rubber rectangle in yellow by exclusive-or, from the press to the cursor.
  const auto& drawn = platform::Windows.at(G.Quick_View.QuickViewWindow).drawing.primitives;
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().kind, platform::Primitive_Kind::Rectangle);
  EXPECT_TRUE(drawn.back().xor_mode);
  EXPECT_EQ(drawn.back().colour, 255 + 256 * 255);
  EXPECT_NEAR(drawn.back().points[1].x, 400, 1e-9);
  ihand_winqvprf(G, platform::Event_Mouse_Up, 1, 600, 120);
  EXPECT_NEAR(G.Quick_View.QuickViewLimits[0], G.Quick_View.QuickViewFullLimits[0], 1e-9);
  EXPECT_NEAR(G.Quick_View.QuickViewLimits[1], 0.5 * (G.Quick_View.QuickViewFullLimits[0] + G.Quick_View.QuickViewFullLimits[1]), 1e-9);
  EXPECT_NEAR(G.Quick_View.QuickViewLimits[3], G.Quick_View.QuickViewFullLimits[3], 1e-9);
  const auto zoomed = G.Quick_View.QuickViewLimits;
  ihand_winqvprf(G, platform::Event_Mouse_Down, 1, 300, 300);
  ihand_winqvprf(G, platform::Event_Mouse_Up, 1, 300, 300);
  EXPECT_EQ(G.Quick_View.QuickViewLimits, zoomed);
  ihand_winqvprf(G, platform::Event_Mouse_Down, 3, 300, 300);
  EXPECT_EQ(G.Quick_View.QuickViewLimits, G.Quick_View.QuickViewFullLimits);
  // Handed to the empty main window: a new PRF profile in slot 1.
  ihand_winqvprf(G, platform::Event_Menu, 40126, 0, 0);
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_TRUE(G.Store.ProfilePRFloaded);
  EXPECT_EQ(G.Store.ProfilePRFactive, 1);
  EXPECT_EQ(Slot(G, 1).pattern.y, G.Quick_View.QuickViewPattern.y);
  // The main window takes the tool bars of the single plot; the Quick View keeps its own.
  EXPECT_EQ(platform::Window_Toolbars[0][1].id, 30102);
  EXPECT_EQ(platform::Window_Toolbars[w][1].id, 30105);
  // Once more: the question, answered No (the script's last box), leaves the store as it was.
  ihand_winqvprf(G, platform::Event_Menu, 40126, 0, 0);
  EXPECT_EQ(G.Store.nperfiles, 1);
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
  EXPECT_FALSE(G.Quick_View.QuickViewOpen);
  (void)w;
  std::filesystem::remove_all(folder);
}

// Folders chosen after one with valid files: a cancel keeps the folder and its list; a folder
// without any file leaves nothing to leaf through, while the file held can still be handed over
// and zoomed; a folder without a valid file leaves nothing to hand over either.
TEST(QuickView, FoldersWithoutAValidFileLeaveNothingToLeafThroughOrHandOver) {
  const auto base = std::filesystem::temp_directory_path() / ("graviel2006_qvfolders_" + std::to_string(::getpid()));
  const std::string good = (base / "good").string(), broken = (base / "broken").string(), empty = (base / "empty").string();
  for (const std::string& f : {good, broken, empty}) std::filesystem::create_directories(f);
  write_prf(std::filesystem::path(good) / "a.prf", 15.0);
  write_prf(std::filesystem::path(good) / "b.prf", 20.0);
  write_file(std::filesystem::path(broken) / "c.prf", "not a profile\n");
  Session session("qvf", platform::Script{}
                             .file(good)
                             .cancel_file()
                             .file(empty)
                             .box()
                             .file(broken)
                             .box()
                             .box());
  Graviel2006_Job& G = session.G;
  Open_QuickView_Window(G);
  G.Quick_View.QuickViewOpen = true;
  ihand_winqvprf(G, platform::Event_Menu, 40127, 0, 0);
  ASSERT_EQ(G.Quick_View.QuickViewCount, 2);
  ihand_winqvprf(G, platform::Event_Menu, 40131, 0, 0);
  // Cancelled: the next file is still looked for in the folder chosen.
  ihand_winqvprf(G, platform::Event_Menu, 40127, 0, 0);
  ihand_winqvprf(G, platform::Event_Menu, 40103, 0, 0);
  EXPECT_EQ(G.Quick_View.QuickViewIndex, 1);
  EXPECT_EQ(G.Quick_View.QuickViewRecord.file_name, "a.prf");
  EXPECT_EQ(G.Quick_View.QuickViewPattern.npts, 200);
  // No file at all: leafing does nothing; the file held, a.prf, goes to the main window.
  ihand_winqvprf(G, platform::Event_Menu, 40127, 0, 0);
  ASSERT_EQ(G.Quick_View.QuickViewCount, 0);
  for (int button : {40103, 40131}) ihand_winqvprf(G, platform::Event_Menu, button, 0, 0);
  EXPECT_EQ(G.Quick_View.QuickViewRecord.file_name, "a.prf");
  ihand_winqvprf(G, platform::Event_Menu, 40126, 0, 0);
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(Slot(G, 1).display.file_name, "a.prf");
  // The right button shows the whole of what is held again.
  G.Quick_View.QuickViewLimits = {1, 2, 3, 4};
  ihand_winqvprf(G, platform::Event_Mouse_Down, 3, 300, 300);
  EXPECT_EQ(G.Quick_View.QuickViewLimits, G.Quick_View.QuickViewFullLimits);
  EXPECT_EQ(G.Quick_View.QuickViewLastLimits, G.Quick_View.QuickViewFullLimits);
  // No valid file: the records hold the rejected one; nothing is leafed or handed over (no
  // question to overwrite the PRF profile comes).
  ihand_winqvprf(G, platform::Event_Menu, 40127, 0, 0);
  ASSERT_EQ(G.Quick_View.QuickViewCount, 0);
  for (int button : {40103, 40131, 40126}) ihand_winqvprf(G, platform::Event_Menu, button, 0, 0);
  EXPECT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(Slot(G, 1).display.file_name, "a.prf");
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"No PRF file in the selected directory",
                                                          "No valid PRF file in the selected directory"}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
  std::filesystem::remove_all(base);
}

// The cursor read-out is written (f12.4) and (f12.1) without trailing blanks, its leading ones
// kept: a value too wide for its field is a row of asterisks.
TEST(QuickView, CursorReadOutKeepsItsFieldWidths) {
  Session session("qvr");
  Graviel2006_Job& G = session.G;
  Open_QuickView_Window(G);
  G.Quick_View.QuickViewOpen = true;
  auto part = [&](int n) { return platform::window(G.Quick_View.QuickViewWindow)->status_parts[static_cast<std::size_t>(n - 1)].text; };
  const struct {
    std::array<double, 4> limits;
    std::string x, y;
  } cases[] = {
      {{10, 30, 0, 1000}, "X=      20.0000", "Y=        500.0"},
      {{0, 2e8, 0, 2e11}, "X= ************", "Y= ************"},
  };
  for (const auto& c : cases) {
    G.Quick_View.QuickViewLastLimits = c.limits;
    ihand_winqvprf(G, platform::Event_Mouse_Move, 0, 600, 400);  // the middle of the plot area
    EXPECT_EQ(part(3), c.x);
    EXPECT_EQ(part(4), c.y);
  }
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
}

// A release whose press came elsewhere ends no rectangle of the window: it zooms nowhere.
TEST(QuickView, AReleaseWithoutItsPressZoomsNowhere) {
  Session session("qvu");
  Graviel2006_Job& G = session.G;
  Open_QuickView_Window(G);
  G.Quick_View.QuickViewOpen = true;
  G.Quick_View.QuickViewLastLimits = G.Quick_View.QuickViewLimits = {10, 30, 0, 1000};
  ihand_winqvprf(G, platform::Event_Mouse_Up, 1, 300, 300);
  EXPECT_EQ(G.Quick_View.QuickViewLimits, (std::array<double, 4>{10, 30, 0, 1000}));
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
}

// The open window holding a pattern of three points at x 10, 11, 12 with observed and calculated
// intensities y, of the given kind.
void hold_three_points(Graviel2006_Job& G, const std::vector<double>& y, const std::string& kind) {
  Open_QuickView_Window(G);
  G.Quick_View.QuickViewOpen = true;
  Diffraction_Pattern& p = G.Quick_View.QuickViewPattern;
  p.npts = 3, p.x = {10, 11, 12}, p.y = y, p.ycalc = y, p.scat_var = "2theta";
  p.xmin = 10, p.xmax = 12, p.ymin = *std::min_element(y.begin(), y.end()), p.ymax = *std::max_element(y.begin(), y.end());
  G.Quick_View.QuickViewRecord.kind = kind;
}

// Limits without height (a file of one intensity throughout) or width (a file of one point)
// draw no curve and no coordinates that are not numbers, but the frame, the title and the axis
// titles as always.
TEST(QuickView, LimitsWithoutHeightOrWidthDrawTheFrameAndTitlesButNoCurve) {
  Session session("qvh");
  Graviel2006_Job& G = session.G;
  hold_three_points(G, {5, 5, 5}, "PRF");
  G.Quick_View.QuickViewPattern.title = "Flat pattern";
  const int observed = platform::rgb(41, 42, 43);
  G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour = observed;
  G.Preferences.DisplayPreferences.ProfileStyles[0].MarkerColour = observed;
  for (const std::array<double, 4>& limits : {std::array<double, 4>{10, 12, 5, 5}, std::array<double, 4>{11, 11, 0, 10}}) {
    SCOPED_TRACE(limits[0]);
    platform::Bitmaps.clear();
    Plot_QuickView_Profile(G, limits[0], limits[1], limits[2], limits[3]);
    int primitives = 0, curve = 0;
    bool border = false, title = false, x_title = false, y_title = false;
    for (const auto& [id, b] : platform::Bitmaps)
      for (const platform::Primitive& pr : b.drawing.primitives) {
        ++primitives;
        for (const auto& pt : pr.points) EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y));
        curve += pr.colour == observed;
        border = border || (pr.kind == platform::Primitive_Kind::Rectangle && pr.colour == 0 && !pr.filled);
        if (pr.kind != platform::Primitive_Kind::Text) continue;
        title = title || pr.text == "Flat pattern";
        x_title = x_title || pr.text == "2Theta";
        y_title = y_title || pr.text == "Intensity (arb. units)";
      }
    EXPECT_GT(primitives, 0);
    EXPECT_EQ(curve, 0);
    EXPECT_TRUE(border);
    EXPECT_TRUE(title);
    EXPECT_TRUE(x_title);
    EXPECT_TRUE(y_title);
  }
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
}

// The reflection marks hang below the difference curve's offset, which the pattern's own
// intensities fix (0 to 1000: offset -140), one row per phase; a mark is cut at ylow and at the
// frame, and one at x1 or x2, above its top at ylow or wholly above the limits is left out.
TEST(QuickView, ReflectionMarksFollowTheOffsetOfThePatternAndAreCutAtTheLimits) {
  Session session("qvr");
  Graviel2006_Job& G = session.G;
  hold_three_points(G, {0, 500, 1000}, "PRF");
  Profile_Display_Record& r = G.Quick_View.QuickViewRecord;
  struct Case {
    std::array<double, 4> limits;
    double pos;
    int phase;
    bool drawn;
    double top, bottom;  // data units
  };
  const std::vector<Case> cases = {
      {{10, 12, -200, 1000}, 11, 1, true, -42, -53.9},
      {{10.5, 11.5, -100, 0}, 11, 1, true, -42, -53.9},  // zoomed: the same place
      {{10, 12, -200, 1000}, 11, 2, true, -56, -67.9},
      {{10, 12, -45, 1000}, 11, 1, true, -42, -45},      // cut at ylow
      {{10, 12, -40, 1000}, 11, 1, false, 0, 0},         // ylow above the top
      {{10, 12, -200, -50}, 11, 1, true, -50, -53.9},    // cut at the frame
      {{10, 12, -100, -60}, 11, 1, false, 0, 0},         // wholly above the limits
      {{10, 12, -200, 1000}, 10, 1, false, 0, 0},        // at x1
      {{10, 12, -200, 1000}, 12, 1, false, 0, 0},        // at x2
  };
  constexpr int green = 256 * 128;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limits[2]) + " " + std::to_string(c.limits[3]) + " at " + std::to_string(c.pos));
    r.nrefl = 1, r.refl_pos = {c.pos}, r.refl_phase = {c.phase};
    platform::Bitmaps.clear();
    const auto& [x1, x2, ylow, yhigh] = c.limits;
    Plot_QuickView_Profile(G, x1, x2, ylow, yhigh);
    std::vector<platform::Point> marks;
    for (const auto& [id, b] : platform::Bitmaps)
      for (const platform::Primitive& pr : b.drawing.primitives)
        if (pr.kind == platform::Primitive_Kind::Line && pr.colour == green) marks.insert(marks.end(), pr.points.begin(), pr.points.end());
    if (!c.drawn) {
      EXPECT_TRUE(marks.empty());
      continue;
    }
    ASSERT_EQ(marks.size(), 2u);
    const auto page_y = [&](double y) { return 120 + (y - ylow) / (yhigh - ylow) * 560; };
    EXPECT_NEAR(marks[0].x, 180 + (c.pos - x1) / (x2 - x1) * 840, 1e-9);
    EXPECT_NEAR(marks[0].y, page_y(c.top), 1e-9);
    EXPECT_NEAR(marks[1].y, page_y(c.bottom), 1e-9);
  }
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
}

// Counts above the arrays held (points, calculated values, listed reflections) draw what the
// arrays hold and read nothing past them.
TEST(QuickView, CountsAboveTheArraysDrawOnlyWhatTheArraysHold) {
  Session session("qvc");
  Graviel2006_Job& G = session.G;
  hold_three_points(G, {0, 500, 1000}, "PRF");
  Diffraction_Pattern& p = G.Quick_View.QuickViewPattern;
  p.npts = 5, p.ycalc.clear();
  Profile_Display_Record& r = G.Quick_View.QuickViewRecord;
  r.nrefl = 3, r.refl_pos = {11}, r.refl_phase = {1};
  auto& dp = G.Preferences.DisplayPreferences;
  const int observed = platform::rgb(41, 42, 43), calculated = platform::rgb(51, 52, 53);
  dp.ProfileStyles[0].LineColour = observed;
  dp.ProfileStyles[0].MarkerColour = platform::rgb(61, 62, 63);
  dp.YcalcColour = calculated, dp.LabelXColour = platform::rgb(71, 72, 73);
  platform::Bitmaps.clear();
  Plot_QuickView_Profile(G, 10, 12, -200, 1000);
  int observed_lines = 0, calculated_lines = 0, difference_lines = 0, marks = 0;
  for (const auto& [id, b] : platform::Bitmaps)
    for (const platform::Primitive& pr : b.drawing.primitives) {
      if (pr.kind != platform::Primitive_Kind::Line) continue;
      observed_lines += pr.colour == observed;
      calculated_lines += pr.colour == calculated;
      difference_lines += pr.colour == 65536 * 255;
      marks += pr.colour == 256 * 128;
    }
  EXPECT_EQ(observed_lines, 2);
  EXPECT_EQ(calculated_lines, 0);
  EXPECT_EQ(difference_lines, 0);
  EXPECT_EQ(marks, 1);
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
}

// The observed curve is cut where it crosses the frame of the zoomed limits: it neither runs
// along the frame nor stops at the last point inside.
TEST(QuickView, TheCurveIsCutWhereItCrossesTheFrame) {
  Session session("qvc");
  Graviel2006_Job& G = session.G;
  hold_three_points(G, {5, 50, 500}, "PRF");
  const int colour = platform::rgb(21, 22, 23);
  G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour = colour;
  auto ends = [&] {
    std::vector<platform::Point> points;
    for (const auto& [id, b] : platform::Bitmaps)
      for (const platform::Primitive& pr : b.drawing.primitives)
        if (pr.kind == platform::Primitive_Kind::Line && pr.colour == colour) points.insert(points.end(), pr.points.begin(), pr.points.end());
    return points;
  };
  auto has = [](const std::vector<platform::Point>& pts, double x, double y) {
    return std::any_of(pts.begin(), pts.end(), [&](const platform::Point& p) { return std::fabs(p.x - x) < 0.5 && std::fabs(p.y - y) < 0.5; });
  };
  // 10..12 by 0..100 on the area 180..1020 by 120..680: the rise from 50 to 500 leaves the top
  // of the frame at x = 11 + 50/450.
  Plot_QuickView_Profile(G, 10, 12, 0, 100);
  auto pts = ends();
  EXPECT_TRUE(has(pts, 180 + (1 + 50.0 / 450) / 2 * 840, 680)) << "the curve leaves at the top of the frame";
  EXPECT_FALSE(has(pts, 1020, 680)) << "a curve run along the frame";
  // 10.5..11.5: the first segment enters at the left edge of the frame, at y = 27.5.
  Plot_QuickView_Profile(G, 10.5, 11.5, 0, 100);
  pts = ends();
  EXPECT_TRUE(has(pts, 180, 120 + 0.275 * 560)) << "the curve enters at the left of the frame";
  EXPECT_TRUE(has(pts, 180 + (0.5 + 50.0 / 450) * 840, 680));
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
}

// Zoomed in y, the points outside the limits get no marker at the frame; the y title runs up
// along the left axis.
TEST(QuickView, ZoomedMarkersStayInsideAndTheYTitleRunsUpTheLeftAxis) {
  Session session("qvm");
  Graviel2006_Job& G = session.G;
  hold_three_points(G, {5, 50, 500}, "MONO");
  const int marker = platform::rgb(11, 12, 13);
  G.Preferences.DisplayPreferences.ProfileStyles[0].MarkerColour = marker;
  Plot_QuickView_Profile(G, 10, 12, 0, 100);
  int marks = 0, titles = 0;
  for (const auto& [id, b] : platform::Bitmaps)
    for (const platform::Primitive& pr : b.drawing.primitives) {
      if (pr.kind == platform::Primitive_Kind::Rectangle && pr.colour == marker) {
        ++marks;
        for (const auto& pt : pr.points) EXPECT_LT(pt.y, 679.0) << "a marker at the top of the frame";
      }
      if (pr.kind == platform::Primitive_Kind::Text && pr.text == "Intensity (arb. units)") {
        ++titles;
        EXPECT_EQ(pr.angle, 90.0);
        EXPECT_LT(pr.points[0].x, 180.0);
        EXPECT_GT(pr.points[0].y, 120.0);
      }
    }
  EXPECT_EQ(marks, 2);
  EXPECT_EQ(titles, 1);
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
}

// The title and the scattering variable lose their trailing blanks only: a leading blank stays
// in the title, and a variable with one matches none of the named ones.
TEST(QuickView, TitleAndScatteringVariableKeepTheirLeadingBlanks) {
  Session session("qvt");
  Graviel2006_Job& G = session.G;
  hold_three_points(G, {5, 50, 500}, "PRF");
  struct Case {
    const char *title, *scat_var, *shown_title, *x_title;
  };
  const std::vector<Case> cases = {
      {"  Quick   ", "2theta  ", "  Quick", "2Theta"},
      {"Quick", " 2theta", "Quick", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scat_var);
    G.Quick_View.QuickViewPattern.title = c.title;
    G.Quick_View.QuickViewPattern.scat_var = c.scat_var;
    platform::Bitmaps.clear();
    Plot_QuickView_Profile(G, 10, 12, 0, 600);
    bool title = false, x_title = false, two_theta = false;
    for (const auto& [id, b] : platform::Bitmaps)
      for (const platform::Primitive& pr : b.drawing.primitives) {
        if (pr.kind != platform::Primitive_Kind::Text) continue;
        title = title || pr.text == c.shown_title;
        x_title = x_title || (pr.text == c.x_title && pr.angle == 0.0);
        two_theta = two_theta || pr.text == "2Theta";
      }
    EXPECT_TRUE(title);
    EXPECT_TRUE(x_title);
    EXPECT_EQ(two_theta, std::string(c.x_title) == "2Theta");
  }
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
}

// The kind is compared on its first ten characters without their trailing blanks: a leading
// blank makes another kind, whose observed points are joined by a line.
TEST(QuickView, OnlyTheKindMonoOnItsFirstTenCharactersDrawsMarkersAlone) {
  Session session("qvk");
  Graviel2006_Job& G = session.G;
  const int colour = platform::rgb(31, 32, 33);
  const std::vector<std::pair<std::string, bool>> cases = {{"MONO", false}, {"MONO      extra", false}, {" MONO", true}, {"PRF", true}};
  for (const auto& [kind, joined] : cases) {
    SCOPED_TRACE("[" + kind + "]");
    hold_three_points(G, {5, 50, 500}, kind);
    G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour = colour;
    platform::Bitmaps.clear();
    Plot_QuickView_Profile(G, 10, 12, 0, 600);
    bool line = false;
    for (const auto& [id, b] : platform::Bitmaps)
      for (const platform::Primitive& pr : b.drawing.primitives) line = line || (pr.kind == platform::Primitive_Kind::Line && pr.colour == colour);
    EXPECT_EQ(line, joined);
    ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
  }
}

// The scales' tick marks and numbers, on both axes, take the x-scale colour; the border stays
// black.
TEST(QuickView, ScaleTicksAndNumbersTakeTheScaleColour) {
  Session session("qvs");
  Graviel2006_Job& G = session.G;
  hold_three_points(G, {5, 50, 500}, "PRF");
  const int scale = platform::rgb(21, 22, 23);
  G.Preferences.DisplayPreferences.LabelXColour = scale;
  Plot_QuickView_Profile(G, 10, 12, 0, 100);
  int ticks = 0, numbers = 0, black_ticks = 0;
  for (const auto& [id, b] : platform::Bitmaps)
    for (const platform::Primitive& pr : b.drawing.primitives) {
      if (pr.kind == platform::Primitive_Kind::Line && pr.points.size() == 2) {
        const bool x_tick = pr.points[0].y == 120.0 && pr.points[1].y == 130.0 && pr.points[0].x == pr.points[1].x;
        const bool y_tick = pr.points[0].x == 180.0 && pr.points[1].x == 190.0 && pr.points[0].y == pr.points[1].y;
        if (x_tick || y_tick) (pr.colour == scale ? ticks : black_ticks) += 1;
      }
      if (pr.kind == platform::Primitive_Kind::Text && pr.colour == scale && pr.text != "2Theta" &&
          pr.text != "Intensity (arb. units)")
        ++numbers;
    }
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(black_ticks, 0);
  EXPECT_EQ(numbers, 10);
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
}

// The pattern "*.prf" matches a name of its extension alone.
TEST(QuickView, ANameOfTheExtensionAloneMatchesThePattern) {
  const std::string folder = (std::filesystem::temp_directory_path() / ("graviel2006_qve_" + std::to_string(::getpid()))).string();
  Session session("qve", platform::Script{}.file(folder));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(folder);
  write_prf(std::filesystem::path(folder) / ".prf", 15.0);
  write_file(std::filesystem::path(folder) / "prf", "not listed\n");
  Open_QuickView_Window(G);
  G.Quick_View.QuickViewOpen = true;
  ihand_winqvprf(G, platform::Event_Menu, 40127, 0, 0);
  EXPECT_EQ(G.Quick_View.QuickViewCount, 1);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  std::filesystem::remove_all(folder);
}

// A name's leading blanks are part of it: the file is read by its own name, and named so in
// the status bar and in the list of files not read.
TEST(QuickView, NamesKeepTheirLeadingBlanks) {
  const std::string folder = (std::filesystem::temp_directory_path() / ("graviel2006_qvb_" + std::to_string(::getpid()))).string();
  Session session("qvb", platform::Script{}.file(folder).box());
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(folder);
  write_prf(std::filesystem::path(folder) / " a.prf", 15.0);
  write_prf(std::filesystem::path(folder) / "a.prf", 20.0);  // "a.prf" is another file
  write_file(std::filesystem::path(folder) / " c.prf", "not a profile\n");
  Open_QuickView_Window(G);
  G.Quick_View.QuickViewOpen = true;
  ihand_winqvprf(G, platform::Event_Menu, 40127, 0, 0);
  ASSERT_EQ(G.Quick_View.QuickViewCount, 2);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "Unkown format files:\r\r c.prf");
  const int k = G.Quick_View.QuickViewFiles[0] == " a.prf" ? 1 : 2;
  while (G.Quick_View.QuickViewIndex != k) ihand_winqvprf(G, platform::Event_Menu, 40131, 0, 0);
  EXPECT_EQ(G.Quick_View.QuickViewRecord.file_name, " a.prf");
  EXPECT_NEAR(G.Quick_View.QuickViewPattern.x[static_cast<std::size_t>(
                  std::max_element(G.Quick_View.QuickViewPattern.y.begin(), G.Quick_View.QuickViewPattern.y.end()) -
                  G.Quick_View.QuickViewPattern.y.begin())],
              15.0, 1e-9);
  EXPECT_EQ(platform::window(G.Quick_View.QuickViewWindow)->status_parts[0].text, folder + "/ a.prf");
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
  std::filesystem::remove_all(folder);
}

// A folder whose paths pass 250 characters: its file is read and shown by its whole path.
TEST(QuickView, AFileInALongFolderIsReadByItsWholePath) {
  const std::string top = (std::filesystem::temp_directory_path() / ("graviel2006_qvl_" + std::to_string(::getpid()))).string();
  const std::string folder = top + "/" + std::string(240, 'd');
  Session session("qvl", platform::Script{}.file(folder));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(folder);
  write_prf(std::filesystem::path(folder) / "a.prf", 15.0);
  ASSERT_GT((folder + "/a.prf").size(), 250u);
  Open_QuickView_Window(G);
  G.Quick_View.QuickViewOpen = true;
  ihand_winqvprf(G, platform::Event_Menu, 40127, 0, 0);
  EXPECT_EQ(G.Quick_View.QuickViewCount, 1);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  EXPECT_EQ(platform::window(G.Quick_View.QuickViewWindow)->status_parts[0].text, folder + "/a.prf");
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
  std::filesystem::remove_all(top);
}

// Handed to a main window in d-spacing, the profile in the store is converted while the Quick
// View keeps showing the file in its own 2-theta abscissae, within its own limits.
TEST(QuickView, TheProfileHandedOverIsConvertedAndTheFileShownKeepsItsUnits) {
  const std::string folder = (std::filesystem::temp_directory_path() / ("graviel2006_qvd_" + std::to_string(::getpid()))).string();
  Session session("qvd", platform::Script{}.file(folder));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(folder);
  write_prf(std::filesystem::path(folder) / "a.prf", 15.0);
  Open_QuickView_Window(G);
  G.Quick_View.QuickViewOpen = true;
  ihand_winqvprf(G, platform::Event_Menu, 40127, 0, 0);
  ASSERT_EQ(G.Quick_View.QuickViewCount, 1);
  G.Store.xspace = "d-space";
  const std::vector<double> shown_x = G.Quick_View.QuickViewPattern.x;
  const auto limits = G.Quick_View.QuickViewFullLimits;
  ihand_winqvprf(G, platform::Event_Menu, 40126, 0, 0);
  ASSERT_EQ(G.Store.nperfiles, 1);
  const double lambda = G.Quick_View.QuickViewPattern.wavelength1;
  EXPECT_NEAR(Slot(G, 1).pattern.x.back(), lambda / (2 * std::sin(shown_x.front() / 2 * 3.14159265358979323846 / 180)), 1e-9);
  EXPECT_EQ(G.Quick_View.QuickViewPattern.x, shown_x);
  EXPECT_EQ(G.Quick_View.QuickViewFullLimits, limits);
  EXPECT_TRUE(session.errors().empty());
  ihand_winqvprf(G, platform::Event_Close_Request, 0, 0, 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace graviel2006::testing
