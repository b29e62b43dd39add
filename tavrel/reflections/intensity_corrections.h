// The routines and types of intensity_corrections_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/intensity_corrections_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// v: sin^2(theta) for 2theta data, d otherwise; x the position (2theta in degrees, or the x of
// the pattern); wave the wavelength index.
void Calc_LP_Absorption(job::Refinement_Job& J, int phase, int pattern, double v, double sin_theta, double cos_theta,
                        double x, double& F_LP, int wave);

// Forgets the factors held for reflections first..last of pattern p (a list was made there),
// or for every reflection (a refinement starts).
void Forget_Held_LP(job::Refinement_Job& J, int pattern, int first, int last);
void Forget_Held_LP(job::Refinement_Job& J);

// Keeps REFS(i,3,p) at the Lorentz-polarisation factor of the reflection's present geometry: when
// v (sin^2(theta) for 2theta data, d otherwise) has moved since the factor held was computed (the
// cell or the wavelength is refined), REFS(i,3,p) is rescaled by the new factor over the old.
// The first call after the list was made (or after REFS(i,3,p) was set anew) only records the
// factor at the present geometry. The derivatives of the cycle take the factor as fixed.
void Follow_Cell_LP(job::Refinement_Job& J, int i, int pattern, int phase, double v, double sin_theta, double cos_theta,
                    double x, int wave);

// Each multiplies V by CORR(n, pattern) after storing it; with deriv != 0 (and parameters
// refined) DERIV(1..Nref_Par) is multiplied by CORR and the correction's own derivatives are
// added. Unsupported models stop the run.
void Calc_Pref_Orient(job::Refinement_Job& J, int pattern, int wave, int n, int phase, double inv_d2, double s2,
                      const std::array<double, 3>& H, const Metric_Type& metric, double w,
                      double& V, int deriv);
void Calc_Pref_Orient_TOF(job::Refinement_Job& J, int pattern, int n, int phase, double inv_d2, double s2,
                          const std::array<double, 3>& H, const Metric_Type& metric, double& V,
                          int deriv);
void Calc_Pref_Orient_ED(job::Refinement_Job& J, int pattern, int phase, int n, double inv_d2, double s2,
                         const std::array<double, 3>& H, const Metric_Type& metric, double& V,
                         int deriv);

// Preferred-orientation factor of the pattern's model for a reflection (no derivatives): the
// factor that the three routines multiply in.
double Pref_Orient_Factor(job::Refinement_Job& J, int pattern, int phase, const std::array<double, 3>& H,
                          const Metric_Type& metric, double sin2, bool energy);

}  // namespace tavrel
