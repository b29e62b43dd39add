/*
 * Measures the pattern shown on screen: the centroid and width of the peak in the plot frame, the
 * area between two limits above a straight background, and a straight line fitted to chosen
 * points. Each measurement reads the pattern store, computes, then reports through a text window
 * and the log. Drawing, windows and dialogs go through optional services of the job, and a service
 * that is not set is skipped. The centroid and integration results are also kept in the job's
 * Measurements, while the fitted line is stored as an extra pattern after the last one. The
 * integration file must be opened beforehand for its rows to be written.
 */
#include "graviel/calc/measurements.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "graviel/base/graviel_params.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/job/graviel_job.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace graviel {

namespace {

// Colours are packed with red in the lowest byte and green in the next: 65280 is 255 * 256.
constexpr int black = 0, red = 255, green = 65280;

void open_window(graviel::Graviel_Job& G, const std::string& w, const std::string& title, double l, double t, double wd,
                 double h, bool replace, bool monospaced = false) {
  if (G.Calc_State.calc_services.open_text_window) G.Calc_State.calc_services.open_text_window(w, title, l, t, wd, h, replace, monospaced);
}

// The line goes to the log even when there is no window service.
void window_line(graviel::Graviel_Job& G, const std::string& w, const std::string& line, int colour) {
  if (G.Calc_State.calc_services.write_text_window) G.Calc_State.calc_services.write_text_window(w, line, colour);
  calc_log(G, std::string(fixfmt::trim_right(line)));
}

void draw(graviel::Graviel_Job& G, int context, double x1, double y1, double x2, double y2, int rgb) {
  if (G.Calc_State.calc_services.draw_data_line) G.Calc_State.calc_services.draw_data_line(context, x1, y1, x2, y2, rgb);
}

}  // namespace

// Measures the peak inside the plot frame over a background line drawn between the two ends of the
// frame. The first pass finds the points in the frame and the highest one, the second the
// centroid, the third the width about it. Returning early leaves the previous centroid_result in
// place, though markers may already be drawn.
void calcul_centroide(Graviel_Job& G, int context) {
  const int q = G.Plot_State.num_file_on_screen;
  if (q < 1 || q > G.Graviel_Params.MaxCourbes) return;
  int i1 = 0, i2 = 0;
  // If no ordinate in the frame exceeds this tiny start value, Xmax remains the one of the
  // previous measurement.
  double Ymax = 1.0E-9, Xmax = G.Measurements.previous_Xmax;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(q); ++i) {
    if (G.Graviel_Params.X(i, q) < G.Plot_Driver.first_X || G.Graviel_Params.X(i, q) > G.Plot_Driver.last_X) continue;
    // i1 and i2 are the first and last points found in the frame. Later loops run over everything
    // between them, which relies on the abscissae being in order.
    if (i1 == 0) i1 = i;
    i2 = i;
    if (G.Graviel_Params.Y(i, q) > Ymax) Ymax = G.Graviel_Params.Y(i, q), Xmax = G.Graviel_Params.X(i, q);
  }
  // Three points at least, with distinct end abscissae, for the background line.
  if (i1 == 0 || i2 - i1 < 2 || G.Graviel_Params.X(i1, q) == G.Graviel_Params.X(i2, q)) return;
  G.Measurements.previous_Xmax = Xmax;
  // Averaging three points at each end damps the noise in the background. The means are placed at
  // the outermost abscissae, not at the middle of the three points.
  const double B1 = (G.Graviel_Params.Y(i1, q) + G.Graviel_Params.Y(i1 + 1, q) + G.Graviel_Params.Y(i1 + 2, q)) * 0.3333333;
  const double B2 = (G.Graviel_Params.Y(i2 - 2, q) + G.Graviel_Params.Y(i2 - 1, q) + G.Graviel_Params.Y(i2, q)) * 0.3333333;
  // The line passes through both means. With B1 = 10 at x = 20 and B2 = 14 at x = 22, s is 2, b is
  // -30 and the background at 21 is 12.
  const double s = (B1 - B2) / (G.Graviel_Params.X(i1, q) - G.Graviel_Params.X(i2, q));
  const double b = B1 - s * G.Graviel_Params.X(i1, q);
  auto bg = [&](double x) { return b + s * x; };
  const double Bmax = bg(Xmax);
  draw(G, context, Xmax, Bmax, Xmax, Ymax, green);
  draw(G, context, G.Graviel_Params.X(i1, q), B1, G.Graviel_Params.X(i2, q), B2, red);
  auto net = [&](int i) { return G.Graviel_Params.Y(i, q) - bg(G.Graviel_Params.X(i, q)); };
  double S = 0.0, SX = 0.0;
  // Plain sums over the points, with no weighting by the step. Points below the background count
  // negatively, so S can be zero, or the centroid can fall outside the frame.
  for (int i = i1; i <= i2; ++i) S += net(i), SX += net(i) * G.Graviel_Params.X(i, q);
  if (S == 0.0) return;  // no net intensity: no centroid
  const double Xc = SX / S;
  // Stays in use when the search below finds no point at or past the centroid.
  double H = G.Measurements.previous_H;
  // The search starts at the first point of the frame; only the pattern's first point, which has
  // no point before it to interpolate from, is passed over (a read out of range).
  for (int i = std::max(i1, 2); i <= i2; ++i) {
    // In X_space 3 the abscissae are taken to decrease along the pattern, so the first point past
    // the centroid is the first one at or below it.
    const bool past = G.Plot_State.X_space == 3 ? G.Graviel_Params.X(i, q) <= Xc : G.Graviel_Params.X(i, q) >= Xc;
    if (!past) continue;
    // Linear interpolation of the net intensity between the two points around the centroid: 40 at
    // 10.0 and 60 at 10.2 give 45 at 10.05.
    H = net(i - 1) + (net(i) - net(i - 1)) * (Xc - G.Graviel_Params.X(i - 1, q)) / (G.Graviel_Params.X(i, q) - G.Graviel_Params.X(i - 1, q));
    break;
  }
  G.Measurements.previous_H = H;
  draw(G, context, Xc, bg(Xc), Xc, bg(Xc) + H, red);
  double gross = 0.0, M = 0.0;
  for (int i = i1; i <= i2; ++i) {
    // gross adds the full ordinates, background included, of the points above the line. M is the
    // second moment of the net intensity about the centroid.
    if (G.Graviel_Params.Y(i, q) > bg(G.Graviel_Params.X(i, q))) gross += G.Graviel_Params.Y(i, q);
    M += net(i) * (G.Graviel_Params.X(i, q) - Xc) * (G.Graviel_Params.X(i, q) - Xc);
  }
  // The root of M / S is the standard deviation, and a Gaussian is about 2.355 times that wide at
  // half height: 0.1 gives 0.2355. The absolute value is needed because negative net points can
  // make the quotient negative.
  const double FWHM = 2.0 * std::sqrt(2.0 * std::log(2.0)) * std::sqrt(std::fabs(M / S));
  draw(G, context, Xc - FWHM / 2, bg(Xc) + H / 2, Xc + FWHM / 2, bg(Xc) + H / 2, red);

  Centroid_Result& r = G.Measurements.centroid_result;
  // The empty last member clears the report lines of the previous measurement before the new ones
  // are appended.
  r = {Xc, H, gross, FWHM, Xmax, Ymax, Bmax, {}};
  const std::pair<std::string, int> lines[] = {
      {"", black},
      {"=> CENTROID:", red},
      {"   . position             = " + fixfmt::F(Xc, 10, 4), black},
      {"   . intensity            = " + fixfmt::F(H, 10, 0), black},
      {"   . integrated intensity = " + fixfmt::F(gross, 10, 0), black},
      {"   . estimated FWHM       = " + fixfmt::F(FWHM, 10, 4), black},
      {"", black},
      {"=> MAX. INTENSITY:", green},
      {"   . position   = " + fixfmt::F(Xmax, 10, 4), black},
      {"   . intensity  = " + fixfmt::F(Ymax, 10, 0), black},
      {"   . background = " + fixfmt::F(Bmax, 10, 0), black},
      {"   . Int. - BG  = " + fixfmt::F(Ymax - Bmax, 10, 0), black}};
  open_window(G, "centroid", std::string(fixfmt::trim_right(G.Graviel_Params.data_file(q).name)), 0.5, 0.0, 0.5, 0.3,
              true);
  for (const auto& [text, colour] : lines) {
    r.lines.push_back(fixfmt::pad(text, 80));
    window_line(G, "centroid", r.lines.back(), colour);
  }
}

// Opens the file to append, so every successful opening adds another heading.
// integration_file_open records the outcome, and calcul_integration tests it before writing a row.
void open_integration_file(Graviel_Job& G, const std::string& name) {
  G.Plot_State.ier = open_output_unit(G, Integration_Unit, name, file_units::Mode::Append);
  G.Calc_State.integration_file_open = G.Plot_State.ier == file_units::IO_OK;
  if (!G.Calc_State.integration_file_open) return;
  const std::string header =
      "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.      pos. part      neg. part";
  file_units::write_line(Integration_Unit, header);
  calc_log(G, header);
}

void close_integration_file(Graviel_Job& G) {
  if (G.Calc_State.integration_file_open) file_units::close(Integration_Unit);
  G.Calc_State.integration_file_open = false;
}

// Integrates the shown pattern between points i1 and i2 above a straight background. The two
// background levels are the first two ordinates of the slot after the last pattern, so the caller
// must have put them there. The limits are references: when given in reverse they come back
// exchanged.
void calcul_integration(Graviel_Job& G, int& i1, int& i2) {
  const int p = G.Plot_State.num_file_on_screen, L = G.Plot_State.Npat + 1;
  if (p < 1 || p > G.Graviel_Params.MaxCourbes || L > G.Graviel_Params.MaxCourbes) return;
  double level1 = G.Graviel_Params.Y(1, L), level2 = G.Graviel_Params.Y(2, L);
  // Each level belongs to its limit, so both pairs are exchanged together; otherwise the
  // background would slope the wrong way.
  if (i1 > i2) {
    std::swap(i1, i2);
    std::swap(level1, level2);
  }
  // Both limits at one abscissa: the background slope would divide by zero, so nothing is integrated.
  if (i1 == i2 || G.Graviel_Params.X(i1, p) == G.Graviel_Params.X(i2, p)) return;
  Integration_Result& r = G.Measurements.integration_result;
  // Cleared after the checks: a refused call keeps the previous result, and an accepted one starts
  // its sums from zero.
  r = Integration_Result();
  r.n = i2 - i1 + 1;
  const double s = (level2 - level1) / (G.Graviel_Params.X(i2, p) - G.Graviel_Params.X(i1, p));
  const double b0 = level1 - s * G.Graviel_Params.X(i1, p);
  auto bg = [&](double x) { return b0 + s * x; };
  // Standard deviations of the shown pattern's own column when the store keeps one per pattern.
  const int sc = !G.Graviel_Params.sigY.empty() && G.Graviel_Params.sigY.extent(2) >= p ? p : 1;
  const bool with_sigma = G.Calc_State.sigY_available && !G.Graviel_Params.sigY.empty();
  auto sig2 = [&](int i) { return G.Graviel_Params.sigY(i, sc) * G.Graviel_Params.sigY(i, sc); };
  // Variance of the background at x, interpolated linearly between the variances of the two limit
  // points.
  auto v = [&](double x) {
    return sig2(i1) + (sig2(i2) - sig2(i1)) * (x - G.Graviel_Params.X(i1, p)) / (G.Graviel_Params.X(i2, p) - G.Graviel_Params.X(i1, p));
  };
  // The intervals between the two limits only.
  for (int i = i1 + 1; i <= i2; ++i) {
    const double dx = G.Graviel_Params.X(i, p) - G.Graviel_Params.X(i - 1, p);
    // Trapezoid of the pattern minus trapezoid of the background. With dx = 0.1, ordinates 20 and
    // 30 and a background of 10, the interval adds 0.1 * (25 - 10) = 1.5.
    const double a = dx * (0.5 * (G.Graviel_Params.Y(i, p) + G.Graviel_Params.Y(i - 1, p)) - 0.5 * (bg(G.Graviel_Params.X(i, p)) + bg(G.Graviel_Params.X(i - 1, p))));
    r.I += a;
    (a >= 0.0 ? r.P : r.N) += a;
    // The deviations of the intervals are added directly, not in quadrature. With dx = 0.1 and all
    // four variances equal to 4, an interval adds 0.5 * 0.1 * 4 = 0.2.
    if (with_sigma)
      r.sigma_I += 0.5 * dx * std::sqrt(sig2(i - 1) + sig2(i) + v(G.Graviel_Params.X(i - 1, p)) + v(G.Graviel_Params.X(i, p)));
  }
  double num = 0.0, den = 0.0;
  // Starts far below zero so that a range of negative ordinates still yields its own maximum.
  r.maximum = -3.4028235e38;
  // The centroid uses sums over points, both limits included, unlike the area, which is summed
  // over intervals.
  for (int i = i1; i <= i2; ++i) {
    num += G.Graviel_Params.X(i, p) * (G.Graviel_Params.Y(i, p) - bg(G.Graviel_Params.X(i, p)));
    den += G.Graviel_Params.Y(i, p) - bg(G.Graviel_Params.X(i, p));
    r.maximum = std::max(r.maximum, G.Graviel_Params.Y(i, p));
  }
  // No net intensity over the range, or a maximum of zero: the quotients would divide by zero
  // and report NaN or an infinity; 0 is shown instead.
  r.centroid = den != 0.0 ? num / den : 0.0;
  // Width of a rectangle with the same net area and the height of the maximum, which is taken with
  // its background: an area of 50 and a maximum of 200 give 0.25.
  r.integral_breadth = r.maximum != 0.0 ? r.I / r.maximum : 0.0;
  // The report shows the background line subtracted at the two limits.
  r.left_background = bg(G.Graviel_Params.X(i1, p));
  r.right_background = bg(G.Graviel_Params.X(i2, p));
  if (G.Calc_State.calc_services.filled_polygone) G.Calc_State.calc_services.filled_polygone(p, r.n, i1, i2);

  std::vector<std::string> lines{"",
                                 " INTEGRATION:",
                                 "",
                                 "   . low limit            = " + fixfmt::F(G.Graviel_Params.X(i1, p), 12, 4),
                                 "   . up limit             = " + fixfmt::F(G.Graviel_Params.X(i2, p), 12, 4),
                                 "   . left background      = " + fixfmt::F(r.left_background, 12, 4),
                                 "   . right background     = " + fixfmt::F(r.right_background, 12, 4),
                                 "   . integrated intensity = " + fixfmt::F(r.I, 12, 2)};
  if (G.Calc_State.sigY_available) lines.push_back("                        +/-" + fixfmt::F(r.sigma_I, 12, 2));
  for (const std::string& l :
       {"   . positive part        = " + fixfmt::F(r.P, 12, 2),
        "   . negative part        = " + fixfmt::F(r.N, 12, 2), std::string(),
        "   . Centroid position    = " + fixfmt::F(r.centroid, 12, 2), std::string(),
        "   . Max. of intensity    = " + fixfmt::F(r.maximum, 12, 2), std::string(),
        "   . Estimated integral breath = " + fixfmt::F(r.integral_breadth, 8, 4)})
    lines.push_back(l);
  open_window(G, "integration", std::string(fixfmt::trim_right(G.Graviel_Params.data_file(p).name)), 0.6, 0.05, 0.35,
              0.3, true);
  for (const auto& l : lines) {
    r.lines.push_back(fixfmt::pad(l, 80));
    window_line(G, "integration", r.lines.back(), black);
  }
  // One row per integration, in the order of the heading written by open_integration_file.
  if (G.Calc_State.integration_file_open)
    file_units::write_line(Integration_Unit,
                           fixfmt::F(G.Graviel_Params.X(i1, p), 10, 2) + fixfmt::F(G.Graviel_Params.X(i2, p), 10, 2) +
                               fixfmt::F(r.centroid, 10, 2) + fixfmt::F(r.left_background, 10, 2) +
                               fixfmt::F(r.right_background, 10, 2) + fixfmt::F(r.I, 15, 2) +
                               fixfmt::F(r.P, 15, 2) + fixfmt::F(r.N, 15, 2));
}

// Least-squares line through the flagged points. The vectors must be equally long, and a weighted
// fit needs a nonzero sig at each flagged point. When it returns false, the results passed by
// reference are unchanged.
bool line_fit(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& sig, const std::vector<bool>& flag, bool weighted,
              double& intercept, double& slope, double& sig_intercept, double& sig_slope,
              double& chi2) {
  const std::size_t n = x.size();
  int m = 0;
  double s = 0.0, sx = 0.0, sy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!flag[i]) continue;
    ++m;
    const double w = weighted ? 1.0 / (sig[i] * sig[i]) : 1.0;
    s += w, sx += w * x[i], sy += w * y[i];
  }
  // Three points are the minimum because the unweighted errors divide by m - 2: two points would
  // give 0 / 0.
  if (m < 3) return false;
  // Measuring x from its weighted mean separates the slope from the intercept. For (1,3), (2,5),
  // (3,7) the mean is 2, st2 is 2 and sty is 4, so the slope is 2 and the intercept (15 - 6 * 2) /
  // 3 = 1.
  const double sxoss = sx / s;
  double st2 = 0.0, sty = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!flag[i]) continue;
    const double t = weighted ? (x[i] - sxoss) / sig[i] : x[i] - sxoss;
    st2 += t * t;
    sty += weighted ? t * y[i] / sig[i] : t * y[i];
  }
  // All flagged points share one abscissa, so no slope can be defined.
  if (st2 == 0.0) return false;
  slope = sty / st2;
  intercept = (sy - sx * slope) / s;
  sig_intercept = std::sqrt((1.0 + sx * sx / (s * st2)) / s);
  sig_slope = std::sqrt(1.0 / st2);
  chi2 = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!flag[i]) continue;
    const double r = y[i] - intercept - slope * x[i];
    chi2 += weighted ? (r / sig[i]) * (r / sig[i]) : r * r;
  }
  // Without given deviations the formulas above assume a deviation of 1; the scatter of the
  // residuals, with m - 2 degrees of freedom, replaces it.
  if (!weighted) {
    const double sigdat = std::sqrt(chi2 / (m - 2));
    sig_intercept *= sigdat;
    sig_slope *= sigdat;
  }
  return true;
}

// Reports the fit as y = a.x + b and, for an ASS_plot, the size and strain derived from it. A
// slope of 2.5 gives a size of 400 and an intercept of 4 a strain of 4.00. Values below 1.0E-6,
// negative ones included, are reported as not calculated, which avoids dividing by zero or taking
// the root of a negative number.
void affichage_info_linear_fit(Graviel_Job& G, double intercept, double slope, double chi2) {
  const int q = G.Plot_State.num_file_on_screen;
  open_window(G, "linear_fit", "", 0.2, 0.0, 0.6, 0.3, false, true);  // in courier
  std::vector<std::string> lines{" ",
                                 " Microstructural data: linear fit",
                                 " --------------------------------",
                                 " ",
                                 "    Data file: " + std::string(fixfmt::trim_right(G.Graviel_Params.data_file(q).name)),
                                 " ",
                                 "      y = a.x + b",
                                 " ",
                                 "      a = " + fixfmt::F(slope, 10, 5),
                                 "      b = " + fixfmt::F(intercept, 10, 5),
                                 " ",
                                 "   Chi2 = " + fixfmt::F(chi2, 10, 6),
                                 " "};
  if (G.Menu_State.ASS_plot) {
    lines.push_back("    Apparent size and apparent strains are calculated from the Halder-Wagner approximation:");
    lines.push_back("    beta_f_star**2 = beta_f_star/app_size + 0.25*(app_strain*d_star)**2");
    lines.push_back(" ");
    lines.push_back(slope < 1.0E-6 ? " ===> Apparent size is not calculated: no size broadening"
                                   : " ===> Apparent size (A) = 1000./a   : " + fixfmt::F(1000.0 / slope, 8, 2));
    lines.push_back(intercept < 1.0E-6
                        ? " ===> Apparent strain   = 2.sqrt(b) : not calculated !"
                        : " ===> Apparent strain   = 2.sqrt(b) : " + fixfmt::F(2.0 * std::sqrt(intercept), 8, 2) + " E-04");
    lines.push_back(" ");
  }
  for (const auto& l : lines) window_line(G, "linear_fit", l, black);
}

namespace {

// The fitted line as the pattern after the last one: the abscissae of pattern q and 0, in
// increasing order, with their ordinates on the line, and its drawing record and flags.
void fitted_line(Graviel_Job& G, int q, int N, const std::vector<double>& xx, double a, double b) {
  // The caller must have checked that slot N exists and has room for n + 1 points. Npat is not
  // raised, so the line stays outside the pattern count.
  const int n = static_cast<int>(xx.size());
  std::vector<double> lx(xx);
  // Abscissa 0 makes the line reach its intercept: points at 3, 1, 2 give a line through 0, 1, 2,
  // 3.
  lx.push_back(0.0);
  std::sort(lx.begin(), lx.end());
  for (int i = 1; i <= n + 1; ++i) G.Graviel_Params.X(i, N) = lx[i - 1], G.Graviel_Params.Y(i, N) = b + a * lx[i - 1];
  G.Graviel_Params.nombre_de_points(N) = n + 1;
  G.Graviel_Params.data_file(N).name = "linear fit";
  // The line's own drawing record; the settings' records stay as the settings file gave them.
  Curve_Features& f = G.Graviel_Params.pattern(N);
  f.color = 255;
  // A store of fewer than four records has no entry 4: reading it would go beyond them.
  if (G.Graviel_Params.MaxCourbes >= 4) f.type = G.Graviel_Params.set_pattern(4).type;
  f.size = 0.0;
  f.style = 1;
  f.pen_width = G.Graviel_Params.pattern(q).pen_width;
  G.Graviel_Params.trace_pattern(N) = 1;
  G.Plot_State.sup = 1;
  G.Calc_State.plot_linear_fit = true;
}

}  // namespace

// Fits a line to the chosen points of the shown pattern, reports it, stores it as an extra pattern
// and has the patterns redrawn. A failed fit gives a message and stores or draws nothing.
void linear_fit(Graviel_Job& G) {
  if (G.Plot_State.Npat == 0) return;
  const int q = G.Plot_State.num_file_on_screen, N = G.Plot_State.Npat + 1;
  // No current pattern in the store: reading it would go beyond the store's patterns.
  if (q < 1 || q > G.Graviel_Params.MaxCourbes) return;
  const int n = G.Graviel_Params.nombre_de_points(q);
  // The fit flags are kept per point: make room for every point of the pattern.
  if (G.Graviel_Params.fit_point.extent(1) < n) G.Graviel_Params.fit_point = ksx::Array<Logical, 1>(std::max(n, G.Graviel_Params.MaxPoints));
  // With no dialog to ask, all points are fitted. Otherwise the flags are used as they stand once
  // the point dialog, if there is one, has run.
  const bool all = !G.Calc_State.calc_services.fit_all_points_dialog_box || G.Calc_State.calc_services.fit_all_points_dialog_box();
  if (all) {
    for (int i = 1; i <= n; ++i) G.Graviel_Params.fit_point(i) = 1;
  } else if (G.Calc_State.calc_services.fit_points_dialog_box) {
    G.Calc_State.calc_services.fit_points_dialog_box();
  }
  std::vector<double> xx(n), yy(n), sig_yy(n, 0.0);
  std::vector<bool> flag(n);
  for (int i = 1; i <= n; ++i) xx[i - 1] = G.Graviel_Params.X(i, q), yy[i - 1] = G.Graviel_Params.Y(i, q), flag[i - 1] = G.Graviel_Params.fit_point(i) != 0;
  double a = 0, b = 0, sa = 0, sb = 0, chi2 = 0;
  // line_fit returns the intercept before the slope, hence b before a and sb before sa. The zero
  // deviations in sig_yy are not read because the fit is unweighted.
  if (!line_fit(xx, yy, sig_yy, flag, false, b, a, sb, sa, chi2)) {
    calc_message(G, " ! The linear fit needs three chosen points at two abscissae at least !",
                 "Graviel message: ");
    return;
  }
  affichage_info_linear_fit(G, b, a, chi2);
  // The line is stored after the last pattern and has one point more than the current one: with
  // no slot after the last pattern, or a pattern that fills every row of the store, it would be
  // written beyond the store. The fit is then reported without its line; the current pattern
  // still takes its microstructure record and the patterns are drawn.
  if (N <= G.Graviel_Params.MaxCourbes && n + 1 <= G.Graviel_Params.X.extent(1)) fitted_line(G, q, N, xx, a, b);
  // This must follow fitted_line, which copies the pen width from the record replaced here.
  G.Graviel_Params.pattern(q) = G.Graviel_Params.MIC_pattern(q);
  // The patterns and the line are drawn over the picture in the window shown (its abscissa 0
  // does not widen it).
  if (G.Calc_State.calc_services.trace_patterns) G.Calc_State.calc_services.trace_patterns();
}

}  // namespace graviel
