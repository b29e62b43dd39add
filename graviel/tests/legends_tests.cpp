// The legends, the main title and the file-name list as the redraw draws them: the texts, their
// places (fractions of the window from the top) and angles, the Greek forms of the standard X
// legends, and the samples of each pattern's marker and line beside its name.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "graviel/dialogs/appearance_dialogs.h"
#include "graviel/plot/legends.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/text_fonts.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
using platform::Primitive;
using platform::Primitive_Kind;

// Three patterns of three points; the texts of the last drawing.
void three_patterns(graviel::Graviel_Job& G) {
  graviel_test::start(G, platform::Script());
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 3;
  G.Plot_State.Lecture_ok = true;
  for (int p = 1; p <= 3; ++p) {
    G.Graviel_Params.nombre_de_points(p) = 3;
    G.Graviel_Params.trace_pattern(p) = 1;
    for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, p) = 10.0 * i, G.Graviel_Params.Y(i, p) = p * i;
    G.Graviel_Params.data_file(p).name = "/data/run" + std::to_string(p) + ".xy";
    G.Graviel_Params.data_file(p).title.clear();
  }
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  G.Appearance_Dialogs.modif_pattern_color = G.Appearance_Dialogs.modif_pattern_marker = G.Appearance_Dialogs.modif_pattern_pen_width = false;
  G.Legends.modif_font = false;
  G.Text_Fonts.legend_filename.write = true;
}

const Primitive* text_of(const std::string& t) {
  for (const Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == Primitive_Kind::Text && p.text == t) return &p;
  return nullptr;
}

TEST(GravielLegends, StandardXLegendsTakeTheirGreekForms) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    const char* typed;
    bool own_font;
    const char* drawn;
  };
  const Case cases[] = {
      {"2 Theta (deg.)", false, "2\xCE\xB8 (\xC2\xB0)"},
      {"2 Theta", false, "2\xCE\xB8 (\xC2\xB0)"},  // a shortened standard legend counts as it
      {"2 Theta (deg.)", true, "2q (\xC2\xB0)"},    // the legend's own font: the letters as typed
      {"t.o.f. (microsec.)", false, "t.o.f. (\xC2\xB5 sec.)"},
      {"sinTheta / lambda (\xC5-1)", false, "sin\xCE\xB8 /\xCE\xBB (\xC3\x85-1)"},
      {"2 Thetas", false, "2 Thetas"},  // longer than the standard legend: drawn as typed
      {"Q (1/A)", false, "Q (1/A)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    three_patterns(G);
    G.Text_Fonts.legend_X.text = c.typed;
    G.Legends.modif_font = c.own_font;
    dessin(G);
    const Primitive* t = text_of(c.drawn);
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->points[0].x, G.Text_Fonts.legend_X.position_X);
    EXPECT_DOUBLE_EQ(t->points[0].y, 1.0 - G.Text_Fonts.legend_X.position_Y);
  }
  G.Legends.modif_font = false;
}

// The X legend is written at its place whatever its size, also where it meets the X graduation
// labels: it is not moved out of their way.
TEST(GravielLegends, XLegendStaysAtItsPlace) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    double place_y;  // from the top
    int size;        // points
  };
  const Case cases[] = {{0.92, 14}, {0.90, 10}, {0.88, 24}, {0.97, 10}, {0.5, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.place_y) + " " + std::to_string(c.size));
    three_patterns(G);
    G.Text_Fonts.legend_X = placed_legend(0.6, c.place_y, 0.0);
    G.Text_Fonts.legend_X.text = "2 Theta (deg.)";
    G.Text_Fonts.legend_X.font.size = c.size;
    dessin(G);
    const Primitive* t = text_of("2\xCE\xB8 (\xC2\xB0)");
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->points[0].x, 0.6);
    EXPECT_DOUBLE_EQ(t->points[0].y, 1.0 - c.place_y);
  }
}

TEST(GravielLegends, YLegendTurnedAndTitleCentredOrPlaced) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  three_patterns(G);
  G.Text_Fonts.legend_Y = placed_legend(0.05, 0.5, 90.0);
  G.Text_Fonts.legend_Y.text = "Counts";
  G.Text_Fonts.legend_main = placed_legend(-1.0, 0.05, 0.0);
  G.Text_Fonts.legend_main.text = "PbSO4 at 300 K";
  G.Text_Fonts.legend_main.color = 0xFF;
  dessin(G);
  const Primitive* y = text_of("Counts");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->angle, 90.0);
  EXPECT_DOUBLE_EQ(y->points[0].x, 0.05);
  EXPECT_DOUBLE_EQ(y->points[0].y, 0.5);
  const Primitive* title = text_of("PbSO4 at 300 K");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->justify, 1);  // centred whatever the window's width
  EXPECT_DOUBLE_EQ(title->points[0].x, 0.5);
  EXPECT_DOUBLE_EQ(title->points[0].y, 0.95);
  EXPECT_EQ(title->colour, 0xFF);
  // A centred title wider than the window keeps its font size.
  const double height = title->char_height;
  G.Text_Fonts.legend_main.text = std::string(150, 'W');
  dessin(G);
  ASSERT_NE(text_of(G.Text_Fonts.legend_main.text), nullptr);
  EXPECT_EQ(text_of(G.Text_Fonts.legend_main.text)->char_height, height);
  G.Text_Fonts.legend_main.text = "PbSO4 at 300 K";
  G.Text_Fonts.legend_main.position_X = 0.0;  // at the left edge
  dessin(G);
  title = text_of("PbSO4 at 300 K");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->justify, 0);
  EXPECT_DOUBLE_EQ(title->points[0].x, 0.0);
  EXPECT_EQ(text_of("Counts")->angle, 90.0);
  // Blank texts draw nothing; the angle does not leak into the graduations.
  G.Text_Fonts.legend_main.text.clear();
  dessin(G);
  for (const Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == Primitive_Kind::Text && p.text != "Counts") {
      EXPECT_EQ(p.angle, 0.0) << p.text;
    }
  EXPECT_EQ(text_of("PbSO4 at 300 K"), nullptr);
}

TEST(GravielLegends, FileNamesListedWithTheirSamples) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  three_patterns(G);
  G.Text_Fonts.legend_filename = placed_legend(0.7, 0.25, 0.0);
  G.Text_Fonts.legend_filename.write = true;
  G.Graviel_Params.data_file(2).name = "_";  // an empty row: the third name still moves down two rows
  G.Graviel_Params.data_file(1).title = "Yobs";  // a label does not stand in for the file name
  for (int p = 1; p <= 3; ++p) {
    G.Graviel_Params.set_pattern(p) = Curve_Features{0x00FF00 + p, 2, 3.0, p == 3 ? 2 : 0, 1};
    G.Graviel_Params.pattern(p) = Curve_Features{0xFF0000 + p, 4, 3.0, 0, 1};
  }
  dessin(G);
  // Each name is written whole, folder included.
  const Primitive* first = text_of("/data/run1.xy");
  const Primitive* third = text_of("/data/run3.xy");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(text_of("_"), nullptr);
  EXPECT_EQ(text_of("Yobs"), nullptr);
  EXPECT_DOUBLE_EQ(first->points[0].x, 0.7);
  EXPECT_DOUBLE_EQ(first->points[0].y, 1.0 - 0.25);
  EXPECT_NEAR(third->points[0].y, 1.0 - (0.25 + 2 * 0.035), 1e-12);
  EXPECT_EQ(first->colour, G.Graviel_Params.set_pattern(1).color);  // no appearance changed: the settings' colours
  // The third pattern's sample: a cross at 0.04 left and 0.015 lower, and a dashed line across it.
  const double sx = 0.7 - 0.04, sy = 1.0 - (0.25 + 2 * 0.035 + 0.015);
  int cross = 0, dashed = 0;
  for (const Primitive& p : platform::window(0)->drawing.primitives) {
    if (p.kind != Primitive_Kind::Line || p.colour != G.Graviel_Params.set_pattern(3).color) continue;
    if (p.line_style == 1 && std::fabs(p.points[0].x - (sx - 0.015)) < 1e-12 &&
        std::fabs(p.points[1].x - (sx + 0.015)) < 1e-12 && std::fabs(p.points[0].y - sy) < 1e-12)
      ++dashed;
    else if (std::fabs(0.5 * (p.points[0].x + p.points[1].x) - sx) < 1e-9 &&
             std::fabs(0.5 * (p.points[0].y + p.points[1].y) - sy) < 1e-9)
      ++cross;
  }
  EXPECT_EQ(dashed, 1);
  EXPECT_EQ(cross, 2);  // marker 2: the two diagonals
  // Colours changed by the user: the working features give the names' colours.
  G.Appearance_Dialogs.modif_pattern_color = true;
  dessin(G);
  EXPECT_EQ(text_of("/data/run1.xy")->colour, G.Graviel_Params.pattern(1).color);
  G.Appearance_Dialogs.modif_pattern_color = false;
  // Switched off: no names.
  G.Text_Fonts.legend_filename.write = false;
  dessin(G);
  EXPECT_EQ(text_of("/data/run1.xy"), nullptr);
  G.Text_Fonts.legend_filename.write = true;
}

TEST(GravielLegends, ProfileFileHeadsTheListOfItsCurves) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  three_patterns(G);
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Tavrel = true;
  // As a profile load leaves the slots: the file's name on slot 1 only, labels on all three.
  const char* labels[] = {"Yobs", "Ycalc", "Yobs-Ycalc"};
  for (int p = 1; p <= 3; ++p) {
    G.Graviel_Params.data_file(p).name = p == 1 ? "/work/pbso4.prf" : "";
    G.Graviel_Params.data_file(p).title = labels[p - 1];
  }
  G.Text_Fonts.legend_filename = placed_legend(0.7, 0.25, 0.0);
  G.Text_Fonts.legend_filename.write = true;
  G.Text_Fonts.legend_PRF_filename.write = true;  // a profile plot follows the profile option
  G.Text_Fonts.legend_main.color = 0x808080;
  G.Plot_State.PRF_reduit = "pbso4.prf";
  dessin(G);
  const Primitive* head = text_of("pbso4.prf:");
  ASSERT_NE(head, nullptr);
  EXPECT_NEAR(head->points[0].x, 0.675, 1e-12);
  EXPECT_NEAR(head->points[0].y, 1.0 - 0.215, 1e-12);
  EXPECT_EQ(head->colour, 0x808080);
  // The rows carry the curves' file names, not their labels: the profile's path on the first
  // row, an empty name on the others.
  EXPECT_EQ(text_of("Ycalc"), nullptr);
  auto row = [](int k) {
    const Primitive* r = nullptr;
    for (const Primitive& p : platform::window(0)->drawing.primitives)
      if (p.kind == Primitive_Kind::Text && std::fabs(p.points[0].y - (1.0 - (0.25 + 0.035 * k))) < 1e-12) r = &p;
    return r;
  };
  ASSERT_NE(row(0), nullptr);
  EXPECT_EQ(row(0)->text, "/work/pbso4.prf");
  const Primitive* calc = row(1);
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->text, "");
  ASSERT_NE(row(2), nullptr);
  EXPECT_EQ(row(2)->text, "");
  EXPECT_EQ(calc->colour, G.Graviel_Params.PRF_pattern(2).color < 0 ? 0 : G.Graviel_Params.PRF_pattern(2).color);
  G.Plot_State.file_type.RIETVELD = false;
  G.Plot_State.prof_fit_type.Tavrel = false;
}

// A multi-bank file and a peak-fitting file are headed in black by the name of the profile file
// read last, a bare ":" when none was read; other data files have no heading.
TEST(GravielLegends, MultiBankAndPeakFitFilesHeadedInBlack) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    bool multi_bank, cvx;
    const char* last_profile;
    const char* heading;  // nullptr: none
  };
  const Case cases[] = {
      {true, false, "pbso4.prf", "pbso4.prf:"},
      {true, false, "", ":"},
      {false, true, "pbso4.prf", "pbso4.prf:"},
      {false, false, "pbso4.prf", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.last_profile) + (c.multi_bank ? " banks" : c.cvx ? " cvx" : ""));
    three_patterns(G);
    G.Plot_State.file_type.INSTRM14 = c.multi_bank;
    G.Plot_State.file_type.CVX = c.cvx;
    G.Plot_State.PRF_reduit = c.last_profile;
    G.Text_Fonts.legend_filename = placed_legend(0.7, 0.25, 0.0);
    G.Text_Fonts.legend_filename.write = true;
    G.Text_Fonts.legend_main.color = 0x808080;
    dessin(G);
    const Primitive* head = nullptr;
    for (const Primitive& p : platform::window(0)->drawing.primitives)
      if (p.kind == Primitive_Kind::Text && std::fabs(p.points[0].x - 0.675) < 1e-12 && std::fabs(p.points[0].y - (1.0 - 0.215)) < 1e-12) head = &p;
    if (!c.heading) {
      EXPECT_EQ(head, nullptr);
      continue;
    }
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->text, c.heading);
    EXPECT_EQ(head->colour, 0);
  }
}

// A pattern whose name is blank still takes its row and draws its sample beside it.
TEST(GravielLegends, BlankNameKeepsItsSample) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  three_patterns(G);
  G.Text_Fonts.legend_filename = placed_legend(0.7, 0.25, 0.0);
  G.Text_Fonts.legend_filename.write = true;
  G.Graviel_Params.data_file(2).name.clear();
  for (int p = 1; p <= 3; ++p) G.Graviel_Params.set_pattern(p) = Curve_Features{0x00FF00 + p, 2, 3.0, 1, 1};
  dessin(G);
  // The second row's sample line: 0.04 left of the name and 0.015 lower, in the pattern's colour.
  const double sx = 0.7 - 0.04, sy = 1.0 - (0.25 + 0.035 + 0.015);
  int lines = 0;
  for (const Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == Primitive_Kind::Line && p.colour == G.Graviel_Params.set_pattern(2).color &&
        std::fabs(p.points[0].x - (sx - 0.015)) < 1e-12 && std::fabs(p.points[1].x - (sx + 0.015)) < 1e-12 &&
        std::fabs(p.points[0].y - sy) < 1e-12)
      ++lines;
  EXPECT_EQ(lines, 1);
  ASSERT_NE(text_of("/data/run3.xy"), nullptr);
  EXPECT_NEAR(text_of("/data/run3.xy")->points[0].y, 1.0 - (0.25 + 2 * 0.035), 1e-12);
}

// The list runs over the drawing order the caller set, first_file to last_file by step_file, and
// over no pattern outside it.
TEST(GravielLegends, FileNamesFollowTheDrawingOrderBounds) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  three_patterns(G);
  G.Text_Fonts.legend_filename = placed_legend(0.7, 0.25, 0.0);
  struct Case {
    int first, last, step;
    std::vector<int> rows;  // the patterns listed, in their rows
  };
  const Case cases[] = {{1, 2, 1, {1, 2}}, {3, 2, -1, {3, 2}}, {1, 3, 1, {1, 2, 3}}, {3, 1, -1, {3, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.last));
    G.Plot_Driver.first_file = c.first;
    G.Plot_Driver.last_file = c.last;
    G.Plot_Driver.step_file = c.step;
    platform::Drawing d;
    display_file_name(G, d);
    std::vector<int> rows;
    for (const Primitive& p : d.primitives)
      for (int k = 1; k <= 3; ++k)
        if (p.kind == Primitive_Kind::Text && p.text == "/data/run" + std::to_string(k) + ".xy") {
          EXPECT_NEAR(p.points[0].y, 1.0 - (0.25 + 0.035 * static_cast<double>(rows.size())), 1e-12);
          rows.push_back(k);
        }
    EXPECT_EQ(rows, c.rows);
  }
}

}  // namespace

namespace {

// A GRA profile file of four curves: the fourth name takes the profile colour, its sample the
// settings' features.
TEST(GravielLegends, GraFileFourthCurveNameInProfileColourSampleFromSettings) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  three_patterns(G);
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 4;
  G.Graviel_Params.nombre_de_points(4) = 3;
  G.Graviel_Params.trace_pattern(4) = 1;
  for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, 4) = 10.0 * i, G.Graviel_Params.Y(i, 4) = 4 * i;
  G.Graviel_Params.data_file(4).name = "/data/run4.gra";
  G.Graviel_Params.data_file(4).title.clear();
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Vavude = true;
  G.Graviel_Params.PRF_pattern(4) = Curve_Features{0x0000BB, 2, 3.0, 0, 1};
  G.Graviel_Params.set_pattern(4) = Curve_Features{0x00AA00, 2, 3.0, 0, 1};
  G.Text_Fonts.legend_filename = placed_legend(0.7, 0.25, 0.0);
  G.Text_Fonts.legend_filename.write = true;
  G.Text_Fonts.legend_PRF_filename.write = true;  // a profile plot follows the profile option
  dessin(G);
  const Primitive* fourth = text_of("/data/run4.gra");
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->colour, 0x0000BB);
  const double sx = 0.7 - 0.04, sy = 1.0 - (0.25 + 3 * 0.035 + 0.015);
  int settings = 0, profile = 0;
  for (const Primitive& p : platform::window(0)->drawing.primitives) {
    if (p.kind != Primitive_Kind::Line || std::fabs(0.5 * (p.points[0].x + p.points[1].x) - sx) > 1e-9 ||
        std::fabs(0.5 * (p.points[0].y + p.points[1].y) - sy) > 1e-9)
      continue;
    settings += p.colour == 0x00AA00;
    profile += p.colour == 0x0000BB;
  }
  EXPECT_EQ(settings, 2);  // marker 2: the two diagonals
  EXPECT_EQ(profile, 0);
  G.Plot_State.file_type.RIETVELD = false;
  G.Plot_State.prof_fit_type.Vavude = false;
}

}  // namespace

namespace {

// A text is written in the face and weight of its stored font.
TEST(GravielLegends, TextsTakeTheFaceAndWeightOfTheirFont) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  three_patterns(G);
  G.Text_Fonts.legend_main.text = "PbSO4 at 300 K";
  G.Text_Fonts.legend_main.font.face = "Courier New";
  G.Text_Fonts.legend_main.font.bold = true;
  dessin(G);
  const Primitive* title = text_of("PbSO4 at 300 K");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->font_name, "Courier New");
  EXPECT_TRUE(title->bold);
}

}  // namespace
