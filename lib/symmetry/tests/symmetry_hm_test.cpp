// Tests of the Hermann-Mauguin interpreter and its character tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace sym = KSX_Crystallographic_Symmetry;

namespace {

// Every number starts at -9, a value that none of the expectations below use, so an output that
// get_so_from_hms leaves unwritten shows up as a mismatch instead of passing by chance.
struct HmResult {
  int system = -9, code = -9, lattice = -9, n = -9;
  std::string lattice_symbol;
  std::vector<std::string> ops;
  sym::Work_Lattice_Type lat;
};

using Rotations = std::array<std::array<std::array<int, 3>, 3>, 48>;
using Translations = std::array<std::array<double, 3>, 48>;

// Runs one symbol through get_so_from_hms and turns the first n rotation and translation pairs
// into texts such as "-x,y+1/2,-z+1/2", so that tests compare readable operators in order. Success
// or failure is not part of the result: it stays in the shared sym::Symm_Error and
// sym::Symm_Error_Text, which a test has to read before it interprets another symbol.
HmResult interpret(const std::string& symbol) {
  HmResult r;
  Rotations rot{};
  Translations tr{};
  r.lat = sym::get_so_from_hms(r.system, r.code, r.lattice, r.n, rot, tr, r.lattice_symbol, symbol);
  // Entries past n are unused slots of the 48 and must not reach ops. If n kept its -9, the loop
  // would not run and ops would stay empty.
  for (int k = 0; k < r.n; ++k) {
    std::string text;
    sym::get_symsymbi(rot[k], tr[k], text);
    r.ops.push_back(text);
  }
  return r;
}

// n counts the whole reduced set, even where ops lists only its start. Centring translations are
// left out of it, and so is the inversion when code is 2: "F d -3 m" has 192 operators in the
// cell, which is 4 centrings x 2 for the inversion x the 24 given here.
struct HmCase {
  const char* symbol;
  int system, code, lattice;
  const char* lattice_symbol;
  std::vector<std::string> ops;  // the reduced set in order (a prefix when shorter than n)
  int n;
};

class HmExamples : public ::testing::TestWithParam<HmCase> {};

// Compares operators position by position, so an interpreter change that yields the same group in
// another order fails here too.
TEST_P(HmExamples, GiveTheReducedSetInItsOrder) {
  const HmCase& c = GetParam();
  const HmResult r = interpret(c.symbol);
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.system, c.system);
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.lattice, c.lattice);
  EXPECT_EQ(r.lattice_symbol, c.lattice_symbol);
  EXPECT_EQ(r.n, c.n);
  // Ends the test when fewer operators came back than the case lists; the loop below would
  // otherwise index past the end of r.ops.
  ASSERT_GE(r.ops.size(), c.ops.size());
  for (std::size_t k = 0; k < c.ops.size(); ++k)
    EXPECT_EQ(r.ops[k], c.ops[k]) << "operator " << k + 1;
}

// In "P 21/c" the mirror part has no entry of its own: code 2 stands for the inversion, and -1
// applied to "-x,y+1/2,-z+1/2" gives the glide x,-y+1/2,z+1/2 up to whole cells. Acentric "P m n
// 21" has code 1 and must list its mirrors itself. Where blanks are missing the set shrinks: "P
// 42/mnm" gives only the 4 operators of its first term, while "P 4/n m m" gives 8.
INSTANTIATE_TEST_SUITE_P(
    Symbols, HmExamples,
    ::testing::Values(
        HmCase{"P 21/c", 2, 2, 1, "mP", {"x,y,z", "-x,y+1/2,-z+1/2"}, 2},
        HmCase{"P 1 1 21/b", 2, 2, 1, "mP", {"x,y,z", "-x,-y+1/2,z+1/2"}, 2},
        HmCase{"P 21/b 1 1", 2, 2, 1, "mP", {"x,y,z", "x+1/2,-y+1/2,-z"}, 2},
        HmCase{"C 2/c", 2, 2, 4, "mC", {"x,y,z", "-x,y,-z+1/2"}, 2},
        HmCase{"I 21 21 21",
               3,
               1,
               5,
               "oI",
               {"x,y,z", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2", "-x+1/2,-y,z+1/2"},
               4},
        HmCase{"P 21 21 21",
               3,
               1,
               1,
               "oP",
               {"x,y,z", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2", "-x+1/2,-y,z+1/2"},
               4},
        HmCase{"C m c a",
               3,
               2,
               4,
               "oC",
               {"x,y,z", "x+1/2,-y+1/2,-z", "-x+1/2,y,-z+1/2", "-x,-y+1/2,z+1/2"},
               4},
        HmCase{"I m m a",
               3,
               2,
               5,
               "oI",
               {"x,y,z", "x+1/2,-y+1/2,-z+1/2", "-x+1/2,y,-z+1/2", "-x,-y+1/2,z"},
               4},
        HmCase{
            "P m n 21", 3, 1, 1, "oP", {"x,y,z", "-x,y,z", "x+1/2,-y,z+1/2", "-x+1/2,-y,z+1/2"}, 4},
        HmCase{"P 41 21 2",
               4,
               1,
               1,
               "tP",
               {"x,y,z", "-y+1/2,x+1/2,z+1/4", "-x,-y,z+1/2", "y+1/2,-x+1/2,z+3/4", "y,x,-z",
                "x+1/2,-y+1/2,-z+3/4", "-y,-x,-z+1/2", "-x+1/2,y+1/2,-z+1/4"},
               8},
        HmCase{"P 4/n m m",
               4,
               2,
               1,
               "tP",
               {"x,y,z", "-y+1/2,x,z", "-x+1/2,-y+1/2,z", "y,-x+1/2,z", "-x+1/2,y,z", "y,x,z",
                "x,-y+1/2,z", "-y+1/2,-x+1/2,z"},
               8},
        HmCase{"P 4/n b m", 4, 2, 1, "tP", {"x,y,z", "-y+1/2,x,z"}, 8},
        HmCase{"P 42/n", 4, 2, 1, "tP", {"x,y,z", "-y,x+1/2,z+1/2"}, 4},
        HmCase{"I 41", 4, 1, 5, "tI", {"x,y,z", "-y,x+1/2,z+1/4"}, 4},
        HmCase{"I 41/a", 4, 2, 5, "tI", {"x,y,z", "-y+3/4,x+1/4,z+1/4"}, 4},
        HmCase{"I 41/a m d", 4, 2, 5, "tI", {"x,y,z", "-y+1/4,x+3/4,z+1/4"}, 8},
        HmCase{"P 6/m m m",
               6,
               2,
               1,
               "hP",
               {"x,y,z", "x-y,x,z", "-y,x-y,z", "-x,-y,z", "-x+y,-x,z", "y,-x+y,z", "-y,-x,z",
                "-x,-x+y,z", "-x+y,y,z", "y,x,z", "x,x-y,z", "x-y,-y,z"},
               12},
        HmCase{"P 63/m m c", 6, 2, 1, "hP", {"x,y,z", "x-y,x,z+1/2"}, 12},
        HmCase{"P 31 1 2",
               5,
               1,
               1,
               "hP",
               {"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3", "-y,-x,-z+2/3"},
               6},
        HmCase{"P 3", 5, 1, 1, "hP", {"x,y,z", "-y,x-y,z", "-x+y,-x,z"}, 3},
        HmCase{"R -3 m", 5, 2, 6, "hR", {"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,z"}, 6},
        HmCase{"F d -3 m",
               7,
               2,
               7,
               "cF",
               {"x,y,z", "x,-y+1/4,-z+1/4", "-x+1/4,y,-z+1/4", "-x+1/4,-y+1/4,z", "y,z,x"},
               24},
        HmCase{"P 21 3",
               7,
               1,
               1,
               "cP",
               {"x,y,z", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2", "-x+1/2,-y,z+1/2"},
               12},
        HmCase{"P 43 3 2", 7, 1, 1, "cP", {"x,y,z"}, 24},
        HmCase{"P -1", 1, 2, 1, "aP", {"x,y,z"}, 1}, HmCase{"P 1", 1, 1, 1, "aP", {"x,y,z"}, 1},
        // Terms need blanks between them; the lattice letter need not be followed by one.
        HmCase{"P21/c", 2, 2, 1, "mP", {"x,y,z", "-x,y+1/2,-z+1/2"}, 2},
        HmCase{"P 42/mnm", 4, 2, 1, "tP", {"x,y,z", "-y,x,z+1/2", "-x,-y,z", "y,-x,z+1/2"}, 4},
        // A 4 in the first term comes before the 3 of the second.
        HmCase{"F 4/m -3 2/m", 4, 2, 7, "tF", {"x,y,z", "-y,x,z"}, 8}));

TEST(HmInterpreter, CaseAndLeadingBlanksDoNotMatter) {
  const HmResult a = interpret("p 21 21 21");
  const HmResult b = interpret("P 21 21 21");
  EXPECT_EQ(a.ops, b.ops);
  // The full and the short symbol have to give the same list in the same order, since whole
  // vectors are compared.
  const HmResult full = interpret("  P 2/m 2/m 2/m");
  const HmResult shorter = interpret("P m m m");
  EXPECT_EQ(full.ops, shorter.ops);
  EXPECT_EQ(full.code, 2);
  EXPECT_EQ(interpret("P 4/m 2/m 2/m").ops, interpret("P 4/m m m").ops);
}

TEST(HmInterpreter, ReturnsTheCentringOfItsLattice) {
  // Reading a second symbol leaves the lattice returned for the first as it was.
  const HmResult f = interpret("F d -3 m");
  // Read before f is checked: if the returned lattice shared storage with the interpreter, f.lat
  // would now describe R.
  const HmResult r = interpret("R -3 m");
  EXPECT_EQ(f.lat.Work_Lattice_Letter, "F");
  EXPECT_EQ(f.lat.Work_Num_Lattice, 4);
  // Index 3 is the last of the four F translations. Exact comparison works because 0 and 0.5 have
  // exact binary forms; translations in thirds need a tolerance.
  EXPECT_EQ(f.lat.Work_Lattice_Trans[3], (std::array<double, 3>{0.0, 0.5, 0.5}));
  EXPECT_EQ(r.lat.Work_Lattice_Letter, "R");
  EXPECT_EQ(r.lat.Work_Num_Lattice, 3);
}

struct HmError {
  const char* symbol;
  std::string message;
};

// The full text must match, with its leading blank and, in two messages, the '\r' between the
// halves. Letters are quoted in upper case, so "P 2x" reports X.
TEST(HmInterpreter, RefusesBadSymbolsWithTheirMessages) {
  const std::vector<HmError> cases = {
      {"X 2", " Wrong space-group symbol: X 2"},
      {"P", " Wrong space-group symbol: P"},
      {"P 5", " The fivefold axis is not allowed"},
      {"P 12", " Screw axis: 1 2 not allowed"},
      {"P 24", " Screw axis: 2 4 not allowed"},
      {"P 2/m/m", " The symbol: M has been repeated within the same symmetry direction"},
      {"P 2m 2 2", std::string(" A rotation axis cannot be immediately followed by a plane") +
                       '\r' + " within the same symmetry direction"},
      {"P m2 2 2",
       std::string(" A mirror plane cannot be immediately followed by a rotation axis") + '\r' +
           " within the same symmetry direction"},
      {"P 2/mn", " There is more than one plane within the same symmetry direction"},
      {"P 2x", " The symbol: X is not allowed"},
  };
  for (const auto& c : cases) {
    const HmResult r = interpret(c.symbol);
    EXPECT_TRUE(sym::Symm_Error) << c.symbol;
    EXPECT_EQ(sym::Symm_Error_Text, c.message) << c.symbol;
    // A refused symbol still leaves one operator, the identity, unlike the Hall interpreter, which
    // leaves n at 0.
    EXPECT_EQ(r.n, 1) << c.symbol;
    EXPECT_EQ(r.ops, std::vector<std::string>{"x,y,z"}) << c.symbol;
  }
  // A wrong lattice letter leaves the lattice index at 0 and writes no centrosymmetry code.
  int system = 77, code = 77, lattice = 77, n = 77;
  std::string ls = "kept";
  Rotations rot{};
  Translations tr{};
  // Called directly, not through interpret, so that each output holds a known value beforehand and
  // an untouched one can be told from a written one.
  sym::get_so_from_hms(system, code, lattice, n, rot, tr, ls, "Q 2");
  EXPECT_EQ(lattice, 0);
  EXPECT_EQ(code, 77);
  EXPECT_EQ(system, 77);
  EXPECT_EQ(ls, "kept");
}

// Each row of the grid is one symmetry direction, with its characters in upper case and padded
// with blanks. Rows set earlier stay in place, so every check covers them again along with the new
// one.
TEST(HmInterpreter, GrammarCheckOnItsOwn) {
  sym::hm_symbol_grid g;
  // The local grid has no initial values, so it needs blanks in all rows before any is filled.
  for (auto& row : g) row.fill(' ');
  g[0] = {'2', '1', '/', 'C'};
  sym::check_symbol_hm(g);
  EXPECT_FALSE(sym::Symm_Error);
  g[1] = {'4', '2', ' ', ' '};
  sym::check_symbol_hm(g);
  EXPECT_FALSE(sym::Symm_Error);
  // A 5 is accepted here as the subscript of the screw axis 65; as the axis itself, in the next
  // step, it is refused.
  g[2] = {'6', '5', ' ', ' '};
  sym::check_symbol_hm(g);
  EXPECT_FALSE(sym::Symm_Error);
  g[2] = {'5', ' ', ' ', ' '};
  sym::check_symbol_hm(g);
  EXPECT_EQ(sym::Symm_Error_Text, " The fivefold axis is not allowed");
  // Two planes side by side, with no axis or slash before them, give the same message as "P 2/mn"
  // does through the interpreter.
  g[2] = {'M', 'N', ' ', ' '};
  sym::check_symbol_hm(g);
  EXPECT_EQ(sym::Symm_Error_Text,
            " There is more than one plane within the same symmetry direction");
}

TEST(HmCharacterTests, ClassifyCharacters) {
  // "3 " passes and " 1" does not, so the axis has to be in the first character. The 5 counts as
  // an axis here; refusing it is left to check_symbol_hm.
  for (const char* c : {"1", "2", "3", "4", "5", "6", "3 "}) EXPECT_TRUE(sym::is_axis(c)) << c;
  for (const char* c : {"7", "0", "a", " ", " 1"}) EXPECT_FALSE(sym::is_axis(c)) << c;
  // Only upper-case letters count as planes, so a symbol must be in upper case before this test,
  // whereas is_xyz takes both cases.
  for (const char* c : {"A", "B", "C", "D", "M", "N"}) EXPECT_TRUE(sym::is_plane(c)) << c;
  for (const char* c : {"m", "E", "P", "/"}) EXPECT_FALSE(sym::is_plane(c)) << c;
  for (const char* c : {"0", "5", "9"}) EXPECT_TRUE(sym::is_digit(c)) << c;
  for (const char* c : {" ", "a", "-"}) EXPECT_FALSE(sym::is_digit(c)) << c;
  for (const char* c : {"x", "X", "y", "Y", "z", "Z"}) EXPECT_TRUE(sym::is_xyz(c)) << c;
  for (const char* c : {"w", "1", " "}) EXPECT_FALSE(sym::is_xyz(c)) << c;
}

// The first argument limits how many operators of the list are examined, so the position of the
// 3-fold decides the answer.
TEST(HmCharacterTests, HexagonalRotationsAreRecognised) {
  using M = std::array<std::array<int, 3>, 3>;
  const M id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Acting on a column x,y,z, this gives -y,x-y,z, the 3-fold on hexagonal axes; the next matrix
  // gives -y,x,z, a 4-fold, which must not count as hexagonal.
  const M three{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  const M four{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const std::vector<M> hex{id, four, three};
  EXPECT_TRUE(sym::is_hexa(3, hex));
  EXPECT_FALSE(sym::is_hexa(2, hex));  // the 3-fold is not among the first two
  EXPECT_FALSE(sym::is_hexa(1, hex));
  // With the 3-fold in first place it goes unseen, so callers need the identity first, as in the
  // operator lists expected above.
  const std::vector<M> first_only{three, id};
  EXPECT_FALSE(sym::is_hexa(2, first_only));  // operator 1 is not looked at
}

}  // namespace
