// The reflection-text dialogs typed into through the scripted backend: one switch, positions and
// d spacings, and the per-phase boxes kept while the number of phases stays.
#include "graviel/calc/calc_state.h"
#include "graviel/dialogs/reflexion_text_dialogs.h"
#include "graviel/import/raw_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;

constexpr int OK = 1, Cancel = 2;

TEST(GravielReflexionText, SwitchesAndPerPhaseBoxes) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.dialog(Reflexion_Text_Dialog_1, {{101, "1"}}, OK);
  s.dialog(Reflexion_Text_Dialog_1, {{101, "0"}}, Cancel);
  s.dialog(Reflexion_Text_Dialog_2t_d, {{101, "0"}, {102, "1"}}, OK);
  // Three phases: row p has its boxes at 103 + 4 (p - 1) .. 105 + 4 (p - 1).
  s.dialog(Reflexion_Text_Dialog_3, {{103, "0"}, {104, "0"}, {105, "0"}, {107, "0"}, {108, "0"}, {109, "1"},
                                     {111, "0"}, {112, "0"}, {113, "0"}},
           OK);
  s.dialog(Reflexion_Text_Dialog_3, {}, OK);  // the boxes of the last OK
  s.dialog(Reflexion_Text_Dialog_3, {{109, "0"}}, OK);
  s.dialog(Reflexion_Text_Dialog_3, {{104, "1"}}, OK);  // one phase: rebuilt from the arrays
  graviel_test::start(G, std::move(s));
  // A reflection list shown: the single box is the comments' switch.
  G.Menu_State.reflexion_file = true;
  G.Plot_State.indices_hkl.write = G.Reflection_Lists.write_position = false;
  reflexion_text_dialog_box1(G);
  EXPECT_TRUE(G.Plot_State.indices_hkl.write);
  EXPECT_FALSE(G.Reflection_Lists.write_position);
  reflexion_text_dialog_box1(G);
  EXPECT_TRUE(G.Plot_State.indices_hkl.write);
  G.Menu_State.reflexion_file = false;
  reflexion_text_dialog_box_2t_d(G);
  EXPECT_FALSE(G.Reflection_Lists.write_position);
  EXPECT_TRUE(G.Settings.peak_search_write_d);

  for (int p = 1; p <= 3; ++p) G.Graviel_Params.write_indices_reflexion(p) = G.Graviel_Params.write_position_reflexion(p) = 1;
  reflexion_text_dialog_box3(G, 15);
  EXPECT_TRUE(G.Reflection_Lists.write_position);  // the d box of phase 2
  EXPECT_FALSE(G.Plot_State.indices_hkl.write);
  EXPECT_EQ(G.Graviel_Params.write_d_reflexion(2), 1);
  EXPECT_EQ(G.Graviel_Params.write_indices_reflexion(1), 0);
  G.Reflection_Lists.write_position = false;
  reflexion_text_dialog_box3(G, 15);
  EXPECT_TRUE(G.Reflection_Lists.write_position);
  reflexion_text_dialog_box3(G, 15);
  EXPECT_FALSE(G.Reflection_Lists.write_position);
  EXPECT_FALSE(G.Plot_State.indices_hkl.write);
  G.Graviel_Params.write_indices_reflexion(1) = 1;
  reflexion_text_dialog_box3(G, 7);
  EXPECT_TRUE(G.Plot_State.indices_hkl.write);  // built anew: phase 1's indices box from the array
  EXPECT_TRUE(G.Reflection_Lists.write_position);
  EXPECT_EQ(G.Graviel_Params.write_d_reflexion(2), 0);
}

// The per-phase dialog: one row per phase 10 units below the one before, the label and its three
// boxes on that row, the boxes in the order of the headings; the heading in the bold font.
TEST(GravielReflexionText, PerPhaseRowsUnderTheHeadings) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.dialog(Reflexion_Text_Dialog_3, {}, Cancel);
  graviel_test::start(G, std::move(s));
  G.Text_Fonts.bold_font.face = "Times New Roman";
  G.Text_Fonts.bold_font.size = 11;
  G.Text_Fonts.bold_font.bold = true;
  reflexion_text_dialog_box3(G, 15);
  const platform::Dialog_Store& d = G.Reflexion_Text_Dialogs.dialog3->store();
  const int heading_y = d.field(101)->y;
  EXPECT_EQ(d.field(101)->font_name, "Times New Roman");
  EXPECT_EQ(d.field(101)->font_size, 11);
  EXPECT_TRUE(d.field(101)->font_bold);
  for (int p = 1; p <= 3; ++p) {
    const platform::Field& label = *d.field(102 + 4 * (p - 1));
    EXPECT_EQ(label.y, heading_y + 10 * p) << p;
    int x = label.x;
    for (int k = 1; k <= 3; ++k) {
      const platform::Field& box = *d.field(102 + 4 * (p - 1) + k);
      EXPECT_EQ(box.kind, platform::Field_Kind::Check);
      EXPECT_EQ(box.y, label.y) << p << " " << k;
      EXPECT_GT(box.x, x) << p << " " << k;
      x = box.x;
    }
  }
  EXPECT_EQ(d.field(Dialog_OK)->kind, platform::Field_Kind::Button);
  EXPECT_GT(d.field(Dialog_OK)->y, heading_y + 30);
}

// Command 801 picks the dialog for what is plotted; the script fails on any other dialog.
TEST(GravielReflexionText, TheCommandChoosesTheDialog) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.dialog(Reflexion_Text_Dialog_2t_d, {}, Cancel);  // peaks found in 2theta with a wavelength
  s.dialog(Reflexion_Text_Dialog_1, {}, Cancel);     // the same in Q space
  s.dialog(Reflexion_Text_Dialog_3, {}, Cancel);     // a profile plot
  s.dialog(Reflexion_Text_Dialog_3, {}, Cancel);     // a microstructure file with (hkl) indices
  s.dialog(Reflexion_Text_Dialog_1, {}, Cancel);     // one without
  s.dialog(Reflexion_Text_Dialog_2t_d, {}, Cancel);  // a Corvek peak-fitting file in 2theta
  graviel_test::start(G, std::move(s));
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
  G.Graviel_Params.trace_pattern(1) = 1;
  G.Graviel_Params.longueur_d_onde(1) = 1.5406;
  G.Plot_State.peak_search = true;
  G.Plot_State.X_space = 1;
  ASSERT_TRUE(rw_control(G, 801));
  G.Plot_State.X_space = 2;
  ASSERT_TRUE(rw_control(G, 801));
  G.Plot_State.peak_search = false;
  G.Plot_State.file_type.RIETVELD = true;
  G.Data_Import.n_phases = 2;
  ASSERT_TRUE(rw_control(G, 801));
  G.Plot_State.file_type.RIETVELD = false;
  G.Data_Import.n_phases = 0;
  G.Plot_State.file_type.MIC = true;
  G.Raw_Readers.hkl_columns = true;
  ASSERT_TRUE(rw_control(G, 801));
  EXPECT_EQ(G.Reflexion_Text_Dialogs.tmp_nb_item, 7);  // one phase: a row for phase 1
  EXPECT_EQ(G.Reflexion_Text_Dialogs.boxes.size(), 3u);
  EXPECT_EQ(G.Data_Import.n_phases, 0);
  G.Raw_Readers.hkl_columns = false;
  ASSERT_TRUE(rw_control(G, 801));
  G.Plot_State.file_type.MIC = false;
  ASSERT_TRUE(rw_control(G, 801));  // nothing of the kind plotted: no dialog
  G.Plot_State.file_type.CVX = true;
  G.Plot_State.X_space = 1;
  ASSERT_TRUE(rw_control(G, 801));
  G.Plot_State.file_type.CVX = false;
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  G.Plot_State.X_space = 1;
  G.Data_Import.n_phases = 0;
}

// The first drawn pattern gives the wavelength when several are drawn, and it is kept: with no
// pattern drawn the one kept before still gives it.
TEST(GravielReflexionText, TheFirstDrawnPatternIsKeptForTheWavelength) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.dialog(Reflexion_Text_Dialog_2t_d, {}, Cancel);  // patterns 2 and 3 drawn: pattern 2's wavelength
  s.dialog(Reflexion_Text_Dialog_2t_d, {}, Cancel);  // none drawn: pattern 2 kept
  graviel_test::start(G, std::move(s));
  G.Plot_State.Npat = 3;
  G.Plot_State.num_file_on_screen = 1;
  G.Graviel_Params.longueur_d_onde(1) = 0.0;
  G.Graviel_Params.longueur_d_onde(2) = G.Graviel_Params.longueur_d_onde(3) = 1.5406;
  G.Graviel_Params.trace_pattern(1) = 0;
  G.Graviel_Params.trace_pattern(2) = G.Graviel_Params.trace_pattern(3) = 1;
  G.Plot_State.nb_pattern_to_plot = 2;
  G.Plot_State.peak_search = true;
  G.Plot_State.X_space = 1;
  ASSERT_TRUE(rw_control(G, 801));
  EXPECT_EQ(G.Reflection_Lists.first_file_on_screen, 2);
  G.Graviel_Params.trace_pattern(2) = G.Graviel_Params.trace_pattern(3) = 0;
  G.Plot_State.nb_pattern_to_plot = 0;
  ASSERT_TRUE(rw_control(G, 801));
  EXPECT_EQ(G.Reflection_Lists.first_file_on_screen, 2);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  G.Plot_State.peak_search = false;
}

// The per-phase items cannot be made: the box, nothing changed, and the next use builds them.
TEST(GravielReflexionText, PerPhaseItemsNotAllocated) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  s.box();
  s.dialog(Reflexion_Text_Dialog_3, {{103, "1"}}, OK);
  graviel_test::start(G, std::move(s));
  G.Plot_State.indices_hkl.write = false;
  G.Graviel_Params.write_indices_reflexion(1) = 0;
  G.Graviel_Params.Fail_Allocation_Of = "dialog_item";
  reflexion_text_dialog_box3(G, 7);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, " >> Allocation problem: dialog_item !");
  EXPECT_EQ(boxes[0].box.title, "Graviel message:");
  EXPECT_FALSE(G.Plot_State.indices_hkl.write);
  EXPECT_EQ(G.Graviel_Params.write_indices_reflexion(1), 0);
  G.Graviel_Params.Fail_Allocation_Of.clear();
  reflexion_text_dialog_box3(G, 7);
  EXPECT_TRUE(G.Plot_State.indices_hkl.write);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
