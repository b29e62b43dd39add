// Tests of the table of space-group settings: the rows given in full, the positions that other
// code relies on, the life cycle of the table and the self-consistency of all 612 rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/ksx_symmetry_tables.h"

namespace {

using KSX_Symmetry_Tables::Spgr_Info;
using KSX_Symmetry_Tables::Spgr_Setting_Type;

// Row i (1-based) of the table, which the fixture builds.
const Spgr_Setting_Type& row(int i) { return Spgr_Info->at(static_cast<std::size_t>(i - 1)); }

class SpgrInfoTable : public ::testing::Test {
 protected:
  void SetUp() override { KSX_Symmetry_Tables::set_spgr_info(); }
};

struct boxed_row {
  int row;
  int number;
  const char* hm;
  int laue;
  int pg;
  std::array<int, 6> box;
};

// Rows whose number, symbol, Laue class, point group and box are fixed outright.
const boxed_row boxed_rows[] = {
    {1, 1, "P 1", 1, 1, {0, 0, 0, 24, 24, 24}},
    {2, 1, "A 1", 1, 1, {0, 0, 0, 24, 24, 24}},
    {3, 1, "B 1", 1, 1, {0, 0, 0, 24, 24, 24}},
    {4, 1, "C 1", 1, 1, {0, 0, 0, 24, 24, 24}},
    {5, 1, "I 1", 1, 1, {0, 0, 0, 24, 24, 24}},
    {6, 1, "R 1", 1, 1, {0, 0, 0, 24, 24, 24}},
    {7, 1, "F 1", 1, 1, {0, 0, 0, 24, 24, 24}},
    {8, 2, "P -1", 1, 2, {0, 0, 0, 12, 24, 24}},
    {9, 2, "A -1", 1, 2, {0, 0, 0, 12, 24, 24}},
    {10, 2, "B -1", 1, 2, {0, 0, 0, 12, 24, 24}},
    {11, 2, "C -1", 1, 2, {0, 0, 0, 12, 24, 24}},
    {12, 2, "I -1", 1, 2, {0, 0, 0, 12, 24, 24}},
    {13, 2, "R -1", 1, 2, {0, 0, 0, 12, 24, 24}},
    {14, 2, "F -1", 1, 2, {0, 0, 0, 12, 24, 24}},
    {15, 3, "P 1 2 1", 2, 3, {0, 0, 0, 24, 24, 12}},
    {17, 3, "P 1 1 2", 2, 3, {0, 0, 0, 12, 24, 24}},
    {18, 3, "P 2 1 1", 2, 3, {0, 0, 0, 24, 12, 24}},
    {23, 5, "C 1 2 1", 2, 3, {0, 0, 0, 12, 12, 24}},
    {69, 9, "A 1 A 1", 2, 4, {0, 0, 0, 24, 6, 24}},
    {95, 11, "B 1 21/M 1", 2, 5, {0, 0, 0, 24, 6, 24}},
    {109, 12, "F 1 2/M 1", 2, 5, {0, 0, 0, 12, 6, 24}},
    {119, 13, "C 1 1 2/A", 2, 5, {0, 0, 0, 12, 12, 24}},
    {125, 14, "P 1 21/C 1", 2, 5, {0, 0, 0, 24, 6, 24}},
    {127, 14, "B 1 21/C 1", 2, 5, {0, 0, 0, 24, 6, 24}},
    {139, 15, "C 1 2/C 1", 2, 5, {0, 0, 0, 12, 12, 12}},
    {163, 16, "P 2 2 2", 3, 6, {0, 0, 0, 12, 12, 24}},
    {165, 17, "P 21 2 2", 3, 6, {0, 0, 0, 24, 12, 12}},
    {180, 25, "P M M 2", 3, 7, {0, 0, 0, 12, 12, 24}},
    {181, 25, "P 2 M M", 3, 9, {0, 0, 0, 24, 12, 12}},
    {182, 25, "P M 2 M", 3, 8, {0, 0, 0, 12, 24, 12}},
    {184, 26, "P C M 21", 3, 7, {0, 0, 0, 12, 12, 24}},
    {211, 31, "P N M 21", 3, 7, {0, 0, 0, 12, 12, 24}},
    {213, 31, "P 21 N M", 3, 9, {0, 0, 0, 24, 12, 12}},
    {215, 31, "P M 21 N", 3, 8, {0, 0, 0, 12, 24, 12}},
    {283, 48, "P N N N:1", 3, 10, {0, 0, 0, 6, 12, 24}},
    {284, 48, "P N N N", 3, 10, {0, -6, 0, 6, 6, 24}},
    {290, 50, "P N C B:1", 3, 10, {0, 0, 0, 12, 12, 12}},
    {291, 50, "P N C B", 3, 10, {0, 0, 0, 12, 6, 24}},
    {347, 62, "P N M A", 3, 10, {0, 0, 0, 12, 6, 24}},
    {349, 62, "P M N B:1", 3, 10, {0, 0, 0, 6, 12, 24}},
    {351, 62, "P B N M:1", 3, 10, {0, 0, 0, 24, 12, 6}},
    {354, 62, "P M C N:1", 3, 10, {0, 0, 0, 6, 24, 12}},
    {365, 64, "C C M B:1", 3, 10, {0, 0, 0, 12, 6, 12}},
    {375, 66, "B A M B", 3, 10, {0, 0, 0, 12, 12, 6}},
    {395, 70, "F D D D:1", 3, 10, {0, 0, 0, 3, 6, 24}},
    {396, 70, "F D D D", 3, 10, {0, -3, 0, 3, 3, 24}},
    {410, 75, "P 4", 4, 11, {0, 0, 0, 12, 12, 24}},
    {416, 81, "P -4", 4, 12, {0, 0, 0, 12, 12, 24}},
    {420, 85, "P 4/N:1", 4, 13, {0, 0, 0, 12, 12, 12}},
    {421, 85, "P 4/N", 4, 13, {-6, -6, 0, 6, 6, 12}},
    {427, 89, "P 4 2 2", 5, 14, {0, 0, 0, 12, 12, 12}},
    {450, 111, "P -4 2 M", 5, 16, {0, 0, 0, 12, 12, 24}},
    {454, 115, "P -4 M 2", 5, 17, {0, 0, 0, 12, 12, 12}},
    // The 45-degree cells of groups 117 and 122 carry the point-group symbol of their own
    // operators: the twofold axes of "C -4 2b" lie along a (-42m), the mirrors of "F -4 -2cd"
    // are normal to a (-4m2).
    {457, 117, "C -4 B 2", 5, 16, {0, 0, 0, 12, 12, 12}},
    {463, 122, "F -4 D 2", 5, 17, {0, 0, 0, 12, 24, 3}},
    {489, 139, "F 4/M M M", 5, 18, {0, 0, 0, 12, 12, 6}},
    {491, 141, "I 41/A M D:1", 5, 18, {0, 0, 0, 12, 12, 3}},
    {492, 141, "I 41/A M D", 5, 18, {0, -6, 0, 12, 6, 3}},
    {495, 143, "P 3", 8, 19, {0, 0, 0, 16, 16, 24}},
    {498, 146, "R 3", 8, 19, {0, 0, 0, 16, 16, 8}},
    {499, 146, "R 3:R", 6, 19, {0, 0, 0, 24, 24, 24}},
    {503, 149, "P 3 1 2", 10, 24, {0, 0, 0, 16, 16, 12}},
    {504, 150, "P 3 2 1", 9, 21, {0, 0, 0, 16, 16, 12}},
    {505, 151, "P 31 1 2", 10, 24, {0, 0, 0, 24, 24, 4}},
    {509, 155, "R 3 2", 9, 21, {0, 0, 0, 16, 16, 4}},
    {510, 155, "R 3 2:R", 7, 21, {0, 0, 0, 24, 24, 12}},
    {525, 167, "R -3 C", 9, 23, {0, 0, 0, 16, 16, 2}},
    {526, 167, "R -3 C:R", 7, 23, {6, 6, 6, 30, 30, 18}},
    {527, 168, "P 6", 11, 27, {0, 0, 0, 16, 12, 24}},
    {537, 178, "P 61 2 2", 12, 30, {0, 0, 0, 24, 24, 2}},
    {546, 187, "P -6 M 2", 12, 33, {0, 0, 0, 16, 16, 12}},
    {548, 189, "P -6 2 M", 12, 32, {0, 0, 0, 16, 12, 12}},
    {550, 191, "P 6/M M M", 12, 34, {0, 0, 0, 16, 8, 12}},
    {554, 195, "P 2 3", 13, 35, {0, 0, 0, 24, 24, 12}},
    {557, 198, "P 21 3", 13, 35, {0, 0, -12, 12, 12, 12}},
    {559, 200, "P M -3", 13, 36, {0, 0, 0, 12, 12, 12}},
    {561, 201, "P N -3:1", 13, 36, {0, 0, 0, 24, 12, 12}},
    {562, 201, "P N -3", 13, 36, {-6, -6, -6, 18, 6, 6}},
    {587, 219, "F -4 3 C", 14, 38, {0, 0, -6, 12, 6, 6}},
    {601, 226, "F M -3 C", 14, 39, {0, 0, 0, 12, 6, 6}},
    {603, 227, "F D -3 M:1", 14, 39, {0, 0, -3, 12, 3, 3}},
    {604, 227, "F D -3 M", 14, 39, {-3, -3, -6, 9, 0, 0}},
    {606, 228, "F D -3 C:1", 14, 39, {0, 0, -3, 12, 3, 3}},
    {607, 228, "F D -3 C", 14, 39, {-3, -3, -6, 9, 0, 0}},
    {611, 230, "I A -3 D", 14, 39, {-3, -3, 0, 3, 3, 6}},
};

TEST_F(SpgrInfoTable, RowsWithFixedBoxes) {
  for (const boxed_row& e : boxed_rows) {
    SCOPED_TRACE("row " + std::to_string(e.row));
    const Spgr_Setting_Type& r = row(e.row);
    EXPECT_EQ(r.spg_number, e.number);
    EXPECT_EQ(r.hm_symbol, e.hm);
    EXPECT_EQ(r.laue_num, e.laue);
    EXPECT_EQ(r.pg_num, e.pg);
    EXPECT_EQ(r.asu_24, e.box);
  }
}

// Three boxes at the origin would not enclose an asymmetric unit of their settings: a point of
// the cell has no image in such a box, so the box would be a plainly wrong asymmetric unit. The
// table moves each by a quarter cell along one axis, keeping its size, and the same point has an
// image in the moved box.
TEST_F(SpgrInfoTable, BoxesMovedToEncloseAnAsymmetricUnit) {
  struct moved_row {
    boxed_row r;
    std::array<int, 6> at_origin;
    std::array<double, 3> witness;  // a point with no image in the box at the origin
  };
  const moved_row moved[] = {
      {{362, 63, "B M M B:1", 3, 10, {0, 0, 6, 12, 24, 18}}, {0, 0, 0, 12, 24, 12}, {0.0625, 0.0625, 0.5625}},
      {{400, 72, "I C M A:1", 3, 10, {0, 6, 0, 12, 18, 6}}, {0, 0, 0, 12, 12, 6}, {0.0625, 0.0625, 0.3125}},
      {{429, 90, "C 4 2 21", 5, 14, {0, 6, 0, 12, 18, 12}}, {0, 0, 0, 12, 12, 12}, {0.0625, 0.0625, 0.5625}},
  };
  // True when some image of x under the group, moved by whole cell edges, lies in the box.
  const auto reached = [](const KSX_Crystallographic_Symmetry::SpaceGroup_Type& g,
                          const std::array<double, 3>& x, const std::array<int, 6>& box) {
    for (int k = 0; k < g.Multiplicity; ++k) {
      const auto& op = g.Ops[static_cast<std::size_t>(k)];
      bool inside = true;
      for (int i = 0; i < 3 && inside; ++i) {
        double v = op.Translation[i];
        for (int j = 0; j < 3; ++j) v += op.Rotation[i][j] * x[j];
        const double lo = box[i] / 24.0 - v, hi = box[i + 3] / 24.0 - v;
        inside = std::ceil(lo - 1e-9) <= std::floor(hi + 1e-9);
      }
      if (inside) return true;
    }
    return false;
  };
  for (const moved_row& m : moved) {
    const boxed_row& e = m.r;
    SCOPED_TRACE("row " + std::to_string(e.row));
    const Spgr_Setting_Type& r = row(e.row);
    EXPECT_EQ(r.spg_number, e.number);
    EXPECT_EQ(r.hm_symbol, e.hm);
    EXPECT_EQ(r.laue_num, e.laue);
    EXPECT_EQ(r.pg_num, e.pg);
    EXPECT_EQ(r.asu_24, e.box);

    KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
    KSX_Crystallographic_Symmetry::Set_SpaceGroup(r.hall_symbol, g, nullptr, std::nullopt, "HAL");
    ASSERT_FALSE(KSX_Crystallographic_Symmetry::Symm_Error);
    ASSERT_EQ(g.Multiplicity, 16);
    EXPECT_FALSE(reached(g, m.witness, m.at_origin));
    EXPECT_TRUE(reached(g, m.witness, r.asu_24));
  }
}

// The 45-degree cells of groups 117 and 122 name the point group of their own operators: the
// group of "C -4 2b" has its twofold axes along a (-42m, 16) and that of "F -4 -2cd" its mirrors
// normal to a (-4m2, 17). The number that the group number alone would give names the other
// orientation, a plainly wrong point group for these axes.
TEST_F(SpgrInfoTable, PointGroupOfTheFortyFiveDegreeCellsFollowsTheirOperators) {
  using Rot = std::array<std::array<int, 3>, 3>;
  const Rot twofold_along_a{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const Rot mirror_normal_to_a{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const struct {
    int row;
    int pg;
    Rot present, absent;
  } cases[] = {{457, 16, twofold_along_a, mirror_normal_to_a},
               {463, 17, mirror_normal_to_a, twofold_along_a}};
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    const Spgr_Setting_Type& r = row(c.row);
    EXPECT_EQ(r.pg_num, c.pg);
    KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
    KSX_Crystallographic_Symmetry::Set_SpaceGroup(r.hall_symbol, g, nullptr, std::nullopt, "HAL");
    ASSERT_FALSE(KSX_Crystallographic_Symmetry::Symm_Error);
    bool has_present = false, has_absent = false;
    for (int k = 0; k < g.Multiplicity; ++k) {
      const Rot& w = g.Ops[static_cast<std::size_t>(k)].Rotation;
      has_present = has_present || w == c.present;
      has_absent = has_absent || w == c.absent;
    }
    EXPECT_TRUE(has_present);
    EXPECT_FALSE(has_absent);
  }
}

TEST_F(SpgrInfoTable, FirstAndLastRow) {
  ASSERT_TRUE(Spgr_Info.has_value());
  ASSERT_EQ(Spgr_Info->size(), 612u);
  const Spgr_Setting_Type& first = row(1);
  EXPECT_EQ(first.spg_number, 1);
  EXPECT_EQ(first.hm_symbol, "P 1");
  EXPECT_EQ(first.hall_symbol, "P 1");
  EXPECT_EQ(first.laue_num, 1);
  EXPECT_EQ(first.pg_num, 1);
  EXPECT_EQ(first.asu_24, (std::array<int, 6>{0, 0, 0, 24, 24, 24}));
  EXPECT_EQ(first.setting_info, "");
  const Spgr_Setting_Type& last = row(612);
  EXPECT_EQ(last.spg_number, 230);
  EXPECT_EQ(last.hm_symbol, "I A 3 D");
  EXPECT_EQ(last.hall_symbol, "-I 4bd 2c 3");
  EXPECT_EQ(last.laue_num, 14);
  EXPECT_EQ(last.pg_num, 39);
  EXPECT_EQ(last.asu_24, (std::array<int, 6>{-3, -3, 0, 3, 3, 6}));
  EXPECT_EQ(last.setting_info, "");
}

// Texts of rows that other code picks by position or that test the field widths.
TEST_F(SpgrInfoTable, TextsOfRowsUsedByPosition) {
  struct texts {
    int row;
    const char* hm;
    const char* hall;
    const char* code;
  };
  const texts cases[] = {
      // Built from the Hall symbol by the space-group constructor.
      {211, "P N M 21", "P 2bc -2bc", "ba-c"},
      {213, "P 21 N M", "P -2 2ac", "-cba"},
      {215, "P M 21 N", "P -2ab -2", "a-cb"},
      {375, "B A M B", "-B 2b 2b", "bca"},
      {429, "C 4 2 21", "C 4b 2", ""},
      {457, "C -4 B 2", "C -4 2b", ""},
      {463, "F -4 D 2", "F -4 -2cd", ""},
      // Full widths: 12 characters of H-M symbol, 16 of Hall symbol, 5 of code.
      {478, "P 42/N B C:1", "P 4n 2c -1n", "1"},
      {507, "P 32 1 2", "P 32 2c (0 0 -1)", ""},
      {540, "P 64 2 2", "P 64 2c (0 0 -1)", ""},
      {505, "P 31 1 2", "P 31 2c (0 0 1)", ""},
      {333, "P M M N:1", "P 2 2ab -1ab", "1"},
      {382, "C C C A:1", "C 2 2 -1bc", "1"},
      {384, "C C C B:1", "C 2 2 -1bc", "1ba-c"},
      {386, "A B A A:1", "A 2 2 -1ac", "1cab"},
      {388, "A C A A:1", "A 2 2 -1ac", "1-cba"},
      {390, "B B C B:1", "B 2 2 -1bc", "1bca"},
      {392, "B B A B:1", "B 2 2 -1bc", "1a-cb"},
      // The double-quote character as an axis mark, last and inside.
      {504, "P 3 2 1", "P 3 2\"", ""},
      {513, "P 3 C 1", "P 3 -2\"c", ""},
      {525, "R -3 C", "-R 3 2\"c", "H"},
      // Monoclinic codes, short symbols and centred descriptions.
      {15, "P 1 2 1", "P 2y", "b"},
      {16, "P 2", "P 2y", "b"},
      {69, "A 1 A 1", "A -2ya", "-b1"},
      {70, "A A", "A -2ya", "-b1"},
      {96, "B 21/M", "-B 2yb", "b"},
      {126, "P 21/C", "-P 2ybc", "b1"},
      {128, "B 21/C", "-B 2ybc", "b1"},
      {162, "I 2/B 1 1", "-I 2xb", "-a3"},
      // Origin-shifted variants carry no code.
      {349, "P M N B:1", "P 2ac 2ab -1ab", ""},
      {351, "P B N M:1", "P 2c 2n -1c", ""},
      {354, "P M C N:1", "P 2bc 2a -1a", ""},
      {365, "C C M B:1", "C 2bc 2n -1ab", ""},
      // Axes of the rhombohedral groups.
      {498, "R 3", "R 3", "H"},
      {499, "R 3:R", "P 3*", "R"},
      {526, "R -3 C:R", "-P 3* 2n", "R"},
      // Cubic origin choices and bar-less symbols.
      {561, "P N -3:1", "P 2 2 3 -1n", "1"},
      {562, "P N -3", "-P 2ab 2bc 3", "2"},
      {563, "P N 3", "-P 2ab 2bc 3", "2"},
      {608, "F D 3 C", "-F 4cvw 2vw 3", "2"},
  };
  for (const texts& e : cases) {
    SCOPED_TRACE("row " + std::to_string(e.row));
    const Spgr_Setting_Type& r = row(e.row);
    EXPECT_EQ(r.hm_symbol, e.hm);
    EXPECT_EQ(r.hall_symbol, e.hall);
    EXPECT_EQ(r.setting_info, e.code);
  }
  EXPECT_EQ(row(478).hm_symbol.size(), 12u);
  EXPECT_EQ(row(507).hall_symbol.size(), 16u);
  EXPECT_EQ(row(540).hall_symbol.size(), 16u);
  EXPECT_EQ(row(504).hall_symbol.back(), '"');
}

// Row 113 stands among the settings of group 13 and describes one of them.
TEST_F(SpgrInfoTable, Row113IsASettingOfGroup13) {
  const Spgr_Setting_Type& r = row(113);
  EXPECT_EQ(r.spg_number, 13);
  EXPECT_EQ(r.hm_symbol, "B 1 2/C 1");
  EXPECT_EQ(r.hall_symbol, "-B 2yc");
  EXPECT_EQ(r.laue_num, 2);
  EXPECT_EQ(r.pg_num, 5);
  EXPECT_EQ(r.asu_24, (std::array<int, 6>{0, 0, 0, 6, 24, 12}));
  EXPECT_EQ(r.setting_info, "b1");
  // The setting of group 15 with these symbols keeps its own row.
  EXPECT_EQ(row(149).hm_symbol, "I 1 2/C 1");
  EXPECT_EQ(row(149).hall_symbol, "-I 2yc");
  EXPECT_EQ(row(149).spg_number, 15);
}

TEST_F(SpgrInfoTable, FirstRowOfANumberIsItsDefaultSetting) {
  std::vector<int> first(231, 0);
  for (int i = 612; i >= 1; --i) first[static_cast<std::size_t>(row(i).spg_number)] = i;
  struct expect_first {
    int number;
    int row;
    const char* hm;
  };
  const expect_first cases[] = {
      {3, 15, "P 1 2 1"},    {5, 23, "C 1 2 1"},    {14, 125, "P 1 21/C 1"},
      {48, 283, "P N N N:1"}, {146, 498, "R 3"},     {200, 559, "P M -3"},
      {221, 589, "P M -3 M"}, {227, 603, "F D -3 M:1"},
  };
  for (const expect_first& e : cases) {
    EXPECT_EQ(first[static_cast<std::size_t>(e.number)], e.row) << e.number;
    EXPECT_EQ(row(e.row).hm_symbol, e.hm);
  }
}

TEST_F(SpgrInfoTable, RowRangesOfTheCrystalSystems) {
  struct range {
    int first_row, last_row, first_number, last_number;
  };
  const range ranges[] = {{1, 14, 1, 2},       {15, 162, 3, 15},    {163, 409, 16, 74},
                          {410, 494, 75, 142}, {495, 526, 143, 167}, {527, 553, 168, 194},
                          {554, 612, 195, 230}};
  for (const range& r : ranges) {
    EXPECT_EQ(row(r.first_row).spg_number, r.first_number);
    EXPECT_EQ(row(r.last_row).spg_number, r.last_number);
    if (r.first_row > 1) {
      EXPECT_EQ(row(r.first_row - 1).spg_number, r.first_number - 1);
    }
  }
}

// Numbers rise and cover 1 to 230; texts are within their widths and well formed.
TEST_F(SpgrInfoTable, EveryRowWellFormed) {
  const std::set<std::string> codes = {
      "",     "b",     "c",     "a",     "b1",    "b2",    "b3",    "c1",    "c2",   "c3",
      "a1",   "a2",    "a3",    "-b1",   "-b2",   "-b3",   "-c1",   "-c2",   "-c3",  "-a1",
      "-a2",  "-a3",   "ba-c",  "cab",   "-cba",  "bca",   "a-cb",  "1",     "2",    "1cab",
      "2cab", "1bca",  "2bca",  "1ba-c", "2ba-c", "1-cba", "2-cba", "1a-cb", "2a-cb", "H",
      "R"};
  std::set<int> numbers;
  std::set<std::string> hm_symbols;
  int previous = 0;
  for (int i = 1; i <= 612; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const Spgr_Setting_Type& r = row(i);
    EXPECT_GE(r.spg_number, previous);
    EXPECT_GE(r.spg_number, 1);
    EXPECT_LE(r.spg_number, 230);
    previous = r.spg_number;
    numbers.insert(r.spg_number);

    const std::string& hm = r.hm_symbol;
    ASSERT_FALSE(hm.empty());
    EXPECT_LE(hm.size(), 12u);
    EXPECT_NE(hm.front(), ' ');
    EXPECT_NE(hm.back(), ' ');
    EXPECT_EQ(hm.find("  "), std::string::npos);
    EXPECT_TRUE(std::none_of(hm.begin(), hm.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    EXPECT_NE(std::string("PABCIRF").find(hm.front()), std::string::npos);
    EXPECT_TRUE(hm_symbols.insert(hm).second) << "repeated " << hm;

    const std::string& hall = r.hall_symbol;
    ASSERT_FALSE(hall.empty());
    EXPECT_LE(hall.size(), 16u);
    EXPECT_NE(hall.back(), ' ');
    const std::size_t lat = hall.front() == '-' ? 1 : 0;
    EXPECT_NE(std::string("PABCIRF").find(hall[lat]), std::string::npos);
    EXPECT_EQ(hall[lat + 1], ' ');

    EXPECT_LE(r.setting_info.size(), 5u);
    EXPECT_EQ(codes.count(r.setting_info), 1u) << r.setting_info;

    // Suffixes and codes agree: ":R" with "R", origin choice 1 with a code "1..." (the
    // origin-shifted variants excepted, which carry none).
    const bool rhombohedral = hm.size() > 2 && hm.compare(hm.size() - 2, 2, ":R") == 0;
    EXPECT_EQ(rhombohedral, r.setting_info == "R");
    const bool origin1 = hm.size() > 2 && hm.compare(hm.size() - 2, 2, ":1") == 0;
    if (!r.setting_info.empty() && r.setting_info[0] == '1') {
      EXPECT_TRUE(origin1);
    }
    if (origin1) {
      EXPECT_TRUE(r.setting_info.empty() || r.setting_info[0] == '1');
    }
  }
  EXPECT_EQ(numbers.size(), 230u);
}

// Laue class and point group follow from the number, the axes and the place of the twofold
// axis in the symbol.
TEST_F(SpgrInfoTable, LaueClassAndPointGroupFollowTheirRules) {
  struct pg_range {
    int first, last, pg;
  };
  const pg_range pg_ranges[] = {
      {1, 1, 1},       {2, 2, 2},       {3, 5, 3},       {6, 9, 4},       {10, 15, 5},
      {16, 24, 6},     {47, 74, 10},    {75, 80, 11},    {81, 82, 12},    {83, 88, 13},
      {89, 98, 14},    {99, 110, 15},   {111, 114, 16},  {115, 120, 17},  {121, 122, 16},
      {123, 142, 18},  {143, 146, 19},  {147, 148, 20},  {149, 149, 24},  {150, 150, 21},
      {151, 151, 24},  {152, 152, 21},  {153, 153, 24},  {154, 155, 21},  {156, 156, 22},
      {157, 157, 25},  {158, 158, 22},  {159, 159, 25},  {160, 161, 22},  {162, 163, 26},
      {164, 167, 23},  {168, 173, 27},  {174, 174, 28},  {175, 176, 29},  {177, 182, 30},
      {183, 186, 31},  {187, 188, 33},  {189, 190, 32},  {191, 194, 34},  {195, 199, 35},
      {200, 206, 36},  {207, 214, 37},  {215, 220, 38},  {221, 230, 39}};
  for (int i = 1; i <= 612; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const Spgr_Setting_Type& r = row(i);
    const int n = r.spg_number;
    int pg = 0;
    if (n >= 25 && n <= 46) {
      // Position of the part that begins with "2" among the three parts after the lattice.
      std::vector<std::string> parts;
      std::size_t pos = 2;
      while (pos < r.hm_symbol.size()) {
        std::size_t end = r.hm_symbol.find(' ', pos);
        if (end == std::string::npos) end = r.hm_symbol.size();
        parts.push_back(r.hm_symbol.substr(pos, end - pos));
        pos = end + 1;
      }
      ASSERT_EQ(parts.size(), 3u);
      int twofold = -1;
      for (int k = 0; k < 3; ++k)
        if (parts[static_cast<std::size_t>(k)][0] == '2') twofold = k;
      pg = twofold == 0 ? 9 : twofold == 1 ? 8 : 7;
    } else {
      for (const pg_range& p : pg_ranges)
        if (n >= p.first && n <= p.last) pg = p.pg;
    }
    // The 45-degree cells of groups 117 and 122 swap -4m2 and -42m (see the rows above).
    if (r.hm_symbol == "C -4 B 2") pg = 16;
    if (r.hm_symbol == "F -4 D 2") pg = 17;
    EXPECT_EQ(r.pg_num, pg);
    const bool rhombohedral = r.setting_info == "R";
    int laue = 0;
    if (pg <= 2) laue = 1;
    else if (pg <= 5) laue = 2;
    else if (pg <= 10) laue = 3;
    else if (pg <= 13) laue = 4;
    else if (pg <= 18) laue = 5;
    else if (pg <= 20) laue = rhombohedral ? 6 : 8;
    else if (pg <= 23) laue = rhombohedral ? 7 : 9;
    else if (pg <= 26) laue = 10;
    else if (pg <= 29) laue = 11;
    else if (pg <= 34) laue = 12;
    else if (pg <= 36) laue = 13;
    else laue = 14;
    EXPECT_EQ(r.laue_num, laue);
  }
  EXPECT_EQ(row(509).laue_num, 9);
  EXPECT_EQ(row(510).laue_num, 7);
}

// Each box has positive extents and holds at least 1/N of the cell, N being the number of
// general positions: the order of the point group times the centring translations.
TEST_F(SpgrInfoTable, BoxesHoldAtLeastOneNthOfTheCell) {
  const int pg_order[40] = {0,  1,  2,  2,  2,  4,  4,  4,  4,  4,  8,  4,  4,  8,
                            8,  8,  8,  8,  16, 3,  6,  6,  6,  12, 6,  6,  12, 6,
                            6,  12, 12, 12, 12, 12, 24, 12, 24, 24, 24, 48};
  for (int i = 1; i <= 612; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const Spgr_Setting_Type& r = row(i);
    ASSERT_GE(r.pg_num, 1);
    ASSERT_LE(r.pg_num, 39);
    const char lattice = r.hall_symbol[r.hall_symbol[0] == '-' ? 1 : 0];
    const int centring = lattice == 'P' ? 1 : lattice == 'R' ? 3 : lattice == 'F' ? 4 : 2;
    const int n_general = pg_order[r.pg_num] * centring;
    long volume = 1;
    for (int k = 0; k < 3; ++k) {
      const std::size_t lower = static_cast<std::size_t>(k);
      const int extent = r.asu_24[lower + 3] - r.asu_24[lower];
      EXPECT_GT(extent, 0);
      EXPECT_LE(extent, 24);
      volume *= extent;
    }
    EXPECT_GE(volume * n_general, 24L * 24 * 24);
  }
}

// A row written with its H-M symbol alone (short monoclinic, bar-less cubic) repeats every
// other column of the row before it.
TEST_F(SpgrInfoTable, ShortAndBarlessRowsRepeatThePreviousRow) {
  auto without = [](std::string s, const std::string& what) {
    for (std::size_t p; (p = s.find(what)) != std::string::npos;) s.erase(p, what.size());
    return s;
  };
  int short_rows = 0, barless_rows = 0;
  for (int i = 2; i <= 612; ++i) {
    const Spgr_Setting_Type& r = row(i);
    const Spgr_Setting_Type& before = row(i - 1);
    const bool is_short = r.spg_number <= 15 && r.hm_symbol == without(before.hm_symbol, " 1") &&
                          r.hm_symbol != before.hm_symbol;
    const bool is_barless = r.spg_number >= 195 && r.hm_symbol.find('-') == std::string::npos &&
                            r.hm_symbol == without(before.hm_symbol, "-") &&
                            r.hm_symbol != before.hm_symbol;
    if (!is_short && !is_barless) continue;
    SCOPED_TRACE("row " + std::to_string(i));
    short_rows += is_short;
    barless_rows += is_barless;
    EXPECT_EQ(r.spg_number, before.spg_number);
    EXPECT_EQ(r.hall_symbol, before.hall_symbol);
    EXPECT_EQ(r.laue_num, before.laue_num);
    EXPECT_EQ(r.pg_num, before.pg_num);
    EXPECT_EQ(r.asu_24, before.asu_24);
    EXPECT_EQ(r.setting_info, before.setting_info);
  }
  EXPECT_EQ(short_rows, 38);
  EXPECT_EQ(barless_rows, 17);
}

TEST_F(SpgrInfoTable, DoubleQuoteAxisMarkInTwelveRows) {
  std::vector<int> with_mark;
  for (int i = 1; i <= 612; ++i)
    if (row(i).hall_symbol.find('"') != std::string::npos) with_mark.push_back(i);
  EXPECT_EQ(with_mark,
            (std::vector<int>{504, 506, 508, 509, 511, 513, 515, 517, 521, 522, 523, 525}));
}

// Rows sharing a Hall symbol: the repeated short and bar-less rows, and the origin-1 pairs of
// group 68, where a search by Hall symbol stops at the first.
TEST_F(SpgrInfoTable, SharedHallSymbols) {
  std::map<std::string, int> first_row;
  std::vector<std::pair<int, int>> shared;
  for (int i = 1; i <= 612; ++i) {
    const auto [it, inserted] = first_row.emplace(row(i).hall_symbol, i);
    if (!inserted && row(i - 1).hall_symbol != row(i).hall_symbol) {
      shared.emplace_back(it->second, i);
    }
  }
  EXPECT_EQ(shared, (std::vector<std::pair<int, int>>{{382, 384}, {386, 388}, {390, 392}}));
  EXPECT_EQ(row(first_row.at("C 2 2 -1bc")).hm_symbol, "C C C A:1");
}

// The rows are constant data: no caller can change what another reads, and a row held stays in
// place with the same values through every build and release.
TEST_F(SpgrInfoTable, LifeCycle) {
  static_assert(std::is_const_v<std::remove_reference_t<decltype((*Spgr_Info)[0])>>);
  KSX_Symmetry_Tables::remove_spgr_info();
  KSX_Symmetry_Tables::remove_spgr_info();  // releasing an absent table does nothing
  EXPECT_FALSE(Spgr_Info.has_value());

  KSX_Symmetry_Tables::set_spgr_info();
  ASSERT_TRUE(Spgr_Info.has_value());
  ASSERT_EQ(Spgr_Info->size(), 612u);
  const std::vector<Spgr_Setting_Type> first_build = *Spgr_Info;
  const Spgr_Setting_Type* storage = Spgr_Info->data();
  const Spgr_Setting_Type& held = (*Spgr_Info)[556];

  // A later call keeps the same rows in the same storage; a held row stays valid.
  KSX_Symmetry_Tables::set_spgr_info();
  EXPECT_EQ(Spgr_Info->data(), storage);
  EXPECT_EQ(held.asu_24, (std::array<int, 6>{0, 0, -12, 12, 12, 12}));
  EXPECT_EQ((*Spgr_Info)[0].hm_symbol, "P 1");

  // Released and built again: the same rows.
  KSX_Symmetry_Tables::remove_spgr_info();
  EXPECT_FALSE(Spgr_Info.has_value());
  KSX_Symmetry_Tables::set_spgr_info();
  ASSERT_TRUE(Spgr_Info.has_value());
  EXPECT_EQ(Spgr_Info->data(), storage);
  EXPECT_EQ(held.asu_24, (std::array<int, 6>{0, 0, -12, 12, 12, 12}));
  ASSERT_EQ(Spgr_Info->size(), first_build.size());
  for (std::size_t i = 0; i < first_build.size(); ++i) {
    const Spgr_Setting_Type& a = first_build[i];
    const Spgr_Setting_Type& b = (*Spgr_Info)[i];
    EXPECT_TRUE(a.spg_number == b.spg_number && a.hm_symbol == b.hm_symbol &&
                a.hall_symbol == b.hall_symbol && a.laue_num == b.laue_num &&
                a.pg_num == b.pg_num && a.asu_24 == b.asu_24 && a.setting_info == b.setting_info)
        << "row " << i + 1;
  }
}

}  // namespace
