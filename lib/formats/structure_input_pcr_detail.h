// Helpers shared by the control-file phase reader and the control-file phase locator.
#pragma once

#include <string>
#include <vector>

namespace KSX_Structure_Input::pcr_detail {

// Width of the work line into which a control-file line is copied before its first characters
// are tested.
constexpr std::size_t Work_Width = 132;

// The line left-adjusted and cut or blank-padded to Work_Width characters.
std::string work_line(const std::string& line);
bool is_comment(const std::string& work);
bool is_empty(const std::string& work);

// Number of phases the first n lines announce (multi-pattern layout when a non-comment line
// holds "NPATT ", the first integer after the "!Nph" comment; otherwise the third integer of the
// first line from line 2 with at least four numbers); 0 when none is found.
int announced_phases(const std::vector<std::string>& lines, int n);

// Start lines of the phases of the first n lines: after each "Data for PHASE" line, the first
// line that does not begin with "!" (an empty one counts). At most max_count starts.
std::vector<int> phase_starts(const std::vector<std::string>& lines, int n, int max_count);

}  // namespace KSX_Structure_Input::pcr_detail
