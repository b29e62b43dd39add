// Euler and four-circle angles of orthogonal matrices, molecule frames and vector rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "formats/ksx_structure_geometry.h"

namespace {

using namespace KSX_Structure_Geometry;

constexpr double kPi = 3.141592653589793;

Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

Mat3 rz(double deg) {
  Mat3 m;
  Set_Matrix_Rz(m, deg, "D");
  return m;
}
Mat3 ry(double deg) {
  Mat3 m;
  Set_Matrix_Ry(m, deg, "D");
  return m;
}

// The four-circle orientation Rz(-omega) Ry(chi) Rz(-phi).
Mat3 four_circle(double om, double ch, double ph) { return mul(mul(rz(-om), ry(ch)), rz(-ph)); }

const Mat3 kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

void expect_matrix(const Mat3& m, const Mat3& e, double tol = 1e-12) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], e[i][j], tol) << "element " << i + 1 << j + 1;
}

class EulerAngles : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Geometry_Error(); }
};

TEST_F(EulerAngles, PhiTheChiOfKnownMatrices) {
  struct Case {
    const char* what;
    Mat3 m;
    double phi, theta, chi;
  };
  Mat3 euler;
  Set_Euler_Matrix(euler, 30, 40, 50, "D");
  const Case cases[] = {
      {"Euler(30,40,50)", euler, 30, 40, 50},
      {"identity", kIdentity, 0, 0, 0},
      {"Rz(90)", rz(90), 0, 0, 90},
      // A turn about z keeps its sign, so the angles rebuild the matrix.
      {"Rz(-90)", rz(-90), 0, 0, -90},
      {"Ry(180) Rz(-30)", mul({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, rz(-30)), 0, 180, -30},
      {"diag(1,-1,-1)", {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, 0, 180, 180},
  };
  for (const auto& c : cases) {
    double ph = -1, th = -1, ch = -1;
    Get_PhiTheChi(c.m, ph, th, ch, "d");
    EXPECT_NEAR(ph, c.phi, 1e-9) << c.what;
    EXPECT_NEAR(th, c.theta, 1e-9) << c.what;
    EXPECT_NEAR(ch, c.chi, 1e-9) << c.what;
  }
  EXPECT_FALSE(Geometry_Error);

  // Without a code (or with another letter) the angles come in radians.
  double ph, th, ch;
  Get_PhiTheChi(euler, ph, th, ch);
  EXPECT_NEAR(th, 40 * kPi / 180, 1e-12);
  Get_PhiTheChi(euler, ph, th, ch, "R");
  EXPECT_NEAR(ch, 50 * kPi / 180, 1e-12);
}

TEST_F(EulerAngles, PhiTheChiRoundTripOfRandomRotations) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> ang(-179.0, 179.0), tht(1.0, 179.0);
  for (int n = 0; n < 50; ++n) {
    const double p = ang(gen), t = tht(gen), c = ang(gen);
    Mat3 m, back;
    Set_Euler_Matrix(m, p, t, c, "D");
    double ph, th, ch;
    Get_PhiTheChi(m, ph, th, ch, "D");
    EXPECT_NEAR(ph, p, 1e-9);
    EXPECT_NEAR(th, t, 1e-9);
    EXPECT_NEAR(ch, c, 1e-9);
    Set_Euler_Matrix(back, ph, th, ch, "D");
    expect_matrix(back, m);
  }
}

TEST_F(EulerAngles, OrthogonalityTest) {
  Mat3 m = kIdentity;
  m[0][0] = 1.00002;  // deviation 4e-5: accepted
  double ph = 7, th = 8, ch = 9;
  Get_PhiTheChi(m, ph, th, ch, "D");
  EXPECT_FALSE(Geometry_Error);
  EXPECT_NEAR(th, 0.0, 1e-12);
  EXPECT_EQ(ch, 0.0);  // the cosine just above 1 gives 0, not an undefined angle

  m[0][0] = 1.0001;  // deviation 2e-4: rejected, outputs kept
  ph = 7, th = 8, ch = 9;
  Get_PhiTheChi(m, ph, th, ch, "D");
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(Geometry_Error_Text, " Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
  EXPECT_EQ(ph, 7);
  EXPECT_EQ(th, 8);
  EXPECT_EQ(ch, 9);

  Reset_Geometry_Error();
  const Mat3 twice{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
  double om = 1, c2 = 2, p2 = 3;
  Get_OmegaChiPhi(twice, om, c2, p2, "D");
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(Geometry_Error_Text,
            " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
  EXPECT_EQ(om, 1);
  EXPECT_EQ(c2, 2);
  EXPECT_EQ(p2, 3);

  // An undefined element is not orthogonal either.
  Reset_Geometry_Error();
  Mat3 undefined = kIdentity;
  undefined[1][2] = std::nan("");
  Get_OmegaChiPhi(undefined, om, c2, p2, "D");
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(om, 1);
}

TEST_F(EulerAngles, OmegaChiPhiOfFourCircleOrientations) {
  double om, ch, ph;
  Get_OmegaChiPhi(four_circle(10, 20, 30), om, ch, ph, "D");
  EXPECT_NEAR(om, 10, 1e-9);
  EXPECT_NEAR(ch, 20, 1e-9);
  EXPECT_NEAR(ph, 30, 1e-9);

  // chi = 0: omega and phi merge into phi.
  Get_OmegaChiPhi(four_circle(10, 0, 30), om, ch, ph, "D");
  EXPECT_EQ(om, 0.0);
  EXPECT_EQ(ch, 0.0);
  EXPECT_NEAR(ph, 40, 1e-9);

  // Negative omega and phi, chi near its upper end.
  Get_OmegaChiPhi(four_circle(-120, 170, -75), om, ch, ph, "D");
  EXPECT_NEAR(om, -120, 1e-9);
  EXPECT_NEAR(ch, 170, 1e-9);
  EXPECT_NEAR(ph, -75, 1e-9);
}

TEST_F(EulerAngles, OmegaChiPhiAtChi180RebuildsTheMatrix) {
  // With chi = pi only omega - phi is defined; omega is set to 0 and phi must then give back
  // the same orientation.
  for (double p : {0.0, 30.0, -60.0, 135.0}) {
    const Mat3 m = four_circle(0, 180, p);
    double om, ch, ph;
    Get_OmegaChiPhi(m, om, ch, ph, "D");
    EXPECT_EQ(om, 0.0);
    EXPECT_NEAR(ch, 180.0, 1e-6);
    EXPECT_NEAR(ph, p, 1e-9) << "phi " << p;
    expect_matrix(four_circle(om, ch, ph), m, 1e-9);
  }
}

TEST_F(EulerAngles, MoleculeFrame) {
  double ph = -1, th = -1, ch = -1;
  Mat3 r{};
  Get_Molecule_Frame_Angles({0, 0, 1}, {1, 0, 0}, {0, 0, 0}, kIdentity, ph, th, ch, &r, "D");
  expect_matrix(r, kIdentity);
  EXPECT_NEAR(ph, 0, 1e-12);
  EXPECT_NEAR(th, 0, 1e-12);
  EXPECT_NEAR(ch, 0, 1e-12);

  // Fractional positions in a cell with T taking them to Cartesian; the frame is rotated
  // by 90 degrees about x: z of the frame along -y.
  const Mat3 t{{{2, 0, 0}, {0, 4, 0}, {0, 0, 5}}};
  Get_Molecule_Frame_Angles({0.1, -0.25, 0.2}, {0.6, 0.0, 0.2}, {0.1, 0.0, 0.2}, t, ph, th, ch,
                            &r, "D");
  EXPECT_FALSE(Geometry_Error);
  expect_matrix(r, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}});
  Mat3 back;
  Set_Euler_Matrix(back, ph, th, ch, "D");
  expect_matrix(back, r, 1e-12);
  EXPECT_NEAR(th, 90, 1e-9);
}

TEST_F(EulerAngles, MoleculeFrameOfCollinearPositionsSetsTheError) {
  double ph = 1, th = 2, ch = 3;
  Mat3 r;
  Get_Molecule_Frame_Angles({0, 0, 1}, {0, 0, 2}, {0, 0, 0}, kIdentity, ph, th, ch, &r, "D");
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(ph, 1);
  EXPECT_EQ(th, 2);
  EXPECT_EQ(ch, 3);
  for (const auto& row : r)
    for (double x : row) EXPECT_TRUE(std::isfinite(x));

  Reset_Geometry_Error();
  Get_Molecule_Frame_Angles({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, kIdentity, ph, th, ch, &r, "D");
  EXPECT_TRUE(Geometry_Error);
  EXPECT_EQ(th, 2);
}

TEST_F(EulerAngles, RotationUToV) {
  Mat3 r;
  Vec3 axis{9, 9, 9};
  double angle = 9;
  Get_Rotation_U_To_V({1, 0, 0}, {0, 2, 0}, r, &axis, &angle);
  expect_matrix(r, rz(90), 1e-12);
  EXPECT_EQ(axis, (Vec3{0, 0, 2}));
  EXPECT_NEAR(angle, 90, 1e-12);

  Get_Rotation_U_To_V({1, 0, 0}, {3, 0, 0}, r, &axis, &angle);
  expect_matrix(r, kIdentity);
  EXPECT_EQ(axis, (Vec3{0, 0, 0}));
  EXPECT_EQ(angle, 0);

  Get_Rotation_U_To_V({1, 0, 0}, {-1, 0, 0}, r, &axis, &angle);
  expect_matrix(r, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});
  EXPECT_EQ(angle, 0);

  // A general pair: R u points along v.
  const Vec3 u{0.3, -1.2, 0.5}, v{2.0, 0.4, -1.1};
  Get_Rotation_U_To_V(u, v, r);
  const double nu = std::sqrt(0.09 + 1.44 + 0.25), nv = std::sqrt(4.0 + 0.16 + 1.21);
  for (int i = 0; i < 3; ++i) {
    const double ru = r[i][0] * u[0] + r[i][1] * u[1] + r[i][2] * u[2];
    EXPECT_NEAR(ru / nu, v[i] / nv, 1e-12);
  }

  // Null vectors give the identity, with no undefined elements.
  Get_Rotation_U_To_V({0, 0, 0}, {0, 1, 0}, r, &axis, &angle);
  expect_matrix(r, kIdentity);
  EXPECT_EQ(angle, 0);
  Get_Rotation_U_To_V({0, 1, 0}, {0, 0, 0}, r);
  expect_matrix(r, kIdentity);
}

}  // namespace
