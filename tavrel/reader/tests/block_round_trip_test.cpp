// Control files with each kind of block the reader knows, read, written back by the
// control-file writer and read again: both reads give the same model. One row per block kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/control_file_writer.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace {

using namespace tavrel;

// The single-pattern X-ray file of PbSO4 up to its phase block, with `flags` as the run flags
// and `extra` (scattering-factor lines) before the refined-parameter count.
std::string head(const std::string& flags = "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   1",
                 const std::string& extra = "", const std::string& output =
                     "   0   0   1   0   1   0   4   0   0   3  12   0   0   0   0   0   0") {
  return "Block round trip\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n" +
         flags + "\n!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n" + output +
         "\n 1.540560 1.544330  0.50000   60.000 10.0000  0.8000  0.0000   40.00    0.0000  0.0000\n"
         " 20  0.10  1.00  1.00  1.00  1.00     10.0000   0.025000   160.0000   0.000   0.000\n"
         "        0.00       10.00\n" +
         extra +
         "   25    !Number of refined parameters\n"
         " -0.0200   0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
         "  150.000   -20.000   10.000   0.000   0.000   0.000\n"
         "    21.00     31.00    41.00    0.00    0.00    0.00\n";
}

// A powder profile block for Npr 7 and a cell.
std::string profile(const std::string& cell = "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000") {
  return "  1.0000       0.10000   0.00000   0.00000   0.00000   0.00000       0\n"
         "    11.00000     0.000     0.000     0.000     0.000     0.000\n"
         "   0.008000  -0.005000   0.005000   0.000000   0.050000   0.000000   0.000000    0\n"
         "    161.000    171.000    181.000      0.000    191.000      0.000      0.000\n" +
         cell + "\n"
         "   221.00000  231.00000  241.00000    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02000  0.01000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00   251.00     0.00\n";
}

const std::string range_line = "     10.000      160.000       1\n";

std::string phase_line(const std::string& fields) {
  return "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n" + fields + "\n";
}

struct Case {
  const char* name;
  std::string text;
};

std::vector<Case> cases() {
  std::vector<Case> c;
  // Nuclear atoms with anisotropic betas, form-factor lines and a shape record.
  c.push_back({"form_factors",
               head() + "PbSO4\n" + phase_line("   2   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0") +
                   "P n m a\n"
                   "Pb     SASH    0.18820  0.25000  0.16700  0.78957  0.50000   0   0   4    0\n"
                   "                 51.00     0.00    61.00    71.00     0.00\n"
                   "  1.5 2.5 3.5 0.0 0.0 0.0 0.25\n 0.0 31.0 0.0 0.0 0.0 0.0 0.0\n"
                   "  0.5 0.0 0.0 0.0 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
                   "YLMP 2 0.1 0.0 0.0 0.0 0.1 0.0 0.0 0.0 0.1\n 2 0 1 4 2 -1\n"
                   "O1     O      -0.09500  0.25000  0.60000  0.78957  0.50000   0   0   2    0\n"
                   "                111.00     0.00   121.00     0.00     0.00\n"
                   " 0.0010 0.0020 0.0030 0.0 0.0004 0.0\n 0.0 0.0 0.0 0.0 0.0 0.0\n" +
                   profile() + range_line});
  // Magnetic phase (compact layout) with one propagation vector and phase commands.
  c.push_back({"magnetic",
               head() + "Fe magnetic VARY xyz 0.5 DLIM 1 1.2\n"
                        "COMMANDS\n"
                        "MAGDOM  -x,-y,-z  : 0.6 21.0\n"
                        "MAGDOM  x,y,z  : 0.4 0.0\n"
                        "MAG_MERGE\n"
                        "CONTENT Fe 4 O 6\n"
                        "END COMMANDS\n" +
                   phase_line("   1   0   0 0.0 0.0 1.0   1   0   0   0   0        0.00   1   7   0") +
                   "P -1\n"
                   "Fe     MFE3  1  0  0.12500  0.25000  0.50000  0.50000  1.00000  3.500  0.000  1.000\n"
                   "                 0.00     0.00     0.00     0.00     0.00    41.00     0.00     0.00\n"
                   "  0.100  0.200  0.300  0.00100  0.00200  0.00300  0.25000\n"
                   "  0.00   0.00   0.00     0.00     0.00     0.00     0.00\n" +
                   profile() + "  0.5 0.0 0.25\n 0.0 0.0 0.0\n" + range_line});
  // Combined nuclear and magnetic atoms (Jbt = 10): moments, betas, a multipolar atom.
  c.push_back({"combined_10",
               head() + "Fe combined\n" +
                   phase_line("   3   0   0 0.0 0.0 1.0  10   0   0   0   0        0.00   0   7   0") +
                   "P -1\n"
                   "Fe    MFE3   1   0  0.10000  0.20000  0.30000  0.40000  1.00000  3   0\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   "  1.0 2.0 3.0 0.0 0.0 0.0 0.0\n 0.0 0.0 41.0 0.0 0.0 0.0 0.0\n"
                   "  0.001 0.002 0.003 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
                   "O1    MULT   0   0  0.50000  0.50000  0.50000  0.40000  1.00000  4   0\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   " 1.0 2.0 3.0 4.0 5.0 6.0 7.0\n 0 0 0 0 0 0 0\n"
                   " 1.1 2.1 3.1 4.1 5.1 6.1 7.1\n 0 0 0 0 0 0 0\n"
                   " 1.2 2.2 3.2 4.2 5.2 6.2 7.2\n 0 0 0 0 0 0 0\n"
                   " 1.3 2.3 3.3 4.3 5.3 6.3 7.3\n 0 0 0 0 0 0 0\n"
                   " 1.4 2.4 3.4 4.4\n 0 0 0 0\n"
                   " 4 4 2 2 2 2\n 1 2 O2 Fe O1 O2\n"
                   "O2    QUAD   0   0  0.25000  0.50000  0.50000  0.40000  1.00000 -5   0\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   " 1.0 2.0 3.0 4.0 5.0 6.0 7.0\n 0 0 0 0 0 0 0\n"
                   " 1.0 2.0 3.0 4.0\n 0 0 0 0\n"
                   " 3 1\n 30.0 0.0 0.0 0.0\n" +
                   profile() + range_line});
  // Magnetic atoms with further propagation vectors (Jbt = 15).
  c.push_back({"combined_15",
               head() + "Fe multi-k\n" +
                   phase_line("   2   0   0 0.0 0.0 1.0  15   0   0   0   0        0.00   2   7   0") +
                   "P -1\n"
                   "Fe    MFE3   1   1  0.10000  0.20000  0.30000  0.40000  1.00000  1   1\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   "  1.0 2.0 3.0 0.0 0.0 0.0 0.0\n 0.0 0.0 41.0 0.0 0.0 0.0 0.0\n"
                   "  0.1 0.2 0.3 0.4 0.5 0.6 0.7 1 2\n 0 0 0 0 0 0 0\n"
                   "O1    O      0   0  0.50000  0.50000  0.50000  0.40000  1.00000  2   0\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   "  0.001 0.002 0.003 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0 0.0 0.0\n" +
                   profile() + "  0.5 0.0 0.0\n 0.0 0.0 0.0\n  0.0 0.5 0.0\n 0.0 0.0 0.0\n" + range_line});
  // Rigid bodies: a body without digits, a body head C1 in degrees, a member atom.
  c.push_back({"rigid_body",
               head() + "Molecule\n" +
                   phase_line("   3   0   0 0.0 0.0 1.0   4   0   0   0   0        0.00   0   7   0") +
                   "P -1\n"
                   "RB    C       0.10000  0.20000  0.30000  0.50000  1.00000  0.00000  0.00000  0.00000  0\n"
                   "                 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00\n"
                   "  1.00000 0.00000 0.00000 0.50000 0.50000 0.50000 0.00000 0.00000 0 0\n"
                   "  0.00 0.00 0.00 0.00 0.00 0.00 0.00\n"
                   "C1    C       0.00000  0.00000  0.00000  0.50000  1.00000  1.00000 45.00000 30.00000  0\n"
                   "                 0.00 0.00 0.00 0.00 0.00 0.00 51.00 0.00\n"
                   "  1.40000 90.00000 60.00000 0.25000 0.25000 0.25000 15.00000 0.00000 1 0\n"
                   "  0.00 0.00 0.00 0.00 0.00 0.00 0.00\n"
                   "C2    C       0.00000  0.00000  0.00000  0.50000  1.00000  1.00000  2.00000  3.00000  0\n"
                   "                 0.00 0.00 0.00 0.00 0.00\n"
                   "  1.40000 109.47000 120.00000\n  0.00 0.00 0.00\n" +
                   profile() + range_line});
  // Symmetry modes after the parent atoms.
  c.push_back({"symmetry_modes",
               head() + "Modes FIX xyz\n" +
                   phase_line("   1   0   0 0.0 0.0 1.0   6   0   0   0   0        0.00   0   7   0") +
                   "P n m a\n"
                   "Pb     PB      0.18820  0.25000  0.16700  0.78957  0.50000   0   0   0    0\n"
                   "                  0.00     0.00     0.00     0.00     0.00\n"
                   "V_MODES  2\n"
                   "   1  Pb      GM1+            0.100000  0.000000  0.000000    1.000000\n"
                   "   2  Pb      GM4+            0.000000  0.000000  0.100000    1.000000\n"
                   "A_MODES    3    1 0 -1\n"
                   "Max_Amplitude    0.7500\n"
                   "      A1_GM1+          0.010000      51.000000\n"
                   "      A2_GM4+          0.020000       0.000000\n"
                   "      A3_GM4+          0.030000       0.000000\n" +
                   profile() + range_line});
  // Additional scattering factors given as coefficients after (x, f) pairs.
  c.push_back({"scattering_factors",
               head("   0   7   1   0   1   1   0   0   0   0   0   0   0   0   0   0   0   0   1",
                    "PB   0.0 0.0 1\n  0.10 2.00 0.0\n  0.20 1.50 0.0\n"
                    " 1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0\n") +
                   "PbSO4\n" + phase_line("   1   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0") +
                   "P n m a\n"
                   "Pb     PB      0.18820  0.25000  0.16700  0.78957  0.50000   0   0   0    0\n"
                   "                 51.00     0.00    61.00    71.00     0.00\n" +
                   profile() + range_line});
  return c;
}

class BlockRoundTrip : public ::testing::TestWithParam<Case> {
 protected:
  tavrel::testing::Scratch_Folder dir{std::string("reader_block_round_trip_") + GetParam().name};
  void SetUp() override {
    Message_Output = [](const std::string&) {};
    File_Names.fill("");
    File_Names(0) = "job";
    Data_Ext.fill("");
    File_Names(1) = "data";
    Data_Ext(1) = ".dat";
    Seq_Mode = 0;
  }
  void TearDown() override {
    Message_Output = nullptr;
    file_units::close(Pcr_Unit);
    Deallocate_Global_Arrays();
  }
  void read(const std::string& file, const std::string& text) {
    tavrel::testing::write_file("data.dat", "");  // the data file the written file names
    tavrel::testing::write_file(file, text);
    ASSERT_EQ(file_units::open(Pcr_Unit, file, file_units::Mode::Read), file_units::IO_OK);
    Read_Control_File();
    file_units::close(Pcr_Unit);
    ASSERT_EQ(Pcr_Error, 0) << file << ": " << (Pcr_Messages.empty() ? std::string() : Pcr_Messages[0])
                            << " at line " << pcr::Input.Next << ": "
                            << (pcr::Input.Next > 0 ? pcr::Input.Lines[pcr::Input.Next - 1] : "")
                            << "\n" << text;
  }
};

TEST_P(BlockRoundTrip, WrittenFileReadsBackToTheSameModel) {
  read("job.pcr", GetParam().text);
  if (HasFatalFailure()) return;
  const tavrel::testing::Model_Snapshot first = tavrel::testing::take_snapshot();
  std::string text;
  for (const std::string& l : Control_File_Lines(0, 0)) text += l + "\n";
  Deallocate_Global_Arrays();
  read("written.pcr", text);
  if (HasFatalFailure()) return;
  EXPECT_EQ(tavrel::testing::compare_snapshots(first, tavrel::testing::take_snapshot(), 1e-4),
            std::vector<std::string>{})
      << text;
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockRoundTrip, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
