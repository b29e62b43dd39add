// Tests of points_in_line2d of KSX_Math_General.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "math/ksx_math_general.h"

using namespace KSX_Math_General;

namespace {

using Point = std::array<double, 2>;

// Each test passes a segment, a point count and a column count to run, then hands the matrix to
// expect_points. Column k holds point k, with x in row 1 and y in row 2.
class MathGeneralSegment : public ::testing::Test {
 protected:
  void SetUp() override { init_err_mathgen(); }
  void TearDown() override { init_err_mathgen(); }

  // Runs the routine on a matrix pre-filled with garbage, of `cols` columns.
  ksx::Matrix<double> run(Point p, Point q, int n, int cols) {
    ksx::Matrix<double> m(2, cols);
    // The filler makes untouched elements visible, since the routine must write zeros to the
    // columns it does not use.
    m.fill(-77.0);
    points_in_line2d(p, q, n, m);
    return m;
  }

  // Checks every column, not just those with points: columns after the last expected point must be
  // zero. A tolerance of 0.0 demands exact values.
  static void expect_points(const ksx::Matrix<double>& m, const std::vector<Point>& pts, double tol) {
    for (int k = 1; k <= m.extent(2); ++k) {
      const Point want = k <= static_cast<int>(pts.size()) ? pts[static_cast<std::size_t>(k - 1)] : Point{0, 0};
      EXPECT_NEAR(m(1, k), want[0], tol) << "column " << k;
      EXPECT_NEAR(m(2, k), want[1], tol) << "column " << k;
    }
  }
};

TEST_F(MathGeneralSegment, NothingToPlaceLeavesZeros) {
  for (int n : {-1, 0, 1}) expect_points(run({0, 0}, {3, 4}, n, 4), {}, 0.0);
  for (int n : {2, 5}) {
    expect_points(run({1, 1}, {1, 1}, n, 6), {}, 0.0);
    // The ends are about 7e-5 apart and count as one point; the 2e-4 segment in the next test does
    // not.
    expect_points(run({1, 1}, {1.00005, 1.00005}, n, 6), {}, 0.0);
  }
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralSegment, TwoPointsAreTheEnds) {
  // Also a segment that is neither horizontal nor vertical: nothing is interpolated.
  expect_points(run({0.5, -2}, {3, 7}, 2, 50), {{0.5, -2}, {3, 7}}, 0.0);
  expect_points(run({0, 0}, {0, 2e-4}, 2, 3), {{0, 0}, {0, 2e-4}}, 0.0);
}

TEST_F(MathGeneralSegment, HorizontalAndVertical) {
  // The count includes both ends, so 4 points over a length of 3 are 1 apart.
  expect_points(run({0, 0}, {3, 0}, 4, 4), {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1e-12);
  expect_points(run({3, 0}, {0, 0}, 4, 5), {{3, 0}, {2, 0}, {1, 0}, {0, 0}}, 1e-12);
  expect_points(run({1, 0}, {1, -2}, 3, 3), {{1, 0}, {1, -1}, {1, -2}}, 1e-12);
  expect_points(run({-1, 2}, {-1, 5}, 4, 4), {{-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}}, 1e-12);
  // Nearly horizontal: interior points keep y1, only the last point carries y2.
  const ksx::Matrix<double> m = run({0, 1}, {2, 1.00005}, 3, 3);
  // Plain interpolation would give 1.000025 here.
  EXPECT_EQ(m(2, 2), 1.0);
  EXPECT_EQ(m(2, 3), 1.00005);
  EXPECT_NEAR(m(1, 2), 1.0, 1e-12);
}

TEST_F(MathGeneralSegment, Oblique) {
  // The length is 5, so 6 points are 1 apart along the direction (0.6, 0.8).
  const std::vector<Point> forward{{0, 0}, {0.6, 0.8}, {1.2, 1.6}, {1.8, 2.4}, {2.4, 3.2}, {3, 4}};
  expect_points(run({0, 0}, {3, 4}, 6, 7), forward, 1e-12);
  // Points run from the first end to the second, so exchanging the ends reverses the list.
  const std::vector<Point> backward(forward.rbegin(), forward.rend());
  expect_points(run({3, 4}, {0, 0}, 6, 6), backward, 1e-12);
  // Falling line and an offset start.
  expect_points(run({1, 5}, {4, 1}, 3, 3), {{1, 5}, {2.5, 3}, {4, 1}}, 1e-12);
  expect_points(run({4, 1}, {1, 5}, 3, 3), {{4, 1}, {2.5, 3}, {1, 5}}, 1e-12);
}

TEST_F(MathGeneralSegment, MatrixTooSmallStaysZeroWithoutReport) {
  // Four points do not fit in three columns, and no partial result is kept: the filler is replaced
  // by zeros throughout.
  const ksx::Matrix<double> m = run({0, 0}, {3, 0}, 4, 3);
  expect_points(m, {}, 0.0);
  // There are enough columns, but no second row to hold y.
  ksx::Matrix<double> one_row(1, 4);
  one_row.fill(5.0);
  points_in_line2d({0, 0}, {3, 0}, 4, one_row);
  for (double v : one_row) EXPECT_EQ(v, 0.0);
  EXPECT_FALSE(MathGen_Error);
}

}  // namespace
