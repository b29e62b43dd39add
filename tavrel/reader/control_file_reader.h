// The program-wide names of the fields declared with control_file_reader_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/reader/control_file_reader_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Pcr_Error = ::tavrel::job::Default_Job.Reader.Pcr_Error;
inline auto& Pcr_Messages = ::tavrel::job::Default_Job.Reader.Pcr_Messages;
inline auto& Editor_Reading = ::tavrel::job::Default_Job.Reader.Editor_Reading;
}  // namespace tavrel
