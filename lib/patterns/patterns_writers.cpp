// Pattern writers: integer counts, counts with a header (and deviations on request).
#include <algorithm>
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Diffraction_Patterns {

namespace {

// " (<reason>)", the system's reason for the last failed open or close of unit; blank without.
std::string reason(int unit) {
  const std::string r = file_units::failure_reason(unit);
  return r.empty() ? std::string() : " (" + r + ")";
}

}  // namespace

namespace detail {

// Gives the writers below an open unit, or -1 with the error already set, so a caller only has to
// test for a negative value and return.
int open_replace(const std::string& name) {
  int unit = -1;
  KSX_String_Utilities::get_logunit(unit);
  if (unit < 1 || file_units::open(unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
    // The system's reason is kept on its own, so that the run says why its result was not written.
    set_error(" Error opening the file: " + name + " for writing!");
    // Without a valid unit there is nothing to ask for a reason, hence the second test of unit.
    if (unit >= 1) Pattern_Error_Reason = file_units::failure_reason(unit);
    return -1;
  }
  return unit;
}

// The writers ignore the result of their write_line calls, so after the opening this is the one
// step that can report a failed output.
void close_replace(int unit, const std::string& name) {
  if (file_units::close(unit) != file_units::IO_OK) set_error(" Error writing the file: " + name + reason(unit));
}

}  // namespace detail

namespace {

// Number of points that can be indexed without leaving the arrays. A negative npts becomes 0
// before the cast, which would otherwise turn it into a huge unsigned value. With npts 12, 10
// values in y and 8 in sigma, the result is 10, or 8 when with_sigma is set.
int points(const Diffraction_Pattern& p, bool with_sigma) {
  std::size_t n = std::min(p.y.size(), static_cast<std::size_t>(std::max(p.npts, 0)));
  if (with_sigma) n = std::min(n, p.sigma.size());
  return static_cast<int>(n);
}

}  // namespace

void Write_Pattern_Integer_Counts(std::string_view filename, const Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  const std::string name = fixfmt::trimmed(filename);
  const int unit = detail::open_replace(name);
  if (unit < 0) return;
  file_units::write_line(unit, fixfmt::write("(3(1x,f14.6),2x,a)", pattern.xmin, pattern.step, pattern.xmax,
                                             fixfmt::trimmed(pattern.title)));
  const int n = points(pattern, false);
  std::string line;
  for (int i = 0; i < n; ++i) {
    line += fixfmt::I(detail::nint(pattern.y[i]), 8);
    // Ten fields of 8 columns fill a line, and the second condition flushes a shorter last one: 23
    // points give lines of 10, 10 and 3. With no points no count line is written.
    if ((i + 1) % 10 == 0 || i + 1 == n) {
      file_units::write_line(unit, line);
      line.clear();
    }
  }
  detail::close_replace(unit, name);
}

void Write_Pattern_Counts(std::string_view filename, const Diffraction_Pattern& pattern,
                          std::optional<std::string_view> var) {
  Reset_Pattern_Error();
  const std::string name = fixfmt::trimmed(filename);
  const int unit = detail::open_replace(name);
  if (unit < 0) return;
  auto put = [&](const std::string& s) { file_units::write_line(unit, s); };
  put(fixfmt::trimmed(pattern.title));
  put(fixfmt::write("(a,f10.5)",
                    fixfmt::trimmed(pattern.pattern_kind) + " " + fixfmt::trimmed(pattern.scat_var) +
                        ", Wavelength (angstroms): ",
                    pattern.wavelength1));
  put("! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
  // The warning takes a line of its own ahead of the point count line. The error set here does not
  // stop the writing: the file is still completed and closed.
  if (pattern.ymax > 1.0e9) {
    put(fixfmt::write("(a,f16.1)", "!  Warning! Maximum number of counts above the allowed format ", pattern.ymax));
    detail::set_error(" Too high counts ... format error in the file: " + name + " at writing!", name);
  }
  // Only the presence of var matters, never its text: it puts 1 in the variance column and adds
  // the second block below.
  put(fixfmt::write("(i6,1x,2f10.3,i5,2f18.1)", pattern.npts, pattern.t_sample, pattern.t_setting, var ? 1 : 0,
                    pattern.norm_monitor, pattern.monitor));
  put(fixfmt::write("(3f12.5)", pattern.xmin, pattern.step, pattern.xmax));
  // With var the length of sigma limits n too, so both blocks hold the same number of values.
  const int n = points(pattern, var.has_value());
  // Writes n values, eight to a line of 112 columns; 20 points give lines of 8, 8 and 4.
  auto block = [&](auto value) {
    std::string line;
    for (int i = 0; i < n; ++i) {
      line += fixfmt::F(value(i), 14, 2);
      if ((i + 1) % 8 == 0 || i + 1 == n) {
        put(line);
        line.clear();
      }
    }
  };
  block([&](int i) { return pattern.y[i]; });
  // The array sigma holds variances, so the root is written: 400 becomes 20.00. A negative
  // variance is written as 0.
  if (var) block([&](int i) { return std::sqrt(std::max(pattern.sigma[i], 0.0)); });
  detail::close_replace(unit, name);
}

}  // namespace KSX_Diffraction_Patterns
