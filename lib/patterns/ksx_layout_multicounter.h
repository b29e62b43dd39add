// The raw step scans of a multi-counter powder diffractometer (.7W4): twelve header lines (the
// wavelength after "lambda :" on line 2, the counter efficiencies on line 4, their angular shifts
// on line 5), then one record per step: the reference angle, one count per counter and the sample
// temperature, in free format, each record starting on a new line and running on over further
// lines as needed. The parser gives one pattern per counter with its shifted angles and raw
// counts; whether the efficiencies divide the counts is each program's choice.
#pragma once

#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

struct Multicounter_Scan {
  int counter_count = 0;             // 50 when line 5 holds 50 shifts, else 20
  std::vector<double> shifts;        // one per counter
  std::vector<double> efficiencies;  // the 50 of line 4 as written; empty when the line holds fewer
  std::vector<double> angles;        // the reference angle of each complete record
  // One pattern per counter: x = angle - shift, y = the counts as written, wavelength1 from line 2
  // (when given), t_sample = the temperature of the last complete record.
  std::vector<Layout_Result> counters;
  int stop_line = 0;  // line of the first record that did not read whole (0: the file ended after a record)

  Layout_Failure failure;  // End_Of_File in the header (line: the header line missing), or the shifts
  bool ok() const { return !failure; }
};

// Reads a scan from its first line. Failure keys: "header" (the file ends within the twelve
// header lines; after line 5 the counters are given too, with no record), "shifts" (line 5
// holds fewer than 20 numbers).
Multicounter_Scan read_multicounter_scan(Line_Source& source);

}  // namespace KSX_Pattern_Layouts
