// Instrumental resolution laws and the resolution-curve commands (resolution.h).
#include "graviel/calc/resolution.h"

#include <cmath>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/curve_math.h"
#include "graviel/dialogs/resolution_dialogs.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

namespace fx = fixfmt;

constexpr double Pi = 3.141592653589793;
constexpr double One_180 = 0.005555555555555556;
constexpr int HG_Unit = 82, HL_Unit = 83, Hpv_Unit = 84, Caglioti_Unit = 85;
const char* const Title = "Graviel message:";

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, Title, platform::Buttons_OK, platform::Icon_Exclamation);
}

double theta_of(double two_theta) { return 0.5 * two_theta * Pi * One_180; }

// A width file written through a temporary file, renamed into place when all went well.
struct Curve_File {
  int unit;
  std::string name;
  bool ok = true;
  Curve_File(graviel::Graviel_Job& G, int u, std::string n) : unit(u), name(std::move(n)) {
    if (file_units::open(unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
      message(G, " => Error writing file: " + name + " (" + file_units::failure_reason(unit) + ")");
      ok = false;
    }
  }
  void line(const std::string& text) {
    if (ok && file_units::write_line(unit, text) != file_units::IO_OK) ok = false;
  }
  bool close(graviel::Graviel_Job& G) {
    if (!file_units::is_connected(unit)) return false;
    const bool written = ok;
    if (file_units::close(unit, written) != file_units::IO_OK || !written) {
      message(G, " => Error writing file: " + name + " (" + file_units::failure_reason(unit) + ")");
      return false;
    }
    return true;
  }
};

std::string value_line(int two_theta, double width) {
  return " " + fx::F(two_theta, 6, 2) + " " + fx::F(width, 8, 4);
}
std::string problem_line(int two_theta) { return " " + fx::F(two_theta, 6, 2) + " problem"; }
std::string range_line(double tmin, double tmax) {
  return "! " + fx::F(tmin, 6, 1) + fx::F(1.0, 6, 1) + fx::F(tmax, 6, 1);
}

// Loads a written curve file as a new pattern (the plain X Y format).
bool load_curve(Graviel_Job& G, const std::string& name) {
  G.Plot_State.Num_file_format = 1;
  G.Plot_State.current_file_name = name;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

void ensure_fit_set(graviel::Graviel_Job& G) {
  Fit_Start_Values& f = G.Calc_State.fit_start;
  if (f.fit_param.size() < 9) f.fit_param.resize(9, 0.0);
  if (f.fit_code.size() < 9) f.fit_code.resize(9, 0);
  if (f.fit_param_name.size() < 9)
    f.fit_param_name = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                        "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
}

bool preset_diffractometer(graviel::Graviel_Job& G) { return G.Graviel_Params.my_diffracto.extent(1) >= 1 && G.Graviel_Params.my_diffracto(1) != 0; }

}  // namespace

double& fit_parameter(Graviel_Job& G, int j) {
  ensure_fit_set(G);
  return G.Calc_State.fit_start.fit_param[static_cast<std::size_t>(j - 1)];
}

int& fit_parameter_code(Graviel_Job& G, int j) {
  ensure_fit_set(G);
  return G.Calc_State.fit_start.fit_code[static_cast<std::size_t>(j - 1)];
}

double tch_width(double hg, double hl) { return KSX_Math_General::tch_fwhm(hg, hl); }

double tch_eta(double q) { return KSX_Math_General::tch_eta(q); }

double feta(Graviel_Job& G, double q) { return G.Resolution.pv_cells.eta - tch_eta(q); }

double fgau(Graviel_Job& G, double hg) { return G.Resolution.pv_cells.H - tch_width(hg, G.Resolution.pv_cells.HL); }

double zbrent(Graviel_Job& G, double (*f)(Graviel_Job&, double), double x1, double x2, double tol) {
  bool bracketed = false;
  const double root = KSX_Math_General::brent_root([&](double x) { return f(G, x); }, x1, x2, tol, bracketed);
  if (!bracketed) message(G, " Wrong values to apply T.C.H. formulae !!");
  G.Plot_State.Lecture_ok = bracketed;
  return root;
}

double caglioti_formula(Graviel_Job& G, double two_theta) {
  const double th = theta_of(two_theta);
  const double t = std::tan(th);
  const double s = static_cast<float>(fit_parameter(G, 4) * t * t + fit_parameter(G, 5) * t + fit_parameter(G, 6) +
                                      fit_parameter(G, 7) / std::cos(th));
  if (s < 0.0) {
    message(G, "! Square of FWHM negative: check your U,V,W,Z parameters !");
    return -0.1;
  }
  return std::sqrt(s);
}

void calcul_hg_hl(Graviel_Job& G, double two_theta, double& hg, double& hl) {
  Resolution_Block& R = G.Resolution;
  const double th = theta_of(two_theta);
  const double t = std::tan(th);
  if (R.IRESO == -2 || R.IRESO == 1) {
    double hg2 = R.my_U * t * t + R.my_V * t + R.my_W;
    if (R.IRESO == -2) {
      hg2 += R.my_Z / std::cos(th);
      hl = 0.0;
    } else {
      hl = R.my_X * t + R.my_Y / std::cos(th) + R.my_Z;
    }
    if (hg2 < 0.0) {
      message(G, "! Square of HG negative: check U,V,W parameters !");
      hg = -0.1;
    } else {
      hg = std::sqrt(hg2);
    }
    return;
  }
  if (R.IRESO != -1) return;
  const double h2 = R.my_U * t * t + R.my_V * t + R.my_W;
  if (h2 < 0.0) {
    message(G, "! Square of H negative: check your U,V,W parameters !");
    hg = -0.1;
    return;
  }
  const double h = std::sqrt(h2);
  const double q = zbrent(G, feta, 0.0, 1.0, 1.0e-6);
  if (!G.Plot_State.Lecture_ok) {
    message(G, "! Problem to solve the TCH equations !");
    hg = -0.1;
    return;
  }
  hl = q * h;
  G.Resolution.pv_cells.H = h;
  G.Resolution.pv_cells.HL = hl;
  hg = zbrent(G, fgau, 0.0, h, 1.0e-6);
}

double calcul_beta(double beta_g, double beta_l) {
  // A Gaussian breadth of 0 leaves the Lorentzian one (the limit of the formula).
  if (beta_g <= 0.0) return beta_l;
  const double sqrt_pi = std::sqrt(Pi);
  const double k = static_cast<float>(beta_l / (beta_g * sqrt_pi));
  const double ek = static_cast<float>(std::exp(-2.176 * k));
  return beta_g / (0.5 * std::sqrt(Pi * k * k + 4.0) - 0.5 * sqrt_pi * k - 0.234 * k * ek);
}

void fwhm_calculation(Graviel_Job& G) {
  Resolution_Block& R = G.Resolution;
  if (!preset_diffractometer(G)) {
    R.fwhm_tth_min = 10.0;
    R.fwhm_tth_max = 150.0;
    dialog_box_caglioti_params(G, R.fwhm_tth_min, R.fwhm_tth_max);
    if (!G.Plot_State.click_on_ok) return;
  }
  Curve_File out(G, Caglioti_Unit, "caglioti.xy");
  if (!out.ok) return;
  out.line("! Instrumental resolution fonction: U = " + fx::F(R.my_U, 7, 4) + " V = " + fx::F(R.my_V, 7, 4) +
           " W = " + fx::F(R.my_W, 7, 4) + " Z = " + fx::F(R.my_Z, 7, 4));
  out.line("! Modified Caglioti formula: (FWHM)2 = U*TAN2(theta) + V.TAN(theta) + W +Z/cos(theta)");
  out.line(range_line(R.fwhm_tth_min, R.fwhm_tth_max));
  const int first = static_cast<int>(R.fwhm_tth_min), last = static_cast<int>(R.fwhm_tth_max);
  for (int tt = first; tt <= last; ++tt) {
    const double fwhm = caglioti_formula(G, tt);
    if (fwhm < 0.0) {
      out.line(problem_line(tt));
      break;
    }
    out.line(value_line(tt, fwhm));
  }
  if (!out.close(G)) return;
  message(G, "Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file");
  G.Resolution.fwhm_plot = true;
  if (!load_curve(G, "caglioti.xy")) return;
  dessin(G);
  modification_menus(G);
}

void irf_calculation(Graviel_Job& G) {
  if (G.Resolution.IRESO != 1 && G.Resolution.IRESO != -1 && G.Resolution.IRESO != 4 && G.Resolution.IRESO != 8) return;
  const bool table = G.Resolution.IRESO == 4 || G.Resolution.IRESO == 8;
  if (!preset_diffractometer(G)) {
    G.Resolution.irf_tth_min = 10.0;
    G.Resolution.irf_tth_max = 150.0;
    if (table)
      dialog_box_irf_ireso_4(G, G.Resolution.irf_tth_min, G.Resolution.irf_tth_max);
    else
      dialog_box_irf_hg_hl(G, G.Resolution.irf_tth_min, G.Resolution.irf_tth_max, G.Resolution.IRESO);
    if (!G.Plot_State.click_on_ok) return;
  }
  Curve_File hg_file(G, HG_Unit, "IRF_HG.xy"), hl_file(G, HL_Unit, "IRF_HL.xy"), h_file(G, Hpv_Unit, "IRF_Hpv.xy");
  if (!hg_file.ok || !hl_file.ok || !h_file.ok) {
    for (Curve_File* f : {&hg_file, &hl_file, &h_file})
      if (file_units::is_connected(f->unit)) file_units::close(f->unit, false);
    return;
  }
  const std::string hyphens = "!  " + std::string(65, '-');
  const std::string heading = "!  Instrumental resolution fonction:";
  const bool m1 = G.Resolution.IRESO == 1;
  hg_file.line("!  GAUSSIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
  hl_file.line("!  LORENTZIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
  h_file.line("!  VOIGT PROFILE FONCTION USED FOR THE I.R.F.");
  for (Curve_File* f : {&hg_file, &hl_file, &h_file}) {
    f->line(hyphens);
    f->line(heading);
  }
  if (!table) {
    const std::string g = m1 ? "HG**2 = U.tan**2(theta) + V.tan(theta) + W"
                             : "FWHM**2 = U.tan**2(theta) + V.tan(theta) + W";
    const std::string l = m1 ? "HL    = X.tan(theta) + Y/cos(theta) + Z"
                             : "ETA     = Eta_0 + X.2theta  + Y.2theta**2";
    hg_file.line("!   " + g);
    hg_file.line("!   (" + l + ")");
    hg_file.line("!      U = " + fx::F(G.Resolution.my_U, 7, 4) + ";  V = " + fx::F(G.Resolution.my_V, 7, 4) + ";  W = " + fx::F(G.Resolution.my_W, 7, 4));
    hl_file.line("!   (" + g + ")");
    hl_file.line("!   " + l);
    h_file.line("!   " + g);
    h_file.line("!   " + l);
    h_file.line("!   T.C.H.: H = f(HG; HL)");
  }
  hl_file.line("!      X = " + fx::F(G.Resolution.my_X, 7, 4) + ";  Y = " + fx::F(G.Resolution.my_Y, 7, 4) + ";  Z = " + fx::F(G.Resolution.my_Z, 7, 4));
  for (Curve_File* f : {&hg_file, &hl_file, &h_file}) f->line(range_line(G.Resolution.irf_tth_min, G.Resolution.irf_tth_max));

  const int first = static_cast<int>(G.Resolution.irf_tth_min), last = static_cast<int>(G.Resolution.irf_tth_max);
  const int n = std::min(G.Resolution.npts_IRF, static_cast<int>(G.Graviel_Params.X_IRESO_4.extent(1)));
  for (int tt = first; tt <= last; ++tt) {
    double hg = 0.0, hl = 0.0;
    if (table) {
      if (n > 0) {
        interpolation_cubic_spline(&G.Graviel_Params.X_IRESO_4(1), &G.Graviel_Params.HG_IRESO_4(1), n, tt, hg);
        interpolation_cubic_spline(&G.Graviel_Params.X_IRESO_4(1), &G.Graviel_Params.HL_IRESO_4(1), n, tt, hl);
      }
    } else {
      if (G.Resolution.IRESO == -1) G.Resolution.pv_cells.eta = G.Resolution.my_X + G.Resolution.my_Y * tt + G.Resolution.my_Z * static_cast<double>(tt * tt);
      calcul_hg_hl(G, tt, hg, hl);
      if (hg < 0.0) {
        hg_file.line(problem_line(tt));
        break;
      }
    }
    hg_file.line(value_line(tt, hg));
    hl_file.line(value_line(tt, hl));
    h_file.line(value_line(tt, tch_width(hg, hl)));
  }
  // The files are closed (renamed into place) before their creation is told: all three, even
  // when one fails.
  const bool hg_written = hg_file.close(G);
  const bool hl_written = hl_file.close(G);
  const bool h_written = h_file.close(G);
  const bool written = hg_written && hl_written && h_written;
  if (!written) return;
  message(G, "\"IRF_HG.xy\" (Gaussian part) and \"IRF_HL.xy\" (lorentzian part) files have been created");
  G.Resolution.irf_plot = true;
  G.Resolution.IRF_known = true;
  bool loaded = false;
  for (const char* name : {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"}) loaded = load_curve(G, name);
  if (!loaded) return;
  dessin(G);
  modification_menus(G);
}

}  // namespace graviel
