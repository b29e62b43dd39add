// Steps that the general constant-wavelength reflection routine and the plain reflection
// routine of the calculation modes share: the width parameters, the position, the Gaussian and
// Lorentzian widths and the inner derivatives that every profile code adds. Inline, as both
// routines take them once per reflection and cycle.
#pragma once

#include <cmath>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/cycle/refl_cw.h"
#include "tavrel/cycle/refl_derivatives.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "text/fixed_format.h"

namespace tavrel {

inline constexpr double two_deg = 114.59155;  // 360 / pi: radians of theta to degrees of 2theta

inline void width_warning(const std::string& what, double pos, int phase, const std::string& fix) {
  Write_Listing(what + fixfmt::F(pos, 8, 3) + " for phase no. " + fixfmt::I(phase, 4) + fix);
}

// The width parameters of a constant-wavelength reflection of phase ph and profile code npr:
// U, V, W of its wavelength (sU the slot of U) and U', X', Y' with the strain term S and the
// size term Z added (for code 7 only; U' = U + S otherwise).
struct CW_Width_Params {
  int sU;
  double U, V, W, Up, Xp, Yp;
};

// The width parameters of reflection (ring slot `slot`) at wavelength `wave`; for code 7
// stores sqrt|S| in the slot.
inline CW_Width_Params cw_width_terms(job::Refinement_Job& J, int p, int ph, int wave, int npr, int slot, double S,
                                      double Z) {
  const auto& V = J.Control.Phase_Pattern_Params.Value;
  const auto par = [&](int s) { return V(ph, s, p); };
  const bool lam2 = wave == 2 && J.Control.Lambda2_UVW(p) != 0;
  CW_Width_Params w;
  w.sU = lam2 ? Slot_ULam2 : Slot_U;
  w.U = par(w.sU), w.V = par(w.sU + 1), w.W = par(w.sU + 2);
  const double xi = par(Slot_LorStr);
  w.Up = w.U + S, w.Xp = 0.0, w.Yp = 0.0;
  if (npr == Npr_TCH_PV) {
    w.Up = w.U + S * (1.0 - xi) * (1.0 - xi);
    J.Arrays.HSS(slot) = std::sqrt(std::abs(S));
    w.Xp = par(Slot_PX) + xi * std::sqrt(std::abs(S));
    w.Yp = par(Slot_PY) + Z;
  }
  return w;
}

// Position of reflection i of pattern p (phase ph) in degrees 2theta with the shifts added:
// stored with d and followed by the Lorentz-polarisation factor. Returns the position.
inline double cw_peak_position(job::Refinement_Job& J, int i, int p, int ph, int wave, double s2, const CW_Refl_Angles& a,
                               double shift, double shift_sp) {
  const double pos = shift_sp + shift + a.theta * two_deg;
  J.Arrays.REFS(i, 2, p) = pos;
  J.Arrays.REFS(i, 4, p) = 1.0 / std::sqrt(s2);
  // The intensity factor follows the reflection when a refined cell or wavelength moves it: the
  // factor of the list's angle at another angle would be a plainly wrong intensity.
  Follow_Cell_LP(J, i, p, ph, a.sin2, a.sinth, a.costh, a.theta * two_deg + shift, wave);
  return pos;
}

// The square of the Gaussian FWHM of reflection i: W + GGI + the special term + IG/cos^2 + the
// layer term T^2 + (V + U' tan) tan.
inline double cw_gauss_variance(job::Refinement_Job& J, int i, int p, int ph, const CW_Width_Params& w,
                                const CW_Refl_Angles& a, double T, double dHG2_sp) {
  const double IG = J.Control.Phase_Pattern_Params.Value(ph, Slot_GauSiz, p);
  return w.W + J.Arrays.GGI(i, p) + dHG2_sp + IG / a.cos2 + T * T + (w.V + w.Up * a.tanth) * a.tanth;
}

// Stores the Gaussian FWHM from its square HG2 (1e-10 and a listed warning when negative) and,
// for code 7, the Lorentzian width with the special term dHL_sp, else the FWHM itself. Returns
// the Gaussian FWHM. peak_fwhm_words: the warnings in the words of the reflection routine of
// modes 1 and 5 ("<0" and two blanks where the others have "< 0" and " -> ").
inline double cw_store_widths(job::Refinement_Job& J, int i, int p, int ph, int npr, double HG2, double pos,
                              const CW_Width_Params& w, const CW_Refl_Angles& a, double dHL_sp, bool& neg_gauss,
                              bool& neg_lorentz, bool peak_fwhm_words = false) {
  if (HG2 < 0.0) {
    J.Arrays.HALFG(i, p) = 1.0e-10;
    neg_gauss = true;
    width_warning(" => Square of FWHM(G) < 0 at 2theta: ", pos, ph,
                  peak_fwhm_words ? "  Fixing to HG=1.0e-10" : " -> Fixing to HG=1.0e-10");
  } else {
    J.Arrays.HALFG(i, p) = std::sqrt(HG2);
  }
  const double HG = J.Arrays.HALFG(i, p);
  if (npr == Npr_TCH_PV) {
    store_lorentz_width(J, i, p, HG, dHL_sp + J.Arrays.CCI(i, p) + w.Xp * a.tanth + w.Yp / a.costh, neg_lorentz, [&] {
      if (peak_fwhm_words)
        width_warning(" => Lorentzian FWHM <0 at 2theta: ", pos, ph, "  Fixing to HL=1.0e-10");
      else
        width_warning(" => Lorentzian FWHM < 0 at 2theta: ", pos, ph, " -> Fixing to HL=1.0e-10");
    });
  } else {
    J.Arrays.REFS(i, 1, p) = HG;
  }
  return HG;
}

// Inner derivatives of a reflection (intensity I) of U, V, W and the Gaussian size term.
inline void cw_width_derivs(job::Refinement_Job& J, int ph, int p, int NP, int sU, double I, const CW_Refl_Angles& a) {
  add_phase_deriv(J, ph, p, NP, sU, I * a.tan2);
  add_phase_deriv(J, ph, p, NP, sU + 1, I * a.tanth);
  add_phase_deriv(J, ph, p, NP, sU + 2, I);
  add_phase_deriv(J, ph, p, NP, Slot_GauSiz, I / a.cos2);
}

// Those of the pattern's zero, displacement terms and wavelength.
inline void cw_pattern_derivs(job::Refinement_Job& J, int p, int NP, double I, double kappa, const CW_Refl_Angles& a) {
  add_pattern_deriv(J, p, NP, Slot_Zero, I);
  add_pattern_deriv(J, p, NP, Slot_SyCos, I * kappa);
  add_pattern_deriv(J, p, NP, Slot_SySin, I * a.sin2t);
  if (J.Control.Lambda1(p) != 0.0) add_pattern_deriv(J, p, NP, Slot_Lambda, two_deg * I * a.tanth / J.Control.Lambda1(p));
}

// Those of the asymmetry parameters (when the reflection is asymmetric); then the derivatives
// are stored in the reflection's ring row.
inline void cw_asym_derivs_store(job::Refinement_Job& J, int ph, int p, int NP, double I, bool asym,
                                 const CW_Refl_Angles& a) {
  const int slot = a.slot;
  if (asym) {
    add_phase_deriv(J, ph, p, NP, Slot_Asy1, -I / a.tanth);
    add_phase_deriv(J, ph, p, NP, Slot_Asy2, -I / a.tanth);
    add_phase_deriv(J, ph, p, NP, Slot_Asy3, -I / J.Arrays.TANN2(slot));
    add_phase_deriv(J, ph, p, NP, Slot_Asy4, -I / J.Arrays.TANN2(slot));
  }
  for (int j = 1; j <= NP; ++j) J.Arrays.DERSTO(slot, j) = J.Arrays.DERIV(j);
  Store_Ring_Row(J, slot);
}

}  // namespace tavrel
