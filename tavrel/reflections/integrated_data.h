// The program-wide names of the fields declared with integrated_data_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/reflections/integrated_data_types.h"
#include "tavrel/run_driver.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Int_Stats = ::tavrel::job::Default_Job.Reflections.Int_Stats;
inline auto& Phase_UB = ::tavrel::job::Default_Job.Reflections.Phase_UB;
inline auto& Phase_UB_Flag = ::tavrel::job::Default_Job.Reflections.Phase_UB_Flag;
inline auto& Flip_Nuclear_Flag = ::tavrel::job::Default_Job.Reflections.Flip_Nuclear_Flag;
inline auto& Extra_SX_Text = ::tavrel::job::Default_Job.Reflections.Extra_SX_Text;
inline auto& Max_Dif_Sig = ::tavrel::job::Default_Job.Reflections.Max_Dif_Sig;
inline auto& Pending_Warning_Flag = ::tavrel::job::Default_Job.Reflections.Pending_Warning_Flag;
}  // namespace tavrel
