// Small helpers of the retrieval program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace harvel {
struct Harvel_State;
}

namespace harvel::detail {

// The leading blank-separated numbers of text (GETNUM-like): stops at the first word that is no
// finite number. Returns how many were read.
int numbers(std::string_view text, std::vector<double>& v);
std::string upper(std::string s);
// One line on the screen unit of the run.
void screen(const Harvel_State& H, const std::string& line);

}  // namespace harvel::detail
