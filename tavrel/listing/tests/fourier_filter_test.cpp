// The Fourier filter of the background against a direct discrete Fourier transform, the gain
// of single harmonics, and its limit on the padded length.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "tavrel/cycle/fourier_filter.h"
#include "tavrel/messages.h"

namespace {

using tavrel::Fourier_Filter;

// Padded length of the filter: the smallest power of two from 2 up that holds n + 2 W.
int padded(int n, double w) {
  int m = 2;
  while (m < static_cast<int>(n + 2.0 * w)) m *= 2;
  return m;
}

// Weight of harmonic j of the M-point transform (M = m / 2) for window w.
double weight(int j, int M, double w) {
  const int m = 2 * M;
  if (j > M / 2) j = M - j;
  if (j == 0) return 1.0;
  if (j == M / 2) return std::max(0.0, 1.0 - w * w / 4.0);
  return std::max(0.0, 1.0 - (w / m) * (w / m) * j * j);
}

// One half of the inverse transform of the weighted spectrum of the first M values, summed
// directly.
std::vector<double> direct(const std::vector<double>& x, int M, double w) {
  std::vector<std::complex<double>> F(M);
  for (int j = 0; j < M; ++j)
    for (int k = 0; k < M; ++k) F[j] += x[k] * std::polar(1.0, 2.0 * std::numbers::pi * j * k / M);
  std::vector<double> y(M);
  for (int k = 0; k < M; ++k) {
    std::complex<double> s;
    for (int j = 0; j < M; ++j) s += weight(j, M, w) * F[j] * std::polar(1.0, -2.0 * std::numbers::pi * j * k / M);
    y[k] = 0.5 * s.real() / M;
  }
  return y;
}

TEST(FourierFilter, EqualsHalfTheInverseTransformOfTheTaperedSpectrum) {
  struct Case {
    int points;  // residuals; the caller passes twice as many positions
    double window;
  } cases[] = {{100, 1.5}, {1000, 20.0}, {1000, 0.0}, {300, 7.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points, window " << c.window);
    const int n = 2 * c.points, m = padded(n, c.window), M = m / 2;
    std::vector<double> a(4 * (c.points + 20), 0.0);
    for (int i = 0; i < c.points; ++i) a[i] = 50.0 * std::sin(0.37 * i) + 20.0 * std::cos(0.05 * i * i) + i % 7;
    const std::vector<double> expected = direct(a, M, c.window);
    Fourier_Filter(tavrel::job::Current(), a, n, c.window, static_cast<int>(a.size()), static_cast<int>(a.size()));
    for (int k = 0; k < M; ++k) ASSERT_NEAR(a[k], expected[k], 1e-9) << k;
    if (c.window == 0.0) {  // no taper: one half of the data
      for (int k = 0; k < c.points; ++k) ASSERT_NEAR(a[k], 0.5 * (50.0 * std::sin(0.37 * k) + 20.0 * std::cos(0.05 * k * k) + k % 7), 1e-9);
    }
  }
}

TEST(FourierFilter, PassesEachHarmonicByItsTaperedWeight) {
  // 2000 positions: 1024-point transform; window 20 removes harmonics from 103 on.
  struct Case {
    double window;
    int harmonic;
    double gain;  // of the returned values, one half of the weight
  } cases[] = {{20.0, 0, 0.5},
               {20.0, 50, 0.5 * (1.0 - 2500.0 * (20.0 / 2048) * (20.0 / 2048))},
               {20.0, 102, 0.5 * (1.0 - 10404.0 * (20.0 / 2048) * (20.0 / 2048))},
               {20.0, 103, 0.0},
               {20.0, 300, 0.0},
               {20.0, 512, 0.0},  // Nyquist term
               {1.0, 512, 0.5 * 0.75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "window " << c.window << ", harmonic " << c.harmonic);
    const int M = padded(2000, c.window) / 2;
    ASSERT_EQ(M, 1024);
    std::vector<double> a(4096, 0.0);
    for (int k = 0; k < M; ++k) a[k] = std::cos(2.0 * std::numbers::pi * c.harmonic * k / M);
    const std::vector<double> input(a.begin(), a.begin() + M);
    Fourier_Filter(tavrel::job::Current(), a, 2000, c.window, 4096, 4096);
    for (int k = 0; k < M; ++k) ASSERT_NEAR(a[k], c.gain * input[k], 1e-9) << k;
  }
}

TEST(FourierFilter, ZerosStayZeroAndAShortCapacityStopsTheRun) {
  std::vector<double> a(1024, 0.0);
  Fourier_Filter(tavrel::job::Current(), a, 400, 10.0, 1024, 1024);
  for (double v : a) EXPECT_EQ(v, 0.0);
  // 400 + 2 x 100 needs 1024 positions.
  try {
    Fourier_Filter(tavrel::job::Current(), a, 400, 100.0, 1000, 1000);
    FAIL() << "no stop";
  } catch (const tavrel::Program_Stop& s) {
    EXPECT_EQ(s.Text, "=> Too many points for Fourier filtering!");
  }
}

}  // namespace
