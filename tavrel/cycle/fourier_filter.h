// Fourier filtering of a background difference array (cycle listing).
#pragma once

#include <vector>

#include "tavrel/job/refinement_job.h"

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
void Fourier_Filter(job::Refinement_Job& J, std::vector<double>& a, int n2, double window, int size, int capacity);

}  // namespace tavrel
