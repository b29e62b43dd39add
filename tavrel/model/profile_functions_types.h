// The arguments and tables of the peak-profile functions of cycle/profile_functions.h: the
// context of one call with the derivatives it hands back, the Pearson VII constants and the
// numerical profile of code 8.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/ksx_array.h"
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

}  // namespace tavrel
