// Cartesian frames of the cells and the cell from three indexed reflections.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <memory>

#include "symmetry/ksx_crystal_metrics.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"

namespace {

using Vec3 = std::array<double, 3>;
constexpr double deg = M_PI / 180.0;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The six numbers are a, b, c and then alpha, beta, gamma in degrees, the order used for the cells
// throughout these tests.
KSX_Crystal_Metrics::Cell_Type make_cell(const std::array<double, 6>& p) {
  KSX_Crystal_Metrics::Cell_Type c;
  KSX_Crystal_Metrics::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, c);
  return c;
}

// Reciprocal scalar products a*_i . a*_j from a direct basis built here, by cross products.
std::array<std::array<double, 3>, 3> reciprocal_products(const std::array<double, 6>& p) {
  const double ca = std::cos(p[3] * deg), cb = std::cos(p[4] * deg), cg = std::cos(p[5] * deg),
               sg = std::sin(p[5] * deg);
  const Vec3 a{p[0], 0, 0}, b{p[1] * cg, p[1] * sg, 0};
  // The components of c follow from its products with a and b: c.a fixes cx, c.b then fixes cy,
  // and the length of c leaves the z component. With three right angles cx and cy vanish and c
  // lies along z.
  const double cx = p[2] * cb, cy = p[2] * (ca - cb * cg) / sg;
  const Vec3 c{cx, cy, std::sqrt(p[2] * p[2] - cx * cx - cy * cy)};
  const double v = dot(a, cross(b, c));
  // These cross products are not yet divided by the volume; the division by v * v below does it
  // for both factors at once. For a cube of edge 5 each has length 25 and v is 125, so a diagonal
  // product is 625 / 15625 = 0.04, which is 0.2 squared.
  std::array<Vec3, 3> r{cross(b, c), cross(c, a), cross(a, b)};
  std::array<std::array<double, 3>, 3> g{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g[i][j] = dot(r[i], r[j]) / (v * v);
  return g;
}

void expect_vec(const Vec3& got, const Vec3& want, double tol = 1e-6) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

}  // namespace

// An edge of 5 gives reciprocal axes of length 1 / 5 = 0.2, and inverting that diagonal frame
// brings back 5.
TEST(CellAxes, CubicCellAxesAndInverseFrame) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  S.Job.Num_Cells = 1;
  S.Job.Current_Cell = make_cell({5, 5, 5, 90, 90, 90});
  zendrel::RECIP_CELL_3D(S);
  // Slot 0 of a cell's axes is the origin; slots 1 to 3 hold a*, b* and c*. This is why later
  // tests index the axes with i + 1.
  expect_vec(S.View_3D.Cell_Axes[0][0], {0, 0, 0});
  expect_vec(S.View_3D.Cell_Axes[0][1], {0.2, 0, 0});
  expect_vec(S.View_3D.Cell_Axes[0][2], {0, 0.2, 0});
  expect_vec(S.View_3D.Cell_Axes[0][3], {0, 0, 0.2});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(S.View_3D.Cell1_Cart_Inverse[i][j], i == j ? 5 : 0, 1e-5);
  EXPECT_NEAR(S.View_2D.Symbol_Size, 0.14, 1e-9);
  EXPECT_EQ(S.View_3D.Cell_Axes_View, S.View_3D.Cell_Axes);
}

TEST(CellAxes, EachCellInItsOwnStandardOrientationWithItsMetric) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  const std::array<double, 6> mono{5.2, 6.4, 7.1, 90, 100, 90};
  const std::array<double, 6> tric{5.2, 6.1, 7.4, 80, 85, 77};
  // The count includes Current_Cell, so the second cell is read from Extra_Cells[0], one index
  // lower than its place in Cell_Axes.
  S.Job.Num_Cells = 2;
  S.Job.Current_Cell = make_cell(mono);
  S.Job.Extra_Cells[0] = make_cell(tric);
  zendrel::RECIP_CELL_3D(S);
  // Monoclinic: a* along +x, b* along +y, c* in the xz-plane with positive z.
  const auto& m = S.View_3D.Cell_Axes[0];
  // The signs are tested along with the zeros, since an axis pointing the opposite way would pass
  // the zero checks alone.
  EXPECT_GT(m[1][0], 0);
  EXPECT_NEAR(m[1][1], 0, 1e-7);
  EXPECT_NEAR(m[1][2], 0, 1e-7);
  EXPECT_NEAR(m[2][0], 0, 1e-7);
  EXPECT_GT(m[2][1], 0);
  EXPECT_NEAR(m[2][2], 0, 1e-7);
  // The x component of c* is left untested because it is not zero: with beta at 100 degrees the
  // angle between a* and c* is 80, so c* leans towards +x.
  EXPECT_NEAR(m[3][1], 0, 1e-7);
  EXPECT_GT(m[3][2], 0);
  // Both cells: the Cartesian axes reproduce the reciprocal metric and are right-handed, and
  // the second cell's a* lies along +x too.
  const std::array<std::array<double, 6>, 2> cells{mono, tric};
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const auto g = reciprocal_products(cells[c]);
    const auto& ax = S.View_3D.Cell_Axes[c];
    // Scalar products do not depend on how the frame is turned, so this compares lengths and
    // angles with values worked out without the code under test.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(dot(ax[i + 1], ax[j + 1]), g[i][j], 1e-6);
    // A mirrored frame has the same scalar products; only the sign of the triple product tells a
    // right-handed one from it.
    EXPECT_GT(dot(ax[1], cross(ax[2], ax[3])), 0);
    EXPECT_NEAR(ax[1][1], 0, 1e-7);
    EXPECT_NEAR(ax[1][2], 0, 1e-7);
  }
  S.Job.Num_Cells = 0;
}

// The first index vector sets the x direction and the second the y direction. With a* along x and
// c* along y, a right-handed set needs b* along -z, hence -0.2 for b = 5.
TEST(CellAxes, FrameFromAStarAndCStarPutsBStarDown) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  const auto cell = make_cell({4, 5, 6, 90, 90, 90});
  zendrel::Mat3 m{};
  zendrel::GET_RECIP_TO_CART(S, {1, 0, 0}, {0, 0, 1}, 1.0, cell, m);
  // Column j of the matrix is the Cartesian image of the j-th reciprocal axis, so col(1) is b*.
  auto col = [&](int j) { return Vec3{m[0][j], m[1][j], m[2][j]}; };
  expect_vec(col(0), {0.25, 0, 0});
  expect_vec(col(2), {0, 1.0 / 6, 0});
  expect_vec(col(1), {0, 0, -0.2});
}

TEST(CellAxes, NoCellInUseKeepsTheAxesAndInvertsTheKeptMatrix) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  // With no cell to build from, the call must still copy the axes to the view and invert whatever
  // matrix is stored. The view is cleared first so that the copy shows.
  S.Job.Num_Cells = 0;
  S.View_3D.Cell_Axes = {};
  S.View_3D.Cell_Axes[0][1] = {1, 2, 3};
  S.View_3D.Cell_Axes_View = {};
  S.View_3D.Cell1_Cart_Inverse = {{{2, 0, 0}, {0, 4, 0}, {0, 0, 5}}};
  zendrel::RECIP_CELL_3D(S);
  EXPECT_EQ(S.View_3D.Cell_Axes[0][1], (Vec3{1, 2, 3}));
  EXPECT_EQ(S.View_3D.Cell_Axes_View[0][1], (Vec3{1, 2, 3}));
  // The inversion works in place on the stored matrix: the 4 set above becomes 1 / 4.
  EXPECT_NEAR(S.View_3D.Cell1_Cart_Inverse[1][1], 0.25, 1e-7);
  S.View_3D.Cell1_Cart_Inverse = {};  // singular: the zero matrix comes back
  zendrel::RECIP_CELL_3D(S);
  EXPECT_EQ(S.View_3D.Cell1_Cart_Inverse, zendrel::Mat3{});
}

TEST(CellFromThreeReflections, CellsOfIndexedVectors) {
  // r12 is the length shared by the first two reciprocal vectors and r3 that of the third; the
  // angles between them are in degrees, and h1 to h3 are their indices.
  struct Case {
    const char* what;
    double r12, r3, ang13, ang23, ang12;
    std::array<int, 3> h1, h2, h3;
    std::array<double, 3> lengths;  // expected a, b, c, sorted
    const char* type_prefix;
  };
  // The length of (1 1 0) in a cubic cell of edge 5: 0.2 times the root of 2, about 0.283.
  const double d = 0.2 * std::sqrt(2.0);
  const Case cases[] = {
      {"unit vectors of a cubic cell", 0.2, 0.2, 90, 90, 90, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
       {5, 5, 5}, "Cubic"},
      {"second orders", 0.4, 0.2, 90, 90, 90, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {5, 5, 5}, "Cubic"},
      {"face diagonals", d, 0.2, 90, 90, 90, {1, 1, 0}, {1, -1, 0}, {0, 0, 1}, {5, 5, 5}, "Cubic"},
      {"tetragonal", 0.2, 0.125, 90, 90, 90, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 8},
       "Tetragonal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KSX_Crystal_Metrics::Cell_Type cell;
    zendrel::Mat3 trans{};
    bool ok = false;
    std::string text;
    zendrel::GET_CELL_FROM_3REFLECTIONS(0.0, c.r12, c.r3, c.ang13, c.ang23, c.ang12, c.h1, c.h2,
                                        c.h3, cell, trans, ok, text);
    // A refusal ends the whole test here, since the checks below would read a cell that was not
    // determined.
    ASSERT_TRUE(ok) << text;
    // Sorting makes the comparison independent of which axis the returned cell calls a, b or c.
    std::array<double, 3> got = cell.cell_len;
    std::sort(got.begin(), got.end());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.lengths[i], 1e-3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(cell.cell_ang[i], 90, 1e-3);
    // rfind with start position 0 can match only at the beginning, so this tests that the text
    // starts with the prefix.
    EXPECT_EQ(text.rfind(c.type_prefix, 0), 0u) << text;
  }
}

TEST(CellFromThreeReflections, RefusesDependentIndicesAndImpossibleAngles) {
  KSX_Crystal_Metrics::Cell_Type cell;
  zendrel::Mat3 trans{};
  // ok starts as true, and is set so again before the second call, so that each refusal must clear
  // it itself.
  bool ok = true;
  std::string text;
  // (1 1 0) is the sum of the other two indices, so the three span only a plane and fix no cell.
  zendrel::GET_CELL_FROM_3REFLECTIONS(0, 0.2, 0.2, 90, 90, 90, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                      cell, trans, ok, text);
  EXPECT_FALSE(ok);
  EXPECT_NE(text.find("linearly dependent"), std::string::npos);
  ok = true;
  // cos^2 10 + cos^2 10 > 1: no real third vector.
  zendrel::GET_CELL_FROM_3REFLECTIONS(0, 0.2, 0.2, 10, 10, 90, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                      cell, trans, ok, text);
  // The first two vectors are perpendicular and the third has a cosine of 0.985 to both. The
  // squares add up to 1.94, which leaves no real component along the remaining direction.
  EXPECT_FALSE(ok);
  EXPECT_NE(text.find("no third reciprocal vector"), std::string::npos);
}
