// The pseudo-Voigt pass by reflections (Window_Pass) in single precision, taken in the fast
// calculation modes: the exponentials, the values and class factors of a reflection's window
// and the ring of per-point sums in floats, eight points to a register.
#pragma once

#include <cstddef>

#include "math/ksx_exp_sp.h"
#include "tavrel/model/profile_state_types.h"

namespace tavrel::profile_cw {

typedef float Float8 __attribute__((vector_size(32)));
typedef int Int8 __attribute__((vector_size(32)));

// exp(x) for x <= 0 in single precision, eight at once (ksx::exp_sp); zero below -87, where
// the float would underflow.
[[gnu::always_inline]] inline void exp8_sp(const Float8& x, Float8& out) {
  const Int8 low = x < -87.0f;
  const Float8 xc = low ? Float8{} : x;
  Float8 y;
  ksx::exp_sp<Float8, Int8>(xc, y);
  out = low ? Float8{} : y;
}

// The x^2 beyond which the Gaussian term of a pseudo-Voigt cannot change a sum in single
// precision, from the cut of negligible_gauss_x2 (taken at 2^-64 of the sum): at 2^-26,
// (64 - 26) / 4 lower.
inline double single_precision_cut(double cut) { return cut - 9.5; }

// The values of reflection r over the L points of its window (w.dl, w.z, w.x2 from the first
// point on; the Gaussian taken at the points a0..a1 only, zero where it is negligible):
// w.f_V and the class factors w.f_width2, w.f_pos, w.f_cell, w.f_eta,
// w.f_asa, w.f_asb (these two with the asymmetry only), padded to a multiple of eight.
void window_values_sp(Window_Pass& w, const Refl_Consts& r, std::size_t L, std::size_t a0, std::size_t a1);

// Adds the Bragg term (w.f_V times ffc) and the derivative row of the reflection times its
// class factors (fc[class] per point; the entries of the intensity class with factor 1) to the
// columns of the points of its window that it reaches (w.inc), from point pa on.
void window_sums_sp(Window_Pass& w, const Ring_Row& row, double ffc, int pa, std::size_t L,
                    const float* const* fc);

}  // namespace tavrel::profile_cw
