// Position and peak widths of a reflection of a constant-wavelength pattern in the optimised
// calculation modes: the first half of the reflection routine (Calc_Peak_FWHM); the TCH
// combination of Gaussian and Lorentzian widths.
#pragma once

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

// Reflection r of pattern m: REFS(r, 1) total width, REFS(r, 2) 2theta, REFS(r, 4) d, HALFG,
// and for profile 7 HALFL and GAM; TANN and TANN2 of the overlap slot. A negative squared
// Gaussian width or a negative Lorentzian width becomes 1.0e-10, sets the caller's flag to -1
// and writes one listing line. Returns false, storing nothing, when the phase does not
// contribute or the reflection cannot be reached (sin^2(theta) at or above 1, also when a cell
// or wavelength shift pushed it there): the caller gives it no intensity in this cycle.
bool Calc_Peak_FWHM(job::Refinement_Job& J, int r, int m, int& neg_gauss, int& neg_lorentz);

// For every pattern in use and every phase, the limits of a cell coefficient (slots 6 to 11)
// that carries one of the Nre limited parameters (ILI) become the phase's stored limits of that
// cell parameter (Phase_Model_Data.Saved_Cell_Limits, kept when the set-up converted them).
void Set_Cell_Limits(job::Refinement_Job& J);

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

}  // namespace tavrel
