// Run clock, date-and-time texts and the random seed of a run.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {

// Clock seam: the current local time; tests set a fixed one. Empty: the system clock.
struct Local_Time {
  int year = 0, month = 0, day = 0, zone_minutes = 0, hour = 0, minute = 0, second = 0,
      millisecond = 0;
};

// 1 starts the clock; 2 writes the elapsed time (messages, then units 7 and 8); other values
// do nothing. The figure is the job's elapsed time, measured on the monotonic clock only.
void Run_Clock(int mode);
// date "yyyymmdd" and time "hhmmss.sss"; sets Date_Values and Date_Text.
void Get_Date_Time(std::string& date, std::string& time);
// dd/mm/yyyy and hh:mm:ss.sss of the two texts of Get_Date_Time.
std::string Date_Slashed(const std::string& date);
std::string Time_Colons(const std::string& time);
// First element 0: seeds from the system time; otherwise from the first two elements.
void Put_Random_Seed(const std::vector<int>& seed);

}  // namespace tavrel
