// The program-wide names of the fields declared with pcr_input_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/reader/pcr_input_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel::pcr {
inline auto& Input = ::tavrel::job::Default_Job.Reader.Input;
}  // namespace tavrel::pcr
