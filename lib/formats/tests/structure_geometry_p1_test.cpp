// Distances among the atoms of a unit cell (P1), distinct distances and the neighbouring matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats_test_support.h"
#include "geometry_reference.h"

namespace {

using namespace KSX_Structure_Geometry;
using formats_test::cell;
using formats_test::group;
using formats_test::Site;

// A cell-atoms record sized for dmax_alloc, holding the sites.
Cell_Atoms_Type cell_atoms(std::initializer_list<Site> sites, double dmax_alloc) {
  Cell_Atoms_Type c;
  KSX_Atoms::Allocate_Cell_Atoms(static_cast<int>(sites.size()), 1, dmax_alloc, c);
  int i = 1;
  for (const auto& s : sites) {
    c.Label[i - 1] = s.label;
    for (int k = 0; k < 3; ++k) c.X(k + 1, i) = s.x[k];
    ++i;
  }
  return c;
}

Vec3 x_of(const Cell_Atoms_Type& c, int i) { return {c.X(1, i), c.X(2, i), c.X(3, i)}; }

std::vector<double> stored(const Cell_Atoms_Type& c, int i) {
  std::vector<double> d;
  for (int k = 1; k <= c.Neighbour_Count[i - 1]; ++k) d.push_back(c.Neighbour_Dist(i, k));
  std::sort(d.begin(), d.end());
  return d;
}

// Every neighbour sits at its atom plus its translation, at its distance; and the neighbours of
// every atom are exactly those of the reference search.
void expect_complete(const Cell_Atoms_Type& c, const Cell_Type& cl, const SpaceGroup_Type& g,
                     double dmax) {
  std::vector<Vec3> centring(g.Lattice_Trans.begin(), g.Lattice_Trans.begin() + g.Num_Lattice);
  for (int i = 1; i <= c.N_Atoms; ++i) {
    std::vector<double> ref;
    for (int j = 1; j <= c.N_Atoms; ++j) {
      const auto r = geometry_reference::distances(x_of(c, i), {x_of(c, j)}, centring, cl, dmax);
      ref.insert(ref.end(), r.begin(), r.end());
    }
    std::sort(ref.begin(), ref.end());
    const auto d = stored(c, i);
    ASSERT_EQ(d.size(), ref.size()) << "atom " << i;
    for (std::size_t k = 0; k < d.size(); ++k) EXPECT_NEAR(d[k], ref[k], 1e-9);
    for (int k = 1; k <= c.Neighbour_Count[i - 1]; ++k) {
      const int j = c.Neighbour_Atom(i, k);
      Vec3 p = x_of(c, j);
      for (int a = 0; a < 3; ++a) p[a] += c.Neighbour_Trans(a + 1, i, k);
      EXPECT_NEAR(Calc_Distance_Frac(x_of(c, i), p, cl), c.Neighbour_Dist(i, k), 1e-9);
    }
  }
}

TEST(StructureGeometryP1, RockSaltInItsPrimitiveContent) {
  // Na and Cl with the F centring vectors: 6 Cl at a/2 and 12 Na at a/sqrt(2) around Na.
  const double a = 5.64;
  const Cell_Type cl = cell({a, a, a});
  const SpaceGroup_Type g = group("F m -3 m");
  auto c = cell_atoms({{"Na", {0, 0, 0}}, {"Cl", {0.5, 0.5, 0.5}}}, 4.0);
  P1_dist(3.0, cl, g, c);
  ASSERT_FALSE(Geometry_Error) << Geometry_Error_Text;
  for (int i = 1; i <= 2; ++i) {
    ASSERT_EQ(c.Neighbour_Count[i - 1], 6);
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(c.Neighbour_Atom(i, k), 3 - i);
      EXPECT_NEAR(c.Neighbour_Dist(i, k), a / 2, 1e-9);
    }
  }
  // Labels without an underscore are never merged: one entry per accepted neighbour.
  EXPECT_EQ(c.N_Distinct_Dist, 12);
  EXPECT_EQ(c.Distinct_Pair[0], "Na  Cl");
  P1_dist(4.0, cl, g, c);
  ASSERT_FALSE(Geometry_Error);
  const auto d = stored(c, 1);
  ASSERT_EQ(d.size(), 18u);
  EXPECT_NEAR(d[5], a / 2, 1e-9);
  EXPECT_NEAR(d[6], a / std::sqrt(2.0), 1e-9);
  expect_complete(c, cl, g, 4.0);
}

TEST(StructureGeometryP1, ContactsAcrossEdgesOutsideTheCellAndInObliqueCells) {
  struct Case {
    Vec3 len, ang;
    const char* symbol;
    Vec3 x1, x2;
    double dmax;
  } cases[] = {
      {{10, 10, 10}, {90, 90, 90}, "P 1", {0.999, 0.5, 0.5}, {0.001, 0.5, 0.5}, 1.0},
      {{10, 10, 10}, {90, 90, 90}, "P 1", {4.999, -2.5, 0.5}, {-6.999, 3.5, 10.5}, 1.0},
      {{6, 7, 8}, {90, 90, 90}, "I 1 2 1", {0.999, 0.001, 0.999}, {0.501, 0.499, 0.501}, 3.0},
      // gamma = 20 degrees: images many cells away along a and b are near.
      {{5, 5, 6}, {90, 90, 20}, "P 1", {0.3, 0.2, 0.1}, {0.7, -0.4, 0.1}, 9.0},
  };
  for (const auto& cs : cases) {
    const Cell_Type cl = cell(cs.len, cs.ang);
    const SpaceGroup_Type g = group(cs.symbol);
    auto c = cell_atoms({{"A", cs.x1}, {"B", cs.x2}}, 30.0);
    P1_dist(cs.dmax, cl, g, c);
    ASSERT_FALSE(Geometry_Error) << cs.symbol << ": " << Geometry_Error_Text;
    EXPECT_GT(c.Neighbour_Count[0], 0) << cs.symbol;
    expect_complete(c, cl, g, cs.dmax);
  }
}

TEST(StructureGeometryP1, LimitSelfImagesAndNeighbouringMatrix) {
  // a = 2.5: the atom sees itself at +-a exactly at dmax; B on the same site is no neighbour.
  const Cell_Type cl = cell({2.5, 10, 10});
  const SpaceGroup_Type g = group("P 1");
  auto c = cell_atoms({{"A", {0, 0, 0}}, {"B", {0, 0, 0}}}, 4.0);
  const double d = Calc_Distance_Frac({0, 0, 0}, {1, 0, 0}, cl);
  P1_dist(d, cl, g, c);
  ASSERT_FALSE(Geometry_Error);
  EXPECT_EQ(c.Neighbour_Count[0], 4);  // A at +-a, B at +-a
  P1_dist(std::nextafter(d, 0.0), cl, g, c);
  EXPECT_EQ(c.Neighbour_Count[0], 0);
  EXPECT_EQ(c.N_Distinct_Dist, 0);
}

TEST(StructureGeometryP1, DistinctDistancesMergeLabelStems) {
  // Fe1_1-O2_1 and O2_1-Fe1_1 (and the images of the pair at the same length) are one entry.
  const Cell_Type cl = cell({10, 10, 10});
  const SpaceGroup_Type g = group("P 1");
  auto c = cell_atoms({{"Fe1_1", {0, 0, 0}}, {"O2_1", {0.2, 0, 0}}, {"O2_2", {0, 0.2, 0}}}, 4.0);
  P1_dist(2.5, cl, g, c);
  ASSERT_FALSE(Geometry_Error);
  // Fe-O at 2.0 and O-O at 2.828 exceed nothing but 2.5: only Fe-O counts, one entry.
  EXPECT_EQ(c.Neighbour_Count[0], 2);
  EXPECT_EQ(c.N_Distinct_Dist, 1);
  EXPECT_NEAR(c.Distinct_Dist[0], 2.0, 1e-9);
  EXPECT_EQ(c.Distinct_Pair[0], "Fe1 O2");
}

TEST(StructureGeometryP1, TooManyNeighboursEndsTheSearch) {
  // dmax 1.0 allows 3 nint(0.74048 (1/1.1)**3) = 3 neighbours; a 1 Angstrom cube gives 6.
  const Cell_Type cl = cell({1, 1, 1});
  const SpaceGroup_Type g = group("P 1");
  auto c = cell_atoms({{"A", {0, 0, 0}}}, 5.0);
  ASSERT_GE(c.Max_Neighbours, 6);
  c.Neighbour_Count[0] = -7;
  P1_dist(1.0, cl, g, c);
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(Geometry_Error_Text, "Too many connected atoms! in sub. P1_dist");
  EXPECT_EQ(c.Neighbour_Count[0], -7);
  // The capacity of the record bounds the count too: room for one neighbour only.
  auto small = cell_atoms({{"A", {0, 0, 0}}}, 0.1);
  ASSERT_EQ(small.Max_Neighbours, 1);
  P1_dist(1.8, cell({1.5, 10, 10}), g, small);
  EXPECT_TRUE(Geometry_Error);
  P1_dist(1.4, cell({1.5, 10, 10}), g, small);
  EXPECT_FALSE(Geometry_Error);
}

std::vector<std::string> listing_of(Cell_Atoms_Type& c, const Cell_Type& cl,
                                    const SpaceGroup_Type& g, double dmax) {
  return geometry_reference::listing("ksx_p1", 72, [&](int u) { P1_dist(dmax, cl, g, c, u); });
}

TEST(StructureGeometryP1, ListingAndMatrix) {
  const Cell_Type cl = cell({10, 10, 10});
  const SpaceGroup_Type g = group("P 1");
  auto c = cell_atoms({{"Oxygen12", {0.95, 0.5, 0.5}}, {"H", {0.05, 0.5, 0.5}}}, 4.0);
  const auto lines = listing_of(c, cl, g, 1.5);
  const std::string dash = "    " + std::string(67, '-');
  const std::vector<std::string> expect = {
      "",
      "",
      dash,
      "    Distances less than  1.5000  to atom: Oxygen  0.9500  0.5000  0.5000",
      dash,
      "",
      "",
      "",
      "",
      " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext",
      "",
      "",
      "    1   2   (Oxygen)-(H     ):    1.0000   ( 1  , 0  , 0  )    1.0500  0.5000  0.5000",
  };
  ASSERT_GE(lines.size(), expect.size());
  for (std::size_t n = 0; n < expect.size(); ++n) EXPECT_EQ(lines[n], expect[n]) << n + 1;
  const std::vector<std::string> tail = {
      "",
      "",
      " -------------------",
      " Neighbouring matrix",
      " -------------------",
      "",
      "       1  2",
      "",
      "  1    0  1",
      "  2    1  0",
      "",
  };
  ASSERT_GE(lines.size(), tail.size());
  for (std::size_t n = 0; n < tail.size(); ++n)
    EXPECT_EQ(lines[lines.size() - tail.size() + n], tail[n]) << n;
  // An empty cell lists the matrix frame only.
  Cell_Atoms_Type empty;
  const auto none = listing_of(empty, cl, g, 1.5);
  EXPECT_FALSE(Geometry_Error);
  ASSERT_EQ(none.size(), 9u);
  EXPECT_EQ(none[6], "     ");
}

}  // namespace
