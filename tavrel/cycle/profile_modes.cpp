// Reflection and point routines of the optimised calculation modes.
#include "tavrel/cycle/profile_modes.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cw_width_terms.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/phase_intensity.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/refl_cw.h"
#include "tavrel/cycle/refl_derivatives.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// Whether reflection i of phase ph in pattern p lies within what the fast routine knows: a
// nuclear or stored-intensity phase of profile code 5, 7 or 12 with the plain width model (no
// strain, size, shift or layer broadening, no phase shift), an ordinary reflection on the
// lattice.
bool plain_reflection(job::Refinement_Job& J, int i, int p, int ph) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const int jbt = std::abs(pf.Jbt), npr = J.Control.Phase_Npr(ph, p);
  return (jbt == Jbt_Crystal_Structure || jbt == Jbt_Matching_Fixed_Scale || jbt == Jbt_Matching_Variable_Scale) &&
         (npr == Npr_Pseudo_Voigt || npr == Npr_TCH_PV || npr == Npr_PV_Axial) &&
         pf.Str == 0 && pf.Strain_Model == 0 && pf.Size_Model == 0 && J.Control.ModS(ph) == 0 &&
         !(J.Reflections.Layer_Axis(ph) >= 1 && J.Reflections.Layer_Axis(ph) <= 3) && J.Control.Ph_Shift(ph, p) == 0 &&
         (J.Arrays.SPEC_REF(i, p) & 1) == 0 && J.Arrays.IHKL(i, p) <= 0;
}

// The squared structure factor of a plain reflection: by the single-precision kernel for a
// nuclear phase when fast, else as the general routine takes it.
double plain_intensity(job::Refinement_Job& J, int p, int i, int ph, const Refl_Code& rc,
                       const std::array<double, 3>& h, double s2, bool fast) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  if (!fast || pf.Jbt != Jbt_Crystal_Structure) return Phase_Structure_Intensity(J, p, i, ph, {rc.h, rc.k, rc.l}, h, s2);
  // The kernel depends on the indices and (sin theta / lambda)^2 alone, not on the wavelength: a
  // reflection of the second wavelength takes what its twin of the first gave in the same pass
  // (a stored fixed part, read per reflection, excludes it).
  job::Profile_State& S = J.Profile;
  const int irf = J.Control.Irf(ph, p);
  const bool twins = S.pass_open && irf != 3 && irf != -4;
  const bool phase_angle = J.Control.Fou(p) != 0 || J.Control.Rpa == -1;
  const int NP = J.Control.Nref_Par;
  double* const deriv = NP > 0 ? &J.Arrays.DERIV(1) - 1 : nullptr;  // deriv[j] is DERIV(j)
  constexpr std::size_t ring = 128;
  const int code = J.Arrays.IREFS(i, p);
  if (twins && rc.wave == 2) {
    const int a1 = std::abs(code) - (1 << 24);  // the first wavelength's packing
    const int key = code < 0 ? -a1 : a1;
    // The twin lies a few reflections back: the ring is searched from its newest entry.
    const std::size_t n = S.twin_factors.size();
    for (std::size_t q = 0; q < n; ++q) {
      const std::size_t u = (S.twin_next + n - 1 - q) % n;
      if (S.twin_keys[u] != key) continue;
      const profile_cw::Twin_Factor& t = S.twin_factors[u];
      if (t.pattern != p || t.pass != S.pass_number) continue;
      J.Arrays.ASFA(i, p) = t.asfa;
      J.Arrays.BSFA(i, p) = t.bsfa;
      if (phase_angle) J.Arrays.FHASEN(i, p) = t.fhasen;
      for (std::size_t e = 0; e < t.num.size(); ++e) deriv[t.num[e]] += t.add[e];
      return t.I;
    }
  }
  int offset = 0;  // atoms of the phases before this one
  for (int q = 1; q < ph; ++q) offset += J.Control.Phase_Flags(q).Nat;
  const bool keep = twins && rc.wave == 1 && J.Control.Lambda2(p) != J.Control.Lambda1(p);
  if (keep && NP > 0) S.twin_before.assign(deriv + 1, deriv + 1 + NP);
  double I = 0.0;
  Calc_SF_Nuclear_Fast(J, p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
  if (keep) {
    if (S.twin_factors.size() < ring) S.twin_factors.resize(ring), S.twin_keys.assign(ring, 0);
    profile_cw::Twin_Factor& t = S.twin_factors[S.twin_next];
    S.twin_keys[S.twin_next] = code;
    S.twin_next = (S.twin_next + 1) % ring;
    t.pattern = p, t.pass = S.pass_number;
    t.I = I;
    t.asfa = J.Arrays.ASFA(i, p), t.bsfa = J.Arrays.BSFA(i, p);
    t.fhasen = phase_angle ? J.Arrays.FHASEN(i, p) : 0.0;
    // Written at every number and kept only where the kernel added (no branch per number).
    t.num.resize(static_cast<std::size_t>(NP)), t.add.resize(static_cast<std::size_t>(NP));
    std::size_t m = 0;
    for (int j = 1; j <= NP; ++j) {
      const double before = S.twin_before[static_cast<std::size_t>(j - 1)];
      t.num[m] = j;
      t.add[m] = deriv[j] - before;
      m += deriv[j] != before;
    }
    t.num.resize(m), t.add.resize(m);
  }
  return I;
}

// The steps of the general routine that such a reflection takes, in the same order and with the
// same operations: without the broadening and shift models and the branches of other profile
// codes and reflection kinds. Anything else goes to the general routine. fast: the structure
// factor of a nuclear phase by the single-precision kernel; peak_fwhm_words: a replaced width
// is listed in the words of the routine of modes 1 and 5.
// The optimised modes thus give the values and derivatives of the general routines: switching
// the optimisations on never changes a refinement. Separate fast formulas would give plainly
// wrong results: they leave out the Gaussian part of a resolution file (the Lorentzian part
// kept) and the layer widths, so that a given input changes nothing, and scale some
// derivatives by factors of the wrong dimension (the width and shape terms of profile codes 5
// and 7, a width derivative of code 7 without the shape's dependence on the width, negative in
// the tails where the true one is positive; the cell terms by 2) and give code 5 terms of S_L and
// D_L, which its profile does not hold. The points take the general profile routine too, with
// the pattern's weighting scheme: weights of 1/VAR alone in these modes would drop a scheme 2 or
// 3 of the input without a word, and the refinement would change with the mode.
void plain_peak(job::Refinement_Job& J, int i, int p, bool& neg_gauss, bool& neg_lorentz, bool fast,
                bool peak_fwhm_words) {
  const Refl_Code rc = Unpack_Refl_Code(J.Arrays.IREFS(i, p));
  const int ph = rc.phase;
  if (!plain_reflection(J, i, p, ph)) {
    Calc_Refl_CW(J, i, p, neg_gauss, neg_lorentz);
    return;
  }
  const int NP = J.Control.Nref_Par;
  for (int j = 1; j <= NP; ++j) J.Arrays.DERIV(j) = 0.0;
  if (J.Control.Contrib(ph, p) == 0) return;
  const auto& V = J.Control.Phase_Pattern_Params.Value;
  const auto par = [&](int slot) { return V(ph, slot, p); };

  const auto [h, k, l, nv, cf, s2] = refl_indices(J, rc, i, p);
  CW_Refl_Angles a;
  if (!CW_Refl_Geometry(J, i, p, rc, s2, NP, a)) return;
  const auto [lambda, sin2, cos2, tan2, tanth, costh, theta, two_th, sin2t, cos2t, sinth, slot] = a;

  // The metric of the cell coefficients, for the corrections.
  const double A = cf[0], B = cf[1], C = cf[2], D = cf[3], E = cf[4], F = cf[5];
  Metric3 g;
  g[0] = {A, F / 2, E / 2};
  g[1] = {F / 2, B, D / 2};
  g[2] = {E / 2, D / 2, C};
  // No strain, size or shift model: their terms are zeros.
  const double S = 0.0, Z = 0.0, shift = 0.0, T = 0.0;

  const int npr = J.Control.Phase_Npr(ph, p);
  const CW_Width_Params wp = cw_width_terms(J, p, ph, rc.wave, npr, slot, S, Z);
  const int sU = wp.sU;
  const double dHG2_sp = 0.0, dHL_sp = 0.0, shift_sp = 0.0;

  const double pos = cw_peak_position(J, i, p, ph, rc.wave, s2, a, shift, shift_sp);
  const bool asym = pos <= J.Control.AsyLim(p);

  const double HG2 = cw_gauss_variance(J, i, p, ph, wp, a, T, dHG2_sp);
  const double kappa = J.Control.Displacement_Shift(p) != 0 ? cos2t : costh;
  const double HG = cw_store_widths(J, i, p, ph, npr, HG2, pos, wp, a, dHL_sp, neg_gauss, neg_lorentz, peak_fwhm_words);

  double I = plain_intensity(J, p, i, ph, rc, {h, k, l}, s2, fast);
  J.Arrays.FF(i, p) = I;
  Calc_Pref_Orient(J, p, rc.wave, i, ph, s2, s2 / 4.0, {h, k, l}, g, sin2, I, NP);
  if (NP == 0) return;

  // Inner derivatives as the general routine stores them; the strain and size terms, zero
  // without their models, add nothing.
  const auto add = [&](int s, double v) { add_phase_deriv(J, ph, p, NP, s, v); };
  add_scale_deriv(J, ph, p, NP, par(Slot_Scale), I);
  const double Cs = two_deg * I * lambda * lambda / (4.0 * sinth * costh);
  add_cell_deriv(J, ph, p, NP, nv, cf, h, k, l, Cs);
  cw_width_derivs(J, ph, p, NP, sU, I, a);
  if (npr == Npr_TCH_PV) {
    add(Slot_LorStr, I * tanth * std::sqrt(std::abs(S)));
    add(Slot_PX, I);
    add(Slot_PY, I / costh);
    if (asym) {
      add(Slot_Shp1, I);
      add(Slot_Shp2, I);
    }
  } else {
    add(Slot_Shape1, I);
    add(Slot_LorStr, I * HG);
    add(Slot_PX, I * pos);
    if (npr == Npr_PV_Axial && asym) {
      add(Slot_Shp1, I);
      add(Slot_Shp2, I);
    }
  }
  cw_pattern_derivs(J, p, NP, I, kappa, a);
  cw_asym_derivs_store(J, ph, p, NP, I, asym, a);
}

}  // namespace

void Calc_Peak_FWHM(job::Refinement_Job& J, int i, int p, bool& neg_gauss, bool& neg_lorentz) {
  plain_peak(J, i, p, neg_gauss, neg_lorentz, true, true);
}

// A plain reflection takes the fast routine's steps here too (a nuclear phase's structure factor
// by the single-precision kernel when the pattern's mode is a single-precision one); everything
// else (propagation vectors, special reflections, broadening and shift
// models, all structure types) the general routine's.
void Calc_Phase_Contribution(job::Refinement_Job& J, int r, int m, bool& neg_gauss, bool& neg_lorentz) {
  plain_peak(J, r, m, neg_gauss, neg_lorentz, Single_Precision_Mode(J, m), false);
}

int Calc_Profile_Value(job::Refinement_Job& J, int i, int m, double x) { return Calc_Profile_CW(J, i, m, x); }

int Calc_Profile_Asym(job::Refinement_Job& J, int i, int m, double x) { return Calc_Profile_CW(J, i, m, x); }

bool Single_Precision_Mode(job::Refinement_Job& J, int m) {
  const int mode = J.Control.Calc_Mode(m);
  return J.Control.Uni(m) == 0 && (mode == 1 || mode == 5 || (mode >= 10 && mode <= 18));
}

double Eval_Profile_Code(job::Refinement_Job& J, int m, int code, double X) {
  if (code != Npr_Pseudo_Voigt && code != Npr_TCH_PV && code != Npr_PV_Axial) {
    Write_Message_Stop(J, " Illegal profile function request", true);
    return 0.0;
  }
  return Calc_Profile_Function(J, m, code, X, J.Cycle.Profile_Context.Two_Theta_Peak);
}

}  // namespace tavrel
