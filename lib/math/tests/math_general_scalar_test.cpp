// Tests of the scalar, integer and vector helpers of KSX_Math_General.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <numeric>
#include <numbers>
#include <vector>

#include "math/ksx_math_general.h"

using namespace KSX_Math_General;

namespace {

// Every test starts and ends with a cleared error state and the default tolerance, because
// MathGen_Error, MathGen_Error_Text and MathGen_Eps are shared by the whole program. Tests change
// them freely, for example with set_epsg(1.0e-8), and a value left behind would alter the results
// of zbelongn or negligibler in the next test.
class MathGeneralScalar : public ::testing::Test {
 protected:
  void SetUp() override {
    init_err_mathgen();
    set_epsg_default();
  }
  void TearDown() override {
    init_err_mathgen();
    set_epsg_default();
  }
};

// Builds a matrix from values listed row by row, since the matrix is indexed from 1 and by_rows
// from 0: in a 2 x 2 matrix, element (2, 1) comes from index (2 - 1) * 2 + 1 - 1 = 2. The list
// must hold at least rows * cols values, because the subscript is not checked.
ksx::Matrix<double> matrix_of(int rows, int cols, const std::vector<double>& by_rows) {
  ksx::Matrix<double> m(rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) m(i, j) = by_rows[static_cast<std::size_t>((i - 1) * cols + j - 1)];
  return m;
}

TEST_F(MathGeneralScalar, StateAndTolerance) {
  // The state is made dirty first; SetUp has already cleared it, so otherwise the checks below
  // would pass even if init_err_mathgen did nothing.
  MathGen_Error = true;
  MathGen_Error_Text = " something failed";
  init_err_mathgen();
  EXPECT_FALSE(MathGen_Error);
  EXPECT_EQ(MathGen_Error_Text, "");

  // The value lies 1e-6 from 2, inside the default tolerance of 1e-5 but outside 1e-8, so the same
  // call changes its answer once set_epsg has run.
  EXPECT_TRUE(zbelongn(2.000001));
  set_epsg(1.0e-8);
  EXPECT_DOUBLE_EQ(MathGen_Eps, 1.0e-8);
  EXPECT_FALSE(zbelongn(2.000001));
  EXPECT_FALSE(negligibler(1.0e-6));
  set_epsg_default();
  EXPECT_DOUBLE_EQ(MathGen_Eps, 1.0e-5);
  EXPECT_TRUE(negligibler(1.0e-6));
}

TEST_F(MathGeneralScalar, PrimeTable) {
  EXPECT_EQ(Prime_Table[0], 2);
  EXPECT_EQ(Prime_Table[1], 3);
  EXPECT_EQ(Prime_Table[24], 97);
  EXPECT_EQ(Prime_Table[999], 7919);
  // Strictly increasing primes up to index 999, where 7919 is the 1000th prime, leave no room for
  // a missing one. The loop starts at 1 to compare neighbours, so entry 0 relies on the check
  // above.
  for (std::size_t k = 1; k < Prime_Table.size(); ++k) {
    ASSERT_LT(Prime_Table[k - 1], Prime_Table[k]);
    for (int d = 2; d * d <= Prime_Table[k]; ++d) ASSERT_NE(Prime_Table[k] % d, 0) << Prime_Table[k];
  }
}

TEST_F(MathGeneralScalar, InverseTrigonometryClampsOutsideRange) {
  // Exact comparison is meant here: arguments beyond [-1, 1] must give the limit angle itself,
  // where the library function would return NaN. The literal 1.0000001f rounds to the float just
  // above 1, so it is still out of range.
  EXPECT_EQ(acosd_sp(1.0000001f), 0.0f);
  EXPECT_EQ(acosd_sp(-2.0f), 180.0f);
  EXPECT_EQ(acosd_dp(1.5), 0.0);
  EXPECT_EQ(acosd_dp(-1.5), 180.0);
  EXPECT_EQ(asind_dp(-1.5), -90.0);
  EXPECT_EQ(asind_sp(3.0f), 90.0f);
  // The boundary values go through the library function.
  EXPECT_NEAR(acosd_dp(-1.0), 180.0, 1e-12);
  EXPECT_NEAR(acosd_dp(1.0), 0.0, 1e-12);
  EXPECT_NEAR(asind_dp(1.0), 90.0, 1e-12);
  EXPECT_NEAR(acosd_dp(0.5), 60.0, 1e-12);
  EXPECT_FLOAT_EQ(asind_sp(0.5f), 30.0f);
}

TEST_F(MathGeneralScalar, DegreeFunctions) {
  EXPECT_NEAR(cosd_dp(60.0), 0.5, 1e-15);
  EXPECT_NEAR(sind_dp(30.0), 0.5, 1e-15);
  EXPECT_NEAR(tand_dp(45.0), 1.0, 1e-15);
  EXPECT_NEAR(atand_dp(1.0), 45.0, 1e-12);
  // The first argument is y. Both signs matter: the ratio of (-1, -1) is 1, which atand_dp would
  // turn into 45 instead of -135.
  EXPECT_NEAR(atan2d_dp(1.0, -1.0), 135.0, 1e-12);
  EXPECT_NEAR(atan2d_dp(-1.0, -1.0), -135.0, 1e-12);
  EXPECT_FLOAT_EQ(cosd_sp(120.0f), -0.5f);
  EXPECT_FLOAT_EQ(sind_sp(-90.0f), -1.0f);
  EXPECT_FLOAT_EQ(tand_sp(-45.0f), -1.0f);
  EXPECT_FLOAT_EQ(atand_sp(-1.0f), -45.0f);
  EXPECT_FLOAT_EQ(atan2d_sp(1.0f, 0.0f), 90.0f);
}

TEST_F(MathGeneralScalar, PolarAngle) {
  // The members follow the argument order of rtan_dp, y before x. Only radians are stored; the
  // expected degrees are derived from them in the loop.
  struct Case {
    double y, x, radians;
  };
  const double pi = std::numbers::pi;
  // The cases bracket the threshold between 9e-6 and 2e-5. With y = 1 and x = 9e-6 the true angle
  // is about pi/2 - 9e-6, which the 1e-12 tolerance tells apart from pi/2, so x must really be
  // treated as zero. With y = 2e-5 and x = -1 the small angle must survive.
  const Case cases[] = {
      {0.0, 0.0, 0.0},          {1.0, 0.0, pi / 2},        {-1.0, 0.0, -pi / 2},
      {1.0, 1.0, pi / 4},       {-1.0, -1.0, -3 * pi / 4}, {0.0, -1.0, pi},
      {1.0, -std::sqrt(3.0), 5 * pi / 6},
      {9e-6, 9e-6, 0.0},         // both below the fixed threshold
      {1.0, 9e-6, pi / 2},       // x below the threshold
      {2e-5, -1.0, pi - std::atan(2e-5)},
  };
  for (const Case& c : cases) {
    // A value that no case expects, so a call that fails to write its result is noticed.
    double a = -99.0;
    rtan_dp(c.y, c.x, a);
    EXPECT_NEAR(a, c.radians, 1e-12) << c.y << " " << c.x;
    rtan_dp(c.y, c.x, a, "D");
    // The factor is 180 / pi. The tolerance is wider than for radians because the conversion also
    // multiplies the rounding error by about 57.
    EXPECT_NEAR(a, c.radians * 57.29577951308232, 1e-10) << c.y << " " << c.x;
  }
  // Any text in the fourth argument asks for degrees.
  double a = 0.0;
  rtan_dp(1.0, 0.0, a, "radians");
  EXPECT_NEAR(a, 90.0, 1e-12);
  // The threshold does not follow MathGen_Eps.
  set_epsg(1.0);
  // With a tolerance of 1, both coordinates would count as zero if rtan_dp used MathGen_Eps, and
  // the angle would be 0 instead of pi/4.
  rtan_dp(0.5, 0.5, a);
  EXPECT_NEAR(a, pi / 4, 1e-12);
  set_epsg_default();

  float f = 0.0f;
  rtan_sp(-1.0f, -1.0f, f, "deg");
  EXPECT_FLOAT_EQ(f, -135.0f);
  // The variable still holds -135 from the previous call, so an exact 0 shows that the origin case
  // writes its result.
  rtan_sp(0.0f, 0.0f, f, "deg");
  EXPECT_EQ(f, 0.0f);
  rtan_sp(1.0f, 0.0f, f);
  EXPECT_FLOAT_EQ(f, static_cast<float>(pi / 2));
}

TEST_F(MathGeneralScalar, BesselAgreesWithStandardLibrary) {
  EXPECT_EQ(bessj0(0.0), 1.0);
  EXPECT_EQ(bessj1(0.0), 0.0);
  EXPECT_EQ(bessj(5, 0.0), 0.0);
  // Exact equality: for orders 0 and 1 the general routine must return the very same double as the
  // dedicated ones, for negative x too.
  EXPECT_EQ(bessj(0, 2.5), bessj0(2.5));
  EXPECT_EQ(bessj(1, -2.5), bessj1(-2.5));
  // Both sides of the |x| = 8 switch of J0 and J1, and both recurrences of Jn (x <= n, x > n).
  const double xs[] = {1e-4, 0.1, 0.5, 1.0, 2.0, 3.0, 4.5, 7.9, 8.0, 8.1, 10.0, 15.0, 25.0, 40.0};
  for (int n = 0; n <= 8; ++n) {
    for (double x : xs) {
      // The standard function is defined for x >= 0 only, so negative arguments are checked
      // through the parity of the order instead of a second library call.
      const double expected = std::cyl_bessel_j(static_cast<double>(n), x);
      EXPECT_NEAR(bessj(n, x), expected, 2e-7) << "n=" << n << " x=" << x;
      // J(n)(-x) = (-1)^n J(n)(x)
      EXPECT_NEAR(bessj(n, -x), (n % 2 ? -1.0 : 1.0) * expected, 2e-7) << "n=" << n << " x=" << -x;
    }
  }
  EXPECT_NEAR(bessj(2, 1.0), std::cyl_bessel_j(2.0, 1.0), 1e-7);
  EXPECT_NEAR(bessj(2, 3.0), std::cyl_bessel_j(2.0, 3.0), 1e-7);
  // Order 3 with |x| = 2 and |x| = 5 falls on either side of x = n, so the sign rule is tested in
  // both recurrences. The two sides differ only in sign, which allows a far tighter tolerance than
  // the comparison with the library.
  EXPECT_NEAR(bessj(3, -2.0), -bessj(3, 2.0), 1e-15);
  EXPECT_NEAR(bessj(3, -5.0), -bessj(3, 5.0), 1e-15);
  // J20(5) is only about 2.8e-11, so the absolute tolerance of 2e-7 used above would accept even
  // zero. The ratio tests the relative error instead.
  EXPECT_NEAR(bessj(20, 5.0) / std::cyl_bessel_j(20.0, 5.0), 1.0, 1e-6);
  // Negative orders: J(-n) = (-1)^n J(n).
  EXPECT_NEAR(bessj(-3, 2.0), -bessj(3, 2.0), 1e-15);
  EXPECT_NEAR(bessj(-2, 2.0), bessj(2, 2.0), 1e-15);
  EXPECT_NEAR(bessj(-1, 2.0), -bessj1(2.0), 1e-15);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralScalar, Factorial) {
  // The sign of n is dropped, so -5 gives 120. 12! = 479001600 is the largest factorial that fits
  // in a 32-bit int.
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {-1, 1}, {5, 120}, {-5, 120}, {12, 479001600}};
  for (auto [n, f] : cases) EXPECT_EQ(factorial(n), f) << n;
  EXPECT_FALSE(MathGen_Error);
  // 13! = 6227020800 exceeds INT_MAX, so the result saturates and an error is raised. INT_MIN is a
  // case of its own, as its magnitude cannot be held in an int.
  for (int n : {13, -13, INT_MIN, INT_MAX}) {
    // Cleared for each n, so that the flag checked below was set by this call and not by an
    // earlier one.
    init_err_mathgen();
    EXPECT_EQ(factorial(n), INT_MAX) << n;
    EXPECT_TRUE(MathGen_Error) << n;
    EXPECT_FALSE(MathGen_Error_Text.empty());
  }
}

TEST_F(MathGeneralScalar, GreatestCommonDivisor) {
  struct Case {
    int a, b, gcd;
  };
  // The pair (INT_MIN, 6) needs the magnitude 2^31, which an int cannot hold, yet its divisor 2
  // fits and must come back without an error.
  const Case cases[] = {{12, 8, 4},  {5, 3, 1},    {7, 7, 7},   {8, 12, 4},   {1, 1, 1},
                        // outside the positive range: magnitudes, zero gives the other one
                        {0, 6, 6},   {6, 0, 6},    {0, 0, 0},   {-4, 6, 2},   {-4, -6, 2},
                        {4, -6, 2},  {INT_MIN, 6, 2}, {INT_MAX, INT_MAX, INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(pgcd(c.a, c.b), c.gcd) << c.a << " " << c.b;
  EXPECT_FALSE(MathGen_Error);
  // Here the divisor itself is 2^31, so the result saturates at INT_MAX and, unlike the cases
  // above, the error state is set.
  EXPECT_EQ(pgcd(INT_MIN, 0), INT_MAX);  // 2^31 does not fit
  EXPECT_TRUE(MathGen_Error);
}

TEST_F(MathGeneralScalar, LeastCommonMultiple) {
  struct Case {
    int a, b, lcm;
  };
  // A zero gives the other argument, so (0, 5) is 5, where std::lcm would return 0. The last pair
  // has no common factor, and its product 2147441940 is just below INT_MAX = 2147483647.
  const Case cases[] = {{4, 6, 12},  {7, 3, 21},   {1, 9, 9},     {13, 13, 13}, {9, 1, 9},
                        {1, 1, 1},   {13, 11, 143}, {6, 35, 210}, {-4, 6, 12},  {-4, -6, 12},
                        {0, 5, 5},   {5, 0, 5},     {0, 0, 0},
                        {46340, 46341, 2147441940}};
  for (const Case& c : cases) EXPECT_EQ(ppcm(c.a, c.b), c.lcm) << c.a << " " << c.b;
  // Starts at 1 because the two functions agree only for non-zero arguments.
  for (int a = 1; a <= 60; ++a)
    for (int b = 1; b <= 60; ++b) ASSERT_EQ(ppcm(a, b), std::lcm(a, b)) << a << " " << b;
  EXPECT_FALSE(MathGen_Error);
  // The numbers are coprime and their product is 4295032832. Reduced to 32 bits it would be 65536,
  // a believable but wrong answer, so saturation and the error flag are both checked.
  EXPECT_EQ(ppcm(65536, 65537), INT_MAX);
  EXPECT_TRUE(MathGen_Error);
  // Without this reset, the flag from the previous overflow would satisfy the last check.
  init_err_mathgen();
  EXPECT_EQ(ppcm(INT_MAX, INT_MAX - 1), INT_MAX);
  EXPECT_TRUE(MathGen_Error);
}

TEST_F(MathGeneralScalar, CoPrime) {
  // True means that no tried prime divides every element. Any prime divides 0, so {0, 5} shares 5
  // and {0, 0} shares them all, while {1, 0} shares none. An empty vector counts as not coprime.
  EXPECT_FALSE(co_prime(std::vector<int>{2, 4, 6}));
  EXPECT_TRUE(co_prime(std::vector<int>{2, 3}));
  EXPECT_FALSE(co_prime(std::vector<int>{0, 0}));
  EXPECT_TRUE(co_prime(std::vector<int>{1, 0}));
  EXPECT_FALSE(co_prime(std::vector<int>{0, 5}));
  EXPECT_FALSE(co_prime(std::vector<int>{}));
  // Signs play no part: 3 divides -3, 6 and 9, but replacing 9 by 10 leaves no common prime.
  EXPECT_FALSE(co_prime(std::array<int, 3>{-3, 6, 9}));
  EXPECT_TRUE(co_prime(std::array<int, 3>{-3, 6, 10}));
  // The bound limits the primes tried: up to the first prime not below it.
  EXPECT_TRUE(co_prime(std::vector<int>{6, 9}, 2));
  // The only common prime is 3. A bound of 2 stops before it, so the call above answers true,
  // while a bound of 3 reaches it.
  EXPECT_FALSE(co_prime(std::vector<int>{6, 9}, 3));
  // The bound need not be prime: 6 is rounded up to 7, which divides both 14 and 21. A bound of 5
  // is itself a prime, so the search ends there and 7 is missed.
  EXPECT_FALSE(co_prime(std::vector<int>{14, 21}, 6));  // primes 2, 3, 5, 7
  EXPECT_TRUE(co_prime(std::vector<int>{14, 21}, 5));   // primes 2, 3, 5
  // A common prime beyond the table goes unseen (7927 is the prime after 7919).
  EXPECT_TRUE(co_prime(std::vector<int>{7927, 15854}));
  // 7919, at index 999 of the table, is still tried, and 15838 = 2 * 7919.
  EXPECT_FALSE(co_prime(std::vector<int>{7919, 15838}));
}

TEST_F(MathGeneralScalar, CoPrimeVector) {
  std::vector<int> cov;
  int f = 0;
  // The third argument receives the common factor that was divided out, so cov times f gives back
  // the input: 4 * {1, 2, 3} = {4, 8, 12}.
  co_prime_vector(std::vector<int>{4, 8, 12}, cov, &f);
  EXPECT_EQ(cov, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(f, 4);
  co_prime_vector(std::vector<int>{0, 0, 5}, cov, &f);
  EXPECT_EQ(cov, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(f, 5);
  co_prime_vector(std::vector<int>{7919, 0}, cov, &f);
  EXPECT_EQ(cov, (std::vector<int>{7919, 0}));
  EXPECT_EQ(f, 1);
  // The factor is positive and may be composite: 6 is taken out of -12 and 18, the signs stay with
  // the elements and the zero stays zero.
  co_prime_vector(std::vector<int>{-12, 18, 0}, cov, &f);
  EXPECT_EQ(cov, (std::vector<int>{-2, 3, 0}));
  EXPECT_EQ(f, 6);
  co_prime_vector(std::vector<int>{0, 1, 0}, cov, &f);
  EXPECT_EQ(cov, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(f, 1);
  std::array<int, 3> c3{};
  co_prime_vector(std::array<int, 3>{6, -4, 2}, c3);  // factor not wanted
  EXPECT_EQ(c3, (std::array<int, 3>{3, -2, 1}));
  // The output array still holds the previous result, so all three elements must be overwritten.
  co_prime_vector(std::array<int, 3>{49, 7, 0}, c3, &f);
  EXPECT_EQ(c3, (std::array<int, 3>{7, 1, 0}));
  EXPECT_EQ(f, 7);
}

TEST_F(MathGeneralScalar, IntegerWithinTolerance) {
  EXPECT_TRUE(zbelongn(2.000001));
  // The value is 9e-6 above -3. It passes only if the distance is taken to the nearest integer;
  // truncation towards zero would compare it with -2.
  EXPECT_TRUE(zbelongn(-2.999991));
  EXPECT_FALSE(zbelongn(2.5));
  EXPECT_FALSE(zbelongn(-0.5));
  EXPECT_FALSE(zbelongn(1.0e-4));
  // Far outside the range of int, so the test must not depend on converting the value to one.
  EXPECT_TRUE(zbelongn(1.0e12));
  EXPECT_FALSE(zbelongn(std::nan("")));
  EXPECT_TRUE(zbelongv(std::vector<double>{}));
  EXPECT_TRUE(zbelongv(std::array<double, 3>{1.0, -2.0000001, 0.0}));
  EXPECT_FALSE(zbelongv(std::array<double, 3>{1.0, 0.5, 0.0}));
  // With no elements there is nothing to contradict the claim, so an empty matrix counts as
  // integral, like the empty vector above.
  EXPECT_TRUE(zbelongm(ksx::Matrix<double>(0, 3)));
  EXPECT_TRUE(zbelongm(matrix_of(2, 2, {1, 2, 3, -4})));
  EXPECT_FALSE(zbelongm(matrix_of(2, 2, {1, 2, 3, 0.25})));
  std::array<std::array<double, 3>, 3> m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_TRUE(zbelongm(m));
  m[2][1] = 0.5;
  EXPECT_FALSE(zbelongm(m));
  // The modulus decides, not the separate parts: sqrt(6^2 + 7.9^2) is about 9.92, giving 9.92e-6
  // below the tolerance of 1e-5, while 6 and 9 give about 10.8e-6, although each part alone is
  // below it.
  EXPECT_TRUE(negligiblec({6e-6, 7.9e-6}));
  EXPECT_FALSE(negligiblec({6e-6, 9e-6}));
}

TEST_F(MathGeneralScalar, EqualVectorsAndMatrices) {
  // Only the first n elements are compared, so the differing third element matters only when n is
  // 3.
  EXPECT_TRUE(equal_vector_i(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 4}, 2));
  EXPECT_FALSE(equal_vector_i(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 4}, 3));
  EXPECT_TRUE(equal_vector_i(std::vector<int>{}, std::vector<int>{}, 0));
  // Both differences are about 9e-6, just inside the tolerance of 1e-5; the 1e-4 in the next check
  // is outside.
  EXPECT_TRUE(equal_vector_r(std::vector<double>{1.0, 2.0}, std::vector<double>{1.000009, 1.999991}, 2));
  EXPECT_FALSE(equal_vector_r(std::array<double, 3>{0, 0, 1.0}, std::array<double, 3>{0, 0, 1.0001}, 3));
  EXPECT_TRUE(equal_vector_i(std::array<int, 3>{1, 2, 3}, std::array<int, 3>{1, 2, 3}, 3));

  // Few elements are set, but the comparison reads the others as well, so the test relies on both
  // new matrices starting with equal contents.
  ksx::Matrix<int> a(3, 3), b(3, 3);
  a(1, 1) = 1;
  b(1, 1) = 1;
  a(3, 3) = 5;  // outside the leading 2 x 2 block
  EXPECT_TRUE(equal_matrix_i(a, b, 2));
  EXPECT_FALSE(equal_matrix_i(a, b, 3));
  std::array<std::array<int, 3>, 3> r1{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  auto r2 = r1;
  EXPECT_TRUE(equal_matrix_i(r1, r2, 3));
  // Only the sign differs from r1, which a comparison of magnitudes would overlook.
  r2[0][1] = 1;
  EXPECT_FALSE(equal_matrix_i(r1, r2, 3));
  EXPECT_TRUE(equal_matrix_r(matrix_of(2, 2, {1, 2, 3, 4}), matrix_of(2, 2, {1, 2, 3, 4.000005}), 2));
  EXPECT_FALSE(equal_matrix_r(matrix_of(2, 2, {1, 2, 3, 4}), matrix_of(2, 2, {1, 2, 3.1, 4}), 2));
  std::array<std::array<double, 3>, 3> d1{}, d2{};
  d2[2][2] = 1e-6;
  EXPECT_TRUE(equal_matrix_r(d1, d2, 3));
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralScalar, Colinearity) {
  // The ratio comes from the first non-zero element, here the second: 2 to 1, which 4 to 2
  // confirms. In the next check the second vector has a 1 where the first has 0, so no ratio fits.
  EXPECT_TRUE(co_linear_i(std::vector<int>{0, 2, 4}, std::vector<int>{0, 1, 2}, 3));
  EXPECT_FALSE(co_linear_i(std::vector<int>{0, 2, 4}, std::vector<int>{1, 1, 2}, 3));
  // Doubling {1, 2, 3} gives 6 and not 7 in third place; with n = 2 that element is left out and
  // the vectors agree.
  EXPECT_FALSE(co_linear_i(std::vector<int>{1, 2, 3}, std::vector<int>{2, 4, 7}, 3));
  EXPECT_TRUE(co_linear_i(std::vector<int>{1, 2, 3}, std::vector<int>{2, 4, 7}, 2));
  // The ratio may be negative: -3 times {1, 0, -2} is {-3, 0, 6}.
  EXPECT_TRUE(co_linear_i(std::array<int, 3>{-3, 0, 6}, std::array<int, 3>{1, 0, -2}, 3));
  EXPECT_TRUE(co_linear_i(std::vector<int>{}, std::vector<int>{}, 0));
  EXPECT_TRUE(co_linear_r(std::vector<double>{1.0, 0.5}, std::vector<double>{2.0, 1.0}, 2));
  EXPECT_FALSE(co_linear_r(std::array<double, 3>{1.0, 0.5, 0}, std::array<double, 3>{2.0, 1.1, 0}, 3));
  // Elements at or below the tolerance do not give the first position.
  EXPECT_TRUE(co_linear_r(std::array<double, 3>{1e-6, 1.0, 2.0}, std::array<double, 3>{0, 2.0, 4.0}, 3));
  using C = std::complex<double>;
  // The ratio may be complex: 2i / (1 + i) = 1 + i, and (1 + i) * 2 = 2 + 2i matches the second
  // element. Its conjugate 2 - 2i, in the next check, does not.
  EXPECT_TRUE(co_linear_c(std::vector<C>{{1, 1}, {2, 0}}, std::vector<C>{{0, 2}, {2, 2}}, 2));
  EXPECT_FALSE(co_linear_c(std::vector<C>{{1, 1}, {2, 0}}, std::vector<C>{{0, 2}, {2, -2}}, 2));
  // Vectors with no element above the threshold: colinear with each other, not with others.
  EXPECT_TRUE(co_linear_i(std::vector<int>{0, 0}, std::vector<int>{0, 0}, 2));
  EXPECT_TRUE(co_linear_r(std::vector<double>{1e-7, 0}, std::vector<double>{0, -1e-6}, 2));
  EXPECT_FALSE(co_linear_i(std::vector<int>{0, 0}, std::vector<int>{0, 1}, 2));
  EXPECT_TRUE(co_linear_c(std::array<C, 3>{}, std::array<C, 3>{}, 3));
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralScalar, InLimits) {
  ksx::Matrix<int> li(2, 3);
  // Row 1 holds the lower limits and row 2 the upper ones, one column per coordinate: [0, 10],
  // [-5, -1] and the single value [3, 3]. The two checks that follow place coordinates exactly on
  // the limits, which belong to the range.
  li(1, 1) = 0, li(2, 1) = 10, li(1, 2) = -5, li(2, 2) = -1, li(1, 3) = 3, li(2, 3) = 3;
  EXPECT_TRUE(in_limits_int(3, li, {0, -1, 3}));
  EXPECT_TRUE(in_limits_int(3, li, {10, -5, 3}));
  EXPECT_FALSE(in_limits_int(3, li, {11, -5, 3}));
  EXPECT_FALSE(in_limits_int(3, li, {5, -3, 4}));
  EXPECT_TRUE(in_limits_int(2, li, {5, -3, 4}));  // only the first n are checked
  // With n zero or negative no coordinate is checked, so the answer is true even for an empty
  // vector.
  EXPECT_TRUE(in_limits_int(0, li, {}));
  EXPECT_TRUE(in_limits_int(-1, li, {}));
  ksx::Matrix<double> ld(2, 1);
  ld(1, 1) = 0.5, ld(2, 1) = 1.5;
  EXPECT_TRUE(in_limits_dp(1, ld, {1.5}));
  EXPECT_FALSE(in_limits_dp(1, ld, {1.5000001}));  // no tolerance
  ksx::Matrix<float> ls(2, 1);
  ls(1, 1) = -1.0f, ls(2, 1) = 1.0f;
  EXPECT_TRUE(in_limits_sp(1, ls, {-1.0f}));
  EXPECT_FALSE(in_limits_sp(1, ls, {-1.001f}));
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralScalar, CountsBeyondTheArraysAreRefusedWithoutReport) {
  struct Case {
    const char* what;
    bool result;
  };
  ksx::Matrix<int> m2(2, 2);
  std::array<std::array<int, 3>, 3> m3{};
  const std::vector<int> v2{1, 2};
  const std::vector<double> r2{1.0, 2.0};
  std::vector<Case> cases;
  // Runs one call from a clean error state, stores its answer under its name and checks that no
  // error was reported. The answers are all tested together after the last call.
  auto run = [&cases](const char* what, auto&& call) {
    init_err_mathgen();
    const bool r = call();
    cases.push_back({what, r});
    EXPECT_FALSE(MathGen_Error) << what;
    EXPECT_TRUE(MathGen_Error_Text.empty()) << what;
  };
  run("equal_vector_i", [&] { return equal_vector_i(v2, std::vector<int>{1, 2, 3}, 3); });
  // The vector is compared with itself, so a false result can only come from the count exceeding
  // its two elements. Several calls below use the same device.
  run("equal_vector_r", [&] { return equal_vector_r(r2, r2, 3); });
  run("equal_vector_i 3", [&] { return equal_vector_i(std::array<int, 3>{}, std::array<int, 3>{}, 4); });
  run("equal_matrix_i", [&] { return equal_matrix_i(m2, m2, 3); });
  run("equal_matrix_i 3x3", [&] { return equal_matrix_i(m3, m3, 4); });
  run("co_linear_i", [&] { return co_linear_i(v2, v2, 5); });
  run("co_linear_r", [&] { return co_linear_r(r2, r2, 3); });
  run("in_limits_int x", [&] { return in_limits_int(3, ksx::Matrix<int>(2, 3), v2); });
  // Here the coordinates suffice but the limits have one column for two of them; the next call
  // lacks the row of upper limits.
  run("in_limits_int limits", [&] { return in_limits_int(2, ksx::Matrix<int>(2, 1), v2); });
  run("in_limits_int rows", [&] { return in_limits_int(2, ksx::Matrix<int>(1, 2), v2); });
  for (const Case& c : cases) EXPECT_FALSE(c.result) << c.what;

  init_err_mathgen();
  EXPECT_EQ(euclidean_norm(3, r2), 0.0);
  EXPECT_FALSE(MathGen_Error);
  init_err_mathgen();
  // Positions count from 1, so 0 cannot be mistaken for a place in the vector.
  EXPECT_EQ(locate_r(r2, 3, 1.5), 0);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralScalar, EuclideanNorm) {
  // The tolerances follow the size of the result: 1e-39 on 5e-25 and 1e6 on 5e20 are both a
  // relative error of 2e-15.
  EXPECT_NEAR(euclidean_norm(2, std::vector<double>{3e-25, 4e-25}), 5e-25, 1e-39);
  EXPECT_NEAR(euclidean_norm(2, std::vector<double>{3e20, 4e20}), 5e20, 1e6);
  EXPECT_NEAR(euclidean_norm(3, std::array<double, 3>{1.0, -2.0, 2.0}), 3.0, 1e-15);
  // The count limits the sum, so the 100 in third place is ignored.
  EXPECT_DOUBLE_EQ(euclidean_norm(2, std::vector<double>{3.0, 4.0, 100.0}), 5.0);
  EXPECT_EQ(euclidean_norm(0, std::vector<double>{3.0}), 0.0);
  EXPECT_EQ(euclidean_norm(-2, std::vector<double>{}), 0.0);
  EXPECT_EQ(euclidean_norm(3, std::array<double, 3>{}), 0.0);
  // All three ranges at once: the large element dominates, the others still count.
  const std::vector<double> mixed{1e20, 1e-21, 3e19, 1.0};
  // Only 1e20 and 3e19 appear in the expected value, because 1.0 and 1e-21 change the root by far
  // less than a double can resolve at this size.
  EXPECT_NEAR(euclidean_norm(4, mixed), std::sqrt(1e40 + 9e38), 1e6);
  const std::vector<double> small_mid{1e-21, 2e-21, 1e-10};
  EXPECT_NEAR(euclidean_norm(3, small_mid), 1e-10, 1e-24);
  const std::vector<double> only_small{3e-21, -4e-21};
  EXPECT_NEAR(euclidean_norm(2, only_small), 5e-21, 1e-35);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralScalar, MetricNormsAndProducts) {
  // Hexagonal metric with a = b = 2, c = 3, gamma = 120 degrees.
  const ksx::Matrix<double> g = matrix_of(3, 3, {4, -2, 0, -2, 4, 0, 0, 0, 9});
  const std::array<std::array<double, 3>, 3> g3{{{4, -2, 0}, {-2, 4, 0}, {0, 0, 9}}};
  // Worked out: 4 - 2 - 2 + 4 = 4, whose root is 2. In the next check, 0.25 * 4 + 9 = 10.
  EXPECT_DOUBLE_EQ(norm_i(std::vector<int>{1, 1, 0}, g), 2.0);
  EXPECT_DOUBLE_EQ(norm_r(std::vector<double>{0.5, 0.0, 1.0}, g), std::sqrt(10.0));
  EXPECT_DOUBLE_EQ(scalar_i(std::vector<int>{1, 0, 0}, std::vector<int>{0, 1, 0}, g), -2.0);
  // G y is (-2, 4, 9), and its product with (1, 0, 1) is -2 + 9 = 7.
  EXPECT_DOUBLE_EQ(scalar_r(std::vector<double>{1, 0, 1}, std::vector<double>{0, 1, 1}, g), 7.0);
  EXPECT_DOUBLE_EQ(norm_i(std::array<int, 3>{1, 1, 0}, g3), 2.0);
  EXPECT_DOUBLE_EQ(norm_r(std::array<double, 3>{0.5, 0.0, 1.0}, g3), std::sqrt(10.0));
  EXPECT_DOUBLE_EQ(scalar_i(std::array<int, 3>{1, 0, 0}, std::array<int, 3>{0, 1, 0}, g3), -2.0);
  EXPECT_DOUBLE_EQ(scalar_r(std::array<double, 3>{1, 0, 1}, std::array<double, 3>{0, 1, 1}, g3), 7.0);
  // A non-symmetric metric: x^T (G y), not y^T (G x).
  const ksx::Matrix<double> ns = matrix_of(2, 2, {1, 2, 0, 1});
  // G y is (2, 1), which gives 2; with the roles exchanged the result would be 0.
  EXPECT_DOUBLE_EQ(scalar_r(std::vector<double>{1, 0}, std::vector<double>{0, 1}, ns), 2.0);

  // Mismatched sizes give this small positive value instead of zero, with no error raised. The
  // comparisons are exact, so the literal must be the very double that the functions return.
  const double tiny = 1.1754944e-38;
  EXPECT_EQ(norm_r(std::vector<double>{1, 2, 3}, ksx::Matrix<double>(2, 2)), tiny);
  EXPECT_EQ(norm_i(std::vector<int>{1, 2}, g), tiny);
  EXPECT_EQ(scalar_r(std::vector<double>{1, 2, 3}, std::vector<double>{1, 2}, g), tiny);
  EXPECT_EQ(scalar_i(std::vector<int>{1, 2}, std::vector<int>{1, 2}, g), tiny);
  // Nine elements, but not 3 x 3.
  EXPECT_EQ(norm_r(std::vector<double>{1, 2, 3}, ksx::Matrix<double>(1, 9)), tiny);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralScalar, Traces) {
  ksx::Matrix<int> a(2, 3);
  // The diagonal ends with the shorter side, so only 1 + 5 count; the two 100s in the third column
  // would show up if it ran further.
  a(1, 1) = 1, a(2, 2) = 5, a(1, 3) = 100, a(2, 3) = 100;
  EXPECT_EQ(trace_i(a), 6);
  EXPECT_EQ(trace_i(ksx::Matrix<int>()), 0);
  EXPECT_EQ(trace_i(std::array<std::array<int, 3>, 3>{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}), -1);
  // Lower bounds other than 1: the diagonal from the first row and column.
  ksx::Array<double, 2> b(ksx::Bounds{0, 2}, ksx::Bounds{-1, 1});
  // The diagonal runs through (0, -1), (1, 0) and (2, 1): 1.5 + 2.5 - 1.0 = 3. Element (0, 0) has
  // equal indices but lies off it, and its 99 would reveal a sum taken over equal indices.
  b(0, -1) = 1.5, b(1, 0) = 2.5, b(2, 1) = -1.0, b(0, 0) = 99.0;
  EXPECT_DOUBLE_EQ(trace_r(b), 3.0);
  EXPECT_DOUBLE_EQ(trace_r(std::array<std::array<double, 3>, 3>{{{0.5, 9, 9}, {9, 0.25, 9}, {9, 9, 1}}}),
                   1.75);
  ksx::Matrix<std::complex<double>> c(3, 2);
  c(1, 1) = {1, 2}, c(2, 2) = {-3, 1}, c(3, 1) = {50, 50};
  EXPECT_EQ(trace_c(c), std::complex<double>(-2, 3));
}

TEST_F(MathGeneralScalar, ExtremePositions) {
  // Positions count from 1, and among equal extremes the first one wins.
  EXPECT_EQ(imaxloc_i({3, 7, 7, 1}), 2);
  EXPECT_EQ(iminloc_i({3, 1, 7, 1}), 2);
  // No element exceeds the smallest int, so a search that waits for something larger than that
  // start value must still answer 1.
  EXPECT_EQ(imaxloc_i({INT_MIN, INT_MIN}), 1);
  EXPECT_EQ(iminloc_i({INT_MAX, 4, INT_MAX}), 2);
  EXPECT_EQ(imaxloc_r({-1.0, -0.5, -0.5}), 2);
  EXPECT_EQ(iminloc_r({2.0, -1.0, 3.0, -1.0}), 2);
  // An empty list also gives 1, which is no valid position in it, so a caller has to check for
  // emptiness beforehand.
  EXPECT_EQ(iminloc_r({}), 1);
  EXPECT_EQ(imaxloc_i({}), 1);
}

TEST_F(MathGeneralScalar, Locate) {
  // Inside the table, the answer j satisfies xx(j) < x <= xx(j + 1), counted from 1, so 2.0 gives
  // 1 and 2.5 gives 2. Values up to the first element give 1, and values from the last element on
  // give n, which is why 4.0 jumps to 4.
  const std::vector<double> xx{1, 2, 3, 4};
  const std::pair<double, int> cases[] = {{0.5, 1}, {1.0, 1}, {1.5, 1}, {2.0, 1}, {2.5, 2},
                                          {3.0, 2}, {3.9, 3}, {4.0, 4}, {9.0, 4}};
  for (auto [x, j] : cases) {
    EXPECT_EQ(locate_r(xx, 4, x), j) << x;
    EXPECT_EQ(locate_rb(xx, x), j) << x;
  }
  // Only the first n elements count.
  EXPECT_EQ(locate_r(xx, 3, 3.5), 3);
  EXPECT_EQ(locate_i({10, 20, 30, 40, 50}, 5, 35), 3);
  EXPECT_EQ(locate_i({10, 20, 30, 40, 50}, 5, 30), 2);
  EXPECT_EQ(locate_ib({10, 20, 30}, 31), 3);
  // A value below the only element still gives 1; the 0 in the next checks is reserved for an
  // empty range.
  EXPECT_EQ(locate_ib({10}, 5), 1);
  // Nothing to search.
  EXPECT_EQ(locate_ib({}, 5), 0);
  EXPECT_EQ(locate_rb({}, 5.0), 0);
  EXPECT_EQ(locate_r(xx, 0, 2.0), 0);
  EXPECT_FALSE(MathGen_Error);
}

TEST_F(MathGeneralScalar, ModuloLattice) {
  const std::array<double, 3> r = modulo_lat(std::array<double, 3>{1.25, -0.25, 3.0});
  EXPECT_NEAR(r[0], 0.25, 1e-14);
  EXPECT_NEAR(r[1], 0.75, 1e-14);
  EXPECT_EQ(r[2], 0.0);
  // The expected values match adding 10 and keeping the signed fractional part: -9.75 gives 0.25
  // and -1e-3 gives 0.999, while -10.5 becomes -0.5. Results therefore lie in [0, 1) for inputs
  // from -10 upwards.
  const std::vector<double> v = modulo_lat(std::vector<double>{-10.5, -10.0, 0.999, -1e-3, -9.75});
  ASSERT_EQ(v.size(), 5u);
  EXPECT_NEAR(v[0], -0.5, 1e-14);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_NEAR(v[2], 0.999, 1e-14);
  EXPECT_NEAR(v[3], 0.999, 1e-14);
  EXPECT_NEAR(v[4], 0.25, 1e-14);
  EXPECT_TRUE(modulo_lat(std::vector<double>{}).empty());
}

}  // namespace
