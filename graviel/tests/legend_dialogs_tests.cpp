// The legend dialogs typed into through the scripted backend: the three texts, and the positions
// and rotations with their range checks.
#include <algorithm>

#include "graviel/dialogs/legend_dialogs.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

constexpr int OK = 1, Cancel = 2;

// Valid positions typed into the positions dialog, with the changes given: X legend 105-107,
// Y legend 109-111, main legend 113-115, file names 117-119.
std::vector<std::pair<int, std::string>> with(const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::pair<int, std::string>> v = {
      {105, "0"}, {106, "1"}, {107, "360"}, {109, "0.1"}, {110, "0.5"}, {111, "90"},
      {113, "-1"}, {114, "0.05"}, {115, "0"}, {117, "0.7"}, {118, "0.25"}, {119, "0"}};
  for (const auto& c : changes)
    for (auto& f : v)
      if (f.first == c.first) f.second = c.second;
  return v;
}

TEST(GravielLegendDialogs, TextsStoredOnOk) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.dialog(Legend_Text_Dialog, {{102, "2theta (deg)  "}, {106, ""}}, OK);
  s.dialog(Legend_Text_Dialog, {{102, "lost"}}, Cancel);
  graviel_test::start(G, std::move(s));
  G.Text_Fonts.legend_Y.text = "Intensity";
  G.Text_Fonts.legend_main.text = "old title";
  dialog_box_legende(G);
  EXPECT_TRUE(G.Legend_Dialogs.change_legende);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "2theta (deg)");
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "Intensity");
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "");  // an emptied field: a blank title
  dialog_box_legende(G);
  EXPECT_FALSE(G.Legend_Dialogs.change_legende);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "2theta (deg)");
}

// The legend texts are the plot's axis titles: the Text menu's legend command redraws with them.
TEST(GravielLegendDialogs, TheCommandRedrawsWithTheNewTitles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().dialog(Legend_Text_Dialog, {{102, "Q (1/A)"}, {104, "Counts"}}, OK));
  G.Graviel_Params.nombre_de_points(1) = 3;
  for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, 1) = i, G.Graviel_Params.Y(i, 1) = i;
  G.Graviel_Params.trace_pattern(1) = 1;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.Lecture_ok = true;
  ASSERT_TRUE(rw_control(G, 804));
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "Q (1/A)");
  std::vector<std::string> texts;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text) texts.push_back(p.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Q (1/A)"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Counts"), texts.end());
}

TEST(GravielLegendDialogs, PositionsChecked) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const struct {
    std::vector<std::pair<int, std::string>> changes;
    const char* message;  // nullptr: accepted
  } cases[] = {{{}, nullptr},
               {{{105, "1.5"}}, "!! X position in the 0. - 1. range !!"},
               {{{111, "400"}}, "!! Rotation value in the 0. - 360. range !!"},
               {{{113, "1.2"}}, "!! X < 1. !!"},
               {{{115, "90"}}, "!! Centered format and non zero rotation value are incompatible !!"},
               {{{118, "-0.1"}}, "!! Y position in the 0. - 1. range !!"},
               // A value that is not a number lies in no range.
               {{{106, "nan"}}, "!! Y position in the 0. - 1. range !!"},
               {{{113, "NaN"}}, "!! X < 1. !!"},
               {{{119, "nan"}}, "!! Rotation in the 0. - 360. range !!"}};
  platform::Script s;
  for (const auto& c : cases) {
    s.dialog(Legend_Positions_Dialog, with(c.changes), OK);
    if (c.message) s.box();
  }
  s.dialog(Legend_Positions_Dialog, {{105, ""}}, OK);
  graviel_test::start(G, std::move(s));
  for (const auto& c : cases) {
    G.Text_Fonts.legend_X = G.Text_Fonts.legend_Y = G.Text_Fonts.legend_main = Legend_Record{};
    G.Text_Fonts.legend_main.position_X = 0.33;
    G.Text_Fonts.legend_X.font.face = "Face";
    const std::size_t boxes = graviel_test::box_texts().size();
    select_legends_positions(G);
    const std::vector<std::string> t = graviel_test::box_texts();
    if (c.message) {
      EXPECT_FALSE(G.Plot_State.click_on_ok) << c.message;
      ASSERT_EQ(t.size(), boxes + 1) << c.message;
      EXPECT_EQ(t.back(), c.message);
      if (std::string(c.message).find("Rotation value in") != std::string::npos) {
        // The values before the refused one are stored.
        EXPECT_EQ(G.Text_Fonts.legend_X.rotation, 360.0);
        EXPECT_EQ(G.Text_Fonts.legend_Y.position_Y, 0.5);
        EXPECT_EQ(G.Text_Fonts.legend_Y.rotation, 0.0);
      }
    } else {
      EXPECT_TRUE(G.Plot_State.click_on_ok);
      EXPECT_EQ(t.size(), boxes);
      EXPECT_EQ(G.Text_Fonts.legend_X.rotation, 360.0);
      EXPECT_EQ(G.Text_Fonts.legend_X.font.angle, 360.0);
      EXPECT_EQ(G.Text_Fonts.legend_X.font.face, "Face");
      EXPECT_EQ(G.Text_Fonts.legend_Y.font.angle, 90.0);
      EXPECT_EQ(G.Text_Fonts.legend_main.position_X, -1.0);
    }
  }
  EXPECT_EQ(G.Text_Fonts.legend_filename.position_X, 0.7);  // stored before its refused Y position
  // An empty field ends the action silently.
  G.Text_Fonts.legend_X.position_X = 0.4;
  select_legends_positions(G);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Text_Fonts.legend_X.position_X, 0.4);
}

// A text longer than its field is kept to the field's 256 characters.
TEST(GravielLegendDialogs, TextsAreCutToTheirLength) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::string longer = std::string(250, 'a') + "bcdefghij";
  graviel_test::start(G, platform::Script().dialog(Legend_Text_Dialog, {{106, longer}}, OK));
  dialog_box_legende(G);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, longer.substr(0, 256));
}

// A position field holds 16 characters: what is typed beyond them is not read.
TEST(GravielLegendDialogs, PositionFieldsHoldSixteenCharacters) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().dialog(Legend_Positions_Dialog, with({{105, "1.00000000000000e-5"}}), OK));
  select_legends_positions(G);
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Text_Fonts.legend_X.position_X, 1.0);
}

// The positions dialog is a grid: the headings over three columns of fields, one row per record
// with its label at the left.
TEST(GravielLegendDialogs, PositionsDialogIsAGridOfFourRowsAndThreeColumns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const platform::Dialog_Store grid = graviel_test::shown_dialog([&] { select_legends_positions(G); });
  ASSERT_EQ(grid.fields.size(), 21u);
  for (int r = 0; r < 4; ++r) {
    const platform::Field* label = grid.field(104 + 4 * r);
    ASSERT_NE(label, nullptr);
    for (int c = 0; c < 3; ++c) {
      const platform::Field* f = grid.field(105 + 4 * r + c);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->y, label->y) << r << c;
      EXPECT_GT(f->y, grid.field(101)->y) << r << c;
      EXPECT_EQ(f->x, grid.field(101 + c)->x) << r << c;
      EXPECT_GT(f->x, label->x) << r << c;
    }
    if (r > 0) {
      EXPECT_GT(label->y, grid.field(100 + 4 * r)->y) << r;
    }
  }
  EXPECT_EQ(grid.field(101)->y, grid.field(103)->y);
  EXPECT_GT(grid.field(1)->y, grid.field(116)->y);
}

// The log lines of the positions: (A, 2F6.3, F5.1), asterisks where a value does not fit.
TEST(GravielLegendDialogs, PositionsLoggedInTheirColumns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().dialog(Legend_Positions_Dialog, with({{113, "-12.5"}}), OK));
  const auto dir = graviel_test::scratch("legend_log");
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  select_legends_positions(G);
  G.Plot_State.log_file = false;
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  ASSERT_NE(platform::window(G.Log_Status.log_file_window), nullptr);
  EXPECT_EQ(platform::window(G.Log_Status.log_file_window)->text,
            " X legend:        0.000 1.000360.0\n"
            " Y legend:        0.100 0.500 90.0\n"
            " Main legend:    ****** 0.050  0.0\n"
            " files names:     0.700 0.250  0.0\n");
  std::filesystem::remove_all(dir);
}

// Both dialogs stand in the program's dialog font; the row labels of the positions in its bold
// font.
TEST(GravielLegendDialogs, DialogsUseTheProgramFonts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Text_Fonts.dialog_box_font.face = "Verdana", G.Text_Fonts.dialog_box_font.size = 9;
  G.Text_Fonts.bold_font.face = "Courier", G.Text_Fonts.bold_font.size = 13, G.Text_Fonts.bold_font.bold = true;
  const platform::Dialog_Store texts = graviel_test::shown_dialog([&] { dialog_box_legende(G); });
  const platform::Dialog_Store grid = graviel_test::shown_dialog([&] { select_legends_positions(G); });
  for (const platform::Dialog_Store* d : {&texts, &grid}) {
    EXPECT_EQ(d->font, "Verdana") << d->id;
    EXPECT_EQ(d->font_size, 9) << d->id;
  }
  for (int r = 0; r < 4; ++r) {
    const platform::Field* label = grid.field(104 + 4 * r);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->kind, platform::Field_Kind::Label) << r;
    EXPECT_EQ(label->font_name, "Courier") << r;
    EXPECT_EQ(label->font_size, 13) << r;
    EXPECT_TRUE(label->font_bold) << r;
  }
}

}  // namespace
