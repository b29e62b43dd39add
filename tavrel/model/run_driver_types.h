// Run driver: one job from the control file to the final output, and the banner of the
// program. The run driver opens the control file (option 1, or -1 for <code>.new) and the
// listings, reads the control file, sets up the run, runs the main calculation chosen by |Cry|
// and the final output, and closes the listings with the elapsed time and end date. Every
// failure stops through Write_Message_Stop (Program_Stop).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// new_pcr 1 reads <code>.new, any other value <code>.pcr; reader_arg goes to the reader.
void Run_Job(int new_pcr, std::optional<int> reader_arg = std::nullopt);

// The seven banner lines (before the message lead), the last chosen by OS_Tag.
std::vector<std::string> Banner_Lines();
// "ddmmyyyy hhmmss.sss" texts of Get_Date_Time to the 80-character start or end line:
// " => START Date:dd/mm/yyyy  Time => hh:mm:ss.sss" (lead "START" or "END  ").
std::string Run_Date_Line(const std::string& lead, const std::string& date, const std::string& time);

}  // namespace tavrel
