// The program-wide names of the fields declared with file_opening_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/file_opening_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Run_File_Name = ::tavrel::job::Default_Job.Files.Run_File_Name;
inline auto& Run_File_Reason = ::tavrel::job::Default_Job.Files.Run_File_Reason;
inline auto& Run_File_Unit = ::tavrel::job::Default_Job.Files.Run_File_Unit;
inline auto& Pattern_Suffix_On = ::tavrel::job::Default_Job.Files.Pattern_Suffix_On;
inline auto& Hkl_Generic_Input = ::tavrel::job::Default_Job.Files.Hkl_Generic_Input;
}  // namespace tavrel
