// The calculation, X-space and points-selection commands through the dispatcher, with their
// dialogs answered by the scripted backend.
#include <cmath>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "graviel/base/menu_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/hkl_generation.h"
#include "graviel/calc/measurements.h"
#include "graviel/calc/peak_search.h"
#include "graviel/links/index_inputs.h"
#include "graviel/plot/help_texts.h"
#include "graviel/plot/x_space.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/shell/calc_dialogs.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/text_commands.h"
#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
using graviel_test::start;
using platform::Script;

constexpr double pi = 3.14159265358979323846;

// Pattern p with the points (xs, ys), drawn.
void load(graviel::Graviel_Job& G, int p, const std::vector<double>& xs, const std::vector<double>& ys, const std::string& title = "") {
  G.Graviel_Params.nombre_de_points(p) = static_cast<int>(xs.size());
  for (size_t i = 0; i < xs.size(); ++i) {
    G.Graviel_Params.X(static_cast<int>(i) + 1, p) = xs[i];
    G.Graviel_Params.Y(static_cast<int>(i) + 1, p) = ys[i];
  }
  G.Graviel_Params.trace_pattern(p) = 1;
  G.Graviel_Params.data_file(p).title = title;
  G.Graviel_Params.longueur_d_onde(p) = 0.0;
  G.Plot_State.Npat = std::max(G.Plot_State.Npat, p);
  G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.sup = 0;
  G.Plot_State.sup_file = G.Plot_State.Npat + 1 < G.Graviel_Params.MaxCourbes;
}

void begin(graviel::Graviel_Job& G, Script s, int max_patterns = 6) {
  start(G, std::move(s), max_patterns);
  install_calc_services(G);
  G.Plot_State.X_space = 1;
  G.Plot_State.data_2theta = true;
  G.Plot_State.data_tof = G.Plot_State.data_energy = false;
  G.Calc_State.wl = G.Calc_State.coef_p1 = 0;
  G.Calc_State.change_wl = false;
  G.Plot_State.Npat = 0;
  platform::unload_dialog(3620);
}

// The four-point pattern of file `file` (X Y columns) loaded and shown; false when it did not load.
bool load_shown(graviel::Graviel_Job& G, const graviel_test::fs::path& file, Script s) {
  graviel_test::write_file(file, "10 1\n11 2\n12 3\n13 4\n");
  begin(G, std::move(s));
  G.Plot_State.Num_file_format = 1;
  G.Plot_State.current_file_name = file.string();
  lecture_fichier(G);
  G.Plot_State.num_file_on_screen = 1;
  return G.Plot_State.Lecture_ok;
}

int dialogs_shown(int id) {
  int n = 0;
  for (const platform::Record& r : platform::Scripted.of("dialog"))
    if (r.detail.rfind(std::to_string(id) + " ", 0) == 0) ++n;
  return n;
}

TEST(Calc_Commands, Wavelength_Entry_Takes_Only_Values_Above_A_Tenth) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    std::string typed;
    int button;
    bool taken;
  };
  const Case cases[] = {{"0.1", 1, false}, {"0.1001", 1, true}, {"1.5406", 1, true},
                        {"", 1, false},    {"abc", 1, false},   {"1.5406", 2, false},
                        {"1.5406 1.5444", 1, true}, {"1.5406,", 1, true},  // a free-format read takes the first item
                        {"NaN", 1, false}, {"Infinity", 1, false}};  // infinite: the pattern converted would be garbage
  for (const Case& c : cases) {
    begin(G, Script().dialog(3551, {{102, c.typed}}, c.button));
    load(G, 1, {10, 20}, {1, 2}, "run.dat");
    G.Graviel_Params.longueur_d_onde(1) = 0.7;
    select_longueurdonde(G, 1);
    EXPECT_EQ(G.Calc_State.wl != 0, c.taken) << c.typed;
    EXPECT_EQ(G.Plot_State.click_on_ok, c.taken) << c.typed;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), c.taken ? std::stod(c.typed) : 0.7) << c.typed;
  }
}

TEST(Calc_Commands, Change_To_D_Asks_Each_Missing_Wavelength_And_Converts_Once) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3551, {{102, "1.5"}}, 1).dialog(3551, {{102, "2.0"}}, 1));
  load(G, 1, {20, 40, 60}, {1, 2, 3});
  load(G, 2, {30, 50}, {4, 5});
  ASSERT_TRUE(rw_control(G, 504));
  EXPECT_EQ(G.Plot_State.X_space, 3);
  const double t1[] = {20, 40, 60};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(G.Graviel_Params.X(i + 1, 1), 1.5 / (2 * std::sin(t1[i] * pi / 360)), 1e-9);
  EXPECT_NEAR(G.Graviel_Params.X(2, 2), 2.0 / (2 * std::sin(50 * pi / 360)), 1e-9);
  const double d = G.Graviel_Params.X(1, 1);
  ASSERT_TRUE(rw_control(G, 504));  // already in d: nothing is converted again
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), d);
  EXPECT_EQ(dialogs_shown(3551), 2);
  ASSERT_TRUE(rw_control(G, 503));  // d to Q needs no constant
  EXPECT_EQ(G.Plot_State.X_space, 2);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 4 * pi * std::sin(20 * pi / 360) / 1.5, 1e-9);
  ASSERT_TRUE(rw_control(G, 502));  // back to 2theta
  EXPECT_EQ(G.Plot_State.X_space, 1);
  EXPECT_NEAR(G.Graviel_Params.X(3, 1), 60.0, 1e-9);
}

TEST(Calc_Commands, Cancelled_Wavelength_Leaves_Every_Pattern_And_The_Space) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3551, {{102, "1.5"}}, 2));  // a second question would fail the script
  load(G, 1, {20, 40}, {1, 2});
  load(G, 2, {30, 50}, {4, 5});
  ASSERT_TRUE(rw_control(G, 506));
  EXPECT_EQ(G.Plot_State.X_space, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 20.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 2), 50.0);
  // From 1/d back to 2theta with the wavelength refused: the patterns stay in 1/d.
  begin(G, Script().dialog(3551, {{102, "0.05"}}, 1));
  load(G, 1, {0.5, 0.25}, {1, 2});
  G.Plot_State.X_space = 5;
  ASSERT_TRUE(rw_control(G, 502));
  EXPECT_EQ(G.Plot_State.X_space, 5);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 0.5);
}

TEST(Calc_Commands, Every_Pair_Of_Spaces_Converts_Directly) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // One point at 2theta = 40 deg with lambda = 1.5406 in each of the five spaces.
  const double lambda = 1.5406, theta = 20.0 * pi / 180.0;
  const double value[] = {0, 40.0, 4 * pi * std::sin(theta) / lambda, lambda / (2 * std::sin(theta)),
                          std::sin(theta) / lambda, 2 * std::sin(theta) / lambda};
  for (int a = 1; a <= 5; ++a)
    for (int b = 1; b <= 5; ++b) {
      if (a == b) continue;
      begin(G, Script());
      load(G, 1, {value[a]}, {1.0});
      G.Graviel_Params.longueur_d_onde(1) = lambda;
      transf_x_space(G, x_space_name(a), x_space_name(b));
      ASSERT_TRUE(G.X_Space.x_space_chain_done) << a << " " << b;
      EXPECT_NEAR(G.Graviel_Params.X(1, 1), value[b], 1e-9) << x_space_name(a) << " to " << x_space_name(b);
    }
  // Time of flight: tof = p1 d; to Q and back through d.
  const double p1_value = 5000.0, d = 2.0;
  for (const auto& [from, to, x0, x1] : {std::tuple{"2theta", "q", p1_value * d, 2 * pi / d},
                                         std::tuple{"q", "2theta", 2 * pi / d, p1_value * d},
                                         std::tuple{"2theta", "1sd", p1_value * d, 1 / d}}) {
    begin(G, Script());
    G.Plot_State.data_2theta = false;
    G.Plot_State.data_tof = true;
    load(G, 1, {x0}, {1.0});
    G.Graviel_Params.p1(1) = p1_value;
    transf_x_space(G, from, to);
    ASSERT_TRUE(G.X_Space.x_space_chain_done);
    EXPECT_NEAR(G.Graviel_Params.X(1, 1), x1, 1e-9) << from << " to " << to;
  }
  G.Plot_State.data_tof = false;
}

TEST(Calc_Commands, Space_Conversion_Dialog_Preselects_And_Converts_Q_To_S) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // (a radio typed into a modal dialog leaves the others of its group as they were)
  begin(G, Script().dialog(3553, {{105, "0"}, {103, "1"}, {108, "0"}, {112, "1"}}, 1));
  load(G, 1, {1.0, 2.0}, {1, 2});
  G.Plot_State.X_space = 4;
  change_x_space_from_x1_to_x2(G);
  // Q to s = 1/d: s = Q / (2 pi); the space shown becomes s, so that a later command converts
  // from it: back to Q by command 503 gives the values typed.
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 1.0 / (2 * pi), 1e-12);
  EXPECT_NEAR(G.Graviel_Params.X(2, 1), 2.0 / (2 * pi), 1e-12);
  EXPECT_EQ(G.Plot_State.X_space, 5);
  rw_control(G, 503);
  EXPECT_NEAR(G.Graviel_Params.X(1, 1), 1.0, 1e-12);
  EXPECT_NEAR(G.Graviel_Params.X(2, 1), 2.0, 1e-12);
  // The preselection: sin theta/lambda as the initial space, 2theta as the final one.
  bool initial = false, final_one = false;
  for (const platform::Record& r : platform::Scripted.of("field")) {
    initial |= r.detail == "3553/105=1";
    final_one |= r.detail == "3553/108=1";
  }
  EXPECT_TRUE(initial && final_one);
}

// The space conversion dialog heads its two groups of spaces in the bold font.
TEST(Calc_Commands, Space_Conversion_Dialog_Heads_Its_Groups_In_Bold) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  platform::Backend& b = platform::backend();
  const auto keep = b.run_dialog;
  std::vector<std::pair<std::string, bool>> groups;
  b.run_dialog = [&groups](platform::Dialog_Store& d) {
    for (const int id : {101, 107})
      if (const platform::Field* f = d.field(id)) groups.emplace_back(f->text, f->font_bold);
    return 2;
  };
  change_x_space_from_x1_to_x2(G);
  b.run_dialog = keep;
  EXPECT_EQ(groups, (std::vector<std::pair<std::string, bool>>{{"Initial space:", true}, {"Final space:", true}}));
}

TEST(Calc_Commands, Summation_Difference_Average_Against_The_Points) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  load(G, 1, {1, 2, 3}, {10, 20, 30});
  load(G, 2, {1, 2, 3}, {1, 2, 4});
  ASSERT_TRUE(rw_control(G, 601));
  ASSERT_EQ(G.Plot_State.sup, 1);
  EXPECT_FALSE(G.Plot_State.background_search);  // the sum is no search result
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(G.Graviel_Params.Y(i, 3), G.Graviel_Params.Y(i, 1) + G.Graviel_Params.Y(i, 2), 1e-9);
  G.Plot_State.sup = 0;
  ASSERT_TRUE(rw_control(G, 603));
  ASSERT_EQ(G.Plot_State.sup, 1);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(G.Graviel_Params.Y(i, 3), 0.5 * (G.Graviel_Params.Y(i, 1) + G.Graviel_Params.Y(i, 2)), 1e-9);
}

TEST(Calc_Commands, Difference_Of_Three_Shown_Patterns_Runs_Only_The_Result_Step) {
  // No subtraction with three patterns shown, but the result step of the curve an earlier
  // calculation left runs all the same.
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  load(G, 1, {1, 2}, {10, 20});
  load(G, 2, {1, 2}, {1, 2});
  load(G, 3, {1, 2}, {3, 4});
  G.Plot_State.sup = 1;
  G.Plot_State.peak_search = true;
  const auto greyed = [](int id) {
    const platform::Menu_Item* m = platform::Resources.menus.at(Main_Menu).item(id);
    return m && m->greyed;
  };
  update_menu_item(113, Item_Greyed);
  update_menu_item(117, Item_Greyed);
  ASSERT_TRUE(rw_control(G, 602));
  EXPECT_EQ(dialogs_shown(3612), 0);
  EXPECT_FALSE(G.Plot_State.peak_search);
  EXPECT_EQ(G.Plot_State.sup, 1);
  EXPECT_FALSE(greyed(113));
  EXPECT_FALSE(greyed(117));
  // Without room for a result the command does nothing beyond its log line.
  G.Plot_State.sup_file = 0;
  G.Plot_State.peak_search = true;
  ASSERT_TRUE(rw_control(G, 602));
  EXPECT_TRUE(G.Plot_State.peak_search);
}

TEST(Calc_Commands, A_Derivative_That_Stores_No_Curve_Marks_No_Loaded_Pattern_As_Drawn) {
  // Too few points for a derivative: no result curve, and the loaded pattern at the index the
  // result would take (Npat + 0) is not drawn because of it.
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  load(G, 1, {1, 2}, {10, 20});
  load(G, 2, {1, 2, 3, 4}, {1, 2, 3, 4});
  G.Graviel_Params.trace_pattern(2) = 0;
  G.Plot_State.nb_pattern_to_plot = 1;
  ASSERT_TRUE(rw_control(G, 605));
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_EQ(G.Graviel_Params.trace_pattern(2), 0);
}

TEST(Calc_Commands, The_Derivative_And_Filter_Curves_End_The_Peak_Search_Display) {
  // The curve of the derivative, the smoothing and the Fourier filter replaces the peaks of an
  // earlier search as what is shown: the search switch that the labels, lists and background
  // window look at is cleared with the dispatcher's own.
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3622, {{102, "1"}}, 1).dialog(3622, {{102, "1"}}, 1));
  load(G, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 3, 2, 5, 4, 6, 5, 7});
  G.Plot_State.nb_pattern_to_plot = 1;
  G.Plot_State.num_file_on_screen = 1;
  for (const int command : {605, 606, 607}) {
    G.Plot_State.sup = 0;
    G.Plot_State.peak_search = G.Calc_State.peaks_search_on = true;
    ASSERT_TRUE(rw_control(G, command)) << command;
    ASSERT_EQ(G.Plot_State.sup, 1) << command;
    EXPECT_FALSE(G.Plot_State.peak_search) << command;
    EXPECT_FALSE(G.Calc_State.peaks_search_on) << command;
  }
}

TEST(Calc_Commands, Summation_With_Full_Arrays_Does_Nothing) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script(), 3);
  load(G, 1, {1, 2}, {10, 20});
  load(G, 2, {1, 2}, {1, 2});
  ASSERT_EQ(G.Plot_State.sup_file, 0);
  ASSERT_TRUE(rw_control(G, 601));
  EXPECT_EQ(G.Plot_State.sup, 0);
  EXPECT_TRUE(graviel_test::box_texts().empty());
}

TEST(Calc_Commands, Multiply_Without_A_Drawn_Curve_Offers_No_Dialog_And_Keeps_The_Last_Answer) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  load(G, 1, {1, 2}, {10, 20});
  G.Graviel_Params.trace_pattern(1) = 0;
  G.Plot_State.click_on_ok = true;
  ASSERT_TRUE(rw_control(G, 604));
  EXPECT_EQ(dialogs_shown(3613), 0);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 20.0);
}

TEST(Calc_Commands, Multiply_Stops_At_The_First_Cancel) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3613, {{102, "2"}, {104, "3"}}, 1).dialog(3613, {}, 2));
  load(G, 1, {1, 2}, {10, 20});
  load(G, 2, {1, 2}, {1, 2});
  load(G, 3, {5, 6}, {7, 8});
  ASSERT_TRUE(rw_control(G, 604));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 4.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 60.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 2), 2.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 3), 8.0);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(dialogs_shown(3613), 2);
}

TEST(Calc_Commands, Peak_Thresholds_Defaults_Doublets_And_Iterations) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // Cleared fields take the defaults; the Co doublet sets the wavelength on screen.
  begin(G, Script().dialog(3620, {{102, ""}, {104, ""}, {106, ""}, {107, "0"}, {110, "1"}, {113, "11"}}, 1));
  load(G, 1, {1, 2}, {1, 2});
  G.Calc_State.peak_critere = G.Calc_State.shoulder_critere = G.Calc_State.background_critere = 9.0;
  dialog_box_peak_thresholds(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Calc_State.peak_critere, 0.02);
  EXPECT_DOUBLE_EQ(G.Calc_State.shoulder_critere, 2.0);
  EXPECT_DOUBLE_EQ(G.Calc_State.background_critere, 0.05);
  EXPECT_EQ(G.Plot_State.peak_search_jobtyp, 4);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.79278);
  EXPECT_EQ(G.Plot_State.nb_iter, 3);  // 11 is out of 0..10
}

// A threshold or an iteration count that is no number closes the dialog without acting and
// without a message; the values read before it stay.
TEST(Calc_Commands, Thresholds_That_Are_No_Number_End_The_Dialog_Silently) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    int dialog, field;
    const char* typed;
  };
  const Case cases[] = {
      {3620, 102, "abc"}, {3620, 104, "2.."}, {3620, 106, "x"}, {3620, 113, "three"}, {3620, 113, ""},
      {3621, 102, "abc"}, {3621, 104, "1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dialog) + " " + std::to_string(c.field) + " " + c.typed);
    platform::unload_dialog(3620);
    begin(G, Script().dialog(c.dialog, {{c.field, c.typed}}, 1));
    load(G, 1, {1, 2}, {1, 2});
    G.Calc_State.peak_critere = 0.03;
    G.Calc_State.background_critere = 0.07;
    if (c.dialog == 3620) dialog_box_peak_thresholds(G);
    else dialog_box_background_threshold(G);
    EXPECT_FALSE(G.Plot_State.click_on_ok);
    EXPECT_TRUE(graviel_test::box_texts().empty());
    if (c.field == 102) {
      EXPECT_DOUBLE_EQ(c.dialog == 3620 ? G.Calc_State.peak_critere : G.Calc_State.background_critere,
                       c.dialog == 3620 ? 0.03 : 0.07);
    }
    if (c.dialog == 3620 && c.field == 104) {
      EXPECT_DOUBLE_EQ(G.Calc_State.peak_critere, 0.03);  // read before it
    }
  }
}

// Each field is read in free format: its first item is the value, whatever follows it.
TEST(Calc_Commands, Threshold_Fields_Take_Their_First_Item) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script()
               .dialog(3620, {{102, "0.03 0.5"}, {104, "2.5,1"}, {106, " 0.06  x"}, {113, "4 5"}}, 1)
               .dialog(3621, {{102, "0.07, 1"}, {104, "2 x"}}, 1));
  load(G, 1, {1, 2}, {1, 2});
  dialog_box_peak_thresholds(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Calc_State.peak_critere, 0.03);
  EXPECT_DOUBLE_EQ(G.Calc_State.shoulder_critere, 2.5);
  EXPECT_DOUBLE_EQ(G.Calc_State.background_critere, 0.06);
  EXPECT_EQ(G.Plot_State.nb_iter, 4);
  dialog_box_background_threshold(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Calc_State.background_critere, 0.07);
  EXPECT_EQ(G.Plot_State.nb_iter, 2);
}

// The number fields of both threshold dialogs hold 16 characters: what is typed beyond them is
// not read (a field blank over its 16 characters is an empty one).
TEST(Calc_Commands, Threshold_Fields_Hold_Sixteen_Characters) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script()
               .dialog(3620, {{102, "12345678901234567"}, {113, std::string(15, ' ') + "12"}}, 1)
               .dialog(3621, {{102, std::string(16, ' ') + "0.5"}, {104, std::string(16, '0') + "11"}}, 1));
  load(G, 1, {1, 2}, {1, 2});
  dialog_box_peak_thresholds(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Calc_State.peak_critere, 1234567890123456.0);
  EXPECT_EQ(G.Plot_State.nb_iter, 1);
  dialog_box_background_threshold(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Calc_State.background_critere, 0.05);
  EXPECT_EQ(G.Plot_State.nb_iter, 0);
}

// A doublet search sets the wavelength on screen to the anode's K-alpha2 line, copper's to 0.
TEST(Calc_Commands, Peak_Thresholds_Doublet_Wavelengths) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::pair<int, double> cases[] = {{1, 1.5}, {2, 0.0}, {3, 0.71354}, {4, 1.79278}, {5, 1.94002}};
  for (const auto& [kind, wave] : cases) {
    std::vector<std::pair<int, std::string>> radios;
    for (int k = 1; k <= 5; ++k) radios.push_back({106 + k, k == kind ? "1" : "0"});
    begin(G, Script().dialog(3620, radios, 1));
    load(G, 1, {1, 2}, {1, 2});
    G.Graviel_Params.longueur_d_onde(1) = 1.5;
    dialog_box_peak_thresholds(G);
    EXPECT_EQ(G.Plot_State.peak_search_jobtyp, kind);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), wave) << kind;
  }
}

// The kind of search chosen is the one the indexing-program inputs name their wavelengths by.
TEST(Calc_Commands, Peak_Search_Kind_Chosen_Gives_The_Index_Input_Wavelengths) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3620, {{107, "0"}, {108, "1"}}, 1));
  load(G, 1, {1, 2}, {1, 2});
  dialog_box_peak_thresholds(G);
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_NE(index_comment_lines(G, 1.5406).find("! WAVE:   1.54060  1.54439   0.5\n"), std::string::npos)
      << index_comment_lines(G, 1.5406);
}

// Without a curve on screen a doublet search writes no wavelength and the dialog still ends
// with its values taken.
TEST(Calc_Commands, Peak_Thresholds_Doublet_Without_A_Curve_On_Screen) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3620, {{107, "0"}, {109, "1"}}, 1));
  load(G, 1, {1, 2}, {1, 2});
  G.Graviel_Params.longueur_d_onde(1) = 1.5;
  G.Plot_State.num_file_on_screen = 0;
  dialog_box_peak_thresholds(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Plot_State.peak_search_jobtyp, 3);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.5);
}

// With help texts on, the first showing comes with the help text's peak-search section.
TEST(Calc_Commands, Peak_Thresholds_Show_Their_Help_Section_First) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::filesystem::path dir = graviel_test::scratch("peak_help");
  std::filesystem::create_directories(dir / "docs");
  graviel_test::write_file(dir / "docs" / "graviel.ins",
                           "Graviel help\n4.1 Automatic peak search\n   thresholds\n4.4 Select background\nrest\n");
  begin(G, Script().dialog(3620, {}, 2).dialog(3620, {}, 2));
  load(G, 1, {1, 2}, {1, 2});
  G.Plot_State.graviel_path_name = dir.string();
  G.Text_Commands.help_files = true;
  G.Help_Texts.Graviel_ins_window = 0;
  dialog_box_peak_thresholds(G);
  EXPECT_EQ(graviel_test::lines_of(G.Help_Texts.Graviel_ins_window),
            (std::vector<std::string>{"4.1 Automatic peak search", "   thresholds"}));
  G.Help_Texts.Graviel_ins_window = 0;
  dialog_box_peak_thresholds(G);  // the dialog is built once: no help text again
  EXPECT_EQ(G.Help_Texts.Graviel_ins_window, 0);
  G.Text_Commands.help_files = false;
  G.Plot_State.graviel_path_name.clear();
}

// A single-crystal result of the refinement program names its result file without the folder
// (the short name kept when it was read), not the pattern's own file.
TEST(Calc_Commands, Wavelength_Entry_Of_A_Single_Crystal_Result_Names_Its_File) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  load(G, 1, {10, 20}, {1, 2}, "lab6.dat");
  G.Graviel_Params.data_file(1).name = "/data/run/lab6.dat";
  G.Plot_State.PRF_reduit = "lab6.prf  ";
  G.Plot_State.prof_fit_type.Tavrel = G.Data_Import.single_crystal_prf = true;
  platform::Backend& b = platform::backend();
  const auto keep = b.run_dialog;
  std::string label;
  b.run_dialog = [&label](platform::Dialog_Store& d) {
    if (const platform::Field* f = d.field(101)) label = f->text;
    return 2;
  };
  select_longueurdonde(G, 1);
  b.run_dialog = keep;
  G.Plot_State.prof_fit_type.Tavrel = G.Data_Import.single_crystal_prf = false;
  EXPECT_EQ(label, "lab6.prf");
}

// The constant p1 is read in free format: its first item, whatever follows.
TEST(Calc_Commands, Conversion_Constant_Takes_The_First_Item_Typed) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3552, {{102, "3000 x"}}, 1).dialog(3552, {{102, "0.0"}}, 1));
  load(G, 1, {10, 20}, {1, 2}, "run.dat");
  G.Plot_State.data_2theta = false;
  G.Plot_State.data_tof = true;
  coefficient_passage(G, 1);
  EXPECT_EQ(G.Calc_State.coef_p1, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.p1(1), 3000.0);
  coefficient_passage(G, 1);  // a value not above eps stays in p1 but is not accepted
  EXPECT_EQ(G.Calc_State.coef_p1, 0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.p1(1), 0.0);
  G.Plot_State.data_tof = false;
}

// A constant typed as NaN or Infinity is not kept: the next conversion would take it as known
// and make every X of the pattern not a number or infinite.
TEST(Calc_Commands, Conversion_Constant_Typed_As_NaN_Or_Infinity_Does_Not_Read) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  for (const char* typed : {"NaN", "Infinity", "-Infinity"}) {
    begin(G, Script().dialog(3552, {{102, typed}}, 1));
    load(G, 1, {10, 20}, {1, 2}, "run.dat");
    G.Plot_State.data_2theta = false;
    G.Plot_State.data_tof = true;
    G.Graviel_Params.p1(1) = 3000.0;
    coefficient_passage(G, 1);
    EXPECT_EQ(G.Calc_State.coef_p1, 0) << typed;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.p1(1), 3000.0) << typed;
    G.Plot_State.data_tof = false;
  }
}

// The X-variable dialog is built once: a choice left by Cancel is what the next call shows,
// and Cancel changes nothing else.
TEST(Calc_Commands, X_Variable_Dialog_Keeps_The_Choice_Left_By_Cancel) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  G.Calc_Dialogs.x_space_last = 1;
  platform::Backend& b = platform::backend();
  const auto keep = b.run_dialog;
  std::vector<int> shown;
  int answer = 2;
  b.run_dialog = [&](platform::Dialog_Store& d) {
    int on = 0;
    for (const int id : {101, 102, 103})
      if (const platform::Field* f = d.field(id); f && f->int_value) on = id - 100;
    shown.push_back(on);
    for (const int id : {101, 102, 103})
      if (platform::Field* f = d.field(id)) f->int_value = id == 103;  // energy
    return answer;
  };
  dialog_box_x_space(G);
  EXPECT_TRUE(G.Plot_State.data_2theta);
  EXPECT_FALSE(G.Plot_State.data_energy);
  answer = 1;
  dialog_box_x_space(G);
  b.run_dialog = keep;
  EXPECT_EQ(shown, (std::vector<int>{1, 3}));
  EXPECT_TRUE(G.Plot_State.data_energy);
  EXPECT_FALSE(G.Plot_State.data_2theta);
  G.Plot_State.data_energy = false;
  G.Plot_State.data_2theta = true;
  G.Calc_Dialogs.x_space_last = 1;
}

TEST(Calc_Commands, Peak_Thresholds_Keep_What_Was_Typed_Even_After_Cancel) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3620, {{102, "0.5"}}, 2).dialog(3620, {{113, ""}}, 1));
  load(G, 1, {1, 2}, {1, 2});
  dialog_box_peak_thresholds(G);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  dialog_box_peak_thresholds(G);
  EXPECT_DOUBLE_EQ(G.Calc_State.peak_critere, 0.5);  // the field kept its text from the first showing
  EXPECT_FALSE(G.Plot_State.click_on_ok);           // the empty iteration field ends the reading
  EXPECT_TRUE(graviel_test::box_texts().empty());   // silently
}

TEST(Calc_Commands, Background_Threshold_And_Integer_Entry) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script()
            .dialog(3621, {{102, ""}, {104, "7"}}, 1)
            .dialog(3622, {{102, "150"}}, 1)
            .dialog(3622, {}, 2));
  G.Calc_State.background_critere = 0.3;
  dialog_box_background_threshold(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Calc_State.background_critere, 0.05);
  EXPECT_EQ(G.Plot_State.nb_iter, 7);
  int iterations = 2;
  dialog_box_enter_integer(G, iterations, "iterations", 100);
  EXPECT_EQ(iterations, 100);
  // The excluded regions are cut to 10 after Cancel too.
  int regions = 12;
  dialog_box_enter_integer(G, regions, "excluded regions", 10);
  EXPECT_EQ(regions, 10);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
}

// The integer field shows the current value as it stands; there is no lower cut.
TEST(Calc_Commands, Integer_Entry_Shows_The_Current_Value) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3622, {}, 1));
  int points = -4;
  dialog_box_enter_integer(G, points, "points in window", 1000);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(points, -4);
  // The label stands in the bold font.
  platform::Backend& b = platform::backend();
  const auto keep = b.run_dialog;
  std::pair<std::string, bool> label;
  b.run_dialog = [&label](platform::Dialog_Store& d) {
    if (const platform::Field* f = d.field(101)) label = {f->text, f->font_bold};
    return 2;
  };
  int regions = 3;
  dialog_box_enter_integer(G, regions, "excluded regions", 10);
  b.run_dialog = keep;
  EXPECT_EQ(label, (std::pair<std::string, bool>{"Number of excluded regions (<10):", true}));
}

// An emptied integer field becomes 0 and OK takes it; there is no lower cut.
TEST(Calc_Commands, Integer_Entry_Emptied_Reads_As_Zero) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3622, {{102, ""}}, 1).dialog(3622, {{102, ""}}, 1));
  int iterations = 7;
  dialog_box_enter_integer(G, iterations, "iterations", 100);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(iterations, 0);
  int regions = 4;
  dialog_box_enter_integer(G, regions, "excluded regions", 10);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(regions, 0);
}

// The three dialogs stand in the program's dialog font, the integer's label in its bold font
// and with the word as given, only its trailing blanks dropped.
TEST(Calc_Commands, Threshold_And_Integer_Dialogs_Use_The_Program_Fonts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  G.Text_Fonts.dialog_box_font.face = "Verdana", G.Text_Fonts.dialog_box_font.size = 9;
  G.Text_Fonts.bold_font.face = "Courier", G.Text_Fonts.bold_font.size = 13, G.Text_Fonts.bold_font.bold = true;
  platform::Backend& b = platform::backend();
  const auto keep = b.run_dialog;
  struct Seen {
    std::string font;
    int size = 0;
    std::string label, label_font;
    int label_size = 0;
    bool label_bold = false;
  };
  std::vector<Seen> seen;
  b.run_dialog = [&seen](platform::Dialog_Store& d) {
    Seen s{d.font, d.font_size, "", "", 0, false};
    if (d.id == 3622)
      if (const platform::Field* f = d.field(101)) s.label = f->text, s.label_font = f->font_name, s.label_size = f->font_size, s.label_bold = f->font_bold;
    seen.push_back(s);
    return 2;
  };
  dialog_box_peak_thresholds(G);
  dialog_box_background_threshold(G);
  int iterations = 4;
  dialog_box_enter_integer(G, iterations, "iterations  ", 100);
  int regions = 2;
  dialog_box_enter_integer(G, regions, " excluded regions", 10);
  b.run_dialog = keep;
  ASSERT_EQ(seen.size(), 4u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.font, "Verdana");
    EXPECT_EQ(s.size, 9);
  }
  EXPECT_EQ(seen[2].label, "Number of iterations for smoothing procedure:");
  EXPECT_EQ(seen[3].label, "Number of  excluded regions (<10):");  // the leading blank stays
  EXPECT_EQ(seen[3].label_font, "Courier");
  EXPECT_EQ(seen[3].label_size, 13);
  EXPECT_TRUE(seen[3].label_bold);
  EXPECT_EQ(regions, 2);
}

// The hkl list generation's dialog stands in the program's dialog font too.
TEST(Calc_Commands, Hkl_Generation_Dialog_Uses_The_Dialog_Font) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  G.Text_Fonts.dialog_box_font.face = "Verdana", G.Text_Fonts.dialog_box_font.size = 9;
  platform::Backend& b = platform::backend();
  const auto keep = b.run_dialog;
  std::vector<std::tuple<std::string, std::string, int>> seen;
  b.run_dialog = [&seen](platform::Dialog_Store& d) {
    seen.emplace_back(d.caption, d.font, d.font_size);
    return 2;  // Cancel: nothing is written
  };
  hkl_generation(G);
  b.run_dialog = keep;
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::tuple<std::string, std::string, int>{"Enter HKL generation parameters:", "Verdana", 9}));
}

TEST(Calc_Commands, Fit_Points_Two_Columns_And_Cleared_Boxes) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    int button;
    bool cleared_out;
  };
  for (const Case c : {Case{1, true}, Case{2, false}}) {
    begin(G, Script().dialog(Fit_Points_Dialog, {{103, "0"}, {107, "0"}}, c.button));
    std::vector<double> xs(25), ys(25);
    for (int i = 0; i < 25; ++i) xs[i] = i, ys[i] = 2 * i;
    // The boxes are the points of the pattern on screen.
    load(G, 1, {1, 2, 3}, {1, 2, 3});
    load(G, 2, xs, ys);
    G.Plot_State.num_file_on_screen = 2;
    fit_points_dialog_box(G);
    const platform::Dialog_Store& d = platform::Resources.dialogs.at(Fit_Points_Dialog);
    EXPECT_EQ(d.width, 300);
    EXPECT_EQ(d.field(121)->x, 110);  // the 21st box starts the second column
    // OK at the left edge of the last column, 15 units below the last row; Cancel 50 to its right.
    EXPECT_EQ(std::make_pair(d.field(1)->x, d.field(1)->y), std::make_pair(110, d.field(120)->y + 15));
    EXPECT_EQ(std::make_pair(d.field(2)->x, d.field(2)->y), std::make_pair(160, d.field(120)->y + 15));
    for (int i = 1; i <= 25; ++i)
      EXPECT_EQ(G.Graviel_Params.fit_point(i), (c.cleared_out && (i == 3 || i == 7)) ? 0 : 1) << i;
  }
}

TEST(Calc_Commands, Linear_Fit_Through_The_Chosen_Points) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // NO to "Fit all points ?", then the points 2 and 4 (off the line) left out.
  begin(G, Script().dialog(3610, {}, 7).dialog(Fit_Points_Dialog, {{102, "0"}, {104, "0"}}, 1));
  load(G, 1, {1, 2, 3, 4, 5}, {3, 50, 7, -40, 11});
  G.Plot_State.Lecture_ok = true;
  dessin(G);
  ASSERT_EQ(G.Plot_State.zoom_Xmin, 1.0);
  ASSERT_TRUE(rw_control(G, 626));
  // The line is drawn over the picture shown: the window keeps its range, not widened to X = 0.
  EXPECT_EQ(G.Plot_State.zoom_Xmin, 1.0);
  for (int i : {1, 3, 5}) EXPECT_EQ(G.Graviel_Params.fit_point(i), 1);
  EXPECT_EQ(G.Graviel_Params.fit_point(2), 0);
  EXPECT_EQ(G.Graviel_Params.fit_point(4), 0);
  // The kept points lie on y = 2x + 1: the fitted curve follows it from x = 0.
  ASSERT_EQ(G.Plot_State.sup, 1);
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(2); ++i) EXPECT_NEAR(G.Graviel_Params.Y(i, 2), 2 * G.Graviel_Params.X(i, 2) + 1, 1e-9);
}

TEST(Calc_Commands, Enter_Wavelength_Same_For_All_Drawn_Patterns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3503, {{101, "1"}}, 1).dialog(3551, {{102, "1.2"}}, 1));
  load(G, 1, {1}, {1});
  load(G, 2, {1}, {1});
  load(G, 3, {1}, {1});
  G.Graviel_Params.trace_pattern(2) = 0;
  G.Plot_State.nb_pattern_to_plot = 2;
  ASSERT_TRUE(rw_control(G, 501));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 1.2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(2), 0.0);  // hidden: not given
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(3), 1.2);
  // The wavelength dialog cancelled: the first pattern's old value is not passed on.
  begin(G, Script().dialog(3503, {{101, "1"}}, 1).dialog(3551, {{102, "2.5"}}, 2));
  load(G, 1, {1}, {1});
  load(G, 2, {1}, {1});
  G.Graviel_Params.longueur_d_onde(1) = 0.7;
  G.Graviel_Params.longueur_d_onde(2) = 1.5406;
  ASSERT_TRUE(rw_control(G, 501));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(1), 0.7);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.longueur_d_onde(2), 1.5406);
}

TEST(Calc_Commands, Peak_Search_Needs_One_Drawn_Pattern_And_Cancel_Clears_It) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(3620, {}, 2));
  load(G, 1, {1, 2}, {1, 2});
  load(G, 2, {1, 2}, {1, 2});
  ASSERT_TRUE(rw_control(G, 401));  // two drawn: nothing after the log line
  EXPECT_EQ(dialogs_shown(3620), 0);
  G.Plot_State.nb_pattern_to_plot = 1;
  ASSERT_TRUE(rw_control(G, 401));
  EXPECT_FALSE(G.Plot_State.peak_search);
  EXPECT_FALSE(G.Calc_State.peaks_search_on);
  EXPECT_EQ(G.Plot_State.Npat, 2);
}

TEST(Calc_Commands, Point_Selection_Modes_Exclude_Each_Other) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // The points of the other kind picked so far are offered for saving first (declined here).
  begin(G, Script().box(platform::Answer_No).box(platform::Answer_No));
  load(G, 1, {1, 2}, {1, 2});
  G.Calc_State.integration = G.Menu_State.corvek_calcul = true;
  G.Calc_State.selected_points_number = 3;
  G.Corvek.corvek_selected_point = 2;  // points of a profile fit's selection
  ASSERT_TRUE(rw_control(G, 405));
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"Save the selected points?"});
  EXPECT_TRUE(G.Calc_State.create_Background);
  EXPECT_FALSE(G.Calc_State.select_points || G.Calc_State.integration || G.Menu_State.corvek_calcul);
  EXPECT_EQ(G.Calc_State.selected_points_number, 0);
  EXPECT_EQ(G.Corvek.corvek_selected_point, 0);
  EXPECT_TRUE(G.Plot_State.background_search);
  EXPECT_FALSE(G.Plot_State.peak_search);
  G.Calc_State.BG_num = 4;
  ASSERT_TRUE(rw_control(G, 407));
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"Save the selected points?", "Save the background points?"}));
  EXPECT_TRUE(G.Calc_State.select_points);
  EXPECT_FALSE(G.Calc_State.create_Background);
  EXPECT_EQ(G.Calc_State.BG_num, 0);
  EXPECT_TRUE(G.Plot_State.peak_search);
  EXPECT_FALSE(G.Plot_State.background_search);
  G.Calc_State.select_points = G.Plot_State.peak_search = false;
}

TEST(Calc_Commands, Cancel_Display_With_One_Pattern_Resets_Counters_Only) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  load(G, 1, {1, 2}, {1, 2});
  G.Calc_State.selected_points_number = 4;
  G.Calc_State.BG_num = 3;
  G.Calc_State.select_points = true;
  G.Plot_State.peak_search = true;
  ASSERT_TRUE(rw_control(G, 417));
  EXPECT_EQ(G.Calc_State.selected_points_number, 0);
  EXPECT_EQ(G.Calc_State.BG_num, 0);
  EXPECT_FALSE(G.Calc_State.select_points);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_TRUE(G.Plot_State.peak_search);
  // With the list pattern beside the data it is dropped, and no later edit takes it for peaks.
  load(G, 2, {1, 2}, {1, 2});
  G.Calc_State.peaks_search_on = true;
  G.Plot_State.num_file_on_screen = 2;
  ASSERT_TRUE(rw_control(G, 417));
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 1);  // the one pattern left is the selected one
  EXPECT_FALSE(G.Plot_State.peak_search);
  EXPECT_FALSE(G.Calc_State.peaks_search_on);
  EXPECT_FALSE(G.Plot_State.background_search);
}

// A refused point command shows its message and, with the log on, writes it after " => " with a
// line of one blank, below its action line.
TEST(Calc_Commands, Refused_Point_Commands_Log_Their_Message) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("refusal_log");
  struct Case {
    int id, peaks, space;
    std::string action, text;
  };
  const Case cases[] = {
      {406, 0, 1, "> Save background points", "!No selected background points !"},
      {408, 0, 1, "> Save selected points", "!No selected points !"},
      {410, 0, 1, "> Save selected points for DICVOL06", "!No selected peaks !"},
      {411, 0, 1, "> Save selected points for TREOR", "!No selected peaks !"},
      {412, 0, 1, "> Save selected points for ITO", "!No selected peaks !"},
      {412, 19, 1, "> Save selected points for ITO", "!20 selected peaks are necessary to run ITO!"},
      {413, 25, 3, "> Save selected points for McMaille (black box mode", "! Data have to be displayed in 2theta! "},
      {413, 19, 1, "> Save selected points for McMaille (black box mode", "!20 selected peaks are necessary to run McMaille!"},
      {414, 0, 1, "> Save selected points as Nimrax points", "!No selected points !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    begin(G, Script().box());
    load(G, 1, {1, 2}, {1, 2});
    G.Calc_State.npeak = 0;
    G.Calc_State.selected_points_number = c.peaks;
    G.Calc_State.BG_num = 0;
    G.Plot_State.X_space = c.space;
    G.Plot_State.log_file = true;
    G.Plot_State.log_file_name = (dir / ("log" + std::to_string(&c - cases))).string();
    ASSERT_TRUE(rw_control(G, c.id));
    G.Plot_State.log_file = false;
    EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{c.text});
    std::ifstream in(G.Plot_State.log_file_name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const std::string logged = " => " + c.text.substr(0, c.text.find_last_not_of(' ') + 1);  // the log drops trailing blanks
    EXPECT_EQ(lines, (std::vector<std::string>{" ", c.action, logged, " "}));
  }
  G.Plot_State.X_space = 1;
}

TEST(Calc_Commands, Integration_File_Is_Named_From_The_Title_And_Appended) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("integ");
  const graviel_test::fs::path here = graviel_test::fs::current_path();
  graviel_test::fs::current_path(dir);
  const std::string header =
      "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part";
  struct Case {
    std::string title, file;
  };
  for (const Case& c : {Case{"sample.dat", "sample_INT"}, Case{"nodot", "gvl_integration.int"}}) {
    for (int run = 0; run < 2; ++run) {
      begin(G, Script());
      load(G, 1, {1, 2, 3}, {1, 2, 3}, c.title);
      ASSERT_TRUE(rw_control(G, 611));
      EXPECT_TRUE(G.Calc_State.integration);
      close_integration_file(G);
    }
    std::ifstream in(dir / c.file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{header, header})) << c.file;  // the second appends
  }
  graviel_test::fs::current_path(here);
}

TEST(Calc_Commands, Profile_Fitting_Needs_The_Data_Space) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().box());
  load(G, 1, {1, 2, 3}, {1, 2, 3});
  G.Plot_State.X_space = 3;
  // The fit's data type is the pattern's profile-format code, not its data format number.
  G.Graviel_Params.TV_format(1) = 13;
  G.Plot_State.Num_file_format = 1;
  ASSERT_TRUE(rw_control(G, 612));
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"=> Plot in 2Theta space !"});
  EXPECT_FALSE(G.Menu_State.corvek_calcul);
  EXPECT_EQ(G.Corvek.itype, 13);
  G.Plot_State.X_space = 1;
  ASSERT_TRUE(rw_control(G, 612));
  EXPECT_TRUE(G.Menu_State.corvek_calcul);
  const platform::Menu_Item* save = platform::Resources.menus.at(Main_Menu).item(125);
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->greyed);
  G.Menu_State.corvek_calcul = false;
}

// A fit started again on a fit file's values leaves no such start behind: the next fit of an
// ordinary pattern names that pattern's file and has its peaks picked with the mouse.
TEST(Calc_Commands, A_Fit_Again_On_A_Fit_File_Is_For_That_Command_Only) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().box());
  load(G, 1, {1, 2, 3}, {1, 2, 3});
  G.Graviel_Params.data_file(1).name = "fitted.cvx";
  G.Plot_State.Num_file_format = 100;
  G.Plot_State.peak_search = false;
  G.Menu_State.corvek_calcul = false;
  ASSERT_TRUE(rw_control(G, 612));  // at once, on the fit file's values (none here: a message)
  EXPECT_FALSE(G.Menu_State.corvek_calcul);
  EXPECT_FALSE(G.Corvek.corvek_again);
  G.Graviel_Params.data_file(1).name = "other.xy";
  G.Plot_State.Num_file_format = 1;
  ASSERT_TRUE(rw_control(G, 612));
  EXPECT_TRUE(G.Menu_State.corvek_calcul);  // the peaks are picked with the mouse
  EXPECT_EQ(G.Calc_Commands.fit_file_name, "other.xy");
  G.Menu_State.corvek_calcul = false;
}

TEST(Calc_Commands, Reload_Reads_The_File_Again_With_The_Regions_Kept) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("reload");
  ASSERT_TRUE(load_shown(G, dir / "r.xy", Script()));
  ASSERT_EQ(G.Plot_State.Npat, 1);
  G.Calc_Commands.fit_file_name = (dir / "r.xy").string();  // as the file command names it
  G.Calc_Commands.fit_file_format = 1;
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 10.5;
  G.Graviel_Params.AHIGH(1) = 11.5;
  G.Plot_Driver.plot_in_excluded_regions = true;
  G.Graviel_Params.Y(2, 1) = 99.0;
  ASSERT_TRUE(rw_control(G, 613));
  ASSERT_EQ(G.Plot_State.Npat, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 2.0);
  EXPECT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.ALOW(1), 10.5);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.AHIGH(1), 11.5);
  EXPECT_TRUE(G.Plot_Driver.plot_in_excluded_regions);
  G.Plot_Driver.nombre_de_regions_exclues = 0;
  G.Plot_Driver.plot_in_excluded_regions = false;
}

// The Reload reads the file that a fit or the file command named; with none named it reads
// no other file in its place (the shown pattern's file is not taken instead).
TEST(Calc_Commands, Reload_With_No_File_Named_Reads_No_Other_File) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("reload_none");
  ASSERT_TRUE(load_shown(G, dir / "s.xy", Script().box()));  // the reader's box for the blank name
  G.Calc_Commands.fit_file_name.clear();
  G.Calc_Commands.fit_file_format = 0;
  ASSERT_TRUE(rw_control(G, 613));
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 0);
}

// 9W6 scans and INSTRM=14 banks are read again from the file last chosen of their kind; with
// none chosen the Reload reads no other file in its place.
TEST(Calc_Commands, Reload_Of_Scans_Or_Banks_Reads_Only_The_File_Chosen_Of_Their_Kind) {
  for (const bool banks : {false, true}) {
    SCOPED_TRACE(banks ? "INSTRM=14 banks" : "9W6 scans");
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    const graviel_test::fs::path dir = graviel_test::scratch("reload_kind");
    ASSERT_TRUE(load_shown(G, dir / "k.xy", Script().box()));  // the reader's box for the blank name
    G.Calc_Commands.fit_file_name = (dir / "k.xy").string();
    G.Calc_Commands.fit_file_format = 1;
    (banks ? G.Plot_State.file_type.INSTRM14 : G.Plot_State.file_type.SC_9W6) = true;
    G.Plot_State.scroll_name.raw.clear();
    G.Plot_State.scroll_name.INSTRM14.clear();
    ASSERT_TRUE(rw_control(G, 613));
    EXPECT_FALSE(G.Plot_State.Lecture_ok);
    EXPECT_EQ(G.Plot_State.Npat, 0);
    G.Plot_State.file_type.INSTRM14 = G.Plot_State.file_type.SC_9W6 = false;
  }
}

// The profile fit names the file and the format of its data: the Reload after it reads that
// file by its own format.
TEST(Calc_Commands, Reload_After_A_Profile_Fit_Reads_The_Fits_File_By_Its_Format) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("reload_fit");
  ASSERT_TRUE(load_shown(G, dir / "f.xy", Script()));
  G.Plot_State.X_space = 1;
  G.Calc_Commands.fit_file_name.clear();
  G.Calc_Commands.fit_file_format = 0;
  ASSERT_TRUE(rw_control(G, 612));  // the peaks are to be picked with the mouse
  EXPECT_EQ(G.Calc_Commands.fit_file_format, 1);
  G.Menu_State.corvek_calcul = false;
  G.Graviel_Params.Y(2, 1) = 99.0;
  ASSERT_TRUE(rw_control(G, 613));
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Num_file_format, 1);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 2.0);
}

// A fit file names its data file and their format on its first two lines; the format is the
// first item after the ":", whatever follows it on the line.
TEST(Calc_Commands, Reload_Of_A_Fit_File_Takes_The_First_Item_Of_Its_Format_Line) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("reload_cvx");
  graviel_test::write_file(dir / "d.xy", "10 1\n11 2\n12 3\n13 4\n");
  graviel_test::write_file(dir / "d.cvx", "Data file : " + (dir / "d.xy").string() + "\nFormat    : 1   free x y\n");
  begin(G, Script());
  G.Plot_State.file_type.CVX = true;
  G.Plot_State.current_file_name = (dir / "d.cvx").string();
  ASSERT_TRUE(rw_control(G, 613));
  EXPECT_EQ(G.Plot_State.Num_file_format, 1);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 2.0);
}

// The centres of the two peaks of load_two_peaks.
constexpr double Two_Peak_Centres[] = {20.0, 35.0};

// Pattern 1 of a started job, from 10 to 70 degrees 2theta: two peaks on a flat background,
// stored as sim.dat of dir and drawn (the plot on screen gives the searched range).
void load_two_peaks(graviel::Graviel_Job& G, const graviel_test::fs::path& dir) {
  install_calc_services(G);
  G.Plot_State.X_space = 1;
  G.Plot_State.data_2theta = true;
  G.Plot_State.Npat = 0;
  platform::unload_dialog(3620);
  G.Plot_State.data_directory = dir.string() + "/";
  std::vector<double> xs, ys;
  const double heights[] = {1000.0, 400.0}, sigma = 0.2 / 2.3548;
  for (int i = 0; i <= 3000; ++i) {
    const double x = 10.0 + 0.02 * i;
    double y = 10.0;
    for (int k = 0; k < 2; ++k) y += heights[k] * std::exp(-0.5 * std::pow((x - Two_Peak_Centres[k]) / sigma, 2));
    xs.push_back(x);
    ys.push_back(y);
  }
  load(G, 1, xs, ys, "sim.dat");
  G.Graviel_Params.data_file(1).name = (dir / "sim.dat").string();
  G.Plot_State.Lecture_ok = true;
  dessin(G);
}

TEST(Calc_Commands, Automatic_Peak_Search_From_The_Menu_Finds_The_Peaks) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("peaks");
  const graviel_test::fs::path here = graviel_test::fs::current_path();
  graviel_test::fs::current_path(dir);
  start(G, Script().dialog(3620, {}, 1).box(), 6, 4000);
  load_two_peaks(G, dir);
  ASSERT_TRUE(rw_control(G, 401));
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_TRUE(G.Plot_State.peak_search);
  ASSERT_EQ(G.Calc_State.nb_peaks, 2);
  for (int k = 1; k <= 2; ++k) EXPECT_NEAR(G.Graviel_Params.position_pic(k), Two_Peak_Centres[k - 1], 0.01) << k;
  EXPECT_EQ(G.Plot_State.Npat, 2);  // the peaks are the result pattern
  // The list is shown in the results window beside the plot.
  const platform::Window* w = platform::window(G.Info_Windows.peaks_window);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title, "Automatic peaks search results:");
  EXPECT_NE(w->text.find("! peak    peak_position   peak_intensity   background"), std::string::npos);
  graviel_test::fs::current_path(here);
}

// The automatic background after an automatic peak search shows background points, not peaks:
// its window lists them, 406 has them to save, and the add and remove modes edit them.
TEST(Calc_Commands, An_Automatic_Background_After_A_Peak_Search_Is_A_Background_Result) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("peaks_then_background");
  const graviel_test::fs::path here = graviel_test::fs::current_path();
  graviel_test::fs::current_path(dir);
  start(G, Script().dialog(3620, {}, 1).box().dialog(3621, {}, 1).box().box(), 6, 4000);
  load_two_peaks(G, dir);
  ASSERT_TRUE(rw_control(G, 401));
  ASSERT_EQ(G.Calc_State.nb_peaks, 2);
  ASSERT_TRUE(rw_control(G, 404));
  ASSERT_TRUE(G.Plot_State.background_search);
  ASSERT_EQ(G.Plot_State.Npat, 2);  // the data, then the background points in place of the peaks
  EXPECT_GT(G.Calc_State.BG_num, 1);
  ASSERT_NE(G.Info_Windows.background_window, 0);
  EXPECT_EQ(platform::window(G.Info_Windows.background_window)->title, "Background points:");
  graviel_test::fs::current_path(here);
}

// The peaks of the menu's automatic search are the ones handed to DICVOL06: their positions,
// intensities and backgrounds, with the code of the automatic peaks.
TEST(Calc_Commands, The_Peaks_Of_The_Menu_Search_Go_To_The_Dicvol_Input) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("peaks_to_dicvol");
  const graviel_test::fs::path here = graviel_test::fs::current_path();
  graviel_test::fs::current_path(dir);
  start(G, Script()
               .dialog(3620, {}, 1)
               .box()
               .dialog(Dicvol_Dialog, {{item(47), "0"}}, 1)
               .box()
               .box(platform::Answer_No)
               .box(platform::Answer_No),
        6, 4000);
  load_two_peaks(G, dir);
  ASSERT_TRUE(rw_control(G, 401));
  ASSERT_EQ(G.Calc_State.nb_peaks, 2);
  ASSERT_TRUE(rw_control(G, 410));
  std::ifstream in(dir / "sim.dic");
  ASSERT_TRUE(in.good());
  std::vector<std::string> L;
  for (std::string l; std::getline(in, l);) L.push_back(l);
  ASSERT_GE(L.size(), 3u);
  const std::size_t e = L.size() - 3;  // the parameter line before the two points
  ASSERT_NE(L[e].find("! EPS, FOM"), std::string::npos);
  EXPECT_EQ(L[e].substr(34, 4), "   2");  // ISUP: the automatic peaks
  EXPECT_EQ(L[e - 3].substr(0, 4), "   2");  // N: the peaks found
  for (int k = 0; k < 2; ++k) {
    const std::string& p = L[e + 1 + k];
    ASSERT_EQ(p.size(), 42u) << k;  // position, intensity, background
    EXPECT_NEAR(std::stod(p.substr(2, 12)), Two_Peak_Centres[k], 0.01) << k;
    EXPECT_NEAR(std::stod(p.substr(16, 12)), G.Graviel_Params.intensite_pic(k + 1), 1e-4) << k;
  }
  graviel_test::fs::current_path(here);
}

TEST(Calc_Commands, A_Failed_Search_Leaves_No_Result_For_The_Next_One_To_Remove) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("flat_peaks");
  const graviel_test::fs::path here = graviel_test::fs::current_path();
  graviel_test::fs::current_path(dir);
  // Twice: the thresholds dialog with OK, then the message that no background point was found.
  begin(G, Script().dialog(3620, {}, 1).box().dialog(3620, {}, 1).box());
  std::vector<double> xs, ys;
  for (int i = 0; i <= 150; ++i) xs.push_back(10.0 + 0.1 * i), ys.push_back(50.0);  // flat: no background point
  load(G, 1, xs, ys, "flat.dat");
  G.Plot_State.Lecture_ok = true;
  dessin(G);
  ASSERT_TRUE(rw_control(G, 401));
  EXPECT_FALSE(G.Plot_State.peak_search);
  EXPECT_FALSE(G.Calc_State.peaks_search_on);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  // The next search finds no result of the failed one to remove: the data pattern stays.
  ASSERT_TRUE(rw_control(G, 401));
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 151);
  EXPECT_EQ(platform::Scripted.of("box").size(), 2u);
  // The same for the automatic background: a search without background points adds no pattern,
  // and the next one removes none.
  platform::use_scripted_backend(Script().dialog(3621, {}, 1).box().dialog(3621, {}, 1).box());
  for (int run = 1; run <= 2; ++run) {
    ASSERT_TRUE(rw_control(G, 404));
    EXPECT_FALSE(G.Plot_State.background_search) << run;
    EXPECT_EQ(G.Plot_State.Npat, 1) << run;
  }
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 151);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(151, 1), 50.0);
  EXPECT_EQ(platform::Scripted.of("box").size(), 2u);
  graviel_test::fs::current_path(here);
}

TEST(Calc_Commands, A_Search_After_A_Filtered_Curve_Keeps_The_Loaded_Pattern) {
  // The derivative, smoothed and filtered curves are calculated curves, no loaded patterns: the
  // peak search that follows has no result of an earlier search to remove and leaves the data.
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const graviel_test::fs::path dir = graviel_test::scratch("filtered_then_peaks");
  const graviel_test::fs::path here = graviel_test::fs::current_path();
  graviel_test::fs::current_path(dir);
  begin(G, Script().dialog(3620, {}, 1).box().box());
  std::vector<double> xs, ys;
  for (int i = 0; i <= 180; ++i) {
    const double x = 10.0 + 0.1 * i;
    xs.push_back(x), ys.push_back(20.0 + 0.2 * x + 500.0 * std::exp(-0.5 * std::pow((x - 19.0) / 0.25, 2)));
  }
  load(G, 1, xs, ys, "one_peak.dat");
  G.Plot_State.Lecture_ok = true;
  dessin(G);
  ASSERT_TRUE(rw_control(G, 605));
  ASSERT_EQ(G.Plot_State.sup, 1);
  ASSERT_TRUE(rw_control(G, 401));
  ASSERT_EQ(G.Plot_State.Npat, 2);  // the data, then the peaks
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 181);
  for (int i = 1; i <= 181; i += 30) EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(i, 1), ys[i - 1]) << i;
  EXPECT_EQ(G.Calc_State.nb_peaks, 1);
  graviel_test::fs::current_path(here);
}

TEST(Calc_Commands, A_Background_Search_After_An_Arithmetic_Curve_Keeps_The_Loaded_Patterns) {
  // The sum, difference and average are built in the supplementary slot, no search result: the
  // automatic background search that follows has no earlier result to remove, and the second
  // loaded pattern keeps its place and its counts.
  for (const int command : {601, 602, 603}) {
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    const graviel_test::fs::path dir = graviel_test::scratch("arithmetic_then_background");
    const graviel_test::fs::path here = graviel_test::fs::current_path();
    graviel_test::fs::current_path(dir);
    Script s;
    if (command == 602) s.dialog(3612, {}, 1);  // the difference's own dialog
    begin(G, s.dialog(3621, {}, 1).box().box().box());
    std::vector<double> xs, ys, ys2;
    for (int i = 0; i <= 180; ++i) {
      const double x = 10.0 + 0.1 * i;
      xs.push_back(x);
      ys.push_back(20.0 + 0.2 * x + 500.0 * std::exp(-0.5 * std::pow((x - 19.0) / 0.25, 2)));
      ys2.push_back(30.0 + 0.1 * x + 300.0 * std::exp(-0.5 * std::pow((x - 15.0) / 0.25, 2)));
    }
    load(G, 1, xs, ys, "one.dat");
    load(G, 2, xs, ys2, "two.dat");
    G.Plot_State.Lecture_ok = true;
    dessin(G);
    ASSERT_TRUE(rw_control(G, command));
    ASSERT_EQ(G.Plot_State.sup, 1) << command;
    EXPECT_FALSE(G.Plot_State.background_search) << command;
    ASSERT_TRUE(rw_control(G, 404));
    EXPECT_GE(G.Plot_State.Npat, 2) << command;
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 181) << command;
    for (int i = 1; i <= 181; i += 30) EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(i, 2), ys2[i - 1]) << command << " " << i;
    graviel_test::fs::current_path(here);
  }
}

TEST(Calc_Commands, Hkl_Generation_Dialog_Places_Its_Items) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(Fields_List_Dialog, {{104, "4.5"}, {100, "221"}}, 1));
  const std::vector<std::pair<std::string, std::string>> fields{
      {"TITLE :", "t"},          {"a (A):", "4"},        {"b (A):", "5"},       {"c (A):", "6"},
      {"alpha (deg):", "90"},    {"beta (deg) :", "90"}, {"gamma (deg):", "90"}, {"Enter wavelength (A):", "1.5406"},
      {"2Theta_min (deg):", "0"}, {"2Theta_max (deg):", "180"}};
  std::vector<std::string> list(230, "x");
  const auto r = G.Calc_State.calc_services.fields_and_list_dialog("Enter HKL generation parameters:", fields, list, 1);
  EXPECT_TRUE(r.ok);
  ASSERT_EQ(r.fields.size(), 10u);
  EXPECT_EQ(r.fields[1], "4.5");
  EXPECT_EQ(r.selection, 221);
  const platform::Dialog_Store& d = platform::Resources.dialogs.at(Fields_List_Dialog);
  EXPECT_EQ(d.caption, "Enter HKL generation parameters:");
  auto at = [&](const std::string& text) {
    for (const platform::Field& f : d.fields)
      if (f.text == text) return std::make_tuple(f.x, f.y, f.width);
    return std::make_tuple(-1, -1, -1);
  };
  // Labels, fields (by their first text) and buttons where the dialog has them.
  const std::vector<std::tuple<std::string, int, int, int>> places{
      {"TITLE :", 10, 10, 100},      {"t", 35, 10, 100},        {"a (A):", 10, 32, 100},    {"4", 35, 32, 50},
      {"gamma (deg):", 100, 54, 100}, {"Enter wavelength (A):", 10, 76, 100}, {"1.5406", 85, 76, 50},
      {"2Theta_max (deg):", 10, 98, 100}, {"180", 85, 98, 50}, {"Space group:", 10, 109, 100},
      {"OK", 66, 131, 30},           {"Cancel", 133, 131, 30}};
  for (const auto& [text, x, y, w] : places) EXPECT_EQ(at(text), std::make_tuple(x, y, w)) << text;
  for (const platform::Field& f : d.fields) {
    if (f.id != 100) continue;
    EXPECT_EQ(std::make_tuple(f.x, f.y, f.width, f.height, f.items.size()), std::make_tuple(85, 109, 100, 100, size_t{230}));
  }
}

TEST(Calc_Commands, A_Dropped_Peak_Is_Reported_In_The_Results_Window) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script());
  const std::string line = "  X=         4.00000 :   >> negative background value !";
  G.Calc_State.calc_services.write_results_line(line);
  G.Calc_State.calc_services.write_results_line(line);
  const platform::Window* w = platform::window(G.Info_Windows.peaks_window);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title, "Automatic peaks search results:");
  EXPECT_EQ(w->text, " \n" + line + "\n" + line + "\n");  // the blank line when the window is made
  // The no-peak ending closes it.
  const int h = G.Info_Windows.peaks_window;
  G.Calc_State.calc_services.close_peaks_window();
  EXPECT_EQ(platform::window(h), nullptr);
  EXPECT_EQ(G.Info_Windows.peaks_window, 0);
}

TEST(Calc_Commands, Runtime_Dialogs_Return_What_Was_Chosen) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script()
            .dialog(Radio_Dialog, {{101, "0"}, {102, "1"}}, 1)
            .dialog(Radio_Dialog, {}, 2)
            .dialog(Fields_Dialog, {{104, "b2"}}, 1)
            .dialog(Fields_List_Dialog, {{102, "x"}, {100, "3"}}, 1));
  EXPECT_EQ(G.Calc_State.calc_services.radio_dialog("t", {"one", "two", "three"}), std::optional<int>(2));
  EXPECT_EQ(G.Calc_State.calc_services.radio_dialog("t", {"one", "two"}), std::nullopt);
  const auto texts = G.Calc_State.calc_services.fields_dialog("t", {{"a", "a1"}, {"b", "b1"}});
  ASSERT_TRUE(texts);
  EXPECT_EQ(*texts, (std::vector<std::string>{"a1", "b2"}));
  const auto r = G.Calc_State.calc_services.fields_and_list_dialog("t", {{"a", "a1"}}, {"p", "q", "r"}, 1);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.fields, std::vector<std::string>{"x"});
  EXPECT_EQ(r.selection, 3);
}

TEST(Calc_Commands, Factor_Fields_Hold_256_Characters) {
  // A number typed past the 256th character of a factor field is not in the field: the
  // field reads as blank and the factor stays 1.
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  begin(G, Script().dialog(Fields_Dialog, {{102, std::string(256, ' ') + "2."}, {104, "3."}}, 1));
  const auto texts = G.Calc_State.calc_services.fields_dialog("t", {{"a", "1"}, {"b", "1"}});
  ASSERT_TRUE(texts);
  EXPECT_EQ((*texts)[0], std::string(256, ' '));
  EXPECT_EQ((*texts)[1], "3.");
}

}  // namespace
