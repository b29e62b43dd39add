// The routines and types of final_statistics_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/final_statistics_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// pattern, nph, npar; per phase (1..nph) the Bragg R factor, the RF factor, the sum of observed
// integrated intensities (returned as the fraction of the total) and the sum of
// ((Iobs - Icalc)/sigma)^2 of its reflections.
void Write_Final_Statistics(job::Refinement_Job& J, int pattern, int nph, int npar, const ksx::Array<double, 1>& rb,
                            const ksx::Array<double, 1>& rf, ksx::Array<double, 1>& sum_iobs,
                            const ksx::Array<double, 1>& chi2_int);

}  // namespace tavrel
