// Instrumental resolution laws (resolution.h).
#include "graviel/calc/resolution.h"

#include <cmath>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/curve_math.h"
#include "graviel/job/graviel_job.h"
#include "math/ksx_math_general.h"
#include "text/fixed_format.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

namespace fx = fixfmt;

constexpr double Pi = 3.141592653589793;
constexpr double One_180 = 0.005555555555555556;
const char* const Title = "Graviel message:";

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, Title, platform::Buttons_OK, platform::Icon_Exclamation);
}

// Turns two-theta in degrees into theta in radians: 60 gives 30 degrees, or about 0.5236.
double theta_of(double two_theta) { return 0.5 * two_theta * Pi * One_180; }

// Only lengthens what is too short: values already present are kept and new ones are 0. Both
// accessors below call it, so parameters 1 to 9 exist even before any peak search.
void ensure_fit_set(graviel::Graviel_Job& G) {
  Fit_Start_Values& f = G.Calc_State.fit_start;
  if (f.fit_param.size() < 9) f.fit_param.resize(9, 0.0);
  if (f.fit_code.size() < 9) f.fit_code.resize(9, 0);
  if (f.fit_param_name.size() < 9)
    f.fit_param_name = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                        "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
}

}  // namespace

// j counts from 1. Beyond 9 the caller must know that the set is long enough. The reference points
// into a vector that a new search reassigns, so it should not be kept.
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

// Zero when the ratio q reproduces the eta stored in pv_cells, which must be set beforehand.
double feta(Graviel_Job& G, double q) { return G.Resolution.pv_cells.eta - tch_eta(q); }

double fgau(Graviel_Job& G, double hg) { return G.Resolution.pv_cells.H - tch_width(hg, G.Resolution.pv_cells.HL); }

// The job is passed through to f, because the equations read their constants from pv_cells.
// Lecture_ok tells whether the root is usable, so test it before the next solve overwrites it.
double zbrent(Graviel_Job& G, double (*f)(Graviel_Job&, double), double x1, double x2, double tol) {
  bool bracketed = false;
  const double root = KSX_Math_General::brent_root([&](double x) { return f(G, x); }, x1, x2, tol, bracketed);
  if (!bracketed) message(G, " Wrong values to apply T.C.H. formulae !!");
  G.Plot_State.Lecture_ok = bracketed;
  return root;
}

// Uses parameters 4 to 7 as U, V, W and Z. With 0.2, -0.1, 0.2 and 0 at two-theta 90, the tangent
// is 1 and the result is the root of 0.3, about 0.548. A negative square returns -0.1, which no
// valid width can equal.
double caglioti_formula(Graviel_Job& G, double two_theta) {
  const double th = theta_of(two_theta);
  const double t = std::tan(th);
  const double s = fit_parameter(G, 4) * t * t + fit_parameter(G, 5) * t + fit_parameter(G, 6) + fit_parameter(G, 7) / std::cos(th);
  if (s < 0.0) {
    message(G, "! Square of FWHM negative: check your U,V,W,Z parameters !");
    return -0.1;
  }
  return std::sqrt(s);
}

// IRESO selects the law, and values other than -2, -1 and 1 leave hg and hl untouched. A failure
// is reported as hg = -0.1.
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
  // First solve for q, the Lorentzian width as a fraction of the total width h, hence the interval
  // 0 to 1.
  const double q = zbrent(G, feta, 0.0, 1.0, 1.0e-6);
  if (!G.Plot_State.Lecture_ok) {
    message(G, "! Problem to solve the TCH equations !");
    hg = -0.1;
    return;
  }
  hl = q * h;
  // Both cells must be filled before the second solve, because fgau reads them to find the
  // Gaussian width that gives h.
  G.Resolution.pv_cells.H = h;
  G.Resolution.pv_cells.HL = hl;
  hg = zbrent(G, fgau, 0.0, h, 1.0e-6);
}

// Combines Gaussian and Lorentzian breadths into one. With beta_l = 0, k is 0, the divisor is 1
// and the result is beta_g.
double calcul_beta(double beta_g, double beta_l) {
  // A Gaussian breadth of 0 leaves the Lorentzian one, the limit of the formula, which itself
  // divides by zero there (a NaN in place of the breadth).
  if (beta_g == 0.0) return beta_l;
  const double sqrt_pi = std::sqrt(Pi);
  const double k = beta_l / (beta_g * sqrt_pi);
  const double ek = std::exp(-2.176 * k);
  return beta_g / (0.5 * std::sqrt(Pi * k * k + 4.0) - 0.5 * sqrt_pi * k - 0.234 * k * ek);
}

}  // namespace graviel
