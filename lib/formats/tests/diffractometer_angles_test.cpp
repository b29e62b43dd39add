// Setting angles of reflections: four-circle, normal-beam, lifted-detector and white-beam.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formats/ksx_diffractometer_geometry.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace dg = KSX_Diffractometer_Geometry;
namespace cm = KSX_Crystal_Metrics;
using dg::Mat3f;
using dg::Vec3f;

namespace {

// Degrees per radian: multiply by it after an arc function, divide by it before std::sin or
// std::cos, as in std::cos(30.0 / kDeg).
constexpr double kDeg = 180.0 / M_PI;

// Rows times column vector, so mul(ub, h) is the scattering vector of h and serves as the
// reference the angle routines are compared with.
Vec3f mul(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// The tolerance is absolute and applies to each component separately. Components are reported from
// 1, and what names the case inside a loop.
void expect_vec_near(const Vec3f& a, const Vec3f& b, float tol, const std::string& what = "") {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " component " << i + 1;
}

// A general orientation of a monoclinic crystal.
Mat3f sample_ub() {
  // The same wavelength, 0.9, is used by the tests that call this function, although the matrix
  // returned is applied to the whole reflection list and not just to the two reflections that
  // define it.
  cm::Cell_Type cell;
  cm::set_crystal_cell({7.2, 9.4, 4.3}, {90.0, 104.5, 90.0}, cell);
  Mat3f ub{};
  bool ok = false;
  std::string mess;
  dg::UB_From_Two_Reflections(0.9f, cell, {1, 2, 0}, {0, 1, 1}, 17.0f, ub, ok, mess);
  return ub;
}

// Every entry must be reachable at the wavelengths used below, because the loops require status 0.
// A new entry must also keep its 2theta above the 4 degree elevation of the lifted-detector test:
// the lowest here is (1, 0, 0) of the monoclinic cell, with d = 7.2 sin 104.5 = 6.97 and 2theta of
// about 7.4 at wavelength 0.9.
const Vec3f kReflections[] = {{1, 2, 0}, {0, 1, 1}, {-2, 1, 3}, {3, -1, -1},
                              {0, 0, 2}, {1, 0, 0}, {-1, -3, 2}, {2, 2, -2}};

}  // namespace

TEST(DiffractometerAngles, BraggFromZ) {
  // Starting from 9 shows that the routine really writes its outputs, including the zeros expected
  // on failure.
  float d = 9.0f, theta = 9.0f;
  int status = 9;
  // A length of 0.25 gives d = 1 / 0.25 = 4 and sin theta = wavelength * length / 2 = 0.125.
  dg::Bragg_From_Z(1.0f, {0.0f, 0.25f, 0.0f}, d, theta, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(d, 4.0f);
  EXPECT_NEAR(theta, std::asin(0.125) * kDeg, 1e-5);
  // A vector this short counts as null, so d is zeroed and not returned as 1 / 5e-5 = 20000.
  dg::Bragg_From_Z(1.0f, {0.0f, 0.0f, 5e-5f}, d, theta, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(d, 0.0f);
  EXPECT_EQ(theta, 0.0f);
  // Here sin theta would be 1.25. No angle exists, but the spacing 1 / 2.5 = 0.4 is still
  // reported, so status 2 zeroes theta alone.
  dg::Bragg_From_Z(1.0f, {2.5f, 0.0f, 0.0f}, d, theta, status);
  EXPECT_EQ(status, 2);
  EXPECT_FLOAT_EQ(d, 0.4f);
  EXPECT_EQ(theta, 0.0f);
}

TEST(DiffractometerAngles, BraggFromCell) {
  float d = 0.0f, theta = 0.0f;
  int status = 9;
  dg::Bragg_From_Cell(1.0f, {1, 0, 0}, {4, 4, 4, 90, 90, 90}, d, theta, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(d, 4.0f);
  EXPECT_NEAR(theta, std::asin(0.125) * kDeg, 1e-5);

  // A triclinic cell agrees with the length of B h.
  const std::array<float, 6> tri{5.1f, 6.3f, 7.7f, 81.0f, 97.0f, 112.0f};
  // Two separate routes to the same numbers: straight from the cell constants, and through B and
  // the length of B h. Only that length enters, so the choice of axes in B does not matter.
  cm::Cell_Type cell;
  cm::set_crystal_cell({5.1, 6.3, 7.7}, {81.0, 97.0, 112.0}, cell);
  Mat3f b{};
  dg::B_Matrix_From_Cell(cell, b);
  for (const Vec3f& h : kReflections) {
    float dz = 0.0f, tz = 0.0f;
    int sz = 9;
    dg::Bragg_From_Cell(0.7f, h, tri, d, theta, status);
    dg::Bragg_From_Z(0.7f, mul(b, h), dz, tz, sz);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sz, 0);
    // The tolerance on d scales with d, since the spacings in the list differ widely; theta is
    // compared in absolute degrees.
    EXPECT_NEAR(d, dz, 1e-4f * dz);
    EXPECT_NEAR(theta, tz, 1e-3f);
  }

  struct Case {
    Vec3f h;
    std::array<float, 6> cell;
    float wave;
    int status;
  };
  // For the flat cell each cosine is -0.5, and 1 - 3 * 0.25 + 2 * (-0.125) = 0. For (9, 0, 0) the
  // sine would be 9 / (2 * 4) = 1.125.
  const Case failures[] = {
      {{1, 0, 0}, {4, 4, 4, 120, 120, 120}, 1.0f, -1},  // a flat cell: the determinant vanishes
      {{1, 0, 0}, {0, 4, 4, 90, 90, 90}, 1.0f, -1},     // a zero length
      {{0, 0, 0}, {4, 4, 4, 90, 90, 90}, 1.0f, 1},      // no reflection
      {{9, 0, 0}, {4, 4, 4, 90, 90, 90}, 1.0f, 2},      // beyond the sphere
  };
  for (const Case& c : failures) {
    d = theta = 5.0f;
    dg::Bragg_From_Cell(c.wave, c.h, c.cell, d, theta, status);
    EXPECT_EQ(status, c.status) << c.cell[0] << " " << c.cell[3];
    EXPECT_EQ(theta, 0.0f);
    // Theta must be zero on every failure, while d need only be a number: a zero cell length or
    // null reflection must not leave a NaN behind.
    EXPECT_FALSE(std::isnan(d));
  }
}

TEST(DiffractometerAngles, ChiPhiAndBisecting) {
  float chi = 0.0f, phi = 0.0f;
  // Along the third axis phi is undefined. It is fixed at 0, and the sign of the third component
  // picks chi = -90 or +90.
  dg::Chi_Phi_From_Z({0.0f, 0.0f, -0.1f}, chi, phi);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_EQ(chi, -90.0f);
  // The null vector is not an error for this routine, which has no status; it takes the chi = 90
  // side.
  dg::Chi_Phi_From_Z({0.0f, 0.0f, 0.0f}, chi, phi);
  EXPECT_EQ(chi, 90.0f);
  // The first component is negative and the second zero, so phi must come out as +180, while chi
  // is the elevation above the plane, atan2(1, 1) = 45.
  dg::Chi_Phi_From_Z({-1.0f, 0.0f, 1.0f}, chi, phi);
  EXPECT_FLOAT_EQ(phi, 180.0f);
  EXPECT_FLOAT_EQ(chi, 45.0f);

  float tth = 0.0f, om = 0.0f;
  int status = 9;
  // Same direction as the first vector above, so chi and phi must agree with that result. The
  // length 0.1 gives sin theta = 0.05.
  dg::Bisecting_Angles(1.0f, {0.0f, 0.0f, -0.1f}, tth, om, chi, phi, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_EQ(chi, -90.0f);
  EXPECT_NEAR(tth, 2.0 * std::asin(0.05) * kDeg, 1e-4);
  EXPECT_FLOAT_EQ(om, 0.5f * tth);
  // Failures zero all four angles.
  const std::pair<Vec3f, int> failures[] = {{{0.0f, 5e-5f, 0.0f}, 1}, {{1.5f, 1.5f, 0.0f}, 2}};
  for (const auto& [z, code] : failures) {
    tth = om = chi = phi = 3.0f;
    dg::Bisecting_Angles(1.0f, z, tth, om, chi, phi, status);
    EXPECT_EQ(status, code);
    EXPECT_EQ(tth, 0.0f);
    EXPECT_EQ(om, 0.0f);
    EXPECT_EQ(chi, 0.0f);
    EXPECT_EQ(phi, 0.0f);
  }
}

// angles -> UB h -> angles: every geometry code gives a setting that diffracts UB h, and the
// bisecting settings come back from the scattering vector of their own angles.
TEST(DiffractometerAngles, AnglesFromHKLRoundTrip) {
  const Mat3f ub = sample_ub();
  const float wave = 0.9f;
  for (int geom = 1; geom <= 4; ++geom)
    for (const Vec3f& h : kReflections) {
      float tth = 0, om = 0, chi = 0, phi = 0;
      int status = 9;
      dg::Angles_From_HKL(h, tth, om, chi, phi, status, wave, ub, geom);
      ASSERT_EQ(status, 0);
      Vec3f z1{};
      // The inverse takes only the angles and the wavelength, so agreement with UB h tests the
      // whole setting whatever branch or geometry code produced it.
      dg::Z1_From_Four_Circle(wave, tth, om, chi, phi, z1);
      expect_vec_near(z1, mul(ub, h), 2e-5f, "code " + std::to_string(geom));
      // Codes 3 and 4 hold chi at exactly -90 or +90, which leaves omega and phi to bring the
      // reflection in; omega is therefore not tied to half of 2theta as it is for codes 1 and 2.
      if (geom == 3) {
        EXPECT_EQ(chi, -90.0f);
      }
      if (geom == 4) {
        EXPECT_EQ(chi, 90.0f);
      }
      if (geom <= 2) {
        EXPECT_FLOAT_EQ(om, 0.5f * tth);
        EXPECT_LE(std::fabs(phi), 180.0f);
      }
      // Code 2 is left out because it returns the equivalent setting on the other chi branch,
      // which has the same scattering vector but would not match the chi and phi of
      // Bisecting_Angles.
      if (geom == 1) {
        float t2 = 0, o2 = 0, c2 = 0, p2 = 0;
        dg::Bisecting_Angles(wave, z1, t2, o2, c2, p2, status);
        EXPECT_EQ(status, 0);
        EXPECT_NEAR(t2, tth, 1e-3f);
        EXPECT_NEAR(c2, chi, 1e-3f);
        EXPECT_NEAR(p2, phi, 1e-3f);
      }
    }
}

TEST(DiffractometerAngles, AnglesFromHKLBranches) {
  // With a unit matrix the indices passed in are the scattering vector itself, so a vector can be
  // built from the angles it should give.
  const Mat3f unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // A reflection at phi = 10, chi = 30 in code 1.
  const float r = 0.3f;
  const float c30 = std::cos(30.0 / kDeg), s30 = std::sin(30.0 / kDeg);
  const Vec3f z{static_cast<float>(r * c30 * std::cos(10.0 / kDeg)),
                static_cast<float>(r * c30 * std::sin(10.0 / kDeg)), static_cast<float>(r * s30)};
  float tth = 0, om = 0, chi = 0, phi = 0;
  int status = 9;
  dg::Angles_From_HKL(z, tth, om, chi, phi, status, 1.0f, unit, 1);
  EXPECT_NEAR(phi, 10.0f, 1e-4f);
  EXPECT_NEAR(chi, 30.0f, 1e-4f);
  // The equivalent setting turns phi by 180 and replaces chi with 180 - chi: 10 becomes -170 and
  // 30 becomes 150.
  dg::Angles_From_HKL(z, tth, om, chi, phi, status, 1.0f, unit, 2);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(phi, -170.0f, 1e-4f);
  EXPECT_NEAR(chi, 150.0f, 1e-4f);

  // Code 1 chi of -10: the other branch gives 190, kept because it lies below 200.
  const Vec3f zm{static_cast<float>(r * std::cos(10.0 / kDeg)), 0.0f,
                 static_cast<float>(-r * std::sin(10.0 / kDeg))};
  dg::Angles_From_HKL(zm, tth, om, chi, phi, status, 1.0f, unit, 2);
  EXPECT_NEAR(chi, 190.0f, 1e-4f);
  EXPECT_NEAR(phi, 180.0f, 1e-4f);
  // With an upper chi limit of 170 (an instrument's) it folds to -170.
  dg::Angles_From_HKL(zm, tth, om, chi, phi, status, 1.0f, unit, 2, 0.0f, 180.0f, 170.0f);
  EXPECT_NEAR(chi, -170.0f, 1e-4f);

  // Any other code sets only 2theta and omega.
  chi = phi = 55.0f;
  dg::Angles_From_HKL(z, tth, om, chi, phi, status, 1.0f, unit, 7);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(tth, 2.0 * std::asin(0.15) * kDeg, 1e-4);
  EXPECT_FLOAT_EQ(om, 0.5f * tth);
  EXPECT_EQ(chi, 55.0f);
  EXPECT_EQ(phi, 55.0f);
}

TEST(DiffractometerAngles, AnglesFromHKLUnreachable) {
  const Mat3f unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Four different starting values, so that the checks below also catch outputs written to the
  // wrong angle.
  float tth = 1, om = 2, chi = 3, phi = 4;
  int status = 0;
  // Beyond the sphere: status 1, outputs untouched.
  dg::Angles_From_HKL({2.5f, 0.0f, 0.0f}, tth, om, chi, phi, status, 1.0f, unit, 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tth, 1.0f);
  EXPECT_EQ(om, 2.0f);
  EXPECT_EQ(chi, 3.0f);
  EXPECT_EQ(phi, 4.0f);
  // Outside the instrument's 2theta range: 2theta and omega written, chi and phi not.
  dg::Angles_From_HKL({0.5f, 0.0f, 0.5f}, tth, om, chi, phi, status, 1.0f, unit, 1, 5.0f,
                      40.0f, 170.0f);
  EXPECT_EQ(status, 1);
  EXPECT_NEAR(tth, 2.0 * std::asin(0.5 * std::sqrt(0.5)) * kDeg, 1e-4);
  EXPECT_FLOAT_EQ(om, 0.5f * tth);
  EXPECT_EQ(chi, 3.0f);
  EXPECT_EQ(phi, 4.0f);
  // The lower limit: sin theta = 0.01 gives 2theta = 1.15, below 5. The next call, with 2theta =
  // 11.5, lies inside the range and must succeed.
  dg::Angles_From_HKL({0.02f, 0.0f, 0.0f}, tth, om, chi, phi, status, 1.0f, unit, 1, 5.0f,
                      40.0f, 170.0f);
  EXPECT_EQ(status, 1);
  dg::Angles_From_HKL({0.2f, 0.0f, 0.0f}, tth, om, chi, phi, status, 1.0f, unit, 1, 5.0f,
                      40.0f, 170.0f);
  EXPECT_EQ(status, 0);
}

TEST(DiffractometerAngles, TwoReflectionUBReproducesTheObservedSettings) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({5.1, 6.3, 7.7}, {81.0, 97.0, 112.0}, cell);
  const float wave = 1.2f, omega = 31.0f;
  const Vec3f h1{1, -1, 1}, h2{0, 2, 1};
  Mat3f ub{};
  bool ok = false;
  std::string mess;
  dg::UB_From_Two_Reflections(wave, cell, h1, h2, omega, ub, ok, mess);
  ASSERT_TRUE(ok) << mess;
  // h2 was observed at (2theta2, omega, 0, 0); its bisecting equivalent turns phi instead.
  float tth = 0, om = 0, chi = 0, phi = 0;
  int status = 9;
  dg::Angles_From_HKL(h2, tth, om, chi, phi, status, wave, ub, 1);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(chi, 0.0f, 1e-3f);
  // At chi = 0 the omega and phi axes coincide, so only the sum of the two turns counts. With
  // omega held at theta, phi supplies the rest of the observed 31 degrees.
  EXPECT_NEAR(phi, omega - 0.5f * tth, 1e-3f);
  Vec3f z1{};
  // Uses the 2theta of h2 left by the call above, so this check has to come before the call for h1
  // overwrites tth.
  dg::Z1_From_Four_Circle(wave, tth, omega, 0.0f, 0.0f, z1);
  expect_vec_near(z1, mul(ub, h2), 2e-5f);
  // Both reflections lie in the equatorial plane at chi = 0.
  dg::Angles_From_HKL(h1, tth, om, chi, phi, status, wave, ub, 1);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(chi, 0.0f, 1e-3f);
}

// angles -> UB h -> angles: two reflections observed at four-circle settings (one bisecting,
// one with chi = -90) give, from their scattering vectors, the UB matrix of the crystal, and
// that UB gives back the observed settings.
TEST(DiffractometerAngles, ObservedSettingsRoundTripThroughUB) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({5.1, 6.3, 7.7}, {81.0, 97.0, 112.0}, cell);
  Mat3f b{};
  dg::B_Matrix_From_Cell(cell, b);
  const float wave = 1.1f;
  // The crystal's orientation: UB0 = U B with U from two arbitrary directions.
  Mat3f ub0{};
  int status = 9;
  // Neither the lengths of the two directions nor the angle between them match those of the B h
  // vectors; status 0 shows that this is accepted and a rotation is still found.
  dg::UB_From_Vector_Pairs(b, {1, 0, 0}, {0, 1, 0}, {0.3f, -0.8f, 0.5f}, {0.9f, 0.1f, -0.2f},
                           ub0, status);
  ASSERT_EQ(status, 0);
  const Vec3f h1{1, -1, 1}, h2{0, 2, 1};
  struct Setting {
    float tth = 0, om = 0, chi = 0, phi = 0;
  };
  // The first setting is bisecting (code 1), the second has chi = -90 (code 3), so the UB is
  // recovered from two different kinds of observation.
  Setting s1, s2;
  dg::Angles_From_HKL(h1, s1.tth, s1.om, s1.chi, s1.phi, status, wave, ub0, 1);
  ASSERT_EQ(status, 0);
  dg::Angles_From_HKL(h2, s2.tth, s2.om, s2.chi, s2.phi, status, wave, ub0, 3);
  ASSERT_EQ(status, 0);
  // Guards the test itself: if omega happened to be close to theta, the second setting would not
  // show that Z1_From_Four_Circle handles a general omega.
  ASSERT_GT(std::fabs(s2.om - 0.5f * s2.tth), 1.0f);  // a setting off the bisecting one
  Vec3f u1{}, u2{};
  dg::Z1_From_Four_Circle(wave, s1.tth, s1.om, s1.chi, s1.phi, u1);
  dg::Z1_From_Four_Circle(wave, s2.tth, s2.om, s2.chi, s2.phi, u2);
  Mat3f ub{};
  // The vectors must be given in the same order as their reflections, u1 with h1 and u2 with h2.
  dg::UB_From_Vector_Pairs(b, h1, h2, u1, u2, ub, status);
  ASSERT_EQ(status, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(ub[i][j], ub0[i][j], 2e-6f) << i << j;
  // Each reflection is paired with the geometry code it was observed in; another code would give a
  // different, equally valid setting and the comparison would fail.
  const std::pair<Vec3f, int> back[] = {{h1, 1}, {h2, 3}};
  const Setting want[] = {s1, s2};
  for (int k = 0; k < 2; ++k) {
    Setting g;
    dg::Angles_From_HKL(back[k].first, g.tth, g.om, g.chi, g.phi, status, wave, ub,
                        back[k].second);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(g.tth, want[k].tth, 1e-3f) << k;
    EXPECT_NEAR(g.om, want[k].om, 1e-3f) << k;
    EXPECT_NEAR(g.chi, want[k].chi, 1e-3f) << k;
    EXPECT_NEAR(g.phi, want[k].phi, 1e-3f) << k;
  }
}

TEST(DiffractometerAngles, NormalBeamFromZ) {
  const Mat3f ub = sample_ub();
  const float wave = 0.9f;
  for (const Vec3f& h : kReflections) {
    const Vec3f z = mul(ub, h);
    float g = 0, o = 0, n = 0;
    int status = 9;
    dg::Normal_Beam_From_Z(wave, z, g, o, n, status);
    ASSERT_EQ(status, 0);
    // Omega is kept in the half-open range (-180, 180], so each direction has a single value.
    EXPECT_GT(o, -180.0f);
    EXPECT_LE(o, 180.0f);
    Vec3f back{};
    dg::Z1_From_Normal_Beam(wave, g, o, n, back);
    expect_vec_near(back, z, 2e-5f);
    // The same vector seen through chi and phi.
    dg::Normal_Beam_From_Z1(wave, z, 25.0f, -40.0f, g, o, n, status);
    ASSERT_EQ(status, 0);
    Vec3f z3{};
    dg::Z3_From_Z1(z, 25.0f, -40.0f, z3);
    dg::Z1_From_Normal_Beam(wave, g, o, n, back);
    expect_vec_near(back, z3, 2e-5f);
  }
  struct Case {
    Vec3f z;
    int status;
  };
  // For the last case sin nu = 0.9 and cos nu = 0.436, while cos 2theta = 1 - 0.8125 / 2 = 0.594.
  // Then cos gamma = cos 2theta / cos nu = 1.36, which no angle satisfies. The third case is short
  // enough to diffract, but turning about omega leaves it where it is.
  const Case failures[] = {
      {{0.0f, 0.0f, 5e-5f}, 1},    // null vector
      {{2.0f, 1.0f, 0.0f}, 2},     // beyond the sphere
      {{0.0f, 0.0f, 0.5f}, -1},    // along the omega axis
      {{0.05f, 0.0f, 0.9f}, -2},   // too steep for any omega
  };
  for (const Case& c : failures) {
    float g = 1, o = 1, n = 1;
    int status = 0;
    dg::Normal_Beam_From_Z(1.0f, c.z, g, o, n, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(o, 0.0f);
    EXPECT_EQ(n, 0.0f);
  }
}

TEST(DiffractometerAngles, NormalBeamFromHKL) {
  const Mat3f ub = sample_ub();
  const float wave = 0.9f;
  for (const Vec3f& h : kReflections) {
    // A side of 0 is not an error: it is taken as +1 and written back, so the argument is both
    // input and output.
    int side = 0;
    // The four values are gamma, omega, nu and theta, in that order.
    std::array<float, 4> a{};
    int status = 9;
    dg::Normal_Beam_From_HKL(wave, ub, h, side, a, status);
    EXPECT_EQ(side, 1);
    ASSERT_EQ(status, 0);
    Vec3f back{};
    dg::Z1_From_Normal_Beam(wave, a[0], a[1], a[2], back);
    expect_vec_near(back, mul(ub, h), 2e-5f);
    float d = 0, theta = 0;
    int sb = 9;
    dg::Bragg_From_Z(wave, mul(ub, h), d, theta, sb);
    EXPECT_NEAR(a[3], theta, 1e-4f);
    // The other side: the detector at -gamma, an omega of its own that still diffracts
    // UB h there (not the mirror image -omega, which diffracts the vector mirrored in x).
    side = -1;
    std::array<float, 4> m{};
    dg::Normal_Beam_From_HKL(wave, ub, h, side, m, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(side, -1);
    // Changing side reverses the signs of gamma and theta but leaves nu alone, since the elevation
    // depends only on the component along the omega axis.
    EXPECT_NEAR(m[0], -a[0], 1e-4f);
    EXPECT_NEAR(m[2], a[2], 1e-4f);
    EXPECT_NEAR(m[3], -a[3], 1e-5f);
    dg::Z1_From_Normal_Beam(wave, m[0], m[1], m[2], back);
    expect_vec_near(back, mul(ub, h), 2e-5f, "side -1");
    // Offsets are added to gamma, omega and nu.
    std::array<float, 4> o{};
    // Still on side -1, so the result is compared with m. The fourth value, theta, takes no
    // offset.
    dg::Normal_Beam_From_HKL(wave, ub, h, side, o, status, Vec3f{1.0f, 2.0f, 3.0f});
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(o[0], m[0] + 1.0f, 1e-4f);
    EXPECT_NEAR(o[1], m[1] + 2.0f, 1e-4f);
    EXPECT_NEAR(o[2], m[2] + 3.0f, 1e-4f);
    EXPECT_NEAR(o[3], m[3], 1e-5f);
    // The downward vertical sense turns nu over.
    side = 1;
    dg::Normal_Beam_From_HKL(wave, ub, h, side, m, status, std::nullopt, -1);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(m[2], -a[2], 1e-4f);
  }
  const Mat3f unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  struct Case {
    Vec3f h;
    int status;
  };
  // These codes differ from those of Normal_Beam_From_Z for the same conditions: null vector 4 and
  // not 1, beyond the sphere 1 and not 2, along the axis 2 and not -1, no gamma 3 and not -2.
  const Case failures[] = {
      {{0.0f, 0.0f, 0.0f}, 4},   // null vector
      {{3.0f, 0.0f, 0.0f}, 1},   // beyond the sphere
      {{0.0f, 0.0f, 0.5f}, 2},   // along the omega axis
      {{0.1f, 0.0f, 0.9f}, 3},   // no gamma
      {{0.0f, -1.0f, 1.0f}, 3},  // detector straight up: nu = 90, gamma undefined
  };
  for (const Case& c : failures) {
    std::array<float, 4> a{5, 5, 5, 5};
    int side = 1, status = 0;
    // Offsets of 1 are passed on purpose: on failure the outputs must be exactly zero, without the
    // offsets added.
    dg::Normal_Beam_From_HKL(1.0f, unit, c.h, side, a, status, Vec3f{1.0f, 1.0f, 1.0f});
    EXPECT_EQ(status, c.status) << c.h[0] << " " << c.h[1] << " " << c.h[2];
    for (float x : a) EXPECT_EQ(x, 0.0f);
  }
}

TEST(DiffractometerAngles, FourCircleAndNormalBeamSettings) {
  // Ordered as 2theta, omega, chi, phi. Omega is half of 2theta in each row because the conversion
  // back returns a bisecting setting; any other omega would fail the comparison below.
  const std::array<float, 4> settings[] = {
      {40.0f, 20.0f, 30.0f, 10.0f}, {20.0f, 10.0f, -5.0f, 45.0f}, {120.0f, 60.0f, 30.0f, -150.0f},
      {150.0f, 75.0f, -8.0f, 100.0f}, {5.0f, 2.5f, 60.0f, 0.0f}};
  for (const auto& fc : settings) {
    std::array<float, 3> nb{};
    int status = 9;
    dg::Normal_Beam_From_Four_Circle(fc, nb, status);
    ASSERT_EQ(status, 0) << fc[0] << " " << fc[2];
    // Both settings diffract the same vector.
    Vec3f a{}, b{};
    dg::Z1_From_Four_Circle(1.0f, fc[0], fc[1], fc[2], fc[3], a);
    dg::Z1_From_Normal_Beam(1.0f, nb[0], nb[1], nb[2], b);
    expect_vec_near(a, b, 1e-5f);
    std::array<float, 4> back{};
    dg::Four_Circle_From_Normal_Beam(nb, back);
    EXPECT_NEAR(back[0], fc[0], 1e-3f);
    EXPECT_NEAR(back[1], fc[1], 1e-3f);
    EXPECT_NEAR(back[2], fc[2], 2e-3f);
    EXPECT_NEAR(back[3], fc[3], 2e-3f);
  }
  // nu out of reach: nothing written.
  std::array<float, 3> nb{7.0f, 7.0f, 7.0f};
  int status = 0;
  // Here sin nu = 2 sin(theta) sin(chi) = 2 * 0.766 * (-0.866) = -1.33, so there is no elevation
  // to write.
  dg::Normal_Beam_From_Four_Circle({100.0f, 50.0f, -60.0f, 0.0f}, nb, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(nb, (std::array<float, 3>{7.0f, 7.0f, 7.0f}));
  // gamma out of reach: nu written, gamma and omega not.
  dg::Normal_Beam_From_Four_Circle({170.0f, 85.0f, -25.0f, 0.0f}, nb, status);
  EXPECT_EQ(status, 2);
  EXPECT_NEAR(nb[2], std::asin(2.0 * std::sin(85.0 / kDeg) * std::sin(-25.0 / kDeg)) * kDeg, 1e-3);
  EXPECT_EQ(nb[0], 7.0f);
  EXPECT_EQ(nb[1], 7.0f);
  // The direct beam: the limits of the settings, no undefined values.
  dg::Normal_Beam_From_Four_Circle({0.0f, 0.0f, 20.0f, 35.0f}, nb, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nb, (std::array<float, 3>{0.0f, 35.0f, 0.0f}));
  std::array<float, 4> fc{};
  dg::Four_Circle_From_Normal_Beam({0.0f, 35.0f, 0.0f}, fc);
  EXPECT_EQ(fc, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 35.0f}));
}

TEST(DiffractometerAngles, LaueAngles) {
  // Wavelength, gamma and nu. For a white beam the wavelength is a result: the vector alone fixes
  // it, as -2 * z4[1] / |z4|^2.
  const float cases[][3] = {{1.3f, 35.0f, 10.0f}, {0.6f, -70.0f, -25.0f}, {2.1f, 150.0f, 5.0f}};
  for (const auto& c : cases) {
    Vec3f z4{};
    dg::Z4_From_Detector(c[0], c[1], c[2], z4);
    float wave = 0, gamma = 0, nu = 0;
    int status = 9;
    dg::Laue_Angles_From_Z4(z4, wave, gamma, nu, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(wave, c[0], 1e-5f);
    EXPECT_NEAR(gamma, c[1], 1e-3f);
    EXPECT_NEAR(nu, c[2], 1e-3f);
  }
  // Vectors towards or across the beam have no wavelength.
  for (const Vec3f& z4 : {Vec3f{0.3f, 0.0f, 0.1f}, Vec3f{0.3f, 0.2f, 0.0f}, Vec3f{0, 0, 0}}) {
    float wave = 5, gamma = 5, nu = 5;
    int status = 0;
    dg::Laue_Angles_From_Z4(z4, wave, gamma, nu, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(wave, 0.0f);
    EXPECT_EQ(gamma, 0.0f);
    EXPECT_EQ(nu, 0.0f);
  }
  // Straight up.
  float wave = 0, gamma = 5, nu = 0;
  int status = 9;
  // Wavelength = 2 * 0.5 / 0.5 = 2, and sin nu = 2 * 0.5 = 1. Gamma has no meaning at nu = 90 and
  // is set to 0, whereas Normal_Beam_From_HKL treats that position as a failure.
  dg::Laue_Angles_From_Z4({0.0f, -0.5f, 0.5f}, wave, gamma, nu, status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(wave, 2.0f);
  EXPECT_EQ(nu, 90.0f);
  EXPECT_EQ(gamma, 0.0f);
}

TEST(DiffractometerAngles, LiftedDetector) {
  const Mat3f ub = sample_ub();
  const float wave = 0.9f;
  for (const Vec3f& h : kReflections) {
    const Vec3f z = mul(ub, h);
    float chib = 0, phib = 0;
    // The bisecting chi and phi and the Bragg angle are the reference for the lifted settings
    // below.
    dg::Chi_Phi_From_Z(z, chib, phib);
    float d = 0, theta = 0;
    int sb = 0;
    dg::Bragg_From_Z(wave, z, d, theta, sb);
    // Elevations below the smallest 2theta of the list, so that every one is reached.
    for (float nu : {0.0f, 3.0f, -4.0f}) {
      float chi = 0, phi = 0, gamma = 0, om = 0;
      int status = 9;
      // The elevation nu is an input here; chi, phi, gamma and omega are solved for it.
      dg::Lifted_Detector_Angles(wave, z, nu, chi, phi, gamma, om, status);
      ASSERT_EQ(status, 0);
      Vec3f back{};
      dg::Z1_From_Lifted_Detector(wave, chi, phi, gamma, om, nu, back);
      expect_vec_near(back, z, 2e-5f);
      // Phi does not depend on the elevation: lifting the detector is taken up by chi, omega and
      // gamma.
      EXPECT_FLOAT_EQ(phi, phib);
      // With the detector in the plane the setting must reduce to the bisecting one.
      if (nu == 0.0f) {
        EXPECT_NEAR(gamma, 2.0f * theta, 1e-3f);
        EXPECT_NEAR(om, theta, 1e-3f);
        EXPECT_NEAR(chi, chib, 1e-4f);
      }
    }
  }
  struct Case {
    Vec3f z;
    float nu;
    int status;
  };
  // For (0.5, 0, 0), cos 2theta = 0.875. At nu = 80, cos gamma would be 0.875 / 0.174 = 5.0; at nu
  // = 90, cos nu is zero and no gamma can give 0.875.
  const Case failures[] = {{{0, 0, 5e-5f}, 0.0f, 1},
                           {{2.5f, 0, 0}, 0.0f, 2},
                           {{0.5f, 0, 0}, 90.0f, -1},
                           {{0.5f, 0, 0}, 80.0f, -2}};
  for (const Case& c : failures) {
    float chi = 1, phi = 1, gamma = 1, om = 1;
    int status = 0;
    dg::Lifted_Detector_Angles(1.0f, c.z, c.nu, chi, phi, gamma, om, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(chi, 0.0f);
    EXPECT_EQ(phi, 0.0f);
    EXPECT_EQ(gamma, 0.0f);
    EXPECT_EQ(om, 0.0f);
  }
  // A zero wavelength: the direct-beam limit, no undefined values.
  {
    float chi = 1, phi = 1, gamma = 1, om = 1;
    int status = 9;
    dg::Lifted_Detector_Angles(0.0f, {0.3f, 0.0f, 0.3f}, 0.0f, chi, phi, gamma, om, status);
    EXPECT_EQ(status, 0);
    // Chi still comes from the direction of the vector, atan2(0.3, 0.3) = 45, although theta is
    // zero.
    EXPECT_NEAR(chi, 45.0f, 1e-4f);
    EXPECT_EQ(gamma, 0.0f);
    EXPECT_EQ(om, 0.0f);
    float g = 1, o = 1, n = 1;
    dg::Normal_Beam_From_Z(0.0f, {0.3f, 0.2f, 0.1f}, g, o, n, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(n, 0.0f);
    // Only a defined omega is asked for here, with no particular value.
    EXPECT_FALSE(std::isnan(o));
  }
  // Detector straight up with theta = 45: the one solution.
  float chi = 0, phi = 0, gamma = 0, om = 0;
  int status = 9;
  // This length makes sin theta = sin 45 at wavelength 1, so 2theta = 90. Then cos 2theta = cos
  // gamma * cos nu reads 0 = 0, which is why nu = 90 succeeds here but gives -1 in the table
  // above.
  const float len = static_cast<float>(2.0 * std::sin(45.0 / kDeg));
  dg::Lifted_Detector_Angles(1.0f, {0.0f, len, 0.0f}, 90.0f, chi, phi, gamma, om, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gamma, 90.0f);
  EXPECT_EQ(om, 90.0f);
  EXPECT_NEAR(chi, -45.0f, 1e-4f);
  EXPECT_NEAR(phi, 90.0f, 1e-4f);
  Vec3f back{};
  dg::Z1_From_Lifted_Detector(1.0f, chi, phi, gamma, om, 90.0f, back);
  expect_vec_near(back, {0.0f, len, 0.0f}, 1e-5f);
}
