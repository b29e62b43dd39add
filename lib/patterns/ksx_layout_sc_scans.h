// The scan files of the 9W6 single-crystal diffractometer. A file holds one scan or several; lines
// outside the scans are passed over. A scan, lines counted from its first one (line 0):
//
//   0      "FILE" in its first four characters; the whole line is the scan's title
//   1      not used
//   2      N, the number of records: the first item, an integer
//   3      not used
//   4      must hold ":"; the first item after the first ":" is the scan kind (none or no integer: 0)
//   5, 6   not used
//   7      free-format numbers: four values not used, then the h, k, l of the reflection
//   8 ...  the N records; the end of the file may end them early
//
// Records of kind 0 (Q scans) are fixed fields: h, k, l in 7 characters each with 3 implied
// decimals, the count in 6 and the monitor in 7 characters. Records of kinds 1 and 2 are free
// format: four angle readings (integers), then the count. Lines are read up to their 132nd
// character.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// The scans a file holds and the largest record count among them: every "FILE" line, the line
// after it passed over and N read from the next one; the lines after that are searched for the
// next "FILE" line. Failure (key "N"): End_Of_File at the line missing after a FILE line,
// Bad_Value at a line 2 whose first item is no integer or a negative one.
struct Sc_Scan_Census {
  int scans = 0;
  int largest = 0;
};
bool count_sc_scans(Line_Source& source, Sc_Scan_Census& census, Layout_Failure& failure);

// One record as written. Kind 0: h, k, l, count, monitor; kinds 1 and 2: the four angle readings
// and the count.
struct Sc_Scan_Record {
  std::array<double, 5> v{};
  int line = 0;
};

struct Sc_Scan {
  std::string title;  // the FILE line
  int title_line = 0;
  int count = 0;      // N as written
  int kind = 0;
  std::array<double, 3> hkl{};  // of the reflection (line 7)
  std::vector<Sc_Scan_Record> records;  // fewer than N when the file ends first
};

// Every scan of the file, in order. On a fault the scans read before it are kept, and so is the
// scan it is in when the fault is in one of its records (with the records before it). Failures:
// End_Of_File (key "header") at the line missing in a scan's lines 1 to 7; Bad_Value key "N" at
// line 2; Missing_Key ":" at line 4; Unknown_Type (key: the kind) at line 4 for a kind other than
// 0, 1 or 2; Bad_Value or Not_Finite key "hkl" at line 7 (fewer than seven numbers); Bad_Value or
// Not_Finite key "record" at a record that does not read.
bool read_sc_scans(Line_Source& source, std::vector<Sc_Scan>& scans, Layout_Failure& failure);

}  // namespace KSX_Pattern_Layouts
