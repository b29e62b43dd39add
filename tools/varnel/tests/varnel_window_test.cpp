// The powder-pattern calculator's window through the scripted backend: the form typed in gives
// the job file (read back with the job-file reader), the window computes the pattern that the
// library computes for the same job and starts the plotting program on it, and the form's
// states follow the commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include <filesystem>
#include <fstream>

#include "platform/core/dialogs.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tools/testing/tool_run.h"
#include "tools/testing/window_test.h"
#include "tools/varnel/varnel_window.h"

namespace fs = std::filesystem;
namespace PK = pull_kit;
using platform::Script;

namespace {

class VarnelWindow : public tool_tests::Window_Test {
 protected:
  VarnelWindow() : Window_Test("varnel_window_", "varnel.res") {}
  // Runs the program on the script, ended by a close request; the form stays for the checks.
  void run(Script s) {
    start_script(std::move(s));
    state_ = {};
    varnel::Main_Varnel(state_);
    PK::WDialogSelect(102);
  }
  static int cell_state(int grid, int column, int row) {
    return PK::WInfoGridCell(grid, column, row, PK::Grid_Cell_State);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  varnel::Varnel_State state_;  // the last run's
  // The main window's close request, answered No when it asks about unsaved edits.
  static Script& close_dropping(Script& s) {
    return s.event(platform::Event{platform::Event_Close_Request, 0}).box(platform::Answer_No);
  }
  // The shipped rock-salt job copied into the scratch folder and opened.
  Script& open_nacl(Script& s) const {
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "varnel_nacl" / "nacl.kxf", dir_ / "nacl.kxf",
                  fs::copy_options::overwrite_existing);
    return s.menu(40002).file(path("nacl.kxf"));
  }
};

TEST_F(VarnelWindow, AtStartTheJobCommandsAreGreyAndNoReportIsFound) {
  run(Script{}.menu(40013).box());
  for (int item : {40005, 40003, 40006, 40007, 40009}) EXPECT_TRUE(greyed(item)) << item;
  for (int item : {40004, 40014, 40002, 40013, 40008}) EXPECT_FALSE(greyed(item)) << item;
  EXPECT_EQ(PK::WInfoField(1002, PK::Field_State), 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"The file .powder does not exist!"}));
}

TEST_F(VarnelWindow, NewThenCalculationReportsTheCellAndWritesNothing) {
  run(Script{}.menu(40004).menu(40009).box());
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Problems reading cell parameters!"}));
  EXPECT_FALSE(greyed(40009));
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_TRUE(platform::Scripted.of("process").empty());
}

// Template writes the SrTiO3 job and shows it; Pattern Calculation gives the pattern that the
// library computes for the job file, writes it under the typed name and starts the plotting
// program on it without waiting; View Results shows the report.
TEST_F(VarnelWindow, TemplateJobIsCalculatedAsTheLibraryDoesAndPlotted) {
  run(Script{}
          .menu(40014)
          .file(path("SrTiO3_Template.kxf"))
          .change(102, 1045, "run1")
          .menu(40009)
          .menu(40013)
          .event(close_child()));
  EXPECT_TRUE(boxes().empty());
  std::string title;
  PK::WDialogGetString(1002, title);
  EXPECT_EQ(title, "Powder diffraction pattern calculation for SrTiO3");
  int which = 0;
  PK::WDialogGetRadioButton(1014, which);
  EXPECT_EQ(which, 2);  // neutrons
  EXPECT_EQ(PK::WInfoGrid(1034, PK::Grid_Rows), 5);
  EXPECT_EQ(cell_state(1034, 1, 3), 1);
  EXPECT_EQ(cell_state(1034, 1, 4), 2);
  EXPECT_EQ(cell_state(1034, 7, 5), 2);

  ASSERT_TRUE(fs::exists(dir_ / "run1.dat"));
  ASSERT_TRUE(fs::exists(dir_ / "SrTiO3_Template.powder"));
  const auto procs = platform::Scripted.of("process");
  ASSERT_EQ(procs.size(), 1u);
  EXPECT_EQ(procs[0].argv, (std::vector<std::string>{"graviel-2006", "run1.dat"}));
  bool shown = false;
  for (const auto& w : platform::Scripted.of("window")) shown = shown || w.detail.find("Varnel Text Editor") != std::string::npos;
  EXPECT_TRUE(shown);

  varnel::Varnel_Data lib;
  varnel::Set_Start_Values(lib.job);
  lib.file_name = "SrTiO3_Template.kxf";
  lib.code = "SrTiO3_Template";
  varnel::Read_Varnel_Input(lib);
  ASSERT_EQ(lib.state, 0);
  lib.powfile = "lib.dat";
  varnel::Calc_Powder_Pattern(lib, 1);
  ASSERT_EQ(lib.state, 0);
  const auto& mine = state_.Data.pattern;
  ASSERT_EQ(mine.npts, lib.pattern.npts);
  ASSERT_GT(mine.npts, 1000);
  for (int i = 0; i < mine.npts; i += 97) EXPECT_NEAR(mine.ycalc[i], lib.pattern.ycalc[i], 1e-9 * (1 + lib.pattern.ycalc[i]));
}

// Cell angles that give no cell end the reading of the form: no pattern is computed from them.
TEST_F(VarnelWindow, ACellThatIsNoCellIsRefusedBeforeTheCalculation) {
  Script s;
  s.menu(40014)
      .file(path("SrTiO3_Template.kxf"))
      .change(102, 1045, "run1")
      .change_cell(102, 1004, 4, 1, "120")
      .change_cell(102, 1004, 5, 1, "120")
      .change_cell(102, 1004, 6, 1, "120")
      .menu(40009)
      .box();
  run(close_dropping(s));
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes()[0], "The cell parameters give no cell!");
  EXPECT_FALSE(fs::exists(dir_ / "run1.dat"));
  EXPECT_TRUE(platform::Scripted.of("process").empty());
}

// A job typed into the form after New is saved by Save as under the chosen name and reads back
// with the job-file reader; the code stays blank, so the next Save asks again.
TEST_F(VarnelWindow, TypedFormIsSavedAsAndReadsBack) {
  Script s;
  s.menu(40004)
      .change(102, 1002, "Typed NaCl")
      .change(102, 1013, "F m -3 m")
      .change_cell(102, 1004, 1, 1, "5.64")
      .change_cell(102, 1004, 2, 1, "5.64")
      .change_cell(102, 1004, 3, 1, "5.64")
      .change_cell(102, 1004, 4, 1, "90")
      .change_cell(102, 1004, 5, 1, "90")
      .change_cell(102, 1004, 6, 1, "90")
      .change(102, 1017, "1.5406")
      .change_cell(102, 1018, 1, 1, "0.01")
      .change_cell(102, 1018, 2, 1, "-0.01")
      .change_cell(102, 1018, 3, 1, "0.05")
      .change_cell(102, 1018, 4, 1, "0.002")
      .change_cell(102, 1019, 1, 1, "10")
      .change_cell(102, 1019, 2, 1, "0.025")
      .change_cell(102, 1019, 3, 1, "120")
      .change(102, 1023, "15")
      .change(102, 1038, "3000")
      .change(102, 1039, "2500")
      .change(102, 1046, "1")
      .change(102, 1033, "2")
      .change_cell(102, 1034, 1, 1, "Na")
      .change_cell(102, 1034, 2, 1, "Na")
      .change_cell(102, 1034, 3, 1, "0")
      .change_cell(102, 1034, 4, 1, "0")
      .change_cell(102, 1034, 5, 1, "0")
      .change_cell(102, 1034, 6, 1, "0.8")
      .change_cell(102, 1034, 7, 1, "0.0208333")
      .change_cell(102, 1034, 1, 2, "Cl")
      .change_cell(102, 1034, 2, 2, "Cl")
      .change_cell(102, 1034, 3, 2, "0.5")
      .change_cell(102, 1034, 4, 2, "0.5")
      .change_cell(102, 1034, 5, 2, "0.5")
      .change_cell(102, 1034, 6, 2, "1.1")
      .change_cell(102, 1034, 7, 2, "0.0208333")
      .menu(40006)
      .file(path("x.kxf"))
      .menu(40003)
      .cancel_file();
  run(s);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(platform::Scripted.of("file-dialog").size(), 2u);
  ASSERT_TRUE(fs::exists(dir_ / "x.kxf"));

  varnel::Varnel_Data back;
  back.file_name = "x.kxf";
  varnel::Read_Varnel_Input(back);
  ASSERT_EQ(back.state, 0);
  EXPECT_EQ(back.job.title, "Typed NaCl");
  EXPECT_EQ(back.job.radiation, 0);
  EXPECT_DOUBLE_EQ(back.job.lambda, 1.5406);
  EXPECT_DOUBLE_EQ(back.job.w, 0.05);
  EXPECT_DOUBLE_EQ(back.job.x, 0.002);
  EXPECT_DOUBLE_EQ(back.job.thmin, 10);
  EXPECT_DOUBLE_EQ(back.job.step, 0.03);  // the range is kept to two decimals
  EXPECT_DOUBLE_EQ(back.job.bkg, 15);
  EXPECT_DOUBLE_EQ(back.job.ls, 3000);
  EXPECT_DOUBLE_EQ(back.job.gs, 2500);
  EXPECT_TRUE(back.refl_list);
  EXPECT_FALSE(back.supercell);
  EXPECT_NEAR(back.cell.cell_len[0], 5.64, 1e-9);
  ASSERT_EQ(back.atoms.N_Atoms, 2);
  EXPECT_EQ(back.atoms.Atom[1].Label, "Cl");
  EXPECT_NEAR(back.atoms.Atom[1].Biso, 1.1, 1e-9);
  EXPECT_NEAR(back.atoms.Atom[1].X[2], 0.5, 1e-9);
}

// The number of atoms typed in sizes the grid to at least nine rows, those beyond it read-only;
// ticking the supercell box enables its fields.
TEST_F(VarnelWindow, FieldChangesSetUpTheAtomGridAndTheSupercellFields) {
  Script s1;
  s1.menu(40004).change(102, 1033, "3").change(102, 1037, "1");
  run(close_dropping(s1));
  EXPECT_EQ(PK::WInfoGrid(1034, PK::Grid_Rows), 9);
  EXPECT_EQ(cell_state(1034, 2, 3), 1);
  EXPECT_EQ(cell_state(1034, 2, 4), 2);
  EXPECT_EQ(cell_state(1034, 7, 9), 2);
  for (int f : {1031, 1028, 1036}) EXPECT_EQ(PK::WInfoField(f, PK::Field_State), 1) << f;
  Script s2;
  s2.menu(40004).change(102, 1033, "0");
  run(close_dropping(s2));
  EXPECT_EQ(PK::WInfoField(1034, PK::Field_State), 0);
  EXPECT_EQ(PK::WInfoField(1031, PK::Field_State), 0);
}

// Close saves the job under its code and leaves the form disabled.
TEST_F(VarnelWindow, CloseSavesAndDisablesTheForm) {
  run(Script{}.menu(40014).file(path("t.kxf")).menu(40005).menu(40013).box());
  ASSERT_TRUE(fs::exists(dir_ / "t.kxf"));
  std::ifstream in(dir_ / "t.kxf");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "Title  Powder diffraction pattern calculation for SrTiO3");
  EXPECT_TRUE(greyed(40009));
  EXPECT_EQ(PK::WInfoField(1002, PK::Field_State), 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"The file .powder does not exist!"}));
}

// Close of a job without a code asks for a name; cancelled, nothing is written and the job
// stays in the form, enabled, instead of being reset.
TEST_F(VarnelWindow, CloseThatWritesNothingKeepsTheJob) {
  run(Script{}.menu(40014).file(path("t.kxf")).menu(40006).cancel_file().menu(40005).cancel_file());
  EXPECT_FALSE(greyed(40009));
  EXPECT_EQ(PK::WInfoField(1002, PK::Field_State), 1);
  std::string title;
  PK::WDialogGetString(1002, title);
  EXPECT_EQ(title, "Powder diffraction pattern calculation for SrTiO3");
}

// A cancelled Open leaves no job-file name, and the program ends as by Exit; a cancelled
// Template reads the current job file again, and without one the program ends too.
TEST_F(VarnelWindow, CancelledOpenOrTemplateWithoutAJobEndsTheProgram) {
  for (int item : {40002, 40014}) {
    SCOPED_TRACE(item);
    run(Script{}.menu(item).cancel_file().menu(40013).box());
    EXPECT_TRUE(boxes().empty());
    EXPECT_GE(platform::Scripted.remaining(), 2u);  // View Results and its box never came
  }
}

TEST_F(VarnelWindow, CancelledTemplateShowsTheCurrentJobAgain) {
  run(Script{}
          .menu(40014)
          .file(path("t.kxf"))
          .change(102, 1002, "Typed over")
          .menu(40014)
          .cancel_file()
          .menu(40013)
          .box());
  EXPECT_EQ(boxes(), (std::vector<std::string>{"The file t.powder does not exist!"}));
  std::string title;
  PK::WDialogGetString(1002, title);
  EXPECT_EQ(title, "Powder diffraction pattern calculation for SrTiO3");
  EXPECT_FALSE(fs::exists(dir_ / "SrTiO3_Template.kxf"));
}

// The shipped example opens in the form and calculates: the strongest line of rock salt with
// Cu K-alpha1 is 200 near 31.7 degrees.
TEST_F(VarnelWindow, ShippedExampleOpensAndCalculates) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "varnel_nacl" / "nacl.kxf", dir_ / "nacl.kxf");
  run(Script{}.menu(40002).file(path("nacl.kxf")).menu(40009));
  EXPECT_TRUE(boxes().empty());
  ASSERT_TRUE(fs::exists(dir_ / "nacl_varnel.dat"));
  const auto& p = state_.Data.pattern;
  ASSERT_GT(p.npts, 0);
  int top = 0;
  for (int i = 0; i < p.npts; ++i)
    if (p.ycalc[i] > p.ycalc[top]) top = i;
  EXPECT_NEAR(10.0 + 0.02 * top, 31.70, 0.1);

  // The X-ray lines carry the Lorentz-polarisation factor: the areas of 220, 222, 420 and 422
  // against 200 are those of rock salt with Cu K-alpha1 (without the polarisation 420 came out
  // 65 % too strong).
  auto area = [&p](int h, int k, int l) {
    const double tth = 2 * std::asin(1.54056 * std::sqrt(h * h + k * k + l * l) / (2 * 5.6402)) * 180 / M_PI;
    double a = 0;
    for (int i = 0; i < p.npts; ++i)
      if (std::abs(p.x[i] - tth) < 0.6) a += p.ycalc[i] * 0.02;
    return a;
  };
  const double a200 = area(2, 0, 0);
  struct Line {
    int h, k, l;
    double relative;
  };
  for (const Line& line : {Line{2, 2, 0, 62}, Line{2, 2, 2, 19}, Line{4, 2, 0, 20}, Line{4, 2, 2, 14}})
    EXPECT_NEAR(100 * area(line.h, line.k, line.l) / a200, line.relative, 1.5) << line.h << line.k << line.l;

  // The report holds the reflection list that the example's README promises.
  std::ifstream rep(dir_ / "nacl.powder");
  const std::string report((std::istreambuf_iterator<char>(rep)), {});
  EXPECT_NE(report.find(" => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN"), std::string::npos);
  std::istringstream lines(report);
  bool listed = false;
  for (std::string l; std::getline(lines, l);) {
    std::istringstream w(l);
    int h = -1, k = -1, m = -1;
    if (w >> h >> k >> m && h == 4 && k == 2 && m == 0) listed = true;
  }
  EXPECT_TRUE(listed) << report;
}

// While the editor shows the report the window's commands are greyed (Save among them, tool bar
// too) and the status line says why; they are back, and Save writes, once the editor is closed.
TEST_F(VarnelWindow, CommandsAreGreyedWhileTheReportIsShown) {
  std::ofstream(dir_ / "nacl.powder") << "report\n";
  Script s;
  open_nacl(s).menu(40013).event(close_child()).change(102, 1002, "Edited title").tool(40003);
  run(s);
  for (int item : {40002, 40003, 40004, 40005, 40006, 40008, 40009, 40013, 40014}) EXPECT_FALSE(greyed(item)) << item;
  EXPECT_NE(tool_tests::read_file(dir_ / "nacl.kxf").find("Title  Edited title"), std::string::npos);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(of("status").back().find("Close the text editor"), std::string::npos);
  Script locked;
  open_nacl(locked).menu(40013).tool(40003);
  EXPECT_THROW(run(locked), platform::Script_Error);
  const auto status = of("status");
  EXPECT_TRUE(std::any_of(status.begin(), status.end(), [](const std::string& l) {
    return l.find("Close the text editor to use the menu.") != std::string::npos;
  }));
}

// Closing (the close button or Exit) with edits not saved asks: Yes saves them and closes, No
// closes and drops them, Cancel keeps the window, whose edits a later Save writes.
TEST_F(VarnelWindow, ClosingWithUnsavedEditsAsksToSave) {
  const platform::Event close_button{platform::Event_Close_Request, 0};
  struct Case {
    bool exit_menu;
    int answer;
  };
  for (const Case c : {Case{false, platform::Answer_Yes}, Case{true, platform::Answer_Yes},
                       Case{true, platform::Answer_No}, Case{false, platform::Answer_Cancel},
                       Case{true, platform::Answer_Cancel}}) {
    SCOPED_TRACE(std::to_string(c.exit_menu) + " " + std::to_string(c.answer));
    Script s;
    open_nacl(s).change(102, 1002, "Another title");
    if (c.exit_menu) s.menu(40008);
    else s.event(close_button);
    s.box(c.answer);
    if (c.answer == platform::Answer_Cancel) s.menu(40003);
    run(s);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "The control data of nacl.kxf were changed.\r\nSave them before they are lost?"}));
    const bool written = c.answer != platform::Answer_No;
    EXPECT_EQ(tool_tests::read_file(dir_ / "nacl.kxf").find("Title  Another title") != std::string::npos, written);
  }
  // Unchanged, or changed only in the work folder and the pattern file's name, it closes unasked.
  Script plain;
  open_nacl(plain).change(102, 1045, "other_name");
  run(plain);
  EXPECT_TRUE(boxes().empty());
}

// Yes with a form that cannot be saved (a new job without its cell) keeps the window open: the
// next close asks again.
TEST_F(VarnelWindow, YesKeepsTheWindowWhenTheJobIsNotWritten) {
  Script s;
  s.menu(40004).change(102, 1002, "New title").event(platform::Event{platform::Event_Close_Request, 0}).box().box();
  run(close_dropping(s));
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "The control data of the new job file were changed.\r\nSave them before they are lost?",
                         "Problems reading cell parameters!",
                         "The control data of the new job file were changed.\r\nSave them before they are lost?"}));
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
