// Browsing the reflection ticks of a profile plot with the previous and next buttons: the lines
// listed per step and where the marker lands.
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <cmath>

#include "graviel/calc/calc_state.h"
#include "graviel/dialogs/reflexion_text_dialogs.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/reflection_browsing.h"
#include "graviel/plot/reflection_lists.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "text/fixed_format.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// A profile plot with reflections at 12, 20, 20, 30, 44 (the last outside the window 10 .. 40).
void load_profile(graviel::Graviel_Job& G, platform::Script script = platform::Script()) {
  graviel_test::start(G, std::move(script), 8, 100, 10);
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = true;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 4;
  G.Plot_State.num_file_on_screen = 1;
  for (int p = 1; p <= 3; ++p) {
    G.Graviel_Params.nombre_de_points(p) = 31;
    for (int i = 1; i <= 31; ++i) {
      G.Graviel_Params.X(i, p) = 10.0 + (i - 1);
      G.Graviel_Params.Y(i, p) = p == 3 ? 0.0 : 100.0;
    }
  }
  const double pos[] = {12.0, 20.0, 20.0, 30.0, 44.0};
  const char* hkl[] = {"(  1  0  0)", "(  1  1  0)", "(  0  1  1)", "(  2  0  0)", "(  2  1  1)"};
  G.Graviel_Params.nombre_de_points(4) = 5;
  for (int i = 1; i <= 5; ++i) {
    G.Graviel_Params.X(i, 4) = pos[i - 1];
    G.Graviel_Params.Y(i, 4) = -10.0;
    G.Graviel_Params.H_ref(i) = Reflection_Record{};
    G.Graviel_Params.H_ref(i).hkl = hkl[i - 1];
    G.Graviel_Params.H_ref(i).i_phase = 1;
  }
  for (int p = 1; p <= 4; ++p) G.Graviel_Params.trace_pattern(p) = 1;
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.sup = 0;
  G.Plot_State.sup_file = 1;
  G.Identification.hkl_info_window = 0;
  G.Plot_Driver.nombre_de_regions_exclues = 0;
  G.Plot_Driver.plot_in_excluded_regions = false;
  G.Graviel_Params.nombre_de_points(5) = 0;
  dessin(G);
  G.Plot_State.zoom = true;
  G.Plot_State.zoom_Xmin = 10.0;
  G.Plot_State.zoom_Xmax = 40.0;
  dessin(G);
}

std::vector<int> listed(graviel::Graviel_Job& G) {
  std::vector<int> v;
  if (const platform::Window* w = platform::window(G.Identification.hkl_info_window)) {
    std::istringstream in(w->text);
    for (std::string l; std::getline(in, l);) v.push_back(std::stoi(l));
  }
  return v;
}

TEST(GravielBrowsing, StepsGoByPositionWithTiesTogether) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_profile(G);
  ASSERT_EQ(G.Plot_Driver.last_X, 40.0);
  rw_control(G, 2014);
  EXPECT_EQ(listed(G), (std::vector<int>{1}));
  EXPECT_EQ(G.Graviel_Params.X(1, 5), 12.0);
  EXPECT_EQ(G.Graviel_Params.data_file(5).name, "selected_(hkl) ");
  rw_control(G, 2014);  // both reflections at 20 in one step, the marker on the second
  EXPECT_EQ(listed(G), (std::vector<int>{1, 2, 3}));
  rw_control(G, 2014);
  rw_control(G, 2014);  // nothing left inside the window: the marker goes to the last reflection
  EXPECT_EQ(listed(G), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(G.Graviel_Params.X(1, 5), 44.0);
  rw_control(G, 2013);
  rw_control(G, 2013);  // back over the tie: both, the marker on the first
  EXPECT_EQ(listed(G), (std::vector<int>{1, 2, 3, 4, 4, 3, 2}));
  const platform::Window* w = platform::window(G.Identification.hkl_info_window);
  EXPECT_NE(w->text.find("      2      20.0000   (  1  1  0)  1"), std::string::npos);
  // Another derived pattern in the marker's slot (two integration limits, the last at 25): the
  // next step starts from its last point.
  G.Graviel_Params.nombre_de_points(5) = 2;
  G.Graviel_Params.X(1, 5) = 11.0, G.Graviel_Params.X(2, 5) = 25.0;
  G.Graviel_Params.data_file(5).name = "integration_limits";
  rw_control(G, 2014);
  EXPECT_EQ(listed(G).back(), 4);
  EXPECT_EQ(G.Graviel_Params.X(1, 5), 30.0);
}

// A reflection's line ends with its propagation vector's text; a phase or vector number the
// table of vectors does not hold gives none.
TEST(GravielBrowsing, ALineEndsWithThePropagationVectorOfItsReflection) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_profile(G);
  G.Graviel_Params.vecteur_k(1, 1) = "[ 0.5 0.0 0.0 ]";
  G.Graviel_Params.H_ref(1).i_vk = 1;
  G.Graviel_Params.H_ref(4).i_vk = 1;
  G.Graviel_Params.H_ref(4).i_phase = G.Graviel_Params.vecteur_k.extent(1) + 1;
  for (int k = 0; k < 4; ++k) rw_control(G, 2014);
  ASSERT_EQ(listed(G), (std::vector<int>{1, 2, 3, 4}));
  std::istringstream in(platform::window(G.Identification.hkl_info_window)->text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "      1      12.0000   (  1  0  0)  1    [ 0.5 0.0 0.0 ]");
  EXPECT_EQ(lines[1], "      2      20.0000   (  1  1  0)  1    ");
  EXPECT_EQ(lines[3], "      4      30.0000   (  2  0  0) " + fixfmt::I(G.Graviel_Params.H_ref(4).i_phase, 2) + "    ");
}

// A step draws over the picture on screen, which stays: only the ticks (covering the reflection
// marked before) and the marker of the new reflection, not the observed, calculated and
// difference curves.
TEST(GravielBrowsing, AStepDrawsTheTicksAndTheMarkerOverThePicture) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_profile(G);
  const int colours[] = {0x010101, 0x020202, 0x030303, 0x040404};
  for (int p = 1; p <= 4; ++p) G.Graviel_Params.PRF_pattern(p).color = colours[p - 1];
  for (int p = 1; p <= 4; ++p) G.Graviel_Params.PRF_pattern(p).type = 4;
  dessin(G);
  const std::vector<platform::Primitive> before = platform::window(0)->drawing.primitives;
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE(step);
    const std::size_t from = platform::window(0)->drawing.primitives.size();
    rw_control(G, 2014);
    const std::vector<platform::Primitive>& now = platform::window(0)->drawing.primitives;
    ASSERT_GT(now.size(), from);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(now[i].colour, before[i].colour) << i;
    std::set<int> drawn;
    for (std::size_t i = from; i < now.size(); ++i) drawn.insert(now[i].colour);
    EXPECT_TRUE(drawn.count(0x040404));
    EXPECT_TRUE(drawn.count(G.Graviel_Params.pattern(5).color));
    for (int p = 1; p <= 3; ++p) EXPECT_FALSE(drawn.count(colours[p - 1])) << p;
  }
  // A full redraw draws every curve again on a cleared picture.
  dessin(G);
  std::set<int> all;
  for (const platform::Primitive& q : platform::window(0)->drawing.primitives) all.insert(q.colour);
  for (int c : colours) EXPECT_TRUE(all.count(c)) << c;
}

// The step draws in the drawing order of the redraw: backwards, the marker (pattern N+1) comes
// first and the ticks over it, as in the picture.
TEST(GravielBrowsing, AStepDrawsInTheRedrawsOrder) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_profile(G);
  G.Graviel_Params.PRF_pattern(4).color = 0x040404;
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    G.Plot_State.plot_in_positive_order = forward;
    dessin(G);
    const std::size_t from = platform::window(0)->drawing.primitives.size();
    rw_control(G, 2014);
    const std::vector<platform::Primitive>& now = platform::window(0)->drawing.primitives;
    std::vector<int> order;  // 4 for a tick, 5 for the marker, in drawing order
    for (std::size_t i = from; i < now.size(); ++i) {
      const int c = now[i].colour == 0x040404 ? 4 : now[i].colour == G.Graviel_Params.pattern(5).color ? 5 : 0;
      if (c != 0 && (order.empty() || order.back() != c)) order.push_back(c);
    }
    EXPECT_EQ(order, forward ? (std::vector<int>{4, 5}) : (std::vector<int>{5, 4}));
  }
  G.Plot_State.plot_in_positive_order = true;
}

// With a single-crystal result and a shown peak fit both at hand, the previous step takes the
// fitted peaks and the next step the single-crystal points.
TEST(GravielBrowsing, PreviousStepAsksForFittedPeaksFirstNextStepLast) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 100, 10);
  G.Plot_State.Npat = 5;
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = true;
  G.Data_Import.cvx_loaded = true;
  G.Graviel_Params.data_file(1).format = 100;
  const std::vector<double> crystal{10.0, 20.0, 30.0}, peaks{15.0, 25.0};
  for (const auto& [p, xs] : {std::pair{1, crystal}, std::pair{5, peaks}}) {
    G.Graviel_Params.nombre_de_points(p) = static_cast<int>(xs.size());
    G.Graviel_Params.trace_pattern(p) = 1;
    for (std::size_t i = 0; i < xs.size(); ++i) G.Graviel_Params.X(static_cast<int>(i) + 1, p) = xs[i];
  }
  G.Graviel_Params.nombre_de_points(6) = 0;
  G.Plot_State.sup_file = 1;
  G.Plot_Driver.first_X = 0.0;
  G.Plot_Driver.last_X = 100.0;
  G.Identification.hkl_info_window = G.Identification.cvx_info_window = 0;
  affichage_reflexion_precedente(G);
  EXPECT_EQ(G.Graviel_Params.X(1, 6), 25.0);  // the last fitted peak
  EXPECT_NE(G.Identification.cvx_info_window, 0);
  EXPECT_EQ(G.Identification.hkl_info_window, 0);
  affichage_reflexion_suivante(G);
  EXPECT_EQ(G.Graviel_Params.X(1, 6), 30.0);  // the single-crystal point beyond it
  EXPECT_NE(G.Identification.hkl_info_window, 0);
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = G.Data_Import.cvx_loaded = false;
}

// A microstructure plot with no point yet: a step marks nothing (there is no reflection to read).
TEST(GravielBrowsing, AStepOverNoReflectionMarksNothing) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 100, 10);
  G.Plot_State.Npat = 1;
  G.Plot_State.file_type.MIC = true;
  G.Graviel_Params.nombre_de_points(1) = 0;
  G.Graviel_Params.nombre_de_points(2) = 0;
  G.Plot_State.sup_file = 1;
  G.Plot_State.sup = 0;
  for (const bool next : {true, false}) {
    if (next)
      affichage_reflexion_suivante(G);
    else
      affichage_reflexion_precedente(G);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 0);
    EXPECT_EQ(G.Plot_State.sup, 0);
  }
  G.Plot_State.file_type.MIC = false;
}

TEST(GravielBrowsing, ExcludedReflectionsArePassedOverUnlessDrawn) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_profile(G);
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 11.0;
  G.Graviel_Params.AHIGH(1) = 13.0;
  rw_control(G, 2014);
  EXPECT_EQ(listed(G), (std::vector<int>{2, 3}));
  load_profile(G);
  G.Plot_Driver.nombre_de_regions_exclues = 1;
  G.Graviel_Params.ALOW(1) = 11.0;
  G.Graviel_Params.AHIGH(1) = 13.0;
  G.Plot_Driver.plot_in_excluded_regions = true;
  rw_control(G, 2014);
  EXPECT_EQ(listed(G), (std::vector<int>{1}));
  G.Plot_Driver.nombre_de_regions_exclues = 0;
  G.Plot_Driver.plot_in_excluded_regions = false;
}

TEST(GravielBrowsing, InDSpaceTheNextStepGoesToSmallerD) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_profile(G);
  G.Plot_State.X_space = 3;
  for (int i = 1; i <= 5; ++i) G.Graviel_Params.X(i, 4) = 50.0 - G.Graviel_Params.X(i, 4);  // falling with the index, as d does
  G.Plot_State.zoom_Xmin = 0.0;
  G.Plot_State.zoom_Xmax = 50.0;
  dessin(G);
  rw_control(G, 2014);
  EXPECT_EQ(listed(G), (std::vector<int>{1}));  // the first from the top of the d range
  rw_control(G, 2014);
  EXPECT_EQ(listed(G), (std::vector<int>{1, 2, 3}));
  G.Plot_State.X_space = 1;
}

// A powder CIF without reflections has three curves: slot 4 is then the derived pattern (here a
// summed curve), not reflections, and a step lists nothing and leaves it as it is.
TEST(GravielBrowsing, AProfileFileWithoutReflectionsBrowsesNothing) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_profile(G);
  G.Plot_State.prof_fit_type.Tavrel = false;
  G.Plot_State.prof_fit_type.CIF = true;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 3;
  G.Plot_State.sup = 1;
  G.Graviel_Params.nombre_de_points(4) = 3;
  for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, 4) = 10.0 * (i + 1), G.Graviel_Params.Y(i, 4) = 50.0;
  G.Graviel_Params.data_file(4).name = "summed_curve";
  for (const int command : {2013, 2014}) {
    SCOPED_TRACE(command);
    rw_control(G, command);
    EXPECT_TRUE(listed(G).empty());
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(4), 3);
    EXPECT_EQ(G.Graviel_Params.X(1, 4), 20.0);
    EXPECT_EQ(G.Graviel_Params.data_file(4).name, "summed_curve");
  }
  G.Plot_State.prof_fit_type.CIF = false;
}

std::vector<std::pair<double, std::string>> labels() {
  std::vector<std::pair<double, std::string>> v;
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text && p.colour == 0x123456) {
      EXPECT_EQ(p.angle, 90.0);
      EXPECT_EQ(p.char_height, platform::point_size_height(12));
      v.push_back({p.points[0].x, p.text});
    }
  return v;
}

TEST(GravielReflectionLabels, IndicesMergedAtOnePositionAndPositionsWithD) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_profile(G);
  G.Plot_State.indices_hkl.color = 0x123456;  // the (hkl) colour, font and angle of the settings
  G.Plot_State.indices_hkl.rotation = 90.0;
  G.Plot_State.indices_hkl.font.size = 12;
  G.Graviel_Params.write_indices_reflexion(1) = 1;
  G.Graviel_Params.H_ref(4).i_wave = 2;  // the second wavelength's reflections get no label
  G.Plot_State.indices_hkl.write = true;
  dessin(G);
  auto l = labels();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].second, "(  1  0  0)");
  EXPECT_NEAR(l[0].first, G.Plot_Driver.frame_left + (12.0 - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X - 0.01, 1e-12);
  EXPECT_EQ(l[1].second, "(  1  1  0)  (  0  1  1)");
  // The tick heights follow the labels: the highest observed or calculated value around them.
  EXPECT_EQ(G.Graviel_Params.Y(1, 4), 100.0);

  G.Plot_State.indices_hkl.write = false;
  G.Reflection_Lists.write_position = true;
  G.Graviel_Params.write_position_reflexion(1) = G.Graviel_Params.write_d_reflexion(1) = 1;
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  dessin(G);
  l = labels();
  ASSERT_EQ(l.size(), 3u);
  char expected[64];
  // The position in its 12 columns, d moved to the left of its own 12.
  std::snprintf(expected, sizeof expected, "     12.0000 [d = %-12.4f A]", 1.5406 / (2.0 * std::sin(12.0 * M_PI / 360.0)));
  EXPECT_EQ(l[0].second, expected);
  // (hkl) and position without a wavelength: the indices, two blanks, the position's 12 columns.
  G.Plot_State.indices_hkl.write = true;
  G.Graviel_Params.longueur_d_onde(1) = 0.0;
  dessin(G);
  l = labels();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].second, "(  1  0  0)       12.0000");
  G.Plot_State.indices_hkl.write = G.Reflection_Lists.write_position = false;
  G.Graviel_Params.write_position_reflexion(1) = G.Graviel_Params.write_d_reflexion(1) = G.Graviel_Params.write_indices_reflexion(1) = 0;
}

// The peaks of a search over a plain data file have no reflection records: the records left
// by an earlier profile describe its reflections, and their texts would name these peaks.
TEST(GravielReflectionLabels, SearchPeaksTakeNoTextsOfAnEarlierFilesReflections) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_profile(G);
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = false;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 2;
  G.Graviel_Params.nombre_de_points(2) = 2;  // the peaks found: pattern Npat
  G.Graviel_Params.X(1, 2) = 15.0, G.Graviel_Params.Y(1, 2) = 100.0;
  G.Graviel_Params.X(2, 2) = 25.0, G.Graviel_Params.Y(2, 2) = 100.0;
  G.Calc_State.peaks_search_on = true;
  G.Graviel_Params.write_indices_reflexion(1) = 1;
  G.Plot_State.indices_hkl.color = 0x123456;
  G.Plot_State.indices_hkl.rotation = 90.0;
  G.Plot_State.indices_hkl.font.size = 12;
  G.Plot_State.indices_hkl.write = true;
  dessin(G);
  EXPECT_TRUE(labels().empty());
  G.Plot_State.indices_hkl.write = false;
  G.Calc_State.peaks_search_on = false;
  G.Graviel_Params.write_indices_reflexion(1) = 0;
}

}  // namespace

namespace {

// Three reflections (h 0 0) of phase 1, and the state of a shown file that a step reads.
void three_reflections_shown(graviel::Graviel_Job& G) {
  for (int i = 1; i <= 3; ++i) {
    G.Graviel_Params.H_ref(i) = Reflection_Record{};
    G.Graviel_Params.H_ref(i).hkl = "(  " + std::to_string(i) + "  0  0)";
    G.Graviel_Params.H_ref(i).i_phase = 1;
  }
  G.Plot_State.Lecture_ok = true;
  G.Plot_State.sup_file = 1;
  G.Identification.hkl_info_window = 0;
  G.Appearance_Dialogs.modif_pattern_marker = true;  // the user's marker size stays
}

// A single-crystal result (F2obs against F2calc, pattern 1) and a microstructure plot: the
// points of pattern 1 are stepped through one at a time, with their own lines and marker.
TEST(GravielBrowsing, SingleCrystalAndMicrostructurePointsAreSteppedThrough) {
  struct Case {
    bool crystal;
    std::string second_line;
  };
  for (const Case& c : {Case{true, "      2      20.0000      21.0000   (  2  0  0)  1"},
                        Case{false, "      2      20.0000      21.0000     (  2  0  0)"}}) {
    SCOPED_TRACE(c.crystal ? "single crystal" : "microstructure");
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    graviel_test::start(G, platform::Script(), 8, 100, 10);
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
    if (c.crystal)
      G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = true;
    else
      G.Plot_State.file_type.MIC = true;
    G.Graviel_Params.nombre_de_points(1) = 3;
    G.Graviel_Params.trace_pattern(1) = 1;
    for (int i = 1; i <= 3; ++i) {
      G.Graviel_Params.X(i, 1) = 10.0 * i;
      G.Graviel_Params.Y(i, 1) = 10.0 * i + 1.0;
    }
    three_reflections_shown(G);
    G.Graviel_Params.PRF_pattern(1).size = 3.5;
    dessin(G);
    rw_control(G, 2014);
    rw_control(G, 2014);
    EXPECT_EQ(listed(G), (std::vector<int>{1, 2}));
    const platform::Window* w = platform::window(G.Identification.hkl_info_window);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->text.find(c.second_line), std::string::npos) << w->text;
    if (!c.crystal) {  // the reflection's text in its full field: the line fills the window's 128 characters
      const std::size_t at = w->text.find(c.second_line);
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(w->text.find('\n', at) - at, 128u);
    }
    EXPECT_EQ(G.Graviel_Params.X(1, 2), 20.0);
    EXPECT_EQ(G.Graviel_Params.data_file(2).name, "selected_(hkl) ");
    if (c.crystal) {  // the square plot's marker: type 5 in the profile table
      EXPECT_EQ(G.Graviel_Params.PRF_pattern(2).type, 5);
      EXPECT_EQ(G.Graviel_Params.PRF_pattern(2).size, 3.5);
    }
  }
}

// Two points at one position: a single-crystal result of the refinement program (a profile
// format) lists both in one step and marks the second; a microstructure plot steps to the first.
TEST(GravielBrowsing, SingleCrystalPointsAtOnePositionAreListedTogether) {
  for (const bool crystal : {true, false}) {
    SCOPED_TRACE(crystal ? "single crystal" : "microstructure");
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    graviel_test::start(G, platform::Script(), 8, 100, 10);
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
    if (crystal)
      G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = true;
    else
      G.Plot_State.file_type.MIC = true;
    G.Graviel_Params.nombre_de_points(1) = 3;
    G.Graviel_Params.trace_pattern(1) = 1;
    const double pos[] = {10.0, 20.0, 20.0};
    for (int i = 1; i <= 3; ++i) {
      G.Graviel_Params.X(i, 1) = pos[i - 1];
      G.Graviel_Params.Y(i, 1) = 10.0 * i;
    }
    three_reflections_shown(G);
    dessin(G);
    rw_control(G, 2014);
    rw_control(G, 2014);
    EXPECT_EQ(listed(G), crystal ? (std::vector<int>{1, 2, 3}) : (std::vector<int>{1, 2}));
    EXPECT_EQ(G.Graviel_Params.Y(1, 2), crystal ? 30.0 : 20.0);
    G.Data_Import.single_crystal_prf = G.Data_Import.plot_f2calc_f2obs = G.Plot_State.file_type.MIC = false;
  }
}

// A single-crystal result of the refinement program shown as intensity against
// sin(theta)/lambda: the line carries the second intensity and the marker is the reflection
// pattern's own.
TEST(GravielBrowsing, ACrystalIntensityAgainstSinThetaLambdaPlotListsBothIntensities) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script(), 8, 100, 10);
  G.Plot_State.Npat = 2;
  G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_intensity_stl = true;
  for (int p = 1; p <= 2; ++p) {
    G.Graviel_Params.nombre_de_points(p) = 3;
    G.Graviel_Params.trace_pattern(p) = 1;
  }
  for (int i = 1; i <= 3; ++i) {
    G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = 0.1 * i;
    G.Graviel_Params.Y(i, 1) = 10.0 * i;
    G.Graviel_Params.Y(i, 2) = 10.0 * i + 1.0;
  }
  three_reflections_shown(G);
  G.Graviel_Params.PRF_pattern(1).type = 7;
  G.Graviel_Params.PRF_pattern(1).size = 3.5;
  dessin(G);
  rw_control(G, 2014);
  const platform::Window* w = platform::window(G.Identification.hkl_info_window);
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w->text.find("      1       0.1000      10.0000      11.0000   (  1  0  0)  1"), std::string::npos) << w->text;
  EXPECT_EQ(G.Graviel_Params.pattern(3).type, 7);
  EXPECT_EQ(G.Graviel_Params.pattern(3).size, 3.5);
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_intensity_stl = false;
}

// The position list refuses single-crystal, Rietan and Jana data: the file keeps its two header
// lines and the message names the kind of data.
TEST(GravielReflectionLists, PositionListRefusals) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    std::function<void(graviel::Graviel_Job&)> set;
    std::string text;
  };
  const std::vector<Case> cases{
      {[](graviel::Graviel_Job& J) { J.Data_Import.single_crystal_prf = true; }, "! Option not available with single crystal data !"},
      {[](graviel::Graviel_Job& J) { J.Plot_State.prof_fit_type.Rietan2000 = true; }, "! Option not available with Rietan2000 data !"},
      {[](graviel::Graviel_Job& J) { J.Plot_State.prof_fit_type.JANA2000_2006 = true; }, "! Option not available with Jana2000/Jana2006 data !"},
  };
  const std::filesystem::path here = std::filesystem::current_path(), dir = graviel_test::scratch("position_refusals");
  std::filesystem::current_path(dir);
  for (const Case& c : cases) {
    load_profile(G);
    G.Plot_State.prof_fit_type.Tavrel = false;
    c.set(G);
    platform::use_scripted_backend(platform::Script().box());
    display_liste_reflexions(G);
    ASSERT_EQ(graviel_test::box_texts().size(), 1u) << c.text;
    EXPECT_EQ(graviel_test::box_texts()[0], c.text);
    std::ifstream in(dir / "reflections_positions.lst");
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    EXPECT_EQ(lines, 2) << c.text;
  }
  std::filesystem::current_path(here);
}


// The labels follow what the reflection-text dialogs tick: the (hkl) box of a phase, and the d box
// of the positions-and-d dialog for the peaks of a search.
TEST(GravielReflectionLabels, TheDialogsSwitchTheLabelsOn) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.dialog(Reflexion_Text_Dialog_3, {{103, "1"}, {104, "0"}, {105, "0"}}, 1);
  s.dialog(Reflexion_Text_Dialog_2t_d, {{101, "0"}, {102, "1"}}, 1);
  load_profile(G, std::move(s));
  G.Plot_State.indices_hkl.color = 0x123456;
  G.Plot_State.indices_hkl.rotation = 90.0;
  G.Plot_State.indices_hkl.font.size = 12;
  reflexion_text_dialog_box3(G, 7);
  auto l = labels();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].second, "(  1  0  0)");
  EXPECT_EQ(l[1].second, "(  1  1  0)  (  0  1  1)");
  // The same reflections as the peaks of a search, with a wavelength: the d box writes d alone.
  G.Plot_State.file_type.RIETVELD = G.Plot_State.prof_fit_type.Tavrel = false;
  G.Calc_State.peaks_search_on = true;
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  reflexion_text_dialog_box_2t_d(G);
  G.Plot_State.indices_hkl.write = false;
  dessin(G);
  l = labels();
  ASSERT_EQ(l.size(), 4u);
  char expected[64];
  std::snprintf(expected, sizeof expected, "[d = %-12.4f A]", 1.5406 / (2.0 * std::sin(12.0 * M_PI / 360.0)));
  EXPECT_EQ(l[0].second, expected);
  // Without a wavelength there is no d to write (it would read 0): no label.
  G.Graviel_Params.longueur_d_onde(1) = 0.0;
  dessin(G);
  EXPECT_TRUE(labels().empty());
  G.Calc_State.peaks_search_on = false;
  G.Settings.peak_search_write_d = false;
  G.Graviel_Params.write_indices_reflexion(1) = 0;
}


// A reflection list read from a file is labelled with its own texts, over a profile plot too
// (its pattern then comes before the peaks of a search).
TEST(GravielReflectionLabels, AReflectionListWritesItsTexts) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  load_profile(G);
  const auto dir = graviel_test::scratch("labels_list");
  graviel_test::write_file(dir / "r.txt", "15.0 first peak\n25.0 second\n");
  G.Plot_State.current_file_name = (dir / "r.txt").string();
  read_reflections_file(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  G.Menu_State.reflexion_file = true;
  G.Plot_State.indices_hkl.color = 0x123456;
  G.Plot_State.indices_hkl.rotation = 90.0;
  G.Plot_State.indices_hkl.font.size = 12;
  G.Plot_State.indices_hkl.write = true;
  G.Calc_State.peaks_search_on = true;
  dessin(G);
  const auto l = labels();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].second, "first peak");
  EXPECT_EQ(l[1].second, "second");
  // Over the refinement program's profile without the position switch: no d-spacing label.
  G.Plot_State.indices_hkl.write = false;
  G.Settings.peak_search_write_d = true;
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  dessin(G);
  EXPECT_TRUE(labels().empty());
  G.Settings.peak_search_write_d = false;
  G.Calc_State.peaks_search_on = false;
  G.Menu_State.reflexion_file = false;
  fs::remove_all(dir);
}

}  // namespace
