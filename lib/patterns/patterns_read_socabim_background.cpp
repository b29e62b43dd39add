// Socabim UXD pattern files, and background files (polynomial coefficients or points).
#include <algorithm>
#include <cmath>
#include <string>

#include "math/ksx_math_general.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_uxd.h"
#include "patterns/patterns_detail.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Diffraction_Patterns {

namespace {

namespace su = KSX_String_Utilities;
namespace pl = KSX_Pattern_Layouts;
using detail::Line_Input;

constexpr const char* Mode_Msg = " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr const char* Instr_Msg = " Error on Socabim UXD Intensity file, check your instr parameter!";

bool blank(const std::string& l) { return fixfmt::trim_right(l).empty(); }

// The module error for a fault of the UXD parser, at its line.
void set_uxd_error(const pl::Layout_Failure& f, const std::string& file) {
  using C = pl::Failure_Code;
  switch (f.code) {
    case C::Not_Finite:
      return detail::refuse_non_finite(f.key, file, f.line);
    case C::End_Of_File:
      // The header or the column-name line after its data keyword ends the file: a wrong mode.
      return detail::set_error(f.key == "data" ? Instr_Msg : Mode_Msg, file, f.line);
    case C::Bad_Value:
      // A header value after "=" that is not a number: the header is not one of this mode.
      if (f.detail == "the value of the keyword is not a number" || f.key == "_STEPCOUNT")
        return detail::set_error(Mode_Msg, file, f.line);
      return detail::set_error(" Error on Socabim UXD Intensity file: " + f.detail, file, f.line);
    default:
      return detail::set_error(Instr_Msg, file, f.line);
  }
}

}  // namespace

void Read_Pattern_Socabim(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  pl::Unit_Source source(unit);
  const pl::Uxd_Scan scan = pl::read_uxd(source, true);
  const pl::Layout_Result& r = scan.pattern;
  if (!r.ok()) return set_uxd_error(r.failure, source.file());
  // Fewer intensities than _STEPCOUNT announces are refused at the last data line: a block cut
  // short would load as a shorter pattern without a word (a failure reported as success).
  if (scan.step_count && *scan.step_count > 0 && static_cast<std::size_t>(*scan.step_count) > r.points())
    return detail::set_error(" Error on Socabim UXD Intensity file: _STEPCOUNT announces " + std::to_string(*scan.step_count) +
                                 " points, the data block holds " + std::to_string(r.points()),
                             source.file(), scan.last_data_line);
  // Header values that are absent leave their field as it was.
  if (scan.has_start) pattern.xmin = r.xmin;
  if (scan.has_step) pattern.step = r.step;
  if (r.wavelength1) pattern.wavelength1 = *r.wavelength1;
  if (r.wavelength2) pattern.wavelength2 = *r.wavelength2;
  if (r.ratio21) pattern.ratio21 = *r.ratio21;
  // The capacity: the step count, or the grid up to 160 degrees; never fewer than the points read.
  const int n = static_cast<int>(std::min<std::size_t>(r.points(), static_cast<std::size_t>(Max_Pattern_Points) + 1));
  long long capacity = scan.step_count ? *scan.step_count : 0;
  if (capacity <= 0) {
    if (pattern.step > 1e-6) capacity = detail::nint((160.0 - pattern.xmin) / pattern.step + 1.0);
    if (capacity <= 0 && !(pattern.step > 1e-6))
      return detail::set_error(" Error in Intensity file, Number of points negative or zero!", source.file(),
                               scan.block_line);
  }
  // A grid that ends at 160 degrees before it starts has no room: the allocation refuses it.
  if (capacity <= 0) capacity = std::max<long long>(capacity, -1);
  else capacity = std::max<long long>(capacity, n);
  pattern.npts = static_cast<int>(std::min<long long>(capacity, Max_Pattern_Points + 1LL));
  Allocate_Diffraction_Pattern(pattern);
  if (Pattern_Error) {
    Pattern_Error_File = source.file();
    Pattern_Error_Line = scan.last_data_line;
    return;
  }
  pattern.npts = n;
  pattern.xmax = pattern.xmin + (pattern.npts - 1) * pattern.step;
  // A rate without a step time is taken per second.
  const double step_time = r.count_time ? *r.count_time : 1.0;
  for (int i = 0; i < n; ++i) {
    const double y = r.y[static_cast<std::size_t>(i)];
    pattern.y[i] = y;
    pattern.sigma[i] = r.per_second ? (step_time != 0.0 ? std::abs(y) / step_time : std::abs(y)) : y;
    pattern.x[i] = pattern.xmin + i * pattern.step;
  }
  detail::set_y_extremes(pattern);
}

void Read_Background_File(std::string_view filename, std::string_view mode, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  const std::string name = fixfmt::trimmed(filename);
  int unit = -1;
  if (!detail::open_existing(name, unit, " Error opening the file: ")) return;
  Line_Input in(unit, 132);
  auto finish = [&] {
    if (detail::close_read(unit) != file_units::IO_OK) detail::set_error(" Problems closing data file", name);
  };
  std::string line;
  int n = 0;
  while (in.next(line))
    if (!blank(line) && line.find('!') == std::string::npos) ++n;
  in.rewind();
  std::vector<double> p(static_cast<std::size_t>(n) + 1, 0.0), v(static_cast<std::size_t>(n) + 1, 0.0);
  int m = 0;
  if (in.next(line)) in.next(line);
  for (int l = 0; l < n; ++l) {
    if (!in.next(line)) break;
    if (blank(line)) continue;
    double pv[2];
    if (!detail::read_reals(in, line, pv)) {
      in.fail(" Error reading background file!");
      return finish();
    }
    p[static_cast<std::size_t>(m)] = pv[0];
    v[static_cast<std::size_t>(m)] = pv[1];
    ++m;
  }
  const std::string key = su::u_case(detail::cut(mode, 3));
  const int np = pattern.npts;
  if (key == "POL") {
    pattern.bgr.assign(static_cast<std::size_t>(std::max(np, 0)), 0.0);
    pattern.bgr_allocated = pattern.bgr_present = true;
    for (int i = 0; i < np && i < static_cast<int>(pattern.x.size()); ++i) {
      const double t = pattern.x[i] / 50.0 - 1.0;
      double s = 0.0, tk = 1.0;
      for (int k = 0; k < m; ++k, tk *= t) s += p[static_cast<std::size_t>(k)] * tk;
      pattern.bgr[i] = s;
    }
  } else if (key == "INT") {
    if (m < 1) {
      in.fail(" Error reading background file!");
      return finish();
    }
    Set_Background_Inter(pattern, v, p, m);
  } else {
    detail::set_error(" Not a valid mode", name);
  }
  finish();
}

}  // namespace KSX_Diffraction_Patterns
