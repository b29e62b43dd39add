// PANalytical exports: comma-separated (CSV), JCAMP-style (JCP) and UDF (XRDML is in
// patterns_read_xrdml.cpp).
#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_panalytical.h"
#include "patterns/patterns_detail.h"

namespace KSX_Diffraction_Patterns {

namespace {

void common_start(Diffraction_Pattern& p) { p.extra_value = p.monitor = p.t_sample = p.t_setting = 0.0; }

void finish(Diffraction_Pattern& p) {
  for (int i = 0; i < p.npts; ++i) p.sigma[i] = std::abs(p.y[i]);
  detail::set_y_extremes(p);
}

}  // namespace

namespace {

namespace pl = KSX_Pattern_Layouts;

// The scan the parser read from the unit into the pattern (x, y, variances |y|, the header's
// range and wavelengths), or the error at the line it names: a value that is not finite as
// such, any other fault as the layout's message (none_message when no point at all is read).
void take_scan(const pl::Layout_Result& r, const pl::Line_Source& in, Diffraction_Pattern& pattern,
               const char* message, const char* none_message = nullptr) {
  if (!r.ok()) {
    if (r.failure.code == pl::Failure_Code::Not_Finite)
      return detail::refuse_non_finite(r.failure.key, in.file(), r.failure.line);
    const bool none = none_message && r.failure.code == pl::Failure_Code::Too_Few_Points;
    return detail::set_error(none ? none_message : message, in.file(), r.failure.line);
  }
  pattern.xmin = r.xmin;
  pattern.xmax = r.xmax;
  pattern.step = r.step;
  if (r.wavelength1) pattern.wavelength1 = *r.wavelength1;
  if (r.wavelength2) pattern.wavelength2 = *r.wavelength2;
  if (r.ratio21) pattern.ratio21 = *r.ratio21;
  pattern.npts = static_cast<int>(r.points());
  Allocate_Diffraction_Pattern(pattern);
  if (Pattern_Error) return detail::set_error(message, in.file(), in.line_number());
  for (int i = 0; i < pattern.npts; ++i) {
    pattern.x[i] = r.x[static_cast<std::size_t>(i)];
    pattern.y[i] = r.y[static_cast<std::size_t>(i)];
  }
  finish(pattern);
}

std::string first_line(const pl::Layout_Result& r) { return r.header.empty() ? std::string() : r.header.front(); }

bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// How the first values of a text read in free format: all of them, not all, or one not finite.
enum class Values { Read, Unread, Not_Finite };
Values free_values(std::string_view text, std::span<double> values, std::string_view& bad) {
  const pl::Items_Read got = pl::scan_reals(text, values);
  if (got.count == values.size()) return Values::Read;
  bad = got.bad;
  return got.status == pl::Scan::Not_Finite ? Values::Not_Finite : Values::Unread;
}

// A header value: one that cannot be read leaves field unchanged; false (bad the item) for one
// that is not finite, which is refused.
bool take_value(std::string_view text, double& field, std::string_view& bad) {
  double v[1];
  const Values got = free_values(text, v, bad);
  if (got == Values::Read) field = v[0];
  return got != Values::Not_Finite;
}

}  // namespace

void Read_Pattern_CSV(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* Eof_Msg = " Error reading a profile CSV-DATA file: end of file";
  Reset_Pattern_Error();
  common_start(pattern);
  pattern.constant_step = false;
  pl::Unit_Source in(unit, 180);
  // The header values from their columns (one that cannot be read leaves its field unchanged),
  // then the announced number of points; a line among them that is no point, or a file that
  // ends short of them, is refused at its line (see the parser).
  const pl::Panalytical_Scan r = pl::parse_csv(in, {.header_columns = true});
  // The header's values, as far as it was read, also when the scan then fails.
  if (r.has_title) pattern.title = detail::cut(fixfmt::trimmed(r.title), 180);
  if (r.wavelength1) pattern.wavelength1 = *r.wavelength1;
  if (r.wavelength2) pattern.wavelength2 = *r.wavelength2;
  if (r.ratio21) pattern.ratio21 = *r.ratio21;
  if (r.first_x) pattern.xmin = *r.first_x;
  if (r.last_x) pattern.xmax = *r.last_x;
  if (r.step_size) pattern.step = *r.step_size;
  pattern.npts = static_cast<int>(r.declared_points.value_or(0));
  if (!r.ok()) {
    const pl::Layout_Failure& f = r.failure;
    if (f.code == pl::Failure_Code::Not_Finite) return detail::refuse_non_finite(f.key, in.file(), f.line);
    if (f.code == pl::Failure_Code::Too_Few_Points)
      return detail::set_error(" Error in (Csv)Intensity file, Number of points negative or zero!", in.file(), f.line);
    return detail::set_error(Eof_Msg, in.file(), f.line);
  }
  Allocate_Diffraction_Pattern(pattern);
  if (Pattern_Error) return detail::set_error(Eof_Msg, in.file(), in.line_number());
  pattern.npts = static_cast<int>(r.points());
  for (int i = 0; i < pattern.npts; ++i) {
    pattern.x[i] = r.x[static_cast<std::size_t>(i)];
    pattern.y[i] = r.y[static_cast<std::size_t>(i)];
  }
  finish(pattern);
}

void Read_Pattern_JCP(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  common_start(pattern);
  pattern.constant_step = false;
  pl::Unit_Source in(unit, 132);
  // (F9.3,1X,5F11.3): a blank field reads as 0. The first line is the title.
  const pl::Panalytical_Scan r = pl::parse_jcp(in, {.blank_fields_zero = true, .first_line_title = true});
  pattern.title = first_line(r);
  // The range and the step that the header does not give stay as the pattern held them.
  const double xmin = pattern.xmin, xmax = pattern.xmax, step = pattern.step;
  take_scan(r, in, pattern, " Error reading a profile JCP-DATA file: end of file");
  if (!r.first_x) pattern.xmin = xmin;
  if (!r.last_x) pattern.xmax = xmax;
  if (!r.step_size) pattern.step = step;
}

void Read_Pattern_UDF(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* Eof_Msg = " Error reading a profile UDF-DATA file: end of file";
  Reset_Pattern_Error();
  common_start(pattern);
  pattern.constant_step = true;
  pl::Unit_Source in(unit, 132);
  std::string_view line, bad;
  if (!in.next(line)) return detail::set_error(Eof_Msg, in.file(), in.line_number());
  pattern.title = std::string(line);
  // The value of a key line: columns first to L - 2, L the last non-blank column (the ",/" that
  // closes the line is left out).
  auto value_text = [&](std::size_t first) {
    const std::size_t last = line.find_last_not_of(' ');
    if (last == std::string_view::npos || last < first) return std::string_view();
    return line.substr(first - 1, last - first);
  };
  bool have_count = false;
  for (;;) {
    if (!in.next(line)) return detail::set_error(Eof_Msg, in.file(), in.line_number());
    if (starts(line, "RawScan")) break;
    bool finite = true;
    if (starts(line, "LabdaAlpha1,")) {
      finite = take_value(value_text(23), pattern.wavelength1, bad);
    } else if (starts(line, "LabdaAlpha2,")) {
      finite = take_value(value_text(23), pattern.wavelength2, bad);
    } else if (starts(line, "RatioAlpha21,")) {
      finite = take_value(value_text(14), pattern.ratio21, bad);
    } else if (starts(line, "DataAngleRange,")) {
      const std::string_view range = value_text(16);
      const std::size_t comma = range.find(',');
      finite = take_value(range.substr(0, comma), pattern.xmin, bad);
      if (finite && comma != std::string_view::npos) finite = take_value(range.substr(comma + 1), pattern.xmax, bad);
    } else if (starts(line, "ScanStepSize,")) {
      finite = take_value(value_text(14), pattern.step, bad);
      if (!finite) return detail::refuse_non_finite(bad, in.file(), in.line_number());
      // A zero step or a range beyond the integers gives no count of points: it is refused as
      // a count that is not positive rather than converted out of range.
      const double want = std::trunc((pattern.xmax - pattern.xmin) / pattern.step + 1.2);
      if (!(want >= 1.0 && want < 2147483647.0)) return detail::set_error(Eof_Msg, in.file(), in.line_number());
      pattern.npts = static_cast<int>(want);
      have_count = true;
    }
    if (!finite) return detail::refuse_non_finite(bad, in.file(), in.line_number());
  }
  // Without a "ScanStepSize," line the number of counts is not known.
  if (!have_count) return detail::set_error(Eof_Msg, in.file(), in.line_number());
  Allocate_Diffraction_Pattern(pattern);
  if (Pattern_Error) return detail::set_error(Eof_Msg, in.file(), in.line_number());
  // Eight counts a line in 7(F8.0,1X),F8.0: count k in columns 9k - 8 to 9k - 1. The last
  // line, with the rest of the counts, is read as the full ones.
  const int lines = (pattern.npts + 7) / 8;
  for (int l = 0; l < lines; ++l) {
    if (!in.next(line)) return detail::set_error(Eof_Msg, in.file(), in.line_number());
    for (int k = 0; k < 8 && 8 * l + k < pattern.npts; ++k) {
      double v = 0.0;
      const pl::Scan s = pl::fixed_real(line, 9 * static_cast<std::size_t>(k) + 1, 8, 0, v);
      if (s == pl::Scan::Not_Finite) return detail::refuse_non_finite(line.substr(9 * k, 8), in.file(), in.line_number());
      if (s != pl::Scan::OK) return detail::set_error(Eof_Msg, in.file(), in.line_number());
      pattern.y[8 * l + k] = v;
    }
  }
  for (int k = 0; k < pattern.npts; ++k) pattern.x[k] = pattern.xmin + k * pattern.step;
  finish(pattern);
}

}  // namespace KSX_Diffraction_Patterns
