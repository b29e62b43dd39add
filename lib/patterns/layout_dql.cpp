// The DQL export layout.
#include "patterns/ksx_layout_dql.h"

namespace KSX_Pattern_Layouts {

namespace {

// The line cut to the reader's width, without its leading blanks.
std::string_view adjusted(std::string_view line, std::size_t width) {
  return left_adjusted(line.substr(0, width));
}

// The first item of text as a finite real; the status of that item (Not_Number when there is none).
Scan first_real(std::string_view text, double& v) {
  std::string_view item;
  return next_item(text, item) ? scan_real(item, v) : Scan::Not_Number;
}

Failure_Code code_of(Scan s) { return s == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value; }

}  // namespace

bool read_dql(Line_Source& source, Layout_Result& result, const Dql_Options& options) {
  result = Layout_Result{};
  const std::size_t width = options.line_width;
  std::string_view line;
  for (;;) {
    if (!source.next(line)) return fail(result, Failure_Code::End_Of_File, source.line_number() + 1, "[Data]");
    line = adjusted(line, width);
    if (line.starts_with("[Data]")) break;
    result.header.emplace_back(line);
    if (!line.starts_with("Alpha1=")) continue;
    // The text after the first "=", read as one free-format number.
    double v = 0.0;
    const Scan s = first_real(line.substr(line.find('=') + 1), v);
    if (s != Scan::OK) return fail(result, code_of(s), source.line_number(), "Alpha1=");
    result.wavelength1 = v;
  }
  if (!source.next(line)) return fail(result, Failure_Code::End_Of_File, source.line_number() + 1, "headings");
  while (source.next(line)) {
    line = adjusted(line, width);
    const std::size_t first = line.find(','), last = line.rfind(',');
    if (first == std::string_view::npos)
      return fail(result, Failure_Code::Bad_Layout, source.line_number(), "no comma", "a data line holds no comma");
    // x is the first item of the text before the first comma, y the first item between the first
    // and the last comma, or after the comma when the line has only one (free-format reads).
    const std::string_view mid = first == last ? line.substr(first + 1) : line.substr(first + 1, last - first - 1);
    double x = 0.0, y = 0.0;
    Scan s = first_real(line.substr(0, first), x);
    if (s == Scan::OK) s = first_real(mid, y);
    if (s != Scan::OK) return fail(result, code_of(s), source.line_number(), "data line");
    result.x.push_back(x);
    result.y.push_back(y);
  }
  return true;
}

}  // namespace KSX_Pattern_Layouts
