// The program-wide names of the fields declared with control_file_writer_detail_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/exports/control_file_writer_detail_types.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel::control_writer {
inline auto& Numbering = ::tavrel::job::Default_Job.Files.Numbering;
}  // namespace tavrel::control_writer
