// Instrumental profile of one reflection from the pattern's resolution model
// (Resolution_Params): GGI (HG^2, or sigma^2 for time of flight), CCI (HL, or gamma), ALFI,
// BETI, SL_I and DL_I of the reflection. The caller clears GGI, CCI, ALFI and BETI first; values
// that no rule writes stay as they are.
#include "tavrel/resolution/instrument_profile.h"

#include <array>
#include <cmath>
#include <numbers>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"

namespace tavrel {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double two_over_pi = 2.0 / std::numbers::pi;
const double sqrt_pi_over_ln2 = std::sqrt(std::numbers::pi / std::numbers::ln2);

using Column = std::array<double, Resolution_Params_Type::Max_Table_Points>;

// Where position P falls in the table x(1..n): the point (lo == hi) below the first or at or
// beyond the last position, else the interval lo, lo + 1 with fraction f. False when no
// interval holds P (positions that do not ascend) or the table is empty.
bool locate(const Column& x, int n, double P, int& lo, int& hi, double& f) {
  if (n < 1) return false;
  f = 0.0;
  if (P < x[0]) {
    lo = hi = 0;
    return true;
  }
  if (P >= x[static_cast<std::size_t>(n) - 1]) {
    lo = hi = n - 1;
    return true;
  }
  for (int i = 0; i + 1 < n; ++i) {
    const double a = x[static_cast<std::size_t>(i)], b = x[static_cast<std::size_t>(i) + 1];
    if (a <= P && P < b) {
      lo = i;
      hi = i + 1;
      f = (P - a) / (b - a);
      return true;
    }
  }
  return false;
}

double at(const Column& v, int lo, int hi, double f) {
  return v[static_cast<std::size_t>(lo)] + (v[static_cast<std::size_t>(hi)] - v[static_cast<std::size_t>(lo)]) * f;
}

}  // namespace

void Calc_Instr_Profile(job::Refinement_Job& J, int pattern, int wavelength, int reflection, double position, double T2,
                        double T1, double T0) {
  const Resolution_Params_Type& r = J.Control.Resolution_Params(pattern);
  const int w = wavelength == 2 ? 1 : 0;
  const double U = r.U_inst[w], V = r.V_inst[w], W = r.W_inst[w];
  const double X = r.X_inst[w], Yc = r.Y_inst[w], Z = r.Z_inst[w];
  const double P = position;
  double& ggi = J.Arrays.GGI(reflection, pattern);
  double& cci = J.Arrays.CCI(reflection, pattern);
  const int res = J.Control.Res(pattern);
  switch (res) {
    case 1:
      ggi = U * T2 + V * T1 + W;
      cci = X * T1 + Yc / T0 + Z;
      break;
    case 2:
      ggi = U * T2 + V * T1 + W;
      cci = (X * P + Yc) * P + Z;
      break;
    case 3:
      ggi = (U * P + V) * P + W;
      cci = (X * P + Yc) * P + Z;
      break;
    case -1: {
      const double h2 = U * T2 + V * T1 + W;
      // The square root of a negative H^2 (V negative enough at some angle) is NaN, which would
      // run through every profile of the pattern (a result that is no number): that width is 0.
      const double H = h2 > 0.0 ? std::sqrt(h2) : 0.0;
      double HG = 0.0, HL = 0.0;
      Split_Voigt_Breadth(H, X + Yc * P, HG, HL);
      ggi = HG * HG;
      cci = HL;
      break;
    }
    case 4:
    case 8: {
      int lo = 0, hi = 0;
      double f = 0.0;
      if (!locate(r.Table_X, r.Table_N, P, lo, hi, f)) return;
      const double hg = at(r.Table_HG, lo, hi, f);
      ggi = hg * hg;
      cci = at(r.Table_HL, lo, hi, f);
      if (res == 8) {
        J.Arrays.SL_I(reflection, pattern) = at(r.Table_SL, lo, hi, f);
        J.Arrays.DL_I(reflection, pattern) = at(r.Table_DL, lo, hi, f);
      }
      return;
    }
    default:
      return;
  }
  if (r.Asym_Given) {
    J.Arrays.SL_I(reflection, pattern) = r.Table_SL[0];
    J.Arrays.DL_I(reflection, pattern) = r.Table_DL[0];
  }
}

void Interp_Resolution_Table(job::Refinement_Job& J, int pattern, int reflection, double d_spacing) {
  const Resolution_Params_Type& r = J.Control.Resolution_Params(pattern);
  int lo = 0, hi = 0;
  double f = 0.0;
  if (!locate(r.Table_X, r.Table_N, d_spacing, lo, hi, f)) return;
  if (r.Sig_Gam_Table) {
    J.Arrays.GGI(reflection, pattern) = at(r.Table_HG, lo, hi, f);
    J.Arrays.CCI(reflection, pattern) = at(r.Table_HL, lo, hi, f);
  }
  if (r.Alf_Bet_Table) {
    J.Arrays.ALFI(reflection, pattern) = at(r.Table_Alpha, lo, hi, f);
    J.Arrays.BETI(reflection, pattern) = at(r.Table_Beta, lo, hi, f);
  }
  if (r.Shift_Table) J.Arrays.SL_I(reflection, pattern) = at(r.Table_Shift, lo, hi, f);
}

void Split_Voigt_Breadth(double H, double eta, double& HG, double& HL) {
  const double phi = 2.0 * (eta / pi + (1.0 - eta) / sqrt_pi_over_ln2);
  const double beta = H / phi;
  double beta_g = beta;
  double beta_l = 0.0;
  if (phi >= two_over_pi) {
    beta_g = beta * (0.642 + 1.4187 * std::sqrt(phi - two_over_pi) - 2.2043 * phi + 1.8706 * phi * phi);
    beta_l = beta * (2.0207 - 0.4803 * phi - 1.7756 * phi * phi);
  }
  HG = 2.0 * beta_g / sqrt_pi_over_ln2;
  HL = beta_l * two_over_pi;
}

}  // namespace tavrel
