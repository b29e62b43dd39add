// The frame dialogs typed into through the scripted backend: width, lines and tics,
// graduations, grid, written graduations, tick rows and the export orientation.
#include "graviel/dialogs/frame_dialogs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/backend.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

constexpr int OK = 1, Cancel = 2;

TEST(GravielFrameDialogs, WidthFeaturesAndGraduations) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.dialog(Frame_Width_Dialog, {{102, "0.95"}}, OK);
  s.dialog(Frame_Width_Dialog, {{102, "0.5"}}, Cancel);
  s.dialog(Frame_Width_Dialog, {{102, "0.45"}}, OK);
  // The bar dialogs stay up while their bars move; OK or Cancel ends them.
  s.change(Frame_Features_Dialog, 102, "4").push(Frame_Features_Dialog, Cancel);
  s.change(Frame_Features_Dialog, 102, "4").change(Frame_Features_Dialog, 126, "9");
  for (int box = 128; box <= 131; ++box) s.change(Frame_Features_Dialog, box, "0");
  s.push(Frame_Features_Dialog, OK);
  s.change(Graduations_Dialog, 102, "0").change(Graduations_Dialog, 105, "5").change(Graduations_Dialog, 108, "2");
  s.push(Graduations_Dialog, OK);
  s.change(Graduations_Dialog, 102, "7").push(Graduations_Dialog, Cancel);
  graviel_test::start(G, std::move(s));
  G.Plot_Driver.frame_width_set = 0.6;
  dialog_box_frame_width(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Plot_Driver.frame_width_set, 0.7);  // outside 0.2-0.8
  dialog_box_frame_width(G);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Plot_Driver.frame_width_set, 0.7);
  dialog_box_frame_width(G);
  EXPECT_EQ(G.Plot_Driver.frame_width_set, 0.45);
  G.Plot_Driver.frame_line_thickness = 3;
  dialog_box_frame_features(G);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Plot_Driver.frame_line_thickness, 3);
  // The moved bar's position shows at once beside it, in four columns.
  auto displays = [] {
    std::vector<std::string> shown;
    for (const platform::Record& r : platform::Scripted.of("field"))
      if (r.detail.rfind(std::to_string(Frame_Features_Dialog) + "/103=", 0) == 0) shown.push_back(r.detail);
    return shown;
  };
  EXPECT_EQ(displays(), std::vector<std::string>{std::to_string(Frame_Features_Dialog) + "/103=   4"});
  dialog_box_frame_features(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Plot_Driver.frame_line_thickness, 4);
  EXPECT_EQ(G.Plot_Driver.y_minor_length, 9);
  EXPECT_EQ(G.Plot_Driver.x_tick_width, 3);  // untouched bars keep their value
  EXPECT_FALSE(G.Plot_State.X_line_down || G.Plot_State.X_line_up || G.Plot_State.Y_line_left || G.Plot_State.Y_line_right);
  G.Plot_Driver.x_nb_grad = 4;
  G.Plot_State.grad_auto_X = false;
  dialog_box_graduations(G);
  EXPECT_TRUE(G.Plot_State.grad_auto_X);  // 0 major intervals: automatic
  EXPECT_EQ(G.Plot_Driver.y_nb_grad, 5);
  EXPECT_FALSE(G.Plot_State.grad_auto_Y);
  EXPECT_EQ(G.Plot_Driver.x_minor_intervals, 2);
  const int automatic = G.Plot_Driver.x_nb_grad;  // the redraw counted the automatic intervals
  dialog_box_graduations(G);
  EXPECT_EQ(G.Plot_Driver.x_nb_grad, automatic);
}

TEST(GravielFrameDialogs, GridWrittenGraduationsTicsAndOrientation) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.dialog(Grid_Dialog, {{101, "1"}}, OK);
  s.dialog(Write_Grad_Dialog, {{102, "0"}}, OK);
  s.dialog(Write_Grad_Dialog, {{101, "0"}}, Cancel);
  s.dialog(Write_Grad_Dialog, {}, OK);  // shows the last OK's boxes
  s.dialog(Tics_Positions_Dialog, {{102, "12"}, {104, ""}, {106, "0.3"}}, OK);
  s.dialog(Tics_Positions_Dialog, {{102, "8"}, {104, "z"}, {106, "0.9"}}, OK);
  s.dialog(Tics_Positions_Dialog, {{102, ""}, {104, "3"}, {106, "0.5"}}, OK);  // a zero shift
  s.dialog(Orientation_Dialog, {{101, "0"}, {102, "1"}}, OK);
  s.dialog(Orientation_Dialog, {}, OK);
  graviel_test::start(G, std::move(s));
  G.Plot_Driver.grille_X = G.Plot_Driver.grille_Y = false;
  dialog_box_grille(G);
  EXPECT_TRUE(G.Plot_Driver.grille_X);
  EXPECT_FALSE(G.Plot_Driver.grille_Y);
  dialog_box_write_grad(G);
  EXPECT_TRUE(G.Plot_State.grad_X.write);
  EXPECT_FALSE(G.Plot_State.grad_Y.write);
  G.Plot_State.grad_Y.write = true;
  dialog_box_write_grad(G);
  EXPECT_TRUE(G.Plot_State.grad_X.write);  // Cancel
  dialog_box_write_grad(G);
  EXPECT_TRUE(G.Plot_State.grad_X.write);
  EXPECT_FALSE(G.Plot_State.grad_Y.write);
  dialog_box_tics_positions(G);
  EXPECT_EQ(G.Plot_State.tics_shift, 12.0);
  EXPECT_EQ(G.Plot_State.tics_interval, 0.0);  // empty field
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.3);
  dialog_box_tics_positions(G);
  EXPECT_EQ(G.Plot_State.tics_shift, 8.0);  // read before the bad field
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.3);
  // The tick rows lie at range / shift below the data: an emptied (zero) shift would put them
  // at an infinite depth, so it ends the dialog's action with every value as it was.
  dialog_box_tics_positions(G);
  EXPECT_EQ(G.Plot_State.tics_shift, 8.0);
  EXPECT_EQ(G.Plot_State.tics_interval, 0.0);
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.3);
  G.Frame_Dialogs.orientation_paysage = true;
  orientation_box(G);
  EXPECT_FALSE(G.Frame_Dialogs.orientation_paysage);
  G.Frame_Dialogs.orientation_paysage = true;
  orientation_box(G);  // the buttons as the last OK left them
  EXPECT_FALSE(G.Frame_Dialogs.orientation_paysage);
}

// A tick-row value typed as NaN or Infinity ends the action as a field that does not read: the
// values before it stay, it is not stored, and the rows keep a finite depth.
TEST(GravielFrameDialogs, TicsValuesNotFiniteEndTheAction) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const struct {
    const char* shift;
    const char* interval;
    const char* diff;
    double tics_shift, tics_interval, prf_diff_shift;
  } cases[] = {{"nan", "3", "0.5", 12.0, 1.5, 0.3},
               {"10", "inf", "0.5", 10.0, 1.5, 0.3},
               {"9", "2", "-Infinity", 9.0, 2.0, 0.3},
               {"Infinity", "4", "0.6", 9.0, 2.0, 0.3}};
  platform::Script s;
  s.dialog(Tics_Positions_Dialog, {{102, "12"}, {104, "1.5"}, {106, "0.3"}}, OK);
  for (const auto& c : cases) s.dialog(Tics_Positions_Dialog, {{102, c.shift}, {104, c.interval}, {106, c.diff}}, OK);
  graviel_test::start(G, std::move(s));
  dialog_box_tics_positions(G);
  for (const auto& c : cases) {
    dialog_box_tics_positions(G);
    EXPECT_EQ(G.Plot_State.tics_shift, c.tics_shift) << c.shift << " " << c.interval << " " << c.diff;
    EXPECT_EQ(G.Plot_State.tics_interval, c.tics_interval) << c.shift << " " << c.interval << " " << c.diff;
    EXPECT_EQ(G.Plot_State.prf_diff_shift, c.prf_diff_shift) << c.shift << " " << c.interval << " " << c.diff;
  }
}

// The tick-row fields hold 16 characters: what is typed beyond them is not read.
TEST(GravielFrameDialogs, TicsFieldsHoldSixteenCharacters) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.dialog(Tics_Positions_Dialog, {{102, "0000000000000030.5"}, {104, "0000000000000002.5"}, {106, "0000000000000000.7"}}, OK);
  s.dialog(Tics_Positions_Dialog, {{102, "12"}, {104, "                 3"}, {106, "0.9"}}, OK);  // only blanks held: empty
  graviel_test::start(G, std::move(s));
  dialog_box_tics_positions(G);
  EXPECT_EQ(G.Plot_State.tics_shift, 30.0);
  EXPECT_EQ(G.Plot_State.tics_interval, 2.0);
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.0);
  dialog_box_tics_positions(G);
  EXPECT_EQ(G.Plot_State.tics_shift, 12.0);
  EXPECT_EQ(G.Plot_State.tics_interval, 0.0);  // its 16 characters are blank: the field counts as 0.0
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.9);
}

// The width field steps through 0.2 to 0.8 by 0.01 with its up-down arrows.
TEST(GravielFrameDialogs, WidthFieldHasUpDownArrows) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script{});
  platform::Backend& b = platform::backend();
  const auto keep = b.run_dialog;
  platform::Dialog_Store shown;
  b.run_dialog = [&shown](platform::Dialog_Store& d) {
    shown = d;
    return Cancel;
  };
  G.Plot_Driver.frame_width = 12.5;  // read from a plot file: too wide for the field's F4.2
  dialog_box_frame_width(G);
  ASSERT_NE(shown.field(102), nullptr);
  EXPECT_EQ(shown.field(102)->text, "****");
  G.Plot_Driver.frame_width = 0.5;
  dialog_box_frame_width(G);
  b.run_dialog = keep;
  const platform::Field* f = shown.field(102);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->text, "0.50");
  EXPECT_TRUE(f->spin);
  EXPECT_EQ(f->low, 0.2);
  EXPECT_EQ(f->high, 0.8);
  EXPECT_EQ(f->real_step, 0.01);
}

// Every frame dialog stands in the program's dialog font; the frame-width and tick-row labels in
// its bold font.
TEST(GravielFrameDialogs, DialogsUseTheProgramFonts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  script.push(Frame_Features_Dialog, Cancel).push(Graduations_Dialog, Cancel);
  graviel_test::start(G, script);
  G.Text_Fonts.dialog_box_font.face = "Verdana", G.Text_Fonts.dialog_box_font.size = 9;
  G.Text_Fonts.bold_font.face = "Courier", G.Text_Fonts.bold_font.size = 13, G.Text_Fonts.bold_font.bold = true;
  platform::Backend& b = platform::backend();
  const auto keep_run = b.run_dialog;
  const auto keep_show = b.show_dialog;
  std::vector<platform::Dialog_Store> shown;
  b.run_dialog = [&shown](platform::Dialog_Store& d) {
    shown.push_back(d);
    return Cancel;
  };
  b.show_dialog = [&shown, keep_show](platform::Dialog_Store& d, int mode) {
    shown.push_back(d);
    if (keep_show) keep_show(d, mode);
  };
  dialog_box_frame_width(G);
  dialog_box_frame_features(G);
  dialog_box_graduations(G);
  dialog_box_grille(G);
  dialog_box_write_grad(G);
  dialog_box_tics_positions(G);
  orientation_box(G);
  b.run_dialog = keep_run;
  b.show_dialog = keep_show;
  ASSERT_EQ(shown.size(), 7u);
  for (const platform::Dialog_Store& d : shown) {
    EXPECT_EQ(d.font, "Verdana") << d.id;
    EXPECT_EQ(d.font_size, 9) << d.id;
  }
  const auto bold_label = [](const platform::Dialog_Store& d, int field) {
    const platform::Field* f = d.field(field);
    return f && f->kind == platform::Field_Kind::Label && f->font_name == "Courier" && f->font_size == 13 && f->font_bold;
  };
  EXPECT_TRUE(bold_label(shown[0], 101));
  for (const int field : {101, 103, 105}) EXPECT_TRUE(bold_label(shown[5], field)) << field;
}

}  // namespace

// The log lines give their values in the widths of their fields, asterisks when one does not fit.
TEST(GravielFrameDialogs, LogLinesKeepTheirFieldWidths) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("frame_log");
  platform::Script s;
  s.dialog(Frame_Width_Dialog, {{102, "0.95"}}, OK);
  s.push(Frame_Features_Dialog, Cancel);
  s.push(Graduations_Dialog, Cancel);
  graviel_test::start(G, std::move(s));
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  dialog_box_frame_width(G);
  G.Plot_Driver.frame_line_thickness = 12345;
  dialog_box_frame_features(G);
  G.Plot_State.grad_auto_X = G.Plot_State.grad_auto_Y = false;
  G.Plot_Driver.x_nb_grad = 1000;
  G.Plot_Driver.y_nb_grad = 5;
  G.Plot_Driver.x_minor_intervals = 2;
  G.Plot_Driver.Y_tics_number = -100;
  dialog_box_graduations(G);
  G.Plot_State.log_file = false;
  std::ifstream in(G.Plot_State.log_file_name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto has = [&lines](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("     . frame width =  0.700"));
  EXPECT_TRUE(has("     Frame line thickness   : ****"));
  EXPECT_TRUE(has("> Number of major X and Y intervals: ***  5"));
  EXPECT_TRUE(has("> Number of minor X and Y intervals:   2***"));
  in.close();
  std::filesystem::remove_all(dir);
}
