// The radix-2 transforms against direct sums of the discrete Fourier transform.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "math/ksx_math_fft.h"

namespace {

using cplx = std::complex<double>;

// G(j) = sum_k g(k) exp(sign 2 pi i j k / n), summed directly.
std::vector<cplx> direct(const std::vector<cplx>& g, int sign) {
  const int n = static_cast<int>(g.size());
  std::vector<cplx> G(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) G[j] += g[k] * std::polar(1.0, sign * 2.0 * std::numbers::pi * j * k / n);
  return G;
}

// Values without symmetry, so that a misplaced term shows.
double sample(int k) { return std::cos(0.3 * k) + 0.1 * k + 0.5 * std::sin(0.017 * k * k); }

// Powers of two and other lengths: mixed radices, a direct-sum radix and a prime of the chirp
// convolution.
TEST(MathFFT, ComplexTransformIsTheDirectSumForBothSigns) {
  for (int nn : {1, 2, 4, 8, 64, 512, 3, 12, 45, 77, 97, 1000}) {
    for (int sign : {1, -1}) {
      SCOPED_TRACE(::testing::Message() << nn << " values, sign " << sign);
      std::vector<cplx> g(static_cast<std::size_t>(nn));
      std::vector<double> d(2 * static_cast<std::size_t>(nn));
      for (int k = 0; k < nn; ++k) {
        g[k] = cplx(sample(k), sample(k + 1000));
        d[2 * k] = g[k].real();
        d[2 * k + 1] = g[k].imag();
      }
      const std::vector<cplx> G = direct(g, sign);
      KSX_Math_FFT::fourier(d.data(), nn, sign);
      for (int j = 0; j < nn; ++j) {
        ASSERT_NEAR(d[2 * j], G[j].real(), 1e-9 * nn) << j;
        ASSERT_NEAR(d[2 * j + 1], G[j].imag(), 1e-9 * nn) << j;
      }
      // The opposite sign takes the data back, nn times larger.
      KSX_Math_FFT::fourier(d.data(), nn, -sign);
      for (int k = 0; k < nn; ++k) {
        ASSERT_NEAR(d[2 * k], nn * g[k].real(), 1e-9 * nn) << k;
        ASSERT_NEAR(d[2 * k + 1], nn * g[k].imag(), 1e-9 * nn) << k;
      }
    }
  }
}

// A factor given to the transform along an axis gives the bits of multiplying both parts of the
// unnormalised result afterwards, on every way through: a lone line, a lone chirp line, long and
// short contiguous lines, rows of one, several and direct-sum passes, rows of chirp lines, and an
// axis of length 1.
TEST(MathFFT, ScaledTransformAlongAnAxisIsTheTransformTimesTheFactor) {
  struct Case {
    std::vector<int> shape;
    int axis;
  };
  const double factor = 1.0 / 3.0;
  for (const Case& c : {Case{{64}, 0}, Case{{17}, 0}, Case{{16, 5}, 0}, Case{{6, 7}, 0}, Case{{5, 12}, 1},
                        Case{{3, 7}, 1}, Case{{4, 17}, 1}, Case{{2, 9, 4}, 1}, Case{{4, 1}, 1}}) {
    for (int sign : {1, -1}) {
      SCOPED_TRACE(::testing::Message() << c.shape.size() << "-D, axis " << c.axis << ", sign " << sign);
      std::size_t total = 1;
      for (int n : c.shape) total *= static_cast<std::size_t>(n);
      std::vector<cplx> want(total);
      for (std::size_t k = 0; k < total; ++k) want[k] = cplx(sample(static_cast<int>(k)), sample(static_cast<int>(k) + 500));
      std::vector<cplx> got = want;
      KSX_Math_FFT::Transform_Axis(want.data(), c.shape, c.axis, sign);
      for (cplx& v : want) v *= factor;
      KSX_Math_FFT::Transform_Axis(got.data(), c.shape, c.axis, sign, factor);
      EXPECT_EQ(got, want);
    }
  }
}

// A long line, whose first passes read their factors from the long tables, against direct sums
// at output positions spread over the whole line, for both signs.
TEST(MathFFT, LongLineIsTheDirectSumAtSpreadPositions) {
  const int n = 3 * 4096;
  std::vector<cplx> x(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) x[k] = cplx(sample(k), sample(k + 7));
  for (int sign : {1, -1}) {
    std::vector<cplx> X = x;
    KSX_Math_FFT::Transform_Axis(X.data(), {n}, 0, sign);
    for (int j : {0, 1, 2, 3, 5, 17, 1000, 4095, 4096, 6144, 8191, n - 2, n - 1}) {
      cplx want{};
      for (int k = 0; k < n; ++k)
        want += x[k] * std::polar(1.0, sign * 2.0 * std::numbers::pi * static_cast<double>((static_cast<long long>(j) * k) % n) / n);
      EXPECT_NEAR(std::abs(X[j] - want), 0.0, 1e-9 * n) << "position " << j << ", sign " << sign;
    }
  }
}

TEST(MathFFT, RealTransformPacksTheSpectrumAndItsInverseGivesHalfNTimesTheData) {
  for (int n : {2, 4, 16, 256, 2048}) {
    SCOPED_TRACE(::testing::Message() << n << " values");
    std::vector<double> d(static_cast<std::size_t>(n));
    std::vector<cplx> x(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) x[k] = d[k] = sample(k);
    const std::vector<cplx> F = direct(x, 1);
    KSX_Math_FFT::realft(d.data(), n, 1);
    // Position 1 the zero frequency, 2 the Nyquist term, then the real and imaginary pairs.
    ASSERT_NEAR(d[0], F[0].real(), 1e-9 * n);
    ASSERT_NEAR(d[1], F[n / 2].real(), 1e-9 * n);
    for (int j = 1; j < n / 2; ++j) {
      ASSERT_NEAR(d[2 * j], F[j].real(), 1e-9 * n) << j;
      ASSERT_NEAR(d[2 * j + 1], F[j].imag(), 1e-9 * n) << j;
    }
    KSX_Math_FFT::realft(d.data(), n, -1);
    for (int k = 0; k < n; ++k) ASSERT_NEAR(d[k], 0.5 * n * x[k].real(), 1e-9 * n) << k;
  }
}

}  // namespace
