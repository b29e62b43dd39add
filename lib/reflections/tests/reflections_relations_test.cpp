// Records, error state and the relations of reflections to a group and a cell.
#include <cmath>

#include "reflections_test_support.h"

namespace {

namespace RU = KSX_Reflections_Utilities;
using refl_test::cell;
using refl_test::group;
using I3 = std::array<int, 3>;

TEST(ReflRecords, InitReflistSizesAndReleases) {
  RU::Refl_List_Type list;
  RU::init_reflist(list, 100);
  (*list.refl)[7].fobs = 3.0;
  (*list.refl)[0].hkl = {1, 2, 3};
  // Both values written above must vanish. Record 0 also exists in the shorter list, so old
  // contents would show up there if the storage were merely cut down.
  RU::init_reflist(list, 5);
  ASSERT_TRUE(list.refl.has_value());
  EXPECT_EQ(list.nref, 5);
  ASSERT_EQ(list.refl->size(), 5u);
  for (const auto& r : *list.refl) {
    EXPECT_EQ(r.hkl, (I3{0, 0, 0}));
    EXPECT_EQ(r.mult, 0);
    // Adding the fields checks them in one step: a single leftover value makes the sum differ from
    // zero, and so does a NaN.
    EXPECT_EQ(r.fobs + r.fcalc + r.sfobs + r.stl + r.aux1 + r.phase + r.f_real + r.f_imag + r.aux2 + r.aux3, 0.0);
  }
  RU::init_reflist(list);
  EXPECT_EQ(list.nref, 0);
  EXPECT_FALSE(list.refl.has_value());
  RU::init_reflist(list, 0);
  EXPECT_EQ(list.nref, 0);
  EXPECT_FALSE(list.refl.has_value());
  // A negative count is stored as given but no records are created, so code that uses the list
  // must look at refl and not at nref alone.
  RU::init_reflist(list, -3);
  EXPECT_EQ(list.nref, -3);
  EXPECT_FALSE(list.refl.has_value());
}

TEST(ReflRecords, ErrorStateClearedOnlyByInit) {
  RU::init_err_refl();
  EXPECT_FALSE(RU::Refl_Error);
  EXPECT_EQ(RU::Refl_Error_Text, "");
  auto g = group("P 1");
  g.Number = 0;
  g.Laue = "-3 R";
  refl_test::capture([&](int u) { RU::write_asu(g, u); });
  EXPECT_TRUE(RU::Refl_Error);
  EXPECT_EQ(RU::Refl_Error_Text, " SpaceGroup Laue Wrong");
  RU::hkl_multi({1, 2, 3}, g, true);  // other routines leave it alone
  EXPECT_TRUE(RU::Refl_Error);
  RU::init_err_refl();
  EXPECT_FALSE(RU::Refl_Error);
}

TEST(ReflRelations, SinThetaEqualityAndUnitVector) {
  const auto c = cell({5, 5, 5});
  // The value is sin(theta)/lambda = 1/(2d). For (1 0 0) in a cubic cell of 5 it is 1/10, and (1 1
  // 0) is longer by the square root of 2.
  EXPECT_NEAR(RU::hs_i({1, 0, 0}, c), 0.1, 1e-12);
  EXPECT_NEAR(RU::hs_r({1.0, 1.0, 0.0}, c), 0.1 * std::sqrt(2.0), 1e-12);
  EXPECT_EQ(RU::hs_i({0, 0, 0}, c), 0.0);
  EXPECT_TRUE(RU::hkl_equalr({1.0, 2.0, 3.0}, {1.0001, 2.0, 3.0}));
  EXPECT_FALSE(RU::hkl_equalr({1.0, 2.0, 3.0}, {1.0003, 2.0, 3.0}));
  // A difference of 0.0001 is accepted while 0.0002 is already too much: in single precision
  // 1.0002 lies about 0.00020003 above 1.
  EXPECT_FALSE(RU::hkl_equalr({1.0, 2.0, 3.0}, {1.0002, 2.0, 3.0}));
  EXPECT_TRUE(RU::hkl_equali({1, -2, 3}, {1, -2, 3}));
  const auto hex = cell({4, 4, 7}, {90, 90, 120});
  const auto u = RU::unit_cart_hkli({1, 0, 0}, hex);
  EXPECT_NEAR(std::hypot(u[0], u[1], u[2]), 1.0, 1e-12);
  // a* is perpendicular to b and c.
  const auto v = RU::unit_cart_hkli({0, 0, 1}, hex);
  // In this cell the normal of (0 0 1) lies along the third Cartesian axis; the absolute value
  // leaves its sign open.
  EXPECT_NEAR(std::abs(v[2]), 1.0, 1e-12);
}

TEST(ReflRelations, EquivalenceAndAbsence) {
  const auto p2m = group("P 1 2/m 1");
  const auto p2 = group("P 1 2 1");
  // The inversion of 2/m relates h to -h. In the acentric group the same pair is equivalent only
  // if the Friedel argument asks for it.
  EXPECT_TRUE(RU::hkl_equivi({1, 2, 3}, {-1, -2, -3}, p2m));
  EXPECT_FALSE(RU::hkl_equivi({1, 2, 3}, {-1, -2, -3}, p2));
  EXPECT_TRUE(RU::hkl_equivi({1, 2, 3}, {-1, -2, -3}, p2, true));
  // The twofold axis along b turns (h k l) into (-h k -l).
  EXPECT_TRUE(RU::hkl_equivi({1, 2, 3}, {-1, 2, -3}, p2));
  EXPECT_TRUE(RU::hkl_equivr({1.0, 2.0, 3.0}, {-1.0001, 2.0, -3.0}, p2));
  const auto p21 = group("P 1 21 1");
  EXPECT_TRUE(RU::hkl_absenti({0, 1, 0}, p21));
  EXPECT_FALSE(RU::hkl_absenti({0, 2, 0}, p21));
  // The screw axis changes (1 1 0) into another reflection, so its half translation imposes
  // nothing here; only 0k0 is restricted.
  EXPECT_FALSE(RU::hkl_absenti({1, 1, 0}, p21));
  EXPECT_TRUE(RU::hkl_absentr({0.0, 3.0001, 0.0}, p21));
  // The screw translation gives a phase of k/2 turns: 2.0001 yields 1.00005, close enough to a
  // whole turn, while 3.0001 yields about one and a half. A k of 2.0004 yields 1.0002 and no
  // longer counts as whole.
  EXPECT_FALSE(RU::hkl_absentr({0.0, 2.0001, 0.0}, p21));
  // The tolerance holds in single precision, as for hkl_equalr: 1.0002 against 1.0 exceeds it.
  EXPECT_TRUE(RU::hkl_absentr({0.0, 2.0004, 0.0}, p21));
  EXPECT_FALSE(RU::hkl_equivr({1.0, 2.0, 3.0}, {-1.0002, 2.0, -3.0}, p2));
  // Indices that differ by more than the tolerance are distinct, so the reflection counts as a
  // general (h k 0) with 8 images instead of the 4 of (1 1 0).
  EXPECT_EQ(RU::hkl_multr({1.0, 1.0002, 0.0}, group("P 4 2 2"), false), 8);
  const auto c2 = group("C 1 2 1");
  EXPECT_TRUE(RU::hkl_absenti({1, 0, 0}, c2));
  EXPECT_FALSE(RU::hkl_absenti({1, 1, 0}, c2));
  RU::SpaceGroup_Type empty;
  EXPECT_FALSE(RU::hkl_absenti({1, 0, 0}, empty));
}

// Multiplicities of known groups: {group, h, friedel, multiplicity}.
struct mult_case {
  const char* group;
  I3 h;
  bool friedel;
  int mult;
};

TEST(ReflRelations, MultiplicityTable) {
  // Coinciding images count once. In "P 1 2 1" the axis takes (1 0 1) to (-1 0 -1), which is also
  // its Friedel mate, so the multiplicity is 2 with or without the flag, whereas (1 2 3) goes from
  // 2 to 4.
  const mult_case cases[] = {
      {"P 1 2 1", {1, 2, 3}, false, 2},   {"P 1 2 1", {0, 1, 0}, false, 1},
      {"P 1 2 1", {1, 0, 1}, false, 2},   {"P 1 2 1", {1, 2, 3}, true, 4},
      {"P 1 2 1", {0, 1, 0}, true, 2},    {"P 1 2 1", {1, 0, 1}, true, 2},
      {"P 1", {1, 2, 3}, false, 1},       {"P -1", {1, 2, 3}, false, 2},
      {"P m -3 m", {1, 0, 0}, true, 6},   {"P m -3 m", {1, 1, 0}, true, 12},
      {"P m -3 m", {1, 1, 1}, true, 8},   {"P m -3 m", {1, 2, 3}, false, 48},
      {"F m -3 m", {1, 2, 3}, true, 48},  {"P 4/m m m", {1, 0, 0}, true, 4},
      {"P 4/m m m", {1, 1, 1}, true, 8},  {"P 4/m m m", {1, 2, 3}, true, 16},
      {"P 6/m m m", {1, 0, 0}, true, 6},  {"P 6/m m m", {1, 2, 3}, true, 24},
      {"P 6/m m m", {0, 0, 1}, true, 2},  {"P -3", {1, 2, 3}, true, 6},
      {"P 3", {1, 2, 3}, false, 3},       {"P 3", {0, 0, 1}, false, 1},
      {"P 4", {1, 0, 0}, false, 4},       {"P 4", {1, 0, 0}, true, 4},
      {"P 2 2 2", {1, 0, 0}, false, 2},   {"P 2 2 2", {1, 2, 3}, false, 4},
      {"P 2 3", {1, 2, 3}, false, 12},    {"P 2 3", {1, 2, 3}, true, 24},
      {"R -3 m:R", {1, 2, 3}, true, 12},  {"R -3 m:R", {1, 1, 1}, true, 2},
      {"R 3:R", {1, 2, 3}, false, 3},     {"R 3", {1, 0, 1}, false, 3},
      // Centrosymmetric with the inversion off the origin (centre code 0).
      {"P n n n:1", {1, 2, 3}, false, 8}, {"P n n n:1", {1, 0, 0}, false, 2},
  };
  for (const auto& c : cases) {
    const auto g = group(c.group);
    EXPECT_EQ(RU::hkl_multi(c.h, g, c.friedel), c.mult)
        << c.group << " (" << c.h[0] << c.h[1] << c.h[2] << ") friedel " << c.friedel;
    // Whole numbers passed as reals must give the count of the integer routine.
    EXPECT_EQ(RU::hkl_multr({double(c.h[0]), double(c.h[1]), double(c.h[2])}, g, c.friedel), c.mult)
        << c.group;
  }
}

TEST(ReflRelations, EquivalentLists) {
  const auto p2m = group("P 1 2/m 1");
  int n = 0;
  std::vector<I3> list;
  RU::hkl_equiv_listi({1, 2, 3}, p2m, false, n, list);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(list[0], (I3{1, 2, 3}));
  EXPECT_EQ(list[1], (I3{-1, 2, -3}));
  EXPECT_EQ(list[2], (I3{-1, -2, -3}));
  EXPECT_EQ(list[3], (I3{1, -2, 3}));
  // Without Friedel pairs an acentric group lists only its own images, the rest zero.
  const auto p2 = group("P 1 2 1");
  RU::hkl_equiv_listi({1, 0, 1}, p2, false, n, list);
  ASSERT_EQ(n, 2);
  // The vector is longer than the result: n says how many entries are valid, and a reader must
  // stop there because the filler (0 0 0) looks like a reflection.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], (I3{1, 0, 1}));
  EXPECT_EQ(list[1], (I3{-1, 0, -1}));
  EXPECT_EQ(list[2], (I3{0, 0, 0}));
  // The axis leaves (0 1 0) unchanged, and the repeated image is not listed again.
  RU::hkl_equiv_listi({0, 1, 0}, p2, false, n, list);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(list[1], (I3{0, 0, 0}));
  std::vector<std::array<double, 3>> rl;
  RU::hkl_equiv_listr({0.5, 1.0, 0.0}, p2, true, n, rl);
  EXPECT_EQ(n, 4);
}

TEST(ReflRelations, PhaseUnderOperator) {
  RU::SymOp_Type op;
  op.Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  op.Translation = {0, 0, 0.5};
  I3 k{};
  double ph = 0;
  RU::hkl_rpi({0, 0, 1}, 30.0, op, k, ph);
  EXPECT_EQ(k, (I3{0, 0, 1}));
  // With l = 1 and a translation of 1/2 the phase shifts by half a turn: 30 becomes 210, kept
  // within 0 to 360.
  EXPECT_NEAR(ph, 210.0, 1e-9);
  op.Rotation = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  std::array<double, 3> kr{};
  RU::hkl_rpr({1.0, 2.0, 3.0}, 10.0, op, kr, ph);
  // The indices multiply the matrix from the left as a row: the first component is 2 * (-1) = -2
  // and the second 1 * 1 = 1. The transposed product would give (2 -1 3). The phase shift is 3 *
  // 180 = 540 degrees, again half a turn, so 10 becomes 190.
  EXPECT_EQ(kr, (std::array<double, 3>{-2.0, 1.0, 3.0}));
  EXPECT_NEAR(ph, 190.0, 1e-9);
}

TEST(ReflRelations, CapacityEstimate) {
  // Never below the volume estimate of the design, never negative.
  EXPECT_GE(RU::get_maxnumref(0.5, 100.0), 439);
  // The bound required for multiplicity 4 is half of the one above, not a quarter.
  EXPECT_GE(RU::get_maxnumref(0.5, 100.0, std::nullopt, 4), 219);
  EXPECT_GE(RU::get_maxnumref(0.1, 100.0, 0.5), 0);
  EXPECT_EQ(RU::get_maxnumref(0.5, 0.0), 0);
  // An estimate too large for an int must stop at its maximum instead of overflowing.
  EXPECT_EQ(RU::get_maxnumref(1e9, 1e9), INT_MAX);
  // A tiny sphere in a cubic cell holds the six (100) points, and one unique class of m-3m.
  EXPECT_GE(RU::get_maxnumref(0.125, 64.0), 6);
  // With an edge of 4, (1 0 0) has sin(theta)/lambda = 1/8 and lies on the sphere itself. Volume
  // alone would give 4 pi/3 * 0.25^3 * 64, about 4.2 points for the six that exist, and far less
  // than one class after division by 48, so small spheres need an allowance on top.
  EXPECT_GE(RU::get_maxnumref(0.125, 64.0, std::nullopt, 48), 1);
}

}  // namespace
