// Helpers shared by the CIF item readers and the CIF structure reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace KSX_Structure_Input::cif_detail {

// Views of s without its leading blanks, and without leading and trailing blanks.
std::string_view left_view(std::string_view s);
std::string_view stripped_view(std::string_view s);
std::string left_adjusted(const std::string& s);
std::string trimmed(const std::string& s);
bool starts_with_nocase(std::string_view text, std::string_view head);
// First line of first..last (cut to the lines held) holding item (case-blind, anywhere; blank
// lines and "!" lines skipped): hit is its number, value what follows the word at the item.
bool find_item(const std::vector<std::string>& lines, int first, int last, std::string_view item,
               int& hit, std::string& value);
// Text strictly between the first and last single quote, else double quote (singles only when
// asked); false when there is no such pair.
bool quote_pair(const std::string& value, std::string& inner, bool singles_only);
// Line hit + 1, left-adjusted and trimmed; blank beyond the lines held.
std::string next_line_value(const std::vector<std::string>& lines, int hit);
// The setting suffix of a Hermann-Mauguin symbol normalised.
std::string hm_suffix(const std::string& symbol);

}  // namespace KSX_Structure_Input::cif_detail
