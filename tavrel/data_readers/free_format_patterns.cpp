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
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using data_file::listing;
using data_file::next_line;
using data_file::points_on_step;
using data_file::stop;

bool is_comment(const std::string& line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }

}  // namespace

// ---- Ins 0 ----

void Read_Free_Format_Pattern(int p) {
  std::string line;
  int titles = 0;
  for (;;) {
    if (!next_line(line)) stop("no header line Thmin Step Thmax before the end of the file", " End of file *.DAT ");
    if (is_comment(line)) continue;
    if (line.compare(0, 4, "BANK") == 0) {
      std::vector<int> counts(2);
      std::vector<double> range(2);
      if (!read_free_ints(column_range(line, 5, 41), counts) ||
          !data_file::reals(column_range(line, 47, 90), range))
        stop("the BANK line does not give the bank number, the point count, Thmin and Step");
      if (counts[1] < 1) stop("the BANK line gives no point");
      Bank_Number = counts[0];
      NPTS(p) = counts[1];
      Thmin(p) = range[0];
      Step(p) = range[1];
      Thmax(p) = Thmin(p) + (NPTS(p) - 1) * Step(p);
      if (Step(p) <= 0.0) stop("the step of the BANK line is zero or negative");
      break;
    }
    std::vector<double> head(3);
    if (data_file::reals(line, head)) {
      Thmin(p) = head[0];
      Step(p) = head[1];
      Thmax(p) = head[2];
      if (Step(p) <= 0.0) stop("the step of the header line is zero or negative");
      const std::size_t key = line.find("TSAMP");
      if (key != std::string::npos) {
        std::vector<double> t(1);
        Tsample(p) = data_file::reals(std::string_view(line).substr(key + 5), t) ? t[0] : 0.0;
      }
      const long long n = points_on_step(Thmin(p), Step(p), Thmax(p), 1.5);
      if (n < 1) stop("the header line Thmin Step Thmax gives no point (Thmax is below Thmin)");
      data_file::check_point_limit(n);
      NPTS(p) = static_cast<int>(n);
      break;
    }
    if (++titles >= 8) stop("eight lines without a header line Thmin Step Thmax");
  }

  data_file::check_point_limit(NPTS(p));
  const int n = NPTS(p);
  std::vector<double> counts;
  data_file::read_values(n, counts, "intensities");
  for (int i = 1; i <= n; ++i) {
    Y(i, p) = counts[static_cast<std::size_t>(i - 1)];
    VAR(i, p) = Y(i, p);
    TXV(i, p) = Thmin(p) + (i - 1) * Step(p);
  }
  Write_DATT_Line(p);
}

// ---- Ins 10 ----

namespace {

constexpr double eps = 1.0e-5;

void profile_line_error(const std::string& line) {
  data_file::profile_line_error(line, "three numbers x, y, sigma expected");
}

// The next data line (blank lines and lines with "!" or "#" in column 1 passed over); false at
// the end of the file.
bool next_data_line(std::string& line) {
  while (next_line(line))
    if (!fixfmt::trim_right(line).empty() && !is_comment(line)) return true;
  return false;
}

// Spline values of column v at the grid of n points from x0 on step h; where the spline of a
// variance gives no positive value, the linear interpolation between the two neighbouring
// points (positive variances give a positive one).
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

void Read_XY_Sigma_Data(int p) {
  Constant_Step(p) = 0;
  double fac_x = 1.0, fac_y = 1.0;
  int mode = 0;
  double inter_step = 0.0;
  std::string line;
  auto heading_line = [&] {
    if (!next_line(line)) stop("the file ends within its first six lines");
  };

  heading_line();
  if (line.compare(0, 6, "XYDATA") != 0) {
    listing(" -> No recognizable heading in input data file X,Y,sigma");
    listing("    First 6 lines are considered as COMMENTS ");
    listing(" -> COMMENT: " + line);
    for (int k = 2; k <= 6; ++k) {
      heading_line();
      listing(" -> COMMENT: " + line);
    }
  } else {
    listing(" => Heading of input data file X,Y,sigma");
    listing(" ");
    for (int k = 2; k <= 6; ++k) {
      heading_line();
      listing(" -> " + line);
      if (line.compare(0, 5, "INTER") == 0) {
        const auto items = free_format_items(line);
        int m = 0;
        double fx = 0, fy = 0, st = 0;
        if (items.size() < 5 || !data_file::real(items[1], fx) || !data_file::real(items[2], fy) ||
            !parse_free_int(items[3], m) || !data_file::real(items[4], st))
          profile_line_error(line);
        fac_x = fx > 0.0 ? fx : 1.0;
        fac_y = fy > 0.0 ? fy : 1.0;
        mode = m;
        inter_step = st;
        listing(" -> Input X-values multiplied internally by " + fixfmt::F(fac_x, 12, 4));
        listing(" -> Input Y & Sigma-values multiplied internally by " + fixfmt::F(fac_y, 12, 4));
      } else if (line.compare(0, 4, "TEMP") == 0) {
        std::vector<double> t(1);
        if (!data_file::reals(column_range(line, 5, 80), t)) stop("the TEMP line gives no temperature");
        Tsample(p) = t[0];
        Numor(p) = 1;
        Bank_Number = 1;
        Write_DATT_Line(p);
      }
    }
    // The data begin at the first line that starts with two numbers.
    for (;;) {
      if (!next_line(line)) stop("no data line after the heading");
      std::vector<double> two(2);
      const std::size_t first = line.find_first_not_of(' ');
      if (first != std::string::npos && data_file::reals(std::string_view(line).substr(first), two)) {
        data_file::push_back(line);
        break;
      }
    }
  }

  if (mode != 0 && mode != 1 && mode != 2) stop("the interpolation mode of the INTER line is not 0, 1 or 2");
  if (mode != 0 && inter_step <= 0.0) stop("the interpolation step of the INTER line is zero or negative");
  if (mode == 1) {
    listing(" -> Internal interpolation for constant STEP =" + fixfmt::F(inter_step, 9, 5));
    Constant_Step(p) = 1;
  } else if (mode == 2) {
    listing(" -> XY-DATA are supplied with constant STEP =" + fixfmt::F(inter_step, 9, 5));
    Constant_Step(p) = 1;
  }

  // Points. A sigma of zero or below counts as missing: the point takes the variance of a count
  // (its intensity, at least 1); when the file gives no sigma at all the variances are the
  // intensities.
  const int max_point = Run_Dimensions.MaxPOINT;
  long long n = 0;
  bool any_sigma = false;
  double ratio = 0.0, increments = 0.0;
  std::vector<double> xys(3);
  while (next_data_line(line)) {
    if (!data_file::reals(line, xys)) profile_line_error(line);
    const double x = xys[0], y = xys[1], s = xys[2];
    if ((Tof_Limit_Min(p) > 1.0 && x < Tof_Limit_Min(p)) || (Tof_Limit_Max(p) > 1.0 && x > Tof_Limit_Max(p)))
      continue;
    if (std::abs(x) < eps && y < eps && s < eps) continue;
    if (++n > max_point) continue;  // counted for the point-limit report below
    const int i = static_cast<int>(n);
    TXV(i, p) = fac_x * x;
    const double yy = fac_y * y;
    const double sigma = fac_y * s;
    const bool has_sigma = sigma > 0.0;
    any_sigma = any_sigma || has_sigma;
    if (yy < eps) {
      Y(i, p) = eps;
      VAR(i, p) = has_sigma ? sigma * sigma : 1.0;
    } else {
      Y(i, p) = yy;
      VAR(i, p) = has_sigma ? sigma * sigma : std::max(yy, 1.0);
    }
    ratio += VAR(i, p) / std::max(Y(i, p), 0.001);
    if (i >= 2) increments += TXV(i, p) - TXV(i - 1, p);
  }
  data_file::check_point_limit(n);
  if (n < 2) stop("fewer than two data points");
  const int N = static_cast<int>(n);
  NPTS(p) = N;
  Thmin(p) = TXV(1, p);
  Thmax(p) = TXV(N, p);
  if (!any_sigma) {
    // Counts without sigma: a point raised to the floor (a zero or negative count) keeps the
    // variance 1 of a zero count.
    for (int i = 1; i <= N; ++i) VAR(i, p) = Y(i, p) > eps ? Y(i, p) : 1.0;
    Variance_Ratio(p) = 1.0;
  } else {
    Variance_Ratio(p) = ratio / N;
  }

  if (mode == 0) {
    Step(p) = increments / (N - 1);
    return;
  }

  std::vector<double> x(static_cast<std::size_t>(N)), y(x.size()), v(x.size());
  for (int i = 1; i <= N; ++i) {
    x[static_cast<std::size_t>(i - 1)] = TXV(i, p);
    y[static_cast<std::size_t>(i - 1)] = Y(i, p);
    v[static_cast<std::size_t>(i - 1)] = VAR(i, p);
    if (i >= 2 && !(TXV(i, p) > TXV(i - 1, p))) stop("x values must ascend for the interpolation");
  }
  Step(p) = inter_step;
  const long long grid = points_on_step(x.front(), inter_step, x.back(), 1.05);
  data_file::check_point_limit(grid);
  const int G = static_cast<int>(grid);
  const std::vector<double> yi = interpolate(x, y, G, Thmin(p), inter_step, false);
  const std::vector<double> vi = interpolate(x, v, G, Thmin(p), inter_step, true);
  NPTS(p) = G;
  for (int i = 1; i <= G; ++i) {
    Y(i, p) = yi[static_cast<std::size_t>(i - 1)];
    VAR(i, p) = vi[static_cast<std::size_t>(i - 1)];
    TXV(i, p) = Thmin(p) + (i - 1) * Step(p);
    YC(i, p) = 0.0;
    BK(i, p) = 0.0;
  }
  Thmax(p) = Thmin(p) + (G - 1) * Step(p);
}

}  // namespace tavrel
