// Instrumental resolution of the plotting program: the resolution parameters and their kind
// (IRESO), the width laws (modified Caglioti, Gaussian and Lorentzian widths, the
// Thompson-Cox-Hastings total width and mixing relation, the Voigt integral breadth), the
// root finder of the pseudo-Voigt relations. The commands that tabulate the widths are in
// dialogs/resolution_commands.h.
//
// Widths are in degrees 2theta; angles theta = 2theta / 2 in radians. IRESO:
//   1: HG^2 = U tan^2 + V tan + W, HL = X tan + Y / cos + Z;
//  -1: H^2 = U tan^2 + V tan + W, eta = X + Y 2theta + Z 2theta^2 (my_X..my_Z hold Eta0, X, Y);
//  -2: HG^2 = U tan^2 + V tan + W + Z / cos, HL = 0;
//  4, 8: widths from the table read from a resolution file, by cubic spline.
#pragma once

#include <string>

#include "graviel/model/data_import_types.h"
#include "graviel/model/resolution_types.h"

namespace graviel {

struct Graviel_Job;

// Entry j (1-based) of the constant-wavelength profile-fit parameter set (its nine global
// parameters are made to exist), and its refinement code.
double& fit_parameter(Graviel_Job& G, int j);
int& fit_parameter_code(Graviel_Job& G, int j);

// TCH total width from HG and HL; the mixing parameter for q = HL / H.
double tch_width(double hg, double hl);
double tch_eta(double q);
// Residuals whose roots are HL / H (for pv_cells.eta) and HG (for pv_cells.H and HL).
double feta(Graviel_Job& G, double q);
double fgau(Graviel_Job& G, double hg);
// Brent's method for a zero of f in [x1, x2] to tol, at most 100 iterations. With the same sign
// at both ends: the message " Wrong values to apply T.C.H. formulae !!", Lecture_ok cleared and
// the iteration carried on; otherwise Lecture_ok set.
double zbrent(Graviel_Job& G, double (*f)(Graviel_Job&, double), double x1, double x2, double tol);

// FWHM of the modified Caglioti law from the profile-fit entries U, V, W, Z at two_theta; -0.1
// after the message of a negative square.
double caglioti_formula(Graviel_Job& G, double two_theta);
// Gaussian and Lorentzian widths at two_theta for IRESO -2, -1 (pv_cells.eta set by the caller)
// or 1; hg = -0.1 after a reported failure.
void calcul_hg_hl(Graviel_Job& G, double two_theta, double& hg, double& hl);
// Integral breadth of the Voigt convolution of Gaussian and Lorentzian breadths.
double calcul_beta(double beta_g, double beta_l);

}  // namespace graviel
