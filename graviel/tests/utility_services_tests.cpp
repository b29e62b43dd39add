// Small services of the drawing code: the derived pattern of a reflection selection, the
// graduation reset, the time of day, the stored font of a text, and the outside programs and
// interpreter window started in the working folder.
#include <cmath>

#include <filesystem>
#include <fstream>

#include "graviel/links/program_runner.h"
#include "graviel/plot/legends.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/text_fonts.h"
#include "graviel/tools/tools_commands.h"
#include "platform/core/drawing.h"
#include "graviel/plot/selected_points.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

// Two loaded patterns, the second shown, with a microstructure style of its own.
struct Utility_Services : ::testing::Test {
  graviel_test::Test_Job test_job;
  Graviel_Job& G = test_job.G;
  void SetUp() override {
    graviel_test::start(G, platform::Script());
    two_patterns();
  }
  void two_patterns() {
    G.Plot_State.Npat = 2;
    G.Plot_State.num_file_on_screen = 2;
    for (int p = 1; p <= 2; ++p) {
      G.Graviel_Params.nombre_de_points(p) = 3;
      G.Graviel_Params.trace_pattern(p) = 1;
      for (int i = 1; i <= 3; ++i) {
        G.Graviel_Params.X(i, p) = 10.0 * p + i;
        G.Graviel_Params.Y(i, p) = 100.0 * p + i;
      }
    }
    G.Graviel_Params.MIC_pattern(2) = {0x00FF00, 7, 3.5, 2, 4};
    G.Graviel_Params.MIC_pattern(3) = {0x123456, 1, 1.0, 3, 6};
  }
};

TEST_F(Utility_Services, SelectedPointGoesToTheDerivedPattern) {
  G.Plot_State.sup_file = 1;
  G.Plot_State.sup = 0;
  int n = 0;
  create_selected_hkl_file(G, 3, n);
  create_selected_hkl_file(G, 1, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(G.Plot_State.sup, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 3), 23.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 3), 203.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 3), 21.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 3), 201.0);
  // Red, the shown pattern's marker and size, no line, the derived pattern's own pen width.
  const Curve_Features& f = G.Graviel_Params.MIC_pattern(3);
  EXPECT_EQ(f.color, 255);
  EXPECT_EQ(f.type, 7);
  EXPECT_DOUBLE_EQ(f.size, 3.5);
  EXPECT_EQ(f.style, 0);
  EXPECT_EQ(f.pen_width, 6);
}

TEST_F(Utility_Services, WithoutFreeSlotTheCountStillGrows) {
  G.Plot_State.sup_file = 0;
  G.Plot_State.sup = 0;
  G.Graviel_Params.X(1, 3) = -5.0;
  int n = 4;
  create_selected_hkl_file(G, 2, n);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 3), -5.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(5, 3), 0.0);
  EXPECT_EQ(G.Graviel_Params.MIC_pattern(3).color, 0x123456);
}

// The zoom dialog's fixed choices go back to automatic and the plot limits to the data's extrema.
TEST_F(Utility_Services, InitGradMakesEveryGraduationAutomatic) {
  G.Plot_State.nb_pattern_to_plot = 2;
  bool* choices[6] = {&G.Plot_State.grad_auto_X,       &G.Plot_State.grad_auto_Y,      &G.Plot_State.auto_first_grad_X,
                      &G.Plot_State.auto_last_grad_X, &G.Plot_State.auto_first_grad_Y, &G.Plot_State.auto_last_grad_Y};
  for (bool* c : choices) *c = false;
  G.Plot_State.zoom = true;
  G.Plot_Driver.focus = true;
  G.Plot_State.zoom_Xmin = 12.5;
  G.Plot_State.zoom_Xmax = 12.9;
  G.Plot_State.zoom_Ymin = G.Plot_State.zoom_Ymax = 150.0;
  // The extrema as the last calculation left them (not those of the patterns now in the store):
  // they are copied, not computed again.
  G.Plot_State.Xmini = 5.0;
  G.Plot_State.Xmaxi = 50.0;
  G.Plot_State.Ymini = -7.0;
  G.Plot_State.Ymaxi = 700.0;
  init_grad(G);
  for (bool* c : choices) EXPECT_TRUE(*c);
  EXPECT_FALSE(G.Plot_State.zoom);
  EXPECT_TRUE(G.Plot_Driver.focus);  // the one flag cleared is the zoom window's
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Xmin, 5.0);
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Xmax, 50.0);
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Ymin, -7.0);
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Ymax, 700.0);
}

// A stored font gives a text its face, its point size as stored (no floor, no ceiling) and its
// italic, underline, strike-out and bold switches, in the colour given (whatever its value).
TEST_F(Utility_Services, AStoredFontGivesEverySwitchAndItsSize) {
  struct Case {
    int size;
    bool italic, underline, strikeout, bold;
    int colour;
  };
  for (const Case& c : {Case{100, true, true, true, false, 0x102030}, Case{2, false, true, false, true, -5},
                        Case{10, true, false, false, false, 0}}) {
    G.Text_Fonts.legend_X.text = G.Text_Fonts.legend_Y.text = "";
    G.Text_Fonts.legend_main.text = "Title";
    G.Text_Fonts.legend_main.color = c.colour;
    G.Text_Fonts.legend_main.font = Text_Font{"Courier New", c.size, c.italic, c.underline, c.strikeout, c.bold};
    platform::Drawing d;
    display_legendes(G, d);
    ASSERT_EQ(d.primitives.size(), 1u) << c.size;
    const platform::Primitive& t = d.primitives[0];
    EXPECT_EQ(t.text, "Title");
    EXPECT_EQ(t.font_name, "Courier New");
    EXPECT_DOUBLE_EQ(t.char_height, platform::point_size_height(c.size)) << c.size;
    EXPECT_EQ(t.italic, c.italic) << c.size;
    EXPECT_EQ(t.underline, c.underline) << c.size;
    EXPECT_EQ(t.strike_out, c.strikeout) << c.size;
    EXPECT_EQ(t.bold, c.bold) << c.size;
    EXPECT_EQ(t.colour, c.colour) << c.size;
    // The platform's font of a handle keeps every switch.
    const Text_Font& stored = G.Text_Fonts.legend_main.font;
    EXPECT_EQ(text_font_of(font_handle_of(stored)), stored) << c.size;
  }
}

// The interpreter's window starts with an argument vector in the folder last used for files, a
// console ("D") editor in the working folder; the editor's command line is still written into
// gvl_temp.bat, which is not run.
TEST_F(Utility_Services, ConsoleProgramsStartInTheWorkingFolderAndTheInterpreterInTheLastFolder) {
  namespace fs = std::filesystem;
  const fs::path dir = graviel_test::scratch("utility_start");
  G.Plot_State.data_directory = dir.string() + "/";
  G.Plot_State.graviel_getenv = true;
  G.Plot_State.graviel_path_name = dir.string();
  G.Data_Import.current_folder = "/srv/last files/";
  platform::Scripted.records.clear();
  open_dos_window(G);
  G.Links.my_editor = "/opt/ed/my editor";
  G.Graviel_Params.version(G.Links.num_edit) = "DOS version";
  G.Graviel_Params.nb_dos_arg(G.Links.num_edit) = 0;
  edition_fichier(G, "a b.txt  ");
  G.Graviel_Params.version(G.Links.num_edit) = "Windows version";
  edition_fichier(G, "c.txt");
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].argv, std::vector<std::string>{"x-terminal-emulator"});
  EXPECT_EQ(runs[1].argv, (std::vector<std::string>{"/opt/ed/my editor", "a b.txt"}));
  EXPECT_EQ(runs[2].argv, (std::vector<std::string>{"/opt/ed/my editor", "c.txt"}));
  EXPECT_EQ(runs[0].folder, "/srv/last files/");
  for (std::size_t k = 1; k < runs.size(); ++k) EXPECT_EQ(runs[k].folder, dir.string() + "/") << runs[k].detail;
  std::ifstream batch(dir / "gvl_temp.bat");
  std::string line, last;
  while (std::getline(batch, line)) last = line;
  EXPECT_EQ(last, "\"/opt/ed/my editor\" \"a b.txt\"");
  G.Plot_State.graviel_getenv = false;
  fs::remove_all(dir);
}

TEST(GravielUtilityServices, TimeOfDayInSeconds) {
  EXPECT_FLOAT_EQ(seconds_of_day(1, 2, 3, 500), 3723.5f);
  EXPECT_FLOAT_EQ(seconds_of_day(0, 0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(seconds_of_day(23, 59, 59, 999), 86399.999f);
  float t = -1.0f;
  get_time(t);
  EXPECT_GE(t, 0.0f);
  EXPECT_LT(t, 86400.0f);
}

}  // namespace
