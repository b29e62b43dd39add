// Coordination tables over all operators: the full calculation and the update after a move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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

// One row of the table, as stored.
struct Entry {
  int atom, op;
  Vec3 t;
  double d;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> row(const Coord_Table_Type& t, int i) {
  std::vector<Entry> r;
  for (int s = 1; s <= t.Coord_Count[i - 1]; ++s)
    r.push_back({t.Coord_Atom(i, s),
                 t.Coord_Op(i, s),
                 {t.Coord_Trans(1, i, s), t.Coord_Trans(2, i, s), t.Coord_Trans(3, i, s)},
                 t.Coord_Dist(i, s)});
  return r;
}

constexpr auto distances = geometry_reference::table_distances;

// Allocates the table for the list and fills it; returns the capacity.
int set_tables(double dmax, const Cell_Type& c, const SpaceGroup_Type& g,
               const Xtal_Atom_List_Type& l) {
  int max = 0;
  Alloc_Coord_Table(l, g.Multiplicity, dmax, max);
  Set_Coordination_Tables(max, dmax, c, g, l);
  return max;
}

// Every entry rebuilt from operator and translation lies at its distance, its symmetry code
// read back gives the same distance (when the translation fits the code), and every atom has
// the neighbours of the reference search.
void expect_complete(const Coord_Table_Type& t, double dmax, const Cell_Type& c,
                     const SpaceGroup_Type& g, const Xtal_Atom_List_Type& l) {
  const std::vector<Vec3> no_centring{{0, 0, 0}};
  for (int i = 1; i <= l.N_Atoms; ++i) {
    const Vec3 xi = l.Atom[i - 1].X;
    for (const auto& e : row(t, i)) {
      ASSERT_GE(e.op, 1);
      ASSERT_LE(e.op, g.Multiplicity);
      Vec3 p = sym::applyso(g.Ops[e.op - 1], l.Atom[e.atom - 1].X);
      for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(e.t[a], std::round(e.t[a]));
        p[a] += e.t[a];
      }
      EXPECT_NEAR(Calc_Distance_Frac(xi, p, c), e.d, 1e-9);
      if (std::any_of(e.t.begin(), e.t.end(), [](double v) { return std::abs(v) > 4; })) continue;
      std::string code;
      sym::write_symtrans_code(e.op, e.t, code);
      int n = 0;
      Vec3 tr{};
      sym::read_symtrans_code(code, n, tr);
      Vec3 q = sym::applyso(g.Ops[(code.empty() ? 1 : n) - 1], l.Atom[e.atom - 1].X);
      for (int a = 0; a < 3; ++a) q[a] += tr[a];
      EXPECT_NEAR(Calc_Distance_Frac(xi, q, c), e.d, 1e-9) << "code " << code;
    }
    std::vector<double> ref;
    for (int j = 1; j <= l.N_Atoms; ++j) {
      std::vector<Vec3> images;
      for (int k = 1; k <= g.Multiplicity; ++k)
        images.push_back(sym::applyso(g.Ops[k - 1], l.Atom[j - 1].X));
      const auto r = geometry_reference::distances(xi, images, no_centring, c, dmax);
      ref.insert(ref.end(), r.begin(), r.end());
    }
    std::sort(ref.begin(), ref.end());
    const auto d = distances(t, i);
    ASSERT_EQ(d.size(), ref.size()) << "atom " << i;
    for (std::size_t k = 0; k < d.size(); ++k) EXPECT_NEAR(d[k], ref[k], 1e-9);
  }
}

class StructureGeometryCoordination : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Geometry_Error(), Free_Coord_Table(); }
  void TearDown() override { Reset_Geometry_Error(), Free_Coord_Table(); }
  Coord_Table_Type& t = Coord_Table;
};

TEST_F(StructureGeometryCoordination, KnownStructures) {
  const double a = 5.64;
  const Cell_Type nacl = cell({a, a, a});
  const SpaceGroup_Type fm3m = group("F m -3 m");
  const auto l = atoms({{"Na", {0, 0, 0}}, {"Cl", {0.5, 0.5, 0.5}}});
  set_tables(4.0, nacl, fm3m, l);
  ASSERT_FALSE(Geometry_Error) << Geometry_Error_Text;
  const auto d = distances(t, 1);
  ASSERT_EQ(d.size(), 18u);
  for (int s = 0; s < 6; ++s) EXPECT_NEAR(d[s], a / 2, 1e-9);
  for (int s = 6; s < 18; ++s) EXPECT_NEAR(d[s], a / std::sqrt(2.0), 1e-9);
  expect_complete(t, 4.0, nacl, fm3m, l);

  const double ar = 4.594, cr = 2.959, x = 0.3048;
  const Cell_Type rut = cell({ar, ar, cr});
  const SpaceGroup_Type p42 = group("P 42/m n m");
  const auto tio2 = atoms({{"Ti", {0, 0, 0}}, {"O", {x, x, 0}}});
  set_tables(2.2, rut, p42, tio2);
  const double apical = x * ar * std::sqrt(2.0);
  const double equatorial = std::sqrt(2 * std::pow((0.5 - x) * ar, 2) + std::pow(cr / 2, 2));
  const auto dti = distances(t, 1);
  ASSERT_EQ(dti.size(), 6u);
  EXPECT_NEAR(dti[0], equatorial, 1e-9);
  EXPECT_NEAR(dti[5], apical, 1e-9);
  ASSERT_EQ(distances(t, 2).size(), 3u);
  expect_complete(t, 2.2, rut, p42, tio2);
  EXPECT_FALSE(Geometry_Error);
}

TEST_F(StructureGeometryCoordination, EdgesAndCoordinatesOutsideTheCell) {
  struct Case {
    const char* symbol;
    Vec3 len, ang;
    std::vector<Site> sites;
    double dmax;
  };
  const double x = 0.3048;
  const Case cases[] = {
      {"P -1",
       {10, 10, 10},
       {90, 90, 90},
       {{"A", {0.999, 0.5, 0.5}}, {"B", {0.001, 0.5, 0.5}}},
       1.0},
      {"P 42/m n m",
       {4.594, 4.594, 2.959},
       {90, 90, 90},
       {{"Ti", {3, -2, 5}}, {"O", {x - 4, x + 7, -3}}},
       3.0},
      {"P 3", {10, 10, 5}, {90, 90, 120}, {{"A", {0.95, 0.02, 0.0}}}, 1.5},
      {"C 1 2/c 1",
       {7, 8, 6},
       {90, 100, 90},
       {{"A", {0.999, 0.001, 0.25}}, {"B", {0.001, 0.999, 0.75}}},
       3.5},
  };
  for (const auto& cs : cases) {
    Xtal_Atom_List_Type l;
    KSX_Atoms::Init_Atom_List(static_cast<int>(cs.sites.size()), l);
    for (std::size_t n = 0; n < cs.sites.size(); ++n) l.Atom[n].X = cs.sites[n].x;
    const Cell_Type c = cell(cs.len, cs.ang);
    const SpaceGroup_Type g = group(cs.symbol);
    set_tables(cs.dmax, c, g, l);
    EXPECT_FALSE(Geometry_Error) << cs.symbol;
    EXPECT_GT(t.Coord_Count[0], 0) << cs.symbol;
    expect_complete(t, cs.dmax, c, g, l);
  }
}

TEST_F(StructureGeometryCoordination, DuplicateImagesKeepTheFirstOperator) {
  // In P-1 with a = 2, B at 0.5 is carried by the inversion to -0.5, one cell from itself:
  // around A only operator 1 (t = 0) is recorded for B.
  const Cell_Type c = cell({2, 10, 10});
  const SpaceGroup_Type g = group("P -1");
  const auto l = atoms({{"A", {0.1, 0, 0}}, {"B", {0.5, 0, 0}}});
  set_tables(0.85, c, g, l);
  const auto r = row(t, 1);
  // A: the inversion image of A at 0.4 (operator 2), then B at 0.8 (operator 1).
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].atom, 1);
  EXPECT_EQ(r[0].op, 2);
  EXPECT_NEAR(r[0].d, 0.4, 1e-12);
  EXPECT_EQ(r[1].atom, 2);
  EXPECT_EQ(r[1].op, 1);
  EXPECT_EQ(r[1].t, (Vec3{0, 0, 0}));
  EXPECT_NEAR(r[1].d, 0.8, 1e-12);
}

TEST_F(StructureGeometryCoordination, LimitIsInclusive) {
  const Cell_Type c = cell({2.5, 10, 10});
  const SpaceGroup_Type g = group("P 1");
  const auto l = atoms({{"A", {0, 0, 0}}});
  const double d = Calc_Distance_Frac({0, 0, 0}, {1, 0, 0}, c);
  set_tables(d, c, g, l);
  EXPECT_EQ(t.Coord_Count[0], 2);
  set_tables(std::nextafter(d, 0.0), c, g, l);
  EXPECT_EQ(t.Coord_Count[0], 0);
}

TEST_F(StructureGeometryCoordination, UpdateAfterAMoveMatchesAFullCalculation) {
  const Cell_Type c = cell({6, 6, 6});
  const SpaceGroup_Type g = group("P 21/c");
  auto l = atoms({{"A", {0.1, 0.1, 0.1}},
                  {"B", {0.3, 0.15, 0.1}},
                  {"C", {0.1, 0.35, 0.2}},
                  {"D", {0.6, 0.6, 0.6}}});
  const double dmax = 2.0;
  struct Move {
    int m;
    Vec3 to;
  } moves[] = {{1, {0.15, 0.1, 0.1}}, {2, {0.6, 0.4, 0.6}}, {2, {5.6, -0.4, 0.6}}};
  for (const auto& mv : moves) {
    const int max = set_tables(dmax, c, g, l);
    l.Atom[mv.m - 1].X = mv.to;
    Update_Coordination_Tables(mv.m, max, dmax, c, g, l);
    std::vector<std::vector<Entry>> updated;
    for (int i = 1; i <= 4; ++i) updated.push_back(row(t, i));
    set_tables(dmax, c, g, l);
    for (int i = 1; i <= 4; ++i)
      EXPECT_EQ(updated[i - 1], row(t, i)) << "move " << mv.m << " atom " << i;
    expect_complete(t, dmax, c, g, l);
  }
  // Far from every other atom: the moved atom's row is empty and no row names it.
  const Cell_Type c10 = cell({10, 10, 10});
  const SpaceGroup_Type p1 = group("P 1");
  auto w = atoms({{"A", {0, 0, 0}}, {"B", {0.15, 0, 0}}, {"C", {0.5, 0.5, 0.5}}});
  int max = set_tables(dmax, c10, p1, w);
  ASSERT_EQ(t.Coord_Count[0], 1);
  w.Atom[1].X = {0.5, 0.5, 0.0};
  Update_Coordination_Tables(2, max, dmax, c10, p1, w);
  EXPECT_EQ(t.Coord_Count[0], 0);
  EXPECT_EQ(t.Coord_Count[1], 0);
  EXPECT_EQ(t.Coord_Count[2], 0);
  // An index outside the list changes nothing.
  w.Atom[1].X = {0.1, 0, 0};
  Update_Coordination_Tables(0, max, dmax, c10, p1, w);
  Update_Coordination_Tables(4, max, dmax, c10, p1, w);
  EXPECT_EQ(t.Coord_Count[0], 0);
}

// The table is one per program: allocating it for another structure replaces it whole, and the
// update after a move works on the table as it stands.
TEST_F(StructureGeometryCoordination, OneTableThatANewAllocationReplaces) {
  const Cell_Type c = cell({6, 6, 6});
  const SpaceGroup_Type g = group("P 21/c");
  const auto l = atoms({{"A", {0.1, 0.1, 0.1}}, {"B", {0.3, 0.15, 0.1}}, {"C", {0.1, 0.35, 0.2}}});
  const double dmax = 2.0;
  int max = set_tables(dmax, c, g, l);
  ASSERT_EQ(Coord_N_Atoms, 3);
  ASSERT_FALSE(row(t, 1).empty());

  set_tables(4.0, cell({5.64, 5.64, 5.64}), group("F m -3 m"), atoms({{"Na", {0, 0, 0}}, {"Cl", {0.5, 0.5, 0.5}}}));
  EXPECT_EQ(Coord_N_Atoms, 2);
  EXPECT_EQ(Coord_Count.size(), 2u);
  EXPECT_EQ(distances(t, 1).size(), 18u);

  max = set_tables(dmax, c, g, l);
  const std::vector<Entry> before = row(t, 1);
  auto m = l;
  m.Atom[0].X = {0.6, 0.6, 0.6};
  Update_Coordination_Tables(1, max, dmax, c, g, m);
  EXPECT_NE(row(t, 1), before);
  expect_complete(t, dmax, c, g, m);
}

TEST_F(StructureGeometryCoordination, FullTableDropsFurtherNeighboursAndSaysSo) {
  // A table allocated for dmax 0.1 holds multip * N = 1 neighbour per atom.
  const Cell_Type c = cell({1.5, 1.5, 1.5});
  const SpaceGroup_Type g = group("P 1");
  const auto l = atoms({{"Atom_long", {0, 0, 0}}});
  int max = 0;
  Alloc_Coord_Table(l, g.Multiplicity, 0.1, max);
  ASSERT_EQ(max, 1);
  Set_Coordination_Tables(10, 2.0, c, g, l);
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(Geometry_Error_Text, " => Too many distances around atom: Atom_");
  EXPECT_EQ(t.Coord_Count[0], 1);
  // Without a table nothing is written.
  Free_Coord_Table();
  Set_Coordination_Tables(10, 2.0, c, g, l);
  Update_Coordination_Tables(1, 10, 2.0, c, g, l);
  EXPECT_TRUE(t.Coord_Count.empty());
}

// Both routines leave the geometry module's error state alone: an error set before a call that
// succeeds is still reported after it, text and all, and the tables are filled all the same.
TEST_F(StructureGeometryCoordination, ErrorSetBeforeTheCallStaysSet) {
  const Cell_Type c = cell({5.64, 5.64, 5.64});
  const SpaceGroup_Type g = group("F m -3 m");
  const auto l = atoms({{"Na", {0, 0, 0}}, {"Cl", {0.5, 0.5, 0.5}}});
  const double dmax = 4.0;
  int max = 0;
  Alloc_Coord_Table(l, g.Multiplicity, dmax, max);
  const std::string earlier = " => An earlier geometry error";
  const struct {
    const char* name;
    std::function<void()> call;
  } calls[] = {
      {"Set_Coordination_Tables", [&] { Set_Coordination_Tables(max, dmax, c, g, l); }},
      {"Update_Coordination_Tables", [&] { Update_Coordination_Tables(2, max, dmax, c, g, l); }},
  };
  for (const auto& call : calls) {
    Geometry_Error = true;
    Geometry_Error_Text = earlier;
    call.call();
    EXPECT_TRUE(Geometry_Error) << call.name;
    EXPECT_EQ(Geometry_Error_Text, earlier) << call.name;
    EXPECT_EQ(distances(t, 1).size(), 18u) << call.name;
    EXPECT_EQ(distances(t, 2).size(), 18u) << call.name;
  }
  // A table too small for the neighbours still says so (naming the last atom that overflowed);
  // a later call that succeeds keeps it.
  Reset_Geometry_Error();
  Set_Coordination_Tables(1, dmax, c, g, l);
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(Geometry_Error_Text, " => Too many distances around atom: Cl");
  Update_Coordination_Tables(1, max, dmax, c, g, l);
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(Geometry_Error_Text, " => Too many distances around atom: Cl");
  EXPECT_EQ(distances(t, 1).size(), 18u);
}

}  // namespace

namespace {

// A flat cell (angles of no volume) or a negative edge holds no neighbours: the search of
// translations ends at once instead of running over an unbounded range.
TEST(StructureGeometryCoordinationCell, ImpossibleCellEndsWithoutNeighbours) {
  const SpaceGroup_Type g = group("P n m a");
  const auto l = atoms({{"Pb", {0.1879, 0.25, 0.1673}}, {"S", {0.0633, 0.25, 0.6842}}});
  for (const Cell_Type& c : {cell({8.48, 5.398, 6.958}, {120, 120, 120}), cell({-8.48, 5.398, 6.958})}) {
    const Coord_Table_Type& t = Coord_Table;
    set_tables(3.0, c, g, l);
    for (int i = 1; i <= l.N_Atoms; ++i) EXPECT_TRUE(t.Coord_Count.empty() || t.Coord_Count[i - 1] == 0);
  }
}

}  // namespace
