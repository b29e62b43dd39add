// Azimuth of reflections, settings for a given azimuth and psi scans.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/ksx_diffractometer_geometry.h"
#include "formats/ksx_structure_geometry.h"
#include "formats_test_support.h"

namespace {

using namespace KSX_Diffractometer_Geometry;
namespace geo = KSX_Structure_Geometry;

constexpr double kRad = 0.017453292519943295;

Vec3f mat_vec(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

float length(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// UB of a monoclinic cell turned by a general rotation.
Mat3f make_ub() {
  Mat3f b{};
  B_Matrix_From_Cell(formats_test::cell({5.1, 7.3, 9.2}, {90.0, 104.5, 90.0}), b);
  geo::Mat3 u;
  geo::Set_Euler_Matrix(u, 25.0, 40.0, -70.0, "D");
  Mat3f ub{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) ub[i][j] += static_cast<float>(u[i][k]) * b[k][j];
  return ub;
}

// Bisecting setting of z1 at wavelength wave: omega = theta, z1 along +x of the chi frame.
void bisecting(const Vec3f& z1, float wave, float& omega, float& chi, float& phi) {
  const double r = std::hypot(z1[0], z1[1]);
  phi = static_cast<float>(std::atan2(z1[1], z1[0]) / kRad);
  chi = static_cast<float>(std::atan2(z1[2], r) / kRad);
  omega = static_cast<float>(std::asin(0.5 * wave * length(z1)) / kRad);
}

TEST(DiffPsi, ReferenceVectors) {
  const Mat3f ub = make_ub();
  Vec3f r1{}, r4{};
  int status = 9;
  Psi_Reference_Vectors({1, 2, -1}, ub, r1, r4, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r1, (Vec3f{ub[0][2], ub[1][2], ub[2][2]}));  // c*
  EXPECT_EQ(r4, (Vec3f{0, 0, 1}));

  Psi_Reference_Vectors({0, 0, 2}, ub, r1, r4, status);  // along c*: b* instead
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r1, (Vec3f{ub[0][1], ub[1][1], ub[2][1]}));

  r1 = {7, 7, 7};
  Psi_Reference_Vectors({0, 0, 0}, ub, r1, r4, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(r1, (Vec3f{7, 7, 7}));
}

TEST(DiffPsi, AnglesForPsiThenPsiFromAnglesRoundTrip) {
  const Mat3f ub = make_ub();
  const float wave = 0.84f;
  const Vec3f hs[] = {{1, 2, -1}, {3, 0, 2}, {0, 0, 4}, {-2, 1, 1}};
  for (const auto& h : hs) {
    const Vec3f z1 = mat_vec(ub, h);
    float om0, ch0, ph0;
    bisecting(z1, wave, om0, ch0, ph0);
    Vec3f z4_diff{};
    Z4_From_Z1(z1, om0, ch0, ph0, z4_diff);
    for (float psi : {-150.0f, -60.0f, 0.0f, 45.0f, 120.0f, 179.0f}) {
      float om = om0, ch = ch0, ph = ph0;
      int status = 9;
      Angles_For_Psi(h, z1, psi, ub, om, ch, ph, status);
      ASSERT_EQ(status, 0);
      // The reflection stays in diffraction position ...
      Vec3f z4{};
      Z4_From_Z1(z1, om, ch, ph, z4);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(z4[i], z4_diff[i], 2e-5) << "psi " << psi;
      // ... at the azimuth asked for.
      float back = 999;
      Psi_From_Angles(h, z1, om, ch, ph, ub, back, status);
      EXPECT_EQ(status, 0);
      EXPECT_NEAR(back, psi, 2e-3) << "h " << h[0] << h[1] << h[2];
      EXPECT_GT(ch, 0.0f);
      EXPECT_LT(ch, 180.0f);
    }
  }
}

TEST(DiffPsi, PsiFailures) {
  const Mat3f ub = make_ub();
  float psi = 123;
  int status = 0;
  Psi_From_Angles({0, 0, 0}, {0, 0, 0}, 10, 20, 30, ub, psi, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(psi, 123);

  // A scattering vector straight up in the laboratory has no plane with the vertical.
  const Mat3f diag{{{0.2f, 0, 0}, {0, 0.15f, 0}, {0, 0, 0.1f}}};
  const Vec3f h{0, 0, 1};
  const Vec3f z1 = mat_vec(diag, h);
  psi = 55;
  Psi_From_Angles(h, z1, 0, 0, 0, diag, psi, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(psi, 55);
  float om = 0, ch = 0, ph = 0;
  Angles_For_Psi(h, z1, 30.0f, diag, om, ch, ph, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(om, 0.0f);
  EXPECT_EQ(ch, 0.0f);
  EXPECT_EQ(ph, 0.0f);
}

ksx::Matrix<float> limits(float om_lo, float om_hi, float ch_lo, float ch_hi, float ph_lo,
                          float ph_hi) {
  ksx::Matrix<float> l(2, 3);
  l(1, 1) = om_lo, l(2, 1) = om_hi;
  l(1, 2) = ch_lo, l(2, 2) = ch_hi;
  l(1, 3) = ph_lo, l(2, 3) = ph_hi;
  return l;
}

TEST(DiffPsi, ScanVisitsTheAzimuthsAndTurnsZOntoD0) {
  const Vec3f z{0.3f, -0.5f, 0.2f};
  const float q = 20.0f;
  const Vec3f d0{0.0f, static_cast<float>(std::sin(q * kRad)),
                 static_cast<float>(std::cos(q * kRad))};
  std::vector<float> psi, om, ch, ph;
  std::vector<bool> acc;
  Mat3f r0{};
  geo::Reset_Geometry_Error();
  Psi_Scan_Angles(z, q, 0.0f, 360.0f, 5, limits(-360, 360, -360, 360, -360, 360), psi, om, ch,
                  ph, acc, &r0);
  EXPECT_FALSE(geo::Geometry_Error);
  ASSERT_EQ(psi.size(), 5u);
  const float want[] = {0, 90, 180, 270, 360};
  const float zl = length(z);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(acc[i]);
    EXPECT_FLOAT_EQ(psi[i], want[i]);
    // The setting brings z onto the direction d0.
    Vec3f z4{};
    Z4_From_Z1(z, om[i], ch[i], ph[i], z4);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(z4[k] / zl, d0[k], 1e-5) << "entry " << i;
  }
  // R0 alone turns z onto d0.
  const Vec3f rz = mat_vec(r0, z);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(rz[k] / zl, d0[k], 1e-6);
  // psi 0 and 360 give the same setting.
  EXPECT_NEAR(om[0], om[4], 1e-3);
  EXPECT_NEAR(ch[0], ch[4], 1e-3);
  EXPECT_NEAR(ph[0], ph[4], 1e-3);

  // One point: the setting at psi1. No point: empty arrays.
  Psi_Scan_Angles(z, q, 30.0f, 90.0f, 1, limits(-360, 360, -360, 360, -360, 360), psi, om, ch,
                  ph, acc);
  ASSERT_EQ(psi.size(), 1u);
  EXPECT_EQ(psi[0], 30.0f);
  Psi_Scan_Angles(z, q, 30.0f, 90.0f, 0, limits(-360, 360, -360, 360, -360, 360), psi, om, ch,
                  ph, acc);
  EXPECT_TRUE(psi.empty());
  EXPECT_TRUE(acc.empty());
}

TEST(DiffPsi, ScanOfVectorOppositeToD0) {
  // z opposite to d0: the turn onto d0 must be a proper rotation, so that every setting of
  // the scan still brings z onto d0.
  const auto wide = limits(-360, 360, -360, 360, -360, 360);
  for (float q : {90.0f, 0.0f, 35.0f}) {
    const Vec3f d0{0.0f, static_cast<float>(std::sin(q * kRad)),
                   static_cast<float>(std::cos(q * kRad))};
    const Vec3f z{0.0f, -0.4f * d0[1], -0.4f * d0[2]};
    std::vector<float> psi, om, ch, ph;
    std::vector<bool> acc;
    Mat3f r0{};
    geo::Reset_Geometry_Error();
    Psi_Scan_Angles(z, q, 0.0f, 270.0f, 4, wide, psi, om, ch, ph, acc, &r0);
    EXPECT_FALSE(geo::Geometry_Error);
    const Vec3f rz = mat_vec(r0, z);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(rz[k] / 0.4f, d0[k], 1e-6) << "q " << q;
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(acc[i]);
      Vec3f z4{};
      Z4_From_Z1(z, om[i], ch[i], ph[i], z4);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(z4[k] / 0.4f, d0[k], 1e-5) << "q " << q << " entry " << i;
    }
  }
}

TEST(DiffPsi, ScanStoresTheEquivalentSettingUnfolded) {
  // Choose z and psi so that the decomposition is omega 100, chi 30, phi 20.
  const float q = 35.0f;
  const geo::Vec3 d0{0.0, std::sin(q * kRad), std::cos(q * kRad)};
  geo::Mat3 a, b, c, target{};
  geo::Set_Matrix_Rz(a, -100.0, "D");
  geo::Set_Matrix_Ry(b, 30.0, "D");
  geo::Set_Matrix_Rz(c, -20.0, "D");
  geo::Mat3 ab{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) ab[i][j] += a[i][k] * b[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) target[i][j] += ab[i][k] * c[k][j];
  Vec3f z{};  // z = target^T d0
  for (int i = 0; i < 3; ++i)
    z[i] = static_cast<float>(target[0][i] * d0[0] + target[1][i] * d0[1] + target[2][i] * d0[2]);

  // The turn about d0 that takes R0 to the target: N = target R0^T, measured on u ⊥ d0.
  std::vector<float> psi, om, ch, ph;
  std::vector<bool> acc;
  Mat3f r0{};
  const auto wide = limits(-360, 360, -360, 360, -360, 360);
  Psi_Scan_Angles(z, q, 0.0f, 0.0f, 1, wide, psi, om, ch, ph, acc, &r0);
  geo::Mat3 n{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) n[i][j] += target[i][k] * r0[j][k];
  const geo::Vec3 u{1.0, 0.0, 0.0};
  const geo::Vec3 nu{n[0][0], n[1][0], n[2][0]};
  const geo::Vec3 dxu{d0[1] * u[2] - d0[2] * u[1], d0[2] * u[0] - d0[0] * u[2],
                      d0[0] * u[1] - d0[1] * u[0]};
  const float psi_star = static_cast<float>(
      std::atan2(dxu[0] * nu[0] + dxu[1] * nu[1] + dxu[2] * nu[2], nu[0]) / kRad);

  Psi_Scan_Angles(z, q, psi_star, psi_star, 2, wide, psi, om, ch, ph, acc);
  ASSERT_TRUE(acc[0]);
  EXPECT_NEAR(om[0], 100.0f, 2e-3);
  EXPECT_NEAR(ch[0], 30.0f, 2e-3);
  EXPECT_NEAR(ph[0], 20.0f, 2e-3);

  // omega limited to [-90, 90] and chi to [-40, 40]: only (-80, -30, -160) folded fits, and
  // it is stored as (280, -30, 200).
  Psi_Scan_Angles(z, q, psi_star, psi_star, 2, limits(-90, 90, -40, 40, -180, 180), psi, om, ch,
                  ph, acc);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(acc[i]);
    EXPECT_NEAR(om[i], 280.0f, 2e-3);
    EXPECT_NEAR(ch[i], -30.0f, 2e-3);
    EXPECT_NEAR(ph[i], 200.0f, 2e-3);
    EXPECT_NEAR(psi[i], psi_star, 1e-4);
  }

  // Neither setting fits: the first is kept, psi and the flag stay zero.
  Psi_Scan_Angles(z, q, psi_star, psi_star, 2, limits(-90, 90, 0, 40, -180, 180), psi, om, ch,
                  ph, acc);
  EXPECT_FALSE(acc[0]);
  EXPECT_EQ(psi[0], 0.0f);
  EXPECT_NEAR(om[0], 100.0f, 2e-3);
  EXPECT_NEAR(ch[0], 30.0f, 2e-3);
  EXPECT_NEAR(ph[0], 20.0f, 2e-3);
}

// Direction of the direct axis uvw in the phi-axis frame: (UB^T)^-1 uvw, normalised.
Vec3f axis_direction(const Mat3f& ub, const Vec3f& uvw) {
  // Solve UB^T n = uvw by Cramer's rule in double precision.
  double m[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = ub[j][i];
  auto det = [](double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  double n[3];
  for (int k = 0; k < 3; ++k) {
    double c[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) c[i][j] = j == k ? uvw[i] : m[i][j];
    n[k] = det(c) / d;
  }
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return {static_cast<float>(n[0] / l), static_cast<float>(n[1] / l),
          static_cast<float>(n[2] / l)};
}

TEST(DiffPsi, AxisConstrainedSetting) {
  const Mat3f ub = make_ub();
  struct Case {
    Vec3f h, uvw;
    float wave;
  };
  // Reflections with a positive component along the axis, at low and high angle.
  const Case cases[] = {
      {{1, 2, 1}, {0, 0, 1}, 0.9f},
      {{2, 1, 0}, {1, 0, 0}, 1.1f},
      {{3, -2, 4}, {0, 1, 1}, 1.54f},
      {{2, 4, 3}, {1, 0, 0}, 1.4f},
      {{3, 4, 3}, {0, 1, 0}, 1.54f},  // theta above 45: A = 180 - asin(w)
  };
  for (const auto& c : cases) {
    const Vec3f z1 = mat_vec(ub, c.h);
    Vec3f uvw = c.uvw;
    float psi, chi, phi, a, om, b;
    int status = 9;
    Axis_Constrained_Angles(c.wave, z1, ub, uvw, psi, chi, phi, a, om, b, status);
    ASSERT_EQ(status, 0) << "h " << c.h[0] << c.h[1] << c.h[2];
    const float theta = std::asin(0.5f * c.wave * length(z1)) / kRad;
    EXPECT_EQ(a > 90.0f, theta > 45.0f);
    EXPECT_EQ(uvw, c.uvw);
    // The reflection diffracts into the detector at gamma = A, elevation B ...
    Vec3f z4{}, want{};
    Z4_From_Z1(z1, om, chi, phi, z4);
    Z4_From_Detector(c.wave, a, b, want);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(z4[i], want[i], 1e-4) << "component " << i;
    // ... with the axis in the equatorial plane at A from the laboratory x axis.
    Vec3f n4{};
    Z4_From_Z1(axis_direction(ub, c.uvw), om, chi, phi, n4);
    EXPECT_NEAR(n4[0], std::cos(a * kRad), 1e-5);
    EXPECT_NEAR(n4[1], -std::sin(a * kRad), 1e-5);
    EXPECT_NEAR(n4[2], 0.0f, 1e-5);
  }
}

TEST(DiffPsi, AxisConstrainedSignChangeAndFailures) {
  const Mat3f ub = make_ub();
  const Vec3f z1 = mat_vec(ub, {1, 2, 1});
  Vec3f uvw{0, 0, -1};  // z1 lies on the negative side of this axis
  float psi, chi, phi, a, om, b;
  int status = 9;
  Axis_Constrained_Angles(0.9f, z1, ub, uvw, psi, chi, phi, a, om, b, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(uvw, (Vec3f{0, 0, 1}));
  EXPECT_GT(a, 0.0f);

  struct Case {
    const char* what;
    Vec3f z1, uvw;
    float wave;
    int status;
  };
  const Case cases[] = {
      {"null axis", z1, {0, 0, 0}, 0.9f, -1},
      {"null vector", {0, 0, 0}, {0, 0, 1}, 0.9f, 1},
      {"beyond the sphere", z1, {0, 0, 1}, 20.0f, 2},
  };
  for (const auto& c : cases) {
    Vec3f u = c.uvw;
    psi = chi = phi = a = om = b = 5.0f;
    Axis_Constrained_Angles(c.wave, c.z1, ub, u, psi, chi, phi, a, om, b, status);
    EXPECT_EQ(status, c.status) << c.what;
    for (float v : {psi, chi, phi, a, om, b}) EXPECT_EQ(v, 0.0f) << c.what;
  }
}

}  // namespace
