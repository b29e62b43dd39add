// KSX_PowderProfiles_Finger: pseudo-Voigt peak of a constant-wavelength powder pattern broadened
// by axial divergence. The symmetric pseudo-Voigt is averaged, by Gauss-Legendre quadrature
// between the lowest angle the cone reaches and the peak position, over the angles 2phi at which
// the cone of a reflection meets the detector, with the geometric weight of each angle. The
// asymmetry is set by two ratios to the diffractometer radius: S_L (sample half-height) and D_L
// (detector half-height).
//
// Angles and widths are in degrees of 2theta except where a routine says radians.
#pragma once

#include <array>
#include <cstddef>

namespace KSX_PowderProfiles_Finger {

// Quadrature orders N, and the start of each order's block in the tables (the sum of N/2 over
// the lower orders). Block i (from 1) holds entries gl_offsets(i) + 1 .. gl_offsets(i) + N_i/2,
// that is gl_abscissae[gl_offsets[i-1]] .. gl_abscissae[gl_offsets[i-1] + N_i/2 - 1].
inline constexpr std::array<int, 14> gl_orders = {6,   10,  20,  40,  60,  80,  100,
                                                  150, 200, 300, 400, 600, 800, 1000};
inline constexpr std::array<int, 14> gl_offsets = {0,   3,   8,   18,  38,  68,  108,
                                                   158, 233, 333, 483, 683, 983, 1383};
// The constant tables: for each order in turn, its N/2 positive Gauss-Legendre abscissae on
// [-1, 1] in increasing order and their weights, written out exactly.
extern const std::array<double, 1883> gl_abscissae_exact;
extern const std::array<double, 1883> gl_weights_exact;
// The tables the quadrature uses: the constants rounded to single precision, copied by
// init_prof_val.
inline std::array<double, 1883> gl_abscissae{};
inline std::array<double, 1883> gl_weights{};

// False at start; init_prof_val fills gl_abscissae and gl_weights and sets it. The caller tests
// it and calls init_prof_val only while it is false.
inline bool tables_ready = false;
void init_prof_val();

// Normalised Gaussian of FWHM gamma at x - x0 (0, with zero derivatives, beyond 6 FWHM).
void gaussian(double x, double x0, double gamma, double& dgdt, double& dgdg, double& g);
// Normalised Lorentzian of FWHM gamma at x - x0.
void lorentzian(double x, double x0, double gamma, double& dldt, double& dldg, double& l);
// Pseudo-Voigt (1 - eta) G + eta L with its derivatives with respect to x0, gamma and eta.
void psvoigtian(double x, double x0, double eta, double gamma, double& dprdt, double& dprdg,
                double& dprde, double& p);

// Closed-form integrals of the weight function (angles in radians): dfunc_int of the angle
// 2phi for the peak position 2theta0, and extra_int of the angle phi.
double dfunc_int(double twopsi, double twoth0);
double extra_int(double psi);

// Peak value at twoth for the peak at twoth0, with the derivatives with respect to twoth0,
// gamma, eta, asym1 and asym2. Without use_asym it is the pseudo-Voigt at twoth - twoth0. With
// use_hps off, asym1 = S_L and asym2 = D_L; with it on, asym1 = S_L + D_L, asym2 = D_L - S_L,
// and the derivatives are with respect to these two.
// The geometry of a peak (its lowest angle, inflection, normalisation and order) is kept in the
// module between calls, keyed by twoth0, asym1 and asym2 (not by use_hps): it is recomputed
// when one of them differs from the kept one by more than 1e-6.
void prof_val(double eta, double gamma, double asym1, double asym2, double twoth, double twoth0,
              double& dprdt, double& dprdg, double& dprde, double& dprds, double& dprdd, double& profval,
              bool use_asym, bool use_hps);

// Where prof_val_points writes the derivatives of each point (arrays of its m points).
struct Finger_Slopes {
  double* dt;  // with respect to twoth0
  double* dg;  // gamma
  double* de;  // eta
  double* ds;  // asym1
  double* dd;  // asym2
};
// prof_val at the m points twoth[0 .. m-1] of one peak, value for value as if called for each in
// turn (the peak's geometry and its angles taken once): profval[q] and, when slopes is given,
// the derivatives.
void prof_val_points(double eta, double gamma, double asym1, double asym2, const double* twoth, std::size_t m,
                     double twoth0, double* profval, const Finger_Slopes* slopes, bool use_asym, bool use_hps);

}  // namespace KSX_PowderProfiles_Finger
