// Profile fitting of the plotting program (corvek.h).
#include "graviel/fit/corvek.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/resolution.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/dialogs/resolution_commands.h"
#include "graviel/dialogs/resolution_dialogs.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "peak_fitting/ksx_peak_fitting.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

namespace {

namespace PF = KSX_Peak_Fitting;
using fixfmt::F;

// Degrees in one radian. Angles here are in degrees and std::tan and std::cos take radians: a
// 2theta of 60 gives theta = 60 / 2 / 57.29578 = 0.5236.
constexpr double Rad = 57.29578;

void log_line(Graviel_Job& G, const std::string& s) {
  if (G.Plot_State.log_file) write_log_file(G, s);
}

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
}

// The upper bound is raised to 1 because std::clamp needs low <= high: with no pattern loaded the
// result is 1, and with Npat = 3 a screen number of 7 gives 3.
int current_pattern(graviel::Graviel_Job& G) { return std::clamp(G.Plot_State.num_file_on_screen, 1, std::max(1, G.Plot_State.Npat)); }

// The path without the extension of its file part.
std::string base_of(const std::string& path) {
  // The last extension alone is dropped: "/data/run.1.dat" gives "/data/run.1", to which the fit
  // adds "_pf.out", ".CVX" and ".NEW".
  const std::filesystem::path p(trim(path));
  return (p.parent_path() / p.stem()).string();
}

// The first unit from 10 to 499 with no file connected, or -1 when all are taken. The unit is not
// reserved, so the caller opens it at once, after testing for -1.
int free_unit() {
  for (int u = 10; u < 500; ++u)
    if (!file_units::is_connected(u)) return u;
  return -1;
}

// The resolution of the current pattern: the diffractometer dialog when none was chosen.
bool resolution_chosen(Graviel_Job& G) {
  const int q = current_pattern(G);
  // The index is tested against the array's extent before each access; an entry of 0 means that no
  // resolution was chosen.
  const bool slot = q <= G.Graviel_Params.my_diffracto.extent(1);
  if (slot && G.Graviel_Params.my_diffracto(q) != 0) return true;
  dialog_box_diffractometer(G);
  // The dialog returns nothing, so the entry is read again: still 0 makes the caller give up the
  // fit.
  return slot && G.Graviel_Params.my_diffracto(q) != 0;
}

// FWHM of the modified Caglioti law of the resolution entries at 2theta (0.1 when not real).
double caglioti_fwhm(graviel::Graviel_Job& G, double two_theta) {
  const double th = two_theta / 2.0 / Rad, t = std::tan(th);
  // The squared width, U tan² + V tan + W + Z / cos, from entries 4 to 7. With 0.04, 0, 0.01 and 0
  // at 2theta = 90 the tangent is 1, s is 0.05 and the width 0.2236. Some sets of entries make s
  // negative, hence the test before the root.
  const double s = (fit_parameter(G, 4) * t + fit_parameter(G, 5)) * t + fit_parameter(G, 6) + fit_parameter(G, 7) / std::cos(th);
  return s > 0.0 ? std::sqrt(s) : 0.1;
}

// Background of the two points at x.
double background_at(Graviel_Job& G, double x) {
  const auto& b = G.Corvek.peak_fit.Fit_Settings.background;
  // The line also extends beyond the two points. Points (20, 100) and (40, 200) give 125 at x =
  // 25; equal abscissae would divide by zero, so the left ordinate is returned.
  return b[1].x != b[0].x ? b[0].y + (x - b[0].x) * (b[1].y - b[0].y) / (b[1].x - b[0].x) : b[0].y;
}

// The width of the peak of pattern p at x read from the points where the counts fall below half
// the net height on either side; 0 when a side is not found.
double half_height_width(Graviel_Job& G, int p, double x, double net) {
  const int n = G.Graviel_Params.nombre_de_points(p);
  // The search stops at the first point at or beyond x, or at the last point, and relies on
  // abscissae that increase.
  int i = 1;
  while (i < n && G.Graviel_Params.X(i, p) < x) ++i;
  // The background is taken at each point's own abscissa, so a sloping background does not shift
  // the half-height level.
  auto above = [&](int j) { return G.Graviel_Params.Y(j, p) - background_at(G, G.Graviel_Params.X(j, p)) > 0.5 * net; };
  int lo = i, hi = i;
  while (lo > 1 && above(lo)) --lo;
  while (hi < n && above(hi)) ++hi;
  // Reaching an end of the pattern means the half height was not crossed there. lo == hi means the
  // starting point itself was not above half height, so neither walk moved.
  if (lo == 1 || hi == n || lo == hi) return 0.0;
  return G.Graviel_Params.X(hi, p) - G.Graviel_Params.X(lo, p);
}

// Start values of picked or searched peaks: their heights above the background become
// integrated intensities of the resolution's width; the per-peak position, intensity, width and
// eta are refined, the backgrounds too, with the profile held, for at least 30 cycles.
void hold_profile_refine_background(PF::Peak_Fit_Settings& s) {
  s.profile_flags = {0, 0, 0, 0, 0, 0};
  s.background_flags = {1, 1};
  // The cycle count is a minimum: 10 becomes 30, 50 stays.
  s.cycles = std::max(s.cycles, 30);
}

// The height of a peak above the background line, at least 1.
double net_height(Graviel_Job& G, const PF::Fit_Peak_Record& k) { return std::max(k.height - background_at(G, k.position), 1.0); }

// The resolution's width, or the width read from the data when that lies within a factor 4 of it:
// the FWHM shift starts at the difference.
void cw_start_values(Graviel_Job& G, int p) {
  auto& s = G.Corvek.peak_fit.Fit_Settings;
  // The four resolution entries, then a starting eta of 0.5 and a last term of 0. They are held
  // during the fit, so each peak's own shifts take up the differences.
  s.profile = {fit_parameter(G, 4), fit_parameter(G, 5), fit_parameter(G, 6), fit_parameter(G, 7), 0.5, 0.0};
  hold_profile_refine_background(s);
  for (int r = 0; r < s.peak_count; ++r) {
    PF::Fit_Peak_Record& k = G.Corvek.peak_fit.Fit_Peak_Table[r];
    // Must be read before height is overwritten below: until then the field holds the height of
    // the peak top with the background included, afterwards the integrated intensity. This is why
    // a fit from earlier results does not pass through here again.
    const double net = net_height(G, k);
    const double resolution = caglioti_fwhm(G, k.position), seen = half_height_width(G, p, k.position, net);
    // With a resolution of 0.1 a seen width of 0.3 is kept, while 0.5 is replaced by 0.1. A width
    // of 0, the answer when a side was not found, also falls back on the resolution.
    const double H = seen > 0.25 * resolution && seen < 4.0 * resolution ? seen : resolution;
    // Height times width times a shape constant gives the area of the first line, and 1 + ratio
    // adds the second line. A net height of 1000 with H = 0.1 and a ratio of 0.5 gives 1000 * 0.1
    // * 1.3171 * 1.5 = 197.6.
    k.height = net * H * 1.3171 * (1.0 + s.ratio);
    k.width = H - resolution;
    k.eta_shift = 0.0;
    // Position, intensity, width shift and eta shift are refined. A constant-wavelength peak has
    // four parameters, so the last two flags stay 0.
    k.refine = {1, 1, 1, 1, 0, 0};
  }
}

// The time-of-flight counterpart of cw_start_values: widths come from the coefficients of the IRF
// file and are not read from the data, so the pattern number is not needed.
void tof_start_values(Graviel_Job& G) {
  auto& s = G.Corvek.peak_fit.Fit_Settings;
  const Irf_Values& v = G.Resolution_File.irf_values;
  const Irf_Tof_Fit& t = G.Resolution_File.irf_tof_fit;
  s.d_to_tof = t.Dtt1;
  // Alpha and beta must be positive because the intensity below divides by them; missing or
  // negative values become 0.1 and 0.05.
  s.profile = {v.Alpha0 > 0.0 ? v.Alpha0 : 0.1, v.Beta0 > 0.0 ? v.Beta0 : 0.05, t.Sig2, t.Sig1, t.Sig0, 0.0};
  hold_profile_refine_background(s);
  for (int r = 0; r < s.peak_count; ++r) {
    PF::Fit_Peak_Record& k = G.Corvek.peak_fit.Fit_Peak_Table[r];
    const double net = net_height(G, k);
    // Position over the d-to-TOF coefficient gives the d spacing. A coefficient of 0 leaves d at 0
    // here, and run_peak_fit then refuses the fit with a message.
    const double d = s.d_to_tof > 0.0 ? k.position / s.d_to_tof : 0.0;
    // The variance Sig2 d⁴ + Sig1 d² + Sig0, at least 1 so that the root below is real. With Sig1
    // = 100, the others 0 and d = 2, it is 400, a sigma of 20.
    const double var = std::max((s.profile[2] * d * d + s.profile[3]) * d * d + s.profile[4], 1.0);
    // The area is the height times the sum of a Gaussian term and the decay lengths of the two
    // exponentials. For a sigma of 20, alpha 0.1 and beta 0.05 the factor is 50.1 + 10 + 20 =
    // 80.1.
    k.height = net * (2.5066 * std::sqrt(var) + 1.0 / s.profile[0] + 1.0 / s.profile[1]);
    k.width = k.alpha_shift = k.beta_shift = k.eta_shift = 0.0;
    // Position, intensity and the sigma2 shift are refined; the alpha, beta and eta shifts are
    // held at 0.
    k.refine = {1, 1, 1, 0, 0, 0};
  }
}

// The wavelengths of a constant-wavelength fit: the program's two lines and their ratio, a
// single line when they are equal.
void cw_wavelengths(Graviel_Job& G) {
  Settings_Block& S = G.Settings;
  auto& s = G.Corvek.peak_fit.Fit_Settings;
  // A first wavelength that is not positive is replaced by the one stored with the current
  // pattern.
  s.lambda1 = S.alpha1 > 0.0 ? S.alpha1 : G.Graviel_Params.longueur_d_onde(current_pattern(G));
  const bool doublet =
      S.alpha2 > 0.0 && std::abs(S.alpha2 - S.alpha1) > 1e-6 && S.ratio_I > 0.0;
  s.lambda2 = doublet ? S.alpha2 : s.lambda1;
  // A ratio of 0 also makes the factor 1 + ratio in cw_start_values equal to 1, so the wavelengths
  // have to be laid before the start values.
  s.ratio = doublet ? S.ratio_I : 0.0;
  s.ratio_flag = 0;
}

// The peaks of the automatic search and its range (two background points at its ends).
bool start_from_peak_search(Graviel_Job& G) {
  const Fit_Start_Values& f = G.Calc_State.fit_start;
  // At least one background value is needed, as front(), back() and the index 9 + nb - 1 below
  // rely on it; an empty or reversed range is refused too.
  if (G.Calc_State.npeak < 1 || f.fit_nb_background < 1 || f.fit_x_max <= f.fit_x_min) {
    message(G, "No peak to fit: run the peak search first !");
    return false;
  }
  PF::Reset_Peak_Fit_Table(G.Corvek.peak_fit);
  auto& s = G.Corvek.peak_fit.Fit_Settings;
  const int nb = f.fit_nb_background;
  // From index 9 on, fit_param holds the nb background ordinates, then four values a peak. The
  // first and last background points alone define the line; those between are not used.
  const double bx1 = f.fit_background_x.front(), by1 = f.fit_param[9];
  const double bx2 = f.fit_background_x.back(), by2 = f.fit_param[9 + nb - 1];
  auto line = [&](double x) { return bx2 != bx1 ? by1 + (x - bx1) * (by2 - by1) / (bx2 - bx1) : by1; };
  // The two background points are moved along the line to the ends of the range, because
  // run_peak_fit takes their abscissae as the limits of the fit.
  s.background[0] = {f.fit_x_min, line(f.fit_x_min), true};
  s.background[1] = {f.fit_x_max, line(f.fit_x_max), true};
  const int n = std::min(G.Calc_State.npeak, PF::Max_Fit_Peaks);
  for (int k = 0; k < n; ++k) {
    // With nb = 2 the first peak starts at index 11 and the second at 15.
    const std::size_t j = static_cast<std::size_t>(9 + nb + 4 * k);
    // A parameter list that is too short ends the loop; peak_count then covers the peaks already
    // copied.
    if (j + 1 >= f.fit_param.size()) break;
    G.Corvek.peak_fit.Fit_Peak_Table[k].position = f.fit_param[j];
    // The search gives the height above the background. The line is added since net_height
    // subtracts it again, as it does for peaks picked with the mouse.
    G.Corvek.peak_fit.Fit_Peak_Table[k].height = f.fit_param[j + 1] + line(f.fit_param[j]);
    s.peak_count = k + 1;
  }
  if (f.fit_mode == 1) {
    s.lambda1 = f.fit_lambda1, s.lambda2 = f.fit_lambda2, s.ratio = f.fit_param[0] > 0.0 ? f.fit_param[0] : 0.5;
  } else {
    // Single peaks: one wavelength.
    cw_wavelengths(G);
    // cw_wavelengths may have laid a doublet, so these two values are put back to a single line.
    s.lambda2 = s.lambda1;
    s.ratio = 0.0;
  }
  return s.peak_count > 0;
}

// The points of pattern p: abscissae, counts and variances (the squared sigmas when the pattern
// has them, else the counts themselves).
void pattern_points(Graviel_Job& G, int p, std::vector<double>& x, std::vector<double>& y, std::vector<double>& var) {
  const int n = G.Graviel_Params.nombre_de_points(p);
  // Without keep_sigmas the sigmas are read from column 1 whatever the pattern; with it each
  // pattern has its own column.
  const int col = G.Data_Import.keep_sigmas ? p : 1;
  const bool sig = p <= G.Graviel_Params.sigma.extent(1) && G.Graviel_Params.sigma(p) && col <= G.Graviel_Params.sigY.extent(2);
  for (int i = 1; i <= n; ++i) {
    x.push_back(G.Graviel_Params.X(i, p));
    y.push_back(G.Graviel_Params.Y(i, p));
    const double s = sig && i <= G.Graviel_Params.sigY.extent(1) ? G.Graviel_Params.sigY(i, col) : 0.0;
    // The floor of 1 keeps the variance above zero: a sigma of 3 gives 9, while a point without a
    // sigma gives 1 for 0 counts and 50 for 50 counts.
    var.push_back(s > 0.0 ? s * s : std::max(G.Graviel_Params.Y(i, p), 1.0));
  }
}

bool ask_continue(graviel::Graviel_Job& G) {
  // When this hook is set it answers in place of the message box.
  if (G.Corvek.Ask_Continue_Corvek) return G.Corvek.Ask_Continue_Corvek();
  return push_kit::Message_Box("Convergence not reached!. Do you want continue?", "Graviel message:",
                               platform::Buttons_Yes_No, platform::Icon_Question) == platform::Answer_Yes;
}

// One fitted peak as written in the last columns of the CVX file. run_peak_fit fills it after the
// cycles: position and intensity from the parameter vector, width and eta from Peak_Shape.
struct Fitted_Peak {
  double position = 0.0, intensity = 0.0, fwhm = 0.0, eta = 0.0;
};

// The fitted range and peaks in the layout of the profile readers' format 100.
std::string write_cvx(Graviel_Job& G, const std::string& name, const Pik_Header& h, const std::string& data, const PF::Fit_Work& work,
                      const std::vector<Fitted_Peak>& peaks) {
  const auto& v = G.Corvek.peak_fit.Fit_State.pv;
  // Index of the first of the two background values in the parameter vector. The peaks follow
  // directly, at 8 for time of flight and 11 for constant wavelength, as run_peak_fit reads them.
  const int bg = h.tof ? 6 : 9;
  const double x1 = G.Corvek.peak_fit.Fit_Settings.background[0].x, x2 = G.Corvek.peak_fit.Fit_Settings.background[1].x;
  double top = 0.0;
  for (double y : work.y) top = std::max(top, y);
  // The ordinate of the peak marks, below zero by 5% of the highest observed count: a top of 2000
  // puts them at -100.
  const double posr = -0.05 * top;
  // Peaks share the rows of the points, one a row, so no more peaks than points can be written: 7
  // peaks over 5 points give 5.
  const int n = work.size(), m = std::min(static_cast<int>(peaks.size()), n);
  std::vector<std::string> lines;
  auto w = [&lines](const std::string& s) { lines.push_back(s); };
  // The reload reads the data file and its format after the ":" of the first two lines; the
  // profile reader takes line 1 as the title and does not use lines 2 to 4.
  w("Data file : " + data);
  w("Format    : " + std::to_string(h.format));
  w("Title     : " + h.title);
  w(h.tof ? "d to TOF  : " + F(G.Corvek.peak_fit.Fit_Settings.d_to_tof, 12, 4)
          : "Wavelength: " + F(G.Corvek.peak_fit.Fit_Settings.lambda1, 10, 6) + F(G.Corvek.peak_fit.Fit_Settings.lambda2, 10, 6));
  w("Number of points: " + std::to_string(n));
  w("Number of peaks : " + std::to_string(m));
  w(std::string(h.tof ? "       TOF" : "    2Theta") +
    "      Yobs     Ycalc Yobs-Ycalc    Backg  Bragg_pos     Posr  Integr_int    FWHM     Eta");
  for (int i = 0; i < n; ++i) {
    // The fraction of the range covered, 0 at the left background point and 1 at the right one,
    // used to interpolate between the two refined background values.
    const double s = x2 != x1 ? (work.x[i] - x1) / (x2 - x1) : 0.0;
    const double b = v[bg] + s * (v[bg + 1] - v[bg]);
    std::string line = F(work.x[i], 10, 4) + F(work.y[i], 10, 2) + F(work.yc[i], 10, 2) + F(work.y[i] - work.yc[i], 10, 2) +
                       F(b, 10, 2);
    // Rows after the last peak end with the background column.
    if (i < m) {
      const Fitted_Peak& p = peaks[static_cast<std::size_t>(i)];
      line += F(p.position, 10, 4) + F(posr, 10, 2) + " " + F(p.intensity, 10, 2) + F(p.fwhm, 8, 4) + F(p.eta, 8, 4);
    }
    w(line);
  }
  return write_fit_file(G, name, lines);
}

// Shows the CVX file of the fit in place of the patterns.
void show_cvx(Graviel_Job& G, const std::string& name) {
  // The pattern counts return to zero before the reader is called, since the CVX file replaces the
  // patterns.
  G.Plot_State.Npat = 0;
  G.Plot_State.nb_pattern_to_plot = 0;
  G.Plot_State.sup = 0;
  G.Plot_State.Num_file_format = 100;
  G.Plot_State.current_file_name = name;
  lecture_rietveld_file(G);
  // The type flags below are set after a successful read; a failed one returns without drawing.
  if (!G.Plot_State.Lecture_ok) return;
  G.Plot_State.file_type.CVX = true;
  G.Plot_State.prof_fit_type.Corvek = true;
  G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.sup_file = G.Plot_State.Npat + 1 < G.Graviel_Params.MaxCourbes ? 1 : 0;
  dessin(G);
  modification_menus(G);
}

}  // namespace

// Control runs from the pattern's points to the parameter vector, the cut to the range, the
// checks, the listing with its cycles, then the CVX and NEW files. The settings and peak table
// must be laid before the call. The first failure ends the run and its message is returned.
std::string run_peak_fit(Graviel_Job& G, bool tof, const Pik_Header& h, const std::string& data, const std::string& base, int p,
                         bool batch) {
  std::vector<double> x, y, var;
  pattern_points(G, p, x, y, var);
  if (tof)
    PF::tof_diffraction::Lay_TOF_Vector(G.Corvek.peak_fit), PF::tof_diffraction::Prepare_TOF_Run(G.Corvek.peak_fit);
  else
    PF::cw_diffraction_pv::Lay_CW_Vector(G.Corvek.peak_fit), PF::cw_diffraction_pv::Prepare_CW_Run(G.Corvek.peak_fit);
  const auto& s = G.Corvek.peak_fit.Fit_Settings;
  PF::Fit_Work work = PF::Work_Points(x, y, var, static_cast<int>(x.size()), s.background[0].x, s.background[1].x);
  if (work.size() == 0) return "No point of the pattern lies inside the fitted range!";
  if (tof && s.d_to_tof == 0.0) return "The d to TOF coefficient is 0: type it or load an IRF file!";
  const int npk = PF::Used_Peak_Count(G.Corvek.peak_fit);
  // The three results are checked before the first is written: a refused .CVX or .NEW (a file
  // of the run, or a folder of its name) would otherwise end the fit after its listing had
  // replaced the older one.
  for (const std::string& name : {base + "_pf.out", base + ".CVX", base + ".NEW"}) {
    if (const std::string clash = output_clash_text(G, name); !clash.empty())
      return " => Error writing file: " + name + " (" + clash + ")";
    if (const std::string refused = file_units::replace_refusal(name); !refused.empty())
      return " => Error writing file: " + name + " (" + refused + ")";
  }
  G.Corvek.fit_out_file = base + "_pf.out";
  const int lun = free_unit();
  if (lun < 0 || open_output_unit(G, lun, G.Corvek.fit_out_file, file_units::Mode::Replace) != file_units::IO_OK)
    return " => Error writing file: " + G.Corvek.fit_out_file + " (" + output_failure_reason(G, lun) + ")";
  const std::string subtitle = "              (peak fitting of graviel)";
  // A batch run never waits on a question: a fit that has not converged ends with its cycles.
  const std::function<bool()> go_on = batch ? std::function<bool()>() : std::function<bool()>([&G] { return ask_continue(G); });
  if (tof) {
    PF::tof_diffraction::Write_TOF_Listing(G.Corvek.peak_fit, lun, h.title, subtitle, npk);
    PF::tof_diffraction::Run_TOF_Cycles(G.Corvek.peak_fit, work, lun, go_on);
  } else {
    PF::cw_diffraction_pv::Write_CW_Listing(G.Corvek.peak_fit, lun, h.title, subtitle, npk);
    PF::cw_diffraction_pv::Run_CW_Cycles(G.Corvek.peak_fit, work, lun, go_on);
  }
  if (file_units::close(lun) != file_units::IO_OK)
    return " => Error writing file: " + G.Corvek.fit_out_file + " (" + file_units::failure_reason(lun) + ")";
  std::vector<Fitted_Peak> peaks;
  const auto& v = G.Corvek.peak_fit.Fit_State.pv;
  for (int k = 0; k < npk; ++k) {
    Fitted_Peak f;
    // Index of the first value of peak k: the profile part and two background values come first,
    // then six values a peak for time of flight or four for constant wavelength. For k = 2 that is
    // 20 or 19.
    const int b = tof ? 8 + 6 * k : 11 + 4 * k;
    f.position = v[b];
    f.intensity = v[b + 1];
    if (tof)
      PF::tof_diffraction::Peak_Shape(G.Corvek.peak_fit, k, f.fwhm, f.eta);
    else
      PF::cw_diffraction_pv::Peak_Shape(G.Corvek.peak_fit, k, f.fwhm, f.eta);
    peaks.push_back(f);
  }
  G.Corvek.fit_cvx_file = base + ".CVX";
  std::string error = write_cvx(G, G.Corvek.fit_cvx_file, h, data, work, peaks);
  // The results go back to the settings and table before Write_PIK_File, which writes from them;
  // write_cvx has read the vector itself. This step runs even when the CVX file failed.
  if (tof)
    PF::tof_diffraction::Store_TOF_Results(G.Corvek.peak_fit);
  else
    PF::cw_diffraction_pv::Store_CW_Results(G.Corvek.peak_fit);
  G.Corvek.fit_new_file = base + ".NEW";
  // The NEW file is written when the CVX file succeeded, so the message returned is that of the
  // first failure.
  if (error.empty()) error = Write_PIK_File(G, G.Corvek.fit_new_file, h);
  if (!error.empty()) return error;
  log_line(G, " => Profile fitting: " + G.Corvek.fit_cvx_file + " (chi2:" + F(G.Corvek.peak_fit.Fit_Chi2, 12, 4) + ")");
  if (!batch) show_cvx(G, G.Corvek.fit_cvx_file);
  return "";
}

namespace {

// Fits pattern p with the settings and table laid before; the files go to base.*.
bool run_fit(Graviel_Job& G, bool tof, const Pik_Header& h, const std::string& data, const std::string& base, int p) {
  const std::string error = run_peak_fit(G, tof, h, data, base, p, false);
  if (!error.empty()) message(G, error);
  return error.empty();
}

// A data file named in a .PIK file: as written, else beside the .PIK file.
std::string data_path(const std::string& pik, const std::string& data) {
  const std::filesystem::path d(data);
  // A relative name that exists from the current directory wins. Otherwise "scan.dat" named in
  // "/work/a.pik" becomes "/work/scan.dat", whose existence is left to the reader to find out.
  if (d.is_absolute() || std::filesystem::exists(d)) return data;
  return (std::filesystem::path(pik).parent_path() / d).string();
}

// Lays the settings and peaks from the first source that applies: a .PIK/.NEW file, the last fit,
// the peak search, or a finished mouse selection. With none of them it starts the mouse selection
// and returns; the closing right click in corvek_click then calls it again.
void corvek_procedure(Graviel_Job& G, bool tof) {
  Pik_Header h;
  std::string base, data;
  int p = current_pattern(G);
  if (G.Corvek.fit_from_pik) {
    const std::optional<std::string> chosen = push_kit::Open_File_Dialog(
        "Select a profile fitting input file (.PIK/.NEW):", "Profile fitting input files|*.PIK;*.NEW", G.Corvek.pik_file_name);
    if (!chosen || trim(*chosen).empty()) return;
    G.Corvek.pik_file_name = trim(*chosen);
    const std::string error = Read_PIK_File(G, G.Corvek.pik_file_name, h);
    if (!error.empty()) {
      message(G, error);
      return;
    }
    if (h.tof != tof) {
      message(G, std::string("The file ") + G.Corvek.pik_file_name + " is not a " + (tof ? "time-of-flight" : "constant-wavelength") +
              " profile fitting file !");
      return;
    }
    // Header, settings and table are copied before lecture_fichier and put back after it, so the
    // fit uses the values of the .PIK file whatever the reading does to them.
    const Pik_Header keep = h;
    const auto settings = G.Corvek.peak_fit.Fit_Settings;
    const auto table = G.Corvek.peak_fit.Fit_Peak_Table;
    G.Plot_State.Num_file_format = h.format;
    data = data_path(G.Corvek.pik_file_name, h.data_file);
    G.Calc_Commands.fit_file_name = data;
    G.Calc_Commands.fit_file_format = h.format;
    G.Plot_State.current_file_name = data;
    lecture_fichier(G);
    if (!G.Plot_State.Lecture_ok || G.Plot_State.Npat < 1) return;
    G.Corvek.peak_fit.Fit_Settings = settings, G.Corvek.peak_fit.Fit_Peak_Table = table;
    h = keep;
    // The last pattern loaded is the one fitted, and it becomes the current pattern.
    p = G.Plot_State.Npat;
    G.Plot_State.num_file_on_screen = p;
    // The file carries its own resolution.
    if (p <= G.Graviel_Params.my_diffracto.extent(1)) G.Graviel_Params.my_diffracto(p) = 8;
    base = base_of(G.Corvek.pik_file_name);
  } else {
    // The name and format kept for the fit come first; when empty or 0, those of the pattern and
    // of the last format read are used.
    h.data_file = trim(G.Calc_Commands.fit_file_name.empty() ? G.Graviel_Params.data_file(p).name : G.Calc_Commands.fit_file_name);
    h.format = G.Calc_Commands.fit_file_format != 0 ? G.Calc_Commands.fit_file_format : G.Plot_State.Num_file_format;
    h.title = trim(G.Graviel_Params.data_file(p).title);
    h.tof = tof;
    data = h.data_file;
    if (G.Corvek.corvek_again) {
      // The values of the last fit, on the observed profile of its file.
      p = 1;
      // The base comes from the last CVX file, so "run.CVX" gives "run" again and the new results
      // replace the previous ones.
      base = base_of(G.Corvek.fit_cvx_file.empty() ? h.data_file : G.Corvek.fit_cvx_file);
      if (PF::Used_Peak_Count(G.Corvek.peak_fit) == 0) {
        message(G, "No peak to fit: run the peak search first !");
        return;
      }
    } else {
      if (G.Plot_State.peak_search) {
        if (!start_from_peak_search(G)) return;
      } else if (G.Corvek.corvek_selected_point < 2 || G.Corvek.peak_fit.Fit_Settings.peak_count < 1 || !G.Corvek.peak_fit.Fit_Settings.background[1].defined) {
        // Reached when no complete selection exists: fewer than two points taken, no peak, or no
        // right background point. The table is emptied so that nothing of an earlier selection
        // remains.
        PF::Reset_Peak_Fit_Table(G.Corvek.peak_fit);
        start_mouse_selection(G);
        return;
      }
      // The start values are computed from the resolution entries, so a resolution is needed
      // before them.
      if (!resolution_chosen(G)) return;
      if (tof) {
        // A coefficient of 0 means there is no usable one yet, so an IRF file is asked for; if it
        // is still 0, run_peak_fit returns the message.
        if (G.Resolution_File.irf_tof_fit.Dtt1 == 0.0) select_irf_file(G, "fit");
        tof_start_values(G);
      } else {
        // After a peak search the wavelengths were already laid by start_from_peak_search; laying
        // them again could turn its single line into a doublet.
        if (!G.Plot_State.peak_search) cw_wavelengths(G);
        cw_start_values(G, p);
      }
      base = base_of(h.data_file);
    }
  }
  // Taken before the fit, because show_cvx sets Num_file_format to 100.
  G.Corvek.itype = G.Plot_State.Num_file_format;
  run_fit(G, tof, h, data, base, p);
}

// Clicks of the fit's peak selection.
void corvek_click(Graviel_Job& G, bool tof, int event, double fx, double fy) {
  if (event == Mouse_Move) {
    affichage_coordonnees(G, fx, fy);
    return;
  }
  if (event != Mouse_Left_Click && event != Mouse_Right_Click) return;
  double x = 0, y = 0;
  // The pointer position is converted to plot coordinates, the units in which background points
  // and peaks are stored.
  get_position_curseur(G, "X", fx, x);
  get_position_curseur(G, "Y", fy, y);
  auto& s = G.Corvek.peak_fit.Fit_Settings;
  if (event == Mouse_Left_Click) {
    // Left clicks outside the axes are ignored and do not count as points.
    if (x < G.Plot_Driver.first_X || x > G.Plot_Driver.last_X || y < G.Plot_Driver.first_y || y > G.Plot_Driver.last_y) return;
    if (G.Corvek.corvek_selected_point == 0) {
      PF::Reset_Peak_Fit_Table(G.Corvek.peak_fit);
      s.background[0] = {x, y, true};
      set_status_item(G, 1, "Mouse: Left: select peak / Right: select right background, fit & exit");
    } else if (s.peak_count < PF::Max_Fit_Peaks) {
      G.Corvek.peak_fit.Fit_Peak_Table[s.peak_count].position = x;
      // The ordinate clicked includes the background, which net_height subtracts later.
      G.Corvek.peak_fit.Fit_Peak_Table[s.peak_count].height = y;
      ++s.peak_count;
    } else {
      return;
    }
    // Counts the left background and the peaks: 1 after the background, 2 after the first peak,
    // hence the tests against 2. A click refused by a full table returned before this line.
    ++G.Corvek.corvek_selected_point;
    if (platform::Window* w = platform::window(0)) {
      double px = 0, py = 0;
      get_coord_pixel(G, "X", x, px);
      get_coord_pixel(G, "Y", y, py);
      w->drawing.colour = 0xFF;
      // The vertical coordinate is reversed for the drawing, hence 1 - py.
      w->drawing.move_to(px, 1.0 - py);
      trace_symbole(w->drawing, G.Corvek.corvek_selected_point == 1 ? 5 : 2, 2.5, 0xFF);
      platform::changed(0, platform::Change::Drawing);
    }
    return;
  }
  // Right click: the right background point ends the selection.
  G.Menu_State.corvek_calcul = false;
  general_status_bar(G);
  // A fit needs the left background, one peak and a right point strictly beyond the left one;
  // otherwise the selection is dropped and has to be started again.
  if (G.Corvek.corvek_selected_point < 2 || s.peak_count < 1 || !(x > s.background[0].x)) {
    G.Corvek.corvek_selected_point = 0;
    message(G, "Select the left background, the peaks, then the right background (right click) !");
    dessin(G);
    return;
  }
  // A right click is not tested against the axes, so its ordinate is brought within the displayed
  // range; the abscissa is kept as clicked.
  s.background[1] = {x, std::clamp(y, G.Plot_Driver.first_y, G.Plot_Driver.last_y), true};
  ++G.Corvek.corvek_selected_point;
  if (tof)
    tof_corvek_procedure(G);
  else
    cwl_corvek_procedure(G, "", 1);
  // Reset after the fit, so that the next fit command asks for a new selection instead of reusing
  // this one.
  G.Corvek.corvek_selected_point = 0;
}

}  // namespace

std::string write_fit_file(Graviel_Job& G, const std::string& name, const std::vector<std::string>& lines) {
  const int u = free_unit();
  if (u < 0 || open_output_unit(G, u, name, file_units::Mode::Replace) != file_units::IO_OK)
    return " => Error writing file: " + name + " (" + output_failure_reason(G, u) + ")";
  for (const std::string& line : lines) file_units::write_line(u, line);
  // The results of the single writes are not looked at, so the status of the close decides whether
  // the file counts as written.
  if (file_units::close(u) != file_units::IO_OK)
    return " => Error writing file: " + name + " (" + file_units::failure_reason(u) + ")";
  return "";
}

void start_mouse_selection(Graviel_Job& G) {
  // The other pointer modes are switched off first, so that clicks serve the fit's selection
  // alone.
  G.Calc_State.create_Background = G.Calc_State.integration = G.Calc_State.select_points = false;
  G.Calc_State.selected_points_number = G.Calc_State.BG_num = G.Calc_State.npeak = 0;
  G.Menu_State.corvek_calcul = true;
  // With a count of 0 the next left click is taken as the left background and empties the peak
  // table.
  G.Corvek.corvek_selected_point = 0;
  new_status(G);
  set_status_item(G, 1, "Mouse: Left: select left background / Right: Valid & exit");
  modification_menus(G);
  dessin(G);
  update_menu_item(125, Item_Greyed);
}

void cwl_corvek_procedure(Graviel_Job& G, const std::string& text, int mode) {
  (void)text;
  (void)mode;
  corvek_procedure(G, false);
}

void tof_corvek_procedure(Graviel_Job& G) { corvek_procedure(G, true); }

void cwl_corvek_proc(Graviel_Job& G, int event, double fx, double fy) { corvek_click(G, false, event, fx, fy); }

void tof_corvek_proc(Graviel_Job& G, int event, double fx, double fy) { corvek_click(G, true, event, fx, fy); }

void fit_from_pik_command(Graviel_Job& G, bool tof) {
  log_line(G, "> Profile fitting from a PIK file:");
  call_reinitialisation(G);
  // The flags are set after the reset and cleared when the procedure returns, so a later fit
  // command does not open the file box.
  G.Corvek.fit_from_pik = true;
  G.Corvek.fit_from_CWL_PIK = !tof;
  G.Corvek.fit_from_TOF_PIK = tof;
  if (tof)
    tof_corvek_procedure(G);
  else if (G.Plot_State.data_2theta)
    cwl_corvek_procedure(G, "", 1);
  G.Corvek.fit_from_pik = G.Corvek.fit_from_CWL_PIK = G.Corvek.fit_from_TOF_PIK = false;
  if (G.Plot_State.Npat > 0) modification_menus(G);
}

}  // namespace graviel
