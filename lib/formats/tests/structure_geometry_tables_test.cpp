// The coordination table and the distance and angle listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats_test_support.h"
#include "geometry_reference.h"

namespace {

using namespace KSX_Structure_Geometry;
namespace sym = KSX_Crystallographic_Symmetry;

using formats_test::atoms;
using formats_test::cell;
using formats_test::group;
using formats_test::Site;

constexpr auto distances = geometry_reference::table_distances;

// The table leaves the operator numbers at zero; every stored neighbour lies at its distance
// as the image of its atom under one of the group's operators plus its translation, and the
// symmetry code of that operator and translation, read back, gives the same distance when the
// group has no centring.
void expect_table_consistent(const Coord_Table_Type& table, const Cell_Type& c,
                             const SpaceGroup_Type& g, const Xtal_Atom_List_Type& l,
                             bool check_codes) {
  for (int i = 1; i <= table.Coord_N_Atoms; ++i)
    for (int s = 1; s <= table.Coord_Count[i - 1]; ++s) {
      const int k = table.Coord_Atom(i, s);
      EXPECT_EQ(table.Coord_Op(i, s), 0);
      const Vec3 t = {table.Coord_Trans(1, i, s), table.Coord_Trans(2, i, s),
                      table.Coord_Trans(3, i, s)};
      int op = 0;
      for (int j = 1; j <= g.Multiplicity && op == 0; ++j) {
        Vec3 p = sym::applyso(g.Ops[j - 1], l.Atom[k - 1].X);
        for (int a = 0; a < 3; ++a) p[a] += t[a];
        if (std::abs(Calc_Distance_Frac(l.Atom[i - 1].X, p, c) - table.Coord_Dist(i, s)) < 1e-9) op = j;
      }
      ASSERT_GE(op, 1) << "no operator gives slot " << s << " of atom " << i;
      if (!check_codes) continue;
      std::string code;
      sym::write_symtrans_code(op, t, code);
      int n = 0;
      Vec3 tr{};
      sym::read_symtrans_code(code, n, tr);
      Vec3 q = sym::applyso(g.Ops[n - 1], l.Atom[k - 1].X);
      for (int a = 0; a < 3; ++a) q[a] += tr[a];
      EXPECT_NEAR(Calc_Distance_Frac(l.Atom[i - 1].X, q, c), table.Coord_Dist(i, s), 1e-9)
          << "code " << code << " of atom " << i << " slot " << s;
    }
}

class StructureGeometryTables : public ::testing::Test {
 protected:
  void SetUp() override { Free_Coord_Table(); }
  void TearDown() override { Free_Coord_Table(); }
  Coord_Table_Type& table = Coord_Table;
};

TEST_F(StructureGeometryTables, RockSaltNeighbours) {
  const double a = 5.64;
  const Cell_Type c = cell({a, a, a});
  const SpaceGroup_Type g = group("F m -3 m");
  const auto l = atoms({{"Na", {0, 0, 0}}, {"Cl", {0.5, 0.5, 0.5}}});
  Calc_Dist_Angle_Table(3.0, 0.0, c, g, l);
  ASSERT_FALSE(Geometry_Error) << Geometry_Error_Text;
  EXPECT_EQ(table.Coord_N_Atoms, 2);
  EXPECT_EQ(table.Coord_Max, std::max(g.Multiplicity * 2, 421));
  for (int i = 1; i <= 2; ++i) {
    const auto d = distances(table, i);
    ASSERT_EQ(d.size(), 6u) << "atom " << i;
    for (double v : d) EXPECT_NEAR(v, a / 2, 1e-9);
    for (int s = 1; s <= 6; ++s) EXPECT_EQ(table.Coord_Atom(i, s), 3 - i);
  }
  expect_table_consistent(table, c, g, l, false);
  // Out to the second shell: 6 Cl at a/2 and 12 Na at a/sqrt(2).
  Calc_Dist_Angle_Table(4.0, 0.0, c, g, l);
  const auto d = distances(table, 1);
  ASSERT_EQ(d.size(), 18u);
  EXPECT_NEAR(d[5], a / 2, 1e-9);
  EXPECT_NEAR(d[6], a / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(d[17], a / std::sqrt(2.0), 1e-9);
  expect_table_consistent(table, c, g, l, false);
}

TEST_F(StructureGeometryTables, RutileTiOxygenDistancesAndCodes) {
  const double a = 4.594, cc = 2.959, x = 0.3048;
  const Cell_Type c = cell({a, a, cc});
  const SpaceGroup_Type g = group("P 42/m n m");
  const auto l = atoms({{"Ti", {0, 0, 0}}, {"O", {x, x, 0}}});
  Calc_Dist_Angle_Table(2.2, 2.2, c, g, l);
  ASSERT_FALSE(Geometry_Error) << Geometry_Error_Text;
  const double apical = x * a * std::sqrt(2.0);
  const double equatorial = std::sqrt(2 * std::pow((0.5 - x) * a, 2) + std::pow(cc / 2, 2));
  const auto d = distances(table, 1);
  ASSERT_EQ(d.size(), 6u);
  for (int s = 0; s < 4; ++s) EXPECT_NEAR(d[s], equatorial, 1e-9);
  for (int s = 4; s < 6; ++s) EXPECT_NEAR(d[s], apical, 1e-9);
  // Each O has three Ti neighbours (and O-O contacts beyond 2.2 Angstrom only).
  const auto dO = distances(table, 2);
  ASSERT_EQ(dO.size(), 3u);
  EXPECT_NEAR(dO[0], equatorial, 1e-9);
  EXPECT_NEAR(dO[2], apical, 1e-9);
  expect_table_consistent(table, c, g, l, true);
  EXPECT_EQ(table.Coord_Sigma(1, 1), 0.0);
}

TEST_F(StructureGeometryTables, CoordinatesOutsideTheCellFindTheSameContacts) {
  const double a = 4.594, cc = 2.959, x = 0.3048;
  const Cell_Type c = cell({a, a, cc});
  const SpaceGroup_Type g = group("P 42/m n m");
  Calc_Dist_Angle_Table(3.0, 0.0, c, g, atoms({{"Ti", {0, 0, 0}}, {"O", {x, x, 0}}}));
  const auto ref_ti = distances(table, 1), ref_o = distances(table, 2);
  ASSERT_FALSE(ref_ti.empty());
  const auto shifted = atoms({{"Ti", {3, -2, 5}}, {"O", {x - 4, x + 7, -3}}});
  Calc_Dist_Angle_Table(3.0, 0.0, c, g, shifted);
  ASSERT_FALSE(Geometry_Error);
  geometry_reference::expect_distances_of_two(table, ref_ti, ref_o);
  // Translations of several cells do not fit the one-digit symmetry codes; only the table
  // itself is checked here.
  expect_table_consistent(table, c, g, shifted, false);
}

TEST_F(StructureGeometryTables, ContactsAcrossTheCellEdge) {
  const Cell_Type c = cell({10, 10, 10});
  const SpaceGroup_Type g = group("P 1");
  const auto l = atoms({{"A", {0.999, 0.5, 0.5}}, {"B", {0.001, 0.5, 0.5}}});
  Calc_Dist_Angle_Table(1.0, 0.0, c, g, l);
  ASSERT_EQ(table.Coord_Count[0], 1);
  ASSERT_EQ(table.Coord_Count[1], 1);
  EXPECT_NEAR(table.Coord_Dist(1, 1), 0.02, 1e-9);
  EXPECT_EQ(table.Coord_Trans(1, 1, 1), 1.0);
  EXPECT_EQ(table.Coord_Trans(1, 2, 1), -1.0);
  expect_table_consistent(table, c, g, l, true);
}

TEST_F(StructureGeometryTables, ImagesNeedingTwoCellShiftsInAHexagonalGroup) {
  // -x+y,-x,z takes (0.95, 0.02) to (-0.93, -0.95): two cells away along a from the atom,
  // while the limit is far below one cell edge.
  const Cell_Type c = cell({10, 10, 5}, {90, 90, 120});
  const SpaceGroup_Type g = group("P 3");
  const auto l = atoms({{"A", {0.95, 0.02, 0.0}}});
  Calc_Dist_Angle_Table(1.5, 0.0, c, g, l);
  const auto d = distances(table, 1);
  ASSERT_EQ(d.size(), 2u);
  const double expect = 10 * std::sqrt(0.12 * 0.12 + 0.03 * 0.03 - 0.12 * 0.03);
  EXPECT_NEAR(d[0], expect, 1e-9);
  EXPECT_NEAR(d[1], expect, 1e-9);
  expect_table_consistent(table, c, g, l, true);
}

TEST_F(StructureGeometryTables, ObliqueCellReachesBeyondDmaxOverA) {
  // With beta = 170 degrees the lattice vectors (n, 0, n) are short: (3, 0, 3) is within
  // 2.2 Angstrom although 2.2 / a is only 0.55.
  const Cell_Type c = cell({4, 10, 4}, {90, 170, 90});
  const auto l = atoms({{"A", {0.5, 0.5, 0.5}}});
  Calc_Dist_Angle_Table(2.2, 0.0, c, group("P 1"), l);
  const auto d = distances(table, 1);
  ASSERT_EQ(d.size(), 6u);
  const double unit = std::sqrt(32.0 + 32.0 * std::cos(170.0 * 3.141592653589793 / 180.0));
  for (int n = 1; n <= 3; ++n) {
    EXPECT_NEAR(d[2 * n - 2], n * unit, 1e-9);
    EXPECT_NEAR(d[2 * n - 1], n * unit, 1e-9);
  }
}

TEST_F(StructureGeometryTables, SpecialPositionsAndCoincidentAtoms) {
  // An atom on the inversion centre of P-1 is no neighbour of itself; two atoms at one site
  // are not neighbours of each other, but both see the lattice images of the other.
  const Cell_Type c = cell({3, 4, 5});
  const SpaceGroup_Type g = group("P -1");
  const auto l = atoms({{"Fe", {0.5, 0.5, 0.5}}, {"Mg", {0.5, 0.5, 0.5}}});
  Calc_Dist_Angle_Table(3.5, 0.0, c, g, l);
  ASSERT_FALSE(Geometry_Error);
  const auto d = distances(table, 1);
  // Fe: its two images along a (3) and the two of Mg, nothing below 0.001.
  ASSERT_EQ(d.size(), 4u);
  for (double v : d) EXPECT_NEAR(v, 3.0, 1e-9);
}

TEST_F(StructureGeometryTables, LimitIsInclusive) {
  const Cell_Type c = cell({2.5, 10, 10});
  const SpaceGroup_Type g = group("P 1");
  const auto l = atoms({{"A", {0, 0, 0}}});
  const double d = Calc_Distance_Frac({0, 0, 0}, {1, 0, 0}, c);
  Calc_Dist_Angle_Table(d, 0.0, c, g, l);
  EXPECT_EQ(table.Coord_Count[0], 2);
  Calc_Dist_Angle_Table(std::nextafter(d, 0.0), 0.0, c, g, l);
  EXPECT_EQ(table.Coord_Count[0], 0);
}

TEST_F(StructureGeometryTables, CapacityReachedAndExceeded) {
  // dmax 0.75 gives the capacity int((0.75/0.4)^3) = 6.
  const Cell_Type c = cell({0.7, 0.7, 0.74});
  const SpaceGroup_Type g = group("P 1");
  Calc_Dist_Angle_Table(0.75, 0.0, c, g, atoms({{"Atom_long", {0, 0, 0}}}));
  EXPECT_FALSE(Geometry_Error);
  EXPECT_EQ(table.Coord_Max, 6);
  EXPECT_EQ(table.Coord_Count[0], 6);

  Calc_Dist_Angle_Table(0.75, 0.0, c, g,
                        atoms({{"Atom_long", {0, 0, 0}}, {"B", {0.5, 0.5, 0.5}}}));
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(Geometry_Error_Text, " => Too many distances around atom: Atom_");
  EXPECT_EQ(table.Coord_Count[0], 6);
  EXPECT_EQ(table.Coord_Count[1], 0);
  // The next call starts with a clear error state.
  Calc_Dist_Angle_Table(0.75, 0.0, c, g, atoms({{"A", {0, 0, 0}}}));
  EXPECT_FALSE(Geometry_Error);
}

// A cell of no volume (three angles of 120 degrees: its reciprocal lengths, and so the
// translations to search, almost unbounded) or with an edge that is not positive is refused at
// once with the error state and an empty table; the next call on a cell starts clean.
TEST_F(StructureGeometryTables, ImpossibleCellIsRefusedWithoutSearching) {
  const SpaceGroup_Type g = group("P n m a");
  const auto l = atoms({{"Pb", {0.1879, 0.25, 0.1673}}, {"S", {0.0633, 0.25, 0.6842}}});
  Calc_Dist_Angle_Table(2.6, 0.0, cell({8.48, 5.398, 6.958}), g, l);
  ASSERT_FALSE(Geometry_Error) << Geometry_Error_Text;
  const struct {
    const char* name;
    Cell_Type c;
  } cases[] = {
      {"angles of no volume", cell({8.48, 5.398, 6.958}, {120, 120, 120})},
      {"negative edge", cell({-8.48, 5.398, 6.958})},
      {"zero edge", cell({8.48, 0.0, 6.958})},
      {"cell never set up", Cell_Type{}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Calc_Dist_Angle_Table(2.6, 2.6, k.c, g, l);
    EXPECT_TRUE(Geometry_Error);
    EXPECT_EQ(Geometry_Error_Text,
              " => Impossible cell (edges not positive or angles of no positive volume): no distances calculated");
    EXPECT_EQ(table.Coord_N_Atoms, 0);
    EXPECT_TRUE(table.Coord_Count.empty());
  }
  Calc_Dist_Angle_Table(2.6, 0.0, cell({8.48, 5.398, 6.958}), g, l);
  EXPECT_FALSE(Geometry_Error);
  EXPECT_EQ(table.Coord_N_Atoms, 2);
}

TEST_F(StructureGeometryTables, AllocationAndRelease) {
  int max = -1;
  Alloc_Coord_Table(atoms({{"A", {0, 0, 0}}, {"B", {0, 0, 0}}}), 8, 2.0, max);
  EXPECT_EQ(max, 125);
  EXPECT_EQ(table.Coord_N_Atoms, 2);
  EXPECT_EQ(table.Coord_Atom.extent(1), 2);
  EXPECT_EQ(table.Coord_Atom.extent(2), 125);
  EXPECT_EQ(table.Coord_Trans.extent(1), 3);
  EXPECT_EQ(table.Coord_Trans.extent(3), 125);
  Alloc_Coord_Table(atoms({{"A", {0, 0, 0}}}), 48, 1.0, max);
  EXPECT_EQ(max, 48);
  // A list that claims more atoms than it holds is taken at the records it has.
  Xtal_Atom_List_Type bad = atoms({{"A", {0, 0, 0}}});
  bad.N_Atoms = 5;
  Calc_Dist_Angle_Table(2.0, 2.0, cell({1.5, 1.5, 1.5}), group("P 1"), bad);
  EXPECT_EQ(table.Coord_N_Atoms, 1);
  EXPECT_EQ(table.Coord_Count[0], 6);
  Free_Coord_Table();
  EXPECT_EQ(table.Coord_N_Atoms, 0);
  EXPECT_EQ(table.Coord_Max, 0);
  EXPECT_TRUE(table.Coord_Count.empty());
  EXPECT_TRUE(table.Coord_Dist.empty());
  // An empty list gives an empty table.
  Calc_Dist_Angle_Table(2.0, 0.0, cell({3, 3, 3}), group("P 1"), Xtal_Atom_List_Type{});
  EXPECT_FALSE(Geometry_Error);
  EXPECT_EQ(table.Coord_N_Atoms, 0);
}

// Writes the listing of the call to a scratch file and returns its lines.
template <class F>
std::vector<std::string> listing(F call) {
  return geometry_reference::listing("ksx_geom_tables", 71, call);
}

TEST_F(StructureGeometryTables, ListingOfDistancesAndAngles) {
  const Cell_Type c = cell({5, 6, 7});
  const SpaceGroup_Type g = group("P -1");
  const auto l = atoms({{"O1", {0.1, 0.2, 0.3}}, {"O2", {0.3, 0.2, 0.3}}, {"O3", {0.1, 0.4, 0.3}}});
  const auto lines = listing([&](int u) { Calc_Dist_Angle_Table(1.3, 1.3, c, g, l, u); });
  ASSERT_GE(lines.size(), 30u);
  const std::vector<std::string> head = {
      "",
      " => Symmetry operators combined with inversion centre:",
      std::string(35, ' ') + " => SYMM( 2): -x,-y,-z" + std::string(80 - 35 - 22, ' '),
      std::string(80, ' '),
      "",
      "",
      "    " + std::string(67, '-'),
      "    Distances less than  1.3000  to atom: O1     0.1000  0.2000  0.3000",
      "    " + std::string(67, '-'),
      "",
      "",
      "",
      "",
      " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext    tx   ty   tz    "
      "Sym. op.",
      "",
      "",
      "    1   2   1  (O1   )-(O2   ):   1.0000     0.3000  0.2000  0.3000  ( 0  , 0  , 0  )  "
      "x,y,z",
      "    1   3   1  (O1   )-(O3   ):   1.2000     0.1000  0.4000  0.3000  ( 0  , 0  , 0  )  "
      "x,y,z",
      "",
      "",
      "   " + std::string(55, '-'),
      "   -  Angles around atom: O1     0.1000  0.2000  0.3000",
      "   " + std::string(55, '-'),
      "",
      "",
      "     Atm-1   Atm-2   Atm-3            d12 =  1.0000  d23 =  1.2000   d13 =  1.5620",
      "    (O2   )-(O1   )-(O3   ):  90.000",
      "    (O1   )-(O3   )-(O2   ):  39.806",
      "    (O1   )-(O2   )-(O3   ):  50.194",
      "         (O2   ) :  0.3000  0.2000  0.3000  (O3   ) :  0.1000  0.4000  0.3000",
  };
  for (std::size_t n = 0; n < head.size(); ++n) EXPECT_EQ(lines[n], head[n]) << "line " << n + 1;
  // No unit, or unit 0: nothing is written, the table is filled all the same.
  const auto quiet = listing([&](int) { Calc_Dist_Angle_Table(1.3, 1.3, c, g, l, 0); });
  EXPECT_TRUE(quiet.empty());
  EXPECT_EQ(table.Coord_Count[0], 2);
}

TEST_F(StructureGeometryTables, OperatorListingFillsTwoPerLine) {
  const Cell_Type c = cell({5, 5, 5});
  struct Case {
    const char* symbol;
    int lines;  // written after the title
    bool blank_last;
  } cases[] = {{"P 4/m m m", 5, true}, {"P m -3 m", 12, false}};
  for (const auto& cs : cases) {
    const SpaceGroup_Type g = group(cs.symbol);
    const auto lines = listing(
        [&](int u) { Calc_Dist_Angle_Table(1.0, 0.0, c, g, Xtal_Atom_List_Type{}, u); });
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 + cs.lines)) << cs.symbol;
    char first[32];
    std::snprintf(first, sizeof first, " => SYMM(%2d)", g.Num_Ops + 1);
    EXPECT_EQ(lines[2].substr(0, 12), first) << cs.symbol;
    EXPECT_EQ(lines.back() == std::string(80, ' '), cs.blank_last) << cs.symbol;
    for (std::size_t n = 2; n < lines.size(); ++n) EXPECT_EQ(lines[n].size(), 80u);
  }
}

}  // namespace
