// The stored limits of the limited cell parameters, and the TCH combination of Gaussian and
// Lorentzian peak widths.
#pragma once

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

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
