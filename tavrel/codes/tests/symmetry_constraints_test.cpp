/*
 * Checks what Set_Symmetry_Constraints does to the codes and values of the cell, the propagation
 * vectors and the atoms of a small model. Each test fills job::Current(), runs the routine and
 * reads the same job back, so anything set before a reset is lost. A code holds ten times the
 * parameter number plus a multiplier: 311 is parameter 31 with multiplier 1, and 120.5 is
 * parameter 12 with multiplier 0.5. With Aut on, a marked code such as 1.0 has no number yet and
 * can be given the next one above the highest in use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/reader/symmetry_constraints.h"
#include "tavrel/codes/tests/codes_test_support.h"
#include "tavrel/run_state.h"

namespace tavrel {
namespace {

using testing::Code_Model;

// Phase 1 starts as P 1. The space group is set after the base reset because that reset replaces
// Phase_Flags, and the Laue number with it.
class Constraints : public Code_Model {
 protected:
  void SetUp() override {
    Code_Model::SetUp();
    space_group(1, "P 1", 1);
  }
  // The Laue number is not worked out from the symbol here; the caller has to pass a pair that
  // belongs together.
  static void space_group(int phase, const char* symbol, int laue) {
    auto& J = job::Current();
    KSX_Crystallographic_Symmetry::Set_SpaceGroup(symbol, J.Control.Phase_Space_Groups(phase));
    J.Control.Phase_Flags(phase).Laue = laue;
  }
  // Besides the phase's own cell this fills the shared Cell_Work, lengths in 1 to 3 and angles in
  // 4 to 6, and marks the cell as set.
  static void cubic_cell(int phase, double a) {
    auto& J = job::Current();
    KSX_Crystal_Metrics::set_crystal_cell({a, a, a}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(phase),
                                          std::string("A"));
    J.Control.Phase_Cell_Set(phase) = 1;
    for (int k = 1; k <= 6; ++k) J.Control.Cell_Work(k) = k <= 3 ? a : 90.0;
  }
  // k runs from 1 to 6 over a, b, c and the three angles; the - 1 makes k = 1 fall on Slot_Cell
  // itself.
  static double cell_code(int phase, int k, int pattern = 1) {
    return job::Current().Control.Phase_Pattern_Params.Code(phase, Slot_Cell + k - 1, pattern);
  }
  // A code word naming parameter n somewhere, so that the highest number in use is n.
  static void highest_in_use(int n) { job::Current().Control.Pattern_Params.Code(NGL, 1) = 10.0 * n + 1.0; }
};

// With numbering on, the marked 1.0 becomes 311 and the added vector gets -311: both hang on
// parameter 31 and move in opposite directions. With numbering off, 1.0 is only copied with its
// sign changed and the highest number stays 30. Unmarked components keep code 0 either way.
TEST_F(Constraints, MinusKVectorsAreAppendedAndNumberedOnlyUnderAutomaticNumbering) {
  auto& J = job::Current();
  for (const bool aut : {false, true}) {
    SCOPED_TRACE(aut);
    // Each pass needs a fresh model, since the first one has already raised Nvk to 2 and filled
    // the second vector.
    reset(500);
    J.Control.Aut = aut;
    J.Control.Cry = 3;  // simulated annealing: nothing but the -k vectors
    highest_in_use(30);
    J.Control.Minus_K_Flag(1) = "Y";
    J.Control.Phase_Flags(1).Nvk = 1;
    auto& V = J.Control.Prop_Vectors;
    V.Value(1, 1, 1) = 0.5, V.Value(3, 1, 1) = 0.25;
    V.Code(1, 1, 1) = 1.0;
    J.Control.Phase_Pattern_Params.Code(1, Slot_Cell, 1) = 1.0;
    Set_Symmetry_Constraints(J, false);
    EXPECT_EQ(J.Control.Phase_Flags(1).Nvk, 2);
    const double k_code = aut ? 311.0 : 1.0;
    EXPECT_DOUBLE_EQ(V.Code(1, 1, 1), k_code);
    EXPECT_DOUBLE_EQ(V.Code(1, 2, 1), -k_code);
    EXPECT_DOUBLE_EQ(V.Code(2, 2, 1), 0.0);
    EXPECT_DOUBLE_EQ(V.Value(1, 2, 1), -0.5);
    EXPECT_DOUBLE_EQ(V.Value(3, 2, 1), -0.25);
    EXPECT_DOUBLE_EQ(cell_code(1, 1), 1.0);  // the cell is left alone
    EXPECT_EQ(J.Codes.Highest_Code_Number, aut ? 31 : 30);
  }
}

// The -k of vector n goes to row 30 + n, so doubling 30 vectors would need 60 rows. The count
// stops at Max_Prop_Vectors instead, and the vectors whose row would lie beyond it get no partner.
TEST_F(Constraints, MinusKVectorsNeverRunPastTheTable) {
  auto& J = job::Current();
  J.Control.Minus_K_Flag(1) = "Y";
  J.Control.Phase_Flags(1).Nvk = 30;
  J.Control.Prop_Vectors.Value(1, 30, 1) = 0.3;
  Set_Symmetry_Constraints(J, false);
  EXPECT_EQ(J.Control.Phase_Flags(1).Nvk, Max_Prop_Vectors);
  EXPECT_DOUBLE_EQ(J.Control.Prop_Vectors.Value(1, 48, 1), 0.0);  // -k of vector 18
}

// Lengths that the class makes equal share one code, and angles it fixes get 0. In the cubic row b
// and c give up 21 and 31 for the 11 of a. In the rhombohedral row the lengths share 311 and the
// angles 321. A length the class leaves free keeps its code, as c keeps 1 in the tetragonal row;
// in P 1 the 0.005 and the numbered 21 stay as they were.
TEST_F(Constraints, CellCodesFollowTheLaueClass) {
  auto& J = job::Current();
  struct Case {
    const char* symbol;
    int laue;
    std::array<double, 6> codes;
    std::array<double, 6> expected;
  };
  // Highest number in use 30: the first marked code becomes 311, the next 321.
  const Case cases[] = {
      {"P m -3 m", 14, {11, 21, 31, 41, 51, 61}, {11, 11, 11, 0, 0, 0}},
      {"P 4/m m m", 5, {1, 1, 1, 1, 1, 1}, {311, 311, 1, 0, 0, 0}},
      {"P n m a", 3, {1, 1, 1, 1, 1, 1}, {311, 1, 1, 0, 0, 0}},
      {"R -3 m:R", 7, {1, 0, 0, 1, 0, 0}, {311, 311, 311, 321, 321, 321}},
      {"P 1", 1, {1, 0.005, 21, 1, 0, 0}, {311, 0.005, 21, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    reset(500);
    J.Control.Aut = true;
    highest_in_use(30);
    // Has to follow the reset, which would otherwise wipe the Laue number of the case.
    space_group(1, c.symbol, c.laue);
    cubic_cell(1, 5.0);
    for (int k = 1; k <= 6; ++k) J.Control.Phase_Pattern_Params.Code(1, Slot_Cell + k - 1, 1) = c.codes[k - 1];
    Set_Symmetry_Constraints(J, false);
    for (int k = 1; k <= 6; ++k) EXPECT_DOUBLE_EQ(cell_code(1, k), c.expected[k - 1]) << k;
  }
}

// The two patterns do not share cell parameters: pattern 1 draws number 31 and pattern 2 draws 32.
// Within a pattern a, b and the third angle carry the same code, and c keeps its 1.
TEST_F(Constraints, HexagonalCellIsNumberedPerPattern) {
  auto& J = job::Current();
  J.Control.Aut = true;
  J.Control.Pattern_Count = 2;
  // The fixture lets the phase contribute to pattern 1 only, so the second pattern has to be
  // switched on here.
  J.Control.Contrib(1, 2) = 1;
  highest_in_use(30);
  space_group(1, "P 63/m m c", 12);
  cubic_cell(1, 3.0);
  for (int n = 1; n <= 2; ++n) {
    J.Control.Phase_Pattern_Params.Code(1, Slot_Cell, n) = 1.0;
    J.Control.Phase_Pattern_Params.Code(1, Slot_Cell + 2, n) = 1.0;
  }
  Set_Symmetry_Constraints(J, false);
  const std::array<double, 6> expected1{311, 311, 1, 0, 0, 311}, expected2{321, 321, 1, 0, 0, 321};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_DOUBLE_EQ(cell_code(1, k, 1), expected1[k - 1]) << k;
    EXPECT_DOUBLE_EQ(cell_code(1, k, 2), expected2[k - 1]) << k;
  }
  // cubic_cell had put 90 here; the hexagonal class replaces it.
  EXPECT_DOUBLE_EQ(J.Control.Cell_Work(6), 120.0);
}

// Atoms 1 and 2 count as one site, although x differs by 0.0005, and only the first draws numbers.
// Atom 3 has the same coordinates but another Atom_N_t, so it is not tied to them.
TEST_F(Constraints, AtomsOnOneSiteShareTheFirstAtomsCodes) {
  auto& J = job::Current();
  J.Control.Aut = true;
  highest_in_use(10);
  J.Control.Phase_Flags(1).Nat = 3;
  cubic_cell(1, 5.0);
  const std::array<double, 3> x{0.1, 0.2, 0.3};
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k <= 3; ++k) J.Control.Atom_Params.Value(a, k) = x[k - 1];
  J.Control.Atom_Params.Value(2, 1) = 0.1005;  // within 0.001 of atom 1
  J.Control.Atom_N_t(3) = 2;                   // same site, another atom type: treated on its own
  J.Control.Atom_Params.Code(1, 1) = 1.0, J.Control.Atom_Params.Code(1, 2) = 0.5, J.Control.Atom_Params.Code(1, 4) = 41.0;
  J.Control.Atom_Params.Code(2, 1) = 0.0, J.Control.Atom_Params.Code(2, 4) = 1.0;
  J.Control.Atom_Params.Code(3, 1) = 1.0;
  Set_Symmetry_Constraints(J, false);
  // Atom 1, general position: the marked codes get the next numbers (threshold 0.001).
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 1), 111.0);
  // The multiplier 0.5 survives the numbering: 10 * 12 + 0.5.
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 2), 120.5);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 3), 0.0);
  // Atom 2 takes the position and the codes of atom 1, its own Biso code replaced.
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(2, 1), 0.1);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, 1), 111.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, 2), 120.5);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, 4), 41.0);
  // Atom 3 got a number of its own.
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(3, 1), 131.0);
  // From 10 in use, atom 1 takes 11 and 12 and atom 3 takes 13; atom 2 costs no number.
  EXPECT_EQ(J.Codes.Highest_Code_Number, 13);
}

// An Atom_N_t of -2 asks for the change and comes back as 2. In this cubic cell a diagonal beta is
// Biso / (4 a * a) = 0.8 / 100 = 0.008, and the others are 0. The first beta takes over the Biso
// code 41; the other five get numbers 21 to 25, the zero betas included, as P 1 ties none of them.
TEST_F(Constraints, IsotropicAtomTurnedAnisotropicGetsBetasOfTheCell) {
  auto& J = job::Current();
  J.Control.Aut = true;
  highest_in_use(20);
  J.Control.Phase_Flags(1).Nat = 1;
  cubic_cell(1, 5.0);
  J.Control.Atom_N_t(1) = -2;
  J.Control.Atom_Params.Value(1, 1) = 0.11, J.Control.Atom_Params.Value(1, 2) = 0.23, J.Control.Atom_Params.Value(1, 3) = 0.37;
  J.Control.Atom_Params.Value(1, Slot_Biso) = 0.8;
  J.Control.Atom_Params.Code(1, Slot_Biso) = 41.0;
  Set_Symmetry_Constraints(J, false);
  EXPECT_EQ(J.Control.Atom_N_t(1), 2);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, Slot_Biso), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, Slot_Biso), 0.0);
  const std::array<double, 6> beta{0.008, 0.008, 0.008, 0, 0, 0};
  const std::array<double, 6> codes{41, 211, 221, 231, 241, 251};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(J.Control.Atom_Params.Value(1, Slot_Beta + k), beta[k], 1e-12) << k;
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, Slot_Beta + k), codes[k]) << k;
  }
}

// Numbering is on and the code is marked, yet with Jbt at 4 it must come back as 1.0.
TEST_F(Constraints, OnlyPhasesOfStructureTypes0And6And10GetAtomConstraints) {
  auto& J = job::Current();
  J.Control.Aut = true;
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Flags(1).Jbt = 4;
  cubic_cell(1, 5.0);
  J.Control.Atom_Params.Code(1, 1) = 1.0;
  Set_Symmetry_Constraints(J, false);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 1), 1.0);
}

// The inversion centre fixes all of atom 1. The axis leaves atom 2 only y, and of its betas the
// three diagonal ones and the fifth.
TEST_F(Constraints, AtomsOnSpecialPositionsTakeTheirSiteConstraints) {
  auto& J = job::Current();
  // Atom 1 on an inversion centre, atom 2 (anisotropic) on the two-fold axis 0,y,1/2.
  J.Control.Aut = true;
  space_group(1, "P 2/m", 2);
  J.Control.Phase_Flags(1).Nat = 2;
  cubic_cell(1, 5.0);
  J.Control.Atom_Params.Value(1, 1) = 0.5;
  J.Control.Atom_Params.Value(2, 2) = 0.31, J.Control.Atom_Params.Value(2, 3) = 0.5;
  J.Control.Atom_N_t(2) = 2;
  for (int k = 1; k <= 3; ++k) J.Control.Atom_Params.Code(1, k) = J.Control.Atom_Params.Code(2, k) = 1.0;
  const std::array<double, 6> betas{0.011, 0.013, 0.017, 0.002, 0.003, 0.005};
  for (int k = 0; k < 6; ++k) {
    J.Control.Atom_Params.Value(2, Slot_Beta + k) = betas[k];
    J.Control.Atom_Params.Code(2, Slot_Beta + k) = 1.0;
  }
  Set_Symmetry_Constraints(J, false);
  for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, k), 0.0) << k;
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, 1), 0.0);
  // A number is used up for each marked code, even one that ends at 0: atom 1 accounts for 1 to 3
  // and x of atom 2 for 4, so y gets 5.
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, 2), 51.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, 3), 0.0);
  const std::array<double, 6> codes{71, 81, 91, 0, 111, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, Slot_Beta + k), codes[k]) << k;
    // A beta that symmetry forbids loses its value as well as its code; the allowed ones keep
    // theirs.
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(2, Slot_Beta + k), codes[k] == 0 ? 0.0 : betas[k]) << k;
  }
  // Three codes of atom 1, three coordinates and six betas of atom 2 make 12, though only five
  // codes remain.
  EXPECT_EQ(J.Codes.Highest_Code_Number, 12);
}

// The listing goes to the run's file name with "_debug.inf" added. The x code draws number 1
// before the site sets it to 0, which is why the listing shows codes of 0 next to a highest number
// of 1.
TEST_F(Constraints, DiagnosticListingIsWrittenOnRequest) {
  auto& J = job::Current();
  const auto dir = std::filesystem::current_path() / "tavrel_codes_debug";
  std::filesystem::create_directories(dir);
  J.Status.File_Names(0) = (dir / "run").string();
  // One atom on an inversion centre: its site lines come between those of its phase.
  J.Control.Aut = true;
  space_group(1, "P -1", 1);
  cubic_cell(1, 5.0);
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Atom_Params.Value(1, 1) = 0.5;
  J.Control.Atom_Params.Code(1, 1) = 1.0;
  Set_Symmetry_Constraints(J, true);
  std::ifstream in(dir / "run_debug.inf");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Stops the test here if the listing is missing or too short, since the next checks index the
  // first two lines.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "    " + std::string(65, '-'));
  EXPECT_EQ(lines[1], "    Debug symmetry constraints on PCR-file: " + (dir / "run").string() + ".pcr");
  // Gives the index of the first equal line, or lines.size() if there is none. The chain of strict
  // comparisons below ends under lines.size(), so it proves that all four lines exist as well as
  // their order.
  auto at = [&lines](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) - lines.begin();
  };
  const auto cell = at("    Maximum_Lcode  after CELL_const:    0");
  const auto site = at(" => Atom Position:   0.50000   0.00000   0.00000");
  const auto codes = at("     Codes   string : (   0  0  0 )");
  const auto after = at("    Maximum_Lcode after Get_atompos_ctr/get_atombet_ctr:    1");
  EXPECT_LT(cell, site);
  EXPECT_LT(site, codes);
  EXPECT_LT(codes, after);
  EXPECT_LT(after, static_cast<long>(lines.size()));
  std::filesystem::remove_all(dir);
  // The job outlives the test, and the name would otherwise still point into the deleted
  // directory.
  J.Status.File_Names(0).clear();
}

}  // namespace
}  // namespace tavrel
