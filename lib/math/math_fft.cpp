// The radix-2 transforms of KSX_Math_FFT. Positions are counted from 1 as in their formulas: d[i]
// is position i. The twiddle factors follow a recurrence in double precision.
#include "math/ksx_math_fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace KSX_Math_FFT {

namespace {

// One step of the twiddle recurrence: (wr, wi) times (1 + wpr, wpi).
void advance(double& wr, double& wi, double wpr, double wpi) {
  const double old = wr;
  wr = wr * wpr - wi * wpi + wr;
  wi = wi * wpr + old * wpi + wi;
}

}  // namespace

void fourier(double* data, int nn, int isign) {
  if (nn < 2) return;
  double* d = data - 1;
  const int n = 2 * nn;
  // Bit-reversal reordering.
  for (int i = 1, j = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d[j], d[i]);
      std::swap(d[j + 1], d[i + 1]);
    }
    int m = nn;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  // Danielson-Lanczos passes.
  for (int mmax = 2; mmax < n; mmax *= 2) {
    const int istep = 2 * mmax;
    const double theta = 2.0 * std::numbers::pi / (isign * mmax);
    const double s = std::sin(0.5 * theta);
    const double wpr = -2.0 * s * s, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      for (int i = m; i <= n; i += istep) {
        const int j = i + mmax;
        const double tr = wr * d[j] - wi * d[j + 1];
        const double ti = wr * d[j + 1] + wi * d[j];
        d[j] = d[i] - tr;
        d[j + 1] = d[i + 1] - ti;
        d[i] += tr;
        d[i + 1] += ti;
      }
      advance(wr, wi, wpr, wpi);
    }
  }
}

void realft(double* data, int n, int isign) {
  double* d = data - 1;
  double theta = std::numbers::pi / (n / 2.0);
  const double c1 = 0.5;
  double c2;
  if (isign == 1) {
    c2 = -0.5;
    fourier(data, n / 2, 1);
  } else {
    c2 = 0.5;
    theta = -theta;
  }
  const double s = std::sin(0.5 * theta);
  const double wpr = -2.0 * s * s, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const double h1r = c1 * (d[i1] + d[i3]), h1i = c1 * (d[i2] - d[i4]);
    const double h2r = -c2 * (d[i2] + d[i4]), h2i = c2 * (d[i1] - d[i3]);
    d[i1] = h1r + wr * h2r - wi * h2i;
    d[i2] = h1i + wr * h2i + wi * h2r;
    d[i3] = h1r - wr * h2r + wi * h2i;
    d[i4] = -h1i + wr * h2i + wi * h2r;
    advance(wr, wi, wpr, wpi);
  }
  const double a = d[1];
  if (isign == 1) {
    d[1] = a + d[2];
    d[2] = a - d[2];
  } else {
    d[1] = c1 * (a + d[2]);
    d[2] = c1 * (a - d[2]);
    fourier(data, n / 2, -1);
  }
}

}  // namespace KSX_Math_FFT
