// The routines and types of multipole_form_factors_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/multipole_form_factors_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The number of the multipole record of an atom (0 when it has none).
int Multipole_Index(job::Refinement_Job& J, int atom);

// ---- Radial integrals <j_L>(Q) of normalised radial densities ----
// V(i) = <j_{2(i-1)}>, D(i) = its derivative with respect to the density's parameter; both are
// zeroed over their whole length first. Hydrogenic_Radial_Integrals stops the run (Program_Stop)
// when l >= n or Z <= 0; Hydrogenic_SP_Overlap when n < 2 or a charge is <= 0.
void Hydrogenic_Radial_Integrals(job::Refinement_Job& J, int n, int l, int lmax, double Z, double Q, std::span<double> V,
                                 std::span<double> D);
// Orbital r^n exp(-zeta r): density (2 zeta)^(2n+3)/(2n+2)! r^2n exp(-2 zeta r).
void Slater_Radial_Integrals(int n, int lmax, double zeta, double Q, std::span<double> V,
                             std::span<double> D);
// V(1) = <j_1> of the density R_n0(Z_s) R_n1(Z_p); D(1) = d/dZ_p, D(2) = d/dZ_s.
void Hydrogenic_SP_Overlap(job::Refinement_Job& J, int n, double Z_p, double Z_s, double Q, std::span<double> V,
                           std::span<double> D);
// The species' tabulated <j0>, <j2>, <j4>, <j6> (the last three already times s2); D zero.
void Tabulated_Radial_Integrals(job::Refinement_Job& J, int pattern, int species, double s2, std::span<double> V,
                                std::span<double> D);

// ---- Form factors of one atom for one direction u (in the atom's local Cartesian frame) ----
// The derivative arrays are passed or omitted together. Phases of the atom are reduced modulo
// 360 (keeping their sign) and stored back. A zero amplitude vector writes "Zero norm of an
// orbital, nothing is calculated" on the console and gives zero results and derivatives.
void Calc_Dipo_FormFactor(job::Refinement_Job& J, int pattern, int atom, double s2, const std::array<double, 3>& u,
                          double& F_re, double& F_im, FF_Derivs* dF_re = nullptr,
                          FF_Derivs* dF_im = nullptr);
void Calc_Quad_FormFactor(job::Refinement_Job& J, int pattern, int atom, double s2, const std::array<double, 3>& u,
                          double& F_re, double& F_im, FF_Derivs* dF_re = nullptr,
                          FF_Derivs* dF_im = nullptr);
void Calc_Hxap_FormFactor(job::Refinement_Job& J, int pattern, int atom, double s2, const std::array<double, 3>& u,
                          double& F_re, double& F_im, FF_Derivs* dF_re = nullptr,
                          FF_Derivs* dF_im = nullptr);
void Calc_Mult_FormFactor(job::Refinement_Job& J, int atom, double s2, const std::array<double, 3>& u, double& F_re,
                          double& F_im, FF_Derivs* dF_re = nullptr, FF_Derivs* dF_im = nullptr);
void Calc_Disp_FormFactor(job::Refinement_Job& J, int atom, double s2, const std::array<double, 3>& u, double& F_re,
                          double& F_im, FF_Derivs* dF_re = nullptr, FF_Derivs* dF_im = nullptr);

// Keyword dispatch: clears the derivative arrays, calls the routine of Atom_Typ(atom), zeroes
// the derivatives of slots 19 .. 32 that are not refined and multiplies everything by 0.2696.
void Calc_Multipole_Terms(job::Refinement_Job& J, int pattern, int atom, double s2, const std::array<double, 3>& u,
                          double& F_re, double& F_im, FF_Derivs* dF_re = nullptr,
                          FF_Derivs* dF_im = nullptr);

// MPOL: f = 0.2696 (P19 <j0> + P20 <j2> + P21 <j4> + P22 <j6>) of the species; status 0.
// dF (when given) gets the derivatives of the refined coefficients, W (when given) is cleared.
void Calc_Exp_FormFactor(job::Refinement_Job& J, int pattern, int species, int atom, double s2, double& f, int& status,
                         FF_Derivs* dF = nullptr, FF_Derivs* W = nullptr);

// y = (1 + 2x + A x^2 / (1 + B x))^(-1/2) of a reflection of intensity Q. rec = (k0, k1, A, B):
// the multiplier of the intensity in x, the divisor of the path term, and the two coefficients.
// T and G are the two extinction parameters, model 1 or 2 the mosaic distribution (any other
// gives y = 1). dT, dG (dy/dT, dy/dG) are written only when given.
void Calc_Extinction_BC(double Q, const std::array<double, 4>& rec, double T, double G, int model,
                        double& y, double* dT = nullptr, double* dG = nullptr);

// ---- Extinction of the spin states of flipping-ratio data ----
// y_plus, y_minus, y_sf for the intensities I+ = N2 + q2 (M2 + C2), I- = N2 + q2 (M2 - C2) and
// I_sf = q2 (1 - q2) M2 (q2 = GAM(reflection, pattern)), with the phase's Ext_Model 1
// (isotropic), 2, 3 (Becker-Coppens) or 4 (anisotropic). d* (six elements each): derivatives
// by extinction parameter; dmag: dy+/dA_M, dy+/dB_M, dy-/dA_M, dy-/dB_M, dy_sf/dA_M,
// dy_sf/dB_M. An argument of a factor that is not positive (or lambda sqrt(s2) > 1) gives
// that factor 1 with zero derivatives.
void Calc_Polarised_Extinction(job::Refinement_Job& J, int pattern, int reflection, int phase,
                               const std::array<double, 3>& hkl, double s2, double A_N,
                               double B_N, double A_M, double B_M, double& y_plus,
                               double& y_minus, double& y_sf, std::array<double, 6>& dplus,
                               std::array<double, 6>& dminus, std::array<double, 6>& dsf,
                               std::array<double, 6>& dmag);

// ---- Flipping ratio of a reflection of a phase with multipolar magnetic atoms ----
// Same arguments as every structure-factor kernel (see nuclear_kernel.h); R = I+ / I-.
// Stores GGI, CCI, ASFA, BSFA, BK (and FHASEN when Fou of the pattern is set) of the reflection
// and adds dR/dp to DERIV when parameters are refined and |Cry| < 2.
void Calc_SF_Multipole(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int first,
                       int ic, const std::array<double, 3>& h, double s2, double& R);

}  // namespace tavrel
