// Text windows stand where their fractions of the screen put them: a screen of 1000 by 800
// pixels is set in the scripted backend and each window's recorded position and size is
// compared with the pixels worked out by hand.
#include <functional>

#include "graviel/base/log_status.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/plot/help_texts.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/info_windows.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

struct Case {
  const char* what;
  std::function<int()> open;  // the handle of the window it opened
  int x, y, width, height;
  bool monospaced;
};

// The window opened last (the largest handle in use).
int newest() { return platform::Windows.empty() ? 0 : platform::Windows.rbegin()->first; }

TEST(GravielWindowPlaces, TextWindowsStandAtTheirScreenFractions) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box(1), 6, 50, 20);
  platform::Scripted.screen = {1000, 800};
  install_calc_services(G);  // as the start-up does: the calculations' windows come from the shell
  const fs::path dir = graviel_test::scratch("window_places");
  graviel_test::write_file(dir / "graviel.set", "! settings\n");
  const Case cases[] = {
      {"settings file", [&] { G.Plot_State.graviel_file_setup = (dir / "graviel.set").string(); graviel_set(G); return G.Help_Texts.graviel_set_window; }, 500, 40, 470, 400,
       false},
      {"limits drawn when the settings file is missing",
       [&] { G.Plot_State.graviel_file_setup = (dir / "none.set").string(); graviel_set(G); return G.Help_Texts.graviel_set_window; }, 500, 40, 470, 400, false},
      {"reflection window", [&] { G.Identification.hkl_info_window = 0; affichage_info_reflexions(G, " 1 reflection", 128); return G.Identification.hkl_info_window; }, 400, 0,
       570, 120, true},
      {"background points", [&] { G.Calc_State.peaks_search_on = false; write_background_window(G, 0); return G.Info_Windows.background_window; }, 600, 40, 400, 240, false},
      {"file information", [&] { display_file_infos(G); return G.Info_Windows.file_infos_window; }, 100, 0, 800, 120, true},
      {"centroid results (placed by the calculation)",
       [&G] { G.Calc_State.calc_services.open_text_window("centroid", "c", 0.5, 0.0, 0.5, 0.3, true, false); return newest(); }, 500, 0, 500, 240, false},
      {"log window, in the usual place",
       [&] { G.Plot_State.log_file_name = (dir / "graviel.log").string(); G.Log_Status.log_file_window = 0; write_log_file(G, "a line");
             return G.Log_Status.log_file_window; }, 200, 40, 600, 280, true},
      {"results written before any place was given",
       [&G] { G.Calc_State.calc_services.write_text_window("unplaced", "a line", 0); return newest(); }, 200, 40, 600, 280, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int handle = c.open();
    ASSERT_NE(handle, 0);
    ASSERT_NE(platform::window(handle), nullptr);
    const platform::Window& w = *platform::window(handle);
    EXPECT_EQ(w.x, c.x);
    EXPECT_EQ(w.y, c.y);
    EXPECT_EQ(w.width, c.width);
    EXPECT_EQ(w.height, c.height);
    EXPECT_EQ(w.editor_font == 1, c.monospaced);
    EXPECT_EQ(w.editor_font_points, c.monospaced ? 8 : 0);  // the monospaced ones here are all of 8 points
  }
}

}  // namespace
