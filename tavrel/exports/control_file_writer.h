// The program-wide names of the fields declared with control_file_writer_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/exports/control_file_writer_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Editor_Writing = ::tavrel::job::Default_Job.Files.Editor_Writing;
}  // namespace tavrel
