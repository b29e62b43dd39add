// Text lines of a stream that a reader holds of its own (a file stream, a text in memory), by the
// rule of file_units::read_line: a line ends at LF, CR LF or a lone CR (old Mac files), and a
// UTF-8 byte-order mark where the stream stands at its start is skipped.
#pragma once

#include <istream>
#include <string>

namespace file_units {

// The end a line met: none (the last line of a text that lacks one), LF, CR LF or a lone CR.
enum class Line_End { None, LF, CR_LF, CR };

// One line of in, without its line end. As std::getline, the stream's state tells whether a line
// was read: `while (get_line(in, line))`. end, when given, receives the end the line met.
std::istream& get_line(std::istream& in, std::string& line, Line_End* end = nullptr);

}  // namespace file_units
