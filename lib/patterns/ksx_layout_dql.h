// The DQL export of laboratory diffractometers: header lines "name=value" (the wavelength on the
// line starting "Alpha1="), a line starting "[Data]", one line of column headings, then one point
// a line, "x, y, ..." separated by commas (x the first item before the first comma, y the first
// item after it).
// Lines are read left-adjusted; names and "[Data]" are compared with their case.
#pragma once

#include <cstddef>
#include <string>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

struct Dql_Options {
  // Each line is cut to this many characters before it is read (a reader's line buffer).
  std::size_t line_width = std::string::npos;
};

// Reads the file from where the source stands into result: x, y and wavelength1 (from the last
// good "Alpha1=" line), the header lines before "[Data]". On a fault the points read before it
// are kept. Failure keys:
//   End_Of_File "[Data]" or "headings": the file ends before that line;
//   Bad_Value / Not_Finite "Alpha1=": its value is no number or no finite one;
//   Bad_Value / Not_Finite "data line": x or y of a data line is no number or no finite one;
//   Bad_Layout "no comma": a data line (a blank one included) holds no comma, which ends the data.
// The end of the file after the headings ends the data without a fault (no point is no fault).
bool read_dql(Line_Source& source, Layout_Result& result, const Dql_Options& options = {});

}  // namespace KSX_Pattern_Layouts
