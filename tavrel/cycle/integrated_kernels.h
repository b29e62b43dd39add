// The program-wide names of the fields declared with integrated_kernels_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/cycle/integrated_kernels_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Int_Observation_Hook = ::tavrel::job::Default_Job.Cycle.Int_Observation_Hook;
inline auto& Fourier_Merge_Lines = ::tavrel::job::Default_Job.Cycle.Fourier_Merge_Lines;
}  // namespace tavrel
