// The routines and types of run_driver_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/run_driver_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Copies into next what a job run after finished inherits from it in one process (a series of
// the sequential mode, the next job asked for by the console program, the windowed program's
// next run); next keeps its declared values in everything else.
void Carry_Into_Next_Job(const job::Refinement_Job& finished, job::Refinement_Job& next);

}  // namespace tavrel

namespace tavrel {

// new_pcr 1 reads <code>.new, any other value <code>.pcr; reader_arg goes to the reader.
void Run_Job(int new_pcr, std::optional<int> reader_arg = std::nullopt);

// The seven banner lines (before the message lead), the last chosen by OS_Tag.
std::vector<std::string> Banner_Lines(const job::Refinement_Job& J);
// "ddmmyyyy hhmmss.sss" texts of Get_Date_Time to the 80-character start or end line:
// " => START Date:dd/mm/yyyy  Time => hh:mm:ss.sss" (lead "START" or "END  ").
std::string Run_Date_Line(const std::string& lead, const std::string& date, const std::string& time);

}  // namespace tavrel
