// The options of the data writers typed into through the scripted backend: the column choices
// and the range dialogs of the INSTRM_0 and XY files.
#include "graviel/dialogs/saving_dialogs.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
using platform::Script;

constexpr int OK = 1, Cancel = 2;

const platform::Field& field(int dialog, int id) { return *platform::Resources.dialogs.at(dialog).field(id); }

// n patterns of two points, the odd ones drawn.
void patterns(graviel::Graviel_Job& G, int n) {
  for (int p = 1; p <= n; ++p) {
    G.Graviel_Params.nombre_de_points(p) = 2;
    G.Graviel_Params.trace_pattern(p) = p % 2;
    G.Graviel_Params.data_file(p).title = "f" + std::to_string(p) + ".dat";
  }
  G.Plot_State.Npat = n;
  G.Plot_State.sup = 0;
}

TEST(Saving_Dialogs, ColumnChoicesKeptWhileThePatternCountStays) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Save_Columns_Dialog, {{103, "0"}, {104, "0"}}, OK);  // pattern 1: X and Y off
  s.dialog(Save_Columns_Dialog, {{107, "1"}}, Cancel);
  s.dialog(Save_Columns_Dialog, {}, OK);
  s.dialog(Save_Columns_Dialog, {}, OK);
  std::vector<std::pair<int, std::string>> none;
  for (int k = 1; k <= 3; ++k) none.push_back({100 + 2 * (k - 1) + 3, "0"});
  s.dialog(Save_Columns_YY_Dialog, none, OK);
  s.box();
  graviel_test::start(G, std::move(s), 46);
  patterns(G, 45);
  std::vector<int> x(45, 9), y(45, 9);
  save_colonnes_dialog_box(G, x, y);
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(y[0], 0);
  EXPECT_EQ(x[2], 1);  // drawn: ticked
  EXPECT_EQ(y[1], 0);  // hidden: not
  // Three columns of 20, 20 and 5 patterns.
  EXPECT_EQ(field(Save_Columns_Dialog, 101 + 3 * 20 + 1).x, field(Save_Columns_Dialog, 102).x + 100);
  EXPECT_EQ(field(Save_Columns_Dialog, 101 + 3 * 40 + 1).x, field(Save_Columns_Dialog, 102).x + 200);
  EXPECT_EQ(field(Save_Columns_Dialog, 101 + 3 * 20 + 1).y, field(Save_Columns_Dialog, 102).y);
  // Each column holds its labels and boxes within its 100 units: the boxes of pattern 20 end
  // before the label of pattern 21, and the header stands above the first column's boxes.
  const platform::Field& y20 = field(Save_Columns_Dialog, 101 + 3 * 19 + 3);
  EXPECT_LE(y20.x + y20.width, field(Save_Columns_Dialog, 101 + 3 * 20 + 1).x);
  EXPECT_EQ(field(Save_Columns_Dialog, 101).x, field(Save_Columns_Dialog, 103).x);
  // Cancel: the arrays stay.
  std::vector<int> x2(45, 9), y2(45, 9);
  save_colonnes_dialog_box(G, x2, y2);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(x2[0], 9);
  // Reopened with the same patterns: pattern 1 still unticked.
  save_colonnes_dialog_box(G, x, y);
  EXPECT_EQ(x[0], 0);
  // One pattern more: the defaults again.
  patterns(G, 46);
  x.assign(46, 0), y.assign(46, 0);
  save_colonnes_dialog_box(G, x, y);
  EXPECT_EQ(x[0], 1);
  // No column ticked.
  patterns(G, 3);
  std::vector<int> yy(3, 9);
  save_colonnes_yy_dialog_box(G, yy);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"! No selected column !"});
}

// The X/Y dialog's count for two patterns (9 items) is the Y dialog's for three: the Y dialog
// kept for two patterns is built again for the three, with the drawn patterns ticked.
TEST(Saving_Dialogs, ColumnListBuiltAgainForAnotherPatternCountOfTheSameItemCount) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Save_Columns_YY_Dialog, {{103, "0"}, {105, "1"}}, OK);
  s.dialog(Save_Columns_Dialog, {}, OK);
  s.dialog(Save_Columns_YY_Dialog, {}, OK);
  graviel_test::start(G, std::move(s));
  patterns(G, 2);
  std::vector<int> y(2, 9), x(2, 9);
  save_colonnes_yy_dialog_box(G, y);
  EXPECT_EQ(y, (std::vector<int>{0, 1}));
  save_colonnes_dialog_box(G, x, y);
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  patterns(G, 3);
  std::vector<int> yy(3, 9);
  save_colonnes_yy_dialog_box(G, yy);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(yy, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(field(Save_Columns_YY_Dialog, 107).kind, platform::Field_Kind::Check);
}

// Other files of the same count loaded between two showings: the ticks are kept, the labels
// name the files loaded now.
TEST(Saving_Dialogs, KeptColumnListNamesThePatternsLoadedNow) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Save_Columns_Dialog, {{104, "0"}}, OK);  // pattern 1: Y off
  s.dialog(Save_Columns_Dialog, {}, OK);
  graviel_test::start(G, std::move(s));
  patterns(G, 2);
  std::vector<int> x(2, 9), y(2, 9);
  save_colonnes_dialog_box(G, x, y);
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(field(Save_Columns_Dialog, 102).text, "  1- f1.dat");
  G.Graviel_Params.data_file(1).title = "other.dat";
  G.Graviel_Params.trace_pattern(2) = 1;
  save_colonnes_dialog_box(G, x, y);
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(field(Save_Columns_Dialog, 102).text, "  1- other.dat");
  EXPECT_EQ(field(Save_Columns_Dialog, 105).text, "  2- f2.dat");
  // The ticks left at the last OK, not the defaults of the drawn patterns.
  EXPECT_EQ(x, (std::vector<int>{1, 0}));
  EXPECT_EQ(y, (std::vector<int>{0, 0}));
}

// The column items cannot be made: the box, nothing chosen, and the next use builds them.
TEST(Saving_Dialogs, ColumnItemsNotAllocated) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.box();
  s.dialog(Save_Columns_YY_Dialog, {}, OK);
  graviel_test::start(G, std::move(s));
  patterns(G, 3);
  std::vector<int> y(3, 9);
  G.Graviel_Params.Fail_Allocation_Of = "dialog_item";
  save_colonnes_yy_dialog_box(G, y);
  G.Graviel_Params.Fail_Allocation_Of.clear();
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(y, std::vector<int>(3, 9));
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, " >> Allocation problem: dialog_item !");
  EXPECT_EQ(boxes[0].box.title, "Graviel message: ");
  save_colonnes_yy_dialog_box(G, y);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(y, (std::vector<int>{1, 0, 1}));
}

TEST(Saving_Dialogs, RangeChecksOfTheInstrm0AndXYFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // Data from 10 to 100 in steps of 0.05.
  const struct {
    int dialog;
    const char* low;
    const char* high;
    bool accepted;
    const char* message;
  } cases[] = {
      {Limits_Instrm0_Dialog, "9.96", "100", true, nullptr},  // not below 10 - one step
      {Limits_XY_Dialog, "9.96", "100", false, " !! 2theta_min <    10.0000 !!"},
      {Limits_XY_Dialog, "20", "100.1", true, nullptr},  // the end is not compared
      {Limits_Instrm0_Dialog, "20", "100.1", false, " !! 2theta_max >   100.000000 !!"},
      {Limits_Instrm0_Dialog, "", "50", false, " !! 2theta_min <    10.000000 !!"},  // blank: 0.0
      {Limits_Instrm0_Dialog, "60", "50", false, "!! 2theta_min > 2theta_max !!"},
      {Limits_XY_Dialog, "101", "102", false, " !! 2theta_min >   100.0000 !!"},
      {Limits_XY_Dialog, "x", "50", false, nullptr},  // not a number: silent
      {Limits_XY_Dialog, "nan", "50", false, nullptr},
      {Limits_Instrm0_Dialog, "20", "NaN", false, nullptr},
  };
  Script s;
  for (const auto& c : cases) {
    s.dialog(c.dialog, {{102, c.low}, {104, c.high}}, OK);
    if (c.message) s.box();
  }
  s.dialog(Limits_Instrm0_Dialog, {{107, "0"}, {108, "1"}}, OK);
  s.dialog(Limits_XY_Dialog, {{105, "0"}}, OK);
  graviel_test::start(G, std::move(s), 6, 2000);
  G.Graviel_Params.nombre_de_points(1) = 1801;
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.Xmini = 10.0, G.Plot_State.Xmaxi = 100.0;
  G.Text_Fonts.legend_X.text = G.Plot_State.legend_2theta;
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    int flag = 7;
    if (c.dialog == Limits_Instrm0_Dialog) {
      dialog_box_2theta_limits(G, flag);
    } else {
      dialog_box_2theta_limits_xy(G, flag);
    }
    EXPECT_EQ(G.Plot_State.click_on_ok, c.accepted) << c.low << " " << c.high;
    if (c.message) expected.push_back(c.message);
  }
  EXPECT_EQ(graviel_test::box_texts(), expected);
  int layout = 7, header = 7;
  dialog_box_2theta_limits(G, layout);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(layout, 0);  // Checkcell
  EXPECT_DOUBLE_EQ(G.Saving_Dialogs.Theta_step, 0.05);
  EXPECT_EQ(field(Limits_Instrm0_Dialog, 105).text, "Step in 2theta (    0.050000 deg.):");
  // The XY dialog offers the limits left by the INSTRM_0 dialog; an X axis in Q changes its labels.
  G.Text_Fonts.legend_X.text = "Q (A-1)";
  dialog_box_2theta_limits_xy(G, header);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(header, 0);
  EXPECT_EQ(field(Limits_XY_Dialog, 101).text, "X_min (   10.0000) : ");
  EXPECT_EQ(field(Limits_XY_Dialog, 102).text, "   10.0000");
}

}  // namespace

namespace {

// The INSTRM_0 edit fields hold 16 characters: typing stops there, so "1.00000000000000E1" is read
// as 1.0 and refused below the data; the XY fields have no such length.
TEST(Saving_Dialogs, Instrm0FieldsHoldSixteenCharacters) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Limits_Instrm0_Dialog, {{102, "1.00000000000000E1"}, {104, "100"}}, OK);
  s.box();
  s.dialog(Limits_XY_Dialog, {{102, "1.00000000000000E1"}, {104, "100"}}, OK);
  graviel_test::start(G, std::move(s), 6, 2000);
  G.Graviel_Params.nombre_de_points(1) = 1801;
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.Xmini = 10.0, G.Plot_State.Xmaxi = 100.0;
  int flag = 7;
  dialog_box_2theta_limits(G, flag);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Saving_Dialogs.Theta_ini, 1.0);
  for (int id : {102, 104, 106}) EXPECT_EQ(field(Limits_Instrm0_Dialog, id).max_length, 16) << id;
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{" !! 2theta_min <    10.000000 !!"});
  dialog_box_2theta_limits_xy(G, flag);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Saving_Dialogs.Theta_ini, 10.0);
}

}  // namespace

namespace {

// A current pattern of one point gives no step: the dialog shows 0 rather than dividing by zero.
TEST(Saving_Dialogs, Instrm0StepOfASinglePointIsZero) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Limits_Instrm0_Dialog, {}, Cancel);
  graviel_test::start(G, std::move(s), 6, 2000);
  G.Graviel_Params.nombre_de_points(1) = 1;
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.Xmini = 10.0, G.Plot_State.Xmaxi = 10.0;
  int flag = 7;
  dialog_box_2theta_limits(G, flag);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Saving_Dialogs.Theta_step, 0.0);
  EXPECT_EQ(field(Limits_Instrm0_Dialog, 105).text, "Step in 2theta (    0.000000 deg.):");
}

}  // namespace
