// Changes of setting (through the setting-equivalence table) and of basis of space groups, and
// the text of a setting matrix.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;
using Mat3 = std::array<std::array<double, 3>, 3>;

constexpr Mat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

SpaceGroup_Type built(const std::string& symbol) {
  SpaceGroup_Type g;
  Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(Symm_Error) << symbol << ": " << Symm_Error_Text;
  return g;
}

std::vector<std::string> texts(const SpaceGroup_Type& g) {
  return std::vector<std::string>(g.Op_Texts.begin(), g.Op_Texts.begin() + g.Multiplicity);
}

// Every operator text is the text of its operator, and translations are in [0, 1).
void expect_consistent(const SpaceGroup_Type& g) {
  for (int k = 0; k < g.Multiplicity; ++k) {
    std::string t;
    get_symsymbi(g.Ops[k].Rotation, g.Ops[k].Translation, t);
    EXPECT_EQ(t, g.Op_Texts[k]);
    for (double c : g.Ops[k].Translation) {
      EXPECT_GE(c, 0.0);
      EXPECT_LT(c, 1.0);
    }
  }
}

TEST(SymmetrySettingChange, TableConventions) {
  std::string t1, t2;
  SpaceGroup_Type g = built("P 1 2 1");
  setting_change("it", "ml", g, t1, t2);
  EXPECT_FALSE(Symm_Error) << Symm_Error_Text;
  EXPECT_EQ(g.Setting, "Changed from IT to ML");
  EXPECT_EQ(t1, "z,x,y");
  EXPECT_EQ(texts(g), (std::vector<std::string>{"x,y,z", "-x,-y,z"}));

  g = built("P 21/c");
  setting_change("IT", "KO", g, t1, t2);
  EXPECT_FALSE(Symm_Error) << Symm_Error_Text;
  EXPECT_EQ(t1, "-z+1/4,x,-y+1/4");
  EXPECT_EQ(texts(g), (std::vector<std::string>{"x,y,z", "-x,-y,z+1/2", "-x+1/2,-y,-z+1/2",
                                                "x+1/2,y,-z"}));
  // Back to the standard setting restores the operators.
  setting_change("KO", "IT", g, t1, t2);
  EXPECT_EQ(texts(g), texts(built("P 21/c")));

  // X to Y is X to IT followed by IT to Y, centring copies included.
  for (const std::string symbol : {"P 21/c", "C 2/c", "P n m a", "I 41/a m d", "F d -3 m"}) {
    SpaceGroup_Type direct = built(symbol), twostep = direct;
    setting_change("ML", "KO", direct, t1, t2);
    ASSERT_FALSE(Symm_Error) << symbol << ": " << Symm_Error_Text;
    setting_change("ML", "IT", twostep, t1, t2);
    setting_change("IT", "KO", twostep, t1, t2);
    EXPECT_EQ(texts(direct), texts(twostep)) << symbol;
    expect_consistent(direct);
  }

  // IT to X and back, for every convention with a unimodular table text.
  for (const std::string symbol : {"P 21/c", "C 2/c", "P n m a", "P 41 21 2", "P 63/m m c"}) {
    for (const std::string code : {"ML", "KO", "ZA"}) {
      SpaceGroup_Type g2 = built(symbol);
      setting_change("IT", code, g2, t1, t2);
      ASSERT_FALSE(Symm_Error) << symbol << " " << code << ": " << Symm_Error_Text;
      setting_change(code, "IT", g2, t1, t2);
      EXPECT_EQ(texts(g2), texts(built(symbol))) << symbol << " " << code;
    }
  }
}

TEST(SymmetrySettingChange, EqualAndUnknownCodes) {
  std::string t1, t2;
  SpaceGroup_Type g = built("P 21/c");
  g.Ops[1].Translation[1] = -0.5;  // brought into [0, 1) by any change that runs
  setting_change("IT", "IT", g, t1, t2);
  EXPECT_FALSE(Symm_Error);
  EXPECT_EQ(g.Setting, "Changed from IT to IT");
  EXPECT_DOUBLE_EQ(g.Ops[1].Translation[1], -0.5);
  setting_change("XY", "ML", g, t1, t2);
  EXPECT_FALSE(Symm_Error);
  EXPECT_DOUBLE_EQ(g.Ops[1].Translation[1], 0.5);
  EXPECT_EQ(t2, "x,y,z");
  expect_consistent(g);
}

TEST(SymmetrySettingChange, Errors) {
  std::string t1, t2;
  SpaceGroup_Type g = built("P 21/c");
  const std::vector<std::string> before = texts(g);
  setting_change(" ", "ML", g, t1, t2);
  EXPECT_EQ(Symm_Error_Text, " Blank Option");
  setting_change("IT", "", g, t1, t2);
  EXPECT_EQ(Symm_Error_Text, " Blank Option");
  SpaceGroup_Type none;
  setting_change("IT", "ML", none, t1, t2);
  EXPECT_EQ(Symm_Error_Text, " Space Group Not Defined...");
  setting_change("IT", "XY", g, t1, t2);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, "Inversion Matrix Failed");
  EXPECT_EQ(g.Setting, "Changed from IT to XY");
  EXPECT_EQ(texts(g), before);
  // A table text of determinant 2 has no integer inverse: refused, operators unchanged.
  SpaceGroup_Type c2 = built("C 2");
  const std::vector<std::string> c2_before = texts(c2);
  setting_change("IT", "BC", c2, t1, t2);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, " Non-unimodular setting transformation:  z,-x+y,-x-y");
  EXPECT_EQ(texts(c2), c2_before);
}

TEST(SymmetryBasisChange, IdentityAndLatticeLetter) {
  const SpaceGroup_Type g = built("P 21/c");
  SpaceGroup_Type n;
  similar_transf_sg(identity, {0, 0, 0}, g, n);
  EXPECT_FALSE(Symm_Error) << Symm_Error_Text;
  EXPECT_EQ(n.HM_Symbol, "From(P21/c)");
  EXPECT_EQ(n.Hall_Symbol, "-P 2ybc");
  EXPECT_EQ(n.Setting, "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
  EXPECT_TRUE(spgr_equal(n, g));

  similar_transf_sg(identity, {0, 0, 0}, g, n, std::nullopt, "C");
  EXPECT_EQ(n.HM_Symbol, "From(P21/c) Lat:C");
  EXPECT_EQ(n.Lattice_Letter, "C");
  EXPECT_EQ(n.Multiplicity, 8);

  // A long symbol is cut at 20 characters.
  SpaceGroup_Type long_name = g;
  long_name.HM_Symbol = "P 1 21/c 1 long name";
  similar_transf_sg(identity, {0, 0, 0}, long_name, n, std::nullopt, "P");
  EXPECT_EQ(n.HM_Symbol, "From(P121/c1longname");
}

TEST(SymmetryBasisChange, RoundTripsAndDetectedCentring) {
  // A cyclic exchange of the axes and its inverse give the group back.
  const Mat3 cyc{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  const Mat3 back{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  // Doubling the square cell (a+b, -a+b, c) and halving it again gives the group back.
  const Mat3 dbl{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}};
  const Mat3 half{{{0.5, -0.5, 0}, {0.5, 0.5, 0}, {0, 0, 1}}};
  struct Case {
    const char* symbol;
    const Mat3& there;
    const Mat3& back;
  };
  for (const Case& c : {Case{"P 21/c", cyc, back}, Case{"P n m a", cyc, back},
                        Case{"C 2/c", cyc, back}, Case{"P 41 21 2", dbl, half},
                        Case{"P 42/n m c", dbl, half}}) {
    const SpaceGroup_Type g = built(c.symbol);
    SpaceGroup_Type once, twice;
    similar_transf_sg(c.there, {0, 0, 0}, g, once);
    ASSERT_FALSE(Symm_Error) << c.symbol << ": " << Symm_Error_Text;
    similar_transf_sg(c.back, {0, 0, 0}, once, twice);
    EXPECT_EQ(twice.Multiplicity, g.Multiplicity) << c.symbol;
    EXPECT_TRUE(spgr_equal(twice, g)) << c.symbol;
  }
  // The IT convention (basis vectors in columns) is the transposed matrix.
  const SpaceGroup_Type g = built("P 21/c");
  SpaceGroup_Type rows, cols;
  similar_transf_sg(cyc, {0, 0, 0}, g, rows);
  similar_transf_sg(back, {0, 0, 0}, g, cols, "IT");
  EXPECT_TRUE(spgr_equal(rows, cols));
  EXPECT_EQ(rows.Setting, cols.Setting);

  // The doubled square cell of P 4/m m m is C-centred.
  SpaceGroup_Type c;
  similar_transf_sg(dbl, {0, 0, 0}, built("P 4/m m m"), c);
  EXPECT_EQ(c.Lattice_Letter, "C");
  EXPECT_EQ(c.Multiplicity, 32);
  EXPECT_EQ(c.Setting, "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)");
}

TEST(SymmetryBasisChange, SingularMatrix) {
  SpaceGroup_Type n;
  n.HM_Symbol = "untouched";
  similar_transf_sg({{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, built("P 21/c"), n);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error_Text, "Inversion Matrix Failed on: similar_SG");
  EXPECT_EQ(n.HM_Symbol, "untouched");
}

TEST(SymmetrySettingInfo, MatrixAndOrigin) {
  std::string t;
  get_setting_info(identity, {0, 0, 0.5}, t);
  EXPECT_EQ(t, "a'=a, b'=b, c'=c  -> Origin: (0,0,1/2)");
  const Mat3 m{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}};
  get_setting_info(m, {0, 0, 0}, t);
  EXPECT_EQ(t, "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)");
  get_setting_info(m, {0, 0, 0}, t, "IT");
  EXPECT_EQ(t, "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)");
  // Only "it" and "IT" transpose.
  get_setting_info(m, {0, 0, 0}, t, "It");
  EXPECT_EQ(t, "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)");
  get_setting_info(m, {0.5, 0, 0}, t, std::nullopt, 20);
  EXPECT_EQ(t, "a'=a+b, b'=-a+b, c'=");
}

}  // namespace
