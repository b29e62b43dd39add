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
// The number of blank-separated words of text.
int words(std::string_view text);
std::string upper(std::string s);
// text with each TAB outside double quotes made a blank: a TAB separates words as a blank does.
std::string blanks_for_tabs(std::string text);
// One line on the screen unit of the run.
void screen(const Harvel_State& H, const std::string& line);

}  // namespace harvel::detail
