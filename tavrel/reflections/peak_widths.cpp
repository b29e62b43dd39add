// Position and widths of a reflection in the optimised calculation modes.
#include "tavrel/reflections/peak_widths.h"

#include <algorithm>
#include <cmath>

#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/model/scattering_tables_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

bool Calc_Peak_FWHM(job::Refinement_Job& J, int r, int m, int& neg_gauss, int& neg_lorentz) {
  int p = 0, w = 0, h = 0, k = 0, l = 0;
  Unpack_Reflection(J.Arrays.IREFS(r, m), p, w, h, k, l);
  if (p < 1 || p > NPHT || J.Control.Contrib(p, m) == 0) return false;
  auto v = [&](int slot) { return J.Control.Phase_Pattern_Params.Value(p, slot, m); };
  const double inv_d2 = v(6) * h * h + v(7) * k * k + v(8) * l * l + v(9) * k * l + v(10) * h * l +
                        v(11) * h * k;
  const double lam = w == 2 ? J.Control.Lambda2(m) : J.Control.Lambda1(m);
  const double sin2 = 0.25 * lam * lam * inv_d2;
  // At sin^2(theta) = 1 tan(theta) and 1/cos^2(theta) are infinite: not reachable, so that no
  // infinite width enters the profile sums.
  if (!(sin2 < 1.0 - 1e-12) || inv_d2 <= 0.0) return false;
  const double cos2 = 1.0 - sin2;
  const double tant = std::sqrt(sin2 / cos2);
  const double theta = std::atan(tant);
  const double two_theta = 114.59155 * theta;
  const double d = std::sqrt(1.0 / inv_d2);
  const int o = r % J.Run_Dimensions.MaxOVERL + 1;
  if (J.Arrays.TANN.size()) J.Arrays.TANN(o) = tant;
  if (J.Arrays.TANN2.size()) J.Arrays.TANN2(o) = std::tan(2.0 * theta);
  J.Arrays.REFS(r, 2, m) = two_theta;
  J.Arrays.REFS(r, 4, m) = d;
  const bool l2uvw = w == 2 && J.Control.Lambda2_UVW(m);
  const double U = v(l2uvw ? 43 : Slot_U), V = v(l2uvw ? 44 : Slot_V), W = v(l2uvw ? 45 : Slot_W);
  // Layer broadening of layered phases, as in the other reflection routines.
  double T = 0.0;
  if (const int ax = J.Reflections.Layer_Axis(p); ax >= 1 && ax <= 3) {
    const int idx[3] = {h, k, l};
    if (idx[ax % 3] != 0 || idx[(ax + 1) % 3] != 0) {
      const double astar = J.Control.Phase_Cells(p).rcell_len[static_cast<std::size_t>(ax - 1)];
      T = 114.59155 * lam * (idx[ax - 1] * astar * astar * d) / std::sqrt(cos2);
    }
  }
  // The instrumental term GGI and the layer term belong to HG^2 as in every reflection routine:
  // without them a pattern with a resolution file or a layered phase would get narrower peaks
  // in this mode than in the general one.
  const double HG2 = U * tant * tant + V * tant + W + v(Slot_GauSiz) / cos2 + J.Arrays.GGI(r, m) + T * T;
  auto line = [&](const char* lead, const char* tail) {
    file_units::write_line(Listing_Unit, std::string(lead) + fixfmt::F(two_theta, 8, 3) +
                                             " for phase no. " + fixfmt::I(p, 4) + tail);
  };
  double HG;
  if (HG2 >= 0.0) {
    HG = std::sqrt(HG2);
  } else {
    HG = 1.0e-10;
    neg_gauss = -1;
    line(" => Square of FWHM(G) < 0 at 2theta: ", "  Fixing to HG=1.0e-10");
  }
  J.Arrays.HALFG(r, m) = HG;
  if (J.Control.Phase_Npr(p, m) == Npr_TCH_PV) {
    double HL = v(Slot_PX) * tant + J.Arrays.CCI(r, m) + v(Slot_PY) / std::sqrt(cos2);
    if (HL < 0.0) {
      HL = 1.0e-10;
      neg_lorentz = -1;
      line(" => Lorentzian FWHM <0 at 2theta: ", "  Fixing to HL=1.0e-10");
    }
    J.Arrays.HALFL(r, m) = HL;
    double H = 0.0, eta = 0.0;
    Calc_TCH_FWHM_Eta(HG, HL, H, eta);
    J.Arrays.GAM(r, m) = eta;
    J.Arrays.REFS(r, 1, m) = H;
  } else {
    J.Arrays.REFS(r, 1, m) = HG;
  }
  return true;
}

void Set_Cell_Limits(job::Refinement_Job& J) {
  const int nlim = std::min<int>(J.Control.Nre, static_cast<int>(J.Arrays.ILI.size()));
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Pattern_Flag(p) != 1) continue;
    for (int ph = 1; ph <= J.Control.Nph && ph <= NPHT; ++ph) {
      const Phase_Model_Data_Type& m = J.Control.Phase_Model_Data(ph);
      if (!m.Cell_Limits_Saved) continue;
      for (int e = 1; e <= nlim; ++e) {
        const int n = J.Arrays.ILI(e);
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
      if (eta) *eta = std::max(1.0e-6, KSX_Math_General::tch_eta(q));
      break;
    }
    case 1:
      if (dH_dHG && dH_dHL) {
        const double g2 = HG * HG;
        const double l2 = HL * HL;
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
  deta_dHG = -deta_dq * q * dH_dHG / H;
  deta_dHL = deta_dq * (1.0 - q * dH_dHL) / H;
}

}  // namespace tavrel
