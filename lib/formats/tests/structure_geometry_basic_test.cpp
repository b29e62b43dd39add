// Distances, angles, folding, rotation matrices and point lists of the geometry module.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "formats/ksx_structure_geometry.h"

namespace {

using namespace KSX_Structure_Geometry;
namespace met = KSX_Crystal_Metrics;

// Checks the geometry routines against values worked out by hand: torsion and vector angles,
// folding, distances with their standard deviations, rotation matrices and the axis recovered from
// them, point sets and the error state. Rotation matrices take radians unless a degree code is
// passed, and several tests hang on that difference. The tests build their own cells and matrices;
// the state they could share is the module-wide Geometry_Error and its text, which the last test
// sets and clears.
constexpr double kPi = 3.141592653589793;

// slen and sang are the standard deviations of the lengths and angles. Left out, they make the
// cell count as exact, which the sigma test relies on.
Cell_Type make_cell(Vec3 len, Vec3 ang, std::optional<Vec3> slen = std::nullopt,
                    std::optional<Vec3> sang = std::nullopt) {
  Cell_Type c;
  met::set_crystal_cell(len, ang, c, std::nullopt, slen, sang);
  return c;
}

void expect_matrix(const Mat3& m, const Mat3& e, double tol = 1e-12) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], e[i][j], tol) << "element " << i + 1 << j + 1;
}

TEST(StructureGeometryBasic, TorsionAngleSignAndCollinearPoints) {
  // P2-P3 runs along +z, with P1 on the +x side and P4 on the +y side. The right-handed quarter
  // turn from x to y counts as -90, and P4 on the -y side gives +90.
  EXPECT_NEAR(Calc_Torsion_Angle({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}), -90.0, 1e-12);
  EXPECT_NEAR(Calc_Torsion_Angle({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, -1, 1}), 90.0, 1e-12);
  // Antiperiplanar: p x q vanishes, and the sign is then taken as negative.
  EXPECT_NEAR(Calc_Torsion_Angle({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 1}), -180.0, 1e-12);
  // P3 on the line P1-P2.
  EXPECT_EQ(Calc_Torsion_Angle({1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 1, 1}), 0.0);
  // The bond form gives the same angle.
  EXPECT_NEAR(Calc_Torsion_Angle_Vec({-1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90.0, 1e-12);
}

TEST(StructureGeometryBasic, VectorAngles) {
  const std::vector<double> x{1, 0, 0}, y{0, 1, 0}, big{2, 0, 0}, zero{0, 0, 0};
  EXPECT_NEAR(Calc_Vector_Angle(x, y), 90.0, 1e-12);
  // A null vector has no direction; the result is exactly 0 instead of the NaN that dividing by
  // its length would give.
  EXPECT_EQ(Calc_Vector_Angle(big, zero), 0.0);
  const std::vector<int> a{1, 1, 0}, b{1, 0, 0};
  // Integer vectors must be worked in floating point: the cosine is 1/sqrt(2), which integer
  // arithmetic would cut to 0, giving 90.
  EXPECT_NEAR(Calc_Vector_Angle(a, b), 45.0, 1e-12);
  // With the direct metric of a hexagonal cell, a and b make 120 degrees.
  const Cell_Type hex = make_cell({3, 3, 5}, {90, 90, 120});
  ksx::Matrix<double> gd(3, 3);
  // The matrix counts from one while the cell stores its metric from zero, hence the shift.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) gd(i, j) = hex.GD[i - 1][j - 1];
  EXPECT_NEAR(Calc_Vector_Angle(x, y, gd), 120.0, 1e-9);
  const std::vector<int> ia{1, 0, 0}, ib{1, 1, 0};
  // With the metric, a.(a+b) = 9 - 4.5 = 4.5 and both vectors have length 3, so the cosine is
  // 4.5/9 = 0.5. Without it the angle would be 45.
  EXPECT_NEAR(Calc_Vector_Angle(ia, ib, gd), 60.0, 1e-9);
  EXPECT_NEAR(Calc_Vector_Angle(x, y, ksx::Matrix<double>(2, 2)), 0.0, 0.0);  // too small
}

TEST(StructureGeometryBasic, FoldAngleAndCoordinate) {
  // Whole turns are added or removed: 4 becomes 4 - 6.283 = -2.283 and -4 becomes 2.283, while pi
  // itself stays as it is.
  struct Case {
    double x, folded;
  } cases[] = {{4.0, 4.0 - 2 * kPi},   {-4.0, 2 * kPi - 4.0}, {-20.0, 6 * kPi - 20.0},
               {-25.0, 6 * kPi - 25.0}, {kPi, kPi},          {0.5, 0.5}};
  for (const auto& c : cases) EXPECT_NEAR(Fold_Angle(c.x), c.folded, 1e-12) << c.x;
  EXPECT_NEAR(Fold_Angle(-25.0), -6.150, 1e-3);
  // The vector form folds element by element and keeps the length.
  const auto v = Fold_Angle(std::vector<double>{4.0, -4.0});
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[1], 2 * kPi - 4.0, 1e-12);

  EXPECT_DOUBLE_EQ(Fold_Coordinate(-0.25), 0.75);
  // The range is half open: 1 is the same lattice position as 0 and must come back as 0.
  EXPECT_DOUBLE_EQ(Fold_Coordinate(1.0), 0.0);
  EXPECT_DOUBLE_EQ(Fold_Coordinate(1.25), 0.25);
  const Vec3 f = Fold_Coordinate(Vec3{-0.25, 2.5, 0.0});
  EXPECT_DOUBLE_EQ(f[0], 0.75);
  EXPECT_DOUBLE_EQ(f[1], 0.5);
}

TEST(StructureGeometryBasic, DistancesFromCoordinates) {
  // Spherical coordinates are radius, polar angle and azimuth in degrees. Both points lie on the
  // equator of the unit sphere a quarter turn apart, so the chord is sqrt(2). The code letter may
  // be in either case.
  EXPECT_NEAR(Calc_Distance_Coords({1, 90, 0}, {1, 90, 90}, "S"), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(Calc_Distance_Coords({1, 90, 0}, {1, 90, 90}, "s"), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(Calc_Distance_Coords({0, 0, 0}, {3, 4, 0}), 5.0, 1e-12);
  EXPECT_NEAR(Calc_Distance_Coords({0, 0, 0}, {3, 4, 0}, "c"), 5.0, 1e-12);
  // An unknown or empty code gives 0 and does not fall back to Cartesian, which is what leaving
  // the argument out means.
  EXPECT_EQ(Calc_Distance_Coords({0, 0, 0}, {3, 4, 0}, "X"), 0.0);
  EXPECT_EQ(Calc_Distance_Coords({0, 0, 0}, {3, 4, 0}, ""), 0.0);

  const Cell_Type hex = make_cell({3, 3, 5}, {90, 90, 120});
  // In the hexagonal cell |a+b| squared is 9 + 9 - 9 = 9, so the distance is 3; a right-angled
  // formula would give 4.24.
  EXPECT_NEAR(Calc_Distance_Frac({0, 0, 0}, {1, 1, 0}, hex), 3.0, 1e-12);
  EXPECT_NEAR(Calc_Distance_Frac({0.2, 0, 0}, {0.2, 0, 0.5}, hex), 2.5, 1e-12);
}

TEST(StructureGeometryBasic, DistanceSigma) {
  const Cell_Type plain = make_cell({4, 5, 6}, {90, 90, 90});
  ksx::Array<double, 3> d;
  // The derivatives belong to one cell, so they are computed again when a cell with standard
  // deviations is used below.
  met::get_deriv_orth_cell(plain, d);
  // Starts negative so that the sigma of 0 has to be written by the call.
  double dis = 0, sdis = -1;
  Calc_Distance_Sigma(plain, d, {0, 0, 0}, {0.25, 0.1, 0}, {0, 0, 0}, {0, 0, 0}, dis, sdis);
  EXPECT_NEAR(dis, std::sqrt(1.0 + 0.25), 1e-12);
  EXPECT_EQ(sdis, 0.0);

  // Only sigma(a): a distance along a of one cell edge has the standard deviation of a.
  const Cell_Type sa = make_cell({4, 5, 6}, {90, 90, 90}, Vec3{0.01, 0, 0}, Vec3{0, 0, 0});
  met::get_deriv_orth_cell(sa, d);
  Calc_Distance_Sigma(sa, d, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, dis, sdis);
  EXPECT_NEAR(dis, 4.0, 1e-12);
  EXPECT_NEAR(sdis, 0.01, 1e-12);

  // Position sigmas: sigma(d) = a * sqrt(s0^2 + s1^2) along a.
  Calc_Distance_Sigma(plain, d, {0, 0, 0}, {0.5, 0, 0}, {0.003, 0, 0}, {0.004, 0.1, 0}, dis,
                      sdis);
  // sqrt(0.003^2 + 0.004^2) = 0.005, times a = 4 gives 0.02. The sigma of 0.1 along y adds
  // nothing, because the distance has no component there.
  EXPECT_NEAR(sdis, 4.0 * 0.005, 1e-12);

  // Coincident positions give no division by zero.
  Calc_Distance_Sigma(sa, d, {0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, {0.01, 0, 0}, {0, 0, 0}, dis,
                      sdis);
  EXPECT_EQ(dis, 0.0);
  // The position sigma is 0.01 here, yet the result is 0: a zero distance has no direction along
  // which to project it.
  EXPECT_EQ(sdis, 0.0);
}

TEST(StructureGeometryBasic, EulerAndAxisMatrices) {
  const Mat3 id = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Mat3 m;
  Set_Euler_Matrix(m, 0, 0, 0);
  expect_matrix(m, id);
  Set_Euler_Matrix(m, 30, 90, 10, "d");
  // This element is cos(phi) sin(theta). With theta at 90 degrees it leaves cos(30), and chi does
  // not enter.
  EXPECT_NEAR(m[0][2], std::cos(30 * kPi / 180), 1e-12);
  // Without a degree code the angles are radians.
  Set_Euler_Matrix(m, kPi / 6, kPi / 2, 0.2);
  EXPECT_NEAR(m[0][2], std::cos(kPi / 6), 1e-12);
  // M = Rz(phi) Ry(theta) Rz(chi).
  Mat3 rz1, ry, rz2, p{}, e{};
  Set_Matrix_Rz(rz1, 0.3);
  Set_Matrix_Ry(ry, 0.5);
  Set_Matrix_Rz(rz2, -0.7);
  // Multiplies the factors step by step, Rz(phi) Ry(theta) first and then Rz(chi). The order
  // matters, since rotations about different axes do not commute, and p and e must start at zero
  // because the loops add to them.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += rz1[i][k] * ry[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) e[i][j] += p[i][k] * rz2[k][j];
  Set_Euler_Matrix(m, 0.3, 0.5, -0.7, "R");
  expect_matrix(m, e);

  Set_Matrix_Rz(m, 90, "D");
  // The columns are the images of the axes: x goes to y and y to -x, a right-handed turn of the
  // vector and not of the frame.
  expect_matrix(m, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
  Set_Matrix_Rx(m, 90, "Degrees");
  expect_matrix(m, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}});
  Set_Matrix_Ry(m, 90, "d");
  expect_matrix(m, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}});

  Set_Matrix_Rxyz({0, 0, 0}, m);
  expect_matrix(m, id);
  // This routine takes degrees without a code, unlike the single-axis ones.
  Set_Matrix_Rxyz({90, 0, 0}, m);
  expect_matrix(m, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}});
  Set_Matrix_Rxyz({0, 0, 90}, m);
  expect_matrix(m, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
}

TEST(StructureGeometryBasic, AxisAndAngleOfRotations) {
  Mat3 m;
  Vec3 axis;
  double angle = 0;
  Set_Matrix_Rz(m, 90, "d");
  Get_Axis_Angle(m, axis, angle);
  EXPECT_NEAR(angle, 90.0, 1e-9);
  EXPECT_NEAR(axis[0], 0.0, 1e-12);
  EXPECT_NEAR(axis[1], 0.0, 1e-12);
  // The axis is not normalised: -2 is m[0][1] - m[1][0] = -1 - 1, so its length varies with the
  // angle, and it points against the right-handed axis of the turn.
  EXPECT_NEAR(axis[2], -2.0, 1e-12);

  Get_Axis_Angle({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, axis, angle);
  EXPECT_NEAR(angle, 180.0, 1e-9);
  // A half turn has a symmetric matrix, so those differences vanish and the axis comes from the
  // diagonal: sqrt(1 + 1) along x and sqrt(-1 + 1) = 0 along the others.
  EXPECT_NEAR(axis[0], std::sqrt(2.0), 1e-12);
  EXPECT_EQ(axis[1], 0.0);
  EXPECT_EQ(axis[2], 0.0);

  // A half turn about y whose diagonal rounds just below -1 still gives a finite axis.
  Get_Axis_Angle({{{-1.0 - 1e-15, 0, 0}, {0, 1, 0}, {0, 0, -1.0 - 1e-15}}}, axis, angle);
  // The rounding puts the cosine of the angle just below -1 and 1 plus the diagonal just below 0,
  // where a bare acos or square root would return NaN.
  EXPECT_NEAR(angle, 180.0, 1e-6);
  for (double c : axis) EXPECT_TRUE(std::isfinite(c));
  EXPECT_NEAR(axis[1], std::sqrt(2.0), 1e-12);

  Get_Axis_Angle({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, axis, angle);
  EXPECT_EQ(angle, 0.0);
  // The identity has no axis, so a null vector comes back; a caller must not divide by its length.
  EXPECT_EQ(axis, (Vec3{0, 0, 0}));
}

TEST(StructureGeometryBasic, PointSetAllocation) {
  Point_Set_Type ps;
  int status = -1;
  Alloc_Point_Set(0, ps, status);
  // A size of zero is refused with status 1 and leaves the set empty.
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(ps.Point_Name.empty());

  Alloc_Point_Set(3, ps, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(ps.Point_Name.size(), 3u);
  ASSERT_EQ(ps.Point_Tag.size(), 3u);
  ASSERT_EQ(ps.Point_X.extent(1), 3);
  ASSERT_EQ(ps.Point_X.extent(2), 3);
  // Values other than the defaults, so that the clearing by the second call can be seen.
  // Point_Name and Point_Tag count from zero, Point_X from one.
  ps.N_Points = 2;
  ps.Point_Name[1] = "Fe1";
  ps.Point_Tag[2] = 7;
  ps.Point_X(2, 3) = 0.5;

  // A second call keeps the first sizes and clears the contents.
  Alloc_Point_Set(5, ps, status);
  EXPECT_EQ(status, 0);
  // The request for 5 reports success but the size stays 3, so callers must take the size from the
  // set and not from what they asked for.
  EXPECT_EQ(ps.Point_Name.size(), 3u);
  EXPECT_EQ(ps.Point_X.extent(2), 3);
  EXPECT_EQ(ps.N_Points, 0);
  EXPECT_EQ(ps.Point_Name[1], "");
  EXPECT_EQ(ps.Point_Tag[2], 0);
  EXPECT_EQ(ps.Point_X(2, 3), 0.0);

  Free_Point_Set(ps);
  EXPECT_TRUE(ps.Point_Name.empty());
  EXPECT_TRUE(ps.Point_Tag.empty());
  EXPECT_TRUE(ps.Point_X.empty());
}

TEST(StructureGeometryBasic, ResetClearsErrorState) {
  // Sets the state by hand, so that the test depends on no routine that fails.
  Geometry_Error = true;
  Geometry_Error_Text = "x";
  Reset_Geometry_Error();
  EXPECT_FALSE(Geometry_Error);
  EXPECT_EQ(Geometry_Error_Text, "");
}

}  // namespace
