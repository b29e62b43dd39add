// Line counts of a fuzz input as the suite's readers see its lines: a line ends at LF, at CR LF
// or at a lone CR, so that a reader's failure line can be checked to lie inside the input.
#pragma once

#include <cstddef>
#include <string_view>

namespace ksx_fuzz {

// The number of line ends of the text (CR LF counted once).
inline int line_ends(std::string_view text) {
  int n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') ++n;
    else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++n;
  }
  return n;
}

// Whether the text's last line is ended (by LF or a lone CR).
inline bool last_line_ended(std::string_view text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

}  // namespace ksx_fuzz
