#include "graviel2006/selection/point_lists.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "math/ksx_math_general.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace mg = KSX_Math_General;

std::size_t u(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void Sort_Points_By_X(std::vector<double>& x, std::vector<double>& y, int n, std::vector<double>* z) {
  for (int j = 0; j < n - 1; ++j)
    for (int l = j + 1; l < n; ++l)
      if (x[u(j)] > x[u(l)]) {
        std::swap(x[u(j)], x[u(l)]);
        std::swap(y[u(j)], y[u(l)]);
        if (z) std::swap((*z)[u(j)], (*z)[u(l)]);
      }
}

void fill_fit_peak(Fit_Peak_Record& p, double x, double y, double bg, const std::string& var, double fwhm) {
  p.position = x, p.height = y, p.marked = true;
  if (var == "2theta") {
    p.width = fwhm, p.half_marked = true, p.mark_x = x - fwhm / 2, p.mark_y = (y - bg) / 2 + bg;
  } else if (var == "tof") {
    // A time-of-flight peak starts with no sigma (the width word), alpha or beta shift; its eta
    // shift stays as it was.
    p.width = 0, p.alpha_shift = 0, p.beta_shift = 0, p.half_marked = false, p.mark_x = 0, p.mark_y = 0;
  }
}

void Edit_Peak(Graviel2006_Job& G, double x, double y, bool insert, bool remove) {
  auto& peaks = G.Indexing.PeakList.peaks;
  const int m = static_cast<int>(peaks.size());
  if (insert && !remove) {
    if (m >= Max_Search_Peaks) return Show_Error_Box("The limit number of peaks has been attained!");
    // The first peak of an empty list has no neighbour to take a background from: 0.
    double bkg = 0.0;
    if (m >= 1) {
      std::vector<double> xs;
      for (const auto& q : peaks) xs.push_back(q[0]);
      // locate_r gives 1 at or below the first peak: left of the first of two or more peaks the
      // new one takes the mean of the first two.
      const int l = mg::locate_r(xs, m, x);
      bkg = l == 0 ? peaks[0][2] : l >= m ? peaks[u(m - 1)][2] : 0.5 * (peaks[u(l - 1)][2] + peaks[u(l)][2]);
    }
    peaks.push_back({x, y, bkg});
    std::vector<double> xs, ys, bs;
    for (const auto& q : peaks) xs.push_back(q[0]), ys.push_back(q[1]), bs.push_back(q[2]);
    Sort_Points_By_X(xs, ys, m + 1, &bs);
    for (int i = 0; i <= m; ++i) peaks[u(i)] = {xs[u(i)], ys[u(i)], bs[u(i)]};
  } else if (remove && !insert) {
    const double tol = 0.01 * (G.View.Limits.PlotXmax - G.View.Limits.PlotXmin);
    for (int i = 0; i < m; ++i)
      if (x - tol < peaks[u(i)][0] && peaks[u(i)][0] < x + tol) {
        peaks.erase(peaks.begin() + i);
        return;
      }
    Show_Error_Box("No peaks found in this position for removing");
  }
}

void Edit_Background_Point(Graviel2006_Job& G, double x, double y, bool insert, bool remove) {
  auto& points = G.Background.BackgroundPoints;
  if (insert && !remove) {
    if (static_cast<int>(points.size()) >= Max_Background_Points)
      return Show_Error_Box("The limit number of background points has been attained!");
    points.emplace_back(x, y);
    std::vector<double> xs, ys;
    for (const auto& q : points) xs.push_back(q.first), ys.push_back(q.second);
    Sort_Points_By_X(xs, ys, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = {xs[i], ys[i]};
  } else if (remove && !insert) {
    const double tolx = 0.01 * (G.View.Limits.PlotXmax - G.View.Limits.PlotXmin);
    const double toly = 0.01 * (G.View.Limits.PlotYmax - G.View.Limits.PlotYmin);
    for (std::size_t i = 0; i < points.size(); ++i)
      if (std::fabs(points[i].first - x) < tolx && std::fabs(points[i].second - y) < toly) {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    Show_Error_Box("No background point found in this position for removing");
  }
}

void Select_Fit_Range_Or_Peak(Graviel2006_Job& G, double x, double y, bool tof) {
  auto& low = FitRangeLow(G.Fitting.Peak_Fit);
  auto& high = FitRangeHigh(G.Fitting.Peak_Fit);
  const auto peaks = FitPeaks(G.Fitting.Peak_Fit);
  if (!low.defined) {
    low = {x, y, true};
    Set_Status(G, 1, "Select now the upper limit on background points");
    return;
  }
  if (!high.defined) {
    high = {x, y, true};
    if (low.x >= x) {
      Show_Error_Box("ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value");
      high.defined = false;
    }
    Set_Status(G, 1, "From now, you only need add/delete peaks into the range define previously");
    return;
  }
  if (peaks.count >= Max_Fit_Peaks) return Show_Info_Box("The maximum number of peaks to fit was reached!");
  if (x < low.x || x > high.x) return;
  const double bg = low.y + (high.y - low.y) * (x - low.x) / (high.x - low.x);
  double fwhm = 0.0;
  if (!tof) {
    // The width is measured on profile 1: without one, slot 1 holds no profile or the pattern of
    // a file whose reading was refused, and the peak would take a width from a profile that is
    // not loaded (a result computed from other data): the click changes nothing then.
    if (G.Store.nperfiles < 1) return;
    fwhm = KSX_Diffraction_Patterns::Peak_Half_Width(Slot(G, 1).pattern, x, y, bg);
    if (fwhm < 0) return;
  }
  const double tol = 0.001 * (high.x - low.x);
  for (int i = 0; i < peaks.count; ++i)
    if (std::fabs(peaks.records[u(i)].position - x) <= tol) {
      for (int j = i; j < peaks.count - 1; ++j) peaks.records[u(j)] = peaks.records[u(j + 1)];
      --peaks.count;
      Set_Status(G, 1, "A peak was deleted");
      return;
    }
  // The record past the last peak gets the click's values; its use and refine flags and its other
  // starting values (the eta shift of a time-of-flight peak too) stay as the reset or the fit
  // set-up left them.
  Fit_Peak_Record& p = peaks.records[u(peaks.count)];
  fill_fit_peak(p, x, y, bg, tof ? "tof" : "2theta", fwhm);
  ++peaks.count;
  Set_Status(G, 1, "A peak was added");
}

}  // namespace graviel2006
