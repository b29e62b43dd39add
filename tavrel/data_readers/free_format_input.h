// Free-format reading of numbers from a text line, as the data files and the resolution file
// give them: items separated by blanks, tabs or commas; a "/" ends the items of the line. A
// read of n values takes the first n items and ignores what follows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The items of text in order (at most max_items when max_items >= 0).
std::vector<std::string_view> free_format_items(std::string_view text, int max_items = -1);

// One item as a real (digits with an optional sign, decimal point and exponent E or D) or as an
// integer (digits with an optional sign, within the int range). False for anything else.
bool parse_free_real(std::string_view item, double& value);
bool parse_free_int(std::string_view item, int& value);

// The first values.size() items of text as reals or integers: false when the text holds fewer
// items or one of them is not such a number (values read before it are stored).
bool read_free_reals(std::string_view text, std::vector<double>& values);
bool read_free_ints(std::string_view text, std::vector<int>& values);

// The first item of text as a real or an integer; false, with value unchanged, when the text
// holds no item or the item is not such a number.
bool first_free_real(std::string_view text, double& value);
bool first_free_int(std::string_view text, int& value);

// The text from 1-based column col on (empty when the text is shorter).
inline std::string_view from_column(std::string_view text, std::size_t col) {
  return col - 1 < text.size() ? text.substr(col - 1) : std::string_view{};
}

// The text between 1-based columns first and last (both included), clipped to the text.
inline std::string_view column_range(std::string_view text, std::size_t first, std::size_t last) {
  if (first - 1 >= text.size() || last < first) return {};
  return text.substr(first - 1, last - first + 1);
}

}  // namespace tavrel
