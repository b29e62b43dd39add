// The curve appearance dialogs through the Options commands and the scripted backend: which
// record each choice writes, the all-patterns and pattern-by-pattern modes, and the 3-D step.
#include "graviel/dialogs/appearance_dialogs.h"

#include <fstream>

#include "graviel/shell/calc_dialogs.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
using platform::Script;

constexpr int OK = 1, Cancel = 2;
constexpr int Same_For_All = 3503;  // the same-for-all question

const platform::Field& field(int dialog, int id) { return *platform::Resources.dialogs.at(dialog).field(id); }

// n patterns, the ones listed drawn, every style 1.
void begin(graviel::Graviel_Job& G, Script s, int n, std::vector<int> drawn) {
  graviel_test::start(G, std::move(s), std::max(n, 6));
  for (int p = 1; p <= n; ++p) {
    G.Graviel_Params.nombre_de_points(p) = 3;
    G.Graviel_Params.trace_pattern(p) = 0;
    G.Graviel_Params.data_file(p).title = "c" + std::to_string(p) + ".dat";
    G.Graviel_Params.pattern(p).style = G.Graviel_Params.PRF_pattern(p).style = 1;
    G.Graviel_Params.pattern(p).pen_width = G.Graviel_Params.PRF_pattern(p).pen_width = 2;
  }
  for (int p : drawn) G.Graviel_Params.trace_pattern(p) = 1;
  G.Plot_State.Npat = n;
  G.Plot_State.sup = 0;
  G.Plot_State.nb_pattern_to_plot = static_cast<int>(drawn.size());
}

// Radio k (0-based) of a dialog whose radios start at field 102, the others off.
std::vector<std::pair<int, std::string>> radio(int k, int count) {
  std::vector<std::pair<int, std::string>> v;
  for (int j = 0; j < count; ++j) v.push_back({102 + j, j == k ? "1" : "0"});
  return v;
}

TEST(Appearance_Dialogs, StylePatternByPatternAndForAll) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Same_For_All, {{101, "0"}, {102, "1"}}, OK);  // one file, one style
  s.dialog(Style_Dialog, radio(3, 6), OK);
  s.dialog(Style_Dialog, radio(4, 6), OK);
  s.dialog(Style_Dialog, radio(5, 6), Cancel);
  begin(G, std::move(s), 3, {1, 2, 3});
  ASSERT_TRUE(rw_control(G, 310));
  EXPECT_EQ(G.Graviel_Params.pattern(1).style, 3);
  EXPECT_EQ(G.Graviel_Params.pattern(2).style, 4);
  EXPECT_EQ(G.Graviel_Params.pattern(3).style, 1);  // cancelled
  EXPECT_EQ(platform::Resources.dialogs.at(Style_Dialog).caption, "  3- c3.dat");

  Script all;
  all.dialog(Same_For_All, {}, OK);
  all.dialog(Style_Dialog, radio(2, 6), OK);
  begin(G, std::move(all), 6, {2, 5});
  G.Graviel_Params.pattern(2).style = 4;
  ASSERT_TRUE(rw_control(G, 310));
  EXPECT_EQ(field(Style_Dialog, 102 + 4).int_value, 1);  // opened at pattern 2's style
  EXPECT_EQ(platform::Resources.dialogs.at(Style_Dialog).caption, "Same style for all curves");
  EXPECT_EQ(G.Graviel_Params.pattern(2).style, 2);
  EXPECT_EQ(G.Graviel_Params.pattern(5).style, 2);
  EXPECT_EQ(G.Graviel_Params.pattern(3).style, 1);  // hidden
}

// The style dialog checks the button of the pattern's own style; a style of a plot file that no
// button names (9) leaves every button unchecked rather than showing another style as current.
TEST(Appearance_Dialogs, StyleDialogChecksOnlyTheButtonOfTheStyle) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  for (int k = 0; k < 3; ++k) s.dialog(Style_Dialog, {}, Cancel);
  begin(G, std::move(s), 1, {1});
  const struct {
    int style;
    int checked;  // the 0-based button checked, -1 none
  } cases[] = {{5, 5}, {9, -1}, {-1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    G.Graviel_Params.pattern(1).style = c.style;
    dialog_box_select_style(G, 1);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(field(Style_Dialog, 102 + k).int_value, k == c.checked ? 1 : 0) << k;
    EXPECT_EQ(G.Graviel_Params.pattern(1).style, c.style);  // cancelled: unchanged
  }
}

TEST(Appearance_Dialogs, RecordsOfProfileFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // A refinement-program profile file: curve 3 in the profile records, pattern 6 its own.
  Script s;
  s.dialog(Same_For_All, {{101, "0"}, {102, "1"}}, OK);
  s.dialog(Style_Dialog, radio(5, 6), OK);
  s.dialog(Style_Dialog, radio(3, 6), OK);
  begin(G, std::move(s), 6, {3, 6});
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Tavrel = true;
  ASSERT_TRUE(rw_control(G, 310));
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(3).style, 5);
  EXPECT_EQ(G.Graviel_Params.pattern(3).style, 1);
  EXPECT_EQ(G.Graviel_Params.pattern(6).style, 3);
  G.Plot_State.prof_fit_type.Tavrel = false;
  // Another program's profile file: the colour of curve 2 goes to the profile record, its
  // style to the pattern's own; pattern 7's colour to its own.
  Script other;
  other.dialog(Same_For_All, {{101, "0"}, {102, "1"}}, OK).colour(0x112233).colour(0x445566);
  other.dialog(Same_For_All, {{101, "0"}, {102, "1"}}, OK);
  other.dialog(Style_Dialog, radio(4, 6), OK);
  other.dialog(Style_Dialog, radio(4, 6), Cancel);
  begin(G, std::move(other), 7, {2, 7});
  G.Plot_State.file_type.RIETVELD = true;
  ASSERT_TRUE(rw_control(G, 308));
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(2).color, 0x112233);
  EXPECT_EQ(G.Graviel_Params.pattern(7).color, 0x445566);
  EXPECT_EQ(G.Appearance_Dialogs.selected_color, 0x445566);
  // No starting colour is passed: the chooser opens where it returned last, grey at first use.
  const auto choosers = platform::Scripted.of("colour-dialog");
  ASSERT_EQ(choosers.size(), 2u);
  EXPECT_EQ(choosers[0].initial_colour, platform::First_Selector_Colour);
  EXPECT_EQ(choosers[1].initial_colour, 0x112233);
  ASSERT_TRUE(rw_control(G, 310));
  EXPECT_EQ(G.Graviel_Params.pattern(2).style, 4);
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(2).style, 1);
  G.Plot_State.file_type.RIETVELD = false;
}

TEST(Appearance_Dialogs, MarkerPenWidthAndColourForAll) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Marker_Dialog, [] {
    auto v = radio(4, 8);  // filled circle
    v.push_back({111, "3.5"});
    return v;
  }(), OK);
  s.dialog(Same_For_All, {}, OK);
  s.dialog(Pen_Width_Dialog, {{102, ""}}, OK);
  s.dialog(Same_For_All, {}, OK).colour(0x00FF00);
  s.dialog(Marker_Dialog, [] {
    auto v = radio(1, 8);
    v.push_back({111, "big"});
    return v;
  }(), OK);
  begin(G, std::move(s), 3, {2});
  ASSERT_TRUE(rw_control(G, 309));  // one drawn pattern: no question
  EXPECT_EQ(G.Graviel_Params.pattern(2).type, 5);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.pattern(2).size, 3.5);
  EXPECT_EQ(platform::Resources.dialogs.at(Marker_Dialog).caption, "  2- c2.dat");
  G.Graviel_Params.trace_pattern(3) = 1;
  G.Plot_State.nb_pattern_to_plot = 2;
  ASSERT_TRUE(rw_control(G, 311));  // an emptied width field: 0 for all
  EXPECT_EQ(field(Pen_Width_Dialog, 102).text, "1");  // the dialog starts at 1
  EXPECT_EQ(G.Graviel_Params.pattern(2).pen_width, 0);
  EXPECT_EQ(G.Graviel_Params.pattern(3).pen_width, 0);
  EXPECT_EQ(G.Graviel_Params.pattern(1).pen_width, 2);
  EXPECT_EQ(G.Plot_State.common_pen_width, 0);
  ASSERT_TRUE(rw_control(G, 308));
  EXPECT_EQ(G.Graviel_Params.pattern(2).color, 0x00FF00);
  EXPECT_EQ(G.Graviel_Params.pattern(3).color, 0x00FF00);
  EXPECT_EQ(G.Plot_Series.common_color, 0x00FF00);
  // A size that does not read: the type stays written, the size not.
  G.Calc_Dialogs.same_for_all = false;
  dialog_box_select_marker(G, 2);
  EXPECT_EQ(G.Graviel_Params.pattern(2).type, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.pattern(2).size, 3.5);
  G.Plot_State.common_pen_width = 1;
}

// A size typed as NaN or Infinity would go into the saved plot file, whose reader refuses it:
// it does not read, the type stays written and the size as it was.
TEST(Appearance_Dialogs, MarkerSizeTypedAsNaNOrInfinityDoesNotRead) {
  for (const char* typed : {"NaN", "Infinity"}) {
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    Script s;
    auto v = radio(2, 8);
    v.push_back({111, typed});
    s.dialog(Marker_Dialog, v, OK);
    begin(G, std::move(s), 2, {1, 2});
    G.Graviel_Params.pattern(2).size = 1.5;
    G.Calc_Dialogs.same_for_all = false;
    dialog_box_select_marker(G, 2);
    EXPECT_EQ(G.Graviel_Params.pattern(2).type, 3) << typed;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.pattern(2).size, 1.5) << typed;
  }
}

// Pattern by pattern, a Cancel on the last pattern keeps the change made on an earlier one for
// the redraw.
TEST(Appearance_Dialogs, MarkerPatternByPatternKeepsAnEarlierChange) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Same_For_All, {{101, "0"}, {102, "1"}}, OK);
  s.dialog(Marker_Dialog, radio(2, 8), OK);
  s.dialog(Marker_Dialog, radio(6, 8), Cancel);
  begin(G, std::move(s), 2, {1, 2});
  G.Graviel_Params.pattern(2).type = 1;
  ASSERT_TRUE(rw_control(G, 309));
  EXPECT_EQ(G.Graviel_Params.pattern(1).type, 3);
  EXPECT_EQ(G.Graviel_Params.pattern(2).type, 1);  // cancelled
  EXPECT_TRUE(G.Appearance_Dialogs.modif_pattern_marker);
}

// A marker type that no button names (a plot file's 0, drawn without markers) opens with no
// button checked; OK without a click keeps it in every record the dialog writes, and a click
// on the first button stores that button's type.
TEST(Appearance_Dialogs, MarkerTypeNoButtonNamesIsKeptUntilAButtonIsClicked) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto size_only = std::vector<std::pair<int, std::string>>{{111, "2.5"}};
  auto first_clicked = radio(0, 8);
  first_clicked.push_back({111, "2.5"});
  const struct {
    int type;
    bool click_first;
    int stored;
  } cases[] = {{0, false, 0}, {9, false, 9}, {0, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.click_first ? " clicked" : ""));
    const auto& fields = c.click_first ? first_clicked : size_only;
    Script s;
    s.dialog(Marker_Dialog, fields, OK);  // one drawn pattern
    s.dialog(Same_For_All, {}, OK).dialog(Marker_Dialog, fields, OK);
    begin(G, std::move(s), 3, {2});
    G.Graviel_Params.pattern(2).type = c.type;
    ASSERT_TRUE(rw_control(G, 309));
    for (int k = 0; k < 8; ++k) EXPECT_EQ(field(Marker_Dialog, 102 + k).int_value, 0) << k;
    EXPECT_EQ(G.Graviel_Params.pattern(2).type, c.stored);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.pattern(2).size, 2.5);
    // All patterns, opened at pattern 2's type: pattern 3 keeps its own type unless clicked.
    G.Graviel_Params.pattern(2).type = c.type;
    G.Graviel_Params.pattern(3).type = 4;
    G.Graviel_Params.trace_pattern(3) = 1;
    G.Plot_State.nb_pattern_to_plot = 2;
    ASSERT_TRUE(rw_control(G, 309));
    EXPECT_EQ(G.Graviel_Params.pattern(2).type, c.stored);
    EXPECT_EQ(G.Graviel_Params.pattern(3).type, c.click_first ? 1 : 4);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.pattern(3).size, 2.5);
    EXPECT_TRUE(G.Appearance_Dialogs.modif_pattern_marker);
  }
}

TEST(Appearance_Dialogs, ThreeDimensionalLineStep) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  // "5.0" is not an integer: the step stays.
  for (const char* typed : {"5000", "2001", "7", "5.0", "-3", "0", "3"}) s.dialog(Lines_3D_Dialog, {{101, typed}}, OK);
  s.dialog(Lines_3D_Dialog, {{101, "9"}}, Cancel);
  begin(G, std::move(s), 2, {1, 2});
  G.Graviel_Params.nombre_de_points(2) = 2001;
  G.Plot_Series.lines3D_step = 0;
  const int expected[] = {2000, 2000, 7, 7, -3, 0};
  for (int e : expected) {
    dialog_box_3dlines_step(G);
    EXPECT_TRUE(G.Plot_State.click_on_ok);
    EXPECT_EQ(G.Plot_Series.lines3D_step, e);
    EXPECT_EQ(G.Plot_Series.lines_3d, e > 0);
  }
  EXPECT_EQ(platform::Resources.dialogs.at(Lines_3D_Dialog).caption, "Enter the step to plot 3D lines (1-  2000):");
  // No points in the last pattern now: the step is cut to n - 1 = -1.
  G.Graviel_Params.nombre_de_points(2) = 0;
  dialog_box_3dlines_step(G);
  EXPECT_EQ(G.Plot_Series.lines3D_step, -1);
  EXPECT_TRUE(G.Plot_Series.lines_3d);
  G.Plot_Series.lines3D_step = 0;
  ASSERT_TRUE(rw_control(G, 210));  // cancelled: nothing changes
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Plot_Series.lines3D_step, 0);
}

// The size and width are written as read, with no bound of their own; a value that does not read
// ends the call before its log lines.
TEST(Appearance_Dialogs, SizeAndWidthAsReadAndAFailedReadLogsNothing) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Marker_Dialog, [] {
    auto v = radio(0, 8);
    v.push_back({111, "7.5"});
    return v;
  }(), OK);
  s.dialog(Pen_Width_Dialog, {{102, "9"}}, OK);
  s.dialog(Pen_Width_Dialog, {{102, "3.0"}}, OK);  // not an integer: no width read
  // Pattern by pattern an emptied field is not read as 0: nothing is read.
  s.dialog(Marker_Dialog, [] {
    auto v = radio(1, 8);
    v.push_back({111, ""});
    return v;
  }(), OK);
  s.dialog(Pen_Width_Dialog, {{102, ""}}, OK);
  s.dialog(Marker_Dialog, [] {
    auto v = radio(2, 8);
    v.push_back({111, "big"});
    return v;
  }(), OK);
  s.dialog(Pen_Width_Dialog, {{102, "wide"}}, OK);
  begin(G, std::move(s), 2, {2});
  const auto dir = graviel_test::scratch("appearance_log");
  ASSERT_TRUE(rw_control(G, 309));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.pattern(2).size, 7.5);
  ASSERT_TRUE(rw_control(G, 311));
  EXPECT_EQ(G.Graviel_Params.pattern(2).pen_width, 9);
  ASSERT_TRUE(rw_control(G, 311));
  EXPECT_EQ(G.Graviel_Params.pattern(2).pen_width, 9);
  ASSERT_TRUE(rw_control(G, 309));
  EXPECT_EQ(G.Graviel_Params.pattern(2).type, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.pattern(2).size, 7.5);
  ASSERT_TRUE(rw_control(G, 311));
  EXPECT_EQ(G.Graviel_Params.pattern(2).pen_width, 9);
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  ASSERT_TRUE(rw_control(G, 309));
  ASSERT_TRUE(rw_control(G, 311));
  G.Plot_State.log_file = false;
  EXPECT_EQ(G.Graviel_Params.pattern(2).type, 3);  // the type stays written
  EXPECT_DOUBLE_EQ(G.Graviel_Params.pattern(2).size, 7.5);
  EXPECT_EQ(G.Graviel_Params.pattern(2).pen_width, 9);
  std::ifstream in(G.Plot_State.log_file_name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{" ", "> Change patterns markers", " ", "> Change pen width:"}));
  std::filesystem::remove_all(dir);
}

// The log names each pattern's style and marker; a code of a plot file that no name stands for
// (style 9, marker 12) is logged without a name, not as another style or marker.
TEST(Appearance_Dialogs, LogNamesOnlyTheStylesAndMarkersOfTheTables) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Style_Dialog, radio(3, 6), OK);
  s.dialog(Marker_Dialog, [] {
    auto v = radio(1, 8);
    v.push_back({111, "2"});
    return v;
  }(), OK);
  begin(G, std::move(s), 2, {2});
  G.Graviel_Params.pattern(1).style = 9;
  G.Graviel_Params.pattern(1).type = 12;
  G.Graviel_Params.pattern(1).size = 1.0;
  const auto dir = graviel_test::scratch("appearance_names_log");
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  ASSERT_TRUE(rw_control(G, 310));
  ASSERT_TRUE(rw_control(G, 309));
  G.Plot_State.log_file = false;
  std::ifstream in(G.Plot_State.log_file_name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{" ", "> Change patterns styles:", "       1- c1.dat:", "       2- c2.dat: Dotted line",
                                             " ", "> Change patterns markers", "       1- c1.dat:   1.00",
                                             "       2- c2.dat: Cross  2.00"}));
  std::filesystem::remove_all(dir);
}

// Pattern by pattern each dialog changes the pattern it is given, drawn or not.
TEST(Appearance_Dialogs, PatternByPatternDialogsChangeAHiddenPatternTheyAreGiven) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  std::vector<std::pair<int, std::string>> marker = radio(2, 8);
  marker.push_back({111, "2.5"});
  s.dialog(Style_Dialog, radio(3, 6), OK).dialog(Marker_Dialog, marker, OK).dialog(Pen_Width_Dialog, {{102, "4"}}, OK);
  begin(G, std::move(s), 3, {1});
  G.Calc_Dialogs.same_for_all = false;
  dialog_box_select_style(G, 2);
  dialog_box_select_marker(G, 2);
  dialog_box_select_pen_width(G, 2);
  const Curve_Features& f = G.Graviel_Params.pattern(2);
  EXPECT_EQ(f.style, 3);
  EXPECT_EQ(f.type, 3);
  EXPECT_DOUBLE_EQ(f.size, 2.5);
  EXPECT_EQ(f.pen_width, 4);
  EXPECT_EQ(platform::Resources.dialogs.at(Pen_Width_Dialog).caption, "  2- c2.dat");
}

// OK and Cancel stand where the item lists place them.
TEST(Appearance_Dialogs, ButtonsOfTheStyleMarkerAndPenWidthDialogs) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Style_Dialog, {}, Cancel).dialog(Marker_Dialog, {}, Cancel).dialog(Pen_Width_Dialog, {}, Cancel);
  begin(G, std::move(s), 1, {1});
  G.Text_Fonts.bold_font.face = "Verdana";
  G.Text_Fonts.bold_font.size = 9;
  G.Text_Fonts.bold_font.bold = true;
  dialog_box_select_style(G, 1);
  dialog_box_select_marker(G, 1);
  dialog_box_select_pen_width(G, 1);
  const std::tuple<int, int, int, int> places[] = {{Style_Dialog, 98, 10, 60}, {Marker_Dialog, 153, 10, 60}, {Pen_Width_Dialog, 43, 5, 55}};
  for (const auto& [id, y, ok_x, cancel_x] : places) {
    const platform::Dialog_Store& d = platform::Resources.dialogs.at(id);
    EXPECT_EQ(std::make_pair(d.field(1)->x, d.field(1)->y), std::make_pair(ok_x, y)) << id;
    EXPECT_EQ(std::make_pair(d.field(2)->x, d.field(2)->y), std::make_pair(cancel_x, y)) << id;
  }
  // The headings are in the program's bold font.
  const std::pair<int, int> headings[] = {{Style_Dialog, 101}, {Marker_Dialog, 101}, {Marker_Dialog, 110}, {Pen_Width_Dialog, 101}};
  for (const auto& [id, heading] : headings) {
    const platform::Field& f = field(id, heading);
    EXPECT_EQ(std::make_tuple(f.font_name, f.font_size, f.font_bold),
              std::make_tuple(G.Text_Fonts.bold_font.face, G.Text_Fonts.bold_font.size, G.Text_Fonts.bold_font.bold))
        << id << " " << f.text;
  }
}

// The 3-D step dialog is built once: a later call shows the text its field was left with, a
// cancelled entry or the "0" of an emptied field, under the title of the current n - 1, and the
// spinner keeps the maximum of the first call.
TEST(Appearance_Dialogs, ThreeDimensionalLineStepDialogKeepsItsField) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Lines_3D_Dialog, {{101, "9"}}, Cancel);
  s.dialog(Lines_3D_Dialog, {{101, ""}}, Cancel);
  s.dialog(Lines_3D_Dialog, {{101, "50"}}, OK);
  begin(G, std::move(s), 2, {1, 2});
  G.Graviel_Params.nombre_de_points(2) = 2001;
  G.Plot_Series.lines3D_step = 0;
  platform::Backend& b = platform::backend();
  const auto keep = b.run_dialog;
  std::vector<std::tuple<std::string, std::string, double>> opened;  // title, field text, spinner maximum
  b.run_dialog = [&](platform::Dialog_Store& d) {
    opened.emplace_back(d.caption, d.field(101)->text, d.field(101)->high.value_or(-1.0));
    return keep(d);
  };
  dialog_box_3dlines_step(G);
  dialog_box_3dlines_step(G);
  G.Graviel_Params.nombre_de_points(2) = 11;
  dialog_box_3dlines_step(G);
  b.run_dialog = keep;
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], std::make_tuple(std::string("Enter the step to plot 3D lines (1-  2000):"), std::string("1"), 2000.0));
  EXPECT_EQ(opened[1], std::make_tuple(std::string("Enter the step to plot 3D lines (1-  2000):"), std::string("9"), 2000.0));
  EXPECT_EQ(opened[2], std::make_tuple(std::string("Enter the step to plot 3D lines (1-    10):"), std::string("0"), 2000.0));
  EXPECT_EQ(G.Plot_Series.lines3D_step, 10);  // cut to the n - 1 of now
  EXPECT_TRUE(G.Plot_State.click_on_ok);
}

}  // namespace
