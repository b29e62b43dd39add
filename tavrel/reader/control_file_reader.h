// Control-file reader: turns the control file open on unit 1 into the control data model.
// It never stops the program: failures leave Pcr_Error non-zero with the lines of
// Pcr_Messages (132 characters each), or Run_Error with Run_Error_Text (files that cannot be
// opened, the resolution-file reader); the run driver tests both and stops.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// 0 success; -2 first line unreadable; 100 a content error; -1 end of file; other values from
// the field reader.
inline int Pcr_Error = 0;
inline std::vector<std::string> Pcr_Messages;

// The console program calls it without the switch.
void Read_Control_File(std::optional<int> reader_switch = std::nullopt);

}  // namespace tavrel
