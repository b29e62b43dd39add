// Cell limits of the limited cell parameters and the TCH combination of peak widths.
#include "tavrel/reflections/peak_widths.h"

#include <algorithm>
#include <cmath>

#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// A parameter number shared by several coefficients takes the limits of the last match in pattern,
// phase, then slot order: with a, b and c on one number, those of c remain.
void Set_Cell_Limits(job::Refinement_Job& J) {
  const int nlim = std::min<int>(J.Control.Nre, static_cast<int>(J.Arrays.ILI.size()));
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Pattern_Flag(p) != 1) continue;
    for (int ph = 1; ph <= J.Control.Nph && ph <= NPHT; ++ph) {
      const Phase_Model_Data_Type& m = J.Control.Phase_Model_Data(ph);
      if (!m.Cell_Limits_Saved) continue;
      for (int e = 1; e <= nlim; ++e) {
        const int n = J.Arrays.ILI(e);
        // Number 0 would match coefficients that have no refined parameter; a number past VLIM1
        // has no place to store limits.
        if (n < 1 || n > static_cast<int>(J.Arrays.VLIM1.size())) continue;
        for (int k = 1; k <= 6; ++k)
          if (J.Control.Phase_Pattern_Params.Num(ph, 5 + k, p) == n) {
            J.Arrays.VLIM1(n) = m.Saved_Cell_Limits[static_cast<std::size_t>(k - 1)][0];
            J.Arrays.VLIM2(n) = m.Saved_Cell_Limits[static_cast<std::size_t>(k - 1)][1];
          }
      }
    }
  }
}

void TCH_PV_Params(int mode, double HG, double HL, double& H, double& q, double* eta,
                   double* dH_dHG, double* dH_dHL, double* deta_dq) {
  switch (mode) {
    case 0: {
      H = KSX_Math_General::tch_fwhm(HG, HL);
      q = HL / H;
      // A purely Gaussian peak (HL = 0) has q = 0, and eta is then held at 1.0e-6.
      if (eta) *eta = std::max(1.0e-6, KSX_Math_General::tch_eta(q));
      break;
    }
    case 1:
      if (dH_dHG && dH_dHL) {
        const double g2 = HG * HG;
        const double l2 = HL * HL;
        // H^5 is a polynomial in HG and HL, so each derivative is that of the polynomial over 5
        // H^4; H must be the non-zero mode 0 width of the same HG and HL.
        const double c = 0.2 / (H * H * H * H);
        *dH_dHG = c * (5.0 * g2 * g2 + 10.77076 * g2 * HG * HL + 7.28529 * g2 * l2 +
                       8.94326 * HG * l2 * HL + 0.07842 * l2 * l2);
        *dH_dHL = c * (2.69269 * g2 * g2 + 4.85686 * g2 * HG * HL + 13.41489 * g2 * l2 +
                       0.31368 * HG * l2 * HL + 5.0 * l2 * l2);
      }
      break;
    case 2:
      if (deta_dq) *deta_dq = 1.36603 - 0.95438 * q + 0.33348 * q * q;
      break;
    default:
      break;
  }
}

void Calc_TCH_FWHM_Eta(double HG, double HL, double& H, double& eta) {
  double q = 0.0;
  TCH_PV_Params(0, HG, HL, H, q, &eta);
}

void TCH_PV_Derivs(double HG, double HL, double H, double& dH_dHG, double& dH_dHL,
                   double& deta_dHG, double& deta_dHL) {
  double q = HL / H;
  double deta_dq = 0.0;
  TCH_PV_Params(1, HG, HL, H, q, nullptr, &dH_dHG, &dH_dHL);
  TCH_PV_Params(2, HG, HL, H, q, nullptr, nullptr, nullptr, &deta_dq);
  // Chain rule through q = HL/H, where HG acts only through H. For HG = 0 and HL = H = 2, q and
  // dH_dHL are 1, so deta_dHL below is 0.
  deta_dHG = -deta_dq * q * dH_dHG / H;
  deta_dHL = deta_dq * (1.0 - q * dH_dHL) / H;
}

}  // namespace tavrel
