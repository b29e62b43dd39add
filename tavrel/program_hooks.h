// The routines and types of program_hooks_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/program_hooks_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The calls the calculation makes; each does nothing when its hook is empty.
void Show_Progress(job::Refinement_Job& J, int& counter);
void Check_Stop_Request(job::Refinement_Job& J, int& cycle);

// Sets line to the next keyboard line, cut to max_len characters (blank at the end of input).
void Read_Console_Line(job::Refinement_Job& J, std::string& line, std::size_t max_len = 512);
// Writes text without a line end, for a question on the screen.
void Write_Prompt(job::Refinement_Job& J, std::string_view text);

// Puts every hook of program_hooks_types.h and Message_Output back to the console program's behaviour.
void Reset_Console_Hooks(job::Refinement_Job& J);

}  // namespace tavrel
