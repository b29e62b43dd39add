// The legends, the main title and the file-name list as the redraw draws them: the texts, their
// places (fractions of the window from the top) and angles, the Greek forms of the standard X
// legends, and the samples of each pattern's marker and line beside its name.
#include <algorithm>
#include <cctype>
#include <cmath>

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
    EXPECT_LE(t->points[0].y, 1.0 - G.Text_Fonts.legend_X.position_Y);  // at its place or below the labels
  }
  G.Legends.modif_font = false;
}

// A level X legend whose place would reach into the X graduation labels is drawn below them,
// by its height; one clear of them stays where it was placed, and none leaves the window.
TEST(GravielLegends, XLegendGoesBelowTheGraduationLabels) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    double place_y;  // from the top
    int size;        // points
    bool kept;
  };
  const Case cases[] = {{0.92, 14, false}, {0.90, 10, false}, {0.88, 24, false}, {0.97, 10, true}, {0.5, 14, true}};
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
    if (c.kept) {
      EXPECT_DOUBLE_EQ(t->points[0].y, 1.0 - c.place_y);
      continue;
    }
    // The lowest graduation label: a number drawn under the frame.
    double labels = 1.0;
    for (const Primitive& p : platform::window(0)->drawing.primitives)
      if (p.kind == Primitive_Kind::Text && &p != t && !p.text.empty() && std::isdigit(static_cast<unsigned char>(p.text[0])) &&
          p.points[0].y < 1.0 - G.Plot_Driver.frame_bottom)
        labels = std::min(labels, p.points[0].y);
    ASSERT_LT(labels, 1.0);
    EXPECT_LE(t->points[0].y + t->char_height, labels);  // a whole em below the labels' baseline
    EXPECT_GE(t->points[0].y, 0.2 * t->char_height);     // its descent inside the window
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
  G.Graviel_Params.data_file(2).title = "_";  // an empty row: the third name still moves down two rows
  for (int p = 1; p <= 3; ++p) {
    G.Graviel_Params.set_pattern(p) = Curve_Features{0x00FF00 + p, 2, 3.0, p == 3 ? 2 : 0, 1};
    G.Graviel_Params.pattern(p) = Curve_Features{0xFF0000 + p, 4, 3.0, 0, 1};
  }
  dessin(G);
  const Primitive* first = text_of("run1.xy");
  const Primitive* third = text_of("run3.xy");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(text_of("_"), nullptr);
  EXPECT_DOUBLE_EQ(first->points[0].x, 0.7);
  EXPECT_DOUBLE_EQ(first->points[0].y, 1.0 - 0.25);
  EXPECT_NEAR(third->points[0].y, 1.0 - (0.25 + 2 * 0.035), 1e-12);
  EXPECT_EQ(first->colour, G.Graviel_Params.set_pattern(1).color);  // no appearance changed: the settings' colours
  // The third pattern's sample: a cross at 0.04 left and 0.015 lower, and a dashed line across it.
  const double sx = 0.7 - 0.04, sy = 1.0 - (0.25 + 2 * 0.035 - 0.015);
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
  EXPECT_EQ(text_of("run1.xy")->colour, G.Graviel_Params.pattern(1).color);
  G.Appearance_Dialogs.modif_pattern_color = false;
  // Switched off: no names.
  G.Text_Fonts.legend_filename.write = false;
  dessin(G);
  EXPECT_EQ(text_of("run1.xy"), nullptr);
  G.Text_Fonts.legend_filename.write = true;
}

TEST(GravielLegends, ProfileFileHeadsTheListOfItsCurves) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  three_patterns(G);
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.prof_fit_type.Tavrel = true;
  const char* labels[] = {"Yobs", "Ycalc", "Yobs-Ycalc"};
  for (int p = 1; p <= 3; ++p) {
    G.Graviel_Params.data_file(p).name = "/work/pbso4.prf";
    G.Graviel_Params.data_file(p).title = labels[p - 1];
  }
  G.Text_Fonts.legend_filename = placed_legend(0.7, 0.25, 0.0);
  G.Text_Fonts.legend_filename.write = true;
  G.Text_Fonts.legend_main.color = 0x808080;
  dessin(G);
  const Primitive* head = text_of("pbso4.prf:");
  ASSERT_NE(head, nullptr);
  EXPECT_NEAR(head->points[0].x, 0.675, 1e-12);
  EXPECT_NEAR(head->points[0].y, 1.0 - 0.215, 1e-12);
  EXPECT_EQ(head->colour, 0x808080);
  const Primitive* calc = text_of("Ycalc");
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->colour, G.Graviel_Params.PRF_pattern(2).color < 0 ? 0 : G.Graviel_Params.PRF_pattern(2).color);
  G.Plot_State.file_type.RIETVELD = false;
  G.Plot_State.prof_fit_type.Tavrel = false;
}

}  // namespace
