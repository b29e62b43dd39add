// The editor's settings file, the programs it starts (the refinement program, the external
// text editor, the user tools) and its output-option dialog, through the scripted backend.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/environment.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/editor.h"
#include "scribon/editor_shell.h"
#include "scribon/scribon_state.h"
#include "scribon/tests/editor_test_support.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace {

namespace fs = std::filesystem;
using namespace scribon;
using editor_test_support::box_texts;
using editor_test_support::read_file;
using editor_test_support::scratch;
using editor_test_support::write_file;

// The editor keeps its settings under $HOME: every test process gets a home of its own.
struct Scratch_Home {
  fs::path dir;
  Scratch_Home() {
    std::error_code ec;
    dir = fs::temp_directory_path(ec) / ("scribon_home_" + std::to_string(::getpid()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    ::setenv("HOME", dir.c_str(), 1);
    ::unsetenv("TAVREL");
  }
  ~Scratch_Home() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
const Scratch_Home home;

const fs::path settings_file() { return home.dir / ".tvs" / "scribon.set"; }

// The shared session, which also removes the settings file the editor wrote.
struct Session : editor_test_support::Session {
  using editor_test_support::Session::Session;
  ~Session() { fs::remove(settings_file()); }
};

std::vector<std::vector<std::string>> processes() {
  std::vector<std::vector<std::string>> p;
  for (const auto& r : platform::Scripted.of("process")) p.push_back(r.argv);
  return p;
}

void copy_pbso4(const fs::path& dir, const std::string& name = "pbso4.pcr") {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / name,
                fs::copy_options::overwrite_existing);
}

// A stand-in program: writes its arguments one a line into args.txt beside it and, given
// rewrite, replaces the title of the control file named by its first argument.
fs::path stand_in(const fs::path& dir, const std::string& name, bool rewrite) {
  const fs::path p = dir / name;
  std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (dir / "args.txt").string() + "\"\n";
  if (rewrite) script += "cp \"$1.pcr\" seen.pcr\n{ echo 'Rewritten by the run'; tail -n +2 \"$1.pcr\"; } > \"$1.tmp\" && mv \"$1.tmp\" \"$1.pcr\"\n";
  write_file(p, script);
  ::chmod(p.c_str(), 0755);
  return p;
}

std::vector<std::string> lines_of(const fs::path& p) {
  std::vector<std::string> l;
  std::ifstream in(p);
  for (std::string s; std::getline(in, s);) l.push_back(s);
  return l;
}

}  // namespace

// ---- Settings ----

// Each case: the settings file, then what the reader takes from it.
TEST(EditorSettings, KeysValuesAndToolsAsRead) {
  struct Case {
    std::string text, editor, tavrel;
    int tools;
    std::string command1, text1;
  };
  const std::string twelve = [] {
    std::string t;
    for (int i = 1; i <= 12; ++i) t += "Tools Defined = prog" + std::to_string(i) + " Text= P" + std::to_string(i) + "\n";
    return t + "  Editor = late\n";
  }();
  // A program path beyond the old 80-column line is kept whole.
  const std::string long_path = "/opt/" + std::string(120, 'p') + "/tavrel";
  const Case cases[] = {
      {"   Editor =    gedit  \n  Tavrel = /opt/bin/tavrel\n", "gedit", "/opt/bin/tavrel", 0, "", ""},
      {"  Tavrel = " + long_path + "\n", "", long_path, 0, "", ""},
      {"Editor notepad\n", "Editor notepad", "", 0, "", ""},
      {"editor = lower\n! Editor = comment\n\n", "", "", 0, "", ""},
      {"Tools Defined = xterm -e top Text= Top\n", "", "", 1, "xterm -e top", "Top"},
      {"Tools Defined = abcdefghij klmnopqrst uvwxyz1234\n", "", "", 1, "abcdefghij klmnopqrst uvwxyz1234",
       "abcdefghij klmnopqrs"},
      {"Tools without an equals sign\n", "", "", 0, "", ""},
      {"Tools Defined Text= Top\n", "", "", 1, "", "Top"},
      {"Editor = first\r\nEditor = second\r\n", "second", "", 0, "", ""},
      {twelve, "", "", 10, "prog1", "P1"},
      // The line is taken as 80 characters: a caption is cut there, and a "Text=" beyond them is
      // not seen (the command's first 20 characters are its caption).
      {"Tools Defined = top" + std::string(50, ' ') + "Text= CAPTIONLONGER\n", "", "", 1, "top", "CAPTI"},
      {"Tools Defined = top" + std::string(70, ' ') + "Text= X\n", "", "", 1, "top", "top"},
      // A command beyond them is kept whole, with its caption.
      {"Tools Defined = " + long_path + " Text= Long\n", "", "", 1, long_path, "Long"},
      // A key and its value wholly beyond them are read from the whole line: taken as a blank
      // line, the program set there would not be the one started.
      {std::string(80, ' ') + "Tavrel = /opt/bin/tavrel\n", "", "/opt/bin/tavrel", 0, "", ""},
  };
  const fs::path dir = scratch("settings_read");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Session s(dir);
    write_file(settings_file(), c.text);
    Read_Settings(Scribon());
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(Scribon().Editor_State.Op_System, "UNIX");
    EXPECT_EQ(Scribon().Editor_State.Settings_File, settings_file().string());
    EXPECT_EQ(Scribon().Editor_State.Editor, c.editor);
    EXPECT_EQ(Scribon().Editor_State.Tavrel, c.tavrel);
    EXPECT_EQ(Scribon().Editor_State.N_Tools, c.tools);
    if (c.tools > 0) {
      EXPECT_EQ(Scribon().Editor_State.Tools[0].Command, c.command1);
      EXPECT_EQ(Scribon().Editor_State.Tools[0].Menu_Text, c.text1);
    }
  }
}

// On Unix the start hands the browser setting, trimmed, to the windowing kit.
TEST(EditorSettings, TheBrowserSettingIsHandedToTheKitAtStart) {
  const fs::path dir = scratch("settings_browser");
  pull_kit::WHelpBrowser("");
  Session s(dir);
  write_file(settings_file(), "  Browser =   firefox  \n");
  Start_Editor(Scribon(), {});
  EXPECT_EQ(Scribon().Editor_State.Op_System, "UNIX");
  EXPECT_EQ(pull_kit::WInfoHelpBrowser(), "firefox");
  pull_kit::WHelpBrowser("");
}

// Without a file the refinement program is the default one; the file written at exit has the
// layout of the writer, and reading it back and writing again changes nothing.
TEST(EditorSettings, MissingFileDefaultsAndTheFileWrittenAtExit) {
  const fs::path dir = scratch("settings_write");
  {
    Session s(dir, platform::Script{}.menu(Cmd::Exit));
    Start_Editor(Scribon(), {});
    EXPECT_EQ(Scribon().Editor_State.Tavrel, "tavrel");
    EXPECT_EQ(Scribon().Editor_State.Help_Dir, "/scribon_htman/");
    EXPECT_EQ(Run_Editor_Loop(Scribon()), 0);
    ASSERT_TRUE(fs::exists(settings_file()));
    EXPECT_EQ(read_file(settings_file()),
              "! External ASCII Editor for Scribon\n  Editor = \n \n! Executable Tavrel program\n  Tavrel = tavrel\n \n"
              "! Browser for Linux version\n  Browser = \n \n! Last Directory Worked\n  LastDirectory = " +
                  dir.string() + "\n \n! External Programs\n \n");
  }
  // A file without a tavrel key: blank during the run, "tavrelw" when written.
  write_file(settings_file(), "! mine\n  Editor = vi\nTools Defined = xterm -e top Text= Top\nTools Defined = \"my tool\" -x\n");
  Session s(dir, platform::Script{}.menu(Cmd::Exit));
  Start_Editor(Scribon(), {});
  EXPECT_EQ(Scribon().Editor_State.Tavrel, "");
  Run_Editor_Loop(Scribon());
  const std::string written = read_file(settings_file());
  EXPECT_EQ(written.find("! mine"), std::string::npos);
  EXPECT_NE(written.find("\n  Tavrel = tavrelw\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n  Tools Defined = xterm -e top Text= Top\n  Tools Defined = \"my tool\" -x Text= \"my tool\" -x\n"),
            std::string::npos) << written;
  Read_Settings(Scribon());
  Write_Settings(Scribon());
  EXPECT_EQ(read_file(settings_file()), written);
}

// The Windows flavour keeps the file in the suite folder, or without one in the working folder
// of the moment, and writes no browser lines.
TEST(EditorSettings, WindowsFlavourPlacesTheFileByTheSuiteFolder) {
  const fs::path dir = scratch("settings_windows");
  Session s(dir);
  Start_Editor(Scribon(), {});
  Scribon().Editor_State.Op_System = "WIND";
  Scribon().Editor_State.Suite_Dir = "";
  EXPECT_EQ(Settings_File_Name(Scribon()), "scribon.set");
  EXPECT_EQ(Default_Tavrel(Scribon()), "tavrelw");
  Write_Settings(Scribon());
  const std::string text = read_file(dir / "scribon.set");
  EXPECT_EQ(text.find("Browser"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  Tavrel = tavrel\n \n! Last Directory Worked\n"), std::string::npos) << text;
  Scribon().Editor_State.Suite_Dir = dir.string();
  EXPECT_EQ(Settings_File_Name(Scribon()), (dir / "scribon.set").string());
  // A name past 250 characters is the settings file still, not a name cut inside it.
  const std::string suite = (dir / std::string(240, 's')).string();
  Scribon().Editor_State.Suite_Dir = suite;
  EXPECT_EQ(Settings_File_Name(Scribon()), suite + "/scribon.set");
}

// A suite folder longer than 80 characters is the folder of the help pages, whole.
TEST(EditorSettings, ALongSuiteFolderIsKeptWhole) {
  const fs::path dir = scratch("settings_long_suite");
  Session s(dir);
  const std::string suite = (home.dir / std::string(100, 's')).string();
  ::setenv("TAVREL", suite.c_str(), 1);
  Read_Settings(Scribon());
  ::unsetenv("TAVREL");
  EXPECT_EQ(Scribon().Editor_State.Suite_Dir, suite);
  EXPECT_EQ(Scribon().Editor_State.Help_Dir, suite + "/scribon_htman/");
}

// A line that cannot be read ends the reading without a word: what was read before it stays,
// the rest is not read, and the file written at exit keeps the settings read.
// A line holding control characters is a line like any other: the reading goes on after it.
TEST(EditorSettings, ALineWithControlCharactersDoesNotEndTheReading) {
  const fs::path dir = scratch("settings_bad");
  Session s(dir, platform::Script{}.menu(Cmd::Exit));
  write_file(settings_file(), "  Editor = vi\nTools Defined = top\nbin" + std::string(1, '\0') + "ary\n\x01\x02\n  Tavrel = x\n");
  Start_Editor(Scribon(), {});
  EXPECT_TRUE(box_texts().empty());
  EXPECT_EQ(Scribon().Editor_State.Editor, "vi");
  EXPECT_EQ(Scribon().Editor_State.N_Tools, 1);
  EXPECT_EQ(Scribon().Editor_State.Tavrel, "x");
  EXPECT_EQ(Run_Editor_Loop(Scribon()), 0);
  const std::string written = read_file(settings_file());
  EXPECT_NE(written.find("\n  Editor = vi\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n  Tavrel = x\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\n  Tools Defined = top Text= top\n"), std::string::npos) << written;
}

// A settings file that is a named pipe is not read (it would block the start): the editor says
// so and starts with its fields blank, as after a read error.
TEST(EditorSettings, ASettingsFileThatIsAPipeIsNotRead) {
  const fs::path dir = scratch("settings_fifo");
  Session s(dir, platform::Script{}.box());
  fs::remove(settings_file());
  fs::create_directories(settings_file().parent_path());
  ASSERT_EQ(::mkfifo(settings_file().c_str(), 0600), 0);
  Start_Editor(Scribon(), {});
  fs::remove(settings_file());
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find(settings_file().string() + " (not a regular file)"), std::string::npos) << box_texts()[0];
  // The file is there, so the refinement program's default of a missing file is not set.
  EXPECT_EQ(Scribon().Editor_State.Tavrel, "");
}

// The settings folder cannot be made (a file of its name): the exit still ends the program and
// says which file was not written.
TEST(EditorSettings, AFailedWriteIsReportedAndTheExitGoesOn) {
  const fs::path dir = scratch("settings_fail");
  fs::remove_all(home.dir / ".tvs");
  write_file(home.dir / ".tvs", "a file, not a folder");
  Session s(dir, platform::Script{}.menu(Cmd::Exit).box());
  Start_Editor(Scribon(), {});
  EXPECT_EQ(Run_Editor_Loop(Scribon()), 0);
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find(" => Error writing file: " + settings_file().string()), std::string::npos) << box_texts()[0];
  fs::remove(home.dir / ".tvs");
}

// The writer makes the settings folder in the home folder, never the home folder itself: with a
// home that does not exist nothing is made and the file is not written.
TEST(EditorSettings, OnlyTheSettingsFolderIsMadeNotTheHome) {
  const fs::path dir = scratch("settings_no_home");
  const fs::path gone = home.dir / "gone";
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {});
  ::setenv("HOME", gone.c_str(), 1);
  Write_Settings(Scribon());
  ::setenv("HOME", home.dir.c_str(), 1);
  EXPECT_FALSE(fs::exists(gone));
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find(" => Error writing file: " + (gone / ".tvs" / "scribon.set").string()), std::string::npos)
      << box_texts()[0];
  fs::remove_all(gone);
}

// ---- User tools ----

// Three tools: the menu lists first, third, second; choosing one starts its command only, split
// into words by the editor (quotes keep a word together); a missing program is reported.
TEST(EditorTools, UserDefinedMenuStartsTheToolChosen) {
  const fs::path dir = scratch("tools");
  write_file(settings_file(),
             "Tools Defined = first-tool a Text= First\nTools Defined = second-tool Text= Second\n"
             "Tools Defined = third-tool \"two words\" x Text= Third\n");
  Session s(dir, platform::Script{}.box());
  Start_Editor(Scribon(), {});
  const platform::Menu_Item* popup = nullptr;
  for (const auto& top : platform::Resources.menus[Root_Menu].items)
    for (const auto& m : top.items)
      if (m.popup && m.id == Cmd::User_Defined) popup = &m;
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->greyed);
  std::vector<std::pair<int, std::string>> items;
  for (const auto& m : popup->items) items.push_back({m.id, m.text});
  EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{40043, "First"}, {40146, "Third"}, {40145, "Second"}}));
  Menu_Command(40146);
  EXPECT_EQ(processes(), (std::vector<std::vector<std::string>>{{"third-tool", "two words", "x"}}));
  // Started for real, a program that does not exist is a message, not silence.
  platform::Scripted.run_processes = true;
  Menu_Command(40043);
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find("first-tool could not be started"), std::string::npos) << box_texts()[0];
}

// ---- The refinement program ----

// Tools > Tavrel on a saved control file: the program named in the settings gets the code and
// the data file as an argument vector, in the control file's folder; Yes to the question reads
// the control file it rewrote.
TEST(EditorRun, TheRefinementProgramRunsAndItsControlFileIsReloaded) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("run");
  fs::create_directories(dir / "data folder");
  copy_pbso4(dir, "my run.pcr");
  write_file(dir / "data folder" / "pat.xy", "1 2\n");
  const fs::path program = stand_in(dir, "fake tavrel", true);
  write_file(settings_file(), "  Tavrel = " + program.string() + "\n");
  Session s(dir, platform::Script{}
                     .file((dir / "data folder" / "pat.xy").string())  // no my run.dat: asked for
                     .box(platform::Answer_Yes),                        // reload
            true);
  Start_Editor(Scribon(), {"my run"});
  ASSERT_TRUE(box_texts().empty());
  // Edited after a save: the edit is not written before the run.
  ASSERT_TRUE(Save_Control_File(Scribon()));
  const std::string saved_title = fixfmt::trimmed(J.Control.Title);
  J.Control.Title = "Edited before the run";
  Menu_Command(Cmd::Tavrel);
  EXPECT_EQ(lines_of(dir / "args.txt"),
            (std::vector<std::string>{"my run", (dir / "data folder" / "pat.xy").string()}));
  ASSERT_EQ(processes().size(), 1u);
  EXPECT_EQ(processes()[0][0], program.string());
  EXPECT_EQ(fixfmt::trimmed(lines_of(dir / "seen.pcr").at(0)), saved_title);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Re-load PCR File?"});
  EXPECT_EQ(J.Control.Title, "Rewritten by the run");
  EXPECT_FALSE(Model_Changed(Scribon()));
  // The file read is the one shown: no question about an external change follows.
  External_Change_Check(Scribon());
  EXPECT_EQ(box_texts().size(), 1u);
}

// The suite's programs named without a folder (the refinement program of the settings, the
// Fourier and modes front-ends) are taken from beside the editor before the search path.
TEST(EditorRun, SuiteProgramsBesideTheEditorComeFirst) {
  const fs::path dir = scratch("run_beside");
  fs::create_directories(dir / "suite");
  copy_pbso4(dir, "x.pcr");
  write_file(dir / "x.dat", "1 2\n");
  const fs::path tavrel = stand_in(dir / "suite", "tavrel", false);
  for (const char* name : {"ombrel", "gmodalix"}) stand_in(dir / "suite", name, false);
  write_file(settings_file(), "  Tavrel = tavrel\n");
  Session s(dir, platform::Script{}.box(platform::Answer_No), true);
  platform::Program_Folder = (dir / "suite").string();
  Start_Editor(Scribon(), {"x"});
  Menu_Command(Cmd::Tavrel);
  Menu_Command(Cmd::Ombrel);
  Menu_Command(Cmd::Modalix);
  platform::Program_Folder.reset();
  ASSERT_EQ(processes().size(), 3u);
  EXPECT_EQ(processes()[0], (std::vector<std::string>{tavrel.string(), "x"}));
  EXPECT_EQ(processes()[1], (std::vector<std::string>{(dir / "suite" / "ombrel").string()}));
  EXPECT_EQ(processes()[2], (std::vector<std::string>{(dir / "suite" / "gmodalix").string()}));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Re-load PCR File?"});
}

// A settings file without the refinement program leaves the setting blank: the run starts the
// default program on the code, never a file that bears the control file's name as a program.
TEST(EditorRun, ABlankProgramSettingStartsTheDefaultProgram) {
  const fs::path dir = scratch("run_blank_program");
  fs::create_directories(dir / "suite");
  copy_pbso4(dir, "x.pcr");
  write_file(dir / "x.dat", "1 2\n");
  const fs::path tavrel = stand_in(dir / "suite", "tavrel", false);
  stand_in(dir, "x", false);
  write_file(settings_file(), "  Editor = vi\n");
  Session s(dir, platform::Script{}.box(platform::Answer_No));
  platform::Program_Folder = (dir / "suite").string();
  Start_Editor(Scribon(), {"x"});
  EXPECT_EQ(Scribon().Editor_State.Tavrel, "");
  Run_Tavrel(Scribon());
  platform::Program_Folder.reset();
  EXPECT_EQ(processes(), (std::vector<std::vector<std::string>>{{tavrel.string(), "x"}}));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Re-load PCR File?"});
}

// Which data file the run is given: none when the code's .dat exists or the job calculates,
// the bare name of one chosen beside the control file; No keeps the model, and the
// external-change check then offers the rewritten file once more.
TEST(EditorRun, DataFileQuestionAndDecliningTheReload) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("run_data");
  copy_pbso4(dir, "x.pcr");
  const fs::path program = stand_in(dir, "runner", true);
  write_file(settings_file(), "  Tavrel = " + program.string() + "\n");
  write_file(dir / "pat.dat", "1 2\n");
  Session s(dir, platform::Script{}
                     .file((dir / "pat.dat").string())
                     .box(platform::Answer_No)    // reload declined
                     .box(platform::Answer_No)    // the external change, declined too
                     .box(platform::Answer_No),   // second run: reload declined
            true);
  Start_Editor(Scribon(), {"x"});
  const std::string title = J.Control.Title;
  Run_Tavrel(Scribon());
  EXPECT_EQ(lines_of(dir / "args.txt"), (std::vector<std::string>{"x", "pat.dat"}));
  EXPECT_EQ(J.Control.Title, title);
  External_Change_Check(Scribon());
  EXPECT_EQ(box_texts().size(), 2u);
  EXPECT_NE(box_texts()[1].find("modified by external program"), std::string::npos);
  // A calculation (Job 2) is never asked for its data file.
  J.Control.Job(1) = 2;
  Run_Tavrel(Scribon());
  EXPECT_EQ(lines_of(dir / "args.txt"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// With no control file held, the file to run is chosen in a selector; the code stays blank, and
// the unsaved data are offered to a save selector first (cancelled here: nothing is written).
TEST(EditorRun, WithoutACodeTheFileToRunIsChosen) {
  const fs::path dir = scratch("run_chosen");
  fs::create_directories(dir / "work");
  copy_pbso4(dir / "work", "x.pcr");
  write_file(dir / "work" / "x.dat", "1 2\n");
  const fs::path program = stand_in(dir, "runner", false);
  write_file(settings_file(), "  Tavrel = " + program.string() + "\n");
  Session s(dir, platform::Script{}
                     .file((dir / "work" / "x.pcr").string())  // the file to run
                     .cancel_file()                            // the save selector
                     .box(platform::Answer_No),                // reload declined
            true);
  Start_Editor(Scribon(), {});
  New_Control_File(Scribon());
  Run_Tavrel(Scribon());
  EXPECT_EQ(lines_of(dir / "args.txt"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(Scribon().Editor_State.File_Code, "");
  EXPECT_EQ(fs::current_path(), dir / "work");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A chosen name without extension in a folder with a dot in its name is run as chosen, in its
// folder: cut at the folder's dot, the run would be another job's beside that folder, whose
// control file it would rewrite.
TEST(EditorRun, AChosenNameIsCutOnlyAtItsOwnDot) {
  const fs::path dir = scratch("run_dotted_folder");
  fs::create_directories(dir / "v1.2");
  copy_pbso4(dir / "v1.2", "x.pcr");
  copy_pbso4(dir, "v1.pcr");
  const std::string other = read_file(dir / "v1.pcr");
  const fs::path program = stand_in(dir, "runner", true);
  write_file(settings_file(), "  Tavrel = " + program.string() + "\n");
  {
    Session s(dir, platform::Script{}
                       .file((dir / "v1.2" / "x").string())  // the file to run, typed without extension
                       .cancel_file()                        // the save selector
                       .box(platform::Answer_No),            // reload declined
              true);
    Start_Editor(Scribon(), {});
    New_Control_File(Scribon());
    Run_Tavrel(Scribon());
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
  EXPECT_EQ(lines_of(dir / "args.txt"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(read_file(dir / "v1.pcr"), other);
  EXPECT_TRUE(fs::exists(dir / "v1.2" / "seen.pcr"));
  fs::remove_all(dir);
}

// Chosen paths longer than 512 characters are taken whole: the run gets the control file and
// the data file chosen, in the control file's folder.
TEST(EditorRun, LongChosenPathsAreTakenWhole) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("run_long_paths");
  const fs::path work = dir / std::string(200, 'a') / std::string(200, 'b') / std::string(200, 'c');
  const fs::path data = dir / std::string(200, 'd') / std::string(200, 'e') / std::string(200, 'f') / "pat.dat";
  fs::create_directories(work);
  copy_pbso4(work, "x.pcr");
  write_file(data, "1 2\n");
  ASSERT_GT((work / "x.pcr").string().size(), 512u);
  const fs::path program = stand_in(dir, "runner", false);
  write_file(settings_file(), "  Tavrel = " + program.string() + "\n");
  Session s(dir, platform::Script{}
                     .file((work / "x.pcr").string())  // the file to run
                     .cancel_file()                    // the save selector
                     .file(data.string())              // the data file
                     .box(platform::Answer_No),        // reload declined
            true);
  Start_Editor(Scribon(), {});
  New_Control_File(Scribon());
  J.Control.Job(1) = 0;
  Run_Tavrel(Scribon());
  EXPECT_EQ(lines_of(dir / "args.txt"), (std::vector<std::string>{"x", data.string()}));
  EXPECT_EQ(fs::current_path(), work);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A file name chosen blank starts no program: the refinement program would wait, unseen, for
// a name on the editor's input.
TEST(EditorRun, ABlankChosenNameStartsNothing) {
  const fs::path dir = scratch("run_blank_chosen");
  const fs::path program = stand_in(dir, "runner", false);
  write_file(settings_file(), "  Tavrel = " + program.string() + "\n");
  Session s(dir, platform::Script{}
                     .file("")        // the file to run
                     .cancel_file(),  // the save selector
            true);
  Start_Editor(Scribon(), {});
  New_Control_File(Scribon());
  Run_Tavrel(Scribon());
  EXPECT_TRUE(processes().empty());
  EXPECT_TRUE(box_texts().empty());
  EXPECT_FALSE(fs::exists(dir / "args.txt"));
}

// A run that fails shows in the window what the program printed; a run that ends well shows
// nothing of its own. The reload question follows both. No output file is left.
TEST(EditorRun, WhatAFailedRunPrintsIsShownBeforeTheReloadQuestion) {
  const fs::path dir = scratch("run_output");
  copy_pbso4(dir);
  write_file(dir / "pbso4.dat", "");
  const fs::path program = dir / "tavrel stand-in";
  write_file(program, "#!/bin/sh\necho ' Starting the run'\nif [ -f fail ]; then echo ' => Error opening file: PBSO4'; exit 1; fi\n"
                      "echo ' => Normal end, final calculations and writing...'\n");
  ::chmod(program.c_str(), 0755);
  write_file(settings_file(), "  Tavrel = " + program.string() + "\n");
  Session s(dir, platform::Script{}.box().box(platform::Answer_No).box(platform::Answer_No), true);
  Start_Editor(Scribon(), {"pbso4"});
  write_file(dir / "fail", "");
  Run_Tavrel(Scribon());
  ASSERT_EQ(box_texts().size(), 2u);
  EXPECT_NE(box_texts()[0].find("failed (exit status 1)"), std::string::npos) << box_texts()[0];
  EXPECT_NE(box_texts()[0].find(" => Error opening file: PBSO4"), std::string::npos) << box_texts()[0];
  EXPECT_EQ(box_texts()[1], "Re-load PCR File?");
  fs::remove(dir / "fail");
  Run_Tavrel(Scribon());
  ASSERT_EQ(box_texts().size(), 3u);
  EXPECT_EQ(box_texts()[2], "Re-load PCR File?");
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("run-output"), std::string::npos) << e.path();
}

// What the run writes on its standard error is shown too, in its place among the lines it
// printed.
TEST(EditorRun, WhatTheRunWritesOnStandardErrorIsShown) {
  const fs::path dir = scratch("run_stderr");
  copy_pbso4(dir);
  write_file(dir / "pbso4.dat", "");
  const fs::path program = dir / "tavrel stand-in";
  write_file(program, "#!/bin/sh\necho ' Starting the run'\necho ' => Error opening file: PBSO4' >&2\necho ' Stopped'\nexit 1\n");
  ::chmod(program.c_str(), 0755);
  write_file(settings_file(), "  Tavrel = " + program.string() + "\n");
  Session s(dir, platform::Script{}.box().box(platform::Answer_No), true);
  Start_Editor(Scribon(), {"pbso4"});
  Run_Tavrel(Scribon());
  ASSERT_EQ(box_texts().size(), 2u);
  EXPECT_NE(box_texts()[0].find(" Starting the run\r => Error opening file: PBSO4\r Stopped"), std::string::npos)
      << box_texts()[0];
}

// A refinement program that does not exist is a clear message, and the reload question still
// follows.
TEST(EditorRun, AMissingProgramIsReported) {
  const fs::path dir = scratch("run_missing");
  copy_pbso4(dir);
  write_file(dir / "pbso4.dat", "");
  const std::string program = (dir / "no-such-program").string();
  write_file(settings_file(), "  Tavrel = " + program + "\n");
  Session s(dir, platform::Script{}.box().box(platform::Answer_No), true);
  Start_Editor(Scribon(), {"pbso4"});
  EXPECT_EQ(Scribon().Editor_State.Tavrel, program);
  Run_Tavrel(Scribon());
  ASSERT_EQ(box_texts().size(), 2u);
  EXPECT_EQ(box_texts()[0], " => The program " + program + " could not be started (No such file or directory)");
  EXPECT_EQ(box_texts()[1], "Re-load PCR File?");
}

// The external text editor gets the file as its one argument and is waited for; a control file
// changed in it is offered for reloading when it ends.
TEST(EditorRun, TheExternalEditorGetsTheFile) {
  const fs::path dir = scratch("editor");
  copy_pbso4(dir);
  const fs::path editor = dir / "my editor";
  write_file(editor, "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n"
                     "{ echo 'Retitled in the editor'; tail -n +2 \"$1\"; } > t.tmp && mv t.tmp \"$1\"\n");
  ::chmod(editor.c_str(), 0755);
  write_file(settings_file(), "  Editor = " + editor.string() + "\n");
  Session s(dir, platform::Script{}.event(platform::Event{platform::Event_Menu, Cmd::View_Pcr}).box().menu(Cmd::Exit), true);
  Start_Editor(Scribon(), {"pbso4"});
  Run_Editor_Loop(Scribon());
  EXPECT_EQ(lines_of(dir / "args.txt"), (std::vector<std::string>{"./pbso4.pcr"}));
  ASSERT_EQ(box_texts().size(), 1u);
  EXPECT_NE(box_texts()[0].find("Re-load PCR File?"), std::string::npos);
  EXPECT_EQ(tavrel::job::Current().Control.Title, "Retitled in the editor");
}

// The manual and the help pages are looked up in the help folder under the suite's folder (under
// the root folder when TAVREL is not set): a missing file is named with its whole path, a file
// that is there is shown. A run file that is not there opens the viewer without a text.
TEST(EditorShell, ManualAndViewerNameTheFileThatIsMissing) {
  const fs::path dir = scratch("manual");
  editor_test_support::copy_example(dir);
  const fs::path index = dir / "suite" / "scribon_htman" / "index.htm";
  {
    Session s(dir, platform::Script{}.box().box().event(platform::Event{platform::Event_Close_Request, 0, 1}));
    Start_Editor(Scribon(), {"pbso4"});
    ASSERT_EQ(box_texts(), std::vector<std::string>{});
    Menu_Command(Cmd::Manual);
    Scribon().Editor_State.Suite_Dir = "suite";
    Scribon().Editor_State.Help_Dir = "suite/scribon_htman/";
    Menu_Command(Cmd::Manual);
    write_file(index, "<html></html>\n");
    Menu_Command(Cmd::Manual);
    // A run file that is not there: the viewer shows no text, until its close.
    Menu_Command(Cmd::View_Out);
    EXPECT_EQ(box_texts(), (std::vector<std::string>{
                               "The help file /scribon_htman/index.htm was not found.",
                               "The help file " + index.string() + " was not found."}));
    const auto help = platform::Scripted.of("help");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].detail, index.string());
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
  fs::remove_all(dir);
}
