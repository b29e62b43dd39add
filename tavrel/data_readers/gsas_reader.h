// The program-wide names of the fields declared with gsas_reader_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/data_readers/gsas_reader_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& GSAS_BINTYP = ::tavrel::job::Default_Job.Files.GSAS_BINTYP;
inline auto& GSAS_COEFFS = ::tavrel::job::Default_Job.Files.GSAS_COEFFS;
}  // namespace tavrel
