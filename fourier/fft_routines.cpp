// The routines of the FFT module over the engine: the 3-D transform of the density syntheses,
// the 1-D power-of-two transform, the N-dimensional transform, the convolutions and the complex
// cross product.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "fourier/ksx_fft.h"

namespace KSX_FFT {

namespace {

// Longest power-of-two length accepted, 1,048,576. The length test applies it to the 3-D, 1-D and
// convolution routines, and the doubling in Convolve_Peak_Functions stops at it; the N-dimensional
// transform has no such limit.
constexpr int Max_Length = 1 << 20;

// An absent mode means forward. The comparison is case-sensitive and leading blanks count, so
// "inv" or " INV" also runs forward, without an error.
bool is_inverse_mode(std::optional<std::string_view> mode) {
  if (!mode) return false;
  std::string_view m = *mode;
  while (!m.empty() && m.back() == ' ') m.remove_suffix(1);
  return m == "INV";
}

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 = 0, but 12 & 11 = 8. The
// lower bound shuts out 0, which would pass the bit test.
bool power_of_two_length(std::size_t n) {
  return n >= 2 && n <= static_cast<std::size_t>(Max_Length) && (n & (n - 1)) == 0;
}

}  // namespace

void Calc_FFT_3D(ksx::Array<Complex, 3>& Values, int Direction, int& Error) {
  const std::vector<int> shape{Values.extent(1), Values.extent(2), Values.extent(3)};
  // All extents are checked before any axis is transformed, so a refusal cannot leave the array
  // half done. Testing n < 8 first also keeps a negative extent from the unsigned cast.
  for (int n : shape)
    if (n < 8 || !power_of_two_length(static_cast<std::size_t>(n))) {
      Error = 1;
      return;
    }
  Error = 0;
  if (Direction == 0) return;
  const int sign = Direction > 0 ? 1 : -1;
  // The inverse's division by N is made as the last axis's transform writes its results.
  const double scale = sign < 0 ? 1.0 / (static_cast<double>(shape[0]) * shape[1] * shape[2]) : 1.0;
  Complex* v = Values.data();
  for (int axis = 0; axis < 3; ++axis) Transform_Axis(v, shape, axis, sign, axis == 2 ? scale : 1.0);
}

void Split_Radix_FFT(std::vector<Complex>& Values, std::optional<std::string_view> Mode, int* Error) {
  if (!power_of_two_length(Values.size())) {
    if (Error) *Error = 1;
    return;
  }
  if (Error) *Error = 0;
  const bool inverse = is_inverse_mode(Mode);
  // 1/n of a power of two is exact: the product rounds as the quotient would.
  Transform_Axis(Values.data(), {static_cast<int>(Values.size())}, 0, inverse ? 1 : -1,
                 inverse ? 1.0 / static_cast<double>(Values.size()) : 1.0);
}

// No error is reported here: a refused length comes back as an unchanged copy.
std::vector<Complex> Split_Radix_FFT_Copy(const std::vector<Complex>& Values, std::optional<std::string_view> Mode) {
  std::vector<Complex> copy = Values;
  Split_Radix_FFT(copy, Mode);
  return copy;
}

void Mixed_Radix_FFT_ND(std::vector<Complex>& Values, const std::vector<int>& Shape,
                        const std::optional<std::vector<int>>& Axes, std::optional<bool> Inverse, int* Status) {
  if (Status) *Status = 0;
  std::vector<int> axes;
  if (Axes) {
    axes = *Axes;
  } else {
    for (int d = 1; d <= static_cast<int>(Shape.size()); ++d) axes.push_back(d);
  }
  std::size_t total = 1;
  for (int n : Shape) total *= static_cast<std::size_t>(std::max(n, 0));
  // A shape that does not describe the values would have the transform read and write beyond
  // them (a crash): status 1, nothing transformed.
  if (total != Values.size()) {
    if (Status) *Status = 1;
    return;
  }
  const int sign = Inverse.value_or(false) ? 1 : -1;
  double p = 1.0;
  // An axis listed twice counts twice here, as it is also transformed twice below. Shape {4, 9}
  // with both axes gives p = 36 and a scale of 1/6.
  for (int a : axes)
    if (a >= 1 && a <= static_cast<int>(Shape.size())) p *= Shape[static_cast<std::size_t>(a - 1)];
  const double scale = 1.0 / std::sqrt(p);
  for (Complex& v : Values) v *= scale;
  // Axes are checked as they are reached, so a bad one stops the loop after the scaling and the
  // earlier transforms have been made.
  for (int a : axes) {
    if (a < 1 || a > static_cast<int>(Shape.size())) {
      if (Status) *Status = 1;
      return;
    }
    Transform_Axis(Values.data(), Shape, a - 1, sign);
  }
}

std::vector<Complex> Mixed_Radix_FFT_Copy(const std::vector<Complex>& Values, const std::vector<int>& Shape,
                                          const std::optional<std::vector<int>>& Axes, std::optional<bool> Inverse) {
  std::vector<Complex> copy = Values;
  // The status goes to a shared variable that each wrapper call overwrites, so read it before the
  // next call.
  Mixed_Radix_FFT_ND(copy, Shape, Axes, Inverse, &Mixed_Radix_Status);
  return copy;
}

std::vector<double> Convolve_Functions(const Real_Function& f, const std::vector<double>& pf, const Real_Function& g,
                                       const std::vector<double>& pg, const Sampling_Range& Range) {
  const int n = Range.Np;
  // The length test also guarantees n - 1 > 0 for the step below; a refusal is an empty result.
  if (!power_of_two_length(static_cast<std::size_t>(std::max(n, 0)))) return {};
  const double step = (Range.Xhigh - Range.Xlow) / (n - 1);
  std::vector<Complex> fs(n), gs(n);
  for (int m = 0; m < n; ++m) {
    const double x = Range.Xlow + m * step;
    // On a range symmetric about 0 the centre of f lies between two samples, at (n - 1)/2. For n =
    // 4 the shift takes 1.5 to 3.5, cyclically -0.5, so the product comes out half a step early.
    fs[static_cast<std::size_t>((m + n / 2) % n)] = f(x, pf);
    gs[static_cast<std::size_t>(m)] = g(x, pg);
  }
  Split_Radix_FFT(fs);
  Split_Radix_FFT(gs);
  for (int m = 0; m < n; ++m) fs[m] *= gs[m];
  Split_Radix_FFT(fs, "INV");
  std::vector<double> out(n);
  for (int m = 0; m < n; ++m) out[m] = fs[m].real();
  // Averaging neighbours makes up that half step. It must run downwards, so that out[k - 1] still
  // holds its unaveraged value; out[0] has no left neighbour and stays.
  for (int k = n - 1; k >= 1; --k) out[k] = 0.5 * (out[k - 1] + out[k]);
  double sum = 0.0;
  for (double v : out) sum += v;
  const double norm = step * sum;
  // A convolution of no area cannot be given unit area: dividing by 0 would give NaN values.
  if (norm != 0.0)
    for (double& v : out) v /= norm;
  return out;
}

void Convolve_Peak_Functions(std::vector<double>& Result, const Real_Function& f, const std::vector<double>& pf,
                             const Real_Function& g, const std::vector<double>& pg, double Factor, int n) {
  // Sized and zeroed first, so every early return below leaves n zeros.
  Result.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
  if (n < 2 || pf.empty()) return;
  int np = 2;
  while (np < n && np < Max_Length) np *= 2;
  const double a = pf[0] * Factor;
  const std::vector<double> c = Convolve_Functions(f, pf, g, pg, {np, -a, a});
  if (c.empty()) return;
  if (np == n) {
    Result = c;
    return;
  }
  const double step = 2.0 * a / (np - 1);
  for (int m = 0; m < n; ++m) {
    const double x = -a + m * 2.0 * a / (n - 1);
    const double t = step > 0.0 ? (x + a) / step : 0.0;
    int i = static_cast<int>(std::floor(t));
    // The last point has t = np - 1; the clamp keeps i + 1 inside c, and u = 1 then picks the last
    // sample. For n = 100, np = 128, point 1 has t = 127/99 = 1.283, so i = 1 and u = 0.283.
    i = std::clamp(i, 0, np - 2);
    const double u = t - i;
    Result[m] = c[i] + u * (c[i + 1] - c[i]);
  }
}

std::array<std::complex<double>, 3> cross_product_cmpl_dp(const std::array<std::complex<double>, 3>& a,
                                                          const std::array<std::complex<double>, 3>& b) {
  // No factor is conjugated, so swapping a and b only changes the sign.
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace KSX_FFT
