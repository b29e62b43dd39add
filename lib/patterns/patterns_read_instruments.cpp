// Instrument pattern files: the counter-pair layouts (QA7, old QA7, QB3) and the block and
// free-header layouts (NLS, K53, HRPT, variable counting time). The shared layout parsers read
// the files; this reader keeps the record's variances, titles and messages.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_instruments.h"
#include "patterns/patterns_detail.h"

namespace KSX_Diffraction_Patterns {

namespace {

namespace pl = KSX_Pattern_Layouts;
using pl::Failure_Code;

// The grid's step may have either sign (descending data); the count of the range decides.
constexpr pl::Read_Rules Any_Step{.any_step = true};
// The pairs of a counter-pair file in their fixed columns: a line short of its pairs reads the
// fields it lacks as blank (count and intensity 0).
constexpr pl::Read_Rules Old_QA7_Rules{.any_step = true, .blank_fields = true};
constexpr pl::Read_Rules QB3_Rules{.blank_fields = true, .fixed_scan_line = true};

constexpr const char* Instr_Msg = " Error in Intensity file, check your instr parameter!";
constexpr const char* Instr2_Msg = " Error in  Intensity file, check your instr parameter!";
constexpr const char* Npts_Msg = " Error in Intensity file, Number of points negative or zero!";

bool no_points(const pl::Layout_Failure& f) {
  return f.code == Failure_Code::Bad_Step || f.code == Failure_Code::Too_Few_Points;
}

// Sets the module error for a refused file: text at the failure's line (a value that is not
// finite is refused in its own words). True when the file was refused.
bool refused(const pl::Instrument_Result& r, const pl::Line_Source& s, std::string_view text) {
  if (r.ok()) return false;
  if (r.failure.code == Failure_Code::Not_Finite) detail::refuse_non_finite(r.failure.key, s.file(), r.failure.line);
  else detail::set_error(text, s.file(), r.failure.line);
  return true;
}

// The points of the result in the record: grid, counts and the header values they share.
bool take_points(const pl::Instrument_Result& r, const pl::Line_Source& s, Diffraction_Pattern& p) {
  p.npts = static_cast<int>(std::min<std::size_t>(r.points(), static_cast<std::size_t>(Max_Pattern_Points) + 1));
  p.xmin = r.xmin;
  p.step = r.step;
  p.xmax = r.xmax;
  Allocate_Diffraction_Pattern(p);
  if (Pattern_Error) {
    Pattern_Error_File = s.file();
    Pattern_Error_Line = s.line_number();
    return false;
  }
  for (int i = 0; i < p.npts; ++i) {
    p.x[i] = r.x[static_cast<std::size_t>(i)];
    p.y[i] = r.y[static_cast<std::size_t>(i)];
  }
  return true;
}

void clear_header_values(Diffraction_Pattern& p) { p.t_sample = p.t_setting = p.extra_value = p.monitor = 0.0; }

// Variances |y| f / c of counter pairs; a counter number of 0 (with nonpositive_is_one, of 0
// or less) counts as 1.
void pair_variances(Diffraction_Pattern& p, const pl::Instrument_Result& r, double f, bool nonpositive_is_one) {
  for (int i = 0; i < p.npts; ++i) {
    double c = r.counters[static_cast<std::size_t>(i)];
    if (c == 0.0 || (nonpositive_is_one && c < 0.0)) c = 1.0;
    p.sigma[i] = std::abs(p.y[i]) * f / c;
  }
  detail::set_y_extremes(p);
}

}  // namespace

void Read_Pattern_QA7(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  pl::Unit_Source in(unit, 180);
  // A file whose end line leaves no point is refused at that line: a pattern without points
  // would end the read as a success with nothing read (a failure reported as success).
  const auto r = pl::read_qa7(in, pl::Read_Rules{.one_line_capacity = true, .end_line_as_pairs = true});
  if (refused(r, in, no_points(r.failure) ? Npts_Msg : Instr_Msg)) return;
  pattern.title = r.title;
  clear_header_values(pattern);
  pattern.monitor = *r.monitor;
  if (!take_points(r, in, pattern)) return;
  pair_variances(pattern, r, r.monitor2 >= 1.0 ? *r.monitor / r.monitor2 : 1.0, false);
}

void Read_Pattern_Old_QA7(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  pl::Unit_Source in(unit, 180);
  const auto r = pl::read_old_qa7(in, Old_QA7_Rules);
  if (refused(r, in, no_points(r.failure) ? Npts_Msg : Instr_Msg)) return;
  pattern.title = " No title: data format -> old QA7";
  clear_header_values(pattern);
  if (!take_points(r, in, pattern)) return;
  pair_variances(pattern, r, 1.0, false);
}

void Read_Pattern_QB3(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  pl::Unit_Source in(unit, 180);
  const auto r = pl::read_qb3(in, QB3_Rules);
  // The text lines and the data are read in one wording, the scan and count lines in another.
  const auto& k = r.failure.key;
  const bool scan_lines = k == "the line of the twelve scan values" || k == "scan values" || k == "the point count";
  if (refused(r, in, no_points(r.failure) ? Npts_Msg : scan_lines ? Instr_Msg : Instr2_Msg)) return;
  // At least one more item must follow the data.
  if (!r.closing_line) return detail::set_error(Instr_Msg, in.file(), in.line_number());
  pattern.title = detail::cut(fixfmt::trimmed(r.header[1]) + " " + fixfmt::trimmed(r.header[2]), 180);
  pattern.monitor = *r.monitor;
  pattern.t_setting = *r.t_setting;
  pattern.t_sample = *r.t_sample;
  if (!take_points(r, in, pattern)) return;
  pair_variances(pattern, r, 1.0, true);
}

void Read_Pattern_NLS(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  clear_header_values(pattern);
  pl::Unit_Source in(unit, 132);
  // Every block of the file is read, the last one too: reading npts/10 - 1 blocks would leave
  // the last points at count 0 (variance 1) that the file holds otherwise (a plainly wrong
  // result).
  const auto r = pl::read_synchrotron_sigma(in, 0, Any_Step);
  const char* text = no_points(r.failure)                 ? Npts_Msg
                     : r.failure.key == "counts"              ? " Error in (NLS) Intensity file, check your instr parameter!1"
                     : r.failure.key == "standard deviations" ? " Error in (NLS) Intensity file, check your instr parameter!2"
                                                              : Instr2_Msg;
  if (refused(r, in, text)) return;
  pattern.title = r.title;
  if (!take_points(r, in, pattern)) return;
  // The first deviation is taken as written; a later one below 1e-5 counts as 1.
  for (int i = 0; i < pattern.npts; ++i) {
    double e = r.esd[static_cast<std::size_t>(i)];
    if (i > 0 && e < 1e-5) e = 1.0;
    pattern.sigma[i] = e * e;
  }
  detail::set_y_extremes(pattern);
}

void Read_Pattern_K53(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  // The free-format values are read from whole lines: a line cut at 180 characters would lose
  // or split values and shift the points after them. The title keeps its 180 characters.
  pl::Unit_Source in(unit);
  const auto r = pl::read_k53(in, {}, Any_Step);
  if (refused(r, in, r.failure.code == Failure_Code::Too_Few_Points
                         ? Npts_Msg
                         : " Error in Intensity file, check your instr parameter! "))
    return;
  pattern.title = detail::cut(r.title, 180);
  pattern.t_sample = *r.t_sample;
  pattern.t_setting = *r.t_setting;
  pattern.monitor = *r.monitor;
  if (!take_points(r, in, pattern)) return;
  if (!r.esd.empty()) {
    for (int i = 0; i < pattern.npts; ++i) {
      const double e = r.esd[static_cast<std::size_t>(i)];
      pattern.sigma[i] = e * e < 1e-6 ? 1.0 : e * e;
    }
  } else {
    const double f = pattern.monitor > 1.0 && r.monitor2 > 1.0 ? pattern.monitor / r.monitor2 : 1.0;
    for (int i = 0; i < pattern.npts; ++i) pattern.sigma[i] = f * pattern.y[i];
  }
  detail::set_y_extremes(pattern);
}

void Read_Pattern_HRPT(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  clear_header_values(pattern);
  pl::Unit_Source in(unit, 180);
  // A line after the counts that does not read as ten numbers is no block of deviations. A file
  // that ends within the counts is refused at its end: the counts not read left at 0 with
  // variance 0 would pass a damaged file for a pattern (a failure reported as success). A line
  // of ten numbers written apart from their columns is read as those numbers: read in the
  // columns, several of them would run into one value without a word.
  auto r = pl::read_count_sigma_blocks(in, true, {}, Any_Step);
  const auto& f = r.failure;
  const char* text = no_points(f)                 ? " Number of points too low! check your instr parameter!"
                     : f.key == "the first heading line"  ? " Error in Intensity file (first line), check your instr parameter!"
                     : f.key == "the second heading line" ? " Error in Intensity file (second line), check your instr parameter!"
                     : f.key == "counts"                  ? " Error in Intensity file (intensities), check your instr parameter!"
                     : f.key == "standard deviations"     ? " Error in Intensity file (sigmas), check your instr parameter!"
                     : " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!";
  if (r.declared_points > 0 && r.declared_points < 20)
    return detail::set_error(" Number of points too low! check your instr parameter!", in.file(), r.first_data_line - 1);
  if (refused(r, in, text)) return;
  pattern.title = r.title;
  if (!take_points(r, in, pattern)) return;
  // Without a block of deviations the variance is the count's magnitude.
  for (int i = 0; i < pattern.npts; ++i) {
    const double e = r.esd.empty() ? 0.0 : r.esd[static_cast<std::size_t>(i)];
    pattern.sigma[i] = r.esd.empty() ? std::abs(pattern.y[i]) : e * e;
  }
  detail::set_y_extremes(pattern);
}

void Read_Pattern_TimeVar(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  clear_header_values(pattern);
  pl::Unit_Source in(unit, 180);
  // A line short of its five pairs reads the pairs it lacks as blank: time 0, refused below.
  const auto r = pl::read_variable_time(in, {}, pl::Read_Rules{.any_step = true, .blank_fields = true});
  if (refused(r, in, Instr2_Msg)) return;
  pattern.title = r.title;
  double sum = 0.0;
  for (std::size_t i = 0; i < r.times.size(); ++i) {
    if (r.times[i] < 1e-6)
      return detail::set_error(" Zero time in *.DAT ", in.file(), r.first_data_line + static_cast<int>(i / 5));
    sum += r.times[i];
  }
  if (!take_points(r, in, pattern)) return;
  // Every count brought to the mean counting time.
  const double mean = sum / static_cast<double>(pattern.npts);
  for (int i = 0; i < pattern.npts; ++i) {
    pattern.y[i] = pattern.y[i] * mean / r.times[static_cast<std::size_t>(i)];
    pattern.sigma[i] = pattern.y[i];
  }
  detail::set_y_extremes(pattern);
}

}  // namespace KSX_Diffraction_Patterns
