// Derivative, conventional and Fourier smoothing of the shown pattern, change of wavelength and
// normalisation.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/curve_math.h"
#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/job/graviel_job.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "math/ksx_math_fft.h"
#include "text/file_names.h"

namespace graviel {

namespace {

constexpr double pi = 3.14159265358979323846;
const std::string ten_blanks(10, ' ');
constexpr int NWL_Unit = 71;  // unit of the re-expressed pattern file

// The title of the calculated curve: a text of 128 characters.
std::string curve_title(const std::string& t) { return t.substr(0, 128); }

// The pattern shown, when it is in the store (reading another would leave the pattern arrays).
bool shown(graviel::Graviel_Job& G, int& q) {
  q = G.Plot_State.num_file_on_screen;
  return q >= 1 && q <= G.Graviel_Params.MaxCourbes;
}

// The calculated-curve slot, when there is room for it: with a full store slot Npat+1 lies past
// the pattern arrays (a write out of range), and no curve is made.
bool curve_slot(graviel::Graviel_Job& G, int& N) {
  N = G.Plot_State.Npat + 1;
  return N <= G.Graviel_Params.MaxCourbes;
}

// The transform length of the filter: the smallest power of two, not below 2, that holds the n
// values followed by twice the window.
int filter_length(int n, double pts) {
  const int n_min = static_cast<int>(n + 2.0 * pts);
  int m = 2;
  while (m < n_min) m *= 2;
  return m;
}

}  // namespace

void calcul_derivative(Graviel_Job& G) {
  int q = 0, N = 0;
  if (!shown(G, q) || !curve_slot(G, N)) return;
  const int n = G.Graviel_Params.nombre_de_points(q);
  // Fewer than three points give fewer than two intervals: the step of the last point would be
  // read before the first one (a read out of range). No curve is made.
  if (n < 3) return;
  std::vector<double> x(n), y(n), y2(n), d(n);
  for (int i = 1; i <= n; ++i) x[i - 1] = G.Graviel_Params.X(i, q), y[i - 1] = G.Graviel_Params.Y(i, q);
  derivee_seconde(x.data(), y.data(), n, y2.data());
  const int m = n - 1;
  derivee_premiere(x.data(), y.data(), m, d.data(), y2.data());
  for (int i = 1; i <= m; ++i) G.Graviel_Params.X(i, N) = x[i - 1], G.Graviel_Params.Y(i, N) = d[i - 1];
  G.Graviel_Params.nombre_de_points(N) = m;
  name_calculated_curve(G, N, "derivative_curve");
  G.Calc_State.sup_comment = curve_title("! " + pattern_name(G, q) + " derivative_curve");
  G.Plot_State.sup = 1;
}

void calcul_smoothing(Graviel_Job& G) {
  int q = 0, N = 0;
  if (!shown(G, q)) return;
  G.Plot_State.click_on_ok = false;
  if (G.Calc_State.calc_services.dialog_box_enter_integer)
    G.Calc_State.calc_services.dialog_box_enter_integer(G.Plot_State.nb_iter, "iterations", 100);
  G.Plot_State.nb_iter = std::min(G.Plot_State.nb_iter, 100);
  if (!G.Plot_State.click_on_ok || G.Plot_State.nb_iter == 0) return;
  if (!curve_slot(G, N)) return;
  const int n = G.Graviel_Params.nombre_de_points(q);
  std::vector<double> y(n);
  for (int i = 1; i <= n; ++i) y[i - 1] = G.Graviel_Params.Y(i, q);
  smoothing_proc(y.data(), n, G.Plot_State.nb_iter);
  G.Plot_State.sup = 1;
  for (int i = 1; i <= n; ++i) G.Graviel_Params.X(i, N) = G.Graviel_Params.X(i, q), G.Graviel_Params.Y(i, N) = y[i - 1];
  G.Graviel_Params.nombre_de_points(N) = n;
  name_calculated_curve(G, N, "smoothed_curve");
  G.Calc_State.sup_comment =
      curve_title("! " + pattern_name(G, q) + " smoothed_curve with " + fixfmt::I(G.Plot_State.nb_iter, 2) + " iterations:");
  calc_log(G, ten_blanks + G.Calc_State.sup_comment);
}

void calcul_fourier_filtering(Graviel_Job& G) {
  int q = 0, N = 0;
  if (!shown(G, q)) return;
  G.Plot_State.click_on_ok = false;
  if (G.Calc_State.calc_services.dialog_box_enter_integer)
    G.Calc_State.calc_services.dialog_box_enter_integer(G.Calc_State.fourier_window, "points in window", 1000);
  G.Calc_State.fourier_window = std::min(G.Calc_State.fourier_window, 1000);
  if (!G.Plot_State.click_on_ok || G.Calc_State.fourier_window == 0) return;
  if (!curve_slot(G, N)) return;
  const int n = G.Graviel_Params.nombre_de_points(q);
  std::vector<double> work(4 * static_cast<std::size_t>(n), 0.0);
  for (int i = 1; i <= n; ++i) work[i - 1] = G.Graviel_Params.Y(i, q);
  const double pts = static_cast<double>(G.Calc_State.fourier_window);
  smooft(G, work.data(), 2 * n, pts, 4 * n);
  // A window too large for the pattern leaves the data unfiltered (the filter has said so): no
  // curve is stored, rather than twice the raw values shown as the filtered curve.
  if (filter_length(2 * n, pts) > 4 * n) {
    G.Plot_State.click_on_ok = false;
    return;
  }
  G.Plot_State.sup = 1;
  for (int i = 1; i <= n; ++i) G.Graviel_Params.X(i, N) = G.Graviel_Params.X(i, q), G.Graviel_Params.Y(i, N) = 2.0 * work[i - 1];
  G.Graviel_Params.nombre_de_points(N) = n;
  name_calculated_curve(G, N, "Fourier_smoothed_curve");
  G.Calc_State.sup_comment = curve_title("! " + pattern_name(G, q) + " smoothed_curve with a window of " +
                                        fixfmt::I(G.Calc_State.fourier_window, 2) + " points");
  calc_log(G, ten_blanks + G.Calc_State.sup_comment);
}

void smooft(Graviel_Job& G, double* y, int n, double pts, int nmax) {
  auto Y1 = [&](int i) -> double& { return y[i - 1]; };
  const int m = filter_length(n, pts);
  if (m > nmax) {
    const std::string text = " M is too big! ....m = " + fixfmt::I(m, 6) + "  Maximun: " + fixfmt::I(nmax, 6);
    calc_message(G, std::string(fixfmt::trim_right(text)), "Graviel message: ");
    return;
  }
  const double cst = (pts / m) * (pts / m);
  for (int i = n + 1; i <= m; ++i) Y1(i) = 0.0;
  const int m2 = m / 2;
  KSX_Math_FFT::realft(y, m2, 1);
  Y1(1) = Y1(1) / m2;
  double f = 1.0;
  for (int j = 1; j <= m2 - 1; ++j) {
    const int k = 2 * j + 1;
    if (std::fabs(f) > 1.0E-8) {
      f = (1.0 - cst * j * j) / m2;
      if (f <= 0.0) f = 0.0;
      Y1(k) *= f;
      Y1(k + 1) *= f;
    } else {
      Y1(k) = 0.0;
      Y1(k + 1) = 0.0;
    }
  }
  Y1(2) *= std::max(0.0, (1.0 - 0.25 * pts * pts) / m2);
  KSX_Math_FFT::realft(y, m2, -1);
}

void change_wave_length(Graviel_Job& G) {
  const int q = G.Plot_State.num_file_on_screen;
  if (q < 1 || q > G.Graviel_Params.MaxCourbes) return;
  if (G.Graviel_Params.longueur_d_onde(q) < 0.1) {
    G.Plot_State.click_on_ok = false;
    if (G.Calc_State.calc_services.select_longueurdonde) G.Calc_State.calc_services.select_longueurdonde(q);
    if (!G.Plot_State.click_on_ok || G.Graviel_Params.longueur_d_onde(q) < 0.1) return;
  }
  const int p = G.Plot_State.Npat + 1;
  // With every pattern slot taken there is no slot for the new pattern: its wavelength and points
  // would be written beyond the pattern tables (a write out of range).
  if (p > G.Graviel_Params.MaxCourbes) return;
  G.Plot_State.click_on_ok = false;
  if (G.Calc_State.calc_services.select_longueurdonde) G.Calc_State.calc_services.select_longueurdonde(p);
  if (!G.Plot_State.click_on_ok || G.Graviel_Params.longueur_d_onde(p) <= 0.1) {
    G.Plot_State.click_on_ok = false;
    return;
  }
  const double l0 = G.Graviel_Params.longueur_d_onde(q), l1 = G.Graviel_Params.longueur_d_onde(p);
  // The file name of q without its extension, then ".NWL": the last dot is that of the file's own
  // name, since one in a folder name would write the curve over a file of another name in
  // another folder (damage to another file).
  const std::string full(fixfmt::trim_right(G.Graviel_Params.data_file(q).name));
  const auto dot = file_names::last_dot(full);
  const std::string file = (dot != std::string::npos ? full.substr(0, dot) : full) + ".NWL";
  // A file that cannot be opened is said so and the command ends: going on, the points would be
  // written nowhere and the file announced as created (a failure reported as success).
  if (open_output_unit(G, NWL_Unit, file, file_units::Mode::Replace) != file_units::IO_OK) {
    calc_message(G, " => Error writing file: " + file + " (" + output_failure_reason(G, NWL_Unit) + ")",
                 "Graviel message: ");
    G.Plot_State.click_on_ok = false;
    return;
  }
  G.Plot_State.Npat = p;
  file_units::write_line(NWL_Unit, "! Powder Diffraction Pattern calculated from : " + full);
  file_units::write_line(NWL_Unit, "! Old wavelength: " + fixfmt::F(l0, 10, 5) + " \xC5");
  file_units::write_line(NWL_Unit, "! New wavelength: " + fixfmt::F(l1, 10, 5) + " \xC5");
  int kept = 0;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(q); ++i) {
    const double s = std::sin(G.Graviel_Params.X(i, q) * pi / 360.0) * l1 / l0;
    if (s * s >= 1.0) continue;
    const double t = 2.0 * std::atan(s / std::sqrt(1.0 - s * s)) * 180.0 / pi;
    file_units::write_line(NWL_Unit, fixfmt::F(t, 15, 5) + fixfmt::F(G.Graviel_Params.Y(i, q), 15, 5));
    ++kept;
    G.Graviel_Params.X(kept, p) = t;
    G.Graviel_Params.Y(kept, p) = G.Graviel_Params.Y(i, q);
  }
  G.Graviel_Params.nombre_de_points(p) = kept;
  // The full name as well as the short one: the slot would keep the name of a pattern loaded
  // there before, which the centroid window and the savers would give as this one's (a plainly
  // wrong name).
  G.Graviel_Params.data_file(p).name = G.Graviel_Params.data_file(p).title = "new_wave_length";
  G.Graviel_Params.data_file(p).format = 1;
  // The new pattern is selected: a slot left deselected by an earlier read would keep it off the
  // plot that counts it among the drawn ones, the command's own result not shown (plainly wrong).
  G.Graviel_Params.trace_pattern(p) = 1;
  G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
  // A write that fails at the close is said so too, for the same reason as a failed opening.
  if (file_units::close(NWL_Unit) != file_units::IO_OK) {
    calc_message(G, " => Error writing file: " + file + " (" + output_failure_reason(G, NWL_Unit) + ")",
                 "Graviel message: ");
    return;
  }
  G.Calc_State.info_text = (file + " has been created ").substr(0, 256);  // the message text of 256 characters
  calc_message(G, std::string(fixfmt::trim_right(G.Calc_State.info_text)), "Graviel message: ");
}

void data_normalization(Graviel_Job& G) {
  double rate = 100.0;
  std::optional<std::vector<std::string>> texts;
  if (G.Calc_State.calc_services.fields_dialog)
    texts = G.Calc_State.calc_services.fields_dialog(
        "", {{"Enter normalization rate: [100]:", calc_field_text(rate)}});
  G.Plot_State.click_on_ok = false;
  if (texts && !texts->empty()) {
    std::string t = (*texts)[0];
    if (fixfmt::trim_right(t).empty()) t = "1.";
    // One free-format read of a real: the field's first item.
    G.Plot_State.ier = 0;
    std::vector<double> v;
    if (!read_numbers(t, 1, v)) {
      G.Plot_State.ier = 1;
      return;
    }
    rate = v[0];
    if (rate < G.Plot_State.eps) rate = 100.0;
    for (int k = 1; k <= G.Plot_State.Npat + G.Plot_State.sup && k <= G.Graviel_Params.MaxCourbes; ++k) {
      if (!G.Graviel_Params.trace_pattern(k) || G.Graviel_Params.nombre_de_points(k) < 1) continue;
      double ymax = G.Graviel_Params.Y(1, k);
      for (int i = 2; i <= G.Graviel_Params.nombre_de_points(k); ++i) ymax = std::max(ymax, G.Graviel_Params.Y(i, k));
      if (ymax == 0.0) continue;  // a flat zero pattern: rate/0 would fill it with NaN (a division by zero)
      const double f = rate / ymax;
      const bool scale_sigma = G.Data_Import.keep_sigmas && !G.Graviel_Params.sigma.empty() && G.Graviel_Params.sigma(k) && !G.Graviel_Params.sigY.empty();
      for (int i = 1; i <= G.Graviel_Params.nombre_de_points(k); ++i) {
        G.Graviel_Params.Y(i, k) *= f;
        if (scale_sigma) G.Graviel_Params.sigY(i, k) *= f;
      }
    }
    calc_log(G, ten_blanks + " ===> normalization_rate: " + fixfmt::F(rate, 10, 4));
    G.Plot_State.click_on_ok = true;
  }
  if (G.Calc_State.calc_services.calcul_extrema) G.Calc_State.calc_services.calcul_extrema();
  G.Plot_State.user_zoom_ymax = G.Plot_State.zoom_Ymax;
  G.Plot_State.user_zoom_ymin = G.Plot_State.zoom_Ymin;
}

}  // namespace graviel
