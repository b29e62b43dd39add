// Peak-profile functions of the refinement program: the normalised peak shapes selected by a
// phase's profile code, the logarithmic derivative that the least-squares code needs, and the
// smaller routines around them (pseudo-Voigt pieces, Pearson VII normalisation, asymmetry
// terms, tripled pseudo-Voigt derivatives). The TCH width combination is in
// reflections/peak_widths.h, the split of an integral breadth into Gaussian and Lorentzian
// widths in resolution/instrument_profile.h.
//
// Profile codes (Npr): 0 Gaussian, 1 Lorentzian, 2 Lorentzian squared, 3 Lorentzian to the power
// 1.5, 4 tripled pseudo-Voigt, 5 pseudo-Voigt, 6 Pearson VII, 7 TCH pseudo-Voigt with
// axial-divergence asymmetry, 8 numerical profile, 9 and 10 time-of-flight pseudo-Voigt with
// back-to-back exponentials, 11 split pseudo-Voigt, 12 pseudo-Voigt with axial-divergence
// asymmetry, 13 time-of-flight Ikeda-Carpenter pulse with a pseudo-Voigt.
#pragma once

#include <cmath>
#include <limits>
#include <numbers>

#include "tavrel/model/profile_functions_types.h"
#include "tavrel/cycle/fast_exp.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/reflections/peak_widths.h"  // the TCH width combination

namespace tavrel {

// Value of the peak shape of profile code `code` at one point of pattern `pattern` (1..NPATT),
// with x2 = (Delta/H)^2 and peak_position the 2theta of the reflection (code 8 only). Codes 0 to
// 6 and 11 have unit area over the pattern's x axis; code 8 returns the tabulated value divided
// by H; codes 7, 9, 10, 12 and 13 return the library shapes unchanged (normalised). Sets
// Profile_Context.Dln_Dx2 (0 for codes 7, 9, 10, 12, 13). Code 13 passes Lambda1 of the pattern
// (for time of flight, 2 sin theta of the detector bank). A code outside 0..13 stops the run
// through Write_Message_Stop(" Illegal profile function request").
double Calc_Profile_Function(job::Refinement_Job& J, int pattern, int code, double x2, double peak_position);

// Checks m = Peak_Eta(Cur_Phase, pattern) and writes Pearson_VII_Consts for it; m < 0.6 writes
// " => Unacceptable M value in calculating Pearson VII function" with m to the listing and stops
// the run with " Pearson VII M-value unacceptable!".
void Pearson_VII_Norm(job::Refinement_Job& J, int pattern);

// Pseudo-Voigt of unit area for unit width, -d/d(x^2) of it, and d/d eta of it.
double PV_Peak_Value(double eta, double x2);
double PV_Peak_Deriv(double eta, double x2);
double PV_Eta_Deriv(double x2);
// The Gaussian factor exp(-4 ln2 x2) of the three above, kept for the last x2 asked for (the
// profile of a point asks for it several times), and the three from it.
double PV_Gauss_Exp(double x2);
namespace pv_shape {
inline constexpr double four_ln2 = 4.0 * std::numbers::ln2;
// 2 sqrt(ln 2 / pi): height of the Gaussian of unit area and unit FWHM.
inline const double gauss_norm = 2.0 * std::sqrt(std::numbers::ln2 / std::numbers::pi);
inline constexpr double two_over_pi = 2.0 / std::numbers::pi;  // height of the unit Lorentzian
// The x^2 beyond which the Gaussian term c_g exp(-4 ln2 x^2) is below 2^-64 of the Lorentzian
// term c_l lz^m (lz = 1 / (1 + 4 x^2), x^2 <= W2): adding the one to the other then changes no
// bit of the sum, so that a zero may stand for the exponential there. Infinite where the
// Lorentzian term is zero or the ratio is not finite.
// negligible_gauss_x2_lz takes lg_lz = log2(1 + 4 W2), for callers that cut many windows of
// one width.
inline double negligible_gauss_x2_lz(double c_g, double c_l, int m, double lg_lz) {
  const double ratio = std::abs(c_g / c_l);
  if (!std::isfinite(ratio)) return std::numeric_limits<double>::infinity();
  if (ratio == 0.0) return 0.0;
  return 0.25 * (64.0 + std::log2(ratio) + m * lg_lz);
}
inline double negligible_gauss_x2(double c_g, double c_l, int m, double W2) {
  return negligible_gauss_x2_lz(c_g, c_l, m, std::log2(1.0 + 4.0 * W2));
}
}  // namespace pv_shape
// The Gaussian factor exp(-4 ln2 x2) itself, for callers that take it once per point.
inline double pv_gauss(double x2) { return fast_exp(-pv_shape::four_ln2 * x2); }
// Inline: the point loops call them for every point and reflection.
inline double PV_Peak_Value(double eta, double x2, double gauss) {
  using namespace pv_shape;
  return (1.0 - eta) * gauss_norm * gauss + eta * two_over_pi / (1.0 + 4.0 * x2);
}
inline double PV_Peak_Deriv(double eta, double x2, double gauss) {
  using namespace pv_shape;
  const double d = 1.0 + 4.0 * x2;
  return 4.0 * two_over_pi * eta / (d * d) + gauss_norm * four_ln2 * (1.0 - eta) * gauss;
}
inline double PV_Eta_Deriv(double x2, double gauss) {
  using namespace pv_shape;
  return two_over_pi / (1.0 + 4.0 * x2) - gauss_norm * gauss;
}
// The pseudo-Voigt of peak height 1, and d/d eta of it.
double PV_Unit_Height_Value(double eta, double x2);
double PV_Unit_Height_Eta_Deriv(double x2);

// With Profile_Context set up for code 4, writes into out the derivative of the unnormalised
// sum p4 with respect to eta (mode 1), X (2), Y (3) or the shift delta (4); other modes leave out
// unchanged.
void Calc_Tripled_PV_Derivs(job::Refinement_Job& J, int pattern, int mode, double& out);

// Asymmetry terms: Fa = 2 z exp(-z^2), Fb = Fa (4 z^2 - 3).
void Calc_Asym_Terms(double z, double& Fa, double& Fb);
// The same from e = exp(-z^2) already at hand.
void Calc_Asym_Terms(double z, double e, double& Fa, double& Fb);

}  // namespace tavrel
