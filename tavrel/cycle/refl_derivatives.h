// Shared steps of the reflection routines of all data kinds: the indices with the propagation
// vector, the broadening and shift models of the phase, the Lorentzian width with its combined
// FWHM, and the inner derivatives that a value adds to DERIV for the refined parameter that a
// slot of the phase's or the pattern's block carries.
#pragma once

#include <array>
#include <cstddef>

#include "tavrel/control_data/control_data.h"
#include "tavrel/reflections/broadening.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/global_arrays.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Adds v to the derivative of the parameter of slot `slot` of phase ph in pattern p, when that
// slot is refined as one of the first np parameters.
inline void add_phase_deriv(job::Refinement_Job& J, int ph, int p, int np, int slot, double v) {
  const int n = J.Control.Phase_Pattern_Params.Num(ph, slot, p);
  if (n > 0 && n <= np) J.Arrays.DERIV(n) += v;
}

// The same for slot `slot` of pattern p's own block.
inline void add_pattern_deriv(job::Refinement_Job& J, int p, int np, int slot, double v) {
  const int n = J.Control.Pattern_Params.Num(slot, p);
  if (n > 0 && n <= np) J.Arrays.DERIV(n) += v;
}

// Adds f v[m] to the slots first .. first + count - 1, in that order.
template <std::size_t N>
inline void add_phase_deriv_run(job::Refinement_Job& J, int ph, int p, int np, int first, int count, double f,
                                const std::array<double, N>& v) {
  for (int m = 0; m < count; ++m) add_phase_deriv(J, ph, p, np, first + m, f * v[static_cast<std::size_t>(m)]);
}

// The scale factor: the intensity is proportional to it.
inline void add_scale_deriv(job::Refinement_Job& J, int ph, int p, int np, double scale, double I) {
  if (scale != 0.0) add_phase_deriv(J, ph, p, np, Slot_Scale, I / scale);
}

// The shift model's coefficients: f times the model's derivatives.
inline void add_shift_model_deriv(job::Refinement_Job& J, int ph, int p, int np, double f, const std::array<double, 21>& dShift) {
  add_phase_deriv_run(J, ph, p, np, Slot_Shift1, 3, f, dShift);
  add_phase_deriv_run(J, ph, p, np, Slot_ShiftModel, 21, f, dShift);
}

// Moves the indices of a satellite (propagation vector nv > 0 of phase ph) off the lattice.
inline void add_prop_vector(job::Refinement_Job& J, int nv, int ph, double& h, double& k, double& l) {
  if (nv <= 0) return;
  h += J.Control.Prop_Vectors.Value(1, nv, ph);
  k += J.Control.Prop_Vectors.Value(2, nv, ph);
  l += J.Control.Prop_Vectors.Value(3, nv, ph);
}

// The indices of reflection i of pattern p (a satellite's moved by its propagation vector), the
// phase's cell coefficients A..F (slots 6..11) and 1/d^2 from them.
struct Refl_Indices {
  double h = 0.0, k = 0.0, l = 0.0;
  int nv = 0;
  std::array<double, 6> cf{};
  double s2 = 0.0;
};

inline Refl_Indices refl_indices(job::Refinement_Job& J, const Refl_Code& rc, int i, int p) {
  Refl_Indices r;
  const int ph = rc.phase;
  double h = rc.h, k = rc.k, l = rc.l;
  r.nv = J.Arrays.IHKL(i, p);
  add_prop_vector(J, r.nv, ph, h, k, l);
  for (int c = 0; c < 6; ++c) r.cf[static_cast<std::size_t>(c)] = J.Control.Phase_Pattern_Params.Value(ph, 6 + c, p);
  const double A = r.cf[0], B = r.cf[1], C = r.cf[2], D = r.cf[3], E = r.cf[4], F = r.cf[5];
  r.s2 = A * h * h + B * k * k + C * l * l + D * k * l + E * h * l + F * h * k;
  r.h = h;
  r.k = k;
  r.l = l;
  return r;
}

// The cell coefficients A..F (slots 6..11) and the propagation vector's components: c is the
// derivative of the reflection's entry by 1/d^2 as the routine scales it.
inline void add_cell_deriv(job::Refinement_Job& J, int ph, int p, int np, int nv, const std::array<double, 6>& cf, double h,
                           double k, double l, double c) {
  const double A = cf[0], B = cf[1], C = cf[2], D = cf[3], E = cf[4], F = cf[5];
  add_phase_deriv(J, ph, p, np, 6, c * h * h);
  add_phase_deriv(J, ph, p, np, 7, c * k * k);
  add_phase_deriv(J, ph, p, np, 8, c * l * l);
  add_phase_deriv(J, ph, p, np, 9, c * k * l);
  add_phase_deriv(J, ph, p, np, 10, c * h * l);
  add_phase_deriv(J, ph, p, np, 11, c * h * k);
  if (nv <= 0) return;
  const std::array<double, 3> grad = {2 * A * h + F * k + E * l, 2 * B * k + F * h + D * l,
                                      2 * C * l + D * k + E * h};
  for (int comp = 1; comp <= 3; ++comp) {
    const int n = J.Control.Prop_Vectors.Num(comp, nv, ph);
    const double sg = J.Control.Prop_Vectors.Code(comp, nv, ph) >= 0.0 ? 1.0 : -1.0;
    if (n > 0 && n <= np) J.Arrays.DERIV(n) += c * sg * grad[static_cast<std::size_t>(comp - 1)];
  }
}

// The broadening and shift models of phase ph for reflection i at indices (h, k, l), with the
// metric of the cell coefficients A..F; `wave` and `at` are what the size and shift models read
// (the wavelength and the position variable of the data kind).
struct Refl_Broadening {
  Metric3 g{};
  double S = 0.0, Z = 0.0, shift = 0.0;
  std::array<double, 15> dS{};
  std::array<double, 9> dZ{};
  std::array<double, 21> dShift{};
};

inline Refl_Broadening refl_broadening(job::Refinement_Job& J, int p, int i, int wave, double h, double k, double l, int ph,
                                       double at, double s2, const std::array<double, 6>& cf) {
  const double A = cf[0], B = cf[1], C = cf[2], D = cf[3], E = cf[4], F = cf[5];
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  Refl_Broadening b;
  b.g[0] = {A, F / 2, E / 2};
  b.g[1] = {F / 2, B, D / 2};
  b.g[2] = {E / 2, D / 2, C};
  if (pf.Str != 0 || pf.Strain_Model != 0) STRAIN(J, p, i, h, k, l, ph, b.S, s2, b.g, b.dS);
  if (pf.Size_Model != 0 || pf.Str == 2 || pf.Str == 3) Calc_Aniso_Size(J, p, i, wave, h, k, l, ph, b.Z, s2, b.g, b.dZ);
  if (J.Control.ModS(ph) != 0) Calc_Aniso_Shift(J, p, i, wave, h, k, l, ph, at, b.shift, s2, b.g, b.dShift);
  return b;
}

// The Lorentzian width HL of reflection i of pattern p beside the Gaussian width HG: a negative
// one is fixed to 1e-10 (flagged and warned of through warn()); then the combined FWHM and the
// mixing eta.
template <class Warn>
inline void store_lorentz_width(job::Refinement_Job& J, int i, int p, double HG, double HL, bool& neg_lorentz, Warn warn) {
  if (HL < 0.0) {
    HL = 1.0e-10;
    neg_lorentz = true;
    warn();
  }
  J.Arrays.HALFL(i, p) = HL;
  double H = 0.0, eta = 0.0;
  Calc_TCH_FWHM_Eta(HG, HL, H, eta);
  J.Arrays.GAM(i, p) = eta;
  J.Arrays.REFS(i, 1, p) = H;
}

}  // namespace tavrel
