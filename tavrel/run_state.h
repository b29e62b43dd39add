// Run-wide names and switches set by the main program and the sequential mode, read by the
// run driver, the file-opening service, the control-file reader and the final output.
#pragma once

#include <string>

#include "tavrel/control_data/control_limits.h"
#include "math/ksx_array.h"

namespace tavrel {

// The joined command-line words (uncut); after parsing, what is left of it.
inline std::string Command_Line;
// File_Names(0) the code (the control file's name without extension); File_Names(n), n >= 1,
// the data file of pattern n without its extension. Data_Ext(n) is that file's whole extension
// with its dot, blank when none was given. Elements 2..NPATT
// are set by the control-file reader.
inline ksx::Array<std::string, 1> File_Names(ksx::Bounds{0, NPATT});
inline ksx::Array<std::string, 1> Data_Ext(NPATT);
// Operating-system tag of the system the program runs on: "WIN", "LIN", "MAC" or "SOL".
inline std::string OS_Tag = "LIN";
inline bool Prompt_At_End = false;    // ask for Enter before the final " END "
inline int Seq_Mode = 0;              // 1 while the sequential mode runs
inline int Processed_Count = 0;       // jobs completed in the sequential mode
inline bool Write_Calc_Files = false;  // sequential mode: write the calculated-pattern files
inline char Answer = 's';             // answer to the continue question

// The tag of the system this build runs on.
std::string Host_OS_Tag();

}  // namespace tavrel
