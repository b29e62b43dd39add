// The two free-format pattern layouts: counts on a constant step (Ins 0) and x, y, sigma lines
// (Ins 10).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/free_format_input.h"
#include "patterns/ksx_layout_free.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

namespace pl = KSX_Pattern_Layouts;
using data_file::listing;
using data_file::points_on_step;
using data_file::stop;
using data_file::stop_at;

[[noreturn]] void stop_not_finite(job::Refinement_Job& J, const pl::Layout_Failure& f, std::string_view what = {}) {
  stop_at(J, f.line, (what.empty() ? std::string() : std::string(what) + ": ") + "\"" + f.key + "\" is not a finite number");
}

}  // namespace

// ---- Ins 0 ----

void Read_Free_Format_Pattern(job::Refinement_Job& J, int p) {
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  const pl::Layout_Result r = pl::read_free_format(in, {.first_column_header = true});
  const pl::Layout_Failure& f = r.failure;
  switch (f.code) {
    case pl::Failure_Code::None: break;
    case pl::Failure_Code::End_Of_File: stop_at(J, f.line, f.detail, " End of file *.DAT ");
    case pl::Failure_Code::Not_Finite: stop_not_finite(J, f, f.detail == pl::Intensity_Not_Finite ? "intensities" : "");
    case pl::Failure_Code::Count_Mismatch:
    case pl::Failure_Code::Bad_Value:
      stop_at(J, f.line, f.key == "intensities" ? "intensities: " + f.detail : f.detail);
    default: stop_at(J, f.line, f.detail);
  }
  if (!r.notes.empty() && r.notes.front() == pl::Bank_Line_Note) J.Files.Bank_Number = r.bank;
  J.Control.Thmin(p) = r.xmin;
  J.Control.Step(p) = r.step;
  J.Control.Thmax(p) = r.xmax;
  if (r.t_sample) J.Control.Tsample(p) = *r.t_sample;
  data_file::check_point_limit(J, static_cast<long long>(r.points()));
  const int n = static_cast<int>(r.points());
  J.Control.NPTS(p) = n;
  for (int i = 1; i <= n; ++i) {
    J.Arrays.Y(i, p) = r.y[static_cast<std::size_t>(i - 1)];
    J.Arrays.VAR(i, p) = J.Arrays.Y(i, p);
    J.Arrays.TXV(i, p) = r.x[static_cast<std::size_t>(i - 1)];
  }
  Write_DATT_Line(J, p);
}

// ---- Ins 10 ----

namespace {

constexpr double eps = 1.0e-5;

// Spline values of column v at the grid of n points from x0 on step h; where the spline of a
// variance gives no positive value, the linear interpolation between the two neighbouring
// points (positive variances give a positive one). The values are not raised to 1: that floor
// would turn normalised data (intensities and variances well below 1) into a flat pattern, a
// plainly wrong result; the linear value keeps every variance positive instead.
std::vector<double> interpolate(const std::vector<double>& x, const std::vector<double>& v, int n, double x0,
                                double h, bool variance) {
  const int m = static_cast<int>(x.size());
  std::vector<double> d2;
  KSX_Math_General::spline(x, v, m, 9.9e32, 9.9e32, d2);
  std::vector<double> out(static_cast<std::size_t>(n));
  int k = 0;  // interval x[k] <= t < x[k + 1]
  for (int i = 0; i < n; ++i) {
    const double t = x0 + i * h;
    double value = 0.0;
    KSX_Math_General::splint(x, v, d2, m, t, value);
    if (variance && !(value > 0.0)) {
      while (k + 2 < m && x[static_cast<std::size_t>(k) + 1] <= t) ++k;
      const double xa = x[static_cast<std::size_t>(k)], xb = x[static_cast<std::size_t>(k) + 1];
      const double f = std::clamp((t - xa) / (xb - xa), 0.0, 1.0);
      value = v[static_cast<std::size_t>(k)] + (v[static_cast<std::size_t>(k) + 1] - v[static_cast<std::size_t>(k)]) * f;
    }
    out[static_cast<std::size_t>(i)] = value;
  }
  return out;
}

}  // namespace

void Read_XY_Sigma_Data(job::Refinement_Job& J, int p) {
  J.Control.Constant_Step(p) = 0;
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  pl::XY_Options options;
  options.six_comment_lines = true;
  options.zero_tolerance = eps;
  options.missing_sigma_one = true;
  options.tof_min = J.Control.TOF_Range1(p);
  options.tof_max = J.Control.TOF_Range2(p);
  const pl::XY_Sigma_Result r = pl::read_xy_sigma(in, options);
  const pl::Layout_Result& d = r.data;
  const pl::Layout_Failure& f = d.failure;
  if (d.header.empty()) stop_at(J, f.line, f.detail);  // the file is empty
  // The listing of lines 1 to 6, as far as they were read, before any stop.
  const bool heading_failed = !d.ok() && r.text_lines == 0;
  const std::size_t heading_lines = std::min<std::size_t>(d.header.size(), 6);
  // The heading line that could not be read (none when the file ended).
  const int bad_line = heading_failed && f.code != pl::Failure_Code::End_Of_File ? f.line : 0;
  if (!r.heading) {
    // Lines 1 to 6 are comments, whatever they hold; the data start at line 7.
    listing(" -> No recognizable heading in input data file X,Y,sigma");
    listing("    First 6 lines are considered as COMMENTS ");
    for (std::size_t k = 0; k < heading_lines; ++k) listing(" -> COMMENT: " + d.header[k]);
  } else {
    listing(" => Heading of input data file X,Y,sigma");
    listing(" ");
    for (std::size_t k = 1; k < heading_lines; ++k) {
      const std::string& line = d.header[k];
      listing(" -> " + line);
      if (bad_line == static_cast<int>(k) + 1) break;
      if (line.compare(0, 5, "INTER") == 0) {
        listing(" -> Input X-values multiplied internally by " + fixfmt::F(r.fac_x, 12, 4));
        listing(" -> Input Y & Sigma-values multiplied internally by " + fixfmt::F(r.fac_y, 12, 4));
      } else if (line.compare(0, 4, "TEMP") == 0) {
        J.Control.Tsample(p) = *d.t_sample;
        J.Control.Numor(p) = 1;
        J.Files.Bank_Number = 1;
        Write_DATT_Line(J, p);
      }
    }
  }
  if (heading_failed) {
    if (f.code == pl::Failure_Code::Not_Finite) stop_not_finite(J, f);
    // An INTER line without its five fields is a line of the wrong numbers; the other faults of
    // the heading (its end, a bad mode, a TEMP line without a number) stop at their line.
    if (f.key == "INTER" && f.detail.find("does not give") != std::string::npos) {
      data_file::profile_line_error(J, std::string(in.last_line()), f.detail);
    }
    stop_at(J, f.line, f.detail);
  }
  const int mode = r.inter_mode;
  const double inter_step = r.inter_step;
  // Mode 2 without a step (as the library's XYSIGMA writer puts it): the points are on their
  // constant step already and are taken as they are.
  const bool on_their_step = mode == 2 && inter_step <= 0.0;
  if (mode == 1 && inter_step <= 0.0) stop_at(J, r.text_lines, "the interpolation step of the INTER line is zero or negative");
  if (mode == 1) {
    listing(" -> Internal interpolation for constant STEP =" + fixfmt::F(inter_step, 9, 5));
    J.Control.Constant_Step(p) = 1;
  } else if (mode == 2 && !on_their_step) {
    listing(" -> XY-DATA are supplied with constant STEP =" + fixfmt::F(inter_step, 9, 5));
    J.Control.Constant_Step(p) = 1;
  }

  // Points (read above). Blank lines and lines with "!" or "#" in column 1 are passed over;
  // every other line gives x, y, sigma. The limits of a time-of-flight range hold for x as the
  // file gives it, and a point of zeros is no point. A sigma of zero or below is missing: the
  // point takes the variance 1; when the file gives no sigma at all the variances are the
  // intensities.
  // A positive sigma is kept however small, and also for an intensity raised to the floor: a
  // variance set to 1 below sigma 0.003 would weight normalised data without regard to their
  // errors, a plainly wrong fit.
  // More lines than MaxPOINT are counted and stop at the point limit below rather than being
  // cut off without a word, which would refine a part of the pattern as if it were the whole.
  switch (f.code) {
    case pl::Failure_Code::None: break;
    case pl::Failure_Code::Not_Finite: stop_not_finite(J, f);
    case pl::Failure_Code::Bad_Value: data_file::profile_line_error(J, std::string(in.last_line()), f.detail);
    case pl::Failure_Code::Too_Few_Points: stop_at(J, f.line, "fewer than two data points");
    default: stop_at(J, f.line, f.detail);
  }
  const long long n = static_cast<long long>(d.points());
  data_file::check_point_limit(J, n);
  if (n < 2) stop(J, "fewer than two data points");
  const int N = static_cast<int>(n);
  bool any_sigma = false;
  double ratio = 0.0, increments = 0.0;
  for (int i = 1; i <= N; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    J.Arrays.TXV(i, p) = d.x[k];
    const double y = d.y[k], s = d.esd[k];
    any_sigma = any_sigma || s > 0.0;
    J.Arrays.Y(i, p) = y < eps ? eps : y;
    J.Arrays.VAR(i, p) = s * s;
    ratio += J.Arrays.VAR(i, p) / std::max(J.Arrays.Y(i, p), 0.001);
    if (i >= 2) increments += J.Arrays.TXV(i, p) - J.Arrays.TXV(i - 1, p);
  }
  J.Control.NPTS(p) = N;
  J.Control.Thmin(p) = J.Arrays.TXV(1, p);
  J.Control.Thmax(p) = J.Arrays.TXV(N, p);
  if (!any_sigma) {
    // Counts without sigma: a point raised to the floor (a zero or negative count) keeps the
    // variance 1 of a zero count; its floor 1e-5 as variance would weight it 1e5 times a count
    // of one, a plainly wrong fit.
    for (int i = 1; i <= N; ++i) J.Arrays.VAR(i, p) = J.Arrays.Y(i, p) > eps ? J.Arrays.Y(i, p) : 1.0;
    J.Control.Variance_Ratio(p) = 1.0;
  } else {
    J.Control.Variance_Ratio(p) = ratio / N;
  }

  if (mode == 0 || on_their_step) {
    J.Control.Step(p) = increments / (N - 1);
    if (on_their_step) {
      listing(" -> XY-DATA are supplied with constant STEP =" + fixfmt::F(J.Control.Step(p), 9, 5));
      J.Control.Constant_Step(p) = 1;
    }
    return;
  }

  // The spline needs ascending x: two equal x divide by zero and a descending one gives
  // garbage values (a plainly wrong result), so such points stop the run.
  std::vector<double> x(static_cast<std::size_t>(N)), y(x.size()), v(x.size());
  for (int i = 1; i <= N; ++i) {
    x[static_cast<std::size_t>(i - 1)] = J.Arrays.TXV(i, p);
    y[static_cast<std::size_t>(i - 1)] = J.Arrays.Y(i, p);
    v[static_cast<std::size_t>(i - 1)] = J.Arrays.VAR(i, p);
    if (i >= 2 && !(J.Arrays.TXV(i, p) > J.Arrays.TXV(i - 1, p))) stop(J, "x values must ascend for the interpolation");
  }
  J.Control.Step(p) = inter_step;
  const long long grid = points_on_step(x.front(), inter_step, x.back(), 1.05);
  data_file::check_point_limit(J, grid);
  const int G = static_cast<int>(grid);
  const std::vector<double> yi = interpolate(x, y, G, J.Control.Thmin(p), inter_step, false);
  const std::vector<double> vi = interpolate(x, v, G, J.Control.Thmin(p), inter_step, true);
  J.Control.NPTS(p) = G;
  for (int i = 1; i <= G; ++i) {
    J.Arrays.Y(i, p) = yi[static_cast<std::size_t>(i - 1)];
    J.Arrays.VAR(i, p) = vi[static_cast<std::size_t>(i - 1)];
    J.Arrays.TXV(i, p) = J.Control.Thmin(p) + (i - 1) * J.Control.Step(p);
    J.Arrays.YC(i, p) = 0.0;
    J.Arrays.BK(i, p) = 0.0;
  }
  J.Control.Thmax(p) = J.Control.Thmin(p) + (G - 1) * J.Control.Step(p);
}

}  // namespace tavrel
