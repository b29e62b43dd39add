// The program-wide names of the fields declared with final_output_data_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/results/final_output_data_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& R_Bragg = ::tavrel::job::Default_Job.Results.R_Bragg;
inline auto& Chi2_Intens = ::tavrel::job::Default_Job.Results.Chi2_Intens;
inline auto& Sum_Iobs = ::tavrel::job::Default_Job.Results.Sum_Iobs;
inline auto& R_F = ::tavrel::job::Default_Job.Results.R_F;
inline auto& Weight_Fraction = ::tavrel::job::Default_Job.Results.Weight_Fraction;
inline auto& Weight_Fraction_Sd = ::tavrel::job::Default_Job.Results.Weight_Fraction_Sd;
inline auto& Phase_Cell_Mass = ::tavrel::job::Default_Job.Results.Phase_Cell_Mass;
inline auto& Observed_Max = ::tavrel::job::Default_Job.Results.Observed_Max;
inline auto& Background_Override = ::tavrel::job::Default_Job.Results.Background_Override;
}  // namespace tavrel
