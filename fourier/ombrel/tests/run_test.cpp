// Running fourier from the main window and showing its listing, through the scripted backend
// (with a stand-in fourier on the PATH where the process really starts).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/environment.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"

namespace fs = std::filesystem;
using namespace ombrel;

namespace {

struct Run_Test : ::testing::Test {
  ombrel::Ombrel_Job O;
  fs::path dir, start = fs::current_path();
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  void SetUp() override {
    dir = fs::absolute(std::string("run_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    ::setenv("HOME", dir.c_str(), 1);
    ::unsetenv("TAVREL");
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(start);
    ::setenv("PATH", old_path.c_str(), 1);
    platform::Program_Folder.reset();
  }
  void begin(platform::Script script, bool run = false) {
    platform::use_scripted_backend(std::move(script));
    platform::Scripted.run_processes = run;
    pull_kit::Reset_Kit();
    platform::Resources = platform::Resource_Set{};
    ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/ombrel.res", platform::Resources));
    Start_Ombrel(O, {});
  }
  static std::vector<std::vector<std::string>> processes() {
    std::vector<std::vector<std::string>> p;
    for (const auto& r : platform::Scripted.of("process")) p.push_back(r.argv);
    return p;
  }
  static std::vector<std::string> boxes() {
    std::vector<std::string> t;
    for (const auto& r : platform::Scripted.of("box")) t.push_back(r.box.text);
    return t;
  }
};

TEST_F(Run_Test, InputWithBlanksReachesFourierAsOneArgument) {
  // A stand-in fourier that writes its argument count and its first argument.
  const fs::path stand_in = dir / "bin" / "fourier";
  std::ofstream(stand_in) << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > args.txt\n";
  ::chmod(stand_in.c_str(), 0755);
  ::setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
  begin(platform::Script{}, true);
  O.Job.input_file = "my job.inp";
  O.Shell.modified = true;
  Run_Fourier(O);
  ASSERT_EQ(processes().size(), 1u);
  EXPECT_EQ(processes()[0], (std::vector<std::string>{"fourier", "my job.inp"}));
  std::ifstream in(dir / "args.txt");
  std::string count, first;
  std::getline(in, count);
  std::getline(in, first);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(first, "my job.inp");
  EXPECT_TRUE(O.Shell.fourier_ran);
  EXPECT_FALSE(O.Shell.modified);
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Plot));
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Output_Fourier));
  EXPECT_EQ(O.Status_Parts[0], " ");
  EXPECT_EQ(O.Status_Parts[1], "File: my job.inp");
  EXPECT_TRUE(boxes().empty());
  // The busy cursor while fourier runs, the arrow after.
  std::vector<std::string> cursors;
  for (const auto& r : platform::Scripted.of("cursor")) cursors.push_back(r.detail);
  EXPECT_EQ(cursors, (std::vector<std::string>{"1", "0"}));
}

TEST_F(Run_Test, FourierBesideTheProgramComesBeforeTheOneOnThePath) {
  // Two stand-ins, each writing its own name: one beside the program, one on the search path.
  fs::create_directories(dir / "beside");
  for (const fs::path& p : {dir / "bin" / "fourier", dir / "beside" / "fourier"}) {
    std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"" << p.parent_path().filename().string() << "\" > args.txt\n";
    ::chmod(p.c_str(), 0755);
  }
  ::setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
  platform::Program_Folder = (dir / "beside").string();
  begin(platform::Script{}, true);
  O.Job.input_file = "job.inp";
  Run_Fourier(O);
  platform::Program_Folder.reset();
  ASSERT_EQ(processes().size(), 1u);
  EXPECT_EQ(processes()[0], (std::vector<std::string>{(dir / "beside" / "fourier").string(), "job.inp"}));
  std::ifstream in(dir / "args.txt");
  std::string who;
  std::getline(in, who);
  EXPECT_EQ(who, "beside");
  EXPECT_TRUE(O.Shell.fourier_ran);
}

TEST_F(Run_Test, NothingRunsAfterAnErrorOrCancel) {
  for (int k = 0; k < 2; ++k) {
    begin(platform::Script{});
    O.Job.input_file = "job.inp";
    (k == 0 ? O.Shell.error_flag : O.Shell.cancelled) = true;
    O.Shell.fourier_ran = true;
    Run_Fourier(O);
    EXPECT_TRUE(processes().empty());
    EXPECT_FALSE(O.Shell.fourier_ran);
  }
}

TEST_F(Run_Test, AProgramThatCannotStartIsReported) {
  ::setenv("PATH", (dir / "bin").c_str(), 1);
  begin(platform::Script{}.box(), true);
  O.Job.input_file = "job.inp";
  Run_Fourier(O);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error executing Fourier Calculations"});
  EXPECT_TRUE(O.Shell.error_flag);
  EXPECT_FALSE(O.Shell.fourier_ran);
  EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Arrow);  // not left busy under the message
  EXPECT_FALSE(Menu_Item_Enabled(Cmd::Plot));
  EXPECT_FALSE(Menu_Item_Enabled(Cmd::Output_Fourier));
}

// A fourier run that fails (by its exit status or a signal) is said, and nothing of an earlier
// run is shown as its result: no map is read, Plot is off, and the listing is offered only when
// this run wrote it.
TEST_F(Run_Test, AFailedRunIsSaidAndShowsNothingStale) {
  struct Case {
    const char* name;
    const char* script;  // the stand-in fourier's shell commands
    std::string box;
    bool listing_offered;
  };
  const std::vector<Case> cases = {
      {"listing written, status 1", "printf 'new listing\\n' > job.fout.tmp && mv job.fout.tmp job.fout\nexit 1\n",
       "Fourier Program finished in Error: see its listing (Output Fourier)", true},
      {"nothing written, status 1", "exit 1\n", "Fourier Program finished in Error: it wrote no listing", false},
      {"ended by a signal", "kill -9 $$\n", "Fourier Program finished in Error: it wrote no listing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path stand_in = dir / "bin" / "fourier";
    std::ofstream(stand_in) << "#!/bin/sh\n" << c.script;
    ::chmod(stand_in.c_str(), 0755);
    ::setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
    // The files of an earlier good run, older than this one.
    std::ofstream("job.fout") << "      Fourier Program finished OK\n";
    std::ofstream("job.bin") << "an earlier map";
    fs::last_write_time("job.fout", fs::last_write_time("job.fout") - std::chrono::hours(1));
    std::ofstream("job.inp") << "title earlier\n";
    begin(platform::Script{}.menu(Cmd::Fourier_Program).box().menu(Cmd::Quit), true);
    O.Job.input_file = "job.inp";
    O.Shell.file_kind = 0;
    Set_Menu_Item(Cmd::Plot, true);
    Set_Menu_Item(Cmd::Output_Fourier, true);
    Run_Ombrel_Loop(O);
    EXPECT_EQ(processes().size(), 1u);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
    EXPECT_TRUE(O.Shell.error_flag);
    EXPECT_FALSE(O.Shell.fourier_ran);
    EXPECT_EQ(O.Map.n1 * O.Map.n2 * O.Map.n3, 0);
    EXPECT_FALSE(Menu_Item_Enabled(Cmd::Plot));
    EXPECT_EQ(Menu_Item_Enabled(Cmd::Output_Fourier), c.listing_offered);
    EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Arrow);
    for (const char* f : {"job.fout", "job.bin", "job.inp"}) fs::remove(f);
    O = ombrel::Ombrel_Job{};
  }
}

TEST_F(Run_Test, ListingPrefersFoutAndReopensAfterClose) {
  std::ofstream("job.fout") << "listing\n";
  std::ofstream("job.out") << "other\n";
  begin(platform::Script{});
  O.Job.input_file = "job.inp";
  View_Fourier_Output(O);
  EXPECT_EQ(O.Job.output_file, "job.fout");
  const int first = O.Shell.listing_window;
  EXPECT_GE(first, 0);
  pull_kit::WindowCloseChild(first);
  O.Shell.listing_window = -1;
  fs::remove("job.fout");
  View_Fourier_Output(O);
  EXPECT_EQ(O.Job.output_file, "job.out");
  EXPECT_GE(O.Shell.listing_window, 0);

  // Without a listing the selector is offered; Cancel shows nothing.
  fs::remove("job.out");
  begin(platform::Script{}.cancel_file());
  O.Job.input_file = "job.inp";
  View_Fourier_Output(O);
  EXPECT_EQ(O.Job.output_file, "");
  EXPECT_EQ(O.Shell.listing_window, -1);
}

TEST_F(Run_Test, FourierProgramCommandRunsFourierOnThePbSO4JobAndReadsItsMap) {
  for (const char* f : {"pbso4.inp", "pbso4.fou"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_fourier" / f, dir / f, fs::copy_options::overwrite_existing);
  fs::create_symlink(FOURIER_EXE, dir / "bin" / "fourier");
  ::setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
  begin(platform::Script{}.menu(Cmd::Fourier_Program).menu(Plot_Cmd::Exit).menu(Cmd::Quit), true);
  O.Job.input_file = "pbso4.inp";
  O.Shell.file_kind = 0;
  Run_Ombrel_Loop(O);
  // The command runs fourier, and the map reader runs it once more for an input file.
  EXPECT_EQ(processes(), (std::vector<std::vector<std::string>>(2, {"fourier", "pbso4.inp"})));
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(O.Shell.error_flag);
  EXPECT_EQ(O.Job.bin_file, "pbso4.bin");
  EXPECT_GT(O.Map.n1 * O.Map.n2 * O.Map.n3, 0);
  EXPECT_NEAR(O.Map.cell[1], 5.398, 1e-4);
  EXPECT_TRUE(Menu_Item_Enabled(Cmd::Plot));
  EXPECT_FALSE(Menu_Item_Enabled(Cmd::Fourier_Program));  // disabled after the map of an input file
}

// The input file saved under the name of the reflection file it names (the name typed with its
// extension) is refused by name and the reflections stay as they were.
TEST_F(Run_Test, AnInputSavedOverItsReflectionFileIsRefused) {
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_fourier" / "pbso4.fou", dir / "pbso4.fou");
  const auto text = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = text(dir / "pbso4.fou");
  begin(platform::Script{}.file("pbso4.fou").box());
  O.Job.refl_file = "pbso4.fou";
  O.Shell.file_kind = 0;
  Save_Fourier_Input(O);
  EXPECT_EQ(boxes(), std::vector<std::string>{" => Error writing file: pbso4.fou (it is the file pbso4.fou open in the window)"});
  EXPECT_EQ(text(dir / "pbso4.fou"), before);
}

}  // namespace
