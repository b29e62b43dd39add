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

}  // namespace tavrel
