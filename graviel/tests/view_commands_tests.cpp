// The display commands through the dispatcher: switches, frame width, excluded regions, Y
// scales, grid, colours and the tool bar's steps of the plotted range.
#include <cmath>
#include <string>
#include <vector>

#include "graviel/calc/calc_state.h"
#include "graviel/dialogs/appearance_dialogs.h"
#include "graviel/dialogs/frame_dialogs.h"
#include "graviel/dialogs/plot_dialogs.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/shell/calc_dialogs.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/view_commands.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
using platform::Script;

void begin(graviel::Graviel_Job& G, Script s) {
  graviel_test::start(G, std::move(s));
  install_calc_services(G);
  G.Graviel_Params.nombre_de_points(1) = 3;
  for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, 1) = 10.0 * i, G.Graviel_Params.Y(i, 1) = i;
  G.Graviel_Params.trace_pattern(1) = 1;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.sup = 0;
  G.Plot_State.X_space = 1;
  G.Plot_Driver.nombre_de_regions_exclues = 0;
  G.Plot_State.log_file = false;
}

bool item_checked(int id) {
  const platform::Menu_Item* m = platform::Resources.menus.at(Main_Menu).item(id);
  return m && m->checked;
}

TEST(View_Commands, Toggles_Return_To_Their_State) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  struct Case {
    int id;
    bool* flag;
  };
  for (const Case c : {Case{209, &G.Plot_State.hidden_part}, Case{211, &G.Plot_State.plot_in_positive_order}, Case{213, &G.View_Commands.trace_sigma},
                       Case{702, &G.View_Commands.plot_zero_difference}, Case{704, &G.Plot_Driver.plot_in_excluded_regions},
                       Case{706, &G.Plot_Driver.colored_tics}, Case{707, &G.Plot_State.plot_equiF2_line}}) {
    const bool before = *c.flag;
    ASSERT_TRUE(rw_control(G, c.id));
    EXPECT_NE(*c.flag, before) << c.id;
    if (c.id == 213) { EXPECT_EQ(item_checked(213), G.View_Commands.trace_sigma); }
    ASSERT_TRUE(rw_control(G, c.id));
    EXPECT_EQ(*c.flag, before) << c.id;
    if (c.id == 213) { EXPECT_EQ(item_checked(213), G.View_Commands.trace_sigma); }
  }
  EXPECT_TRUE(graviel_test::box_texts().empty());  // every one has its case
}

// The drawing switches of a Rietveld plot go back to their start values at a reset, as after
// start-up: the next file is not drawn with the zero line or the excluded points of the last.
TEST(View_Commands, Reset_Returns_The_Rietveld_Plot_Switches_To_Their_Start) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  ASSERT_FALSE(G.View_Commands.plot_zero_difference);
  ASSERT_FALSE(G.Plot_Driver.plot_in_excluded_regions);
  ASSERT_TRUE(rw_control(G, 702));
  ASSERT_TRUE(rw_control(G, 704));
  ASSERT_TRUE(G.View_Commands.plot_zero_difference && G.Plot_Driver.plot_in_excluded_regions);
  reinitialisation(G);
  EXPECT_FALSE(G.View_Commands.plot_zero_difference);
  EXPECT_FALSE(G.Plot_Driver.plot_in_excluded_regions);
}

// A reset gives the focused X range, the 3-D lines, the reflection-position labels and the page
// orientation their start values too: a focus kept would hold the next file's plot at the
// "no data" zoom limits the reset set, so that nothing of it is drawn.
TEST(View_Commands, Reset_Clears_The_Focus_And_The_3D_Lines) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  G.Plot_Driver.focus = true;
  G.Plot_Series.lines_3d = true;
  G.Plot_Series.lines3D_step = 5;
  G.Plot_Series.common_color = 255;
  G.Reflection_Lists.write_position = true;
  G.Frame_Dialogs.orientation_paysage = true;
  reinitialisation(G);
  EXPECT_FALSE(G.Plot_Driver.focus);
  EXPECT_FALSE(G.Plot_Series.lines_3d);
  EXPECT_EQ(G.Plot_Series.lines3D_step, 0);
  EXPECT_EQ(G.Plot_Series.common_color, 0);
  EXPECT_FALSE(G.Reflection_Lists.write_position);
  EXPECT_FALSE(G.Frame_Dialogs.orientation_paysage);  // a portrait page, as at start-up
}

TEST(View_Commands, Frame_Width_Steps_Stop_At_The_Bounds) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().box());
  G.Plot_State.Lecture_ok = true;  // the pattern was read
  G.Plot_Driver.frame_width_set = 0.795;
  ASSERT_TRUE(rw_control(G, 214));
  EXPECT_DOUBLE_EQ(G.Plot_Driver.frame_width_set, 0.8);
  EXPECT_DOUBLE_EQ(G.Plot_Driver.frame_width, 0.8);  // the frame drawn has it
  G.Plot_Driver.frame_width_set = 0.205;
  ASSERT_TRUE(rw_control(G, 215));
  EXPECT_DOUBLE_EQ(G.Plot_Driver.frame_width_set, 0.2);
  EXPECT_DOUBLE_EQ(G.Plot_Driver.frame_width, 0.2);
  G.Plot_State.Npat = 0;
  ASSERT_TRUE(rw_control(G, 214));
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"! No data on screen!"});
}

TEST(View_Commands, Excluded_Regions_Are_Counted_Then_Edited) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script()
            .dialog(3622, {{102, "2"}}, 1)
            .dialog(Excluded_Regions_Dialog, {{104, "12"}, {105, "11"}, {107, "25"}, {108, "27.5"}}, 1)
            .dialog(3622, {{102, "12"}}, 2));
  ASSERT_TRUE(rw_control(G, 216));
  ASSERT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 2);
  EXPECT_TRUE(G.Plot_Driver.plot_in_excluded_regions);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.ALOW(1), 12.0);  // an upper limit below the lower one is raised to it
  EXPECT_DOUBLE_EQ(G.Graviel_Params.AHIGH(1), 12.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.ALOW(2), 25.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.AHIGH(2), 27.5);
  // Cancelled count: the regions stay and their points are drawn.
  ASSERT_TRUE(rw_control(G, 216));
  EXPECT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 2);
  EXPECT_TRUE(G.Plot_Driver.plot_in_excluded_regions);
}

// A reference line outside the plot's range changes nothing and leaves the confirmation flag as
// the previous dialog left it: the commands redraw only when it is set.
TEST(View_Commands, Reference_Line_Redraws_As_The_Confirmation_Flag_Stands) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script()
            .dialog(Line_Value_Dialog, {{102, "5"}, {103, "1"}}, 1)
            .dialog(Line_Value_Dialog, {{102, "5"}, {103, "1"}}, 1));
  for (const bool confirmed : {true, false}) {
    G.Plot_Driver.first_y = 10.0;
    G.Plot_Driver.last_y = 100.0;
    G.Plot_Series.draw_horiz_line = false;
    G.Plot_State.click_on_ok = confirmed;
    G.Plot_Driver.first_file = -7;  // a redraw sets it
    ASSERT_TRUE(rw_control(G, 218));
    EXPECT_FALSE(G.Plot_Series.draw_horiz_line);
    EXPECT_EQ(G.Plot_Driver.first_file != -7, confirmed) << confirmed;
  }
}

TEST(View_Commands, Y_Scales_And_Q2_Only_In_Q_Space) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  ASSERT_TRUE(rw_control(G, 303));
  EXPECT_TRUE(G.Plot_State.scale_Y.LOG);
  EXPECT_FALSE(G.Plot_State.scale_Y.linear);
  ASSERT_TRUE(rw_control(G, 305));  // 2theta space: nothing
  EXPECT_TRUE(G.Plot_State.scale_Y.LOG);
  G.Plot_State.X_space = 2;
  ASSERT_TRUE(rw_control(G, 305));
  EXPECT_TRUE(G.Plot_State.scale_Y.Y_Q2);
  EXPECT_FALSE(G.Plot_State.scale_Y.LOG);
  ASSERT_TRUE(rw_control(G, 302));
  EXPECT_TRUE(G.Plot_State.scale_Y.linear);
  EXPECT_FALSE(G.Plot_State.scale_Y.Y_Q2);
}

// With nothing loaded the start screen takes the background and text colours chosen at once.
TEST(View_Commands, Screen_Colours_Repaint_The_Start_Screen) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, Script().colour(0x204060).colour(0x00FF00).cancel_colour());
  ASSERT_EQ(G.Plot_State.Npat, 0);
  const auto& drawing = platform::window(0)->drawing;
  ASSERT_TRUE(rw_control(G, 312));
  EXPECT_EQ(G.Plot_State.back_screen_color, 0x204060);
  int fills = 0;
  for (const platform::Primitive& p : drawing.primitives) fills += p.background && p.colour == 0x204060;
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(platform::window(0)->background, 0x204060);  // the window's background brush too
  ASSERT_TRUE(rw_control(G, 313));
  auto texts = [&] {
    std::vector<std::pair<std::string, int>> t;
    for (const platform::Primitive& p : drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Text) t.emplace_back(p.text, p.colour);
    return t;
  };
  ASSERT_EQ(texts().size(), 3u);
  EXPECT_EQ(texts()[0], (std::pair<std::string, int>{"Graviel,", 0x00FF00}));
  const std::size_t before = drawing.primitives.size();
  ASSERT_TRUE(rw_control(G, 313));  // cancelled: nothing changes
  EXPECT_EQ(drawing.primitives.size(), before);
  EXPECT_EQ(G.Plot_State.back_text_color, 0x00FF00);
}

// A colour of the excluded regions chosen with nothing loaded: the main window is defined again
// and shows the start screen; with a pattern loaded it is drawn again; a cancel keeps the colour.
TEST(View_Commands, Excluded_Region_Colour_Redefines_The_Main_Window) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, Script().colour(0x0000FF).colour(0x00FF00).cancel_colour());
  ASSERT_EQ(G.Plot_State.Npat, 0);
  platform::Window* w = platform::window(0);
  w->drawing.clear();
  w->background = -5;
  ASSERT_TRUE(rw_control(G, 217));
  EXPECT_EQ(G.Settings.excluded_region_color, 0x0000FF);
  EXPECT_EQ(w->background, G.Plot_State.back_screen_color);
  int texts = 0;
  for (const platform::Primitive& p : w->drawing.primitives) texts += p.kind == platform::Primitive_Kind::Text;
  EXPECT_EQ(texts, 3);  // the start screen's lines
  begin(G, Script().colour(0x00FF00).cancel_colour());
  w = platform::window(0);
  w->drawing.clear();
  ASSERT_TRUE(rw_control(G, 217));
  EXPECT_EQ(G.Settings.excluded_region_color, 0x00FF00);
  EXPECT_FALSE(w->drawing.primitives.empty());  // the pattern drawn again
  ASSERT_TRUE(rw_control(G, 217));
  EXPECT_EQ(G.Settings.excluded_region_color, 0x00FF00);
}

TEST(View_Commands, Grid_Colours_And_Frame_Lines) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script()
            .dialog(Grid_Dialog, {{101, "1"}}, 1)
            .colour(0x123456)
            .cancel_colour()
            .change(Frame_Features_Dialog, 129, "0")
            .push(Frame_Features_Dialog, 1));
  G.Plot_Driver.grille_X = G.Plot_Driver.grille_Y = false;
  ASSERT_TRUE(rw_control(G, 307));
  EXPECT_TRUE(G.Plot_Driver.grille_X);
  EXPECT_FALSE(G.Plot_Driver.grille_Y);
  G.Plot_State.back_plot_color = 7;
  ASSERT_TRUE(rw_control(G, 314));
  EXPECT_EQ(G.Plot_State.back_plot_color, 0x123456);
  ASSERT_TRUE(rw_control(G, 314));  // cancelled: the colour stays
  EXPECT_EQ(G.Plot_State.back_plot_color, 0x123456);
  G.Plot_State.X_line_down = G.Plot_State.X_line_up = G.Plot_State.Y_line_left = G.Plot_State.Y_line_right = true;
  G.Plot_Driver.frame_line_thickness = 3;
  // The long horizontal lines at the frame's top.
  auto top_lines = [&] {
    int n = 0;
    for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
      if (p.kind == platform::Primitive_Kind::Line && p.points.size() == 2 &&
          std::abs(p.points[0].y - p.points[1].y) < 1e-12 && std::abs(p.points[0].y - (1.0 - G.Plot_Driver.frame_top)) < 1e-9 &&
          std::abs(p.points[1].x - p.points[0].x) > 0.5)
        ++n;
    return n;
  };
  G.Plot_State.Lecture_ok = true;
  dessin(G);
  EXPECT_GT(top_lines(), 0);
  ASSERT_TRUE(rw_control(G, 316));
  EXPECT_FALSE(G.Plot_State.X_line_up);
  EXPECT_TRUE(G.Plot_State.X_line_down && G.Plot_State.Y_line_left && G.Plot_State.Y_line_right);
  EXPECT_EQ(G.Plot_Driver.frame_line_thickness, 3);
  EXPECT_EQ(top_lines(), 0);
  G.Plot_State.X_line_up = true;
}

TEST(View_Commands, Offsets_Per_Drawn_Pattern_Or_For_All) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // Separate values: one dialog per drawn pattern, in order, the hidden one skipped.
  begin(G, Script()
            .dialog(3503, {{101, "0"}, {102, "1"}}, 1)
            .dialog(Offset_Dialog, {{102, "1"}, {104, "0"}}, 1)
            .dialog(Offset_Dialog, {{102, "0"}, {104, "5"}}, 1)
            .dialog(3503, {}, 1)
            .dialog(Offset_Dialog, {{102, "2"}, {104, "3"}}, 1));
  for (int p = 2; p <= 3; ++p) {
    G.Graviel_Params.nombre_de_points(p) = 3;
    for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, p) = 10.0 * i, G.Graviel_Params.Y(i, p) = i;
    G.Graviel_Params.trace_pattern(p) = 1;
  }
  G.Graviel_Params.trace_pattern(2) = 0;
  G.Plot_State.Npat = 3;
  G.Plot_State.nb_pattern_to_plot = 2;
  ASSERT_TRUE(rw_control(G, 205));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 11.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 2), 10.0);  // hidden
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 3), 6.0);
  // One value for all drawn patterns.
  ASSERT_TRUE(rw_control(G, 205));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 13.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 2), 10.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 3), 9.0);
}

TEST(View_Commands, Markers_Styles_And_Pen_Widths_Per_Pattern) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // One drawn pattern: the marker dialog once, without the same-for-all question.
  begin(G, Script()
            .dialog(Marker_Dialog, {{102, "0"}, {103, "0"}, {104, "0"}, {105, "0"}, {106, "0"}, {107, "0"}, {108, "0"},
                           {109, "0"}, {105, "1"}, {111, "2.5"}}, 1)
            .dialog(3503, {}, 1)
            .dialog(Style_Dialog, {{102, "0"}, {103, "0"}, {104, "0"}, {105, "0"}, {106, "0"}, {107, "1"}}, 1)
            .dialog(3503, {{101, "0"}, {102, "1"}}, 1)
            .dialog(Pen_Width_Dialog, {{102, "3"}}, 1)
            .dialog(Pen_Width_Dialog, {{102, "4"}}, 2));
  ASSERT_TRUE(rw_control(G, 309));
  EXPECT_EQ(G.Graviel_Params.pattern(1).type, 4);  // circle
  EXPECT_DOUBLE_EQ(G.Graviel_Params.pattern(1).size, 2.5);
  G.Graviel_Params.nombre_de_points(2) = 3;
  G.Graviel_Params.trace_pattern(2) = 1;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 2;
  G.Graviel_Params.pattern(2).pen_width = 1;
  ASSERT_TRUE(rw_control(G, 310));  // one style for both
  EXPECT_EQ(G.Graviel_Params.pattern(1).style, 5);
  EXPECT_EQ(G.Graviel_Params.pattern(2).style, 5);
  ASSERT_TRUE(rw_control(G, 311));  // per pattern: 3 for the first, the second cancelled
  EXPECT_EQ(G.Graviel_Params.pattern(1).pen_width, 3);
  EXPECT_EQ(G.Graviel_Params.pattern(2).pen_width, 1);
}

// A profile file that cannot be read leaves no Rietveld plot behind: the menus of a Rietveld
// plot stay greyed.
TEST(View_Commands, Profile_File_Not_Read_From_The_Toolbar_Leaves_No_Rietveld_Plot) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("open_prf_bad");
  graviel_test::write_file(dir / "bad.prf", "not a profile file\n");
  begin(G, Script().file((dir / "bad.prf").string()).box().box().box());
  G.Plot_State.my_cmd_line_default_format_prf = 101;
  ASSERT_TRUE(rw_control(G, 2017));
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_FALSE(G.Plot_State.file_type.RIETVELD);
  const platform::Menu_Item* list = platform::Resources.menus.at(Main_Menu).item(800);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->greyed);
  EXPECT_TRUE(platform::Resources.menus.at(Main_Menu).item(801)->greyed);
}

TEST(View_Commands, Profile_File_Opened_From_The_Toolbar_And_Reloaded) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("open_prf");
  const graviel_test::fs::path src = graviel_test::fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray";
  graviel_test::fs::copy_file(src / "pbso4.pcr", dir / "pbso4.pcr");
  graviel_test::fs::copy_file(src / "PBSO4.XRA", dir / "PBSO4.XRA");
  platform::Process_Request r;
  r.argv = {TAVREL_EXE, "pbso4", "PBSO4.XRA"};
  r.folder = dir.string();
  r.output_file = (dir / "run.log").string();
  platform::spawn_process(r);
  const std::string prf = (dir / "pbso4.prf").string();
  ASSERT_TRUE(graviel_test::fs::exists(prf));
  begin(G, Script().file(prf).dialog(Tics_Positions_Dialog, {{104, "3"}}, 1).colour(0x0000FF));
  G.Plot_State.my_cmd_line_default_format_prf = 101;
  G.Links.fichier_reduit.clear();
  ASSERT_TRUE(rw_control(G, 2017));
  EXPECT_EQ(G.Links.fichier_reduit, "pbso4.prf");  // the bare name of the chosen file
  EXPECT_EQ(G.Plot_State.scroll_name.rietveld, prf);
  ASSERT_EQ(G.Plot_State.Npat, 4);
  EXPECT_TRUE(G.Plot_State.file_type.RIETVELD);
  EXPECT_EQ(G.Plot_State.Num_file_format, 101);
  const int n = G.Graviel_Params.nombre_de_points(1);
  const double y = G.Graviel_Params.Y(n / 2, 1);
  G.Graviel_Params.Y(n / 2, 1) = -1.0;
  ASSERT_TRUE(rw_control(G, 703));  // read again from the file of pattern 1
  EXPECT_TRUE(G.View_Commands.reload_PRF);  // set by the reload, and left set after it
  ASSERT_EQ(G.Plot_State.Npat, 4);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), n);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(n / 2, 1), y);
  // A larger tick interval: the ticks and the difference curve are placed again, both below
  // the observed pattern.
  ASSERT_TRUE(rw_control(G, 705));
  EXPECT_DOUBLE_EQ(G.Plot_State.tics_interval, 3.0);
  ASSERT_EQ(G.Plot_State.Npat, 4);
  double lowest = G.Graviel_Params.Y(1, 1), highest_difference = G.Graviel_Params.Y(1, 3);
  for (int i = 1; i <= n; ++i) {
    lowest = std::min(lowest, G.Graviel_Params.Y(i, 1));
    highest_difference = std::max(highest_difference, G.Graviel_Params.Y(i, 3) - (G.Graviel_Params.Y(i, 1) - G.Graviel_Params.Y(i, 2)));
  }
  EXPECT_LT(highest_difference, lowest);
  EXPECT_LT(G.Graviel_Params.Y(1, 4), lowest);
  G.Plot_State.tics_interval = 1.0;
  // The colour of the one drawn pattern, without the same-for-all question: the profile
  // curve's record, which the Rietveld plot draws from.
  for (int p = 2; p <= 4; ++p) G.Graviel_Params.trace_pattern(p) = 0;
  G.Plot_State.nb_pattern_to_plot = 1;
  ASSERT_TRUE(rw_control(G, 308));
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(1).color, 0x0000FF);
}

TEST(View_Commands, Graduation_Counts_Reach_The_Axis_Labels) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script()
            .change(Graduations_Dialog, 102, "4")
            .change(Graduations_Dialog, 105, "0")
            .change(Graduations_Dialog, 108, "2")
            .push(Graduations_Dialog, 1));
  G.Plot_State.Lecture_ok = true;
  ASSERT_TRUE(rw_control(G, 306));
  EXPECT_EQ(G.Plot_Driver.x_nb_grad, 4);
  EXPECT_FALSE(G.Plot_State.grad_auto_X);  // no major Y interval: automatic Y graduations
  EXPECT_TRUE(G.Plot_State.grad_auto_Y);
  EXPECT_EQ(G.Plot_Driver.x_minor_intervals, 2);
  EXPECT_NEAR(G.Plot_Driver.div_x, (G.Plot_Driver.borne_sup_x - G.Plot_Driver.borne_inf_x) / 4, 1e-12);  // the redraw divided the X axis by 4
  G.Plot_State.grad_auto_X = G.Plot_State.grad_auto_Y = true;
  G.Plot_Driver.x_nb_grad = G.Plot_Driver.y_nb_grad = 10;
  G.Plot_Driver.x_minor_intervals = 5;
}

TEST(View_Commands, Focus_Sets_The_X_Range_And_The_Y_Range_Follows) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(Focus_Dialog, {{102, "25"}, {104, "15"}}, 1));
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.Xmini = 10.0, G.Plot_State.Xmaxi = 30.0, G.Plot_State.Ymini = 1.0, G.Plot_State.Ymaxi = 3.0;  // the data's extrema
  ASSERT_TRUE(rw_control(G, 201));
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Xmin, 15.0);  // ordered
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Xmax, 25.0);
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Ymin, 2.0);  // the one point inside, at x = 20
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Ymax, 2.0);
  G.Plot_Driver.focus = false;
}

TEST(View_Commands, Toolbar_Steps_Of_The_Plotted_Range) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    int id;
    double xmin, xmax, ymin, ymax;
  };
  // From the window 20..30 x 0..10 over the data 10..50: steps of a tenth of the widths.
  const Case cases[] = {{2001, 10, 20, 0, 10}, {2002, 19, 29, 0, 10}, {2003, 21, 31, 0, 10},
                        {2004, 40, 50, 0, 10}, {2005, 21, 29, 0, 10}, {2006, 19, 31, 0, 10}, {2007, 10, 50, 0, 10},
                        {2009, 20, 30, 0, 11}, {2011, 20, 30, 1, 11}, {2012, 20, 30, -1, 9}};
  for (const Case& c : cases) {
    begin(G, Script());
    G.Plot_State.Xmini = 10, G.Plot_State.Xmaxi = 50;
    G.Plot_State.zoom_Xmin = 20, G.Plot_State.zoom_Xmax = 30, G.Plot_State.zoom_Ymin = 0, G.Plot_State.zoom_Ymax = 10;
    G.Plot_State.delta_x = G.Plot_State.delta_y = 10;
    move_plot_range(G, c.id);
    // The redraw sets the widths again from the new window.
    EXPECT_NEAR(G.Plot_State.zoom_Xmin, c.xmin, 1e-9) << c.id;
    EXPECT_NEAR(G.Plot_State.zoom_Xmax, c.xmax, 1e-9) << c.id;
    EXPECT_NEAR(G.Plot_State.zoom_Ymin, c.ymin, 1e-9) << c.id;
    EXPECT_NEAR(G.Plot_State.zoom_Ymax, c.ymax, 1e-9) << c.id;
  }
  // Shrinking a window narrower than two steps leaves it.
  begin(G, Script());
  G.Plot_State.zoom_Xmin = 20, G.Plot_State.zoom_Xmax = 20.1;
  G.Plot_State.delta_x = 10;
  move_plot_range(G, 2005);
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Xmin, 20);
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Xmax, 20.1);
}

}  // namespace
