// Fourier filter of the background and its two fast Fourier transforms. Positions of the
// transforms are counted from 1 as in their formulas: position i is element i - 1.
#include "tavrel/listing/fourier_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "tavrel/messages.h"

namespace tavrel {

namespace {

// One step of the twiddle recurrence: (wr, wi) times (1 + wpr, wpi).
void advance(double& wr, double& wi, double wpr, double wpi) {
  // The old real part is kept because the next line overwrites wr while wi still needs its former
  // value.
  const double old = wr;
  wr = wr * wpr - wi * wpi + wr;
  wi = wi * wpr + old * wpi + wi;
}

}  // namespace

void fourier(std::vector<double>& data, int nn, int isign) {
  if (nn < 2) return;
  double* d = data.data() - 1;  // d[i] is position i
  const int n = 2 * nn;
  // Bit-reversal reordering.
  for (int i = 1, j = 1; i < n; i += 2) {
    // Exchanging only when j is above i swaps each pair once; a second swap would undo the first.
    // For nn = 4, j runs 1, 5, 3, 7 against i = 1, 3, 5, 7, so only the second and third complex
    // values change places.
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
    // wpr is cos(theta) - 1 written through the half-angle sine, which keeps its digits when theta
    // is small.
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

void realft(std::vector<double>& data, int n, int isign) {
  double* d = data.data() - 1;
  double theta = std::numbers::pi / (n / 2.0);
  const double c1 = 0.5;
  double c2;
  if (isign == 1) {
    c2 = -0.5;
    // The n real values are taken as n/2 complex ones; the loop below then separates the spectra
    // of the odd and even positions and joins them. The inverse undoes that first and transforms
    // last.
    fourier(data, n / 2, 1);
  } else {
    c2 = 0.5;
    theta = -theta;
  }
  const double s = std::sin(0.5 * theta);
  const double wpr = -2.0 * s * s, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  // Each harmonic is handled with its mirror: for n = 16, i = 2 pairs positions 3, 4 with 15, 16.
  // Positions 9, 10 (harmonic n/4) need no change, and the first pair is treated after the loop.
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

void Fourier_Filter(std::vector<double>& a, int n2, double window, int /*size*/, int capacity) {
  const int target = static_cast<int>(n2 + 2.0 * window);
  int m = 2;
  while (m < target) m *= 2;
  if (capacity < m) {
    Write_Message_Stop("=> Too many points for Fourier filtering!", true);
    return;
  }
  if (static_cast<int>(a.size()) < m) a.resize(static_cast<std::size_t>(m), 0.0);
  // Clears whatever a still holds behind the data; the clamp keeps the start inside the array when
  // a negative window makes m smaller than n2.
  std::fill(a.begin() + std::clamp(n2, 0, m), a.begin() + m, 0.0);
  const int half = m / 2;
  const double q = (window / m) * (window / m);
  realft(a, half, 1);
  a[0] /= half;
  // Tapered harmonics; once a weight has come out 0 every higher pair is removed.
  double f = 1.0;
  for (int j = 1; j < half; ++j) {
    double& re = a[static_cast<std::size_t>(2 * j)];
    double& im = a[static_cast<std::size_t>(2 * j + 1)];
    // f starts at 1 so that harmonic 1 gets its weight computed, and then stays at its last value.
    // With m = 256 and window = 64, q is 1/16: harmonic 3 is weighted 0.4375/128, harmonic 4 gives
    // 0, and from 5 on this branch clears the pairs.
    if (std::abs(f) <= 1.0e-8) {
      re = im = 0.0;
      continue;
    }
    f = std::max(0.0, (1.0 - q * static_cast<double>(j) * j) / half);
    re *= f;
    im *= f;
  }
  a[1] *= std::max(0.0, (1.0 - 0.25 * window * window) / half);
  realft(a, half, -1);
}

}  // namespace tavrel
