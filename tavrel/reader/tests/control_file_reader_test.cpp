// Reading of control files into the control data model: the two PbSO4 files of this suite
// (X-ray single-pattern layout, neutron multi-pattern layout) field by field, the errors of a
// bad file with their message and line, and the repaired weak points of the reading.
#include "tavrel/reader/control_file_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reader/tests/control_reading.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace {

using namespace tavrel;
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string fixture(const std::string& name) { return slurp(fs::path(KSX_TEST_DATA) / name); }

// Line n (1-based) of text replaced by repl.
std::string replace_line(const std::string& text, int n, const std::string& repl) {
  std::istringstream in(text);
  std::string line, out;
  for (int k = 1; std::getline(in, line); ++k) out += (k == n ? repl : line) + "\n";
  return out;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string first_lines(const std::string& text, int n) {
  std::istringstream in(text);
  std::string line, out;
  for (int k = 1; k <= n && std::getline(in, line); ++k) out += line + "\n";
  return out;
}

int find_line(const std::string& text, const std::string& start) {
  std::istringstream in(text);
  std::string line;
  for (int k = 1; std::getline(in, line); ++k)
    if (line.rfind(start, 0) == 0) return k;
  return 0;
}

class ReaderTest : public ::testing::Test {
 protected:
  // One folder per test: ctest runs the tests of this file side by side.
  tavrel::testing::Scratch_Folder dir{std::string("reader_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  std::vector<std::string> messages;

  void SetUp() override { tavrel::testing::start_control_reading(messages); }
  void TearDown() override { tavrel::testing::end_control_reading(); }
  // Reads text as the control file job.pcr.
  void read(const std::string& text, std::optional<int> sw = std::nullopt) {
    tavrel::testing::write_file("job.pcr", text);
    ASSERT_EQ(file_units::open(Pcr_Unit, "job.pcr", file_units::Mode::Read), file_units::IO_OK);
    Read_Control_File(job::Current(), sw);
    file_units::close(Pcr_Unit);
  }
  std::string all_messages() const {
    std::string s;
    for (const auto& m : job::Current().Reader.Pcr_Messages) s += m + "\n";
    return s;
  }
};

double ppv(int slot) { return job::Current().Control.Phase_Pattern_Params.Value(1, slot, 1); }
double ppc(int slot) { return job::Current().Control.Phase_Pattern_Params.Code(1, slot, 1); }

TEST_F(ReaderTest, XrayFileOfOneCwPatternAndOnePhaseFillsTheModel) {
  auto& J = job::Current();
  J.Status.File_Names(1) = "PBSO4";
  J.Status.Data_Ext(1) = ".XRA";
  read(fixture("pbso4_xray.pcr"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_TRUE(J.Reader.Single_Layout);
  EXPECT_EQ(J.Control.Title, "PbSO4 X-ray round robin, Cu Ka1/Ka2, Bragg-Brentano");
  EXPECT_DOUBLE_EQ(J.Control.Global_Chi2, 12.5);
  // Flags.
  EXPECT_EQ(J.Control.Pattern_Count, 1);
  EXPECT_EQ(J.Control.Job(1), 0);
  EXPECT_EQ(J.Control.Npr(1), 7);
  EXPECT_EQ(J.Control.Nph, 1);
  EXPECT_EQ(J.Control.Nba(1), 0);
  EXPECT_EQ(J.Control.Nex(1), 1);
  EXPECT_TRUE(J.Control.Aut);
  EXPECT_FALSE(J.Control.Opt);
  EXPECT_EQ(J.Control.Pcr, 1);
  EXPECT_EQ(J.Control.Prf(1), 3);
  EXPECT_EQ(J.Control.Ins(1), 12);
  EXPECT_EQ(J.Control.Ioc(1), 1);
  // Instrument, cycle and range.
  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.54056);
  EXPECT_DOUBLE_EQ(J.Control.Lambda2(1), 1.54433);
  EXPECT_DOUBLE_EQ(J.Control.Ratio(1), 0.5);
  EXPECT_EQ(J.Control.Lambda2_UVW(1), 0);
  EXPECT_DOUBLE_EQ(J.Control.Weight1(1), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Bkpos(1), 60.0);
  EXPECT_DOUBLE_EQ(J.Control.Wdt(1), 10.0);
  EXPECT_DOUBLE_EQ(J.Control.Cthm(1), 0.8);
  EXPECT_DOUBLE_EQ(J.Control.AsyLim(1), 40.0);
  EXPECT_EQ(J.Control.NCY, 20);
  EXPECT_DOUBLE_EQ(J.Control.Eps, 0.1);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 10.0);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 0.025);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 160.0);
  EXPECT_DOUBLE_EQ(J.Control.LowT(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.HighT(1, 1), 10.0);
  // Pattern block: VARY zero frees the zero point.
  EXPECT_EQ(J.Control.Refined_Count, 25);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(Slot_Zero, 1), -0.02);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(Slot_Zero, 1), 1.0);
  const double bkg[6] = {150.0, -20.0, 10.0, 0.0, 0.0, 0.0};
  const double bkc[6] = {21.0, 31.0, 41.0, 0.0, 0.0, 0.0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(14 + k, 1), bkg[k]);
    EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(14 + k, 1), bkc[k]);
  }
  // Phase head and symmetry.
  EXPECT_EQ(J.Control.Phase_Name(1), "PbSO4");
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 5);
  EXPECT_EQ(J.Control.Spg_Symbol(1), "P n m a");
  EXPECT_EQ(J.Control.Phase_Space_Groups(1).Number, 62);
  EXPECT_EQ(J.Control.Phase_Flags(1).Laue, 3);
  EXPECT_EQ(J.Control.Phase_Flags(1).Cen, 2);
  EXPECT_EQ(J.Control.Phase_Flags(1).Nsym, 4);
  EXPECT_DOUBLE_EQ(J.Control.ATZ(1), 1213.04);
  EXPECT_EQ(J.Control.Phase_Npr(1, 1), 7);
  EXPECT_EQ(J.Control.Contrib(1, 1), 1);
  EXPECT_DOUBLE_EQ(J.Reader.Pref_Axis(1, 1, 1, 3), 1.0);
  EXPECT_DOUBLE_EQ(J.Reader.Brind(1, 1), 1.0);
  // Atoms.
  const char* labels[5] = {"Pb", "S", "O1", "O2", "O3"};
  const double xyz[5][3] = {{0.1882, 0.25, 0.167}, {0.063, 0.25, 0.686}, {-0.095, 0.25, 0.6},
                            {0.181, 0.25, 0.543}, {0.085, 0.026, 0.806}};
  for (int a = 1; a <= 5; ++a) {
    EXPECT_EQ(J.Control.Atom_Label(a), labels[a - 1]);
    for (int s = 1; s <= 3; ++s) EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(a, s), xyz[a - 1][s - 1]);
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(a, Slot_Biso), 0.78957);
  }
  EXPECT_EQ(J.Control.Atom_Typ(1), "PB");
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, Slot_Occ), 0.5);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(5, Slot_Occ), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, Slot_X), 51.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(5, Slot_Z), 261.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(4, Slot_Biso), 131.0);
  EXPECT_EQ(J.Control.Atom_Text(5), "# general position");
  EXPECT_TRUE(J.Control.Atom_Text(1).empty());
  // Profile block: TCH pseudo-Voigt (Npr 7) clears Shape1; cell set up.
  EXPECT_DOUBLE_EQ(ppv(Slot_Scale), 1.0);
  EXPECT_DOUBLE_EQ(ppc(Slot_Scale), 11.0);
  EXPECT_DOUBLE_EQ(ppv(Slot_Shape1), 0.0);
  EXPECT_DOUBLE_EQ(ppv(Slot_U), 0.008);
  EXPECT_DOUBLE_EQ(ppv(Slot_V), -0.005);
  EXPECT_DOUBLE_EQ(ppv(Slot_W), 0.005);
  EXPECT_DOUBLE_EQ(ppv(Slot_PY), 0.05);
  EXPECT_DOUBLE_EQ(ppc(Slot_PY), 191.0);
  EXPECT_DOUBLE_EQ(ppv(41), 0.02);
  EXPECT_DOUBLE_EQ(ppv(42), 0.01);
  EXPECT_DOUBLE_EQ(ppc(41), 251.0);
  EXPECT_DOUBLE_EQ(J.Reader.Direct_Cell(1, 1, 1), 8.48);
  EXPECT_DOUBLE_EQ(J.Reader.Direct_Cell(1, 2, 1), 5.398);
  EXPECT_DOUBLE_EQ(J.Reader.Direct_Cell(1, 3, 1), 6.958);
  EXPECT_DOUBLE_EQ(ppv(6), 1.0 / (8.48 * 8.48));
  EXPECT_DOUBLE_EQ(ppv(8), 1.0 / (6.958 * 6.958));
  EXPECT_DOUBLE_EQ(ppc(6), 221.0);
  EXPECT_EQ(J.Reader.Cell_Info(1), "# from the CIF");
  // Range line at the end.
  EXPECT_DOUBLE_EQ(J.Reader.Plot_Range(1, 1), 10.0);
  EXPECT_DOUBLE_EQ(J.Reader.Plot_Range(2, 1), 160.0);
  EXPECT_EQ(J.Reader.Plot_Pattern, 1);
  EXPECT_EQ(J.Control.Ls2(1), 4);
  // The data file comes from the command line in this layout.
  EXPECT_EQ(J.Status.File_Names(1), "PBSO4");
  EXPECT_TRUE(Global_Array_Allocated(J, "REFS"));
}

// An x unit other than time of flight, energy and integrated data reads the 2theta instrument
// line, whatever its value.
TEST_F(ReaderTest, OtherXUnitsReadTheTwoThetaInstrumentLine) {
  auto& J = job::Current();
  const std::string xray = fixture("pbso4_xray.pcr");
  const int flags = find_line(xray, "!Job Npr") + 1;
  for (const char* uni : {"   5", "  -1", "   4"}) {
    SCOPED_TRACE(uni);
    J.Status.File_Names(1) = "PBSO4";
    J.Status.Data_Ext(1) = ".XRA";
    read(replace_line(xray, flags, "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0" + std::string(uni) + "   0   0   1"));
    ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
    EXPECT_EQ(J.Control.Uni(1), std::stoi(uni));
    EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.54056);
    EXPECT_DOUBLE_EQ(J.Control.Cthm(1), 0.8);
    EXPECT_EQ(J.Control.NCY, 20);
    EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 10.0);
  }
}

TEST_F(ReaderTest, NeutronFileOfTheMultiPatternLayoutFillsTheModel) {
  auto& J = job::Current();
  tavrel::testing::write_file("PBSO4.CWN", "");
  read(fixture("pbso4_neutron.pcr"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_FALSE(J.Reader.Single_Layout);
  EXPECT_EQ(J.Control.Pattern_Count, 1);
  EXPECT_DOUBLE_EQ(J.Control.W_PAT(1), 1.0);
  EXPECT_EQ(J.Status.File_Names(1), "PBSO4");
  EXPECT_EQ(J.Status.Data_Ext(1), ".CWN");
  EXPECT_EQ(J.Control.Job(1), 1);
  EXPECT_EQ(J.Control.Displacement_Shift(1), 1);
  EXPECT_EQ(J.Control.Npr(1), 5);
  EXPECT_EQ(J.Control.Nre, 1);
  EXPECT_EQ(J.Control.NLI, 1);
  // Instrument line: negative muR, Wdt below 3, Eps 0 and Bkpos 0 corrected.
  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.909);
  EXPECT_DOUBLE_EQ(J.Control.Ratio(1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.muR(1), 0.3);
  EXPECT_EQ(J.Control.Iabscor(1), 4);
  EXPECT_DOUBLE_EQ(J.Control.Wdt(1), 3.0);
  EXPECT_DOUBLE_EQ(J.Control.Eps, 0.01);
  EXPECT_EQ(J.Control.NCY, 15);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 155.9);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 0.05);
  EXPECT_DOUBLE_EQ(J.Control.Bkpos(1), (155.9 - 10.0) * 0.5);
  // Interpolated background: six points, VARY backgd frees those with code 0.
  EXPECT_EQ(J.Control.Nba(1), 6);
  EXPECT_EQ(J.Control.Nba_Sign(1), 1);
  EXPECT_DOUBLE_EQ(J.Control.Bkg_Pos(2, 1), 40.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(14, 1), 210.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(19, 1), 240.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(15, 1), 11.0);
  for (int i : {1, 3, 4, 5, 6}) EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(13 + i, 1), 1.0) << i;
  EXPECT_EQ(J.Control.Interp_Heights_Refined(1), 1);
  // Zero code already set: VARY zero leaves it.
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(Slot_Zero, 1), -0.08);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(Slot_Zero, 1), 21.0);
  // Phase in the multi-pattern layout: Jtyp is the pattern's Job, Npr as given.
  EXPECT_EQ(J.Control.Phase_Name(1), "PbSO4 nuclear");
  EXPECT_EQ(J.Control.Jtyp(1, 1), 1);
  EXPECT_EQ(J.Control.Phase_Npr(1, 1), 5);
  EXPECT_DOUBLE_EQ(J.Reader.Pref_Axis(1, 1, 1, 1), 1.0);
  EXPECT_DOUBLE_EQ(J.Reader.Brind(1, 1), 1.0);
  EXPECT_EQ(J.Control.Phase_Flags(1).Dis, 1);
  EXPECT_EQ(J.Control.Phase_Flags(1).Ang, 1);
  EXPECT_TRUE(J.Reader.Restraints_Present);
  // Anisotropic Pb.
  EXPECT_EQ(J.Control.Atom_N_t(1), 2);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, Slot_Beta), 0.002);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, Slot_Beta + 4), 0.0001);
  EXPECT_EQ(J.Control.Atom_Label(2), "S");
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, Slot_Biso), 101.0);
  // Profile: pseudo-Voigt keeps Shape1 and its code; Nor = 1 makes Pref1 = 1.
  EXPECT_DOUBLE_EQ(ppv(Slot_Scale), 2.5);
  EXPECT_DOUBLE_EQ(ppc(Slot_Shape1), 271.0);
  EXPECT_DOUBLE_EQ(ppv(Slot_U), 0.15);
  EXPECT_DOUBLE_EQ(ppv(Slot_Asy1), 0.05);
  EXPECT_DOUBLE_EQ(ppc(Slot_Asy1), 281.0);
  EXPECT_DOUBLE_EQ(ppv(Slot_Pref1), 1.0);
  // Restraints: labels resolved to atom numbers, zero sigma raised.
  ASSERT_EQ(J.Reader.Distance_Restraints(1).size(), 1u);
  EXPECT_EQ(J.Reader.Distance_Restraints(1)[0].Atom1, 2);
  EXPECT_EQ(J.Reader.Distance_Restraints(1)[0].Atom2, 3);
  EXPECT_DOUBLE_EQ(J.Reader.Distance_Restraints(1)[0].Dist, 1.47);
  EXPECT_DOUBLE_EQ(J.Reader.Distance_Restraints(1)[0].Sigma, 1.0e-5);
  ASSERT_EQ(J.Reader.Angle_Restraints(1).size(), 1u);
  EXPECT_EQ(J.Reader.Angle_Restraints(1)[0].Atom2, 2);
  EXPECT_EQ(J.Reader.Angle_Restraints(1)[0].Atom3, 4);
  EXPECT_DOUBLE_EQ(J.Reader.Angle_Restraints(1)[0].Angle, 109.5);
  // Limits: a 20-character name is kept; constraints.
  EXPECT_EQ(J.Arrays.ILI(1), 21);
  EXPECT_DOUBLE_EQ(J.Arrays.VLIM1(21), -0.5);
  EXPECT_DOUBLE_EQ(J.Arrays.VLIM2(21), 0.5);
  EXPECT_EQ(J.Arrays.NUMPAR(21), 1);
  EXPECT_EQ(J.Arrays.NAMPAR(21), "Zero_pat1_long_name1");
  ASSERT_EQ(J.Reader.Linear_Constraints.size(), 1u);
  EXPECT_EQ(J.Reader.Linear_Constraints[0].Name, "Occ");
  EXPECT_EQ(J.Reader.Linear_Constraints[0].N, 2);
  EXPECT_EQ(J.Reader.Linear_Constraints[0].Param[1], 14);
  // No range line: pattern 1 plotted, Ls2 made 4.
  EXPECT_EQ(J.Reader.Plot_Pattern, 1);
  EXPECT_EQ(J.Control.Ls2(1), 4);
}

// A bad control file: the error code, a message of the reading and, last, the file and line.
struct Bad_Case {
  const char* name;
  std::string text;
  int error;         // expected Pcr_Error (0: any non-zero)
  const char* says;  // part of a message line
  int line;          // expected line in the location message (0: not checked)
};

TEST_F(ReaderTest, BadFilesStopTheReadingWithTheirMessageAndLine) {
  auto& J = job::Current();
  const std::string x = fixture("pbso4_xray.pcr");
  const int flags = find_line(x, "   0   7   1   0");
  const int sg = find_line(x, "P n m a");
  const int widths = find_line(x, "   0.008000") ;
  const int cell = find_line(x, "   8.480000");
  const int nat = find_line(x, "   5   0   0 0.0");
  const int o2 = find_line(x, "O2 ");
  const std::string n = fixture("pbso4_neutron.pcr");
  const int data_name = find_line(n, "PBSO4.CWN");
  const std::string nul(1, '\0');
  const std::vector<Bad_Case> cases = {
      {"empty file", "", -2, "Error reading the *.PCR at the first line", 0},
      {"missing lines", first_lines(x, o2), -1, "End of file", o2},
      {"unreadable number", replace_line(x, flags, "   0   7   1   x   1   0"), 0,
       "Please check your input file at line:", flags},
      {"integer beyond its range", replace_line(x, flags, "   0   7   1   99999999999   1   0"),
       0, "Please check your input file at line:", flags},
      {"real in an integer field", replace_line(x, flags, "   0   7.5 1   0   1"), 0,
       "Please check your input file at line:", flags},
      {"unknown space group", replace_line(x, sg, "P n m z"), 100, "Unknown space group", sg},
      {"too many background points",
       replace_line(x, flags, "   0   7   1 278   1   0   0   0   0   0   0   0   0   0   0   0"),
       100, " Too many background points ", flags},
      {"too many excluded regions",
       replace_line(x, flags, "   0   7   1   0  31   0   0   0   0   0   0   0   0   0   0   0"),
       100, " Too many excluded regions ", flags},
      {"too many scattering factors",
       replace_line(x, flags, "   0   7   1   0   1  17   0   0   0   0   0   0   0   0   0   0"),
       100, "Too many scattering factor entries", flags},
      {"too many phases",
       replace_line(x, flags, "   0   7  17   0   1   0   0   0   0   0   0   0   0   0   0   0"),
       100, "Number of phases", flags},
      {"too many atoms", replace_line(x, nat, "   831   0   0 0.0 0.0 1.0   0   0   0   0   0  1.0 0 7 0"),
       100, "Too many atoms", nat},
      {"zero widths", replace_line(x, widths, "   0.0 0.0 0.0 0.0 0.0 0.0 0.0 0"), 100,
       " Zero half-width parameters for phase 1 and NO resolution-file provided! ", widths},
      {"zero cell angle", replace_line(x, cell, "   8.48 5.398 6.958"), 100,
       "Wrong cell parameters of phase  1", cell},
      {"atom label too long", replace_line(x, o2, "O2abcdef O 0.181 0.25 0.543 0.79 0.5 0 0 0 0"),
       0, "Please check your input file at line:", o2},
      // A code word whose parameter number does not fit an int, in an atom's and in a cell's
      // code line: the reading goes on to the end of the blocks, the message names the line.
      {"huge atom code", replace_line(x, o2 + 1, "  141.00  0.00  1e308  131.00  0.00"), 100,
       " => Code word too large to name a parameter: 1.0000E+308", o2 + 1},
      {"huge cell code", replace_line(x, cell + 1, "  221.0  -2.2e10  241.0  0.0  0.0  0.0"), 100,
       " => Code word too large to name a parameter: -2.2000E+010", cell + 1},
      // A NUL byte in a file name is refused at its line.
      {"NUL in the data-file name", replace_line(n, data_name, "PBSO4" + nul + ".CWN"), 100,
       "NUL character (byte 0) in the file name of this line", data_name},
  };
  tavrel::testing::write_file("PBSO4.CWN", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    J.Status.File_Names(1) = "x";
    read(c.text);
    if (c.error != 0) {
      EXPECT_EQ(J.Reader.Pcr_Error, c.error);
    } else {
      EXPECT_NE(J.Reader.Pcr_Error, 0);
    }
    const std::string all = all_messages();
    EXPECT_NE(all.find(c.says), std::string::npos) << all;
    ASSERT_FALSE(J.Reader.Pcr_Messages.empty());
    EXPECT_NE(J.Reader.Pcr_Messages.back().find("job.pcr"), std::string::npos) << all;
    if (c.line != 0) {
      EXPECT_TRUE(ends_with(J.Reader.Pcr_Messages.back(), "line: " + std::to_string(c.line))) << all;
    }
  }
}

// A NUL byte outside the file names is read as the lines are read: in the title, a phase name
// or an atom label it stays a character of the text.
TEST_F(ReaderTest, NulBytesOutsideFileNamesAreReadAsText) {
  auto& J = job::Current();
  const std::string n = fixture("pbso4_neutron.pcr");
  const std::string nul(1, '\0');
  tavrel::testing::write_file("PBSO4.CWN", "");
  read(replace_line(n, 1, "PbSO4" + nul + " neutrons"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Control.Title.substr(0, 15), "PbSO4" + nul + " neutrons");
  read(replace_line(n, find_line(n, "PbSO4 nuclear"), "PbSO4" + nul));
  EXPECT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
}

// Comment lines and blank lines among the background points are skipped, as before every line
// of numbers.
TEST_F(ReaderTest, CommentAndBlankLinesAmongTheBackgroundPointsAreSkipped) {
  auto& J = job::Current();
  const std::string n = fixture("pbso4_neutron.pcr");
  tavrel::testing::write_file("PBSO4.CWN", "");
  for (const std::string extra : {"! the third point", "", "    "}) {
    SCOPED_TRACE("[" + extra + "]");
    read(replace_line(n, find_line(n, "   70.0000    200.000"), extra + "\n   70.0000    200.000     0.00"));
    ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
    EXPECT_DOUBLE_EQ(J.Control.Bkg_Pos(3, 1), 70.0);
    EXPECT_DOUBLE_EQ(J.Control.Bkg_Pos(6, 1), 155.9);
  }
}

TEST_F(ReaderTest, DataFileOfTheMultiPatternLayoutMustExist) {
  auto& J = job::Current();
  read(fixture("pbso4_neutron.pcr"));
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  EXPECT_EQ(J.Reader.Pcr_Messages.front(), " The data file: PBSO4.CWN does not exist! -> Pattern#  1");
}

// A single-pattern file read without a data file asks for one: the answer is split at the last
// dot of its file name, its extension cut to six characters; an empty answer takes the code of
// the run.
TEST_F(ReaderTest, DataFileAskedForIsSplitAtTheDotOfItsExtension) {
  auto& J = job::Current();
  struct Row {
    const char* answer;
    const char* name;
    const char* ext;
  };
  for (const Row& r : {Row{"run.1.dat", "run.1", ".dat"}, Row{"run.1/data.dat", "run.1/data", ".dat"}, Row{"pbso4.xrdml2", "pbso4", ".xrdml"}, Row{"plain", "plain", ""},
                       Row{"", "job", ""}}) {
    SCOPED_TRACE(r.answer);
    J.Status.File_Names(0) = "job";
    J.Status.File_Names(1).clear();
    const std::string answer = r.answer;
    J.Status.Console_Input = [answer](job::Refinement_Job&, std::string& line) {
      line = answer;
      return true;
    };
    read(fixture("pbso4_xray.pcr"));
    J.Status.Console_Input = nullptr;
    EXPECT_EQ(J.Status.File_Names(1), r.name);
    EXPECT_EQ(J.Status.Data_Ext(1), r.ext);
  }
}

TEST_F(ReaderTest, DottedFolderInADataFileNameKeepsTheExtensionOfTheFile) {
  auto& J = job::Current();
  fs::create_directories("run.2/data");
  tavrel::testing::write_file("run.2/data/pbso4.CWN", "");
  std::string n = fixture("pbso4_neutron.pcr");
  n = replace_line(n, find_line(n, "PBSO4.CWN"), "run.2/data/pbso4.CWN");
  read(n);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Status.File_Names(1), "run.2/data/pbso4");
  EXPECT_EQ(J.Status.Data_Ext(1), ".CWN");
  // An extension keeps six characters with its dot: the file of the cut name is the data file.
  tavrel::testing::write_file("pbso4.xrdml", "");
  read(replace_line(n, find_line(n, "run.2/data/pbso4.CWN"), "pbso4.xrdml2"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Status.File_Names(1), "pbso4");
  EXPECT_EQ(J.Status.Data_Ext(1), ".xrdml");
}

// The time-of-flight totals add the resolution file's constants to the shifts of the file, and
// a resolution file of kind 5 gives the bank angle.
TEST_F(ReaderTest, TimeOfFlightTotalsTakeTheResolutionFile) {
  auto& J = job::Current();
  J.Status.File_Names(1) = "x";
  const std::string t = slurp(fs::path(KSX_EXAMPLES_DIR) / "tof_simulation" / "tofsim.pcr");
  read(t);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_DOUBLE_EQ(J.Reader.Dtt1_Total(1), 7000.0);
  EXPECT_DOUBLE_EQ(J.Reader.Dtt2_Total(1), -1.5);
  EXPECT_DOUBLE_EQ(J.Reader.Bank_Angle(1), 145.0);
  EXPECT_NEAR(J.Control.Pattern_Params.Value(9, 1), 1.90743, 1e-5);

  tavrel::testing::write_file("tof.irf", "TOF bank\nNPROF 9\nD2TOF 100.5 0.5 0.0\nTWOTH 90.0\nEND\n");
  std::string r = replace_line(t, 4, "  -3   9   1   0   0   0   0   1   0   0   0   5   0   0   0   1   0   0   0\ntof.irf");
  read(r);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_DOUBLE_EQ(J.Reader.Dtt1_Total(1), 7100.5);
  EXPECT_DOUBLE_EQ(J.Reader.Dtt2_Total(1), -1.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(2, 1), 7000.0);  // the shift stays as read
  EXPECT_NEAR(J.Reader.Bank_Angle(1), 90.0, 1e-9);
  EXPECT_NEAR(J.Control.Pattern_Params.Value(9, 1), std::sqrt(2.0), 1e-12);

  // A 2 sin(theta) below -2 has no arcsine: the angle is that of -2, a number.
  read(replace_line(t, find_line(t, "    10.000    0.00  7000.000"),
                    "    10.000    0.00  7000.000    0.00    -1.500    0.00    -3.000    0.00   0"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_DOUBLE_EQ(J.Reader.Bank_Angle(1), -180.0);
}

TEST_F(ReaderTest, KeywordsOfVaryLinesAreWholeWords) {
  auto& J = job::Current();
  J.Status.File_Names(1) = "x";
  std::string x = fixture("pbso4_xray.pcr");
  // "nonzero" is not the keyword zero, and back_40 frees the codes of slots 14 to 53 that are 0.
  const int vary = find_line(x, "VARY zero");
  x = replace_line(x, vary, "VARY nonzero back_40");
  read(x);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(Slot_Zero, 1), 0.0);
  for (int s = 14; s <= 53; ++s) EXPECT_NE(J.Control.Pattern_Params.Code(s, 1), 0.0) << s;
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(17, 1), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(20, 1), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(54, 1), 0.0);
  // A count beyond the pattern's slots frees them up to the last one.
  x = replace_line(x, vary, "VARY back_1000");
  read(x);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(NGL, 1), 1.0);
  // The number may stand apart from the word; "Zero" in another letter case is not zero.
  x = replace_line(x, vary, "VARY Zero back_ 6");
  read(x);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(Slot_Zero, 1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(19, 1), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(20, 1), 0.0);
}

TEST_F(ReaderTest, NpattLineTakesItsFlagsAsSuccessiveItems) {
  auto& J = job::Current();
  tavrel::testing::write_file("PBSO4.CWN", "");
  std::string n = fixture("pbso4_neutron.pcr");
  // The only pattern excluded: the weights are not divided by a zero sum.
  n = replace_line(n, 2, "NPATT 1 0");
  n = replace_line(n, 3, "W_PAT 2.0");
  read(n);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Control.Pattern_Flag(1), 0);
  EXPECT_DOUBLE_EQ(J.Control.W_PAT(1), 2.0);
  EXPECT_TRUE(std::isfinite(J.Control.W_PAT(1)));

  n = replace_line(n, 2, "NPATT 51");
  read(n);
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  EXPECT_NE(all_messages().find("Number of patterns"), std::string::npos);
}

// Restraint labels are resolved atom by atom while one is open: a label that two atoms carry
// ends with the later of them when the restraint was not complete before it.
TEST_F(ReaderTest, RestraintLabelsTakeTheAtomsInOrder) {
  auto& J = job::Current();
  tavrel::testing::write_file("PBSO4.CWN", "");
  std::string n = fixture("pbso4_neutron.pcr");
  n = replace_line(n, find_line(n, "O2     O"), "O1     O       0.18100  0.25000  0.54300  0.78957  0.50000   0   0   0    0");
  n = replace_line(n, find_line(n, "S    O1     1"), "O1   O3     1  0.0000  0.0000  0.0000  1.4700  0.0000");
  n = replace_line(n, find_line(n, "O1   S    O2"), "S    O1   O3     1   1  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  109.50   0.50");
  read(n);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Reader.Distance_Restraints(1)[0].Atom1, 4);
  EXPECT_EQ(J.Reader.Distance_Restraints(1)[0].Atom2, 5);
  // S (2) and the first O1 (3) come before O3: the second O1 (4) takes label 2 over.
  EXPECT_EQ(J.Reader.Angle_Restraints(1)[0].Atom1, 2);
  EXPECT_EQ(J.Reader.Angle_Restraints(1)[0].Atom2, 4);
  EXPECT_EQ(J.Reader.Angle_Restraints(1)[0].Atom3, 5);
}

// A negative atom count is refused at its phase: the later phases' atoms would be placed on
// the earlier ones.
TEST_F(ReaderTest, NegativeAtomCountIsRefused) {
  auto& J = job::Current();
  tavrel::testing::write_file("PBSO4.CWN", "");
  const std::string n = fixture("pbso4_neutron.pcr");
  read(replace_line(n, find_line(n, "!Nat Dis Ang Jbt") + 1, "  -1   1   1   0   0   0   0      1213.04     0   0"));
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  EXPECT_NE(all_messages().find("Number of atoms (Nat) of phase   1"), std::string::npos) << all_messages();
}

TEST_F(ReaderTest, LinearConstraintsEndQuietlyOnlyAtTheEndOfTheFile) {
  auto& J = job::Current();
  tavrel::testing::write_file("PBSO4.CWN", "");
  const std::string n = fixture("pbso4_neutron.pcr");
  const int ident = find_line(n, "Occ        2");
  // The file ends before the constraint: no constraint, no error.
  read(first_lines(n, ident - 1));
  EXPECT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Control.NLI, 0);
  EXPECT_TRUE(J.Reader.Linear_Constraints.empty());
  // A typo in the constraint is reported, not dropped.
  read(replace_line(n, ident + 1, "   1.0000   1x   1.0000   14"));
  EXPECT_GT(J.Reader.Pcr_Error, 0);
  EXPECT_TRUE(ends_with(J.Reader.Pcr_Messages.back(), "line: " + std::to_string(ident + 1)))
      << all_messages();
  // A constraint of no terms is read as it stands; more than ten terms are refused.
  read(replace_line(n, ident, "Occ        0   1.0000   0.0010"));
  EXPECT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  ASSERT_EQ(J.Reader.Linear_Constraints.size(), 1u);
  EXPECT_EQ(J.Reader.Linear_Constraints[0].N, 0);
  read(replace_line(n, ident, "Occ       11   1.0000   0.0010"));
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
}

TEST_F(ReaderTest, ASecondFileInTheSameProcessInheritsNothing) {
  auto& J = job::Current();
  J.Status.File_Names(1) = "x";
  std::string x = fixture("pbso4_xray.pcr");
  J.Control.Least_Squares_On = 0;  // a previous job's set-up turned it off
  read(x);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Control.Least_Squares_On, 1);
  EXPECT_EQ(J.Reader.Has_Vary(1), 1);
  // The same file without its VARY line: the zero point stays fixed.
  read(replace_line(x, find_line(x, "VARY zero"), "!"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Reader.Has_Vary(1), 0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(Slot_Zero, 1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Global_Chi2, 12.5);
}

TEST_F(ReaderTest, WarningsOfImplausibleAtomsDoNotStopTheReading) {
  auto& J = job::Current();
  J.Status.File_Names(1) = "x";
  std::string x = fixture("pbso4_xray.pcr");
  const int s = find_line(x, "S      S");
  read(replace_line(x, s, "S      S       1.20010  0.25000  0.68600 -1.50000 -1.50000   0   0   0    0"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  std::string all;
  for (const auto& m : messages) all += m + "\n";
  EXPECT_NE(all.find("Fractional coordidate of atom S      exceeds 1.2!"), std::string::npos) << all;
  EXPECT_NE(all.find("Isotropic temperature factor of atom S      is strongly negative !"),
            std::string::npos);
  EXPECT_NE(all.find("Occupation factor of atom S      is negative !"), std::string::npos);
}

// Counts larger than the tables that keep propagation vectors (48) and bond-valence species (16
// of each kind) are refused before anything is stored past their end.
TEST_F(ReaderTest, CountsBeyondTheVectorAndSpeciesTablesAreRefused) {
  auto& J = job::Current();
  J.Status.File_Names(1) = "x";
  const std::string x = fixture("pbso4_xray.pcr");
  const int flags = find_line(x, "   5   0   0 0.0 0.0 1.0   0   0   0");
  const std::string bvs = "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   1\n"
                          "   0   3   0   0   0   0  0.0 0.0 0.0 0.0   0   0   0   0\n"
                          "  3.0 2.5 BVS\n";
  struct Row {
    const char* name;
    std::string lines;
    const char* says;  // empty: accepted
  };
  const Row rows[] = {
      {"48 vectors", "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04  48   7   0", ""},
      {"49 vectors", "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04 -49   7   0",
       " Too many propagation vectors (Nvk):  49 in phase  1, the limit is 48"},
      {"17 cations", bvs + "  17   1  1.0\nPB\nO", " Too many bond-valence species in phase  1 (at most 16 cations and 16 anions)"},
      {"17 anions", bvs + "   1  17  1.0\nPB\nO", " Too many bond-valence species in phase  1 (at most 16 cations and 16 anions)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    read(replace_line(x, flags, r.lines));
    const std::string all = all_messages();
    if (*r.says == '\0') {
      EXPECT_EQ(all.find("Too many"), std::string::npos) << all;
      continue;
    }
    EXPECT_EQ(J.Reader.Pcr_Error, 100) << all;
    EXPECT_NE(all.find(r.says), std::string::npos) << all;
  }
}

// Preferred orientation by axes (Nor 3): each axis line, MD-r 0 read as 1, the default number
// of integration steps, and the last fraction never refined; more than five axes, or fewer than
// none, are refused.
TEST_F(ReaderTest, PreferredOrientationAxesOfAPhase) {
  auto& J = job::Current();
  J.Status.File_Names(1) = "x";
  std::string x = fixture("pbso4_xray.pcr");
  x = replace_line(x, 5, "   0   7   1   0   1   0   3   0   0   0   0   0   0   0   0   0   0   0   1");
  const int codes = find_line(x, "     0.00     0.00     0.00     0.00     0.00     0.00   251.00");
  const std::string code_line = "     0.00     0.00     0.00     0.00     0.00     0.00   251.00     0.00";
  read(replace_line(x, codes, code_line + "\n   2   0\n  1 0 0  0.0 0.0 0.5 31.0\n  0 0 1  0.8 0.0 0.5 41.0"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Reader.Naxes(1, 1), 2);
  EXPECT_EQ(J.Reader.N_Int_steps(1, 1), 20);
  EXPECT_DOUBLE_EQ(J.Reader.Pref_Axis(1, 1, 2, 3), 1.0);
  const auto& pp = J.Control.Phase_Pattern_Params;
  EXPECT_DOUBLE_EQ(pp.Value(1, 85, 1), 1.0);
  EXPECT_DOUBLE_EQ(pp.Value(1, 87, 1), 0.8);
  EXPECT_DOUBLE_EQ(pp.Code(1, 86, 1), 31.0);
  EXPECT_DOUBLE_EQ(pp.Code(1, 88, 1), 0.0);
  for (const char* count : {"   6   0", "  -1   0"}) {
    SCOPED_TRACE(count);
    read(replace_line(x, codes, code_line + "\n" + count));
    EXPECT_EQ(J.Reader.Pcr_Error, -2);
    ASSERT_FALSE(J.Reader.Pcr_Messages.empty());
    EXPECT_EQ(J.Reader.Pcr_Messages.front(), "  Maximum 5 preferred orientation directions");
  }
}

TEST_F(ReaderTest, PrintPcrInTheTitleWritesTheDebugListing) {
  auto& J = job::Current();
  J.Status.File_Names(1) = "x";
  std::string x = fixture("pbso4_xray.pcr");
  x = replace_line(x, 1, "PbSO4 Print_Pcr");
  x = replace_line(x, 2, "    ! Current global Chi2 (Bragg contrib.) =      3.25");
  read(x);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_DOUBLE_EQ(J.Control.Global_Chi2, 3.25);
  const std::string listing = slurp("debug_PCR.lst");
  EXPECT_EQ(listing.rfind("PbSO4 Print_Pcr\n", 0), 0u) << listing;
  EXPECT_NE(listing.find("P n m a"), std::string::npos);
  // The range line as read, its leading blanks kept.
  EXPECT_NE(listing.find("\n     10.000      160.000       1\n"), std::string::npos) << listing;
}

TEST(AtomLabelTest, DigitAndFirstNumberTests) {
  struct Row {
    const char* label;
    bool no_digit, number_one;
  };
  const Row rows[] = {{"Fe", true, false}, {"O0", true, false},  {"O1", false, true},
                      {"Fe1", false, true}, {"Fe10", false, false}, {"O10", false, false},
                      {"Fe2", false, false}, {"Fe01", false, false}, {"C1a", false, false},
                      {"", true, false}};
  for (const auto& r : rows) {
    EXPECT_EQ(Has_No_Digit(r.label), r.no_digit) << r.label;
    EXPECT_EQ(Label_Number_Is_One(r.label), r.number_one) << r.label;
  }
}

}  // namespace

namespace {

TEST_F(ReaderTest, TwoPatternsWithAPhaseSeenInOneOfThem) {
  auto& J = job::Current();
  tavrel::testing::write_file("neutrons.dat", "");
  tavrel::testing::write_file("xrays.dat", "");
  read(fixture("pbso4_two_patterns.pcr"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Control.Pattern_Count, 2);
  EXPECT_DOUBLE_EQ(J.Control.W_PAT(1), 0.25);
  EXPECT_DOUBLE_EQ(J.Control.W_PAT(2), 0.75);
  // One WGHT line for each weighted pattern.
  EXPECT_DOUBLE_EQ(J.Arrays.WGHT(1).Coeff[0], 0.1);
  EXPECT_TRUE(J.Arrays.WGHT(1).Refine);
  EXPECT_DOUBLE_EQ(J.Arrays.WGHT(2).Coeff[0], 0.3);
  EXPECT_DOUBLE_EQ(J.Arrays.WGHT(2).Coeff[5], 0.6);
  EXPECT_FALSE(J.Arrays.WGHT(2).Refine);
  // A name without extension takes .dat when that file exists.
  EXPECT_EQ(J.Status.File_Names(2), "xrays");
  EXPECT_EQ(J.Status.Data_Ext(2), ".dat");
  EXPECT_EQ(J.Control.Ins(2), 10);
  // VARY ratio of pattern 2.
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(13, 2), 0.5);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(13, 2), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(13, 1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(2), 140.0);
  EXPECT_DOUBLE_EQ(J.Control.Bkg_Pos(3, 1), 150.0);
  EXPECT_DOUBLE_EQ(J.Control.HighT(1, 2), 10.0);
  // Chebyshev background with 12 coefficients (the comment line ends them).
  EXPECT_EQ(J.Control.Nba(2), 5);
  EXPECT_EQ(J.Control.Nba_Sign(2), -1);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(25, 2), 6.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(26, 2), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(Slot_Zero, 2), 0.01);
  // The phase does not contribute to pattern 2: its switches come from the pattern.
  EXPECT_EQ(J.Control.Contrib(1, 2), 0);
  EXPECT_EQ(J.Control.Irf(1, 2), 0);
  EXPECT_EQ(J.Control.Phase_Npr(1, 2), 7);
  EXPECT_EQ(J.Control.Jtyp(1, 2), 0);
  EXPECT_DOUBLE_EQ(J.Reader.Pref_Axis(1, 2, 1, 3), 1.0);
  EXPECT_DOUBLE_EQ(J.Reader.Pref_Axis(1, 1, 1, 3), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1), 2.5);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 2), 0.0);
  // Range line of pattern 2 (its Ls2 is 4); the plotted pattern is 2.
  EXPECT_DOUBLE_EQ(J.Reader.Plot_Range(1, 2), 20.0);
  EXPECT_DOUBLE_EQ(J.Reader.Plot_Range(2, 2), 100.0);
  EXPECT_EQ(J.Reader.Plot_Pattern, 2);
}

}  // namespace

namespace {

TEST_F(ReaderTest, FullPairTableMayKeepItsEndLine) {
  auto& J = job::Current();
  J.Status.File_Names(1) = "x";
  std::string x = fixture("pbso4_xray.pcr");
  x = replace_line(x, find_line(x, "   0   7   1   0"),
                   "   0   7   1   0   1  -1   0   0   0   0   0   0   0   0   0   0   0   0   1");
  const int excl = find_line(x, "        0.00       10.00");
  std::string table = "        0.00       10.00\nFe   0.0 0.0 0\n";
  for (int k = 0; k < 59; ++k) table += " " + std::to_string(0.01 * k) + " " + std::to_string(26 - 0.1 * k) + "\n";
  table += "  -100.0  0.0";
  read(replace_line(x, excl, table));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Count, 59);
  EXPECT_EQ(J.Reader.Scatt_Entries(1, 1).Name, "fe");
  EXPECT_DOUBLE_EQ(J.Reader.Scatt_Entries(1, 1).F[1], 25.9);
  // The entry is species 1 of the pattern, with its table.
  EXPECT_EQ(J.Structure.Species_Code(1, 1), "fe");
  EXPECT_EQ(J.Structure.Form_Points(1, 1), 59);
  EXPECT_DOUBLE_EQ(J.Structure.Form_S(2, 1, 1), 0.01);
  EXPECT_DOUBLE_EQ(J.Structure.Form_Values(2, 1, 1), 25.9);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(Slot_Zero, 1), -0.02);
}

TEST_F(ReaderTest, RangeLineNamingAMissingPatternPlotsTheFirst) {
  auto& J = job::Current();
  J.Status.File_Names(1) = "x";
  std::string x = fixture("pbso4_xray.pcr");
  read(replace_line(x, find_line(x, "     10.000      160.000"), "   12.0  150.0  7"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Reader.Plot_Pattern, 1);
  EXPECT_DOUBLE_EQ(J.Reader.Plot_Range(1, 1), 12.0);
}

}  // namespace

namespace {

std::string with(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A data-file line is read in 132 characters: what stands beyond them is not part of the name.
TEST_F(ReaderTest, ADataFileLineIsReadInItsFirst132Characters) {
  auto& J = job::Current();
  tavrel::testing::write_file("neutrons.dat", "");
  tavrel::testing::write_file("xrays.dat", "");
  const std::string t = fixture("pbso4_two_patterns.pcr");
  read(with(t, "\nxrays\n", "\nxrays" + std::string(127, ' ') + "old\n"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all_messages();
  EXPECT_EQ(J.Status.File_Names(2), "xrays");
  EXPECT_EQ(J.Status.Data_Ext(2), ".dat");
}

// Profile matching without intensities is refused for every pattern the phase contributes to,
// the later ones too; the message names the pattern.
TEST_F(ReaderTest, ProfileMatchingWithoutIntensitiesIsRefusedInAnyPattern) {
  auto& J = job::Current();
  tavrel::testing::write_file("neutrons.dat", "");
  tavrel::testing::write_file("xrays.dat", "");
  std::string t = fixture("pbso4_two_patterns.pcr");
  t = with(t, "   1   0   0   0   0   0   0      1213.04", "   1   0   0   2   0   0   0      1213.04");
  t = with(t, " 1 0\n", " 1 1\n");
  const std::string p1 = "  0.000  0.000  0.000  0.0000  0.0000  0.0000  0.0000\n";
  struct Row {
    const char* name;
    const char* job1;
    const char* job2;
    const char* says;  // empty: accepted
  };
  const Row rows[] = {
      {"second pattern calculated", "   1", "   2", " and pattern # 2"},
      {"first pattern calculated", "   2", "   0", " and pattern # 1"},
      {"no pattern calculated", "   1", "   0", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string c = with(t, "   1   5   3   0   0   0   3", std::string(r.job1) + "   5   3   0   0   0   3");
    c = with(c, "   0   7  -5   1", std::string(r.job2) + "   7  -5   1");
    c = with(c, p1, p1 + "   0   7   0      0      0\n" + p1);
    read(c);
    const std::string all = all_messages();
    if (*r.says == '\0') {
      EXPECT_EQ(all.find("without atoms"), std::string::npos) << all;
      continue;
    }
    EXPECT_EQ(J.Reader.Pcr_Error, 100);
    EXPECT_NE(all.find("  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1" +
                       std::string(r.says) + "\n  Introduce atoms"),
              std::string::npos)
        << all;
  }
}

}  // namespace
