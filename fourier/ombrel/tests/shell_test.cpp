// The main window through the scripted backend: the menus of a fresh start, the start folder,
// the exit questions, the help file and the status bar's date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "fourier/ombrel/tests/ombrel_test_support.h"

namespace fs = std::filesystem;
using namespace ombrel;

namespace {

// Runs the main window without a screen: a test installs a script with begin, calls Start_Ombrel,
// lets Run_Ombrel_Loop take the scripted events where it needs them, then checks the state in O,
// the recorded boxes and the files left on disk. Each test has its own O and a HOME folder named
// after it, so the start folder and settings that one test saves do not reach another. The script
// must be in place before the start.
struct Shell_Test : ::testing::Test {
  ombrel::Ombrel_Job O;
  fs::path home, start = fs::current_path();
  void SetUp() override {
    home = fs::absolute(std::string("shell_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left by an earlier run would count as saved state: an old .ombrel_dir would change the
    // start folder.
    fs::remove_all(home);
    fs::create_directories(home / ".tvs");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("TAVREL");
    ::unsetenv("OMBREL");
  }
  // The next SetUp resolves its relative folder name against the current folder, so without this
  // step its home would end up inside this test's.
  void TearDown() override { fs::current_path(start); }
  void begin(platform::Script script) {
    ombrel_test::install_scripted(std::move(script));
  }
  static std::vector<std::string> boxes() { return ombrel_test::boxes(); }
};

TEST_F(Shell_Test, FreshStartHasOnlyTheFileAndHelpCommandsAndGoesToTheLastFolder) {
  const fs::path work = home / "maps";
  fs::create_directories(work);
  // The unnamed stream closes at the end of this statement, so the line is on disk before
  // Start_Ombrel reads it.
  std::ofstream(home / ".ombrel_dir") << work.string() << "\n";
  begin(platform::Script{});
  Start_Ombrel(O, {});
  EXPECT_EQ(fs::current_path(), work);
  for (int id : {Cmd::New, Cmd::Open, Cmd::Print_File, Cmd::Exit, Cmd::Help, Cmd::About, Cmd::Quit})
    EXPECT_TRUE(Menu_Item_Enabled(id)) << id;
  for (int id : {Cmd::Edit, Cmd::Calculations, Cmd::Plot, Cmd::Save, Cmd::Fourier_Program, Cmd::Output_Fourier})
    EXPECT_FALSE(Menu_Item_Enabled(id)) << id;
  EXPECT_EQ(O.Status_Parts[1], "File: ");
  // rfind from position 0 is a prefix test; the rest of the text changes with the day.
  EXPECT_EQ(O.Status_Parts[2].rfind("Date: ", 0), 0u);
  // Three parts in the main window's bar, holding those texts.
  const auto& bar = platform::Windows.at(0).status_parts;
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_EQ(bar[0].width, 5000);
  EXPECT_EQ(bar[1].width, 3000);
  EXPECT_EQ(bar[2].width, -1);
  EXPECT_EQ(bar[1].text, "File: ");
  // Compared with the stored text, not a newly made date, so a run across midnight still agrees.
  EXPECT_EQ(bar[2].text, O.Status_Parts[2]);
  // The start screen: the heading in the large font, the two lines below it in the smaller one.
  struct Line {
    std::string text;
    double height;
  };
  std::vector<Line> drawn;
  for (const platform::Primitive& p : platform::Windows.at(0).drawing.primitives)
    if (p.kind == platform::Primitive_Kind::Text) {
      EXPECT_EQ(p.font_family, 103) << p.text;
      drawn.push_back({p.text, p.char_height});
    }
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].text, "Ombrel Program 04.06");
  EXPECT_NEAR(drawn[0].height, 0.1, 1e-9);
  EXPECT_EQ(drawn[1].text, "A graphical tool for Fourier Maps");
  EXPECT_EQ(drawn[2].text, "(X-ray & Neutron Data)");
  for (int i : {1, 2}) EXPECT_NEAR(drawn[i].height, 0.05, 1e-9) << drawn[i].text;

  // The plot window's menu keeps and puts back these states.
  Save_Menu_States(O);
  // Both items are set opposite to their fresh state, so the restore is tested in both directions:
  // Plot back to off, Print_File back to on.
  Set_Menu_Item(Cmd::Plot, true);
  Set_Menu_Item(Cmd::Print_File, false);
  Restore_Menu_States(O);
  EXPECT_FALSE(Menu_Item_Enabled(Cmd::Plot));
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Print_File));
}

TEST_F(Shell_Test, QuitAsksAboutSettingsOnlyWhenTheyChanged) {
  fs::current_path(home);
  begin(platform::Script{}.menu(Cmd::Quit));
  Start_Ombrel(O, {});
  EXPECT_EQ(Run_Ombrel_Loop(O), 0);
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(fs::exists(home / ".tvs" / "ombrel.set"));
  // The last folder is written at every exit.
  std::ifstream in(home / ".ombrel_dir");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, home.string());

  // Answer_Yes must come last: each pass first deletes ombrel.set, and the start after the loop
  // needs the file that this answer saved.
  for (int answer : {2, platform::Answer_Yes}) {
    SCOPED_TRACE(answer);
    fs::remove(home / ".tvs" / "ombrel.set");
    begin(platform::Script{}.menu(Cmd::About).dialog(About_Dialog, {}, 1).event({platform::Event_Close_Request, 0, 0}).box(answer));
    Start_Ombrel(O, {});
    O.Shell.settings_changed = true;
    O.Colours.colour_set = 2;
    Run_Ombrel_Loop(O);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "Do you want to save the present settings?");
    EXPECT_EQ(fs::exists(home / ".tvs" / "ombrel.set"), answer == platform::Answer_Yes);
    // Nothing left over means that the About dialog, the close request and the answer to the
    // question were all used.
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
  // What was saved is read at the next start.
  begin(platform::Script{});
  Start_Ombrel(O, {});
  EXPECT_EQ(O.Colours.colour_set, 2);
}

TEST_F(Shell_Test, ClosingTheListingWindowForgetsIt) {
  // The close request carries 5, the number given to listing_window below; Exit then ends the
  // loop.
  begin(platform::Script{}.event({platform::Event_Close_Request, 0, 5}).menu(Cmd::Exit));
  Start_Ombrel(O, {});
  O.Shell.listing_window = 5;
  Run_Ombrel_Loop(O);
  EXPECT_EQ(O.Shell.listing_window, -1);
}

// Print File: the file chosen, then the text-print options; Cancel at either step prints
// nothing, OK at both prints the file with the orientation chosen.
TEST_F(Shell_Test, PrintFileAsksForThePrintOptionsAfterTheFile) {
  const fs::path text = home / "job.inp";
  std::ofstream(text) << "TITLE one\nGRID 10 10 10\n";
  struct Case {
    platform::Script script;
    std::vector<std::string> options, prints;
  };
  const std::string landscape = text.string() + " -> printer scripted (2 text lines, landscape)";
  // Each case lists the records expected: a cancelled file choice never reaches the options,
  // cancelled options leave one record but no print, and OK at both gives one of each. The file's
  // two newline-ended lines give the "2 text lines" of the print record.
  Case cases[] = {
      {platform::Script{}.cancel_file(), {}, {}},
      {platform::Script{}.file(text.string()).cancel_print_options(), {"(cancelled)"}, {}},
      {platform::Script{}.file(text.string()).print_options(true), {"landscape"}, {landscape}},
  };
  for (Case& c : cases) {
    ombrel_test::install_scripted(std::move(c.script));
    pull_kit::Reset_Kit();
    Print_Fourier_File();
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    std::vector<std::string> options, prints;
    for (const auto& r : platform::Scripted.of("print-options")) options.push_back(r.detail);
    for (const auto& r : platform::Scripted.of("print")) prints.push_back(r.detail);
    EXPECT_EQ(options, c.options);
    EXPECT_EQ(prints, c.prints);
  }
  // Installing a script starts a new record, so only the last case's file dialog is counted here,
  // not three.
  const auto asked = platform::Scripted.of("file-dialog");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].detail.rfind("Print Fourier Files", 0), 0u) << asked[0].detail;
  fs::remove_all(home);
}

TEST_F(Shell_Test, HelpFileAndStatusDate) {
  Init_Ombrel_State(O);
  // An empty suite_dir gives no help file name at all, rather than a path starting at the root.
  EXPECT_EQ(Help_File_Name(O), "");
  O.Shell.suite_dir = "/opt/suite";
  EXPECT_EQ(Help_File_Name(O), "/opt/suite/Html/fourier.html");
  O.Shell.os_kind = "WIND";
  O.Shell.path_sep = '\\';
  O.Shell.suite_dir = "C:\\Suite";
  EXPECT_EQ(Help_File_Name(O), "C:\\Suite\\Help\\fourier.chm");
  O.Shell.suite_dir.clear();
  // With false as second argument the name is built even from an empty suite_dir, leaving just the
  // part below it.
  EXPECT_EQ(Help_File_Name(O, false), "\\Help\\fourier.chm");
  // Day and month are padded with a blank to two columns, so 5 and 3 give a text as long as 21 and
  // 12 do: ten characters.
  EXPECT_EQ(Status_Date(5, 3, 2026), " 5- 3-2026");
  EXPECT_EQ(Status_Date(21, 12, 2026), "21-12-2026");
}

}  // namespace
