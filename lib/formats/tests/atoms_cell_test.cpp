// The atoms of one unit cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "formats_test_support.h"
#include "text/file_units.h"

namespace {

using namespace KSX_Atoms;
using formats_test::group;

// Checks how one unit cell's atoms are allocated, filled from an atom list by symmetry, and copied
// to and from such lists. Each test first sizes a record with Allocate_Cell_Atoms, because the
// later calls write within the bounds set there. Set_Cell_Atoms then stores every image of an atom
// and writes the image count back into the list as Mult. The X, Aux_Var and neighbour arrays count
// from 1 while Label, Charge and Moment count from 0, so X(1, 8) and Label[7] belong to the same
// atom.
Xtal_Atom_List_Type one_atom(const char* label, std::array<double, 3> x) {
  Xtal_Atom_List_Type l;
  Init_Atom_List(1, l);
  l.Atom[0].Label = label;
  l.Atom[0].X = x;
  l.Atom[0].Charge = 2.0;
  l.Atom[0].Moment = 1.5;
  return l;
}

TEST(AtomsCell, AllocationSizes) {
  Cell_Atoms_Type c;
  Allocate_Cell_Atoms(4, 8, 3.0, c);
  EXPECT_EQ(c.N_Atoms, 32);
  EXPECT_EQ(c.Max_Neighbours, 32);
  EXPECT_EQ(c.Label.size(), 32u);
  EXPECT_EQ(c.X.extent(1), 3);
  EXPECT_EQ(c.X.extent(2), 32);
  EXPECT_EQ(c.Neighbour_Trans.extent(3), 32);
  // Sized by the square of the atom count, 4 * 8 = 32 atoms giving 32 * 32 entries.
  EXPECT_EQ(c.Distinct_Pair.size(), 32u * 32u);

  Cell_Atoms_Type d;
  Allocate_Cell_Atoms(1, 2, 5.5, d);
  // Only two positions are asked for, so the neighbour bound is not limited by the atom count;
  // here the distance 5.5 gives 93.
  EXPECT_EQ(d.Max_Neighbours, 93);
  EXPECT_EQ(d.Neighbour_Atom.extent(1), 2);

  // A second allocation keeps the arrays it finds and clears them; the count stays within them.
  d.Label[0] = "X";
  // A marker that shows the second allocation leaves this counter alone while it clears the
  // arrays.
  d.N_Distinct_Dist = 7;
  Allocate_Cell_Atoms(10, 10, 1.0, d);
  EXPECT_EQ(d.Label.size(), 2u);
  EXPECT_EQ(d.Label[0], "");
  // 10 * 10 = 100 atoms are asked for, but the kept arrays hold 2.
  EXPECT_EQ(d.N_Atoms, 2);
  EXPECT_EQ(d.N_Distinct_Dist, 7);

  Free_Cell_Atoms(d);
  EXPECT_TRUE(d.Label.empty());
  EXPECT_TRUE(d.Neighbour_Atom.empty());
  EXPECT_EQ(d.Max_Neighbours, 0);
}

TEST(AtomsCell, CentredGroupImagesAndMult) {
  const auto g = group("C 2/m");
  auto l = one_atom("Fe1", {1.1, 0.2, 0.3});
  Cell_Atoms_Type c;
  Allocate_Cell_Atoms(1, g.Multiplicity, 3.0, c);
  Set_Cell_Atoms(6, false, true, g, l, c);
  EXPECT_EQ(c.N_Atoms, 8);
  EXPECT_EQ(l.Atom[0].Mult, 8);
  EXPECT_EQ(c.Label[0], "Fe1_1");
  EXPECT_EQ(c.Label[7], "Fe1_8");
  EXPECT_DOUBLE_EQ(c.X(1, 1), 1.1);  // the first position as stored
  // Images after the first are reduced into the cell, so only r = 1 may lie outside [0, 1).
  for (int r = 2; r <= 8; ++r) {
    EXPECT_GE(c.X(1, r), 0.0);
    EXPECT_LT(c.X(1, r), 1.0);
  }
  EXPECT_DOUBLE_EQ(c.Charge[3], 2.0);
  EXPECT_DOUBLE_EQ(c.Moment[3], 1.5);

  // Without the centring translation the 8 positions halve to 4, and both the count and Mult of
  // the earlier fill are replaced.
  Set_Cell_Atoms(6, false, false, g, l, c);
  EXPECT_EQ(c.N_Atoms, 4);
  EXPECT_EQ(l.Atom[0].Mult, 4);

  // A record too small keeps what fits, never more.
  Cell_Atoms_Type small;
  Allocate_Cell_Atoms(1, 3, 1.0, small);
  Set_Cell_Atoms(6, false, true, g, l, small);
  EXPECT_EQ(small.N_Atoms, 3);
  // Mult still counts all 8 images although only 3 were stored.
  EXPECT_EQ(l.Atom[0].Mult, 8);
}

TEST(AtomsCell, LabelsAndListing) {
  const auto g = group("P m -3 m");
  auto l = one_atom("Abcdefg", {0.11, 0.23, 0.37});
  Cell_Atoms_Type c;
  Allocate_Cell_Atoms(1, 48, 1.0, c);
  const auto p = formats_test::temp_path("ksx_atoms_cell", "out.txt");
  ASSERT_EQ(file_units::open(78, p, file_units::Mode::Write), file_units::IO_OK);
  Set_Cell_Atoms(78, true, false, g, l, c);
  file_units::close(78);
  ASSERT_EQ(c.N_Atoms, 48);
  // Seven characters plus "_10" make exactly ten, the longest label that keeps its whole suffix.
  EXPECT_EQ(c.Label[9], "Abcdefg_10");
  EXPECT_EQ(c.Label[10], "Abcdefg_11");

  const auto lines = formats_test::raw_lines(p);
  std::filesystem::remove(p);
  // Four heading lines, two before the positions, 48 positions and two closing lines, so the first
  // position stands at index 6.
  ASSERT_EQ(lines.size(), 4u + 2u + 48u + 2u);
  EXPECT_EQ(lines[1], "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
  EXPECT_EQ(lines[5], " => Equivalent positions of atom: Abcde");
  EXPECT_EQ(lines[6], "       Abcde     0.11000   0.23000   0.37000   M =  1.500 Q =  2.000");

  // A 10-character label loses its suffix to the cut.
  auto ten = one_atom("Abcdefghij", {0.11, 0.23, 0.37});
  Set_Cell_Atoms(6, false, false, g, ten, c);
  EXPECT_EQ(c.Label[0], "Abcdefghij");
}

TEST(AtomsCell, CopiesToAndFromAtomLists) {
  Cell_Atoms_Type c;
  Allocate_Cell_Atoms(2, 1, 1.0, c);
  c.Label[0] = "Fe1_3";
  c.Label[1] = "O2_1";
  c.X(2, 2) = 0.5;
  c.Charge[1] = -2.0;
  c.Aux_Var(10, 2) = 9.0;

  Xtal_Atom_List_Type l;  // no records yet: they are made
  Cell_Atoms_To_Atom_List(c, l);
  ASSERT_EQ(l.N_Atoms, 2);
  ASSERT_EQ(l.Atom.size(), 2u);
  // The symbol is the first two characters of the label, digits included, which is why "O2_1"
  // gives "O2".
  EXPECT_EQ(l.Atom[0].Chem_Symbol, "Fe");
  EXPECT_EQ(l.Atom[1].Chem_Symbol, "O2");
  EXPECT_DOUBLE_EQ(l.Atom[1].Occ, 1.0);
  EXPECT_DOUBLE_EQ(l.Atom[1].X[1], 0.5);
  EXPECT_DOUBLE_EQ(l.Atom[1].Charge, -2.0);
  EXPECT_DOUBLE_EQ(l.Atom[1].Aux_Var[9], 9.0);

  Cell_Atoms_Type d;
  Allocate_Cell_Atoms(5, 1, 1.0, d);
  // A non-zero charge in the source, so that the zero found in d shows that it was not copied.
  l.Atom[1].Charge = 4.0;
  Atom_List_To_Cell_Atoms(l, d);
  EXPECT_EQ(d.N_Atoms, 2);
  EXPECT_EQ(d.Label[1], "O2_1");
  EXPECT_DOUBLE_EQ(d.X(2, 2), 0.5);
  EXPECT_DOUBLE_EQ(d.Aux_Var(10, 2), 9.0);
  EXPECT_DOUBLE_EQ(d.Charge[1], 0.0);  // charges are not copied
}

}  // namespace
