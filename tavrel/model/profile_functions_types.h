// Peak-profile functions of the refinement program: the normalised peak shapes selected by a
// phase's profile code, the logarithmic derivative that the least-squares code needs, and the
// smaller routines around them (TCH width combination, pseudo-Voigt pieces, Pearson VII
// normalisation, asymmetry terms, tripled pseudo-Voigt derivatives, split of an integral
// breadth into Gaussian and Lorentzian widths).
//
// Profile codes (Npr): 0 Gaussian, 1 Lorentzian, 2 Lorentzian squared, 3 Lorentzian to the power
// 1.5, 4 tripled pseudo-Voigt, 5 pseudo-Voigt, 6 Pearson VII, 7 TCH pseudo-Voigt with
// axial-divergence asymmetry, 8 numerical profile, 9 and 10 time-of-flight pseudo-Voigt with
// back-to-back exponentials, 11 split pseudo-Voigt, 12 pseudo-Voigt with axial-divergence
// asymmetry, 13 time-of-flight Ikeda-Carpenter pulse with a pseudo-Voigt.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/cycle/fast_exp.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

// Arguments of Calc_Profile_Function and the derivatives it hands back. Callers set the fields
// that the code in use reads, then call; the dispatcher writes only Dln_Dx2 and, for codes 7 and
// 12, the five Dprof_ fields.
struct Profile_Context_Type {
  int Cur_Phase = 1;     // phase (1..NPHT) of the reflection
  bool Asym_On = false;  // axial-divergence correction applies (codes 7, 12)
  bool Hps_On = false;   // second switch of the axial-divergence routine (S_L + D_L, D_L - S_L)
  double Delta = 0.0;    // x of the point minus the corrected peak position (2theta, us or keV)
  double Fwhm = 0.0;     // FWHM H; for code 11 the width of the left half
  double Fwhm_Right = 0.0;  // code 11: width of the right half
  double Dln_Dx2 = 0.0;     // out: D = -(1/f) df/d(x^2), x = Delta/H
  double Tri_X = 0.0;       // code 4: weight of the component delta below the peak
  double Tri_Y = 0.0;       // code 4: weight of the component delta above the peak
  double Tri_Shift = 0.0;   // code 4: displacement delta of the side components
  double Asym_SL = 0.0;     // codes 7, 12: S_L
  double Asym_DL = 0.0;     // codes 7, 12: D_L
  double Two_Theta = 0.0;   // codes 7, 12: 2theta of the point
  double Two_Theta_Peak = 0.0;  // codes 7, 12: corrected 2theta of the peak
  double Dprof_D2theta = 0.0;   // out, codes 7, 12: d profile / d peak position
  double Dprof_Dfwhm = 0.0;     // out: d profile / d H
  double Dprof_Deta = 0.0;      // out: d profile / d eta
  double Dprof_DSL = 0.0;       // out: d profile / d S_L
  double Dprof_DDL = 0.0;       // out: d profile / d D_L
  // Codes 9, 10, 13: alpha, beta, FWHM H, eta, kappa and d-spacing of the reflection.
  double Tof_Par1 = 0.0;
  double Tof_Par2 = 0.0;
  double Tof_Par3 = 0.0;
  double Tof_Par4 = 0.0;
  double Tof_Par5 = 0.0;
  double Tof_Par6 = 0.0;
  bool Tof_Lorentz_On = false;  // codes 9, 10, 13: add the Lorentzian part (gamma > 0.001)
};

// Pearson VII quantities for the current m, with u = 2^(1/m).
struct Pearson_VII_Consts_Type {
  double w = 0.0;   // sqrt(u - 1)
  double A = 0.0;   // 4 (u - 1)
  double Am = 0.0;  // 4 m (u - 1)
  double K = 0.0;   // normalisation for unit width, 2 R(m) w / sqrt(pi), R(m) = G(m)/G(m - 1/2)
  double L = 0.0;   // d ln K / dm = R'(m)/R(m) - G1/m^2
  double G1 = 0.0;  // ln 2 u / (2 w^2)
  double G2 = 0.0;  // 4 ln 2 u / m
};

// Sizes of the numerical profile (code 8): tabulated angles and abscissae.
inline constexpr int INPR = 25;
inline constexpr int NPR = 150;

// Numerical profile of code 8, filled when its profile file is read.
struct Numerical_Profile_Table_Type {
  int N_Angles = 0;            // tabulated angles (at most INPR)
  std::vector<double> Angles;  // their 2theta, ascending (N_Angles entries)
  int N_Abscissae = 0;         // abscissae (at most NPR)
  std::vector<double> Abscissae;  // x in FWHM units, signed, ascending (N_Abscissae entries)
  ksx::Matrix<double> Values{NPR, INPR};  // Values(i, b): profile at abscissa i, angle b
};

// Value of the peak shape of profile code `code` at one point of pattern `pattern` (1..NPATT),
// with x2 = (Delta/H)^2 and peak_position the 2theta of the reflection (code 8 only). Codes 0 to
// 6 and 11 have unit area over the pattern's x axis; code 8 returns the tabulated value divided
// by H; codes 7, 9, 10, 12 and 13 return the library shapes unchanged (normalised). Sets
// Profile_Context.Dln_Dx2 (0 for codes 7, 9, 10, 12, 13). Code 13 passes Lambda1 of the pattern
// (for time of flight, 2 sin theta of the detector bank). A code outside 0..13 stops the run
// through Write_Message_Stop(" Illegal profile function request").
double Calc_Profile_Function(int pattern, int code, double x2, double peak_position);

// Checks m = Peak_Eta(Cur_Phase, pattern) and writes Pearson_VII_Consts for it; m < 0.6 writes
// " => Unacceptable M value in calculating Pearson VII function" with m to the listing and stops
// the run with " Pearson VII M-value unacceptable!".
void Pearson_VII_Norm(int pattern);

// TCH combination of the Gaussian width HG and the Lorentzian width HL. Mode 0: H and q = HL/H,
// and eta when given. Mode 1: with H given, dH/dHG and dH/dHL when both are given. Mode 2: with
// q given, deta/dq when given. Other modes do nothing.
void TCH_PV_Params(int mode, double HG, double HL, double& H, double& q, double* eta = nullptr,
                   double* dH_dHG = nullptr, double* dH_dHL = nullptr, double* deta_dq = nullptr);
// Mode 0 with both outputs.
void Calc_TCH_FWHM_Eta(double HG, double HL, double& H, double& eta);
// Width and eta derivatives for the given H.
void TCH_PV_Derivs(double HG, double HL, double H, double& dH_dHG, double& dH_dHL,
                   double& deta_dHG, double& deta_dHL);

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
inline double negligible_gauss_x2(double c_g, double c_l, int m, double W2) {
  const double ratio = std::abs(c_g / c_l);
  if (!std::isfinite(ratio)) return std::numeric_limits<double>::infinity();
  if (ratio == 0.0) return 0.0;
  return 0.25 * (64.0 + std::log2(ratio) + m * std::log2(1.0 + 4.0 * W2));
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
void Calc_Tripled_PV_Derivs(int pattern, int mode, double& out);

// Asymmetry terms: Fa = 2 z exp(-z^2), Fb = Fa (4 z^2 - 3).
void Calc_Asym_Terms(double z, double& Fa, double& Fb);
// The same from e = exp(-z^2) already at hand.
void Calc_Asym_Terms(double z, double e, double& Fa, double& Fb);

// Gaussian and Lorentzian FWHM of a pseudo-Voigt of width H and mixing eta.
void Split_Voigt_Breadth(double H, double eta, double& HG, double& HL);

}  // namespace tavrel
