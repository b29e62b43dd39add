// Plain column layouts: rows of numbers, one point a line (Y only, x y, x with several y columns,
// the three columns of a DIFFAX .spc file), optionally after a line holding the point count.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// What a blank line in the rows does.
enum class Blank_Line { Ends_Data, Skipped, Fault };

struct Column_Options {
  std::size_t columns = 2;          // numbers each row must start with (more items are passed over)
  Blank_Line blank = Blank_Line::Ends_Data;
  bool end_at_curve_problem = false;  // a line "x problem" (a resolution curve cut short) ends the data
  std::string_view end_word = {};   // a line starting with this word ends the data (empty: none)
  std::size_t rows = static_cast<std::size_t>(-1);  // a known count: exactly that many rows
};

struct Column_Result {
  std::size_t columns = 0;
  std::vector<double> values;  // columns values a row, row after row, as written
  int first_line = 0;          // the line of the first row (0: none)
  Layout_Failure failure;      // Bad_Value / Not_Finite at the row's line; End_Of_File with a count
  std::size_t rows() const { return columns == 0 ? 0 : values.size() / columns; }
  double at(std::size_t row, std::size_t column) const { return values[row * columns + column]; }
};

// Reads rows from the next line on until the end of the file, the end word, a blank line (when
// it ends the data) or the known count (with a count, only the count ends the rows: a blank line is a fault). A row whose first items are not all finite numbers is a
// fault at its line.
Column_Result read_columns(Line_Source& in, const Column_Options& options);

// The number of items of a line (blanks, tabs and commas separate them).
std::size_t count_items(std::string_view line);
// The number of fields of a line when the blank alone separates them (a comma or a tab is part
// of a field).
std::size_t count_blank_fields(std::string_view line);

// A line holding a point count (a non-negative integer as its first item). False with Bad_Value
// at the line, or End_Of_File. With negative_reads_none a negative count is taken as 0 (a reader
// whose loop over the count then reads nothing).
bool read_count_line(Line_Source& in, int& count, Layout_Failure& failure, bool negative_reads_none = false);

}  // namespace KSX_Pattern_Layouts
