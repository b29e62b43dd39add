/*
 * Checks the conversions between Cartesian, cylindrical and spherical coordinates in KSX_Math_3D,
 * the plane through three points, and the centre of the circle or sphere through a set of points.
 * Conversions are compared with known angles and then run there and back, in both precisions and
 * both angle units. Two globals link the tests: the tolerance that decides when a point lies on
 * the polar axis, which must be put back after a change, and the error state, which the centroid
 * routine sets on failure and clears on success.
 */
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "math/ksx_math_3d.h"

namespace {

using namespace KSX_Math_3D;
using V3 = std::array<double, 3>;
constexpr double pi = std::numbers::pi;

// One point per column, with 0-based points moved to 1-based indices. The vertex count is a
// separate argument of the centroid routine, so a test can ask for more points than the matrix
// holds.
ksx::Matrix<double> columns(const std::vector<V3>& pts) {
  ksx::Matrix<double> m(3, static_cast<int>(pts.size()));
  for (int k = 0; k < static_cast<int>(pts.size()); ++k)
    for (int i = 0; i < 3; ++i) m(i + 1, k + 1) = pts[k][i];
  return m;
}

TEST(Math3DCoordinates, CylindricalFromCartesian) {
  // Starting at -1 shows that the zeros below are written by the call. On the axis the angle has
  // no meaning and is reported as 0.
  float rho = -1, phi = -1, z = -1;
  get_cylindr_coord_sp({0, 0, 5}, rho, phi, z);
  EXPECT_EQ(rho, 0.0f);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_EQ(z, 5.0f);

  // Only the first character of the mode counts.
  struct Mode {
    // An empty optional stands for a call without the mode argument, which means radians.
    std::optional<std::string> mode;
    bool degrees;
  };
  // A leading D or d selects degrees. Anything else gives radians, including an empty string and "
  // D", whose first character is a blank.
  const Mode modes[] = {{"D", true},       {"d", true},  {"degrees", true}, {"Dxyz", true},
                        {"R", false},      {"", false},  {" D", false},     {"radians", false},
                        {std::nullopt, false}};
  for (const auto& m : modes) {
    get_cylindr_coord_sp({1, 1, 0}, rho, phi, z, m.mode);
    EXPECT_FLOAT_EQ(rho, std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(phi, m.degrees ? 45.0f : static_cast<float>(pi / 4))
        << (m.mode ? *m.mode : "(absent)");
    double r = 0, p = 0, zz = 0;
    get_cylindr_coord_dp({-1, 0, 2}, r, p, zz, m.mode);
    // The negative x axis gives +180, not -180.
    EXPECT_DOUBLE_EQ(p, m.degrees ? 180.0 : pi);
  }
}

TEST(Math3DCoordinates, ToleranceDecidesPointsOnTheAxis) {
  double rho = 0, phi = 0, z = 0;
  // At the default tolerance of 1e-5 a point 0.0005 away from the axis still has a direction, here
  // 90 degrees.
  get_cylindr_coord_dp({0, 0.0005, 1}, rho, phi, z);
  EXPECT_DOUBLE_EQ(phi, pi / 2);
  set_eps(0.001);
  get_cylindr_coord_dp({0, 0.0005, 1}, rho, phi, z);
  EXPECT_EQ(phi, 0.0);
  // The tolerance affects only the angle; rho keeps its true value instead of being set to 0.
  EXPECT_DOUBLE_EQ(rho, 0.0005);
  // Also the polar-axis test of the spherical conversion: theta = 5e-4 < 1e-3.
  double r = 0, theta = 0;
  get_spheric_coord_dp({0, 0.0005, 1}, r, theta, phi);
  EXPECT_EQ(phi, 0.0);
  // Restored before the repeat below, which shows that the change came from the tolerance alone,
  // and so that later tests see the default.
  set_eps_default();
  get_cylindr_coord_dp({0, 0.0005, 1}, rho, phi, z);
  EXPECT_DOUBLE_EQ(phi, pi / 2);
  get_spheric_coord_dp({0, 0.0005, 1}, r, theta, phi);
  EXPECT_DOUBLE_EQ(phi, pi / 2);
}

TEST(Math3DCoordinates, SphericalFromCartesian) {
  struct Case {
    V3 x;
    bool degrees;
    double r, theta, phi;
  };
  // Covers the ends of the ranges: theta is pi on the negative z axis, the origin gives three
  // zeros, and (-1, -1, 0) has phi = -135 rather than 225. In the last case r = sqrt(1 + 1 + 2) =
  // 2 and cos(theta) = sqrt(2)/2, hence 45.
  const Case cases[] = {
      {{0, 0, -2}, false, 2, pi, 0},     {{0, 0, 0}, false, 0, 0, 0},
      {{1, 0, 0}, false, 1, pi / 2, 0},  {{0, 1, 0}, true, 1, 90, 90},
      {{0, 0, 3}, true, 3, 0, 0},        {{-1, -1, 0}, true, std::sqrt(2.0), 90, -135},
      {{1, 1, std::sqrt(2.0)}, true, 2, 45, 45},
  };
  for (const auto& c : cases) {
    double r = -1, t = -1, p = -1;
    // The optional type is spelled out because a string and std::nullopt have no common type for
    // the conditional operator.
    get_spheric_coord_dp(c.x, r, t, p, c.degrees ? std::optional<std::string>("D") : std::nullopt);
    EXPECT_NEAR(r, c.r, 1e-12);
    EXPECT_NEAR(t, c.theta, 1e-12);
    EXPECT_NEAR(p, c.phi, 1e-12);
    float rs = -1, ts = -1, ps = -1;
    get_spheric_coord_sp({float(c.x[0]), float(c.x[1]), float(c.x[2])}, rs, ts, ps,
                         c.degrees ? std::optional<std::string>("d") : std::nullopt);
    EXPECT_NEAR(rs, c.r, 1e-5);
    // Angles get a wider margin than r: near 135 degrees neighbouring floats are already about
    // 1.5e-5 apart.
    EXPECT_NEAR(ts, c.theta, 1e-4);
    EXPECT_NEAR(ps, c.phi, 1e-4);
  }
}

TEST(Math3DCoordinates, CartesianFromSphericalAndCylindrical) {
  std::array<float, 3> xs{};
  // x = 2 sin(90) cos(180) = -2. The other two components are zero only up to the rounding of the
  // sine and cosine.
  get_cart_from_spher_sp(2, 90, 180, xs, "D");
  EXPECT_NEAR(xs[0], -2.0f, 1e-6);
  EXPECT_NEAR(xs[1], 0.0f, 1e-6);
  EXPECT_NEAR(xs[2], 0.0f, 1e-6);
  V3 x{};
  get_cart_from_spher_dp(2, pi / 2, pi / 2, x);
  EXPECT_NEAR(x[0], 0, 1e-15);
  EXPECT_NEAR(x[1], 2, 1e-15);
  EXPECT_NEAR(x[2], 0, 1e-15);
  // 2 cos(60) = 1 and 2 sin(60) = sqrt(3), while z passes through unchanged and is compared
  // exactly.
  get_cart_from_cylin_dp(2, 60, -1, x, "deg");
  EXPECT_NEAR(x[0], 1, 1e-15);
  EXPECT_NEAR(x[1], std::sqrt(3.0), 1e-15);
  EXPECT_EQ(x[2], -1);
  get_cart_from_cylin_sp(2, static_cast<float>(pi), 4, xs);
  EXPECT_NEAR(xs[0], -2.0f, 1e-6);
  EXPECT_NEAR(xs[1], 0.0f, 1e-6);
  EXPECT_EQ(xs[2], 4.0f);
}

TEST(Math3DCoordinates, RoundTripsReproduceThePoint) {
  const V3 points[] = {{1, 2, 3}, {-0.5, 0.25, -4}, {0, 0, 7}, {-3, 0, 0}, {2, -2, 1e-3}};
  for (const auto& p : points) {
    // Both directions must be given the same mode, since the angles themselves do not carry their
    // unit.
    for (const char* mode : {"D", "R"}) {
      double r, t, f;
      V3 back{};
      get_spheric_coord_dp(p, r, t, f, mode);
      get_cart_from_spher_dp(r, t, f, back, mode);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-12) << mode << i;
      // The cylindrical order is rho, phi, z, so f again receives phi while t now holds z, not
      // theta.
      get_cylindr_coord_dp(p, r, f, t, mode);
      get_cart_from_cylin_dp(r, f, t, back, mode);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-12) << mode << i;

      const std::array<float, 3> ps{float(p[0]), float(p[1]), float(p[2])};
      float rs, tsp, fs;
      std::array<float, 3> bs{};
      get_spheric_coord_sp(ps, rs, tsp, fs, mode);
      get_cart_from_spher_sp(rs, tsp, fs, bs, mode);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(bs[i], ps[i], 1e-5) << mode << i;
      get_cylindr_coord_sp(ps, rs, fs, tsp, mode);
      get_cart_from_cylin_sp(rs, fs, tsp, bs, mode);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(bs[i], ps[i], 1e-5) << mode << i;
    }
  }
}

TEST(Math3DPlanes, PlaneThroughThreePoints) {
  double a, b, c, d;
  get_plane_from_points({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, a, b, c, d);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 0);
  // x + y + z = 1 through its axis intercepts, the normal unnormalised.
  get_plane_from_points({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, a, b, c, d);
  // The normal is (p2 - p1) x (p3 - p1) = (-2, 2, 0) x (-2, 0, 2) = (4, 4, 4), and d = -(4 * 2) =
  // -8 makes the first point satisfy the equation.
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(d, -8);
  // Cleared by hand so that the last check shows colinear points raise no error. A caller
  // recognises them by a zero normal.
  Math3D_Error = false;
  get_plane_from_points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, a, b, c, d);  // colinear
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(d, 0);
  EXPECT_FALSE(Math3D_Error);
}

TEST(Math3DCentroid, CircleCentreOfThreePoints) {
  V3 c{}, g{};
  // c receives the centre of the circle and g the plain average, here (0, 1/3, 0), so the two
  // cannot be confused.
  get_centroid_coord(3, columns({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}), c, g);
  EXPECT_FALSE(Math3D_Error);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], 0.0, 1e-12);
  EXPECT_NEAR(g[0], 0.0, 1e-15);
  EXPECT_NEAR(g[1], 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(g[2], 0.0, 1e-15);

  // A tilted triangle: the circumcentre is equidistant from the three points and in their plane.
  const V3 p1{1, 2, 0.5}, p2{3, -1, 2}, p3{0.5, 0, 4};
  get_centroid_coord(3, columns({p1, p2, p3}), c, g);
  ASSERT_FALSE(Math3D_Error);
  // Captures c by reference and so measures from the centre just computed. Squared distances are
  // enough to test equality.
  auto dist2 = [&](const V3& p) {
    return (p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) +
           (p[2] - c[2]) * (p[2] - c[2]);
  };
  EXPECT_NEAR(dist2(p1), dist2(p2), 1e-10);
  EXPECT_NEAR(dist2(p1), dist2(p3), 1e-10);
  double a, b, cc, d;
  get_plane_from_points(p1, p2, p3, a, b, cc, d);
  // The normal is not of unit length (about 12 here), so this residual is the distance from the
  // plane times that length.
  EXPECT_NEAR(a * c[0] + b * c[1] + cc * c[2] + d, 0.0, 1e-10);
}

TEST(Math3DCentroid, SphereCentreOfManyPoints) {
  std::vector<V3> cube;
  for (int i = 0; i < 8; ++i) cube.push_back({double(i & 1), double((i >> 1) & 1), double(i >> 2)});
  V3 c{}, g{};
  get_centroid_coord(8, columns(cube), c, g);
  EXPECT_FALSE(Math3D_Error);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(c[i], 0.5, 1e-12);
    EXPECT_NEAR(g[i], 0.5, 1e-12);
  }
  // Points of one sphere, unevenly spread: the fit finds its centre, the average does not.
  const V3 o{1, 2, 3};
  // Each point is at distance 2 from o; for the last one, sqrt(2 + 2) = 2. The average is about
  // (1.28, 2.68, 3.4), well away from the centre.
  const std::vector<V3> pts{{3, 2, 3}, {1, 4, 3}, {1, 2, 5}, {-1, 2, 3}, {1 + std::sqrt(2.0), 2 + std::sqrt(2.0), 3}};
  get_centroid_coord(5, columns(pts), c, g);
  ASSERT_FALSE(Math3D_Error);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], o[i], 1e-10);
  EXPECT_GT(std::abs(g[0] - o[0]) + std::abs(g[1] - o[1]), 0.1);
}

TEST(Math3DCentroid, Failures) {
  struct Case {
    int n;
    std::vector<V3> pts;
    const char* message;
  };
  // In the cases with 5e-5 the cross product is 5e-5 * 1e4 = 0.5, large enough to pass the plane
  // test, so the check for nearly equal points answers. Exactly repeated points give a zero
  // product and stop at the plane test. Four points in one plane fix no single sphere. Texts are
  // compared letter by letter, so a new wording must be changed here as well.
  const Case cases[] = {
      {2, {{0, 0, 0}, {1, 0, 0}}, "Centroid calculation needs 3 vertives as minimum"},
      {3, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, "Imposible to define a Plane with the three given points"},
      {3, {{1, 2, 3}, {1, 2, 3}, {4, 0, 1}}, "Imposible to define a Plane with the three given points"},
      {3, {{0, 0, 0}, {5e-5, 0, 0}, {0, 1e4, 0}}, "Check your points! Seems that two of them are equal"},
      {3, {{0, 0, 0}, {0, 1e4, 0}, {5e-5, 0, 0}}, "Check your points! Seems that two of them are equal"},
      {4, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, "Determinant is singular to calculate Centroid point"},
      {5, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, "The number of vertices exceeds the size of the vertex array"},
  };
  for (const auto& k : cases) {
    // The nines show that a failed call overwrites both results with zeros instead of leaving them
    // as they were.
    V3 c{9, 9, 9}, g{9, 9, 9};
    get_centroid_coord(k.n, columns(k.pts), c, g);
    EXPECT_TRUE(Math3D_Error) << k.message;
    EXPECT_EQ(Math3D_Error_Text, k.message);
    EXPECT_EQ(c, (V3{0, 0, 0})) << k.message;
    EXPECT_EQ(g, (V3{0, 0, 0})) << k.message;
  }
  // The next successful call clears the state.
  V3 c{}, g{};
  get_centroid_coord(3, columns({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}), c, g);
  EXPECT_FALSE(Math3D_Error);
  EXPECT_EQ(Math3D_Error_Text, "");
}

}  // namespace
