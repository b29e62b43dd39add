// Atom records, atom lists and pair keys.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/ksx_atoms.h"

namespace {

using namespace KSX_Atoms;

// Checks the life of atom records and lists: initial values, allocation, copying, release, the
// equivalent U and the keys that name a pair of atoms. The tests dirty a record or list first and
// then call the function, so a value left over from before would show. In a list the count N_Atoms
// and the array Atom are separate, and several tests pin down where the two differ.
TEST(AtomsRecords, FreshRecordHasTheInitialValues) {
  Xtal_Atom_Type a;
  a.Occ = 3.0;
  a.Label = "X";
  a.Aux_Var[9] = 1.0;
  Init_Atom_Record(a);
  EXPECT_EQ(a.Label, "");
  EXPECT_EQ(a.Chem_Symbol, "");
  EXPECT_EQ(a.Species, "");
  EXPECT_TRUE(a.Active);
  EXPECT_EQ(a.Z, 0);
  EXPECT_EQ(a.Mult, 1);
  EXPECT_EQ(a.Occ, 0.0);
  EXPECT_EQ(a.U_Kind, "none");
  EXPECT_EQ(a.Thermal_Type, "isotr");
  EXPECT_EQ(a.Info, "None");
  EXPECT_EQ(a.Aux_Var[9], 0.0);

  Xtal_Atom_Ext_Type e;
  // The last element of the last matrix, so a reset that stops short would leave it at 5.
  e.Ext_Matrices[2][11][11] = 5.0;
  e.Ext_Count = 3;
  Init_Atom_Ext_Record(e);
  EXPECT_EQ(e.Info, "");
  EXPECT_EQ(e.Mult, 1);
  EXPECT_EQ(e.U_Kind, "none");
  EXPECT_EQ(e.Ext_Count, 0);
  EXPECT_EQ(e.Ext_Matrices[2][11][11], 0.0);
}

TEST(AtomsRecords, InitAtomListReplacesTheRecords) {
  Xtal_Atom_List_Type list;
  // Starts as true so that the call itself has to clear it.
  bool err = true;
  Init_Atom_List(5, list, &err);
  EXPECT_FALSE(err);
  ASSERT_EQ(list.Atom.size(), 5u);
  list.Atom[0].Occ = 1.0;
  list.Atom[1].Label = "Fe1";

  Init_Atom_List(2, list, &err);
  EXPECT_EQ(list.N_Atoms, 2);
  ASSERT_EQ(list.Atom.size(), 2u);
  EXPECT_EQ(list.Atom[0].Occ, 0.0);
  EXPECT_EQ(list.Atom[1].Label, "");

  Init_Atom_List(0, list, &err);
  EXPECT_FALSE(err);
  EXPECT_EQ(list.N_Atoms, 0);
  EXPECT_TRUE(list.Atom.empty());

  Init_Atom_List(-3, list);
  // A negative count is stored as given while the array stays empty, so N_Atoms alone does not
  // tell how many records exist.
  EXPECT_EQ(list.N_Atoms, -3);
  EXPECT_TRUE(list.Atom.empty());

  Xtal_Atom_Ext_List_Type ext;
  Init_Atom_Ext_List(3, ext);
  EXPECT_EQ(ext.N_Atoms, 3);
  EXPECT_EQ(ext.Atom.size(), 3u);
}

TEST(AtomsRecords, FreeKeepsTheCountAndCopyIsIndependent) {
  Xtal_Atom_List_Type src;
  Init_Atom_List(3, src);
  src.Atom[2].Label = "O2";
  src.Atom[2].Aux_Var[4] = 7.5;

  Xtal_Atom_List_Type dst;
  // Larger than the source, to show that the copy shrinks the target to 3 records.
  Init_Atom_List(8, dst);
  Copy_Atom_List(src, dst);
  EXPECT_EQ(dst.N_Atoms, 3);
  ASSERT_EQ(dst.Atom.size(), 3u);
  EXPECT_EQ(dst.Atom[2].Label, "O2");
  EXPECT_EQ(dst.Atom[2].Aux_Var[4], 7.5);
  src.Atom[2].Label = "changed";
  EXPECT_EQ(dst.Atom[2].Label, "O2");

  Free_Atom_List(dst);
  // The count outlives the records, so after a release it no longer bounds the array.
  EXPECT_EQ(dst.N_Atoms, 3);
  EXPECT_TRUE(dst.Atom.empty());
  Free_Atom_List(dst);  // nothing to release
  EXPECT_TRUE(dst.Atom.empty());

  // A released source gives fresh records, never a read past its array.
  Free_Atom_List(src);
  Copy_Atom_List(src, dst);
  ASSERT_EQ(dst.Atom.size(), 3u);
  EXPECT_EQ(dst.Atom[2].Label, "");
}

TEST(AtomsRecords, SetAtomUeqTakesUAsItStands) {
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({5.0, 6.0, 7.0}, {90.0, 90.0, 90.0}, cell);
  Xtal_Atom_List_Type list;
  Init_Atom_List(1, list);
  // With right angles the equivalent value is the mean of the diagonal, (0.01 + 0.02 + 0.03) / 3 =
  // 0.02; read as beta, the terms would be scaled by the cell first.
  list.Atom[0].U = {0.01, 0.02, 0.03, 0.0, 0.0, 0.0};
  list.Atom[0].U_Kind = "beta";  // ignored
  Set_Atom_Ueq(cell, list);
  EXPECT_NEAR(list.Atom[0].Ueq, 0.02, 1e-12);
}

TEST(AtomsRecords, PairKeys) {
  // Each label is cut at its underscore, and the first stem is then cut or filled to four
  // characters: "O1_3" gives "O1  ", followed by "Fe2".
  EXPECT_EQ(Make_Pair_Key("O1_3", "Fe2_1"), "O1  Fe2");
  EXPECT_EQ(Make_Pair_Key("Si1", "O2"), "Si1 O2");
  EXPECT_EQ(Make_Pair_Key("Oxygen_2", "C_1"), "OxygC");
  EXPECT_EQ(Make_Pair_Key("Longlabel", "O"), "LongO");

  const std::string key = Make_Pair_Key("O1_3", "Fe2_1");
  // The key matches in either order of the atoms and for any image suffix.
  EXPECT_TRUE(Match_Pair_Key("Fe2_1", "O1_3", key));
  EXPECT_TRUE(Match_Pair_Key("O1_5", "Fe2_2", key));
  EXPECT_FALSE(Match_Pair_Key("Si1", "O2_1", key));
  EXPECT_FALSE(Match_Pair_Key("O1_3", "Fe3_1", key));
  // The stem is compared over its own length only.
  EXPECT_TRUE(Match_Pair_Key("O1_1", "Fe2_1", "O12 Fe2"));
}

}  // namespace
