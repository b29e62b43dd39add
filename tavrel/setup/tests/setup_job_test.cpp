// A whole PbSO4 job with the summary and symmetry files switched on: the condition blocks its
// control file selects appear in .out, .rpa and .sym.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "tavrel/file_opening.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(SetupJob, PbSO4JobListsItsConditionsAndWritesRpaAndSym) {
  const fs::path data = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA";
  const fs::path pcr = fs::path(KSX_TEST_DATA).parent_path().parent_path().parent_path().parent_path() /
                       "examples" / "pbso4_xray" / "pbso4.pcr";
  if (!fs::exists(data) || !fs::exists(pcr)) GTEST_SKIP() << "PBSO4.XRA or the example control file is absent";
  testing::Scratch_Folder dir("setup_job");
  testing::Captured_Console console;
  std::string text = read_file(pcr);
  // Rpa and Sym on, one cycle, the optimisation switch on.
  text = replaced(text, "   0   0   1   0   0   0   0   0   0   1  12   0   0   0   0   0   0",
                  "   0   0   1   0   0   0   0   0   0   1  12   1   1   0   0   0   0");
  text = replaced(text, " 30  0.10  1.00", "  1  0.10  1.00");
  text = replaced(text, "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                  "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   1   0");
  write_file("pbso4.pcr", text);
  fs::copy_file(data, "PBSO4.XRA");
  EXPECT_EQ(Main_Console({"pbso4", "PBSO4.XRA"}), 0);
  const std::string out = read_file("pbso4.out");
  for (const char* head : {" => Global Refinement of X-ray powder diffraction data",
                           "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)",
                           " => Background linearly interpolated between the   20 points given",
                           " => Pseudo-Voigt function (ETA variable)", " => Data read from GSAS file for pattern:  1",
                           " => Wavelengths:  1.54056 1.54433", " => Absorption correction (AC), muR-eff =",
                           " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1",
                           " => Optimizations for routine tasks applied:",
                           " => Calculation mode for patter#:   1  CM_GENERAL"})
    EXPECT_NE(out.find(head), std::string::npos) << head;
  // The density of PbSO4 (6.32 g/cm3 published) from the chemical content of the cell.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(density \(volumic mass\) of the compound is:\s+([0-9.]+))")));
  EXPECT_NEAR(std::stod(m[1]), 6.32, 0.05);
  const std::string rpa = read_file("pbso4.rpa");
  EXPECT_NE(rpa.find("TITL PbSO4 X-ray round robin"), std::string::npos);
  EXPECT_NE(rpa.find("FILES => PCR-file : pbso4"), std::string::npos);
  EXPECT_NE(rpa.find("GLB1     0       5      20"), std::string::npos);
  const std::string sym = read_file("pbso4.sym");
  EXPECT_NE(sym.find("            SYMMETRY INFORMATION ON PHASE: 1"), std::string::npos);
  EXPECT_NE(sym.find("  -> Information on Atom: O3     at position:"), std::string::npos);
  EXPECT_NE(sym.find("     The above atom is in a general position (no constraints in atom positions)"),
            std::string::npos);
  EXPECT_NE(sym.find("     List of symmetry operators and symmetry elements of the site point group:"),
            std::string::npos);
}

// A linear restraint B(Pb) - B(S) = 0.90 (parameters 41 and 42 of the 50 the job refines)
// whose second term names another number: one the run does not refine stops the job before its
// first cycle with the restraint, the file and the line of its terms, and the failure status; 0
// (a term without a parameter) and a refined number run.
TEST(SetupJob, LinearRestraintNamingAParameterTheRunLacksStops) {
  const fs::path data = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA";
  const fs::path pcr = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr";
  if (!fs::exists(data) || !fs::exists(pcr)) GTEST_SKIP() << "PBSO4.XRA or the example control file is absent";
  struct Case {
    int param;
    bool refused;
  };
  for (const Case c : {Case{999, true}, Case{-3, true}, Case{51, true}, Case{0, false}, Case{42, false}}) {
    SCOPED_TRACE(c.param);
    testing::Scratch_Folder dir("linear_restraint");
    std::string text = read_file(pcr);
    text = replaced(text, "   0   0   1   0   0   0   0   0   0   1  12   0   0   0   0   0   0",
                    "   0   0   1   0   0   0   0   0   1   1  12   0   0   0   0   0   0");
    text = replaced(text, " 30  0.10  1.00", "  1  0.10  1.00");
    // The block goes before the closing range line, where the control-file writer puts it.
    const std::size_t at = text.find("!  2Th1/TOF1");
    ASSERT_NE(at, std::string::npos);
    const std::string block = "!  Set of  1 linear restraints:\n"
                              "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters\n"
                              "BPb-BS     2        0.900000        0.010000\n";
    const int terms_line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 4;
    text.insert(at, block + "   1.0000   41   -1.0000 " + std::to_string(c.param) + "\n");
    write_file("pbso4.pcr", text);
    fs::copy_file(data, "PBSO4.XRA");
    testing::Captured_Console console;
    const int status = Main_Console({"pbso4", "PBSO4.XRA"});
    const bool named = console.has_line(Message_Line(job::Current(), " Linear restraint   1 (BPb-BS) names parameter " +
                                                                     std::to_string(c.param) +
                                                                     ": the run refines 50 parameters"));
    EXPECT_EQ(named, c.refused);
    if (c.refused) {
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(console.has_line(Message_Line(
          job::Current(), " => Control file: pbso4.pcr  line: " + std::to_string(terms_line))));
      EXPECT_EQ(read_file("pbso4.out").find("CYCLE"), std::string::npos);
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_NE(read_file("pbso4.out").find(" ==> GENERAL LINEAR RESTRAINTS:"), std::string::npos);
    }
  }
}

// An excluded region over the first background point, whose height is refined: the set-up fixes
// it, and parameter 3 it carried is then used nowhere, so the run stops on the hole in the normal
// matrix (the numbers of the other parameters stay as the control file gives them).
TEST(SetupJob, RefinedBackgroundPointInAnExcludedRegionLeavesAHoleThatStopsTheRun) {
  const fs::path data = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA";
  const fs::path pcr = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr";
  if (!fs::exists(data) || !fs::exists(pcr)) GTEST_SKIP() << "PBSO4.XRA or the example control file is absent";
  testing::Scratch_Folder dir("background_point_excluded");
  std::string text = read_file(pcr);
  text = replaced(text, "   0   5   1  20   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0",
                  "   0   5   1  20   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
  text = replaced(text, "  160.0000    203.000    221.00\n", "  160.0000    203.000    221.00\n    9.00   11.00\n");
  write_file("pbso4.pcr", text);
  fs::copy_file(data, "PBSO4.XRA");
  testing::Captured_Console console;
  EXPECT_NE(Main_Console({"pbso4", "PBSO4.XRA"}), 0);
  EXPECT_TRUE(console.has_line(Message_Num_Line(job::Current(), " => Hole in the matrix!, missing element:", 3, 0.0, 1)));
  EXPECT_TRUE(console.has_line(Message_Line(job::Current(), " Hole(s) in the Normal Matrix ")));
}

}  // namespace
}  // namespace tavrel
