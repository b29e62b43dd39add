// The pseudo-Voigt pass by reflections (Window_Pass) in single precision, taken in the fast
// calculation modes: the exponentials, the values and class factors of a reflection's window
// and the ring of per-point sums in floats, eight points to a register.
#pragma once

#include <cstddef>

#include "math/ksx_exp_sp.h"
#include "refine_support/ksx_powderprofiles_finger.h"
#include "tavrel/cycle/profile_functions.h"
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

// The asymmetry factor A_f = 1 - A(z) of reflection r at z = Delta / H (e = exp(-z^2)), with the
// terms Fa, Fb and dA/dz; A_f = 1e-4, with floor set, where A_f <= 0.
[[gnu::always_inline]] inline void refl_asym_factor(const Refl_Consts& r, double z, double e, double& Fa, double& Fb,
                                                    double& dA_dz, double& Af, bool& floor) {
  Calc_Asym_Terms(z, e, Fa, Fb);
  const double t1 = r.tanth, t2 = r.t2;
  const double A = (r.asy1 * Fa + r.asy2 * Fb) / t1 + (r.asy3 * Fa + r.asy4 * Fb) / t2;
  const double dFa = 2.0 * e * (1.0 - 2.0 * z * z);
  const double dFb = dFa * (4.0 * z * z - 3.0) + Fa * 8.0 * z;
  dA_dz = (r.asy1 * dFa + r.asy2 * dFb) / t1 + (r.asy3 * dFa + r.asy4 * dFb) / t2;
  Af = 1.0 - A;
  floor = Af <= 0.0;
  if (floor) Af = 1.0e-4;
}

// The TCH pseudo-Voigt with axial divergence (code 7) of reflection r over the L points x of its
// window (w.dl from the first point on), in single precision (the profile of prof_val_points):
// w.f_V and the class factors w.f_width2, w.f_pos, w.f_cell,
// w.f_asa, w.f_asb, w.f_lor, w.f_strain, w.f_lorstr, w.f_px, w.f_sl, w.f_dl, with the
// operations of the point path; padded to a multiple of eight with zeros.
void window_tch_sp(Window_Pass& w, const Refl_Consts& r, const double* x, std::size_t L, bool hps);

// Adds the Bragg term (w.f_V times ffc) and the derivative row of the reflection times its
// class factors (fc[class] per point; the entries of the intensity class with factor 1) to the
// columns of the points of its window that it reaches (w.inc), from point pa on.
void window_sums_sp(Window_Pass& w, const Ring_Row& row, double ffc, int pa, std::size_t L,
                    const float* const* fc);

}  // namespace tavrel::profile_cw
