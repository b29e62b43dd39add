// Tests of orbits, multiplicities, site occupancies, stabilisers and sub-orbits of positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace sym = KSX_Crystallographic_Symmetry;

namespace {

using Vec3 = std::array<double, 3>;

// Building a group also changes state shared inside the library, so the order of calls can matter
// to code that relies on the group built last. A failure is reported, but the record is returned
// all the same.
sym::SpaceGroup_Type build(const std::string& symbol) {
  sym::SpaceGroup_Type g;
  sym::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(sym::Symm_Error) << symbol << ": " << sym::Symm_Error_Text;
  return g;
}

void expect_vec(const Vec3& a, const Vec3& b) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << "component " << i;
}

TEST(Orbits, TriclinicGroups) {
  const auto p1 = build("P 1");
  EXPECT_EQ(sym::get_multip_pos({0.1, 0.2, 0.3}, p1), 1);
  EXPECT_DOUBLE_EQ(sym::get_occ_site({0.1, 0.2, 0.3}, p1), 1.0);
  int mult = 0;
  std::vector<Vec3> orb;
  sym::get_orbit({0.1, 0.2, 0.3}, p1, mult, orb);
  EXPECT_EQ(mult, 1);
  expect_vec(orb[0], {0.1, 0.2, 0.3});

  const auto pbar1 = build("P -1");
  EXPECT_EQ(sym::get_multip_pos({0, 0, 0}, pbar1), 1);
  // The occupancy is the site multiplicity over the general one: the centre has 1 point of 2, so
  // 0.5.
  EXPECT_DOUBLE_EQ(sym::get_occ_site({0, 0, 0}, pbar1), 0.5);
  EXPECT_EQ(sym::get_multip_pos({0.1, 0.2, 0.3}, pbar1), 2);
  EXPECT_DOUBLE_EQ(sym::get_occ_site({0.1, 0.2, 0.3}, pbar1), 1.0);
  std::vector<int> ptr;
  // The pointer list gives, for each orbit point, the 1-based number of the operator that made it.
  sym::get_orbit({0.1, 0.2, 0.3}, pbar1, mult, orb, &ptr);
  ASSERT_EQ(mult, 2);
  // Inversion gives (-0.1, -0.2, -0.3), and adding one cell to each component brings it back to
  // (0.9, 0.8, 0.7).
  expect_vec(orb[1], {0.9, 0.8, 0.7});
  EXPECT_EQ(ptr[0], 1);
  EXPECT_EQ(ptr[1], 2);
  // Shift brings the points into [-1/2, 1/2).
  sym::get_orbit({0.1, 0.2, 0.3}, pbar1, mult, orb, nullptr, false, true);
  expect_vec(orb[1], {-0.1, -0.2, -0.3});
}

TEST(Orbits, CentringAndConventionalCell) {
  const auto g = build("C 2/c");
  // The 8 counts the centring: four operators times the two lattice points of C.
  ASSERT_EQ(g.Multiplicity, 8);
  const Vec3 x{0.11, 0.23, 0.37};
  EXPECT_EQ(sym::get_multip_pos(x, g), 8);
  int mult = 0;
  std::vector<Vec3> orb;
  sym::get_orbit(x, g, mult, orb);
  EXPECT_EQ(mult, 8);  // centring-related points kept apart
  // With the sixth argument true, points that differ by a centring translation count as one, so 8
  // becomes 8 / 2 = 4.
  sym::get_orbit(x, g, mult, orb, nullptr, true);
  EXPECT_EQ(mult, 4);  // the primitive cell
  // Site 4e (0, y, 1/4) on the 2-fold axis and the centre 4a (0, 0, 0).
  EXPECT_EQ(sym::get_multip_pos({0.0, 0.3, 0.25}, g), 4);
  EXPECT_DOUBLE_EQ(sym::get_occ_site({0.0, 0.3, 0.25}, g), 0.5);
  EXPECT_EQ(sym::get_multip_pos({0.0, 0.0, 0.0}, g), 4);
}

TEST(Orbits, PointOutsideTheCell) {
  // In P 1 m 1 the image of (1.2, 0, 0) under the mirror is (0.2, 0, 0): the same site.
  const auto g = build("P 1 m 1");
  int mult = 0;
  std::vector<Vec3> orb;
  sym::get_orbit({1.2, 0.0, 0.0}, g, mult, orb);
  EXPECT_EQ(mult, 1);
  // The starting point is returned as given, not reduced to 0.2, and its image is recognised as
  // the same site only because points are compared modulo the cell.
  expect_vec(orb[0], {1.2, 0.0, 0.0});
  sym::get_orbit({1.7, 0.0, 0.0}, g, mult, orb, nullptr, false, true);
  // The shift takes one cell from the starting point, 1.7 to 0.7. A start outside the cell
  // therefore need not end below 1/2.
  expect_vec(orb[0], {0.7, 0.0, 0.0});
}

TEST(Orbits, CoordinateThatIsNoNumber) {
  // An infinite or undefined coordinate is no position: the point alone, without images.
  const auto g = build("P 21/c");
  // An ordinary point of this group has four images. The bad value is put in y for one call and in
  // x for the other, and either is enough to stop the search.
  for (double bad : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    EXPECT_EQ(sym::get_multip_pos({0.1, bad, 0.3}, g), 1);
    int mult = 0;
    std::vector<Vec3> orb;
    sym::get_orbit({bad, 0.2, 0.3}, g, mult, orb);
    EXPECT_EQ(mult, 1);
  }
}

TEST(Orbits, KnownSiteMultiplicities) {
  struct Site {
    const char* group;
    Vec3 x;
    int multiplicity;
  };
  // Multiplicities refer to the cell of the given setting. The same kind of site on the threefold
  // axis has 6 points in R -3 m but 2 in R -3 m:R, whose rhombohedral cell holds a third as many
  // lattice points.
  const std::vector<Site> sites = {
      {"F m -3 m", {0, 0, 0}, 4},
      {"F m -3 m", {0.25, 0.25, 0.25}, 8},
      {"F m -3 m", {0, 0.25, 0.25}, 24},
      {"F m -3 m", {0.13, 0.13, 0.13}, 32},
      {"F m -3 m", {0.13, 0.27, 0.41}, 192},
      {"I a -3 d", {0, 0, 0}, 16},
      {"I a -3 d", {0.125, 0.125, 0.125}, 16},
      {"I a -3 d", {0.13, 0.13, 0.13}, 32},
      {"R -3 m", {0, 0, 0}, 3},
      {"R -3 m", {0, 0, 0.31}, 6},
      {"R -3 m:R", {0.31, 0.31, 0.31}, 2},
      {"P 21/c", {0.5, 0.5, 0.5}, 2},
      {"P 63/m m c", {1.0 / 3.0, 2.0 / 3.0, 0.25}, 2},
      // Within the tolerance of a special position across the cell edge, in groups of few and
      // of many operators.
      {"P -1", {1e-6, 0.5, 0.999999}, 1},
      {"P 21/c", {0.999996, 0.000003, 0.5}, 2},
      {"P m -3 m", {0.999999, 1e-6, 0.5}, 3},
      {"F m -3 m", {0.999998, 0.000001, -0.000002}, 4},
  };
  for (const auto& s : sites) {
    const auto g = build(s.group);
    EXPECT_EQ(sym::get_multip_pos(s.x, g), s.multiplicity) << s.group;
    // For example, (0, 0, 0) in F m -3 m gives 4 / 192. This ties get_occ_site to get_multip_pos
    // for every site in the table.
    EXPECT_NEAR(sym::get_occ_site(s.x, g), static_cast<double>(s.multiplicity) / g.Multiplicity,
                1e-6)
        << s.group;
  }
}

TEST(Stabilizer, OfTheCentresOfPbar1) {
  const auto g = build("P -1");
  int order = 0;
  std::vector<int> ptr;
  std::vector<Vec3> atr;
  sym::get_stabilizer({0, 0, 0}, g, order, ptr, atr);
  ASSERT_EQ(order, 2);
  EXPECT_EQ(ptr[0], 1);
  EXPECT_EQ(ptr[1], 2);
  expect_vec(atr[0], {0, 0, 0});
  expect_vec(atr[1], {0, 0, 0});
  sym::get_stabilizer({0.5, 0.5, 0.5}, g, order, ptr, atr);
  ASSERT_EQ(order, 2);
  // The returned translation is what must be added after the operator to come back to the point:
  // -1/2 + 1 = 1/2 in each component.
  expect_vec(atr[1], {1, 1, 1});
  sym::get_stabilizer({0.1, 0.2, 0.3}, g, order, ptr, atr);
  EXPECT_EQ(order, 1);
}

TEST(Stabilizer, FindsOperatorsWhateverTranslationTheyNeed) {
  const auto g = build("P -1");
  int order = 0;
  std::vector<int> ptr;
  std::vector<Vec3> atr;
  // -x + a = x for x = (2.5, -1, 3.5): a = (5, -2, 7).
  sym::get_stabilizer({2.5, -1.0, 3.5}, g, order, ptr, atr);
  ASSERT_EQ(order, 2);
  EXPECT_EQ(ptr[1], 2);
  expect_vec(atr[1], {5, -2, 7});
}

TEST(Stabilizer, OrderedByTranslationThenOperator) {
  const auto g = build("P m m m");
  const Vec3 x{0.5, 0.5, 0.5};
  int order = 0;
  std::vector<int> ptr;
  std::vector<Vec3> atr;
  sym::get_stabilizer(x, g, order, ptr, atr);
  // The site (1/2, 1/2, 1/2) is fixed by all eight operators, with a translation of 1 wherever an
  // operator changes a sign and 0 elsewhere.
  ASSERT_EQ(order, 8);  // a site of full symmetry mmm
  std::vector<int> seen;
  for (int k = 0; k < order; ++k) {
    // Operator numbers count from 1 while Ops is indexed from 0, hence the subtraction.
    const Vec3 y = sym::applyso(g.Ops[ptr[k] - 1], x);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i] + atr[k][i], x[i], 1e-9);
    seen.push_back(ptr[k]);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());  // no operator twice
  // Translations are compared component by component, and the operator number decides between
  // equal ones. Starting at 2 leaves entry 0 out of the ordering that is checked.
  for (int k = 2; k < order; ++k)
    EXPECT_LE(std::make_tuple(atr[k - 1], ptr[k - 1]), std::make_tuple(atr[k], ptr[k])) << k;
  // The order of the stabiliser times the site multiplicity is the general multiplicity.
  EXPECT_EQ(order * sym::get_multip_pos(x, g), g.Multiplicity);
  sym::get_stabilizer({0.5, 0.21, 0.5}, g, order, ptr, atr);
  // Here y is free, so four operators fix the point and its orbit has two points: 4 * 2 = 8.
  EXPECT_EQ(order * sym::get_multip_pos({0.5, 0.21, 0.5}, g), g.Multiplicity);
}

TEST(SubOrbits, WholeAndTrivialSubgroups) {
  const auto g = build("P 4/m m m");
  const Vec3 x{0.11, 0.23, 0.37};
  std::vector<int> whole;
  for (int k = 1; k <= g.Multiplicity; ++k) whole.push_back(k);
  int mult = 0;
  std::vector<Vec3> orb;
  std::vector<int> ind;
  sym::get_suborbits(x, g, whole, mult, orb, ind);
  ASSERT_EQ(mult, 16);
  // Under the whole group all 16 points belong together, so there is one sub-orbit, numbered 1.
  for (int k = 0; k < mult; ++k) EXPECT_EQ(ind[k], 1);
  // The 0 adds no operator, which leaves the identity alone. Each point is then its own sub-orbit,
  // numbered in orbit order.
  sym::get_suborbits(x, g, {1, 0}, mult, orb, ind);
  for (int k = 0; k < mult; ++k) EXPECT_EQ(ind[k], k + 1);
  // The subgroup {1, inversion}: eight pairs.
  int inversion = 0;
  // The inversion is looked up by its text so that the test does not depend on where the operator
  // stands in the list.
  for (int k = 0; k < g.Multiplicity; ++k)
    if (g.Op_Texts[k] == "-x,-y,-z") inversion = k + 1;
  ASSERT_GT(inversion, 0);
  sym::get_suborbits(x, g, {1, inversion}, mult, orb, ind);
  // The maximum is taken over the first mult indices, those that belong to orbit points; 16 points
  // in pairs give 8.
  EXPECT_EQ(*std::max_element(ind.begin(), ind.begin() + mult), 8);
}

TEST(Orbits, UnconventionalLatticeOfTheGroupItself) {
  // The lattice test of a Z lattice uses the group's own centring translations, not those
  // of the group built last.
  sym::SpaceGroup_Type z;
  // Repeating x+1/3 gives three translations and y+1/2 gives two, so 3 * 2 = 6 lattice points. The
  // twofold rotation doubles this to 12 operators.
  const std::vector<std::string> gens{"x+1/3,y,z", "x,y+1/2,z", "-x,-y,z"};
  sym::Set_SpaceGroup("", z, &gens, 3, "GEN");
  ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
  ASSERT_EQ(z.Num_Lattice, 6);
  const Vec3 general{0.11, 0.23, 0.37};
  EXPECT_EQ(sym::get_multip_pos(general, z), 12);
  // Points on the twofold axis are fixed by the rotation, which halves the 12.
  EXPECT_EQ(sym::get_multip_pos({0, 0, 0.37}, z), 6);
  // The result is not needed: the call only replaces the shared lattice, after which z must still
  // give the same numbers.
  build("P 1");
  EXPECT_EQ(sym::get_multip_pos(general, z), 12);
  EXPECT_EQ(sym::get_multip_pos({0, 0, 0.37}, z), 6);
  int mult = 0;
  std::vector<Vec3> orb;
  sym::get_orbit(general, z, mult, orb, nullptr, true);
  // Without the six centring translations, 12 / 6 = 2 points remain.
  EXPECT_EQ(mult, 2);
}

TEST(Orbits, RecordWithoutOperators) {
  const sym::SpaceGroup_Type empty;
  EXPECT_EQ(sym::get_multip_pos({0.1, 0.2, 0.3}, empty), 0);
  // With no operators there is no general multiplicity to divide by, and the occupancy is 0 rather
  // than an undefined number. The stabiliser still counts the identity.
  EXPECT_DOUBLE_EQ(sym::get_occ_site({0.1, 0.2, 0.3}, empty), 0.0);
  int order = 0;
  std::vector<int> ptr;
  std::vector<Vec3> atr;
  sym::get_stabilizer({0.1, 0.2, 0.3}, empty, order, ptr, atr);
  EXPECT_EQ(order, 1);
}

}  // namespace
