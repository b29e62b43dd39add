// The Text menu, the start screen and the quit check through the scripted backend.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graviel/links/stop_file.h"
#include "graviel/plot/point_picking.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/text_commands.h"
#include "graviel_fixture.h"
#include "platform/push_kit/push_kit.h"
#include "platform/scripted/scripted_backend.h"

namespace {

using namespace graviel;
using platform::Script;
namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// A text window of the plot, as the commands open them.
int child_window(const std::string& title) {
  platform::Window w;
  w.kind = platform::Window_Kind::Child;
  w.title = title;
  w.editor = true;
  return platform::open_window(w);
}

bool item_checked(int id) {
  const platform::Menu_Item* m = platform::Resources.menus.at(Main_Menu).item(id);
  return m && m->checked;
}

TEST(Text_Commands, File_Names_Switch_Follows_On_Profile_Plots) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, Script());
  G.Text_Fonts.legend_filename.write = false;
  ASSERT_TRUE(rw_control(G, 803));
  EXPECT_TRUE(G.Text_Fonts.legend_filename.write);
  EXPECT_TRUE(G.Text_Fonts.legend_PRF_filename.write);
  EXPECT_TRUE(item_checked(803));
  ASSERT_TRUE(rw_control(G, 803));
  EXPECT_FALSE(G.Text_Fonts.legend_filename.write);
  EXPECT_FALSE(G.Text_Fonts.legend_PRF_filename.write);
  EXPECT_FALSE(item_checked(803));
}

TEST(Text_Commands, Colours_And_Fonts_Are_Kept_On_Cancel) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Font_Choice f;
  f.family = "Serif";
  f.size = 14;
  graviel_test::start(G, Script().colour(0x00FF00).cancel_colour().font(f).cancel_font());
  G.Plot_State.grad_X.color = 5;
  ASSERT_TRUE(rw_control(G, 810));
  EXPECT_EQ(G.Plot_State.grad_X.color, 0x00FF00);
  ASSERT_TRUE(rw_control(G, 810));
  EXPECT_EQ(G.Plot_State.grad_X.color, 0x00FF00);
  G.Text_Fonts.legend_main.font = Text_Font{};
  G.Text_Fonts.legend_main.rotation = 30.0;
  ASSERT_TRUE(rw_control(G, 813));
  // The chosen font is kept as its description, at the title's angle.
  EXPECT_EQ(G.Text_Fonts.legend_main.font.face, "Serif");
  EXPECT_EQ(G.Text_Fonts.legend_main.font.size, 14);
  EXPECT_EQ(G.Text_Fonts.legend_main.font.angle, 30.0);
  const Text_Font chosen = G.Text_Fonts.legend_main.font;
  ASSERT_TRUE(rw_control(G, 813));
  EXPECT_EQ(G.Text_Fonts.legend_main.font, chosen);
  // Drawing gets the kit's handle of that description, the same one each time.
  const int handle = font_handle_of(chosen);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(font_handle_of(chosen), handle);
  EXPECT_EQ(text_font_of(handle).face, "Serif");
  G.Text_Fonts.legend_main.rotation = 0.0;
}

// A font chosen for the X legend (and only then) draws its Greek letters in that font.
TEST(Text_Commands, X_Legend_Font_Takes_Over_The_Greek_Letters) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Font_Choice f;
  f.family = "Serif";
  f.size = 12;
  graviel_test::start(G, Script().cancel_font().font(f).font(f));
  G.Legends.modif_font = false;
  ASSERT_TRUE(rw_control(G, 814));
  EXPECT_FALSE(G.Legends.modif_font);
  ASSERT_TRUE(rw_control(G, 815));
  EXPECT_FALSE(G.Legends.modif_font);
  // The redraw that follows the choice already draws the X legend in it.
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Plot_State.Lecture_ok = true;
  G.Graviel_Params.nombre_de_points(1) = 3;
  G.Graviel_Params.trace_pattern(1) = 1;
  for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, 1) = 10.0 * i, G.Graviel_Params.Y(i, 1) = i;
  G.Text_Fonts.legend_X.text = "2 Theta (deg.)";
  ASSERT_TRUE(rw_control(G, 814));
  EXPECT_TRUE(G.Legends.modif_font);
  EXPECT_EQ(G.Text_Fonts.legend_X.font.face, "Serif");
  std::vector<std::string> drawn;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text) drawn.push_back(p.text);
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "2q (\xC2\xB0)"), drawn.end());
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "2\xCE\xB8 (\xC2\xB0)"), drawn.end());
  G.Legends.modif_font = false;
}

// The three lines in Calibri at 50, 20 and 16 points, the first two bold, centred at 0.3, 0.5
// and 0.7 of the window from its top.
TEST(Text_Commands, Start_Screen_Shows_The_Three_Lines) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, Script());
  start_screen(G);
  struct Shown {
    std::string text;
    double height, y;
    bool bold;
  };
  std::vector<Shown> texts;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text) {
      texts.push_back({p.text, p.char_height, p.points[0].y, p.bold});
      EXPECT_EQ(p.font_name, "Calibri") << p.text;
      EXPECT_EQ(p.justify, 1) << p.text;
      EXPECT_DOUBLE_EQ(p.points[0].x, 0.5) << p.text;
    }
  ASSERT_EQ(texts.size(), 3u);
  const Shown expected[] = {{"Graviel,", platform::point_size_height(50), 0.7, true},
                            {"a graphic tool for powder diffraction", platform::point_size_height(20), 0.5, true},
                            {"[Version: Sept. 2013] ", platform::point_size_height(16), 0.3, false}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(texts[k].text, expected[k].text);
    EXPECT_DOUBLE_EQ(texts[k].height, expected[k].height) << expected[k].text;
    EXPECT_DOUBLE_EQ(texts[k].y, expected[k].y) << expected[k].text;
    EXPECT_EQ(texts[k].bold, expected[k].bold) << expected[k].text;
  }
  // A 50-point line is two and a half times as high as a 20-point one.
  EXPECT_DOUBLE_EQ(texts[0].height / texts[1].height, 2.5);
  // What is drawn into the window afterwards is back in its own font.
  const platform::Drawing& d = platform::window(0)->drawing;
  EXPECT_EQ(d.font_name, "");
  EXPECT_FALSE(d.bold);
  EXPECT_EQ(d.justify, 0);
  ASSERT_FALSE(platform::Scripted.of("draw").empty());
  EXPECT_NE(platform::Scripted.of("draw").back().detail.find(" font=\"Calibri\""), std::string::npos);
}

TEST(Tools_Commands, Help_Switch) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, Script());
  G.Text_Commands.help_files = false;
  ASSERT_TRUE(rw_control(G, 1124));
  EXPECT_TRUE(G.Text_Commands.help_files);
  EXPECT_TRUE(item_checked(1124));
  ASSERT_TRUE(rw_control(G, 1124));
  EXPECT_FALSE(G.Text_Commands.help_files);
  EXPECT_FALSE(item_checked(1124));
}

TEST(Reset, Writes_The_Working_Folder_And_Keeps_It) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("reset");
  const std::string folder = (dir / "work").string() + "/";
  struct Case {
    std::string program_folder, selected;
    std::vector<std::string> lines;
  };
  const Case cases[] = {{dir.string(), "", {folder}},
                        {dir.string(), folder + "b.dat", {folder, folder + "b.dat", "   1"}},
                        {"", "", {}}};  // no program folder: no file
  for (const Case& c : cases) {
    graviel_test::start(G, Script());
    fs::remove(dir / "graviel.dir");
    G.Plot_State.graviel_path_name = c.program_folder;
    G.Plot_State.data_directory = folder;
    G.Plot_State.scroll_name.selected = c.selected;
    G.Plot_State.Num_file_format = 1;
    reinitialisation(G);
    EXPECT_EQ(lines_of(dir / "graviel.dir"), c.lines);
    EXPECT_EQ(G.Plot_State.data_directory, folder);
    EXPECT_EQ(G.Plot_State.Npat, 0);
  }
  G.Plot_State.graviel_path_name.clear();
}

TEST(Reset, Closes_The_Child_Windows_Then_Ends_The_Mouse_Capture) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, Script());
  G.Plot_State.graviel_path_name.clear();
  const auto child = child_window;
  G.Help_Texts.Graviel_ins_window = child("Graviel help");
  G.Hkl_Generation.hkl_generation_parameters.hkl_window = child("hkl list");
  G.Calc_Commands.text_windows["centroid"] = child("centroid");
  G.Cell_Tools.sg_info_window = child("space group");
  const int gone = child("closed by the user");
  G.Molecular_Weight.mw_window = gone;
  G.Help_Texts.windic_ins_window = child("indexing help");  // stays, as the log does
  platform::close_window(gone);
  const int help = G.Help_Texts.Graviel_ins_window, hkl = G.Hkl_Generation.hkl_generation_parameters.hkl_window,
            sg = G.Cell_Tools.sg_info_window;
  push_kit::capture_mouse_events(0);
  platform::Scripted.records.clear();
  reinitialisation(G);
  for (int h : {help, hkl, sg}) EXPECT_EQ(platform::window(h), nullptr) << h;
  EXPECT_NE(platform::window(G.Help_Texts.windic_ins_window), nullptr);
  EXPECT_NE(platform::window(0), nullptr);
  EXPECT_FALSE(platform::Mouse_Capture.has_value());
  // Every close comes before the release of the mouse.
  std::vector<std::string> order;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "close" || r.kind == "mouse-release") order.push_back(r.kind + " " + r.detail);
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back(), "mouse-release 0");
  EXPECT_EQ(std::count(order.begin(), order.end(), "mouse-release 0"), 1);
  EXPECT_EQ(std::count_if(order.begin(), order.end(), [](const std::string& s) { return s.rfind("close", 0) == 0; }), 4);
}

// The reflection-positions list, the report of the constant-time normalisation and the reading
// box go with the reset too.
TEST(Reset, Closes_The_Reflection_List_The_Normalisation_Report_And_The_Reading_Box) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, Script());
  G.Plot_State.graviel_path_name.clear();
  const int list = G.Reflection_Lists.reflexions_list_window = child_window("reflections list");
  const int report = G.Raw_Readers.normalisation_window = child_window(" Constant time normalization of UXD data:  ");
  create_reading_data_box(G, "process");
  ASSERT_TRUE(platform::loaded_dialog(reading_data_box));
  reinitialisation(G);
  EXPECT_EQ(platform::window(list), nullptr);
  EXPECT_EQ(platform::window(report), nullptr);
  EXPECT_EQ(G.Reflection_Lists.reflexions_list_window, 0);
  EXPECT_EQ(G.Raw_Readers.normalisation_window, 0);
  EXPECT_FALSE(platform::loaded_dialog(reading_data_box));
}

// The boxes of a running refinement lie in the reset's two scratch windows: the reset closes
// them with the reading box, so that no stop is offered for a run of before.
TEST(Reset, Closes_The_Stop_Box_Of_A_Refinement) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("reset_stop");
  const fs::path here = fs::current_path();
  const char* tavrel = std::getenv("TAVREL");
  const std::string kept = tavrel ? tavrel : "";
  ::unsetenv("TAVREL");
  fs::current_path(dir);  // the status file tavrel.tmp is written here
  graviel_test::start(G, Script());
  G.Plot_State.graviel_path_name.clear();
  stop_dialog_box();
  ASSERT_NE(platform::loaded_dialog(Stop_Box), nullptr);
  reinitialisation(G);
  EXPECT_EQ(platform::loaded_dialog(Stop_Box), nullptr);
  fs::current_path(here);
  if (tavrel) ::setenv("TAVREL", kept.c_str(), 1);
  fs::remove_all(dir);
}

// A child window the user closed leaves its handle in the job; a window opened after it never
// takes that handle, so the reset's close of the stale handle leaves the newer window open.
TEST(Reset, A_Stale_Child_Handle_Closes_No_Newer_Window) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, Script());
  G.Plot_State.graviel_path_name.clear();
  platform::Window w;
  w.kind = platform::Window_Kind::Child;
  w.editor = true;
  w.title = "hkl list";
  const int hkl = platform::open_window(w);
  G.Hkl_Generation.hkl_generation_parameters.hkl_window = hkl;
  platform::close_window(hkl);  // by the user: the job still holds the handle
  w.title = "indexing help";
  G.Help_Texts.windic_ins_window = platform::open_window(w);
  EXPECT_NE(G.Help_Texts.windic_ins_window, hkl);
  reinitialisation(G);
  EXPECT_NE(platform::window(G.Help_Texts.windic_ins_window), nullptr);
  EXPECT_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_window, 0);
}

// What described the data released by a reset goes with it: the next file loaded would otherwise
// be drawn under the old file's title and legends, with its excluded regions.
TEST(Reset, Forgets_The_Legends_And_Excluded_Regions_Of_The_Released_Data) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, Script());
  G.Plot_State.graviel_path_name.clear();
  G.Text_Fonts.legend_main.text = "PbSO4 at 300 K";
  G.Text_Fonts.legend_X.text = "2Theta (deg.)";
  G.Text_Fonts.legend_Y.text = "Counts";
  G.Plot_Driver.nombre_de_regions_exclues = 2;
  G.Data_Import.x_step = 0.02;
  G.Data_Import.prf_loaded = true;
  reinitialisation(G);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "");
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "");
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "");
  EXPECT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 0);
  EXPECT_EQ(G.Data_Import.x_step, 0.0);
  EXPECT_FALSE(G.Data_Import.prf_loaded);
}

// The points picked before a reset are offered once, by the Reset command; after it the quit
// check has none left to offer.
TEST(Reset, Forgets_The_Picked_Points) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("resetpoints");
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  graviel_test::start(G, Script().box(platform::Answer_No).box(platform::Answer_No).box(platform::Answer_Yes));
  G.Plot_State.skip_exit_message = false;
  G.Plot_State.graviel_path_name.clear();
  G.Calc_State.background_X = G.Calc_State.background_Y = ksx::Array<double, 1>(2);
  G.Point_Picking.select_point_X = G.Point_Picking.select_point_Y = ksx::Array<double, 1>(3);
  G.Calc_State.BG_num = 2;
  G.Calc_State.selected_points_number = 3;
  G.Calc_State.npeak = 3;
  ASSERT_TRUE(rw_control(G, 127));
  EXPECT_EQ(G.Calc_State.BG_num, 0);
  EXPECT_EQ(G.Calc_State.selected_points_number, 0);
  EXPECT_EQ(G.Calc_State.npeak, 0);
  shutdown_check(G);
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"Save the background points?",
                                                                 "Save the selected points?",
                                                                 "Do you really want to quit Graviel?"}));
  fs::current_path(here);
}

TEST(Quit_Check, No_Keeps_Everything_Yes_Writes_The_Last_Folder) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("quit");
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  graviel_test::write_file(dir / "bragg.hkl", "x\n");
  struct Case {
    std::string selected;
    std::vector<std::string> lines;
  };
  const std::string folder = (dir / "data").string() + "/";
  const Case cases[] = {{"", {folder}}, {folder + "run.xy", {folder, "run.xy", "   1"}}};
  for (const Case& c : cases) {
    graviel_test::start(G, Script().box(platform::Answer_No).box(platform::Answer_Yes));
    G.Plot_State.skip_exit_message = false;
    G.Plot_State.graviel_path_name = dir.string();
    G.Plot_State.data_directory = folder;
    G.Plot_State.scroll_name.selected = c.selected;
    G.Plot_State.Num_file_format = 1;
    fs::remove(dir / "graviel.dir");
    shutdown_check(G);  // No
    EXPECT_FALSE(fs::exists(dir / "graviel.dir"));
    EXPECT_TRUE(fs::exists(dir / "bragg.hkl"));
    shutdown_check(G);  // Yes
    EXPECT_EQ(lines_of(dir / "graviel.dir"), c.lines);
    EXPECT_FALSE(fs::exists(dir / "bragg.hkl"));
    ASSERT_EQ(graviel_test::box_texts().size(), 2u);
    graviel_test::write_file(dir / "bragg.hkl", "x\n");
  }
  // With the question switched off nothing is asked.
  graviel_test::start(G, Script());
  G.Plot_State.skip_exit_message = true;
  G.Plot_State.graviel_path_name.clear();
  shutdown_check(G);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  G.Plot_State.skip_exit_message = false;
  fs::current_path(here);
}

// A program folder whose graviel.dir path runs past 256 characters: the file is written there,
// and the file that the first 256 characters name stays as it was.
TEST(Quit_Check, A_Long_Program_Folder_Gets_Its_Own_Graviel_Dir) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("quit_long");
  fs::path folder = dir / std::string(120, 'a');
  folder /= std::string(246 - folder.string().size() - 1, 'b');
  fs::create_directories(folder);
  const std::string whole = folder.string() + "/graviel.dir";
  ASSERT_GT(whole.size(), 256u);
  const fs::path cut = whole.substr(0, 256);  // the folder and "/graviel.d"
  graviel_test::write_file(cut, "user file\n");
  graviel_test::start(G, Script());
  G.Plot_State.skip_exit_message = true;
  G.Plot_State.graviel_path_name = folder.string();
  G.Plot_State.data_directory = "/data/";
  G.Plot_State.scroll_name.selected.clear();
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  shutdown_check(G);
  fs::current_path(here);
  EXPECT_EQ(lines_of(whole), std::vector<std::string>{"/data/"});
  EXPECT_EQ(lines_of(cut), std::vector<std::string>{"user file"});
  G.Plot_State.skip_exit_message = false;
}

}  // namespace
