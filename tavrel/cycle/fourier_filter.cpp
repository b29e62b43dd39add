// Fourier filter of the background on the library's real fast Fourier transform.
#include "tavrel/cycle/fourier_filter.h"

#include <algorithm>
#include <cmath>

#include "math/ksx_math_fft.h"
#include "tavrel/messages.h"

namespace tavrel {

void Fourier_Filter(job::Refinement_Job& J, std::vector<double>& a, int n2, double window, int /*size*/, int capacity) {
  const int target = static_cast<int>(n2 + 2.0 * window);
  int m = 2;
  while (m < target) m *= 2;
  if (capacity < m) {
    Write_Message_Stop(J, "=> Too many points for Fourier filtering!", true);
    return;
  }
  if (static_cast<int>(a.size()) < m) a.resize(static_cast<std::size_t>(m), 0.0);
  std::fill(a.begin() + std::clamp(n2, 0, m), a.begin() + m, 0.0);
  const int half = m / 2;
  const double q = (window / m) * (window / m);
  KSX_Math_FFT::realft(a.data(), half, 1);
  a[0] /= half;
  // Tapered harmonics; once a weight has come out 0 every higher pair is removed.
  double f = 1.0;
  for (int j = 1; j < half; ++j) {
    double& re = a[static_cast<std::size_t>(2 * j)];
    double& im = a[static_cast<std::size_t>(2 * j + 1)];
    if (std::abs(f) <= 1.0e-8) {
      re = im = 0.0;
      continue;
    }
    f = std::max(0.0, (1.0 - q * static_cast<double>(j) * j) / half);
    re *= f;
    im *= f;
  }
  a[1] *= std::max(0.0, (1.0 - 0.25 * window * window) / half);
  KSX_Math_FFT::realft(a.data(), half, -1);
}

}  // namespace tavrel
