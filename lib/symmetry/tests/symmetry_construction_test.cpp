// Tests of the space-group construction: the recognition of what was given, the completed
// record, the errors, and group-theoretic checks over all 612 tabulated settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/ksx_symmetry_tables.h"

namespace sym = KSX_Crystallographic_Symmetry;
namespace tables = KSX_Symmetry_Tables;

namespace {

using Mat3i = std::array<std::array<int, 3>, 3>;
using Vec3 = std::array<double, 3>;

sym::SpaceGroup_Type build(const std::string& symbol,
                           std::optional<std::string_view> mode = std::nullopt) {
  sym::SpaceGroup_Type g;
  sym::Set_SpaceGroup(symbol, g, nullptr, std::nullopt, mode);
  return g;
}

sym::SpaceGroup_Type build_from(const std::vector<std::string>& texts, std::string_view mode,
                                const std::string& symbol = "") {
  sym::SpaceGroup_Type g;
  sym::Set_SpaceGroup(symbol, g, &texts, static_cast<int>(texts.size()), mode);
  return g;
}

std::vector<std::string> op_texts(const sym::SpaceGroup_Type& g) {
  return {g.Op_Texts.begin(), g.Op_Texts.begin() + g.Multiplicity};
}

std::set<std::string> op_set(const sym::SpaceGroup_Type& g) {
  const auto t = op_texts(g);
  return {t.begin(), t.end()};
}

bool integral(const Vec3& d) {
  return std::all_of(d.begin(), d.end(),
                     [](double v) { return std::fabs(v - std::round(v)) < 1e-4; });
}

// Index of the operator equal to (R, t) up to a whole cell translation, or -1.
int find_op(const sym::SpaceGroup_Type& g, const Mat3i& R, const Vec3& t) {
  for (int k = 0; k < g.Multiplicity; ++k) {
    const auto& op = g.Ops[k];
    if (op.Rotation == R &&
        integral({op.Translation[0] - t[0], op.Translation[1] - t[1], op.Translation[2] - t[2]}))
      return k;
  }
  return -1;
}

// Key of an operator whose translation lies on the grid of 24ths (that of every tabulated
// group), reduced into the cell.
std::array<int, 12> op_key(const Mat3i& R, const Vec3& t) {
  std::array<int, 12> key{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) key[3 * i + j] = R[i][j];
  for (int i = 0; i < 3; ++i)
    key[9 + i] = static_cast<int>(((std::lround(24.0 * t[i]) % 24) + 24) % 24);
  return key;
}

// The operators form a group: products are members, no member is repeated.
::testing::AssertionResult is_group(const sym::SpaceGroup_Type& g) {
  std::map<std::array<int, 12>, int> index;
  for (int i = 0; i < g.Multiplicity; ++i) {
    for (double t : g.Ops[i].Translation)
      if (std::fabs(24.0 * t - std::round(24.0 * t)) > 1e-6)
        return ::testing::AssertionFailure() << g.Op_Texts[i] << " is off the grid of 24ths";
    if (!index.emplace(op_key(g.Ops[i].Rotation, g.Ops[i].Translation), i).second)
      return ::testing::AssertionFailure() << "operator " << g.Op_Texts[i] << " repeated";
  }
  for (int i = 0; i < g.Multiplicity; ++i)
    for (int j = 0; j < g.Multiplicity; ++j) {
      const sym::SymOp_Type p = sym::product_symop(g.Ops[i], g.Ops[j]);
      if (index.count(op_key(p.Rotation, p.Translation)) == 0)
        return ::testing::AssertionFailure()
               << "product of " << g.Op_Texts[i] << " and " << g.Op_Texts[j] << " missing";
    }
  return ::testing::AssertionSuccess();
}

// The record's centre is an inversion centre of its operators.
bool centre_is_inversion_centre(const sym::SpaceGroup_Type& g) {
  const Mat3i inv{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  if (g.Centred == 1)
    return find_op(g, inv, {0, 0, 0}) < 0 &&
           std::none_of(g.Ops.begin(), g.Ops.begin() + g.Multiplicity,
                        [&](const sym::SymOp_Type& op) { return op.Rotation == inv; });
  const Vec3 c = g.Centred == 2 ? Vec3{0, 0, 0} : g.Centre_Coord;
  return find_op(g, inv, {2 * c[0], 2 * c[1], 2 * c[2]}) >= 0;
}

// Orders of the 39 point groups of the table, and whether they hold the inversion.
constexpr int pg_order[39] = {1, 2, 2,  2,  4,  4,  4,  4,  4,  8,  4,  4,  8,
                              8, 8, 8,  8,  16, 3,  6,  6,  6,  12, 6,  6,  12,
                              6, 6, 12, 12, 12, 12, 12, 24, 12, 24, 24, 24, 48};
bool pg_centric(int pg) {
  return pg == 2 || pg == 5 || pg == 10 || pg == 13 || pg == 18 || pg == 20 || pg == 23 ||
         pg == 26 || pg == 29 || pg == 34 || pg == 36 || pg == 39;
}

int system_of_number(int n) {
  if (n <= 2) return 1;
  if (n <= 15) return 2;
  if (n <= 74) return 3;
  if (n <= 142) return 4;
  if (n <= 167) return 5;
  if (n <= 194) return 6;
  return 7;
}

const char* system_name[7] = {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                              "Trigonal",  "Hexagonal",  "Cubic"};

// What two constructions of one group must share.
void expect_same_group(const sym::SpaceGroup_Type& a, const sym::SpaceGroup_Type& b,
                       bool with_wyckoff) {
  EXPECT_EQ(op_set(a), op_set(b));
  EXPECT_EQ(a.Multiplicity, b.Multiplicity);
  EXPECT_EQ(a.Num_Lattice, b.Num_Lattice);
  EXPECT_EQ(a.Lattice_Letter, b.Lattice_Letter);
  EXPECT_EQ(a.Lattice_Symbol, b.Lattice_Symbol);
  EXPECT_EQ(a.Centred, b.Centred);
  EXPECT_EQ(a.Crystal_System, b.Crystal_System);
  EXPECT_EQ(a.Laue, b.Laue);
  EXPECT_EQ(a.Point_Group, b.Point_Group);
  EXPECT_TRUE(centre_is_inversion_centre(a));
  EXPECT_TRUE(centre_is_inversion_centre(b));
  if (!with_wyckoff) return;
  ASSERT_EQ(a.Wyckoff.Num_Orbits, b.Wyckoff.Num_Orbits);
  for (int k = 0; k < a.Wyckoff.Num_Orbits; ++k) {
    const auto& oa = a.Wyckoff.Orbits[k];
    const auto& ob = b.Wyckoff.Orbits[k];
    // The positions listed depend on the order of the operators (which of the centring-related
    // images comes first); their number and the representative do not.
    EXPECT_EQ(oa.Multiplicity, ob.Multiplicity) << "orbit " << k + 1;
    EXPECT_EQ(oa.Num_Positions, ob.Num_Positions) << "orbit " << k + 1;
    EXPECT_EQ(oa.Positions[0], ob.Positions[0]) << "orbit " << k + 1;
  }
}

// Orbits of the special positions of g, by get_orbit at a generic point of each position.
std::vector<int> wyckoff_orbit_sizes(const sym::SpaceGroup_Type& reference,
                                     const sym::SpaceGroup_Type& g) {
  std::vector<int> sizes;
  for (int k = 0; k < reference.Wyckoff.Num_Orbits; ++k) {
    Mat3i P;
    Vec3 p;
    sym::read_xsym(reference.Wyckoff.Orbits[k].Positions[0], 1, P, p, false);
    const Vec3 par{0.1234, 0.3179, 0.0711};
    Vec3 x;
    for (int i = 0; i < 3; ++i)
      x[i] = p[i] + P[i][0] * par[0] + P[i][1] * par[1] + P[i][2] * par[2];
    int mult = 0;
    std::vector<Vec3> orb;
    sym::get_orbit(x, g, mult, orb);
    sizes.push_back(mult);
  }
  sym::init_err_symm();
  return sizes;
}

// ---- Recognition of the symbol and the completed record ----

TEST(SetSpaceGroup, HermannMauguinSymbolWithoutMode) {
  const auto g = build("P 21/c");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(g.Number, 14);
  EXPECT_EQ(g.HM_Symbol, "P 21/c");
  EXPECT_EQ(g.Hall_Symbol, "-P 2ybc");
  EXPECT_EQ(g.Setting, "IT (Generated from Hermann-Mauguin symbol)");
  EXPECT_EQ(g.Num_Gen, 1);
  EXPECT_EQ(g.Centred, 2);
  EXPECT_EQ(g.Centre, "Centric (-1 at origin)");
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.Num_Ops, 2);
  EXPECT_EQ(op_texts(g),
            (std::vector<std::string>{"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}));
  EXPECT_EQ(g.Op_Texts[4], "?");
  EXPECT_EQ(g.Crystal_System, "Monoclinic");
  EXPECT_EQ(g.Laue, "2/m");
  EXPECT_EQ(g.Point_Group, "2/m");
  EXPECT_EQ(g.Lattice_Symbol, "mP");
  EXPECT_EQ(g.Bravais, "  P: { 000 }");
  EXPECT_EQ(g.Wyckoff.Num_Orbits, 4);
  EXPECT_EQ(g.Wyckoff.Orbits[0].Positions[0], "0,0,0");
  EXPECT_EQ(g.Wyckoff.Orbits[0].Positions[1], "0,1/2,1/2");
  EXPECT_EQ(g.Wyckoff.Orbits[0].Multiplicity, 2);
  EXPECT_EQ(g.Wyckoff.Orbits[0].Site, "");
  EXPECT_EQ(g.Wyckoff.Orbits[0].Representative, "");
}

TEST(SetSpaceGroup, LeadingBlanksOfATabulatedSymbolAreIgnored) {
  // Read as a Hall symbol, " P 3 2 1" would give the operators of P 3 1 2.
  for (const char* symbol : {" P 3 2 1", "   P 21/c"}) {
    const auto g = build(symbol);
    ASSERT_FALSE(sym::Symm_Error) << symbol << ": " << sym::Symm_Error_Text;
    EXPECT_EQ(g.HM_Symbol, std::string(symbol).substr(std::string(symbol).find('P'))) << symbol;
    EXPECT_EQ(g.Setting, "IT (Generated from Hermann-Mauguin symbol)") << symbol;
  }
  EXPECT_EQ(build(" P 3 2 1").Number, 150);
}

TEST(SetSpaceGroup, NumberIsBuiltFromTheHallSymbolOfItsFirstSetting) {
  const auto g = build("14");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(g.Number, 14);
  EXPECT_EQ(g.HM_Symbol, "P 1 21/c 1");
  EXPECT_EQ(g.Setting, "Generated from Hall symbol");
  // The Wyckoff table files this setting as "P 21/C" only: the full symbol finds no row, and
  // no other row of the same operators stands in for it.
  EXPECT_EQ(g.Wyckoff.Num_Orbits, 0);
  EXPECT_EQ(build("P 1 2 1").Wyckoff.Num_Orbits, 0);
  EXPECT_EQ(build("P 2").Wyckoff.Num_Orbits, 4);
  for (const char* s : {"0", "231", "-3"}) {
    const auto bad = build(s);
    EXPECT_TRUE(sym::Symm_Error) << s;
    EXPECT_EQ(sym::Symm_Error_Text, " Number of Space Group out of limits");
    EXPECT_EQ(bad.Multiplicity, 0);
    EXPECT_EQ(bad.Asym_Unit[0][1], 1.0);
  }
}

TEST(SetSpaceGroup, ModeItcUsesTheTabulatedGenerators) {
  auto g = build("14", "ITC");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(g.Setting, "Generated from explicit IT generators");
  EXPECT_EQ(op_set(g), op_set(build("P 21/c")));
  // Group 48 has two origins; the standard generators are those of origin choice 2, and the
  // record describes that setting.
  g = build("48", "itc");
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(g.HM_Symbol, "P n n n");
  EXPECT_EQ(op_set(g), op_set(build("P n n n")));
  EXPECT_EQ(g.Wyckoff.Num_Orbits, build("P n n n").Wyckoff.Num_Orbits);
  g = build("P 99 q", "ITC");
  EXPECT_TRUE(sym::Symm_Error);
  EXPECT_EQ(sym::Symm_Error_Text,
            " Problems in SpaceGroup: P 99 Q => the HM symbol or the number is incorrect ");
  EXPECT_EQ(g.Multiplicity, 0);
}

TEST(SetSpaceGroup, SettingsBuiltFromTheirHallSymbol) {
  auto g = build("P n m 21");
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(g.Setting, "Generated from Hall symbol");
  EXPECT_EQ(op_set(g),
            (std::set<std::string>{"x,y,z", "-x,-y+1/2,z+1/2", "-x,y+1/2,z+1/2", "x,-y,z"}));
  g = build("P n m 21", "HMS");
  EXPECT_EQ(g.Setting, "IT (Generated from Hermann-Mauguin symbol)");
  g = build("C 4 2 21");
  EXPECT_EQ(g.Setting, "Generated from Hall symbol");
  EXPECT_EQ(g.Multiplicity, 16);
  EXPECT_EQ(op_set(g).count("-y,x+1/2,z"), 1u);
  // Any tabulated symbol, when asked for.
  sym::Set_SpaceGroup("P 21/c", g, nullptr, std::nullopt, std::nullopt, true);
  EXPECT_EQ(g.Setting, "Generated from Hall symbol");
  EXPECT_EQ(g.HM_Symbol, "P 21/c");
}

TEST(SetSpaceGroup, OriginAndAxesChoices) {
  auto g = build("P n n n:1");
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(g.Setting, "Generated from Hall symbol");
  EXPECT_EQ(g.Centred, 0);
  EXPECT_EQ(g.Centre, "Centric (-1 not at origin)  Gen(-1):-x+1/2,-y+1/2,-z+1/2");
  EXPECT_DOUBLE_EQ(g.Centre_Coord[0], 0.25);
  EXPECT_EQ(g.HM_Symbol, "P n n n:1");
  g = build("P n n n");  // origin choice 2, through the Hermann-Mauguin interpreter
  EXPECT_EQ(g.Centred, 2);
  EXPECT_EQ(g.Setting, "IT (Generated from Hermann-Mauguin symbol)");
  g = build("R -3 m:R");
  EXPECT_EQ(g.Lattice_Letter, "P");
  EXPECT_EQ(g.Multiplicity, 12);
  EXPECT_EQ(g.HM_Symbol, "R -3 m:r");
  g = build("R -3 m");
  EXPECT_EQ(g.Lattice_Letter, "R");
  EXPECT_EQ(g.Multiplicity, 36);
  EXPECT_TRUE(g.Hexagonal);
}

// Groups built one after the other: what the first one's record says about its lattice and
// axes, and what the routines that take that record's lattice answer, does not change when the
// next is built.
TEST(SetSpaceGroup, AGroupKeepsItsDescriptionWhenAnotherIsBuilt) {
  // A Z lattice: the centring (0, 0, 1/2) of a monoclinic list kept as given.
  const auto z = build_from({"x,y,z", "-x,y,-z", "x,y,z+1/2", "-x,y,-z+1/2"}, "FIX");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  const auto hex = build("P 63/m m c");
  ASSERT_FALSE(sym::Symm_Error);
  const auto cubic = build("F m -3 m");
  ASSERT_FALSE(sym::Symm_Error);

  EXPECT_EQ(z.Lattice_Letter, "Z");
  EXPECT_EQ(z.Num_Lattice, 2);
  EXPECT_TRUE(sym::lattice_trans({0, 1, 0.5}, z.Lattice_Letter, sym::lattice_translations(z)));
  EXPECT_FALSE(sym::lattice_trans({0.5, 0.5, 0}, z.Lattice_Letter, sym::lattice_translations(z)));
  EXPECT_TRUE(sym::equiv_symop(z.Ops[0], z.Ops[2], "Z", sym::lattice_translations(z)));
  EXPECT_TRUE(sym::lattice_trans({0.5, 0.5, 0}, "F", sym::lattice_translations(cubic)));
  EXPECT_EQ(cubic.Num_Lattice, 4);

  // Point-operation texts follow the hexagonal-axes flag of the group built last.
  EXPECT_TRUE(hex.Hexagonal);
  EXPECT_FALSE(cubic.Hexagonal);
  EXPECT_FALSE(sym::Work_Hexagonal);
  std::string t;
  sym::get_symel({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, t);
  EXPECT_TRUE(sym::Symm_Error);
  sym::get_seitz(2, {0, 0, 0.5}, t);
  EXPECT_EQ(t, "{-x,-y, z|  0   0  1/2}");
  build("P 63/m m c");
  EXPECT_TRUE(sym::Work_Hexagonal);
  sym::get_symel({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, t);
  EXPECT_FALSE(sym::Symm_Error);
  EXPECT_EQ(t, " 3+ ( 0, 0, z)");
  sym::get_seitz(2, {0, 0, 0.5}, t);
  EXPECT_EQ(t, "{  -y, x-y, z|  0   0  1/2}");
}

TEST(SetSpaceGroup, HallSymbolNotInTheTable) {
  // P m m m with its origin moved by 1/12 along c: the inversion moves with it.
  auto g = build("-P 2 2 (0 0 1)");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(g.Number, 0);
  EXPECT_EQ(g.HM_Symbol, "unknown");
  EXPECT_EQ(g.Hall_Symbol, "-P 2 2 (0 0 1)");
  EXPECT_EQ(g.Multiplicity, 8);
  EXPECT_TRUE(is_group(g));
  EXPECT_EQ(g.Centred, 0);
  EXPECT_NEAR(g.Centre_Coord[2], 1.0 / 12.0, 1e-12);
  EXPECT_EQ(op_set(g), (std::set<std::string>{"x,y,z", "-x,-y,z", "x,-y,-z+1/6", "-x,y,-z+1/6",
                                              "-x,-y,-z+1/6", "x,y,-z+1/6", "-x,y,z", "x,-y,z"}));
  EXPECT_EQ(g.Laue, "mmm");  // from the operators
  EXPECT_EQ(g.Point_Group, "mmm");
  EXPECT_EQ(g.Wyckoff.Num_Orbits, 0);
  // An unrecognised text goes to the Hall interpreter and fails there.
  g = build("nonsense");
  EXPECT_TRUE(sym::Symm_Error);
  EXPECT_EQ(g.Multiplicity, 0);
  // Hermann-Mauguin texts the table lacks are no Hall symbols: no group of half their order.
  for (const char* s : {"B 2/m", "C 4/m", "F 4/m"}) {
    g = build(s);
    EXPECT_TRUE(sym::Symm_Error) << s;
    EXPECT_NE(sym::Symm_Error_Text.find("cannot be read in the Hall symbol"), std::string::npos)
        << s;
    EXPECT_EQ(g.Multiplicity, 0) << s;
    EXPECT_EQ(g.Point_Group, "?") << s;
  }
}

TEST(SetSpaceGroup, CentredGroupBlocks) {
  const auto g = build("C 2/c");
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(g.Num_Ops, 2);
  EXPECT_EQ(g.Num_Lattice, 2);
  EXPECT_EQ(g.Multiplicity, 8);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(g.Ops[k + 4].Rotation, g.Ops[k].Rotation);
    for (int i = 0; i < 3; ++i) {
      double t = g.Ops[k].Translation[i] + (i < 2 ? 0.5 : 0.0);
      t -= std::floor(t);
      EXPECT_DOUBLE_EQ(g.Ops[k + 4].Translation[i], t);
    }
  }
  const auto f = build("F m -3 m");
  EXPECT_EQ(f.Multiplicity, 192);
  EXPECT_TRUE(std::none_of(f.Op_Texts.begin(), f.Op_Texts.end(),
                           [](const std::string& t) { return t == "?"; }));
  EXPECT_TRUE(is_group(f));
}

TEST(SetSpaceGroup, GeneratorsAndFullLists) {
  // Generators of a symbol that is not tabulated: no table row.
  auto g = build_from({"-x,-y,z", "x+1/2,y+1/2,-z"}, "GEN", "my group");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(g.Number, 0);
  EXPECT_EQ(g.HM_Symbol, "unknown");
  EXPECT_EQ(g.Setting, "Non-Conventional (user-given operators)");
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.Centred, 0);
  EXPECT_EQ(g.Centre, "Centric (-1 not at origin)  Gen(-1):-x+1/2,-y+1/2,-z");
  EXPECT_EQ(g.Laue, "2/m");
  EXPECT_EQ(g.Point_Group, "2/m");
  // The same group as a full list, in another order.
  auto f = build_from({"x+1/2,y+1/2,-z", "-x+1/2,-y+1/2,-z", "x,y,z", "-x,-y,z"}, "FIX");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(f.Num_Ops, 4);
  EXPECT_EQ(f.Multiplicity, 4);
  EXPECT_EQ(f.Num_Gen, 3);
  EXPECT_EQ(f.Op_Texts[0], "x+1/2,y+1/2,-z");  // the list as given
  EXPECT_EQ(f.Crystal_System, "Monoclinic");
  EXPECT_EQ(f.Laue, "2/m");
  EXPECT_EQ(f.Point_Group, "2/m");
  EXPECT_EQ(f.Centred, 0);
  EXPECT_EQ(f.Centre, "Centric (-1 not at origin)  Gen(-1):-x+1/2,-y+1/2,-z");
  EXPECT_EQ(op_set(f), op_set(g));
  // Without a mode, a text that is no symbol is built from the generators when there are any.
  std::vector<std::string> gens{"-x,-y,z"};
  sym::Set_SpaceGroup("my group", g, &gens, 1);
  ASSERT_FALSE(sym::Symm_Error);
  EXPECT_EQ(g.Multiplicity, 2);
  EXPECT_EQ(g.Number, 0);
  sym::Set_SpaceGroup("my group", g, &gens);
  EXPECT_TRUE(sym::Symm_Error);
  EXPECT_EQ(sym::Symm_Error_Text, " Generators should be provided in GEN calling Set_SpaceGroup");
}

TEST(SetSpaceGroup, BadRequests) {
  sym::SpaceGroup_Type g;
  sym::Set_SpaceGroup("", g, nullptr, std::nullopt, "GEN");
  EXPECT_EQ(sym::Symm_Error_Text, " Generators should be provided in GEN calling Set_SpaceGroup");
  sym::Set_SpaceGroup("", g, nullptr, std::nullopt, "FIX");
  EXPECT_EQ(sym::Symm_Error_Text, " Generators should be provided if FIX option is Used");
  sym::Set_SpaceGroup("P 21/c", g, nullptr, std::nullopt, "XYZ");
  EXPECT_EQ(sym::Symm_Error_Text, " Problems in SpaceGroup");
  EXPECT_EQ(g.Multiplicity, 0);
  // The mode is its first three characters: " HMS" is " HM", no mode.
  sym::Set_SpaceGroup("P 21/c", g, nullptr, std::nullopt, " HMS");
  EXPECT_EQ(sym::Symm_Error_Text, " Problems in SpaceGroup");

  // The first text that does not read ends the construction with its message.
  const std::string invalid = std::string(" Invalid character... ") + ";" + " in operator string";
  for (const auto& texts :
       std::vector<std::vector<std::string>>{{"x;y;z", "-x,-y,z"}, {"-x,-y,z", "x;y;z"}}) {
    g = build_from(texts, "GEN");
    EXPECT_TRUE(sym::Symm_Error);
    EXPECT_EQ(sym::Symm_Error_Text, invalid);
    EXPECT_EQ(g.Multiplicity, 0);
    EXPECT_EQ(g.HM_Symbol, "unknown");
    EXPECT_EQ(g.Asym_Unit[2][1], 1.0);
  }
  g = build_from({"-x,-y,z", "x,,z"}, "GEN");
  EXPECT_EQ(sym::Symm_Error_Text, " Blank operator field");

  // Lists that do not fit or do not form a group.
  std::vector<std::string> many(49, "x,y,z");
  g = build_from(many, "GEN");
  EXPECT_EQ(sym::Symm_Error_Text, " More than 48 operator texts given to Set_SpaceGroup");
  std::vector<std::string> two{"x,y,z", "-x,-y,z"};
  sym::Set_SpaceGroup("", g, &two, 3, "FIX");
  EXPECT_EQ(sym::Symm_Error_Text,
            " Fewer operator texts given to Set_SpaceGroup than their number says");
  const std::string not_group =
      " The given operators do not form a group (a centring translation may be missing)";
  g = build_from({"x,y,z", "-x,-y,z", "-x,y,-z"}, "FIX");
  EXPECT_EQ(sym::Symm_Error_Text, not_group);
  EXPECT_EQ(g.Multiplicity, 0);
  g = build_from({"x,y,z", "-x,-y,z", "-x,-y,z+1"}, "FIX");  // repeated operator
  EXPECT_EQ(sym::Symm_Error_Text, not_group);
  g = build_from({"-x,-y,z+1/8"}, "GEN");
  EXPECT_EQ(sym::Symm_Error_Text, " Generator translations must be multiples of 1/12");
  // An empty full list completes without operators and reports it.
  std::vector<std::string> none;
  sym::Set_SpaceGroup("", g, &none, 0, "FIX");
  EXPECT_EQ(sym::Symm_Error_Text, " No symmetry operators are given");
}

TEST(SetSpaceGroup, GeneratorsThatImplyTheirCentring) {
  // A 4-fold axis and a 2-fold one shifted by (1/2, 1/2, 0): the group is C-centred.
  auto g = build_from({"-y,x,z", "-x+1/2,-y+1/2,z"}, "GEN");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(g.Lattice_Letter, "C");
  EXPECT_EQ(g.Num_Ops, 4);
  EXPECT_EQ(g.Multiplicity, 8);
  EXPECT_TRUE(is_group(g));
  // F d d d from two 2-folds and a glide, without any centring vector: the inversion that the
  // two 2-folds and the glide give, and the F centring they imply.
  g = build_from({"x,-y+1/2,-z+1/2", "-x+1/2,y+1/2,-z", "-x,y,-z", "x+3/4,-y+3/4,z+1/4"}, "GEN");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(g.Lattice_Letter, "F");
  EXPECT_EQ(g.Multiplicity, 32);
  EXPECT_EQ(g.Centred, 0);
  EXPECT_TRUE(is_group(g));
  EXPECT_TRUE(centre_is_inversion_centre(g));
}

TEST(SetSpaceGroup, UnconventionalLatticeWithManyCentringVectors) {
  // Thirds along a and halves along b: six lattice points, all of whose blocks are stored.
  const auto g = build_from({"x+1/3,y,z", "x,y+1/2,z", "-x,-y,z"}, "GEN");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(g.Lattice_Letter, "Z");
  EXPECT_EQ(g.Num_Lattice, 6);
  EXPECT_EQ(g.Multiplicity, 12);
  EXPECT_EQ(g.Bravais, "  Z: { 000;  Unconventional Z-centering vectors  }+");
  EXPECT_TRUE(is_group(g));
  for (int k = 0; k < g.Multiplicity; ++k) EXPECT_NE(g.Op_Texts[k], "?");
  // A full list with eighths along c: the centring translations are kept as given.
  std::vector<std::string> eighths;
  for (int k = 0; k < 8; ++k) eighths.push_back("x,y,z+" + std::to_string(k) + "/8");
  const auto f = build_from(eighths, "FIX");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  EXPECT_EQ(f.Lattice_Letter, "Z");
  EXPECT_EQ(f.Num_Lattice, 8);
  EXPECT_DOUBLE_EQ(f.Lattice_Trans[1][2], 0.125);
  EXPECT_EQ(sym::get_multip_pos({0.1, 0.2, 0.3}, f), 8);
  // P 6/m m m with twelve lattice points along c would need 288 operators.
  const auto big = build_from({"-x,-y,-z", "x-y,x,z", "y,x,-z", "x,y,z+1/12"}, "GEN");
  EXPECT_TRUE(sym::Symm_Error);
  EXPECT_EQ(sym::Symm_Error_Text, " The group has more than 192 operators");
  EXPECT_EQ(big.Multiplicity, 0);
}

// ---- All tabulated settings ----

class AllSettings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tables::set_spgr_info(); }
  static const tables::Spgr_Setting_Type& row(int i) { return (*tables::Spgr_Info)[i]; }
};

TEST_F(AllSettings, HermannMauguinAndHallRoutesGiveTheSameCompleteGroup) {
  ASSERT_EQ(tables::Spgr_Info->size(), 612u);
  for (int i = 0; i < 612; ++i) {
    const auto& r = row(i);
    SCOPED_TRACE("row " + std::to_string(i + 1) + " " + r.hm_symbol + " / " + r.hall_symbol);
    const auto hm = build(r.hm_symbol);
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
    const auto hall = build(r.hall_symbol, "HAL");
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;

    EXPECT_EQ(hm.Number, r.spg_number);
    EXPECT_TRUE(is_group(hm));
    ASSERT_GE(r.pg_num, 1);
    ASSERT_LE(r.pg_num, 39);
    EXPECT_EQ(hm.Multiplicity, pg_order[r.pg_num - 1] * hm.Num_Lattice);
    EXPECT_EQ(hm.Crystal_System, system_name[system_of_number(r.spg_number) - 1]);
    EXPECT_EQ(hm.Centred == 1, !pg_centric(r.pg_num));
    const bool rhombohedral_axes = r.hm_symbol.find(":R") != std::string::npos;
    EXPECT_EQ(hm.Lattice_Letter, rhombohedral_axes ? std::string("P") : r.hm_symbol.substr(0, 1));
    expect_same_group(hm, hall, hm.HM_Symbol == hall.HM_Symbol);
  }
}

TEST_F(AllSettings, NumberAndTabulatedGeneratorsGiveTheirSetting) {
  for (int n = 1; n <= 230; ++n) {
    SCOPED_TRACE("number " + std::to_string(n));
    const auto by_number = build(std::to_string(n));
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
    const auto first =
        std::find_if(tables::Spgr_Info->begin(), tables::Spgr_Info->end(),
                     [n](const tables::Spgr_Setting_Type& r) { return r.spg_number == n; });
    ASSERT_NE(first, tables::Spgr_Info->end());
    expect_same_group(by_number, build(first->hm_symbol), true);

    const auto itc = build(std::to_string(n), "ITC");
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
    EXPECT_EQ(itc.Number, n);
    std::string hm = itc.HM_Symbol;
    for (char& c : hm) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    expect_same_group(itc, build(hm), true);
  }
}

TEST_F(AllSettings, GeneratorsAndShuffledFullListsGiveTheSameGroup) {
  std::mt19937 rng(2024);
  for (int i = 0; i < 612; ++i) {
    const auto& r = row(i);
    SCOPED_TRACE("row " + std::to_string(i + 1) + " " + r.hm_symbol);
    const auto ref = build(r.hall_symbol, "HAL");
    ASSERT_FALSE(sym::Symm_Error);

    // Generators: the reduced set, the inversion and the centring translations, shuffled.
    std::vector<std::string> gens(ref.Op_Texts.begin(), ref.Op_Texts.begin() + ref.Num_Ops);
    if (ref.Centred != 1) gens.push_back(ref.Op_Texts[ref.Num_Ops]);
    const int per_block = ref.Multiplicity / ref.Num_Lattice;
    for (int m = 1; m < ref.Num_Lattice; ++m) gens.push_back(ref.Op_Texts[m * per_block]);
    std::shuffle(gens.begin(), gens.end(), rng);
    const auto from_gens = build_from(gens, "GEN");
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
    expect_same_group(from_gens, ref, false);
    EXPECT_EQ(wyckoff_orbit_sizes(ref, from_gens), wyckoff_orbit_sizes(ref, ref));

    if (ref.Multiplicity > 48) continue;
    std::vector<std::string> full = op_texts(ref);
    std::shuffle(full.begin(), full.end(), rng);
    auto fixed = build_from(full, "FIX");
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
    // A full list is classified as it stands: its last inversion gives the centre, which in a
    // centred lattice need not be the one at the origin.
    EXPECT_EQ(fixed.Centred == 1, ref.Centred == 1);
    if (fixed.Centred != 1) fixed.Centred = ref.Centred;
    expect_same_group(fixed, ref, false);
    EXPECT_EQ(wyckoff_orbit_sizes(ref, fixed), wyckoff_orbit_sizes(ref, ref));
    const auto all_as_generators = build_from(full, "GEN");
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
    expect_same_group(all_as_generators, ref, false);
  }
}

TEST_F(AllSettings, WyckoffOrbitsHaveTheMultiplicityOfTheirPositions) {
  for (int i = 0; i < 612; ++i) {
    const auto& r = row(i);
    const auto g = build(r.hm_symbol);
    SCOPED_TRACE("row " + std::to_string(i + 1) + " " + r.hm_symbol);
    const auto sizes = wyckoff_orbit_sizes(g, g);
    for (int k = 0; k < g.Wyckoff.Num_Orbits; ++k) {
      const auto& o = g.Wyckoff.Orbits[k];
      EXPECT_EQ(o.Multiplicity, o.Num_Positions * g.Num_Lattice);
      EXPECT_EQ(o.Multiplicity, sizes[k]) << o.Positions[0];
      EXPECT_LT(o.Multiplicity, g.Multiplicity) << o.Positions[0];
      EXPECT_EQ(g.Multiplicity % o.Multiplicity, 0) << o.Positions[0];
    }
  }
}

// ---- Known Wyckoff multiplicities ----

struct KnownSites {
  const char* symbol;
  std::vector<int> multiplicities;  // sites a, b, c, ... (general position excluded)
};

TEST(SetSpaceGroup, KnownWyckoffMultiplicities) {
  const std::vector<KnownSites> cases = {
      {"P 21/c", {2, 2, 2, 2}},
      {"P 1 21/c 1", {}},  // a setting the Wyckoff table holds under "P 21/C" only
      {"F m -3 m", {4, 4, 8, 24, 24, 32, 48, 48, 48, 96, 96}},
      {"R -3 m", {3, 3, 6, 9, 9, 18, 18, 18}},
      {"R -3 m:R", {1, 1, 2, 3, 3, 6, 6, 6}},
      {"I a -3 d", {16, 16, 24, 24, 32, 48, 48}},
      {"P 63/m m c", {2, 2, 2, 2, 4, 4, 6, 6, 12, 12, 12}},
      {"P 4/n b m:1", {2, 2, 2, 2, 4, 4, 4, 4, 8, 8, 8, 8, 8}},
      {"F d -3 m", {8, 8, 16, 16, 32, 48, 96, 96}},  // origin choice 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const auto g = build(c.symbol);
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
    std::vector<int> got;
    for (int k = 0; k < g.Wyckoff.Num_Orbits; ++k) got.push_back(g.Wyckoff.Orbits[k].Multiplicity);
    EXPECT_EQ(got, c.multiplicities);
    EXPECT_EQ(wyckoff_orbit_sizes(g, g), c.multiplicities);
  }
}

}  // namespace
