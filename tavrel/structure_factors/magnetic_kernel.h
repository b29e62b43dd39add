// The program-wide names of the fields declared with magnetic_kernel_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/structure_factors/magnetic_kernel_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Moments_Ready = ::tavrel::job::Default_Job.Structure.Moments_Ready;
}  // namespace tavrel
