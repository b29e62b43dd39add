// Hall symbols derived from the operators of built groups, and the naming of the group from the
// table of settings.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/ksx_symmetry_tables.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;

std::string left_trimmed(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

SpaceGroup_Type built(const std::string& symbol) {
  SpaceGroup_Type g;
  Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(Symm_Error) << symbol << ": " << Symm_Error_Text;
  return g;
}

// Derives the Hall symbol of g (its name fields cleared first) and checks that it is the Hall
// symbol of the setting row, and that the record is named after that setting.
void expect_named(SpaceGroup_Type g, const KSX_Symmetry_Tables::Spgr_Setting_Type& row,
                  const std::string& how) {
  g.Number = 0;
  g.Hall_Symbol = "?";
  std::string hall;
  get_hallsymb_from_gener(g, &hall);
  EXPECT_FALSE(Symm_Error) << how << " " << row.hall_symbol;
  EXPECT_EQ(left_trimmed(hall), row.hall_symbol) << how << " " << row.hm_symbol;
  EXPECT_EQ(left_trimmed(g.Hall_Symbol), row.hall_symbol) << how << " " << row.hm_symbol;
  EXPECT_EQ(g.Number, row.spg_number) << how << " " << row.hall_symbol;
}

// For every tabulated setting, the symbol derived from the operators of the group is the
// setting's Hall symbol, whichever way the group was built: from the Hall symbol (origin
// shifts, rhombohedral axes with two-folds and acentric groups with two improper terms
// included), from the Hermann-Mauguin symbol (whose operators may be other centring
// translates), or from the full operator list in another order.
TEST(SymmetryHallSymbol, RoundTripOfAllSettings) {
  KSX_Symmetry_Tables::set_spgr_info();
  const auto rows = *KSX_Symmetry_Tables::Spgr_Info;
  ASSERT_EQ(rows.size(), 612u);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SpaceGroup_Type g;
    Set_SpaceGroup(rows[r].hall_symbol, g, nullptr, std::nullopt, "HAL");
    ASSERT_FALSE(Symm_Error) << rows[r].hall_symbol << ": " << Symm_Error_Text;
    expect_named(g, rows[r], "Hall");

    SpaceGroup_Type hm;
    Set_SpaceGroup(rows[r].hm_symbol, hm);
    ASSERT_FALSE(Symm_Error) << rows[r].hm_symbol << ": " << Symm_Error_Text;
    expect_named(hm, rows[r], "Hermann-Mauguin");

    if (g.Multiplicity > 24) continue;  // more operators than the symbol is derived from
    std::vector<std::string> texts(g.Op_Texts.begin(), g.Op_Texts.begin() + g.Multiplicity);
    std::reverse(texts.begin() + 1, texts.end());
    SpaceGroup_Type fix;
    Set_SpaceGroup(" ", fix, &texts, static_cast<int>(texts.size()), "FIX");
    ASSERT_FALSE(Symm_Error) << rows[r].hall_symbol << ": " << Symm_Error_Text;
    expect_named(fix, rows[r], "full list");
  }
}

TEST(SymmetryHallSymbol, RecordNamedFromTheTable) {
  // A record with the identity alone, acentric and centric.
  KSX_Symmetry_Tables::set_spgr_info();
  SpaceGroup_Type bare;
  bare.Num_Ops = 1;
  bare.Ops[0].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  bare.Lattice_Letter = "P";
  bare.Centred = 1;
  std::string hall;
  get_hallsymb_from_gener(bare, &hall);
  EXPECT_EQ(hall, " P 1");
  EXPECT_EQ(bare.Hall_Symbol, " P 1");
  EXPECT_EQ(bare.Number, 1);
  bare.Centred = 2;
  get_hallsymb_from_gener(bare, &hall);
  EXPECT_EQ(hall, "-P 1");
  EXPECT_EQ(bare.Number, 2);

  // The first setting with the symbol names the group: number, symbol, information, box.
  SpaceGroup_Type g = built("P 21/c");
  g.Number = 0;
  g.HM_Symbol = "x";
  g.Info = "x";
  get_hallsymb_from_gener(g);
  EXPECT_EQ(g.Hall_Symbol, "-P 2ybc");
  EXPECT_EQ(g.Number, 14);
  EXPECT_EQ(g.HM_Symbol, "P 1 21/C 1");
  EXPECT_EQ(g.Info, "b1");
  EXPECT_EQ(g.Laue, "2/m");
  EXPECT_EQ(g.Point_Group, "2/m");

  g = built("P 2yb");
  get_hallsymb_from_gener(g);
  EXPECT_EQ(g.Hall_Symbol, " P 2yb");

  // A 16-character symbol keeps all its characters in the record (no blank in front then).
  g = built("P 32 2c (0 0 -1)");
  get_hallsymb_from_gener(g);
  EXPECT_EQ(g.Hall_Symbol, "P 32 2c (0 0 -1)");
  EXPECT_EQ(g.Number, 153);
}

TEST(SymmetryHallSymbol, TranslatesWhoseLettersWouldLoseATranslation) {
  // F d -3 m from its Hermann-Mauguin symbol: the letters cannot write the translation
  // (0, 3/4, 3/4) of the 4-fold axis its operators hold, and the symbol they would give,
  // -F 4bcv 2vw 3, is another group; the translate the tabulated setting writes is taken.
  SpaceGroup_Type g = built("F d -3 m");
  g.Number = 0;
  std::string hall;
  get_hallsymb_from_gener(g, &hall);
  EXPECT_EQ(hall, "-F 4vw 2vw 3");
  EXPECT_EQ(g.Number, 227);
  SpaceGroup_Type other;
  Set_SpaceGroup("-F 4bcv 2vw 3", other, nullptr, std::nullopt, "HAL");
  EXPECT_NE(std::set<std::string>(other.Op_Texts.begin(), other.Op_Texts.begin() + other.Multiplicity),
            std::set<std::string>(g.Op_Texts.begin(), g.Op_Texts.begin() + g.Multiplicity));
}

TEST(SymmetryHallSymbol, ConventionalSymbolsComeBackUnchanged) {
  for (const std::string symbol : {"-F 4vw 2vw 3", "P 4n 2 3 -1n", "-R 3", "P 61", "P 6c",
                                   "-P 6 2", "P -4 -2", "P 3* 2", "-P 3* 2n", "P 65 2 (0 0 1)"}) {
    SpaceGroup_Type g;
    Set_SpaceGroup(symbol, g, nullptr, std::nullopt, "HAL");
    std::string hall;
    get_hallsymb_from_gener(g, &hall);
    EXPECT_EQ(left_trimmed(hall), symbol);
  }
}

TEST(SymmetryHallSymbol, GroupsOutsideTheTableKeepTheirNames) {
  // P 4/mmm in the C-centred cell a+b, -a+b: a symbol of no tabulated setting; only the Hall
  // symbol of the record changes.
  SpaceGroup_Type g;
  const std::vector<std::string> gens{"x+1/2,y+1/2,z", "-y,x,z", "x,-y,z", "-x,-y,-z"};
  Set_SpaceGroup(" ", g, &gens, 4, "GEN");
  ASSERT_FALSE(Symm_Error) << Symm_Error_Text;
  g.Number = 77;
  g.HM_Symbol = "mine";
  get_hallsymb_from_gener(g);
  EXPECT_EQ(g.Hall_Symbol, "-C 4 2");
  EXPECT_EQ(g.Number, 77);
  EXPECT_EQ(g.HM_Symbol, "mine");

  // A centred cube in its primitive rhombohedral cell: the symbol lacks terms and names a
  // setting of a smaller group, which must not be taken for it.
  SpaceGroup_Type cubic = built("F m -3 m"), rhomb;
  similar_transf_sg({{{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}}, {0, 0, 0}, cubic, rhomb);
  EXPECT_EQ(rhomb.Multiplicity, 48);
  EXPECT_EQ(rhomb.Number, 0);
}

TEST(SymmetryHallSymbol, TooManyOperatorsAreRefused) {
  // The 48 operators of P m -3 m given as a full list.
  const SpaceGroup_Type cubic = built("P m -3 m");
  std::vector<std::string> texts(cubic.Op_Texts.begin(), cubic.Op_Texts.begin() + 48);
  SpaceGroup_Type fix;
  Set_SpaceGroup(" ", fix, &texts, 48, "FIX");
  ASSERT_FALSE(Symm_Error) << Symm_Error_Text;
  ASSERT_EQ(fix.Num_Ops, 48);
  fix.Hall_Symbol = "kept";
  get_hallsymb_from_gener(fix);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Error in generators");
  EXPECT_EQ(fix.Hall_Symbol, "kept");

  SpaceGroup_Type g = built("P 1");
  g.Num_Ops = 25;
  g.Hall_Symbol = "kept";
  Symm_Error = false;
  get_hallsymb_from_gener(g);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Error in generators");
  EXPECT_EQ(g.Hall_Symbol, "kept");
}

}  // namespace
