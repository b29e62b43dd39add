// PANalytical exports: comma-separated (CSV), JCAMP-style (JCP) and UDF (XRDML is in
// patterns_read_xrdml.cpp).
#include <algorithm>
#include <cmath>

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

}  // namespace

void Read_Pattern_CSV(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  common_start(pattern);
  pattern.constant_step = false;
  pl::Unit_Source in(unit);
  // A data line that cannot be read, or a header value that is no number, is refused at its line:
  // ending the data there, or keeping the field's earlier value, would give a plausible pattern
  // of a damaged file.
  const pl::Layout_Result r = pl::parse_csv(in);
  if (r.ok()) pattern.title = r.title;
  take_scan(r, in, pattern, " Error reading a profile CSV-DATA file: end of file",
            " Error in (Csv)Intensity file, Number of points negative or zero!");
}

void Read_Pattern_JCP(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  common_start(pattern);
  pattern.constant_step = false;
  pl::Unit_Source in(unit);
  const pl::Layout_Result r = pl::parse_jcp(in);
  pattern.title = first_line(r);
  take_scan(r, in, pattern, " Error reading a profile JCP-DATA file: end of file");
}

void Read_Pattern_UDF(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  common_start(pattern);
  pattern.constant_step = true;
  pl::Unit_Source in(unit);
  // Each header value is read right after its key (a LabdaAlpha value written from column 13 is
  // the file's wavelength), and one that is no number is refused at its line.
  const pl::Layout_Result r = pl::parse_udf(in, 1.2);
  pattern.title = first_line(r);
  take_scan(r, in, pattern, " Error reading a profile UDF-DATA file: end of file");
}

}  // namespace KSX_Diffraction_Patterns
