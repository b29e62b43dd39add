// Peak-profile functions: the dispatcher over the profile codes and the shape routines.
#include "tavrel/cycle/profile_functions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/ksx_math_general.h"
#include "refine_support/ksx_powderprofiles_finger.h"
#include "refine_support/tof_profiles.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/profile_modes.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double ln2 = std::numbers::ln2;
using pv_shape::four_ln2;
using pv_shape::gauss_norm;
using pv_shape::two_over_pi;
// sqrt(pi / ln 2): twice the area of the Gaussian of height 1 and FWHM 1.
const double sqrt_pi_over_ln2 = std::sqrt(std::numbers::pi / std::numbers::ln2);

// Lorentzian squared: d = 1 + a x^2 with a = 4 (sqrt 2 - 1), height 2 sqrt(a) / pi.
const double lor2_a = 4.0 * (std::numbers::sqrt2 - 1.0);
const double lor2_norm = 2.0 * std::sqrt(lor2_a) / std::numbers::pi;
// Lorentzian to the power 1.5: a = 4 (2^(2/3) - 1), height sqrt(a) / 2.
const double lor15_a = 4.0 * (std::cbrt(4.0) - 1.0);
const double lor15_norm = std::sqrt(lor15_a) / 2.0;

// The digamma function psi(x) for x > 0: upward recurrence to x >= 10, then the asymptotic
// series (error below 1e-14 there).
double digamma(double x) {
  double shift = 0.0;
  while (x < 10.0) {
    shift -= 1.0 / x;
    x += 1.0;
  }
  const double r = 1.0 / (x * x);
  const double series =
      r * (1.0 / 12.0 - r * (1.0 / 120.0 - r * (1.0 / 252.0 - r * (1.0 / 240.0 - r / 132.0))));
  return shift + std::log(x) - 0.5 / x - series;
}

// R(m) = Gamma(m) / Gamma(m - 1/2) and dR/dm at m = 0.60, 0.62, ..., 1.62 (node j at
// 0.58 + 0.02 j, j = 1..52; entry 0 unused).
struct Pearson_Table {
  std::array<double, 53> r{};
  std::array<double, 53> dr{};
};

const Pearson_Table& pearson_table() {
  static const Pearson_Table table = [] {
    Pearson_Table t;
    for (int j = 1; j <= 52; ++j) {
      const double m = 0.58 + 0.02 * j;
      t.r[j] = std::tgamma(m) / std::tgamma(m - 0.5);
      t.dr[j] = t.r[j] * (digamma(m) - digamma(m - 0.5));
    }
    return t;
  }();
  return table;
}

// The numerical profile (code 8) at x = Delta/H for the peak at peak_position; writes D.
double numerical_profile(job::Refinement_Job& J, double x, double peak_position, double& D) {
  const auto& T = J.Cycle.Numerical_Profile_Table;
  const int n = std::min({T.N_Abscissae, static_cast<int>(T.Abscissae.size()), NPR});
  const int na = std::min({T.N_Angles, static_cast<int>(T.Angles.size()), INPR});
  if (n < 2 || na < 1) return 0.0;
  int b = 1;
  double t = 0.0;
  if (na > 1) {
    b = KSX_Math_General::locate_r(T.Angles, na, peak_position);
    // At or beyond the last angle the last interval is extended.
    b = std::clamp(b, 1, na - 1);
    t = (peak_position - T.Angles[b - 1]) / (T.Angles[b] - T.Angles[b - 1]);
  }
  const std::vector<double>& X = T.Abscissae;
  if (x >= X[n - 1]) return 0.0;
  // Interval i with x_i <= x < x_i+1; below the first abscissa the first interval is extended.
  int i = KSX_Math_General::locate_r(X, n, x);
  if (i < n - 1 && x == X[i]) ++i;
  const auto node = [&](int k) {
    return na > 1 ? (1.0 - t) * T.Values(k, b) + t * T.Values(k, b + 1) : T.Values(k, 1);
  };
  const double vi = node(i);
  const double s = (node(i + 1) - vi) / (X[i] - X[i - 1]);
  const double f = vi + (x - X[i - 1]) * s;
  if (std::abs(x) > 1.0e-5 && f > 1.0e-5) D = -s / (2.0 * x * f);
  return f;
}

}  // namespace

double PV_Gauss_Exp(double x2) {
  static double last_x2 = 0.0, last_exp = 1.0;
  if (x2 != last_x2) {
    last_x2 = x2;
    last_exp = pv_gauss(x2);
  }
  return last_exp;
}

double PV_Peak_Value(double eta, double x2) { return PV_Peak_Value(eta, x2, PV_Gauss_Exp(x2)); }
double PV_Peak_Deriv(double eta, double x2) { return PV_Peak_Deriv(eta, x2, PV_Gauss_Exp(x2)); }
double PV_Eta_Deriv(double x2) { return PV_Eta_Deriv(x2, PV_Gauss_Exp(x2)); }

double PV_Unit_Height_Value(double eta, double x2) {
  return (1.0 - eta) * std::exp(-four_ln2 * x2) + eta / (1.0 + 4.0 * x2);
}

double PV_Unit_Height_Eta_Deriv(double x2) {
  return 1.0 / (1.0 + 4.0 * x2) - std::exp(-four_ln2 * x2);
}

double Calc_Profile_Function(job::Refinement_Job& J, int pattern, int code, double x2, double peak_position) {
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  c.Dln_Dx2 = 0.0;
  const double H = c.Fwhm;
  switch (code) {
    case 0:
      c.Dln_Dx2 = four_ln2;
      return gauss_norm * std::exp(-four_ln2 * x2) / H;
    case 1: {
      const double d = 1.0 + 4.0 * x2;
      c.Dln_Dx2 = 4.0 / d;
      return two_over_pi / d / H;
    }
    case 2: {
      const double d = 1.0 + lor2_a * x2;
      c.Dln_Dx2 = 2.0 * lor2_a / d;
      return lor2_norm / (d * d) / H;
    }
    case 3: {
      const double d = 1.0 + lor15_a * x2;
      c.Dln_Dx2 = 1.5 * lor15_a / d;
      return lor15_norm / (d * std::sqrt(d)) / H;
    }
    case Npr_Tripled_PV: {
      const double eta = J.Cycle.Peak_Eta(c.Cur_Phase, pattern);
      const double X = c.Tri_X;
      const double Y = c.Tri_Y;
      const double up = (c.Delta + c.Tri_Shift) / H;
      const double um = (c.Delta - c.Tri_Shift) / H;
      const double p4 = X * PV_Peak_Value(eta, up * up) + (1.0 - X - Y) * PV_Peak_Value(eta, x2) +
                        Y * PV_Peak_Value(eta, um * um);
      // Where the shape has underflowed to 0 its logarithmic derivative is left at 0: 0/0 would
      // put NaN into every width and position derivative of the point.
      if (p4 != 0.0)
        c.Dln_Dx2 = (X * PV_Peak_Deriv(eta, up * up) + (1.0 - X - Y) * PV_Peak_Deriv(eta, x2) +
                     Y * PV_Peak_Deriv(eta, um * um)) /
                    p4;
      return p4 / H;
    }
    case Npr_Pseudo_Voigt: {
      const double eta = J.Cycle.Peak_Eta(c.Cur_Phase, pattern);
      const double pv = PV_Peak_Value(eta, x2);
      // As for code 4: an underflowed shape keeps D at 0 instead of NaN.
      if (pv != 0.0) c.Dln_Dx2 = PV_Peak_Deriv(eta, x2) / pv;
      return pv / H;
    }
    case Npr_Pearson_VII: {
      const double m = J.Cycle.Peak_Eta(c.Cur_Phase, pattern);
      const double a = 4.0 * (std::pow(2.0, 1.0 / m) - 1.0);
      const double d = 1.0 + a * x2;
      c.Dln_Dx2 = m * a / d;
      return J.Cycle.Pearson_VII_Consts(c.Cur_Phase, pattern).K / std::pow(d, m) / H;
    }
    case Npr_TCH_PV:
    case Npr_PV_Axial: {
      namespace F = KSX_PowderProfiles_Finger;
      double value = 0.0;
      F::prof_val(J.Cycle.Peak_Eta(c.Cur_Phase, pattern), H, c.Asym_SL, c.Asym_DL, c.Two_Theta,
          c.Two_Theta_Peak, c.Dprof_D2theta, c.Dprof_Dfwhm, c.Dprof_Deta, c.Dprof_DSL, c.Dprof_DDL, value, c.Asym_On,
          c.Hps_On);
      return value;
    }
    case Npr_Numerical:
      return numerical_profile(J, c.Delta / H, peak_position, c.Dln_Dx2) / H;
    case Npr_TOF_Exp_PV:
    case Npr_TOF_Exp_PV_Thermal: {
      double value = 0.0;
      tof_profiles::with_lorentzian = c.Tof_Lorentz_On;
      tof_profiles::tof_jorgensen_vondreele(c.Delta, c.Tof_Par1, c.Tof_Par2, c.Tof_Par3,
                                            c.Tof_Par4, value);
      return value;
    }
    case Npr_Split_PV: {
      const double eta_l = J.Cycle.Peak_Eta(c.Cur_Phase, pattern);
      const double eta_r = J.Cycle.Peak_Eta_Right(c.Cur_Phase, pattern);
      const double eta = c.Delta <= 0.0 ? eta_l : eta_r;
      // Area of the two halves: H/4 ((pi - a) eta + a) each, a = sqrt(pi / ln 2).
      const double norm = (((pi - sqrt_pi_over_ln2) * eta_l + sqrt_pi_over_ln2) * H +
                           ((pi - sqrt_pi_over_ln2) * eta_r + sqrt_pi_over_ln2) * c.Fwhm_Right) *
                          0.25;
      const double lor = 1.0 / (1.0 + 4.0 * x2);
      const double gau = std::exp(-four_ln2 * x2);
      const double g = eta * lor + (1.0 - eta) * gau;
      if (std::abs(g) > 1.0e-6) c.Dln_Dx2 = (4.0 * eta * lor * lor + four_ln2 * (1.0 - eta) * gau) / g;
      return g / norm;
    }
    case 13: {
      double value = 0.0;
      tof_profiles::with_lorentzian = c.Tof_Lorentz_On;
      tof_profiles::tof_ikeda_carpenter(c.Delta, c.Tof_Par6, c.Tof_Par1, c.Tof_Par2, c.Tof_Par3,
                                        c.Tof_Par4, c.Tof_Par5,
                                        J.Control.Lambda1(pattern), value);
      return value;
    }
    default:
      Write_Message_Stop(J, " Illegal profile function request", true);
      return 0.0;
  }
}

void Pearson_VII_Norm(job::Refinement_Job& J, int pattern) {
  const int phase = J.Cycle.Profile_Context.Cur_Phase;
  const double m = J.Cycle.Peak_Eta(phase, pattern);
  // Beside m < 0.6, an m that is no finite number stops too: NaN would pass the test and be cast
  // to a count (undefined), and an infinite m would step the recurrence without end.
  if (!(m >= 0.6) || !std::isfinite(m)) {
    Write_Listing(" => Unacceptable M value in calculating Pearson VII function" +
                  fixfmt::G(m, 14, 6));
    Write_Message_Stop(J, " Pearson VII M-value unacceptable!", true);
  }
  // Reduce m into [0.6, 1.6), interpolate the table there, and step back up by the recurrence
  // R(a + 1) = R(a) a / (a - 1/2).
  const long long n = static_cast<long long>(m - 0.6);
  const double mr = m - static_cast<double>(n);
  const Pearson_Table& t = pearson_table();
  const int j = std::clamp(static_cast<int>((mr - 0.6) / 0.02 + 1.0001), 1, 51);
  const double frac = (mr - (0.58 + 0.02 * j)) / 0.02;
  double r = t.r[j] + frac * (t.r[j + 1] - t.r[j]);
  double dr = t.dr[j] + frac * (t.dr[j + 1] - t.dr[j]);
  double a = mr;
  for (long long k = 0; k < n; ++k, a += 1.0) {
    const double h = a - 0.5;
    dr = dr * a / h - 0.5 * r / (h * h);
    r = r * a / h;
  }
  const double u = std::pow(2.0, 1.0 / m);
  Pearson_VII_Consts_Type& p = J.Cycle.Pearson_VII_Consts(phase, pattern);
  p.w = std::sqrt(u - 1.0);
  p.A = 4.0 * (u - 1.0);
  p.Am = 4.0 * m * (u - 1.0);
  p.K = 2.0 * r * p.w / std::sqrt(pi);
  p.G1 = ln2 * u / (2.0 * p.w * p.w);
  p.L = dr / r - p.G1 / (m * m);
  p.G2 = four_ln2 * u / m;
}

void Calc_Tripled_PV_Derivs(job::Refinement_Job& J, int pattern, int mode, double& out) {
  const Profile_Context_Type& c = J.Cycle.Profile_Context;
  const double eta = J.Cycle.Peak_Eta(c.Cur_Phase, pattern);
  const double H = c.Fwhm;
  const double X = c.Tri_X;
  const double Y = c.Tri_Y;
  const double x = c.Delta / H;
  const double up = (c.Delta + c.Tri_Shift) / H;
  const double um = (c.Delta - c.Tri_Shift) / H;
  switch (mode) {
    case 1:
      out = X * PV_Eta_Deriv(up * up) + (1.0 - X - Y) * PV_Eta_Deriv(x * x) +
            Y * PV_Eta_Deriv(um * um);
      break;
    case 2:
      out = PV_Peak_Value(eta, up * up) - PV_Peak_Value(eta, x * x);
      break;
    case 3:
      out = PV_Peak_Value(eta, um * um) - PV_Peak_Value(eta, x * x);
      break;
    case 4:
      out = 2.0 * (-X * up * PV_Peak_Deriv(eta, up * up) + Y * um * PV_Peak_Deriv(eta, um * um)) / H;
      break;
    default:
      break;
  }
}

void Calc_Asym_Terms(double z, double& Fa, double& Fb) { Calc_Asym_Terms(z, fast_exp(-z * z), Fa, Fb); }

void Calc_Asym_Terms(double z, double e, double& Fa, double& Fb) {
  Fa = 2.0 * z * e;
  Fb = Fa * (4.0 * z * z - 3.0);
}

}  // namespace tavrel
