// The least-squares results in the listing at the end of a run: the inverse matrix with the last
// shifts, the strongly correlated pairs of parameters and the list of the refined parameters
// with their symbolic names, final values and standard deviations.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// With two or more refined parameters and Mat /= 0: for Mat = 3 the inverse of the normal
// matrix (RJAC) with the last shifts (VX), then every pair i < j whose correlation rounds to
// more than 50 %.
void List_Correlations(job::Refinement_Job& J);

// The heading and one line per refined parameter: NAMPAR, VALX and SVALX (the annealing
// heading when Cry = 3).
void List_Final_Parameters(job::Refinement_Job& J);

// Correlation in per cent of parameters i and j from RJAC, rounded half away from zero.
int Correlation_Percent(job::Refinement_Job& J, int i, int j);

}  // namespace tavrel
