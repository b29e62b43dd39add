// Reports, atom lists and chemical formulas of molecules and molecular crystals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules_test_support.h"
#include "reflections/ksx_scattering_tables.h"
#include "text/file_units.h"

namespace {

namespace mc = KSX_Molecular_Crystals;
namespace fu = file_units;
using namespace mol_test;

// The lines a report writes on a unit of its own.
template <class F>
std::vector<std::string> report(F write) {
  // The path takes the name of the running test, so two calls in one test use the same file; that
  // works because each call removes its file before returning.
  const std::string path = temp_path(::testing::UnitTest::GetInstance()->current_test_info()->name());
  constexpr int unit = 58;
  // EXPECT and not ASSERT: a fatal assertion can only stand in a function returning void, and this
  // one returns the lines.
  EXPECT_EQ(fu::open(unit, path, fu::Mode::Write), fu::IO_OK);
  write(unit);
  // The unit is closed before the file is read back, so that no line is still waiting in a buffer.
  fu::close(unit);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove(path);
  return lines;
}

// Trailing blanks of the written lines carry no meaning.
bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    // For a line of blanks, find_last_not_of gives npos and npos + 1 wraps to 0, so the line
    // compares as empty text. Leading blanks are kept and must match.
    return l.substr(0, l.find_last_not_of(' ') + 1) == text;
  });
}

// The DU atom at (3,3,3) is there for the geometrical centre: its distance from the other two
// makes it plain in the printed numbers whether it was summed.
mc::Molecule_Type report_molecule() {
  mc::Molecule_Type m = molecule("c", {{"O1", "O", {1, 0, 0}}, {"N1", "N", {0, 1, 0}}, {"D1", "DU", {3, 3, 3}}});
  m.Molecule_Name = "mol";
  return m;
}

TEST(Reports, MoleculeReportUnplacedAndPlaced) {
  auto lines = report([](int u) { mc::Write_Molecule(report_molecule(), u); });
  // Stops the test here if the report is short, since the fixed indexes below would otherwise run
  // past the end of the vector.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[2], " =>  MOLECULE of name :  mol");
  EXPECT_EQ(lines[3], "            Type of Molecular description: CARTESIAN COORDINATES");
  EXPECT_EQ(lines[4], "                          Number of atoms:   3");
  EXPECT_EQ(lines[5], std::string(28, ' ') + "Atom    Type        XC          YC          ZC    N1  N2  N3 ");
  EXPECT_EQ(lines[6], std::string(28, ' ') + "O1      O        1.00000     0.00000     0.00000   0   0   0");
  // The centre is 1/3 in x and y: O1 and N1 give a sum of 1 on each axis, DU adds nothing to the
  // sum, yet the divisor is still 3.
  EXPECT_TRUE(has_line(lines, "  => Geometrical centre of molecule ( mol ):   0.33333   0.33333   0.00000"));
  EXPECT_TRUE(has_line(lines, "  => Euler Matrix of molecule ( mol ):"));

  mc::Molecule_Type p = report_molecule();
  p.In_Crystal = true;
  p.Rotation_Type = "E";
  p.Orientation = {90, 0, 0};
  // The tensor letters go by position, T first, L second and S third, so the two blanks select S
  // alone and the report must not mention a T-tensor.
  p.Thermal_Type = "  S";
  p.Atom_Occ_Codes[1] = 0.5;
  lines = report([&](int u) { mc::Write_Molecule(p, u); });
  EXPECT_TRUE(has_line(lines, "   Orientation EULER angles (alp,bet,gam):    90.00000    0.00000    0.00000 (radians:  1.57080  0.00000  0.00000)"));
  // For the placed molecule the figures are the plain mean over all three atoms, DU included: (1 +
  // 0 + 3) / 3 = 1.33333 in x and y, and 3 / 3 = 1 in z.
  EXPECT_TRUE(has_line(lines, "  => Geometrical centre of molecule ( mol ):   1.33333   1.33333   1.00000"));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("T-tensor") != std::string::npos; }), 0);
  // The three S values of a row come first and their three refinement codes follow on the same
  // line.
  EXPECT_TRUE(has_line(lines, "       S-tensor             (S11,S12,S13):     0.00000    0.00000    0.00000         0.00000    0.00000    0.00000"));
  // Only the atom with a code gets a codes line, under its coordinates.
  EXPECT_TRUE(has_line(lines, std::string(40, ' ') + "     0.00000     0.00000     0.00000" + std::string(12, ' ') + "     0.00000     0.50000"));
}

TEST(Reports, MolecularCrystalListsFreeAtomsAndMolecules) {
  mc::Molecular_Crystal_Type x;
  KSX_Crystal_Metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, x.Cell);
  // The count and the vector are separate members, so a crystal built by hand has to set both; the
  // same goes for N_Mol and Molecules below.
  x.N_Free = 1;
  x.Free_Atoms.resize(1);
  x.Free_Atoms[0].Label = "Na1";
  x.Free_Atoms[0].Chem_Symbol = "Na";
  x.Free_Atoms[0].Occ = 1;
  x.N_Mol = 1;
  x.Molecules.push_back(report_molecule());
  const auto lines = report([&](int u) { mc::Write_Molecular_Crystal(x, u); });
  EXPECT_TRUE(has_line(lines, "      Molecular Crystal Information"));
  EXPECT_TRUE(has_line(lines, " => Number of Free Atoms:    1"));
  // Occ is the only number set on the free atom, so the 1.0000 shows that the occupancy is printed
  // right after the three coordinates.
  EXPECT_TRUE(has_line(lines, "    Na1        Na        0.0000     0.0000     0.0000     1.0000     0.0000"));
  EXPECT_TRUE(has_line(lines, " =>  MOLECULE of name :  mol"));
}

TEST(AtomLists, MoleculeToAtomListChoosesTheConversion) {
  // With fractional coordinates and no target given, nothing has to be converted and no cell is
  // needed, so the coordinates must come through exactly.
  mc::Molecule_Type f = molecule("F", {{"C12", "FE3+", {0.1, 0.2, 0.3}}});
  f.Atom_Tag[0] = 7;
  mc::Xtal_Atom_List_Type list;
  mc::Reset_Molecule_Error();
  mc::Molecule_To_Atom_List(f, list);
  ASSERT_FALSE(mc::Molecule_Error);
  ASSERT_EQ(list.N_Atoms, 1);
  EXPECT_EQ(list.Atom[0].Label, "C12");
  EXPECT_EQ(list.Atom[0].Species, "FE3+");
  // The element symbol is derived from the species: the charge is dropped and the second letter
  // put in lower case, FE3+ giving Fe, while Species keeps the full text.
  EXPECT_EQ(list.Atom[0].Chem_Symbol, "Fe");
  EXPECT_EQ(list.Atom[0].Z, 7);
  EXPECT_EQ(list.Atom[0].X, (Vec3{0.1, 0.2, 0.3}));
  // No cell for a conversion that needs one.
  mc::Molecule_Type c = molecule("C", {{"A", "C", {1, 0, 0}}});
  // The list still holds the atom of the call before; the failed call has to empty it, which the
  // count of 0 checks.
  mc::Molecule_To_Atom_List(c, list);
  EXPECT_EQ(mc::Molecule_Error_Text, "You need the Cell_Type on this routine");
  EXPECT_EQ(list.N_Atoms, 0);
  // A lower-case target converts nothing; "  Z-matrix" asks for the Z-matrix.
  mc::Reset_Molecule_Error();
  mc::Molecule_To_Atom_List(c, list, std::string("z"));
  EXPECT_EQ(list.Atom[0].X, (Vec3{1, 0, 0}));
  mc::Molecule_Type three = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}}, {"C", "C", {0, 1.5, 0}}});
  mc::Molecule_To_Atom_List(three, list, std::string("  Z-matrix"));
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  // X[1] is the bond angle. Atom C sits at right angles to B as seen from A, so 90 means that the
  // angle is taken at A; taken at B it would be 45.
  EXPECT_NEAR(list.Atom[2].X[1], 90.0, 1e-12);
  // The conversion shows in the list only; the molecule passed in stays Cartesian.
  EXPECT_EQ(three.Coordinates_Type, "C");
}

TEST(AtomLists, MolecularCrystalListsFreeAtomsThenPlacedMolecules) {
  mc::Molecular_Crystal_Type x;
  KSX_Crystal_Metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, x.Cell);
  x.N_Free = 2;
  x.Free_Atoms.resize(2);
  x.Free_Atoms[1].Label = "F2";
  // Atom i lies i along x from the molecule's origin. In a cell of edge 10 that is a step of 0.1
  // in fractional units, added to the centre at 0.5.
  auto placed = [](int n, bool in) {
    mc::Molecule_Type m;
    mc::Init_Molecule_Record(m, n);
    m.Coordinates_Type = "C";
    m.In_Crystal = in;
    m.Centre = {0.5, 0.5, 0.5};
    for (int i = 0; i < n; ++i) m.Atom_Coord[i] = {double(i), 0, 0};
    return m;
  };
  x.Molecules = {placed(3, true), placed(4, false), placed(2, true)};
  x.N_Mol = 3;
  mc::Xtal_Atom_List_Type list;
  mc::Reset_Molecule_Error();
  mc::Molcrys_To_Atom_List(x, list);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  // 2 free atoms + 3 + 2 = 7: the four atoms of the molecule with In_Crystal false are left out.
  ASSERT_EQ(list.N_Atoms, 7);
  EXPECT_EQ(list.Atom[1].Label, "F2");
  // Index 4 is the third atom of the first molecule, after two free atoms: 0.5 + 2/10 = 0.7. Index
  // 6 is the second atom of the last molecule: 0.5 + 1/10 = 0.6.
  EXPECT_EQ(list.Atom[4].X, (Vec3{0.7, 0.5, 0.5}));
  EXPECT_EQ(list.Atom[6].X, (Vec3{0.6, 0.5, 0.5}));
  // An error state left by an earlier call is read as a failure: the list stops at the first
  // placed molecule, before its atoms, and the flag keeps its text.
  mc::Molecule_Error = true;
  mc::Molecule_Error_Text = "earlier failure";
  mc::Molcrys_To_Atom_List(x, list);
  EXPECT_TRUE(mc::Molecule_Error);
  EXPECT_EQ(mc::Molecule_Error_Text, "earlier failure");
  EXPECT_EQ(list.N_Atoms, 2);
  // The error flag belongs to the namespace and outlives the test, so it is cleared for whatever
  // runs next in the same process.
  mc::Reset_Molecule_Error();
}

TEST(Formulas, ElementsInTableOrderWithTheirCounts) {
  mc::Xtal_Atom_List_Type list;
  KSX_Atoms::Init_Atom_List(24, list);
  // Six carbons, twelve hydrogens and six oxygens. Carbon comes first in the list and is in lower
  // case, so the result shows both the reordering and the case-blind match.
  for (int i = 0; i < 24; ++i) list.Atom[i].Chem_Symbol = i < 6 ? "c" : (i < 18 ? "H" : "O");
  std::string formula;
  double weight = 0;
  mc::Get_Atom_List_Formula(list, formula, &weight);
  EXPECT_EQ(formula, "H12C6O6");
  EXPECT_NEAR(weight, 180.16, 0.02);
  // The call sets up the element table for itself and must release it again before it returns.
  EXPECT_FALSE(KSX_Scattering_Tables::Chem_Table.has_value());
  // The last argument limits the formula to that many characters and cuts through a count if need
  // be: H12C6O6 becomes H12C. The weight pointer may be null.
  mc::Get_Atom_List_Formula(list, formula, nullptr, 4);
  EXPECT_EQ(formula, "H12C");
  KSX_Atoms::Init_Atom_List(0, list);
  mc::Get_Atom_List_Formula(list, formula, &weight);
  EXPECT_EQ(formula, "");
  EXPECT_EQ(weight, 0.0);

  mc::Molecular_Crystal_Type x;
  x.N_Mol = 1;
  x.Molecules.push_back(molecule("C", {{"O1", "O2-", {0, 0, 0}}, {"H1", "H", {1, 0, 0}}}));
  mc::Get_Molcrys_Formula(x, formula);
  // The crystal formula has no entry for the species O2-, whereas the molecule formula below
  // counts the same atom as oxygen.
  EXPECT_EQ(formula, "H1");
  mc::Get_Molecule_Formula(x.Molecules[0], formula);
  EXPECT_EQ(formula, "H1O1");

  // A crystal whose one molecule has no atoms still holds a molecule: the element table is set
  // up and released, and the formula stays blank.
  mc::Molecular_Crystal_Type empty;
  empty.N_Mol = 1;
  empty.Molecules.emplace_back();
  // The table is filled beforehand so that the last check proves a release and not just that it
  // was never set up; likewise the weight starts at 1 to show that 0 is written.
  KSX_Scattering_Tables::Init_Chem_Table();
  weight = 1.0;
  mc::Get_Molcrys_Formula(empty, formula, &weight);
  EXPECT_EQ(formula, "");
  EXPECT_EQ(weight, 0.0);
  EXPECT_FALSE(KSX_Scattering_Tables::Chem_Table.has_value());
}

}  // namespace
