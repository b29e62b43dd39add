// Bond-valence configurations: species, radii, bond-valence occupancies and species indices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reflections/ksx_scattering_tables.h"
#include "refine_support/ksx_bond_valence.h"

namespace {

using namespace KSX_Bond_Valence;

// Tests how an atom list becomes a bond-valence configuration. make_config turns short atom
// descriptions into an allocated list, Set_Bvs_Species derives species, radii, scaled occupancies
// and the atom count of the cell from it, and indices reads back which species each atom was
// given. The error flag and its text are shared by the whole module, so tests that check them
// reset or set them first. The later tests cover the limits: zero charge, an empty list, zero
// occupancy, too many species, and an atom array that is shorter or longer than its count.
struct Atom_Spec {
  std::string label;
  std::string symbol;
  double charge;
  double occ = 1.0;
  int mult = 1;
};

// Alloc_Bvs_Atom_List must come first, because the loop writes into records that have to exist
// already. Species, radii and indices stay unset until the caller runs Set_Bvs_Species.
Bvs_Atom_List_Type make_config(const std::vector<Atom_Spec>& atoms) {
  Bvs_Atom_List_Type A;
  Alloc_Bvs_Atom_List(static_cast<int>(atoms.size()), A);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    A.Atom[i].Label = atoms[i].label;
    A.Atom[i].Chem_Symbol = atoms[i].symbol;
    A.Atom[i].Charge = atoms[i].charge;
    A.Atom[i].Occ = atoms[i].occ;
    // One percent of the occupancy, so a test can follow the scaling of the sigma: 0.25 gives
    // 0.0025, and a factor of 4 makes that 0.01.
    A.Atom[i].Occ_Sigma = 0.01 * atoms[i].occ;
    A.Atom[i].Mult = atoms[i].mult;
  }
  return A;
}

// Species indices count from 1, so index k belongs to A.Species[k-1]; 0 marks an atom that has no
// species.
std::vector<int> indices(const Bvs_Atom_List_Type& A) {
  std::vector<int> v;
  for (int i = 0; i < A.Num_Atoms; ++i) v.push_back(A.Atom[i].Aux_Index[0]);
  return v;
}

TEST(BondValenceSpecies, ExampleGivesSortedCationsThenAnions) {
  Reset_Bvs_Error();
  auto A = make_config({{"Fe1", "Fe", 3.0}, {"O1", "O", -2.0}, {"Li1", "Li", 1.0}, {"O2", "O", -2.0}});
  Set_Bvs_Species(A);
  EXPECT_FALSE(Bvs_Error);
  EXPECT_EQ(A.Species, (std::vector<std::string>{"FE+3", "LI+1", "O-2"}));
  EXPECT_EQ(A.N_Cations, 2);
  EXPECT_EQ(A.N_Anions, 1);
  EXPECT_EQ(A.N_Spec, 3);
  // Atoms keep their input order while the species are sorted: Fe1 is species 1, both oxygens
  // share species 3, and Li1 is species 2 although it comes third.
  EXPECT_EQ(indices(A), (std::vector<int>{1, 3, 2, 3}));
  // Anion radius from the module's list; the cation radius from the element table.
  ASSERT_EQ(A.Radius.size(), 3u);
  EXPECT_DOUBLE_EQ(A.Radius[2], 1.40);
  double r = 0.0;
  KSX_Scattering_Tables::Lookup_Ionic_Radius("FE", 3, r);
  // Follows the same rule as the code under test: a tabulated radius below 0.01 counts as missing
  // and is replaced by 0.8.
  EXPECT_DOUBLE_EQ(A.Radius[0], r < 0.01 ? 0.8 : r);
  // Without Mult the occupancies are taken as they are.
  EXPECT_DOUBLE_EQ(A.Atom[2].Aux_Var[0], 1.0);
  EXPECT_DOUBLE_EQ(A.N_Atoms_UCell, 4.0);
  // Without a third argument the tolerance becomes 20.
  EXPECT_DOUBLE_EQ(A.Tol, 20.0);
}

TEST(BondValenceSpecies, ChargesRoundAndCaseDoesNotMatter) {
  // 2.6 rounds to 3, so Fe1 and Fe2 share FE+3, while -1.5 rounds away from zero to -2. Fe3 keeps
  // its own species FE+2, which sorts before FE+3 and so takes index 1.
  auto A = make_config({{"Fe1", "fe", 2.6}, {"Fe2", "FE", 3.0}, {"Fe3", "Fe", 2.0},
                        {"O1", "o", -1.5}, {"Cl1", "Cl", -1.0}});
  Set_Bvs_Species(A, std::nullopt, 10.0);
  EXPECT_EQ(A.Species, (std::vector<std::string>{"FE+2", "FE+3", "CL-1", "O-2"}));
  EXPECT_EQ(indices(A), (std::vector<int>{2, 2, 1, 4, 3}));
  EXPECT_DOUBLE_EQ(A.Tol, 10.0);
  // Species 3 is CL-1, so its radius sits at position 2.
  EXPECT_DOUBLE_EQ(A.Radius[2], 1.67);
}

TEST(BondValenceSpecies, ZeroChargeIsAnErrorAndLeavesSpeciesAsTheyWere) {
  Reset_Bvs_Error();
  auto A = make_config({{"Fe1", "Fe", 3.0}, {"O1", "O", -2.0}});
  Set_Bvs_Species(A);
  ASSERT_EQ(A.N_Spec, 2);
  // 0.4 rounds to 0, which counts as no charge. The occupancy of the other atom is changed too, to
  // show which results are still updated when the call fails.
  A.Atom[1].Charge = 0.4;
  A.Atom[0].Occ = 0.5;
  Set_Bvs_Species(A, std::nullopt, 5.0);
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, " The Atom O1        has not charge");
  EXPECT_EQ(A.N_Spec, 2);
  EXPECT_EQ(A.Species, (std::vector<std::string>{"FE+3", "O-2"}));
  // Tolerance and occupancies were set before the species scan.
  EXPECT_DOUBLE_EQ(A.Tol, 5.0);
  EXPECT_DOUBLE_EQ(A.Atom[0].Aux_Var[0], 0.5);
  Reset_Bvs_Error();
  EXPECT_FALSE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, "");
}

TEST(BondValenceSpecies, EmptyConfigurationChangesNothing) {
  Bvs_Error = true;
  Bvs_Error_Text = "kept";
  Bvs_Atom_List_Type A;
  Alloc_Bvs_Atom_List(0, A);
  A.Tol = 7.0;
  Set_Bvs_Species(A, 8, 3.0);
  EXPECT_DOUBLE_EQ(A.Tol, 7.0);
  EXPECT_EQ(A.N_Spec, 0);
  // Only Reset_Bvs_Error and Calc_BVS clear the error state.
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, "kept");
  // The error state outlives the test, so it is cleared here for the tests that follow.
  Reset_Bvs_Error();
}

TEST(BondValenceSpecies, MultiplicityScalesOccupanciesToTheFirstAtom) {
  // With 8 as the general multiplicity each occupancy is multiplied by 8/Mult: 0.5*8/4, 0.25*8/2
  // and 1.0*8/8 all give 1, so the three sites are fully occupied.
  auto A = make_config({{"M1", "Fe", 3.0, 0.5, 4}, {"M2", "Li", 1.0, 0.25, 2}, {"O1", "O", -2.0, 1.0, 8}});
  Set_Bvs_Species(A, 8);
  EXPECT_DOUBLE_EQ(A.Atom[0].Aux_Var[0], 1.0);
  EXPECT_DOUBLE_EQ(A.Atom[1].Aux_Var[0], 1.0);
  EXPECT_DOUBLE_EQ(A.Atom[2].Aux_Var[0], 1.0);
  EXPECT_DOUBLE_EQ(A.Atom[1].Aux_Var[1], 0.01);  // sigma scaled by the same factor
  // Each scaled occupancy counts Mult times: 1*4 + 1*2 + 1*8 = 14 atoms.
  EXPECT_DOUBLE_EQ(A.N_Atoms_UCell, 4.0 + 2.0 + 8.0);
}

TEST(BondValenceSpecies, FirstAtomOfZeroOccupancyGivesNoDivisionByZero) {
  // The scale is taken from the first atom that has an occupancy.
  auto A = make_config({{"V1", "Fe", 3.0, 0.0, 4}, {"M2", "Li", 1.0, 0.25, 2}, {"O1", "O", -2.0, 0.5, 4}});
  Set_Bvs_Species(A, 8);
  EXPECT_DOUBLE_EQ(A.Atom[0].Aux_Var[0], 0.0);
  EXPECT_DOUBLE_EQ(A.Atom[1].Aux_Var[0], 1.0);
  EXPECT_DOUBLE_EQ(A.Atom[2].Aux_Var[0], 1.0);
  // The empty site adds nothing in spite of its multiplicity of 4: 0*4 + 1*2 + 1*4 = 6.
  EXPECT_DOUBLE_EQ(A.N_Atoms_UCell, 2.0 + 4.0);
  // All occupancies zero: nothing to scale, all stay 0.
  auto B = make_config({{"V1", "Fe", 3.0, 0.0, 4}, {"O1", "O", -2.0, 0.0, 4}});
  Set_Bvs_Species(B, 8);
  EXPECT_DOUBLE_EQ(B.Atom[1].Aux_Var[0], 0.0);
  EXPECT_DOUBLE_EQ(B.N_Atoms_UCell, 0.0);
}

TEST(BondValenceSpecies, UntabulatedCationRadiusIsPointEight) {
  double r = 1.0;
  KSX_Scattering_Tables::Lookup_Ionic_Radius("AG", 4, r);
  // Guards the premise of the test: if the table held a radius for this ion, the fallback would
  // not be reached. Starting r at 1.0 shows that the lookup itself wrote the small value.
  ASSERT_LT(r, 0.01);
  auto A = make_config({{"Ag1", "Ag", 4.0}, {"O1", "O", -2.0}});
  Set_Bvs_Species(A);
  EXPECT_EQ(A.Species[0], "AG+4");
  EXPECT_DOUBLE_EQ(A.Radius[0], 0.8);
}

TEST(BondValenceSpecies, FiftySpeciesStopTheScan) {
  // 26 cations of charges 1..9 on three elements, and anions: the 50th species ends the scan.
  std::vector<Atom_Spec> atoms;
  // Six elements with nine charges each give 54 different species, one per atom, so the atom
  // number equals the number of species met so far.
  const char* elements[] = {"Fe", "Co", "Ni", "Mn", "Cr", "Ti"};
  for (const char* e : elements)
    for (int q = 1; q <= 9; ++q) atoms.push_back({std::string(e) + std::to_string(q), e, double(q)});
  ASSERT_EQ(atoms.size(), 54u);
  auto A = make_config(atoms);
  Set_Bvs_Species(A);
  EXPECT_EQ(A.N_Spec, 50);
  // The 50th atom still gets its species; the scan stops after it, and atoms 51 to 54 keep index
  // 0.
  EXPECT_EQ(A.Atom[49].Aux_Index[0] > 0, true);
  EXPECT_EQ(A.Atom[50].Aux_Index[0], 0);
  EXPECT_EQ(A.Atom[53].Aux_Index[0], 0);
}

TEST(BondValenceSpecies, FewerAtomRecordsThanNumAtomsIsAnError) {
  auto A = make_config({{"Fe1", "Fe", 3.0}, {"O1", "O", -2.0}});
  Set_Bvs_Species(A);
  Set_Bvs_Table(A);
  // Species and tables were set while the list was whole, so the missing record is the fault the
  // calls below must report.
  A.Atom.resize(1);  // Num_Atoms still says 2
  const std::string text = " The configuration holds fewer atom records than Num_Atoms";
  Reset_Bvs_Error();
  Set_Bvs_Species(A);
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, text);
  EXPECT_EQ(A.N_Spec, 2);  // left as it was
  Reset_Bvs_Error();
  double cost = 1.0;
  // An emptied coordination table is an error of its own, so the text expected below also fixes
  // that the missing atom record is the fault reported.
  KSX_Structure_Geometry::Free_Coord_Table();
  Cost_BVS(A, cost);
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, text);
  EXPECT_EQ(cost, 0.0);
  Calc_BVS(A, 6);  // clears the error first, then finds the same fault; writes nothing
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, text);
  Reset_Bvs_Error();
}

TEST(BondValenceSpecies, AllocReusesOrGrowsTheAtomArray) {
  Bvs_Atom_List_Type A;
  Alloc_Bvs_Atom_List(3, A);
  ASSERT_EQ(A.Atom.size(), 3u);
  A.Atom[2].Label = "X";
  Alloc_Bvs_Atom_List(2, A);  // kept, not re-sized; records 1..2 fresh
  EXPECT_EQ(A.Atom.size(), 3u);
  // Only the two requested records are renewed; the third lies beyond Num_Atoms and keeps its old
  // label.
  EXPECT_EQ(A.Atom[2].Label, "X");
  EXPECT_EQ(A.Num_Atoms, 2);
  // A too short array grows, so that records 1..n always exist.
  Alloc_Bvs_Atom_List(5, A);
  EXPECT_EQ(A.Atom.size(), 5u);
  A.Tol = 3.0;
  A.N_Spec = 4;
  Free_Bvs_Atom_List(A);
  EXPECT_TRUE(A.Atom.empty());
  EXPECT_EQ(A.Num_Atoms, 0);
  EXPECT_EQ(A.N_Spec, 0);
  // Freeing drops the atoms and the counts but leaves the tolerance alone.
  EXPECT_DOUBLE_EQ(A.Tol, 3.0);
  // A negative count allocates nothing, so the array emptied just before stays empty.
  Alloc_Bvs_Atom_List(-1, A);
  EXPECT_TRUE(A.Atom.empty());
}

}  // namespace
