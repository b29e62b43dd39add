// Frames, rotation matrices and angle folding of the diffractometer geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/ksx_diffractometer_geometry.h"

namespace dg = KSX_Diffractometer_Geometry;
using dg::Mat3f;
using dg::Vec3f;

namespace {

void expect_vec_near(const Vec3f& a, const Vec3f& b, float tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i + 1;
}

}  // namespace

TEST(DiffractometerFrames, FoldRuleA) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {{540.0f, 180.0f},  {-540.0f, -180.0f}, {180.0f, 180.0f},
                        {-180.0f, -180.0f}, {190.0f, -170.0f},  {-190.0f, 170.0f},
                        {725.0f, 5.0f},     {0.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(dg::Fold_Angle_180(c.in), c.out) << c.in;
  // A huge angle still folds into the range, to the same angle modulo 360.
  const float huge = 1.0e12f;
  const float f = dg::Fold_Angle_180(huge);
  EXPECT_LE(std::fabs(f), 180.0f);
  EXPECT_NEAR(std::remainder(static_cast<double>(huge) - f, 360.0), 0.0, 1e-3);
  // No endless loop on values that cannot be folded.
  EXPECT_TRUE(std::isnan(dg::Fold_Angle_180(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_TRUE(std::isinf(dg::Fold_Angle_180(std::numeric_limits<float>::infinity())));
}

TEST(DiffractometerFrames, FoldRuleB) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {{180.0f, -180.0f}, {-180.0f, 180.0f}, {200.0f, -160.0f},
                        {-200.0f, 160.0f}, {179.5f, 179.5f},  {-179.5f, -179.5f},
                        {0.0f, 0.0f},      {540.0f, -180.0f}, {370.0f, 10.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(dg::fold_angle_trunc(c.in), c.out) << c.in;
}

TEST(DiffractometerFrames, RotationMatricesHaveTheirLayout) {
  Mat3f m{};
  dg::Rotation_Phi(30.0f, m);
  const float c = std::cos(30.0 * M_PI / 180.0), s = std::sin(30.0 * M_PI / 180.0);
  EXPECT_FLOAT_EQ(m[0][0], c);
  EXPECT_FLOAT_EQ(m[0][1], s);
  EXPECT_FLOAT_EQ(m[1][0], -s);
  EXPECT_FLOAT_EQ(m[2][2], 1.0f);
  EXPECT_FLOAT_EQ(m[0][2], 0.0f);
  dg::Rotation_Chi(30.0f, m);
  EXPECT_FLOAT_EQ(m[0][2], s);
  EXPECT_FLOAT_EQ(m[2][0], -s);
  EXPECT_FLOAT_EQ(m[1][1], 1.0f);
  dg::Rotation_X(30.0f, m);
  EXPECT_FLOAT_EQ(m[1][2], -s);
  EXPECT_FLOAT_EQ(m[2][1], s);
  EXPECT_FLOAT_EQ(m[0][0], 1.0f);
}

TEST(DiffractometerFrames, DiffractingDirectionsOfTheCircles) {
  // In the bisecting setting the vector along +x of the chi-axis frame diffracts: at phi = 90
  // that is +y of the phi-axis frame, at chi = 90 +z.
  Vec3f z3{};
  dg::Z3_From_Z1({0.0f, 1.0f, 0.0f}, 0.0f, 90.0f, z3);
  expect_vec_near(z3, {1.0f, 0.0f, 0.0f}, 1e-6f);
  dg::Z3_From_Z1({0.0f, 0.0f, 1.0f}, 90.0f, 0.0f, z3);
  expect_vec_near(z3, {1.0f, 0.0f, 0.0f}, 1e-6f);
  Vec3f z4{};
  dg::Z4_From_Z3({1.0f, 2.0f, 3.0f}, 90.0f, z4);
  expect_vec_near(z4, {2.0f, -1.0f, 3.0f}, 1e-6f);
  dg::Z3_From_Z4(z4, 90.0f, z3);
  expect_vec_near(z3, {1.0f, 2.0f, 3.0f}, 1e-6f);
}

TEST(DiffractometerFrames, RoundTripsBetweenFrames) {
  const Vec3f z1{0.3f, -0.2f, 0.45f};
  const float angles[][3] = {{0, 0, 0}, {12.5f, -37.0f, 101.0f}, {-80.0f, 170.0f, -250.0f}};
  for (const auto& a : angles) {
    Vec3f z4{}, back{}, z3{};
    dg::Z4_From_Z1(z1, a[0], a[1], a[2], z4);
    dg::Z1_From_Z4(z4, a[0], a[1], a[2], back);
    expect_vec_near(back, z1, 2e-6f);
    dg::Z3_From_Z1(z1, a[1], a[2], z3);
    dg::Z1_From_Z3(z3, a[1], a[2], back);
    expect_vec_near(back, z1, 2e-6f);
  }
}

TEST(DiffractometerFrames, FourCircleVectors) {
  Vec3f z1{};
  dg::Z1_From_Four_Circle(1.0f, 90.0f, 0.0f, 0.0f, 0.0f, z1);
  expect_vec_near(z1, {1.0f, -1.0f, 0.0f}, 1e-6f);
  // The closed form agrees with the product of the rotations for any angles.
  const float angles[][5] = {{1.54f, 40.0f, 20.0f, 0.0f, 0.0f},
                             {0.7f, 63.0f, -14.0f, 55.0f, 123.0f},
                             {2.4f, 150.0f, 100.0f, -170.0f, -33.0f},
                             {1.0f, -30.0f, 5.0f, 89.0f, 271.0f}};
  for (const auto& a : angles) {
    Vec3f p{}, d{};
    dg::Z1_From_Four_Circle(a[0], a[1], a[2], a[3], a[4], p);
    dg::Z1_From_Four_Circle_Direct(a[0], a[1], a[2], a[3], a[4], d);
    expect_vec_near(d, p, 2e-5f);
  }
  // The bisecting setting puts the vector along +x of the phi-axis frame at phi = chi = 0.
  dg::Z1_From_Four_Circle(1.0f, 60.0f, 30.0f, 0.0f, 0.0f, z1);
  expect_vec_near(z1, {1.0f, 0.0f, 0.0f}, 1e-6f);
}

TEST(DiffractometerFrames, DetectorVectors) {
  Vec3f z4{}, z1{}, z1b{};
  dg::Z4_From_Detector(2.0f, 90.0f, 0.0f, z4);
  expect_vec_near(z4, {0.5f, -0.5f, 0.0f}, 1e-6f);
  dg::Z4_From_Detector(1.0f, 0.0f, 90.0f, z4);
  expect_vec_near(z4, {0.0f, -1.0f, 1.0f}, 1e-6f);
  // A normal-beam and a lifted-detector vector with chi = phi = 0 agree; with nu = 0 and
  // gamma = 2theta both agree with the four-circle vector.
  dg::Z1_From_Normal_Beam(1.3f, 47.0f, 21.0f, 12.0f, z1);
  dg::Z1_From_Lifted_Detector(1.3f, 0.0f, 0.0f, 47.0f, 21.0f, 12.0f, z1b);
  expect_vec_near(z1, z1b, 1e-6f);
  dg::Z1_From_Lifted_Detector(1.3f, 33.0f, -71.0f, 47.0f, 21.0f, 0.0f, z1);
  dg::Z1_From_Four_Circle(1.3f, 47.0f, 21.0f, 33.0f, -71.0f, z1b);
  expect_vec_near(z1, z1b, 1e-6f);
  // A zero wavelength gives the null vector, not infinities.
  dg::Z4_From_Detector(0.0f, 30.0f, 10.0f, z4);
  expect_vec_near(z4, {0.0f, 0.0f, 0.0f}, 0.0f);
  dg::Z1_From_Four_Circle_Direct(0.0f, 30.0f, 15.0f, 10.0f, 0.0f, z1);
  expect_vec_near(z1, {0.0f, 0.0f, 0.0f}, 0.0f);
}

TEST(DiffractometerFrames, NormalizeVector) {
  Vec3f v{3.0f, 0.0f, 4.0f};
  int status = 7;
  dg::Normalize_Vector(v, status);
  EXPECT_EQ(status, 0);
  expect_vec_near(v, {0.6f, 0.0f, 0.8f}, 1e-7f);
  Vec3f zero{0.0f, 0.0f, 0.0f};
  dg::Normalize_Vector(zero, status);
  EXPECT_EQ(status, -1);
  expect_vec_near(zero, {0.0f, 0.0f, 0.0f}, 0.0f);
}

TEST(DiffractometerFrames, OrthonormalFrame) {
  Vec3f s1{2.0f, 0.0f, 0.0f}, s2{1.0f, 1.0f, 0.0f};
  Mat3f t{};
  int status = 7;
  dg::Orthonormal_Frame(s1, s2, t, status);
  EXPECT_EQ(status, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(t[i][j], i == j ? 1.0f : 0.0f, 1e-7f);
  expect_vec_near(s1, {1.0f, 0.0f, 0.0f}, 1e-7f);
  expect_vec_near(s2, {0.0f, 1.0f, 0.0f}, 1e-7f);

  // A general pair gives an orthonormal right-handed frame with e1 along s1.
  Vec3f a{1.0f, 2.0f, -0.5f}, b{-0.3f, 0.4f, 2.0f};
  dg::Orthonormal_Frame(a, b, t, status);
  ASSERT_EQ(status, 0);
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) {
      float d = 0.0f;
      for (int i = 0; i < 3; ++i) d += t[i][j] * t[i][k];
      EXPECT_NEAR(d, j == k ? 1.0f : 0.0f, 1e-6f);
    }
  const float det = t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
                    t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                    t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
  EXPECT_NEAR(det, 1.0f, 1e-6f);
  const float n = std::sqrt(1.0f + 4.0f + 0.25f);
  expect_vec_near({t[0][0], t[1][0], t[2][0]}, {1.0f / n, 2.0f / n, -0.5f / n}, 1e-6f);

  // Parallel or null vectors: status -1, s2 null, T untouched.
  const Mat3f marker{{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
  const Vec3f pairs[][2] = {{{1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 6.0f}},
                            {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
                            {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}};
  for (const auto& p : pairs) {
    Vec3f u = p[0], w = p[1];
    t = marker;
    status = 0;
    dg::Orthonormal_Frame(u, w, t, status);
    EXPECT_EQ(status, -1);
    expect_vec_near(w, {0.0f, 0.0f, 0.0f}, 1e-6f);
    EXPECT_EQ(t, marker);
  }
}
