// The program-wide names of the fields declared with pattern_reader_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/data_readers/pattern_reader_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Data_File_Open = ::tavrel::job::Default_Job.Files.Data_File_Open;
inline auto& Bank_Number = ::tavrel::job::Default_Job.Files.Bank_Number;
inline auto& Tof_Instrument = ::tavrel::job::Default_Job.Files.Tof_Instrument;
inline auto& Tof_fac_y = ::tavrel::job::Default_Job.Files.Tof_fac_y;
inline auto& Tof_Ralf = ::tavrel::job::Default_Job.Files.Tof_Ralf;
inline auto& Tof_First_Bank_Line = ::tavrel::job::Default_Job.Files.Tof_First_Bank_Line;
}  // namespace tavrel
