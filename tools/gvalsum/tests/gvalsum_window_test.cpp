// The bond-valence front-end's window through the scripted backend: the dialog typed in gives
// the job file (read back with the front-end's reader), Run starts valsum with the code and
// shows its listing, and the count fields size the grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/dialogs.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tools/gvalsum/gvalsum_window.h"
#include "tools/testing/window_test.h"

namespace fs = std::filesystem;
namespace PK = pull_kit;
using platform::Script;

namespace {

class GvalsumWindow : public tool_tests::Window_Test {
 protected:
  GvalsumWindow() : Window_Test("gvalsum_window_", "gvalsum.res") {}
  void SetUp() override {
    Window_Test::SetUp();
    unsetenv("TAVREL");
  }
  // Runs the program on the script, ended by a close request; the dialog stays for the checks.
  static void run(Script s, std::vector<std::string> args = {}, bool processes = false) {
    start_script(std::move(s), processes);
    gvalsum::Main_Gvalsum(args);
    PK::WDialogSelect(101);
  }
};

TEST_F(GvalsumWindow, TypedJobIsSavedAndReadsBack) {
  Script s;
  s.change(101, 1002, "cafl")
      .change(101, 1004, "Fluorite typed")
      .change(101, 1006, "F m -3 m")
      .change(101, 1012, "5.4625 5.4625 5.4625 90 90 90")
      .change(101, 1009, "1")
      .change(101, 1020, "2")
      .change_cell(101, 1013, 1, 1, "Ca1 Ca2+ 0 0 0 0.5 0.0208333")
      .change_cell(101, 1013, 1, 2, "F1 F1- 0.25 0.25 0.25 0.7 0.0416667")
      .change(101, 1025, "1")
      .change_cell(101, 1015, 1, 1, "CA+2 F-1 1.842 0.37")
      .menu(40008);
  run(s);
  EXPECT_TRUE(of("box").empty());
  gvalsum::Gvalsum_Job back;
  gvalsum::Set_Names_From_File(back, "cafl.kxf");
  ASSERT_EQ(gvalsum::Read_Valsum_Kxf(back), "");
  EXPECT_EQ(back.title, "Fluorite typed");
  EXPECT_EQ(back.space_group, "F m -3 m");
  EXPECT_EQ(back.cell, "5.4625 5.4625 5.4625 90 90 90");
  ASSERT_EQ(back.atom_count, 2);
  EXPECT_EQ(back.atom_strings[1], "F1 F1- 0.25 0.25 0.25 0.7 0.0416667");
  ASSERT_EQ(back.parameter_count, 1);
  EXPECT_EQ(back.parameter_strings[0], "CA+2 F-1 1.842 0.37");
  EXPECT_EQ(back.distances, 1);
  EXPECT_EQ(back.restraints, 0);
  EXPECT_EQ(back.dmax_text, " 3.200 0.000");
}

// Open reads a job file into the dialog; Run writes it back with the edits, starts valsum with the code (argument
// vector, hidden, waiting) and shows CODE.bvs, which holds the Ca sum of fluorite.
TEST_F(GvalsumWindow, RunStartsValsumOnTheCodeAndShowsItsListing) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "valsum_fluorite" / "fluorite.kxf", dir_ / "fluorite.kxf");
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (fs::path(VALSUM_EXE).parent_path().string() + ":" + old_path).c_str(), 1);
  Script s;
  s.menu(40006).file((dir_ / "fluorite.kxf").string()).change(101, 1028, "0").menu(40002).event(close_child());
  run(s, {}, true);
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(text(1004), "Fluorite CaF2, charges in the species");
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv, (std::vector<std::string>{"valsum", "fluorite"}));
  const auto windows = of("window");
  ASSERT_FALSE(windows.empty());
  EXPECT_NE(windows.back().find("Valsum Text Editor"), std::string::npos);
  std::ifstream in(dir_ / "fluorite.bvs");
  std::string bvs((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(bvs.find("1.94"), std::string::npos);
  // The job file is the user's file with only the edit (the map switched off): VDIST and the
  // comment stay, so the listing keeps its polyhedra distortion.
  std::ifstream ex(fs::path(KSX_EXAMPLES_DIR) / "valsum_fluorite" / "fluorite.kxf");
  std::string expected((std::istreambuf_iterator<char>(ex)), {});
  expected.erase(expected.find("MAP "));
  std::ifstream kxf(dir_ / "fluorite.kxf");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kxf)), {}), expected);
  EXPECT_NE(bvs.find("Distortion for Coordination Polyhedra"), std::string::npos);
  // The running dialog was shown while valsum ran and the status bar told it.
  bool shown = false;
  for (const auto& d : of("dialog-show")) shown = shown || d.rfind("105 ", 0) == 0;
  EXPECT_TRUE(shown);
  // The status bar has three parts, of widths 6000, 3000 and the rest; the first tells it.
  EXPECT_EQ(of("status-parts"), (std::vector<std::string>{"0 6000/0 3000/0 -1/0"}));
  EXPECT_EQ(of("status-part"), (std::vector<std::string>{"0 1 Valsum Program is running...", "0 1 "}));
  // The busy cursor while it ran, the arrow again after.
  EXPECT_EQ(of("cursor"), (std::vector<std::string>{"1", "0"}));
}

// A valsum that cannot be started, or that stops with an error, is told in an error box, and the
// listing of an earlier run is not shown as if it were this one's.
TEST_F(GvalsumWindow, RunThatFailsIsToldAndNoEarlierListingIsShown) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "valsum_fluorite" / "fluorite.kxf", dir_ / "fluorite.kxf");
  std::ofstream(dir_ / "fluorite.bvs") << "listing of an earlier run\n";
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir_ / "no-programs-here").string().c_str(), 1);
  run(Script{}.menu(40006).file((dir_ / "fluorite.kxf").string()).menu(40002).box(), {}, true);
  EXPECT_EQ(of("box"), (std::vector<std::string>{"Program valsum could not be started"}));

  setenv("PATH", (fs::path(VALSUM_EXE).parent_path().string() + ":" + old_path).c_str(), 1);
  run(Script{}.menu(40006).file((dir_ / "fluorite.kxf").string()).change(101, 1006, "P 9 9").menu(40002).box(),
      {}, true);
  setenv("PATH", old_path.c_str(), 1);
  const auto shown = of("box");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Valsum stopped with an error; no new output file was written:", 0), 0u) << shown[0];
  for (const auto& w : of("window")) EXPECT_EQ(w.find("Valsum Text Editor"), std::string::npos) << w;
}

// The form is shown as the main window's client area, under its menu and tool bar (the shared
// main window of the front-ends), not as a window of its own in front of them.
TEST_F(GvalsumWindow, FormIsTheClientAreaUnderTheMenu) {
  run(Script{});
  const auto shown = of("dialog-show");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("101 ", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find(" main window"), std::string::npos) << shown[0];
}

// The form's two grids come with their first rows labelled.
TEST_F(GvalsumWindow, GridsComeWithTheirRowLabels) {
  const auto& dialog = platform::Resources.dialogs.at(101);
  struct Case { int grid; std::vector<std::string> first; };
  for (const Case& c : {Case{1013, {"Atom #1", "Atom #2", "Atom #3", "Atom #4", "Atom #5"}},
                        Case{1015, {"BVSpar #1", "BVSpar #2"}}}) {
    SCOPED_TRACE(c.grid);
    const auto* g = dialog.field(c.grid);
    ASSERT_NE(g, nullptr);
    const auto& labels = g->grid.row_labels;
    ASSERT_GE(labels.size(), c.first.size());
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + static_cast<long>(c.first.size())), c.first);
    EXPECT_EQ(std::count(labels.begin() + static_cast<long>(c.first.size()), labels.end(), ""),
              static_cast<long>(labels.size() - c.first.size()));
  }
}

TEST_F(GvalsumWindow, CountFieldsSizeAndLabelTheGrids) {
  run(Script{}
          .change(101, 1020, "4")
          .change_cell(101, 1013, 1, 1, "kept")
          .change(101, 1020, "2")
          .change(101, 1025, "0")
          .event(platform::Event{platform::Event_Close_Request, 0})
          .box(platform::Answer_No));
  const platform::Field* atoms = field(1013);
  ASSERT_NE(atoms, nullptr);
  EXPECT_EQ(PK::WInfoGrid(1013, PK::Grid_Rows), 2);
  // A row is labelled with its number as a list-directed write gives it (a blank and eleven
  // columns), the atom rows into 14 characters and the parameter rows into 12.
  EXPECT_EQ(atoms->grid.row_labels.at(1), "Atom #           2");
  std::string cell;
  PK::WGridGetCellString(1013, 1, 1, cell);
  EXPECT_EQ(cell, "kept");
  EXPECT_EQ(PK::WInfoField(1013, PK::Field_State), 1);
  EXPECT_EQ(PK::WInfoGrid(1015, PK::Grid_Rows), 2);
  EXPECT_EQ(PK::WInfoField(1015, PK::Field_State), 0);

  run(Script{}
          .change(101, 1025, "2")
          .event(platform::Event{platform::Event_Close_Request, 0})
          .box(platform::Answer_No));
  EXPECT_EQ(field(1015)->grid.row_labels.at(1), "BVSpar #           2");

  run(Script{}.change(101, 1020, "3").change(101, 1020, "0").menu(40005));
  EXPECT_EQ(PK::WInfoGrid(1013, PK::Grid_Rows), 3);
  EXPECT_EQ(PK::WInfoField(1013, PK::Field_State), 0);
  EXPECT_EQ(text(1014), "  3.200  0.000");
  EXPECT_EQ(text(1016), "   20.00");
}

// The viewers name their files after the code; a missing one is told in an information box.
TEST_F(GvalsumWindow, ResultViewersNameTheirFiles) {
  std::ofstream(dir_ / "KSX_Restraints.tpcr") << "restraints\n";
  run(Script{}
          .change(101, 1002, "abc")
          .menu(40008)
          .menu(40007)
          .box()
          .menu(40014)
          .box()
          .menu(40010)
          .event(close_child())
          .menu(40102)
          .event(close_child()));
  const auto boxes = of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "The file abc.bvs does not exist!");
  EXPECT_EQ(boxes[1], "The file abc_sum.bvs does not exist!");
  const auto windows = of("window");
  EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                          [](const std::string& w) { return w.find("Valsum Text Editor") != std::string::npos; }),
            2);
}

// While a result file is shown the form takes no typing (its commands are not handled then and
// Run reads the job file back after): its fields are disabled, and enabled again as they were
// when the viewer closes, so that an edit made after is saved.
TEST_F(GvalsumWindow, FormIsDisabledWhileAResultIsShown) {
  std::ofstream(dir_ / "abc.bvs") << "listing\n";
  EXPECT_THROW(run(Script{}.change(101, 1002, "abc").menu(40008).menu(40007).change(101, 1004, "Lost typing")),
               platform::Script_Error);
  EXPECT_EQ(PK::WInfoField(1004, PK::Field_State), 0);
  EXPECT_EQ(PK::WInfoField(1023, PK::Field_State), 0);

  run(Script{}
          .change(101, 1002, "abc")
          .menu(40008)
          .menu(40007)
          .event(close_child())
          .change(101, 1004, "Typed after viewing")
          .menu(40008));
  EXPECT_EQ(PK::WInfoField(1004, PK::Field_State), 1);
  EXPECT_EQ(PK::WInfoField(1023, PK::Field_State), 1);
  std::ifstream in(dir_ / "abc.kxf");
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("Typed after viewing"), std::string::npos) << saved;
}

// An argument that names a job file in another folder reads that file, not the file of the
// same code in the current folder.
TEST_F(GvalsumWindow, ArgumentInAnotherFolderReadsThatFile) {
  fs::create_directories(dir_ / "other");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "valsum_fluorite" / "fluorite.kxf", dir_ / "other" / "fluorite.kxf");
  std::ofstream(dir_ / "fluorite.kxf") << "Title Another job\nCell 4 4 4 90 90 90\nSpgr P 1\nAtom Na Na+1 0 0 0 0.5 1\n";
  run(Script{}, {(dir_ / "other" / "fluorite.kxf").string()});
  EXPECT_EQ(text(1004), "Fluorite CaF2, charges in the species");
  EXPECT_EQ(text(1006), "F m -3 m");
}

// The argument names the job up to the first "." of the file's name; one without "." is ignored.
TEST_F(GvalsumWindow, ArgumentNamesTheJobFile) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "valsum_fluorite" / "fluorite.kxf", dir_ / "fluorite.kxf");
  run(Script{}, {"fluorite.kxf"});
  EXPECT_EQ(text(1002), "fluorite");
  EXPECT_EQ(text(1006), "F m -3 m");
  run(Script{}, {"fluorite"});
  EXPECT_EQ(text(1002), "");
  EXPECT_TRUE(of("box").empty());
}

// A job named on the command line whose file is gone: its absence is told; Run writes it, starts
// valsum (here a run that writes nothing) and tells that the listing does not exist, then reads
// the job file just written back into the dialog.
TEST_F(GvalsumWindow, RunWithoutListingIsToldAndTheJobIsReadAgain) {
  run(Script{}
          .box()
          .change(101, 1002, "gone")
          .change(101, 1004, "Typed")
          .change(101, 1006, "P 1")
          .change(101, 1012, "4 4 4 90 90 90")
          .change(101, 1020, "1")
          .change_cell(101, 1013, 1, 1, "Na1 Na+1 0 0 0 0.5 1")
          .menu(40002)
          .box(),
      {"gone.kxf"});
  const auto boxes = of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Operation Cancelled: File does not exist");
  EXPECT_EQ(boxes[1], "The file gone.bvs does not exist!");
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv, (std::vector<std::string>{"valsum", "gone"}));
  EXPECT_TRUE(fs::exists(dir_ / "gone.kxf"));
  EXPECT_EQ(text(1004), "Typed");
  EXPECT_EQ(text(1002), "gone");
}

TEST_F(GvalsumWindow, HelpOpensThePageOfTheSuiteFolderOnlyWithTavrel) {
  run(Script{}.menu(40003));
  EXPECT_TRUE(of("help").empty());
  fs::create_directories(dir_ / "Html");
  std::ofstream(dir_ / "Html" / "Valsum.html") << "<html></html>\n";
  setenv("TAVREL", dir_.c_str(), 1);
  run(Script{}.menu(40003));
  unsetenv("TAVREL");
  ASSERT_EQ(of("help").size(), 1u);
  EXPECT_EQ(of("help")[0], (dir_ / "Html" / "Valsum.html").string());
}

// Import CIF makes CODE_kxf.kxf and shows it with the distance listing on; Save as cancelled
// still writes the job under the code held, chosen writes it under the new name.
TEST_F(GvalsumWindow, ImportedCifIsShownAndSaveAsWritesUnderTheChosenName) {
  std::ofstream(dir_ / "x.cif") << "data_x\n"
                                   "_cell_length_a 5.4625\n_cell_length_b 5.4625\n_cell_length_c 5.4625\n"
                                   "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                   "_symmetry_space_group_name_H-M 'F m -3 m'\n"
                                   "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                   "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
                                   "Ca1 Ca2+ 0 0 0 0.006\nF1 F1- 0.25 0.25 0.25 0.009\n";
  run(Script{}
          .menu(40013)
          .file((dir_ / "x.cif").string())
          .menu(40009)
          .cancel_file()
          .change(101, 1004, "renamed")
          .menu(40009)
          .file((dir_ / "y.kxf").string()));
  EXPECT_TRUE(of("box").empty());
  EXPECT_EQ(text(1002), "y");
  int distances = 0;
  PK::WDialogGetCheckBox(1009, distances);
  EXPECT_EQ(distances, 1);
  ASSERT_TRUE(fs::exists(dir_ / "x_kxf.kxf"));
  gvalsum::Gvalsum_Job back;
  gvalsum::Set_Names_From_File(back, "y.kxf");
  ASSERT_EQ(gvalsum::Read_Valsum_Kxf(back), "");
  EXPECT_EQ(back.title, "renamed");
  EXPECT_EQ(back.atom_count, 2);
  EXPECT_EQ(back.distances, 1);
}

// While the editor shows a result the window's commands are greyed (Save among them, tool bar
// too) and the status line says why; Save writes again once the editor is closed.
TEST_F(GvalsumWindow, CommandsAreGreyedWhileAResultIsShown) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "valsum_fluorite" / "fluorite.kxf", dir_ / "fluorite.kxf");
  std::ofstream(dir_ / "fluorite.bvs") << "listing\n";
  run(Script{}.menu(40007).event(close_child()).change(101, 1004, "Edited title").tool(40008), {"fluorite.kxf"});
  for (int item : {40002, 40005, 40006, 40008, 40009}) EXPECT_FALSE(greyed(item)) << item;
  EXPECT_NE(tool_tests::read_file(dir_ / "fluorite.kxf").find("Edited title"), std::string::npos);
  EXPECT_TRUE(boxes().empty());
  EXPECT_THROW(run(Script{}.menu(40007).tool(40008), {"fluorite.kxf"}), platform::Script_Error);
  const auto status = of("status");
  EXPECT_TRUE(std::any_of(status.begin(), status.end(),
                          [](const std::string& l) { return l.find("Close the text editor to use the menu.") != std::string::npos; }));
}

// The working folder is not written into the job file: choosing one with Browse... (or typing
// one) is no edit, and the close asks nothing.
TEST_F(GvalsumWindow, WorkingFolderIsNoEditToSave) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "valsum_fluorite" / "fluorite.kxf", dir_ / "fluorite.kxf");
  fs::create_directories(dir_ / "work");
  const std::string work = (dir_ / "work").string();
  run(Script{}.change(101, 1022, "typed folder"), {"fluorite.kxf"});
  EXPECT_TRUE(boxes().empty());
  run(Script{}.push(101, 1023).file(work), {"fluorite.kxf"});
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(text(1022), work);
  EXPECT_EQ(fs::current_path(), dir_ / "work");
}

// Closing (the close button or Exit) with edits not saved asks: Yes saves them and closes, No
// closes and drops them, Cancel keeps the window, whose edits a later Save writes.
TEST_F(GvalsumWindow, ClosingWithUnsavedEditsAsksToSave) {
  for (const Unsaved_Close& c : unsaved_closes()) {
    SCOPED_TRACE(std::to_string(c.exit_item) + " " + std::to_string(c.answer));
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "valsum_fluorite" / "fluorite.kxf", dir_ / "fluorite.kxf",
                  fs::copy_options::overwrite_existing);
    run(edit_and_close(101, 1004, "Edited title", c), {"fluorite.kxf"});
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "The control data of fluorite.kxf were changed.\r\nSave them before they are lost?"}));
    EXPECT_EQ(tool_tests::read_file(dir_ / "fluorite.kxf").find("Edited title") != std::string::npos,
              c.answer != platform::Answer_No);
  }
}

}  // namespace
