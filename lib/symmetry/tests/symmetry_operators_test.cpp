// Symmetry operators: operator texts read and written, products and inverses, lattice
// translations, symmetry codes and setting texts.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;
using Rot3 = std::array<std::array<int, 3>, 3>;
using Vec3 = std::array<double, 3>;

// A text that fails to parse is recorded by EXPECT_FALSE but does not stop the test, so the caller
// goes on with whatever was read. The helper is for texts that must be accepted; tests of refused
// texts call read_xsym themselves and look at Symm_Error.
SymOp_Type op(const std::string& text) {
  SymOp_Type o;
  read_xsym(text, 1, o.Rotation, o.Translation);
  EXPECT_FALSE(Symm_Error) << text << ": " << Symm_Error_Text;
  return o;
}

std::string text_of(const SymOp_Type& o) {
  std::string t;
  get_symsymbi(o.Rotation, o.Translation, t);
  return t;
}

void expect_vec(const Vec3& v, const Vec3& expected, double tol = 1e-6) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], expected[i], tol) << "component " << i;
}

TEST(SymmetryOperatorText, ReadsRowsAndTranslations) {
  const SymOp_Type hex = op("-y+1/2, x-y, z+1/3");
  // Each field gives one row, with the factors of x, y and z in columns 0, 1 and 2: the second
  // field, x-y, becomes {1, -1, 0}.
  EXPECT_EQ(hex.Rotation, (Rot3{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}));
  expect_vec(hex.Translation, {0.5, 0.0, 1.0 / 3.0});

  EXPECT_EQ(op("X,Y,Z").Rotation, op("x,y,z").Rotation);
  expect_vec(op("x,y,z").Translation, {0, 0, 0});

  // The sign of a constant is the sign in force at its digits; decimals and chained fractions.
  expect_vec(op("1/2-x,y,z").Translation, {0.5, 0, 0});
  expect_vec(op("x-0.25,y,z").Translation, {-0.25, 0, 0});
  // Chained divisions go from left to right: (1/2)/2 = 0.25, where grouping from the right would
  // give 1.
  expect_vec(op("x+1/2/2,y,z").Translation, {0.25, 0, 0});
  // Two-digit denominators and numerators.
  expect_vec(op("x+5/12,y-1/24,z+15/8").Translation, {5.0 / 12, -1.0 / 24, 15.0 / 8});
  // A factor after a constant does not change the constant's sign.
  const SymOp_Type f = op("1/2-2x,y,z");
  // The -2 belongs to x and the minus before it must not reach back to the 1/2, so the row gets -2
  // while the translation stays +0.5.
  EXPECT_EQ(f.Rotation[0], (std::array<int, 3>{-2, 0, 0}));
  EXPECT_NEAR(f.Translation[0], 0.5, 1e-12);
  // "*" separates like ",", and blanks are skipped.
  EXPECT_EQ(op(" -x * -y * z ").Rotation, (Rot3{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  // The start position is 1-based.
  Rot3 r{};
  Vec3 t{};
  // Position 6 is the minus sign: SYMM fills positions 1 to 4 and the blank is position 5. A start
  // counted from 0 would drop the sign and read x.
  read_xsym("SYMM -x,y+1/2,-z", 6, r, t);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(r, (Rot3{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
  expect_vec(t, {0, 0.5, 0});
}

TEST(SymmetryOperatorText, WrittenTextsReadBackToTheSameText) {
  // Each entry is already in the form the writer produces, because the comparison is between texts
  // and not between matrices. Translations keep their sign and size, as in -15/8, and determinants
  // other than 1 or -1 are accepted: y,-x+y,3z has determinant 3.
  const std::vector<std::string> texts = {
      "x,y,z",
      "-x,y+1/2,-z",
      "-2x+y,-x-y,z",
      "-y,x-y,z+1/3",
      "-x+y,-x,z+2/3",
      "x-y,x,z+1/6",
      "y,-x+y,-z+5/6",
      "y,-x+y,3z",
      "x+1/4,y+3/4,z+5/8",
      "-x+5/12,-y+7/12,z+1/24",
      "x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8",
      "-z+1/2,x,-y+3/4",
  };
  // The trace names the text in the failure output, which matters because op and the comparison
  // can both fail inside the loop.
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(text_of(op(text)), text);
  }
}

TEST(SymmetryOperatorText, ParserErrors) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Messages are compared whole, including the leading blank. Only a zero determinant makes an
  // operator wrong here: x,x,z has two equal rows, so nothing can invert it.
  const std::vector<Case> cases = {
      {"x;y;z", " Invalid character... ; in operator string"},
      {"x,,z", " Blank operator field"},
      {"", " Blank operator field"},
      {"x,y,", " Blank operator field"},
      {"x,x,z", " The above operator is wrong: x,x,z"},
      // A text that ends inside a field repeats it: x,y,y has no inverse.
      {"x,y", " The above operator is wrong: x,y"},
      {"x+1/0,y,z", " Invalid character... / in operator string"},
      // Digits beyond the range of reals, in a constant or a denominator.
      {"x,y,z+" + std::string(400, '9'), " Number out of range in operator string"},
      {"x,y,z+1/" + std::string(400, '9'), " Number out of range in operator string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Rotation and translation start from zero for each case, so values left by one refused text
    // cannot reach the next.
    Rot3 r{};
    Vec3 t{};
    read_xsym(c.text, 1, r, t);
    EXPECT_TRUE(Symm_Error);
    EXPECT_EQ(Symm_Error_Text, c.message);
  }
  // Without the determinant check a position text such as x,x,x is read.
  Rot3 r{};
  // The translation is optional, and a null pointer means it is not wanted. The last argument
  // turns the determinant check off; with it on, the three equal rows would be refused as x,x,z is
  // above.
  read_xsym("x,x,x", 1, r, nullptr, false);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(r, (Rot3{{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}}));
  // A denominator of more digits than an integer holds is read as the real it is.
  Vec3 t{};
  read_xsym("x,y,z+1/12345678901", 1, r, t);
  EXPECT_FALSE(Symm_Error);
  // The value is about 8.1e-11, so the usual tolerance of 1e-6 would accept zero as well. The
  // bound of 1e-20 is what makes this check meaningful.
  EXPECT_NEAR(t[2], 1.0 / 12345678901.0, 1e-20);
  // What was read before an error stays.
  read_xsym("-x,y;z", 1, r);
  EXPECT_TRUE(Symm_Error);
  // The first row is stored when its field is complete, before the semicolon is met in the second.
  // The -1 must come from this call, since the call before it left +1 there.
  EXPECT_EQ(r[0], (std::array<int, 3>{-1, 0, 0}));
}

TEST(SymmetryOperatorText, IntegerOperatorTextDetails) {
  struct Case {
    Rot3 rot;
    Vec3 tr;
    std::string text;
  };
  const Rot3 id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Rot3 zero_row{{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
  // The writer does not refuse a singular matrix: a zero row with no translation gives an empty
  // field, x,,z, which read_xsym would reject as blank. Whole cells are kept too, so 1.0 is
  // written as +1 and 1.25 as +5/4.
  const std::vector<Case> cases = {
      {id, {0, 0, 0}, "x,y,z"},
      {id, {0.0002, 0, 0}, "x,y,z"},        // not above the tolerance
      {id, {0.0003, 0, 0}, "x***/**,y,z"},  // no small fraction
      {id, {1.0, -0.5, 1.25}, "x+1,y-1/2,z+5/4"},
      {zero_row, {0, 0.5, 0}, "x,1/2,z"},
      {zero_row, {0, 0, 0}, "x,,z"},
      {{{{0, 2, 0}, {-2, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, "2y,-2x,z"},
      {{{{1, 2, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "x+2y,y,z"},
  };
  for (const auto& c : cases) {
    std::string t;
    get_symsymbi(c.rot, c.tr, t);
    EXPECT_EQ(t, c.text);
  }
  // A short field is cut before the blanks of the fraction fields are removed.
  std::string t;
  get_symsymbi(id, {0.5, 0.5, 0.5}, t, 10);
  // Cutting the finished text x+1/2,y+1/2,z+1/2 at ten characters would give x+1/2,y+1/ instead.
  // The limit therefore counts the padded fields, and a caller must allow for more room than the
  // final text takes.
  EXPECT_EQ(t, "x+1/2,");
}

TEST(SymmetryOperatorText, RealRotationText) {
  struct Case {
    std::array<std::array<double, 3>, 3> rot;
    Vec3 tr;
    std::string text;
  };
  // Factors are written as fractions after the letter, so 1.5 becomes 3x/2. Unlike get_symsymbi,
  // this writer puts 0 for a row with neither factor nor translation, and a translation in a zero
  // row stands alone, as 1/4 does.
  const std::vector<Case> cases = {
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "x,y,z"},
      {{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 0}, "-y,x-y,z"},
      {{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5, 0}, "-x,y+1/2,-z"},
      {{{{0.5, 0, 0}, {1.5, 0, 0}, {0, -0.5, 0.5}}}, {0, 0, 0}, "x/2,3x/2,-y/2+z/2"},
      {{{{1, 0, 0}, {1, 0, 0}, {0, 0, 0}}}, {0, 0, 0.25}, "x,x,1/4"},
      {{{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0, 0, 0}, "0,y,0"},
  };
  for (const auto& c : cases) {
    std::string t;
    get_symsymbr(c.rot, c.tr, t);
    EXPECT_EQ(t, c.text);
  }
}

TEST(SymmetryOperatorAlgebra, ProductsAndComparisons) {
  const SymOp_Type screw = op("-x,-y,z+1/2");
  // Applying the screw twice turns z into z+1/2 and then z+1. product_symop keeps that whole cell,
  // while sym_prod removes it unless its third argument is false.
  const SymOp_Type square = product_symop(screw, screw);
  EXPECT_EQ(square.Rotation, op("x,y,z").Rotation);
  expect_vec(square.Translation, {0, 0, 1});
  expect_vec(sym_prod(screw, screw).Translation, {0, 0, 0});
  expect_vec(sym_prod(screw, screw, false).Translation, {0, 0, 1});
  // The second operator acts first.
  EXPECT_EQ(text_of(product_symop(op("-y,x,z"), op("x+1/2,y,z"))), "-y,x+1/2,z");
  // By component: -0.2 + 1/2 = 0.3, then 0.1 - 0.2 = -0.1, then 0.3 + 1/3. The negative result
  // shows that the point is not brought back into the cell.
  expect_vec(applyso(op("-y+1/2,x-y,z+1/3"), {0.1, 0.2, 0.3}), {0.3, -0.1, 0.3 + 1.0 / 3});

  const SymOp_Type a = op("x,y,z");
  const SymOp_Type b = op("x+1,y,z");
  EXPECT_FALSE(equal_symop(a, b));
  EXPECT_TRUE(equal_symop(a, op("x+0.0001,y,z")));
  // equal_symop needs the same translation within a tolerance, whereas equiv_symop lets the two
  // differ by a translation of the named lattice. The shift (1/2, 1/2, 0) is thus accepted for C
  // and not for P, and a different rotation is refused whatever the lattice.
  EXPECT_TRUE(equiv_symop(a, b, "P"));
  EXPECT_FALSE(equiv_symop(a, op("x+1/2,y+1/2,z"), "P"));
  EXPECT_TRUE(equiv_symop(a, op("x+1/2,y+1/2,z"), "C"));
  EXPECT_FALSE(equiv_symop(a, op("-x,y,z"), "P"));
}

TEST(SymmetryOperatorAlgebra, InverseOperator) {
  Rot3 ri{};
  Vec3 ti{};
  const SymOp_Type o = op("-y,x-y,z+1/3");
  inverse_symm(o.Rotation, o.Translation, ri, ti);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(ri, (Rot3{{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}));
  // The inverse translation is minus the inverse rotation applied to the original one. Here it
  // lies along z, which the rotation leaves alone, so 1/3 simply changes sign.
  expect_vec(ti, {0, 0, -1.0 / 3});
  // The inverse times the operator is the identity.
  SymOp_Type inv;
  inv.Rotation = ri;
  inv.Translation = ti;
  EXPECT_EQ(text_of(product_symop(inv, o)), "x,y,z");

  // ri and ti still hold the inverse found above, so the zeros expected below show that a failed
  // inversion clears both outputs instead of leaving old values.
  inverse_symm(Rot3{}, {0.5, 0, 0}, ri, ti);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, "Inversion Matrix Failed");
  EXPECT_EQ(ri, Rot3{});
  expect_vec(ti, {0, 0, 0});
}

TEST(SymmetryOperatorAlgebra, ProductOfOperatorTexts) {
  struct Case {
    std::string a, b;
    // An empty optional stands for the default, which brings the translation into the cell; false
    // keeps it as computed.
    std::optional<bool> modlat;
    std::string result;
  };
  // In the first pair, -(x+1/2) = -x-1/2, which becomes -x+1/2 by default and stays -x-1/2 with
  // false. The threefold case squared gives -(x-y) = -x+y in the first field and -y-(x-y) = -x in
  // the second.
  const std::vector<Case> cases = {
      {"-x,-y,z+1/2", "x+1/2,y,z", std::nullopt, "-x+1/2,-y,z+1/2"},
      {"-x,-y,z+1/2", "x+1/2,y,z", false, "-x-1/2,-y,z+1/2"},
      {"-y,x,z", "-y,x,z", std::nullopt, "-x,-y,z"},
      {"x+1/2,y,z", "x+1/2,y,z", std::nullopt, "x,y,z"},
      {"x+1/2,y,z", "x+1/2,y,z", false, "x+1,y,z"},
      {"x-1/4,y,z", "x,y,z", std::nullopt, "x+3/4,y,z"},
      {"-y,x-y,z+1/3", "-y,x-y,z+1/3", std::nullopt, "-x+y,-x,z+2/3"},
      // The product is written whole, whatever the length of the first text.
      {"x,y,z", "-y+1/2,x-y+1/2,z+1/3", std::nullopt, "-y+1/2,x-y+1/2,z+1/3"},
  };
  for (const auto& c : cases) {
    std::string r;
    sym_prod_st(c.a, c.b, r, c.modlat);
    EXPECT_EQ(r, c.result) << c.a << " * " << c.b;
  }
}

TEST(SymmetryLatticeTranslation, ByLatticeType) {
  const Vec3 c_vec{0.5, 0.5, 0};
  for (const char* lat : {"C", "c", "F", "f"}) EXPECT_TRUE(lattice_trans(c_vec, lat)) << lat;
  for (const char* lat : {"A", "B", "I", "P", "R", "X"}) EXPECT_FALSE(lattice_trans(c_vec, lat)) << lat;
  for (const char* lat : {"P", "A", "B", "C", "I", "R", "F", "Z", "X"}) {
    // Whole-cell translations belong to any lattice, so even the unknown letter X, and Z without a
    // list of centring translations, must accept them.
    EXPECT_TRUE(lattice_trans({1, 0, 2}, lat)) << lat;
  }
  // Components count modulo 1: 1.5 and -0.5 both stand for 1/2. In the same way -1/3 stands for
  // 2/3 in the R case below.
  EXPECT_TRUE(lattice_trans({1.5, -0.5, 1}, "C"));
  EXPECT_TRUE(lattice_trans({-1.0 / 3, 1.0 / 3, 1.0 / 3}, "R"));
  EXPECT_TRUE(lattice_trans({1.0 / 3, 2.0 / 3, 2.0 / 3}, "r"));
  EXPECT_FALSE(lattice_trans({1.0 / 3, 2.0 / 3, 2.0 / 3}, "I"));

  // Z uses the centring translations given; lower-case z is no lattice letter.
  const std::vector<Vec3> quarter = {{0.25, 0.25, 0}, {0.5, 0.5, 0}, {0.75, 0.75, 0}};
  // latsym changes the shared working lattice, which work_lattice then returns. The translations
  // have to be taken from that record and handed to lattice_trans for the letter Z to mean
  // anything.
  latsym("Z", 3, quarter);
  const Work_Lattice_Type z = work_lattice();
  const auto zt = lattice_translations(z);
  // Modulo 1 this is (0.75, 0.75, 0), the third vector of the list. The next point fails because a
  // match is needed in all components together.
  EXPECT_TRUE(lattice_trans({0.75, -0.25, 3}, "Z", zt));
  EXPECT_FALSE(lattice_trans({0.25, 0, 0}, "Z", zt));
  EXPECT_FALSE(lattice_trans({0.25, 0.25, 0}, "z", zt));
  latsym("P");
  const Work_Lattice_Type p = work_lattice();
  // The same vector was a lattice translation before latsym("P"); the letter Z alone carries no
  // vectors, so with the new list it is refused.
  EXPECT_FALSE(lattice_trans({0.25, 0.25, 0}, "Z", lattice_translations(p)));
}

TEST(SymmetryLatticeTranslation, ConventionalLatticeOfVectors) {
  struct Case {
    std::vector<Vec3> vectors;
    std::string letter;
  };
  // The lists leave out the zero translation, so an empty one means P. Two vectors are enough for
  // F, since (0, 1/2, 1/2) + (1/2, 0, 1/2) equals the third, (1/2, 1/2, 0), up to a whole cell.
  const std::vector<Case> cases = {
      {{}, "P"},
      {{{0.5, 0.5, 0.5}}, "I"},
      {{{0, 0.5, 0.5}, {0.5, 0, 0.5}}, "F"},
      {{{0.5, 0.5, 0}}, "C"},
      {{{0.5, -0.5, 0}}, "P"},  // not reduced into the cell first
      {{{2.0 / 3, 1.0 / 3, 1.0 / 3}, {1.0 / 3, 2.0 / 3, 2.0 / 3}}, "R"},
      {{{0.25, 0.25, 0}}, "P"},  // never Z
  };
  for (const auto& c : cases) {
    std::string letter;
    max_conv_lattice_type(static_cast<int>(c.vectors.size()), c.vectors, letter);
    EXPECT_EQ(letter, c.letter);
  }
}

TEST(SymmetryCodes, WrittenAndReadBack) {
  struct Case {
    int n;
    Vec3 tr;
    std::string code;
  };
  // Each digit after the point is 5 plus the cell shift, so (-1, 1, 0) gives 465. A shift of 5
  // would need 10, which is no single digit, and is written as an asterisk. Operator 1 without a
  // shift and numbers below 1 give an empty code.
  const std::vector<Case> cases = {
      {1, {0, 0, 0}, ""},          {1, {1, 0, 0}, "_1.655"},    {3, {0, 0, 0}, "_3"},
      {12, {-1, 1, 0}, "_12.465"}, {2, {0, 5, 0}, "_2.5*5"},    {0, {1, 0, 0}, ""},
      {-4, {0, 0, 0}, ""},         {2, {0.4, -0.6, 0}, "_2.545"},
  };
  for (const auto& c : cases) {
    // The junk text makes sure that the writer replaces the old content even when the result is
    // empty.
    std::string code = "junk";
    write_symtrans_code(c.n, c.tr, code);
    EXPECT_EQ(code, c.code) << c.n;
  }
  struct Read {
    std::string code;
    int n;
    Vec3 tr;
  };
  const std::vector<Read> reads = {
      {"_2.556", 2, {0, 0, 1}}, {"_3", 3, {0, 0, 0}}, {"", 1, {0, 0, 0}},
      {"_12.465", 12, {-1, 1, 0}}, {"_1.655", 1, {1, 0, 0}},
  };
  for (const auto& r : reads) {
    // Starting values that no case expects show that both outputs are set for every code,
    // including the empty one, which means operator 1 without a shift.
    int n = -7;
    Vec3 tr{9, 9, 9};
    read_symtrans_code(r.code, n, tr);
    EXPECT_EQ(n, r.n) << r.code;
    expect_vec(tr, r.tr);
  }
}

TEST(SymmetryCodes, OriginAndSettingTexts) {
  std::string t;
  get_transl_symbol({0.5, 0, 0.25}, t);
  // A component that is not negative has a blank where the minus would stand, so signs line up
  // between symbols.
  EXPECT_EQ(t, "( 1/2, 0, 1/4)");
  get_transl_symbol({-0.5, 1.0 / 3, 0}, t);
  EXPECT_EQ(t, "(-1/2, 1/3, 0)");
  get_trasfm_symbol({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0.5}, t);
  EXPECT_EQ(t, "(0,0,1/2; a,b,c)");
  get_trasfm_symbol({{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0.25, -0.25, 0}, t);
  // Rows of the matrix give the new axes: {1, -1, 0} is a-b. Reading by columns would give a+b for
  // the first axis.
  EXPECT_EQ(t, "(1/4,-1/4,0; a-b,a+b,c)");
}

class SymmetryOperatorLine : public ::testing::Test {
 protected:
  // The line writer checks rotations against the cubic or the hexagonal table, as the flag of
  // the group set up last asks: each test starts from a cubic group.
  void SetUp() override { set_up("P m -3 m"); }

  // The record is local and thrown away; what the tests use is the shared state that
  // Set_SpaceGroup leaves behind. The ASSERT ends only this function, not the test that called it.
  static void set_up(const char* symbol) {
    SpaceGroup_Type g;
    Set_SpaceGroup(symbol, g);
    ASSERT_FALSE(Symm_Error) << Symm_Error_Text;
  }

  // Each operator adds one entry to errors, in step with its number. The list is not emptied here,
  // so a test that calls this again must clear it first for errors[0] to belong to the new call.
  std::vector<std::string> lines_of(const std::vector<std::pair<std::string, bool>>& ops,
                                    double phase = 0.0) {
    const std::string path =
        (std::filesystem::path(testing::TempDir()) / ("symmetry_operator_lines_" + std::to_string(::getpid()) + ".txt")).string();
    scratch_folders::removed_after(path);
    EXPECT_EQ(file_units::open(unit, path, file_units::Mode::Write), 0);
    int n = 0;
    for (const auto& [text, magnetic] : ops) {
      SymOp_Type o;
      read_xsym(text, 1, o.Rotation, o.Translation);
      write_sym(unit, ++n, o.Rotation, o.Translation, phase, magnetic);
      errors.push_back(Symm_Error ? Symm_Error_Text : "");
    }
    // The unit must be closed before the file is opened for reading, so that all written lines are
    // there.
    file_units::close(unit);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  static constexpr int unit = 81;
  std::vector<std::string> errors;
};

TEST_F(SymmetryOperatorLine, CubicAndHexagonalEntries) {
  const auto lines = lines_of({{"x+1/2,y+1/2,z", true}, {"-x,-y,-z", false}, {"x-1/4,y+0.1,z", false}});
  // Three operators give four lines, since only the first is marked magnetic and gets a second
  // line for the moment and phase.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "   1 ::   1 ::  h1 :: x+1/2,y+1/2,z :: { x, y, z| 1/2 1/2  0 }");
  EXPECT_EQ(lines[1], "      ( 1): ( Mx, My, Mz) MPhas:       0.0000");
  EXPECT_EQ(lines[2], "   2 ::  -1 :: h25 :: -x,-y,-z :: {-x,-y,-z|  0   0   0 }");
  // A translation that is no tabulated fraction adds no field.
  EXPECT_EQ(lines[3], "   3 ::   1 ::  h1 :: x-1/4,y+1/10,z :: { x, y, z|-1/4  0 }");
  EXPECT_EQ(errors, (std::vector<std::string>{"", "", ""}));

  set_up("P 6");
  EXPECT_TRUE(hexa_axes_flag);
  errors.clear();
  const auto hex = lines_of({{"-y,x-y,z+1/3", true}}, 0.25);
  ASSERT_EQ(hex.size(), 2u);
  EXPECT_EQ(hex[0], "   1 ::  3+ ( 0, 0, z) ::  h3 :: -y,x-y,z+1/3 :: {  -y, x-y, z|  0   0  1/3}");
  EXPECT_EQ(hex[1], "      ( 1): (   -My, Mx-My, Mz) MPhas:       0.2500");

  // The next group set up decides again.
  set_up("P 4 2 2");
  EXPECT_FALSE(hexa_axes_flag);
  errors.clear();
  // The hexagonal rotation accepted under P 6 must now fail, so only the recorded error is of
  // interest and the lines are dropped.
  lines_of({{"-y,x-y,z", false}});
  EXPECT_FALSE(errors[0].empty());
}

TEST_F(SymmetryOperatorLine, RotationOutsideTheTableIsReported) {
  const auto lines = lines_of({{"-y,x-y,z", true}});
  EXPECT_EQ(errors[0],
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space "
            "group P m -3 m");
  // Although the operator is marked magnetic, a rotation that is not found leaves just the number
  // and the text, with no moment line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "   1 :: -y,x-y,z");
}

}  // namespace
