// The representation-analysis front-end's window through the scripted backend: the dialog typed
// in gives the input file (read back with the front-end's reader), Run starts modalix with the
// code and shows its report, and the dialog check refuses a k-vector cell without a number.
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
#include "tools/gmodalix/gmodalix_window.h"
#include "tools/testing/window_test.h"

namespace fs = std::filesystem;
namespace PK = pull_kit;
using platform::Script;

namespace {

class GmodalixWindow : public tool_tests::Window_Test {
 protected:
  GmodalixWindow() : Window_Test("gmodalix_window_", "gmodalix.res") {}
  void SetUp() override {
    Window_Test::SetUp();
    unsetenv("TAVREL");
  }
  void run(Script s, std::vector<std::string> args = {}, bool processes = false) {
    start_script(std::move(s), processes);
    state_ = {};
    gmodalix::Main_Gmodalix(state_, args);
    PK::WDialogSelect(101);
  }
  gmodalix::Gmodalix_State state_;  // the last run's
  // The job of the example typed into the dialog.
  static Script typed(const std::string& code) {
    Script s;
    s.change(101, 1002, code)
        .change(101, 1004, "Mn typed")
        .change(101, 1006, "P 21/m")
        .change_cell(101, 1007, 1, 1, "0")
        .change_cell(101, 1007, 2, 1, "0.5")
        .change_cell(101, 1007, 3, 1, "0")
        .change(101, 1012, "Z")
        .change(101, 1016, "1")
        .change(101, 1020, "1")
        .change_cell(101, 1013, 1, 1, "Mn")
        .change_cell(101, 1013, 2, 1, "0.1")
        .change_cell(101, 1013, 3, 1, "0.2")
        .change_cell(101, 1013, 4, 1, "0.3");
    return s;
  }
};

TEST_F(GmodalixWindow, TypedJobIsSavedAndReadsBack) {
  run(typed("mn").menu(40008));
  EXPECT_TRUE(of("box").empty());
  gmodalix::Gmodalix_Job back;
  back.file_path = "mn";
  ASSERT_EQ(gmodalix::Read_Modalix_Smb(back), "");
  EXPECT_EQ(back.title, "Mn typed");
  EXPECT_EQ(back.space_group, "P 21/m");
  EXPECT_EQ(back.kvec, (std::array<double, 3>{0, 0.5, 0}));
  EXPECT_EQ(back.zone_label, "Z");
  EXPECT_EQ(back.polar, 0);
  ASSERT_EQ(back.atom_count, 1);
  EXPECT_EQ(back.atoms[0].label, "Mn");
  EXPECT_DOUBLE_EQ(back.atoms[0].z, 0.3);
}

// Run writes CODE.smb, starts modalix with the code (argument vector, hidden, waiting) and shows
// CODE.bsr in the editor; the real program writes its report and the control-file block.
TEST_F(GmodalixWindow, RunStartsModalixOnTheCodeAndShowsItsReport) {
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (fs::path(MODALIX_EXE).parent_path().string() + ":" + old_path).c_str(), 1);
  run(typed("mnrun").menu(40002).event(close_child()).menu(40010).event(close_child()), {}, true);
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv, (std::vector<std::string>{"modalix", "mnrun"}));
  EXPECT_TRUE(fs::exists(dir_ / "mnrun.smb"));
  EXPECT_GT(fs::file_size(dir_ / "mnrun.bsr"), 0u);
  EXPECT_TRUE(fs::exists(dir_ / "mnrun.tv"));
  const auto windows = of("window");
  EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                          [](const std::string& w) { return w.find("Modalix Text Editor") != std::string::npos; }),
            2);
  EXPECT_EQ(of("cursor"), (std::vector<std::string>{"1", "0"}));  // busy while it ran
}

// Run on the example with an edited atom writes the user's file back with that edit only, so
// modalix still reads the given little group instead of building one.
TEST_F(GmodalixWindow, RunKeepsTheLittleGroupOfTheExample) {
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "mn_p21m_modalix" / "mnp21m.smb";
  fs::copy_file(example, dir_ / "mnp21m.smb");
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (fs::path(MODALIX_EXE).parent_path().string() + ":" + old_path).c_str(), 1);
  run(Script{}.change_cell(101, 1013, 2, 1, "0.15").menu(40002).event(close_child()), {"mnp21m.smb"}, true);
  setenv("PATH", old_path.c_str(), 1);
  std::ifstream ex(example);
  std::string expected((std::istreambuf_iterator<char>(ex)), {});
  expected.replace(expected.find("ATOM Mn Mn 0.10000"), 36, "ATOM Mn   Mn    0.15000  0.20000  0.30000");
  std::ifstream smb(dir_ / "mnp21m.smb");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(smb)), {}), expected);
  std::ifstream bsr(dir_ / "mnp21m.bsr");
  const std::string report((std::istreambuf_iterator<char>(bsr)), {});
  EXPECT_NE(report.find("LIST OF READ LITTLE GROUP OPERATORS AND IRREPS"), std::string::npos);
  EXPECT_EQ(report.find("COSET REPRESENTATIVES"), std::string::npos);
}

// A modalix that cannot be started is told in an error box, and the report of an earlier run is
// not shown as if it were this one's.
TEST_F(GmodalixWindow, RunThatCannotStartIsToldAndNoEarlierReportIsShown) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mn_p21m_modalix" / "mnp21m.smb", dir_ / "mnp21m.smb");
  std::ofstream(dir_ / "mnp21m.bsr") << "report of an earlier run\n";
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir_ / "no-programs-here").string().c_str(), 1);
  run(Script{}.menu(40002).box(), {"mnp21m.smb"}, true);
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(of("box"), (std::vector<std::string>{"Program modalix could not be started"}));
  for (const auto& w : of("window")) EXPECT_EQ(w.find("Text Editor"), std::string::npos) << w;
}

TEST_F(GmodalixWindow, EmptyKVectorCellFailsTheCheckAndRunsNothing) {
  Script s = typed("kbad");
  s.change_cell(101, 1007, 2, 1, "").menu(40002).box();
  s.event(platform::Event{platform::Event_Close_Request, 0}).box(platform::Answer_No);
  run(s);
  ASSERT_FALSE(of("box").empty());
  EXPECT_EQ(of("box")[0], "K-Vector isn't defined");
  EXPECT_TRUE(platform::Scripted.of("process").empty());
  EXPECT_FALSE(fs::exists(dir_ / "kbad.smb"));
}

// Opening the example puts its job into the dialog; an argument without "." opens the empty
// dialog with Polar Vector set; a count of 0 leaves three disabled rows.
TEST_F(GmodalixWindow, ArgumentOpensTheJobAndCountZeroDisablesTheGrid) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mn_p21m_modalix" / "mnp21m_auto.smb", dir_ / "mnp21m_auto.smb");
  run(Script{}, {"mnp21m_auto.smb"});
  EXPECT_EQ(text(1002), "mnp21m_auto");
  EXPECT_EQ(text(1006), "P 21/m");
  EXPECT_EQ(text(1012), "Z");
  int which = 0;
  PK::WDialogGetRadioButton(1015, which);
  EXPECT_EQ(which, 2);
  std::string label;
  PK::WGridGetCellString(1013, 1, 1, label);
  EXPECT_EQ(label, "Mn");
  // The filled rows are labelled with their numbers as a list-directed write puts them into 14
  // characters.
  EXPECT_EQ(field(1013)->grid.row_labels.at(0), "Atom #           1");

  run(Script{}.change(101, 1020, "0").event(platform::Event{platform::Event_Close_Request, 0}).box(platform::Answer_No),
      {"mnp21m_auto"});
  EXPECT_EQ(text(1002), "");
  PK::WDialogGetRadioButton(1015, which);
  EXPECT_EQ(which, 1);
  EXPECT_EQ(PK::WInfoGrid(1013, PK::Grid_Rows), 3);
  EXPECT_EQ(PK::WInfoField(1013, PK::Field_State), 0);

  // An argument is cut at the first "." of the file's own name, never at one of a folder: the job
  // opened is the one named, not "run" one folder up.
  fs::create_directories(dir_ / "run.1");
  fs::copy_file(dir_ / "mnp21m_auto.smb", dir_ / "run.1" / "mnp21m_auto.smb");
  // Named from the test's folder: the folder above it may itself hold a ".".
  run(Script{}, {"run.1/mnp21m_auto.smb"});
  EXPECT_EQ(state_.Job.file_path, "run.1/mnp21m_auto");
  EXPECT_EQ(state_.Job.code, "mnp21m_auto");
  EXPECT_EQ(text(1006), "P 21/m");
}

// The k-vector grid and the atom grid come with their rows labelled.
TEST_F(GmodalixWindow, GridsComeWithTheirRowLabels) {
  const auto& dialog = platform::Resources.dialogs.at(101);
  ASSERT_NE(dialog.field(1007), nullptr);
  EXPECT_EQ(dialog.field(1007)->grid.row_labels, std::vector<std::string>{"K-Vector"});
  const auto* atoms = dialog.field(1013);
  ASSERT_NE(atoms, nullptr);
  ASSERT_EQ(atoms->cells.size(), 24u);
  const auto& labels = atoms->grid.row_labels;
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 3),
            (std::vector<std::string>{"Atom #1", "Atom #2", "Atom #3"}));
  EXPECT_EQ(std::count(labels.begin() + 3, labels.end(), ""), static_cast<long>(labels.size()) - 3);
}

// Save as takes the chosen name with its folder as the code and writes the file there; the code
// field keeps what was typed.
TEST_F(GmodalixWindow, SaveAsWritesUnderTheChosenPath) {
  fs::create_directories(dir_ / "sub");
  run(typed("typed").menu(40009).file((dir_ / "sub" / "chosen.smb").string()));
  EXPECT_TRUE(of("box").empty());
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "chosen.smb"));
  EXPECT_EQ(text(1002), "typed");
  EXPECT_EQ(state_.Job.code, (dir_ / "sub" / "chosen").string());
}

// Browse... takes the chosen folder as the current one and shows it; a cancelled chooser keeps
// the folder held. The folder is not written into the input file: the close asks nothing.
TEST_F(GmodalixWindow, BrowseTakesTheChosenFolder) {
  fs::create_directories(dir_ / "work");
  const std::string work = (dir_ / "work").string();
  run(Script{}.push(101, 1023).file(work).push(101, 1023).cancel_file());
  EXPECT_EQ(fs::current_path(), dir_ / "work");
  EXPECT_EQ(text(1022), work);
  EXPECT_EQ(state_.Job.working_folder, work);
}

// While the editor shows a result Save and Exit (and the other commands, tool bar too) are
// greyed and the status line says why; once it is closed they are back and Save writes.
TEST_F(GmodalixWindow, CommandsAreGreyedWhileAResultIsShown) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mn_p21m_modalix" / "mnp21m_auto.smb", dir_ / "mnp21m_auto.smb");
  std::ofstream(dir_ / "mnp21m_auto.bsr") << "report\n";
  run(Script{}.menu(40007).event(close_child()).change(101, 1004, "Edited title").tool(40008), {"mnp21m_auto.smb"});
  for (int item : {40002, 40004, 40005, 40006, 40008, 40009, 40011}) EXPECT_FALSE(greyed(item)) << item;
  EXPECT_NE(tool_tests::read_file(dir_ / "mnp21m_auto.smb").find("Edited title"), std::string::npos);
  EXPECT_TRUE(boxes().empty());
  for (int item : {40008, 40004}) {
    SCOPED_TRACE(item);
    EXPECT_THROW(run(Script{}.menu(40010).tool(item), {"mnp21m_auto.smb"}), platform::Script_Error);
    const auto status = of("status");
    EXPECT_TRUE(std::any_of(status.begin(), status.end(), [](const std::string& l) {
      return l.find("Close the text editor to use the menu.") != std::string::npos;
    }));
  }
}

// Closing (the close button or either Exit) with edits not saved asks: Yes saves them and
// closes, No closes and drops them, Cancel keeps the window, whose edits a later Save writes.
// Without edits, also after a Save or a Run, nothing is asked.
TEST_F(GmodalixWindow, ClosingWithUnsavedEditsAsksToSave) {
  for (const Unsaved_Close& c : unsaved_closes()) {
    SCOPED_TRACE(std::to_string(c.exit_item) + " " + std::to_string(c.answer));
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mn_p21m_modalix" / "mnp21m_auto.smb", dir_ / "mnp21m_auto.smb",
                  fs::copy_options::overwrite_existing);
    run(edit_and_close(101, 1004, "Edited title", c), {"mnp21m_auto.smb"});
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "The control data of mnp21m_auto.smb were changed.\r\nSave them before they are lost?"}));
    EXPECT_EQ(tool_tests::read_file(dir_ / "mnp21m_auto.smb").find("Edited title") != std::string::npos,
              c.answer != platform::Answer_No);
  }
  run(Script{}.change(101, 1004, "Saved title").menu(40008).menu(40004), {"mnp21m_auto.smb"});
  EXPECT_TRUE(boxes().empty());
  run(typed("fresh").menu(40009).file((dir_ / "fresh.smb").string()).menu(40011));
  EXPECT_TRUE(boxes().empty());
  run(Script{}, {"mnp21m_auto.smb"});
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
