// KSX_Math_FFT: in-place radix-2 fast Fourier transforms of real and complex data, as the
// background and smoothing filters use them.
//
// Both routines work on the first values of a plain array of doubles; the lengths are powers of
// two and are not checked. Positions in the comments count from 1: position i is data[i-1].
#pragma once

namespace KSX_Math_FFT {

// Complex transform in place of the nn complex values of data (2 nn reals, real and imaginary
// parts alternating): G(j) = sum_k g(k) exp(isign 2 pi i j k / nn), isign +1 or -1,
// unnormalised (a forward and an inverse transform in turn multiply the data by nn). nn = 1
// leaves the data as they are.
void fourier(double* data, int nn, int isign);

// Real transform in place of the n real values of data. isign = 1: forward, leaving the packed
// spectrum: position 1 the zero-frequency term F(0), position 2 the Nyquist term F(n/2), and the
// pair 2j+1, 2j+2 the real and imaginary parts of F(j) = sum_k x(k) exp(+2 pi i j k / n) for
// j = 1 .. n/2 - 1. Any other isign: the inverse of that packing, n/2 times the data whose
// spectrum was given.
void realft(double* data, int n, int isign);

}  // namespace KSX_Math_FFT
