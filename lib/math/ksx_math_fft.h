// KSX_Math_FFT: in-place fast Fourier transforms of real and complex data, as the background and
// smoothing filters and the Fourier program use them.
//
// fourier and realft work on the first values of a plain array of doubles; realft's length is a
// power of two and is not checked. Positions in the comments count from 1: position i is
// data[i-1].
#pragma once

#include <complex>
#include <vector>

namespace KSX_Math_FFT {

// Transform in place along one axis of a contiguous array (first axis fastest) of the given
// shape: X(k) = Scale sum_j x(j) exp(Sign 2 pi i jk/n), Sign +1 or -1, n = Shape[Axis] (Axis from
// 0). The factor rounds as multiplying each part of the unnormalised result would; 1 leaves the
// result as it is. Any length from 1 up.
void Transform_Axis(std::complex<double>* Values, const std::vector<int>& Shape, int Axis, int Sign,
                    double Scale = 1.0);

// Complex transform in place of the nn complex values of data (2 nn reals, real and imaginary
// parts alternating): G(j) = sum_k g(k) exp(isign 2 pi i j k / nn), isign +1 or -1,
// unnormalised (a forward and an inverse transform in turn multiply the data by nn). nn below 2
// leaves the data as they are.
void fourier(double* data, int nn, int isign);

// Real transform in place of the n real values of data. isign = 1: forward, leaving the packed
// spectrum: position 1 the zero-frequency term F(0), position 2 the Nyquist term F(n/2), and the
// pair 2j+1, 2j+2 the real and imaginary parts of F(j) = sum_k x(k) exp(+2 pi i j k / n) for
// j = 1 .. n/2 - 1. Any other isign: the inverse of that packing, n/2 times the data whose
// spectrum was given.
void realft(double* data, int n, int isign);

}  // namespace KSX_Math_FFT
