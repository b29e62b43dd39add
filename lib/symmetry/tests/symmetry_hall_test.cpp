// Tests of the Hall-symbol interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace sym = KSX_Crystallographic_Symmetry;

namespace {

struct HallResult {
  int system = -9, centred = -9, lattice = -9, n = -9, ngen = -9;
  std::string lattice_symbol;
  std::array<double, 3> centre{9, 9, 9};
  std::vector<std::string> ops;
  sym::Work_Lattice_Type lat;
};

HallResult interpret(const std::string& symbol) {
  HallResult r;
  std::array<std::array<std::array<int, 3>, 3>, 48> rot{};
  std::array<std::array<double, 3>, 48> tr{};
  r.lat = sym::get_so_from_hall(r.system, r.centred, r.lattice, r.n, rot, tr, r.lattice_symbol,
                                r.centre, r.ngen, symbol);
  for (int k = 0; k < r.n; ++k) {
    std::string text;
    sym::get_symsymbi(rot[k], tr[k], text);
    r.ops.push_back(text);
  }
  return r;
}

bool contains(const std::vector<std::string>& ops, const std::string& op) {
  return std::find(ops.begin(), ops.end(), op) != ops.end();
}

struct HallCase {
  const char* symbol;
  int system, centred, lattice, n, ngen;
  const char* lattice_symbol;
  std::vector<std::string> some_ops;  // operators that must be in the reduced set
};

class HallExamples : public ::testing::TestWithParam<HallCase> {};

TEST_P(HallExamples, GiveTheCosetRepresentatives) {
  const HallCase& c = GetParam();
  const HallResult r = interpret(c.symbol);
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.system, c.system);
  EXPECT_EQ(r.centred, c.centred);
  EXPECT_EQ(r.lattice, c.lattice);
  EXPECT_EQ(r.n, c.n);
  EXPECT_EQ(r.ngen, c.ngen);
  EXPECT_EQ(r.lattice_symbol, c.lattice_symbol);
  ASSERT_FALSE(r.ops.empty());
  EXPECT_EQ(r.ops[0], "x,y,z");
  for (const auto& op : c.some_ops) EXPECT_TRUE(contains(r.ops, op)) << op;
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, HallExamples,
    ::testing::Values(
        HallCase{"P 1", 1, 1, 1, 1, 1, "aP", {}}, HallCase{"-P 1", 1, 2, 1, 1, 1, "aP", {}},
        HallCase{"P -1", 1, 2, 1, 1, 1, "aP", {}},
        HallCase{"-P 2ybc", 2, 2, 1, 2, 1, "mP", {"-x,y+1/2,-z+1/2"}},
        HallCase{"-p 2ybc", 2, 2, 1, 2, 1, "mP", {"-x,y+1/2,-z+1/2"}},
        HallCase{"P 31 2c (0 0 1)", 5, 1, 1, 6, 2, "hP", {"-y,x-y,z+1/3", "-y,-x,-z+2/3"}},
        HallCase{"P 3* 2", 5, 1, 1, 6, 2, "hP", {"z,x,y", "-y,-x,-z"}},
        HallCase{"-R 3", 5, 2, 6, 3, 1, "hR", {"-y,x-y,z", "-x+y,-x,z"}},
        HallCase{"-I 4bd 2c 3", 7, 2, 5, 24, 3, "cI", {"-y+1/4,x+3/4,z+1/4", "z,x,y"}},
        HallCase{"-F 4vw 2vw 3", 7, 2, 7, 24, 3, "cF", {"z,x,y"}},
        HallCase{"P 61 2 (0 0 -1)", 6, 1, 1, 12, 2, "hP", {"x-y,x,z+1/6", "x-y,-y,-z"}},
        HallCase{"C -2yc", 2, 1, 4, 2, 1, "mC", {"x,-y,z+1/2"}},
        HallCase{"R 3 -2\"c", 5, 1, 6, 6, 2, "hR", {"-y,x-y,z", "-y,-x,z+1/2"}},
        HallCase{"P 6c -2c", 6, 1, 1, 12, 2, "hP", {"x-y,x,z+1/2"}},
        // A symbol longer than 16 characters is read up to character 16.
        HallCase{"P 31 2c (0 0 1) and more", 5, 1, 1, 6, 2, "hP", {"-y,-x,-z+2/3"}}));

TEST(HallInterpreter, ShiftSignPassesOverAComponentWithoutValue) {
  // "-" before "0" (no value) gives its sign to the next component with a value.
  const HallResult passed = interpret("P 31 2c (-0 0 1)");
  ASSERT_FALSE(sym::Symm_Error);
  const HallResult direct = interpret("P 31 2c (0 0 -1)");
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(passed.ops, direct.ops);
  EXPECT_NE(passed.ops, interpret("P 31 2c (0 0 1)").ops);
}

TEST(HallInterpreter, CentreAwayFromTheOrigin) {
  const HallResult r = interpret("P 4n 2 3 -1n");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.centred, 0);
  EXPECT_DOUBLE_EQ(r.centre[0], 0.25);
  EXPECT_DOUBLE_EQ(r.centre[1], 0.25);
  EXPECT_DOUBLE_EQ(r.centre[2], 0.25);
  EXPECT_EQ(r.n, 24);
  EXPECT_EQ(r.ngen, 3);  // the "-1n" term is not read as a generator
  EXPECT_EQ(r.lattice_symbol, "cP");
  EXPECT_TRUE(contains(r.ops, "-y+1/2,x+1/2,z+1/2"));
  for (const auto& op : r.ops) EXPECT_NE(op.substr(0, 8), "-x,-y,-z") << op;
}

TEST(HallInterpreter, ReturnsTheLatticeOfEachSymbol) {
  // The lattice of the first symbol stays as returned when a second one is read.
  const HallResult r = interpret("-R 3");
  const HallResult f = interpret("-F 4 2 3");
  EXPECT_EQ(r.lat.Work_Lattice_Letter, "R");
  EXPECT_EQ(r.lat.Work_Lattice_Index, 6);
  EXPECT_EQ(r.lat.Work_Num_Lattice, 3);
  EXPECT_NEAR(r.lat.Work_Lattice_Trans[1][0], 2.0 / 3.0, 1e-6);
  EXPECT_EQ(f.lat.Work_Lattice_Letter, "F");
  EXPECT_EQ(f.lat.Work_Num_Lattice, 4);
  // A symbol that fails returns the default lattice.
  const HallResult bad = interpret("Q 2");
  EXPECT_TRUE(sym::Symm_Error);
  EXPECT_EQ(bad.lat.Work_Num_Lattice, 1);
  EXPECT_EQ(bad.lat.Work_Lattice_Index, 0);
}

TEST(HallInterpreter, RefusesBadSymbols) {
  HallResult r = interpret("Q 2");
  EXPECT_TRUE(sym::Symm_Error);
  EXPECT_EQ(sym::Symm_Error_Text, " IBRAVL is Equal Zero");
  EXPECT_EQ(r.lattice, 0);
  for (const char* s : {"P 5", "P 21", "P 3'", "P 4 2*", "P 3* 2\"", "P 2'", "P 2\" 2"}) {
    r = interpret(s);
    EXPECT_TRUE(sym::Symm_Error) << s;
    EXPECT_EQ(sym::Symm_Error_Text, "") << s;
    EXPECT_EQ(r.n, 0) << s;
  }
  // Symbols that do not fit the term list, the shift or a screw axis.
  interpret("P 2 2 2 2 2");
  EXPECT_EQ(sym::Symm_Error_Text, " The Hall symbol has more than four rotation terms");
  interpret("P 2 (0 0 1 1)");
  EXPECT_EQ(sym::Symm_Error_Text,
            " The origin shift of the Hall symbol has more than three components");
  interpret("P 31*");
  EXPECT_EQ(sym::Symm_Error_Text,
            " A screw subscript of the Hall symbol stands on a diagonal axis");
}

TEST(HallInterpreter, RefusesASymbolLeftPartlyUnread) {
  // Characters that have no place in Hall's notation, or stand where none is read: without the
  // refusal each of these would give a smaller group than the one written.
  struct Unread {
    const char* symbol;
    const char* character;
    const char* read_as;  // upper case, as the message gives it
  };
  for (const Unread& u : std::vector<Unread>{
           {"B 2/m", "/", "B 2/M"},                      // read as "B 2"
           {"C 4/m", "/", "C 4/M"},                      // read as "C 4"
           {"F 4/m", "/", "F 4/M"},                      // read as "F 4"
           {"P 2ybc/m", "/", "P 2YBC/M"},                // a mirror letter after the term
           {"P 2-", "-", "P 2-"},                        // a sign after the order digit
           {"P 4-1", "-", "P 4-1"},                      // would read as the screw P 41
           {"P 4-1n", "4", "P 4-1N"},                    // "-1n" not a term of its own
           {"P 2 2-1n", "2", "P 2 2-1N"},
           {"P 2 -1n 3", "3", "P 2 -1N 3"},              // a term after the centre term
           {"P 2 2 -1n2", "2", "P 2 2 -1N2"},            // a digit in the centre term
           {"P2", "2", "P2"},                            // no blank after the lattice letter
           {"P21/c", "2", "P21/C"},
           {"P 31 2c (0 0 1", "1", "P 31 2C (0 0 1"},    // shift without its ")"
           {"P 31 2c (0 0 6)", "6", "P 31 2C (0 0 6)"},  // a component that would read as 0
           {"P 31 2c (0 m 1)", "M", "P 31 2C (0 M 1)"},
           {"P 31 2c (0 0 1-)", "-", "P 31 2C (0 0 1-)"},  // a sign that signs nothing
       }) {
    const HallResult r = interpret(u.symbol);
    EXPECT_TRUE(sym::Symm_Error) << u.symbol;
    EXPECT_EQ(sym::Symm_Error_Text, std::string(" Character \"") + u.character +
                                        "\" cannot be read in the Hall symbol \"" + u.read_as +
                                        "\"")
        << u.symbol;
    EXPECT_EQ(r.n, 0) << u.symbol;
    EXPECT_EQ(r.lat.Work_Num_Lattice, 1) << u.symbol;
  }
  // A text the reading refuses on its own keeps that refusal.
  for (const char* s : {"C2/m", "Pnma", "P 2 m", "P 2/m 5"}) {
    interpret(s);
    EXPECT_TRUE(sym::Symm_Error) << s;
    EXPECT_EQ(sym::Symm_Error_Text, "") << s;
  }
  // Every character read: a centre term right after the lattice letter, and a centre term
  // with its translation followed by the origin shift.
  HallResult r = interpret("P-1");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.centred, 2);
  EXPECT_EQ(r.n, 1);
  r = interpret("P-1n");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.centred, 0);
  EXPECT_DOUBLE_EQ(r.centre[0], 0.25);
  r = interpret("P 2 -1n (0 0 1)");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.n, 2);
}

TEST(HallInterpreter, ScrewTranslationGoesAlongTheAxisWrittenAfterIt) {
  // The published operators of "P 41x": the screw runs along a, the axis named after the digit.
  const HallResult r = interpret("P 41x");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(r.ops, (std::vector<std::string>{"x,y,z", "x+1/4,-z,y", "x+1/2,-y,-z", "x+3/4,z,-y"}));
}

TEST(HallInterpreter, CentringIsNotRepeatedInTheReducedSet) {
  // The 4-fold screw of I 41/a squares to a 2-fold whose translation differs from the one the
  // products give only by the centring vector: each rotation is listed once.
  const HallResult r = interpret("-I 4ad");
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(r.n, 4);
}

TEST(HallInterpreter, AnInversionAmongTheTermsIsTakenOut) {
  // "-1" without translation read as a term, and a rotoinversion whose powers hold the
  // inversion: the reduced set keeps one operator of each pair g, -1 g.
  HallResult r = interpret("P 2 -1");
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(r.centred, 2);
  EXPECT_EQ(r.n, 2);
  EXPECT_EQ(r.ops, (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
  r = interpret("P -3");
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(r.centred, 2);
  EXPECT_EQ(r.n, 3);
  EXPECT_EQ(r.system, 5);
  // A later term of order 1 does not repeat the identity.
  r = interpret("P 2 1");
  EXPECT_EQ(r.n, 2);
}

}  // namespace
