// The scan files of the older Philips diffractometers: no header, one number a line (the first
// item of the line), blank lines passed over. Scan after scan: the number of steps m, the scan
// number, the counting time per step, the start and end angles in tenths of a degree, then the
// m + 1 counts. The end of the file may come anywhere: it ends the file, and a scan whose counts
// it cuts short keeps the counts read.
#pragma once

#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// One scan: points holds the counts, their 2theta, xmin, xmax and step (in degrees) and the
// counting time (count_time); steps and number are m and the scan number as written.
struct Old_Philips_Scan {
  Layout_Result points;
  double steps = 0.0;
  double number = 0.0;
  int header_line = 0;  // the line of the end angle, the last of the scan's header
  bool cut_short = false;  // the file ends before the scan's last count
};

// The scans whose header was read whole, in the file's order. A fault stops the read: it lies in
// the counts of the last scan listed when its key is "counts" (that scan then holds the counts
// before it), else in the header of the scan after it (keys "number of steps", "scan number",
// "counting time", "start angle", "end angle"). Its code is Bad_Value or Not_Finite, its detail
// the item as written.
struct Old_Philips_File {
  std::vector<Old_Philips_Scan> scans;
  Layout_Failure failure;
  bool ok() const { return !failure; }
};

// The points of a scan: m + 1 (m rounded down; none when m is negative). The step is the range
// over the points less 1.5, as the instruments write it: x = xmin + i * step.
Old_Philips_File parse_old_philips(Line_Source& source);

}  // namespace KSX_Pattern_Layouts
