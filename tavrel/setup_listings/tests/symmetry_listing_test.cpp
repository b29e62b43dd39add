// Symmetry listing of a phase: header, one line per operator of the reduced set, table rows of
// cubic and hexagonal groups, and the flags it sets.
#include "tavrel/setup_listings/symmetry_listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/messages.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

// Takes one symbol through the whole path: globals initialised, group built in phase 1, listing
// written to unit 3 in a scratch folder and read back as lines. The first letter only picks the
// folder tag, so "R -3 m" works in symlist_r and "P n m a" in symlist_p. The flags that the
// listing sets stay in the current job, where the tests read them afterwards.
std::vector<std::string> listing_of(const char* symbol) {
  auto& J = job::Current();
  testing::Scratch_Folder dir(std::string("symlist_") + (symbol[0] == 'R' ? "r" : "p"));
  Init_Run_Globals(J);
  J.Control.Spg_Symbol(1) = symbol;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(symbol, J.Control.Phase_Space_Groups(1));
  const std::string name = (dir.path() / "s.out").string();
  file_units::open(3, name, file_units::Mode::Write);
  Write_Symmetry_Listing(J, 1, 3);
  // The unit is closed before the file is read back, so that no text is still held by it.
  file_units::close(3);
  std::istringstream in(testing::read_file(name));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Recognises an operator line by ": (" at characters 4 to 6, counted from 0, as in "   2: (25)".
// Matrix lines such as "      ( 1):" have blanks at 4 and 5 and are not counted. The length test
// comes first because substr throws when it starts beyond the end of a line.
int operator_lines(const std::vector<std::string>& lines) {
  int n = 0;
  for (const std::string& l : lines)
    if (l.size() > 8 && l.substr(4, 3) == ": (") ++n;
  return n;
}

// P n m a has 8 general positions, but the listing writes one line per operator of the reduced
// set, so the line count is compared with Num_Ops and not with 8.
TEST(SymmetryListing, GeneratedOperatorsOfACubicSettingGroup) {
  auto& J = job::Current();
  const auto lines = listing_of("P n m a");
  const auto& spg = J.Control.Phase_Space_Groups(1);
  // The symbol stands right after the text, as its 20-character field holds it.
  EXPECT_EQ(lines.at(1), " => Symmetry information on space group: P n m a             ");
  EXPECT_EQ(lines.at(2), " -> The multiplicity of the general position is:   8");
  EXPECT_EQ(operator_lines(lines), spg.Num_Ops);
  EXPECT_EQ(J.Control.Phase_Flags(1).Laue, 3);
  // The flag is at least 1: a group whose Centred is 0 still gets Cen = 1.
  EXPECT_EQ(J.Control.Phase_Flags(1).Cen, std::max(1, spg.Centred));
  EXPECT_FALSE(spg.Hexagonal);
  // Looks for the twofold screw axis -x+1/2, -y, z+1/2. Number, matrix and translation have to
  // stand on the same line; found on separate lines they would prove nothing.
  bool screw = false;
  for (const std::string& l : lines)
    if (l.find(": ( 2)") != std::string::npos && l.find("(-x,-y, z)") != std::string::npos &&
        l.find("  0.5000  0.0000  0.5000}") != std::string::npos)
      screw = true;
  EXPECT_TRUE(screw);
}

// Number 2 stands for (-x,-y, z) in the P n m a listing, but for the threefold rotation (-y, x-y,
// z) on hexagonal axes. This line therefore shows which table was used.
TEST(SymmetryListing, HexagonalAxesUseTheHexagonalTable) {
  auto& J = job::Current();
  const auto lines = listing_of("R -3 m");
  EXPECT_TRUE(J.Control.Phase_Space_Groups(1).Hexagonal);
  EXPECT_EQ(J.Control.Phase_Flags(1).Laue, 9);
  bool three = false;
  for (const std::string& l : lines)
    if (l.find(": ( 2)  3+ ( 0, 0, z) --> (  -y, x-y, z)") != std::string::npos) three = true;
  EXPECT_TRUE(three);
}

// With Isy = 1 the listing follows the flags set by hand and not the group. P 21/c has an
// inversion centre, yet Cen = 1 must give the non-centrosymmetric text and must still be 1
// afterwards, unlike the generated case, where Cen is taken from the group.
TEST(SymmetryListing, OperatorsReadFromTheControlFile) {
  auto& J = job::Current();
  testing::Scratch_Folder dir("symlist_file");
  Init_Run_Globals(J);
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 21/c", J.Control.Phase_Space_Groups(1));
  J.Control.Phase_Flags(1).Isy = 1;
  J.Control.Phase_Flags(1).Nsym = 2;
  J.Control.Phase_Flags(1).Cen = 1;
  J.Control.Phase_Flags(1).Laue = 2;
  file_units::open(3, (dir.path() / "s.out").string(), file_units::Mode::Write);
  Write_Symmetry_Listing(J, 1, 3);
  file_units::close(3);
  const std::string text = testing::read_file(dir.path() / "s.out");
  EXPECT_NE(text.find(" -> The structure is treated as non-centrosymmetric"), std::string::npos);
  EXPECT_NE(text.find("  => NUMSPG:  2 NMAGR:  0"), std::string::npos);
  EXPECT_EQ(J.Control.Phase_Flags(1).Cen, 1);
}

// Sets the flags of phase 1 and returns the listing as one string, so that a test can match text
// across line ends. It does not initialise the globals: the caller does that first, then fills
// operators, matrices and basis vectors, which would be lost if it were done here.
std::string magnetic_listing(const std::string& tag, int isy, int jbt, int nsym, bool hexagonal_laue) {
  auto& J = job::Current();
  testing::Scratch_Folder dir("symlist_" + tag);
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Isy = isy;
  f.Jbt = jbt;
  f.Nsym = nsym;
  f.Cen = 2;
  // The Laue number selects the operator names: 9 gives those of the hexagonal axes, 2 the others.
  f.Laue = hexagonal_laue ? 9 : 2;
  file_units::open(3, (dir.path() / "s.out").string(), file_units::Mode::Write);
  Write_Symmetry_Listing(J, 1, 3);
  file_units::close(3);
  return testing::read_file(dir.path() / "s.out");
}

TEST(SymmetryListing, MagneticAndDisplacementMatricesBelowEachOperator) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  J.Reader.Sym_Op_Code(1, 1) = 1;
  // A negative code is the rotation of that number combined with the inversion. Code -1 is listed
  // as number 25, that is 24 + 1, and named -1.
  J.Reader.Sym_Op_Code(2, 1) = -1;
  J.Reader.Sym_Op_Trans(3, 2, 1) = 0.5;
  auto& md = J.Control.Phase_Model_Data(1);
  // The first index is the operator and the second the matrix set, both from 0. Entry [1][0] is
  // thus set 1 of operator 2, and its code -1 turns the moment into (-Mx,-My,-Mz).
  md.MagMat_Code[0][0] = 1;
  md.MagMat_Code[1][0] = -1;
  md.MagMat_Phase[1][0] = 0.25;
  // Only operator 1 gets a displacement matrix, so the field before DPhas stays blank below
  // operator 2.
  md.Dep_Rot[0][0] = 5;
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.MagMat = 1;
  f.DepMat = 1;
  // The entry at index Nsym, here 2, decides the closing block on the magnetic structure; -1 gives
  // the non-centrosymmetric text.
  f.Time_Reversal[2] = -1;
  const std::string text = magnetic_listing("mag", 1, 15, 2, false);
  EXPECT_NE(text.find("   2: (25)  -1            -->     (-x,-y,-z) + {  0.0000  0.0000  0.5000}\n"
                      "      ( 1):               DPhas:       0.0000\n"
                      "      ( 1): (-Mx,-My,-Mz) MPhas:       0.2500\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("      ( 1): ( Dz, Dx, Dy) DPhas:       0.0000\n      ( 1): ( Mx, My, Mz) MPhas:"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n => The magnetic structure is non-centrosymmetric\n"), std::string::npos);
  // A time-reversal entry of 0 writes no closing block; a nuclear phase no matrix lines.
  f.Time_Reversal[2] = 0;
  // The globals are not initialised again, so MagMat is still 1: the matrix lines vanish because
  // of Jbt = 0 alone.
  const std::string nuclear = magnetic_listing("nuc", 1, 0, 2, false);
  EXPECT_EQ(nuclear.find("MPhas"), std::string::npos);
  EXPECT_EQ(nuclear.find("magnetic structure"), std::string::npos);
}

TEST(SymmetryListing, ComplexBasisVectorsAndIndicators) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  // Codes above 24 belong to the hexagonal table. Its second rotation with the inversion is -(24 +
  // 2), listed as number 14, that is 12 + 2.
  J.Reader.Sym_Op_Code(1, 1) = -(24 + 2);
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  // The sign marks basis vectors in place of matrices and the size gives the number of sets, here
  // 2.
  f.MagMat = -2;
  f.N_Bas = 3;
  f.Basis_Imag = {0, 1, 0};
  Operator_Basis b;
  // The order of the indices is set, basis vector, component; each set therefore has N_Bas = 3
  // vectors.
  b.Real = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}}};
  b.Imag = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 0.25}, {0, 0, 0}, {0, 0, 0}}};
  J.Reader.Basis_Functions(1) = {b};
  const std::string text = magnetic_listing("basis", -2, 1, 1, true);
  EXPECT_NE(text.find("   1: (14) -3+ ( 0, 0, z) --> "), std::string::npos) << text;
  EXPECT_NE(text.find("\n   Basis Vectors (Real) : (  1.0000  0.0000  0.0000) (  0.0000  1.0000  0.0000) "
                      "(  0.0000  0.0000  1.0000) \n   Basis Vectors (Imag) : "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n   Basis Vectors (Imag) : (  0.0000  0.0000  0.2500) "), std::string::npos);
  EXPECT_NE(text.find("\n => Real(0)-Imaginary(1) indicators of basis functions coefficients\n"
                      "      C1:0    C2:1    C3:0  \n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace tavrel
