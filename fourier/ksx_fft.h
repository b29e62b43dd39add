// KSX_FFT: fast Fourier transforms of the Fourier program. One engine, the library's
// (KSX_Math_FFT), serves every routine: a self-sorting mixed-radix transform (radices 4, 2, 3
// and 5, and direct sums for 7, 11 and 13) and, for lengths with a larger prime factor,
// Bluestein's chirp convolution on a power of two, so that every length from 1 up is transformed
// in O(n log n).
//
// Sign conventions differ between the families and are part of their definition:
// Calc_FFT_3D takes exp(+2 pi i jk/n) forward (unnormalised) and (1/N) exp(-2 pi i jk/n) inverse;
// Split_Radix_FFT and Mixed_Radix_FFT_ND take exp(-2 pi i jk/n) forward.
#pragma once

#include <algorithm>
#include <array>
#include <complex>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "math/ksx_array.h"

namespace KSX_FFT {

using Complex = std::complex<double>;

// Transform along one axis of a contiguous array (first axis fastest) of the given shape:
// X(k) = Scale sum_j x(j) exp(Sign 2 pi i jk/n), Sign +1 or -1, n = Shape[Axis] (Axis from 0),
// each part of the unnormalised sum multiplied by Scale (1: left as it is).
void Transform_Axis(Complex* Values, const std::vector<int>& Shape, int Axis, int Sign, double Scale = 1.0);

// Three-dimensional transform in place. Direction > 0 forward, < 0 inverse (divided by N), 0
// leaves the array unchanged. Error 1 (array unchanged) when an extent is not a power of two
// from 8 to 1,048,576.
void Calc_FFT_3D(ksx::Array<Complex, 3>& Values, int Direction, int& Error);

// One-dimensional transform of length 2^l, 1 <= l <= 20. Mode exactly "INV" (trailing blanks
// ignored) gives the inverse (1/n) sum x exp(+2 pi i jk/n); any other mode the forward sum
// x exp(-2 pi i jk/n). A refused length sets Error to 1 and leaves the values unchanged.
void Split_Radix_FFT(std::vector<Complex>& Values, std::optional<std::string_view> Mode = std::nullopt,
                     int* Error = nullptr);
std::vector<Complex> Split_Radix_FFT_Copy(const std::vector<Complex>& Values,
                                          std::optional<std::string_view> Mode = std::nullopt);

// Transform of an array of any number of axes and any extents, along the listed axes (1-based;
// all axes when absent): forward sum x exp(-2 pi i jk/n), inverse with exp(+...), both times
// 1/sqrt(P), P the product of the transformed extents. Status 0, or 1 for an axis out of range
// (the remaining axes are then skipped).
void Mixed_Radix_FFT_ND(std::vector<Complex>& Values, const std::vector<int>& Shape,
                        const std::optional<std::vector<int>>& Axes = std::nullopt,
                        std::optional<bool> Inverse = std::nullopt, int* Status = nullptr);

// Status of the last function wrapper call.
inline int Mixed_Radix_Status = 0;

// The transformed copy of a contiguous array of the given shape (as Mixed_Radix_FFT_ND).
std::vector<Complex> Mixed_Radix_FFT_Copy(const std::vector<Complex>& Values, const std::vector<int>& Shape,
                                          const std::optional<std::vector<int>>& Axes = std::nullopt,
                                          std::optional<bool> Inverse = std::nullopt);

// The transformed copy of an array of 1 to 7 axes (as Mixed_Radix_FFT_ND, status in
// Mixed_Radix_Status); the array's extents are its shape.
template <int Rank>
ksx::Array<Complex, Rank> Mixed_Radix_FFT_Array(const ksx::Array<Complex, Rank>& Values,
                                                const std::optional<std::vector<int>>& Axes = std::nullopt,
                                                std::optional<bool> Inverse = std::nullopt) {
  std::vector<int> shape(Rank);
  std::size_t total = 1;
  for (int d = 1; d <= Rank; ++d) total *= static_cast<std::size_t>(shape[d - 1] = Values.extent(d));
  std::vector<Complex> work(Values.data(), Values.data() + total);
  Mixed_Radix_FFT_ND(work, shape, Axes, Inverse, &Mixed_Radix_Status);
  ksx::Array<Complex, Rank> out = Values;
  std::copy(work.begin(), work.end(), out.data());
  return out;
}
inline ksx::Array<Complex, 1> Mixed_Radix_FFT_1D(const ksx::Array<Complex, 1>& Values,
                                                  const std::optional<std::vector<int>>& Axes = std::nullopt,
                                                  std::optional<bool> Inverse = std::nullopt) {
  return Mixed_Radix_FFT_Array<1>(Values, Axes, Inverse);
}
inline ksx::Array<Complex, 2> Mixed_Radix_FFT_2D(const ksx::Array<Complex, 2>& Values,
                                                  const std::optional<std::vector<int>>& Axes = std::nullopt,
                                                  std::optional<bool> Inverse = std::nullopt) {
  return Mixed_Radix_FFT_Array<2>(Values, Axes, Inverse);
}
inline ksx::Array<Complex, 3> Mixed_Radix_FFT_3D(const ksx::Array<Complex, 3>& Values,
                                                  const std::optional<std::vector<int>>& Axes = std::nullopt,
                                                  std::optional<bool> Inverse = std::nullopt) {
  return Mixed_Radix_FFT_Array<3>(Values, Axes, Inverse);
}
inline ksx::Array<Complex, 4> Mixed_Radix_FFT_4D(const ksx::Array<Complex, 4>& Values,
                                                  const std::optional<std::vector<int>>& Axes = std::nullopt,
                                                  std::optional<bool> Inverse = std::nullopt) {
  return Mixed_Radix_FFT_Array<4>(Values, Axes, Inverse);
}
inline ksx::Array<Complex, 5> Mixed_Radix_FFT_5D(const ksx::Array<Complex, 5>& Values,
                                                  const std::optional<std::vector<int>>& Axes = std::nullopt,
                                                  std::optional<bool> Inverse = std::nullopt) {
  return Mixed_Radix_FFT_Array<5>(Values, Axes, Inverse);
}
inline ksx::Array<Complex, 6> Mixed_Radix_FFT_6D(const ksx::Array<Complex, 6>& Values,
                                                  const std::optional<std::vector<int>>& Axes = std::nullopt,
                                                  std::optional<bool> Inverse = std::nullopt) {
  return Mixed_Radix_FFT_Array<6>(Values, Axes, Inverse);
}
inline ksx::Array<Complex, 7> Mixed_Radix_FFT_7D(const ksx::Array<Complex, 7>& Values,
                                                  const std::optional<std::vector<int>>& Axes = std::nullopt,
                                                  std::optional<bool> Inverse = std::nullopt) {
  return Mixed_Radix_FFT_Array<7>(Values, Axes, Inverse);
}

// Sampling range of a convolution: number of points and the interval.
struct Sampling_Range {
  int Np = 0;
  double Xlow = 0.0;
  double Xhigh = 0.0;
};

using Real_Function = std::function<double(double, const std::vector<double>&)>;

// Normalised convolution (unit area) of f and g sampled on Range.Np points (a power of two) from
// Xlow to Xhigh; f is centred by a cyclic shift of half the length.
std::vector<double> Convolve_Functions(const Real_Function& f, const std::vector<double>& pf,
                                       const Real_Function& g, const std::vector<double>& pg,
                                       const Sampling_Range& Range);

// Normalised convolution of two peak functions on [-a, a], a = pf[0] * Factor, returned on n
// equally spaced points of that range (sampled on the next power of two and interpolated).
void Convolve_Peak_Functions(std::vector<double>& Result, const Real_Function& f, const std::vector<double>& pf,
                             const Real_Function& g, const std::vector<double>& pg, double Factor, int n);

// Cross product of two complex 3-vectors.
std::array<std::complex<double>, 3> cross_product_cmpl_dp(const std::array<std::complex<double>, 3>& a,
                                                          const std::array<std::complex<double>, 3>& b);

}  // namespace KSX_FFT
