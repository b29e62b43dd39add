// Bond-valence cost functions: agreement with the indices of the listing and the like-charge
// terms.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats/tests/formats_test_support.h"
#include "refine_support/ksx_bond_valence.h"
#include "refine_support/tests/bond_valence_test_support.h"
#include "text/file_units.h"

namespace {

using namespace KSX_Bond_Valence;
namespace geo = KSX_Structure_Geometry;
namespace fs = std::filesystem;

using bvs_test::coordination;

// Checks the bond-valence cost functions against hand-computed values and against the indices
// printed by Calc_BVS. config builds an atom list and then sets its species and the species
// tables, in that order; coordination then supplies the neighbours of each atom as pairs of atom
// number, counted from 1, and distance. Only after both can Cost_BVS and Cost_BVS_Coulomb give a
// result. The species tables, the coordination table and the error state belong to the modules and
// not to the configuration, so one test or a second config call can change what the next cost call
// sees.
Bvs_Atom_List_Type config(const std::vector<std::tuple<std::string, std::string, double, int>>& atoms) {
  Bvs_Atom_List_Type A;
  Alloc_Bvs_Atom_List(static_cast<int>(atoms.size()), A);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    A.Atom[i].Label = std::get<0>(atoms[i]);
    A.Atom[i].Chem_Symbol = std::get<1>(atoms[i]);
    A.Atom[i].Charge = std::get<2>(atoms[i]);
    A.Atom[i].Mult = std::get<3>(atoms[i]);
    A.Atom[i].Occ = 1.0;
  }
  Set_Bvs_Species(A);
  Set_Bvs_Table(A);
  return A;
}

// The value of an index line of the listing (F7.2 after the 80-character text).
double listed_index(const std::vector<std::string>& lines, const std::string& start) {
  // The first line with the given start wins. It must reach past column 80, because substr throws
  // on a shorter line. If no line matches, the test is marked as failed but goes on with 0.
  for (const auto& l : lines)
    if (l.starts_with(start)) return std::stod(l.substr(80, 7));
  ADD_FAILURE() << "no line " << start;
  return 0.0;
}

TEST(BondValenceCost, LikeChargedNeighboursAtTheSumOfRadii) {
  Reset_Bvs_Error();
  auto A = config({{"Si1", "Si", 4.0, 1}, {"O1", "O", -2.0, 2}, {"O2", "O", -2.0, 2}});
  // The species are SI+4 and O-2, so position 1 holds the anion radius, 1.40, and rr is 2.80.
  const double rr = 2.0 * A.Radius[1];  // O-2 with O-2
  coordination({{{2, 1.62}, {3, 1.63}}, {{1, 1.62}, {3, rr}}, {{1, 1.63}, {2, rr}}});
  double cost = 0, rep = -1, energy = -1;
  Cost_BVS(A, cost, &rep);
  // The O1-O2 contact is listed from both ends, and each end adds 0.8 to the 18th power, about
  // 0.018, when the distance equals the sum of the radii.
  EXPECT_NEAR(rep, 2.0 * std::pow(0.8, 18), 1e-12);
  EXPECT_NEAR(2.0 * std::pow(0.8, 18), 0.036, 0.001);
  double cost_c = 0;
  Cost_BVS_Coulomb(A, cost_c, energy);
  // The product of the charges is (-2)*(-2) = 4, so each end gives 4/2.80 + 1, about 2.43, and the
  // energy is about 4.86.
  EXPECT_NEAR(energy, 2.0 * (4.0 / rr + 1.0), 1e-12);
  // The like-charge term is returned separately, so both functions give the same cost.
  EXPECT_DOUBLE_EQ(cost, cost_c);
  // Effective coordination numbers are stored in the atoms.
  EXPECT_DOUBLE_EQ(A.Atom[0].Aux_Var[2], 2.0);
  // O1 has two neighbours, but only the bond to Si1 counts; the contact with the like-charged O2
  // does not.
  EXPECT_DOUBLE_EQ(A.Atom[1].Aux_Var[2], 1.0);
  EXPECT_FALSE(Bvs_Error);
}

TEST(BondValenceCost, CostsEqualTheIndicesOfTheListing) {
  Reset_Bvs_Error();
  // The multiplicities match the neighbour lists: 2 Ti with 6 bonds and 4 O with 3 bonds both make
  // 12 bonds per cell.
  auto A = config({{"Ti1", "Ti", 4.0, 2}, {"O1", "O", -2.0, 4}});
  coordination({{{2, 1.94}, {2, 1.94}, {2, 1.94}, {2, 1.94}, {2, 1.99}, {2, 1.99}},
                    {{1, 1.94}, {1, 1.94}, {1, 1.99}}});
  double a = 0, c = 0, coul = 0, rep = -1, energy = -1;
  Cost_BVS(A, a, &rep);
  // The last argument selects the index: 1 gives GII(c), the default GII(a). A null pointer leaves
  // out the repulsion term.
  Cost_BVS(A, c, nullptr, 1);
  Cost_BVS_Coulomb(A, coul, energy);
  // No atom has a neighbour of like charge, so both terms must be set to 0, replacing the -1 they
  // start with.
  EXPECT_EQ(rep, 0.0);
  EXPECT_EQ(energy, 0.0);
  EXPECT_DOUBLE_EQ(a, coul);

  const fs::path dir = formats_test::temp_path("ksx_bvs_cost", "dir");
  fs::create_directories(dir);
  const fs::path out = dir / "listing.out";
  ASSERT_EQ(file_units::open(78, out.string(), file_units::Mode::Write), 0);
  Calc_BVS(A, 78, (dir / "tio").string());
  // Closed before reading, so that the whole listing is in the file.
  file_units::close(78);
  const std::vector<std::string> lines = formats_test::raw_lines(out.string());
  // The listing has two decimals, so rounding alone can differ by 0.005; the limit is just above
  // that.
  EXPECT_NEAR(a, listed_index(lines, " =>  Normalized   GII(a)"), 0.006);
  EXPECT_NEAR(c, listed_index(lines, " =>  Normalized   GII(c)"), 0.006);
  // Rules out agreement by both values being zero.
  EXPECT_GT(a, 1.0);
  fs::remove_all(dir);
}

TEST(BondValenceCost, AtomWithoutBondsCountsItsWholeCharge) {
  Reset_Bvs_Error();
  auto A = config({{"Si1", "Si", 4.0, 1}, {"O1", "O", -2.0, 1}, {"Li1", "Li", 1.0, 1}});
  coordination({{}, {}, {}});
  double a = 0, c = 0;
  Cost_BVS(A, a);
  Cost_BVS(A, c, nullptr, 1);
  // With no bonds the valence sum is 0 and the deviation is the full charge. The mean of 4, 2 and
  // 1 gives about 233.3; the root mean square below, 100*sqrt(7), gives about 264.6.
  EXPECT_DOUBLE_EQ(a, 100.0 * (4.0 + 2.0 + 1.0) / 3.0);
  EXPECT_DOUBLE_EQ(c, 100.0 * std::sqrt((16.0 + 4.0 + 1.0) / 3.0));
}

TEST(BondValenceCost, CoordinationTableOfOtherAtomsIsAnError) {
  Reset_Bvs_Error();
  auto A = config({{"Si1", "Si", 4.0, 1}, {"O1", "O", -2.0, 1}});
  geo::Free_Coord_Table();  // a table of no atoms
  double cost = 5.0, energy = 5.0;
  Cost_BVS_Coulomb(A, cost, energy);
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(cost, 0.0);
  EXPECT_EQ(energy, 0.0);
  Reset_Bvs_Error();
}

// Inputs the pass would read out of range are reported, the costs staying 0; an empty cell gives
// 0 rather than a division by zero.
TEST(BondValenceCost, InputsThePassCannotReadAreErrors) {
  // Each case holds a name, a change that spoils a valid setup, and the expected error text. An
  // empty text means that no error is expected.
  const std::vector<std::tuple<std::string, std::function<void(Bvs_Atom_List_Type&)>, std::string>> cases = {
      {"too few atom records", [](Bvs_Atom_List_Type& A) { A.Num_Atoms = 3; },
       " The configuration holds fewer atom records than Num_Atoms"},
      {"tables not set",
       [](Bvs_Atom_List_Type&) {
         Table_d0 = {};
         Table_b = {};
         Table_ref = {};
       },
       " The species tables are not set for this configuration (call Set_Bvs_Table)"},
      {"tables of a larger configuration",
       [](Bvs_Atom_List_Type&) {
         (void)config({{"Si1", "Si", 4.0, 1}, {"Li1", "Li", 1.0, 1}, {"O1", "O", -2.0, 1}});
       },
       " The species tables are not set for this configuration (call Set_Bvs_Table)"},
      {"empty cell", [](Bvs_Atom_List_Type& A) { A.N_Atoms_UCell = 0.0; }, ""},
  };
  // A negative cell count gives no NaN index.
  {
    Reset_Bvs_Error();
    auto A = config({{"Si1", "Si", 4.0, 1}, {"O1", "O", -2.0, 2}});
    coordination({{{2, 1.62}}, {{1, 1.62}}});
    // A negative divisor under the square root of GII(c) would give NaN; the test asks only for a
    // finite result.
    A.N_Atoms_UCell = -A.N_Atoms_UCell;
    double c = 0;
    Cost_BVS(A, c, nullptr, 1);
    EXPECT_TRUE(std::isfinite(c));
  }
  for (const auto& [name, spoil, message] : cases) {
    SCOPED_TRACE(name);
    Reset_Bvs_Error();
    // Built anew for each case, because an earlier one may have emptied or replaced the shared
    // tables.
    auto A = config({{"Si1", "Si", 4.0, 1}, {"O1", "O", -2.0, 2}});
    coordination({{{2, 1.62}}, {{1, 1.62}}});
    // Must follow config, which would otherwise set the tables again and undo the change.
    spoil(A);
    // Starting from 5 shows that the functions write the zeros themselves.
    double a = 5, c = 5, coul = 5, rep = 5, energy = 5;
    Cost_BVS(A, a, &rep);
    Cost_BVS(A, c, nullptr, 1);
    Cost_BVS_Coulomb(A, coul, energy);
    EXPECT_EQ(Bvs_Error, !message.empty());
    EXPECT_EQ(Bvs_Error_Text, message);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(coul, 0.0);
    EXPECT_EQ(rep, 0.0);
    EXPECT_EQ(energy, 0.0);
  }
  Reset_Bvs_Error();
}

// The cost functions leave an earlier error as it is: only Reset_Bvs_Error and Calc_BVS clear it.
TEST(BondValenceCost, AnEarlierErrorStays) {
  Reset_Bvs_Error();
  auto A = config({{"Si1", "Si", 4.0, 1}, {"O1", "O", -2.0, 2}});
  coordination({{{2, 1.62}}, {{1, 1.62}}});
  Bvs_Error = true;
  Bvs_Error_Text = "earlier";
  double cost = 0, energy = 0;
  Cost_BVS(A, cost);
  Cost_BVS_Coulomb(A, cost, energy);
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, "earlier");
  // A positive cost shows that the calculation ran although the error flag was already set.
  EXPECT_GT(cost, 0.0);
  Reset_Bvs_Error();
}

}  // namespace
