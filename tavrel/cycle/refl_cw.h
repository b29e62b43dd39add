// Reflections of a constant-wavelength pattern: position, widths, intensity and the inner
// derivatives that the profile of each point reads from the overlap ring.
#pragma once

#include "tavrel/job/refinement_job.h"
#include "tavrel/reflections/reflection_codes.h"

namespace tavrel {

// Prepares reflection i of pattern (x in degrees 2theta). neg_gauss / neg_lorentz become true
// when a negative Gaussian variance or Lorentzian width had to be replaced by 1e-10; they are
// never set false here.
void Calc_Refl_CW(job::Refinement_Job& J, int i, int pattern, bool& neg_gauss, bool& neg_lorentz);

// The Bragg angle of a constant-wavelength reflection and its functions; slot is the
// reflection's row of the overlap ring.
struct CW_Refl_Angles {
  double lambda, sin2, cos2, tan2, tanth, costh, theta, two_th, sin2t, cos2t, sinth;
  int slot;
};

// The angles of reflection i of pattern p (code rc, s2 = 1/d^2) at its wavelength; stores
// tan(theta) and tan(2theta) in the ring slot. A reflection at or beyond 180 degrees (or of no
// s2) gets no intensity and no derivatives for the cycle: the result is false, its position,
// FF and CORR are 0 and its ring row (the first NP derivatives) is cleared.
bool CW_Refl_Geometry(job::Refinement_Job& J, int i, int p, const Refl_Code& rc, double s2, int NP,
                      CW_Refl_Angles& a);

// The width parameters of a constant-wavelength reflection of phase ph and profile code npr:
// U, V, W of its wavelength (sU the slot of U) and U', X', Y' with the strain term S and the
// size term Z added (for code 7 only; U' = U + S otherwise). For code 7 stores sqrt|S| in the
// ring slot.
struct CW_Width_Params {
  int sU;
  double U, V, W, Up, Xp, Yp;
};
CW_Width_Params CW_Width_Terms(job::Refinement_Job& J, int p, int ph, int wave, int npr, int slot, double S, double Z);

// Position of reflection i of pattern p (phase ph) in degrees 2theta with the shifts added:
// stored with d and followed by the Lorentz-polarisation factor. Returns the position.
double CW_Peak_Position(job::Refinement_Job& J, int i, int p, int ph, int wave, double s2, const CW_Refl_Angles& a,
                        double shift, double shift_sp);

// The square of the Gaussian FWHM of reflection i: W + GGI + the special term + IG/cos^2 + the
// layer term T^2 + (V + U' tan) tan.
double CW_Gauss_Variance(job::Refinement_Job& J, int i, int p, int ph, const CW_Width_Params& w, const CW_Refl_Angles& a,
                         double T, double dHG2_sp);

// Stores the Gaussian FWHM from its square HG2 (1e-10 and a listed warning when negative) and,
// for code 7, the Lorentzian width with the special term dHL_sp, else the FWHM itself. Returns
// the Gaussian FWHM.
double CW_Store_Widths(job::Refinement_Job& J, int i, int p, int ph, int npr, double HG2, double pos,
                       const CW_Width_Params& w, const CW_Refl_Angles& a, double dHL_sp, bool& neg_gauss,
                       bool& neg_lorentz);

// Inner derivatives of reflection i (intensity I) shared by the profile codes: those of U, V,
// W and the Gaussian size term.
void CW_Width_Derivs(job::Refinement_Job& J, int ph, int p, int NP, int sU, double I, const CW_Refl_Angles& a);
// Those of the pattern's zero, displacement terms and wavelength.
void CW_Pattern_Derivs(job::Refinement_Job& J, int p, int NP, double I, double kappa, const CW_Refl_Angles& a);
// Those of the asymmetry parameters (when the reflection is asymmetric); then the derivatives
// are stored in the reflection's ring row.
void CW_Asym_Derivs_Store(job::Refinement_Job& J, int ph, int p, int NP, double I, bool asym, const CW_Refl_Angles& a);

}  // namespace tavrel
