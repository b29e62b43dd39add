// Laue classes, point groups, rotation orders and lookups, and crystal systems of rotation sets.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;
using Rot3 = std::array<std::array<int, 3>, 3>;

// Parses only the rotation part; a translation in the text is dropped. A failed read is a
// non-fatal check, so the caller still receives whatever r then holds, with the text named in the
// failure message.
Rot3 rot(const std::string& text) {
  Rot3 r{};
  read_xsym(text, 1, r);
  EXPECT_FALSE(Symm_Error) << text;
  return r;
}

// A group record holding the given operators as its reduced set.
SpaceGroup_Type group(const std::vector<std::string>& ops, int centred, bool hexagonal) {
  // Only the operator count, Centred, Hexagonal and the operators are filled in; other members
  // stay default constructed, so get_laue_pg has to reach its answer from these. The operators go
  // straight into g.Ops by index, so a list must fit the storage that the record already has.
  SpaceGroup_Type g;
  g.Num_Ops = static_cast<int>(ops.size());
  g.Centred = centred;
  g.Hexagonal = hexagonal;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    read_xsym(ops[i], 1, g.Ops[i].Rotation, g.Ops[i].Translation);
    EXPECT_FALSE(Symm_Error) << ops[i];
  }
  return g;
}

// The number lookups accept more than one spelling for a class ("m3m" and "m-3m" both give 14),
// compare case-sensitively, ignore trailing blanks and return 0 for an unknown symbol. The reverse
// lookups signal a bad number through Symm_Error instead and leave the string as it was.
TEST(SymmetryLaueTables, SymbolsAndNumbers) {
  EXPECT_EQ(get_laue_num("m3m"), 14);
  EXPECT_EQ(get_laue_num("m-3m"), 14);
  EXPECT_EQ(get_laue_num("m3"), 13);
  EXPECT_EQ(get_laue_num("M-3M"), 0);
  EXPECT_EQ(get_laue_num("-3m1"), 9);
  EXPECT_EQ(get_laue_num("-3m R"), 7);
  EXPECT_EQ(get_laue_num(" -1"), 0);  // leading blanks matter
  EXPECT_EQ(get_pointgroup_num("-6m2"), 33);
  EXPECT_EQ(get_pointgroup_num("-6m2  "), 33);
  EXPECT_EQ(get_pointgroup_num("xyz"), 0);

  std::string s = "keep";
  get_pointgroup_str(24, s);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(s, "312");
  for (int bad : {0, 40}) {
    s = "keep";
    get_pointgroup_str(bad, s);
    EXPECT_TRUE(Symm_Error);
    EXPECT_EQ(Symm_Error_Text, " Point Group Number Incorrect");
    EXPECT_EQ(s, "keep");
  }
  get_laue_str(6, s);
  EXPECT_EQ(s, "-3 R");
  // The string expected after this failure is the "-3 R" written by the successful call just
  // before, so the order of the two calls matters.
  get_laue_str(17, s);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Laue Number Incorrect");
  EXPECT_EQ(s, "-3 R");
}

// A crystallographic rotation's type follows from determinant and trace: traces 3, 2, 1, 0 and -1
// of a proper rotation mean orders 1, 6, 4, 3 and 2, and determinant -1 makes the type negative.
// For "-x+y,-x,-z" the determinant is -1 and the trace -2; the negated matrix has trace 2, hence
// -6.
TEST(SymmetryLaueRotations, OrderAndTableLookup) {
  struct Case {
    std::string text;
    int type;
  };
  const std::vector<Case> cases = {
      {"x,y,z", 1},       {"-x,-y,-z", -1}, {"-x,-y,z", 2},    {"x,y,-z", -2},
      {"-y,x-y,z", 3},    {"-x+y,-x,-z", -6}, {"y,-x+y,-z", -3}, {"-y,x,z", 4},
      {"y,-x,-z", -4},    {"x-y,x,z", 6},   {"z,x,y", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(axes_rotation(rot(c.text)), c.type) << c.text;
  // A singular matrix has no type and yields 0, as does the matrix with determinant 2 below.
  EXPECT_EQ(axes_rotation(Rot3{}), 0);
  EXPECT_EQ(axes_rotation(Rot3{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}} ), -2);
  EXPECT_EQ(axes_rotation(Rot3{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), 0);

  // 99 is a start value that no search below should leave behind. The sign of a result tells which
  // matrix matched: the inversion is minus the identity at entry 1, so it gives -1, and "y,x,z"
  // gives -34 because its negative "-y,-x,-z" is entry 34.
  int isym = 99;
  searchop(rot("-x,-y,-z"), 1, 24, isym);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(isym, -1);
  searchop(rot("-y,x-y,z"), 25, 36, isym);
  EXPECT_EQ(isym, 26);
  searchop(rot("y,x,z"), 25, 36, isym);
  EXPECT_EQ(isym, -34);
  // The matrix found at entry 26 above is absent from entries 1 to 24, so a failed search resets
  // isym to 0 as well as raising the error.
  searchop(rot("-y,x-y,z"), 1, 24, isym);
  EXPECT_EQ(isym, 0);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space "
            "group P m -3 m");
  // The wording of the error depends on the range searched: 1 to 24 names one space group, this
  // range names two.
  searchop(rot("-y,x-y,z"), 1, 20, isym);
  EXPECT_EQ(Symm_Error_Text,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space "
            "group P m -3 m or P 6/m m m");
  // An empty range keeps a value already found.
  isym = 7;
  // With the start past the end no entry is compared, yet the error left by the preceding search
  // is still cleared.
  searchop(rot("x,y,z"), 5, 4, isym);
  EXPECT_EQ(isym, 7);
  EXPECT_FALSE(Symm_Error);
}

// One row for the table tests of get_laue_pg. A centred value of 2 says that the inversion belongs
// to the group even if ops omits it: "x,y,z" alone gives point group 1 with centred 1, but -1 with
// centred 2.
struct Laue_Case {
  const char* name;
  std::vector<std::string> ops;
  int centred;
  bool hexagonal;
  const char* laue;
  const char* pg;
};

// Rows sharing a Laue class check that the axis directions are told apart. In P 21 m a the twofold
// "x+1/2,-y,-z" lies along a and the mirrors are normal to b and c, giving "2mm" rather than
// "mm2". The hexagonal flag matters too: threefold groups on rhombohedral axes pass false and
// expect the classes ending in R.
TEST(SymmetryLaueClass, KnownGroups) {
  const std::vector<Laue_Case> cases = {
      {"P 1", {"x,y,z"}, 1, false, "-1", "1"},
      {"P -1", {"x,y,z"}, 2, false, "-1", "-1"},
      {"P 21/c", {"x,y,z", "-x,y+1/2,-z+1/2"}, 2, false, "2/m", "2/m"},
      {"P 21", {"x,y,z", "-x,y+1/2,-z"}, 1, false, "2/m", "2"},
      {"P c", {"x,y,z", "x,-y,z+1/2"}, 1, false, "2/m", "m"},
      {"P 21 21 21", {"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z"}, 1, false,
       "mmm", "222"},
      {"P m a 21", {"x,y,z", "-x,-y,z+1/2", "x+1/2,-y,z", "-x+1/2,y,z"}, 1, false, "mmm", "mm2"},
      {"P 21 m a", {"x,y,z", "x+1/2,-y,-z", "x,-y,z", "x+1/2,y,-z"}, 1, false, "mmm", "2mm"},
      {"P m 21 b", {"x,y,z", "-x,y+1/2,-z", "-x,y,z", "x,y+1/2,-z"}, 1, false, "mmm", "m2m"},
      {"P n m a", {"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z", "x+1/2,-y+1/2,-z+1/2"}, 2, false,
       "mmm", "mmm"},
      {"P 4", {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}, 1, false, "4/m", "4"},
      {"P -4", {"x,y,z", "y,-x,-z", "-x,-y,z", "-y,x,-z"}, 1, false, "4/m", "-4"},
      {"P -4 2 m",
       {"x,y,z", "y,-x,-z", "-y,x,-z", "x,-y,-z", "-x,y,-z", "-x,-y,z", "-y,-x,z", "y,x,z"}, 1,
       false, "4/mmm", "-42m"},
      {"P 4 m m",
       {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z", "x,-y,z", "-x,y,z", "-y,-x,z", "y,x,z"}, 1, false,
       "4/mmm", "4mm"},
      {"P 3", {"x,y,z", "-y,x-y,z", "-x+y,-x,z"}, 1, true, "-3", "3"},
      {"R 3 :R", {"x,y,z", "z,x,y", "y,z,x"}, 1, false, "-3 R", "3"},
      {"R 3 2 :R", {"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-z,-y,-x", "-x,-z,-y"}, 1, false,
       "-3m R", "32"},
      {"P 3 2 1", {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "x-y,-y,-z", "-x,-x+y,-z", "y,x,-z"}, 1,
       true, "-3m1", "32"},
      {"P 3 1 2", {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 1,
       true, "-31m", "312"},
      {"P 3 m 1", {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x+y,y,z", "x,x-y,z", "-y,-x,z"}, 1, true,
       "-3m1", "3m"},
      {"P 3 1 m", {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,z", "x-y,-y,z", "-x,-x+y,z"}, 1, true,
       "-31m", "31m"},
      {"P -3 1 m", {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 2,
       true, "-31m", "-31m"},
      {"P -3 m 1 (mirrors in the reduced set)",
       {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x+y,y,z", "x,x-y,z", "-y,-x,z"}, 2, true, "-3m1",
       "-3m"},
      {"P 6", {"x,y,z", "x-y,x,z", "-y,x-y,z", "-x,-y,z", "-x+y,-x,z", "y,-x+y,z"}, 1, true,
       "6/m", "6"},
      {"P -6 2 m",
       {"x,y,z", "-x+y,-x,-z", "-y,x-y,-z", "-y,x-y,z", "-x+y,-x,z", "x-y,-y,-z", "-x,-x+y,-z",
        "y,x,-z", "x,y,-z", "y,x,z", "x-y,-y,z", "-x,-x+y,z"},
       1, true, "6/mmm", "-62m"},
      {"P -6 m 2",
       {"x,y,z", "-x+y,-x,-z", "-y,x-y,-z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z",
        "x,x-y,-z", "-x+y,y,z", "x,x-y,z", "x,y,-z", "-y,-x,z"},
       1, true, "6/mmm", "-6m2"},
      {"P 2 3",
       {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z", "z,x,y", "z,-x,-y", "-z,-x,y", "-z,x,-y",
        "y,z,x", "-y,z,-x", "y,-z,-x", "-y,-z,x"},
       1, false, "m-3", "23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The question marks match no expected symbol, so an output left unwritten fails the
    // comparison.
    std::string laue = "?", pg = "?";
    get_laue_pg(group(c.ops, c.centred, c.hexagonal), laue, pg);
    EXPECT_FALSE(Symm_Error) << Symm_Error_Text;
    EXPECT_EQ(laue, c.laue);
    EXPECT_EQ(pg, c.pg);
  }
}

// Several rows are reorderings of groups in KnownGroups. P -6 2 m there lists "x-y,-y,-z" before
// "-x,-x+y,-z"; here the two are swapped and the answer must still be "-62m". A classification
// that stopped at the first twofold axis would depend on that swap.
TEST(SymmetryLaueClass, PairsFollowTheOperatorsWhateverTheirOrder) {
  // The symmetry direction of the first twofold axis or mirror in list order does not decide.
  const std::vector<Laue_Case> cases = {
      {"P -4 m 2, m normal to b first",
       {"x,y,z", "y,-x,-z", "-y,x,-z", "-x,-y,z", "x,-y,z", "-x,y,z", "y,x,-z", "-y,-x,-z"}, 1,
       false, "4/mmm", "-4m2"},
      {"P -6 2 m, twofold along b first",
       {"x,y,z", "-x+y,-x,-z", "-y,x-y,-z", "-y,x-y,z", "-x+y,-x,z", "-x,-x+y,-z", "x-y,-y,-z",
        "y,x,-z", "x,y,-z", "y,x,z", "x-y,-y,z", "-x,-x+y,z"},
       1, true, "6/mmm", "-62m"},
      {"P 3 1 2, twofold along [120] first",
       {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x+y,y,-z", "-y,-x,-z", "x,x-y,-z"}, 1, true, "-31m",
       "312"},
      {"P 3 1 m, mirror normal to [210] first",
       {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x,-x+y,z", "y,x,z", "x-y,-y,z"}, 1, true, "-31m",
       "31m"},
      // The tetragonal C-cell description of P -4 b 2: twofold axes along its own cell edges.
      {"C -4 2b",
       {"x,y,z", "y,-x,-z", "-y,x,-z", "x+1/2,-y,-z", "-x+1/2,y,-z", "-x,-y,z", "-y+1/2,-x,z",
        "y+1/2,x,z"},
       1, false, "4/mmm", "-42m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string laue, pg;
    get_laue_pg(group(c.ops, c.centred, c.hexagonal), laue, pg);
    EXPECT_FALSE(Symm_Error) << Symm_Error_Text;
    EXPECT_EQ(laue, c.laue);
    EXPECT_EQ(pg, c.pg);
  }
}

TEST(SymmetryLaueClass, FullOperatorListGivesTheSameClassAsTheReducedSet) {
  // P 21/c as a full list with the inversion, and C 2/c with its centring copies.
  const std::vector<std::string> p21c = {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"};
  // The list already contains "-x,-y,-z" while centred is 2, so each rotation is present both
  // directly and through the inversion. Operators that differ only by the inversion must not count
  // twice, or the group would look twice as large as 2/m.
  std::string laue, pg;
  get_laue_pg(group(p21c, 2, false), laue, pg);
  EXPECT_EQ(laue, "2/m");
  EXPECT_EQ(pg, "2/m");
  std::vector<std::string> c2c = {"x,y,z", "-x,y,-z+1/2", "-x,-y,-z", "x,-y,z+1/2"};
  // The bound is fixed at four because the vector grows inside the loop. The copies keep the
  // original translations instead of adding the centring shift, which is enough here since the
  // class depends on rotations: eight operators, four distinct rotations.
  for (int k = 0; k < 4; ++k) c2c.push_back(c2c[k] + "");  // centring copies repeat rotations
  get_laue_pg(group(c2c, 2, false), laue, pg);
  EXPECT_EQ(laue, "2/m");
  EXPECT_EQ(pg, "2/m");
}

TEST(SymmetryLaueClass, Errors) {
  std::string laue = "x", pg = "y";
  // A default record has no operators. Unlike the lookups by number, this failure overwrites both
  // outputs with empty strings.
  get_laue_pg(SpaceGroup_Type{}, laue, pg);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " No symmetry operators are given");
  EXPECT_EQ(laue, "");
  EXPECT_EQ(pg, "");

  SpaceGroup_Type g = group({"x,y,z"}, 1, false);
  // The count is raised by hand because group() counted a single text; without it the second
  // operator would not be looked at.
  g.Num_Ops = 2;
  // The determinant is -1, which alone would be acceptable, but the trace is 2. The negated matrix
  // then has trace -2, below the least value of -1 that a proper rotation can have.
  g.Ops[1].Rotation = {{{0, 1, 0}, {1, 1, 0}, {0, 0, 1}}};  // of no crystallographic type
  get_laue_pg(g, laue, pg);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Rotation Not Determined");
}

TEST(SymmetryCrystalSystem, FromRotationsAndTexts) {
  struct Case {
    std::vector<std::string> ops;
    int index;
    const char* letter;
  };
  // These are the 24 proper rotations of the cube, one text for each.
  const std::vector<std::string> pm3m = {
      "x,y,z",   "x,-z,y",   "x,z,-y",   "z,y,-x",  "-z,y,x",  "-y,x,z",   "y,-x,z",  "z,x,y",
      "y,z,x",   "-y,-z,x",  "z,-x,-y",  "-y,z,-x", "-z,-x,y", "-z,x,-y",  "y,-z,-x", "x,-y,-z",
      "-x,y,-z", "-x,-y,z",  "y,x,-z",   "-y,-x,-z", "z,-y,x", "-z,-y,-x", "-x,z,y",  "-x,-z,-y"};
  std::vector<std::string> pm3m_full = pm3m;
  for (const auto& t : pm3m) {
    SymOp_Type o;
    read_xsym(t, 1, o.Rotation, o.Translation);
    // Negating all nine entries multiplies the rotation by the inversion, so "x,-z,y" becomes
    // "-x,z,-y". Written back as text, these improper partners bring the full list to 48
    // operators.
    for (auto& row : o.Rotation) {
      for (int& e : row) e = -e;
    }
    std::string text;
    get_symsymbi(o.Rotation, o.Translation, text);
    pm3m_full.push_back(text);
  }
  // Trigonal and hexagonal sets share the letter "h" and differ only in the index, 5 against 6, so
  // both outputs are needed to tell systems apart. An empty list counts as triclinic and is no
  // error.
  const std::vector<Case> cases = {
      {pm3m, 7, "c"},
      {pm3m_full, 7, "c"},  // a full list with the inversion is classified like its reduced set
      {{"x,y,z", "x-y,x,z", "-y,x-y,z", "-x,-y,z", "-x+y,-x,z", "y,-x+y,z", "y,x,-z", "x-y,-y,-z",
        "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"},
       6, "h"},
      {{"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-z,-y,-x", "-x,-z,-y"}, 5, "h"},
      {{"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}, 4, "t"},
      {{"x,y,z", "-x,-y,z", "x,-y,z", "-x,y,z"}, 3, "o"},
      {{"x,y,z", "-x,y,-z"}, 2, "m"},
      // the full list of C 2: each rotation comes twice, with the centring copy
      {{"x,y,z", "-x,y,-z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z"}, 2, "m"},
      {{"x,y,z", "x,-y,z"}, 2, "m"},
      {{"x,y,z", "-x,-y,-z"}, 1, "a"},
      {{}, 1, "a"},
  };
  for (const auto& c : cases) {
    int index = 0;
    std::string letter = "?";
    get_crystal_system(static_cast<int>(c.ops.size()), c.ops, index, letter);
    EXPECT_FALSE(Symm_Error) << Symm_Error_Text;
    EXPECT_EQ(index, c.index) << c.ops.size() << " operators";
    EXPECT_EQ(letter, c.letter);
    std::vector<Rot3> rots;
    // The same operators go through the matrix form, which must agree on the index. Translations
    // are lost here, so the four texts of C 2 become two rotations, each present twice.
    for (const auto& t : c.ops) rots.push_back(rot(t));
    int index_r = 0;
    std::string letter_r;
    get_crystal_system_r_op(static_cast<int>(rots.size()), rots, index_r, letter_r);
    EXPECT_EQ(index_r, c.index);
  }
}

TEST(SymmetryCrystalSystem, WrongRotationsLeaveTheOutputs) {
  int index = 9;
  std::string letter = "q";
  std::vector<Rot3> rots = {rot("x,y,z"), Rot3{}};
  // Symm_Error is shared state that outlives a call, so it is cleared first to make the flag
  // checked next come from the classification.
  init_err_symm();
  get_crystal_system_r_op(2, rots, index, letter);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Axes rotation wrong");
  EXPECT_EQ(index, 9);
  EXPECT_EQ(letter, "q");
  // The start values 9 and "q" are no valid results, so finding them unchanged shows that a
  // rejected set writes nothing.
  rots[1] = {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};  // determinant 2
  get_crystal_system_r_op(2, rots, index, letter);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(index, 9);
  // A text that cannot be read stops with the reader's message.
  index = 9;
  const std::vector<std::string> texts = {"x,y,z", "x;y;z"};
  get_crystal_system_r_st(2, texts, index, letter);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Invalid character... ; in operator string");
  EXPECT_EQ(index, 9);
  // An unreadable text before a readable one: the failure is not lost when the next is read.
  index = 9;
  // The zero denominator is reported as an invalid "/" character rather than as a division error.
  const std::vector<std::string> broken_first = {"-x,-y,z+1/0", "x,y,z"};
  get_crystal_system_r_st(2, broken_first, index, letter);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Invalid character... / in operator string");
  EXPECT_EQ(index, 9);
}

}  // namespace
