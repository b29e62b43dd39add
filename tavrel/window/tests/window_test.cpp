// Tests of the windowed build through the scripted backend: message services, the path
// routine, the stop-request poll, and whole runs of the PbSO4 example from the menu (normal
// run, run again, sequential mode, edit), compared with the console program's files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/dialogs.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/run_state.h"
#include "tavrel/window/main_window.h"
#include "tavrel/window/progress_plot.h"
#include "tavrel/window/stop_request.h"
#include "tavrel/window/window_messages.h"
#include "tavrel/window/window_run.h"
#include "tavrel/window/window_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tavrel/window/tests/window_test_support.h"

namespace fs = std::filesystem;
using namespace tavrel::window;
using platform::Script;
using namespace tavrel::window::testing;

namespace {

TEST(WindowState, SplitPathGivesFolderWithItsSeparatorAndName) {
  struct Case {
    const char *path, *name, *folder;
  } cases[] = {{"/a/b/x.pcr", "x.pcr", "/a/b/"}, {"x.pcr  ", "x.pcr", ""}, {"/a/b/", "", "/a/b/"}, {"/x", "x", "/"}};
  Window_State().Dir_Separator = '/';
  for (const Case& c : cases) {
    std::string name = "old", folder = "old";
    Split_Path(c.path, name, folder);
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
  }
}

TEST(WindowMessages, LinesReachThePaneOrTheLogAndBoxesCarryTheirTitles) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("messages");
  Window_Session s(dir, Script{}.box().box().box());
  Start_Window(tavrel::job::Current(), {});
  tavrel::Write_Message(tavrel::job::Current(), " The program proceeds with final calculations");
  tavrel::Write_Message(tavrel::job::Current(), " => Normal end...Details in x.log file");
  tavrel::Write_Message(tavrel::job::Current(), "");
  J.Status.Message_Unit = tavrel::Log_Unit;
  file_units::open(tavrel::Log_Unit, "x.log", file_units::Mode::Write);
  tavrel::Write_Message(tavrel::job::Current(), " only in the log");
  file_units::close(tavrel::Log_Unit);
  J.Status.Message_Unit = tavrel::Screen_Unit;
  const std::string pane = s.pane_text();
  EXPECT_NE(pane.find(" => The program proceeds with final calculations\r\n"), std::string::npos) << pane;
  EXPECT_NE(pane.find(" => Normal end...Details in x.log file\r\n"), std::string::npos);
  EXPECT_EQ(pane.find("only in the log"), std::string::npos);
  EXPECT_NE(read_file("x.log").find(" only in the log"), std::string::npos);

  // A question of the refinement code gets a blank answer.
  std::string answer = "old";
  tavrel::Read_Console_Line(tavrel::job::Current(), answer);
  EXPECT_EQ(answer, "");

  // A line for a unit that is not open reaches the pane, not the program's standard output.
  J.Status.Message_Unit = tavrel::Log_Unit;
  tavrel::Write_Message(tavrel::job::Current(), " the log is closed");
  J.Status.Message_Unit = tavrel::Screen_Unit;
  EXPECT_NE(s.pane_text().find(" => the log is closed\r\n"), std::string::npos) << s.pane_text();

  Error_Message_Box("! Error opening the x.pcr file !");
  Error_Message_Box("text", std::string(90, 'T'));
  // A fatal stop shows its box and ends the program with the stop's status; its text is only
  // in the box.
  J.Status.Message_Unit = tavrel::Log_Unit;
  file_units::open(tavrel::Log_Unit, "x.log", file_units::Mode::Write);
  const std::string before = s.pane_text();
  try {
    Window_Run_Stop(tavrel::job::Current(), tavrel::Program_Stop{" Program interrupted", 3});
    ADD_FAILURE() << "the program went on after the stop";
  } catch (const platform::Scripted_Stop& stop) {
    EXPECT_EQ(stop.status, 3);
  }
  EXPECT_EQ(s.pane_text(), before);
  EXPECT_EQ(read_file("x.log").find("Program interrupted"), std::string::npos);
  EXPECT_EQ(platform::Scripted.records.back().kind, "stop");
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].box.title, "Error Message");
  EXPECT_EQ(boxes[0].box.icon, platform::Icon_Exclamation);
  EXPECT_EQ(boxes[1].box.title, std::string(80, 'T'));
  EXPECT_EQ(boxes[2].box.title, "Stop/Warning Box");
  EXPECT_EQ(boxes[2].box.text, " Program interrupted");
  EXPECT_EQ(boxes[2].box.icon, platform::Icon_Stop);
}

TEST(WindowMessages, WindowFormsOfTheComposedLines) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("forms");
  Window_Session s(dir, Script{});
  Start_Window(tavrel::job::Current(), {});
  ASSERT_EQ(J.Status.Message_Style, tavrel::Message_Form::Window);
  struct Case {
    const char* text;
    int ival;
    double rval;
    int mode;
    const char *window, *console;
  } cases[] = {
      {" The program proceeds", 0, 0.0, -1, " => The program proceeds", " =>  The program proceeds"},
      {"Plain   ", 0, 0.0, -1, " =>Plain", " => Plain"},
      {" => Normal end", 0, 0.0, -1, " => Normal end", " => Normal end"},
      {"", 0, 0.0, -1, "  ", "  "},
      {" ===> CYCLE:", 12, 0.0, 1, "    ===> CYCLE:      12", "    ===> CYCLE:      12"},
      {" Chi2:", 0, 1234.56, 2, " => Chi2:   1235.", " => Chi2:       1234.5600"},
      {" Both:", 3, -0.25, 3, " => Both:       3and  -0.2500", " => Both:       3and          -0.2500"},
      {" Big:", 0, 12345.6, 2, " => Big:  0.1235E+05", " => Big:      12345.6000"},
      {" Small:", 0, 0.05, 2, " => Small:  0.5000E-01", " => Small:          0.0500"},
      {" None", 3, 1.0, 9, " => None", " => None"},
  };
  for (const Case& c : cases) {
    const auto line = [&] {
      return c.mode < 0 ? tavrel::Message_Line(tavrel::job::Current(), c.text) : tavrel::Message_Num_Line(tavrel::job::Current(), c.text, c.ival, c.rval, c.mode);
    };
    J.Status.Message_Style = tavrel::Message_Form::Window;
    EXPECT_EQ(line(), c.window) << '"' << c.text << '"';
    J.Status.Message_Style = tavrel::Message_Form::Console;
    EXPECT_EQ(line(), c.console) << '"' << c.text << '"';
  }
  J.Status.Message_Style = tavrel::Message_Form::Window;
  // The composed number line is cut to its 132-character buffer.
  EXPECT_EQ(tavrel::Message_Num_Line(tavrel::job::Current(), std::string(140, 'x'), 1, 0.0, 1).size(), 132u);

  // Through the seam: an empty text is an empty pane line, a number line in the window form.
  platform::Windows[Window_State().Text_Pane].text.clear();
  tavrel::Write_Message(tavrel::job::Current(), "");
  tavrel::Write_Message_Num(tavrel::job::Current(), " Chi2:", 0, 1234.56, 2);
  EXPECT_EQ(s.pane_text(), "\r\n => Chi2:   1235.\r\n");
}

TEST(WindowMessages, AStopMessageThatDoesNotStopShowsItsBoxOnly) {
  const fs::path dir = scratch("stop_box");
  Window_Session s(dir, Script{}.box());
  Start_Window(tavrel::job::Current(), {});
  platform::Windows[Window_State().Text_Pane].text.clear();
  tavrel::Write_Message_Stop(tavrel::job::Current(), " Singular Matrix!!  ", false);
  EXPECT_EQ(s.pane_text(), "");
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, " Singular Matrix!!");
  EXPECT_EQ(boxes[0].box.title, "Stop/Warning Box");
  EXPECT_EQ(boxes[0].box.icon, platform::Icon_Stop);
  // A stop still ends the run through its exception.
  EXPECT_THROW(tavrel::Write_Message_Stop(tavrel::job::Current(), " Fatal", true), tavrel::Program_Stop);
}

TEST(StopRequest, OnlyTheExactPhrasesOnTheFirstLineAct) {
  const fs::path dir = scratch("stop");
  Window_Session s(dir, Script{}.box().box());
  Start_Window(tavrel::job::Current(), {});
  tavrel::job::Current().Control.NCY = 7;
  struct Case {
    const char* file;
    int boxes;
    int cycle;
  } cases[] = {
      {"TAVREL STOP REQUIRED\n", 1, 3},        {"   TAVREL STOP REQUIRED  \n", 1, 3},
      {"TAVREL STOP REQUIRED NOW\n", 0, 3},    {"tavrel stop required\n", 0, 3},
      {"WAITING COMMAND\nTAVREL STOP REQUIRED\n", 0, 3}, {"\n", 0, 3},
      {"TAVREL FINISH REQUIRED\n", 0, 8},      {"  TAVREL FINISH REQUIRED\r\n", 0, 8},
      {nullptr, 0, 3},
  };
  std::size_t boxes = 0;
  for (const Case& c : cases) {
    fs::remove("tavrel.tmp");
    if (c.file) std::ofstream("tavrel.tmp") << c.file;
    int cycle = 3;
    tavrel::Check_Stop_Request(tavrel::job::Current(), cycle);  // through the hook the program installed
    boxes += static_cast<std::size_t>(c.boxes);
    EXPECT_EQ(cycle, c.cycle) << (c.file ? c.file : "no file");
    EXPECT_EQ(platform::Scripted.of("box").size(), boxes) << (c.file ? c.file : "no file");
    if (c.file) {
      EXPECT_EQ(read_file("tavrel.tmp"), c.file);  // the file is only read
    }
  }
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text, "TAVREL INTERRUPTED");
  EXPECT_EQ(platform::Scripted.of("box")[0].box.title, "Stop/Warning Box");
  // TAVREL names the folder of the file.
  fs::create_directories("suite");
  setenv("TAVREL", (dir / "suite").c_str(), 1);
  EXPECT_EQ(Stop_Request_Path(), (dir / "suite" / "tavrel.tmp").string());
  std::ofstream("suite/tavrel.tmp") << "TAVREL FINISH REQUIRED\n";
  int cycle = 1;
  tavrel::Check_Stop_Request(tavrel::job::Current(), cycle);
  EXPECT_EQ(cycle, 8);
  unsetenv("TAVREL");
}

TEST(WindowRun, Chi2LineColumns) {
  const std::string l = Chi2_Line("scan1.dat", 1.234);
  EXPECT_EQ(l.substr(5, 22), " ## Tavrel processing ");
  EXPECT_EQ(l.substr(59, 9), ": Chi2 = ");
  EXPECT_EQ(l.substr(68), "    1.23");
}

TEST(MainWindow, ShortenFactorFromTheDimensionFile) {
  const fs::path dir = scratch("dim");
  struct Case {
    const char* text;
    double factor;
  } cases[] = {{"shorten = 0.5 ! window\n", 0.5}, {"shorten 0.5\n", 0.7}, {"shorten = x\n", 0.7}, {"MaxPOINT=100\n", 0.7}};
  for (const Case& c : cases) {
    std::ofstream(dir / "tavrel.dim") << c.text;
    EXPECT_DOUBLE_EQ(Read_Shorten_Factor((dir / "tavrel.dim").string()), c.factor) << c.text;
  }
  Window_Session s(dir, Script{});
  std::ofstream(dir / "tavrel.dim") << "shorten = 0.5\n";
  platform::Scripted.screen = {1920, 1080};
  Start_Window(tavrel::job::Current(), {});
  EXPECT_EQ(Window_State().Main_State.Width, 960);
  EXPECT_EQ(Window_State().Main_State.Height, 540);
}

// ---- Whole runs of the PbSO4 example ----

bool prepare_example(const fs::path& dir) {
  const fs::path shared = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA";
  const fs::path own = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "PBSO4.XRA";
  const fs::path source = fs::exists(shared) ? shared : own;
  if (!fs::exists(source)) return false;
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", dir / "pbso4.pcr",
                fs::copy_options::overwrite_existing);
  fs::copy_file(source, dir / "PBSO4.XRA", fs::copy_options::overwrite_existing);
  return true;
}

int run_console(const fs::path& dir, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "r", stdin) || !freopen("stdout.txt", "w", stdout)) _exit(127);
    std::vector<std::string> copy = args;
    std::vector<char*> argv{const_cast<char*>(TAVREL_EXE)};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TAVREL_EXE, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file without its lines of dates, times and elapsed time.
std::string without_clock(const fs::path& p) {
  static const std::regex clock(R"((Date|Time|CPU|minutes|seconds|Run finished|Started|Ended))");
  std::istringstream in(read_file(p));
  std::string out;
  for (std::string l; std::getline(in, l);)
    if (!std::regex_search(l, clock)) out += l + "\n";
  return out;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

TEST(WindowedRefinement, PbSO4FromTheMenuMatchesTheConsoleProgram) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("pbso4"), console = scratch("pbso4_console");
  if (!prepare_example(dir) || !prepare_example(console))
    GTEST_SKIP() << "PBSO4.XRA is neither in " << KSX_SHARED_DATA << "/pbso4 nor in the example folder";
  ASSERT_EQ(run_console(console, {"pbso4", "PBSO4.XRA"}), 0) << read_file(console / "stdout.txt");

  // Load: the control file, then the data file (PBSO4.XRA is not among the expected names).
  Window_Session s(dir, Script{}.file((dir / "pbso4.pcr").string()).file((dir / "PBSO4.XRA").string()));
  Start_Window(tavrel::job::Current(), {});
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Load}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(J.Status.File_Names(0), "pbso4");
  EXPECT_EQ(J.Status.File_Names(1), "PBSO4");
  EXPECT_EQ(J.Status.Data_Ext(1), ".XRA");

  // The same results and files as the console program.
  for (const char* f : {"pbso4.sum", "pbso4.out", "pbso4.prf"}) {
    ASSERT_TRUE(fs::exists(dir / f)) << f;
    EXPECT_EQ(without_clock(dir / f), without_clock(console / f)) << f;
  }
  EXPECT_EQ(read_file(dir / "pbso4.pcr"), read_file(console / "pbso4.pcr"));

  // Message lines in the text pane, the banner first.
  const std::string pane = s.pane_text();
  EXPECT_NE(pane.find("(Multi_Pattern:  Linux-version)"), std::string::npos);
  EXPECT_NE(pane.find("Convergence reached at this CYCLE"), std::string::npos) << pane;

  // The live plot: one drawing per cycle and one at the end, each with its cycle and chi2.
  const auto plots = platform::Scripted.of("plot");
  const int cycles = count_of(pane, "Writing results for cycle");
  ASSERT_GT(cycles, 1);
  EXPECT_GE(static_cast<int>(plots.size()), cycles);
  const std::regex title(R"(Cycle: *(\d+)     Chi2: *([0-9.E+-]+) *PBSO4\.XRA)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(plots[0].detail, m, title)) << plots[0].detail;
  EXPECT_EQ(m[1], "1");
  ASSERT_TRUE(std::regex_search(plots[cycles - 1].detail, m, title)) << plots[cycles - 1].detail;
  EXPECT_EQ(m[1], std::to_string(cycles));
  const platform::Plot& last = *s.pane_plot();
  ASSERT_EQ(last.curves.size(), 4u);
  EXPECT_EQ(last.curves[0].colour, platform::rgb(255, 0, 0));  // observed
  EXPECT_EQ(last.curves[1].colour, platform::rgb(0, 0, 0));    // calculated
  EXPECT_EQ(last.curves[2].colour, platform::rgb(0, 0, 255));  // difference
  EXPECT_EQ(last.curves[3].colour, platform::rgb(0, 128, 0));  // reflections
  EXPECT_GT(last.curves[0].x.size(), 5000u);
  EXPECT_GT(last.curves[3].x.size(), 300u);
  EXPECT_EQ(last.x_label, "2Theta");
  EXPECT_LT(last.y_min, 0.0);

  // Run again: the same files again, the plot starting from the full range.
  const std::string first_sum = without_clock(dir / "pbso4.sum");
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Run}));
  EXPECT_EQ(count_of(s.pane_text(), "Convergence reached at this CYCLE"), 2);
  EXPECT_EQ(read_file(dir / ".tavrel_dir"), dir.string() + "/\npbso4\n");

  // Right button: full range; a zoom drag: a smaller x range.
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Mouse_Down, 3, Window_State().Plot_Pane, 0.5, 0.5}));
  const double full = s.pane_plot()->x_max - s.pane_plot()->x_min;
  // The listing names the cycle at which the refinement converged.
  const std::regex reached(R"(Convergence reached at this CYCLE !!!!: CYCLE No\. *(\d+))");
  const std::string text = s.pane_text();
  std::string converged_at;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), reached); it != std::sregex_iterator(); ++it)
    converged_at = (*it)[1];
  ASSERT_FALSE(converged_at.empty());
  EXPECT_LT(std::stoi(converged_at), J.Control.NCY);
  // Its final pass counts as cycle NCY, which the plot drawn after the run shows.
  ASSERT_TRUE(std::regex_search(s.pane_plot()->title, m, title))
      << s.pane_plot()->title;
  EXPECT_EQ(std::stoi(m[1]), J.Control.NCY);
  // The moves and the release are asked for only while the zoom rectangle is dragged.
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Mouse_Down, 1, Window_State().Plot_Pane, 0.3, 0.3}));
  EXPECT_TRUE(platform::message_enabled(platform::Event_Mouse_Move));
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Mouse_Move, 0, Window_State().Plot_Pane, 0.4, 0.6}));
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Mouse_Up, 1, Window_State().Plot_Pane, 0.5, 0.7}));
  EXPECT_FALSE(platform::message_enabled(platform::Event_Mouse_Move));
  EXPECT_FALSE(platform::message_enabled(platform::Event_Mouse_Up));
  const double zoomed = s.pane_plot()->x_max - s.pane_plot()->x_min;
  EXPECT_NEAR(zoomed, full * 0.2 / 0.7, full * 1e-9);

  // Edit: the suite's editor on the control file, with an argument vector.
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Edit}));
  const auto starts = platform::Scripted.of("process");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].argv, (std::vector<std::string>{"scribon", "pbso4.pcr"}));

  EXPECT_FALSE(Handle_Event(tavrel::job::Current(), {platform::Event_Close_Request, 0}));
  fs::remove_all(dir);
  fs::remove_all(console);
}

TEST(WindowedRefinement, SequentialSeriesFromTheDialog) {
  const fs::path dir = scratch("pbso4_seq");
  if (!prepare_example(dir)) GTEST_SKIP() << "PBSO4.XRA is not available";
  // Two data files of a series; the second one missing number is passed over.
  fs::copy_file(dir / "PBSO4.XRA", dir / "scan1.XRA");
  fs::copy_file(dir / "PBSO4.XRA", dir / "scan3.XRA");
  fs::copy_file(dir / "pbso4.pcr", dir / "seq.pcr");
  Window_Session s(dir, Script{}.dialog(101, {{1007, "seq"}, {1009, "scan"}, {1011, "XRA"}, {1014, "1"},
                                              {1015, "3"}, {1017, "1"}}, 1));
  Start_Window(tavrel::job::Current(), {});
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Sequential}));
  EXPECT_EQ(tavrel::job::Current().Status.Seq_Mode, 1);
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Load}));
  const std::string pane = s.pane_text();
  EXPECT_NE(pane.find(" ## Tavrel processing scan1.XRA"), std::string::npos) << pane;
  EXPECT_NE(pane.find(" ## Tavrel processing scan3.XRA"), std::string::npos) << pane;
  EXPECT_LT(pane.find("scan1.XRA"), pane.find("scan3.XRA"));
  EXPECT_NE(pane.find("Number of processed files:       2"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("Convergence reached"), std::string::npos);  // the runs write into the log
  const std::string log = read_file(dir / "seq.log");
  EXPECT_NE(log.find(" => Analysis of data files of code: scan"), std::string::npos);
  EXPECT_NE(log.find("Convergence reached at this CYCLE"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "scan1.prf"));
  EXPECT_TRUE(fs::exists(dir / "scan3.prf"));
  EXPECT_FALSE(fs::exists(dir / "seq.out"));
  EXPECT_FALSE(fs::exists(dir / "seq.sum"));
  fs::remove_all(dir);
}

// The series' log that is a data file of the series or its control file (a link, a hard link)
// is refused by name before anything is written, and the series does not start.
TEST(WindowedRefinement, SequentialLogThatIsAnInputIsRefused) {
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard);
    const fs::path dir = scratch("pbso4_seq_log");
    if (!prepare_example(dir)) GTEST_SKIP() << "PBSO4.XRA is not available";
    fs::copy_file(dir / "PBSO4.XRA", dir / "scan1.XRA");
    fs::copy_file(dir / "pbso4.pcr", dir / "seq.pcr");
    const std::string input = hard ? "seq.pcr" : "scan1.XRA";
    const std::string before = read_file(dir / input);
    if (hard)
      fs::create_hard_link(dir / input, dir / "seq.log");
    else
      fs::create_symlink(input, dir / "seq.log");
    Window_Session s(dir, Script{}.dialog(101, {{1007, "seq"}, {1009, "scan"}, {1011, "XRA"}, {1014, "1"},
                                                {1015, "1"}, {1017, "1"}}, 1)
                                 .box());
    Start_Window(tavrel::job::Current(), {});
    EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Sequential}));
    EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Load}));
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].box.text, "! Error opening the seq.log file ! (the same file as the input " + input + ")");
    EXPECT_EQ(read_file(dir / input), before);
    EXPECT_FALSE(fs::exists(dir / "scan1.prf"));
    fs::remove_all(dir);
  }
}

// A series whose job meets a singular pivot (y of Pb on the mirror plane refined) shows the
// stop's box and ends the program, not with "Normal end".
TEST(WindowedRefinement, SequentialSeriesStopsAtASingularPivot) {
  const fs::path dir = scratch("pbso4_seq_failed");
  if (!prepare_example(dir)) GTEST_SKIP() << "PBSO4.XRA is not available";
  fs::copy_file(dir / "PBSO4.XRA", dir / "scan1.XRA");
  fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / "pbso4_pb_y.pcr", dir / "seq.pcr");
  Window_Session s(dir, Script{}.dialog(101, {{1007, "seq"}, {1009, "scan"}, {1011, "XRA"}, {1014, "1"},
                                              {1015, "1"}, {1017, "1"}}, 1)
                               .box());  // the singular-matrix box
  Start_Window(tavrel::job::Current(), {});
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Sequential}));
  EXPECT_THROW(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Load}), platform::Scripted_Stop);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].box.text.find("Singular Matrix!!"), std::string::npos) << boxes[0].box.text;
  EXPECT_EQ(platform::Scripted.of("stop").at(0).detail, "1");
  EXPECT_EQ(s.pane_text().find("=> Normal end"), std::string::npos) << s.pane_text();
  fs::remove_all(dir);
}

// A result file of the series that cannot be kept (its numbered name is taken by a folder) is
// named in the pane, and the series does not end as normal.
TEST(WindowedRefinement, SequentialSeriesNamesAResultFileItCouldNotKeep) {
  const fs::path dir = scratch("pbso4_seq_copy");
  if (!prepare_example(dir)) GTEST_SKIP() << "PBSO4.XRA is not available";
  fs::copy_file(dir / "PBSO4.XRA", dir / "scan1.XRA");
  fs::copy_file(dir / "pbso4.pcr", dir / "seq.pcr");
  fs::create_directories(dir / "scan1.prf");
  Window_Session s(dir, Script{}.dialog(101, {{1007, "seq"}, {1009, "scan"}, {1011, "XRA"}, {1014, "1"},
                                              {1015, "1"}, {1017, "1"}}, 1));
  Start_Window(tavrel::job::Current(), {});
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Sequential}));
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Load}));
  const std::string pane = s.pane_text();
  EXPECT_NE(pane.find(" => Error copying file: seq.prf to scan1.prf"), std::string::npos) << pane;
  EXPECT_NE(read_file(dir / "seq.log").find(" => Error copying file: seq.prf to scan1.prf"), std::string::npos);
  EXPECT_NE(pane.find("=> Abnormal end...Details in seq.log file"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("=> Normal end"), std::string::npos) << pane;
  s.remove_folder = true;
}

// The example with Ls2 = -4 in its output line, so that the stop-request file is polled.
void ask_for_polls(const fs::path& pcr) {
  std::string text = read_file(pcr);
  const std::string from = "   0   0   1   0   0   0   0   0   0   1  12";
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "   0   0   1   0   0   0  -4   0   0   1  12");
  std::ofstream(pcr) << text;
}

// A normal run from the window makes Ls2 of pattern 1 4 (the live plot), so the poll works in
// the runs of a sequential series, which read Ls2 as the control file gives it.
TEST(WindowedRefinement, StopRequestFilePolledAfterEachCycle) {
  const fs::path dir = scratch("pbso4_poll");
  if (!prepare_example(dir)) GTEST_SKIP() << "PBSO4.XRA is not available";
  ask_for_polls(dir / "pbso4.pcr");
  fs::copy_file(dir / "PBSO4.XRA", dir / "scan1.XRA");
  fs::copy_file(dir / "pbso4.pcr", dir / "start.pcr");
  {
    // A finish request: the first cycle is the last; the run goes on to its final output.
    Window_Session s(dir, Script{});
    std::ofstream("tavrel.tmp") << "TAVREL FINISH REQUIRED\n";
    Start_Window(tavrel::job::Current(), {"seq", "pbso4", "scan.XRA", "1", "1"});
    const std::string log = read_file("pbso4.log");
    EXPECT_NE(log.find(" Termination forced by user at cycle       1"), std::string::npos) << log;
    EXPECT_NE(log.find(" The program proceeds with final calculations"), std::string::npos);
    EXPECT_EQ(log.find("Writing results for cycle       2"), std::string::npos);
    EXPECT_NE(s.pane_text().find("Number of processed files:       1"), std::string::npos);
  }
  {
    // A stop request: the box after every cycle, and the run goes on when it is closed.
    fs::copy_file(dir / "start.pcr", dir / "pbso4.pcr", fs::copy_options::overwrite_existing);
    Script boxes;
    for (int k = 0; k < 40; ++k) boxes.box();
    Window_Session s(dir, boxes);
    std::ofstream("tavrel.tmp") << "  TAVREL STOP REQUIRED\n";
    Start_Window(tavrel::job::Current(), {"seq", "pbso4", "scan.XRA", "1", "1"});
    const std::string log = read_file("pbso4.log");
    const auto shown = platform::Scripted.of("box");
    EXPECT_EQ(static_cast<int>(shown.size()), count_of(log, "Writing results for cycle"));
    ASSERT_GT(shown.size(), 1u);
    EXPECT_EQ(shown[0].box.text, "TAVREL INTERRUPTED");
    EXPECT_NE(log.find("Convergence reached at this CYCLE"), std::string::npos);
  }
  fs::remove_all(dir);
}

// A run that stops (here: a control file cut short) shows its box and ends the program; the
// stop's text is not written to the pane, and the control file is left as it was.
TEST(WindowedRefinement, ARunThatStopsEndsTheProgramAfterItsBox) {
  const fs::path dir = scratch("pbso4_stop");
  if (!prepare_example(dir)) GTEST_SKIP() << "PBSO4.XRA is not available";
  const std::string good = read_file(dir / "pbso4.pcr");
  const std::string cut = good.substr(0, good.size() / 3);
  std::ofstream(dir / "pbso4.pcr") << cut;
  Window_Session s(dir, Script{}.box());
  EXPECT_THROW(Start_Window(tavrel::job::Current(), {"pbso4", "PBSO4.XRA"}), platform::Scripted_Stop);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "Stop/Warning Box");
  ASSERT_FALSE(fixfmt::trimmed(boxes[0].box.text).empty());
  EXPECT_EQ(s.pane_text().find(fixfmt::trimmed(boxes[0].box.text)), std::string::npos) << s.pane_text();
  EXPECT_EQ(platform::Scripted.of("stop").at(0).detail, "1");
  EXPECT_EQ(read_file(dir / "pbso4.pcr"), cut);
  s.remove_folder = true;
}

// Mode > Sequential, Run, Cancel: the plot is cleared and the series starts from a blank
// control-file code, so no series runs and no log is written.
TEST(WindowedRefinement, ACancelledSeriesClearsThePlotAndRunsNothing) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("pbso4_seq_cancel");
  if (!prepare_example(dir)) GTEST_SKIP() << "PBSO4.XRA is not available";
  Window_Session s(dir, Script{}.dialog(101, {}, 2));
  Start_Window(tavrel::job::Current(), {"pbso4", "PBSO4.XRA"});
  ASSERT_TRUE(s.pane_plot().has_value());
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Sequential}));
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Run}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_FALSE(s.pane_plot().has_value());
  EXPECT_EQ(J.Status.File_Names(0), "");
  EXPECT_EQ(J.Status.Data_Ext(1), "");
  EXPECT_FALSE(fs::exists(dir / "pbso4.log"));
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  // The files were loaded before: Edit PCR starts the editor on the blank code's file.
  EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Edit}));
  EXPECT_EQ(platform::Scripted.of("process").at(0).argv, (std::vector<std::string>{"scribon", ".pcr"}));
  s.remove_folder = true;
}

// The control file in one folder, its data file chosen in another: the data file's folder
// becomes the start and working folder and the names keep no folder, so the run looks for its
// control file there and ends with its box.
TEST(WindowedRefinement, ADataFileFromAnotherFolderMovesTheWorkingFolder) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("pbso4_folders");
  if (!prepare_example(dir)) GTEST_SKIP() << "PBSO4.XRA is not available";
  fs::create_directories(dir / "job");
  fs::create_directories(dir / "data");
  fs::rename(dir / "pbso4.pcr", dir / "job" / "pbso4.pcr");
  fs::rename(dir / "PBSO4.XRA", dir / "data" / "PBSO4.XRA");
  Window_Session s(dir, Script{}.file((dir / "data" / "PBSO4.XRA").string()).box());
  EXPECT_THROW(Start_Window(tavrel::job::Current(), {(dir / "job" / "pbso4.pcr").string()}), platform::Scripted_Stop);
  EXPECT_EQ(J.Status.File_Names(0), "pbso4");
  EXPECT_EQ(J.Status.File_Names(1), "PBSO4");
  EXPECT_EQ(J.Status.Data_Ext(1), ".XRA");
  EXPECT_EQ(fs::current_path(), dir / "data");
  EXPECT_EQ(Window_State().Start_Folder, (dir / "data").string() + "/");
  EXPECT_EQ(platform::Scripted.of("box").size(), 1u);
  s.remove_folder = true;
}

// Two sessions of the program one after another in one process, each in a folder of its own:
// the first starts with a faulty series command, loads and runs the example, zooms and exits;
// the second starts without arguments and sees none of it (series command, folders, plot),
// then runs a job of its own and keeps only its own folder.
TEST(WindowedRefinement, ASecondSessionStartsFromNoneOfTheFirstsState) {
  const fs::path a = scratch("session_a"), b = scratch("session_b");
  if (!prepare_example(a)) GTEST_SKIP() << "PBSO4.XRA is not available";
  fs::copy_file(a / "pbso4.pcr", b / "second.pcr");
  fs::copy_file(a / "PBSO4.XRA", b / "second.XRA");
  {
    Window_Session s(a, Script{}.box().file((a / "pbso4.pcr").string()).file((a / "PBSO4.XRA").string()));
    // The faulty series command ends the program; the scripted stop hands control back, and
    // the session goes on to leave more of its state behind.
    EXPECT_THROW(Start_Window(tavrel::job::Current(), {"seq", "ctl", "scan.dat", "x"}), platform::Scripted_Stop);
    EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Normal}));
    EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Load}));
    const Window_Program_State& W = Window_State();
    EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Mouse_Down, 1, W.Plot_Pane, 0.3, 0.3}));
    EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Mouse_Up, 1, W.Plot_Pane, 0.5, 0.7}));
    // What the second session must not see.
    EXPECT_EQ(W.Sequential_Command, "x");  // what was left of it at the error
    EXPECT_EQ(W.Start_Folder, a.string() + "/");
    EXPECT_EQ(W.Suite_Folder, a.string() + "/");
    EXPECT_TRUE(W.Plot_Title.ends_with(" PBSO4.XRA")) << W.Plot_Title;
    EXPECT_TRUE(W.Plot_Bitmap.has_value());
    EXPECT_GT(W.Plot_Limits.XMIN, 1.0);
    EXPECT_FALSE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Exit}));
  }
  {
    Window_Session s(b, Script{}.file((b / "second.pcr").string()).file((b / "second.XRA").string()));
    Start_Window(tavrel::job::Current(), {});
    const Window_Program_State& W = Window_State();
    EXPECT_EQ(W.Sequential_Command, "");
    EXPECT_EQ(W.Start_Folder, "");
    EXPECT_EQ(W.Suite_Folder, b.string() + "/");
    EXPECT_EQ(W.Main_State.Last_Folder_Path, (b / ".tavrel_dir").string());
    EXPECT_FALSE(W.Main_State.Files_Loaded);
    EXPECT_EQ(W.Plot_Title, "");
    EXPECT_FALSE(W.Plot_Bitmap.has_value());
    EXPECT_FALSE(W.Plot_Initialised);
    EXPECT_FALSE(W.Plot_Reset_Pending);
    EXPECT_DOUBLE_EQ(W.Plot_Limits.XMIN, 0.0);
    EXPECT_DOUBLE_EQ(W.Plot_Limits.XMAX, 1.0);
    EXPECT_EQ(tavrel::job::Current().Status.Seq_Mode, 0);
    // Nothing of the first session's plot is shown again.
    EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Expose, 0, W.Plot_Pane}));
    EXPECT_TRUE(platform::Scripted.of("plot").empty());

    EXPECT_TRUE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Load}));
    EXPECT_TRUE(platform::Scripted.of("box").empty());
    EXPECT_TRUE(W.Plot_Title.ends_with(" second.XRA")) << W.Plot_Title;
    EXPECT_EQ(W.Start_Folder, b.string() + "/");
    EXPECT_EQ(s.pane_text().find("cmd_line=ctl"), std::string::npos) << s.pane_text();
    EXPECT_FALSE(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Exit}));
  }
  EXPECT_EQ(read_file(a / ".tavrel_dir"), a.string() + "/\npbso4\n");
  EXPECT_EQ(read_file(b / ".tavrel_dir"), b.string() + "/\nsecond\n");
  fs::remove_all(a);
  fs::remove_all(b);
}

// A series whose log cannot be written does not run: its details would be lost.
TEST(WindowedRefinement, ASeriesWithoutItsLogDoesNotRun) {
  const fs::path dir = scratch("seq_no_log");
  std::ofstream(dir / "ctl.pcr") << "title\n!Job\n   0   5\n";
  std::ofstream(dir / "scan1.dat") << "1\n";
  fs::create_directories(dir / "ctl.log");
  Window_Session s(dir, Script{}.box());
  EXPECT_NO_THROW(Start_Window(tavrel::job::Current(), {"seq", "ctl", "scan.dat", "1", "1"}));
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "! Error opening the ctl.log file ! (Is a directory)");
  EXPECT_EQ(s.pane_text().find("Tavrel processing"), std::string::npos) << s.pane_text();
  EXPECT_EQ(tavrel::job::Current().Status.Message_Unit, tavrel::Screen_Unit);
  s.remove_folder = true;
}

TEST(WindowedRefinement, MissingControlFileShowsItsBoxesAndEndsTheProgram) {
  // Started with a code whose control file is missing: the error box, then the run's stop box,
  // and the program ends. Only the forms pcr, PCR, Pcr and PCr of the extension are cut, and
  // only a whole extension: nothing.pcr_old is not nothing.pcr.
  struct Case { const char* word; const char* file; } cases[] = {
      {"nothing", "nothing.pcr"}, {"nothing.PCR", "nothing.pcr"}, {"nothing.Pcr", "nothing.pcr"},
      {"nothing.pCr", "nothing.pCr.pcr"}, {"nothing.pcr_old", "nothing.pcr_old.pcr"}, {"cj2_1.0", "cj2_1.0.pcr"}};
  for (const Case& c : cases) {
    const fs::path dir = scratch("missing");
    Window_Session s(dir, Script{}.box().cancel_file().box());
    EXPECT_THROW(Start_Window(tavrel::job::Current(), {c.word}), platform::Scripted_Stop);
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 2u) << c.word;
    EXPECT_EQ(boxes[0].box.text, std::string("! Error opening the ") + c.file + " file !");
    EXPECT_EQ(boxes[1].box.title, "Stop/Warning Box");
    EXPECT_NE(boxes[1].box.text.find(c.file), std::string::npos) << boxes[1].box.text;
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    s.remove_folder = true;
  }
}

// A control file chosen in "Load" without the pcr extension is not the control file of the job
// named by its stem: the run names the missing control file and pbso4.pcr is not run.
TEST(WindowedRefinement, LoadOfAFileWithoutThePcrExtensionRunsNoOtherJob) {
  const fs::path dir = scratch("pbso4_txt");
  if (!prepare_example(dir)) GTEST_SKIP() << "PBSO4.XRA is not available";
  fs::copy_file(dir / "pbso4.pcr", dir / "pbso4.txt");
  const std::string before = read_file(dir / "pbso4.pcr");
  Window_Session s(dir, Script{}.file((dir / "pbso4.txt").string()).file((dir / "PBSO4.XRA").string()).box());
  Start_Window(tavrel::job::Current(), {});
  EXPECT_THROW(Handle_Event(tavrel::job::Current(), {platform::Event_Menu, Item_Load}), platform::Scripted_Stop);
  EXPECT_EQ(tavrel::job::Current().Status.File_Names(0), "pbso4.txt");
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].box.text.find("pbso4.txt.pcr"), std::string::npos) << boxes[0].box.text;
  EXPECT_FALSE(fs::exists(dir / "pbso4.sum"));
  EXPECT_EQ(read_file(dir / "pbso4.pcr"), before);
  s.remove_folder = true;
}

}  // namespace
