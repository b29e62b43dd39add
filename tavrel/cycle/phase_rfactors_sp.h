// The pseudo-Voigt window of a reflection in the phase agreement factors, in single precision
// (the fast calculation modes).
#pragma once

#include <cstddef>

namespace tavrel {

// The sums over the m points of a reflection's window (abscissae tw; the steps and the share
// weights of the points as floats; whether each point counts) of the terms p = step Omega A_f
// of the pseudo-Voigt (Gaussian and Lorentzian weights g_val, l_val; the asymmetry sums a_fa,
// a_fb when asym) at the points that count and that the width reaches (x^2 = ((x - Pp) / H)^2
// <= W2): Sc of p, So of p weight. A point that does not count has the step 0, so that its term
// is 0. last is the last point that counts (m when none does).
void pv_window_sums_sp(const double* tw, const float* steps, const unsigned char* counts, const float* weight,
                       std::size_t m, double Pp, double inv_H, double W2, double g_val, double l_val, bool asym,
                       double a_fa, double a_fb, double& Sc, double& So, std::size_t& last);

}  // namespace tavrel
