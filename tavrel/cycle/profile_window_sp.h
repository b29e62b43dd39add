// The pseudo-Voigt pass by reflections (Window_Pass) in single precision, taken in the fast
// calculation modes: the exponentials, the values and class factors of a reflection's window
// and the ring of per-point sums in floats, eight points to a register.
#pragma once

#include <cstddef>

#include "tavrel/model/profile_state_types.h"

namespace tavrel::profile_cw {

// The values of reflection r over the L points of its window (w.dl, w.z, w.x2 from the first
// point on, w.ga the Gaussian exponents with zeros where the Gaussian is negligible, cut
// positions a0..a1): w.f_V and the class factors w.f_width2, w.f_pos, w.f_cell, w.f_eta,
// w.f_asa, w.f_asb, padded to a multiple of eight.
void window_values_sp(Window_Pass& w, const Refl_Consts& r, std::size_t L, std::size_t a0, std::size_t a1);

// Adds the Bragg term (w.f_V times ffc) and the derivative row of the reflection times its
// class factors (fc[class] per point; the entries of the intensity class with factor 1) to the
// columns of the points of its window that it reaches (w.inc), from point pa on.
void window_sums_sp(Window_Pass& w, const Ring_Row& row, double ffc, int pa, std::size_t L,
                    const float* const* fc);

}  // namespace tavrel::profile_cw
