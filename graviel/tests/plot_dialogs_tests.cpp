// The plot option dialogs typed into through the scripted backend: X limits, zero shift,
// shifts, offsets, excluded regions and the reference lines.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "graviel/dialogs/plot_dialogs.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

constexpr int OK = 1, Cancel = 2;
const double Pi = std::acos(-1.0);

struct Plot_Dialogs : ::testing::Test {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  void begin(platform::Script s) {
    graviel_test::start(G, std::move(s));
    load(1, 10.0, true);
    load(2, 20.0, false);
    calcul_extrema(G);
  }
  // Pattern p: 71 points from x0 by 1, y = 100 + x, drawn or not.
  void load(int p, double x0, bool drawn) {
    G.Graviel_Params.nombre_de_points(p) = 71;
    for (int i = 1; i <= 71; ++i) {
      G.Graviel_Params.X(i, p) = x0 + (i - 1);
      G.Graviel_Params.Y(i, p) = 100.0 + G.Graviel_Params.X(i, p);
    }
    G.Graviel_Params.trace_pattern(p) = drawn ? 1 : 0;
    G.Graviel_Params.data_file(p).title = "run" + std::to_string(p) + ".dat";
    G.Plot_State.Npat = p;
    G.Plot_State.nb_pattern_to_plot = 1;
  }
};

TEST_F(Plot_Dialogs, FocusLimits) {
  const struct {
    const char* low;
    const char* high;
    int button;
    bool focus;
    double xmin, xmax;
  } cases[] = {{"30", "50", OK, true, 30.0, 50.0},
               {"20", "20", OK, true, 19.0, 21.0},  // widened
               {"1", "2", OK, true, 10.0, 80.0},    // both below the drawn data: their range
               {"", "50", OK, true, 0.0, 50.0},     // empty: 0.0
               {"50", "30", OK, true, 30.0, 50.0},  // reversed: taken in order
               {"                5", "50", OK, true, 0.0, 50.0},  // its 16 characters blank: 0.0
               {"0000000000000030.5", "50", OK, true, 30.0, 50.0},  // the first 16 characters
               {"25", "x", OK, true, 25.0, 50.0},   // a letter: the minimum stays, nothing else
               {"33", "44", Cancel, false, 25.0, 50.0}};
  platform::Script s;
  for (const auto& c : cases) s.dialog(Focus_Dialog, {{102, c.low}, {104, c.high}}, c.button);
  begin(std::move(s));
  G.Plot_State.zoom_Xmin = 10.0;
  G.Plot_State.zoom_Xmax = 90.0;
  for (const auto& c : cases) {
    const double before = G.Plot_State.zoom_Xmax;
    dialog_box_focus(G);
    EXPECT_EQ(G.Plot_Driver.focus, c.focus) << c.low << " " << c.high;
    EXPECT_NEAR(G.Plot_State.zoom_Xmin, c.xmin, 1e-9) << c.low << " " << c.high;
    EXPECT_NEAR(G.Plot_State.zoom_Xmax, std::string(c.high) == "x" || c.button == Cancel ? before : c.xmax, 1e-9)
        << c.low << " " << c.high;
    // The X graduations drawn are a real step over the range (a reversed window gives none).
    if (c.button == OK && std::string(c.high) != "x") {
      EXPECT_TRUE(std::isfinite(G.Plot_Driver.div_x) && G.Plot_Driver.div_x > 0.0) << c.low << " " << c.high << " " << G.Plot_Driver.div_x;
    }
  }
  // The Focus command: a warning without patterns, the dialog with them.
  platform::Script cmd;
  cmd.box().dialog(Focus_Dialog, {{102, "12"}, {104, "60"}}, OK);
  platform::use_scripted_backend(std::move(cmd));
  const int loaded = G.Plot_State.Npat;
  G.Plot_State.Npat = 0;
  rw_control(G, 201);
  EXPECT_EQ(graviel_test::box_texts().size(), 1u);
  G.Plot_State.Npat = loaded;
  rw_control(G, 201);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 12.0);
  // The Y range follows the new X range: y = 100 + x on 30..50.
  platform::Script again;
  again.dialog(Focus_Dialog, {{102, "30"}, {104, "50"}}, OK);
  platform::use_scripted_backend(std::move(again));
  dialog_box_focus(G);
  EXPECT_NEAR(G.Plot_State.zoom_Ymin, 130.5, 0.5);
  EXPECT_NEAR(G.Plot_State.zoom_Ymax, 149.5, 0.5);
}

// A limit typed as NaN or Infinity ends the dialog as a letter does: the limits read before it
// stay, it is not stored, and the graduations drawn later keep a real step.
TEST_F(Plot_Dialogs, FocusLimitsNotFiniteEndAsALetter) {
  const struct {
    const char* low;
    const char* high;
    double xmin, xmax;
  } cases[] = {{"nan", "50", 30.0, 60.0}, {"25", "inf", 25.0, 60.0}, {"-Infinity", "40", 25.0, 60.0}, {"35", "NaN", 35.0, 60.0}};
  platform::Script s;
  s.dialog(Focus_Dialog, {{102, "30"}, {104, "60"}}, OK);
  for (const auto& c : cases) s.dialog(Focus_Dialog, {{102, c.low}, {104, c.high}}, OK);
  begin(std::move(s));
  dialog_box_focus(G);
  for (const auto& c : cases) {
    dialog_box_focus(G);
    EXPECT_EQ(G.Plot_State.zoom_Xmin, c.xmin) << c.low << " " << c.high;
    EXPECT_EQ(G.Plot_State.zoom_Xmax, c.xmax) << c.low << " " << c.high;
    EXPECT_TRUE(G.Plot_Driver.focus);
    dessin(G);
    EXPECT_TRUE(std::isfinite(G.Plot_Driver.div_x) && G.Plot_Driver.div_x > 0.0) << c.low << " " << c.high;
  }
}

TEST_F(Plot_Dialogs, ZeroShiftMovesEveryPattern) {
  platform::Script s;
  s.dialog(Zero_Shift_Dialog, {{102, "0.05"}, {104, "0.2"}, {106, ""}}, OK);
  s.dialog(Zero_Shift_Dialog, {{102, "1"}, {104, "0"}, {106, "0"}}, OK);
  s.dialog(Zero_Shift_Dialog, {{102, "7"}}, Cancel);
  begin(std::move(s));
  dialog_box_zero_shifts(G);
  // x - (z1 + z2 cos(x/2)), on the drawn and the hidden pattern alike.
  for (int p = 1; p <= 2; ++p)
    for (int i : {1, 40, 71}) {
      const double x = (p == 1 ? 10.0 : 20.0) + (i - 1);
      EXPECT_NEAR(G.Graviel_Params.X(i, p), x - (0.05 + 0.2 * std::cos(x / 2.0 * Pi / 180.0)), 1e-9) << p << " " << i;
    }
  // Data that are not 2theta do not move.
  G.Plot_State.data_2theta = false;
  const double x1 = G.Graviel_Params.X(1, 1);
  dialog_box_zero_shifts(G);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), x1);
  G.Plot_State.data_2theta = true;
  dialog_box_zero_shifts(G);  // Cancel
  EXPECT_EQ(G.Graviel_Params.X(1, 1), x1);
}

TEST_F(Plot_Dialogs, ShiftsAndOffsets) {
  platform::Script s;
  s.dialog(Shift_Dialog, {{102, "0.0000005"}, {104, "0"}}, OK);
  s.dialog(Shift_Dialog, {}, Cancel);
  s.dialog(Offset_Dialog, {{102, "1.5"}, {104, "-2"}}, OK);
  s.dialog(Offset_Dialog, {{102, "3"}, {104, "y"}}, OK);
  s.dialog(Offset_Dialog, {{102, "0"}, {104, "10"}}, OK);
  s.dialog(Offset_Dialog, {}, Cancel);
  begin(std::move(s));
  G.Plot_Series.total_shift_x = G.Plot_Series.total_offset_x = G.Plot_Series.total_offset_y = 0.0;
  G.Plot_Series.shift_X_input = true;
  dialog_box_shifts(G);
  EXPECT_DOUBLE_EQ(G.Plot_Series.total_shift_x, 0.0000005);  // summed, not applied
  EXPECT_TRUE(G.Plot_Series.shift_X_input);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 10.0);
  dialog_box_shifts(G);
  EXPECT_FALSE(G.Plot_Series.shift_X_input);
  // One offset for all drawn patterns: the hidden pattern 2 stays.
  G.Calc_Dialogs.same_for_all = true;
  dialog_box_offsets(G, 0);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 11.5);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 108.0);
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 20.0);
  // A value that does not read: nothing applied, click_on_ok false, the X offset kept.
  G.Calc_Dialogs.same_for_all = false;
  dialog_box_offsets(G, 2);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Settings.offset_x, 3.0);
  EXPECT_EQ(G.Graviel_Params.X(1, 2), 20.0);
  EXPECT_EQ(platform::Scripted.of("dialog").back().detail, std::to_string(Offset_Dialog) + "   2- run2.dat");
  dialog_box_offsets(G, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 2), 130.0);
  EXPECT_DOUBLE_EQ(G.Plot_Series.total_offset_y, 8.0);
  // The pattern number takes three columns: a number too wide for them is written as asterisks.
  dialog_box_offsets(G, 1000);
  EXPECT_EQ(platform::Scripted.of("dialog").back().detail.substr(0, 9), std::to_string(Offset_Dialog) + " ***-");
}

// A zero-shift term, shift or offset typed as NaN or Infinity ends the dialog as a letter does:
// the values read before it stay, it is not stored, and the patterns and totals stay finite.
TEST_F(Plot_Dialogs, ShiftsAndOffsetsNotFiniteEndAsALetter) {
  const struct {
    int dialog;
    const char* first;
    const char* second;
  } cases[] = {{Zero_Shift_Dialog, "nan", "0"},  {Zero_Shift_Dialog, "0.1", "inf"}, {Shift_Dialog, "inf", "0"},
               {Shift_Dialog, "0.5", "NaN"},     {Offset_Dialog, "-Infinity", "0"}, {Offset_Dialog, "2", "nan"}};
  platform::Script s;
  for (const auto& c : cases) s.dialog(c.dialog, {{102, c.first}, {104, c.second}}, OK);
  begin(std::move(s));
  G.Graviel_Params.trace_pattern(2) = 1;
  G.Plot_Series.total_shift_x = G.Plot_Series.total_shift_y = G.Plot_Series.total_offset_x = G.Plot_Series.total_offset_y = 0.0;
  G.Calc_Dialogs.same_for_all = true;
  for (const auto& c : cases) {
    if (c.dialog == Zero_Shift_Dialog) dialog_box_zero_shifts(G);
    if (c.dialog == Shift_Dialog) dialog_box_shifts(G);
    if (c.dialog == Offset_Dialog) dialog_box_offsets(G, 0);
    for (int p = 1; p <= 2; ++p)
      for (int i : {1, 71})
        EXPECT_TRUE(std::isfinite(G.Graviel_Params.X(i, p)) && std::isfinite(G.Graviel_Params.Y(i, p))) << c.first << " " << c.second;
    for (const double v : {G.Plot_Series.total_shift_x, G.Plot_Series.total_shift_y, G.Plot_Series.total_offset_x, G.Plot_Series.total_offset_y,
                           G.Data_Import.GLB1, G.Data_Import.GLB8})
      EXPECT_TRUE(std::isfinite(v)) << c.first << " " << c.second;
  }
  // The value read before the one that does not read stays.
  EXPECT_EQ(G.Data_Import.GLB1, 0.1);
  EXPECT_EQ(G.Settings.shift_x, 0.5);
  EXPECT_EQ(G.Settings.offset_x, 2.0);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
}

// The row labels, column heads and the reference line's label are in the program's bold font:
// its face, size and weight.
TEST_F(Plot_Dialogs, LabelsInTheBoldFont) {
  begin(platform::Script());
  G.Text_Fonts.bold_font.face = "Courier", G.Text_Fonts.bold_font.size = 13, G.Text_Fonts.bold_font.bold = true;
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Calc_Dialogs.same_for_all = true;
  const struct {
    platform::Dialog_Store shown;
    std::vector<int> labels;
  } cases[] = {{graviel_test::shown_dialog([&] { dialog_box_zero_shifts(G); }), {101, 103, 105}},
               {graviel_test::shown_dialog([&] { dialog_box_shifts(G); }), {101, 103}},
               {graviel_test::shown_dialog([&] { dialog_box_offsets(G, 1); }), {101, 103}},
               {graviel_test::shown_dialog([&] { dialog_box_excluded_regions(G); }), {101, 102}},
               {graviel_test::shown_dialog([&] { select_xy_line_value(G, "Y"); }), {101}}};
  for (const auto& c : cases)
    for (const int id : c.labels) {
      const platform::Field* f = c.shown.field(id);
      ASSERT_NE(f, nullptr) << c.shown.id << " " << id;
      EXPECT_EQ(f->kind, platform::Field_Kind::Label) << c.shown.id << " " << id;
      EXPECT_EQ(f->font_name, "Courier") << c.shown.id << " " << id;
      EXPECT_EQ(f->font_size, 13) << c.shown.id << " " << id;
      EXPECT_TRUE(f->font_bold) << c.shown.id << " " << id;
    }
}

// The fields of the zero-shift, shift and offset dialogs hold 16 characters: what is typed
// beyond them is not read.
TEST_F(Plot_Dialogs, ValueFieldsHoldSixteenCharacters) {
  platform::Script s;
  s.dialog(Zero_Shift_Dialog, {{102, "0000000000000000.5"}, {104, "0"}, {106, "0"}}, OK);
  s.dialog(Shift_Dialog, {{102, "0000000000000002.5"}, {104, "0"}}, OK);
  s.dialog(Offset_Dialog, {{102, "0"}, {104, "0000000000000003.5"}}, OK);
  s.dialog(Excluded_Regions_Dialog, {{104, "0000000000000040.5"}, {105, "0000000000000050.5"}}, OK);
  s.dialog(Line_Value_Dialog, {{102, "0000000000000060.5"}, {103, "1"}}, OK);
  begin(std::move(s));
  dialog_box_zero_shifts(G);
  EXPECT_EQ(G.Data_Import.GLB1, 0.0);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 10.0);
  dialog_box_shifts(G);
  EXPECT_EQ(G.Settings.shift_x, 2.0);
  G.Calc_Dialogs.same_for_all = false;
  dialog_box_offsets(G, 1);
  EXPECT_EQ(G.Settings.offset_y, 3.0);
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  dialog_box_excluded_regions(G);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 40.0);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 50.0);
  G.Plot_Driver.first_y = 10.0;
  G.Plot_Driver.last_y = 100.0;
  select_xy_line_value(G, "Y");
  EXPECT_EQ(G.Plot_Series.Y_line_value, 60.0);
}

// A field whose 16 characters are blank is empty, whatever is typed beyond them: it is given
// 0.0 and the next fields are read.
TEST_F(Plot_Dialogs, FieldBlankInItsSixteenCharactersIsEmpty) {
  const std::string beyond = std::string(16, ' ') + "5";
  platform::Script s;
  s.dialog(Shift_Dialog, {{102, beyond}, {104, "1"}}, OK);
  s.dialog(Line_Value_Dialog, {{102, beyond}, {103, "1"}}, OK);
  begin(std::move(s));
  G.Settings.shift_x = 7.0;
  G.Plot_Series.total_shift_y = 0.0;
  dialog_box_shifts(G);
  EXPECT_EQ(G.Settings.shift_x, 0.0);
  EXPECT_EQ(G.Settings.shift_y, 1.0);
  EXPECT_EQ(G.Plot_Series.total_shift_y, 1.0);
  G.Plot_Driver.first_y = -10.0;
  G.Plot_Driver.last_y = 100.0;
  G.Plot_Series.Y_line_value = 7.0;
  G.Plot_Series.draw_horiz_line = false;
  G.Plot_State.click_on_ok = false;
  select_xy_line_value(G, "Y");
  EXPECT_EQ(G.Plot_Series.Y_line_value, 0.0);
  EXPECT_TRUE(G.Plot_Series.draw_horiz_line);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
}

// The log lines of the value dialogs write each value in ten columns with four decimals: one
// too wide for them is written as asterisks.
TEST_F(Plot_Dialogs, LoggedValuesTakeTenColumns) {
  platform::Script s;
  s.dialog(Shift_Dialog, {{102, "-2.5"}, {104, "1234567"}}, OK);
  begin(std::move(s));
  const auto dir = graviel_test::scratch("shift_log");
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  dialog_box_shifts(G);
  G.Plot_State.log_file = false;
  std::ifstream in(G.Plot_State.log_file_name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], std::string(18, ' ') + "X:   -2.5000");
  EXPECT_EQ(lines.back(), std::string(18, ' ') + "Y:**********");
}

// Items that cannot be allocated: the box, no dialog, and nothing changes; the next call builds
// them and shows the dialog.
TEST_F(Plot_Dialogs, ExcludedRegionsItemsThatCannotBeAllocated) {
  platform::Script s;
  s.box();
  s.dialog(Excluded_Regions_Dialog, {{104, "40"}, {105, "50"}}, OK);
  begin(std::move(s));
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Plot_Driver.plot_in_excluded_regions = false;
  G.Graviel_Params.ALOW(1) = 1.0;
  G.Graviel_Params.AHIGH(1) = 2.0;
  G.Plot_State.click_on_ok = true;
  G.Graviel_Params.Fail_Allocation_Of = "dialog_item";
  dialog_box_excluded_regions(G);
  G.Graviel_Params.Fail_Allocation_Of.clear();
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, " >> Allocation problem: dialog_item !");
  EXPECT_EQ(boxes[0].box.title, "Graviel message: ");
  EXPECT_TRUE(platform::Scripted.of("dialog").empty());
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 1.0);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 2.0);
  EXPECT_FALSE(G.Plot_Driver.plot_in_excluded_regions);
  dialog_box_excluded_regions(G);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 40.0);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 50.0);
  EXPECT_TRUE(G.Plot_Driver.plot_in_excluded_regions);
}

TEST_F(Plot_Dialogs, ExcludedRegionsAndReferenceLines) {
  platform::Script s;
  s.dialog(Excluded_Regions_Dialog, {{104, "40"}, {105, "30"}, {107, ""}, {108, "12"}}, OK);
  s.dialog(Excluded_Regions_Dialog, {}, OK);  // the texts typed last are shown again
  s.dialog(Excluded_Regions_Dialog, {{105, "30"}, {107, "x"}}, OK);
  s.dialog(Line_Value_Dialog, {{102, "5"}, {103, "1"}}, OK);
  s.dialog(Line_Value_Dialog, {{102, "50"}, {103, "1"}}, OK);
  s.dialog(Line_Value_Dialog, {{102, "100"}, {103, "1"}}, OK);
  begin(std::move(s));
  G.Plot_Driver.nombre_de_regions_exclues = 2;
  G.Plot_Driver.plot_in_excluded_regions = false;
  dialog_box_excluded_regions(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 40.0);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 40.0);  // lower above upper: an empty region
  EXPECT_EQ(G.Graviel_Params.ALOW(2), 0.0);
  EXPECT_EQ(G.Graviel_Params.AHIGH(2), 12.0);
  EXPECT_TRUE(G.Plot_Driver.plot_in_excluded_regions);
G.Graviel_Params.ALOW(2) = 99.0;
  dialog_box_excluded_regions(G);
  EXPECT_EQ(G.Graviel_Params.ALOW(2), 0.0);
  // A limit that does not read ends the action before any region is made empty: the reversed
  // first region read before it stays as typed, and the regions are not switched on.
  G.Plot_Driver.plot_in_excluded_regions = false;
  dialog_box_excluded_regions(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Graviel_Params.ALOW(1), 40.0);
  EXPECT_EQ(G.Graviel_Params.AHIGH(1), 30.0);
  EXPECT_FALSE(G.Plot_Driver.plot_in_excluded_regions);
  // Horizontal line on a y range 10..100: 5 is outside, 50 and the limit 100 are accepted.
  G.Plot_Driver.first_y = 10.0;
  G.Plot_Driver.last_y = 100.0;
  G.Plot_Series.draw_horiz_line = false;
  G.Plot_State.click_on_ok = false;
  select_xy_line_value(G, "Y");
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_FALSE(G.Plot_Series.draw_horiz_line);
  EXPECT_EQ(G.Plot_Series.Y_line_value, 5.0);
  select_xy_line_value(G, "Y");
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_TRUE(G.Plot_Series.draw_horiz_line);
  EXPECT_EQ(G.Plot_Series.Y_line_value, 50.0);
  select_xy_line_value(G, "Y");
  EXPECT_EQ(G.Plot_Series.Y_line_value, 100.0);
  EXPECT_FALSE(G.Plot_Series.draw_vert_line);
  // Any other letter asks for the vertical line, its label naming the letter given.
  platform::Backend& b = platform::backend();
  const auto shown = b.run_dialog;
  std::string label, title;
  b.run_dialog = [&](platform::Dialog_Store& d) {
    title = d.caption;
    label = d.fields.front().text;
    return Cancel;
  };
  select_xy_line_value(G, "Z");
  b.run_dialog = shown;
  EXPECT_EQ(title, "Draw vertical line:");
  EXPECT_EQ(label.substr(0, 15), "Enter Z value (");
  // Each region's number and limits on one row, 11 units below the previous; OK 20 below the last.
  const platform::Dialog_Store regions = graviel_test::shown_dialog([&] { dialog_box_excluded_regions(G); });
  ASSERT_NE(regions.field(108), nullptr);
  EXPECT_EQ(regions.field(101)->y, regions.field(102)->y);
  for (int k = 1; k <= 2; ++k)
    for (int id = 100 + 3 * k; id <= 102 + 3 * k; ++id) EXPECT_EQ(regions.field(id)->y, regions.field(101)->y + 11 * k) << id;
  EXPECT_LT(regions.field(103)->x, regions.field(104)->x);
  EXPECT_LT(regions.field(104)->x, regions.field(105)->x);
  EXPECT_EQ(regions.field(1)->y, regions.field(106)->y + 20);
  EXPECT_EQ(regions.field(2)->y, regions.field(106)->y + 20);
}

}  // namespace
