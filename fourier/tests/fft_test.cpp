// The FFT module against direct sums of the discrete Fourier transform.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "fourier/ksx_fft.h"

namespace {

using KSX_FFT::Complex;
constexpr double Pi = 3.14159265358979323846;

std::vector<Complex> random_values(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Complex> v(n);
  for (Complex& c : v) c = {u(gen), u(gen)};
  return v;
}

// Direct sum of a 3-D transform: X(k) = sum_j x(j) exp(sign 2 pi i k.j/n), first axis fastest.
std::vector<Complex> direct_3d(const std::vector<Complex>& x, const std::array<int, 3>& n, int sign) {
  std::vector<Complex> out(x.size());
  for (int k3 = 0; k3 < n[2]; ++k3)
    for (int k2 = 0; k2 < n[1]; ++k2)
      for (int k1 = 0; k1 < n[0]; ++k1) {
        Complex s{};
        for (int j3 = 0; j3 < n[2]; ++j3)
          for (int j2 = 0; j2 < n[1]; ++j2)
            for (int j1 = 0; j1 < n[0]; ++j1) {
              const double a = 2.0 * Pi *
                               (static_cast<double>(k1 * j1 % n[0]) / n[0] + static_cast<double>(k2 * j2 % n[1]) / n[1] +
                                static_cast<double>(k3 * j3 % n[2]) / n[2]);
              s += x[j1 + n[0] * (j2 + n[1] * j3)] * Complex(std::cos(a), sign * std::sin(a));
            }
        out[k1 + n[0] * (k2 + n[1] * k3)] = s;
      }
  return out;
}

double max_error(const std::vector<Complex>& a, const std::vector<Complex>& b) {
  double e = 0.0, m = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    e = std::max(e, std::abs(a[i] - b[i]));
    m = std::max(m, std::abs(b[i]));
  }
  return e / std::max(m, 1e-300);
}

// One-dimensional lengths of every kind of factor: radices 2, 4, 3, 5, the direct sums of 7,
// 11 and 13, and primes and products with primes that go through the chirp convolution.
TEST(FFT, OneDimensionalLengthsAgainstDirectSums) {
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 25, 27, 30, 49, 60, 64, 77, 97, 120, 121, 135, 143, 202, 251, 256, 289, 1009}) {
    for (int sign : {-1, 1}) {
      std::vector<Complex> x = random_values(static_cast<std::size_t>(n), static_cast<unsigned>(n));
      const std::vector<Complex> want = direct_3d(x, {n, 1, 1}, sign);
      KSX_FFT::Transform_Axis(x.data(), {n}, 0, sign);
      EXPECT_LT(max_error(x, want), 1e-12) << "n = " << n << " sign " << sign;
    }
  }
}

// Transforms along the second axis of arrays whose rows are too long to be taken at once (the rows
// split into groups, the last one short), with one pass, several passes and the chirp
// convolution, and along the first axis of a number of lines that is no multiple of four.
TEST(FFT, LongRowsAndOddNumbersOfLinesAgainstDirectSums) {
  struct Case {
    int n0, n1, axis;
  };
  for (const Case c : {Case{3300, 5, 1}, Case{1100, 16, 1}, Case{700, 30, 1}, Case{300, 17, 1}, Case{13, 6, 0},
                       Case{7, 45, 0}}) {
    for (int sign : {-1, 1}) {
      SCOPED_TRACE(::testing::Message() << c.n0 << " x " << c.n1 << " along " << c.axis << ", sign " << sign);
      const int n = c.axis == 0 ? c.n0 : c.n1;
      const int lines = c.axis == 0 ? c.n1 : c.n0;
      std::vector<Complex> x = random_values(static_cast<std::size_t>(c.n0) * c.n1, 5u);
      std::vector<Complex> want(x.size());
      const std::size_t step = c.axis == 0 ? 1 : static_cast<std::size_t>(c.n0);
      const std::size_t line_step = c.axis == 0 ? static_cast<std::size_t>(c.n0) : 1;
      for (int l = 0; l < lines; ++l) {
        std::vector<Complex> line(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) line[j] = x[l * line_step + j * step];
        const std::vector<Complex> t = direct_3d(line, {n, 1, 1}, sign);
        for (int j = 0; j < n; ++j) want[l * line_step + j * step] = t[j];
      }
      KSX_FFT::Transform_Axis(x.data(), {c.n0, c.n1}, c.axis, sign);
      EXPECT_LT(max_error(x, want), 1e-12);
    }
  }
}

// Three-dimensional arrays of powers of two from 8, different along each axis, in both
// directions of the 3-D routine (forward exp(+), inverse exp(-) divided by N).
TEST(FFT, ThreeDimensionalAgainstDirectSums) {
  for (const std::array<int, 3>& n : {std::array<int, 3>{8, 8, 8}, {8, 16, 32}, {32, 8, 16}, {16, 16, 8}}) {
    const std::vector<Complex> x = random_values(static_cast<std::size_t>(n[0] * n[1] * n[2]), 7u);
    for (int direction : {1, -1}) {
      ksx::Array<Complex, 3> a(n[0], n[1], n[2]);
      std::copy(x.begin(), x.end(), a.data());
      int err = -1;
      KSX_FFT::Calc_FFT_3D(a, direction, err);
      EXPECT_EQ(err, 0);
      std::vector<Complex> want = direct_3d(x, n, direction);
      if (direction < 0)
        for (Complex& c : want) c /= static_cast<double>(n[0] * n[1] * n[2]);
      EXPECT_LT(max_error(std::vector<Complex>(a.data(), a.data() + x.size()), want), 1e-12)
          << n[0] << "x" << n[1] << "x" << n[2] << " direction " << direction;
    }
  }
}

// Direction 0 and refused extents leave the array as it was; forward then inverse returns it.
TEST(FFT, ThreeDimensionalDirectionZeroRefusalAndRoundTrip) {
  ksx::Array<Complex, 3> a(16, 8, 32);
  const std::vector<Complex> x = random_values(16 * 8 * 32, 3u);
  std::copy(x.begin(), x.end(), a.data());
  int err = -1;
  KSX_FFT::Calc_FFT_3D(a, 0, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(std::vector<Complex>(a.data(), a.data() + x.size()), x);
  KSX_FFT::Calc_FFT_3D(a, 1, err);
  KSX_FFT::Calc_FFT_3D(a, -1, err);
  EXPECT_LT(max_error(std::vector<Complex>(a.data(), a.data() + x.size()), x), 1e-13);
  // An extent that is not a power of two from 8 along any axis is refused, the array unchanged.
  for (const std::array<int, 3>& n : {std::array<int, 3>{0, 8, 8}, {4, 8, 8}, {8, 12, 8}, {8, 8, 1}, {8, 8, 24}}) {
    ksx::Array<Complex, 3> b(n[0], n[1], n[2]);
    const std::vector<Complex> y = random_values(static_cast<std::size_t>(n[0] * n[1] * n[2]), 5u);
    std::copy(y.begin(), y.end(), b.data());
    err = 0;
    KSX_FFT::Calc_FFT_3D(b, 1, err);
    EXPECT_EQ(err, 1) << n[0] << "x" << n[1] << "x" << n[2];
    EXPECT_EQ(std::vector<Complex>(b.data(), b.data() + y.size()), y);
  }
}

// Sizes different along each axis up to 1024: a unit value at (1, 0, 0) transforms forward to
// exp(+2 pi i k1/N1), a constant a inversely to a at the origin and 0 elsewhere, and an array
// with x(-j) = conj(x(j)) to real values.
TEST(FFT, ThreeDimensionalUnitValueConstantAndHermitianArrays) {
  const std::array<int, 3> n{8, 16, 1024};
  const std::size_t total = static_cast<std::size_t>(n[0]) * n[1] * n[2];
  ksx::Array<Complex, 3> a(n[0], n[1], n[2]);
  a(2, 1, 1) = 1.0;
  int err = -1;
  KSX_FFT::Calc_FFT_3D(a, 1, err);
  ASSERT_EQ(err, 0);
  double worst = 0.0;
  for (int k3 = 1; k3 <= n[2]; k3 += 37)
    for (int k2 = 1; k2 <= n[1]; ++k2)
      for (int k1 = 1; k1 <= n[0]; ++k1)
        worst = std::max(worst, std::abs(a(k1, k2, k3) - std::polar(1.0, 2.0 * Pi * (k1 - 1) / n[0])));
  EXPECT_LT(worst, 1e-12);
  const Complex c(0.75, -2.5);
  std::fill(a.data(), a.data() + total, c);
  KSX_FFT::Calc_FFT_3D(a, -1, err);
  EXPECT_LT(std::abs(a(1, 1, 1) - c), 1e-12);
  double rest = 0.0;
  for (std::size_t i = 1; i < total; ++i) rest = std::max(rest, std::abs(a.data()[i]));
  EXPECT_LT(rest, 1e-12);
  const std::vector<Complex> x = random_values(total, 11u);
  const auto at = [&](int j1, int j2, int j3) { return x[static_cast<std::size_t>(j1 + n[0] * (j2 + n[1] * j3))]; };
  for (int j3 = 0; j3 < n[2]; ++j3)
    for (int j2 = 0; j2 < n[1]; ++j2)
      for (int j1 = 0; j1 < n[0]; ++j1)
        a(j1 + 1, j2 + 1, j3 + 1) = 0.5 * (at(j1, j2, j3) + std::conj(at((n[0] - j1) % n[0], (n[1] - j2) % n[1], (n[2] - j3) % n[2])));
  for (int direction : {1, -1}) {
    ksx::Array<Complex, 3> b = a;
    KSX_FFT::Calc_FFT_3D(b, direction, err);
    double imag = 0.0, real = 0.0;
    for (std::size_t i = 0; i < total; ++i) {
      imag = std::max(imag, std::abs(b.data()[i].imag()));
      real = std::max(real, std::abs(b.data()[i].real()));
    }
    EXPECT_LT(imag, 1e-12 * real) << direction;
  }
}

// The 1-D power-of-two routine: refused lengths, the two directions and the mode rule.
TEST(FFT, SplitRadixLengthsAndModes) {
  for (std::size_t n : {std::size_t{1}, std::size_t{6}, std::size_t{0}}) {
    std::vector<Complex> v = random_values(n, 1u);
    const std::vector<Complex> before = v;
    int err = 0;
    KSX_FFT::Split_Radix_FFT(v, std::nullopt, &err);
    EXPECT_EQ(err, 1) << n;
    EXPECT_EQ(v, before);
  }
  std::vector<Complex> two{{1.0, 2.0}, {3.0, -1.0}};
  KSX_FFT::Split_Radix_FFT(two);
  EXPECT_EQ(two[0], Complex(4.0, 1.0));
  EXPECT_EQ(two[1], Complex(-2.0, 3.0));
  std::vector<Complex> delta(8), inv(8);
  delta[1] = 1.0;
  inv[1] = 1.0;
  KSX_FFT::Split_Radix_FFT(delta, "fwd");
  KSX_FFT::Split_Radix_FFT(inv, "INV  ");
  std::vector<Complex> lower(8);
  lower[1] = 1.0;
  KSX_FFT::Split_Radix_FFT(lower, "inv");
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(std::abs(delta[k] - std::polar(1.0, -2.0 * Pi * k / 8)), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(inv[k] - std::polar(1.0, 2.0 * Pi * k / 8) / 8.0), 0.0, 1e-15);
    EXPECT_NEAR(std::abs(lower[k] - delta[k]), 0.0, 1e-15);  // lower case selects forward
  }
}

// N-dimensional transform: unitary scaling, round trip, a constant and one listed axis.
TEST(FFT, MixedRadixScalingAxesAndRoundTrip) {
  for (int n : {12, 30, 49}) {
    const std::vector<Complex> x = random_values(static_cast<std::size_t>(n), 5u);
    std::vector<Complex> v = x;
    KSX_FFT::Mixed_Radix_FFT_ND(v, {n});
    KSX_FFT::Mixed_Radix_FFT_ND(v, {n}, std::nullopt, true);
    EXPECT_LT(max_error(v, x), 1e-13) << n;
    std::vector<Complex> c(static_cast<std::size_t>(n), Complex(2.0, -1.0));
    KSX_FFT::Mixed_Radix_FFT_ND(c, {n});
    EXPECT_NEAR(std::abs(c[0] - Complex(2.0, -1.0) * std::sqrt(static_cast<double>(n))), 0.0, 1e-12);
    for (int k = 1; k < n; ++k) EXPECT_NEAR(std::abs(c[k]), 0.0, 1e-12);
  }
  // Shape 3 x 5, only the second axis: each of the 3 columns transformed on its own.
  const std::vector<Complex> x = random_values(15, 9u);
  std::vector<Complex> v = x;
  int status = -1;
  KSX_FFT::Mixed_Radix_FFT_ND(v, {3, 5}, std::vector<int>{2}, std::nullopt, &status);
  EXPECT_EQ(status, 0);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 5; ++k) {
      Complex s{};
      for (int j = 0; j < 5; ++j) s += x[i + 3 * j] * std::polar(1.0, -2.0 * Pi * j * k / 5);
      EXPECT_NEAR(std::abs(v[i + 3 * k] - s / std::sqrt(5.0)), 0.0, 1e-13);
    }
}

// The wrapper of a 2-axis array transforms both axes: a single 1 at (2, 1) of a 4 x 3 array gives
// exp(-2 pi i (k1/4)) / sqrt(12) everywhere, and the inverse brings it back.
TEST(FFT, MixedRadixArrayWrappers) {
  ksx::Array<Complex, 2> a(4, 3);
  a(2, 1) = 1.0;
  const ksx::Array<Complex, 2> f = KSX_FFT::Mixed_Radix_FFT_2D(a);
  EXPECT_EQ(KSX_FFT::Mixed_Radix_Status, 0);
  for (int k1 = 1; k1 <= 4; ++k1)
    for (int k2 = 1; k2 <= 3; ++k2)
      EXPECT_NEAR(std::abs(f(k1, k2) - std::polar(1.0, -2.0 * Pi * (k1 - 1) / 4.0) / std::sqrt(12.0)), 0.0, 1e-15);
  const ksx::Array<Complex, 2> back = KSX_FFT::Mixed_Radix_FFT_2D(f, std::nullopt, true);
  EXPECT_NEAR(std::abs(back(2, 1) - 1.0), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(back(1, 1)), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(KSX_FFT::cross_product_cmpl_dp({1.0, 0.0, 0.0}, {0.0, Complex(0.0, 1.0), 0.0})[2] - Complex(0.0, 1.0)), 0.0, 0.0);
}

// The convolution has unit area whatever the scale of the functions, and two normalised
// Gaussians give the Gaussian of the summed variances.
TEST(FFT, ConvolutionsHaveUnitAreaAndAddVariances) {
  const auto gauss = [](double x, const std::vector<double>& p) { return p[1] * std::exp(-0.5 * x * x / (p[0] * p[0])); };
  const KSX_FFT::Sampling_Range range{512, -8.0, 8.0};
  const std::vector<double> c = KSX_FFT::Convolve_Functions(gauss, {0.6, 40.0}, gauss, {0.8, 0.01}, range);
  ASSERT_EQ(c.size(), 512u);
  const double step = 16.0 / 511.0;
  double sum = 0.0, mean = 0.0, second = 0.0;
  for (int m = 0; m < 512; ++m) sum += c[m];
  EXPECT_NEAR(sum * step, 1.0, 1e-12);
  for (int m = 0; m < 512; ++m) {
    const double x = -8.0 + m * step;
    mean += c[m] * step * x;
  }
  for (int m = 0; m < 512; ++m) {
    const double x = -8.0 + m * step - mean;
    second += c[m] * step * x * x;
  }
  EXPECT_NEAR(second, 0.36 + 0.64, 0.01);
  std::vector<double> r;
  KSX_FFT::Convolve_Peak_Functions(r, gauss, {1.0, 1.0}, gauss, {1.0, 1.0}, 6.0, 300);
  ASSERT_EQ(r.size(), 300u);
  double area = 0.0;
  for (double v : r) area += v * 12.0 / 299.0;
  EXPECT_NEAR(area, 1.0, 0.01);
}

// A shape that does not describe the values is refused with status 1 and the values untouched;
// a convolution of no area is returned as its zeros, not divided by 0.
TEST(FftModule, ShapeThatIsNotTheValuesAndConvolutionOfNoArea) {
  std::vector<Complex> v = random_values(12, 5);
  const std::vector<Complex> before = v;
  int status = 0;
  KSX_FFT::Mixed_Radix_FFT_ND(v, {4, 4}, std::nullopt, std::nullopt, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(v, before);
  const KSX_FFT::Real_Function zero = [](double, const std::vector<double>&) { return 0.0; };
  const std::vector<double> c = KSX_FFT::Convolve_Functions(zero, {}, zero, {}, {16, -1.0, 1.0});
  ASSERT_EQ(c.size(), 16u);
  for (double x : c) EXPECT_EQ(x, 0.0);
}

}  // namespace
