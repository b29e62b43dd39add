// Fourier filtering of a background difference array (cycle listing), and the two in-place
// radix-2 transforms it is built on.
#pragma once

#include <vector>

namespace tavrel {

// Replaces the first values of a by their Fourier-filtered form; n2 is twice the number of
// points, window the filter window, size the declared extent of the work array (not used) and
// capacity the limit that the padded length may not exceed.
//
// The data are padded with zeros to m, the smallest power of two from 2 up that is at least
// n2 + 2 window (truncated), and the first m/2 values are transformed. Harmonic j is weighted by
// max(0, 1 - q j^2) with q = (window / m)^2 (all harmonics after the first zero weight are
// removed), the Nyquist term by max(0, 1 - window^2 / 4), and the result is one half of the
// inverse transform of the weighted spectrum: the caller doubles it. A capacity below m stops
// the run with "=> Too many points for Fourier filtering!".
void Fourier_Filter(std::vector<double>& a, int n2, double window, int size, int capacity);

// Real fast Fourier transform in place of the first n values of data (n a power of two).
// isign = 1: forward; data(1) the zero-frequency term, data(2) the Nyquist term, then the real
// and imaginary parts of F(j) = sum_k x(k) exp(+2 pi i j k / n) for j = 1 .. n/2 - 1. Any other
// isign: the inverse of that packing, n/2 times the data whose spectrum was given.
void realft(std::vector<double>& data, int n, int isign);

// Complex fast Fourier transform in place of the first nn complex values of data (real and
// imaginary parts alternating; nn a power of two): G(j) = sum_k g(k) exp(isign 2 pi i j k / nn),
// unnormalised, isign +1 or -1.
void fourier(std::vector<double>& data, int nn, int isign);

}  // namespace tavrel
