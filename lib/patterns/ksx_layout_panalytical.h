// Parsers of the PANalytical text exports:
//   UDF  - "Key,value[,value],/" header lines, then "RawScan" and the counts of a constant step,
//          separated by commas and closed by "/";
//   CSV  - "Key,value" header lines closed by "[Scan points]" and a column heading, then one
//          "x,y" point a line; or, without any header, x,y points from the first line;
//   JCP  - a JCAMP-type "##" header and an X++(Y..Y) block of one x and five counts a line.
// Each returns the values as written (no sigma, no point limit); see ksx_pattern_layouts.h.
#pragma once

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// A scan with what its header declares, where it does (a program may keep its own value of a
// range or step the file does not give).
struct Panalytical_Scan : Layout_Result {
  std::optional<double> first_x, last_x, step_size;
  // "No. of points", "## NPOINTS=", or for UDF the count from the range and the step.
  std::optional<long long> declared_points;
  bool headerless = false;  // a CSV file of points only
  bool has_title = false;   // a CSV file's "Title 1" line, in header_columns reading
};

// The counts of a UDF scan: one point per step from the angle range's start, trunc(range / step
// + 1.5) of them. title is the SampleIdent value; header holds the lines before "RawScan".
Panalytical_Scan parse_udf(Line_Source& in);
// What a reader asks beyond the plain UDF layout.
struct Udf_Options {
  // The two wavelengths stand from column 23 on (ten columns after their key, which those
  // columns pad); a line with nothing there gives no wavelength.
  bool wavelengths_from_column_23 = false;
  // The refinement program's reading: the range and the step start as the pattern held them
  // (earlier), a header without DataAngleRange or ScanStepSize keeps those; the count is
  // trunc(range / step + 1.2), taken at the ScanStepSize line with the range known there, and
  // stays earlier.points without that line.
  struct Earlier {
    double xmin = 0.0, xmax = 0.0, step = 0.0;
    long long points = 0;
  };
  std::optional<Earlier> earlier;
  // The counts in fixed fields: eight a line, each in 8 columns read as an F8.0 field and one
  // column passed over (the eighth without it), as many full lines as the count / 8, then one
  // line of the rest. A field that holds no one number in its columns (blank, two numbers, a
  // number running on into the column passed over) and a digit past the line's fields fail the
  // scan at their line (Bad_Layout or Bad_Value, key "RawScan").
  bool count_fields = false;
  // With count_fields: a blank field, and one past the end of a short line, reads as 0 (a
  // reader that takes the fields as a formatted read does) instead of failing the scan.
  bool blank_counts_zero = false;
  // A count above this, taken at the ScanStepSize line (with earlier, or after a DataAngleRange
  // line: trunc(range / step + 1.5) of the range read so far), ends the reading at that line
  // (Count_Mismatch, key "ScanStepSize", declared_points that count).
  std::optional<long long> points_limit = std::nullopt;
  // A wavelength or ratio line whose value is no number (or holds none) gives no value, without
  // a failure; a value that is not finite still fails.
  bool quiet_wavelengths = false;
  // A key line's value stands in fixed columns: from the column after the key to two columns
  // before the line's last non-blank one (the two wavelengths from column 23 on), whatever those
  // two hold.
  bool value_columns = false;
  // A count below 1 from a finite range and step (a reversed or empty range) gives a scan of no
  // points, read as the eight-a-line layout reads it: no line for a multiple of 8, else the one
  // line of the rest (the end of the file there fails, End_Of_File), instead of failing.
  bool counts_from_zero = false;
};
Panalytical_Scan parse_udf(Line_Source& in, const Udf_Options& options);

// How a CSV scan's points end.
struct Csv_Options {
  // Without a declared "No. of points", the points end quietly at the first line that is not an
  // angle and an intensity, or at the end of the file; that line is not a point. Within a
  // declared count such a line, or the end of the file, fails as without this option.
  bool end_quietly = false;
  // The library's pattern reader: the header must be there (a file of points only is read as
  // header lines); each value is read from the column after the key's comma (the wavelengths
  // from 21, the ratio from 25, the angle range from 18, the step from 16, the count from 15),
  // and one that cannot be read leaves its field unset (one that is not finite is refused);
  // title holds the "Title 1" line from column 8 as written (has_title tells whether there is
  // one). The count of points is that of the "No. of points" line only: without one, or with
  // one not above 0, the scan fails (Too_Few_Points, key "No. of points") after the column
  // heading. A point line with a comma has x before it and y after it; a line within the count
  // that is not a point fails (Bad_Value), and so does the end of the file short of the count
  // (Count_Mismatch).
  bool header_columns = false;
  // A file that starts with a scan point is not read as a file of points only: its lines are
  // header lines like any others.
  bool header_required = false;
  // A wavelength, ratio or step line whose value is no number (or holds none) leaves its field
  // as it was, without a failure; a value that is not finite still fails, and so does a step of
  // 0 (a negative step is taken as written).
  bool quiet_values = false;
  // The "Scan step size" is taken as written, 0 and negative steps too (a reader whose points
  // carry their own angles and that keeps the step only as the header's value).
  bool any_step = false;
  // A key line's value stands from the column after the key's own comma (the key's length + 2)
  // to the line's end, whatever that column holds.
  bool value_columns = false;
  // A "No. of points" not above 0 is a count like any other: no point line is read and the scan
  // holds no points (a reader that reads that many lines), instead of failing the scan. The end
  // of the file before the column heading fails the scan (End_Of_File).
  bool counts_from_zero = false;
  // Within a declared count, a point's two numbers are read as free-format numbers that may run
  // over lines: a line holding fewer than two takes the rest from the lines after it (a blank
  // line holds none); the end of the file before them is the end of the file short of the count.
  bool points_over_lines = false;
  // A "Data angle range" or "Scan step size" value that holds fewer numbers than it is read for
  // (none, or one angle of the two) is a free-format read that meets the end of its text: the
  // numbers it holds are taken and the fields it lacks are left as they were, without a failure.
  bool short_values_kept = false;
};

// A CSV scan with or without its header. A declared "No. of points" must be met (unless the
// options end the points quietly); without it the points run to the end of the file or to a
// blank line. title is the "Title 1" value. A headerless file gives its first and last x as
// xmin and xmax and their mean spacing as step.
Panalytical_Scan parse_csv(Line_Source& in, const Csv_Options& options = {});

// A JCP scan: the "## NPOINTS=" count of points, x of each = the line's x + j * "## DELTAX=".
// title is the "## TITLE=" value; header holds the lines before the data.
Panalytical_Scan parse_jcp(Line_Source& in);
// What a reader asks beyond the plain JCP layout.
struct Jcp_Options {
  // The keyword lines after the data block are read as those before it: a later title,
  // wavelength, range or step replaces the earlier one, a later "## NPOINTS=" sets the count of
  // points kept (at most the points read) and a later "## XYDATA=" block is read anew.
  bool keywords_after_data = false;
  // A "## NPOINTS=" above this count, before or after the data, ends the reading at its line
  // (Count_Mismatch, key "## NPOINTS=", declared_points that count).
  std::optional<long long> points_limit = std::nullopt;
  // A blank field of a data line reads as 0 (the library's pattern reader); otherwise it is a
  // data line that does not hold its values.
  bool blank_fields_zero = false;
  // The first line is the title alone (the library's pattern reader): no keyword is looked for
  // on it.
  bool first_line_title = false;
  // A wavelength, ratio, "## FIRSTX=" or "## LASTX=" line whose value is no number (or holds
  // none) leaves its field as it was, without a failure; a value that is not finite still fails.
  bool quiet_values = false;
  // A "## NPOINTS=" below 1 is taken: the data block reads one line (as a reader that stops
  // after the line covering the count does) and the scan keeps no points, instead of failing.
  bool counts_from_zero = false;
  // A wavelength, ratio, "## FIRSTX=" or "## LASTX=" line with only blanks after its key is a
  // free-format read that meets the end of its text: the field is left as it was, without a
  // failure (a value that does not read as a number still fails).
  bool empty_values_kept = false;
  // A "## DELTAX=" of 0 is taken as written: the points of a data line stand at its x (a reader
  // that places them by the step the file gives). A data block without a step still fails.
  bool zero_step_kept = false;
};
Panalytical_Scan parse_jcp(Line_Source& in, const Jcp_Options& options);

}  // namespace KSX_Pattern_Layouts
