// Anisotropic strain and size broadening and hkl-dependent peak shifts of a reflection: the
// terms added to the widths and positions of the reflection lists and of the cycle, and their
// derivatives with respect to the strain, size and shift parameters.
#pragma once

#include "symmetry/ksx_crystal_metrics.h"

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

// Strain term of reflection r of pattern p (h, k, l as reals), its derivatives when deriv != 0.
void STRAIN(job::Refinement_Job& J, int pattern, int reflection, double h, double k, double l, int phase, double& strain,
            double inv_d2, const KSX_Crystal_Metrics::Cell_Type& cell, int deriv);
// Lorentzian size term.
void Calc_Aniso_Size(job::Refinement_Job& J, int pattern, int reflection, int wave, double h, double k, double l, int phase,
                     double& size, double inv_d2, const KSX_Crystal_Metrics::Cell_Type& cell,
                     int deriv);
// hkl-dependent position shift in the pattern's x unit; scatt is tan(theta) (2theta), d (time
// of flight) or 2s (energy).
void Calc_Aniso_Shift(job::Refinement_Job& J, int pattern, int reflection, int wave, double h, double k, double l,
                      int phase, double scatt, double& shift, double inv_d2,
                      const KSX_Crystal_Metrics::Cell_Type& cell, int deriv);

}  // namespace tavrel
