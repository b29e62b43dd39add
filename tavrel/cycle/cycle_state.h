// The program-wide names of the fields declared with cycle_state_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/cycle/cycle_state_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Current_Cycle = ::tavrel::job::Default_Job.Cycle.Current_Cycle;
inline auto& Weighted_Residual_Sum = ::tavrel::job::Default_Job.Cycle.Weighted_Residual_Sum;
inline auto& Run_First_Chi2 = ::tavrel::job::Default_Job.Cycle.Run_First_Chi2;
inline auto& Condition_Number = ::tavrel::job::Default_Job.Cycle.Condition_Number;
inline auto& Single_Pattern_Format = ::tavrel::job::Default_Job.Cycle.Single_Pattern_Format;
inline auto& Integrated_Present = ::tavrel::job::Default_Job.Cycle.Integrated_Present;
inline auto& Domains_Present = ::tavrel::job::Default_Job.Cycle.Domains_Present;
inline auto& Convergence_By_Shifts = ::tavrel::job::Default_Job.Cycle.Convergence_By_Shifts;
inline auto& Refl_First = ::tavrel::job::Default_Job.Cycle.Refl_First;
inline auto& Refl_Last = ::tavrel::job::Default_Job.Cycle.Refl_Last;
inline auto& Points_Computed = ::tavrel::job::Default_Job.Cycle.Points_Computed;
inline auto& Bragg_Points = ::tavrel::job::Default_Job.Cycle.Bragg_Points;
inline auto& Background_Refined = ::tavrel::job::Default_Job.Cycle.Background_Refined;
inline auto& Background_From_File = ::tavrel::job::Default_Job.Cycle.Background_From_File;
inline auto& Background_Filter_Change = ::tavrel::job::Default_Job.Cycle.Background_Filter_Change;
inline auto& Phase_Bragg_R = ::tavrel::job::Default_Job.Cycle.Phase_Bragg_R;
inline auto& Phase_RF = ::tavrel::job::Default_Job.Cycle.Phase_RF;
inline auto& Exclusion_Margin = ::tavrel::job::Default_Job.Cycle.Exclusion_Margin;
}  // namespace tavrel
