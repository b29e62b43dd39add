#pragma once
// Small text helpers shared by the program's files: blanks are the space character only and
// case conversion maps only A-Z and a-z, as in the library's string utilities.

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace graviel2006 {

// The text without leading and trailing blanks.
inline std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The text without trailing blanks.
inline std::string trim_right(const std::string& s) { return fixfmt::trimmed(s); }

// The first n characters of the text (all of it when shorter).
inline std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

inline std::string lower(const std::string& s) { return KSX_String_Utilities::l_case(s); }
inline std::string upper(const std::string& s) { return KSX_String_Utilities::u_case(s); }

// The white-space separated words of the text.
inline std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace graviel2006
