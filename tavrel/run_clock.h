// The routines and types of run_clock_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include <cstddef>

#include "tavrel/model/run_clock_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The date text is a field of 70 characters: a line that writes it writes the whole field.
inline constexpr std::size_t Date_Text_Length = 70;

// 1 starts the clock; 2 writes the elapsed time (messages, then units 7 and 8); other values
// do nothing. The figure is the job's elapsed time, measured on the monotonic clock only.
void Run_Clock(job::Refinement_Job& J, int mode);
// date "yyyymmdd" and time "hhmmss.sss"; sets Date_Values and Date_Text.
void Get_Date_Time(job::Refinement_Job& J, std::string& date, std::string& time);
// dd/mm/yyyy and hh:mm:ss.sss of the two texts of Get_Date_Time.
std::string Date_Slashed(const std::string& date);
std::string Time_Colons(const std::string& time);
// First element 0: seeds from the system time; otherwise from the first two elements.
void Put_Random_Seed(const std::vector<int>& seed);

}  // namespace tavrel
