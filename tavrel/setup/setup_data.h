// The program-wide names of the fields declared with setup_data_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/setup/setup_data_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Xray_Flag = ::tavrel::job::Default_Job.Setup.Xray_Flag;
inline auto& Bgr_File_Flag = ::tavrel::job::Default_Job.Setup.Bgr_File_Flag;
inline auto& Anom_Index = ::tavrel::job::Default_Job.Setup.Anom_Index;
inline auto& Cor_Count = ::tavrel::job::Default_Job.Setup.Cor_Count;
inline auto& Cor_Kind = ::tavrel::job::Default_Job.Setup.Cor_Kind;
inline auto& Cor_Mode = ::tavrel::job::Default_Job.Setup.Cor_Mode;
inline auto& Cor_Position = ::tavrel::job::Default_Job.Setup.Cor_Position;
inline auto& Cor_Value = ::tavrel::job::Default_Job.Setup.Cor_Value;
inline auto& Job_Text = ::tavrel::job::Default_Job.Setup.Job_Text;
inline auto& Pattern_UVW = ::tavrel::job::Default_Job.Setup.Pattern_UVW;
inline auto& Pattern_XY = ::tavrel::job::Default_Job.Setup.Pattern_XY;
inline auto& Pattern_Metric = ::tavrel::job::Default_Job.Setup.Pattern_Metric;
inline auto& Occ_Scale = ::tavrel::job::Default_Job.Setup.Occ_Scale;
inline auto& Phase_Cell_Volume = ::tavrel::job::Default_Job.Setup.Phase_Cell_Volume;
inline auto& Zero_Multiplier_Shifts = ::tavrel::job::Default_Job.Setup.Zero_Multiplier_Shifts;
inline auto& Refined_Atom_Params = ::tavrel::job::Default_Job.Setup.Refined_Atom_Params;
inline auto& Phase_Calc_Mode = ::tavrel::job::Default_Job.Setup.Phase_Calc_Mode;
inline auto& Phase_Cr_Orth = ::tavrel::job::Default_Job.Setup.Phase_Cr_Orth;
inline auto& Phase_Orth_Cr = ::tavrel::job::Default_Job.Setup.Phase_Orth_Cr;
inline auto& Phase_Orth_Cr_T = ::tavrel::job::Default_Job.Setup.Phase_Orth_Cr_T;
inline auto& Vector_Used = ::tavrel::job::Default_Job.Setup.Vector_Used;
inline auto& Vector_Minus_K = ::tavrel::job::Default_Job.Setup.Vector_Minus_K;
inline auto& Occ_Ratio = ::tavrel::job::Default_Job.Setup.Occ_Ratio;
inline auto& Bonding_Radius = ::tavrel::job::Default_Job.Setup.Bonding_Radius;
inline auto& Num_Prof_Read = ::tavrel::job::Default_Job.Setup.Num_Prof_Read;
inline auto& Num_Prof_Points = ::tavrel::job::Default_Job.Setup.Num_Prof_Points;
inline auto& Num_Prof_Columns = ::tavrel::job::Default_Job.Setup.Num_Prof_Columns;
inline auto& Num_Prof_Column_Par = ::tavrel::job::Default_Job.Setup.Num_Prof_Column_Par;
inline auto& Num_Prof_X = ::tavrel::job::Default_Job.Setup.Num_Prof_X;
inline auto& Num_Prof_Value = ::tavrel::job::Default_Job.Setup.Num_Prof_Value;
inline auto& Num_Prof_Second = ::tavrel::job::Default_Job.Setup.Num_Prof_Second;
inline auto& Bgr_Profiles = ::tavrel::job::Default_Job.Setup.Bgr_Profiles;
inline auto& Bgr_Profiles_Allocated = ::tavrel::job::Default_Job.Setup.Bgr_Profiles_Allocated;
inline auto& Hist_Lambda = ::tavrel::job::Default_Job.Setup.Hist_Lambda;
inline auto& Hist_Count = ::tavrel::job::Default_Job.Setup.Hist_Count;
}  // namespace tavrel
