#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_driver.h"
#include "tavrel/run_state.h"
#include "test_support.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

using testing::Captured_Console;
using testing::read_file;
using testing::Scratch_Folder;
using testing::write_file;

// ---- Command line ----

TEST(CommandLine, JoiningQuotesArgumentsWithBlanks) {
  EXPECT_EQ(Join_Command_Line({"abc", "my data.dat"}), "abc \"my data.dat\"");
  EXPECT_EQ(Join_Command_Line({}), "");
  // A long path is not cut.
  const std::string deep = "/data/" + std::string(300, 'x') + "/pbso4";
  EXPECT_EQ(Join_Command_Line({deep, "scan.dat"}), deep + " scan.dat");
  std::string rest;
  const auto words = Split_Words("\"my code\" \"my data.dat\"  mylog  lprompt", 2, &rest);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], "my code");
  EXPECT_EQ(words[1], "my data.dat");
  EXPECT_EQ(rest, "mylog  lprompt");
}

TEST(CommandLine, ExtensionsAreCutAtTheLastDotOfTheFileName) {
  const struct {
    const char* word;
    const char* stem;
    const char* ext;
  } cases[] = {
      {"abc.pcr", "abc", ".pcr"},
      {"a.b.pcr", "a.b", ".pcr"},
      {"abc", "abc", ""},
      {"data.xrdml", "data", ".xrdml"},
      {"data.verylong", "data", ".verylong"},
      {"pbso4.v2", "pbso4", ".v2"},
      {"../runs/abc", "../runs/abc", ""},         // no dot in the file name itself
      {"C:\\my.dir\\abc", "C:\\my.dir\\abc", ""},
      {"/tmp/my.dir/abc.pcr", "/tmp/my.dir/abc", ".pcr"},
  };
  for (const auto& c : cases) {
    std::string ext;
    EXPECT_EQ(Strip_Extension(c.word, &ext), c.stem) << c.word;
    EXPECT_EQ(ext, c.ext) << c.word;
  }
}

// The line of the system's reason that follows an opening report when nothing is there.
std::string missing_line() { return "\n    (" + std::system_category().message(ENOENT) + ")"; }

// The code loses a control file's extension only; the data file's extension keeps 6 characters.
TEST(MainProgram, CommandLineGivesCodeDataFileAndExtension) {
  auto& J = job::Current();
  const struct {
    std::vector<std::string> args;
    const char* code;
    const char* data;
    const char* ext;
  } cases[] = {
      {{"abc"}, "abc", "abc", ""},
      {{"a.b.pcr", "scan.verylong"}, "a.b", "scan", ".veryl"},
      {{"pbso4.v2", "my data.xrdml"}, "pbso4.v2", "my data", ".xrdml"},
      {{"run.2/abc", "run.2/scan"}, "run.2/abc", "run.2/scan", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Scratch_Folder dir("main_words");
    Captured_Console con;
    EXPECT_NE(Main_Console(c.args), 0);
    EXPECT_TRUE(con.has_line(" => Error opening file: " + std::string(c.code) + ".pcr Unit: 1" + missing_line()));
    EXPECT_EQ(J.Status.File_Names(0), c.code);
    EXPECT_EQ(J.Status.File_Names(1), c.data);
    EXPECT_EQ(J.Status.Data_Ext(1), c.ext);
  }
}

TEST(CommandLine, HostTagAndBanner) {
  auto& J = job::Current();
  EXPECT_EQ(Host_OS_Tag(), "LIN");
  J.Status.OS_Tag = "LIN";
  EXPECT_EQ(Banner_Lines(J).at(6), "                     (Multi_Pattern: Linux-version)");
  J.Status.OS_Tag = "XYZ";
  EXPECT_EQ(Banner_Lines(J).at(6), "                     (Multi_Pattern: generic-version)");
  for (const auto& l : Banner_Lines(J)) EXPECT_LE(l.size(), 66u);
  J.Status.OS_Tag = "LIN";
}

// Whole program in process: a missing control file, no code at the prompt, a log name.
TEST(MainProgram, MissingControlFileStopsBeforeTheListingExists) {
  auto& J = job::Current();
  Scratch_Folder dir("main_missing");
  write_file("abc.out", "previous listing\n");
  Captured_Console con;
  EXPECT_NE(Main_Console({"abc.pcr", "data.xrdml", "lprompt"}), 0);
  EXPECT_TRUE(con.has_line(" => Error opening file: abc.pcr Unit: 1" + missing_line()));
  EXPECT_EQ(J.Status.File_Names(0), "abc");
  EXPECT_EQ(J.Status.File_Names(1), "data");
  EXPECT_EQ(J.Status.Data_Ext(1), ".xrdml");
  EXPECT_TRUE(J.Status.Prompt_At_End);
  EXPECT_EQ(read_file("abc.out"), "previous listing\n");
  EXPECT_FALSE(std::filesystem::exists("abc.sum"));
}

TEST(MainProgram, BlankCodeAtThePromptStops) {
  Captured_Console con({""});
  EXPECT_NE(Main_Console({}), 0);
  ASSERT_FALSE(con.prompts.empty());
  EXPECT_EQ(con.prompts[0], "  ==> Give the code of the files (xx for xx.pcr): ");
  EXPECT_EQ(con.lines.back(), " =>   No input file has been provided!");
}

TEST(MainProgram, LogNameSendsTheJobMessagesToTheLog) {
  auto& J = job::Current();
  Scratch_Folder dir("main_log");
  Captured_Console con;
  J.Status.Message_Output = nullptr;  // the log itself is what this test reads
  EXPECT_NE(Main_Console({"abc", "data.dat", "mylog"}), 0);
  const std::string log = read_file("mylog.log");
  EXPECT_NE(log.find("M U L T I -- P A T T E R N"), std::string::npos);
  EXPECT_NE(log.find(" => Error opening file: abc.pcr Unit: 1"), std::string::npos);
  EXPECT_EQ(J.Status.Message_Unit, Screen_Unit);
}

// A log name that is the control or data file of the job (here through a link) is refused before
// the log could empty it; the messages stay on the screen.
TEST(MainProgram, LogNameThatIsAnInputOfTheJobIsRefused) {
  for (const char* target : {"abc.pcr", "data.dat"}) {
    SCOPED_TRACE(target);
    Scratch_Folder dir("main_log_clash");
    write_file(target, "content\n");
    std::filesystem::create_symlink(target, "mylog.log");
    Captured_Console con;
    EXPECT_NE(Main_Console({"abc", "data.dat", "mylog"}), 0);
    EXPECT_TRUE(con.has_line(std::string(" => Error opening file: mylog.log (the same file as the input ") + target + ")"))
        << ::testing::PrintToString(con.lines);
    EXPECT_EQ(read_file(target), "content\n");
  }
}

// A job stopped by its reader leaves its listing and summary as far as written (the listing
// does not wait for the end of the run) and the control file as it was.
TEST(MainProgram, FailedJobLeavesItsListingAsFarAsWrittenAndTheControlFile) {
  Scratch_Folder dir("main_failed_job");
  write_file("abc.pcr", "COMM old control file\n");
  write_file("abc.out", "old listing\n");
  write_file("abc.sum", "old summary\n");
  Captured_Console con;
  EXPECT_NE(Main_Console({"abc"}), 0);
  EXPECT_TRUE(con.has_line(" Error reading the PCR file:") || con.has_line(" =>  Error reading the PCR file:"));
  EXPECT_EQ(con.lines.back(), " =>  Program interrupted");
  EXPECT_EQ(read_file("abc.pcr"), "COMM old control file\n");
  for (const char* f : {"abc.out", "abc.sum"}) {
    const std::string text = read_file(f);
    EXPECT_EQ(text.find("old "), std::string::npos) << f;
    EXPECT_NE(text.find("PROGRAM TAVREL"), std::string::npos) << f;
    EXPECT_NE(text.find(" => PCR file code: abc"), std::string::npos) << f;
  }
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_TRUE(e.path().extension() == ".pcr" || e.path().extension() == ".out" || e.path().extension() == ".sum")
        << e.path();
}

// The neutron example of the suite, copied into the current folder, with the listing and the
// summary of an earlier run.
void copy_neutron_example() {
  const std::filesystem::path example = std::filesystem::path(KSX_EXAMPLES_DIR) / "pbso4_neutron";
  for (const char* f : {"pbso4n.pcr", "PBSO4.CWN"}) std::filesystem::copy_file(example / f, f);
  write_file("pbso4n.out", "old listing\n");
  write_file("pbso4n.sum", "old summary\n");
}

// The data named as a result of the run: refused when the result is opened, before the listing
// and summary opened first could replace it or after the refinement; the data stays as it was
// and the other listing file is that of the failed run.
TEST(MainProgram, DataFileThatIsAResultOfTheRunIsRefusedAndKept) {
  const struct {
    const char* data;
    std::string says;
  } cases[] = {
      {"pbso4n.sum", " => Error opening file: pbso4n.sum Unit: 4\n    (the same file as the output pbso4n.sum)"},
      {"pbso4n.prf", " => Error opening file: pbso4n.prf Unit:17\n    (the same file as the input pbso4n.prf)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    Scratch_Folder dir("main_data_is_result");
    copy_neutron_example();
    const std::string data = read_file("PBSO4.CWN");
    std::filesystem::remove(c.data);
    std::filesystem::copy_file("PBSO4.CWN", c.data);
    Captured_Console con;
    EXPECT_EQ(Main_Console({"pbso4n", c.data}), 1);
    EXPECT_TRUE(con.has_line(c.says)) << ::testing::PrintToString(con.lines);
    EXPECT_EQ(read_file(c.data), data);
    if (c.data != std::string("pbso4n.sum")) {
      EXPECT_NE(read_file("pbso4n.sum").find(" => PCR file code: pbso4n"), std::string::npos);
    }
    EXPECT_NE(read_file("pbso4n.out").find(" => PCR file code: pbso4n"), std::string::npos);
  }
}

// A result that a writer names itself (the structure-viewer file here) linked onto the data or
// onto another result of the run is refused by name and the run fails; the linked file stays.
TEST(MainProgram, ResultLinkedOntoTheDataOrAnotherResultIsRefused) {
  const struct {
    const char* target;
    std::string says;
  } cases[] = {
      {"PBSO4.CWN", " => Error opening file: pbso4n1.vzm (the same file as the input PBSO4.CWN)"},
      {"pbso4n.pcr", " => Error opening file: pbso4n1.vzm (the same file as the input pbso4n.pcr)"},
      {"pbso4n.sum", " => Error opening file: pbso4n1.vzm (the same file as the output pbso4n.sum)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Scratch_Folder dir("main_result_linked");
    copy_neutron_example();
    const std::string kept = read_file(c.target);
    std::filesystem::create_symlink(c.target, "pbso4n1.vzm");
    Captured_Console con;
    EXPECT_EQ(Main_Console({"pbso4n", "PBSO4.CWN"}), 1);
    EXPECT_TRUE(con.has_line(c.says)) << ::testing::PrintToString(con.lines);
    if (c.target != std::string("pbso4n.sum")) {
      EXPECT_EQ(read_file(c.target), kept);
    }
    EXPECT_TRUE(std::filesystem::is_symlink("pbso4n1.vzm"));
  }
}

// With Ls2 = 5 the cycle writes the viewer files after every cycle: one that cannot be opened
// (linked onto the data) ends the run at the first cycle, the data as it was.
TEST(MainProgram, ViewerFileOfTheCycleThatCannotBeOpenedEndsTheRun) {
  Scratch_Folder dir("main_cycle_vzm");
  copy_neutron_example();
  std::string pcr = read_file("pbso4n.pcr");
  const std::string flags = "   0   0   1   0   0   0   0   0   0   1  12   0   0   0   0   0   0";
  const std::size_t at = pcr.find(flags);
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, flags.size(), "   0   0   1   0   0   0   5   0   0   1  12   0   0   0   0   0   0");
  write_file("pbso4n.pcr", pcr);
  const std::string data = read_file("PBSO4.CWN");
  std::filesystem::create_symlink("PBSO4.CWN", "pbso4n1.vzm");
  Captured_Console con;
  EXPECT_EQ(Main_Console({"pbso4n", "PBSO4.CWN"}), 1);
  const std::string says = " => Error opening file: pbso4n1.vzm (the same file as the input PBSO4.CWN)";
  EXPECT_EQ(std::count(con.lines.begin(), con.lines.end(), says), 1) << ::testing::PrintToString(con.lines);
  EXPECT_EQ(read_file("PBSO4.CWN"), data);
  EXPECT_EQ(read_file("pbso4n.sum").find("  => Cycle:  2 =>"), std::string::npos);
}

// Dimensions that the arrays cannot be indexed or allocated with stop the run at the dimension
// file; its listing stays as far as written.
TEST(MainProgram, DimensionsBeyondTheArraysStopTheRunAtTheDimensionFile) {
  Scratch_Folder dir("main_dimensions");
  copy_neutron_example();
  write_file("tavrel.dim", "MaxPOINT = 70000 !\nMaxREFLX = 20000 !\nMaxPARAM = 2000000000 !\nMaxOVERL = 2024 !\n");
  Captured_Console con;
  EXPECT_EQ(Main_Console({"pbso4n", "PBSO4.CWN"}), 1);
  EXPECT_TRUE(con.has_line(" => Error in the dimension file tavrel.dim: MaxPARAM = 2000000000 is above 1073741823, the "
                           "largest the 32-bit indices of the arrays allow"))
      << ::testing::PrintToString(con.lines);
  EXPECT_EQ(con.lines.back(), " => Dimensions of tavrel.dim too large for the arrays: lower them");
  EXPECT_NE(read_file("pbso4n.out").find(" => PCR file code: pbso4n"), std::string::npos);
  EXPECT_NE(read_file("pbso4n.sum").find(" => PCR file code: pbso4n"), std::string::npos);
}

// ---- File naming ----

class FileNaming : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& J = job::Current();
    J.Status.File_Names.fill("");
    J.Status.Data_Ext.fill("");
    J.Status.File_Names(0) = "abc";
    J.Status.File_Names(1) = "run5";
    J.Files.Pattern_Suffix_On = false;
    J.Status.Run_Error = false;
  }
  void TearDown() override {
    Close_Run_Files(job::Current());
    job::Current().Files.Pattern_Suffix_On = false;
  }
  std::string opened(int option, int n, int k) {
    auto& J = job::Current();
    J.Status.Run_Error = false;
    Open_Run_File(J, option, n, k);
    EXPECT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;
    return std::filesystem::path(file_units::name_of(J.Files.Run_File_Unit)).filename().string();
  }
};

TEST_F(FileNaming, OutputNamesBySuffixAndPhase) {
  auto& J = job::Current();
  Scratch_Folder dir("naming");
  // Names come from Run_File_Name; opening writes temporaries, closing renames them.
  const struct {
    int option, pattern, phase;
    bool suffix;
    const char* name;
  } cases[] = {
      {8, 1, 2, false, "abc.hkl"},        {10, 1, 2, false, "abc2.hkl"},
      {24, 1, 2, false, "abc2.mic"},      {15, 1, 2, false, "abc2.sch"},
      {8, 3, 2, true, "abc_3.hkl"},       {10, 3, 2, true, "abc2_3.hkl"},
      {22, 3, 2, true, "abc2_3_cltr.int"}, {22, 1, 2, true, "abc2_cltr.int"},
      {8, 12, 1, true, "abc_12.hkl"},     {8, 0, 1, true, "abc_.hkl"},
      {11, 1, -1, false, "abc.prf"},      {11, 1, -3, false, "abc3.prf"},
      {11, 2, -3, true, "abc_23.prf"},    {17, 0, 1, false, "abc.ins"},
      {17, 1, 1, false, "abc.inp"},       {16, 1, 1, false, "abc.new"},
  };
  for (const auto& c : cases) {
    J.Files.Pattern_Suffix_On = c.suffix;
    J.Status.Run_Error = false;
    Open_Run_File(J, c.option, c.pattern, c.phase);
    EXPECT_FALSE(J.Status.Run_Error) << c.name;
    EXPECT_EQ(J.Files.Run_File_Name, c.name);
  }
  Close_Run_Files(J);
  EXPECT_TRUE(std::filesystem::exists("abc2_3_cltr.int"));
}

TEST_F(FileNaming, DataFileExtensionsAreTriedInOrder) {
  auto& J = job::Current();
  Scratch_Folder dir("naming_data");
  write_file("run5.xrdml", "x\n");
  EXPECT_EQ(opened(5, 1, 1), "run5.xrdml");
  EXPECT_EQ(J.Status.Data_Ext(1), ".xrdml");
  std::filesystem::remove("run5.xrdml");
  J.Status.Data_Ext(1) = "";
  Open_Run_File(J, 5, 1, 1);
  EXPECT_TRUE(J.Status.Run_Error);
  EXPECT_EQ(J.Status.Run_Error_Text,
            " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=run5 Unit: 4" + missing_line());
}

TEST_F(FileNaming, FallbacksAppendAndErrors) {
  auto& J = job::Current();
  Scratch_Folder dir("naming_misc");
  write_file("global.shp", "x\n");
  EXPECT_EQ(opened(20, 1, 1), "global.shp");
  write_file("abc.rpa", "old\n");
  opened(4, 1, 1);
  file_units::write_line(Unit::Rpa, "new");
  Close_Run_Files(J);
  EXPECT_EQ(read_file("abc.rpa"), "old\nnew\n");
  Open_Run_File(J, 0, 1, 1);
  EXPECT_TRUE(J.Status.Run_Error);
  EXPECT_EQ(J.Status.Run_Error_Text, " => Illegal option nopf:0");
  J.Status.Run_Error = false;
  Open_Run_File(J, 12, 1, 1);
  EXPECT_EQ(J.Status.Run_Error_Text, " => Error opening a BAC-file: abc.bac   - or - run5.bac" + missing_line());
  J.Files.Run_File_Name = "abc.sum";
  J.Files.Run_File_Reason = "Permission denied";
  Open_File_Error(J, 8);
  EXPECT_EQ(J.Status.Run_Error_Text, " => Error opening file: abc.sum Unit: 8\n    (Permission denied)");
  J.Files.Run_File_Reason.clear();
  Open_File_Error(J, 8);
  EXPECT_EQ(J.Status.Run_Error_Text, " => Error opening file: abc.sum Unit: 8");
}

// A file that cannot be opened is named in the report, and the system's reason follows on a line
// of its own: a folder in place of the file to read, a missing file, an output file in a folder
// that does not exist or through a link into one.
TEST_F(FileNaming, OpenFailuresNameTheFile) {
  auto& J = job::Current();
  Scratch_Folder dir("naming_reasons");
  std::filesystem::create_directory("abc.pcr");
  std::filesystem::create_symlink("gone/abc.sym", "abc.sym");
  const std::string folder = "\n    (" + std::system_category().message(EISDIR) + ")";
  const struct {
    const char* code;
    int option;
    std::string text;
  } cases[] = {
      {"abc", 1, " => Error opening file: abc.pcr Unit: 1" + folder},
      {"abc", -1, " => Error opening file: abc.new Unit: 1" + missing_line()},
      {"no_dir/abc", 2, " => Error opening file: no_dir/abc.out Unit: 7" + missing_line()},
      {"abc", 3, " => Error opening file: abc.sym Unit: 3" + missing_line()},
      {"abc", 13, "Error opening Instrumental Resolution File: run5.irf" + missing_line()},
  };
  J.Control.Res_File_Names(1) = "run5.irf";
  for (const auto& c : cases) {
    J.Status.File_Names(0) = c.code;
    J.Status.Run_Error = false;
    Open_Run_File(J, c.option, 1, 1);
    EXPECT_TRUE(J.Status.Run_Error) << c.text;
    EXPECT_EQ(J.Status.Run_Error_Text, c.text);
  }
  J.Control.Res_File_Names(1).clear();
}

// An input that its reader names itself (an additional background profile, a given reflection
// list) is refused when it is an output opened before it, through a link too, and the reason
// says which; the output then never replaces it.
TEST_F(FileNaming, InputNamedByItsReaderThatIsAnOutputIsRefused) {
  namespace fs = std::filesystem;
  auto& J = job::Current();
  Scratch_Folder dir("naming_input_clash");
  write_file("abc.pcr", "control\n");
  write_file("extra.bac", "content of extra.bac\n");
  fs::create_symlink("extra.bac", "abc.sym");
  J.Status.Run_Error = false;
  Open_Run_File(J, 1, 1, 1);
  Open_Run_File(J, 3, 1, 1);
  ASSERT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;
  EXPECT_EQ(Open_Input_Unit(J, Unit::Background, "extra.bac"), file_units::IO_Open_Failed);
  EXPECT_FALSE(file_units::is_connected(Unit::Background));
  EXPECT_EQ(Input_Failure_Text(J, "extra.bac"), " (the same file as the output abc.sym)");
  Discard_Run_Files(J);
  EXPECT_EQ(read_file("extra.bac"), "content of extra.bac\n");
  // An input that is no output opens and is recorded, so that a later output is refused.
  write_file("other.bac", "content of other.bac\n");
  ASSERT_EQ(Open_Input_Unit(J, Unit::Background, "other.bac"), file_units::IO_OK);
  file_units::close(Unit::Background);
  EXPECT_EQ(Output_Clash_Text(J, "other.bac"), "the same file as the input other.bac");
  EXPECT_EQ(Input_Failure_Text(J, "missing.bac"), " (" + std::system_category().message(ENOENT) + ")");
}

// A result file still open on a unit that is opened again is closed as a result of the job: a
// failure to move it into place is reported and marks the job failed, and the file opened now is
// not taken for a failure.
TEST_F(FileNaming, ReopenedUnitReportsTheFileItClosesWithoutFailingTheOpen) {
  auto& J = job::Current();
  Scratch_Folder dir("naming_reopen");
  Captured_Console con;
  J.Status.Job_Abnormal_End = false;
  opened(10, 1, 2);
  // A folder made in its place while it is written: the file cannot be moved there.
  std::filesystem::create_directory("abc2.hkl");
  J.Status.Run_Error = false;
  Open_Run_File(J, 10, 1, 3);
  EXPECT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;
  EXPECT_TRUE(con.has_line(" => Error replacing file: abc2.hkl (" + std::system_category().message(EISDIR) + ")"));
  EXPECT_TRUE(J.Status.Job_Abnormal_End);
  J.Status.Job_Abnormal_End = false;
  EXPECT_TRUE(std::filesystem::is_directory("abc2.hkl"));
}

// With no unit free a result file is refused without a reason: the reason of an earlier failure
// on another unit is not its own.
TEST_F(FileNaming, ResultFileRefusedForWantOfAUnitGivesNoOtherUnitsReason) {
  auto& J = job::Current();
  Scratch_Folder dir("naming_full");
  Captured_Console con;
  std::vector<int> taken;
  for (int u = 1; u < 500; ++u)
    if (!file_units::is_connected(u) && file_units::open(u, "/dev/null", file_units::Mode::Write) == file_units::IO_OK)
      taken.push_back(u);
  EXPECT_EQ(file_units::open(500, "missing.dat", file_units::Mode::Read), file_units::IO_Open_Failed);
  J.Status.Job_Abnormal_End = false;
  const int unit = Open_Result_File(J, "abc.irf");
  for (int u : taken) file_units::close(u);
  EXPECT_EQ(unit, -1);
  EXPECT_EQ(con.lines, std::vector<std::string>{" => Error opening file: abc.irf"});
  EXPECT_TRUE(J.Status.Job_Abnormal_End);
  J.Status.Job_Abnormal_End = false;
}

TEST_F(FileNaming, DiscardKeepsTheOlderFile) {
  Scratch_Folder dir("naming_discard");
  write_file("abc.prf", "old\n");
  opened(11, 1, 1);
  file_units::write_line(Unit::Prf, "half-written");
  Discard_Run_Files(job::Current());
  EXPECT_EQ(read_file("abc.prf"), "old\n");
  opened(11, 1, 1);
  file_units::write_line(Unit::Prf, "new");
  Close_Run_Files(job::Current());
  EXPECT_EQ(read_file("abc.prf"), "new\n");
}

// An output that is the same file as an input of the job (by device and inode: a symbolic or
// hard link too) is refused, whichever was opened first, and the file is left as it was; the
// files the design rewrites (the control file by its update, the phase's reflection list by its
// final list, a Fourier-filtered background by its point file) are no clash. A background file
// that is read otherwise is the user's, and its point file is refused.
TEST_F(FileNaming, OutputThatIsAnInputOfTheJobIsRefused) {
  namespace fs = std::filesystem;
  auto& J = job::Current();
  Scratch_Folder dir("naming_clash");
  using Links = std::vector<std::pair<std::string, std::string>>;  // (link, target)
  const struct {
    const char* name;
    std::vector<std::string> files;
    Links symlinks, hardlinks;
    std::string data, ext;
    bool integrated;
    std::vector<int> opens;  // options in order: the last one is refused, or allowed
    std::string text;        // its report, blank when it is allowed
    std::string kept;        // the file that stays as it was
    bool filtered = false;   // the background is Fourier-filtered (Nba = 2 with the sign -1)
  } cases[] = {
      {"data file is the profile file", {"abc.pcr", "abc.prf"}, {}, {}, "abc", ".prf", false, {1, 5, 11},
       " => Error opening file: abc.prf Unit:17\n    (the same file as the input abc.prf)", "abc.prf"},
      {"data file is the summary opened before it", {"abc.pcr", "abc.sum"}, {}, {}, "abc", ".sum", false, {1, 2, 5},
       " => Error opening file: abc.sum Unit: 4\n    (the same file as the output abc.sum)", "abc.sum"},
      {"integrated data linked as the hkl output", {"abc.pcr", "data.int"}, {{"abc.hkl", "data.int"}}, {}, "data", ".int", true,
       {1, 6, 8}, " => Error opening file: abc.hkl Unit:10\n    (the same file as the input data.int)", "data.int"},
      {"hard link of the data as the Fourier file", {"abc.pcr", "data.dat"}, {}, {{"abc.fou", "data.dat"}}, "data", ".dat", false,
       {1, 5, 7}, " => Error opening file: abc.fou Unit: 9\n    (the same file as the input data.dat)", "data.dat"},
      {"background file linked as the symmetry file", {"abc.pcr", "abc.bac"}, {{"abc.sym", "abc.bac"}}, {}, "abc", "", false,
       {1, 12, 3}, " => Error opening file: abc.sym Unit: 3\n    (the same file as the input abc.bac)", "abc.bac"},
      {"resolution file is the listing", {"abc.pcr", "abc.out"}, {}, {}, "abc", "", false, {1, 2, 13},
       "Error opening Instrumental Resolution File: abc.out\n    (the same file as the output abc.out)", "abc.out"},
      {"control file updated as the new file", {"abc.new"}, {}, {}, "abc", "", false, {-1, 16}, "", ""},
      {"phase reflection list rewritten by its final list", {"abc.pcr", "abc1.hkl"}, {}, {}, "abc", "", false, {1, 6, 10}, "", ""},
      {"background file read and then written as the point file", {"abc.pcr", "abc.bac"}, {}, {}, "abc", "", false, {1, 12, -12},
       " => Error opening a BAC-file: abc.bac\n    (the same file as the input abc.bac)", "abc.bac"},
      {"Fourier-filtered background rewritten by the point file", {"abc.pcr", "abc.bac"}, {}, {}, "abc", "", false, {1, 12, -12}, "",
       "", true},
  };
  J.Control.Res_File_Names(1) = "abc.out";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    for (const std::string& f : c.files) write_file(f, "content of " + f + "\n");
    for (const auto& [link, target] : c.symlinks) fs::create_symlink(target, link);
    for (const auto& [link, target] : c.hardlinks) fs::create_hard_link(target, link);
    J.Status.File_Names(1) = c.data;
    J.Status.Data_Ext(1) = c.ext;
    J.Control.Int(1) = c.integrated ? 1 : 0;
    J.Control.Nba(1) = c.filtered ? 2 : 0;
    J.Control.Nba_Sign(1) = c.filtered ? -1 : 1;
    for (std::size_t k = 0; k < c.opens.size(); ++k) {
      J.Status.Run_Error = false;
      Open_Run_File(J, c.opens[k], 1, 1);
      if (k + 1 < c.opens.size()) {
        ASSERT_FALSE(J.Status.Run_Error) << c.opens[k] << ": " << J.Status.Run_Error_Text;
      }
    }
    EXPECT_EQ(J.Status.Run_Error, !c.text.empty()) << J.Status.Run_Error_Text;
    if (!c.text.empty()) {
      EXPECT_EQ(J.Status.Run_Error_Text, c.text);
    }
    Discard_Run_Files(J);  // what the stop on the error does
    if (!c.kept.empty()) {
      EXPECT_EQ(read_file(c.kept), "content of " + c.kept + "\n");
    }
    for (const auto& e : fs::directory_iterator(".")) EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  }
  J.Control.Int(1) = 0;
  J.Control.Nba(1) = 0;
  J.Control.Nba_Sign(1) = 1;
  J.Control.Res_File_Names(1).clear();
  // A result file that its writer names itself is checked as well.
  write_file("res.dat", "data\n");
  J.Status.File_Names(1) = "res";
  J.Status.Data_Ext(1) = ".dat";
  J.Status.Run_Error = false;
  Open_Run_File(J, 1, 1, 1);
  Open_Run_File(J, 5, 1, 1);
  ASSERT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;
  Captured_Console con;
  J.Status.Job_Abnormal_End = false;
  EXPECT_EQ(Open_Result_File(J, "res.dat"), -1);
  EXPECT_EQ(con.lines, std::vector<std::string>{" => Error opening file: res.dat (the same file as the input res.dat)"});
  EXPECT_TRUE(J.Status.Job_Abnormal_End);
  J.Status.Job_Abnormal_End = false;
  EXPECT_EQ(read_file("res.dat"), "data\n");
}

// The one check of the writers that open their files themselves: a name that is an input of the
// job or another output under another name (a symbolic or hard link) is refused with its reason
// and the file is not touched; the same output opened again and a new name are written.
TEST_F(FileNaming, OutputUnitIsCheckedAgainstInputsAndOtherOutputs) {
  namespace fs = std::filesystem;
  auto& J = job::Current();
  const struct {
    const char* name;
    const char* link;    // a symbolic link of this name onto target, or none
    const char* hard;    // a hard link of this name onto target, or none
    const char* target;
    std::string reason;  // blank: the file is written
  } cases[] = {
      {"viewer file linked onto the data", "abc1.vzm", nullptr, "run5.dat", " (the same file as the input run5.dat)"},
      {"CIF file hard-linked onto the control file", nullptr, "abc.cif", "abc.pcr", " (the same file as the input abc.pcr)"},
      {"distances linked onto the listing", "abc.dis", nullptr, "abc.out", " (the same file as the output abc.out)"},
      {"viewer file linked onto a file its reader opened", "abc2.vzm", nullptr, "extra.int", " (the same file as the input extra.int)"},
      {"the listing's own name again", nullptr, nullptr, "abc.out", ""},
      {"a new name", nullptr, nullptr, "abc.mrg", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Folder dir("naming_output_unit");
    for (const char* f : {"abc.pcr", "run5.dat", "abc.out", "abc.sum", "extra.int"}) write_file(f, std::string("content of ") + f + "\n");
    if (c.link) fs::create_symlink(c.target, c.link);
    if (c.hard) fs::create_hard_link(c.target, c.hard);
    const std::string name = c.link ? c.link : c.hard ? c.hard : c.target;
    Open_Run_File(J, 1, 1, 1);
    Open_Run_File(J, 5, 1, 1);
    Open_Run_File(J, 2, 1, 1);
    ASSERT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;
    // An input that its reader opens itself (a reflection list, a point file) is one as well.
    ASSERT_EQ(Open_Input_Unit(J, 301, "extra.int"), file_units::IO_OK);
    file_units::close(301);
    const int unit = 300;
    const int status = Open_Output_Unit(J, unit, name, file_units::Mode::Replace);
    if (c.reason.empty()) {
      ASSERT_EQ(status, file_units::IO_OK);
      file_units::write_line(unit, "written");
      EXPECT_TRUE(Close_Run_File(J, unit)) << J.Status.Run_Error_Text;
      EXPECT_EQ(read_file(name), "written\n");
    } else {
      EXPECT_EQ(status, file_units::IO_Open_Failed);
      EXPECT_FALSE(file_units::is_connected(unit));
      EXPECT_EQ(Open_Failure_Text(J, unit), c.reason);
      // The writers of the files that are no result of an option (.cdr, .ort, the debug
      // listings) say the refusal and end the job with the failure status.
      Captured_Console con;
      J.Status.Job_Abnormal_End = false;
      EXPECT_FALSE(Open_Result_Unit(J, unit, name, file_units::Mode::Write));
      EXPECT_EQ(con.lines, std::vector<std::string>{" => Error opening file: " + name + c.reason});
      EXPECT_TRUE(J.Status.Job_Abnormal_End);
      J.Status.Job_Abnormal_End = false;
      EXPECT_EQ(read_file(c.target), std::string("content of ") + c.target + "\n");
    }
    Discard_Run_Files(J);
    for (const auto& e : fs::directory_iterator(".")) EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// Every file that the program writes goes through the opener of file_opening.cpp and its check
// against the job's files: a direct open elsewhere in tavrel/ is one of the listed exceptions,
// each with its reason. A new writer that opens its file itself fails here.
TEST(FileOpeners, EveryOutputGoesThroughTheCheckedOpener) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(KSX_EXAMPLES_DIR).parent_path();
  // (file, the text that follows "file_units::open(" there): opens outside the check, and why.
  const std::set<std::pair<std::string, std::string>> exceptions = {
      // The opener itself: the files of the options, the outputs, the inputs that their readers
      // name themselves and the log of the console and sequential runs.
      {"tavrel/file_opening.cpp", "unit, name, mode)"},
      {"tavrel/file_opening.cpp", "unit, name, mode, access)"},
      {"tavrel/file_opening.cpp", "unit, name, Mode::Read)"},
      {"tavrel/file_opening.cpp", "Log_Unit, name, Mode::Write)"},
      // The dimension file, read below the opener and recorded as an input by the control-file
      // reader (Record_Job_Input).
      {"tavrel/dimensions.cpp", "Dimension_Unit, path, file_units::Mode::Read)"},
  };
  std::set<std::pair<std::string, std::string>> found;
  const std::string call = "file_units::open(";
  for (const auto& e : fs::recursive_directory_iterator(root / "tavrel")) {
    const std::string rel = fs::relative(e.path(), root).generic_string();
    if (!e.is_regular_file() || rel.find("/tests/") != std::string::npos || rel.rfind("tavrel/testing/", 0) == 0) continue;
    if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
    const std::string text = read_file(e.path().string());
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
      const std::size_t end = text.find(')', at);
      found.insert({rel, text.substr(at + call.size(), end - at - call.size() + 1)});
    }
    // Streams of the standard library bypass the units and the check alike; the one exception is
    // the windowed program's last-folder file, a setting of the program and no file of a job.
    const bool stream_allowed = rel == "tavrel/window/main_window.cpp";
    if (!stream_allowed) {
      EXPECT_EQ(text.find("std::ofstream"), std::string::npos) << rel;
    }
    EXPECT_EQ(text.find("fopen("), std::string::npos) << rel;
    // Whole-file results take the checked writer too (Replace_Output_File).
    const std::size_t whole = text.find("file_units::replace_file(");
    EXPECT_TRUE(whole == std::string::npos || rel == "tavrel/file_opening.cpp") << rel;
  }
  for (const auto& f : found) EXPECT_TRUE(exceptions.count(f)) << f.first << ": file_units::open(" << f.second;
  for (const auto& x : exceptions) EXPECT_TRUE(found.count(x)) << "listed but not found: " << x.first << ": " << x.second;
}

// ---- Clock ----

TEST(RunClock, DateTextsAndElapsedTime) {
  auto& J = job::Current();
  J.Status.Clock_Now = [] { return Local_Time{2013, 1, 1, 60, 0, 0, 0, 0}; };
  std::string d, t;
  Get_Date_Time(J, d, t);
  EXPECT_EQ(d, "20130101");
  EXPECT_EQ(t, "000000.000");
  EXPECT_EQ(J.Status.Date_Text, "    Date: 01/01/2013  Time: 00:00:00.000");
  J.Status.Clock_Now = [] { return Local_Time{2012, 3, 7, 0, 14, 5, 9, 375}; };
  Get_Date_Time(J, d, t);
  EXPECT_EQ(fixfmt::trimmed(Run_Date_Line("START", d, t)), " => START Date:07/03/2012  Time => 14:05:09.375");
  // Across midnight and a month end the figure is the elapsed time alone.
  double now = 1000.0;
  J.Status.Clock_Elapsed = [&now] { return now; };
  Run_Clock(J, 1);
  now += 90.0;
  J.Status.Clock_Now = [] { return Local_Time{2012, 4, 1, 0, 0, 1, 0, 0}; };
  Captured_Console con;
  Run_Clock(J, 2);
  J.Status.Clock_Now = nullptr;
  J.Status.Clock_Elapsed = nullptr;
  ASSERT_EQ(con.lines.size(), 4u);
  EXPECT_EQ(con.lines[2], " =>               CPU Time:    90.000 seconds");
  EXPECT_EQ(con.lines[3], " => " + std::string(23, ' ') + "     1.500 minutes");
}

// ---- Sequential mode ----

TEST(SequentialMode, IntFormat) {
  int d = 0;
  EXPECT_EQ(Get_Int_Format(5, &d), "(a,i1)");
  EXPECT_EQ(Get_Int_Format(99999999, &d), "(a,i8)");
  EXPECT_EQ(Get_Int_Format(0, &d), "(a,i9)");
  EXPECT_EQ(d, 9);
  EXPECT_EQ(Get_Int_Format(100000000), "(a,i9)");
  EXPECT_EQ(Get_Int_Format(-3), "(a,i9)");
}

struct Seq_Case {
  const char* name;
  std::vector<const char*> files;
  std::string line;
  std::vector<const char*> order;  // data files the jobs ran on, in order
  int count;                       // Processed_Count at the end
};

class SequentialRuns : public ::testing::TestWithParam<Seq_Case> {};

TEST_P(SequentialRuns, FilesRangeAndAnswers) {
  auto& J = job::Current();
  const Seq_Case& c = GetParam();
  Scratch_Folder dir(std::string("seq_") + c.name);
  for (const char* f : c.files) write_file(f, "1 2 3\n");
  Captured_Console con({"", "", ""});
  // Each job fails in this build at the reader, after the listing is opened: catch it there
  // and record the data file, as the control file names are what this test checks.
  write_file("abc.pcr", "x\n");
  std::vector<std::string> ran;
  try {
    Run_Sequential(c.line);
  } catch (const Program_Stop&) {
    ran.push_back(fixfmt::trimmed(J.Status.File_Names(1)) + fixfmt::trimmed(J.Status.Data_Ext(1)));
  }
  file_units::close(Log_Unit);
  Discard_Run_Files(J);
  J.Status.Message_Unit = Screen_Unit;
  ASSERT_FALSE(c.order.empty());
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], c.order[0]);
  EXPECT_EQ(J.Status.Processed_Count, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequentialRuns,
    ::testing::Values(
        Seq_Case{"plain", {"yy1.dat", "yy2.dat", "yy3.dat"}, "abc yy 1 3", {"yy1.dat"}, 0},
        Seq_Case{"descending", {"yy3.xye", "yy4.xye", "yy5.xye"}, "abc yy.xye 5 3 y n y n n n", {"yy5.xye"}, 0},
        Seq_Case{"zero_filled", {"yy0007.dat", "yy0010.dat"}, "abc yy 7 12", {"yy0007.dat"}, 0},
        Seq_Case{"start_count", {"yy1.dat"}, "abc yy 1 1 nnnnnn 25", {"yy1.dat"}, 25},
        Seq_Case{"long_extension", {"yy1.inten", "yy1.intensity"}, "abc yy.intensity 1 1", {"yy1.inten"}, 0}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(SequentialMode, CommandLineErrorsAndUnusableNumbering) {
  Scratch_Folder dir("seq_errors");
  Captured_Console con({""});
  try {
    Run_Sequential("abc yy 1");
    FAIL() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_EQ(s.Text, "  ==> Error in command line! cmd_line=1");
    EXPECT_NE(s.Exit_Status, 0);
    EXPECT_TRUE(s.Shown);
  }
  // On the screen as it stands, without a lead, and nothing after it.
  ASSERT_FALSE(con.prompts.empty());
  EXPECT_EQ(con.prompts.back(), "  ==> Error in command line! cmd_line=1\n");
  con.prompts.clear();
  EXPECT_NE(Main_Console({"seq", "abc", "yy", "1"}), 0);
  EXPECT_EQ(con.prompts, std::vector<std::string>{"  ==> Error in command line! cmd_line=1\n"});
  EXPECT_TRUE(con.lines.empty()) << ::testing::PrintToString(con.lines);
  // A file number with text after it, or one too big for an integer, does not read either.
  for (const char* numbers : {"1 3x", "1x 3", "1 99999999999", "+-1 3"}) {
    try {
      Run_Sequential(std::string("abc yy ") + numbers);
      ADD_FAILURE() << "no stop for " << numbers;
    } catch (const Program_Stop& s) {
      EXPECT_EQ(s.Text, std::string("  ==> Error in command line! cmd_line=") + numbers);
    }
  }
  // The words come from a field of 256 characters: a code or data-file word that reaches its
  // end has no blank after it, and what is left from that word on is shown.
  const std::string code_word(256, 'c'), data_word(252, 'd');
  const struct {
    std::string line, remaining;
  } field_cases[] = {{code_word + " yy 1 3", code_word + " yy 1 3"},
                     {"  " + code_word, code_word},
                     {"abc " + data_word + "  1 3", data_word + "  1 3"},
                     {"abc  " + data_word.substr(1) + " 1 3", data_word.substr(1) + " 1 3"}};
  for (const auto& c : field_cases) {
    try {
      Run_Sequential(c.line);
      ADD_FAILURE() << "no stop for a line of " << c.line.size();
    } catch (const Program_Stop& s) {
      EXPECT_EQ(s.Text, "  ==> Error in command line! cmd_line=" + c.remaining);
    }
  }
  // An older, longer log of the same code: the series starts it afresh, so that none of its
  // lines stands after this series' own as if this series had written them.
  write_file("abc.log", std::string(20, '\n') + " => Normal end of an older series\n" + std::string(4000, 'x') + "\n");
  Run_Sequential("abc yy 0 3");  // no yy0.dat and no padded form is tried for 0
  file_units::close(Log_Unit);
  EXPECT_EQ(read_file("abc.log").find("older series"), std::string::npos);
  EXPECT_EQ(read_file("abc.log").find("xxxx"), std::string::npos);
  job::Current().Status.Message_Unit = Screen_Unit;
  bool abnormal = false;
  for (const auto& p : con.prompts)
    abnormal |= p.find(" => Abnormal end... Illegal format of names of data files! ") != std::string::npos;
  EXPECT_TRUE(abnormal);
  EXPECT_NE(read_file("abc.log").find(" => Analysis of data files of code: yy"), std::string::npos);
}

// The log of a series empties its file when it is opened: a log that is the control file or a
// data file of the range (a link onto it, a zero-filled number included) is refused by name
// before any job runs, and that file is as it was.
TEST(SequentialMode, ALogThatIsAnInputIsRefusedBeforeAnyJob) {
  namespace fs = std::filesystem;
  auto& J = job::Current();
  for (const char* target : {"abc.pcr", "yy2.dat", "yy003.dat"}) {
    SCOPED_TRACE(target);
    Scratch_Folder dir("seq_log_link");
    write_file("abc.pcr", "x\n");
    for (const char* f : {"yy1.dat", "yy2.dat", "yy003.dat"}) write_file(f, std::string("data of ") + f + "\n");
    fs::create_symlink(target, "abc.log");
    const std::string before = read_file(target);
    Captured_Console con({"", "", ""});
    J.Status.Processed_Count = 0;
    EXPECT_NE(Run_Sequential("abc yy 1 3"), 0);
    J.Status.Message_Unit = Screen_Unit;
    EXPECT_FALSE(file_units::is_connected(Log_Unit));
    const std::string said = " => Error opening file: abc.log (the same file as the input " + std::string(target) + ")\n";
    EXPECT_NE(std::find(con.prompts.begin(), con.prompts.end(), said), con.prompts.end())
        << ::testing::PrintToString(con.prompts);
    EXPECT_EQ(J.Status.Processed_Count, 0);
    EXPECT_EQ(read_file(target), before);
    EXPECT_TRUE(fs::is_symlink("abc.log"));
  }
}

}  // namespace
}  // namespace tavrel
