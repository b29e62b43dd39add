// The program icon on the main window and the text windows, and the windows that come to the
// front when they get a line (the log, the reflection window, the table of the patterns) or after
// the guide's text of the profile fit.
#include <algorithm>

#include "graviel/calc/calc_state.h"
#include "graviel/plot/help_texts.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/info_windows.h"
#include "graviel/plot/point_picking.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/text_commands.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

std::vector<std::string> details(const std::string& kind) {
  std::vector<std::string> out;
  for (const platform::Record& r : platform::Scripted.of(kind)) out.push_back(r.detail);
  return out;
}

bool has_record(const std::string& kind, const std::string& detail) {
  const std::vector<std::string> d = details(kind);
  return std::find(d.begin(), d.end(), detail) != d.end();
}

std::string last_front() {
  const std::vector<std::string> f = details("front");
  return f.empty() ? "" : f.back();
}

TEST(GravielWindowIcon, TheMainWindowAndEveryTextWindowCarryTheProgramIcon) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  graviel_test::open_main_window(G);
  EXPECT_EQ(platform::window(0)->icon, "graviel_icon");
  G.Plot_State.log_file_name = (graviel_test::scratch("icon") / "graviel.log").string();
  G.Log_Status.log_file_window = G.Identification.hkl_info_window = G.Info_Windows.background_window = 0;
  write_log_file(G, "> a command");
  affichage_info_reflexions(G, "  1  0  0   10.000", 18);
  G.Calc_State.BG_num = 0;
  G.Calc_State.peaks_search_on = false;
  write_background_window(G, 0);
  for (int h : {G.Log_Status.log_file_window, G.Identification.hkl_info_window, G.Info_Windows.background_window}) {
    ASSERT_NE(platform::window(h), nullptr);
    EXPECT_EQ(platform::window(h)->icon, "graviel_icon") << h;
    EXPECT_TRUE(has_record("icon", std::to_string(h) + " graviel_icon")) << h;
  }
}

TEST(GravielWindowIcon, WindowsThatComeToTheFront) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Plot_State.log_file_name = (graviel_test::scratch("front") / "graviel.log").string();
  G.Log_Status.log_file_window = G.Identification.hkl_info_window = G.Info_Windows.file_infos_window = 0;
  // Each line of the log brings its window forward, also when the window is made again after
  // the user closed it.
  write_log_file(G, "first");
  EXPECT_EQ(last_front(), std::to_string(G.Log_Status.log_file_window));
  platform::close_window(G.Log_Status.log_file_window);
  write_log_file(G, "second");
  EXPECT_EQ(last_front(), std::to_string(G.Log_Status.log_file_window));
  // The reflection window and the peak window of a peak-fitting file, made or kept, after
  // their lines.
  G.Identification.cvx_info_window = 0;
  const struct {
    int* handle;
    void (*add)(Graviel_Job&, const std::string&, int);
  } windows[] = {{&G.Identification.hkl_info_window, affichage_info_reflexions},
                 {&G.Identification.cvx_info_window, affichage_info_reflexions_cvx}};
  for (const auto& w : windows) {
    w.add(G, "  1  0  0", 9);
    const int made = *w.handle;
    EXPECT_EQ(last_front(), std::to_string(made));
    write_log_file(G, "third");
    w.add(G, "  2  0  0", 9);
    EXPECT_EQ(*w.handle, made);
    EXPECT_EQ(last_front(), std::to_string(made));
  }
  // The table of the loaded patterns after its lines.
  G.Plot_State.Npat = 0;
  display_file_infos(G);
  EXPECT_EQ(last_front(), std::to_string(G.Info_Windows.file_infos_window));
}

TEST(GravielWindowIcon, TheProfileFitPutsTheMainWindowBeforeItsGuideText) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const graviel_test::fs::path dir = graviel_test::scratch("fit_guide");
  graviel_test::fs::create_directories(dir / "docs");
  graviel_test::write_file(dir / "docs" / "graviel.ins", "6.9 Profile fitting\n  pick the peaks\n6.10 Any next section\nmore\n");
  G.Plot_State.graviel_path_name = dir.string();
  install_calc_services(G);
  G.Plot_State.X_space = 1;
  G.Plot_State.data_2theta = true;
  for (bool help : {false, true}) {
    G.Text_Commands.help_files = help;
    platform::Scripted.records.clear();
    ASSERT_TRUE(rw_control(G, 612));
    EXPECT_EQ(details("front"), help ? std::vector<std::string>{"0"} : std::vector<std::string>{}) << help;
    G.Menu_State.corvek_calcul = false;
  }
  G.Text_Commands.help_files = false;
  // The section ends at the first line that starts with "6.10".
  ASSERT_NE(platform::window(G.Help_Texts.Graviel_ins_window), nullptr);
  const std::string shown = platform::window(G.Help_Texts.Graviel_ins_window)->text;
  EXPECT_NE(shown.find("pick the peaks"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("6.10"), std::string::npos) << shown;
  // The guide's window was opened before the main window came forward.
  const auto& r = platform::Scripted.records;
  const auto guide = std::find_if(r.begin(), r.end(), [](const platform::Record& x) { return x.kind == "window"; });
  const auto front = std::find_if(r.begin(), r.end(), [](const platform::Record& x) { return x.kind == "front"; });
  ASSERT_NE(guide, r.end());
  EXPECT_LT(guide - r.begin(), front - r.begin());
}

}  // namespace
