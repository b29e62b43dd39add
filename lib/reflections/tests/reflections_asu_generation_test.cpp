// Asymmetric units and the generators on hand-checked cases.
#include "reflections_test_support.h"

namespace {

namespace RU = KSX_Reflections_Utilities;
using refl_test::cell;
using refl_test::group;
using I3 = std::array<int, 3>;

TEST(ReflAsu, UnitsAndEquivalents) {
  const auto mmm = group("P m m m");
  // asu_hkl tries only the index and its negative, not the other images. The unit needs all three
  // indices non-negative here, so neither (1,-2,3) nor (-1,2,-3) fits and zeros come back, while
  // (-1,-2,-3) is returned negated.
  EXPECT_EQ(RU::asu_hkl({1, -2, 3}, mmm), (I3{0, 0, 0}));
  EXPECT_EQ(RU::asu_hkl({-1, -2, -3}, mmm), (I3{1, 2, 3}));
  const auto p1 = group("P -1");
  EXPECT_EQ(RU::asu_hkl({1, 2, -3}, p1), (I3{-1, -2, 3}));
  EXPECT_EQ(RU::asu_hkl({0, -2, 0}, p1), (I3{0, 2, 0}));
  // The origin maps to itself, so a zero triple means "not in the unit" only for a non-zero input.
  EXPECT_EQ(RU::asu_hkl({0, 0, 0}, p1), (I3{0, 0, 0}));
  struct eq_case {
    const char* g;
    I3 h, asu;
  } cases[] = {{"P 4/m m m", {-1, 2, -3}, {2, 1, 3}},
               {"P m -3 m", {-3, 1, 2}, {3, 2, 1}},
               {"P m -3", {1, 3, 2}, {3, 2, 1}},
               {"P -3", {-1, -1, 1}, {2, -1, 1}},
               {"R -3 m:R", {-1, 3, 2}, {3, 2, -1}},
               {"R -3:R", {1, -3, 2}, {3, -2, -1}}};
  // Unlike asu_hkl, get_hequiv_asu goes through the group's equivalents. For R -3:R, (1,-3,2) is
  // negated to (-1,3,-2) and cycled to (3,-2,-1).
  for (const auto& c : cases) EXPECT_EQ(RU::get_hequiv_asu(c.h, group(c.g)), c.asu) << c.g;
  // -3m1: one member per class also below the hk0 plane ((6,6,-6) is equivalent to (6,6,6)).
  const auto p3m1 = group("P -3 m 1");
  EXPECT_EQ(RU::asu_hkl({6, 6, -6}, p3m1), (I3{0, 0, 0}));
  EXPECT_EQ(RU::get_hequiv_asu({6, 6, -6}, p3m1), RU::get_hequiv_asu({6, 6, 6}, p3m1));
}

TEST(ReflAsu, MonoclinicAxesAndTextChoice) {
  const I3 h{1, -2, 3};
  EXPECT_EQ(RU::asu_hkl_monoclinic(h, "c"), RU::asu_hkl(h, group("P 1 1 2/m")));
  EXPECT_EQ(RU::asu_hkl_monoclinic(h, "a"), RU::asu_hkl(h, group("P 2/m 1 1")));
  EXPECT_EQ(RU::asu_hkl_monoclinic(h), RU::asu_hkl(h, group("P 1 2/m 1")));
  auto g = group("P 1 2/m 1");
  // Only the Info text changes, while the operators stay those of the b setting. The axis letter
  // is found behind a leading minus sign, and a text without an axis letter falls back to b.
  g.Info = "-b1";
  EXPECT_EQ(RU::asu_hkl(h, g), RU::asu_hkl_monoclinic(h, "b"));
  g.Info = "c2";
  EXPECT_EQ(RU::asu_hkl(h, g), RU::asu_hkl_monoclinic(h, "c"));
  g.Info = "x";
  EXPECT_EQ(RU::asu_hkl(h, g), RU::asu_hkl_monoclinic(h, "b"));
  auto lines = refl_test::capture([&](int u) { RU::write_asu(g, u); });
  ASSERT_EQ(lines.size(), 2u);
  // Info is still "x" here, so the printed rule is the one for the b axis.
  EXPECT_EQ(lines[1].substr(0, 44), "    [2/m  ]  hkl: k >=0, l >=0   hk0: h >=0 ");
  auto t = group("P 4/m m m");
  // Without a group number the Laue text selects the unit, so the text alone decides the results
  // below.
  t.Number = 0;
  EXPECT_EQ(RU::asu_hkl({-1, 2, -3}, t), (I3{0, 0, 0}));
  EXPECT_EQ(RU::asu_hkl({2, 1, 3}, t), (I3{2, 1, 3}));
  t.Laue = "-3 R";
  EXPECT_EQ(RU::asu_hkl({1, 0, 0}, t), (I3{0, 0, 0}));
  // The -3m1 class under its own Laue text has the -3m unit, not an empty one.
  auto p3m1 = group("P -3 m 1");
  p3m1.Number = 0;
  p3m1.Laue = "-3m1";
  EXPECT_EQ(RU::asu_hkl({2, 1, 3}, p3m1), (I3{2, 1, 3}));
  EXPECT_EQ(RU::get_hequiv_asu({-2, -1, -3}, p3m1), (I3{2, 1, 3}));
  // An unknown Laue text gives the zero triple, the same answer as an index outside the unit.
  EXPECT_EQ(RU::asu_hkl_trigonal({1, 2, 3}, "bad"), (I3{0, 0, 0}));
}

TEST(ReflAsu, WriteAsuLines) {
  RU::init_err_refl();
  const auto lines = refl_test::capture([](int u) { RU::write_asu(group("P m -3 m"), u); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " => Reciprocal Asymmetric Unit ");
  const std::string rule = "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
  // The rule is padded to 110 characters behind a 13-character class label, which makes the 123
  // checked below.
  EXPECT_EQ(lines[1], "    [m-3m ]  " + rule + std::string(110 - rule.size(), ' '));
  EXPECT_EQ(lines[1].size(), 123u);
  EXPECT_FALSE(RU::Refl_Error);
}

TEST(ReflGeneration, CubicListsInScanAndSinThetaOrder) {
  const auto c = cell({4, 4, 4});
  std::vector<RU::Refl_Short_Type> r(50);
  int n = 0;
  // With a = 4, sin(theta)/lambda is sqrt(h²+k²+l²)/8: (2,0,0) gives 0.25 and is kept, (2,1,0)
  // gives about 0.28 and is not.
  RU::hkl_gen(c, group("P m -3 m"), true, 0.0, 0.26, n, r);
  ASSERT_EQ(n, 4);
  const I3 want[] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}};
  const int mult[] = {6, 12, 8, 6};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i].hkl, want[i]);
    EXPECT_EQ(r[i].mult, mult[i]);
  }
  EXPECT_DOUBLE_EQ(r[0].stl, 0.125);
  EXPECT_DOUBLE_EQ(r[3].stl, 0.25);
  std::vector<RU::Refl_Short_Type> two(2);
  // Limits in descending order are accepted, and the size of the vector caps the count: two of the
  // four reflections are stored.
  RU::hkl_gen(c, group("P m -3 m"), true, 0.26, 0.0, n, two);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(two[1].hkl, (I3{1, 1, 0}));
  // Body centring removes odd h+k+l, so (1,0,0) and (1,1,1) drop out.
  RU::hkl_gen(c, group("I m -3 m"), true, 0.0, 0.26, n, r);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(r[0].hkl, (I3{1, 1, 0}));
  EXPECT_EQ(r[1].hkl, (I3{2, 0, 0}));
  // P 1 without Friedel pairs: h and -h are distinct reflections of multiplicity 1.
  RU::hkl_gen(cell({5, 5, 5}), group("P 1"), false, 0.0, 0.11, n, r);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(r[0].hkl, (I3{0, 0, 1}));
  EXPECT_EQ(r[1].hkl, (I3{0, 0, -1}));
  for (int i = 0; i < n; ++i) EXPECT_EQ(r[i].mult, 1);
  // With Friedel pairs merged, the six reflections become three, each standing for h and -h.
  RU::hkl_gen(cell({5, 5, 5}), group("P 1"), true, 0.0, 0.11, n, r);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(r[2].hkl, (I3{1, 0, 0}));
  EXPECT_EQ(r[2].mult, 2);
}

TEST(ReflGeneration, SortedAndListGenerators) {
  const auto c = cell({5.1, 6.3, 7.2}, {90, 101, 90});
  const auto g = group("P 1 21/c 1");
  std::vector<RU::Refl_Short_Type> r(2000);
  int n = 0;
  // With "r" the limits are d-spacings, converted by 1/(2d): 2.0 becomes 0.25 and 10.0 becomes
  // 0.05, so their order reverses.
  RU::hkl_uni_reflect(c, g, true, 2.0, 10.0, "r", n, r);
  ASSERT_GT(n, 10);
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(r[i].stl, 0.05);
    EXPECT_LE(r[i].stl, 0.25);
    if (i > 0) {
      EXPECT_LE(r[i - 1].stl, r[i].stl);
    }
  }
  std::vector<RU::Refl_Short_Type> scan(2000);
  int m = 0;
  // The same range as above in "s" units. The final true keeps the scan order, hence the
  // comparison with hkl_gen instead of the sorted list.
  RU::hkl_uni_reflect(c, g, true, 0.25, 0.05, "s", m, scan, true);
  ASSERT_EQ(m, n);
  std::vector<RU::Refl_Short_Type> gen(2000);
  int k = 0;
  RU::hkl_gen(c, g, true, 0.05, 0.25, k, gen);
  for (int i = 0; i < n; ++i) EXPECT_EQ(scan[i].hkl, gen[i].hkl);
  std::vector<RU::Refl_Type> full(2000);
  full[0].fobs = 7.0;
  RU::hkl_uni_reflection(c, g, true, 0.05, 0.25, "s", k, full);
  EXPECT_EQ(k, n);
  EXPECT_EQ(full[0].hkl, r[0].hkl);
  EXPECT_EQ(full[0].fobs, 7.0);  // other fields untouched
  RU::Refl_List_Type list;
  // The list starts with three entries, so the generator has to resize it to the five it is
  // allowed.
  RU::init_reflist(list, 3);
  RU::hkl_uni_refllist(c, g, true, 0.05, 0.25, "s", 5, list);
  EXPECT_EQ(list.nref, 5);
  ASSERT_EQ(list.refl->size(), 5u);
  // No reflection lies this low, and the list must then hold an empty vector, not an unset
  // optional.
  RU::hkl_uni_refllist(c, g, true, 0.001, 0.002, "s", 5, list);
  EXPECT_EQ(list.nref, 0);
  ASSERT_TRUE(list.refl.has_value());
  EXPECT_TRUE(list.refl->empty());
}

TEST(ReflGeneration, SingleCrystalOrderLimitsAndErrors) {
  const auto c = cell({4, 4, 4});
  const auto g = group("P m -3 m");
  std::vector<RU::Refl_Short_Type> r(500);
  int n = 0;
  // The order runs from the fastest index to the slowest, so h varies first and (2,0,0) precedes
  // (0,1,0); the result is not sorted by sin(theta)/lambda.
  RU::hkl_gen_sxtal_reflection(c, g, 0.0, 0.26, n, r, std::array<int, 3>{1, 2, 3},
                               std::array<std::array<int, 2>, 3>{{{0, 5}, {0, 5}, {0, 5}}});
  ASSERT_EQ(n, 10);  // 100 010 001 110 101 011 111 200 020 002 without 000: l outermost
  EXPECT_EQ(r[0].hkl, (I3{1, 0, 0}));
  EXPECT_EQ(r[1].hkl, (I3{2, 0, 0}));
  EXPECT_EQ(r[2].hkl, (I3{0, 1, 0}));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_GE(r[i].hkl[j], 0);
  RU::hkl_gen_sxtal_reflection(c, g, 0.0, 0.13, n, r);
  ASSERT_EQ(n, 6);
  // By default h is outermost and negative indices are included. Each equivalent is listed
  // separately, yet each entry checked carries the multiplicity of its whole class.
  EXPECT_EQ(r[0].hkl, (I3{-1, 0, 0}));
  EXPECT_EQ(r[0].mult, 6);
  RU::Refl_List_Type list;
  RU::hkl_gen_sxtal_list(c, g, 0.0, 0.13, n, list);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(list.nref, 6);
  RU::init_err_refl();
  // {1,1,4} is not a permutation of 1, 2, 3, so the call sets the error flag and resets n from 6
  // to 0.
  RU::hkl_gen_sxtal_reflection(c, g, 0.0, 0.13, n, r, std::array<int, 3>{1, 1, 4});
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(RU::Refl_Error);
  // The error flag is shared state; clearing it keeps the deliberate error out of later tests.
  RU::init_err_refl();
}

}  // namespace
