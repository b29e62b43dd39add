// Line counts of a fuzz input as the suite's readers see its lines (file_units::get_line: a line
// ends at LF, at CR LF or at a lone CR), so that a reader's failure line can be checked to lie
// inside the input.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_lines.h"

namespace ksx_fuzz {

// The end each line of the text met, in order.
inline std::vector<file_units::Line_End> line_ends_of(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<file_units::Line_End> ends;
  std::string line;
  file_units::Line_End end = file_units::Line_End::None;
  while (file_units::get_line(in, line, &end)) ends.push_back(end);
  return ends;
}

// The number of line ends of the text (CR LF counted once).
inline int line_ends(std::string_view text) {
  int n = 0;
  for (file_units::Line_End e : line_ends_of(text)) n += e != file_units::Line_End::None;
  return n;
}

// Whether the text's last line is ended (by LF, CR LF or a lone CR).
inline bool last_line_ended(std::string_view text) {
  const std::vector<file_units::Line_End> ends = line_ends_of(text);
  return !ends.empty() && ends.back() != file_units::Line_End::None;
}

}  // namespace ksx_fuzz
