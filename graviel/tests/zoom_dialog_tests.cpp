// The plot extrema and graduations dialog answered through the script: the window, graduation
// and interval settings it leaves, its messages, and whether the plot is redrawn as a zoom.
#include <cmath>
#include <map>

#include "graviel_fixture.h"
#include "graviel/plot/zoom_dialog.h"
#include "graviel/testing/all_units.h"

namespace {

using namespace graviel;

constexpr int Dialog = 3595;
// Text field and Auto box of row r of the dialog.
int text(int r) { return r <= 10 ? 100 + 3 * r : 133 + 2 * (r - 11); }
int box(int r) { return 101 + 3 * r; }

void open_with(graviel::Graviel_Job& G, std::vector<std::pair<int, std::string>> set, int button, bool message = false) {
  platform::Script s;
  s.dialog(Dialog, std::move(set), button);
  if (message) s.box();
  graviel_test::start(G, std::move(s), 6, 50, 10);
  G.Plot_State.Npat = 1;
  G.Graviel_Params.nombre_de_points(1) = 3;
  G.Graviel_Params.X(1, 1) = 0.0, G.Graviel_Params.X(2, 1) = 50.0, G.Graviel_Params.X(3, 1) = 100.0;
  G.Graviel_Params.Y(1, 1) = 0.0, G.Graviel_Params.Y(2, 1) = 70.0, G.Graviel_Params.Y(3, 1) = 100.0;
  G.Graviel_Params.trace_pattern(1) = 1;
  G.Plot_State.Lecture_ok = true;
  dessin(G);
  rw_control(G, 202);
}

TEST(GravielZoomDialog, LimitsAndAutomaticGraduations) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  open_with(G, {{text(1), "5"}, {text(2), "50"}, {box(6), "0"}, {box(7), "0"}, {text(6), "10"}, {text(7), "90"}}, 1);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_TRUE(G.Plot_State.zoom);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 5.0);
  EXPECT_EQ(G.Plot_State.user_zoom_xmax, 50.0);
  EXPECT_EQ(G.Plot_State.zoom_Ymax, 90.0);
  // Every Auto box ticked: the automatic step rule (whose count the redraw then sets).
  EXPECT_TRUE(G.Plot_State.grad_auto_X);
  // The redraw kept the typed window.
  EXPECT_LE(G.Plot_Driver.first_X, 5.0);
  EXPECT_GE(G.Plot_Driver.last_X, 50.0);
  EXPECT_LT(G.Plot_Driver.last_X, 60.0);
}

TEST(GravielZoomDialog, AUserFirstGraduationWidensTheWindowAndFixesTheIntervals) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  open_with(G, {{text(1), "5"}, {text(2), "50"}, {text(3), "0"}, {box(4), "0"}, {text(4), "2.0"}}, 1);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 2.0);
  EXPECT_EQ(G.Plot_State.user_zoom_xmin, 5.0);
  EXPECT_FALSE(G.Plot_State.auto_first_grad_X);
  EXPECT_EQ(G.Plot_Driver.first_grad_X, 2.0);
  EXPECT_EQ(G.Plot_Driver.x_nb_grad, 5);  // the field's count, 5 for 0, although its Auto box is ticked
  EXPECT_FALSE(G.Plot_State.grad_auto_X);
  EXPECT_TRUE(G.Plot_State.zoom);
}

TEST(GravielZoomDialog, RefusalsEndTheDialogWithoutRedraw) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    std::vector<std::pair<int, std::string>> set;
    std::string message;
  };
  const std::vector<Case> cases{
      {{{text(1), "5"}, {text(2), "abc"}}, " ! Erroneous value for Xmax !"},
      {{{text(1), "0"}, {text(2), "100"}, {box(4), "0"}, {box(5), "0"}, {text(4), "10"}, {text(5), "10.05"}},
       " ! Warning: First and last X graduations are identical !"},
      {{{text(1), "0"}, {text(2), "100"}, {box(4), "0"}, {box(5), "0"}, {text(4), "20"}, {text(5), "10"}},
       " ! Warning: last X graduation < first X graduation !"},
      {{{box(3), "0"}, {text(3), "x"}}, " ! Erroneous value for the number of X intervals"},
      {{{text(6), "?"}}, " ! Erroneous value for Ymin !"},
  };
  for (const Case& c : cases) {
    open_with(G, c.set, 1, true);
    ASSERT_EQ(graviel_test::box_texts().size(), 1u) << c.message;
    EXPECT_EQ(graviel_test::box_texts()[0], c.message);
    EXPECT_FALSE(G.Plot_State.zoom) << c.message;
  }
  // After a valid Xmin and a bad Xmax the new Xmin is kept.
  open_with(G, {{text(1), "7"}, {text(2), "abc"}}, 1, true);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 7.0);
  EXPECT_EQ(G.Plot_State.user_zoom_xmin, 7.0);
}

TEST(GravielZoomDialog, YGraduationsHaveAFinerIdentityTestAndMinorIntervalsRoundDown) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  open_with(G, {{text(6), "0"}, {text(7), "100"}, {box(9), "0"}, {box(10), "0"}, {text(9), "10"}, {text(10), "10.05"},
             {text(11), "3.7"}, {text(12), "-2"}},
            1);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_TRUE(G.Plot_State.zoom);
  EXPECT_EQ(G.Plot_Driver.x_minor_intervals, 3);
  EXPECT_EQ(G.Plot_Driver.Y_tics_number, 1);
  open_with(G, {{text(11), "x"}}, 1);
  EXPECT_EQ(G.Plot_Driver.x_minor_intervals, 1);
  open_with(G, {{text(11), "1e30"}, {text(12), "-1e30"}}, 1);  // beyond the integer range
  EXPECT_EQ(G.Plot_Driver.x_minor_intervals, 1);
  EXPECT_EQ(G.Plot_Driver.Y_tics_number, 1);
}

// A limit is read from its field whatever its Auto box says, and the fields start from the
// window to return to, which the first redraw of the data set.
TEST(GravielZoomDialog, LimitsAreReadWhateverTheirAutoBoxesAndStartFromTheWindowToReturnTo) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  open_with(G, {{text(1), "20"}, {text(2), "80"}, {text(6), "10"}, {text(7), "90"}}, 1);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_TRUE(G.Plot_State.zoom);
  EXPECT_TRUE(G.Plot_State.auto_Ymin);
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Ymin, 10.0);
  EXPECT_DOUBLE_EQ(G.Plot_State.zoom_Ymax, 90.0);
  EXPECT_DOUBLE_EQ(G.Plot_State.user_zoom_ymax, 90.0);
  std::map<int, double> put;
  for (const platform::Record& r : platform::Scripted.of("field")) {
    const std::string head = std::to_string(Dialog) + "/";
    if (r.detail.rfind(head, 0) != 0 || r.detail.find('=') == std::string::npos) continue;
    const int id = std::stoi(r.detail.substr(head.size()));
    // The first value of each field is the one the dialog was filled with.
    if (id == text(1) || id == text(2) || id == text(6) || id == text(7)) put.emplace(id, std::stod(r.detail.substr(r.detail.find('=') + 1)));
  }
  EXPECT_EQ(put, (std::map<int, double>{{text(1), 0.0}, {text(2), 100.0}, {text(6), 0.0}, {text(7), 100.0}}));
}

// The fields are read free-format: the first item of each is taken, what follows it is not read.
TEST(GravielZoomDialog, EachFieldGivesItsFirstItem) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  open_with(G, {{text(1), "5 junk"}, {text(2), "50,60"}, {box(3), "0"}, {text(3), "4 x"}, {text(6), " 10 20"}, {text(7), "90"},
                {text(11), "3.7 x"}, {text(12), "2,9"}},
            1);
  EXPECT_TRUE(graviel_test::box_texts().empty());
  EXPECT_TRUE(G.Plot_State.zoom);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 5.0);
  EXPECT_EQ(G.Plot_State.zoom_Xmax, 50.0);
  EXPECT_EQ(G.Plot_Driver.x_nb_grad, 4);
  EXPECT_EQ(G.Plot_State.zoom_Ymin, 10.0);
  EXPECT_EQ(G.Plot_Driver.x_minor_intervals, 3);
  EXPECT_EQ(G.Plot_Driver.Y_tics_number, 2);
}

// The dialog stands in the program's dialog font.
TEST(GravielZoomDialog, StandsInTheDialogFont) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 6, 50, 10);
  G.Text_Fonts.dialog_box_font.face = "Verdana", G.Text_Fonts.dialog_box_font.size = 9;
  platform::Backend& b = platform::backend();
  const auto keep = b.run_dialog;
  std::pair<std::string, int> seen;
  b.run_dialog = [&seen](platform::Dialog_Store& d) {
    if (d.id == Dialog) seen = {d.font, d.font_size};
    return 2;
  };
  new_dialog_box_zoom(G);
  b.run_dialog = keep;
  EXPECT_EQ(seen, (std::pair<std::string, int>{"Verdana", 9}));
}

TEST(GravielZoomDialog, CancelChangesNothing) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  open_with(G, {{text(1), "5"}, {text(2), "50"}}, 2);
  EXPECT_FALSE(G.Plot_State.zoom);
  EXPECT_EQ(G.Plot_State.zoom_Xmin, G.Plot_State.Xmini);
  EXPECT_TRUE(graviel_test::box_texts().empty());
}

}  // namespace
