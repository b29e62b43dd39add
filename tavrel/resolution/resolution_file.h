// Instrumental resolution file of a pattern.
#pragma once

namespace tavrel::job { struct Refinement_Job; }

namespace tavrel {

// Reads the resolution file of the pattern (Res_File_Names); on failure sets Run_Error
// with Run_Error_Text.
void Read_Resolution_File(job::Refinement_Job& J, int pattern);

}  // namespace tavrel
