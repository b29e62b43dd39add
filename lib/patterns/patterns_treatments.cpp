// Treatments of a loaded pattern: peak width, merging several patterns on a common step,
// background points (peak stripping, straight lines, polynomial) and noisy points.
#include <algorithm>
#include <cmath>
#include <limits>

#include "math/ksx_math_general.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Diffraction_Patterns {

namespace {

namespace mg = KSX_Math_General;

// The usable point count: npts held to the arrays' length.
int usable(const Diffraction_Pattern& p) {
  // A negative npts counts as 0, so a caller that finds at least 1 here can index x and y below
  // this count without a further test.
  return std::max(0, std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size()))));
}

}  // namespace

// Walks outward from the point at x0 to the first point under half height on each side, then
// interpolates linearly between that point and its inner neighbour. The result is the distance
// between the two crossings in the units of x, or -1.0 with the module error set.
double Peak_Half_Width(const Diffraction_Pattern& pattern, double x0, double ypeak, double ybgr,
                       std::optional<double> window) {
  Reset_Pattern_Error();
  const int n = usable(pattern);
  if (n < 2) {
    detail::set_error("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0;
  }
  const auto& x = pattern.x;
  const auto& y = pattern.y;
  const double half = ybgr + 0.5 * (ypeak - ybgr);
  const double dx = x[1] - x[0];
  // The window, 0.5 in x when none is given, becomes a number of points through the first spacing:
  // a step of 0.02 gives 25 points to each side. Two equal first positions give 0, which leaves
  // only the starting point to examine.
  const int w = dx != 0.0 ? std::clamp(detail::nint(window.value_or(0.5) / dx), -n, n) : 0;
  const int i0 = mg::locate_r(x, n, x0);
  if (i0 < 1 || i0 > n) {
    detail::set_error("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0;
  }
  // Crossing of half height on the interval from point a to point a+1 (1-based).
  auto crossing = [&](int a) {
    const double d = y[a] - y[a - 1];
    // With y going from 40 to 60 between x = 10.00 and 10.02 and a half height of 50, the crossing
    // is at 10.01. A flat interval would divide by zero and gives its left end instead.
    return d != 0.0 ? x[a - 1] + (x[a] - x[a - 1]) * (half - y[a - 1]) / d : x[a - 1];
  };
  int i = i0;
  for (int j = i0; j >= std::max(i0 - w, 1); --j)
    if (y[j - 1] < half) {
      i = j;
      break;
    }
  int k = i0;
  for (int j = i0; j <= std::min(i0 + w, n); ++j)
    if (y[j - 1] < half) {
      k = j;
      break;
    }
  // A crossing on an interval outside the pattern has no point to interpolate with.
  if (i >= n || k <= 1) {
    detail::set_error("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0;
  }
  // Point k already lies under half height on the right, so its interval starts at k-1; point i
  // does so on the left, so its interval starts at i. The test above keeps both ends of each
  // interval inside the arrays.
  return crossing(k - 1) - crossing(i);
}

// Averages the active patterns on one grid that spans all their ranges with the smallest of their
// steps, each scaled to a common maximum and interpolated by a spline. new_pattern must not be an
// element of patterns, because it is emptied before they are read.
void Resample_Pattern(const std::vector<Diffraction_Pattern>& patterns, int n, const std::vector<bool>& active,
                      Diffraction_Pattern& new_pattern, std::optional<double> norm) {
  const std::string legend = new_pattern.legend_y;  // the legend has no default
  new_pattern = Diffraction_Pattern{};
  new_pattern.legend_y = legend;
  Reset_Pattern_Error();
  // With nothing to merge the function returns without an error, leaving a default pattern that
  // keeps its legend.
  n = std::min<int>(n, static_cast<int>(std::min(patterns.size(), active.size())));
  if (n <= 0) return;
  double xmin = std::numeric_limits<double>::max(), xmax = -std::numeric_limits<double>::max();
  double step = std::numeric_limits<double>::max(), ymax = -std::numeric_limits<double>::max();
  int nmax = std::numeric_limits<int>::min();
  std::vector<int> taking;
  for (int p = 0; p < n; ++p) {
    if (!active[static_cast<std::size_t>(p)]) continue;
    const auto& q = patterns[static_cast<std::size_t>(p)];
    xmin = std::min(xmin, q.xmin);
    xmax = std::max(xmax, q.xmax);
    nmax = std::max(nmax, q.npts);
    step = std::min(step, q.step);
    ymax = std::max(ymax, q.ymax);
    if (usable(q) >= 1) taking.push_back(p);
  }
  if (nmax < 1 || taking.empty()) return detail::set_error("Number of Points in the new Pattern was zero! ");
  if (std::abs(step) <= 1e-5) return detail::set_error("Step size in the new Pattern was close to zero! ");
  // Indexed by the pattern's own number, not by its place in taking; the entries of patterns that
  // do not take part stay empty.
  std::vector<std::vector<double>> d2(static_cast<std::size_t>(n));
  for (int p : taking) {
    const auto& q = patterns[static_cast<std::size_t>(p)];
    auto& d = d2[static_cast<std::size_t>(p)];
    d.assign(static_cast<std::size_t>(usable(q)), 0.0);
    if (usable(q) >= 2) mg::second_derivative(q.x, q.y, usable(q), d);
  }
  // A range of 10 to 20 with step 0.05 gives 201 points. The limit is applied before the 1 is
  // added, so a grid that is too long arrives as Max_Pattern_Points + 1 and the allocation refuses
  // it instead of cutting it short.
  Allocate_Diffraction_Pattern(new_pattern, std::min(detail::nint((xmax - xmin) / step), Max_Pattern_Points) + 1);
  if (Pattern_Error) return;
  const double nrm = norm.value_or(ymax);
  for (int k = 0; k < new_pattern.npts; ++k) {
    const double xk = xmin + k * step;
    new_pattern.x[k] = xk;
    double yk = 0.0, var = 0.0;
    int m = 0;
    for (int p : taking) {
      const auto& q = patterns[static_cast<std::size_t>(p)];
      const int np = usable(q);
      // A pattern takes part only within its own range: a spline is not carried past its ends.
      if (xk < q.x[0] - 1e-6 * std::abs(step) || xk > q.x[static_cast<std::size_t>(np - 1)] + 1e-6 * std::abs(step))
        continue;
      const int j = mg::locate_r(q.x, np, xk);
      // A pattern of a single point has no spline and contributes its one value.
      double v = q.y[0];
      if (np >= 2) mg::splint(q.x, q.y, d2[static_cast<std::size_t>(p)], np, xk, v);
      // Brings the maxima to the same height: with nrm = 1000, a pattern whose ymax is 500 is
      // doubled. A ymax of 0 leaves the values unscaled.
      const double scale = q.ymax != 0.0 ? nrm / q.ymax : 1.0;
      yk += scale * v;
      var += j >= 1 && j <= static_cast<int>(q.sigma.size()) ? q.sigma[static_cast<std::size_t>(j - 1)] : 0.0;
      ++m;
    }
    // Ranges of 10 to 20 and 30 to 40 leave a gap that no pattern covers; its points stay on the
    // grid, marked by n_contrib 0, with a sigma of 1 rather than 0.
    if (m == 0) {
      new_pattern.y[k] = 0.0;
      new_pattern.n_contrib[k] = 0;
      new_pattern.sigma[k] = 1.0;
    } else {
      new_pattern.y[k] = yk / m;
      new_pattern.sigma[k] = std::abs(var) / (static_cast<double>(m) * m);
      new_pattern.n_contrib[k] = m;
    }
  }
  new_pattern.monitor = nrm;
  new_pattern.xmin = xmin;
  new_pattern.xmax = xmax;
  new_pattern.step = step;
  detail::set_y_extremes(new_pattern);
}

// Strips peaks by repeatedly replacing each point with the mean of its h neighbours on both sides,
// never above the measured value. With n_iter of 0 or less, the background is the data cut at the
// ceiling computed below.
void Set_Background_Points(Diffraction_Pattern& pattern, int n_iter, int h, std::optional<double> x_low,
                           std::optional<double> x_high) {
  Reset_Pattern_Error();
  const int np = usable(pattern);
  if (np < 1) return detail::set_error("No Pattern points are defined");
  if (h < 1) return detail::set_error("The half-width of the averaging window must be one point or more");
  const double xa = x_low.value_or(pattern.xmin), xb = x_high.value_or(pattern.xmax);
  const auto& x = pattern.x;
  const auto& y = pattern.y;
  int n = 0, i1 = 0, i2 = -1;
  for (int i = 0; i < np; ++i)
    if (x[i] >= xa && x[i] <= xb) {
      ++n;
      if (i2 < 0) i1 = i;
      i2 = i;
    }
  if (n < 1) return detail::set_error("No background points was determined into the range");
  if (i1 == i2) return detail::set_error("Lower and Upper index for Xmin and Xmax are the same");
  // The points in range must be contiguous. A count that differs from the index span means that x
  // is out of order, and the copy from i1 onwards would take in points outside the range.
  if (n != i2 - i1 + 1) return detail::set_error("Error in total numbers of points into the defined range");
  const auto un = static_cast<std::size_t>(n), uh = static_cast<std::size_t>(h);
  // Both buffers hold h padding cells, the n points, then h padding cells again, so the averaging
  // window never leaves the buffer at the ends of the range.
  std::vector<double> a(un + 2 * uh), b(un + 2 * uh);
  for (std::size_t q = 0; q < uh; ++q) {
    a[q] = y[static_cast<std::size_t>(i1)];
    a[uh + un + q] = y[static_cast<std::size_t>(i2)];
  }
  double mean = 0.0, low = std::numeric_limits<double>::max();
  for (std::size_t q = 0; q < un; ++q) {
    a[uh + q] = y[static_cast<std::size_t>(i1) + q];
    mean += a[uh + q];
    low = std::min(low, a[uh + q]);
  }
  mean /= static_cast<double>(n);
  // A mean of 100 and a lowest value of 80 put the ceiling at 140; strong peaks are cut there
  // before they can raise the averages around them.
  const double top = mean + 2.0 * (mean - low);
  for (auto& v : a) v = std::min(v, top);
  for (int it = 0; it < n_iter; ++it) {
    for (std::size_t q = uh; q < uh + un; ++q) {
      double s = 0.0;
      for (std::size_t r = q - uh; r <= q + uh; ++r)
        if (r != q) s += a[r];
      // The centre is left out of the sum, hence the divisor 2h. With h = 1 and neighbours 10 and
      // 14, a point measured at 50 becomes 12. Writing to b keeps the whole pass on the values of
      // the previous one.
      b[q] = std::min(s / (2.0 * h), y[static_cast<std::size_t>(i1) + q - uh]);
    }
    // The padding has to follow the new end values: b starts as zeros, and after the swap the next
    // pass would otherwise average those into the ends.
    for (std::size_t q = 0; q < uh; ++q) {
      b[q] = b[uh];
      b[uh + un + q] = b[uh + un - 1];
    }
    a.swap(b);
  }
  // Points outside the chosen range get a background of 0, and any earlier background is
  // discarded.
  pattern.bgr.assign(static_cast<std::size_t>(std::max(pattern.npts, np)), 0.0);
  pattern.bgr_allocated = pattern.bgr_present = true;
  for (std::size_t q = 0; q < un; ++q) pattern.bgr[static_cast<std::size_t>(i1) + q] = a[uh + q];
}

// Joins the given points by straight lines. Positions must ascend, and the caller's vectors can
// change: the entry after the first n may be added or overwritten. Without pattern points or
// background points, bgr is left as it was and no error is set.
void Set_Background_Inter(Diffraction_Pattern& pattern, std::vector<double>& bg_values,
                          std::vector<double>& bg_positions, int n) {
  const int np = usable(pattern);
  n = std::min<int>(n, static_cast<int>(std::min(bg_values.size(), bg_positions.size())));
  if (np < 1 || n < 1) return;
  if (static_cast<int>(pattern.bgr.size()) < np) pattern.bgr.resize(static_cast<std::size_t>(np), 0.0);
  auto& P = bg_positions;
  auto& V = bg_values;
  int i0 = 1;
  if (P[0] >= pattern.xmin) {
    // The 1.5 is 1 for counting from one plus 0.5 for rounding: xmin 10, step 0.02 and a first
    // position of 10.1 give 6.5, cut to point 6, which lies at 10.1.
    i0 = pattern.constant_step && pattern.step != 0.0 ? detail::int_part((P[0] - pattern.xmin) / pattern.step + 1.5)
                                                      : mg::locate_r(pattern.x, np, P[0]);
    // A first point beyond the last pattern point fills every point with its value and leaves
    // none to interpolate.
    i0 = std::max(i0, 1);
    for (int i = 0; i < std::min(i0, np); ++i) pattern.bgr[i] = V[0];
  }
  int count = n;
  if (P[static_cast<std::size_t>(n - 1)] <= pattern.xmax) {
    // The room for the point at xmax is made here when the caller gave none.
    if (static_cast<int>(P.size()) <= n) P.resize(static_cast<std::size_t>(n) + 1);
    if (static_cast<int>(V.size()) <= n) V.resize(static_cast<std::size_t>(n) + 1);
    // Repeating the last value at xmax keeps the background level from the last given point to the
    // end of the pattern.
    P[static_cast<std::size_t>(n)] = pattern.xmax;
    V[static_cast<std::size_t>(n)] = V[static_cast<std::size_t>(n - 1)];
    count = n + 1;
  }
  int m = 2;
  for (int i = i0; i <= np; ++i) {
    const double xi = pattern.x[static_cast<std::size_t>(i - 1)];
    for (int j = std::max(m, 2); j <= count; ++j) {
      if (P[static_cast<std::size_t>(j - 1)] < xi) continue;
      const double d = P[static_cast<std::size_t>(j - 1)] - P[static_cast<std::size_t>(j - 2)];
      // Positions closer than 1e-4 count as one, which avoids dividing by almost nothing, as when
      // the last given point already lies at xmax.
      const double slope = std::abs(d) > 1e-4 ? (V[static_cast<std::size_t>(j - 1)] - V[static_cast<std::size_t>(j - 2)]) / d : 0.0;
      // Between (10, 100) and (20, 200) the slope is 10, so x = 15 gets 150.
      pattern.bgr[static_cast<std::size_t>(i - 1)] = V[static_cast<std::size_t>(j - 2)] + (xi - P[static_cast<std::size_t>(j - 2)]) * slope;
      // The next search resumes near this segment instead of at the first, which relies on x
      // ascending.
      m = j - 1;
      break;
    }
  }
}

// Evaluates a polynomial in t = x/x0 - 1, so x0 must not be 0. With x0 = 50 and coefficients 10,
// 4, 8, the point x = 75 has t = 0.5 and gets 10 + 2 + 2 = 14.
void Set_Background_Poly(Diffraction_Pattern& pattern, double x0, const std::vector<double>& coefficients, int n) {
  const int np = std::max(pattern.npts, 0);
  pattern.bgr.assign(static_cast<std::size_t>(np), 0.0);
  pattern.bgr_allocated = pattern.bgr_present = true;
  n = std::min<int>(n, static_cast<int>(coefficients.size()));
  for (int i = 0; i < np && i < static_cast<int>(pattern.x.size()); ++i) {
    const double t = pattern.x[i] / x0 - 1.0;
    double s = 0.0, tk = 1.0;
    for (int k = 0; k < n; ++k, tk *= t) s += coefficients[static_cast<std::size_t>(k)] * tk;
    pattern.bgr[i] = s;
  }
}

// Replaces isolated spikes in pattern.y whether or not a report is asked for; report only governs
// the log file.
void Noisy_Points_Report(Diffraction_Pattern& pattern, int& n_noisy, std::optional<bool> report) {
  Reset_Pattern_Error();
  n_noisy = 0;
  const int np = usable(pattern);
  if (np < 1) return detail::set_error("No Pattern points are defined");
  int unit = -1;
  if (report.value_or(false)) {
    KSX_String_Utilities::get_logunit(unit);
    // Without a free unit or a writable folder the report is skipped.
    if (unit >= 1 && file_units::open(unit, "NoisyPoints.inf", file_units::Mode::Replace) != file_units::IO_OK) unit = -1;
  }
  auto put = [&](const std::string& s) {
    if (unit >= 1) file_units::write_line(unit, s);
  };
  put(" => Analysis of Noisy points of Pattern " + fixfmt::trimmed(pattern.title));
  for (const char* l : {"", "", " => A Noisy point means the following:", "", "        NoMono .and. Iosci = .true. ",
                        "", " where:", "", "     ci2 : counts at          left-left position",
                        "     ci1 : counts at               left position",
                        "     cc  : counts at            current position",
                        "     cd1 : counts at              right position",
                        "     cd2 : counts at              right position",
                        "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)", "     dif1: cc -2.0*ci1+ci2",
                        "     dif2: cc -2.0*cd1+cd2", "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
                        "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2", "  cc(new): 0.5*(ci1+cd1)", ""})
    put(l);
  // Replacements go into this copy at once, so the points that follow are judged against the
  // corrected neighbour, while pattern.y changes only at the end.
  std::vector<double> w(pattern.y.begin(), pattern.y.begin() + np);
  auto i6 = [](double v) { return fixfmt::I(detail::nint(v), 6); };
  // Each test needs two neighbours on both sides, so the first two and last two points are never
  // changed.
  for (int i = 2; i + 2 < np; ++i) {
    const double ci2 = w[i - 2], ci1 = w[i - 1], cc = w[i], cd1 = w[i + 1], cd2 = w[i + 2];
    if (ci2 <= 0 || ci1 <= 0 || cc <= 0 || cd1 <= 0 || cd2 <= 0) continue;
    const bool up = ci2 < ci1 && ci1 < cc && cc < cd1 && cd1 < cd2;
    const bool down = ci2 > ci1 && ci1 > cc && cc > cd1 && cd1 > cd2;
    if (up || down) continue;
    const double sc = 8.0 * std::sqrt((ci1 + ci2 + cd1 + cd2) / 4.0);
    const double dif1 = cc - 2.0 * ci1 + ci2, dif2 = cc - 2.0 * cd1 + cd2;
    // With all four neighbours at 100, sc is 80 and both differences are cc - 100: a count of 200
    // is replaced by 100, while 170 stays.
    if (!(dif1 > sc && dif2 > sc)) continue;
    const double repl = 0.5 * (ci1 + cd1);
    put("   Counts-left: " + i6(ci2) + i6(ci1) + " Counts: " + i6(cc) + " (" + i6(repl) + ")" + " Counts-right: " +
        i6(cd1) + i6(cd2));
    w[i] = repl;
    ++n_noisy;
  }
  put("");
  if (n_noisy == 0) put(" => No noisy points were found for this Pattern!");
  else if (n_noisy == 1) put(" => Only one noisy point was found for this Pattern!");
  else put(" => A " + fixfmt::I(n_noisy, 3) + " noisy points were found for this Pattern!");
  if (unit >= 1) file_units::close(unit);
  std::copy(w.begin(), w.end(), pattern.y.begin());
}

}  // namespace KSX_Diffraction_Patterns
