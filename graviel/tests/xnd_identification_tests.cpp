// An XND profile with its reflection file, both written here in their layouts: the reader marks
// the plot as an XND profile with reflections, the ticks are laid out by phase, and a click on a
// tick names it in the reflection window and the pop-up list with its phase and wavelength
// component. Without the reflection file slot 4 is the file's fourth column and nothing is named.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "graviel/base/macros.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/dialogs/appearance_dialogs.h"
#include "graviel/plot/identification.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "identification_support.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

struct Tick {
  int phase_index;  // as the file counts it, from 0
  int h, k, l, wave;
  double x;
};

const Tick ticks[] = {{0, 1, 1, 1, 1, 25.0}, {1, 2, 0, 0, 2, 25.0}, {0, 2, 2, 0, 1, 32.5}};

std::string hkl_file() {
  std::string t = "XND reflections\n  phase  h  k  l  wave  position\n";
  for (const Tick& r : ticks) {
    char b[64];
    std::snprintf(b, sizeof b, "%6s%1d %3d%3d%3d  %1d %8.4f\n", "", r.phase_index, r.h, r.k, r.l, r.wave, r.x);
    t += b;
  }
  return t;
}

// 201 points from 20 to 40 degrees: a peak over a flat background; four columns when the fourth
// (a background) is wanted.
std::string profile_file(bool fourth) {
  std::string t = "# XND test sample\n";
  for (int i = 0; i <= 200; ++i) {
    const double x = 20.0 + 0.1 * i, obs = 100.0 + 900.0 * std::exp(-std::pow((x - 25.0) / 0.3, 2));
    char b[96];
    std::snprintf(b, sizeof b, fourth ? "%.2f %.3f %.3f %.1f\n" : "%.2f %.3f %.3f\n", x, obs, obs - 5.0, 90.0 + 0.01 * i);
    t += b;
  }
  return t;
}

bool load_xnd(graviel::Graviel_Job& G, const fs::path& p) {
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  G.Plot_State.prof_fit_type.XND = true;
  if (!graviel_test::show_for_clicks(G, p, 106)) return false;
  G.Plot_State.zoom = true;
  G.Plot_State.zoom_Xmin = 20.0;
  G.Plot_State.zoom_Xmax = 40.0;
  dessin(G);
  return true;
}

using graviel_test::click;
using graviel_test::frac_x;
using graviel_test::frac_y;
using graviel_test::window_lines;

// The line of reflection n (from 1): number, position, indices in their 256-character text,
// phase and wavelength component.
std::string whole_line(int n) {
  const Tick& r = ticks[n - 1];
  char hkl[48], b[400];
  std::snprintf(hkl, sizeof hkl, "(%3d%3d%3d)", r.h, r.k, r.l);
  std::snprintf(b, sizeof b, " %6d %12.4f   %-256s  %3d  %3d", n, r.x, hkl, r.phase_index + 1, r.wave);
  return b;
}

// What the reflection window shows of it: its first 128 characters.
std::string expected_line(int n) { return whole_line(n).substr(0, 128); }

TEST(GravielXndProfile, ClickOnATickNamesItsPhaseAndWavelength) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().popup(0).popup(0).popup(0).popup(0), 8, 300, 10);
  const fs::path dir = graviel_test::scratch("xnd_ticks");
  graviel_test::write_file(dir / "s.PLG", profile_file(false));
  graviel_test::write_file(dir / "s.hkl", hkl_file());
  ASSERT_TRUE(load_xnd(G, dir / "s.PLG")) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts().back());
  EXPECT_TRUE(G.Calc_State.rietveld_xnd);
  EXPECT_TRUE(G.Calc_State.XND_hkl_exist);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 3);
  // One tick row per phase, the second below the first.
  EXPECT_EQ(G.Graviel_Params.Y(1, 4), G.Graviel_Params.Y(3, 4));
  EXPECT_LT(G.Graviel_Params.Y(2, 4), G.Graviel_Params.Y(1, 4));

  // The file-name list names slot 4 in the profile colours, as for a refinement's reflections.
  G.Graviel_Params.PRF_pattern(4).color = 0x123456;
  G.Graviel_Params.set_pattern(4).color = 0x654321;
  G.Plot_State.sup = 0;
  G.Appearance_Dialogs.modif_pattern_color = false;
  G.Text_Fonts.legend_filename.write = true;
  G.Text_Fonts.legend_PRF_filename.write = true;  // a profile plot follows the profile option
  dessin(G);
  // Slot 4's row (the fourth) carries its file name.
  const platform::Primitive* bragg = nullptr;
  const double row4 = 1.0 - (G.Text_Fonts.legend_filename.position_Y + 3 * 0.035);
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text && std::fabs(p.points[0].y - row4) < 1e-12) bragg = &p;
  ASSERT_NE(bragg, nullptr);
  EXPECT_EQ(bragg->text, trim(G.Graviel_Params.data_file(4).name));
  EXPECT_EQ(bragg->colour, 0x123456);

  // The lone tick of phase 1.
  click(G, frac_x(G, 32.5), frac_y(G, G.Graviel_Params.Y(3, 4)));
  std::vector<std::string> lines = window_lines(G);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], expected_line(3));
  EXPECT_EQ(platform::window(G.Identification.hkl_info_window)->title,
            " number  Bragg position     (h k l)       phase      wave_id");
  EXPECT_EQ(G.Identification.popup_item_count, 1);
  ASSERT_EQ(G.Identification.plot_popup_menu.size(), 1u);
  EXPECT_EQ(G.Identification.plot_popup_menu[0], trim(whole_line(3)));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(5), 1);  // the derived pattern holds the tick
  EXPECT_EQ(G.Graviel_Params.X(1, 5), 32.5);

  // Two phases' reflections at one position, each in its phase's row: a click on a row names the
  // reflection of that row only.
  click(G, frac_x(G, 25.0), frac_y(G, G.Graviel_Params.Y(2, 4)));
  lines = window_lines(G);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], expected_line(2));
  click(G, frac_x(G, 25.0), frac_y(G, G.Graviel_Params.Y(1, 4)));
  lines = window_lines(G);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], expected_line(1));
  EXPECT_EQ(G.Identification.plot_popup_menu[0], trim(whole_line(1)));
  EXPECT_EQ(platform::Scripted.of("popup-menu").size(), 3u);

  // A reflection window opened in d space carries the d header.
  platform::close_window(G.Identification.hkl_info_window);
  G.Plot_State.X_space = 3;
  click(G, frac_x(G, 32.5), frac_y(G, G.Graviel_Params.Y(3, 4)));
  G.Plot_State.X_space = 1;
  ASSERT_NE(platform::window(G.Identification.hkl_info_window), nullptr);
  EXPECT_EQ(platform::window(G.Identification.hkl_info_window)->title,
            cp1252_to_utf8(" number  d (\xC5)              (h k l)       phase      wave_id"));
}

TEST(GravielXndProfile, WithoutReflectionsTheFourthColumnStaysAndNothingIsNamed) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 300, 10);
  const fs::path dir = graviel_test::scratch("xnd_plain");
  graviel_test::write_file(dir / "b.PLG", profile_file(true));
  ASSERT_TRUE(load_xnd(G, dir / "b.PLG"));
  EXPECT_TRUE(G.Calc_State.rietveld_xnd);
  EXPECT_FALSE(G.Calc_State.XND_hkl_exist);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(4), 201);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(51, 4), 90.5);  // the fourth column, not tick heights
  position_y3y4(G);                   // as the tick-shift dialog lays the plot out again
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(51, 4), 90.5);
  click(G, frac_x(G, G.Graviel_Params.X(51, 4)), frac_y(G, G.Graviel_Params.Y(51, 4)));
  EXPECT_EQ(G.Identification.popup_item_count, 0);
  EXPECT_EQ(G.Identification.hkl_info_window, 0);  // no reflection window was opened

  // The next file read is not taken for an XND file: a GRA file's fourth column stays too.
  std::string g;
  for (int i = 0; i < 20; ++i) g += std::to_string(10.0 + 0.1 * i) + " 100 90 7\n";
  graviel_test::write_file(dir / "v.gra", g);
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  G.Plot_State.prof_fit_type.Vavude = true;
  G.Plot_State.current_file_name = (dir / "v.gra").string();
  G.Plot_State.Num_file_format = 104;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 0;
  G.Plot_State.run_Graviel_by_command_line = true;
  lecture_rietveld_file(G);
  G.Plot_State.run_Graviel_by_command_line = false;
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_FALSE(G.Calc_State.rietveld_xnd);
  EXPECT_FALSE(G.Calc_State.XND_hkl_exist);
  EXPECT_TRUE(G.Calc_State.rietveld_gra);
  position_y3y4(G);
  EXPECT_EQ(G.Graviel_Params.Y(5, 4), 7.0);
}

}  // namespace
