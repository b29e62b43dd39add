// Plain column layouts: see ksx_layout_columns.h.
#include "patterns/ksx_layout_columns.h"

#include <algorithm>
#include <array>

namespace KSX_Pattern_Layouts {
namespace {

// "x problem": the last line of a resolution curve that stopped at a negative squared width.
bool curve_problem(std::string_view line) {
  std::string_view rest = line, a, b, c;
  double v = 0.0;
  return next_item(rest, a) && next_item(rest, b) && !next_item(rest, c) && b == "problem" &&
         scan_real(a, v) == Scan::OK;
}

}  // namespace

// The view is a copy, so consuming it leaves the caller's line whole. Commas and tabs separate
// here: "1,2 3" counts 3, where count_blank_fields counts 2.
std::size_t count_items(std::string_view line) {
  std::size_t n = 0;
  std::string_view item;
  while (next_item(line, item)) ++n;
  return n;
}

std::size_t count_blank_fields(std::string_view line) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] != ' ' && (i == 0 || line[i - 1] == ' ')) ++n;
  return n;
}

Column_Result read_columns(Line_Source& in, const Column_Options& options) {
  Column_Result r;
  // At least one column is read; with none, the test for a short row could not reject a line.
  r.columns = options.columns == 0 ? 1 : options.columns;
  std::vector<double> row(r.columns);
  std::string_view line;
  std::size_t n = 0;
  while (n < options.rows) {
    if (!in.next(line)) {
      // The largest size_t as rows means no declared count, and then the end of the file is a
      // normal end.
      if (options.rows != static_cast<std::size_t>(-1))
        fail(r.failure, Failure_Code::End_Of_File, in.line_number() + 1, "row", "the file ends before the last row");
      break;
    }
    const std::string_view t = trimmed(line);
    const bool counted = options.rows != static_cast<std::size_t>(-1);
    // Blank lines, the end word and the curve ending are looked at only without a declared count;
    // with one, a blank line yields no numbers and fails as a short row.
    if (t.empty() && !counted && options.blank == Blank_Line::Ends_Data) break;
    if (t.empty() && !counted && options.blank == Blank_Line::Skipped) continue;
    // The end word is compared with the untrimmed line, so it must stand in the first column.
    if (!counted && !options.end_word.empty() && line.substr(0, options.end_word.size()) == options.end_word) break;
    if (!counted && options.end_at_curve_problem && curve_problem(t)) break;
    // Reading stops once row is full, so text after the needed numbers is ignored.
    const Items_Read got = scan_reals(t, row);
    if (got.count < r.columns) {
      const Failure_Code code = got.status == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value;
      fail(r.failure, code, in.line_number(), std::string(got.bad), "a row does not start with enough numbers");
      break;
    }
    if (n == 0) r.first_line = in.line_number();
    // Rows are stored one after another: with 3 columns, column 1 of row 2 (both from 0) is
    // values[7].
    r.values.insert(r.values.end(), row.begin(), row.end());
    ++n;
  }
  return r;
}

bool read_count_line(Line_Source& in, int& count, Layout_Failure& failure, bool negative_reads_none) {
  std::string_view line;
  if (!in.next(line)) return fail(failure, Failure_Code::End_Of_File, in.line_number() + 1, "count");
  // Read in free format: the count is the line's first item, anything after it is passed over.
  std::string_view rest = line, first;
  // With negative_reads_none, -5 passes here and becomes 0 below; otherwise it is a Bad_Value.
  if (!next_item(rest, first) || !scan_int(first, count) || (count < 0 && !negative_reads_none))
    return fail(failure, Failure_Code::Bad_Value, in.line_number(), "count", "no point count");
  count = std::max(count, 0);
  return true;
}

}  // namespace KSX_Pattern_Layouts
