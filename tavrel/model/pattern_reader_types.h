// Observed pattern reader: reads the observed powder pattern of one pattern of the run from its
// data file into the point arrays (TXV, Y, VAR, IWW; global_arrays.h) and the pattern's
// NPTS, Thmin, Step, Thmax, Constant_Step, Variance_Ratio, Numor, Tsample and Ymax
// (control_data.h). The layout is chosen by the pattern's Ins (and for Ins 13 by the extension
// of the data file):
//   0 free format (header Thmin Step Thmax, or a BANK line, then the counts)
//   10 free-format x, y, sigma lines with an optional XYDATA heading
//   12 GSAS powder data, one bank per pattern (gsas_reader.h)
//   9 UXD (uxd_reader.h), 13 PANalytical JCP, UDF, CSV or XRDML by the extension
//   (panalytical_readers.h)
//   1 and 3 counter-weighted two-axis data, 2 the 400-channel detector, 4 and -4 synchrotron
//   data, 5 and 7 counts with monitors or standard deviations, 6 multidetector counts, 8 count
//   and sigma blocks, 11 and -11 variable counting time, 14 and -14 multi-bank time of flight
// Every failure stops the run (Program_Stop) with its message; the lines before it name the
// data file and its line. Nothing of a partly read pattern is used afterwards.
//
// Consecutive patterns that name the same data file (name and extension) read it from one open
// file: the next pattern starts at the line after the previous pattern's data.
#pragma once

#include <optional>
#include <string>

#include "patterns/ksx_pattern_layouts.h"

namespace tavrel {
}  // namespace tavrel
