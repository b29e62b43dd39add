// Splines, derivatives, smoothing and sorting of curves, against the functions they sample.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graviel/calc/curve_math.h"

namespace {

using namespace graviel;

// A straight line has zero second derivative everywhere, so the spline must give it back exactly,
// whatever the knot spacing. The knots are uneven, so a formula that assumes equal steps would
// fail. Of the probes, 0.0 and 8.0 lie beyond the knots 1 to 6 and check that the end pieces are
// extended.
TEST(GravielCurves, SplineOfALineIsTheLineAlsoOutsideTheTable) {
  std::vector<double> x{1.0, 2.0, 3.5, 4.0, 6.0}, y, y2(5);
  for (double v : x) y.push_back(3.0 * v - 2.0);
  derivee_seconde(x.data(), y.data(), 5, y2.data());
  for (double v : y2) EXPECT_NEAR(v, 0.0, 1e-12);
  for (double xv : {0.0, 1.7, 3.9, 5.2, 8.0}) {
    double yv = 0.0;
    splint(x.data(), y.data(), 5, y2.data(), xv, yv);
    EXPECT_NEAR(yv, 3.0 * xv - 2.0, 1e-12) << xv;
    interpolation_cubic_spline(x.data(), y.data(), 5, xv, yv);
    EXPECT_NEAR(yv, 3.0 * xv - 2.0, 1e-12) << xv;
  }
  std::vector<double> dy(5);
  derivee_premiere(x.data(), y.data(), 5, dy.data(), y2.data());
  for (double v : dy) EXPECT_NEAR(v, 3.0, 1e-12);
}

TEST(GravielCurves, SplineAndDerivativeFollowASmoothCurve) {
  // A fine sampling of sin: the spline and its centred derivative approach sin and cos.
  const int n = 200;
  std::vector<double> x(n), y(n), y2(n), dy(n);
  for (int i = 0; i < n; ++i) x[i] = 0.02 * i, y[i] = std::sin(x[i]);
  derivee_seconde(x.data(), y.data(), n, y2.data());
  // These abscissae fall between knots (0.513 lies between 0.50 and 0.52), so a table value cannot
  // pass for an interpolated one.
  for (double xv : {0.513, 1.777, 3.001}) {
    double yv = 0.0;
    splint(x.data(), y.data(), n, y2.data(), xv, yv);
    EXPECT_NEAR(yv, std::sin(xv), 1e-6);
  }
  derivee_premiere(x.data(), y.data(), n, dy.data(), y2.data());
  // Ten points at each end are left out. At the last one, x = 3.98, the second derivative of sin
  // is about 0.74, so a spline with zero curvature at its ends departs from sin there.
  for (int i = 10; i < n - 10; i += 37) EXPECT_NEAR(dy[i], std::cos(x[i]), 1e-4) << i;
}

TEST(GravielCurves, SplintKeepsItsResultOnCoincidentKnots) {
  std::vector<double> x{1.0, 1.0, 2.0}, y{1.0, 2.0, 5.0}, y2(3, 0.0);
  double yv = -7.0;
  // The abscissa 0.5 comes before the first two knots, which are both 1.0, so its interval has
  // zero width. The start value -7 equals no ordinate, which shows that yv was not written.
  splint(x.data(), y.data(), 3, y2.data(), 0.5, yv);
  EXPECT_EQ(yv, -7.0);
}

TEST(GravielCurves, SmoothingUsesTheNeighbourWeights) {
  // A constant stays constant, also at the ends.
  std::vector<double> c(12, 4.5);
  smoothing_proc(c.data(), 12, 3);
  for (double v : c) EXPECT_NEAR(v, 4.5, 1e-12);
  // One pass on a spike of 32 at point 8 of 15.
  std::vector<double> s(15, 0.0);
  // The centre has no weight of its own, so the spike drops to 0 and its neighbours get 32 * 10/32
  // = 10, then 5, then 1.
  s[7] = 32.0;
  smoothing_proc(s.data(), 15, 1);
  const std::vector<double> want{0, 0, 0, 0, 1, 5, 10, 0, 10, 5, 1, 0, 0, 0, 0};
  for (int i = 0; i < 15; ++i) EXPECT_NEAR(s[i], want[i], 1e-12) << i;
  // Two passes equal the direct weighted sum applied twice to the old values.
  std::vector<double> r(10), direct(10);
  for (int i = 0; i < 10; ++i) r[i] = (i * 7 % 5) + 0.1 * i * i;
  direct = r;
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass reads the copy and writes to w; working in place would feed already smoothed
    // points into their neighbours.
    std::vector<double> a = direct, w(10);
    auto at = [&](int i) { return a[i - 1]; };
    for (int i = 4; i <= 7; ++i)
      w[i - 1] = (at(i - 3) + 5 * at(i - 2) + 10 * at(i - 1) + 10 * at(i + 1) + 5 * at(i + 2) +
                  at(i + 3)) / 32.0;
    // Near an end the missing neighbours are dropped and the divisor is the sum of the weights
    // left, 10 + 5 + 1 = 16 here, which keeps a constant unchanged.
    w[0] = (10 * at(2) + 5 * at(3) + at(4)) / 16.0;
    w[1] = (10 * (at(1) + at(3)) + 5 * at(4) + at(5)) / 26.0;
    w[2] = (5 * (at(1) + at(5)) + 10 * (at(2) + at(4)) + at(6)) / 31.0;
    w[9] = (10 * at(9) + 5 * at(8) + at(7)) / 16.0;
    w[8] = (10 * (at(10) + at(8)) + 5 * at(7) + at(6)) / 26.0;
    w[7] = (5 * (at(10) + at(6)) + 10 * (at(9) + at(7)) + at(5)) / 31.0;
    direct = w;
  }
  smoothing_proc(r.data(), 10, 2);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(r[i], direct[i], 1e-12) << i;
  // No pass leaves the data as they are.
  std::vector<double> z{1, 2, 3, 4, 5, 6, 7};
  smoothing_proc(z.data(), 7, 0);
  EXPECT_EQ(z[3], 4.0);
}

TEST(GravielCurves, SortCarriesTheCompanionArrays) {
  // Each companion value follows from its x (10x, x/10, -x), so a row that loses its partner shows
  // up.
  std::vector<double> x{3, 1, 2}, y{30, 10, 20}, a{0.3, 0.1, 0.2}, b{-3, -1, -2};
  std::vector<std::string> labels{"c", "a", "b"};
  classement_par_ordre_croissant(x.data(), y.data(), 3, labels.data(), a.data(), b.data());
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(y, (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(labels, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(a, (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_EQ(b, (std::vector<double>{-1, -2, -3}));
  std::vector<double> x2{2, 1}, y2{20, 10};
  // The labels and the two extra columns may be omitted; y still moves with x.
  classement_par_ordre_croissant(x2.data(), y2.data(), 2);
  EXPECT_EQ(y2, (std::vector<double>{10, 20}));
}

}  // namespace
