// Point lists: the points of a new cell and orbit numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats_test_support.h"
#include "math/ksx_math_3d.h"

namespace {

using namespace KSX_Structure_Geometry;
using formats_test::group;

// The name and fractional coordinates of one input point. The coordinates need not lie inside the
// cell, and several tests pass values below 0 or above 1 on purpose.
struct P {
  const char* name;
  Vec3 x;
};

// Builds a filled point set. Capacity 0 means exactly as many places as points; a larger value
// leaves free room behind them, and a smaller one would make the loop write past the allocation.
// Point_Name counts from 0, while both indices of Point_X count from 1, hence the i - 1 beside the
// plain i.
Point_Set_Type points(std::initializer_list<P> list, int capacity = 0) {
  Point_Set_Type s;
  // Starts at a value that is not success, so the check below fails if the allocation does not set
  // it.
  int status = -1;
  Alloc_Point_Set(capacity > 0 ? capacity : static_cast<int>(list.size()), s, status);
  EXPECT_EQ(status, 0);
  int i = 1;
  for (const auto& p : list) {
    s.Point_Name[i - 1] = p.name;
    for (int k = 0; k < 3; ++k) s.Point_X(k + 1, i) = p.x[k];
    ++i;
  }
  // Allocation only makes room, so the number of places in use is set here.
  s.N_Points = static_cast<int>(list.size());
  return s;
}

Point_Set_Type target(int capacity) {
  Point_Set_Type s;
  int status = -1;
  Alloc_Point_Set(capacity, s, status);
  return s;
}

// Takes the point number counted from 1: x_of(t, 1) belongs to Point_Name[0].
Vec3 x_of(const Point_Set_Type& s, int i) {
  return {s.Point_X(1, i), s.Point_X(2, i), s.Point_X(3, i)};
}

const Mat3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

TEST(StructureGeometryPoints, IdentityReducesAndMergesTranslates) {
  // Fe1 reduces to (0.25, 0.5, 0) and so does Fe2, so three points become two. The first one met
  // gives the merged point its name, and the suffix is the running number in the new list.
  const auto src =
      points({{"Fe1", {1.25, -0.5, 0.0}}, {"O1", {0.1, 0.2, 0.3}}, {"Fe2", {0.25, 0.5, 2.0}}});
  auto t = target(10);
  int ierr = -1;
  Set_New_Cell_Points(identity, {0, 0, 0}, src, t, ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_EQ(t.N_Points, 2);
  EXPECT_EQ(t.Point_Name[0], "Fe1_1");
  EXPECT_EQ(t.Point_Name[1], "O1_2");
  const Vec3 x1 = x_of(t, 1);
  EXPECT_NEAR(x1[0], 0.25, 1e-12);
  EXPECT_NEAR(x1[1], 0.5, 1e-12);
  EXPECT_NEAR(x1[2], 0.0, 1e-12);
}

TEST(StructureGeometryPoints, DoubledAndCentredCells) {
  // a' = 2a: every point gives x/2 and (x+1)/2; names count on through the list.
  const Mat3 doubled = {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const auto src = points({{"A", {0.2, 0.3, 0.4}}, {"B", {0.6, 0.1, 0.1}}});
  auto t = target(10);
  int ierr = -1;
  Set_New_Cell_Points(doubled, {0, 0, 0}, src, t, ierr);
  ASSERT_EQ(t.N_Points, 4);
  EXPECT_NEAR(x_of(t, 1)[0], 0.1, 1e-12);
  EXPECT_NEAR(x_of(t, 2)[0], 0.6, 1e-12);
  EXPECT_NEAR(x_of(t, 3)[0], 0.3, 1e-12);
  EXPECT_NEAR(x_of(t, 4)[0], 0.8, 1e-12);
  EXPECT_EQ(t.Point_Name[1], "A_2");
  EXPECT_EQ(t.Point_Name[3], "B_4");

  // The primitive cell of an F lattice holds one of the four F-related points; with an origin
  // shift the coordinates move with it.
  const Mat3 prim = {{{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}};
  // The three nonzero positions are the rows of prim, so all four points are lattice translates of
  // the origin in the new cell. The target still holds four points from the call above, and the
  // count of 1 shows that a call replaces the old contents.
  const auto fcc = points(
      {{"Cu", {0, 0, 0}}, {"Cu", {0, 0.5, 0.5}}, {"Cu", {0.5, 0, 0.5}}, {"Cu", {0.5, 0.5, 0}}});
  Set_New_Cell_Points(prim, {0, 0, 0}, fcc, t, ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_EQ(t.N_Points, 1);
  EXPECT_EQ(t.Point_Name[0], "Cu_1");
  // The shift is subtracted before the reduction into the cell: 0 - 0.25 = -0.25, which becomes
  // 0.75.
  Set_New_Cell_Points(identity, {0.25, 0, 0}, points({{"X", {0, 0, 0}}}), t, ierr);
  ASSERT_EQ(t.N_Points, 1);
  EXPECT_NEAR(x_of(t, 1)[0], 0.75, 1e-12);
}

TEST(StructureGeometryPoints, SingularMatrixAndFullTarget) {
  const Mat3 singular = {{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
  // One old point in a set with room for four: it must survive, because a failed inversion leaves
  // the target untouched.
  auto t = points({{"Old", {0.5, 0.5, 0.5}}}, 4);
  int ierr = -1;
  Set_New_Cell_Points(singular, {0, 0, 0}, points({{"A", {0.1, 0.1, 0.1}}}), t, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_TRUE(KSX_Math_3D::Math3D_Error);
  EXPECT_EQ(KSX_Math_3D::Math3D_Error_Text, "Singular Matrix: inversion imposible");
  EXPECT_EQ(t.N_Points, 1);
  EXPECT_EQ(t.Point_Name[0], "Old");

  // A cell eight times larger needs eight points; room for three keeps three and says so.
  const Mat3 big = {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
  // With code 2 the count equals the capacity, not the eight points needed.
  auto small = target(3);
  Set_New_Cell_Points(big, {0, 0, 0}, points({{"A", {0.1, 0.1, 0.1}}}), small, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_EQ(small.N_Points, 3);
}

TEST(StructureGeometryPoints, NamesBeyondTheNumberFieldAndLongLabels) {
  // 10 x 10 x 10 cells: the thousandth point's number does not fit three digits.
  const Mat3 big = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
  // Room for exactly 10 * 10 * 10 points, so a list that just fits must still return 0.
  auto t = target(1000);
  int ierr = -1;
  // This label already fills all 12 characters, so the suffix is lost completely and names are not
  // unique here.
  Set_New_Cell_Points(big, {0, 0, 0}, points({{"Long_label_1", {0.5, 0.5, 0.5}}}), t, ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_EQ(t.N_Points, 1000);
  // The name is a 12-character field: the number is cut off a long label.
  EXPECT_EQ(t.Point_Name[0], "Long_label_1");
  Set_New_Cell_Points(big, {0, 0, 0}, points({{"Z", {0.5, 0.5, 0.5}}}), t, ierr);
  EXPECT_EQ(t.Point_Name[8], "Z_9");
  EXPECT_EQ(t.Point_Name[9], "Z_10");
  EXPECT_EQ(t.Point_Name[99], "Z_100");
  EXPECT_EQ(t.Point_Name[998], "Z_999");
  EXPECT_EQ(t.Point_Name[999], "Z_***");
}

// Points get the same tag when a symmetry operation plus whole-cell translations maps one onto the
// other, and tags are numbered by first appearance. In P -1, d = (1, 1, 1) - a and e = a + (1, 0,
// -1), so both join orbit 1, while f is c moved by one cell along b.
TEST(StructureGeometryPoints, OrbitNumbers) {
  struct Case {
    const char* symbol;
    std::vector<P> list;
    std::vector<int> tags;
  } cases[] = {
      {"P -1",
       {{"a", {0.1, 0.2, 0.3}},
        {"b", {-0.1, -0.2, -0.3}},
        {"c", {0.5, 0, 0}},
        {"d", {0.9, 0.8, 0.7}},
        {"e", {1.1, 0.2, -0.7}},
        {"f", {0.5, 1, 0}}},
       {1, 1, 2, 1, 1, 2}},
      {"I 4/m m m",
       {{"a", {0, 0, 0}}, {"b", {0.5, 0.5, 0.5}}, {"c", {0.5, 0, 0}}, {"d", {0, 0.5, 0}}},
       {1, 1, 2, 2}},
      {"P 1", {{"a", {0.1, 0.1, 0.1}}, {"b", {0.2, 0.1, 0.1}}, {"c", {0.3, 0.1, 0.1}}}, {1, 2, 3}},
  };
  for (const auto& cs : cases) {
    Point_Set_Type s;
    int status = -1;
    Alloc_Point_Set(static_cast<int>(cs.list.size()), s, status);
    // Names are not copied, so the expected tags rest on positions and symmetry alone.
    for (std::size_t i = 0; i < cs.list.size(); ++i)
      for (int k = 0; k < 3; ++k) s.Point_X(k + 1, static_cast<int>(i) + 1) = cs.list[i].x[k];
    s.N_Points = static_cast<int>(cs.list.size());
    // Fills the tags with a number that no case expects, so a tag left unwritten shows up in the
    // comparison of the whole vector.
    s.Point_Tag.assign(s.Point_Tag.size(), 7);
    Set_Point_Orbits(group(cs.symbol), s);
    EXPECT_EQ(s.Point_Tag, cs.tags) << cs.symbol;
  }
}

}  // namespace
