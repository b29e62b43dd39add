// The reflections of a refinement's profile plot named and highlighted under the pointer: the
// PbSO4 X-ray refinement is run, its profile file parsed here for the reflection positions and
// indices, and clicks and moves are sent at the window positions of chosen ticks.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include "graviel/base/macros.h"
#include "graviel/import/raw_readers.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/reflection_lists.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "identification_support.h"
#include "text/fixed_format.h"
#include "platform/core/environment.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

struct Reflection {
  double x = 0;
  std::string hkl;
  int phase = 0;
  int wave = 0;
};

std::vector<double> numbers(const std::string& s) {
  std::istringstream in(s);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Runs the example refinement (block layout of its profile file) and reads the reflections of the
// file: after the counts come the observed and calculated values, the codes, then the positions.
fs::path refine_pbso4(std::vector<Reflection>& refl) {
  const fs::path dir = graviel_test::scratch("identification");
  const fs::path src = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray";
  for (const char* f : {"PBSO4.XRA", "pbso4.pcr"}) fs::copy_file(src / f, dir / f);
  platform::Process_Request r;
  r.argv = {TAVREL_EXE, "pbso4", "PBSO4.XRA"};
  r.folder = dir.string();
  r.output_file = (dir / "run.log").string();
  EXPECT_TRUE(platform::spawn_process(r).started);
  std::ifstream in(dir / "pbso4.prf");
  std::vector<std::string> L;
  for (std::string l; std::getline(in, l);) L.push_back(l);
  EXPECT_GT(L.size(), 6u);
  if (L.size() <= 6) return {};
  const int npts = static_cast<int>(numbers(L[3])[1]), nref = static_cast<int>(numbers(L[4])[0]);
  std::vector<double> v;
  for (std::size_t k = 5; k < L.size() && static_cast<int>(v.size()) < 2 * npts + 2 * nref; ++k)
    for (double x : numbers(L[k])) v.push_back(x);
  for (int j = 0; j < nref; ++j) {
    const long code = static_cast<long>(v[static_cast<std::size_t>(2 * npts + j)]);
    char hkl[32];
    std::snprintf(hkl, sizeof hkl, "(%3ld%3ld%3ld)", (code / 65536) % 256 - 128, (code / 256) % 256 - 128,
                  code % 256 - 128);
    refl.push_back({v[static_cast<std::size_t>(2 * npts + nref + j)], hkl, static_cast<int>(code / (1L << 27)),
                    static_cast<int>((code / (1L << 24)) % 8)});
  }
  return dir / "pbso4.prf";
}

// The plot window x0 .. x0 + width in 2theta.
void zoom_to(graviel::Graviel_Job& G, double x0, double width) {
  G.Plot_State.zoom = true;
  G.Plot_State.zoom_Xmin = x0;
  G.Plot_State.zoom_Xmax = x0 + width;
  dessin(G);
}

// The program with the profile file shown, zoomed on 2theta x0 .. x0 + width.
void show(graviel::Graviel_Job& G, const fs::path& prf, double x0, double width, platform::Script script = {}) {
  graviel_test::start(G, std::move(script), 8, 100, 10);
  G.Plot_State.prof_fit_type.Tavrel = true;
  ASSERT_TRUE(graviel_test::show_for_clicks(G, prf, 101));
  zoom_to(G, x0, width);
}

using graviel_test::click;
using graviel_test::frac_x;
using graviel_test::frac_y;
using graviel_test::mouse;
using graviel_test::window_lines;

// The first tick (from 1) inside the frame with no other within twice the tolerance, 0 when none.
int lone_tick(graviel::Graviel_Job& G, const std::vector<Reflection>& refl, double tol) {
  for (std::size_t k = 0; k + 1 < refl.size() && refl[k].x < G.Plot_Driver.last_X - 2 * tol; ++k)
    if (refl[k].x > G.Plot_Driver.first_X + 2 * tol && (k == 0 || refl[k].x - refl[k - 1].x > 2 * tol) &&
        refl[k + 1].x - refl[k].x > 2 * tol)
      return static_cast<int>(k) + 1;
  return 0;
}


// The whole line of a tick: the reflection's text in its 256 characters, then the phase, the
// blank label and the wavelength component.
std::string expected_line(int k, const Reflection& r) {
  char buf[400];
  std::snprintf(buf, sizeof buf, " %6d %12.4f   %-256s %2d    %32s%3d", k, r.x, r.hkl.c_str(), r.phase, "", r.wave);
  return buf;
}

// What the information window shows of a line: its first 128 characters.
std::string shown(const std::string& line) { return line.substr(0, 128); }

TEST(GravielIdentification, ClickNamesTheTicksUnderThePointer) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  std::vector<Reflection> refl;
  const fs::path prf = refine_pbso4(refl);
  ASSERT_GT(refl.size(), 20u);
  // Narrow enough for the K-alpha doublets to come apart: a tick alone within twice the tolerance.
  // Each click that names ticks opens the pop-up list of them (the first entry is chosen once).
  show(G, prf, refl[0].x - 0.5, 1.5, platform::Script().popup(Plot_Popup_Menu + 1).popup(0));
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), static_cast<int>(refl.size()));
  const int alone = lone_tick(G, refl, G.Plot_Driver.Critere_x / G.Plot_Driver.coef_gr_X);
  ASSERT_GT(alone, 0);
  const double tick_y = frac_y(G, G.Graviel_Params.Y(1, 4));

  click(G, frac_x(G, refl[static_cast<std::size_t>(alone - 1)].x), tick_y);
  std::vector<std::string> lines = window_lines(G);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], shown(expected_line(alone, refl[static_cast<std::size_t>(alone - 1)])));
  EXPECT_EQ(platform::window(G.Identification.hkl_info_window)->title,
            " number  Bragg position     (h k l)       phase    kx  ky  kz     wave_id");
  EXPECT_EQ(G.Identification.popup_item_count, 1);
  ASSERT_EQ(G.Identification.plot_popup_menu.size(), 1u);
  EXPECT_EQ(G.Identification.plot_popup_menu[0], trim(expected_line(alone, refl[static_cast<std::size_t>(alone - 1)])));
  // The derived pattern holds the tick, blue or red against the tick colour.
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(5), 1);
  EXPECT_EQ(G.Graviel_Params.X(1, 5), refl[static_cast<std::size_t>(alone - 1)].x);
  EXPECT_EQ(G.Graviel_Params.pattern(5).color, G.Graviel_Params.PRF_pattern(4).color == 0xFF ? 0xFF0000 : 0xFF);
  EXPECT_EQ(G.Graviel_Params.pattern(5).style, 0);
  EXPECT_EQ(G.Graviel_Params.longueur_d_onde(5), G.Graviel_Params.longueur_d_onde(1));
  ASSERT_GE(G.Identification.derived_phase.size(), 1u);
  EXPECT_EQ(G.Identification.derived_phase[0], refl[static_cast<std::size_t>(alone - 1)].phase);  // the tick's phase

  // Wider, where the first doublet lies within the tolerance of one click: both, in index order.
  zoom_to(G, refl[0].x - 1.0, 30.0);
  const double tol = G.Plot_Driver.Critere_x / G.Plot_Driver.coef_gr_X;  // the pick tolerance in degrees
  ASSERT_LT(refl[1].x - refl[0].x, 0.5 * tol);
  ASSERT_GT(refl[2].x - refl[1].x, 2.0 * tol);
  const int pair = 1;
  const double mid = 0.5 * (refl[static_cast<std::size_t>(pair - 1)].x + refl[static_cast<std::size_t>(pair)].x);
  click(G, frac_x(G, mid), tick_y);
  lines = window_lines(G);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], shown(expected_line(pair, refl[static_cast<std::size_t>(pair - 1)])));
  EXPECT_EQ(lines[2], shown(expected_line(pair + 1, refl[static_cast<std::size_t>(pair)])));
  EXPECT_EQ(G.Identification.popup_item_count, 2);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(5), 2);
  // Two lists opened, each 60 pixels below its click, with one entry per tick.
  const std::vector<platform::Record> pops = platform::Scripted.of("popup-menu");
  ASSERT_EQ(pops.size(), 2u);
  EXPECT_EQ(pops[0].detail.substr(0, 8), "0 " + std::to_string(Plot_Popup_Menu) + " ");
  ASSERT_EQ(platform::Resources.menus[Plot_Popup_Menu].items.size(), 2u);
  EXPECT_EQ(platform::Resources.menus[Plot_Popup_Menu].items[1].text, trim(expected_line(pair + 1, refl[static_cast<std::size_t>(pair)])));
  {
    std::istringstream at(pops[1].detail.substr(pops[1].detail.find(' ', 2) + 1));
    double x = 0, y = 0;
    char comma = 0;
    at >> x >> comma >> y;
    EXPECT_NEAR(x, frac_x(G, mid), 1e-5);  // as the record prints it
    EXPECT_NEAR(y, 1.0 - tick_y - 60.0 / 600.0, 1e-5);
  }
  // A chosen entry only shows what was named: the dispatcher passes over it.
  const std::size_t boxes = graviel_test::box_texts().size();
  EXPECT_FALSE(rw_control(G, Plot_Popup_Menu + 1));
  EXPECT_EQ(graviel_test::box_texts().size(), boxes);

  // Above the tick row nothing is named; the window keeps its lines.
  click(G, frac_x(G, mid), tick_y - 3 * G.Plot_Driver.critere_y);
  EXPECT_EQ(window_lines(G).size(), 3u);
  EXPECT_EQ(G.Identification.popup_item_count, 0);

  // A reflection in an excluded region is never named.
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = mid - tol;
  G.Graviel_Params.AHIGH(1) = mid + tol;
  click(G, frac_x(G, mid), tick_y);
  EXPECT_EQ(window_lines(G).size(), 3u);
  G.Plot_Driver.nombre_de_regions_exclues = 0;
}

TEST(GravielIdentification, MovingOverATickHighlightsIt) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  std::vector<Reflection> refl;
  const fs::path prf = refine_pbso4(refl);
  ASSERT_GT(refl.size(), 20u);
  show(G, prf, refl[0].x - 0.5, 1.5);
  const double tick_y = frac_y(G, G.Graviel_Params.Y(1, 4));
  platform::Drawing& d = platform::window(0)->drawing;
  const int derived = G.Graviel_Params.PRF_pattern(4).color == 0xFF ? 0xFF0000 : 0xFF;
  auto highlighted = [&](std::size_t from) {
    std::vector<double> xs;
    for (std::size_t i = from; i < d.primitives.size(); ++i)
      if (d.primitives[i].colour == derived && !d.primitives[i].points.empty()) xs.push_back(d.primitives[i].points[0].x);
    return xs;
  };
  const std::size_t before = d.primitives.size();
  const int k = lone_tick(G, refl, G.Plot_Driver.Critere_x / G.Plot_Driver.coef_gr_X);
  ASSERT_GT(k, 0);
  const Reflection& r = refl[static_cast<std::size_t>(k - 1)];
  mouse(G, platform::Event_Mouse_Move, frac_x(G, r.x), tick_y);
  EXPECT_EQ(G.Identification.tmp_integer, 1);
  EXPECT_FALSE(highlighted(before).empty());
  EXPECT_TRUE(window_lines(G).empty());  // a move lists nothing
  EXPECT_EQ(G.Identification.popup_item_count, 0);
  // Away from every tick nothing is drawn and the record stays.
  const std::size_t after = d.primitives.size();
  mouse(G, platform::Event_Mouse_Move, frac_x(G, r.x), G.Plot_Driver.frame_top + 0.01);
  EXPECT_EQ(d.primitives.size(), after);
  EXPECT_EQ(G.Identification.tmp_integer, 1);
  EXPECT_EQ(G.Graviel_Params.tmp_X(1), r.x);
  // Without a spare slot the tick gets no point of the derived pattern, and no marker is drawn
  // from what that pattern held before (here a point away from the tick).
  G.Plot_State.sup_file = 0;
  G.Graviel_Params.X(1, 5) = r.x + 0.3;
  const std::size_t stale = d.primitives.size();
  mouse(G, platform::Event_Mouse_Move, frac_x(G, r.x), tick_y);
  EXPECT_EQ(d.primitives.size(), stale);
  EXPECT_EQ(G.Identification.tmp_integer, 1);
  G.Plot_State.sup_file = 1;
  // The ticks are highlighted under the pointer also while they are not drawn.
  G.Graviel_Params.trace_pattern(4) = 0;
  const std::size_t hidden = d.primitives.size();
  mouse(G, platform::Event_Mouse_Move, frac_x(G, r.x), tick_y);
  EXPECT_FALSE(highlighted(hidden).empty());
  G.Graviel_Params.trace_pattern(4) = 1;
}

TEST(GravielIdentification, ARewrittenProfileFileIsReadAgainOnTheNextMove) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  std::vector<Reflection> refl;
  const fs::path prf = refine_pbso4(refl);
  ASSERT_GT(refl.size(), 20u);
  const auto whole_second = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(prf));
  fs::last_write_time(prf, whole_second);
  show(G, prf, refl[0].x - 1.0, 30.0, platform::Script().box().box());  // the boxes of the last read below
  const double y1 = G.Graviel_Params.Y(1, 1);
  G.Graviel_Params.Y(1, 1) = -777.0;  // a mark in the store: a re-read puts the file's value back
  mouse(G, platform::Event_Mouse_Move, 0.5, 0.5);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), -777.0);  // the file did not change
  // The time is compared to the millisecond: a change within the same millisecond is none.
  fs::last_write_time(prf, whole_second + std::chrono::microseconds(300));
  mouse(G, platform::Event_Mouse_Move, 0.5, 0.5);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), -777.0);
  fs::last_write_time(prf, fs::last_write_time(prf) + std::chrono::seconds(5));
  mouse(G, platform::Event_Mouse_Move, G.Plot_Driver.frame_left - 0.05, 0.5);  // left of the frame: no check
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), -777.0);
  mouse(G, platform::Event_Mouse_Move, 0.5, 0.5);
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), y1);
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 4);
  G.Graviel_Params.Y(1, 1) = -777.0;
  mouse(G, platform::Event_Mouse_Move, 0.5, 0.5);  // once only
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), -777.0);
  // A rewritten file that no longer reads: the reader says so, nothing is redrawn and no tick
  // of before is highlighted into the emptied store.
  { std::ofstream(prf) << "not a profile file\n"; }
  fs::last_write_time(prf, fs::last_write_time(prf) + std::chrono::seconds(10));
  G.Plot_State.sup = 0;
  const double x1 = G.Graviel_Params.X(1, 1);
  double fx = 0;
  get_coord_pixel(G, "X", refl[0].x, fx);
  double fy = 0;
  get_coord_pixel(G, "Y", G.Graviel_Params.Y(1, 4), fy);
  mouse(G, platform::Event_Mouse_Move, fx, fy);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), x1);
}

std::vector<std::string> file_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(GravielReflectionLists, TheReflectionsInsideTheWindowGoToBothLists) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  std::vector<Reflection> refl;
  const fs::path prf = refine_pbso4(refl);
  ASSERT_GT(refl.size(), 20u);
  show(G, prf, 20.0, 10.0, platform::Script().box());
  const fs::path here = fs::current_path();
  fs::current_path(prf.parent_path());
  rw_control(G, 701);
  rw_control(G, 802);
  fs::current_path(here);
  std::vector<int> inside;
  for (std::size_t k = 0; k < refl.size(); ++k)
    if (refl[k].x >= G.Plot_Driver.first_X && refl[k].x <= G.Plot_Driver.last_X) inside.push_back(static_cast<int>(k) + 1);
  ASSERT_FALSE(inside.empty());

  const std::vector<std::string> hkl = file_lines(prf.parent_path() / "bragg.hkl");
  ASSERT_EQ(hkl.size(), inside.size());
  for (std::size_t n = 0; n < inside.size(); ++n) {
    const Reflection& r = refl[static_cast<std::size_t>(inside[n] - 1)];
    std::istringstream in(hkl[n]);
    int number = 0, phase = 0;
    double x = 0;
    in >> number >> x;
    EXPECT_EQ(number, inside[n]);
    EXPECT_NEAR(x, r.x, 5e-5);
    EXPECT_EQ(hkl[n].substr(23, r.hkl.size()), r.hkl);
    std::istringstream rest(hkl[n].substr(47));
    rest >> phase;
    EXPECT_EQ(phase, r.phase);
  }
  EXPECT_EQ(platform::window(G.Reflection_Lists.liste_hkl_window)->title,
            " number  Bragg position     ( h k l)             phase    kx  ky  kz");

  const std::vector<std::string> lst = file_lines(prf.parent_path() / "reflections_positions.lst");
  ASSERT_EQ(lst.size(), inside.size() + 2);
  EXPECT_EQ(lst[1], std::string(110, '-'));
  for (std::size_t n = 0; n < inside.size(); ++n) {
    const Reflection& r = refl[static_cast<std::size_t>(inside[n] - 1)];
    const std::vector<double> v = numbers(lst[n + 2]);
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(static_cast<int>(v[0]), inside[n]);
    const double lambda = r.wave == 2 ? 1.544330 : 1.540560;  // the control file's two wavelengths
    EXPECT_NEAR(v[6], lambda, 1e-5);
    const double theta = r.x * 3.14159265358979323846 / 360.0;
    EXPECT_NEAR(v[2], lambda / (2.0 * std::sin(theta)), 2e-5);
    EXPECT_NEAR(v[3], 4.0 * 3.14159265358979323846 * std::sin(theta) / lambda, 2e-5);
    EXPECT_NEAR(v[4], std::sin(theta) / lambda, 1e-5);
    EXPECT_NEAR(v[5], 2.0 * std::sin(theta) / lambda, 1e-5);
  }
  EXPECT_EQ(graviel_test::box_texts().back(), "! Position list is stored in the \"reflections_positions.lst\" file");
}

// A single-crystal file lists pattern 1 inside the X window: F2obs and F2calc, sinTheta/lambda
// with both intensities, or the flipping ratios without the reflection number.
TEST(GravielReflectionLists, SingleCrystalListsHaveTheirOwnColumns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    bool stl, flipping;
    std::size_t values;
    bool numbered;
    std::string title;
  };
  const Case cases[] = {
      {false, false, 2, true, " number   F2obs        F2calc    ( h k l)       phase    kx  ky  kz"},
      {true, false, 3, true, " number   sinTheta/lambda       F2obs        F2calc    ( h k l)       phase    kx  ky  kz"},
      {false, true, 3, false, " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz"},
  };
  const auto dir = graviel_test::scratch("sc_bragg");
  for (const Case& c : cases) {
    graviel_test::start(G, platform::Script(), 6, 50, 10);
    G.Data_Import.single_crystal_prf = true;
    G.Data_Import.plot_intensity_stl = c.stl, G.Data_Import.plot_flipping_ratio = c.flipping;
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 2;
    const double x[] = {0.1, 0.25, 0.4}, y1[] = {10.5, 20.25, 30.0}, y2[] = {11.0, 19.5, 31.125};
    G.Graviel_Params.nombre_de_points(1) = G.Graviel_Params.nombre_de_points(2) = 3;
    for (int i = 1; i <= 3; ++i) {
      G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = x[i - 1], G.Graviel_Params.Y(i, 1) = y1[i - 1], G.Graviel_Params.Y(i, 2) = y2[i - 1];
      G.Graviel_Params.H_ref(i).hkl = "(  " + std::to_string(i) + "  0  0)";
      G.Graviel_Params.H_ref(i).i_phase = 1;
    }
    G.Plot_Driver.first_X = 0.2, G.Plot_Driver.last_X = 0.5;  // the first reflection lies outside
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    liste_hkl(G);
    fs::current_path(here);
    const std::vector<std::string> lines = file_lines(dir / "bragg.hkl");
    ASSERT_EQ(lines.size(), 2u) << c.title;
    for (int n = 0; n < 2; ++n) {
      const int i = n + 2;
      const std::string& l = lines[static_cast<std::size_t>(n)];
      const std::size_t at = l.find('(');
      ASSERT_NE(at, std::string::npos);
      std::vector<double> v = numbers(l.substr(0, at));
      if (c.numbered) {
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v.front(), i);
        v.erase(v.begin());
      }
      std::vector<double> want = {x[i - 1], y1[i - 1]};
      if (c.values == 3) want.push_back(y2[i - 1]);
      ASSERT_EQ(v.size(), want.size()) << l;
      for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(v[k], want[k], 5e-5) << l;
      EXPECT_EQ(l.substr(at, 11), G.Graviel_Params.H_ref(i).hkl);
      EXPECT_EQ(numbers(l.substr(at + 24)).front(), 1.0);  // the phase
    }
    EXPECT_EQ(platform::window(G.Reflection_Lists.liste_hkl_window)->title, c.title);
  }
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_intensity_stl = G.Data_Import.plot_flipping_ratio = false;
}

// A powder plot without a fourth pattern gives an empty list: the reflections left in slot 4 by
// an earlier profile are not those of the data shown.
TEST(GravielReflectionLists, NoListFromASlotThatHoldsNoPattern) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Graviel_Params.nombre_de_points(4) = 1;  // left over
  G.Graviel_Params.X(1, 4) = 0.3;
  G.Plot_Driver.first_X = 0.2, G.Plot_Driver.last_X = 0.5;
  const auto dir = graviel_test::scratch("no_bragg");
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  { std::ofstream(dir / "bragg.hkl") << "      1      0.3000   (  1  0  0)\n"; }  // the list of an earlier file
  liste_hkl(G);
  fs::current_path(here);
  ASSERT_TRUE(fs::exists(dir / "bragg.hkl"));
  EXPECT_EQ(fs::file_size(dir / "bragg.hkl"), 0u);
  ASSERT_NE(platform::window(G.Reflection_Lists.liste_hkl_window), nullptr);
  EXPECT_TRUE(platform::window(G.Reflection_Lists.liste_hkl_window)->text.empty());
  fs::remove_all(dir);
}

// A position list that cannot be written says so and shows neither a window nor the "stored"
// message: a folder stands in the file's place.
TEST(GravielReflectionLists, AListThatCannotBeWrittenIsNotShown) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box().box(), 6, 50, 10);
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  const auto dir = graviel_test::scratch("no_position_list");
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  fs::create_directory(dir / "reflections_positions.lst");
  display_liste_reflexions(G);
  fs::current_path(here);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text.rfind(" => Error writing file: reflections_positions.lst (", 0), 0u) << boxes[0].box.text;
  EXPECT_EQ(G.Reflection_Lists.reflexions_list_window, 0);
  fs::remove_all(dir);
}

// The position list copies its data lines to the log, not its two header lines.
TEST(GravielReflectionLists, ThePositionListLogsItsLinesWithoutTheHeader) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box().box(), 6, 50, 10);
  const auto dir = graviel_test::scratch("positions_log");
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 2;
  G.Calc_State.peaks_search_on = true;  // the peaks found are pattern 2
  G.Graviel_Params.nombre_de_points(2) = 1;
  G.Graviel_Params.X(1, 2) = 0.3;
  G.Graviel_Params.Y(1, 2) = 12.0;
  G.Plot_Driver.first_X = 0.2, G.Plot_Driver.last_X = 0.5;
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  display_liste_reflexions(G);
  fs::current_path(here);
  const std::vector<std::string> lst = file_lines(dir / "reflections_positions.lst");
  ASSERT_EQ(lst.size(), 3u);
  EXPECT_EQ(lst[0], " number  2Theta(deg.)        intensity");
  ASSERT_NE(platform::window(G.Log_Status.log_file_window), nullptr);
  const std::string log = platform::window(G.Log_Status.log_file_window)->text;
  EXPECT_NE(log.find(lst[2].substr(1)), std::string::npos) << log;
  EXPECT_EQ(log.find("2Theta"), std::string::npos) << log;
  EXPECT_EQ(log.find(std::string(110, '-')), std::string::npos) << log;
  // The search's pattern gone, the slot of the call before holds no loaded pattern: its left-over
  // point is not listed.
  G.Calc_State.peaks_search_on = false;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  fs::current_path(dir);
  display_liste_reflexions(G);
  fs::current_path(here);
  EXPECT_EQ(file_lines(dir / "reflections_positions.lst").size(), 2u);
  fs::remove_all(dir);
}

// The labels of a microstructure plot go to the points of the pattern shown, at their own
// heights (a powder pattern's labels take the height of the observed curve instead).
// The labels of display_reflexion_text drawn over a frame with the given data origin and scale
// (frame 0.1 .. 0.9 across, 0.1 .. 0.85 down).
std::vector<const platform::Primitive*> labels_over_frame(graviel::Graviel_Job& G, platform::Drawing& d, double first_x,
                                                          double coef_x, double coef_y) {
  G.Plot_Driver.first_X = first_x, G.Plot_Driver.coef_gr_X = coef_x, G.Plot_Driver.frame_left = 0.1, G.Plot_Driver.frame_right = 0.9;
  G.Plot_Driver.first_y = 0.0, G.Plot_Driver.coef_gr_Y = coef_y, G.Plot_Driver.frame_bottom = 0.85, G.Plot_Driver.frame_top = 0.1;
  display_reflexion_text(G, d);
  std::vector<const platform::Primitive*> texts;
  for (const auto& p : d.primitives)
    if (p.kind == platform::Primitive_Kind::Text) texts.push_back(&p);
  return texts;
}

// A file of format 101 shown with three curves is still listed by that format: the position list
// has its header and takes slot 4, which holds no pattern, so nothing is listed. Slot 4 is
// labelled only as the derived pattern, and then without the reflection records, which are not
// those of its points.
TEST(GravielReflectionLists, AProfileOfThreeCurvesKeepsItsFormatsListAndLabels) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box(), 6, 50, 10);
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = true;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 3;
  G.Graviel_Params.longueur_d_onde(1) = 1.54056;
  G.Graviel_Params.trace_pattern(1) = 1;
  G.Graviel_Params.nombre_de_points(2) = 1;  // the calculated curve, listed by an earlier call's slot
  G.Graviel_Params.X(1, 2) = 0.3, G.Graviel_Params.Y(1, 2) = 7.0;
  G.Reflection_Lists.previous_list_pattern = 2;
  G.Plot_Driver.first_X = 0.2, G.Plot_Driver.last_X = 0.5;
  const auto dir = graviel_test::scratch("three_curves");
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  display_liste_reflexions(G);
  fs::current_path(here);
  const std::vector<std::string> lst = file_lines(dir / "reflections_positions.lst");
  ASSERT_EQ(lst.size(), 2u);
  EXPECT_EQ(lst[0], " number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        1/d (A-1)        wave");
  EXPECT_EQ(G.Reflection_Lists.previous_list_pattern, 4);

  G.Graviel_Params.nombre_de_points(4) = 1;  // left over in slot 4
  G.Graviel_Params.X(1, 4) = 0.3, G.Graviel_Params.Y(1, 4) = 5.0;
  G.Reflection_Lists.write_position = true;
  G.Plot_State.X_space = 2;  // positions labelled as they stand
  platform::Drawing left_over;
  EXPECT_TRUE(labels_over_frame(G, left_over, 0.2, 2.0, 0.01).empty());
  G.Reflection_Lists.write_position = false;
  G.Plot_State.X_space = 1;
  G.Plot_State.sup = 1;  // slot 4 holds a derived pattern of one point
  G.Graviel_Params.H_ref(1).hkl = "(  1  0  0)";  // the record of pattern 1's first point
  G.Graviel_Params.H_ref(1).i_phase = 1;
  G.Graviel_Params.write_indices_reflexion(1) = 1;
  G.Plot_State.indices_hkl.write = true;
  platform::Drawing d;
  for (const platform::Primitive* t : labels_over_frame(G, d, 0.2, 2.0, 0.01)) EXPECT_EQ(t->text.find("(  1  0  0)"), std::string::npos) << t->text;
  G.Plot_State.indices_hkl.write = false;
  G.Plot_State.sup = 0;
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = false;
  fs::remove_all(dir);
}

// The propagation vector of a profile's reflection follows its (hkl) label as one digit below
// 10 and two digits else; a number too wide for its digits fills them with "*".
TEST(GravielReflectionLists, ThePropagationVectorNumberOfALabelInItsDigits) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = true;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 4;
  G.Graviel_Params.nombre_de_points(4) = 1;
  G.Graviel_Params.X(1, 4) = 0.3, G.Graviel_Params.Y(1, 4) = 5.0;
  G.Graviel_Params.H_ref(1).hkl = "(  1  0  0)";
  G.Graviel_Params.H_ref(1).i_phase = 1;
  G.Graviel_Params.write_indices_reflexion(1) = 1;
  G.Plot_State.indices_hkl.write = true;
  const std::pair<int, const char*> cases[] = {{3, "(  1  0  0) + k3"}, {12, "(  1  0  0) + k12"},
                                               {123, "(  1  0  0) + k**"}, {-1, "(  1  0  0) + k*"}};
  for (const auto& [k, label] : cases) {
    G.Graviel_Params.H_ref(1).i_vk = k;
    platform::Drawing d;
    const std::vector<const platform::Primitive*> texts = labels_over_frame(G, d, 0.2, 2.0, 0.01);
    ASSERT_EQ(texts.size(), 1u) << k;
    EXPECT_EQ(texts[0]->text, label);
  }
  G.Plot_State.indices_hkl.write = false;
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = false;
}

// A single-crystal list of intensities against sin(theta)/lambda shown with one curve writes 0
// as the second intensity: slot 2 then holds an earlier file's curve, not this one's F2calc.
TEST(GravielReflectionLists, ASingleCrystalListOfOneCurveTakesNoSecondIntensityFromSlot2) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_intensity_stl = true;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Graviel_Params.nombre_de_points(1) = G.Graviel_Params.nombre_de_points(2) = 1;
  G.Graviel_Params.X(1, 1) = 0.3, G.Graviel_Params.Y(1, 1) = 10.5;
  G.Graviel_Params.X(1, 2) = 0.3, G.Graviel_Params.Y(1, 2) = 77.25;  // left by an earlier file
  G.Graviel_Params.H_ref(1).hkl = "(  1  0  0)";
  G.Graviel_Params.H_ref(1).i_phase = 1;
  G.Plot_Driver.first_X = 0.2, G.Plot_Driver.last_X = 0.5;
  const auto dir = graviel_test::scratch("sc_one_curve");
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  liste_hkl(G);
  fs::current_path(here);
  const std::vector<std::string> lines = file_lines(dir / "bragg.hkl");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 47), "      1       0.3000      10.5000       0.0000 ");
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_intensity_stl = false;
  fs::remove_all(dir);
}

// A Corvek-type file opened by the file menu: its fitted peaks, pattern 5, are listed with their
// integrated intensities and labelled with their positions.
TEST(GravielReflectionLists, FittedPeaksOfACorvekFileReadByTheMenu) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box(), 6, 50, 10);
  const auto dir = graviel_test::scratch("cvx_positions");
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 5;
  G.Data_Import.cvx_loaded = true;  // what the reader of format 100 leaves, the command line's switch not set
  G.Graviel_Params.data_file(1).format = 100;
  G.Graviel_Params.nombre_de_points(5) = 2;
  G.Graviel_Params.X(1, 5) = 0.3, G.Graviel_Params.Y(1, 5) = 5.0;
  G.Graviel_Params.X(2, 5) = 0.4, G.Graviel_Params.Y(2, 5) = 5.0;
  G.Pattern_Readers.cvx_peaks = {Cvx_Peak{1000.0, 0.1, 0.5}, Cvx_Peak{2000.0, 0.1, 0.5}};
  G.Plot_Driver.first_X = 0.2, G.Plot_Driver.last_X = 0.5;
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  display_liste_reflexions(G);
  fs::current_path(here);
  const std::vector<std::string> lst = file_lines(dir / "reflections_positions.lst");
  ASSERT_EQ(lst.size(), 4u);
  EXPECT_EQ(lst[3], " " + fixfmt::I(2, 3) + " " + fixfmt::F(0.4, 16, 5) + " " + fixfmt::F(2000.0, 16, 5));
  G.Reflection_Lists.write_position = true;
  platform::Drawing d;
  const std::vector<const platform::Primitive*> texts = labels_over_frame(G, d, 0.2, 2.0, 0.01);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]->text, "      0.4000");
  G.Reflection_Lists.write_position = G.Data_Import.cvx_loaded = false;
  fs::remove_all(dir);
}

// The labels' wavelength: that of the one pattern shown, else of the first drawn pattern, and
// with none drawn that of the pattern found the time before (not pattern 1's).
TEST(GravielReflectionLists, WavelengthOfTheFirstDrawnPatternOrTheOneFoundBefore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Plot_State.Npat = 3;
  G.Plot_State.nb_pattern_to_plot = 2;
  const double lambda[] = {1.54, 2.0, 0.7};
  for (int p = 1; p <= 3; ++p) G.Graviel_Params.longueur_d_onde(p) = lambda[p - 1], G.Graviel_Params.trace_pattern(p) = p >= 2;
  EXPECT_DOUBLE_EQ(shown_wavelength(G), 2.0);
  for (int p = 1; p <= 3; ++p) G.Graviel_Params.trace_pattern(p) = 0;
  EXPECT_DOUBLE_EQ(shown_wavelength(G), 2.0);
  G.Plot_State.nb_pattern_to_plot = 1;
  G.Plot_State.num_file_on_screen = 3;
  EXPECT_DOUBLE_EQ(shown_wavelength(G), 0.7);
}

TEST(GravielReflectionLists, MicrostructureLabelsSitOnTheirPoints) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Plot_State.file_type.MIC = true;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 2;
  G.Plot_State.num_file_on_screen = 2;
  G.Graviel_Params.nombre_de_points(1) = 2, G.Graviel_Params.nombre_de_points(2) = 2;
  G.Graviel_Params.X(1, 1) = 0.2, G.Graviel_Params.X(2, 1) = 0.6, G.Graviel_Params.Y(1, 1) = G.Graviel_Params.Y(2, 1) = 900.0;  // pattern 1 is not the one shown
  G.Graviel_Params.X(1, 2) = 0.3, G.Graviel_Params.X(2, 2) = 0.7, G.Graviel_Params.Y(1, 2) = 1.0, G.Graviel_Params.Y(2, 2) = 3.0;
  G.Reflection_Lists.write_position = true, G.Plot_State.indices_hkl.write = false;
  G.Plot_State.X_space = 2;
  platform::Drawing d;
  const std::vector<const platform::Primitive*> texts = labels_over_frame(G, d, 0.0, 1.0, 0.2);
  ASSERT_EQ(texts.size(), 2u);
  for (int i = 1; i <= 2; ++i) {
    const platform::Primitive& t = *texts[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(t.text, fixfmt::F(G.Graviel_Params.X(i, 2), 12, 4));  // the position's 12 columns
    EXPECT_NEAR(t.points[0].x, G.Graviel_Params.X(i, 2) + 0.1 - 0.01, 1e-9);
    EXPECT_NEAR(t.points[0].y, 1.0 - (0.85 - 0.2 * G.Graviel_Params.Y(i, 2) - 0.025), 1e-9);
  }
  EXPECT_EQ(G.Graviel_Params.Y(1, 2), 1.0);  // the heights of the points are kept
  EXPECT_EQ(G.Graviel_Params.Y(2, 2), 3.0);
  G.Plot_State.file_type.MIC = G.Reflection_Lists.write_position = false;
  G.Plot_State.X_space = 1;
}

// With one pattern shown, the reflections of a list (pattern 2) take their label height from
// the observed curve alone: pattern 2 is the list itself, and its slot at the observed curve's
// index holds no intensity.
TEST(GravielReflectionLists, AListOverOnePatternTakesTheObservedHeight) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Graviel_Params.nombre_de_points(1) = 4;
  for (int i = 1; i <= 4; ++i) G.Graviel_Params.X(i, 1) = 0.1 * i + (i > 2 ? 0.1 : 0.0), G.Graviel_Params.Y(i, 1) = 5.0;
  G.Graviel_Params.nombre_de_points(2) = 1;
  G.Graviel_Params.X(1, 2) = 0.3, G.Graviel_Params.Y(1, 2) = 1.0;
  G.Graviel_Params.Y(3, 2) = 500.0;  // beyond the list's one point
  G.Reflection_Lists.write_position = true, G.Plot_State.indices_hkl.write = false;
  G.Plot_State.X_space = 2;
  platform::Drawing d;
  const std::vector<const platform::Primitive*> texts = labels_over_frame(G, d, 0.0, 1.0, 0.01);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(texts[0]->points[0].y, 1.0 - (0.85 - 0.01 * 5.0 - 0.025), 1e-9);
  EXPECT_EQ(G.Graviel_Params.Y(1, 2), 5.0);
  G.Reflection_Lists.write_position = false;
  G.Plot_State.X_space = 1;
}

// The ticks of a Jana profile follow the per-phase position and d choices also while the
// peaks of an automatic search are listed (those are another pattern).
TEST(GravielReflectionLists, ProfileTicksTakeThePhaseChoicesDuringAPeakSearch) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.JANA2000_2006 = true;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 4;
  G.Plot_State.num_file_on_screen = 1;
  for (int p = 1; p <= 4; ++p) {
    G.Graviel_Params.trace_pattern(p) = 1;
    G.Graviel_Params.nombre_de_points(p) = 2;
    G.Graviel_Params.X(1, p) = 30.0, G.Graviel_Params.X(2, p) = 40.0;
    G.Graviel_Params.Y(1, p) = G.Graviel_Params.Y(2, p) = 5.0;
    G.Graviel_Params.longueur_d_onde(p) = 1.5406;
  }
  for (int i = 1; i <= 2; ++i) G.Graviel_Params.H_ref(i).i_phase = 1;
  G.Graviel_Params.write_position_reflexion(1) = 0;
  G.Graviel_Params.write_d_reflexion(1) = 1;
  G.Calc_State.peaks_search_on = true;
  G.Settings.peak_search_write_d = false;
  G.Reflection_Lists.write_position = true, G.Plot_State.indices_hkl.write = false;
  G.Plot_State.X_space = 1;
  platform::Drawing d;
  const std::vector<const platform::Primitive*> texts = labels_over_frame(G, d, 20.0, 0.02, 0.01);
  ASSERT_EQ(texts.size(), 2u);
  // The phase's d alone: its leading blank kept, d moved to the left of its 12 columns.
  EXPECT_EQ(texts[0]->text, " [d = " + fixfmt::pad(adjustl(fixfmt::F(1.5406 / (2.0 * std::sin(30.0 * M_PI / 360.0)), 12, 4)), 12) + " A]");
  G.Calc_State.peaks_search_on = false;
  G.Reflection_Lists.write_position = false;
  G.Plot_State.file_type.RIETVELD = false;
  G.Plot_State.prof_fit_type.JANA2000_2006 = false;
}

}  // namespace

namespace {

using namespace graviel;

std::vector<std::string> info_lines(graviel::Graviel_Job& G) {
  std::vector<std::string> out;
  platform::Window* w = platform::window(G.Identification.hkl_info_window);
  if (!w) return out;
  std::istringstream in(w->text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A microstructure plot of the reflections (1 0 0) .. (4 0 0): a click on (2 0 0) lists it, its
// multiple (4 0 0), then from the third point down the other multiples of the fundamental
// (1 0 0), which is listed last.
TEST(GravielIdentificationBranches, MicrostructureReflectionsWithHarmonics) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().popup(0));
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.file_type.MIC = true;
  G.Menu_State.WHP_plot = true;
  G.Raw_Readers.hkl_columns = true;
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.sup_file = 1;
  G.Graviel_Params.nombre_de_points(1) = 4;
  G.Graviel_Params.trace_pattern(1) = 1;
  for (int i = 1; i <= 4; ++i) {
    G.Graviel_Params.X(i, 1) = 0.1 * i;
    G.Graviel_Params.Y(i, 1) = 0.001 * (5 - i);
    G.Graviel_Params.H_ref(i).h = i;
    G.Graviel_Params.H_ref(i).k = G.Graviel_Params.H_ref(i).l = 0;
    G.Graviel_Params.H_ref(i).hkl = "(  " + std::to_string(i) + "  0  0)";
  }
  dessin(G);
  G.Identification.hkl_info_window = 0;
  double fx = 0, fy = 0;
  get_coord_pixel(G, "X", G.Graviel_Params.X(2, 1), fx);
  get_coord_pixel(G, "Y", 0.9, fy);  // X alone decides
  identification_click(G, fx, fy);
  const std::vector<std::string> lines = info_lines(G);
  // The Williamson-Hall plot's own column header.
  EXPECT_EQ(platform::window(G.Identification.hkl_info_window)->title,
            " number  1/d (\u00C5-1)          beta_star x1000      (h k l)");
  ASSERT_EQ(lines.size(), 4u);
  auto has = [&](std::size_t n, const std::string& hkl, const std::string& tail) {
    SCOPED_TRACE(lines[n]);
    EXPECT_NE(lines[n].find(hkl), std::string::npos);
    if (tail.empty())
      EXPECT_EQ(lines[n].find("<<"), std::string::npos);
    else
      EXPECT_NE(lines[n].find(tail), std::string::npos);
  };
  has(0, "(  2  0  0)", "");
  EXPECT_EQ(lines[0].size(), 128u);  // the clicked reflection's text in its 256 characters, cut by the window
  // The related reflections' lines show their tags within the window's 128 characters.
  has(1, "(  4  0  0)", " << n = 2");
  has(2, "(  3  0  0)", " << 1/n = 3");
  has(3, "(  1  0  0)", " << 1/n = 2");
  EXPECT_EQ(G.Identification.popup_item_count, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 4);  // the derived pattern holds the four named points
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 2), 0.2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(4, 2), 0.1);
  EXPECT_EQ(G.Graviel_Params.MIC_pattern(2).color, 0xFF);  // the style a microstructure plot draws with
  // The list of the clicked reflection opens 10 pixels right of the pointer, and the reflection
  // buttons come up.
  const std::vector<platform::Record> pops = platform::Scripted.of("popup-menu");
  ASSERT_EQ(pops.size(), 1u);
  char at[64];
  std::snprintf(at, sizeof at, " %g,%g", fx + 10.0 / 800.0, 1.0 - fy);
  EXPECT_EQ(pops[0].detail, "0 " + std::to_string(Plot_Popup_Menu) + at + " none");
  ASSERT_EQ(platform::Resources.menus[Plot_Popup_Menu].items.size(), 1u);
  EXPECT_EQ(platform::Resources.menus[Plot_Popup_Menu].items[0].text, trim(lines[0]));
  EXPECT_TRUE(G.Menu_State.hkl_buttons);
  G.Plot_State.file_type.MIC = G.Raw_Readers.hkl_columns = false;
}

// The square F2 plot of a single-crystal result: points under the pointer in both axes; a click
// away from every point names nothing and builds no derived pattern.
TEST(GravielIdentificationBranches, SingleCrystalSquarePlot) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().popup(0));
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = true;
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.sup_file = 1;
  G.Graviel_Params.nombre_de_points(1) = 3;
  G.Graviel_Params.trace_pattern(1) = 1;
  const double f2[] = {10.0, 50.0, 50.1};
  for (int i = 1; i <= 3; ++i) {
    G.Graviel_Params.X(i, 1) = f2[i - 1];
    G.Graviel_Params.Y(i, 1) = f2[i - 1] + 1.0;
    G.Graviel_Params.H_ref(i).hkl = "(  " + std::to_string(i) + "  1  0)";
    G.Graviel_Params.H_ref(i).i_phase = 1;
  }
  dessin(G);
  G.Identification.hkl_info_window = 0;
  double fx = 0, fy = 0;
  get_coord_pixel(G, "X", 50.05, fx);
  get_coord_pixel(G, "Y", 51.05, fy);
  identification_click(G, fx, fy);
  EXPECT_EQ(G.Identification.popup_item_count, 2);  // the two close points, in index order
  EXPECT_EQ(platform::window(G.Identification.hkl_info_window)->title,
            " number   F2obs        F2calc    (h k l)       phase    kx  ky  kz");
  ASSERT_EQ(G.Identification.plot_popup_menu.size(), 2u);
  EXPECT_NE(G.Identification.plot_popup_menu[0].find("(  2  1  0)"), std::string::npos);
  EXPECT_NE(G.Identification.plot_popup_menu[1].find("(  3  1  0)"), std::string::npos);
  // The text in its 256 characters, then the phase: the entry holds the whole line (trimmed),
  // the window its first 128 characters, which end inside the text.
  const std::string line2 = " " + fixfmt::I(2, 6) + " " + fixfmt::F(50.0, 12, 4) + " " + fixfmt::F(51.0, 12, 4) + "   " +
                            fixfmt::pad("(  2  1  0)", 256) + "  1";
  EXPECT_EQ(G.Identification.plot_popup_menu[0], line2);
  const std::vector<std::string> lines = info_lines(G);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], line2.substr(0, 128));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 2);
  EXPECT_EQ(G.Identification.selected_tics_file, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(2).name, "selected_(hkl) ");  // the file name of the derived pattern
  get_coord_pixel(G, "X", 30.0, fx);
  get_coord_pixel(G, "Y", 30.0, fy);
  identification_click(G, fx, fy);
  EXPECT_EQ(G.Identification.popup_item_count, 0);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 0);
  EXPECT_EQ(platform::Scripted.of("popup-menu").size(), 1u);  // no list for an empty click
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = false;
}

// Without a spare slot a click on single-crystal points still lists them, brings up the
// reflection buttons and redraws; only the derived pattern and the pop-up list are not made.
TEST(GravielIdentificationBranches, WithoutASpareSlotTheButtonsStillComeUp) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().popup(0));
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = true;
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.sup_file = 0;
  G.Graviel_Params.nombre_de_points(1) = 2;
  G.Graviel_Params.trace_pattern(1) = 1;
  for (int i = 1; i <= 2; ++i) {
    G.Graviel_Params.X(i, 1) = 10.0 * i;
    G.Graviel_Params.Y(i, 1) = 10.0 * i + 1.0;
    G.Graviel_Params.H_ref(i).hkl = "(  " + std::to_string(i) + "  1  0)";
  }
  dessin(G);
  G.Identification.hkl_info_window = 0;
  G.Menu_State.hkl_buttons = false;
  G.Graviel_Params.nombre_de_points(2) = 0;
  // A mark in the picture: the redraw paints it anew, without the mark.
  platform::Drawing& d = platform::window(0)->drawing;
  ASSERT_FALSE(d.primitives.empty());
  d.primitives.push_back(d.primitives.back());
  d.primitives.back().colour = 0x123456;
  double fx = 0, fy = 0;
  get_coord_pixel(G, "X", 20.0, fx);
  get_coord_pixel(G, "Y", 21.0, fy);
  identification_click(G, fx, fy);
  EXPECT_EQ(info_lines(G).size(), 1u);
  EXPECT_TRUE(G.Menu_State.hkl_buttons);
  EXPECT_TRUE(std::none_of(d.primitives.begin(), d.primitives.end(), [](const auto& p) { return p.colour == 0x123456; }));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 0);
  EXPECT_TRUE(platform::Scripted.of("popup-menu").empty());
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = false;
}

// A click on a profile's tick, by the file's format: the powder CIF's line has the reflection's
// text trimmed, then the phase, the label and the vector's components; the XND's and the other
// formats' lines have the text in its 256 characters, so that the window's 128 characters end
// inside it, and the pop-up entry holds the whole line.
TEST(GravielIdentificationBranches, TickLinesByProfileFormat) {
  struct Case {
    bool xnd, cif;
    std::string tail;  // what follows the reflection's text
    bool padded;
  } cases[] = {
      {false, false, " " + fixfmt::I(2, 2) + "    " + std::string(32, ' ') + fixfmt::I(3, 3), true},
      {true, false, "  " + fixfmt::I(2, 3) + "  " + fixfmt::I(3, 3), true},
      {false, true, " " + fixfmt::I(2, 2) + "    " + std::string(32, ' ') + fixfmt::F(0.5, 10, 5) + fixfmt::F(0.0, 10, 5) + fixfmt::F(0.25, 10, 5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xnd ? "XND" : c.cif ? "CIF" : "refinement profile");
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    graviel_test::start(G, platform::Script().popup(0));
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 4;
    G.Plot_State.file_type.RIETVELD = true;
    G.Plot_State.prof_fit_type.Tavrel = !c.xnd && !c.cif;
    G.Plot_State.prof_fit_type.CIF = c.cif;
    G.Calc_State.rietveld_xnd = G.Calc_State.XND_hkl_exist = c.xnd;
    G.Plot_State.Lecture_ok = true;
    G.Plot_State.sup_file = 1;
    for (int p = 1; p <= 3; ++p) {
      G.Graviel_Params.nombre_de_points(p) = 3;
      G.Graviel_Params.trace_pattern(p) = 1;
      for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, p) = 10.0 * i, G.Graviel_Params.Y(i, p) = 100.0 * i;
    }
    G.Graviel_Params.nombre_de_points(4) = 1;
    G.Graviel_Params.trace_pattern(4) = 1;
    G.Graviel_Params.X(1, 4) = 20.0;
    G.Graviel_Params.Y(1, 4) = 50.0;
    G.Graviel_Params.H_ref(1).hkl = "(  1  1  0)";
    G.Graviel_Params.H_ref(1).i_phase = 2;
    G.Graviel_Params.H_ref(1).i_wave = 3;
    G.Graviel_Params.H_ref(1).k_components = {0.5, 0.0, 0.25};
    dessin(G);
    G.Identification.hkl_info_window = 0;
    double fx = 0, fy = 0;
    get_coord_pixel(G, "X", G.Graviel_Params.X(1, 4), fx);
    get_coord_pixel(G, "Y", G.Graviel_Params.Y(1, 4), fy);
    identification_click(G, fx, fy);
    const std::string line = " " + fixfmt::I(1, 6) + " " + fixfmt::F(20.0, 12, 4) + "   " +
                             (c.padded ? fixfmt::pad("(  1  1  0)", 256) : std::string("(  1  1  0)")) + c.tail;
    const std::vector<std::string> lines = info_lines(G);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], line.substr(0, 128));
    ASSERT_EQ(G.Identification.popup_item_count, 1);
    EXPECT_EQ(G.Identification.plot_popup_menu[0], trim(line));
  }
}

// The intensity against sin(theta)/lambda of a single-crystal result shows three curves: the
// named points, the fourth slot, are drawn red with filled circles, the profile-plot style.
TEST(GravielIdentificationBranches, SingleCrystalIntensityPlotMarksInTheProfileStyle) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().popup(0));
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 3;
  G.Plot_State.file_type.RIETVELD = true;
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_intensity_stl = true;
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.sup_file = 1;
  for (int p = 1; p <= 3; ++p) {
    G.Graviel_Params.nombre_de_points(p) = 3;
    G.Graviel_Params.trace_pattern(p) = 1;
    for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, p) = 0.1 * i, G.Graviel_Params.Y(i, p) = 100.0 * i + p;
  }
  G.Graviel_Params.PRF_pattern(4) = Curve_Features{0x00AA00, 8, 1.0, 4, 1};  // the ticks' style of a powder plot
  dessin(G);
  double fx = 0, fy = 0;
  get_coord_pixel(G, "X", 0.2, fx);
  get_coord_pixel(G, "Y", 201.0, fy);
  identification_click(G, fx, fy);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 1);
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(4).color, 0xFF);
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(4).type, 5);
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(4).style, 0);
  G.Plot_State.file_type.RIETVELD = false;
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_intensity_stl = false;
}

}  // namespace

namespace {

using namespace graviel;

// The frame-edge cursor: west-east on the left and right edges, north-south on the top and
// bottom edges, the arrow again inside; a resize cursor stays until the pointer leaves the edges.
TEST(GravielPointer, FrameEdgesShowResizeCursors) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Plot_State.Lecture_ok = true;
  G.Graviel_Params.nombre_de_points(1) = 2;
  G.Graviel_Params.trace_pattern(1) = 1;
  G.Graviel_Params.X(1, 1) = 10.0;
  G.Graviel_Params.X(2, 1) = 20.0;
  G.Graviel_Params.Y(1, 1) = 1.0;
  G.Graviel_Params.Y(2, 1) = 2.0;
  dessin(G);
  G.Plot_Driver.modif_curseur = false;
  const double mid_x = 0.5 * (G.Plot_Driver.frame_left + G.Plot_Driver.frame_right), mid_y = 0.5 * (G.Plot_Driver.frame_top + G.Plot_Driver.frame_bottom);
  modif_curseur_type(G, G.Plot_Driver.frame_left + 0.9 * G.Plot_Driver.Critere_x, mid_y);
  modif_curseur_type(G, G.Plot_Driver.frame_right, G.Plot_Driver.frame_top);  // still on an edge: no new cursor
  modif_curseur_type(G, mid_x, mid_y);
  modif_curseur_type(G, mid_x, mid_y);  // the arrow once
  modif_curseur_type(G, mid_x, G.Plot_Driver.frame_bottom - 0.9 * G.Plot_Driver.critere_y);
  modif_curseur_type(G, G.Plot_Driver.frame_left + 1.1 * G.Plot_Driver.Critere_x, G.Plot_Driver.frame_top + 1.1 * G.Plot_Driver.critere_y);
  std::vector<std::string> shapes;
  for (const platform::Record& r : platform::Scripted.of("cursor")) shapes.push_back(r.detail);
  EXPECT_EQ(shapes, (std::vector<std::string>{"0", "9", "0", "10", "0"}));  // the redraw's arrow first
  EXPECT_FALSE(G.Plot_Driver.modif_curseur);
}

}  // namespace
