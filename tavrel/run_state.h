// The program-wide names of the fields declared with run_state_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/run_state_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Command_Line = ::tavrel::job::Default_Job.Status.Command_Line;
inline auto& File_Names = ::tavrel::job::Default_Job.Status.File_Names;
inline auto& Data_Ext = ::tavrel::job::Default_Job.Status.Data_Ext;
inline auto& OS_Tag = ::tavrel::job::Default_Job.Status.OS_Tag;
inline auto& Prompt_At_End = ::tavrel::job::Default_Job.Status.Prompt_At_End;
inline auto& Seq_Mode = ::tavrel::job::Default_Job.Status.Seq_Mode;
inline auto& Processed_Count = ::tavrel::job::Default_Job.Status.Processed_Count;
inline auto& Write_Calc_Files = ::tavrel::job::Default_Job.Status.Write_Calc_Files;
inline auto& Answer = ::tavrel::job::Default_Job.Status.Answer;
}  // namespace tavrel
