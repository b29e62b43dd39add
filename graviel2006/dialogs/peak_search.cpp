#include "graviel2006/dialogs/peak_search.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/io/background_points.h"
#include "graviel2006/selection/point_lists.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "math/ksx_math_general.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;
namespace mg = KSX_Math_General;
using Pattern = KSX_Diffraction_Patterns::Diffraction_Pattern;

std::size_t u(int i) { return static_cast<std::size_t>(i); }

// 1-based view of a 0-based vector.
struct One_Based {
  std::vector<double>& v;
  double& operator()(int i) const { return v[u(i - 1)]; }
};

std::string header(const Pattern& p, const std::string& columns) {
  return "! Data file: " + fixfmt::trimmed(p.file_name) + "\n! Format:    " + fixfmt::trimmed(p.source_label) +
         "\n" + columns + "\n";
}

// Background points of the window (x, y of n points) from the smoothed derivative d1 of P grid
// points in m intervals; m becomes the number found. A candidate equal to the point taken last is
// not taken again, so the positions increase strictly.
void Select_Background_Points(Graviel2006_Job& G, const std::vector<double>& xv, const std::vector<double>& yv, int n,
                              const std::vector<double>& d1v, int P, int& m) {
  G.Peak_Search.bkg_x.clear(), G.Peak_Search.bkg_y.clear();
  auto x = [&](int i) { return xv[u(i - 1)]; };
  auto y = [&](int i) { return yv[u(i - 1)]; };
  auto d1 = [&](int i) { return d1v[u(i - 1)]; };
  double D = -1.0e30;
  for (int j = 1; j <= P - 2; ++j) D = std::max(D, std::fabs(d1(j) - d1(j + 2)));
  const int intervals = m;
  m = 0;
  // A window of two points has no third point: the flatness test of its candidate would read
  // the derivative and the intensities past the window's end.
  if (n >= 3 && intervals >= 1) {
    int pointer = 2, q = 2, last_taken = 0;
    for (int k = 1; k <= intervals; ++k) {
      const double limit = x(1) + k * (x(n) - x(1)) / intervals;
      if (pointer <= n - 1 && x(pointer) < limit) {
        int j = pointer;
        q = j;
        while (j <= n - 1 && x(j) < limit) {
          if (y(j) < y(q)) q = j;
          ++j;
        }
        if (j <= n - 1) pointer = j;
      }
      const double a = d1(2 * q - 2), b = d1(2 * q - 1), c = d1(2 * q);
      const double S = std::max({a, b, c}) - std::min({a, b, c});
      if (S < G.Peak_Search.bkg_threshold * D && q != last_taken) {
        G.Peak_Search.bkg_x.push_back(x(q));
        G.Peak_Search.bkg_y.push_back((y(q - 1) + y(q) + y(q + 1)) / 3.0);
        last_taken = q;
      }
    }
  }
  m = static_cast<int>(G.Peak_Search.bkg_x.size());
  if (m < 2) G.Peak_Search.PeakDetect_Error_Text = " ! Not enough data points to determine correctly background points ! ";
}

struct Peak_Lists {
  std::vector<double> peak_x, peak_y, peak_bkg;
};

void Find_Peaks_And_Shoulders(Graviel2006_Job& G, const std::vector<double>& xfv, const std::vector<double>& yfv,
                              const std::vector<double>& d1v, std::vector<double>& d2v, int N,
                              Peak_Lists& peaks) {
  mg::smoothingvec(d2v, N, G.Peak_Search.iterations);
  auto xf = [&](int i) { return xfv[u(i - 1)]; };
  auto yf = [&](int i) { return yfv[u(i - 1)]; };
  auto d1 = [&](int i) { return d1v[u(i - 1)]; };
  auto d2 = [&](int i) { return d2v[u(i - 1)]; };
  auto crossing_depth = [&](int k) {
    int a = k;
    while (a > 1 && d1(a - 1) > d1(a)) --a;
    int b = k + 1;
    while (b < N && d1(b + 1) < d1(b)) ++b;
    return d1(a) - d1(b);
  };
  double f = -1.0e30;
  if (N >= 4)
    for (int k = 2; k <= N - 2; ++k)
      if (d1(k) > 0 && d1(k + 1) < 0) f = std::max(f, crossing_depth(k));
  for (int k = 2; k <= N - 2; ++k) {
    if (!(d1(k) > 0 && d1(k + 1) < 0) || !(crossing_depth(k) > f * G.Peak_Search.peak_threshold)) continue;
    const double x = xf(k) - d1(k) * (xf(k + 1) - xf(k)) / (d1(k + 1) - d1(k));
    const double t = (x - xf(k)) / (xf(k + 1) - xf(k));
    peaks.peak_x.push_back(x);
    peaks.peak_y.push_back(yf(k) + t * (yf(k + 1) - yf(k)));
  }
  // Noise scale: the spread of the derivative around the background points.
  double e = 0.0;
  for (double bx : G.Peak_Search.bkg_x) {
    int j = N - 3 < 4 ? 4 : N - 3;
    for (int t = 4; t <= N - 3; ++t)
      if (xf(t) > bx) {
        j = t;
        break;
      }
    double lo = 1e300, hi = -1e300;
    // With fewer than seven grid points, j + 3 lies beyond the derivative's P values: a read out
    // of range. The spread is taken over the points that exist (no shoulder is sought then).
    for (int t = std::max(1, j - 3); t <= std::min(N, j + 3); ++t) lo = std::min(lo, d1(t)), hi = std::max(hi, d1(t));
    if (hi >= lo) e = std::max(e, hi - lo);
  }
  std::vector<double> low_x, low_y;
  for (int k = 4; k <= N - 3; ++k) {
    if (d1(k) < 0 && d1(k - 3) < d1(k - 2) && d1(k - 2) < d1(k - 1) && d1(k - 1) < d1(k) && d1(k) > d1(k + 1) &&
        d1(k + 1) > d1(k + 2) && d1(k + 2) > d1(k + 3)) {
      int l = N - 2;
      for (int t = k; t <= N - 3; ++t)
        if (d1(t + 1) > d1(t)) {
          l = t;
          break;
        }
      if (std::fabs(d1(l) - d1(k)) > e * G.Peak_Search.shoulder_threshold) {
        int m = N - 2;
        for (int t = k; t <= N - 3; ++t)
          if (d2(t + 1) > d2(t)) {
            m = t;
            break;
          }
        peaks.peak_x.push_back(xf(m)), peaks.peak_y.push_back(yf(m));
      }
    }
    if (d1(k) > 0 && d1(k - 3) > d1(k - 2) && d1(k - 2) > d1(k - 1) && d1(k - 1) > d1(k) && d1(k) < d1(k + 1) &&
        d1(k + 1) < d1(k + 2) && d1(k + 2) < d1(k + 3)) {
      int t = 3;
      for (int s = k; s >= 4; --s)
        if (d1(s) > d1(s - 1)) {
          t = s;
          break;
        }
      if (std::fabs(d1(t) - d1(k)) > e * G.Peak_Search.shoulder_threshold) {
        int v = 3;
        for (int s = k; s >= 4; --s)
          if (d2(s - 1) > d2(s)) {
            v = s;
            break;
          }
        low_x.push_back(xf(v)), low_y.push_back(yf(v));
      }
    }
  }
  peaks.peak_x.insert(peaks.peak_x.end(), low_x.begin(), low_x.end());
  peaks.peak_y.insert(peaks.peak_y.end(), low_y.begin(), low_y.end());
  Sort_Points_By_X(peaks.peak_x, peaks.peak_y, static_cast<int>(peaks.peak_x.size()));
}

void Background_Under_Peaks(Graviel2006_Job& G, Peak_Lists& peaks) {
  const int nbg = static_cast<int>(G.Peak_Search.bkg_x.size());
  std::vector<double> d2;
  mg::second_derivative(G.Peak_Search.bkg_x, G.Peak_Search.bkg_y, nbg, d2);
  peaks.peak_bkg.assign(peaks.peak_x.size(), -1.0);
  for (std::size_t i = 0; i < peaks.peak_x.size(); ++i)
    if (peaks.peak_x[i] > G.Peak_Search.bkg_x[0]) mg::splint(G.Peak_Search.bkg_x, G.Peak_Search.bkg_y, d2, nbg, peaks.peak_x[i], peaks.peak_bkg[i]);
}

void Keep_Peaks_Above_Background(Graviel2006_Job& G, const std::vector<double>& xfv, const std::vector<double>& yfv, int N,
                                 Peak_Lists& peaks) {
  auto xf = [&](int i) { return xfv[u(i - 1)]; };
  auto yf = [&](int i) { return yfv[u(std::clamp(i, 1, N + 1) - 1)]; };
  Peak_Lists kept;
  for (std::size_t i = 0; i < peaks.peak_x.size(); ++i) {
    const double b = peaks.peak_bkg[i];
    if (b < 0) continue;
    int v = N - 2 < 4 ? 4 : N - 1;
    for (int t = 4; t <= N - 2; ++t)
      if (xf(t) > peaks.peak_x[i]) {
        v = t;
        break;
      }
    bool above = true;
    for (int t = v - 3; t <= v + 1; ++t) above = above && yf(t) > (1.0 + G.Peak_Search.peak_threshold) * b;
    if (!above) continue;
    kept.peak_x.push_back(peaks.peak_x[i]), kept.peak_y.push_back(peaks.peak_y[i]), kept.peak_bkg.push_back(b);
  }
  peaks = kept;
}

void Remove_Kalpha2_Peaks(Graviel2006_Job& G, Peak_Lists& peaks) {
  if (G.Indexing.peak_type == 1 || peaks.peak_x.empty()) return;
  const double ratio = G.Indexing.peak_type == 2 ? 1.0025 : G.Indexing.peak_type == 3 ? 1.006 : G.Indexing.peak_type == 4 ? 1.0022 : 0.0;
  Peak_Lists kept;
  kept.peak_x.push_back(peaks.peak_x[0]), kept.peak_y.push_back(peaks.peak_y[0]), kept.peak_bkg.push_back(peaks.peak_bkg[0]);
  for (std::size_t k = 1; k < peaks.peak_x.size(); ++k) {
    const double s = mg::sind_dp(peaks.peak_x[k] / 2) / mg::sind_dp(peaks.peak_x[k - 1] / 2);
    const double net = (peaks.peak_y[k] - peaks.peak_bkg[k]) / (peaks.peak_y[k - 1] - peaks.peak_bkg[k - 1]);
    if (std::fabs(s - ratio) < 0.005 && std::fabs(net - 0.5) < 0.2) continue;
    kept.peak_x.push_back(peaks.peak_x[k]), kept.peak_y.push_back(peaks.peak_y[k]), kept.peak_bkg.push_back(peaks.peak_bkg[k]);
  }
  peaks = kept;
}

// Writes background.xy in the working folder: blank when written, else the failure's message.
// The writes go to a temporary file renamed into place at the close, so a write that fails (the
// header's, or a point line's, which would otherwise leave a short file reported as written: a
// failure reported as success) shows at the close and gives the writing failure.
std::string write_background_file(const Pattern& pattern, const Peak_Search_Block& s, int nbg) {
  const std::string name = "background.xy";
  int unit = -1;
  KSX_String_Utilities::get_logunit(unit);
  if (unit < 0 || file_units::open(unit, name, file_units::Mode::Replace) != file_units::IO_OK)
    return " Problem opening the 'background.xy' file";
  const std::string writing = " Problem writing in the 'background.xy' file: please check file properties ! ";
  if (file_units::write_text(unit, header(pattern, "! position      background_value")) != file_units::IO_OK) {
    file_units::close(unit, false);
    return writing;
  }
  for (int i = 0; i < nbg; ++i)
    file_units::write_line(unit, fixfmt::F(s.bkg_x[u(i)], 15, 5) + fixfmt::F(s.bkg_y[u(i)], 15, 5));
  return file_units::close(unit) == file_units::IO_OK ? std::string() : writing;
}

void fail(Graviel2006_Job& G, const std::string& message) {
  G.Peak_Search.PeakDetect_Error = true;
  G.Peak_Search.PeakDetect_Error_Text = message.substr(0, 120);
}

}  // namespace

void Auto_Peak_Detect(Graviel2006_Job& G, const Pattern& pattern, double x_low, double x_high, const std::string& mode,
                      Search_Result& result) {
  G.Peak_Search.PeakDetect_Error = false;
  G.Peak_Search.PeakDetect_Error_Text.clear();
  G.Peak_Search.bkg_x.clear(), G.Peak_Search.bkg_y.clear();
  // Compared blank-padded: trailing blanks do not count, leading ones do.
  const std::string m = trim_right(mode);
  // npts, but no more points than the arrays hold: a count beyond them would read past their end.
  const int N = std::min<int>(pattern.npts, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
  auto px = [&](int i) { return pattern.x[u(i - 1)]; };
  int i0 = 1;
  if (N >= 1 && x_low > px(1))
    for (int i = 1; i <= N; ++i)
      if (px(i) >= x_low) {
        i0 = i;
        break;
      }
  std::vector<double> xw, yw;
  for (int i = i0; i <= N && px(i) <= x_high; ++i) {
    xw.push_back(px(i));
    double y = pattern.y[u(i - 1)];
    if (m == "satellites") {
      const double calc = u(i - 1) < pattern.ycalc.size() ? pattern.ycalc[u(i - 1)] : 0.0;
      const double bgr = u(i - 1) < pattern.bgr.size() ? pattern.bgr[u(i - 1)] : 0.0;
      y = std::max(0.0, y - calc + bgr);
    }
    yw.push_back(y);
  }
  const int n = static_cast<int>(xw.size());
  const std::string too_low = " The number of determined background points is too low, peak search impossible!";
  if (n < 2) return fail(G, too_low);
  // The doubled grid through the spline of the window, then its smoothed derivatives.
  std::vector<double> d2w, xf, yf;
  mg::second_derivative(xw, yw, n, d2w);
  const double h = (xw[u(n - 1)] - xw[0]) / (n - 1) * 0.5;
  for (int j = 1; j <= 2 * n - 2; ++j) {
    xf.push_back(xw[0] + (j - 1) * h);
    double v = 0.0;
    mg::splint(xw, yw, d2w, n, xf.back(), v);
    yf.push_back(v);
  }
  xf.push_back(xw[u(n - 1)]), yf.push_back(yw[u(n - 1)]);
  std::vector<double> d2, d1;
  mg::second_derivative(xf, yf, 2 * n - 1, d2);
  const int P = 2 * n - 2;
  mg::first_derivative(xf, yf, P, d2, d1);
  d1.resize(u(P));
  mg::smoothingvec(d1, P, G.Peak_Search.iterations);
  int nbg = static_cast<int>(std::sqrt(static_cast<double>(n)));
  Select_Background_Points(G, xw, yw, n, d1, P, nbg);
  if (nbg < 2) return fail(G, too_low);
  if (m == "background") {
    // Not over the file of a loaded profile: the user's input would be destroyed.
    if (const std::string why = Export_Refusal(G, "background.xy"); !why.empty()) return fail(G, why);
    if (const std::string why = write_background_file(pattern, G.Peak_Search, nbg); !why.empty()) return fail(G, why);
    result.count = nbg;
    result.x = G.Peak_Search.bkg_x, result.y = G.Peak_Search.bkg_y, result.bkg.clear();
    return;
  }
  Peak_Lists peaks;
  // A peak-mode run releases the module lists (the background points) at its end.
  struct Release_Lists {
    Peak_Search_Block& s;
    ~Release_Lists() { s.bkg_x.clear(), s.bkg_y.clear(); }
  } release{G.Peak_Search};
  d2.resize(u(P));
  Find_Peaks_And_Shoulders(G, xf, yf, d1, d2, P, peaks);
  if (peaks.peak_x.empty()) return fail(G, " ! No peak detected ! ");
  Background_Under_Peaks(G, peaks);
  Keep_Peaks_Above_Background(G, xf, yf, P, peaks);
  Remove_Kalpha2_Peaks(G, peaks);
  if (peaks.peak_x.empty()) return;
  std::string text = header(pattern, "! peak_position   peak_intensity   background");
  for (std::size_t i = 0; i < peaks.peak_x.size(); ++i)
    text += fixfmt::F(peaks.peak_x[i], 15, 5) + fixfmt::F(peaks.peak_y[i], 15, 5) + fixfmt::F(peaks.peak_bkg[i], 15, 5) + "\n";
  // Not over the file of a loaded profile: the user's input would be destroyed.
  if (const std::string why = Export_Refusal(G, "peak.aps"); !why.empty()) return fail(G, why);
  if (!platform::write_text_file("peak.aps", text))
    return fail(G, " Problem opening the 'peak.aps' file: please check the file properties. ");
  result.count = static_cast<int>(peaks.peak_x.size());
  result.x = peaks.peak_x, result.y = peaks.peak_y, result.bkg = peaks.peak_bkg;
}

namespace {

// Dialog 148 (peaks) or 149 (background): false when cancelled, or, with why set, when a
// threshold typed is not a number. The search does not run then (a failure reported as success
// otherwise: the field keeps its old value and the search would run with it without a word).
bool search_settings_dialog(Graviel2006_Job& G, int id, std::string& why) {
  why.clear();
  pk::WDialogLoad(id);
  pk::WDialogSelect(id);
  if (id == 148) {
    pk::WDialogPutReal(1356, G.Peak_Search.peak_threshold);
    pk::WDialogPutReal(1357, G.Peak_Search.shoulder_threshold);
  }
  pk::WDialogPutReal(1358, G.Peak_Search.bkg_threshold);
  pk::WDialogPutInteger(1359, G.Peak_Search.iterations);
  if (id == 148) pk::WDialogPutRadioButton(G.Indexing.peak_type == 2 ? 1021 : G.Indexing.peak_type == 3 ? 1022 : G.Indexing.peak_type == 4 ? 1023 : 1020);
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  if (pk::WInfoDialog(pk::Exit_Button) != 1) {
    pk::WDialogUnload(id);
    return false;
  }
  static const struct {
    int field;
    const char* name;
  } thresholds[] = {{1356, "peak_threshold"}, {1357, "shoulder_threshold"}, {1358, "bkg_threshold"}};
  // A value that cannot be read is refused by its name: taken as read, the search would run on
  // the value of the search before without a word (a failure reported as success).
  for (const auto& t : thresholds)
    if ((id == 148 || t.field == 1358) && pk::WDialogRealUnreadable(t.field)) {
      why = std::string("The value typed for ") + t.name + " is not a number";
      pk::WDialogUnload(id);
      return false;
    }
  if (id == 148) {
    pk::WDialogGetReal(1356, G.Peak_Search.peak_threshold);
    pk::WDialogGetReal(1357, G.Peak_Search.shoulder_threshold);
  }
  pk::WDialogGetReal(1358, G.Peak_Search.bkg_threshold);
  pk::WDialogGetInteger(1359, G.Peak_Search.iterations);
  if (id == 148) {
    int which = 1;
    pk::WDialogGetRadioButton(1020, which);
    G.Indexing.peak_type = which;
  }
  pk::WDialogUnload(id);
  return true;
}

void set_fit_wavelengths(Graviel2006_Job& G) {
  double& lambda1 = FitLambda1(G.Fitting.Peak_Fit);
  double& lambda2 = FitLambda2(G.Fitting.Peak_Fit);
  double& ratio = FitKaRatio(G.Fitting.Peak_Fit);
  switch (G.Indexing.peak_type) {
    case 1: {
      // Without a loaded profile slot 1 holds no profile or the pattern of a file whose reading
      // was refused: its wavelength would be that of data not loaded (a result computed from
      // other data), so the wavelengths are 0 then.
      const double w = G.Store.nperfiles >= 1 ? Slot(G, 1).pattern.wavelength1 : 0.0;
      lambda1 = lambda2 = w, ratio = 1.0;
      break;
    }
    case 2: lambda1 = 1.540599, lambda2 = 1.54439, ratio = 0.5; break;
    case 3: lambda1 = 0.70926, lambda2 = 0.71354, ratio = 0.5; break;
    case 4: lambda1 = 1.78892, lambda2 = 1.79285, ratio = 0.5; break;
    default: lambda1 = lambda2 = 1.540599, ratio = 1.0;
  }
}

void search_peaks(Graviel2006_Job& G, bool satellites, bool set_waves, bool& error, std::string& message) {
  error = true;
  message = " ";
  if (std::string why; !search_settings_dialog(G, 148, why)) {
    message = why.empty() ? "Cancelled" : why;
    return;
  }
  if (set_waves) set_fit_wavelengths(G);
  // The search runs on profile 1: without one, slot 1 holds no profile or the pattern of a file
  // whose reading was refused, and the lists and peak.aps would be filled from a profile that is
  // not loaded (a result computed from other data than the loaded profiles).
  if (G.Store.nperfiles < 1) {
    message = "No profile loaded";
    return;
  }
  Search_Result r;
  Auto_Peak_Detect(G, Slot(G, 1).pattern, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, satellites ? "satellites" : " ", r);
  if (G.Peak_Search.PeakDetect_Error) {
    message = G.Peak_Search.PeakDetect_Error_Text;
    return;
  }
  if (r.count > Max_Search_Peaks) {
    message = "Maximum number of peaks reached!";
    return;
  }
  G.Indexing.PeakList.peaks.clear();
  for (int i = 0; i < r.count; ++i) G.Indexing.PeakList.peaks.push_back({r.x[u(i)], r.y[u(i)], r.bkg[u(i)]});
  error = false;
}

}  // namespace

void Search_Peaks_Dialog(Graviel2006_Job& G, bool& error, std::string& message) { search_peaks(G, false, true, error, message); }
void Search_Satellites_Dialog(Graviel2006_Job& G, bool& error, std::string& message) { search_peaks(G, true, false, error, message); }

void Search_Background_Dialog(Graviel2006_Job& G, bool& error, std::string& message) {
  error = true;
  message = " ";
  if (std::string why; !search_settings_dialog(G, 149, why)) {
    message = why.empty() ? "Cancelled" : why;
    return;
  }
  if (G.Store.nperfiles < 1) {  // profile 1 is searched: as for the peaks
    message = "No profile loaded";
    return;
  }
  Search_Result r;
  Auto_Peak_Detect(G, Slot(G, 1).pattern, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, "background", r);
  if (G.Peak_Search.PeakDetect_Error) {
    message = G.Peak_Search.PeakDetect_Error_Text;
    return;
  }
  if (r.count > Max_Background_Points) {
    message = "Max num. points for background";
    return;
  }
  G.Background.BackgroundPoints.clear();
  for (int i = 0; i < r.count; ++i) G.Background.BackgroundPoints.emplace_back(r.x[u(i)], r.y[u(i)]);
  error = false;
}

void Search_Fit_Peaks(Graviel2006_Job& G) {
  // The fit range is read from profile 1: without one, slot 1 holds no profile or the pattern of a
  // file whose reading was refused, and the range would take its heights from a profile that is
  // not loaded (a result computed from other data); the menus offer the command only with a
  // profile loaded.
  if (G.Store.nperfiles < 1) return;
  const Pattern& p = Slot(G, 1).pattern;
  const int n = std::min<int>(p.npts, static_cast<int>(p.x.size()));
  // A profile without points gives the index 0, and its y(0) would be read before the array: the
  // height of both range points is 0 then.
  auto y_at = [&](double v) {
    const int i = mg::locate_r(p.x, n, v);
    return i >= 1 && i <= n ? p.y[u(i - 1)] : 0.0;
  };
  FitRangeLow(G.Fitting.Peak_Fit) = {G.View.Limits.PlotXmin, y_at(G.View.Limits.PlotXmin), true};
  FitRangeHigh(G.Fitting.Peak_Fit) = {G.View.Limits.PlotXmax, y_at(G.View.Limits.PlotXmax), true};
  bool error = false;
  std::string message;
  search_peaks(G, false, true, error, message);
  message = cut(message, 80);
  if (error) {
    if (trim(message) != "Cancelled") Show_Error_Box(message);
    return;
  }
  int count = static_cast<int>(G.Indexing.PeakList.peaks.size());
  if (count > Max_Fit_Peaks) {
    Show_Info_Box("The maximum number of peaks to fit was reached!");
    count = Max_Fit_Peaks;
    G.Indexing.PeakList.peaks.resize(u(count));
  }
  if (count < 1) return;
  const std::string var = lower(trim_right(p.scat_var));  // compared blank-padded
  for (int i = 0; i < count; ++i) {
    const auto& q = G.Indexing.PeakList.peaks[u(i)];
    const double fwhm = var == "2theta" ? KSX_Diffraction_Patterns::Peak_Half_Width(p, q[0], q[1], q[2]) : 0.0;
    fill_fit_peak(FitPeaks(G.Fitting.Peak_Fit).records[u(i)], q[0], q[1], q[2], var, fwhm);
  }
  FitPeaks(G.Fitting.Peak_Fit).count = count;
}

}  // namespace graviel2006
