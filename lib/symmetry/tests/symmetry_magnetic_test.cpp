// Magnetic operator texts and the multiplication table of a space group.
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;
using Rot3 = std::array<std::array<int, 3>, 3>;

TEST(SymmetryMagneticOperator, ReadsMomentRotationAndPhase) {
  Rot3 r{};
  int phase = 7;
  read_msymm("msym u,-v,w,-1", r, phase);
  EXPECT_FALSE(Symm_Error) << Symm_Error_Text;
  EXPECT_EQ(r, (Rot3{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(phase, -1);
  read_msymm("-w,U,v, 1", r, phase);
  EXPECT_FALSE(Symm_Error) << Symm_Error_Text;
  EXPECT_EQ(r, (Rot3{{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}}));
  EXPECT_EQ(phase, 1);
  read_msymm("DSYM -u,-v,-w,+1", r, phase);
  EXPECT_EQ(r, (Rot3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(phase, 1);
}

TEST(SymmetryMagneticOperator, Errors) {
  Rot3 r{};
  int phase = 0;
  // Without the sign the last comma is the one before w: the third field is blank.
  read_msymm("u,v,w", r, phase);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Blank operator field u,v,w");
  EXPECT_EQ(phase, 0);
  read_msymm("u,,w,1", r, phase);
  EXPECT_EQ(Symm_Error_Text, " Blank operator field u,,w,1");
  read_msymm("x,y,z,+1", r, phase);
  EXPECT_EQ(Symm_Error_Text, " Invalid character... x in Sym. Op.");
  read_msymm("u,2v,w,+1", r, phase);
  EXPECT_EQ(Symm_Error_Text, " Invalid character... 2 in Sym. Op.");
  // A singular matrix passes unless the check is asked for.
  read_msymm("u,u,w,+1", r, phase);
  EXPECT_FALSE(Symm_Error);
  read_msymm("u,u,w,+1", r, phase, true);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " The above operator is wrong u,u,w,+1");
}

TEST(SymmetryMagneticOperator, ShubnikovSymbols) {
  const Rot3 id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Rot3 minus{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  std::string t;
  get_shubnikov_operator_symbol(id, id, {0, 0, 0}, t);
  EXPECT_EQ(t, "(x,y,z;u,v,w)");
  get_shubnikov_operator_symbol(id, minus, {0.5, 0, 0}, t);
  EXPECT_EQ(t, "(x+1/2,y,z;-u,-v,-w)");
  get_shubnikov_operator_symbol(id, Rot3{{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0, 0, 0}, t);
  EXPECT_EQ(t, "(x,y,z;0,v,0)");
  get_shubnikov_operator_symbol(id, Rot3{}, {0, 0, 0}, t);
  EXPECT_EQ(t, "(x,y,z;0,0,0)");
}

TEST(SymmetryMultiplicationTable, PrimitiveCentricGroup) {
  SpaceGroup_Type g;
  Set_SpaceGroup("P 21/c", g);
  ASSERT_EQ(g.Multiplicity, 4);
  ksx::Matrix<int> table(4, 4);
  set_spg_mult_table(g, table);
  EXPECT_FALSE(Symm_Error) << Symm_Error_Text;
  // A group table: row 1 and column 1 are the identity row, each row a permutation.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(table(1, i), i);
    EXPECT_EQ(table(i, 1), i);
    std::array<bool, 5> seen{};
    for (int j = 1; j <= 4; ++j) seen[table(i, j)] = true;
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(seen[k]) << "row " << i;
    EXPECT_EQ(table(i, i), 1);  // every operator of 2/m is its own inverse
  }
}

TEST(SymmetryMultiplicationTable, CentredGroupAndFullTable) {
  SpaceGroup_Type g;
  Set_SpaceGroup("C 2/c", g);
  ASSERT_EQ(g.Multiplicity, 8);
  // The default table covers the primitive part and folds the centring; a too small table
  // is replaced by one of the needed size.
  ksx::Matrix<int> table(1, 1);
  set_spg_mult_table(g, table);
  ASSERT_EQ(table.extent(1), 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_GE(table(i, j), 1);
  // With Full, operator 1 times the centring copy of operator k is that copy.
  ksx::Matrix<int> full(8, 8);
  set_spg_mult_table(g, full, true);
  EXPECT_FALSE(Symm_Error);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(full(1, k), k);
  EXPECT_EQ(full(5, 5), 1);  // two centring shifts make a whole translation
}

TEST(SymmetryMultiplicationTable, NotAGroup) {
  SpaceGroup_Type g;
  Set_SpaceGroup("P 4", g);
  g.Ops[1].Translation = {0.1, 0, 0};  // no longer closed
  ksx::Matrix<int> table(4, 4);
  set_spg_mult_table(g, table);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text,
            " Problems constructing the multiplication Table of the space group: P 4");
}

}  // namespace
