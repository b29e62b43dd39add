// The live plot on a small pattern set through the data model, the run-file selection on small
// control files, and the command-line starts that fail before a run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/environment.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/cycle/agreement_factors.h"
#include "tavrel/run_state.h"
#include "tavrel/window/main_window.h"
#include "tavrel/window/progress_plot.h"
#include "tavrel/window/run_files.h"
#include "tavrel/window/window_state.h"
#include "text/file_units.h"
#include "tavrel/window/tests/window_test_support.h"

namespace fs = std::filesystem;
using namespace tavrel;
using namespace tavrel::window;
using platform::Script;
using namespace tavrel::window::testing;

namespace {

// A scripted start in a scratch folder of its own, removed afterwards.
struct Session : Window_Session {
  Session(const std::string& name, Script script) : Window_Session(scratch(name), std::move(script)) {
    remove_folder = true;
  }
};

// Ten points at x = 10..19, observed 101..110, calculated 90 on a background of 10; four
// phases; an excluded region 14..15; reflections at both ends, in the region and inside.
void small_pattern() {
  auto& J = job::Current();
  J.Run_Dimensions = Run_Dimensions_Type{20, 10, 10, 10};
  J.Control.Pattern_Count = 1;
  Deallocate_Global_Arrays(job::Current());
  Allocate_Global_Arrays(job::Current());
  Init_Run_Globals(job::Current());
  J.Reader.Plot_Range.fill(0.0);
  J.Reader.Plot_Pattern = 1;
  J.Control.Nph = 4;
  J.Control.Cry = 0;
  J.Control.NPTS(1) = 10;
  for (int i = 1; i <= 10; ++i) {
    J.Arrays.TXV(i, 1) = 9.0 + i;
    J.Arrays.Y(i, 1) = 100.0 + i;
    J.Arrays.YC(i, 1) = 90.0;
    J.Arrays.BK(i, 1) = 10.0;
  }
  J.Control.Nex(1) = 1;
  J.Control.LowT(1, 1) = 14.0;
  J.Control.HighT(1, 1) = 15.0;
  const double at[5] = {10.0, 19.0, 12.0, 14.5, 16.0};
  const int phase[5] = {1, 1, 1, 3, 2};
  J.Control.Phase_Refl_Count(1, 1) = 5;
  for (int h = 1; h <= 5; ++h) {
    J.Arrays.REFS(h, 2, 1) = at[h - 1];
    J.Arrays.IREFS(h, 1) = phase[h - 1] << 27;
  }
  J.Status.File_Names(1) = "data";
  J.Status.Data_Ext(1) = ".dat";
  J.Cycle.Cycle_Number = 3;
  J.Reflections.Agreement_Stats(1).All.Chi2 = 1.234;
  J.Control.Pattern_Temperature(1) = 0.0;
}

TEST(ProgressPlot, LimitsMarkersBlanksAndTitleOfAProfilePattern) {
  auto& J = job::Current();
  Session s("plot", Script{});
  Start_Window(job::Current(), {});
  small_pattern();
  int zero = 0;
  tavrel::Show_Progress(job::Current(), zero);  // limits only
  EXPECT_TRUE(platform::Scripted.of("plot").empty());
  EXPECT_DOUBLE_EQ(Window_State().Plot_Limits.XMIN, 10.0);
  EXPECT_DOUBLE_EQ(Window_State().Plot_Limits.XMAX, 19.0);
  EXPECT_DOUBLE_EQ(Window_State().Plot_Limits.YMIN, 101.0);
  EXPECT_DOUBLE_EQ(Window_State().Plot_Limits.YMAX, 110.0);
  EXPECT_DOUBLE_EQ(Window_State().Plot_Limits.DELTA, 0.08 * 9.0);

  int three = 3;
  tavrel::Show_Progress(job::Current(), three);
  ASSERT_EQ(platform::Scripted.of("plot").size(), 1u);
  const platform::Plot& p = *s.pane_plot();
  EXPECT_EQ(p.title, "Cycle:  3     Chi2:  1.23    data.dat");
  EXPECT_DOUBLE_EQ(p.y_min, 101.0 - 3 * 0.72);
  EXPECT_DOUBLE_EQ(p.y_max, 110.0 + 0.72);
  ASSERT_EQ(p.curves.size(), 4u);
  // Points in the excluded region are blanked; the calculated curve carries the background.
  EXPECT_TRUE(std::isnan(p.curves[0].y[4]));
  EXPECT_TRUE(std::isnan(p.curves[0].y[5]));
  EXPECT_DOUBLE_EQ(p.curves[0].y[0], 101.0);
  EXPECT_DOUBLE_EQ(p.curves[1].y[0], 100.0);
  EXPECT_DOUBLE_EQ(p.curves[2].y[0], 101.0 + (101.0 - 2 * 0.72) - 100.0);
  // Markers: none at the ends or in the region; one row per phase, Q = DELTA / (Nph + 1).
  const double q = 0.72 / 5;
  const platform::Curve& m = p.curves[3];
  ASSERT_EQ(m.x.size(), 6u);
  EXPECT_DOUBLE_EQ(m.x[0], 12.0);
  EXPECT_DOUBLE_EQ(m.y[0], 101.0 - q);
  EXPECT_DOUBLE_EQ(m.y[1], 101.0 - 3 * q);
  EXPECT_DOUBLE_EQ(m.x[3], 16.0);
  EXPECT_DOUBLE_EQ(m.y[3], 101.0 - 2 * q);

  // The limits stay for the rest of the run; after the run the calculated curve has no
  // background term, and the next run starts from the full range again.
  J.Arrays.Y(3, 1) = 500.0;
  tavrel::Show_Progress(job::Current(), three);
  EXPECT_DOUBLE_EQ(Window_State().Plot_Limits.YMAX, 110.0);
  Draw_Progress_Plot(job::Current(), 1);
  EXPECT_DOUBLE_EQ(s.pane_plot()->curves[1].y[0], 90.0);
  Window_State().Plot_Reset_Pending = true;
  J.Control.Pattern_Temperature(1) = 300.0;
  J.Cycle.Cycle_Number = 1234;
  tavrel::Show_Progress(job::Current(), three);
  EXPECT_DOUBLE_EQ(Window_State().Plot_Limits.YMAX, 500.0);
  EXPECT_EQ(s.pane_plot()->title, "Temperature:   300.00    Cycle:***     Chi2:  1.23    data.dat");

  // A reflection of phase 9 (a negative code) has the row of its phase field, -1: above YMIN.
  J.Arrays.IREFS(3, 1) = -(1 << 27);
  Draw_Progress_Plot(job::Current());
  const platform::Curve& rows = s.pane_plot()->curves[3];
  EXPECT_DOUBLE_EQ(rows.x[0], 12.0);
  const double q500 = 0.08 * (500.0 - 101.0) / 5;
  EXPECT_DOUBLE_EQ(rows.y[0], 101.0 + q500);
  EXPECT_DOUBLE_EQ(rows.y[1], 101.0 - q500);
}

TEST(ProgressPlot, IntegratedDataAndAxisLabels) {
  auto& J = job::Current();
  Session s("plot_int", Script{});
  Start_Window(job::Current(), {});
  small_pattern();
  J.Control.Int(1) = 1;
  int one = 1;
  tavrel::Show_Progress(job::Current(), one);
  EXPECT_DOUBLE_EQ(Window_State().Plot_Limits.XMIN, 10.0 - 0.02);
  EXPECT_DOUBLE_EQ(Window_State().Plot_Limits.YMIN, 0.0);
  const platform::Plot& p = *s.pane_plot();
  EXPECT_EQ(p.x_label, "sin(Theta)/Lambda");
  ASSERT_EQ(p.curves.size(), 4u);  // observed, calculated, difference, base line
  EXPECT_EQ(p.curves[1].style, platform::Curve_Style::Points);
  J.Control.Int(1) = 0;
  const struct {
    int uni;
    const char *x, *y;
  } units[] = {{1, "TOF (usec)", "Intensity (arb. units)"}, {2, "Energy (KeV)", " "}, {5, "", ""}};
  for (const auto& u : units) {
    J.Control.Uni(1) = u.uni;
    Draw_Progress_Plot(job::Current(), 1);
    EXPECT_EQ(s.pane_plot()->x_label, u.x);
    EXPECT_EQ(s.pane_plot()->y_label, u.y);
  }
}

void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

const char* const Single = "title\n!Job Npr\n   0   5\n";

TEST(RunFiles, ControlFileDecidesWhetherADataFileIsLookedFor) {
  auto& J = job::Current();
  struct Case {
    const char* pcr;
    const char* chosen;
    std::vector<std::string> data;  // files present beside it
    const char* code;
    const char* stem;
    const char* ext;
  } cases[] = {
      {Single, "x.pcr", {"x.csv", "x.xrdml"}, "x", "x", ".csv"},
      {Single, "x.pcr", {"x1.int"}, "x", "x", ".int"},
      {"title\n!Job\n   2   5\n", "x.pcr", {}, "x", "x", ""},
      {"title\n!Job\n  -3   5\n", "x.pcr", {}, "x", "x", ""},
      {"title\n! comment\nNPATT 2 1 1\nW_PAT 1.0 1.0\n  0 5\n", "x.pcr", {}, "x", "x", ""},
      {Single, "x.new", {"x.dat"}, "x", "x", ".dat"},
      {Single, "x.v2.PCr", {"x.v2.dat", "x.dat"}, "x.v2", "x.v2", ".dat"},
      // Only a pcr extension is cut: x.txt is not the control file of job x.
      {Single, "x.txt", {"x.txt.dat", "x.dat"}, "x.txt", "x.txt", ".dat"},
      {Single, "x.pcr_old", {"x.pcr_old.dat", "x.dat"}, "x.pcr_old", "x.pcr_old", ".dat"},
  };
  for (const Case& c : cases) {
    Session s("files", Script{}.file(c.chosen));
    write(c.chosen, c.pcr);
    for (const std::string& d : c.data) write(d, "1\n");
    EXPECT_FALSE(Select_Run_Files(job::Current())) << c.chosen;
    EXPECT_EQ(J.Status.File_Names(0), c.code) << c.chosen;
    EXPECT_EQ(J.Status.File_Names(1), c.stem) << c.pcr;
    EXPECT_EQ(J.Status.Data_Ext(1), c.ext) << c.pcr;
    if (std::string(c.chosen) == "x.new") {
      EXPECT_EQ(std::ifstream("x.pcr").good(), true);
    }
  }
}

TEST(RunFiles, DataFileDialogAndCancels) {
  auto& J = job::Current();
  {
    // -2 needs a data file; only x.acq exists, so the dialog asks: "run 7.dat" keeps its blank.
    Session s("files_dialog", Script{}.file("x.pcr").file("run 7.dat"));
    write("x.pcr", "title\n!Job\n  -2\n");
    write("x.acq", "1\n");
    EXPECT_FALSE(Select_Run_Files(job::Current()));
    EXPECT_EQ(J.Status.File_Names(1), "run 7");
    EXPECT_EQ(J.Status.Data_Ext(1), ".dat");
  }
  {
    Session s("files_cancel", Script{}.cancel_file());
    J.Status.Seq_Mode = 1;
    EXPECT_TRUE(Select_Run_Files(job::Current()));
    EXPECT_EQ(J.Status.Seq_Mode, 0);
    EXPECT_EQ(J.Status.File_Names(1), "");
    // A cancelled "Load" runs nothing and loads nothing: Edit PCR then does nothing.
    platform::use_scripted_backend(Script{}.cancel_file());
    Start_Window(job::Current(), {});
    EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Load}));
    EXPECT_FALSE(Window_State().Main_State.Files_Loaded);
    EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Edit}));
    EXPECT_TRUE(platform::Scripted.of("process").empty());
    // The same in sequential mode: the options dialog cancelled.
    platform::use_scripted_backend(Script{}.dialog(101, {}, 2));
    EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Sequential}));
    EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Load}));
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_FALSE(Window_State().Main_State.Files_Loaded);
    EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Edit}));
    EXPECT_TRUE(platform::Scripted.of("process").empty());
  }
  {
    Session s("files_unreadable", Script{}.file("x.pcr").box().cancel_file());
    write("x.pcr", "title\n! only comments\n");
    EXPECT_TRUE(Select_Run_Files(job::Current()));
    EXPECT_EQ(platform::Scripted.of("box")[0].box.text, "! Error reading the x.pcr file !");
  }
  {
    // The open fails, then the reads of the title and of the data line.
    Session s("files_missing", Script{}.file("gone.pcr").box().box().box().cancel_file());
    EXPECT_TRUE(Select_Run_Files(job::Current()));
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].box.text, "! error opening the gone.pcr file !");
    EXPECT_EQ(boxes[1].box.text, "! Error reading the gone.pcr file !");
    EXPECT_EQ(boxes[2].box.text, "! Error reading the gone.pcr file !");
  }
  {
    // An empty file: neither its title nor a data line can be read.
    Session s("files_empty", Script{}.file("x.pcr").box().box().cancel_file());
    write("x.pcr", "");
    EXPECT_TRUE(Select_Run_Files(job::Current()));
    EXPECT_EQ(platform::Scripted.of("box").size(), 2u);
  }
}

// A data file chosen in a third folder makes that folder the start and working folder; the
// names keep no folder, and the extension is cut to 6 characters.
TEST(RunFiles, TheDataFileChosenInAnotherFolderBecomesTheStartFolder) {
  auto& J = job::Current();
  const fs::path dir = fs::current_path() / "tavrelw_files_folders";
  Session s("files_folders", Script{}.file((dir / "ctl" / "x.pcr").string()).file((dir / "other" / "d.xrdml2").string()));
  fs::create_directories("ctl");
  fs::create_directories("other");
  write("ctl/x.pcr", Single);
  write("other/d.xrdml2", "1\n");
  std::vector<platform::File_Request> asked;
  auto inner = platform::backend().select_file;
  platform::backend().select_file = [&](const platform::File_Request& r) {
    asked.push_back(r);
    return inner(r);
  };
  EXPECT_FALSE(Select_Run_Files(job::Current()));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].filter, "Data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|");
  EXPECT_EQ(asked[1].name, "");
  EXPECT_EQ(J.Status.File_Names(0), "x");
  EXPECT_EQ(J.Status.File_Names(1), "d");
  EXPECT_EQ(J.Status.Data_Ext(1), ".xrdml");
  EXPECT_EQ(Window_State().Start_Folder, (s.dir / "other").string() + "/");
  EXPECT_EQ(fs::current_path(), s.dir / "other");
}

// A control file named on the command line: its first ten lines (the line of values after
// "!Job" not counted) tell whether a data file is looked for; a second word names it.
TEST(MainWindow, CommandLineStartSettlesTheDataFileOfPattern1) {
  auto& J = job::Current();
  const std::string comments = "! a\n! b\n! c\n! d\n! e\n! f\n! g\n";
  struct Case {
    std::vector<std::string> words;
    std::string pcr;
    std::vector<std::string> present;
    const char *stem, *ext;  // stem null: the run sets it (from the data-file lines)
  } cases[] = {
      {{"x"}, "title\n!Job\n   0   5\n" + comments + "NPATT 2 1 1\n", {"x.dat"}, nullptr, ""},
      {{"x.PCR"}, "title\n!Job\n  -3   5\n", {"x.dat"}, "x", ""},
      {{"x", "y.xy"}, Single, {"y.int"}, "y", ".xy"},
      {{"x", "y.xrdml2"}, Single, {"y.xrdml"}, "y", ".xrdml"},
      {{"x"}, Single, {"x1.int"}, "x", ".int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    Session s("command_line_data", Script{}.box());
    write("x.pcr", c.pcr);
    for (const std::string& d : c.present) write(d, "1\n");
    // The control file is no complete one: its run stops the program.
    EXPECT_THROW(Start_Window(job::Current(), c.words), platform::Scripted_Stop);
    EXPECT_EQ(J.Status.File_Names(0), "x");
    if (c.stem) {
      EXPECT_EQ(J.Status.File_Names(1), c.stem);
    }
    EXPECT_EQ(J.Status.Data_Ext(1), c.ext);
    EXPECT_TRUE(platform::Scripted.of("file-dialog").empty());
  }
}

TEST(MainWindow, EditPcrWithAnEditorThatCannotStartShowsNothing) {
  Session s("editor", Script{});
  Start_Window(job::Current(), {});
  // Nothing loaded yet: nothing is started.
  EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Edit}));
  EXPECT_TRUE(platform::Scripted.of("process").empty());
  Window_State().Main_State.Files_Loaded = true;
  job::Current().Status.File_Names(0) = "x";
  // No editor beside the program nor on the search path.
  const std::string path = platform::environment_variable("PATH");
  setenv("PATH", s.dir.c_str(), 1);
  platform::Program_Folder = s.dir.string();
  platform::Scripted.run_processes = true;
  EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Edit}));
  platform::Scripted.run_processes = false;
  platform::Program_Folder.reset();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(platform::Scripted.of("process").size(), 1u);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
}

// Without a setting, the suite's editor beside the program is started before one on the path.
TEST(MainWindow, EditPcrStartsTheEditorBesideTheProgram) {
  Session s("editor_beside", Script{});
  Start_Window(job::Current(), {});
  fs::create_directories(s.dir / "suite");
  const fs::path editor = s.dir / "suite" / "scribon";
  std::ofstream(editor) << "#!/bin/sh\n";
  fs::permissions(editor, fs::perms::owner_all);
  Window_State().Main_State.Files_Loaded = true;
  job::Current().Status.File_Names(0) = "x";
  platform::Program_Folder = (s.dir / "suite").string();
  EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Edit}));
  platform::Program_Folder.reset();
  const auto starts = platform::Scripted.of("process");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].argv, (std::vector<std::string>{editor.string(), "x.pcr"}));
}

// The command text of a series is a field of 512 characters, so its last word is followed by the
// blanks of the padding: "seq ctl" and "seq ctl scan.dat" pass the tests for a blank (ctl.pcr is
// saved first) and fail for want of the file numbers, with what is left of the text (nothing);
// only a text that fills the field without a blank fails at once. The line goes to the pane,
// then the stop box, and the program ends.
TEST(MainWindow, CommandLineErrorsOfASequentialStart) {
  const std::string full(512, 'c');
  const struct {
    std::vector<std::string> args;
    std::string said;
    bool saved;
  } cases[] = {{{"SEQ", "ctl"}, "", true}, {{"SEQ", "ctl", "scan.dat"}, "", true}, {{"SEQ", full}, full, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size());
    Session s("seq_error", Script{}.box());
    write("ctl.pcr", Single);
    EXPECT_THROW(Start_Window(job::Current(), c.args), platform::Scripted_Stop);
    EXPECT_EQ(job::Current().Status.Seq_Mode, 1);
    const std::string pane = s.pane_text(), said = "  ==> Error in command line! cmd_line=" + c.said;
    const std::size_t at = pane.find(said);
    ASSERT_NE(at, std::string::npos) << pane;
    const std::size_t end = at + said.size();
    EXPECT_TRUE(end == pane.size() || pane[end] == '\r' || pane[end] == '\n') << pane;  // the whole line
    EXPECT_EQ(s.pane_text().find("Tavrel stopped!"), std::string::npos);
    EXPECT_EQ(platform::Scripted.of("box")[0].box.text, "Tavrel stopped!");
    EXPECT_EQ(fs::exists("ctl_init_save.pcr"), c.saved);
  }
}

TEST(MainWindow, FileNumbersOfASequentialStartMustReadWhole) {
  for (const char* last : {"3x", "99999999999", "+-3"}) {
    SCOPED_TRACE(last);
    Session s("seq_numbers", Script{}.box());
    EXPECT_THROW(Start_Window(job::Current(), {"SEQ", "ctl", "yy", "1", last}), platform::Scripted_Stop);
    EXPECT_NE(s.pane_text().find(std::string("  ==> Error in command line! cmd_line=1 ") + last), std::string::npos)
        << s.pane_text();
  }
}

TEST(MainWindow, SequentialSeriesWithoutItsFirstFileShowsTheNameBox) {
  Session s("seq_names", Script{}.box());
  write("ctl.pcr", Single);
  Start_Window(job::Current(), {"cyclic", "ctl", "scan.dat", "5", "7"});
  EXPECT_EQ(platform::Scripted.of("box")[0].box.text, "Abnormal end... Illegal format of data files' names!: scan0");
  EXPECT_TRUE(std::ifstream("ctl_init_save.pcr").good());
  EXPECT_TRUE(std::ifstream("ctl.log").good());
}

// The extension of a series holds 6 characters, its dot included.
TEST(MainWindow, SequentialSeriesCutsTheExtensionOfItsDataFiles) {
  {
    Session s("seq_long_extension", Script{}.box());
    write("ctl.pcr", Single);
    Start_Window(job::Current(), {"seq", "ctl", "scan.intensity", "5", "7"});
    EXPECT_NE(s.pane_text().find("Initial file name: scan5.inten\r\n"), std::string::npos)
        << s.pane_text();
  }
  {
    // The same extension typed into the options dialog, without its dot.
    Session s("seq_long_extension_dialog",
              Script{}.dialog(101, {{1007, "ctl"}, {1009, "scan"}, {1011, "intensity"}, {1014, "5"}, {1015, "7"}}, 1).box());
    write("ctl.pcr", Single);
    Start_Window(job::Current(), {});
    EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Sequential}));
    EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Load}));
    EXPECT_NE(s.pane_text().find("Initial file name: scan5.inten\r\n"), std::string::npos)
        << s.pane_text();
  }
}

TEST(MainWindow, LastFolderFileGivesTheStartFolder) {
  auto& J = job::Current();
  Session s("last_folder", Script{});
  fs::create_directories("work");
  std::ofstream(".tavrel_dir") << "  " << (s.dir / "work").string() << "\nold\n";
  Start_Window(job::Current(), {});
  EXPECT_EQ(Window_State().Start_Folder, (s.dir / "work").string() + "/");
  EXPECT_EQ(fs::current_path(), s.dir / "work");
  EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Sequential}));
  EXPECT_EQ(J.Status.Seq_Mode, 1);
  EXPECT_TRUE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Normal}));
  EXPECT_EQ(J.Status.Seq_Mode, 0);
  EXPECT_FALSE(Handle_Event(job::Current(), {platform::Event_Menu, Item_Exit}));
  std::ifstream in(s.dir / ".tavrel_dir");
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_EQ(l1, (s.dir / "work").string() + "/");
  EXPECT_EQ(l2, "");
}

}  // namespace
