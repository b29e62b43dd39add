// The program-wide names of the fields declared with laue_data_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/cycle/laue_data_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Nref_Obs = ::tavrel::job::Default_Job.Cycle.Nref_Obs;
inline auto& Nobs_Int = ::tavrel::job::Default_Job.Cycle.Nobs_Int;
inline auto& Nobs_Int_Main = ::tavrel::job::Default_Job.Cycle.Nobs_Int_Main;
inline auto& Nobs_Int_Sat = ::tavrel::job::Default_Job.Cycle.Nobs_Int_Sat;
inline auto& Sum_F2_Obs = ::tavrel::job::Default_Job.Cycle.Sum_F2_Obs;
inline auto& Sum_F2_Obs_Main = ::tavrel::job::Default_Job.Cycle.Sum_F2_Obs_Main;
inline auto& Sum_F2_Obs_Sat = ::tavrel::job::Default_Job.Cycle.Sum_F2_Obs_Sat;
inline auto& Sum_F2w_Obs = ::tavrel::job::Default_Job.Cycle.Sum_F2w_Obs;
inline auto& Sum_F2w_Obs_Main = ::tavrel::job::Default_Job.Cycle.Sum_F2w_Obs_Main;
inline auto& Sum_F2w_Obs_Sat = ::tavrel::job::Default_Job.Cycle.Sum_F2w_Obs_Sat;
inline auto& Sum_F_Obs = ::tavrel::job::Default_Job.Cycle.Sum_F_Obs;
inline auto& Sum_F_Obs_Main = ::tavrel::job::Default_Job.Cycle.Sum_F_Obs_Main;
inline auto& Sum_F_Obs_Sat = ::tavrel::job::Default_Job.Cycle.Sum_F_Obs_Sat;
inline auto& Mean_Variance = ::tavrel::job::Default_Job.Cycle.Mean_Variance;
inline auto& Chi2_Int = ::tavrel::job::Default_Job.Cycle.Chi2_Int;
inline auto& Laue_Files_Read = ::tavrel::job::Default_Job.Cycle.Laue_Files_Read;
inline auto& Laue_Phase_Flag = ::tavrel::job::Default_Job.Cycle.Laue_Phase_Flag;
inline auto& Laue_Ref_Count = ::tavrel::job::Default_Job.Cycle.Laue_Ref_Count;
inline auto& N_Laue_Phases = ::tavrel::job::Default_Job.Cycle.N_Laue_Phases;
inline auto& Max_Laue_Ref = ::tavrel::job::Default_Job.Cycle.Max_Laue_Ref;
inline auto& Max_Laue_Count = ::tavrel::job::Default_Job.Cycle.Max_Laue_Count;
inline auto& Laue_Refs = ::tavrel::job::Default_Job.Cycle.Laue_Refs;
inline auto& Laue_Obs_Count = ::tavrel::job::Default_Job.Cycle.Laue_Obs_Count;
inline auto& Laue_Obs_Lambda = ::tavrel::job::Default_Job.Cycle.Laue_Obs_Lambda;
inline auto& Laue_Obs_Flux = ::tavrel::job::Default_Job.Cycle.Laue_Obs_Flux;
inline auto& Laue_Obs_Eff = ::tavrel::job::Default_Job.Cycle.Laue_Obs_Eff;
inline auto& Laue_Obs_Ext = ::tavrel::job::Default_Job.Cycle.Laue_Obs_Ext;
inline auto& Laue_Obs_Abs = ::tavrel::job::Default_Job.Cycle.Laue_Obs_Abs;
inline auto& Laue_Obs_Hkl = ::tavrel::job::Default_Job.Cycle.Laue_Obs_Hkl;
inline auto& Lambda_Bins = ::tavrel::job::Default_Job.Cycle.Lambda_Bins;
inline auto& Lambda_Histogram = ::tavrel::job::Default_Job.Cycle.Lambda_Histogram;
inline auto& Spectrum_Points = ::tavrel::job::Default_Job.Cycle.Spectrum_Points;
inline auto& Extinction_Warning_Flag = ::tavrel::job::Default_Job.Cycle.Extinction_Warning_Flag;
inline auto& Extinction_Warning_Text = ::tavrel::job::Default_Job.Cycle.Extinction_Warning_Text;

// The list of Laue phase L (1-based).
inline Laue_Ref_List& Laue_List(int L) { return Laue_Refs[static_cast<std::size_t>(L - 1)]; }
}  // namespace tavrel
