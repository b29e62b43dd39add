// The data-reduction front-end's window through the scripted backend: the dialog typed in gives
// the control file that sorvik's own reader reads, Run starts sorvik on the code and shows its
// listing, and the field changes set up the twin fields and the domain grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/dialogs.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tools/gsorvik/gsorvik_window.h"
#include "tools/sorvik/sorvik.h"
#include "tools/testing/tool_run.h"
#include "tools/testing/window_test.h"

namespace fs = std::filesystem;
namespace PK = pull_kit;
using platform::Script;

namespace {

class GsorvikWindow : public tool_tests::Window_Test {
 protected:
  GsorvikWindow() : Window_Test("gsorvik_window_", "gsorvik.res") {}
  static void run(Script s, std::vector<std::string> args = {}, bool processes = false) {
    start_script(std::move(s), processes);
    gsorvik::Main_Gsorvik(args);
    PK::WDialogSelect(102);
  }
  // The main window's close request, answered No when it asks about unsaved edits.
  static Script& close_dropping(Script& s) {
    return s.event(platform::Event{platform::Event_Close_Request, 0}).box(platform::Answer_No);
  }
};

TEST_F(GsorvikWindow, WithoutArgumentTheDialogIsEmptyAndSaveRunPrintAreGrey) {
  run(Script{});
  for (int item : {40005, 40006, 40008}) EXPECT_TRUE(greyed(item)) << item;
  int box = 0, format = 0;
  PK::WDialogGetCheckBox(1017, box);
  PK::WDialogGetOption(1014, format);
  EXPECT_EQ(box, 1);
  EXPECT_EQ(format, 1);
  double wave = 0, scale = 0;
  PK::WDialogGetReal(1016, wave);
  PK::WDialogGetReal(1045, scale);
  EXPECT_EQ(wave, 1.0);
  EXPECT_EQ(scale, 1.0);
  EXPECT_EQ(PK::WInfoField(1027, PK::Field_State), 0);
  EXPECT_EQ(PK::WInfoField(1038, PK::Field_State), 0);
  const auto* grid = platform::Resources.dialogs.at(102).field(1038);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->cells.size(), 100u);
  const auto& labels = grid->grid.row_labels;  // "Domain 1" to "Domain 5", blank after
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 5),
            (std::vector<std::string>{"Domain 1", "Domain 2", "Domain 3", "Domain 4", "Domain 5"}));
  EXPECT_EQ(std::count(labels.begin() + 5, labels.end(), ""), static_cast<long>(labels.size()) - 5);
}

// The dialog typed in and saved gives a control file that sorvik's own reader reads to the same
// values; the domain rows typed in become the twin law.
TEST_F(GsorvikWindow, TypedDialogIsSavedAsAControlFileSorvikReads) {
  Script s;
  s.change(102, 1004, "twin")
      .change(102, 1002, "PbSO4 twinned")
      .change(102, 1006, "8.48 5.398 6.958 90 90 90")
      .change(102, 1008, "P n m a")
      .change(102, 1016, "0.8")
      .change(102, 1011, "pbso4_measured.hkl")
      .change(102, 1014, "2")
      .change(102, 1021, "0 0.5 0")
      .change(102, 1022, "1")
      .change(102, 1025, "1")
      .change(102, 1027, "mirror")
      .change(102, 1034, "D19")
      .change(102, 1030, "2")
      .change(102, 1037, "1")
      .change(102, 1037, "2")
      .change_cell(102, 1038, 1, 1, "1 0 0 0 1 0 0 0 1")
      .change_cell(102, 1038, 1, 2, "1 0 0 0 -1 0 0 0 1")
      .menu(40005)
      .file((dir_ / "twin.red").string());
  run(s);
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(greyed(40005));
  EXPECT_FALSE(greyed(40008));
  ASSERT_TRUE(fs::exists(dir_ / "twin.red"));
  sorvik::Run_Data r;
  sorvik::Read_Reduction_Control("twin.red", r);
  EXPECT_NE(r.opt.title.find("PbSO4 twinned"), std::string::npos);
  EXPECT_EQ(r.opt.input_file, "pbso4_measured.hkl");
  EXPECT_EQ(r.opt.output_code, "twin");
  EXPECT_EQ(r.opt.spgr_symbol, "P n m a");
  EXPECT_TRUE(r.opt.cell_given);
  EXPECT_NEAR(r.opt.wavelength, 0.8, 1e-6);
  EXPECT_EQ(r.opt.hkl_type, 1);
  EXPECT_TRUE(r.opt.kvec_given);
  EXPECT_NEAR(r.opt.kvec[1], 0.5, 1e-6);
  EXPECT_TRUE(r.opt.domain_average);
  EXPECT_TRUE(r.opt.twin);
  EXPECT_TRUE(r.twin.read_ok) << r.twin.error;
  EXPECT_EQ(r.twin.type, 2);
  EXPECT_EQ(r.twin.n_domains, 2);
}

// Started on a control file: it is read and shown; Run starts sorvik with the code (argument
// vector, visible, waiting) and shows the output code's listing, which is missing here.
TEST_F(GsorvikWindow, ArgumentIsReadAndRunStartsSorvikOnTheCode) {
  const fs::path ex = fs::path(KSX_EXAMPLES_DIR) / "sorvik_pbso4_reduction";
  fs::create_directories(dir_ / "work");
  fs::copy_file(ex / "pbso4.red", dir_ / "work" / "pbso4.red");
  run(Script{}.menu(40008).box(), {(dir_ / "work" / "pbso4.red").string()});
  EXPECT_EQ(fs::current_path(), dir_ / "work");
  EXPECT_EQ(text(1004), "pbso4");
  EXPECT_EQ(text(1008), "P n m a");
  for (int item : {40005, 40006, 40008}) EXPECT_FALSE(greyed(item)) << item;
  const auto procs = platform::Scripted.of("process");
  ASSERT_EQ(procs.size(), 1u);
  EXPECT_EQ(procs[0].argv, (std::vector<std::string>{"sorvik", "pbso4"}));
  EXPECT_EQ(of("cursor"), (std::vector<std::string>{"1", "0"}));  // busy while it ran
  EXPECT_EQ(boxes(), (std::vector<std::string>{"The file pbso4red.out does not exist!"}));
}

// The status bar has six parts, of widths 1000, 5500, 650, 1400, 420 and the rest: the labels,
// the working folder, the code and the date.
TEST_F(GsorvikWindow, StatusBarHasSixParts) {
  fs::create_directories(dir_ / "work");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "sorvik_pbso4_reduction" / "pbso4.red", dir_ / "work" / "pbso4.red");
  run(Script{}, {(dir_ / "work" / "pbso4.red").string()});
  EXPECT_EQ(of("status-parts"), (std::vector<std::string>{"0 1000/0 5500/0 650/0 1400/0 420/0 -1/0"}));
  const auto parts = of("status-part");
  ASSERT_GE(parts.size(), 6u);
  const std::string folder = (dir_ / "work").string() + "/";
  const std::vector<std::string> first(parts.begin(), parts.begin() + 5);
  EXPECT_EQ(first, (std::vector<std::string>{"0 1 Work Directory:", "0 2 " + folder, "0 3 Code File:", "0 4 pbso4", "0 5 Date:"}));
  EXPECT_EQ(parts[5].rfind("0 6 ", 0), 0u);
  EXPECT_EQ(parts[5].size(), 4u + 10u);  // dd/mm/yyyy
}

// Every example's control file, and a hand-written one with a title longer than the field and
// lines the dialog does not show, opened and saved again is the file the user had: byte for byte
// without edits, and with only the edited item's line changed, in its place, after one edit. The
// scale field, shown as 1 without a SCALE line, is read as given: its line is added at the end.
TEST_F(GsorvikWindow, SavedExampleIsTheFileReadPlusTheEdit) {
  struct Case {
    int field;
    const char* value;
    const char* keyword;  // of the one line that changes ("" for none)
    const char* line;
  };
  const Case cases[] = {
      {0, "", "", ""},
      {1008, "P 21 21 21", "SPGR", "SPGR P 21 21 21"},
      {1002, "Another title", "TITLE", "TITLE Another title"},
  };
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(KSX_EXAMPLES_DIR))
    if (e.path().extension() == ".red") files.push_back(e.path());
  EXPECT_FALSE(files.empty());
  fs::create_directories(dir_ / "own");
  std::ofstream(dir_ / "own" / "long.red")
      << "TITLE PbSO4 at 300 K, second crystal from the same batch, equivalents measured twice "
         "with 0.8 Angstrom neutrons\n"
         "INPFIL m.hkl\nOUTFIL longred\n! the run of the night\nHKL_T 1\nSPGR P n m a\n"
         "CELL 8.48 5.398 6.958 90 90 90\nWAVE 0.8\nWARN 0.3\nEPSIL 0.02\n";
  files.push_back(dir_ / "own" / "long.red");
  for (const fs::path& file : files) {
    const std::string original = tool_tests::read_file(file);
    for (const Case& c : cases) {
      SCOPED_TRACE(file.string() + " " + c.keyword);
      const fs::path red = dir_ / file.filename();
      fs::copy_file(file, red, fs::copy_options::overwrite_existing);
      Script s;
      if (c.field != 0) s.change(102, c.field, c.value);
      s.menu(40005).file(red.string());
      run(s, {red.string()});
      EXPECT_TRUE(boxes().empty());
      std::string expected;
      std::istringstream lines(original);
      for (std::string l; std::getline(lines, l);) {
        const auto b = l.find_first_not_of(' ');
        const bool edited = *c.keyword && b != std::string::npos && l.compare(b, std::strlen(c.keyword), c.keyword) == 0;
        expected += (edited ? std::string(c.line) : l) + "\n";
      }
      if (original.find("SCALE") == std::string::npos) expected += "SCALE        1.000\n";
      EXPECT_EQ(tool_tests::read_file(red), expected);
    }
  }
}

// Save checks the dialog first: a cell with five numbers is refused and nothing is written.
TEST_F(GsorvikWindow, BadCellFailsTheCheckAndNothingIsWritten) {
  Script s = Script{}.change(102, 1004, "c").change(102, 1006, "1 2 3 90 90").menu(40005).box();
  run(close_dropping(s));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Bad Cell Parameters were introduced!",
                                                "The control data of c.red were changed.\r\nSave them before they are lost?"}));
  EXPECT_TRUE(platform::Scripted.of("file-dialog").empty());
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Run does not save the dialog first: sorvik runs on the code's control file as it was saved,
// and the file keeps what it held.
TEST_F(GsorvikWindow, RunStartsSorvikOnTheSavedFileWithoutSavingTheEdits) {
  const fs::path ex = fs::path(KSX_EXAMPLES_DIR) / "sorvik_pbso4_reduction";
  fs::copy_file(ex / "pbso4.red", dir_ / "pbso4.red");
  Script s;
  s.change(102, 1008, "P 21 21 21").menu(40008).box();
  run(close_dropping(s), {(dir_ / "pbso4.red").string()});
  EXPECT_EQ(boxes(), (std::vector<std::string>{"The file pbso4red.out does not exist!",
                                               "The control data of pbso4.red were changed.\r\nSave them before they are lost?"}));
  EXPECT_EQ(platform::Scripted.of("process").size(), 1u);
  std::ifstream in(dir_ / "pbso4.red");
  const std::string red((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(red.find("P 21 21 21"), std::string::npos) << red;
}

// Run with a blank code starts nothing and says so.
TEST_F(GsorvikWindow, RunWithoutACodeStartsNothing) {
  run(Script{}.change(102, 1004, "typed").menu(40008).box().event(platform::Event{platform::Event_Close_Request, 0}).box(platform::Answer_No));
  const auto shown = boxes();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "The input file passed to Sorvik program was empty!");
  EXPECT_TRUE(platform::Scripted.of("process").empty());
}

// A run that sorvik stops (a space group it cannot build) shows sorvik's own message with the
// file and line in the window, and not the listing of the run before.
TEST_F(GsorvikWindow, FailedRunShowsSorviksErrorAndNotTheEarlierListing) {
  const fs::path ex = fs::path(KSX_EXAMPLES_DIR) / "sorvik_pbso4_reduction";
  for (const char* f : {"pbso4.red", "pbso4_measured.hkl"}) fs::copy_file(ex / f, dir_ / f);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (fs::path(SORVIK_EXE).parent_path().string() + ":" + old_path).c_str(), 1);
  run(Script{}
          .menu(40008)
          .event(close_child())
          .change(102, 1008, "P 9 9")
          .menu(40005)
          .file((dir_ / "pbso4.red").string())
          .menu(40008)
          .box(),
      {(dir_ / "pbso4.red").string()}, true);
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_EQ(platform::Scripted.of("process").size(), 2u);
  const auto windows = of("window");
  EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                          [](const std::string& w) { return w.find("Sorvik Text Editor") != std::string::npos; }),
            1);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Sorvik stopped with an error"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("\"P 9 9\" cannot be built"), std::string::npos) << shown[0];
  // The edited SPGR line keeps its place, after the example's comment line.
  EXPECT_NE(shown[0].find("In file: pbso4.red, line: 6"), std::string::npos) << shown[0];
}

// While a file is shown in the editor the form is disabled (nothing typed into it then can be
// dropped); it is enabled again when the editor closes.
TEST_F(GsorvikWindow, FormIsDisabledWhileAFileIsShown) {
  const fs::path ex = fs::path(KSX_EXAMPLES_DIR) / "sorvik_pbso4_reduction";
  fs::copy_file(ex / "pbso4.red", dir_ / "pbso4.red");
  EXPECT_THROW(run(Script{}.menu(40013).change(102, 1008, "P 21 21 21"), {(dir_ / "pbso4.red").string()}),
               platform::Script_Error);
  EXPECT_EQ(PK::WInfoField(1008, PK::Field_State), 0);
  Script s = Script{}.menu(40013).event(close_child()).change(102, 1008, "P 21 21 21");
  run(close_dropping(s), {(dir_ / "pbso4.red").string()});
  EXPECT_EQ(PK::WInfoField(1008, PK::Field_State), 1);
  EXPECT_EQ(text(1008), "P 21 21 21");
}

// Average K-domains needs three numbers in the K-vector field; the domain count enables and
// labels the grid rows.
TEST_F(GsorvikWindow, FieldChangesFollowTheKVectorAndTheDomainCount) {
  Script s1 = Script{}.change(102, 1021, "0 0.5").change(102, 1022, "1");
  run(close_dropping(s1));
  int box = -1;
  PK::WDialogGetCheckBox(1022, box);
  EXPECT_EQ(box, 0);
  Script s2 = Script{}.change(102, 1021, "0 0.5 0").change(102, 1022, "1");
  run(close_dropping(s2));
  PK::WDialogGetCheckBox(1022, box);
  EXPECT_EQ(box, 1);

  Script s3 = Script{}
                  .change(102, 1025, "1")
                  .change(102, 1037, "1")
                  .change(102, 1037, "2")
                  .change(102, 1037, "3")
                  .change(102, 1037, "2");
  run(close_dropping(s3));
  const platform::Field* grid = field(1038);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->grid.row_labels.at(1), "Domain 2");
  EXPECT_EQ(grid->grid.row_labels.at(2), "");
  EXPECT_EQ(PK::WInfoGridCell(1038, 1, 2, PK::Grid_Cell_State), 1);
  EXPECT_EQ(PK::WInfoGridCell(1038, 1, 3, PK::Grid_Cell_State), 0);
  EXPECT_EQ(PK::WInfoField(1027, PK::Field_State), 1);

  Script s4 = Script{}.change(102, 1025, "1").change(102, 1037, "1").change(102, 1037, "2").change(102, 1037, "3")
                  .change(102, 1037, "4").change(102, 1037, "5");
  run(close_dropping(s4));
  EXPECT_EQ(PK::WInfoGrid(1038, PK::Grid_Rows), 5);
  EXPECT_EQ(field(1038)->grid.row_labels.at(4), "Domain 5");
}

// While the editor shows a file the window's commands are greyed (Save among them, tool bar too)
// and the status line says why; they are back, and Save writes, once the editor is closed.
TEST_F(GsorvikWindow, CommandsAreGreyedWhileAFileIsShown) {
  const fs::path ex = fs::path(KSX_EXAMPLES_DIR) / "sorvik_pbso4_reduction";
  fs::copy_file(ex / "pbso4.red", dir_ / "pbso4.red");
  const std::string red = (dir_ / "pbso4.red").string();
  run(Script{}.menu(40013).event(close_child()).change(102, 1008, "P 21 21 21").tool(40005).file(red), {red});
  for (int item : {40002, 40003, 40005, 40006, 40007, 40008}) EXPECT_FALSE(greyed(item)) << item;
  EXPECT_NE(tool_tests::read_file(dir_ / "pbso4.red").find("SPGR P 21 21 21"), std::string::npos);
  EXPECT_EQ(of("status").back().find("Close the text editor"), std::string::npos);
  EXPECT_THROW(run(Script{}.menu(40013).tool(40005), {red}), platform::Script_Error);
  const auto status = of("status");
  EXPECT_TRUE(std::any_of(status.begin(), status.end(),
                          [](const std::string& l) { return l.find("Close the text editor to use the menu.") != std::string::npos; }));
}

// Closing (the close button or File > Exit) with edits not saved asks: Yes saves them and
// closes, No closes and drops them, Cancel keeps the window, whose edits a later Save writes.
TEST_F(GsorvikWindow, ClosingWithUnsavedEditsAsksToSave) {
  const fs::path ex = fs::path(KSX_EXAMPLES_DIR) / "sorvik_pbso4_reduction";
  const std::string red = (dir_ / "pbso4.red").string();
  const platform::Event close_button{platform::Event_Close_Request, 0};
  struct Case {
    bool exit_menu;
    int answer;
  };
  for (const Case c : {Case{false, platform::Answer_Yes}, Case{true, platform::Answer_No},
                       Case{false, platform::Answer_Cancel}, Case{true, platform::Answer_Cancel}}) {
    SCOPED_TRACE(std::to_string(c.exit_menu) + " " + std::to_string(c.answer));
    fs::copy_file(ex / "pbso4.red", red, fs::copy_options::overwrite_existing);
    Script s;
    s.change(102, 1002, "Another title");
    if (c.exit_menu) s.menu(40007);
    else s.event(close_button);
    s.box(c.answer);
    if (c.answer == platform::Answer_Yes) s.file(red);
    if (c.answer == platform::Answer_Cancel) s.menu(40005).file(red);
    run(s, {red});
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "The control data of pbso4.red were changed.\r\nSave them before they are lost?");
    const bool written = c.answer != platform::Answer_No;
    EXPECT_EQ(tool_tests::read_file(dir_ / "pbso4.red").find("TITLE Another title") != std::string::npos, written);
  }
}

}  // namespace
