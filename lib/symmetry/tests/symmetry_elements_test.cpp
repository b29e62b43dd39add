// Names of operators: symmetry-element symbols with their locations, the texts of the
// tabulated point operations, and Seitz symbols.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;
using Rot3 = std::array<std::array<int, 3>, 3>;
using Vec3 = std::array<double, 3>;

// EXPECT_FALSE does not stop the test, so one refused text is reported with its message and the
// remaining table cases still run.
std::string symbol_of(const std::string& text) {
  std::string s;
  symmetry_symbol_xyz(text, s);
  EXPECT_FALSE(Symm_Error) << text << ": " << Symm_Error_Text;
  return s;
}

// Passes no translation argument, so any shift in the text is lost; tests that need one hand it
// over separately. The matrix starts at zero and the reader's error flag is not checked here.
Rot3 rot(const std::string& text) {
  Rot3 r{};
  read_xsym(text, 1, r);
  return r;
}

TEST(SymmetryElementSymbol, KnownOperatorsInTablesNotation) {
  struct Case {
    const char* op;
    const char* symbol;
  };
  // The bracketed vector is the part of the translation along the axis or plane; the rest moves
  // the element. For -y+1/4,x+3/4,z+1/4 the part along z is 1/4, and x = -y+1/4 with y = x+3/4
  // gives x = -1/4, y = 1/2. For rotoinversions the text after the semicolon is the fixed point:
  // -x,z,-y+1/2 leaves 0,1/4,1/4 in place.
  const std::vector<Case> cases{
      {"x,y,z", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y+1/2,-z+1/2", "-1 1/4,1/4,1/4"},
      {"-x,-y,z", "2 0,0,z"},
      {"-x,-y,z+1/2", "2 (0,0,1/2) 0,0,z"},
      {"y+1/4,x+1/4,-z", "2 (1/4,1/4,0) x,x,0"},
      {"-y,x,z", "4+ 0,0,z"},
      {"y,-x,z", "4- 0,0,z"},
      {"-y+1/4,x+3/4,z+1/4", "4+ (0,0,1/4) -1/4,1/2,z"},
      {"x,-z,y", "4+ x,0,0"},
      {"z,x,y", "3+ x,x,x"},
      {"y,z,x", "3- x,x,x"},
      {"-y,x-y,z", "3+ 0,0,z"},
      {"-y,x-y,z+1/3", "3+ (0,0,1/3) 0,0,z"},
      {"x-y,x,z", "6+ 0,0,z"},
      {"y,-x+y,z", "6- 0,0,z"},
      {"x-y,x,z+1/6", "6+ (0,0,1/6) 0,0,z"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"-x,z,-y+1/2", "-4+ x,1/4,1/4; 0,1/4,1/4"},
      {"-z,-x,-y", "-3+ x,x,x; 0,0,0"},
      {"y,-x+y,-z", "-3+ 0,0,z; 0,0,0"},
      {"-x+y,-x,-z", "-6+ 0,0,z; 0,0,0"},
      {"x,-y,z", "m x,0,z"},
      {"x,-y+1/2,z", "m x,1/4,z"},
      {"-x+y,y,z", "m x,2x,z"},
      {"x,-y,z+1/2", "c x,0,z"},
      {"x+1/2,-y,z+1/2", "n (1/2,0,1/2) x,0,z"},
      {"x+1/4,-y,z+1/4", "d (1/4,0,1/4) x,0,z"},
      {"x+1/4,-y,z+1/2", "g (1/4,0,1/2) x,0,z"},
      // A glide vector without a positive component is a glide, not a mirror.
      {"x,-y,z-1/2", "g (0,0,-1/2) x,0,z"},
      // d after the reduction of the glide vector; (3/4,1/4,0) reduces to (-1/4,1/4,0), no d.
      {"x+1/4,y-1/4,-z", "d (1/4,-1/4,0) x,y,0"},
      {"x+3/4,y+1/4,-z", "g (3/4,1/4,0) x,y,0"},
      {"y+1/2,x+1/2,z+1/2", "n (1/2,1/2,1/2) x,x,z"},
      {"-y-1/2,-x+1/2,z+1/2", "n (-1/2,1/2,1/2) x,-x,z"},
      {"y-1/2,x-1/2,z+1/2", "g (-1/2,-1/2,1/2) x,x,z"},
  };
  for (const Case& c : cases) EXPECT_EQ(symbol_of(c.op), c.symbol) << c.op;
}

TEST(SymmetryElementSymbol, TolerancesBlanksAndCuts) {
  std::string s;
  // Only the first component differs between this call and the next, 0.0002 against 0.0004, and
  // that is enough to turn the identity into a translation.
  symmetry_symbol_str(rot("x,y,z"), {0.0002, 0.0002, 0.0001}, s);
  EXPECT_EQ(s, "1");
  symmetry_symbol_str(rot("x,y,z"), {0.0004, 0.0002, 0.0001}, s);
  // Once the translation counts as non-zero, a component that matches no fraction is printed as
  // asterisks.
  EXPECT_EQ(s, "t (***/**,***/**,***/**)");
  // Trace 2 with determinant -1 is no crystallographic operation.
  symmetry_symbol_str({{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0, 0, 0}, s);
  // s still held the asterisk text, so the empty result also shows that the output is overwritten.
  EXPECT_EQ(s, "");
  // The last argument limits the length: "2 (0,0,1/2) 0,0,z" is cut after four characters, in the
  // middle of the vector.
  symmetry_symbol_str(rot("-x,-y,z"), {0, 0, 0.5}, s, 4);
  EXPECT_EQ(s, "2 (0");
  SymOp_Type op;
  op.Rotation = rot("x,-y,z");
  op.Translation = {0, 0, 0.5};
  symmetry_symbol_op(op, s);
  EXPECT_EQ(s, "c x,0,z");
  // A text the reader refuses leaves its error, and the symbol of what was read.
  symmetry_symbol_xyz("x;y;z", s);
  // Called directly because symbol_of would count the expected error as a failure.
  EXPECT_TRUE(Symm_Error);
}

TEST(SymmetryElementSymbol, LocationTexts) {
  std::string t;
  // The arguments are the constants, the coefficients and the parameter of each component, with 1,
  // 2, 3 for x, y, z and 0 beside a zero coefficient. The second component here has coefficient 0,
  // so only its constant 1/4 is written.
  get_string_resolv({0, 0.25, 0}, {1, 0, 1}, {1, 0, 3}, t);
  EXPECT_EQ(t, "x,1/4,z");
  get_string_resolv({0.5, 0, -0.25}, {0, 0, 0}, {0, 0, 0}, t);
  EXPECT_EQ(t, "1/2,0,-1/4");
  // A coefficient of one half doubles every coefficient: x = y/2 reads y,2y,.. .
  get_string_resolv({0, 0, 0}, {0.5, 1, 0}, {2, 2, 0}, t);
  EXPECT_EQ(t, "y,2y,0");
  get_string_resolv({0.5, 0, 0}, {-1, 1, 0}, {2, 2, 0}, t);
  EXPECT_EQ(t, "-y+1/2,y,0");
  // The working text holds 30 characters with its ", " separators: it is cut before the blanks
  // are removed.
  get_string_resolv({11.0 / 12, 11.0 / 12, 11.0 / 12}, {-2, -2, -2}, {1, 1, 1}, t);
  // Three terms of 9 characters and two separators of 2 make 31, so the cut at 30 takes the final
  // 2; without the two blanks 28 characters remain.
  EXPECT_EQ(t, "-2x+11/12,-2x+11/12,-2x+11/1");
}

TEST(SymmetryPointOperationTexts, VectorTransformations) {
  std::string t;
  decodmatmag(rot("-x,-y,z"), t);
  EXPECT_EQ(t, "(-Mx,-My, Mz)");
  decodmatmag(rot("x,y,-z"), t);
  EXPECT_EQ(t, "( Mx, My,-Mz)");
  decodmatmag(rot("-z,x,-y"), t);
  EXPECT_EQ(t, "(-Mz, Mx,-My)");
  decodmatmag(rot("-y,x-y,z"), t);
  // If a row mixes two components, the first two fields are both padded to six characters, while
  // the third keeps three.
  EXPECT_EQ(t, "(   -My, Mx-My, Mz)");
  decodmatmag(rot("x-y,x,z"), t);
  EXPECT_EQ(t, "( Mx-My, Mx   , Mz)");
  decodmatmag(rot("-x+y,-x,-z"), t);
  EXPECT_EQ(t, "(-Mx+My,-Mx   ,-Mz)");
  EXPECT_FALSE(Symm_Error);
  // The entry 2 occurs in neither the cubic nor the hexagonal operations, so the lookup fails and
  // must also empty the text left by the previous call.
  decodmatmag({{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, t);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Try to re-write your S.O. using a rotational part identical to a "
                             "S.O. of the space group P m -3 m or P 6/m m m");
  EXPECT_EQ(t, "");
}

TEST(SymmetryPointOperationTexts, ElementSymbolsAndLabels) {
  std::string t;
  // Work_Hexagonal is a global that picks the table searched by get_symel and get_symkov. Set it
  // before the calls, or the result depends on whatever ran earlier.
  Work_Hexagonal = false;  // the flag of the group built last
  get_symel(rot("z,x,y"), t);
  EXPECT_EQ(t, " 3+ ( x, x, x)");
  get_symel(rot("-x,-y,-z"), t);
  EXPECT_EQ(t, " -1");
  get_symel(rot("x,-y,z"), t);
  EXPECT_EQ(t, "  m ( x, 0, z)");
  get_symkov(rot("-x,-y,z"), t);
  EXPECT_EQ(t, "  2 ( 0, 0, z) ->  h4");
  get_symkov(rot("y,z,x"), t);
  EXPECT_EQ(t, " 3- ( x, x, x) ->  h5");
  // A threefold axis along z belongs to the hexagonal table only; the same matrix is accepted
  // below once the flag is true.
  get_symel(rot("-y,x-y,z"), t);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Try to re-write your S.O. using a rotational part identical to a "
                             "S.O. of the space group P m -3 m");

  Work_Hexagonal = true;
  get_symel(rot("-y,x-y,z"), t);
  // The flag was left set by the failure above, so this checks that it has been cleared again.
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(t, " 3+ ( 0, 0, z)");
  get_symel(rot("-x+y,y,z"), t);
  EXPECT_EQ(t, "  m ( x,2x, z)");
  get_symkov(rot("-x,-y,z"), t);
  EXPECT_EQ(t, "  2 ( 0, 0, z) ->  h4");
  get_symkov(rot("x-y,-y,-z"), t);
  EXPECT_EQ(t, "  2 ( x, 0, 0) ->  h9");
  // The reverse case: the threefold axis along x,x,x was found in the cubic table and is absent
  // from the hexagonal one.
  get_symel(rot("z,x,y"), t);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Try to re-write your S.O. using a rotational part identical to a "
                             "S.O. of the space group P 6/m m m");
  // Put back so that later tests in the same process do not inherit the hexagonal table.
  Work_Hexagonal = false;
}

TEST(SymmetrySeitz, SeitzTexts) {
  Work_Hexagonal = false;  // the flag of the group built last
  std::string t;
  get_seitz(2, {0, 0, 0.5}, t);
  EXPECT_EQ(t, "{-x,-y, z|  0   0  1/2}");
  // A component that is no tabulated fraction is left out; -1/2 keeps its sign.
  get_seitz(2, {0.1, -0.5, 1.5}, t);
  // 0.1 and 1.5 both vanish: 1.5 is not reduced to 1/2 first. The text then no longer tells which
  // component the -1/2 belongs to.
  EXPECT_EQ(t, "{-x,-y, z|-1/2}");
  get_seitz(25, {0, 0, 0}, t);
  EXPECT_EQ(t, "{-x,-y,-z|  0   0   0 }");
  // The cubic table ends at 48, and a number beyond it yields an empty text.
  get_seitz(49, {0, 0, 0}, t);
  EXPECT_EQ(t, "");
  Work_Hexagonal = true;
  // Number 2 now names a different operation, since the same index is looked up in the hexagonal
  // table.
  get_seitz(2, {0, 0, 1.0 / 3.0}, t);
  EXPECT_EQ(t, "{  -y, x-y, z|  0   0  1/3}");

  Work_Hexagonal = false;
  get_seitz_symbol(7, 1, {0, 0, 0.25}, t);
  EXPECT_EQ(t, "(4z-1|0,0,1/4)");
  // Only -1 adds the prime; 1 above and 0 below give the plain symbol.
  get_seitz_symbol(7, -1, {0, 0, 0.25}, t);
  EXPECT_EQ(t, "(4z-1|0,0,1/4)'");
  get_seitz_symbol(34, 0, {1.0 / 3.0, -0.5, 0}, t);
  EXPECT_EQ(t, "(mz|1/3,-1/2,0)");
  Work_Hexagonal = true;
  // The numbering is not that of get_seitz: hexagonal number 2 is the sixfold 6z here, but the
  // threefold -y,x-y,z there.
  get_seitz_symbol(2, 1, {0, 0, 1.0 / 6.0}, t);
  EXPECT_EQ(t, "(6z|0,0,1/6)");
  Work_Hexagonal = false;
}

}  // namespace
