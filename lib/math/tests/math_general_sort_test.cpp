// Tests of the sorts, splines, smoothing and exchanges of KSX_Math_General.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"

using namespace KSX_Math_General;

namespace {

class MathGeneralSort : public ::testing::Test {
 protected:
  void SetUp() override { init_err_mathgen(); }
  void TearDown() override { init_err_mathgen(); }
};

// indx(1..n) is a permutation of 1..n giving non-decreasing keys.
template <class T>
::testing::AssertionResult sorts(const std::vector<T>& arr, int n, const std::vector<int>& indx) {
  std::vector<int> seen(static_cast<std::size_t>(n), 0);
  for (int k = 0; k < n; ++k) {
    const int p = indx[static_cast<std::size_t>(k)];
    if (p < 1 || p > n || seen[static_cast<std::size_t>(p - 1)]++)
      return ::testing::AssertionFailure() << "not a permutation at " << k + 1;
    if (k > 0 && arr[static_cast<std::size_t>(p - 1)] <
                     arr[static_cast<std::size_t>(indx[static_cast<std::size_t>(k - 1)] - 1)])
      return ::testing::AssertionFailure() << "keys decrease at " << k + 1;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(MathGeneralSort, IndexSortSmallCases) {
  std::vector<int> indx(3, 0);
  sort_r({3.0, 1.0, 2.0}, 3, indx);
  EXPECT_EQ(indx, (std::vector<int>{2, 3, 1}));
  EXPECT_FALSE(MathGen_Error);

  const std::vector<double> equal(8, 4.5);
  sort_r(equal, 8, indx);  // indx grows to 8
  ASSERT_EQ(indx.size(), 8u);
  EXPECT_TRUE(sorts(equal, 8, indx));

  // n = 0 leaves indx untouched and clears the state.
  MathGen_Error = true;
  MathGen_Error_Text = " old failure";
  std::vector<int> keep{7, 7};
  sort_i({5, 4}, 0, keep);
  EXPECT_EQ(keep, (std::vector<int>{7, 7}));
  EXPECT_FALSE(MathGen_Error);
  EXPECT_EQ(MathGen_Error_Text, "");

  // Only the first n elements are sorted; indx beyond n is not touched.
  std::vector<int> part(5, -1);
  sort_i({9, 3, 5, 1, 0}, 3, part);
  EXPECT_EQ(part, (std::vector<int>{2, 3, 1, -1, -1}));

  std::vector<int> one;
  sort_i({42}, 1, one);
  EXPECT_EQ(one, (std::vector<int>{1}));
}

TEST_F(MathGeneralSort, IndexSortLargeInputs) {
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> small(-20, 20);
  std::uniform_int_distribution<int> wide(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  std::uniform_real_distribution<double> real(-1e3, 1e3);
  for (int n : {2, 7, 8, 9, 15, 100, 1000, 5000}) {
    std::vector<int> a(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
    std::vector<double> r(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      a[static_cast<std::size_t>(k)] = small(gen);  // many ties
      b[static_cast<std::size_t>(k)] = wide(gen);
      r[static_cast<std::size_t>(k)] = real(gen);
    }
    std::vector<int> indx;
    sort_i(a, n, indx);
    EXPECT_TRUE(sorts(a, n, indx)) << n;
    sort_i(b, n, indx);
    EXPECT_TRUE(sorts(b, n, indx)) << n;
    sort_r(r, n, indx);
    EXPECT_TRUE(sorts(r, n, indx)) << n;
    // Ordered and reversed input.
    std::sort(r.begin(), r.end());
    sort_r(r, n, indx);
    EXPECT_TRUE(sorts(r, n, indx)) << n;
    std::reverse(r.begin(), r.end());
    sort_r(r, n, indx);
    EXPECT_TRUE(sorts(r, n, indx)) << n;
  }
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralSort, IndexSortWithUnorderedValuesStaysInside) {
  // NaN defeats the comparisons; the sort must still give a permutation and stay in indx.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> real(0.0, 1.0);
  for (int n : {8, 20, 300}) {
    std::vector<double> r(static_cast<std::size_t>(n));
    for (double& v : r) v = real(gen) < 0.3 ? std::nan("") : real(gen);
    std::vector<int> indx;
    sort_r(r, n, indx);
    std::vector<int> sorted_indx = indx;
    std::sort(sorted_indx.begin(), sorted_indx.end());
    for (int k = 0; k < n; ++k) ASSERT_EQ(sorted_indx[static_cast<std::size_t>(k)], k + 1) << n;
  }
}

TEST_F(MathGeneralSort, IndexSortRefusesCountBeyondArray) {
  std::vector<int> indx{5, 5, 5};
  sort_i({3, 2}, 3, indx);
  EXPECT_FALSE(MathGen_Error);
  EXPECT_TRUE(MathGen_Error_Text.empty());
  EXPECT_EQ(indx, (std::vector<int>{5, 5, 5}));
}

TEST_F(MathGeneralSort, SortStrings) {
  std::vector<std::string> fruit{"pear", "apple", "fig"};
  sort_strings(fruit);
  EXPECT_EQ(fruit, (std::vector<std::string>{"apple", "fig", "pear"}));

  std::vector<std::string> single{"only"};
  sort_strings(single);
  EXPECT_EQ(single, (std::vector<std::string>{"only"}));
  std::vector<std::string> none;
  sort_strings(none);
  EXPECT_TRUE(none.empty());

  // Blank-padded comparison by character codes: a tab sorts before the padding blank, and
  // upper case before lower case.
  std::vector<std::string> t{"ab", "ab\t", "Ab", "a", "ab!", ""};
  sort_strings(t);
  EXPECT_EQ(t, (std::vector<std::string>{"", "Ab", "a", "ab\t", "ab", "ab!"}));

  std::mt19937 gen(99);
  std::uniform_int_distribution<int> letter('a', 'e');
  std::vector<std::string> many(500);
  for (std::string& s : many) {
    s.assign(static_cast<std::size_t>(letter(gen) - 'a' + 1), ' ');
    for (char& c : s) c = static_cast<char>(letter(gen));
  }
  std::vector<std::string> expected = many;
  std::sort(expected.begin(), expected.end());
  sort_strings(many);
  EXPECT_EQ(many, expected);
  sort_strings(many);  // already ordered
  EXPECT_EQ(many, expected);
}

TEST_F(MathGeneralSort, PartitionMarker) {
  std::vector<std::string> a{"pear", "apple", "fig"};
  int marker = 0;
  partition(a, marker);
  EXPECT_EQ(marker, 3);
  EXPECT_EQ(a[2], "pear");
  std::vector<std::string> b{"m", "z", "a", "q", "b", "m", "c"};
  partition(b, marker);
  ASSERT_GE(marker, 2);
  ASSERT_LE(marker, 7);
  for (int i = 0; i < marker - 1; ++i)
    for (int j = marker - 1; j < 7; ++j) EXPECT_LE(b[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(j)]);
}

std::vector<double> tabulate(const std::vector<double>& x, const std::function<double(double)>& f) {
  std::vector<double> y;
  for (double v : x) y.push_back(f(v));
  return y;
}

double eval(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& y2,
            double at) {
  double v = 0.0;
  splint(x, y, y2, static_cast<int>(x.size()), at, v);
  return v;
}

TEST_F(MathGeneralSort, SplinesReproduceWhatTheyShould) {
  const std::vector<double> x{0.0, 0.5, 1.7, 2.0, 3.1, 4.0};
  const int n = static_cast<int>(x.size());
  const std::vector<double> probes{-0.5, 0.0, 0.3, 1.0, 1.85, 2.7, 4.0, 4.6};
  std::vector<double> y2;

  // Natural spline on a line is the line, also when extrapolated.
  auto line = [](double v) { return 2.0 - 0.75 * v; };
  const std::vector<double> yl = tabulate(x, line);
  spline(x, yl, n, 1e31, 1e31, y2);
  for (double v : y2) EXPECT_NEAR(v, 0.0, 1e-12);
  for (double p : probes) EXPECT_NEAR(eval(x, yl, y2, p), line(p), 1e-12) << p;

  // With the true end slopes a cubic spline reproduces quadratic and cubic data.
  auto quad = [](double v) { return 1.0 + v - 0.5 * v * v; };
  const std::vector<double> yq = tabulate(x, quad);
  spline(x, yq, n, 1.0, 1.0 - 4.0, y2);
  for (double v : y2) EXPECT_NEAR(v, -1.0, 1e-12);
  for (double p : probes) EXPECT_NEAR(eval(x, yq, y2, p), quad(p), 1e-12) << p;
  auto cubic = [](double v) { return v * v * v - 2.0 * v; };
  const std::vector<double> yc = tabulate(x, cubic);
  spline(x, yc, n, -2.0, 3.0 * 16.0 - 2.0, y2);
  for (double p : probes) EXPECT_NEAR(eval(x, yc, y2, p), cubic(p), 1e-11) << p;

  // Natural ends have zero curvature; the spline passes through every tabulated point.
  const std::vector<double> ys{0.0, 1.0, -1.0, 2.0, 0.5, 0.0};
  spline(x, ys, n, 2e30, 5e30, y2);
  EXPECT_EQ(y2[0], 0.0);
  EXPECT_NEAR(y2[static_cast<std::size_t>(n - 1)], 0.0, 1e-15);
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(eval(x, ys, y2, x[static_cast<std::size_t>(i)]), ys[static_cast<std::size_t>(i)], 1e-12);
  // One end natural, the other clamped: the slope there is the one given.
  spline(x, ys, n, 1e31, 0.25, y2);
  EXPECT_EQ(y2[0], 0.0);
  const double h = 1e-6;
  EXPECT_NEAR((eval(x, ys, y2, 4.0) - eval(x, ys, y2, 4.0 - h)) / h, 0.25, 1e-4);

  // Two points: the straight line through them.
  const std::vector<double> x2{1.0, 3.0}, y2pts{5.0, 1.0};
  spline(x2, y2pts, 2, 1e31, 1e31, y2);
  for (double p : {0.0, 1.0, 2.0, 2.5, 3.0, 4.0}) EXPECT_NEAR(eval(x2, y2pts, y2, p), 7.0 - 2.0 * p, 1e-12);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralSort, SplineDegenerateTables) {
  // A single point: no curvature, the value everywhere.
  std::vector<double> y2{9.0};
  spline({2.0}, {3.0}, 1, 0.0, 0.0, y2);
  EXPECT_EQ(y2[0], 0.0);
  double y = 0.0;
  splint({2.0}, {3.0}, {0.0}, 1, 10.0, y);
  EXPECT_EQ(y, 3.0);
  splint({}, {}, {}, 0, 1.0, y);
  EXPECT_EQ(y, 0.0);
  // Two equal abscissae bracketing x: the mean of their ordinates, not a division by zero.
  splint({1.0, 1.0}, {2.0, 4.0}, {0.0, 0.0}, 2, 1.0, y);
  EXPECT_EQ(y, 3.0);
  EXPECT_FALSE(MathGen_Error);

  // Counts beyond the tables are refused, without a report.
  std::vector<double> out;
  spline({0.0, 1.0}, {0.0, 1.0}, 3, 1e31, 1e31, out);
  EXPECT_FALSE(MathGen_Error);
  EXPECT_TRUE(out.empty());
  init_err_mathgen();
  splint({0.0, 1.0}, {0.0, 1.0}, {0.0}, 2, 0.5, y);
  EXPECT_FALSE(MathGen_Error);
  init_err_mathgen();
  second_derivative({0.0, 1.0}, {0.0, 1.0, 2.0}, 3, out);
  EXPECT_FALSE(MathGen_Error);
  init_err_mathgen();
  first_derivative({0.0, 1.0, 2.0}, {0.0, 1.0, 2.0}, 3, {0.0, 0.0}, out);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralSort, DerivativesOfTabulatedCurves) {
  const std::vector<double> x{0.0, 1.0, 1.5, 3.0, 4.0, 6.0};
  const int n = static_cast<int>(x.size());
  const std::vector<double> yl = tabulate(x, [](double v) { return 3.0 * v - 1.0; });
  std::vector<double> d2, d1;
  second_derivative(x, yl, n, d2);
  ASSERT_EQ(d2.size(), x.size());
  for (double v : d2) EXPECT_NEAR(v, 0.0, 1e-12);
  first_derivative(x, yl, n, d2, d1);
  ASSERT_EQ(d1.size(), x.size());
  for (double v : d1) EXPECT_NEAR(v, 3.0, 1e-12);

  // On a quadratic with exact end slopes, the central difference over one step is exact,
  // including at the last point where the end cubic is extrapolated.
  const std::vector<double> yq = tabulate(x, [](double v) { return v * v; });
  spline(x, yq, n, 0.0, 12.0, d2);
  first_derivative(x, yq, n, d2, d1);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(d1[static_cast<std::size_t>(i)], 2.0 * x[static_cast<std::size_t>(i)], 1e-11) << i;

  // The ends of second_derivative take the slopes of the end intervals.
  const std::vector<double> ys{0.0, 1.0, 0.0, 2.0, 1.0, 3.0};
  second_derivative(x, ys, n, d2);
  const double h = 1e-6;
  EXPECT_NEAR((eval(x, ys, d2, h) - eval(x, ys, d2, 0.0)) / h, 1.0, 1e-4);
  EXPECT_NEAR((eval(x, ys, d2, 6.0) - eval(x, ys, d2, 6.0 - h)) / h, 1.0, 1e-4);

  // A repeated abscissa gives a zero derivative there instead of a division by zero.
  const std::vector<double> xr{0.0, 1.0, 1.0, 2.0};
  const std::vector<double> yr{0.0, 1.0, 1.0, 2.0};
  first_derivative(xr, yr, 4, {0.0, 0.0, 0.0, 0.0}, d1);
  EXPECT_EQ(d1[1], 0.0);
  for (double v : d1) EXPECT_TRUE(std::isfinite(v));
  // One point.
  std::vector<double> d1one{5.0}, d2one{5.0};
  second_derivative({1.0}, {2.0}, 1, d2one);
  first_derivative({1.0}, {2.0}, 1, d2one, d1one);
  EXPECT_EQ(d2one[0], 0.0);
  EXPECT_EQ(d1one[0], 0.0);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralSort, Smoothing) {
  std::vector<double> c(9, 2.5);
  smoothingvec(c, 9, 3);
  for (double v : c) EXPECT_NEAR(v, 2.5, 1e-15);

  const std::vector<double> impulse{0, 0, 0, 1, 0, 0, 0};
  std::vector<double> ys;
  smoothingvec(impulse, 7, 1, ys);
  ASSERT_EQ(ys.size(), 7u);
  const std::vector<double> expected{1.0 / 16, 5.0 / 26, 10.0 / 31, 0.0, 10.0 / 31, 5.0 / 26, 1.0 / 16};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(ys[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 1e-15) << i;
  // With ys, y stays as it was and more passes give the same single pass.
  std::vector<double> ys3;
  smoothingvec(impulse, 7, 3, ys3);
  EXPECT_EQ(ys3, ys);

  // In place, each pass works on the result of the previous one.
  std::vector<double> twice = impulse;
  smoothingvec(twice, 7, 2);
  std::vector<double> second;
  smoothingvec(ys, 7, 1, second);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(twice[static_cast<std::size_t>(i)], second[static_cast<std::size_t>(i)], 1e-15);

  // niter < 1 changes nothing; elements beyond n are not touched.
  std::vector<double> same = impulse;
  smoothingvec(same, 7, 0);
  EXPECT_EQ(same, impulse);
  std::vector<double> untouched{7.0};
  smoothingvec(impulse, 7, 0, untouched);
  EXPECT_EQ(untouched, std::vector<double>{7.0});
  std::vector<double> longer{0, 0, 0, 1, 0, 0, 0, 50, 60};
  smoothingvec(longer, 7, 1);
  EXPECT_EQ(longer[7], 50.0);
  EXPECT_EQ(longer[8], 60.0);
  EXPECT_NEAR(longer[0], 1.0 / 16, 1e-15);

  // Six points are enough for every weight; fewer are left as they are.
  std::vector<double> six{1, 2, 3, 4, 5, 6};
  smoothingvec(six, 6, 1);
  EXPECT_NEAR(six[2], (10.0 * (2 + 4) + 5.0 * (1 + 5) + 6) / 31.0, 1e-14);
  EXPECT_NEAR(six[3], (10.0 * (5 + 3) + 5.0 * (6 + 2) + 1) / 31.0, 1e-14);
  std::vector<double> five{1, 5, 2, 8, 3};
  smoothingvec(five, 5, 2);
  EXPECT_EQ(five, (std::vector<double>{1, 5, 2, 8, 3}));
  std::vector<double> five_out;
  smoothingvec(five, 5, 1, five_out);
  EXPECT_EQ(five_out, five);
  EXPECT_FALSE(MathGen_Error);

  smoothingvec(five, 6, 1);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralSort, Exchanges) {
  int i1 = 1, i2 = 2;
  swap_i(i1, i2);
  EXPECT_EQ(i1, 2);
  EXPECT_EQ(i2, 1);
  double r1 = 1.5, r2 = -2.5;
  swap_r(r1, r2);
  EXPECT_EQ(r1, -2.5);
  masked_swap_r(r1, r2, false);
  EXPECT_EQ(r1, -2.5);
  masked_swap_r(r1, r2, true);
  EXPECT_EQ(r1, 1.5);
  EXPECT_EQ(r2, -2.5);
  std::complex<double> c1{1, 2}, c2{3, 4};
  swap_c(c1, c2);
  EXPECT_EQ(c1, std::complex<double>(3, 4));

  std::vector<int> iv1{1, 2, 3}, iv2{4, 5, 6};
  swap_iv(iv1, iv2);
  EXPECT_EQ(iv1, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(iv2, (std::vector<int>{1, 2, 3}));
  std::vector<std::complex<double>> cv1{{1, 1}}, cv2{{2, 2}};
  swap_cv(cv1, cv2);
  EXPECT_EQ(cv1[0], std::complex<double>(2, 2));

  std::vector<double> a{1, 2, 3}, b{10, 20, 30};
  masked_swap_rv(a, b, {true, false, true});
  EXPECT_EQ(a, (std::vector<double>{10, 2, 30}));
  EXPECT_EQ(b, (std::vector<double>{1, 20, 3}));
  swap_rv(a, b);
  EXPECT_EQ(a, (std::vector<double>{1, 20, 3}));

  // Matrices keep their own bounds; elements are exchanged by position.
  ksx::Array<double, 2> m1(ksx::Bounds{0, 1}, ksx::Bounds{0, 1});
  ksx::Matrix<double> m2(2, 2);
  m1(0, 0) = 1, m1(1, 0) = 2, m1(0, 1) = 3, m1(1, 1) = 4;
  m2(1, 1) = 5, m2(2, 1) = 6, m2(1, 2) = 7, m2(2, 2) = 8;
  swap_rm(m1, m2);
  EXPECT_EQ(m1(1, 0), 6.0);
  EXPECT_EQ(m2(1, 2), 3.0);
  EXPECT_EQ(m1.lbound(1), 0);
  ksx::Matrix<char> mask(2, 2);
  mask(1, 2) = 1;
  masked_swap_rm(m1, m2, mask);
  EXPECT_EQ(m1(0, 1), 3.0);
  EXPECT_EQ(m2(1, 2), 7.0);
  EXPECT_EQ(m1(0, 0), 5.0);
  ksx::Matrix<int> im1(1, 2), im2(1, 2);
  im1(1, 2) = 9;
  swap_im(im1, im2);
  EXPECT_EQ(im2(1, 2), 9);
  ksx::Matrix<std::complex<double>> cm1(1, 1), cm2(1, 1);
  cm1(1, 1) = {0, 1};
  swap_cm(cm1, cm2);
  EXPECT_EQ(cm2(1, 1), std::complex<double>(0, 1));
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralSort, ExchangesOfDifferentShapesChangeNothing) {
  std::vector<double> a{1, 2}, b{3, 4, 5};
  swap_rv(a, b);
  EXPECT_FALSE(MathGen_Error);
  EXPECT_EQ(a, (std::vector<double>{1, 2}));
  EXPECT_EQ(b, (std::vector<double>{3, 4, 5}));
  init_err_mathgen();
  std::vector<double> c{6, 7};
  masked_swap_rv(a, c, {true});
  EXPECT_FALSE(MathGen_Error);
  EXPECT_EQ(a, (std::vector<double>{1, 2}));
  init_err_mathgen();
  ksx::Matrix<int> m1(2, 3), m2(3, 2);
  m1(1, 1) = 1;
  swap_im(m1, m2);
  EXPECT_FALSE(MathGen_Error);
  EXPECT_EQ(m1(1, 1), 1);
  init_err_mathgen();
  ksx::Matrix<double> r1(2, 2), r2(2, 2);
  masked_swap_rm(r1, r2, ksx::Matrix<char>(2, 1));
  EXPECT_FALSE(MathGen_Error);
}

}  // namespace
