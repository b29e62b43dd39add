// XYSIGMA pattern files: the reader (header form and plain three-column form) and the writer.
#include <algorithm>
#include <cmath>

#include "math/ksx_math_general.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_free.h"
#include "patterns/patterns_detail.h"
#include "text/file_units.h"

namespace KSX_Diffraction_Patterns {

namespace {

namespace mg = KSX_Math_General;
namespace pl = KSX_Pattern_Layouts;
using detail::cut;

constexpr const char* Profile_Msg = " Error reading a profile DATA file of XYSigma format";

}  // namespace

// Parses the whole file first, then copies the points, turns deviations into variances and, if the
// INTER code asks for it, resamples. On an error it returns early with the pattern partly changed:
// the fields reset just below have already lost their former values.
void Read_Pattern_XYSigma(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  // Cleared so that values of a pattern read earlier do not survive when this file gives none.
  pattern.extra_value = pattern.monitor = pattern.t_sample = pattern.t_setting = 0.0;
  pattern.scat_var.clear();
  pl::Unit_Source in(unit, 180);
  const pl::XY_Sigma_Result r =
      pl::read_xy_sigma(in, {.zero_point_before_ten = true,
                             .plain_first_line_title = true,
                             .any_inter_code = true,
                             .temp_unread_zero = true});
  const pl::Layout_Result& d = r.data;
  const pl::Layout_Failure& f = d.failure;
  auto fail = [&](std::string_view text) { detail::set_error(text, in.file(), f.line); };
  switch (f.code) {
    case pl::Failure_Code::None: break;
    case pl::Failure_Code::Not_Finite: return detail::refuse_non_finite(f.key, in.file(), f.line);
    case pl::Failure_Code::End_Of_File:
      return fail(f.line == 0 ? " Error in Intensity file, Number of points negative or zero!" : Profile_Msg);
    case pl::Failure_Code::Too_Few_Points: return fail(" Error in Intensity file, Number of points negative or zero!");
    case pl::Failure_Code::Bad_Value:
      if (f.key == "x y sigma") return fail(" Error reading X,Y, Sigma in profile DATA file");
      [[fallthrough]];
    default: return fail(" Error reading");
  }
  // The first line as it stands, unless a TITLE keyword gave the title.
  const bool first_line = !d.header.empty() && d.title == pl::trimmed(d.header.front());
  pattern.title = cut(first_line ? fixfmt::trimmed(d.header.front()) : d.title, 180);
  if (!r.scat_var.empty()) pattern.scat_var = r.scat_var;
  if (!r.legend_y.empty()) pattern.legend_y = r.legend_y;
  // One temperature serves as both sample and setting value; without it both stay at the 0 set
  // above.
  if (d.t_sample) pattern.t_sample = pattern.t_setting = *d.t_sample;
  const int code = r.inter_mode;
  const double stepin = r.inter_step;
  // Code 2 therefore marks the pattern as constant step although its points are kept as read.
  pattern.constant_step = code != 0;
  int n = static_cast<int>(d.points());
  // The arrays hold the file's line count, which also bounds a resampled grid (a guard against
  // a tiny StepIn). Codes 0 and 2 keep the points; code 1, and any other, resamples them.
  const bool resample = code != 0 && code != 2;
  // Runs the source to its end so that line_number() below counts all lines of the file, not only
  // those the parser needed.
  std::string_view rest;
  while (in.next(rest)) {
  }
  const int capacity = in.line_number();
  // For the allocation npts carries the capacity, not the number of points; it is set back to n
  // once the arrays are filled. A file with 9 heading lines and 4 points gives 13.
  pattern.npts = std::max(n, capacity);
  Allocate_Diffraction_Pattern(pattern);
  // The allocation is given only the pattern, so the file and line are added to its error here.
  if (Pattern_Error) {
    Pattern_Error_File = in.file();
    Pattern_Error_Line = in.line_number();
    return;
  }
  double sumvar = 0.0;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    pattern.x[k] = d.x[k];
    pattern.y[k] = d.y[k];
    const double var = d.esd[k] * d.esd[k];
    sumvar += var;
    // From here on sigma means variance: a deviation of 20 is stored as 400. A variance below 1e-6
    // is replaced by 1.0, but sumvar has already taken the value as read.
    pattern.sigma[k] = var >= 1e-6 ? var : 1.0;
  }
  // Needs at least one point, since the index n - 1 below is cast to an unsigned type.
  pattern.xmin = pattern.x[0];
  pattern.xmax = pattern.x[static_cast<std::size_t>(n - 1)];
  // When the file gives practically no deviations, the 1.0 placeholders give way to the size of
  // the count: y = 100 gets variance 100, a deviation of 10.
  if (sumvar < 1e-6)
    for (int i = 0; i < n; ++i) pattern.sigma[i] = std::abs(pattern.y[i]);
  pattern.npts = n;
  // Mean spacing over n - 1 intervals: 30.00 to 30.15 in 4 points gives 0.05. A single point has
  // no spacing and gets 0.
  pattern.step = n > 1 ? (pattern.xmax - pattern.xmin) / (n - 1) : 0.0;
  if (resample && n >= 2) {
    // Resampling on the constant step StepIn (on the mean spacing when the grid would not fit,
    // or when no positive StepIn is given).
    const double range = pattern.x[n - 1] - pattern.x[0];
    // One more point than intervals, with 0.05 to absorb rounding: a range of 0.15 at step 0.05
    // gives 4.05, hence 4 points. Without a positive StepIn, capacity + 1 forces the mean spacing
    // branch below.
    const int m = stepin > 0.0 ? detail::int_part(range / stepin + 1.05) : capacity + 1;
    // m falls below 1 when x runs downwards far enough to make the quotient negative. In this
    // branch npts stays n.
    if (m > capacity || m < 1) {
      pattern.step = range / (n - 1);
    } else {
      pattern.npts = m;
      pattern.step = stepin;
    }
    const auto un = static_cast<std::size_t>(n);
    // The splines need the points as read while the loops below overwrite the pattern's arrays,
    // hence the copies.
    std::vector<double> xs(pattern.x.begin(), pattern.x.begin() + static_cast<long>(un));
    std::vector<double> ys(pattern.y.begin(), pattern.y.begin() + static_cast<long>(un));
    std::vector<double> vs(pattern.sigma.begin(), pattern.sigma.begin() + static_cast<long>(un));
    std::vector<double> d2(un, 0.0);
    mg::spline(xs, ys, n, 0.99e33, 0.99e33, d2);
    for (int k = 0; k < pattern.npts; ++k) mg::splint(xs, ys, d2, n, xs[0] + k * pattern.step, pattern.y[k]);
    // d2 is reused for the variances, so y must be fully resampled before this call.
    mg::spline(xs, vs, n, 0.99e33, 0.99e33, d2);
    for (int k = 0; k < pattern.npts; ++k) {
      double v = 0.0;
      mg::splint(xs, vs, d2, n, xs[0] + k * pattern.step, v);
      // A spline can swing below zero between positive points; the absolute value keeps the
      // variance from being negative.
      pattern.sigma[k] = std::abs(v);
      pattern.x[k] = xs[0] + k * pattern.step;
    }
    // The grid need not end on the last point read: a range of 1.0 at step 0.3 gives 4 points and
    // ends 0.9 above the first.
    pattern.xmax = xs[0] + (pattern.npts - 1) * pattern.step;
  }
  // Comes last because resampling changes y.
  detail::set_y_extremes(pattern);
}

void Write_Pattern_XYSigma(std::string_view filename, const Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  const std::string name = fixfmt::trimmed(filename);
  const int unit = detail::open_replace(name);
  if (unit < 0) return;
  auto put = [&](const std::string& s) { file_units::write_line(unit, s); };
  put("XYDATA");
  put("TITLE " + fixfmt::trimmed(pattern.title));
  put("COND: " + fixfmt::trimmed(pattern.pattern_kind) + "-" + fixfmt::trimmed(pattern.scat_var) + "-" +
      fixfmt::trimmed(pattern.source_label));
  put("FILE: " + name);
  put(fixfmt::write("(a,2f10.3)", "TEMP", pattern.t_sample, pattern.t_setting));
  // Factors of 1.0 leave the values unscaled, and the reader above keeps the points as they are
  // for both codes, 0 and 2.
  put(fixfmt::write("(a,2f8.4,i3,f8.5,a)", "INTER ", 1.0, 1.0, pattern.constant_step ? 2 : 0, 0.0,
                    " <- internal multipliers for X, Y-Sigma, Interpol, StepIn"));
  put(fixfmt::write("(a,f12.2,i8)", "! MONITOR & N POINTS ", pattern.monitor, pattern.npts));
  put("! Scatt. Var., Profile Intensity, Standard Deviation ");
  // The first ten characters of the blank-padded field: a short name stands at the left.
  put("!     " + fixfmt::pad(pattern.scat_var, 10) + "        Y          Sigma ");
  // The shortest of the three arrays limits the lines written, and a negative npts writes none.
  const int n = std::min<int>(pattern.npts, static_cast<int>(std::min({pattern.x.size(), pattern.y.size(), pattern.sigma.size()})));
  // The root undoes the squaring done on reading: a variance of 484 is written as 22.00000.
  for (int i = 0; i < n; ++i)
    put(fixfmt::F(pattern.x[i], 14, 5) + fixfmt::F(pattern.y[i], 14, 5) +
        fixfmt::F(std::sqrt(std::max(pattern.sigma[i], 0.0)), 14, 5));
  detail::close_replace(unit, name);
}

}  // namespace KSX_Diffraction_Patterns
