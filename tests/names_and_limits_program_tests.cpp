// Whole-program tests of the names a run is given (the code and the data file of the command
// line) and of the limits of its data (a header that gives no point, a pattern too large for the
// run's dimensions).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;
namespace fs = std::filesystem;

// The X-ray example in dir under the given names of its control and data files.
bool xray_example(const fs::path& dir, const std::string& pcr, const std::string& data) {
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) return false;
  if (pcr != "pbso4.pcr") fs::rename(dir / "pbso4.pcr", dir / pcr);
  if (data != "PBSO4.XRA") fs::rename(dir / "PBSO4.XRA", dir / data);
  return true;
}

TEST(NamesAndLimits, ControlAndDataFilesAreOpenedByTheNamesGiven) {
  const fs::path dir = scratch("names_given");
  if (!xray_example(dir, "pbso4.v2.pcr", "scan.inten")) GTEST_SKIP() << "PBSO4.XRA is not available";
  // The code loses its last extension; the data file's extension keeps 6 characters.
  const Run_Result run = run_program(dir, {"pbso4.v2.pcr", "scan.intensity"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(dir / "pbso4.v2.sum")) << run.output;

  // Only a control file's extension leaves the code: pbso4.v2.txt is looked for as
  // pbso4.v2.txt.pcr, not as pbso4.v2.pcr.
  const Run_Result other = run_program(dir, {"pbso4.v2.txt", "scan.inten"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.output.find(" => Error opening file: pbso4.v2.txt.pcr Unit: 1"), std::string::npos) << other.output;

  // A data file named with its extension that is not there stops the run with the opening error.
  const Run_Result missing = run_program(dir, {"pbso4.v2.pcr", "other.dat"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find(" ==> Error opening file"), std::string::npos) << missing.output;
  fs::remove_all(dir);
}

// A dot of the code's own name that starts no control-file extension stays in the code: the job
// named runs, and the job whose code ends at that dot (its control file is there too, with the
// results of an earlier run) keeps its results. The series takes its code the same way.
TEST(NamesAndLimits, TheCodeKeepsADotThatStartsNoControlFileExtension) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* example;  // the example whose control and data files the case uses
    std::string pcr;      // where its control file goes, without ".pcr"
    std::string data;     // where its data file goes
    std::string made;     // a result of the job named
    std::string other;    // the code of another job that is there, without ".pcr"
  } cases[] = {
      {"dot in the name", {"pbso4.v2", "PBSO4.XRA"}, "pbso4_xray", "pbso4.v2", "PBSO4.XRA", "pbso4.v2.sum", "pbso4"},
      {"numbered name", {"cj2_1.0", "neutron.dat"}, "pbso4_neutron", "cj2_1.0", "neutron.dat", "cj2_1.0.sum", "cj2_1"},
      {"dots in the folder and the name", {"run.1/pbso4.v2", "run.1/PBSO4.XRA"}, "pbso4_xray", "run.1/pbso4.v2",
       "run.1/PBSO4.XRA", "run.1/pbso4.v2.sum", "run.1/pbso4"},
      {"dot in the folder", {"run.1/pbso4", "run.1/PBSO4.XRA"}, "pbso4_xray", "run.1/pbso4", "run.1/PBSO4.XRA",
       "run.1/pbso4.sum", "run"},
      {"given with its extension", {"pbso4.pcr", "PBSO4.XRA"}, "pbso4_xray", "pbso4", "PBSO4.XRA", "pbso4.sum",
       "pbso4.pcr"},
      {"series", {"seq", "pbso4.v2", "scan.XRA", "1", "1", "n", "n", "n", "n", "n", "n"}, "pbso4_xray", "pbso4.v2",
       "scan1.XRA", "pbso4.v2.log", "pbso4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch("names_code_dots");
    const bool xray = std::string(c.example) == "pbso4_xray";
    const std::string pcr = xray ? "pbso4.pcr" : "pbso4n.pcr";
    const std::string data = xray ? "PBSO4.XRA" : "PBSO4.CWN";
    const fs::path example = dir / "example";
    fs::create_directories(example);
    if (!prepare_example(example, c.example, pcr, data)) GTEST_SKIP() << data << " is not available";
    fs::create_directories((dir / c.pcr).parent_path());
    fs::copy_file(example / pcr, dir / (c.pcr + ".pcr"));
    fs::copy_file(example / data, dir / c.data);
    fs::copy_file(example / pcr, dir / (c.other + ".pcr"));
    for (const char* ext : {".out", ".sum", ".prf"}) write_text(dir / (c.other + ext), "earlier results\n");
    const Run_Result run = run_program(dir, c.args);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir / c.made)) << c.made << " is missing";
    for (const char* ext : {".out", ".sum", ".prf"})
      EXPECT_TRUE(read_file(dir / (c.other + ext)) == "earlier results\n") << c.other << ext << " was replaced";
    fs::remove_all(dir);
  }
}

TEST(NamesAndLimits, ADeepPathReachesTheProgramWhole) {
  const fs::path dir = scratch("names_deep");
  fs::path deep = dir;
  for (int k = 0; k < 6; ++k) deep /= "folder_of_a_long_name_" + std::string(40, char('a' + k));
  fs::create_directories(deep);
  if (!xray_example(deep, "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is not available";
  ASSERT_GT((deep / "pbso4").string().size(), 300u);
  const Run_Result run = run_program(dir, {(deep / "pbso4").string(), (deep / "PBSO4.XRA").string()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(deep / "pbso4.sum")) << run.output;
  fs::remove_all(dir);
}

// A free-format header of Thmax below Thmin gives a pattern of no point: the run stops where it
// finds no reflection under any point.
TEST(NamesAndLimits, FreeFormatHeaderWithThminAboveThmaxGivesNoPointAndTheRunStops) {
  const fs::path dir = scratch("limits_header");
  if (!xray_example(dir, "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is not available";
  // Ins 0: counts on a constant step after the header line Thmin Step Thmax.
  const std::string global = "   0   0   1   0   0   0   0   0   0   1  12   0";
  std::string line = global;
  line.replace(global.size() - 8, 4, "   0");
  write_text(dir / "pbso4.pcr", replace_start(read_file(dir / "pbso4.pcr"), global, line));
  write_text(dir / "bad.dat", "! a comment\n 120.0 0.02 10.0\n 1 2 3\n");
  const Run_Result run = run_program(dir, {"pbso4", "bad.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(" NO REFLECTIONS FOUND -> Check your input data"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Unexpected failure"), std::string::npos) << run.output;
  fs::remove_all(dir);
}

TEST(NamesAndLimits, CalculatedPatternWithThminAboveThmaxNamesTheControlFileLine) {
  const fs::path dir = scratch("limits_simulation");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_simulation" / "pbso4sim.pcr", dir / "pbso4sim.pcr");
  // Thmin and Thmax of the cycle line swapped.
  const std::string cycle = "  1  0.10  1.00  1.00  1.00  1.00  ";
  write_text(dir / "pbso4sim.pcr", replace_start(read_file(dir / "pbso4sim.pcr"), cycle + "   10.0000   0.050000   155.9000",
                                                 cycle + "  155.9000   0.050000    10.0000"));
  const std::string before = read_file(dir / "pbso4sim.pcr");
  const Run_Result run = run_program(dir, {"pbso4sim"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(" The range Thmin Step Thmax of pattern   1 gives no point (Thmax is below Thmin)"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("pbso4sim.pcr  line: 12"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Unexpected failure"), std::string::npos) << run.output;
  EXPECT_EQ(read_file(dir / "pbso4sim.pcr"), before);
  fs::remove_all(dir);
}

TEST(NamesAndLimits, APatternTooLargeForTheRunStopsUntilTheDimensionIsRaised) {
  const fs::path dir = scratch("limits_capacity");
  if (!xray_example(dir, "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is not available";
  // Room for the points of the pattern but not for its reflections as well.
  write_text(dir / "tavrel.dim",
             "MaxPOINT  =  6100     ! points\nMaxREFLX  = 20000     ! reflections\n"
             "MaxPARAM  =   500     ! parameters\nMaxOVERL  =  2024     ! overlap\n");
  const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("Too many reflections or too many points!"), std::string::npos) << run.output;
  // With room for both the job runs.
  write_text(dir / "tavrel.dim", "MaxPOINT  = 40000     ! points\nMaxREFLX  = 20000     ! r\n"
                                  "MaxPARAM  =   500     ! p\nMaxOVERL  =  2024     ! o\n");
  const Run_Result again = run_program(dir, {"pbso4", "PBSO4.XRA"});
  EXPECT_EQ(again.status, 0) << again.output;
  fs::remove_all(dir);
}

}  // namespace
