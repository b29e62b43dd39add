// The raw step scans of multi-detector and position-sensitive powder diffractometers, other than
// the multi-counter .7W4 scans (ksx_layout_multicounter.h). Each parser gives the patterns as
// written: angles and raw counts, no sigma, no point limit.
//
// Multi-analyser scans: one step a line, in free format: the angle, three further values, one
// count per analyser, then two more values. The first line sets the number of columns (the
// analysers are the columns less six); a line with fewer columns ends the scan; "#" lines are
// passed over.
//
// Seven-module scans (70 counters): seven header lines, then per step a record of nine values
// (the module angles are values 3 to 9) and a record of 70 counts, each record starting on a new
// line and running over further lines as needed. Counter j of module m (j = 0..9) lies at the
// module's angle + 2j degrees.
//
// 400/800-cell scans: seven header lines (the title on line 1), then lines of eight cells of nine
// columns from column 4. 400 cells are 0.2 degree apart from the angle in columns 19 to 25 of line
// 7 (in hundredths, offset by 223 - 3.43 degrees); 800 cells are 0.1 degree apart from the
// "DETEC. MOVE" value of line 6 (in hundredths).
//
// Single-counter scans with a "FILE" header: lines up to one starting "FILE", six more header
// lines, then one step a line: the angle in hundredths of a degree, three integers and the count.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// ---- Multi-analyser scans.
struct Analyser_Scan {
  int columns = 0;                       // items of the first line
  std::vector<Layout_Result> analysers;  // columns - 6 patterns sharing their angles
  // End_Of_File (line 1) for an empty file, Bad_Layout "blank" for a blank first line,
  // Bad_Layout "analysers" when the first line holds fewer than seven items, Bad_Value "item" at
  // the line of an item that is no number (detail: the item).
  Layout_Failure failure;
  bool ok() const { return !failure; }
};
Analyser_Scan read_analyser_scan(Line_Source& source);
// The same, the columns of the first line counted by the caller's rule (a program that counts
// only blank-separated fields) instead of as its free-format items.
Analyser_Scan read_analyser_scan_counted(Line_Source& source, const std::function<int(std::string_view)>& count_columns);

// ---- Seven-module scans (70 counters).
constexpr int Module_Counters = 70;
struct Module_Scan {
  std::vector<Layout_Result> counters;  // 70 patterns, one point per complete step
  // End_Of_File "header" (the header line missing), Bad_Value "item" at the line of an item that
  // is no number (detail: the item), Bad_Value "2theta" when the first module's angle of a complete
  // step exceeds 360 (line: the last line of its angle record). The steps read before a failure stay in counters.
  Layout_Failure failure;
  bool ok() const { return !failure; }
  std::size_t steps() const { return counters.empty() ? 0 : counters.front().points(); }
};
// A file that ends within a step ends the scan after the last complete one.
Module_Scan read_module_scan(Line_Source& source);

// ---- 400/800-cell scans.
struct Cell_Scan {
  Layout_Result pattern;  // title, xmin, step, x and y (constant_step)
  std::size_t cells_read = 0;  // the cells read, also when a later line fails
  // End_Of_File "header", Bad_Value "cell" at the line of a field that is no number (the integer
  // of columns 1 to 3 included), Count_Mismatch "cells" when the file holds neither 400 nor 800
  // cells, Bad_Value "first angle" (line 7) or "DETEC. MOVE" (line 6) when the start angle does
  // not read.
  Layout_Failure failure;
  bool ok() const { return !failure; }
};
Cell_Scan read_cell_scan(Line_Source& source);

// ---- Single-counter scans with a "FILE" header.
struct File_Header_Scan {
  Layout_Result pattern;  // x in degrees, y the counts
  // Missing_Key "FILE" when no line starts with it, End_Of_File "header" within the six lines
  // after it, Bad_Value "step" at a step line that does not hold five numbers (the three after the
  // angle integers). The points read before a failure stay in pattern.
  Layout_Failure failure;
  bool ok() const { return !failure; }
};
File_Header_Scan read_file_header_scan(Line_Source& source);

}  // namespace KSX_Pattern_Layouts
