// Expansion of atom lists by symmetry and peak lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/ksx_atoms.h"
#include "formats_test_support.h"

namespace {

using namespace KSX_Atoms;
using formats_test::group;

// Checks the expansion of atom lists into their symmetry images and the merging of a peak list
// with known atoms. Expand_Atom_List drops inactive atoms, folds operators that land on the same
// position into one record and adds up their occupancy there. Its last argument decides whether
// the centring translations take part. Set_Peak_List instead matches peaks to atoms under the
// group and turns the unmatched ones into new records. The output list is reused between calls, so
// each call has to replace what the one before left.
Xtal_Atom_Type atom(const char* label, std::array<double, 3> x, double occ = 1.0) {
  Xtal_Atom_Type a;
  a.Label = label;
  a.X = x;
  a.Occ = occ;
  return a;
}

Xtal_Atom_List_Type list_of(std::vector<Xtal_Atom_Type> atoms) {
  Xtal_Atom_List_Type l;
  // The size is read before the move, which would leave the vector without its records.
  l.N_Atoms = static_cast<int>(atoms.size());
  l.Atom = std::move(atoms);
  return l;
}

TEST(AtomsExpansion, NaClFillsTheConventionalCell) {
  const auto g = group("F m -3 m");
  auto in = list_of({atom("Na", {0, 0, 0}), atom("Cl", {0.5, 0.5, 0.5})});
  Xtal_Atom_List_Type out;
  Expand_Atom_List(g, in, out, true);
  ASSERT_EQ(out.N_Atoms, 8);
  ASSERT_EQ(out.Atom.size(), 8u);
  EXPECT_EQ(out.Atom[0].Label, "Na");
  // The first image keeps the plain label and later ones carry their image number, counted anew
  // for each atom: Na, Na_2, Na_3, Na_4, then Cl.
  EXPECT_EQ(out.Atom[1].Label, "Na_2");
  EXPECT_EQ(out.Atom[4].Label, "Cl");
  // 192 operators map onto 4 images: 48 each.
  for (const auto& a : out.Atom) EXPECT_DOUBLE_EQ(a.Occ, 48.0);
  EXPECT_EQ(std::count_if(out.Atom.begin(), out.Atom.end(),
                          [](const Xtal_Atom_Type& a) { return a.Label.starts_with("Na"); }),
            4);
  // The primitive part holds one image each.
  Expand_Atom_List(g, in, out, false);
  // Both sites are mapped onto themselves, up to lattice translations, by every operator of the
  // primitive part.
  EXPECT_EQ(out.N_Atoms, 2);
}

TEST(AtomsExpansion, GeneralAndSpecialPositions) {
  const auto g = group("P 21/c");  // m = 4
  auto a = atom("A", {0.1, 0.2, 0.3}, 0.5);
  a.Mult = 4;
  auto inactive = atom("B", {0.3, 0.3, 0.3});
  inactive.Active = false;
  auto in = list_of({a, inactive});
  Xtal_Atom_List_Type out;
  Expand_Atom_List(g, in, out, false);
  // Four images of A alone; the inactive B adds none.
  ASSERT_EQ(out.N_Atoms, 4);
  EXPECT_EQ(out.Atom[0].Label, "A");
  EXPECT_EQ(out.Atom[3].Label, "A_4");
  EXPECT_EQ(out.Atom[0].Mult, 4);
  // Only the first image takes over the Mult of the input, later ones have 1.
  EXPECT_EQ(out.Atom[1].Mult, 1);
  for (const auto& r : out.Atom) EXPECT_DOUBLE_EQ(r.Occ, 0.5);

  // The origin in P-1: one record carrying the doubled occupancy; input reduced into the cell.
  const auto p1bar = group("P -1");
  auto centre = list_of({atom("Abcdefghij", {1.0, -1.0, 0.0})});
  Expand_Atom_List(p1bar, centre, out, false);
  // The identity and the inversion both give the origin once (1, -1, 0) is reduced, so the
  // occupancy is 1 + 1 = 2.
  ASSERT_EQ(out.N_Atoms, 1);
  EXPECT_DOUBLE_EQ(out.Atom[0].Occ, 2.0);
  EXPECT_NEAR(out.Atom[0].X[0], 0.0, 1e-12);
  EXPECT_NEAR(out.Atom[0].X[1], 0.0, 1e-12);

  // A ten-character label loses its suffix to the cut.
  auto longlab = list_of({atom("Abcdefghij", {0.1, 0.2, 0.3})});
  Expand_Atom_List(p1bar, longlab, out, false);
  ASSERT_EQ(out.N_Atoms, 2);
  EXPECT_EQ(out.Atom[1].Label, "Abcdefghij");
}

TEST(AtomsExpansion, CentringKeptInConventionalCell) {
  const auto g = group("C 2/m");
  auto in = list_of({atom("A", {0.1, 0.2, 0.3})});
  Xtal_Atom_List_Type out;
  Expand_Atom_List(g, in, out, true);
  // Four operators of the primitive part times two lattice points.
  EXPECT_EQ(out.N_Atoms, 8);
  Expand_Atom_List(g, in, out, false);
  EXPECT_EQ(out.N_Atoms, 4);
}

TEST(AtomsExpansion, PeakList) {
  const auto cell = formats_test::cell({10.0, 10.0, 10.0});
  const auto g = group("P -1");
  auto in = list_of({atom("Fe1", {0.1, 0.1, 0.1}), atom("O1", {0.3, 0.3, 0.3})});
  ksx::Matrix<double> peaks(4, 3);
  // Each row is one peak, three coordinates and a height. Inverting the second gives (0.31, 0.3,
  // 0.3), 0.01 * 10 = 0.1 from O1; the other two lie near no atom.
  const double p[3][4] = {{0.5, 0.5, 0.5, 9.0}, {-0.31, -0.3, -0.3, 8.0}, {0.2, 0.7, 0.6, 7.0}};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) peaks(i + 1, j + 1) = p[j][i];

  Xtal_Atom_List_Type out;
  Set_Peak_List(cell, in, 3, peaks, g, out);
  ASSERT_EQ(out.N_Atoms, 4);
  // Matched atoms come first, then the unmatched ones, then the new peaks, so O1 moves ahead of
  // Fe1.
  EXPECT_EQ(out.Atom[0].Label, "O1");
  // The symbol field of a matched atom holds the number of its peak, here the second.
  EXPECT_EQ(out.Atom[0].Chem_Symbol, " 2");
  EXPECT_EQ(out.Atom[1].Label, "Fe1");
  // New peaks are numbered by their place in the output, not in the peak array: the first peak
  // becomes Pk_3 and keeps its height as occupancy.
  EXPECT_EQ(out.Atom[2].Label, "Pk_3");
  EXPECT_DOUBLE_EQ(out.Atom[2].Occ, 9.0);
  EXPECT_EQ(out.Atom[3].Label, "Pk_4");
  EXPECT_EQ(out.Atom[3].Chem_Symbol, "**");
  EXPECT_DOUBLE_EQ(out.Atom[3].X[1], 0.7);

  // No atoms: every peak a record, numbered by its position; a count beyond the array is cut.
  Xtal_Atom_List_Type none;
  // Five peaks are asked for but the array has three columns.
  Set_Peak_List(cell, none, 5, peaks, g, out);
  ASSERT_EQ(out.N_Atoms, 3);
  EXPECT_EQ(out.Atom[1].Label, "Pk_2");
  EXPECT_DOUBLE_EQ(out.Atom[1].Occ, 8.0);
  EXPECT_EQ(out.Atom[0].Mult, 1);  // the inversion centre at 1/2,1/2,1/2
  EXPECT_TRUE(out.Atom[0].Active);
}

}  // namespace
