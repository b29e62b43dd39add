// The program-wide names of the fields declared with cell_sigmas_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/cycle/cell_sigmas_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Last_Cell = ::tavrel::job::Default_Job.Cycle.Last_Cell;
inline auto& Last_Cell_Sigmas = ::tavrel::job::Default_Job.Cycle.Last_Cell_Sigmas;
}  // namespace tavrel
