// tof_profiles: time-of-flight peak shapes of neutron powder patterns (back-to-back exponentials
// convolved with a Gaussian or a pseudo-Voigt, and the Ikeda-Carpenter moderator pulse), with
// the complementary error function and the scaled exponential integral that they need.
//
// The shapes return the normalised peak value at one point; their derivative vectors are
// optional (pass a pointer to have them filled). The preconditions of each shape (positive
// rates and widths) are the caller's: the routines test nothing and report nothing.
#pragma once

#include <array>
#include <complex>

namespace tof_profiles {

// ---- Error functions and exponential integral ----

// erfc(x) by a rational-exponential fit (fractional error below 1.2e-7); erfc(-x) = 2 - erfc(x).
double derfcc(double x);
float erfcc(float x);  // the same fit in single precision
// d erfc/dx = -2/sqrt(pi) exp(-x^2).
double derfccp(double x);
float erfccp(float x);
// exp(z) E1(z), E1 the exponential integral on the principal branch; 1e300 for z = 0.
std::complex<double> expi_e1(std::complex<double> z);

// ---- Back-to-back exponential shapes ----

// When true, tof_jorgensen_vondreele and tof_ikeda_carpenter add the Lorentzian part of the
// pseudo-Voigt; when false they compute the Gaussian convolution only and ignore eta. The
// callers set it for each reflection before calling (true when the reflection's Lorentzian FWHM
// exceeds 0.001); it keeps its last value between calls.
inline bool with_lorentzian = false;

// Back-to-back exponential (rising rate alpha, decaying rate beta) convolved with a Gaussian of
// variance sigma2, at dt = time of flight of the point minus the peak position. dp receives
// dP/dalpha, dP/dbeta, dP/ddt, dP/dsigma2 and dP/dH_G (H_G the Gaussian FWHM).
void tof_jorgensen(double dt, double alpha, double beta, double sigma2, double& p,
                   std::array<double, 5>* dp = nullptr);

// The same exponentials convolved with a pseudo-Voigt of FWHM fwhm and Lorentzian fraction eta
// (its Lorentzian part as with_lorentzian says). dp receives dP/dalpha, dP/dbeta, dP/ddt,
// dP/dsigma2, dP/dH and dP/deta.
void tof_jorgensen_vondreele(double dt, double alpha, double beta, double fwhm, double eta,
                             double& p, std::array<double, 6>* dp = nullptr);

// ---- Ikeda-Carpenter shape ----

// Moderator pulse (slowing-down rate alpha, storage decay rate beta, switch fraction from kappa
// and the wavelength lambda1*lambda2 in Angstrom) convolved with a pseudo-Voigt of FWHM fwhm and
// Lorentzian fraction eta (its Lorentzian part as with_lorentzian says). dp receives dP/dalpha,
// dP/dbeta, dP/ddt, dP/dsigma2, dP/dH, dP/deta and dP/dkappa.
void tof_ikeda_carpenter(double dt, double lambda1, double alpha, double beta, double fwhm,
                         double eta, double kappa, double lambda2, double& p,
                         std::array<double, 7>* dp = nullptr);

}  // namespace tof_profiles
