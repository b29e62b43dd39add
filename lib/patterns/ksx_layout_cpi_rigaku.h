// The CPI pattern layout and the two Rigaku RINT text exports.
//
// CPI: a comment line, the first and last 2theta, the step, the target and the wavelength, one a
// line; further lines up to one starting "SCANDATA"; then one count a line.
//
// Rigaku text (.txt): "key TAB value" header lines (Sample, Start, Stop, Step; the header ends at
// Step), then one point a line, x and y separated by a tab, a comma or blanks; blank lines,
// comments ("!" or "#") and lines holding letters are passed over.
//
// Rigaku ASCII (.asc): "*KEY TAB = value" header lines (*SAMPLE, *WAVE_LENGTH1, *WAVE_LENGTH2,
// *START, *STOP, *STEP; the header ends at *COUNT, the number of points), then the counts, any
// number a line separated by blanks or commas, up to *END.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// ---- CPI: the header, then (once the caller has checked the point count) the counts.
struct Cpi_Header {
  double xmin = 0.0, xmax = 0.0, step = 0.0, wavelength = 0.0;
};
// The header is read in three parts, so that a caller checks the range before the step is read
// and the point count before the rest: the comment and the range (lines 1 to 3), the step (line
// 4), then the target, the wavelength and the lines up to SCANDATA.
enum class Cpi_Part { Range, Step, Rest };
// Failure keys: the header line ("comment", "2Theta_min", "2Theta_max", "2theta_step", "target",
// "wavelength") or "SCANDATA" when no such line comes before the end.
bool read_cpi_header(Line_Source& source, Cpi_Part part, Cpi_Header& header, Layout_Failure& failure);
// The n counts after the SCANDATA line (the first number of each line; blank lines are passed
// over, as by the header's values). On the file's end the failure's key is the number of the
// point missing.
bool read_cpi_counts(Line_Source& source, std::size_t n, std::vector<double>& y, Layout_Failure& failure);

// ---- Rigaku text export.
struct Rigaku_Text {
  std::optional<std::string> sample;  // absent without a Sample line
  std::optional<double> start, stop, step;
  std::vector<Layout_Failure> bad_header_values;  // header values that hold no number (the read goes on)
  std::vector<double> x, y;
};
// With no Step line the whole file is read for points. Failure keys: "X", "Y" or "X and Y" (the
// value that does not read), "no point" when the file holds none. A line that ends before its y
// ends the points when no point line follows it. The reading stops once max_points points are
// read.
bool read_rigaku_text(Buffer_Source& source, Rigaku_Text& text, Layout_Failure& failure,
                      std::size_t max_points = static_cast<std::size_t>(-1));

// ---- Rigaku ASCII export: the header, then (once the caller has checked the count) the counts.
struct Rigaku_Asc_Header {
  std::optional<std::string> sample;  // absent without a *SAMPLE line
  std::optional<double> wavelength1, wavelength2, start, stop, step;
  std::vector<Layout_Failure> bad_header_values;  // header values that hold no number (the read goes on)
  long long count = -1;
};
// Failure keys: "*COUNT" for a negative count or the end of the file before it, "no count" when
// the header ends (*END or *EOF) without one.
bool read_rigaku_asc_header(Line_Source& source, Rigaku_Asc_Header& header, Layout_Failure& failure);
// The count points of the data block. Failure key on a short block: the number of the point missing.
// on_line, when given, sees each data line (left-adjusted) before its values are read.
bool read_rigaku_asc_counts(Line_Source& source, std::size_t count, std::vector<double>& y, Layout_Failure& failure,
                            const std::function<void(std::string_view)>& on_line = {});

}  // namespace KSX_Pattern_Layouts
