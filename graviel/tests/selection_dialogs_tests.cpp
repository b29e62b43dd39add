// The pattern, section, counter and extension selections typed into through the scripted
// backend, and the Select-files and select-section commands.
#include "graviel/dialogs/selection_dialogs.h"
#include "graviel/import/data_import.h"
#include "graviel/links/sequential_plot.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/base/menu_state.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
using platform::Script;

// Feeds scripted answers to the selection dialogs and checks what they leave drawn. A test queues
// its answers in a Script in the order the dialogs will open, hands it over through begin or
// graviel_test::start, then calls the dialogs directly or through rw_control. Results are read
// back from G (the trace_pattern flags, the counts, the legend) and from
// platform::Resources.dialogs, which holds the fields as last laid out. Because G and the dialogs
// carry over from one call to the next, later answers in a test often list only the boxes that
// change.
constexpr int OK = 1, Cancel = 2;

// n loaded patterns of three points, titles p1.dat ..., every one drawn.
void begin(graviel::Graviel_Job& G, Script s, int n) {
  // The script is moved on, so s is spent after this call. The last argument never falls below 6:
  // n = 1 passes 6, n = 45 passes 45.
  graviel_test::start(G, std::move(s), std::max(n, 6));
  for (int p = 1; p <= n; ++p) {
    G.Graviel_Params.nombre_de_points(p) = 3;
    // Pattern p is a flat line at height p over X = 1, 2, 3, so patterns can be told apart by
    // their Y.
    for (int i = 1; i <= 3; ++i) G.Graviel_Params.X(i, p) = i, G.Graviel_Params.Y(i, p) = p;
    G.Graviel_Params.trace_pattern(p) = 1;
    G.Graviel_Params.data_file(p).title = "p" + std::to_string(p) + ".dat";
    G.Graviel_Params.data_file(p).name = "/d/p" + std::to_string(p) + ".dat";
  }
  // Both counts agree only because every pattern is drawn here; a test that clears a trace_pattern
  // flag afterwards has to set nb_pattern_to_plot itself.
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = n;
  G.Plot_State.sup = 0;
  G.Plot_State.num_file_on_screen = 1;
}

// The dialog must be known and must hold the id: at() throws for an unknown dialog, and the field
// pointer is dereferenced without a test. The text and position seen are those of the latest
// layout, so check them before the dialog is shown again.
const platform::Field& field(int dialog, int id) { return *platform::Resources.dialogs.at(dialog).field(id); }

// The items of a file selection cannot be allocated: the box, and nothing changes.
TEST(Selection_Dialogs, FileItemsNotAllocated) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  // One box for each of the two selection calls below; no dialog answer is queued, since neither
  // call gets as far as showing one.
  s.box().box();
  begin(G, std::move(s), 3);
  // Two of three patterns drawn makes a kept state differ from a reset one, which would give a
  // count of 3 and pattern 2 drawn again.
  G.Graviel_Params.trace_pattern(2) = 0;
  G.Plot_State.nb_pattern_to_plot = 2;
  G.Graviel_Params.Fail_Allocation_Of = "dialog_item";
  new_dialog_box_select_files(G);
  dialog_box_select_files(G);
  // Cleared only after both calls, so that each of them meets the failure.
  G.Graviel_Params.Fail_Allocation_Of.clear();
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 2);
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(2));
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& b : boxes) {
    EXPECT_EQ(b.box.text, " >> Allocation problem: dialog_item !");
    EXPECT_EQ(b.box.title, "Graviel message: ");
  }
}

TEST(Selection_Dialogs, FilesInColumnsOfTwentyCancelAndOnePatternLeft) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(New_Select_Files_Dialog, {}, Cancel);
  std::vector<std::pair<int, std::string>> only_7;
  // Box 100 + i belongs to pattern i, so this list clears 101 to 112 except 107 and leaves pattern
  // 7 alone.
  for (int i = 1; i <= 12; ++i) only_7.push_back({100 + i, i == 7 ? "1" : "0"});
  s.dialog(New_Select_Files_Dialog, only_7, OK);
  // Only changes are listed: 3 to 6 and 8 to 12 stay clear from the answer before, so ticking 1
  // and 2 and clearing 7 leaves two patterns.
  s.dialog(New_Select_Files_Dialog, {{101, "1"}, {102, "1"}, {107, "0"}}, OK);
  begin(G, std::move(s), 45);
  G.Graviel_Params.trace_pattern(3) = 0;
  // A count of 0 going in shows what Cancel does with it: it becomes Npat, 45, even though pattern
  // 3 is off and 44 are drawn.
  G.Plot_State.nb_pattern_to_plot = 0;
  new_dialog_box_select_files(G);
  EXPECT_FALSE(G.Sequential_Plot.select_files);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 45);  // back to Npat
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(3));     // unchanged
  EXPECT_EQ(field(New_Select_Files_Dialog, 103).text, "  3- p3.dat");
  // Three columns: 20, 20 and 5 patterns.
  EXPECT_EQ(field(New_Select_Files_Dialog, 120).x, field(New_Select_Files_Dialog, 101).x);
  // Pattern 21 opens the second column, (21 - 1) / 20 = 1 step of 100 to the right, and pattern 41
  // the third, two steps. The remainder (21 - 1) % 20 = 0 puts 21 on the same row as pattern 1.
  EXPECT_EQ(field(New_Select_Files_Dialog, 121).x, field(New_Select_Files_Dialog, 101).x + 100);
  EXPECT_EQ(field(New_Select_Files_Dialog, 141).x, field(New_Select_Files_Dialog, 101).x + 200);
  EXPECT_EQ(field(New_Select_Files_Dialog, 121).y, field(New_Select_Files_Dialog, 101).y);
  // OK and Cancel side by side under the last row of the last column (pattern 45).
  EXPECT_EQ(field(New_Select_Files_Dialog, 1).x, field(New_Select_Files_Dialog, 145).x);
  EXPECT_EQ(field(New_Select_Files_Dialog, 1).y, field(New_Select_Files_Dialog, 145).y + 11 + 20);
  EXPECT_EQ(field(New_Select_Files_Dialog, 2).y, field(New_Select_Files_Dialog, 1).y);
  EXPECT_GT(field(New_Select_Files_Dialog, 2).x, field(New_Select_Files_Dialog, 1).x);

  // Patterns 13 to 45 keep their drawn flags but fall outside Npat. The count of 1 below therefore
  // also shows that only the first Npat patterns are counted.
  G.Plot_State.Npat = 12;
  // A marker text: it is replaced by the pattern's title when one pattern is left, and must
  // survive when two are.
  G.Text_Fonts.legend_main.text = "old";
  new_dialog_box_select_files(G);
  EXPECT_TRUE(G.Sequential_Plot.select_files);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 7);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "p7.dat");
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(7));
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(8));
  new_dialog_box_select_files(G);  // two left: the legend stays
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 2);
  // With several patterns left it is the first one drawn, here 1 of patterns 1 and 2.
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 1);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "p7.dat");
}

TEST(Selection_Dialogs, LoaderSelectionHasTheCaptionBesideTheBox) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // This dialog has two fields a pattern, the box at 99 + 2p and its caption at 100 + 2p. Box 101
  // is thus pattern 1 and box 103 pattern 2, while 102 holds the first caption.
  begin(G, Script().dialog(Select_Files_Dialog, {{101, "0"}, {103, "1"}}, OK), 2);
  // The flag selects the caption about columns checked below; it is set only around the call.
  G.Data_Import.multi_column = true;
  dialog_box_select_files(G);
  G.Data_Import.multi_column = false;
  EXPECT_EQ(platform::Resources.dialogs.at(Select_Files_Dialog).caption, "Select columns to plot -");
  EXPECT_EQ(field(Select_Files_Dialog, 102).text, "  1- p1.dat");
  EXPECT_TRUE(field(Select_Files_Dialog, 101).text.empty());
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(1));
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(2));
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 2);
}

TEST(Selection_Dialogs, SectionsSetThePatternsAndTheLegend) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  // Seventy patterns make seven sections of ten, section s holding patterns 10(s - 1) + 1 to 10s,
  // with its box at 100 + s.
  s.dialog(Select_Sections_Dialog,
           {{101, "0"}, {102, "1"}, {103, "0"}, {104, "0"}, {105, "0"}, {106, "1"}, {107, "0"}}, OK);
  // Sections 2 and 6 are still ticked from the first answer, so they must be cleared for section 4
  // to stand alone.
  s.dialog(Select_Sections_Dialog, {{102, "0"}, {104, "1"}, {106, "0"}}, OK);
  s.dialog(Select_Sections_Dialog, {{101, "1"}}, Cancel);
  s.dialog(Select_Detectors_Dialog, {{101, "0"}, {110, "0"}}, OK);
  s.dialog(Select_Detectors_Dialog, {{102, "0"}}, Cancel);
  begin(G, std::move(s), 70);
  // Starts off so that the two outcomes differ: choosing several sections leaves it off, choosing
  // a single one turns it on.
  G.Text_Fonts.legend_filename.write = false;
  ASSERT_TRUE(rw_control(G, 114));
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "Sections no: 2,6");
  EXPECT_EQ(field(Select_Sections_Dialog, 101).text, "section  1");  // two blanks before the digit
  EXPECT_EQ(field(Select_Sections_Dialog, 107).text, "section  7");
  EXPECT_EQ(G.Menu_State.nb_section_to_plot, 2);
  // Section 2 gives patterns 11 to 20 and section 6 gives 51 to 60; every other pattern must be
  // off.
  for (int p = 1; p <= 70; ++p) EXPECT_EQ(G.Graviel_Params.trace_pattern(p) != 0, (p >= 11 && p <= 20) || (p >= 51 && p <= 60)) << p;
  EXPECT_FALSE(G.Text_Fonts.legend_filename.write);
  // The boxes show the last choice; only section 4 left.
  ASSERT_TRUE(rw_control(G, 114));
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "Section no:  4");
  // This number outlives the dialog and sets the counters offered later: for section 4 they begin
  // at 10 * (4 - 1) + 1 = 31.
  EXPECT_EQ(G.Selection_Dialogs.num_section_to_plot, 4);
  EXPECT_EQ(G.Menu_State.nb_section_to_plot, 1);
  EXPECT_TRUE(G.Text_Fonts.legend_filename.write);
  // Cancel: nothing drawn changes.
  ASSERT_TRUE(rw_control(G, 114));
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(1));
  // One section of a multi-counter file: Select files chooses its counters 31 to 40.
  G.Plot_State.file_type.MPD = true;
  // With MPD set, command 113 opens the counter dialog in place of the file selection. Boxes 101
  // and 110 stand for counters 31 and 40, so clearing them leaves 8 of the ten.
  ASSERT_TRUE(rw_control(G, 113));
  EXPECT_EQ(field(Select_Detectors_Dialog, 101).text, "counter 31");
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(31));
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(40));
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(32));
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 8);
  // Cancel keeps the counters drawn and their count.
  ASSERT_TRUE(rw_control(G, 113));
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(32));
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 8);
  G.Plot_State.file_type.MPD = false;
}

// The section and counter boxes are kept from one showing to the next: a box ticked in a
// cancelled dialog is shown ticked at the next call, while nothing drawn changed.
TEST(Selection_Dialogs, SectionAndCounterBoxesKeepTheTicksOfACancelledDialog) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Select_Sections_Dialog,
           {{101, "0"}, {102, "1"}, {103, "0"}, {104, "0"}, {105, "0"}, {106, "0"}, {107, "0"}}, OK);
  s.dialog(Select_Sections_Dialog, {{103, "1"}}, Cancel);
  // An empty answer confirmed with OK applies the boxes as they stand, including section 3 ticked
  // in the cancelled showing before it.
  s.dialog(Select_Sections_Dialog, {}, OK);
  s.dialog(Select_Sections_Dialog, {{103, "0"}}, OK);
  s.dialog(Select_Detectors_Dialog, {{101, "0"}}, Cancel);
  s.dialog(Select_Detectors_Dialog, {}, OK);
  begin(G, std::move(s), 70);
  ASSERT_TRUE(rw_control(G, 114));
  ASSERT_TRUE(rw_control(G, 114));
  // Cancel leaves both the section flag and the patterns alone; 21 is the first pattern of section
  // 3.
  EXPECT_FALSE(G.Graviel_Params.trace_section(3));
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(21));
  ASSERT_TRUE(rw_control(G, 114));
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "Sections no: 2,3");
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(21));
  // Needed before the counter dialog: with section 2 alone, box 101 is counter 11.
  ASSERT_TRUE(rw_control(G, 114));  // section 2 alone for the counters
  G.Plot_State.file_type.MPD = true;
  ASSERT_TRUE(rw_control(G, 113));
  // The box was cleared but the dialog cancelled, so pattern 11 is still drawn; the next
  // confirmation, with no new input, turns it off and leaves 9.
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(11));
  ASSERT_TRUE(rw_control(G, 113));
  G.Plot_State.file_type.MPD = false;
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(11));
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(12));
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 9);
}

// Before any section was chosen the counters are those of section 0, -9 to 0: they have no
// pattern, so their boxes start clear and set no pattern, though they are counted when ticked.
TEST(Selection_Dialogs, CountersOfNoSectionChosenSetNoPattern) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Select_Detectors_Dialog, {{101, "1"}, {110, "1"}}, OK);
  begin(G, std::move(s), 12);
  // Section 0 puts the first counter at 10 * (0 - 1) + 1 = -9 and the last at 0, both below the
  // first pattern number.
  G.Selection_Dialogs.num_section_to_plot = 0;
  dialog_box_select_detecteurs(G);
  EXPECT_EQ(field(Select_Detectors_Dialog, 101).text, "counter -9");
  EXPECT_EQ(field(Select_Detectors_Dialog, 110).text, "counter  0");
  // Counts the two ticked boxes, not patterns: all twelve patterns remain drawn, as the loop
  // shows.
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 2);
  for (int p = 1; p <= 12; ++p) EXPECT_TRUE(G.Graviel_Params.trace_pattern(p)) << p;
}

TEST(Selection_Dialogs, ExtensionAnswers) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // The answer is reduced to a bare extension and then given the "*." prefix: surrounding blanks,
  // a leading dot or "*." and whatever follows a semicolon are dropped, while letter case is kept.
  const struct {
    const char* typed;
    const char* result;
  } cases[] = {{"XY", "*.XY"}, {".xy", "*.xy"}, {"*.dat", "*.dat"}, {"dat;.*x", "*.dat"}, {"  uxd  ", "*.uxd"},
               {"raw/ignored", "*.raw"}};  // a slash ends the list-directed read
  Script s;
  for (const auto& c : cases) s.dialog(Extension_Dialog, {{102, c.typed}}, OK);
  s.dialog(Extension_Dialog, {{102, "zzz"}}, Cancel);
  s.dialog(Extension_Dialog, {{102, ""}}, OK);
  begin(G, std::move(s), 1);
  for (const auto& c : cases) {
    std::string e = "*.old";
    get_extension_box(G, e);
    EXPECT_TRUE(G.Plot_State.Lecture_ok) << c.typed;
    EXPECT_EQ(e, c.result) << c.typed;
  }
  // Lecture_ok was left true by the last good answer, so finding it false proves that each of
  // these calls sets it.
  for (int k = 0; k < 2; ++k) {  // cancelled, then nothing typed
    std::string e = "*.old";
    get_extension_box(G, e);
    EXPECT_FALSE(G.Plot_State.Lecture_ok);
    EXPECT_EQ(e, "*.old");
  }
}

// Every selection is in the program's dialog font, and the extension's label in its bold font
// (face, size and weight).
TEST(Selection_Dialogs, DialogsInTheDialogFontAndTheExtensionLabelBold) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const int ids[] = {New_Select_Files_Dialog, Select_Files_Dialog, Select_Sections_Dialog, Select_Detectors_Dialog, Extension_Dialog};
  Script s;
  // Queued in the order of ids, which must match the order of the five calls below.
  for (const int id : ids) s.dialog(id, {}, Cancel);
  begin(G, std::move(s), 3);
  G.Text_Fonts.dialog_box_font.face = "Verdana", G.Text_Fonts.dialog_box_font.size = 9;
  // Face and size differ from the dialog font, so a label that merely took over the dialog's font
  // would fail.
  G.Text_Fonts.bold_font.face = "Courier", G.Text_Fonts.bold_font.size = 13, G.Text_Fonts.bold_font.bold = true;
  new_dialog_box_select_files(G);
  dialog_box_select_files(G);
  dialog_box_select_sections(G);
  dialog_box_select_detecteurs(G);
  std::string e = "dat";
  get_extension_box(G, e);
  for (const int id : ids) {
    EXPECT_EQ(platform::Resources.dialogs.at(id).font, "Verdana") << id;
    EXPECT_EQ(platform::Resources.dialogs.at(id).font_size, 9) << id;
  }
  const platform::Field& label = field(Extension_Dialog, 101);
  EXPECT_EQ(label.text, "Enter files extension:");
  EXPECT_EQ(label.font_name, "Courier");
  EXPECT_EQ(label.font_size, 13);
  EXPECT_TRUE(label.font_bold);
}

// Opening a multicolumn file asks which of its columns are drawn.
TEST(Selection_Dialogs, MulticolumnFileOpenedAsksTheColumns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("select_columns");
  // The first column supplies X and the other three become patterns 1 to 3, which is why pattern 1
  // is listed as column 2.
  graviel_test::write_file(dir / "m.dat", "1 10 20 30\n2 11 21 31\n3 12 22 32\n");
  graviel_test::start(G, Script()
                          .dialog(3520, {}, OK)
                          .file((dir / "m.dat").string())
                          .dialog(Select_Files_Dialog, {{101, "0"}, {103, "1"}, {105, "0"}}, OK));
  ASSERT_TRUE(rw_control(G, 101));
  ASSERT_EQ(G.Plot_State.Npat, 3);
  EXPECT_EQ(platform::Resources.dialogs.at(Select_Files_Dialog).caption, "Select columns to plot -");
  EXPECT_EQ(field(Select_Files_Dialog, 102).text, "  1- column  2");
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 2);
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(1));
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(2));
  EXPECT_FALSE(G.Graviel_Params.trace_pattern(3));
  // Nothing left in the script means that the column dialog really was shown during the opening.
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A multi-bank file (format 14) opened is of the multi-bank kind, and remembered as such; one
// bank then drawn alone is the pattern that a profile fit borrows and puts back. A single-pattern
// file is not of that kind, and a reset clears it.
TEST(Selection_Dialogs, OneBankOfAMultiBankFileDrawnAloneIsThePatternKept) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("select_bank");
  // The banks have 2 and 3 points, so the point count alone tells which one was kept.
  graviel_test::write_file(dir / "banks.dat", "two banks\nBANK 1\n1000 1 0.1\n1010 2 0.2\n"
                                              "BANK 2\n2000 3 0.3\n2010 4 0.4\n2020 5 0.5\n");
  graviel_test::write_file(dir / "one.dat", "10.0 0.5 11.0\n1 2 3\n");
  graviel_test::start(G, Script()
                          .dialog(3520, {{103, "0"}, {116, "1"}}, OK)  // entry 14
                          .file((dir / "banks.dat").string())
                          .dialog(New_Select_Files_Dialog, {{101, "0"}, {102, "1"}}, OK)
                          .dialog(3520, {{116, "0"}, {103, "1"}}, OK)  // entry 1
                          .file((dir / "one.dat").string())
                          .dialog(New_Select_Files_Dialog, {{101, "1"}}, OK),
                      6, 50);
  ASSERT_TRUE(rw_control(G, 101));
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_TRUE(G.Plot_State.file_type.INSTRM14);
  EXPECT_EQ(G.Plot_State.scroll_name.INSTRM14, (dir / "banks.dat").string());
  ASSERT_TRUE(rw_control(G, 113));
  ASSERT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
  // Box 102 left bank 2 alone, and its number, point count, format and file name are noted for the
  // later restore.
  EXPECT_EQ(G.Data_Import.selected_BANK, 2);
  EXPECT_EQ(G.Data_Import.reference_npts, 3);
  EXPECT_EQ(G.Data_Import.reference_format, 14);
  EXPECT_EQ(G.Data_Import.reference_name, (dir / "banks.dat").string());
  EXPECT_TRUE(G.Data_Import.reference_tof);
  harvel_file_features(G);  // what a profile fit does when it ends
  // Bank 2 comes back in slot 1, not in slot 2 where it was loaded. X returns as written, while Y
  // and sigma are 1000 times the file's values: 5 gives 5000 and 0.4 gives 400.
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 1), 2000.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(3, 1), 5000.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 1), 400.0);

  reinitialisation(G);
  EXPECT_FALSE(G.Plot_State.file_type.INSTRM14);
  ASSERT_TRUE(rw_control(G, 101));
  ASSERT_EQ(G.Plot_State.Npat, 1);
  EXPECT_FALSE(G.Plot_State.file_type.INSTRM14);
  EXPECT_TRUE(G.Plot_State.scroll_name.INSTRM14.empty());
  // Both are emptied so that the next selection must show its own effect: a single-pattern file
  // leaves the bank at 0 yet still fills in the file name.
  G.Data_Import.selected_BANK = 0;
  G.Data_Import.reference_name.clear();
  ASSERT_TRUE(rw_control(G, 113));
  EXPECT_EQ(G.Data_Import.selected_BANK, 0);
  EXPECT_EQ(G.Data_Import.reference_name, (dir / "one.dat").string());  // the file a fit names
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
