// Position and widths of a reflection in the optimised calculation modes.
#include "tavrel/reflections/peak_widths.h"

#include <cmath>

#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

bool Calc_Peak_FWHM(int r, int m, int& neg_gauss, int& neg_lorentz) {
  auto& J = job::Job();
  int p = 0, w = 0, h = 0, k = 0, l = 0;
  Unpack_Reflection(J.Arrays.IREFS(r, m), p, w, h, k, l);
  if (p < 1 || p > NPHT || J.Control.Contributes(p, m) == 0) return false;
  auto v = [&](int slot) { return job::Job().Control.Phase_Pattern_Params.Value(p, slot, m); };
  const double inv_d2 = v(6) * h * h + v(7) * k * k + v(8) * l * l + v(9) * k * l + v(10) * h * l +
                        v(11) * h * k;
  const double lam = w == 2 ? J.Control.Lambda2(m) : J.Control.Lambda1(m);
  const double sin2 = 0.25 * lam * lam * inv_d2;
  // At sin^2(theta) = 1 tan(theta) and 1/cos^2(theta) are infinite: not reachable.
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
  // The instrumental term GGI and the layer term belong to HG^2 as in every reflection routine.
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
  if (J.Control.Phase_Npr(p, m) == 7) {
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

}  // namespace tavrel
