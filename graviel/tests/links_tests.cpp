// Links to outside programs: command lines split into argument vectors, the status and
// stop-request file, and the refinement run (the real refinement program on an example, and
// recorded starts on small control files).
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "graviel_fixture.h"
#include "platform/push_kit/push_kit.h"
#include "graviel/base/dialog_builder.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/calc/hkl_generation.h"
#include "graviel/links/edit_files.h"
#include "graviel/links/links_state.h"
#include "graviel/links/program_runner.h"
#include "graviel/links/sequential_distances.h"
#include "graviel/links/sequential_hkl.h"
#include "graviel/links/sequential_plot.h"
#include "graviel/links/sequential_run.h"
#include "graviel/links/stop_file.h"
#include "graviel/links/system_applications.h"
#include "graviel/links/tavrel_run.h"
#include "graviel/links/user_programs.h"
#include "graviel/links/viewers.h"
#include "graviel/plot/help_texts.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/text_commands.h"
#include "platform/core/dialogs.h"
#include "platform/core/environment.h"
#include "tavrel/window/stop_request_file.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;
using graviel_test::write_file;

std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Chooses a further sequential list of the kind and cancels its dialog; the one curve shown stays.
void cancel_further_list(graviel::Graviel_Job& G, const fs::path& file, int dialog, const std::string& kind) {
  platform::Scripted.script = platform::Script{}.file(file.string()).dialog(dialog, {}, 2);
  platform::Scripted.next = 0;
  select_tvseq_file(G, kind);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Plot_State.Npat, 1);
}

struct Links : ::testing::Test {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  fs::path dir;
  void begin(const std::string& name, platform::Script script) {
    graviel_test::start(G, std::move(script), 6, 7000, 2000);
    dir = graviel_test::scratch(name);
    G.Plot_State.data_directory = dir.string() + "/";
    G.Links.file_name = File_Names{};
    G.Links.multi_NPAT = 0;
    G.Links.Tavrel = "tavrelw";
    G.Links.plot_prf = true;
    G.Links.edit_pcr = G.Links.edit_new = G.Links.edit_scribon = G.Links.draw_vzm = false;
    G.Settings.pcr_history = false;
    G.Links.system_browser = G.Links.system_PS_viewer = G.Links.system_PDF_reader = G.Links.system_BMP_viewer = G.Links.system_HGL_viewer =
        G.Links.system_CIF_viewer = "";
  }
  // TAVREL names a folder of the test holding a last-run file.
  void with_tavrel() {
    fs::create_directories(dir / "suite");
    write_file(dir / "suite" / "tavrel.dir", "old\nold\n");
    ::setenv("TAVREL", (dir / "suite").c_str(), 1);
    read_tavrel_environment(G);
  }
  // A stand-in refinement program running the shell lines given, set as the program to start.
  void stand_in(const std::string& lines) {
    const fs::path prog = dir / "seqtavrel";
    write_file(prog, "#!/bin/sh\n" + lines);
    fs::permissions(prog, fs::perms::owner_all);
    G.Links.Tavrel = prog.string();
  }
  // A sequential run of lab6.pcr (no TAVREL) by a stand-in refinement program running the shell
  // lines given, with the fields typed into its dialog; the plot's list dialog answered with OK.
  void run_series(const std::string& lines, std::vector<std::pair<int, std::string>> typed, int list_dialog,
                  std::vector<std::pair<int, std::string>> list_set) {
    stand_in(lines);
    read_tavrel_environment(G);
    G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
    platform::Scripted.script = platform::Script{}
                                    .box()
                                    .file((dir / "lab6.pcr").string())
                                    .dialog(Sequential_Dialog, std::move(typed), 1)
                                    .dialog(list_dialog, std::move(list_set), 1);
    platform::Scripted.next = 0;
    platform::Scripted.run_processes = true;
    run_tv_seq(G);
  }
  void TearDown() override {
    ::unsetenv("TAVREL");
    platform::Scripted.run_processes = false;
  }
};

TEST(CommandLine, WordsAreSplitByTheProgramWithQuotesGrouping) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"\"/opt/my progs/tavrel\" lab6 lab6.dat", {"/opt/my progs/tavrel", "lab6", "lab6.dat"}},
      {"  editor   \"a b.txt\"  ", {"editor", "a b.txt"}},
      {"prog; rm -rf x", {"prog;", "rm", "-rf", "x"}},  // no shell: the words are arguments
      {"prog \"\"", {"prog", ""}},
      {"", {}},
      {"\"unclosed arg", {"unclosed arg"}},
  };
  for (const auto& [line, words] : cases) EXPECT_EQ(split_command_line(line), words) << line;
}

TEST_F(Links, AMissingProgramIsReportedWithItsCommandLine) {
  begin("missing", platform::Script{}.box());
  platform::Scripted.run_processes = true;
  EXPECT_FALSE(start_command_line(G, "\"/no/such/program\" x", true));
  EXPECT_EQ(graviel_test::box_texts(),
            (std::vector<std::string>{"Unable to spawn process: \"/no/such/program\" x\nProgram /no/such/program was not found"}));
}

// A program that is neither in the suite's folder nor on the PATH is named under the command
// line, with where its path is set: the settings' line of a program graviel starts by its path,
// else the suite's folder or the PATH. A program that is there adds nothing.
TEST_F(Links, AProgramThatIsNotThereIsNamedWithWhereItsPathIsSet) {
  begin("not_there", platform::Script{});
  platform::Scripted.run_processes = true;
  const fs::path suite = dir / "suite";
  fs::create_directories(suite);
  write_file(suite / "failing", "#!/bin/sh\nexit 3\n");
  fs::permissions(suite / "failing", fs::perms::owner_all);
  const std::optional<std::string> kept_folder = platform::Program_Folder;
  const std::string kept_path = platform::environment_variable("PATH");
  platform::Program_Folder = suite.string();
  ::setenv("PATH", suite.c_str(), 1);
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  G.Links.treor = "mytreor";
  const std::string where = ", or put it in the suite's folder " + suite.string();
  const std::string set = "[RUN PROGRAMS] section of " + (dir / "graviel.set").string();
  struct Case {
    std::function<void()> run;
    std::string box;
  };
  const std::vector<Case> cases = {
      {[&] { execute(G, G.Links.num_dicvol, G.Links.dicvol, "run.dic"); },
       "Unable to spawn process: \"Wdicvol06\" \"run.dic\"\nProgram Wdicvol06 was not found: set its path on the DICVOL line of the " +
           set + where},
      {[&] { execute(G, G.Links.num_treor, G.Links.treor, "run.inp"); },
       "Unable to spawn process: \"mytreor\" \"run.inp\"\nProgram mytreor was not found: set its path on the TREOR line of the " +
           set + where},
      {[&] { start_arguments(G, {"nowhere"}, true); },
       "Unable to spawn process: nowhere\nProgram nowhere was not found: put it in the suite's folder " + suite.string() +
           " or in a folder of the PATH"},
  };
  for (const Case& c : cases) {
    platform::Scripted.script = platform::Script{}.box();
    platform::Scripted.next = 0;
    platform::Scripted.records.clear();
    c.run();
    EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{c.box});
  }
  platform::Scripted.records.clear();
  start_arguments(G, {"failing"}, true);  // there: started, its exit status is its own affair
  EXPECT_TRUE(graviel_test::box_texts().empty());
  platform::Program_Folder = kept_folder;
  ::setenv("PATH", kept_path.c_str(), 1);
}

TEST_F(Links, StatusAndStopRequestFileIsSharedWithTheRefinementProgram) {
  begin("tmp", platform::Script{});
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  // Without TAVREL writer and reader meet in the current folder; the reader creates nothing.
  int status = 7;
  lecture_tavrel_tmp(status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(dir / "tavrel.tmp"));
  const std::vector<std::pair<std::string, int>> cases = {
      {"WAITING COMMAND\n", 0},          {"  NORMAL END OF TAVREL  \n", 1}, {"TAVREL STOP REQUIRED\n", -1},
      {"tavrel stop required\n", -1},    {"TAVREL INTERRUPTED\n", -1},     {"\n", -1},
      {"", 0},  // a file without a line is read as running
      {"WAITING COMMAND\r\nNORMAL END OF TAVREL\n", 0},
  };
  for (const auto& [text, expected] : cases) {
    write_file(dir / "tavrel.tmp", text);
    lecture_tavrel_tmp(status);
    EXPECT_EQ(status, expected) << text;
  }
  EXPECT_FALSE(stop_refinement());
  EXPECT_EQ(lines_of(dir / "tavrel.tmp"), (std::vector<std::string>{"TAVREL STOP REQUIRED"}));
  // The refinement program's reader sees the stop request in the same file.
  EXPECT_EQ(tavrel_tmp::read_line(tavrel_tmp::path_in("", '/')), "TAVREL STOP REQUIRED");
  fs::current_path(old);
  // With TAVREL the file lies in that folder for both.
  fs::create_directories(dir / "suite");
  ::setenv("TAVREL", (dir / "suite/").c_str(), 1);
  write_waiting_command();
  EXPECT_EQ(lines_of(dir / "suite" / "tavrel.tmp"), (std::vector<std::string>{"WAITING COMMAND"}));
  EXPECT_EQ(tavrel_tmp::path_in((dir / "suite/").string(), '/'), (dir / "suite" / "tavrel.tmp").string());

  // The box of a file being loaded, titled with the file.
  G.Plot_State.current_file_name = "lab6.prf  ";
  create_reading_data_box(G, "process");
  const std::vector<platform::Record> shown = platform::Scripted.of("dialog-show");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].detail, std::to_string(reading_data_box) + " lab6.prf: modeless");
  EXPECT_EQ(platform::loaded_dialog(reading_data_box)->fields[0].text, "Processing data for plot. Please wait ...");
  // The stop box and the reading box share their parent window: each one's opening closes the
  // other, and the stop request closes both.
  stop_dialog_box();
  EXPECT_EQ(platform::loaded_dialog(reading_data_box), nullptr);
  create_reading_data_box(G, "read");
  EXPECT_EQ(platform::loaded_dialog(Stop_Box), nullptr);
  EXPECT_FALSE(stop_refinement());
  EXPECT_EQ(platform::loaded_dialog(reading_data_box), nullptr);
  create_reading_data_box(G, "read");
  close_reading_data_box();
  EXPECT_EQ(platform::loaded_dialog(reading_data_box), nullptr);
}

// The reading box follows an interactive load: "read", then "process" until the drawing; a
// failed load leaves none; a load of a command line or a command file shows none.
TEST_F(Links, ReadingBoxAccompaniesInteractiveLoads) {
  for (const bool silent : {false, true}) {
    begin("reading", platform::Script{}.box());
    write_file(dir / "a.xy", "10 1\n11 2\n12 3\n");
    write_file(dir / "bad.xy", "10 1\n11 x\n12 3\n");
    G.Plot_State.run_Graviel_by_command_line = silent;
    G.Plot_State.Num_file_format = 1;
    G.Plot_State.current_file_name = (dir / "a.xy").string();
    lecture_fichier(G);
    ASSERT_TRUE(G.Plot_State.Lecture_ok);
    if (silent) {
      EXPECT_TRUE(platform::Scripted.of("dialog-show").empty());
      EXPECT_EQ(platform::loaded_dialog(reading_data_box), nullptr);
    } else {
      EXPECT_EQ(platform::Scripted.of("dialog-show").size(), 2u);
      ASSERT_NE(platform::loaded_dialog(reading_data_box), nullptr);
      EXPECT_EQ(platform::loaded_dialog(reading_data_box)->fields[0].text, "Processing data for plot. Please wait ...");
    }
    dessin(G);
    EXPECT_EQ(platform::loaded_dialog(reading_data_box), nullptr);
    G.Plot_State.current_file_name = (dir / "bad.xy").string();
    lecture_fichier(G);
    EXPECT_FALSE(G.Plot_State.Lecture_ok);
    EXPECT_EQ(platform::loaded_dialog(reading_data_box), nullptr) << "a failed load leaves no box";
    G.Plot_State.run_Graviel_by_command_line = false;
  }
}

// The stop box's button asks the stop from the program's message loop; the stop question waits
// for the status to leave "running" (YES asks the stop, NO ends the wait); the waiting box ends
// with the refinement's end or its button and closes every stop box.
TEST_F(Links, StopBoxesOfferTheStopAndWaitForTheEnd) {
  constexpr int Yes = 103, No = 104;
  platform::Script s;
  s.push(Stop_Box, Stop_Button).event(platform::Event{platform::Event_Close_Request});  // the stop box
  s.timer(Status_Poll_Timer).push(Stop_Question_Box, Yes);                              // the question: YES
  s.push(Stop_Question_Box, No);                                                        // the question: NO
  s.timer(Status_Poll_Timer).push(wait_box, Continue_Button);                           // waiting, then the button
  begin("stop_boxes", std::move(s));
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  write_file(dir / "tavrel.tmp", "TAVREL STOP REQUIRED\n");  // a request left by an earlier run
  stop_dialog_box();
  EXPECT_EQ(lines_of(dir / "tavrel.tmp"), (std::vector<std::string>{"WAITING COMMAND"}));
  ASSERT_NE(platform::loaded_dialog(Stop_Box), nullptr);
  EXPECT_EQ(platform::find_field(*platform::loaded_dialog(Stop_Box), Stop_Button)->text, "Stop Tavrel refinement");
  push_kit::Set_Dialog_Handler([](const platform::Event& e) { stop_box_button(e.dialog, e.value); });
  push_kit::Run_Message_Loop();
  push_kit::Set_Dialog_Handler(nullptr);
  EXPECT_EQ(lines_of(dir / "tavrel.tmp"), (std::vector<std::string>{"TAVREL STOP REQUIRED"}));
  EXPECT_EQ(platform::loaded_dialog(Stop_Box), nullptr);

  stop_refinement_dialog_box();
  EXPECT_EQ(lines_of(dir / "tavrel.tmp"), (std::vector<std::string>{"TAVREL STOP REQUIRED"}));
  EXPECT_EQ(platform::loaded_dialog(Stop_Question_Box), nullptr);
  stop_refinement_dialog_box();
  EXPECT_EQ(lines_of(dir / "tavrel.tmp"), (std::vector<std::string>{"WAITING COMMAND"}));  // NO: no stop
  EXPECT_EQ(platform::loaded_dialog(Stop_Question_Box), nullptr);

  stop_dialog_box();
  waiting_box();  // "running" through one reading, then the button
  EXPECT_EQ(platform::loaded_dialog(wait_box), nullptr);
  EXPECT_EQ(platform::loaded_dialog(Stop_Box), nullptr);
  // The refinement has ended: the wait ends at once, asking nothing.
  write_file(dir / "tavrel.tmp", "NORMAL END OF TAVREL\n");
  waiting_box();
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(platform::loaded_dialog(wait_box), nullptr);
  fs::current_path(old);
}

// The real refinement program on the PbSO4 example: started with its argument vector in the
// working folder, waited for, its profile file loaded and drawn, the last-run file and the
// history written.
TEST_F(Links, RunTavrelRefinesTheExampleAndPlotsItsProfileFile) {
  const fs::path src = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray";
  platform::Script s;
  begin("run_pbso4", std::move(s));
  fs::copy_file(src / "pbso4.pcr", dir / "pbso4.pcr");
  fs::copy_file(src / "PBSO4.XRA", dir / "PBSO4.XRA");
  platform::Scripted.script = platform::Script{}.file((dir / "pbso4.pcr").string()).file((dir / "PBSO4.XRA").string());
  platform::Scripted.next = 0;
  with_tavrel();
  G.Links.Tavrel = TAVREL_EXE;
  G.Settings.pcr_history = true;
  platform::Scripted.run_processes = true;
  run_tavrel(G);

  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{TAVREL_EXE, "pbso4", "PBSO4.XRA"}));
  EXPECT_EQ(lines_of(dir / "suite" / "tavrel.dir"), (std::vector<std::string>{dir.string() + "/", "pbso4"}));
  // The history: separator, date, separator, the control file, separator.
  const std::vector<std::string> hist = lines_of(dir / "pbso4_pcr_history.lst");
  const std::vector<std::string> pcr = lines_of(dir / "pbso4.pcr");
  ASSERT_EQ(hist.size(), pcr.size() + 4);
  EXPECT_EQ(hist[0], "!" + std::string(80, '#'));
  EXPECT_EQ(hist[1].substr(0, 8), "! Date: ");
  EXPECT_EQ(hist[1].substr(18, 11), "     Time: ");  // five blanks after the year
  EXPECT_EQ(hist[3], trim(pcr[0]));
  EXPECT_EQ(hist.back(), hist[0]);

  // The profile file read back independently (the block layout of the example): the observed
  // counts follow the five header lines and are the first curve on screen.
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.current_file_name, (dir / "pbso4.prf").string());
  EXPECT_TRUE(G.Plot_State.file_type.RIETVELD && G.Plot_State.prof_fit_type.Tavrel);  // drawn as the refinement program's
  const std::vector<std::string> L = lines_of(dir / "pbso4.prf");
  ASSERT_GT(L.size(), 6u);
  std::istringstream h4(L[3]);
  int one = 0, npts = 0;
  h4 >> one >> npts;
  std::vector<double> obs;
  for (std::size_t k = 5; k < L.size() && static_cast<int>(obs.size()) < npts; ++k) {
    std::istringstream f(L[k]);
    for (double v; f >> v;) obs.push_back(v);
  }
  ASSERT_EQ(npts, 6001);
  ASSERT_EQ(G.Plot_State.Npat, 4);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), npts);
  for (int i = 1; i <= npts; i += 500) EXPECT_EQ(G.Graviel_Params.Y(i, 1), obs[static_cast<std::size_t>(i - 1)]) << i;
  EXPECT_FALSE(platform::Scripted.of("plot").empty() && platform::Scripted.of("draw").empty());
}

// Recorded starts: what the run gives the program for small control files.
TEST_F(Links, RunTavrelFindsTheDataFileAndTheRunCode) {
  struct Case {
    std::string chosen;                  // the file chosen in the dialog
    std::string pcr;                     // the control file's text (written as lab6.pcr)
    std::vector<std::string> files;      // further files of the folder
    std::vector<std::string> argv_tail;  // the words after the program; empty: nothing started
    std::string first_box;               // the first message box, or blank
  };
  const std::string job0 = "title\n! comment\n   0   5   1\n";
  const std::vector<Case> cases = {
      {"lab6.pcr", job0, {"lab6.uxd", "lab6.int"}, {"lab6", "lab6.uxd"}, ""},
      {"lab6.pcr", job0, {"lab61.int"}, {"lab6"}, ""},
      {"lab6.pcr", "title\n  -3  5\n", {"lab6.dat"}, {"lab6"}, ""},
      {"lab6.pcr", "title\nNPATT 2 1 1\nW_PAT 1 1\n   0   5\n", {"lab6.dat"}, {"lab6"}, ""},
      {"lab6.new", job0, {"lab6.dat"}, {"lab6", "lab6.dat"}, "Tavrel input file .NEW is copied to .PCR file before launching Tavrel"},
      {"lab6.txt", job0, {"lab6.dat"}, {"lab6", "lab6.dat"}, "Incorrect Tavrel input file: the corresponding lab6.PCR file will be used!"},
      {"lab6.pcr", "title\n! only\n! comments\n", {"lab6.dat"}, {}, ""},
      {"lab6.pcr", "title\n! c\n  x 5\n", {"lab6.dat"}, {}, "\"READ line\" error"},
  };
  for (const Case& c : cases) {
    begin("codes", platform::Script{}.file("").box().box());
    platform::Scripted.script = platform::Script{};
    platform::Scripted.script.file((dir / c.chosen).string()).box().box().box();
    platform::Scripted.next = 0;
    G.Links.plot_prf = false;
    if (c.chosen == "lab6.new") write_file(dir / "lab6.new", c.pcr); else write_file(dir / "lab6.pcr", c.pcr);
    for (const std::string& f : c.files) write_file(dir / f, "x\n");
    ::setenv("TAVREL", (dir / "nosuite").c_str(), 1);  // set, but without a last-run file
    read_tavrel_environment(G);
    run_tavrel(G);
    const std::vector<platform::Record> runs = platform::Scripted.of("process");
    if (c.argv_tail.empty()) {
      EXPECT_TRUE(runs.empty()) << c.pcr;
    } else {
      ASSERT_EQ(runs.size(), 1u) << c.pcr;
      std::vector<std::string> want{"tavrelw"};
      want.insert(want.end(), c.argv_tail.begin(), c.argv_tail.end());
      EXPECT_EQ(runs[0].argv, want) << c.pcr;
    }
    const std::vector<std::string> boxes = graviel_test::box_texts();
    if (c.first_box.empty()) {
      EXPECT_TRUE(boxes.empty()) << c.pcr << (boxes.empty() ? "" : boxes[0]);
    } else {
      ASSERT_FALSE(boxes.empty()) << c.pcr;
      EXPECT_EQ(boxes[0], c.first_box);
    }
    if (c.chosen == "lab6.new") {
      EXPECT_EQ(lines_of(dir / "lab6.pcr"), lines_of(dir / "lab6.new"));
    }
    EXPECT_FALSE(fs::exists(dir / "nosuite" / "tavrel.dir"));  // never created
  }
}

// A history file that cannot be opened is reported and ends the command: nothing is run. One
// that opens but takes no record is said, and the run still takes place.
TEST_F(Links, RunTavrelOnAHistoryFileThatCannotBeOpenedOrWritten) {
  struct Case {
    bool opens;  // the history file opens (onto a device that refuses every write)
    std::size_t runs;
    std::string box;
  };
  const std::vector<Case> cases = {{false, 0u, "! Problem !"}, {true, 1u, " => Error writing file: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    if (c.opens && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to refuse the record";
    begin("history", platform::Script{});
    write_file(dir / "lab6.pcr", "t\n 0 1\n");
    write_file(dir / "lab6.dat", "x\n");
    if (c.opens) {
      fs::create_symlink("/dev/full", dir / "lab6_pcr_history.lst");
    } else {
      fs::create_directory(dir / "lab6_pcr_history.lst");  // no file can be written there
    }
    ::setenv("TAVREL", (dir / "nosuite").c_str(), 1);
    read_tavrel_environment(G);
    G.Links.plot_prf = false;
    G.Settings.pcr_history = true;
    platform::Scripted.script = platform::Script{}.file((dir / "lab6.pcr").string()).box();
    platform::Scripted.next = 0;
    run_tavrel(G);
    EXPECT_EQ(platform::Scripted.of("process").size(), c.runs);
    const std::vector<std::string> boxes = graviel_test::box_texts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << boxes[0];
    if (!c.opens) {
      EXPECT_FALSE(G.Plot_State.Lecture_ok);
    }
    G.Settings.pcr_history = false;
    fs::remove(dir / "lab6_pcr_history.lst");
  }
}

// Names with blanks stay one argument each, for the console kind (through its batch file) too.
TEST_F(Links, RunTavrelKeepsNamesWithBlanksWhole) {
  for (const bool console : {false, true}) {
    begin("blanks", platform::Script{});
    write_file(dir / "my run.pcr", "t\n 0 1\n");
    write_file(dir / "my run.dat", "x\n");
    platform::Scripted.script = platform::Script{}.file((dir / "my run.pcr").string());
    platform::Scripted.next = 0;
    G.Links.plot_prf = false;
    ::setenv("TAVREL", (dir / "nosuite").c_str(), 1);
    read_tavrel_environment(G);
    G.Links.Tavrel = "/opt/my tools/tavrelw";
    G.Graviel_Params.version(G.Links.num_tavrel) = console ? "DOS version" : "Windows version";
    G.Graviel_Params.nb_dos_arg(G.Links.num_tavrel) = 0;
    run_tavrel(G);
    const std::vector<platform::Record> runs = platform::Scripted.of("process");
    ASSERT_EQ(runs.size(), 1u) << console;
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"/opt/my tools/tavrelw", "my run", "my run.dat"})) << console;
    G.Graviel_Params.version(G.Links.num_tavrel) = "Windows version";
  }
}

TEST_F(Links, RunTavrelWithoutTavrelRunsButCannotPlot) {
  begin("notavrel", platform::Script{});
  platform::Scripted.script = platform::Script{}.box().file((dir / "lab6.pcr").string()).box();
  platform::Scripted.next = 0;
  write_file(dir / "lab6.pcr", "t\n 0 1\n");
  write_file(dir / "lab6.dat", "x\n");
  read_tavrel_environment(G);
  run_tavrel(G);
  EXPECT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(graviel_test::box_texts(),
            (std::vector<std::string>{"No TAVREL environment variable has been defined: ",
                                      "No TAVREL environment variable defined : PRF file cannot be displayed !"}));
}

// A control file named in capitals is run as chosen: beside it a lab6.pcr of another job is
// neither run nor copied.
TEST_F(Links, AControlFileKeepsTheCaseOfItsName) {
  begin("case", platform::Script{});
  write_file(dir / "LAB6.PCR", "t\n 0 1\n");
  write_file(dir / "LAB6.dat", "x\n");
  write_file(dir / "lab6.pcr", "other job\n 2 1\n");
  read_tavrel_environment(G);
  G.Links.plot_prf = false;
  platform::Scripted.script = platform::Script{}.box().file((dir / "LAB6.PCR").string());
  platform::Scripted.next = 0;
  run_tavrel(G);
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"tavrelw", "LAB6", "LAB6.dat"}));

  platform::Scripted.script = platform::Script{}.box().file((dir / "LAB6.PCR").string()).dialog(Sequential_Dialog, {}, 2);
  platform::Scripted.next = 0;
  run_tv_seq(G);
  EXPECT_EQ(lines_of(dir / "LAB6_save.pcr"), lines_of(dir / "LAB6.PCR"));
  EXPECT_FALSE(fs::exists(dir / "lab6_save.pcr"));
}

// After the run: the profile file and the edit step come from the last-run file; without it
// nothing is plotted or edited. The run itself reads only the folder line of that file.
TEST_F(Links, RunTavrelAfterRunStepsFollowTheLastRunFile) {
  struct Case {
    std::string dir_text;                 // tavrel.dir; "-" when it is absent
    std::vector<std::string> scribon;     // the editor's argument vector; empty: not started
  };
  begin("afterrun", platform::Script{});
  const std::string pcr = (dir / "my run.pcr").string();
  const std::vector<Case> cases = {
      {dir.string() + "/\n", {"scribon", pcr}},                   // one line: the run reads its folder
      {"-", {}},                                                  // no last-run file: no plot, no edit
      {dir.string() + "/\nmy run\n", {"scribon", pcr}},           // a name with blanks stays one argument
  };
  for (const Case& c : cases) {
    begin("afterrun", platform::Script{});
    write_file(dir / "my run.pcr", "t\n 0 1\n");
    write_file(dir / "my run.dat", "x\n");
    fs::create_directories(dir / "suite");
    if (c.dir_text != "-") write_file(dir / "suite" / "tavrel.dir", c.dir_text);
    ::setenv("TAVREL", (dir / "suite").c_str(), 1);
    read_tavrel_environment(G);
    G.Plot_State.data_directory = "/nowhere/";
    platform::Scripted.script = platform::Script{}.file(pcr).box().box();
    platform::Scripted.next = 0;
    G.Links.plot_prf = true;
    G.Links.edit_scribon = true;
    G.Links.scribon = "scribon";
    run_tavrel(G);
    EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{}) << c.dir_text;
    const std::vector<platform::Record> runs = platform::Scripted.of("process");
    ASSERT_EQ(runs.size(), c.scribon.empty() ? 1u : 2u) << c.dir_text;
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"tavrelw", "my run", "my run.dat"})) << c.dir_text;
    if (!c.scribon.empty()) {
      EXPECT_EQ(runs[1].argv, c.scribon);
    }
    if (c.dir_text == "-") {
      EXPECT_FALSE(fs::exists(dir / "suite" / "tavrel.dir"));
    }
  }
  // The structure viewer reads both lines: of a one-line file it takes the folder; the missing
  // code is an end of file, which is no error.
  write_file(dir / "suite" / "tavrel.dir", dir.string() + "/sub/\n");
  G.Plot_State.data_directory = "/nowhere/";
  platform::Scripted.script = platform::Script{}.box();
  platform::Scripted.next = 0;
  platform::Scripted.records.clear();
  G.Links.file_name.VZM.clear();
  launch_vistrel(G, "manu");
  EXPECT_EQ(G.Plot_State.data_directory, dir.string() + "/sub/");
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{});
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv, std::vector<std::string>{"vistrel"});
}

// An empty last-run file is an end of file, not an error: the single and the sequential run and
// the structure viewer go on without a box and keep the working folder they had.
TEST_F(Links, AnEmptyLastRunFileIsNoError) {
  const std::vector<std::pair<std::string, std::function<void(Graviel_Job&)>>> commands = {
      {"run", [](Graviel_Job& J) { run_tavrel(J); }},
      {"sequential", [](Graviel_Job& J) { run_tv_seq(J); }},
      {"viewer", [](Graviel_Job& J) { launch_vistrel(J, "manu"); }},
  };
  for (const auto& [name, command] : commands) {
    begin("emptydir", platform::Script{});
    fs::create_directories(dir / "suite");
    write_file(dir / "suite" / "tavrel.dir", "");
    ::setenv("TAVREL", (dir / "suite").c_str(), 1);
    read_tavrel_environment(G);
    G.Plot_State.data_directory = "/kept/";
    G.Links.file_name.VZM.clear();
    platform::Scripted.script = platform::Script{}.cancel_file();
    platform::Scripted.next = 0;
    platform::Scripted.records.clear();
    command(G);
    EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{}) << name;
    EXPECT_EQ(G.Plot_State.data_directory, "/kept/") << name;
  }
}

// The folder line of the last-run file becomes the working folder as it stands, leading blanks
// kept, in the single and the sequential run and the structure viewer; a separator it lacks is
// added, so that the names joined onto it stay in that folder.
TEST_F(Links, TheLastRunFolderIsTakenAsTheLineHoldsIt) {
  const std::vector<std::pair<std::string, std::function<void(Graviel_Job&)>>> commands = {
      {"run", [](Graviel_Job& J) { run_tavrel(J); }},
      {"sequential", [](Graviel_Job& J) { run_tv_seq(J); }},
      {"viewer", [](Graviel_Job& J) { launch_vistrel(J, "manu"); }},
  };
  for (const auto& [name, command] : commands) {
    for (const int kind : {0, 1, 2}) {
      const bool left_blank = kind == 1;
      begin("asheld", platform::Script{});
      // A folder without its separator, one with leading blanks, and a blank line (no folder).
      const std::string folder = kind == 2 ? std::string() : left_blank ? "  " + dir.string() + "/sub/" : dir.string() + "/sub";
      fs::create_directories(dir / "suite");
      write_file(dir / "suite" / "tavrel.dir", folder + "  \nlab6\n");
      ::setenv("TAVREL", (dir / "suite").c_str(), 1);
      read_tavrel_environment(G);
      G.Links.file_name.VZM.clear();
      platform::Scripted.script = platform::Script{}.cancel_file();
      platform::Scripted.next = 0;
      platform::Scripted.records.clear();
      command(G);
      EXPECT_EQ(G.Plot_State.data_directory, kind == 0 ? folder + "/" : folder) << name;
    }
  }
}

// A last-run folder longer than 256 characters is kept whole: its first 256 characters here end
// at a separator, and the folder they name holds another job's structure file of the same name,
// which the viewer would show in place of the last run's.
TEST_F(Links, ALongLastRunFolderIsKeptWhole) {
  begin("longdir", platform::Script{});
  const std::size_t base = (dir / "").string().size();
  ASSERT_LT(base, 200u);
  const fs::path parent = dir / std::string(255 - base, 'p');  // with its separator: 256 characters
  const fs::path child = parent / std::string(40, 'c');
  fs::create_directories(child);
  write_file(parent / "lab61.vzm", "another job\n");
  write_file(child / "lab61.vzm", "the last run\n");
  fs::create_directories(dir / "suite");
  write_file(dir / "suite" / "tavrel.dir", child.string() + "/\nlab6\n");
  ::setenv("TAVREL", (dir / "suite").c_str(), 1);
  read_tavrel_environment(G);
  G.Links.file_name.VZM.clear();
  platform::Scripted.records.clear();
  launch_vistrel(G, "auto");
  EXPECT_EQ(G.Plot_State.data_directory, child.string() + "/");
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv,
            (std::vector<std::string>{"vistrel", (child / "lab61.vzm").string()}));
}

// The plot after a run takes the last-run folder whole, measured without its leading blanks: a
// line that leading blanks make longer than 256 characters still names its folder (cut first, it
// would name a shorter folder, and the profile file plotted would be another job's); a folder of
// 256 characters or more is refused and nothing is named.
TEST_F(Links, TheLastRunFolderForThePlotIsMeasuredWithoutItsLeadingBlanks) {
  begin("blankdir", platform::Script{});
  const std::size_t base = (dir / "").string().size();
  ASSERT_LT(base, 200u);
  const std::string folder = (dir / std::string(250 - base, 'r')).string() + "/";  // 251 characters
  fs::create_directories(dir / "suite");
  ::setenv("TAVREL", (dir / "suite").c_str(), 1);
  read_tavrel_environment(G);
  G.Plot_State.multi_pattern = false;
  write_file(dir / "suite" / "tavrel.dir", std::string(10, ' ') + folder + "\nlab6\n");
  get_dernier_fichier_pcr(G);
  EXPECT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Links.file_name.PCR, folder + "lab6.pcr");
  EXPECT_EQ(G.Plot_State.current_file_name, folder + "lab6.PRF");

  G.Links.file_name.PCR = "kept.pcr";
  write_file(dir / "suite" / "tavrel.dir", "  " + folder + std::string(5, 's') + "\nlab6\n");  // 256 characters
  get_dernier_fichier_pcr(G);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Links.file_name.PCR, "kept.pcr");
}

// A settings file without an editor takes the user's $VISUAL, else $EDITOR, else the desktop's
// opener.
TEST_F(Links, TheDefaultEditorIsTheUsers) {
  struct Case {
    const char *visual, *editor, *expected;
  };
  for (const Case& c : {Case{"gvim", "vi", "gvim"}, Case{nullptr, "kate", "kate"}, Case{"", "", "xdg-open"},
                        Case{nullptr, nullptr, "xdg-open"}}) {
    begin("editor", platform::Script{});
    for (const auto& [var, value] : {std::pair{"VISUAL", c.visual}, std::pair{"EDITOR", c.editor}})
      if (value) ::setenv(var, value, 1); else ::unsetenv(var);
    G.Plot_State.graviel_file_setup = (dir / "absent.set").string();
    read_graviel_set(G, false);
    EXPECT_EQ(G.Links.my_editor, c.expected);
    ::unsetenv("VISUAL");
    ::unsetenv("EDITOR");
  }
}

// Editing and the indexing runs: the chosen file becomes the default of its kind, the editor
// and the programs get argument vectors.
TEST_F(Links, EditFilesAndRunTheIndexingPrograms) {
  begin("edit", platform::Script{});
  write_file(dir / "run2.dic", "x\n");
  write_file(dir / "a.ito", "ito input\n");
  G.Plot_State.graviel_file_setup = (dir / "absent.set").string();
  platform::Scripted.script = platform::Script{}
                                  .file((dir / "run2.dic").string())
                                  .file((dir / "run2.dic").string())
                                  .file((dir / "new file.txt").string())
                                  .file((dir / "a.ito").string())
                                  .cancel_file();
  platform::Scripted.next = 0;
  G.Plot_State.data_directory = "/elsewhere/";
  edit_file(G, "*.dic");
  EXPECT_EQ(G.Links.file_name.DIC, (dir / "run2.dic").string());
  EXPECT_EQ(G.Plot_State.data_directory, dir.string() + "/");
  calcul_dicvol(G);
  edit_file(G, "*.*");  // a name that does not exist yet
  calcul_ito(G);
  calcul_treor(G);    // cancelled: nothing starts
  edit_graviel_set(G);  // no settings file: nothing happens
  calcul_nimrax(G);
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"xdg-open", (dir / "run2.dic").string()}));
  EXPECT_EQ(runs[1].argv, (std::vector<std::string>{"Wdicvol06", (dir / "run2.dic").string()}));
  EXPECT_EQ(runs[2].argv, (std::vector<std::string>{"xdg-open", (dir / "new file.txt").string()}));
  EXPECT_EQ(runs[3].argv, (std::vector<std::string>{"wito15"}));
  EXPECT_EQ(runs[4].argv, (std::vector<std::string>{"nimrax"}));
  EXPECT_EQ(lines_of(dir / "ito_inp.dat"), (std::vector<std::string>{"ito input"}));
  EXPECT_TRUE(graviel_test::box_texts().empty());
  // The any-file chooser is a save chooser that asks no replace question for a file to edit.
  const std::vector<platform::Record> choosers = platform::Scripted.of("file-dialog");
  ASSERT_GE(choosers.size(), 3u);
  EXPECT_EQ(choosers[2].detail.find("Select a file to edit (no replace question)"), 0u) << choosers[2].detail;
}

// The edit and run dialogs open in the working folder on the last file of their kind; a bare
// name is one of the working folder, not of the folder the program runs in.
TEST_F(Links, FileDialogsStartInTheWorkingFolderOnTheLastFile) {
  begin("edit_start", platform::Script{});
  platform::Backend& b = platform::backend();
  const auto keep = b.select_file;
  std::vector<std::string> starts;
  b.select_file = [&starts](const platform::File_Request& r) -> std::optional<std::string> {
    starts.push_back(r.name);
    return std::nullopt;
  };
  G.Links.file_name.DIC = "my.dic";
  G.Links.file_name.TREOR = (dir / "other" / "run.inp").string();
  edit_file(G, "*.dic");
  calcul_dicvol(G);
  calcul_treor(G);
  G.Links.file_name.ITO.clear();
  calcul_ito(G);
  b.select_file = keep;
  EXPECT_EQ(starts, (std::vector<std::string>{dir.string() + "/my.dic", dir.string() + "/my.dic",
                                              (dir / "other" / "run.inp").string(), dir.string() + "/"}));
}

// The user-file chooser opens on the file chosen last in it, also when that was for another
// user file type.
TEST_F(Links, TheUserFileChooserOpensOnItsLastChoice) {
  begin("edit_user", platform::Script{});
  G.Graviel_Params.user_file_extension(1) = "*.abc";
  G.Graviel_Params.user_file_name(1) = "ABC files";
  G.Graviel_Params.user_file_extension(2) = "*.xyz";
  G.Graviel_Params.user_file_name(2) = "XYZ files";
  G.Plot_State.data_directory = dir.string() + "/";
  platform::Backend& b = platform::backend();
  const auto keep = b.select_file;
  std::vector<std::string> starts;
  b.select_file = [&starts, this](const platform::File_Request& r) -> std::optional<std::string> {
    starts.push_back(r.name);
    return starts.size() == 1 ? std::optional<std::string>((dir / "one.abc").string()) : std::nullopt;
  };
  edit_user_file(G, 1);
  edit_user_file(G, 2);
  b.select_file = keep;
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1], (dir / "one.abc").string());
}

// Editing a profile-fitting input file with help texts on shows the section of the help text up
// to the line "3. Handling mode." (a line that only begins like it does not end the section).
TEST_F(Links, EditingAPikFileShowsItsHelpSection) {
  begin("edit_pik", platform::Script{});
  fs::create_directories(dir / "gv" / "docs");
  write_file(dir / "gv" / "docs" / "graviel.ins",
             "Help\n2. From a .PIK file\n  peaks\n3. Handling modes of the list\n  more\n3. Handling mode.\nrest\n");
  G.Plot_State.graviel_path_name = (dir / "gv").string();
  G.Text_Commands.help_files = true;
  G.Help_Texts.Graviel_ins_window = 0;
  platform::Scripted.script = platform::Script{}.cancel_file();
  platform::Scripted.next = 0;
  edit_file(G, "*.pik");
  G.Text_Commands.help_files = false;
  EXPECT_EQ(graviel_test::lines_of(G.Help_Texts.Graviel_ins_window),
            (std::vector<std::string>{"2. From a .PIK file", "  peaks", "3. Handling modes of the list", "  more"}));
  G.Help_Texts.Graviel_ins_window = 0;
}

// The ITO run copies its input to ito_inp.dat first; where that copy cannot be made, it is said
// and ITO is not started on whatever ito_inp.dat holds.
TEST_F(Links, ItoIsNotStartedWhenItsInputCannotBeCopied) {
  begin("ito_copy", platform::Script{});
  write_file(dir / "a.ito", "new job\n");
  fs::create_directories(dir / "ito_inp.dat");  // a folder in the way: no file can be put there
  platform::Scripted.script = platform::Script{}.file((dir / "a.ito").string()).box();
  platform::Scripted.next = 0;
  calcul_ito(G);
  EXPECT_TRUE(platform::Scripted.of("process").empty());
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{" => Error writing file: " + dir.string() + "/ito_inp.dat"}));
}

// Editing a control file with help texts on: the control-file help is shown before the file is
// chosen, and the chosen file's cell, wavelength and space group are read before the editor opens.
TEST_F(Links, EditingAControlFileShowsItsHelpAndReadsItsCell) {
  begin("edit_pcr", platform::Script{});
  fs::create_directories(dir / "suite" / "docs");
  write_file(dir / "suite" / "docs" / "tavrel.ins", "The control file, line by line\n");
  ::setenv("TAVREL", (dir / "suite").c_str(), 1);
  write_file(dir / "lab6.pcr", "COMM LaB6\n"
                               "! lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz\n"
                               " 1.540560 1.544390  0.50000   40.000 15.0000  0.7998  0.0000  180.00    0.0000\n"
                               "P m -3 m                 <--Space group symbol\n"
                               "!     a          b         c        alpha      beta       gamma\n"
                               "   4.156920   4.156920   4.156920  90.000000  90.000000  90.000000\n");
  platform::Scripted.script = platform::Script{}.file((dir / "lab6.pcr").string());
  platform::Scripted.next = 0;
  G.Text_Commands.help_files = true;
  G.Hkl_Generation.hkl_generation_parameters = {};
  edit_file(G, "*.pcr");
  G.Text_Commands.help_files = false;
  ::unsetenv("TAVREL");
  EXPECT_EQ(G.Links.file_name.PCR, (dir / "lab6.pcr").string());
  EXPECT_DOUBLE_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_cell[0], 4.15692);
  EXPECT_DOUBLE_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_cell[5], 90.0);
  EXPECT_DOUBLE_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_wavelength, 1.54056);
  EXPECT_EQ(G.Hkl_Generation.hkl_generation_parameters.hkl_sg_symbol, "P m -3 m");
  // The help window, then the file dialog, then the editor.
  std::vector<std::string> order;
  for (const platform::Record& r : platform::Scripted.records)
    if ((r.kind == "window" && r.detail.find("Tavrel user's guide") != std::string::npos) ||
        r.kind == "file-dialog" || r.kind == "process")
      order.push_back(r.kind);
  EXPECT_EQ(order, (std::vector<std::string>{"window", "file-dialog", "process"}));
  EXPECT_NE(platform::window(G.Help_Texts.tavrel_ins_window), nullptr);
}

// Entry n of the user programs: its path, menu name, kind text and number of file arguments.
void set_user_program(Graviel_Job& G, int n, const std::string& path, const std::string& name, const std::string& kind, int args) {
  G.Graviel_Params.user_progr(n) = path;
  G.Graviel_Params.user_progr_name(n) = name;
  G.Graviel_Params.version(user_program_entry(n)) = kind;
  G.Graviel_Params.nb_dos_arg(user_program_entry(n)) = args;
}

// User programs: a console program asks its file arguments and is recorded in the batch file;
// the McMaille run needs its seven reflection files; a converting program's result is loaded.
TEST_F(Links, UserProgramsByKindAndFamily) {
  begin("user", platform::Script{});
  fs::create_directories(dir / "gv");
  ::setenv("GRAVIEL", (dir / "gv").c_str(), 1);
  G.Plot_State.graviel_getenv = true;
  G.Plot_State.graviel_path_name = (dir / "gv").string();
  write_file(dir / "a.dat", "1\n");
  write_file(dir / "b.cal", "2\n");
  set_user_program(G, 1, "/opt/tools/sumit", "SUMIT", "DOS version (2)", 2);
  platform::Scripted.script = platform::Script{}.file((dir / "a.dat").string()).file((dir / "b.cal").string());
  platform::Scripted.next = 0;
  run_progr(G, 1);
  const std::vector<platform::Record> dialogs = platform::Scripted.of("file-dialog");
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].detail.substr(0, 42), "Select argument 1 for \"/opt/tools/sumit\": ");
  EXPECT_EQ(dialogs[1].detail.substr(0, 22), "Select argument 2 for ");
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv, (std::vector<std::string>{"/opt/tools/sumit", "a.dat", "b.cal"}));
  EXPECT_EQ(lines_of(dir / "gv" / "gvl_temp.bat"),
            (std::vector<std::string>{dir.string().substr(0, 2), "cd " + dir.string(), "\"/opt/tools/sumit\"  \"a.dat\" \"b.cal\""}));

  // A cancelled argument of a console program starts nothing.
  platform::Scripted.script = platform::Script{}.cancel_file();
  platform::Scripted.next = 0;
  platform::Scripted.records.clear();
  run_progr(G, 1);
  EXPECT_TRUE(platform::Scripted.of("process").empty());

  // A cancel on the second argument leaves the line unchanged and keeps the first name chosen;
  // a name is cut at its first dot only for an entry whose name begins with INEL or MCMAILLE,
  // as written.
  for (const auto& [entry_name, first] : std::vector<std::pair<std::string, std::string>>{
           {"SUMIT", "a.dat"}, {"INEL scan", "a"}, {"Inel scan", "a.dat"}}) {
    G.Graviel_Params.user_progr_name(1) = entry_name;
    platform::Scripted.script = platform::Script{}.file((dir / "a.dat").string()).cancel_file();
    platform::Scripted.next = 0;
    std::string line = "\"/opt/tools/sumit\"";
    std::array<std::string, 3> args;
    get_dos_arguments(G, user_program_entry(1), line, args);
    EXPECT_FALSE(G.Plot_State.click_on_ok) << entry_name;
    EXPECT_EQ(line, "\"/opt/tools/sumit\"") << entry_name;
    EXPECT_EQ(args[0], first) << entry_name;
  }
  G.Graviel_Params.user_progr_name(1) = "SUMIT";

  // A count above three asks the three arguments there are room for, no fourth.
  {
    const int kept = G.Graviel_Params.nb_dos_arg(user_program_entry(1));
    G.Graviel_Params.nb_dos_arg(user_program_entry(1)) = 4;
    platform::Scripted.script = platform::Script{}.file((dir / "a.dat").string()).file((dir / "a.dat").string()).file((dir / "a.dat").string());
    platform::Scripted.next = 0;
    std::string line = "\"/opt/tools/sumit\"";
    std::array<std::string, 3> args;
    get_dos_arguments(G, user_program_entry(1), line, args);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_TRUE(G.Plot_State.click_on_ok);
    EXPECT_EQ(line, "\"/opt/tools/sumit\"  \"a.dat\" \"a.dat\" \"a.dat\"");
    G.Graviel_Params.nb_dos_arg(user_program_entry(1)) = kept;
  }

  // McMaille with all reflection files but tri.hkl.
  G.Graviel_Params.user_progr(2) = "/opt/mcm/mcmaille";
  G.Graviel_Params.user_progr_name(2) = "MCMAILLE";
  G.Graviel_Params.version(user_program_entry(2)) = "DOS version";
  G.Graviel_Params.nb_dos_arg(user_program_entry(2)) = 0;
  for (const char* f : {"cub.hkl", "hex.hkl", "mon.hkl", "ort.hkl", "rho.hkl", "tet.hkl"}) write_file(dir / f, "\n");
  platform::Scripted.script = platform::Script{}.box();
  platform::Scripted.next = 0;
  platform::Scripted.records.clear();
  run_progr(G, 2);
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"! tri.hkl file is missing in the current directory!"}));
  EXPECT_TRUE(platform::Scripted.of("process").empty());

  // A stand-in of the w_addet family: it writes the file to load and its format number.
  const fs::path xy = dir / "summed.xy";
  const fs::path prog = dir / "w_addet_standin";
  write_file(prog, "#!/bin/sh\nprintf '10.0 5\\n10.5 7\\n11.0 9\\n' > '" + xy.string() + "'\nprintf '" + xy.string() +
                       "\\n1 xy\\n' > '" + (dir / "gv" / "sum_dat.tmp").string() + "'\n");
  fs::permissions(prog, fs::perms::owner_all);
  fs::rename(prog, dir / "w_addet");
  G.Graviel_Params.user_progr(3) = (dir / "w_addet").string();
  G.Graviel_Params.user_progr_name(3) = "Add detectors";
  G.Graviel_Params.version(user_program_entry(3)) = "Windows version";
  G.Graviel_Params.nb_dos_arg(user_program_entry(3)) = 0;
  platform::Scripted.script = platform::Script{};
  platform::Scripted.next = 0;
  platform::Scripted.records.clear();
  platform::Scripted.run_processes = true;
  run_progr(G, 3);
  ::unsetenv("GRAVIEL");
  G.Plot_State.graviel_getenv = false;
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 10.5);
  EXPECT_EQ(G.Graviel_Params.Y(3, 1), 9.0);
}

// A program of neither kind W nor D asks no arguments and leaves the dialog flag as it was.
TEST_F(Links, UserProgramOfAnotherKindLeavesTheDialogFlag) {
  begin("user_other_kind", platform::Script{});
  set_user_program(G, 4, "/opt/tools/viewit", "VIEWIT", "Other version", 1);
  G.Graviel_Params.tavrel_progr(4) = false;
  for (const bool before : {false, true}) {
    platform::Scripted.script = platform::Script{};
    platform::Scripted.next = 0;
    platform::Scripted.records.clear();
    G.Plot_State.click_on_ok = before;
    run_progr(G, 4);
    EXPECT_EQ(G.Plot_State.click_on_ok, before);
    EXPECT_TRUE(platform::Scripted.of("file-dialog").empty());
    ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
    EXPECT_EQ(platform::Scripted.of("process")[0].argv, (std::vector<std::string>{"/opt/tools/viewit"}));
  }
}

// A user program's path is its setting less trailing blanks: a leading blank stays part of the
// name started (and of the file name that tells the program's family).
TEST_F(Links, UserProgramPathKeepsItsLeadingBlanks) {
  begin("user_leading_blank", platform::Script{});
  set_user_program(G, 4, " /opt/tools/viewit", "VIEWIT", "Other version", 1);
  G.Graviel_Params.tavrel_progr(4) = false;
  platform::Scripted.script = platform::Script{};
  platform::Scripted.next = 0;
  run_progr(G, 4);
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv, (std::vector<std::string>{" /opt/tools/viewit"}));
}

// The result of a peakoc program, named after its bare argument, is loaded from the working
// folder in which the program ran.
TEST_F(Links, ConvertingProgramResultIsTakenFromTheWorkingFolder) {
  begin("user_peakoc", platform::Script{});
  platform::Scripted.script = platform::Script{}.file((dir / "scan.dat").string()).box().box().box();
  platform::Scripted.next = 0;
  write_file(dir / "scan.dat", "1\n");
  write_file(dir / "scan.txt", "10.0 5\n10.5 7\n11.0 9\n");
  set_user_program(G, 1, "/opt/tools/peakoc", "PEAKOC", "Windows version (1)", 1);
  G.Graviel_Params.tavrel_progr(1) = 0;
  run_progr(G, 1);
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv, (std::vector<std::string>{"/opt/tools/peakoc", "scan.dat"}));
  EXPECT_EQ(G.Plot_State.current_file_name, (dir / "scan.txt").string());
  EXPECT_EQ(G.Plot_State.Num_file_format, 2);
  // An argument without a "." gives its own name before ".txt", not a file named "txt".
  write_file(dir / "scan", "1\n");
  write_file(dir / "txt", "1.0 1\n2.0 2\n");
  platform::Scripted.script = platform::Script{}.file((dir / "scan").string()).box().box().box();
  platform::Scripted.next = 0;
  run_progr(G, 1);
  EXPECT_EQ(G.Plot_State.current_file_name, (dir / "scan.txt").string());
}

// A refinement user program whose run left no last-run file plots nothing: the file named last
// is not loaded as its result.
TEST_F(Links, RefinementUserProgramWithoutALastRunFilePlotsNothing) {
  begin("user_refine", platform::Script{});
  write_file(dir / "other.prf", "an older profile\n");
  G.Plot_State.current_file_name = (dir / "other.prf").string();
  G.Graviel_Params.user_progr(1) = "/opt/tools/refine";
  G.Graviel_Params.user_progr_name(1) = "REFINE";
  G.Graviel_Params.version(user_program_entry(1)) = "Windows version";
  G.Graviel_Params.nb_dos_arg(user_program_entry(1)) = 0;
  G.Graviel_Params.tavrel_progr(1) = 1;
  G.Plot_State.Npat = 1;
  G.Graviel_Params.nombre_de_points(1) = 3;
  run_progr(G, 1);
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Plot_State.current_file_name, (dir / "other.prf").string());
  G.Graviel_Params.tavrel_progr(1) = 0;
}

// An EXPO program names the working folder in its configuration and runs in its own folder,
// only when its path is a full one.
TEST_F(Links, ExpoProgramRunsFromItsOwnFolder) {
  begin("expo", platform::Script{});
  fs::create_directories(dir / "gv");
  fs::create_directories(dir / "expo");
  G.Plot_State.graviel_getenv = true;
  G.Plot_State.graviel_path_name = (dir / "gv").string();
  write_file(dir / "expo" / "expo2004.cfg", "one\ntwo\nthree\nold folder\nfive  \n");
  G.Graviel_Params.user_progr(1) = (dir / "expo" / "expo2004").string();
  G.Graviel_Params.user_progr_name(1) = "EXPO";
  G.Graviel_Params.version(user_program_entry(1)) = "Windows version";
  run_progr(G, 1);
  EXPECT_EQ(lines_of(dir / "expo" / "expo2004.cfg"),
            (std::vector<std::string>{"one", "two", "three", dir.string() + "/", "five"}));
  EXPECT_EQ(lines_of(dir / "gv" / "gvl_temp.bat"),
            (std::vector<std::string>{"cd " + (dir / "expo").string() + "/", "expo2004"}));
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv, std::vector<std::string>{(dir / "expo" / "expo2004").string()});

  // A path that is not a full one starts nothing and writes no batch file.
  fs::remove(dir / "gv" / "gvl_temp.bat");
  platform::Scripted.records.clear();
  G.Graviel_Params.user_progr(1) = "expo/expo2004";
  run_progr(G, 1);
  EXPECT_TRUE(platform::Scripted.of("process").empty());
  EXPECT_FALSE(fs::exists(dir / "gv" / "gvl_temp.bat"));
  G.Plot_State.graviel_getenv = false;
}

// An EXPO configuration that cannot be rewritten is said, and the program still starts.
TEST_F(Links, ExpoConfigurationNotRewrittenIsSaid) {
  begin("expo_cfg", platform::Script{}.box());
  fs::create_directories(dir / "expo");
  write_file(dir / "expo" / "sirware.cfg", "one\nold folder\n");
  G.Graviel_Params.user_progr(1) = (dir / "expo" / "expo").string();
  G.Graviel_Params.version(user_program_entry(1)) = "Windows version";
  begin_output_check(G);
  note_input(G, (dir / "expo" / "sirware.cfg").string());
  run_progr(G, 1);
  end_output_check(G);
  EXPECT_EQ(lines_of(dir / "expo" / "sirware.cfg"), (std::vector<std::string>{"one", "old folder"}));
  const std::vector<platform::Record> boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, " => Error writing file: " + (dir / "expo" / "sirware.cfg").string());
  EXPECT_EQ(platform::Scripted.of("process").size(), 1u);
}

// The structure viewer gets the .vzm file as one argument, whatever characters its name holds.
// A batch file that cannot be written gives its box and, with the log on, the common error report.
TEST_F(Links, BatchFileThatCannotBeWrittenIsAWarning) {
  begin("batch", platform::Script{}.box().box());
  G.Plot_State.graviel_getenv = true;
  G.Plot_State.graviel_path_name = (dir / "missing").string();
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  std::string batch;
  execute_dos_progr(G, "sumit a.dat", batch);
  G.Plot_State.log_file = false;
  EXPECT_EQ(batch, (dir / "missing" / "gvl_temp.bat").string());
  const std::vector<platform::Record> boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.text, "Define an environment variable for Graviel in the Graviel.set file");
  EXPECT_EQ(boxes[0].box.title, "Graviel message: ! Problem to create gvl_temp.bat file !");
  // With the log on the common error report follows, naming the batch file.
  EXPECT_EQ(boxes[1].box.title, "Graviel message:" + batch);
  EXPECT_EQ(lines_of(dir / "graviel.log"), (std::vector<std::string>{" => ! Problem !", " "}));
}

TEST_F(Links, StructureViewerGetsTheFileAsOneArgument) {
  begin("vzm", platform::Script{});
  const fs::path vzm = dir / "a \"quoted\" name.vzm";
  write_file(vzm, "\n");
  G.Links.file_name.VZM = vzm.string();
  launch_vistrel(G, "auto");
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv, (std::vector<std::string>{"vistrel", vzm.string()}));
}

TEST_F(Links, ChosenCommandFileStartsANewPlottingProgram) {
  begin("cmdfile", platform::Script{});
  write_file(dir / "run.cmd", "\n");
  platform::Scripted.script = platform::Script{}.file((dir / "run.cmd").string());
  platform::Scripted.next = 0;
  // The plotting program beside the running one: the programs' folder stands in for the test's.
  platform::Program_Folder = fs::path(GRAVIEL_EXE).parent_path().string();
  select_exe_file_to_run(G, "cmd");
  platform::Program_Folder.reset();
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv,
            (std::vector<std::string>{GRAVIEL_EXE, (dir / "run.cmd").string()}));
  EXPECT_EQ(G.Links.fichier_reduit, "run.cmd");
}

// The suite's programs are found beside the running program, other names are left to PATH and
// paths are kept.
TEST(CommandLine, SuiteProgramsAreFoundBesideTheRunningOne) {
  platform::Program_Folder = fs::path(GRAVIEL_EXE).parent_path().string();
  EXPECT_EQ(suite_program("graviel"), GRAVIEL_EXE);
  EXPECT_EQ(suite_program("xdg-open"), "xdg-open");
  EXPECT_EQ(suite_program("/opt/x/graviel"), "/opt/x/graviel");
  EXPECT_EQ(suite_program("graviel.cpp"), "graviel.cpp");  // no such file beside the program
  platform::Program_Folder.reset();
}

// Viewers and the browser: quoted and unquoted settings, the remembered files, the CIF file of
// the control file, the tutorials folder and the messages of blank or missing programs.
TEST_F(Links, ViewersAndBrowser) {
  EXPECT_EQ(viewer_command_line("\"/opt/my viewer/gv\"", "a b.ps"), "\"/opt/my viewer/gv\" a b.ps");
  EXPECT_EQ(viewer_command_line("/usr/bin/gv", "a.ps"), "\"/usr/bin/gv\" a.ps");

  begin("viewers.d", platform::Script{});  // a dotted folder: its dot is no extension
  const fs::path viewer = dir / "my viewer";
  write_file(viewer, "#!/bin/sh\n");
  G.Links.system_PS_viewer = "\"" + viewer.string() + "\"";
  G.Links.system_CIF_viewer = viewer.string();
  G.Links.system_PDF_reader = viewer.string();
  G.Links.system_browser = "";
  G.Links.system_HGL_viewer = (dir / "absent").string();
  G.Links.file_name.PCR = (dir / "abc.pcr").string();
  fs::create_directories(dir / "suite" / "tutorials");
  write_file(dir / "suite" / "tutorials" / "graviel.pdf", "%PDF\n");
  ::setenv("TAVREL", (dir / "suite").c_str(), 1);
  read_tavrel_environment(G);
  G.Plot_State.scroll_name.ps = (dir / "plot.ps").string();  // as an export leaves it
  platform::Scripted.script = platform::Script{}
                                  .dialog(Launch_Question_Dialog, {}, 1)
                                  .box()            // HGL viewer missing
                                  .box()            // no browser
                                  .box()            // manual missing everywhere
                                  .file((dir / "x.pdf").string());
  platform::Scripted.next = 0;
  launch_appli(G, "PS");
  rw_control(G, 948);
  G.Plot_State.scroll_name.hgl = "h.hgl";
  run_hgl_viewer(G);
  rw_control(G, 1131);
  run_pdf_reader(G, "graviel.pdf");
  run_pdf_reader(G, "none.pdf");
  rw_control(G, 944);
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{viewer.string(), (dir / "plot.ps").string()}));
  EXPECT_EQ(runs[1].argv, (std::vector<std::string>{viewer.string(), (dir / "abc.CIF").string()}));
  EXPECT_EQ(runs[2].argv, (std::vector<std::string>{viewer.string(), (dir / "suite/tutorials/graviel.pdf").string()}));
  EXPECT_EQ(runs[3].argv, (std::vector<std::string>{viewer.string(), (dir / "x.pdf").string()}));
  EXPECT_EQ(graviel_test::box_texts(),
            (std::vector<std::string>{(dir / "absent").string() + " doesn't exist !",
                                      " No browser defined in the Graviel.Set file!",
                                      (dir / "suite/tutorials/none.pdf").string() + " doesn't exist !"}));
}

// A viewer set by a name without a folder is the file of that name: one found only on the PATH
// does not exist, and the file in the current folder is the one started.
TEST_F(Links, AViewerNamedWithoutAFolderIsTheFileOfThatName) {
  begin("viewer_bare", platform::Script{});
  fs::create_directories(dir / "bin");
  write_file(dir / "bin" / "bareview", "#!/bin/sh\n");
  fs::permissions(dir / "bin" / "bareview", fs::perms::owner_all);
  const std::string kept_path = platform::environment_variable("PATH");
  ::setenv("PATH", (dir / "bin").c_str(), 1);
  G.Links.system_BMP_viewer = "bareview";
  G.Plot_State.scroll_name.bmp = (dir / "a.bmp").string();
  platform::Scripted.script = platform::Script{}.box();
  platform::Scripted.next = 0;
  run_bmp_viewer(G);
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"bareview doesn't exist !"}));
  EXPECT_TRUE(platform::Scripted.of("process").empty());
  const fs::path kept_folder = fs::current_path();
  fs::current_path(dir / "bin");
  run_bmp_viewer(G);
  fs::current_path(kept_folder);
  ::setenv("PATH", kept_path.c_str(), 1);
  const std::vector<platform::Record> runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{(dir / "bin" / "bareview").string(), (dir / "a.bmp").string()}));
}

// A setting typed with leading blanks keeps them: its first character is no quote, and the
// program it names with them does not exist.
TEST_F(Links, AViewerSettingKeepsItsLeadingBlanks) {
  for (const bool quotes : {false, true}) {
    begin("viewer_blanks", platform::Script{}.box());
    const fs::path viewer = dir / "gv";
    write_file(viewer, "#!/bin/sh\n");
    const std::string setting = quotes ? "  \"" + viewer.string() + "\"" : " " + viewer.string();
    SCOPED_TRACE(setting);
    G.Links.system_PS_viewer = setting;
    G.Plot_State.scroll_name.ps = (dir / "plot.ps").string();
    run_ps_viewer(G);
    EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{setting + " doesn't exist !"}));
    EXPECT_TRUE(platform::Scripted.of("process").empty());
  }
}

// A file name holding blanks reaches the viewer and the browser as one argument, whether the
// program's setting is quoted or not.
TEST_F(Links, ViewersGetTheFileAsOneArgument) {
  begin("viewer_words", platform::Script{});
  const fs::path viewer = dir / "gv";
  write_file(viewer, "#!/bin/sh\n");
  const std::string file = (dir / "my plot.ps").string();
  for (const std::string& setting : {viewer.string(), "\"" + viewer.string() + "\""}) {
    platform::Scripted.script = platform::Script{};
    platform::Scripted.next = 0;
    platform::Scripted.records.clear();
    G.Links.system_PS_viewer = setting;
    G.Links.system_browser = setting;
    G.Plot_State.scroll_name.ps = file;
    run_ps_viewer(G);
    launch_browser(G, "file:///a b.htm");
    const std::vector<platform::Record> runs = platform::Scripted.of("process");
    ASSERT_EQ(runs.size(), 2u) << setting;
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{viewer.string(), file})) << setting;
    EXPECT_EQ(runs[1].argv, (std::vector<std::string>{viewer.string(), "file:///a b.htm"})) << setting;
  }
}

// The question box after an export is 110 units wide and holds its question and both of its
// buttons (the window layer widens the units of a box whose texts need it).
TEST_F(Links, LaunchQuestionBoxHoldsItsTextAndButtons) {
  begin("launch", platform::Script{});
  for (const auto& [ext, question] : {std::pair{"BMP", "Launch the BMP viewer ?"},
                                      std::pair{"EPS", "Launch the PostScript viewer ?"},
                                      std::pair{"HGL", "Launch the HGL viewer ?"}}) {
    platform::Scripted.script = platform::Script{}.dialog(Launch_Question_Dialog, {}, 2);
    platform::Scripted.next = 0;
    launch_appli(G, ext);
    ASSERT_EQ(platform::Scripted.remaining(), 0u) << ext;
    const platform::Dialog_Store& d = platform::Resources.dialogs.at(Launch_Question_Dialog);
    EXPECT_EQ(d.width, 110) << ext;
    EXPECT_EQ(d.caption, "Graviel");
    int buttons = 0;
    for (const platform::Field& f : d.fields) {
      EXPECT_GE(f.x, 0) << ext << " field " << f.id;
      EXPECT_LE(f.x + f.width, d.width) << ext << " field " << f.id;
      if (f.id == item(1)) {
        EXPECT_EQ(f.text, question);
      }
      if (f.kind == platform::Field_Kind::Button) ++buttons;
    }
    EXPECT_EQ(buttons, 2) << ext;
  }
  EXPECT_TRUE(platform::Scripted.of("process").empty());  // NO starts nothing
}

// The sequential run with a stand-in refinement program: the numbering with leading zeros, the
// command and script lines, the copies of the control file and the reflection list file.
TEST_F(Links, SequentialRunGathersTheResultsOfTheSeries) {
  begin("seq", platform::Script{});
  write_file(dir / "lab6.pcr", "title\n 0 1\n");
  for (int n = 1; n <= 3; ++n) write_file(dir / ("ab000" + std::to_string(n) + ".dat"), "x\n");
  // The stand-in records its arguments, changes the control file and leaves reflection files
  // of phases 2 and 3 for files 1 and 3.
  const fs::path prog = dir / "seqtavrel";
  write_file(prog, "#!/bin/sh\necho \"$@\" > args.txt\necho changed > lab6.pcr\n"
                   "for n in 1 3; do for k in 2 3; do echo \"hkl $n $k  \" > ab000${n}_$k.hkl; done; done\n");
  fs::permissions(prog, fs::perms::owner_all);
  G.Links.Tavrel = prog.string();
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  platform::Scripted.script = platform::Script{}
                                  .box()  // no TAVREL
                                  .file((dir / "lab6.pcr").string())
                                  .dialog(Sequential_Dialog, {{item(4), "ab"}, {item(8), "3"}, {item(10), "1"}, {item(18), "1"}}, 1)
                                  .box();  // the script
  platform::Scripted.next = 0;
  platform::Scripted.run_processes = true;
  run_tv_seq(G);
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"No TAVREL environment variable has been defined: ",
                                                                 "SEQ_lab6.bat script file has been created."}));
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv,
            (std::vector<std::string>{prog.string(), "cyc", "lab6", "ab.dat", "1", "3", "n", "y", "n", "n"}));
  EXPECT_EQ(lines_of(dir / "args.txt"), (std::vector<std::string>{"cyc lab6 ab.dat 1 3 n y n n"}));
  EXPECT_EQ(lines_of(dir / "SEQ_lab6.bat"),
            (std::vector<std::string>{"\"" + prog.string() + "\" seq \"lab6\" \"ab.dat\"        1        3 n y n n"}));
  EXPECT_EQ(lines_of(dir / "lab6_final.pcr"), (std::vector<std::string>{"changed"}));
  EXPECT_EQ(lines_of(dir / "lab6.pcr"), (std::vector<std::string>{"title", " 0 1"}));
  // The list file describes the last phase found, for the files that have a result.
  EXPECT_EQ(lines_of(dir / "ab_tvseq.hkl"),
            (std::vector<std::string>{"# Sequential Tavrel: ", "# Number of data files:     3", "#",
                                      "#  PCR file: lab6.pcr", "#  DAT file: ab0001.dat", "#  HKL file: ab0001_3.hkl",
                                      "hkl 1 3", "#", "#  PCR file: lab6.pcr", "#  DAT file: ab0003.dat",
                                      "#  HKL file: ab0003_3.hkl", "hkl 3 3"}));
}

// Another control file typed into the dialog's field is left as it was: the series runs the
// file chosen and backed up, and only its backup is copied back.
TEST_F(Links, SequentialRunKeepsAControlFileTypedInItsDialog) {
  begin("seq_typed", platform::Script{});
  write_file(dir / "lab6.pcr", "title\n 0 1\n");
  write_file(dir / "other.pcr", "other job\n 0 1\n");
  for (int n = 1; n <= 2; ++n) write_file(dir / ("ab" + std::to_string(n) + ".dat"), "x\n");
  read_tavrel_environment(G);
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  platform::Scripted.script = platform::Script{}.box().file((dir / "lab6.pcr").string())
                                  .dialog(Sequential_Dialog, {{item(2), "other.pcr"}, {item(4), "ab"}}, 1);
  platform::Scripted.next = 0;
  run_tv_seq(G);
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv[2], "lab6");
  EXPECT_EQ(lines_of(dir / "other.pcr"), (std::vector<std::string>{"other job", " 0 1"}));
  EXPECT_EQ(lines_of(dir / "lab6_final.pcr"), lines_of(dir / "lab6.pcr"));
}

// A control file with a dot before its extension names its own job: the series runs it, not the
// job named by the name's first part, and its backup and copies carry its whole name.
TEST_F(Links, SequentialRunOfAControlFileWithTwoDotsRunsThatFile) {
  begin("seq_two_dots", platform::Script{});
  write_file(dir / "lab6.v2.pcr", "second job\n 0 1\n");
  write_file(dir / "lab6.pcr", "first job\n 0 1\n");
  for (int n = 1; n <= 2; ++n) write_file(dir / ("ab" + std::to_string(n) + ".dat"), "x\n");
  read_tavrel_environment(G);
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  platform::Scripted.script = platform::Script{}.box().file((dir / "lab6.v2.pcr").string())
                                  .dialog(Sequential_Dialog, {{item(4), "ab"}, {item(18), "1"}}, 1).box();
  platform::Scripted.next = 0;
  run_tv_seq(G);
  ASSERT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("process")[0].argv[2], "lab6.v2");
  EXPECT_TRUE(fs::exists(dir / "lab6.v2_save.pcr"));
  EXPECT_TRUE(fs::exists(dir / "lab6.v2_final.pcr"));
  EXPECT_TRUE(fs::exists(dir / "SEQ_lab6.v2.bat"));
  EXPECT_FALSE(fs::exists(dir / "lab6_save.pcr"));
  EXPECT_EQ(lines_of(dir / "lab6.pcr"), (std::vector<std::string>{"first job", " 0 1"}));
  EXPECT_EQ(lines_of(dir / "lab6.v2.pcr"), (std::vector<std::string>{"second job", " 0 1"}));
}

// The old summary deleted before the dialog is the one of the job run (its root), not the file
// named by the part of the name before an earlier ".pcr", which is another job's summary.
TEST_F(Links, SequentialRunDeletesTheOldSummaryOfItsOwnJob) {
  begin("seq_summary_root", platform::Script{});
  write_file(dir / "a.pcr.pcr", "title\n 0 1\n");
  write_file(dir / "a.SEQ", "summary of a.pcr\n");
  write_file(dir / "a.pcr.SEQ", "old summary of this job\n");
  read_tavrel_environment(G);
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  platform::Scripted.script = platform::Script{}.box().file((dir / "a.pcr.pcr").string()).dialog(Sequential_Dialog, {}, 2);
  platform::Scripted.next = 0;
  run_tv_seq(G);
  EXPECT_EQ(lines_of(dir / "a.SEQ"), (std::vector<std::string>{"summary of a.pcr"}));
  EXPECT_FALSE(fs::exists(dir / "a.pcr.SEQ"));
  EXPECT_TRUE(fs::exists(dir / "a.pcr_save.pcr"));
}

// The last-run file names the job run, not the one named by the part before an earlier ".pcr".
TEST_F(Links, SequentialRunNamesItsOwnJobInTheLastRunFile) {
  begin("seq_last_run_root", platform::Script{});
  with_tavrel();
  write_file(dir / "a.pcr.pcr", "title\n 0 1\n");
  for (int n = 1; n <= 2; ++n) write_file(dir / ("ab" + std::to_string(n) + ".dat"), "x\n");
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  platform::Scripted.script = platform::Script{}.file((dir / "a.pcr.pcr").string())
                                  .dialog(Sequential_Dialog, {{item(4), "ab"}, {item(17), "0"}}, 1);
  platform::Scripted.next = 0;
  run_tv_seq(G);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(lines_of(dir / "suite" / "tavrel.dir"), (std::vector<std::string>{dir.string() + "/", "a.pcr"}));
}

// The refinement program writes the summary of a series as <code>.seq: the run deletes an old one
// under that name before its dialog and plots the one the series wrote.
TEST_F(Links, SequentialRunFindsTheSummaryUnderTheNameTheProgramWrites) {
  begin("seq_summary_case", platform::Script{});
  write_file(dir / "lab6.pcr", "title\n 0 1\n");
  for (int n = 1; n <= 2; ++n) write_file(dir / ("ab" + std::to_string(n) + ".dat"), "x\n");
  write_file(dir / "lab6.seq", "old summary\n");
  read_tavrel_environment(G);
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  platform::Scripted.script = platform::Script{}.box().file((dir / "lab6.pcr").string()).dialog(Sequential_Dialog, {}, 2);
  platform::Scripted.next = 0;
  run_tv_seq(G);
  EXPECT_FALSE(fs::exists(dir / "lab6.seq"));
  // A summary whose count does not read is refused by the plot with the file's name: it was read.
  stand_in("printf 'NEW_REFINEMENT      ab1.dat\\nNUMPAR x3\\nNPHASE 1\\n' > lab6.seq\n");
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  platform::Scripted.script =
      platform::Script{}.box().file((dir / "lab6.pcr").string()).dialog(Sequential_Dialog, {{item(4), "ab"}}, 1).box();
  platform::Scripted.next = 0;
  platform::Scripted.run_processes = true;
  run_tv_seq(G);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().back(), "Invalid NUMPAR or NPHASE line in " + (dir / "lab6.seq").string());
}

// A script that cannot be written (a folder holds its name) is said so, not announced as created.
TEST_F(Links, SequentialScriptThatCannotBeWrittenIsSaid) {
  begin("seq_script_fails", platform::Script{});
  write_file(dir / "lab6.pcr", "title\n 0 1\n");
  for (int n = 1; n <= 2; ++n) write_file(dir / ("ab" + std::to_string(n) + ".dat"), "x\n");
  fs::create_directories(dir / "SEQ_lab6.bat");
  read_tavrel_environment(G);
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  platform::Scripted.script = platform::Script{}.box().file((dir / "lab6.pcr").string())
                                  .dialog(Sequential_Dialog, {{item(4), "ab"}, {item(17), "0"}, {item(18), "1"}}, 1).box();
  platform::Scripted.next = 0;
  run_tv_seq(G);
  const std::vector<std::string> boxes = graviel_test::box_texts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].rfind(" => Error writing file: " + (dir / "SEQ_lab6.bat").string(), 0), 0u) << boxes[1];
  EXPECT_TRUE(platform::Scripted.of("process").empty());
}

// The sequential run asked to plot the microstructure: the list file of the series is read and
// the reflection chosen is drawn across the files.
TEST_F(Links, SequentialRunPlotsTheMicrostructureOfTheSeries) {
  begin("seq_mic", platform::Script{});
  write_file(dir / "lab6.pcr", "title\n 0 1\n");
  const std::string heading =
      "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain\n";
  for (int n = 1; n <= 3; ++n) {
    write_file(dir / ("ab000" + std::to_string(n) + ".dat"), "x\n");
    std::string mic = "Microstructure of file " + std::to_string(n) + "\n" + heading;
    for (int r = 1; r <= 2; ++r) {
      char row[160];
      std::snprintf(row, sizeof row, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.2f%10.4f%6d%6d%6d\n",
                    0.1 * r, 0.1, 0.1, 0.1, 0.1, 0.002, 0.002, 0.003, 0.003, 100.0 * n + r, 1.0, r, 0, 0);
      mic += row;
    }
    write_file(dir / ("mic_" + std::to_string(n) + ".txt"), mic + "\n");
  }
  stand_in("for n in 1 2 3; do cp mic_$n.txt ab000${n}_1.mic; done\n");
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  platform::Scripted.script =
      platform::Script{}
          .box()  // no TAVREL
          .file((dir / "lab6.pcr").string())
          .dialog(Sequential_Dialog,
                  {{item(4), "ab"}, {item(8), "3"}, {item(11), "1"}, {item(13), "0"}, {item(16), "1"}}, 1)
          .dialog(3409, {{101, "2"}, {102, "1"}, {106, "Run"}}, 1);
  platform::Scripted.next = 0;
  platform::Scripted.run_processes = true;
  run_tv_seq(G);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_TRUE(G.Plot_State.file_type.TVSEQ_mic);
  EXPECT_EQ(G.Raw_Readers.seq_mic_file_name, (dir / "ab_seq.mic").string());
  ASSERT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  for (int n = 1; n <= 3; ++n) EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(n, 1), 100.0 * n + 2);
  // The curves are marked as microstructure ones before they are read, so that their first
  // drawing already leaves the room of a sequential plot around the points 1 to 3.
  EXPECT_NEAR(G.Plot_State.zoom_Xmin, 0.8, 1e-9);
  EXPECT_NEAR(G.Plot_State.zoom_Xmax, 3.22, 1e-9);
}

// The message names the last name with leading zeros tried, less its last character; with an
// eight-digit number none is tried and it names the code and eight zeros.
// The dialog's control file and external parameter hold 256 characters each; the data-file
// code, which names the files of the series, is kept whole.
TEST_F(Links, SequentialDialogCutsItsTextsTo256Characters) {
  begin("seq_cut", platform::Script{});
  const std::string pcr(300, 'p'), code(300, 'c'), legend(300, 'T');
  for (const std::string& typed_code : {code, code + ".xy"}) {
    SCOPED_TRACE(typed_code.size());
    platform::Scripted.script = platform::Script{}.dialog(
        Sequential_Dialog, {{item(2), pcr}, {item(4), typed_code}, {item(20), legend}}, 1);
    platform::Scripted.next = 0;
    char prf = ' ', hkl = ' ', mic = ' ', dis = ' ';
    int results = 0, hkls = 0, dist = 0, micro = 0;
    get_tvseq_arguments(G, prf, hkl, mic, dis, results, hkls, dist, micro);
    ASSERT_TRUE(G.Plot_State.click_on_ok);
    EXPECT_EQ(G.Links.file_name.PCR, pcr.substr(0, 256));
    EXPECT_EQ(G.Sequential_Run.SEQ_dat_code, code);
    EXPECT_EQ(G.Text_Fonts.legend_X.text, legend.substr(0, 256));
  }
}

TEST_F(Links, SequentialRunRefusesASeriesWithoutItsFirstFile) {
  struct Case {
    std::string first, last, tried, initial;
  };
  const Case cases[] = {{"", "", "zz0.xy", "zz1.xy"}, {"12345678", "12345679", "zz00000000.xy", "zz12345678.xy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tried);
    begin("seq_missing", platform::Script{});
    write_file(dir / "lab6.pcr", "title\n 0 1\n");
    write_file(dir / "lab6.SEQ", "old summary\n");
    G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
    std::vector<std::pair<int, std::string>> typed = {{item(4), "zz.xy"}};
    if (!c.first.empty()) typed.insert(typed.end(), {{item(6), c.first}, {item(8), c.last}});
    platform::Scripted.script =
        platform::Script{}.box().file((dir / "lab6.pcr").string()).dialog(Sequential_Dialog, typed, 1).box().box();
    platform::Scripted.next = 0;
    run_tv_seq(G);
    EXPECT_EQ(graviel_test::box_texts(),
              (std::vector<std::string>{"No TAVREL environment variable has been defined: ",
                                        "! Illegal format for names of data files! -> " + c.tried,
                                        " Initial Datafile -> " + c.initial}));
    EXPECT_TRUE(platform::Scripted.of("process").empty());
    EXPECT_FALSE(fs::exists(dir / "lab6.SEQ"));  // the old summary goes before the dialog
    EXPECT_TRUE(fs::exists(dir / "lab6_save.pcr"));
  }
}

// A parameter count that does not read as a number ends the read instead of dropping the
// parameter curves.
TEST_F(Links, SequentialSummaryWithAnUnreadableCountIsRefused) {
  begin("seqcount", platform::Script{});
  write_file(dir / "lab6.SEQ",
             "NEW_REFINEMENT      ab1.dat\nNUMPAR x3\nNPHASE 1\nPARVAL 1 10.0\nGLOBAL_CHI_2 1.5\n"
             "1 R_Bragg(%): 4.0 2.5\n1 Unit_Cell_Volume: 300.0 0.02\n1 Weight_Fraction: 100.0 0.0\n"
             "1 Scale_ph1 0.5 0.01\n");
  platform::Scripted.script = platform::Script{}.file((dir / "lab6.SEQ").string()).box();
  platform::Scripted.next = 0;
  select_tvseq_file(G, "seq");
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_FALSE(G.Plot_State.file_type.TVSEQ_SEQ);
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"Invalid NUMPAR or NPHASE line in " + (dir / "lab6.SEQ").string()}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The summary file of a sequential run as curves against the external parameter, the
// background parameters left out.
TEST_F(Links, SequentialSummaryFileAsCurves) {
  begin("seqplot", platform::Script{});
  std::string text;
  const double temps[] = {10.0, 20.0, 30.0};
  for (int b = 0; b < 3; ++b) {
    const double t = temps[b];
    text += "NEW_REFINEMENT      ab000" + std::to_string(b + 1) + ".dat\n";
    text += "NUMPAR 3\nN_PATT 1\nNPHASE 1\n";
    text += "PARVAL " + std::to_string(b + 1) + " " + std::to_string(t) + "\n";
    text += "GLOBAL_CHI_2 " + std::to_string(1.5 + b) + "\n";
    text += "1 R_Bragg(%): " + std::to_string(4.0 + b) + " 2.5\n";
    text += "1 Unit_Cell_Volume: " + std::to_string(300.0 + t / 10) + " 0.02\n";
    text += "1 Weight_Fraction: 100.0 0.0\n";
    text += "1 Scale_ph1 " + std::to_string(0.5 * t) + " 0.01\n";
    text += "2 Bck_0 12.0 0.1\n";
    text += "3 Cell_A_ph1 " + std::to_string(5.0 + t / 1000) + " 0.0001\n";
  }
  write_file(dir / "lab6.SEQ", text);
  platform::Scripted.script = platform::Script{}
                                  .file((dir / "lab6.SEQ").string())
                                  .dialog(Skip_Background_Dialog, {}, 1)
                                  .dialog(Select_Seq_Dialog, {{item(1), "1"}, {item(4), "1"}}, 1);
  platform::Scripted.next = 0;
  G.Text_Fonts.legend_X.text.clear();
  G.View_Commands.trace_sigma = false;
  rw_control(G, 919);
  EXPECT_TRUE(G.View_Commands.trace_sigma) << "the curves are drawn with their error bars";
  ASSERT_TRUE(G.Plot_State.Lecture_ok) << (graviel_test::box_texts().empty() ? "" : graviel_test::box_texts()[0]);
  ASSERT_EQ(G.Plot_State.Npat, 3 + 4 + 1 - 1);
  EXPECT_TRUE(G.Plot_State.file_type.TVSEQ_SEQ);  // set again after the reset that made room
  const std::vector<std::string> names = {"GLOBAL_CHI_2", "RB_1 (%)", "RF_1 (%)", "Unit_Cell_Volume_1",
                                          "Weight_Fraction_1", "Scale_ph1", "Cell_A_ph1"};
  for (int k = 1; k <= G.Plot_State.Npat; ++k) {
    EXPECT_EQ(G.Graviel_Params.data_file(k).title, names[static_cast<std::size_t>(k - 1)]);
    EXPECT_EQ(G.Graviel_Params.nombre_de_points(k), 3);
  }
  for (int p = 1; p <= 3; ++p) {
    const double t = temps[p - 1];
    EXPECT_EQ(G.Graviel_Params.X(p, 1), t);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(p, 1), 1.5 + (p - 1));
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(p, 3), 2.5);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(p, 4), 300.0 + t / 10);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(p, 4), 0.02);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(p, 6), 0.5 * t);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(p, 7), 5.0 + t / 1000);
  }
  EXPECT_EQ(G.Graviel_Params.sigma(2), 0);
  EXPECT_EQ(G.Graviel_Params.sigma(4), 1);
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(1) && G.Graviel_Params.trace_pattern(4) && !G.Graviel_Params.trace_pattern(2));
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "External parameter");  // the blank field takes the button's name
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "");  // two curves shown
  EXPECT_EQ(G.Sequential_Plot.SEQ_first_datafile, "ab0001.dat");
  EXPECT_EQ(G.Sequential_Plot.SEQ_last_datafile, "ab0003.dat");
  // The background question answers YES or NO.
  const platform::Dialog_Store& question = platform::Resources.dialogs.at(Skip_Background_Dialog);
  std::vector<std::string> buttons;
  for (const platform::Field& f : question.fields)
    if (f.kind == platform::Field_Kind::Button) buttons.push_back(f.text);
  EXPECT_EQ(buttons, (std::vector<std::string>{"YES", "NO"}));
  EXPECT_EQ(std::make_pair(question.font, question.font_size),
            std::make_pair(G.Text_Fonts.dialog_box_font.face, G.Text_Fonts.dialog_box_font.size));  // the program's dialog font

  // A second summary file adds its curves after the shown ones; one of them ticked makes three
  // curves shown, so the Y legend stays blank.
  platform::Scripted.script = platform::Script{}
                                  .file((dir / "lab6.SEQ").string())
                                  .dialog(Skip_Background_Dialog, {}, 1)
                                  .dialog(Select_Seq_Dialog, {{item(1), "1"}}, 1);
  platform::Scripted.next = 0;
  rw_control(G, 919);
  ASSERT_EQ(G.Plot_State.Npat, 14);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 3);
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, "");

  // A summary without its phase count is refused.
  begin("seqplot_bad", platform::Script{});
  write_file(dir / "bad.SEQ", "NEW_REFINEMENT      a.dat\nNUMPAR 1\n");
  platform::Scripted.script = platform::Script{}.file((dir / "bad.SEQ").string()).box();
  platform::Scripted.next = 0;
  select_tvseq_file(G, "seq");
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"Number of phase not defined !!"}));
  EXPECT_FALSE(G.Plot_State.file_type.TVSEQ_SEQ);
}

// The arrays are sized for the curves before the blocks are read, so a bad block leaves them
// sized; a summary without blocks still offers its (empty) curves.
// The reset before the first curves of a summary file reads the settings, defines the colours
// and then gives the start-up defaults, which put back their own start values.
TEST_F(Links, SequentialSummaryResetGivesTheDefaultsAfterTheSettings) {
  begin("seq_summary_settings", platform::Script{});
  write_file(dir / "graviel.set",
             "[OPTIONS]\nwrite_log_file=y\n\n[SHIFT AND OFFSET]\nprf_diff_shift=0.25\n\n[BACKGROUND THRESHOLD]\n0.08\n");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  write_file(dir / "bad.SEQ", "NEW_REFINEMENT      a.dat\nNUMPAR 1\nNPHASE 1\nPARVAL x 1\n");
  G.Plot_State.Npat = 0;
  G.Plot_State.log_file = true;
  G.Plot_State.prf_diff_shift = 0.5;
  G.Calc_State.background_critere = 0.05;
  platform::Scripted.script = platform::Script{}.file((dir / "bad.SEQ").string()).box();
  platform::Scripted.next = 0;
  select_tvseq_file(G, "seq");
  ASSERT_EQ(G.Graviel_Params.MaxCourbes, 1000);
  EXPECT_EQ(G.Calc_State.background_critere, 0.08);
  EXPECT_FALSE(G.Plot_State.log_file);
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.1875);
}

TEST_F(Links, SequentialSummaryArraysAreSizedBeforeTheBlocks) {
  begin("seqsize", platform::Script{});
  ASSERT_NE(G.Graviel_Params.MaxCourbes, 1000);
  write_file(dir / "bad.SEQ", "NEW_REFINEMENT      a.dat\nNUMPAR 1\nNPHASE 1\nPARVAL x 1\n");
  platform::Scripted.script = platform::Script{}.file((dir / "bad.SEQ").string()).box();
  platform::Scripted.next = 0;
  select_tvseq_file(G, "seq");
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"Invalid PARVAL line !"}));
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 1000);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 1000);
  EXPECT_EQ(G.Plot_State.Npat, 0);

  write_file(dir / "empty.SEQ", "NUMPAR 1\nNPHASE 1\n");
  platform::Scripted.script = platform::Script{}.file((dir / "empty.SEQ").string()).dialog(Select_Seq_Dialog, {}, 2);
  platform::Scripted.next = 0;
  platform::Scripted.records.clear();
  select_tvseq_file(G, "seq");
  EXPECT_EQ(platform::Scripted.next, 2u) << "the selection dialog is shown";
  EXPECT_EQ(G.Plot_State.Npat, 0);

  // Values before the first block have no point to go to: refused as bad lines.
  const struct {
    const char* values;
    const char* box;
  } early[] = {
      {"PARVAL 7 10.0\n", "Invalid PARVAL line !"},
      {"GLOBAL_CHI_2 1.5\n1 R_Bragg(%): 4.0 2.5\n1 Unit_Cell_Volume: 300.0 0.02\n1 Weight_Fraction: 100.0 0.0\n1 Scale 0.5 0.01\n",
       "Invalid GLOBAL_CHI_2 line !"},
  };
  for (const auto& e : early) {
    write_file(dir / "early.SEQ", std::string("NUMPAR 1\nNPHASE 1\n") + e.values + "NEW_REFINEMENT      a.dat\n");
    platform::Scripted.script = platform::Script{}.file((dir / "early.SEQ").string()).box();
    platform::Scripted.next = 0;
    platform::Scripted.records.clear();
    select_tvseq_file(G, "seq");
    EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{e.box})) << e.values;
    EXPECT_FALSE(G.Plot_State.Lecture_ok);
    EXPECT_EQ(G.Plot_State.Npat, 0);
  }
}

// A summary whose files share one external-parameter value sets the file order; a later summary
// read beside its curves does not clear it, so its dialog offers the file order again.
TEST_F(Links, SequentialSummaryLeavesTheFileOrderSetBefore) {
  begin("seqorder", platform::Script{});
  auto summary = [](double t1, double t2) {
    std::string text;
    const double t[] = {t1, t2};
    for (int b = 0; b < 2; ++b)
      text += "NEW_REFINEMENT      a" + std::to_string(b + 7) + ".dat\nNUMPAR 1\nNPHASE 1\nPARVAL " + std::to_string(b + 7) + " " +
              std::to_string(t[b]) + "\nGLOBAL_CHI_2 1.5\n1 R_Bragg(%): 4.0 2.5\n1 Unit_Cell_Volume: 300.0 0.02\n"
              "1 Weight_Fraction: 100.0 0.0\n1 Scale_ph1 0.5 0.01\n";
    return text;
  };
  write_file(dir / "same.SEQ", summary(10.0, 10.0));
  write_file(dir / "vary.SEQ", summary(10.0, 20.0));
  platform::Scripted.script = platform::Script{}.file((dir / "same.SEQ").string()).dialog(Select_Seq_Dialog, {{item(1), "1"}}, 1);
  platform::Scripted.next = 0;
  select_tvseq_file(G, "seq");
  ASSERT_EQ(G.Plot_State.Npat, 6);
  ASSERT_TRUE(G.Sequential_Plot.SEQ_file_order);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 1), 8.0);

  platform::Scripted.script = platform::Script{}.file((dir / "vary.SEQ").string()).dialog(Select_Seq_Dialog, {{item(1), "1"}}, 1);
  platform::Scripted.next = 0;
  select_tvseq_file(G, "seq");
  ASSERT_EQ(G.Plot_State.Npat, 12);
  EXPECT_TRUE(G.Sequential_Plot.SEQ_file_order) << "the file order stays preselected";
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(1, 7), 7.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, 7), 8.0);
}

// A block without a PARVAL line keeps the x of the block before it and, in file order, its
// data-file number too.
TEST_F(Links, SequentialSummaryBlockWithoutParvalKeepsTheNumberBefore) {
  begin("seqnoparval", platform::Script{});
  const std::string rest = "GLOBAL_CHI_2 1.5\n1 R_Bragg(%): 4.0 2.5\n1 Unit_Cell_Volume: 300.0 0.02\n"
                           "1 Weight_Fraction: 100.0 0.0\n1 Scale_ph1 0.5 0.01\n";
  write_file(dir / "gap.SEQ", "NEW_REFINEMENT      a7.dat\nNUMPAR 1\nNPHASE 1\nPARVAL 7 10.0\n" + rest +
                                  "NEW_REFINEMENT      a8.dat\n" + rest);
  platform::Scripted.script = platform::Script{}.file((dir / "gap.SEQ").string()).dialog(Select_Seq_Dialog, {{item(1), "1"}}, 1);
  platform::Scripted.next = 0;
  select_tvseq_file(G, "seq");
  ASSERT_EQ(G.Plot_State.Npat, 6);
  ASSERT_TRUE(G.Sequential_Plot.SEQ_file_order);
  for (int k = 1; k <= 6; ++k) EXPECT_DOUBLE_EQ(G.Graviel_Params.X(2, k), 7.0) << "curve " << k;
}

// Items of the selection that cannot be allocated give the box titled "Graviel message:"; the
// selection is not shown and no curve is added.
TEST_F(Links, SequentialSummarySelectionItemsThatCannotBeAllocated) {
  begin("seqalloc", platform::Script{});
  write_file(dir / "one.SEQ",
             "NEW_REFINEMENT      a1.dat\nNUMPAR 1\nNPHASE 1\nPARVAL 1 10.0\nGLOBAL_CHI_2 1.5\n"
             "1 R_Bragg(%): 4.0 2.5\n1 Unit_Cell_Volume: 300.0 0.02\n1 Weight_Fraction: 100.0 0.0\n"
             "1 Scale_ph1 0.5 0.01\n");
  platform::Scripted.script = platform::Script{}.file((dir / "one.SEQ").string()).box();
  platform::Scripted.next = 0;
  G.Graviel_Params.Fail_Allocation_Of = "dialog_item";
  select_tvseq_file(G, "seq");
  G.Graviel_Params.Fail_Allocation_Of.clear();
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, " >> Allocation problem: dialog_item !");
  EXPECT_EQ(boxes[0].box.title, "Graviel message:");
  EXPECT_EQ(platform::Scripted.remaining(), 0u) << "no selection dialog";
  EXPECT_EQ(G.Plot_State.Npat, 0);
}

// A summary file read beside a summary plot already shown clears the excluded regions; with no
// background parameter in its first block the question is not asked and the choice made before
// stays, so a later block's background line is still left out.
TEST_F(Links, SequentialSummaryKeepsTheBackgroundChoiceAndDropsExcludedRegions) {
  begin("seqkeep", platform::Script{});
  write_file(dir / "one.SEQ",
             "NEW_REFINEMENT      a1.dat\nNUMPAR 1\nNPHASE 1\nPARVAL 1 10.0\nGLOBAL_CHI_2 1.5\n"
             "1 R_Bragg(%): 4.0 2.5\n1 Unit_Cell_Volume: 300.0 0.02\n1 Weight_Fraction: 100.0 0.0\n"
             "1 Scale_ph1 0.5 0.01\n"
             "NEW_REFINEMENT      a2.dat\nPARVAL 2 20.0\nGLOBAL_CHI_2 1.6\n"
             "1 R_Bragg(%): 4.1 2.6\n1 Unit_Cell_Volume: 301.0 0.02\n1 Weight_Fraction: 100.0 0.0\n"
             "1 Bck_0 12.0 0.1\n");
  platform::Scripted.script = platform::Script{}.file((dir / "one.SEQ").string()).dialog(Select_Seq_Dialog, {{item(1), "1"}}, 1);
  platform::Scripted.next = 0;
  G.Plot_State.SEQ_skip_background = true;
  select_tvseq_file(G, "seq");
  ASSERT_EQ(G.Plot_State.Npat, 6);
  EXPECT_TRUE(G.Plot_State.SEQ_skip_background);
  EXPECT_EQ(platform::Scripted.remaining(), 0u) << "no background question";
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 6), 0.0) << "the later block's background line is left out";

  G.Plot_Driver.nombre_de_regions_exclues = 2;
  platform::Scripted.script = platform::Script{}.file((dir / "one.SEQ").string()).dialog(Select_Seq_Dialog, {{item(1), "1"}}, 1);
  platform::Scripted.next = 0;
  select_tvseq_file(G, "seq");
  ASSERT_EQ(G.Plot_State.Npat, 12);
  EXPECT_EQ(G.Plot_Driver.nombre_de_regions_exclues, 0);
}

// Browse opens the file dialog on the row's setting, unquoted, and on a blank one when the
// setting is blank.
TEST_F(Links, SystemApplicationsBrowseStartsOnTheRowsSetting) {
  begin("apps_start", platform::Script{});
  G.Plot_State.data_directory = (dir / "data").string();
  G.Links.system_browser = "\"/opt/web/browser\"";
  G.Links.system_CIF_viewer.clear();
  G.Links.system_PS_viewer = "  \"/opt/ps/view\"";  // begins with blanks, not with a quote: kept whole
  platform::Backend& b = platform::backend();
  const auto keep = b.select_file;
  std::vector<std::string> starts;
  b.select_file = [&starts](const platform::File_Request& r) -> std::optional<std::string> {
    starts.push_back(r.title + ": " + r.name + " (" + r.filter + ")");
    return std::nullopt;
  };
  platform::Scripted.script =
      platform::Script{}.push(Applications_Dialog, item(6)).push(Applications_Dialog, item(21)).push(Applications_Dialog, item(9)).push(Applications_Dialog, 2);
  platform::Scripted.next = 0;
  define_system_applications(G);
  b.select_file = keep;
  EXPECT_EQ(starts, (std::vector<std::string>{"Select Internet browse: /opt/web/browser (executable file|*.exe)",
                                              "Select CIF viewer:  (executable file|*.exe)",
                                              "Select PostScript viewer:   \"/opt/ps/view\" (executable file|*.exe)"}));
  EXPECT_EQ(G.Links.system_browser, "\"/opt/web/browser\"");
}

// A path typed beyond the setting's 256 characters is cut to them on OK, and then trimmed.
TEST_F(Links, SystemApplicationsPathsHold256Characters) {
  begin("apps_long", platform::Script{});
  const std::string path = "/opt/" + std::string(245, 'p') + "/view";  // 255 characters
  platform::Scripted.script = platform::Script{}
                                  .change(Applications_Dialog, item(17), path + "  more")
                                  .change(Applications_Dialog, item(20), path + "Xtail")
                                  .push(Applications_Dialog, 1);
  platform::Scripted.next = 0;
  define_system_applications(G);
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Links.system_HGL_viewer, path);
  EXPECT_EQ(G.Links.system_CIF_viewer, path + "X");
}

// The system applications: Browse starts on the unquoted path, only OK changes the settings.
TEST_F(Links, SystemApplicationsDialog) {
  begin("apps", platform::Script{});
  G.Links.system_browser = "\"/opt/web/browser\"";
  G.Links.system_HGL_viewer = "old";
  platform::Scripted.script = platform::Script{}
                                  .push(Applications_Dialog, item(6))
                                  .file("/opt/web/firefox")
                                  .change(Applications_Dialog, item(17), "/opt/hgl/view")
                                  .change(Applications_Dialog, item(20), "")
                                  .push(Applications_Dialog, 2);
  platform::Scripted.next = 0;
  define_system_applications(G);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Links.system_browser, "\"/opt/web/browser\"");
  EXPECT_EQ(G.Links.system_HGL_viewer, "old");
  const std::vector<platform::Record> dialogs = platform::Scripted.of("file-dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].detail, "Select Internet browse -> /opt/web/firefox");

  G.Links.system_CIF_viewer = "cif";
  platform::Scripted.script = platform::Script{}
                                  .push(Applications_Dialog, item(6))
                                  .file("/opt/web/firefox")
                                  .change(Applications_Dialog, item(17), "/opt/hgl/view")
                                  .change(Applications_Dialog, item(20), "")
                                  .push(Applications_Dialog, 1);
  platform::Scripted.next = 0;
  define_system_applications(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Links.system_browser, "/opt/web/firefox");
  EXPECT_EQ(G.Links.system_HGL_viewer, "/opt/hgl/view");
  EXPECT_EQ(G.Links.system_CIF_viewer, "");  // an emptied field stores a blank setting
  EXPECT_EQ(G.Links.my_editor, "xdg-open");

  // Another job's dialog shows and stores that job's own settings.
  graviel_test::Test_Job other;
  other.G.Links.system_HGL_viewer = "second";
  platform::Scripted.script = platform::Script{}
                                  .change(Applications_Dialog, item(17), "/opt/hgl/second")
                                  .push(Applications_Dialog, 1);
  platform::Scripted.next = 0;
  define_system_applications(other.G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(other.G.Links.system_HGL_viewer, "/opt/hgl/second");
  EXPECT_EQ(G.Links.system_HGL_viewer, "/opt/hgl/view");
  EXPECT_EQ(G.Links.system_browser, "/opt/web/firefox");

  // The dialog is shown in the program's dialog font.
  G.Text_Fonts.dialog_box_font.face = "Courier New";
  G.Text_Fonts.dialog_box_font.size = 9;
  platform::Scripted.script = platform::Script{}.push(Applications_Dialog, 2);
  platform::Scripted.next = 0;
  define_system_applications(G);
  const platform::Dialog_Store& shown = platform::Resources.dialogs[Applications_Dialog];
  EXPECT_EQ(shown.font, "Courier New");
  EXPECT_EQ(shown.font_size, 9);
}

// A distance line of a report in its raw columns: "(" in 16, the labels in 17-21 and 25-29,
// ")" in 30, the distance in 32-46 and the translations in 48-49, 53-54, 58-59.
std::string distance_row(const std::string& a, const std::string& b, const std::string& d, int t1, int t2, int t3) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%15s(%-5s - %-5s) %-15s %2d   %2d   %2d", "", a.c_str(), b.c_str(), d.c_str(), t1, t2, t3);
  return buf;
}

// A sequential distance file of one data file whose report lists the one distance Mn1 - O1.
std::string one_distance_file() {
  std::string text = "# Sequential Tavrel: \n# Number of data files:     1\n";
  text += "  ** PROGRAM VALSUM **\n  Distances less than  3.0 around Mn1\n  Atom  Atom  Distance  Translation\n";
  return text + distance_row("Mn1", "O1", "1.9876(5)", 0, 0, 0) + "\n ----------\n ==========\n";
}

// The sizes of the list box and of the X-legend field of a sequential list dialog.
void expect_list_dialog_sizes(int dialog) {
  const platform::Dialog_Store& d = platform::Resources.dialogs.at(dialog);
  for (const platform::Field& f : d.fields) {
    if (f.kind == platform::Field_Kind::List) {
      EXPECT_EQ(std::make_pair(f.width, f.height), std::make_pair(100, 80));
    }
    if (f.kind == platform::Field_Kind::Text) {
      EXPECT_EQ(std::make_pair(f.width, f.height), std::make_pair(80, 10));
    }
  }
}

TEST_F(Links, SequentialDistancePlot) {
  begin("seqdist", platform::Script{});
  std::string text = "# Sequential Tavrel: \n# Number of data files:     2\n";
  const std::string d2[] = {"2.0345(12)", "2.0401(15)"};
  for (int b = 0; b < 2; ++b) {
    text += "#\n#  PCR file: lab6.pcr\n#  DIS file: ab" + std::to_string(b + 1) + "_1.dis\n";
    text += "  ** PROGRAM VALSUM **\n";
    text += "  Distances less than  3.0 around Mn1\n  Atom  Atom  Distance  Translation\n";
    text += distance_row("Mn1", "O1", "1.9876(5)", 0, 0, 0) + "\n";
    text += distance_row("Mn1", "O1", d2[b], 0, 0, 1) + "\n";
    text += " ----------\n ==========\n";
  }
  write_file(dir / "ab_1_seq.dis", text);
  platform::Scripted.script = platform::Script{}
                                  .file((dir / "ab_1_seq.dis").string())
                                  .dialog(Distance_List_Dialog, {{item(1), "2"}}, 1);
  platform::Scripted.next = 0;
  G.View_Commands.trace_sigma = false;
  select_tvseq_file(G, "dis");
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_TRUE(G.Data_Import.keep_sigmas);  // one sigma column per curve from now on
  ASSERT_EQ(G.Sequential_Distances.SEQ_dis_list.nb_dist, 2);
  EXPECT_EQ(G.Sequential_Distances.SEQ_dis_list.dist[0], "(Mn1  - O1_555)");  // the first label in its four characters
  EXPECT_EQ(G.Sequential_Distances.SEQ_dis_list.dist[1], "(Mn1  - O1_556)");
  expect_list_dialog_sizes(Distance_List_Dialog);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 1.0);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 2.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 2.0345);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 1), 0.0012);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 2.0401);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "dist_(Mn1  - O1_556)");
  EXPECT_EQ(G.Graviel_Params.sigma(1), 1);
  EXPECT_TRUE(G.View_Commands.trace_sigma) << "a distance with a standard deviation switches the error bars on";
  // Next on the last distance changes nothing; previous plots the first.
  rw_control(G, 2019);
  EXPECT_EQ(G.Sequential_Distances.SEQ_dis_list.selected_dist, 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 2.0401);
  rw_control(G, 2018);
  EXPECT_EQ(G.Sequential_Distances.SEQ_dis_list.selected_dist, 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 1.9876);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 1.9876);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(2, 1), 0.0005);
  // A further list cancelled in its dialog keeps the curve shown and its kind.
  cancel_further_list(G, dir / "ab_1_seq.dis", Distance_List_Dialog, "dis");
  EXPECT_TRUE(G.Plot_State.file_type.TVSEQ_dist);
}

// A step back from an empty list, whose step forward left its selection at 0, goes back to the
// first item and reads nothing: the curves shown stay.
TEST_F(Links, SteppingBackBelowAnEmptySequentialListReadsNothing) {
  begin("seq_step_empty", platform::Script{});
  struct Case {
    const char* list;
    int* selected;
    int* count;
    void (*step)(Graviel_Job&, int);
  };
  const Case cases[] = {
      {"dist", &G.Sequential_Distances.SEQ_dis_list.selected_dist, &G.Sequential_Distances.SEQ_dis_list.nb_dist, plot_next_dist},
      {"hkl", &G.Sequential_Hkl.TVSEQ_list.selected_hkl, &G.Sequential_Hkl.TVSEQ_list.nb_ref, plot_following_hkl}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    G.Plot_State.file_type.TVSEQ_hkl = std::string(c.list) == "hkl";
    G.Plot_State.Npat = 2;
    *c.count = 0;
    *c.selected = 1;
    c.step(G, 1);
    EXPECT_EQ(*c.selected, 0);
    c.step(G, -1);
    EXPECT_EQ(*c.selected, 1);
    EXPECT_EQ(G.Plot_State.Npat, 2);
  }
}

// After a sequential run with distance reports of phases 2 and 3, the plot offers the list of
// phase 2, the first found, under its phase's title: each phase keeps its own list file.
TEST_F(Links, SequentialRunPlotsTheDistancesOfTheFirstPhaseFound) {
  begin("seq_dist_phases", platform::Script{});
  write_file(dir / "lab6.pcr", "title\n 0 1\n");
  for (int n = 1; n <= 2; ++n) write_file(dir / ("ab" + std::to_string(n) + ".dat"), "x\n");
  const std::pair<const char*, const char*> atoms[] = {{"Mn1", "O1"}, {"Pb1", "S1"}};
  for (int k = 2; k <= 3; ++k)
    write_file(dir / ("report" + std::to_string(k)),
               "  ** PROGRAM VALSUM **\n  Distances less than  3.0 around x\n  Atom  Atom  Distance  Translation\n" +
                   distance_row(atoms[k - 2].first, atoms[k - 2].second, "2.0345(12)", 0, 0, 0) + "\n ----------\n ==========\n");
  run_series("for n in 1 2; do for k in 2 3; do cp report$k ab${n}_$k.dis; done; done\n",
             {{item(4), "ab"}, {item(12), "1"}, {item(13), "0"}, {item(14), "1"}}, Distance_List_Dialog, {{item(1), "1"}});
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_TRUE(fs::exists(dir / "ab_3_seq.dis"));
  EXPECT_EQ(G.Sequential_Distances.SEQ_dis_list.dist[0], "(Mn1  - O1_555)");
  EXPECT_EQ(G.Sequential_Run.TVSEQ_dist, (dir / "ab_2_seq.dis").string());
}

// The distances are plotted as soon as their lists are gathered, before the microstructure
// list is: a microstructure list that cannot be written is told after the distance plot.
TEST_F(Links, SequentialRunPlotsEachListBeforeGatheringTheNext) {
  begin("seq_list_order", platform::Script{});
  write_file(dir / "lab6.pcr", "title\n 0 1\n");
  for (int n = 1; n <= 2; ++n) write_file(dir / ("ab" + std::to_string(n) + ".dat"), "x\n");
  write_file(dir / "report1", "  ** PROGRAM VALSUM **\n  Distances less than  3.0 around x\n  Atom  Atom  Distance  Translation\n" +
                                  distance_row("Mn1", "O1", "2.0345(12)", 0, 0, 0) + "\n ----------\n ==========\n");
  fs::create_directories(dir / "ab_seq.mic");  // the microstructure list cannot be written
  const fs::path prog = dir / "seqtavrel";
  write_file(prog, "#!/bin/sh\nfor n in 1 2; do cp report1 ab${n}_1.dis; echo mic > ab${n}_1.mic; done\n");
  fs::permissions(prog, fs::perms::owner_all);
  G.Links.Tavrel = prog.string();
  read_tavrel_environment(G);
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  platform::Scripted.script = platform::Script{}
                                  .box()  // no TAVREL
                                  .file((dir / "lab6.pcr").string())
                                  .dialog(Sequential_Dialog, {{item(4), "ab"}, {item(11), "1"}, {item(12), "1"}, {item(13), "0"}, {item(14), "1"}}, 1)
                                  .dialog(Distance_List_Dialog, {{item(1), "1"}}, 1)
                                  .box();  // the microstructure list not written
  platform::Scripted.next = 0;
  platform::Scripted.run_processes = true;
  run_tv_seq(G);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  const std::vector<std::string> boxes = graviel_test::box_texts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].rfind(" => Error writing file: " + (dir / "ab_seq.mic").string(), 0), 0u) << boxes[1];
  EXPECT_EQ(G.Sequential_Distances.SEQ_dis_list.dist[0], "(Mn1  - O1_555)");
}

// A label standing right in its field is left-adjusted and keeps four characters: the first
// label is padded to them, the second loses its blanks with the end of the text.
TEST_F(Links, SequentialDistanceLabelsKeepFourCharacters) {
  begin("seqdist_labels", platform::Script{});
  std::string text = "# Sequential Tavrel: \n# Number of data files:     1\n";
  text += "  ** PROGRAM VALSUM **\n  Distances less than  3.0 around Mn1\n  Atom  Atom  Distance  Translation\n";
  text += distance_row("  O1", "  O2", "1.9876(5)", 0, 0, 0) + "\n";
  text += distance_row("Mn123", "O1234", "1.9876(5)", -1, 0, 5) + "\n ----------\n ==========\n";
  write_file(dir / "lab_seq.dis", text);
  G.Sequential_Run.TVSEQ_dist = (dir / "lab_seq.dis").string();
  platform::Scripted.script = platform::Script{}.dialog(Distance_List_Dialog, {{item(1), "1"}}, 2);
  platform::Scripted.next = 0;
  lecture_seq_dist(G, "?");
  ASSERT_EQ(G.Sequential_Distances.SEQ_dis_list.nb_dist, 2);
  EXPECT_EQ(G.Sequential_Distances.SEQ_dis_list.dist[0], "(O1   - O2_555)");
  EXPECT_EQ(G.Sequential_Distances.SEQ_dis_list.dist[1], "(Mn12 - O123_45*)");
}

// A distance list file that does not open is said, and no empty list is offered.
TEST_F(Links, SequentialDistanceListThatDoesNotOpenIsSaid) {
  begin("seqdist_missing", platform::Script{}.box());
  G.Sequential_Run.TVSEQ_dist = (dir / "none_seq.dis").string();
  const int npat = G.Plot_State.Npat;
  lecture_seq_dist(G, "?");
  EXPECT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_TRUE(platform::Scripted.of("dialog-show").empty());
  EXPECT_EQ(G.Plot_State.Npat, npat);
}

TEST_F(Links, SequentialDistancePlotOfOneDataFileRunsInFileOrder) {
  begin("seqdist1", platform::Script{});
  write_file(dir / "one_seq.dis", one_distance_file());
  platform::Scripted.script = platform::Script{}
                                  .file((dir / "one_seq.dis").string())
                                  .dialog(Distance_List_Dialog, {{item(1), "1"}, {item(3), "Temperature (K)"}}, 1);
  platform::Scripted.next = 0;
  select_tvseq_file(G, "dis");
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 1);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 1.0);
  EXPECT_TRUE(G.Sequential_Plot.SEQ_file_order);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, G.Plot_State.legend_file_order);
}

// A selection kept from a longer list read before is taken as a line of the new list: OK on the
// dialog as it opens plots the new list's distance and names the curve after it.
TEST_F(Links, SequentialDistanceSelectionKeptFromALongerListIsOneOfTheNewLines) {
  begin("seqdist_kept", platform::Script{});
  write_file(dir / "kept_seq.dis", one_distance_file());
  G.Sequential_Distances.SEQ_dis_list.selected_dist = 5;  // as a list of five or more left it
  G.Sequential_Distances.SEQ_dis_list.dist[4] = "(Cu2  - O7_565)";
  platform::Scripted.script = platform::Script{}.file((dir / "kept_seq.dis").string()).dialog(Distance_List_Dialog, {}, 1);
  platform::Scripted.next = 0;
  select_tvseq_file(G, "dis");
  ASSERT_EQ(G.Sequential_Distances.SEQ_dis_list.nb_dist, 1);
  EXPECT_EQ(G.Sequential_Distances.SEQ_dis_list.selected_dist, 1);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "(Mn1  - O1_555)");
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "dist_(Mn1  - O1_555)");
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 1.9876);
}

// A reflection line in its fixed columns: 3I4 h k l, I4 vector index, I5, 2F15.3, 2F13.4.
std::string reflection_row(int h, int k, int l, int n, double I, double sI, double pos, double fwhm) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%4d%4d%4d%4d%5d%15.3f%15.3f%13.4f%13.4f", h, k, l, n, 1, I, sI, pos, fwhm);
  return buf;
}

// The count of data files after the first ":" of line 2: one that does not read ends the plot
// without a message; a count of 0 is the one said.
TEST_F(Links, SequentialListCountThatDoesNotReadIsNoMessage) {
  for (const auto& [count, boxes] : std::vector<std::pair<std::string, std::size_t>>{{"x3", 0}, {"", 0}, {"0", 1}}) {
    SCOPED_TRACE(count);
    begin("seq_count", platform::Script{}.box());
    write_file(dir / "ab_tvseq.hkl", "# Sequential Tavrel: \n# Number of data files: " + count + "\n");
    G.Sequential_Run.TVSEQ_hkl = (dir / "ab_tvseq.hkl").string();
    read_tvseq_hkl_file(G);
    EXPECT_EQ(graviel_test::box_texts().size(), boxes);
    if (boxes) {
      EXPECT_EQ(graviel_test::box_texts()[0], "Number of data files = 0 !");
    }
  }
}

// The list gives back line 0 when no line is chosen (here an earlier list's selection past the
// end of this one): the first reflection is plotted, not a line before the list.
TEST_F(Links, SequentialHklNoLineChosenPlotsTheFirstReflection) {
  begin("seq_no_line", platform::Script{});
  std::string text = "# Sequential Tavrel: \n# Number of data files: 1\n#\n";
  text += "Pattern#  1 Phase No:  1 LaB6\n   2   1 10.0\n";
  text += reflection_row(1, 0, 0, 0, 10.0, 1.0, 21.3, 0.1) + "\n" + reflection_row(1, 1, 0, 0, 5.0, 1.0, 30.4, 0.1) + "\n";
  write_file(dir / "ab_tvseq.hkl", text);
  G.Sequential_Run.TVSEQ_hkl = (dir / "ab_tvseq.hkl").string();
  G.Plot_State.Npat = 0;
  G.Sequential_Hkl.TVSEQ_list.selected_hkl = 7;
  platform::Scripted.script = platform::Script{}.dialog(Hkl_List_Dialog, {{item(1), "0"}}, 1);
  platform::Scripted.next = 0;
  lecture_tvseq_hkl_list(G, "?");
  EXPECT_EQ(G.Sequential_Hkl.TVSEQ_list.selected_hkl, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "(   1   0   0)");
}

// A negative count is taken as the count line gives it: no reflection is listed, the dialog
// still opens, and a step forward sets the selection to that count without a redraw.
TEST_F(Links, SequentialHklNegativeCountIsTakenAsItStands) {
  begin("seq_negative", platform::Script{});
  std::string text = "# Sequential Tavrel: \n# Number of data files: 1\n#\n";
  text += "Pattern#  1 Phase No:  1 LaB6\n  -2   1 10.0\n" + reflection_row(1, 0, 0, 0, 10.0, 1.0, 21.3, 0.1) + "\n";
  write_file(dir / "ab_tvseq.hkl", text);
  G.Sequential_Run.TVSEQ_hkl = (dir / "ab_tvseq.hkl").string();
  G.Plot_State.Npat = 0;
  platform::Scripted.script = platform::Script{}.dialog(Hkl_List_Dialog, {}, 2);
  platform::Scripted.next = 0;
  lecture_tvseq_hkl_list(G, "?");
  EXPECT_EQ(G.Sequential_Hkl.TVSEQ_list.nb_ref, -2);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);  // the dialog was shown
  G.Plot_State.file_type.TVSEQ_hkl = true;
  G.Sequential_Hkl.TVSEQ_list.selected_hkl = 1;
  plot_following_hkl(G, 1);
  EXPECT_EQ(G.Sequential_Hkl.TVSEQ_list.selected_hkl, -2);
}

// A list whose count line promises more reflections than its block holds ends the read without
// the dialog; the list takes the count line's number, and a step onto a reflection the block
// does not hold builds no curve.
TEST_F(Links, SequentialListShorterThanItsCountEndsTheRead) {
  begin("seq_short", platform::Script{});
  std::string text = "# Sequential Tavrel: \n# Number of data files: 1\n#\n";
  text += "Pattern#  1 Phase No:  1 LaB6\n   3   1 10.0\n";
  text += reflection_row(1, 0, 0, 0, 10.0, 1.0, 21.3, 0.1) + "\n" + reflection_row(1, 1, 0, 0, 5.0, 1.0, 30.4, 0.1) + "\n";
  write_file(dir / "ab_tvseq.hkl", text);
  G.Sequential_Run.TVSEQ_hkl = (dir / "ab_tvseq.hkl").string();
  lecture_tvseq_hkl_list(G, "?");
  EXPECT_EQ(G.Sequential_Hkl.TVSEQ_list.nb_ref, 3);
  EXPECT_TRUE(platform::Scripted.of("dialog-show").empty());
  EXPECT_EQ(G.Plot_State.Npat, 1);
  G.Plot_State.file_type.TVSEQ_hkl = true;
  G.Sequential_Hkl.TVSEQ_list.selected_hkl = 2;
  G.Graviel_Params.data_file(1).title = "shown";
  G.Graviel_Params.nombre_de_points(1) = 7;
  plot_following_hkl(G, 1);
  EXPECT_EQ(G.Sequential_Hkl.TVSEQ_list.selected_hkl, 3);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "shown");
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 7);
}

// The first reflection curve rebuilds the store, reads the settings file and then gives the
// start values: the log switch and the difference shift the settings set are those of the start.
TEST_F(Links, SequentialHklFirstCurveGivesTheDefaultsAfterTheSettings) {
  begin("seq_settings", platform::Script{});
  write_file(dir / "graviel.set",
             "[OPTIONS]\nwrite_log_file=y\n\n[SHIFT AND OFFSET]\nprf_diff_shift=0.25\n\n[BACKGROUND THRESHOLD]\n0.08\n");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  std::string text = "# Sequential Tavrel: \n# Number of data files: 1\n#\n";
  text += "Pattern#  1 Phase No:  1 LaB6\n   1   1 10.0\n" + reflection_row(1, 0, 0, 0, 10.0, 1.0, 21.3, 0.1) + "\n";
  write_file(dir / "ab_tvseq.hkl", text);
  G.Sequential_Run.TVSEQ_hkl = (dir / "ab_tvseq.hkl").string();
  G.Plot_State.Npat = 0;
  G.Plot_State.log_file = true;
  G.Plot_State.prf_diff_shift = 0.5;
  G.Calc_State.background_critere = 0.05;
  platform::Scripted.script = platform::Script{}.dialog(Hkl_List_Dialog, {{item(1), "1"}}, 1);
  platform::Scripted.next = 0;
  lecture_tvseq_hkl_list(G, "?");
  ASSERT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 1);
  // The settings were read (what the defaults do not hold stays), and the defaults, given after
  // them, put back their own start values.
  EXPECT_EQ(G.Calc_State.background_critere, 0.08);
  EXPECT_FALSE(G.Plot_State.log_file);
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.1875);
  EXPECT_TRUE(G.Plot_State.file_type.TVSEQ_hkl);
}

// A count of propagation vectors, or a count line, that does not read ends the read: no dialog
// after the list, no value stored by the curve's read.
TEST_F(Links, SequentialListItemsThatDoNotReadEndTheRead) {
  begin("seq_unread", platform::Script{});
  const std::string head = "# Sequential Tavrel: \n# Number of data files: 1\n#\nPattern#  1 Phase No:  1 LaB6\n";
  const std::string row = reflection_row(1, 0, 0, 0, 10.0, 1.0, 21.3, 0.1) + "\n";
  write_file(dir / "ab_tvseq.hkl", head + "   1   1 10.0\n Number of propagation vectors: x\n" + row);
  G.Sequential_Run.TVSEQ_hkl = (dir / "ab_tvseq.hkl").string();
  lecture_tvseq_hkl_list(G, "?");
  EXPECT_TRUE(platform::Scripted.of("dialog-show").empty());
  // The curve's read: a run number that is no integer stores nothing.
  write_file(dir / "ab_tvseq.hkl", head + "   1   x 10.0\n" + row);
  G.Sequential_Hkl.TVSEQ_list.selected_hkl = 1;
  G.Sequential_Hkl.mode = "intensity";
  G.Graviel_Params.Y(1, G.Plot_State.Npat) = -7.0;
  read_tvseq_hkl_file(G);
  EXPECT_EQ(G.Graviel_Params.Y(1, G.Plot_State.Npat), -7.0);
  write_file(dir / "ab_tvseq.hkl", head + "   1   1 10.0\n" + row);
  read_tvseq_hkl_file(G);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, G.Plot_State.Npat), 10.0);
}

// The list and the curve read their lines in their fixed layouts: a reflection or vector line
// that does not fit ends the read (no dialog, no value stored), and a real written without its
// point takes the decimals of its field.
TEST_F(Links, SequentialReflectionLinesReadInTheirLayouts) {
  begin("seq_layout", platform::Script{});
  const std::string head = "# Sequential Tavrel: \n# Number of data files: 1\n#\nPattern#  1 Phase No:  1 MnO\n";
  const std::string row = reflection_row(1, 0, 0, 0, 10.0, 1.0, 21.3, 0.1) + "\n";
  const std::string vectors = " Number of propagation vectors: 1\n";
  for (const std::string& body : {"   1   1 10.0\n" + std::string("   1  1   x\n"),
                                   "   1   1 10.0\n" + vectors + "  1  0.50000   0.5x000   0.50000\n" + row}) {
    write_file(dir / "ab_tvseq.hkl", head + body);
    G.Sequential_Run.TVSEQ_hkl = (dir / "ab_tvseq.hkl").string();
    lecture_tvseq_hkl_list(G, "?");
    EXPECT_TRUE(platform::Scripted.of("dialog-show").empty());
  }
  G.Sequential_Hkl.TVSEQ_list.selected_hkl = 1;
  G.Sequential_Hkl.mode = "intensity";
  const int c = G.Plot_State.Npat;
  G.Graviel_Params.Y(1, c) = -7.0;
  std::string bad = row;
  bad.replace(21, 15, "        12.x000");  // the intensity field holds no number
  write_file(dir / "ab_tvseq.hkl", head + "   1   1 10.0\n" + bad);
  read_tvseq_hkl_file(G);
  EXPECT_EQ(G.Graviel_Params.Y(1, c), -7.0);
  bad = row;
  bad.replace(12, 4, "   y");  // nor does the vector index of the reflection
  write_file(dir / "ab_tvseq.hkl", head + "   1   1 10.0\n" + bad);
  read_tvseq_hkl_file(G);
  EXPECT_EQ(G.Graviel_Params.Y(1, c), -7.0);
  // The lines before the chosen reflection are read in the same layout: a bad one ends the read
  // although the chosen line fits.
  bad = row;
  bad.replace(21, 15, "        12.x000");
  G.Sequential_Hkl.TVSEQ_list.selected_hkl = 2;
  write_file(dir / "ab_tvseq.hkl", head + "   2   1 10.0\n" + bad + "\n" + reflection_row(2, 0, 0, 0, 30.0, 1.0, 30.3, 0.1) + "\n");
  read_tvseq_hkl_file(G);
  EXPECT_EQ(G.Graviel_Params.Y(1, c), -7.0);
  G.Sequential_Hkl.TVSEQ_list.selected_hkl = 1;
  std::string plain = row;
  plain.replace(21, 15, "          12345");  // F15.3 without its point
  write_file(dir / "ab_tvseq.hkl", head + "   1   1 10.0\n" + plain);
  read_tvseq_hkl_file(G);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, c), 12.345);
}

// A sequential hkl list of two data files (10 and 20 K) with two reflections each.
std::string two_block_hkl_list() {
  std::string text = "# Sequential Tavrel: \n# Number of data files:     2\n";
  for (int b = 0; b < 2; ++b) {
    const double t = 10.0 * (b + 1);
    text += "#\n#  PCR file: lab6.pcr\n#  DAT file: ab" + std::to_string(b + 1) + ".dat\n";
    text += "#  TEMPERATURE: " + std::to_string(t) + "\n";
    text += "Pattern#  1 Phase No:  1 MnO Lambda: 1.5 CELL: 4.4 4.4 4.4 90 90 90\n";
    text += "   2   " + std::to_string(b + 1) + " " + std::to_string(t) + "  SPGr: F m -3 m\n";
    text += " Number of propagation vectors: 1\n  1  0.50000   0.50000   0.50000\n";
    text += reflection_row(1, 1, 1, 0, 1000.0 + b, 12.5, 35.1 + b, 0.11) + "\n";
    text += reflection_row(0, 0, 0, 1, 50.0 + b, 3.0, 10.25 + b, 0.12 + 0.01 * b) + "\n";
  }
  return text;
}

// An hkl list chosen while a curve is shown adds its curve and sets its own kind; the kind of
// the curves shown before stays as it stands (the steps take the hkl list first).
TEST_F(Links, SequentialHklListBesideShownCurvesLeavesTheirKind) {
  begin("seqhklkind", platform::Script{});
  write_file(dir / "ab_tvseq.hkl", two_block_hkl_list());
  platform::Scripted.script = platform::Script{}
                                  .file((dir / "ab_tvseq.hkl").string())
                                  .dialog(Hkl_List_Dialog, {{item(1), "2"}, {item(2), "0"}, {item(3), "1"}}, 1);
  platform::Scripted.next = 0;
  G.Plot_State.Npat = 1;  // a microstructure curve shown
  G.Plot_State.file_type.TVSEQ_mic = true;
  select_tvseq_file(G, "hkl");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_TRUE(G.Plot_State.file_type.TVSEQ_hkl);
  EXPECT_TRUE(G.Plot_State.file_type.TVSEQ_mic);
}

// The X legends typed in the summary and reflection selections keep the legend's 256
// characters, and are then trimmed.
TEST_F(Links, SequentialSelectionsCutTheXLegendTo256Characters) {
  begin("seqlegend", platform::Script{});
  const std::string legend = std::string(250, 'T') + " (K)";  // 254 characters
  write_file(dir / "ab_tvseq.hkl", two_block_hkl_list());
  write_file(dir / "one.SEQ",
             "NEW_REFINEMENT      a1.dat\nNUMPAR 1\nNPHASE 1\nPARVAL 1 10.0\nGLOBAL_CHI_2 1.5\n"
             "1 R_Bragg(%): 4.0 2.5\n1 Unit_Cell_Volume: 300.0 0.02\n1 Weight_Fraction: 100.0 0.0\n"
             "1 Scale_ph1 0.5 0.01\n");
  platform::Scripted.script = platform::Script{}
                                  .file((dir / "ab_tvseq.hkl").string())
                                  .dialog(Hkl_List_Dialog, {{item(1), "1"}, {item(6), legend + "  extra"}}, 1);
  platform::Scripted.next = 0;
  select_tvseq_file(G, "hkl");
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, legend);

  G.Plot_State.Npat = 0;
  platform::Scripted.script = platform::Script{}
                                  .file((dir / "one.SEQ").string())
                                  .dialog(Select_Seq_Dialog, {{item(1), "1"}, {item(10), legend + "XYZ"}}, 1);
  platform::Scripted.next = 0;
  select_tvseq_file(G, "seq");
  ASSERT_EQ(G.Plot_State.Npat, 6);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, legend + "XY");

  G.Plot_State.Npat = 0;
  const std::string report = "  ** PROGRAM VALSUM **\n  Distances less than  3.0 around Mn1\n  Atom  Atom  Distance  Translation\n" +
                             distance_row("Mn1", "O1", "1.9876(5)", 0, 0, 0) + "\n ----------\n ==========\n";
  write_file(dir / "ab_1_seq.dis", "# Sequential Tavrel: \n# Number of data files: 2\n" + report + report);
  platform::Scripted.script = platform::Script{}
                                  .file((dir / "ab_1_seq.dis").string())
                                  .dialog(Distance_List_Dialog, {{item(1), "1"}, {item(3), legend + "  extra"}}, 1);
  platform::Scripted.next = 0;
  select_tvseq_file(G, "dis");
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, legend);
}

TEST_F(Links, SequentialReflectionPlot) {
  begin("seqhkl", platform::Script{});
  write_file(dir / "ab_tvseq.hkl", two_block_hkl_list());
  platform::Scripted.script = platform::Script{}
                                  .file((dir / "ab_tvseq.hkl").string())
                                  .dialog(Hkl_List_Dialog, {{item(1), "2"}, {item(2), "0"}, {item(3), "1"}}, 1);
  platform::Scripted.next = 0;
  G.View_Commands.trace_sigma = true;
  G.Text_Fonts.legend_X.text = "Temperature (K)";
  select_tvseq_file(G, "hkl");
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_TRUE(G.Data_Import.keep_sigmas);  // the store keeps one sigma column per curve from now on
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "Temperature (K)");  // the X legend as typed
  ASSERT_EQ(G.Sequential_Hkl.TVSEQ_list.nb_ref, 2);
  EXPECT_EQ(G.Graviel_Params.H_ref(1).hkl, "(   1   1   1)");
  EXPECT_EQ(G.Graviel_Params.H_ref(2).hkl, "(   0   0   0   1)");
  expect_list_dialog_sizes(Hkl_List_Dialog);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.X(1, 1), 10.0);
  EXPECT_EQ(G.Graviel_Params.X(2, 1), 20.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 10.25);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 11.25);
  EXPECT_EQ(G.Graviel_Params.sigma(1), 0);  // positions have no error bars
  EXPECT_FALSE(G.View_Commands.trace_sigma);
  EXPECT_EQ(G.Text_Fonts.legend_main.text, "(   0   0   0  \\ k#   1)");
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, G.Plot_State.legend_bragg_position);
  // Next on the last changes nothing; previous plots the first reflection's positions.
  rw_control(G, 2014);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 10.25);
  rw_control(G, 2013);
  EXPECT_EQ(G.Sequential_Hkl.TVSEQ_list.selected_hkl, 1);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "Temperature (K)");  // a step leaves the X legend as it is
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 35.1);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), 36.1);
  // Intensities with their standard deviations switch the error bars on; the curve a step reads
  // is drawn, also in a slot an earlier selection left hidden.
  G.Sequential_Hkl.mode = "intensity";
  G.Graviel_Params.trace_pattern(1) = 0;
  rw_control(G, 2014);
  EXPECT_TRUE(G.Graviel_Params.trace_pattern(1));
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 50.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(1, 1), 3.0);
  EXPECT_EQ(G.Graviel_Params.sigma(1), 1);
  EXPECT_TRUE(G.View_Commands.trace_sigma);
  // A further list cancelled in its dialog keeps the curve shown and its kind.
  cancel_further_list(G, dir / "ab_tvseq.hkl", Hkl_List_Dialog, "hkl");
  EXPECT_TRUE(G.Plot_State.file_type.TVSEQ_hkl);
}

// The external parameter typed in the sequential-mode dialog is the X legend that the
// reflection plot of the run offers and keeps.
TEST_F(Links, SequentialRunOffersItsExternalParameterToTheReflectionPlot) {
  begin("seq_hkl_legend", platform::Script{});
  write_file(dir / "lab6.pcr", "title\n 0 1\n");
  for (int n = 1; n <= 3; ++n) {
    write_file(dir / ("ab000" + std::to_string(n) + ".dat"), "x\n");
    std::string hkl = "Pattern#  1 Phase No:  1 LaB6 Lambda: 1.54056 CELL: 4.15 4.15 4.15 90 90 90\n";
    hkl += "   2   " + std::to_string(n) + " " + std::to_string(10.0 * n) + "  SPGr: P m -3 m\n";
    hkl += reflection_row(1, 0, 0, 0, 100.0 * n, 2.0, 21.3, 0.1) + "\n";
    hkl += reflection_row(1, 1, 0, 0, 50.0 * n, 1.0, 30.4, 0.1) + "\n";
    write_file(dir / ("hkl_" + std::to_string(n) + ".txt"), hkl);
  }
  const fs::path prog = dir / "seqtavrel";
  write_file(prog, "#!/bin/sh\nfor n in 1 2 3; do cp hkl_$n.txt ab000${n}_1.hkl; done\n");
  fs::permissions(prog, fs::perms::owner_all);
  G.Links.Tavrel = prog.string();
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  G.Text_Fonts.legend_X.text = G.Plot_State.legend_2theta;  // the legend of a pattern shown before
  platform::Scripted.script =
      platform::Script{}
          .box()  // no TAVREL
          .file((dir / "lab6.pcr").string())
          .dialog(Sequential_Dialog, {{item(4), "ab"}, {item(8), "3"}, {item(10), "1"}, {item(13), "0"}, {item(15), "1"},
                                      {item(20), "Temperature (K)"}},
                  1)
          .dialog(Hkl_List_Dialog, {}, 1);
  platform::Scripted.next = 0;
  platform::Scripted.run_processes = true;
  run_tv_seq(G);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  ASSERT_TRUE(G.Plot_State.file_type.TVSEQ_hkl);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  EXPECT_EQ(G.Graviel_Params.X(3, 1), 30.0);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(3, 1), 300.0);
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "Temperature (K)");
}

// With reflection files of phases 2 and 3 the one list file holds phase 3, and its plot after
// the run names phase 3: the phase whose intensities it draws.
TEST_F(Links, SequentialRunNamesThePhaseItsReflectionListHolds) {
  begin("seq_hkl_phases", platform::Script{});
  write_file(dir / "lab6.pcr", "title\n 0 1\n");
  for (int n = 1; n <= 2; ++n) {
    write_file(dir / ("ab" + std::to_string(n) + ".dat"), "x\n");
    for (int k = 2; k <= 3; ++k) {
      std::string hkl = "Pattern#  1 Phase No:  " + std::to_string(k) + " LaB6 Lambda: 1.54056 CELL: 4.15 4.15 4.15 90 90 90\n";
      hkl += "   1   " + std::to_string(n) + " 0.0  SPGr: P m -3 m\n";
      hkl += reflection_row(k, 0, 0, 0, 100.0 * k + n, 2.0, 21.3, 0.1) + "\n";
      write_file(dir / ("hkl_" + std::to_string(n) + "_" + std::to_string(k)), hkl);
    }
  }
  run_series("for n in 1 2; do for k in 2 3; do cp hkl_${n}_$k ab${n}_$k.hkl; done; done\n",
             {{item(4), "ab"}, {item(10), "1"}, {item(13), "0"}, {item(15), "1"}}, Hkl_List_Dialog, {});
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  std::string caption;
  for (const platform::Record& r : platform::Scripted.of("dialog"))
    if (r.detail.rfind(std::to_string(Hkl_List_Dialog) + " ", 0) == 0) caption = r.detail;
  EXPECT_EQ(caption, std::to_string(Hkl_List_Dialog) + " Select reflexion to plot for phase #3:");
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 301.0);
}

// The first sequential curve rebuilds the arrays and puts back the kind of plot shown as it
// was: a list cancelled after a run leaves no plot of its kind behind.
TEST_F(Links, ACancelledFirstSequentialListLeavesNoPlotKind) {
  begin("seq_cancel", platform::Script{});
  std::string text = "# Sequential Tavrel: \n# Number of data files:     1\n#\n";
  text += "Pattern#  1 Phase No:  1 LaB6 Lambda: 1.54056 CELL: 4.15 4.15 4.15 90 90 90\n";
  text += "   1   1 10.0  SPGr: P m -3 m\n" + reflection_row(1, 0, 0, 0, 100.0, 2.0, 21.3, 0.1) + "\n";
  write_file(dir / "ab_tvseq.hkl", text);
  write_file(dir / "ab_1_seq.dis", one_distance_file());
  platform::Scripted.script =
      platform::Script{}.dialog(Hkl_List_Dialog, {}, 2).dialog(Distance_List_Dialog, {}, 2);
  platform::Scripted.next = 0;
  G.Plot_State.Npat = 0;
  G.Plot_State.file_type.TVSEQ_hkl = G.Plot_State.file_type.TVSEQ_dist = false;
  G.Sequential_Run.TVSEQ_hkl = (dir / "ab_tvseq.hkl").string();
  lecture_tvseq_hkl_list(G, "_1.hkl");
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_FALSE(G.Plot_State.file_type.TVSEQ_hkl);
  G.Sequential_Run.TVSEQ_dist = (dir / "ab_1_seq.dis").string();
  lecture_seq_dist(G, "_1.dis");
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_FALSE(G.Plot_State.file_type.TVSEQ_dist);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace

// The environment folders are shown and kept whole: a folder past 256 characters cut would have
// the last plot and the settings written to another folder.
TEST_F(Links, EnvironmentFoldersAreKeptWhole) {
  begin("env_whole", platform::Script{}.box());
  const std::string folder = "/" + std::string(300, 'g');
  ::setenv("GRAVIEL", (folder + "/").c_str(), 1);
  get_environment_variables(G);
  ::unsetenv("GRAVIEL");
  EXPECT_TRUE(G.Plot_State.graviel_getenv);
  EXPECT_EQ(G.Plot_State.graviel_path_name, folder);
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_NE(graviel_test::box_texts()[0].find(folder + "\n TAVREL:"), std::string::npos);
  G.Plot_State.graviel_getenv = false;
}
