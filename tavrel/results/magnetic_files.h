// Output of magnetic phases at the end of a run: the magnetic structure-factor file
// (<code>_ph<n>.mstf: per reflection the structure-factor vector and the interaction vector,
// complex, in crystallographic components), the merged magnetic reflection list with its RF2
// (the phase's reflection file), and the listing of the Fourier components of the moments.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Pattern p with n reflections in its list, phase ph. The .mstf file only for phases with the
// SAVE_MAG_STRF command and pattern 1; BSFA(i, p) holds the observed squared structure factors.
void Write_Mstf(job::Refinement_Job& J, int p, int n, int ph);

// Crystallographic components of the Fourier coefficients of the moments of phase ph (cell of
// pattern p), atoms after the first A of the run, to the listing.
void Write_Moment_Fourier(job::Refinement_Job& J, int p, int ph, int A);

}  // namespace tavrel
