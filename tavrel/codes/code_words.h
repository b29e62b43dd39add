// The program-wide names of the fields declared with code_words_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/codes/code_words_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Codes_Decoded = ::tavrel::job::Default_Job.Codes.Codes_Decoded;
inline auto& Editor_Numbering = ::tavrel::job::Default_Job.Codes.Editor_Numbering;
inline auto& Highest_Code_Number = ::tavrel::job::Default_Job.Codes.Highest_Code_Number;
inline auto& Phase_Inactive = ::tavrel::job::Default_Job.Codes.Phase_Inactive;
inline auto& Atom_Detail_Level = ::tavrel::job::Default_Job.Codes.Atom_Detail_Level;
}  // namespace tavrel
