// The program-wide names of the fields declared with profile_functions_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/cycle/profile_functions_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Profile_Context = ::tavrel::job::Default_Job.Cycle.Profile_Context;
inline auto& Peak_Eta = ::tavrel::job::Default_Job.Cycle.Peak_Eta;
inline auto& Peak_Eta_Right = ::tavrel::job::Default_Job.Cycle.Peak_Eta_Right;
inline auto& Pearson_VII_Consts = ::tavrel::job::Default_Job.Cycle.Pearson_VII_Consts;
inline auto& Numerical_Profile_Table = ::tavrel::job::Default_Job.Cycle.Numerical_Profile_Table;
}  // namespace tavrel
