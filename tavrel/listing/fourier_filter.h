// Fourier filtering of a background difference array (cycle listing).
#pragma once

#include <vector>

namespace tavrel {

// Replaces the first values of a by their Fourier-filtered form; n2 is twice the number of
// points, window the filter window, size the padded size and capacity the length of a.
void Fourier_Filter(std::vector<double>& a, int n2, double window, int size, int capacity);

}  // namespace tavrel
