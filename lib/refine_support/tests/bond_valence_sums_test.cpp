// Bond-valence sums: the listing, the summary file and the global instability indices.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "formats/ksx_atoms.h"
#include "formats/ksx_structure_geometry.h"
#include "formats/tests/formats_test_support.h"
#include "formats/ksx_structure_input.h"
#include "refine_support/ksx_bond_valence.h"
#include "refine_support/tests/bond_valence_test_support.h"
#include "text/file_units.h"

namespace {

using namespace KSX_Bond_Valence;
namespace geo = KSX_Structure_Geometry;
namespace fs = std::filesystem;

// Checks the bond-valence sums end to end: a configuration built in memory gets its species and
// parameter tables, a neighbour table supplies the bonds, and the listing and summary files are
// compared with values worked out by hand. The usual order is make_config, Set_Bvs_Table, the
// neighbour table (coordination or Calc_Dist_Angle_Table), then run. The error flag, species
// tables and neighbour table live outside the configuration, so what one call sets stays in force
// for the next, and some tests depend on that. The fixture gives a test its own directory and
// clears the error before it starts.
struct Atom_Spec {
  std::string label;
  std::string symbol;
  double charge;
  // Entries with three values are fully occupied sites; a fourth value, as for O2 with 0.5, makes
  // a partly occupied one.
  double occ = 1.0;
};

// Fills the atoms before Set_Bvs_Species, which needs the symbols and charges to form species such
// as SI+4. The parameter tables are not set here: the caller follows with Set_Bvs_Table, or leaves
// it out to test the refusal. tol is the radius tolerance in percent.
Bvs_Atom_List_Type make_config(const std::vector<Atom_Spec>& atoms, double tol = 20.0) {
  Bvs_Atom_List_Type A;
  Alloc_Bvs_Atom_List(static_cast<int>(atoms.size()), A);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    A.Atom[i].Label = atoms[i].label;
    A.Atom[i].Chem_Symbol = atoms[i].symbol;
    A.Atom[i].Charge = atoms[i].charge;
    A.Atom[i].Occ = atoms[i].occ;
  }
  Set_Bvs_Species(A, std::nullopt, tol);
  return A;
}

using bvs_test::coordination;

std::vector<std::string> read_lines(const fs::path& p) { return formats_test::raw_lines(p.string()); }

// Compares whole lines, so leading and trailing blanks in the expected text count, as in "for
// atom: O1  ".
bool contains(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

class BondValenceSums : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = formats_test::temp_path("ksx_bvs_sums",
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with KEEP set may have left, since some tests count the files in
    // the directory.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The error is module state and would otherwise carry over from the test before.
    Reset_Bvs_Error();
  }
  // Setting KEEP in the environment leaves the listing and summary on disk for inspection.
  void TearDown() override { if (!getenv("KEEP")) fs::remove_all(dir_); }

  // Runs Calc_BVS with the listing on a file; returns the listing.
  std::vector<std::string> run(Bvs_Atom_List_Type& A, const std::vector<std::string>* lines,
                               std::optional<std::string> code) {
    const fs::path out = dir_ / "listing.out";
    const int lun = 77;
    EXPECT_EQ(file_units::open(lun, out.string(), file_units::Mode::Write), 0);
    // A null lines pointer selects the overload without parameter lines, so the tables set
    // beforehand are used as they are.
    if (lines)
      Calc_BVS(A, lun, static_cast<int>(lines->size()), *lines, code);
    else
      Calc_BVS(A, lun, code);
    // The unit is closed before the file is read back, so that the whole listing is on disk.
    file_units::close(lun);
    return read_lines(out);
  }

  fs::path dir_;
};

// Si and O, four bonds each of length 1.875 and valence 0.5 (d0 set by a parameter line).
const std::vector<std::string> Si_O_Line = {"SI+4 O-2 1.6185356 0.37"};
// Chosen so that a bond has valence one half: 1.875 - 1.6185356 = 0.37 * ln 2, hence exp(-ln 2) =
// 0.5.
constexpr double D = 1.875;

TEST_F(BondValenceSums, RegularTetrahedronListingAndSummary) {
  auto A = make_config({{"Si1", "Si", 4.0}, {"O1", "O", -2.0}});
  Set_Bvs_Table(A);
  // One inner list per atom, in atom order; an entry holds the neighbour's number counted from 1,
  // the distance and its sigma. Here both atoms name the other four times.
  coordination({{{2, D, 0.001}, {2, D, 0.001}, {2, D, 0.001}, {2, D, 0.001}},
                      {{1, D, 0.001}, {1, D, 0.001}, {1, D, 0.001}, {1, D, 0.001}}});
  const std::string code = (dir_ / "sio").string();
  const auto out = run(A, &Si_O_Line, code);
  EXPECT_FALSE(Bvs_Error) << Bvs_Error_Text;

  EXPECT_TRUE(contains(out, "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}"));
  EXPECT_TRUE(contains(out, "   (read from external conditions)"));
  EXPECT_TRUE(contains(out, "   Type  1: SI+4 with type  2: O-2  d0= 1.619    B0= 0.370   => Reference: Unknown"));
  EXPECT_TRUE(contains(out, " => Bond-valence and coordination of atom: O1   occupancy:  1.000(  0)"));
  // Sigmas are in units of the last printed digit: 0.001 on four decimals gives 10, and 0.5 *
  // 0.001 / 0.37 = 0.00135 on three decimals gives 1.
  EXPECT_TRUE(contains(out, " (O1  )-(Si1 ) :  1.8750(  10)   0.500(  1)"));
  EXPECT_TRUE(contains(out, " Coordination number:     4      Eff.Coor. number:  4.00  for atom: O1  "));
  // The sigma of the mean is sqrt(4 * 0.001^2) / 4 = 0.0005, printed as 5.
  EXPECT_TRUE(contains(out, " Average distance  :  1.8750(   5)  Distortion:     0.000 xE-04"));
  // The distance at which four equal bonds would give the valence 2: S = 2 / 4 = 0.5, and 1.6185 -
  // 0.37 * ln 0.5 = 1.875.
  EXPECT_TRUE(contains(out, " Predicted distance:  1.8750        Single bond-valence S= 0.500"));
  EXPECT_TRUE(contains(out, std::string(38, ' ') + "Valence:   -2.000"));
  // Bond sigmas add in quadrature: sqrt(4) * 0.00135 = 0.0027, printed as 3. A plain sum would
  // give 5.
  EXPECT_TRUE(contains(out, std::string(41, ' ') + "Sums:    2.000(  3)"));
  EXPECT_TRUE(contains(out, " Deviation from the Valence Sum Rule (r1,%dev):   0.000   0.000"));
  EXPECT_TRUE(contains(out, " Deviation from the Equal Valence Rule    (r2):   0.000"));
  // This one is Si1: the sum 2 against the charge 4 gives -2, which is 50 % of 4.
  EXPECT_TRUE(contains(out, " Deviation from the Valence Sum Rule (r1,%dev):  -2.000  50.000"));

  // Indices: r1 = -2 and 0, weights 1, N_Atoms_UCell 2.
  const std::string l1 =
      " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) = 141.42 /100";
  // sqrt((2^2 + 0^2) / 2) = 1.4142, printed times 100.
  EXPECT_TRUE(contains(out, l1));
  // (2 + 0) / 2 = 1, printed as 100.
  EXPECT_TRUE(contains(out, " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell = 100.00 /100"));
  // Deviations are divided by the charge first: (2 / 4 + 0 / 2) / 2 = 0.25, so 25 %.
  EXPECT_TRUE(contains(out, " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =  25.00 %"));
  // Equals the old index here because the weights are 1 and the cell count is the number of atoms.
  EXPECT_TRUE(contains(out, " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}= 141.42 /100"));

  const auto sum = read_lines(code + "_sum.bvs");
  // Three head lines, two atoms and four index lines.
  ASSERT_EQ(sum.size(), 9u);
  EXPECT_EQ(sum[1], "  Title: Summary of Bond-Valence calculations for file: " + code + ".kxf");
  EXPECT_EQ(sum[2], "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");
  EXPECT_EQ(sum[3], "    Si1       4.00  1.8750(   5)         0.000       4.000       2.000(  3)");
  EXPECT_EQ(sum[4], "    O1        4.00  1.8750(   5)         0.000      -2.000       2.000(  3)");
  EXPECT_EQ(sum[4].size(), 75u);
  EXPECT_EQ(sum[5], l1);
  EXPECT_NE(sum[0].find("Subroutine Calc_BVS ("), std::string::npos);
  EXPECT_NE(sum[0].find(", version: March-2005)"), std::string::npos);
}

TEST_F(BondValenceSums, BondsOccupancyLikeChargesAndTheLimit) {
  auto A = make_config({{"Si1", "Si", 4.0}, {"O1", "O", -2.0}, {"O2", "O", -2.0, 0.5}, {"Lithium_12", "Li", 1.0}});
  Set_Bvs_Table(A, 1, Si_O_Line);  // SI+4 is in the table: the line is not needed there
  // Puts the pair's d0 and B0 at the values of the line, on which the valences 0.5 and 0.25 and
  // s_lim below rest.
  Set_Bvs_Pair_Params(A, 1, Si_O_Line);
  // Species LI+1, SI+4, O-2.
  const double limit = (A.Radius[1] + A.Radius[2]) * (1.0 + 0.2);
  // Si1 gets five entries: O1 at D, the half-occupied O2 at D, Li1 of like charge, O1 exactly at
  // the limit and O1 just beyond it. The first, second and fourth count.
  coordination({{{2, D, 0.0}, {3, D, 0.0}, {4, 1.0, 0.0}, {2, limit, 0.0}, {2, limit + 1e-4, 0.0}},
                      {{1, D, 0.0}},
                      {{1, D, 0.0}},
                      {{1, 3.0, 0.0}}});
  const auto out = run(A, nullptr, (dir_ / "x").string());
  // The heading follows the arguments of Calc_BVS: without lines it names the internal table, even
  // though a pair was set beforehand.
  EXPECT_TRUE(contains(out, "   (data read from internal table)"));
  // Half occupancy: half the valence and 0.5 to Neff; counts 1 in N. Li1 and the bond beyond the
  // limit are not bonds; the neighbour at the limit is.
  const double s_lim = std::exp((1.6185356 - limit) / 0.37);
  const double bvs = 0.5 + 0.25 + s_lim;
  std::ostringstream sums;
  sums << std::string(41, ' ') << "Sums: " << std::fixed;
  sums.precision(3);
  sums.width(8);
  sums << bvs << "(  0)";
  EXPECT_TRUE(contains(out, sums.str()));
  // N counts the bonds, 3; Neff adds the occupancies of the neighbours, 1 + 0.5 + 1 = 2.5.
  EXPECT_TRUE(contains(out, " Coordination number:     3      Eff.Coor. number:  2.50  for atom: Si1 "));
  EXPECT_TRUE(contains(out, " (Si1 )-(O2  ) :  1.8750(   0)   0.250(  0)"));
  int bond_lines = 0;
  for (const auto& l : out)
    if (l.starts_with(" (Si1 )-(")) ++bond_lines;
  EXPECT_EQ(bond_lines, 3);
  // Li1 has no neighbour of opposite sign within its limit.
  EXPECT_TRUE(contains(out, "  => Warning!! atom: Lithium_12 is non-coordinated"));
  EXPECT_TRUE(contains(out, " => Bond-valence and coordination of atom: Lith occupancy:  1.000(  0)"));
  EXPECT_TRUE(contains(out, "     Increase the tolerance factor for ionic radii"));
  const auto sum = read_lines(dir_ / "x_sum.bvs");
  EXPECT_EQ(sum.size(), 3u + 3u + 4u);  // Li1 is left out
}

TEST_F(BondValenceSums, ToleranceZeroActsAsTwentyAndLabelsAreCut) {
  std::vector<std::string> listings[2];
  const double tols[2] = {0.0, 20.0};
  for (int k = 0; k < 2; ++k) {
    auto A = make_config({{"Silicon1", "Si", 4.0}, {"Oxygen12", "O", -2.0}}, tols[k]);
    Set_Bvs_Table(A);
    const double limit = (A.Radius[0] + A.Radius[1]) * 1.2;
    // The only bond lies exactly at the 20 % limit. If a tolerance of 0 were taken literally, the
    // bond would be dropped and the two listings would differ.
    coordination({{{2, limit, 0.0}}, {{1, limit, 0.0}}});
    listings[k] = run(A, nullptr, (dir_ / "t").string());
  }
  EXPECT_EQ(listings[0], listings[1]);
  EXPECT_TRUE(contains(listings[0], " => Bond-valence and coordination of atom: Oxyg occupancy:  1.000(  0)"));
  const auto sum = read_lines(dir_ / "t_sum.bvs");
  ASSERT_GE(sum.size(), 5u);
  EXPECT_TRUE(sum[3].starts_with("    Sili    "));
}

TEST_F(BondValenceSums, WithoutFilecodeOnlyTheLastSummaryRemains) {
  const fs::path old = fs::current_path();
  // Without a file code the summary gets the fixed name summary.bvs in the working directory, so
  // the test moves into its own directory.
  fs::current_path(dir_);
  auto A = make_config({{"Si1", "Si", 4.0}, {"O1", "O", -2.0}});
  Set_Bvs_Table(A);
  coordination({{{2, D, 0.0}}, {{1, D, 0.0}}});
  run(A, nullptr, std::nullopt);
  auto B = make_config({{"Ti1", "Ti", 4.0}, {"O1", "O", -2.0}});
  Set_Bvs_Table(B);
  // The neighbour table of the first run still serves, as both configurations have two atoms
  // bonded to each other.
  run(B, nullptr, std::nullopt);
  const auto sum = read_lines(dir_ / "summary.bvs");
  // Restored before the first ASSERT, which would leave the test early with the process still in a
  // directory that TearDown removes.
  fs::current_path(old);
  ASSERT_EQ(sum.size(), 9u);
  EXPECT_EQ(sum[1], "  Title: Summary of Bond-Valence calculations ");
  EXPECT_TRUE(sum[3].starts_with("    Ti1 "));
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.path().filename() != "listing.out";
  EXPECT_EQ(files, 1);
}

TEST_F(BondValenceSums, LineErrorsStayButTheListingIsWritten) {
  auto A = make_config({{"Si1", "Si", 4.0}, {"O1", "O", -2.0}});
  Set_Bvs_Table(A);
  coordination({{{2, D, 0.0}}, {{1, D, 0.0}}});
  // The line lacks the anion and a B0. The error is reported, yet the sums go on with the values
  // Set_Bvs_Table has set.
  const std::vector<std::string> bad = {"SI+4 1.7"};
  const auto out = run(A, &bad, (dir_ / "e").string());
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, "Cation-Anion d0 and B0 parameters must be provided");
  EXPECT_TRUE(fs::exists(dir_ / "e_sum.bvs"));
  EXPECT_TRUE(contains(out, " Coordination number:     1      Eff.Coor. number:  1.00  for atom: O1  "));
}

TEST_F(BondValenceSums, CoordinationTableOfOtherAtomsIsAnError) {
  auto A = make_config({{"Si1", "Si", 4.0}, {"O1", "O", -2.0}});
  Set_Bvs_Table(A);
  coordination({{{2, D, 0.0}}});  // one atom only
  run(A, nullptr, (dir_ / "c").string());
  EXPECT_TRUE(Bvs_Error);
  EXPECT_FALSE(fs::exists(dir_ / "c_sum.bvs"));
  // A neighbour index outside the list is passed over.
  coordination({{{2, D, 0.0}, {9, D, 0.0}}, {{1, D, 0.0}}});
  run(A, nullptr, (dir_ / "c").string());
  // The test does not reset the error itself, so the flag left by the failed run has to be cleared
  // by the calls in between.
  EXPECT_FALSE(Bvs_Error) << Bvs_Error_Text;
  // The species tables are the module's: another configuration set up since (three species)
  // leaves none for A, which is refused until its tables are set again.
  const std::vector<std::string> summary = read_lines(dir_ / "c_sum.bvs");
  ASSERT_FALSE(summary.empty());
  auto B = make_config({{"Si1", "Si", 4.0}, {"Li1", "Li", 1.0}, {"O1", "O", -2.0}});
  Set_Bvs_Table(B);
  // Removed first, so that its absence after the run shows that the refused call wrote nothing.
  fs::remove(dir_ / "c_sum.bvs");
  run(A, nullptr, (dir_ / "c").string());
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, " The species tables are not set for this configuration (call Set_Bvs_Table)");
  EXPECT_FALSE(fs::exists(dir_ / "c_sum.bvs"));
  Set_Bvs_Table(A);
  run(A, nullptr, (dir_ / "c").string());
  EXPECT_FALSE(Bvs_Error) << Bvs_Error_Text;
  EXPECT_EQ(read_lines(dir_ / "c_sum.bvs"), summary);
  // Without any species tables a configuration is refused.
  Table_d0 = {};
  Table_b = {};
  Table_ref = {};
  auto C = make_config({{"Si1", "Si", 4.0}, {"O1", "O", -2.0}});
  fs::remove(dir_ / "c_sum.bvs");
  run(C, nullptr, (dir_ / "c").string());
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, " The species tables are not set for this configuration (call Set_Bvs_Table)");
  EXPECT_FALSE(fs::exists(dir_ / "c_sum.bvs"));
}

// A summary that cannot be written whole leaves the earlier one in place and reports it.
TEST_F(BondValenceSums, FailedSummaryWriteKeepsTheEarlierFile) {
  auto A = make_config({{"Si1", "Si", 4.0}, {"O1", "O", -2.0}});
  Set_Bvs_Table(A);
  coordination({{{2, D, 0.0}}, {{1, D, 0.0}}});
  const std::string code = (dir_ / "f").string();
  run(A, nullptr, code);
  ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
  const auto before = read_lines(code + "_sum.bvs");
  ASSERT_EQ(before.size(), 9u);

  // Files may grow to 300 bytes only: the listing goes to /dev/null, the summary fails.
  ASSERT_EQ(file_units::open(79, "/dev/null", file_units::Mode::Write), 0);
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, the reason
  // expected in the error text.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // The hard limit stays as it was, so the soft one can be raised again afterwards without
  // privileges.
  small.rlim_cur = 300;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Calc_BVS(A, 79, code);
  // Limit and handler are put back before the checks, as these read and may write files of their
  // own.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  file_units::close(79);
  EXPECT_TRUE(Bvs_Error);
  // The expected text is cut to 150 characters, since a long temporary path can exceed what the
  // error text holds.
  EXPECT_EQ(Bvs_Error_Text, (" The summary file cannot be written: " + code + "_sum.bvs (" +
                            std::system_category().message(EFBIG) + ")").substr(0, 150));
  EXPECT_EQ(read_lines(code + "_sum.bvs"), before);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.path().filename() != "listing.out";
  EXPECT_EQ(files, 1);  // no temporary file left beside it
}

// At d = d0 the valence is exp(0) = 1 and its sigma is s * 0.01 / 0.37. At d = d0 + b * ln 4 it is
// exp(-ln 4) = 0.25, and a zero sigma stays exactly zero.
TEST(BondValenceFormula, BondValenceAndSigma) {
  double s = 0, ss = 0;
  Calc_Bond_Valence(1.759, 0.37, 1.759, 0.01, s, ss);
  EXPECT_DOUBLE_EQ(s, 1.0);
  EXPECT_DOUBLE_EQ(ss, 0.01 / 0.37);
  Calc_Bond_Valence(2.0, 0.5, 2.0 + 0.5 * std::log(4.0), 0.0, s, ss);
  EXPECT_NEAR(s, 0.25, 1e-15);
  EXPECT_EQ(ss, 0.0);
}

// Bond-valence sums of known structures come out near the formal valences.
TEST_F(BondValenceSums, KnownStructuresGiveFormalValences) {
  struct Case {
    std::string file;
    std::map<std::string, double> charge;  // by chemical symbol
  };
  const std::vector<Case> cases = {
      {"TiO2_rutile.cif", {{"Ti", 4.0}, {"O", -2.0}}},
      {"SrTiO3_tausonite.cif", {{"Sr", 2.0}, {"Ti", 4.0}, {"O", -2.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path p = fs::path(KSX_SHARED_DATA) / "cif" / c.file;
    // Skipping leaves the whole test, including the cases that follow in the list.
    if (!fs::exists(p)) GTEST_SKIP() << "shared data not present: " << p;
    KSX_Structure_Input::File_Lines_Type f;
    KSX_Structure_Input::Read_File_Lines(p.string(), f);
    KSX_Structure_Input::Cell_Type cell;
    KSX_Structure_Input::SpaceGroup_Type spg;
    KSX_Atoms::Xtal_Atom_List_Type atoms;
    KSX_Structure_Input::Init_Err_Input();
    KSX_Structure_Input::Read_Cif_Structure(f.Line, f.N_Lines, cell, spg, atoms);
    ASSERT_GT(atoms.N_Atoms, 0);
    Bvs_Atom_List_Type A;
    Alloc_Bvs_Atom_List(atoms.N_Atoms, A);
    for (int i = 0; i < atoms.N_Atoms; ++i) {
      A.Atom[i] = atoms.Atom[i];
      // Checked before at(), which would throw for a symbol without a charge.
      ASSERT_TRUE(c.charge.count(A.Atom[i].Chem_Symbol)) << A.Atom[i].Chem_Symbol;
      A.Atom[i].Charge = c.charge.at(A.Atom[i].Chem_Symbol);
    }
    // The real multiplicity of the space group is passed here, unlike in make_config.
    Set_Bvs_Species(A, spg.Multiplicity, 20.0);
    Set_Bvs_Table(A);
    ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
    // Fills the neighbour table from the real geometry in place of coordination. It is built from
    // the same atoms in the same order as A, so the neighbour numbers fit.
    geo::Calc_Dist_Angle_Table(3.5, 0.0, cell, spg, atoms);
    const std::string code = (dir_ / "known").string();
    run(A, nullptr, code);
    ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
    const auto sum = read_lines(code + "_sum.bvs");
    ASSERT_EQ(static_cast<int>(sum.size()), 3 + atoms.N_Atoms + 4);
    for (int i = 0; i < atoms.N_Atoms; ++i) {
      const std::string& l = sum[3 + i];
      // Fixed columns of the summary: 12 characters of valence from column 46, then 12 of the sum,
      // ending before the sigma in brackets.
      const double q = std::stod(l.substr(46, 12));
      const double bvs = std::stod(l.substr(58, 12));
      EXPECT_NEAR(bvs, std::fabs(q), 0.3 * std::fabs(q)) << l;
      // With charges of 2 and 4 this is the tighter bound: 30 % would allow 0.6 and 1.2.
      EXPECT_NEAR(bvs, std::fabs(q), 0.25) << l;
    }
  }
}

}  // namespace
