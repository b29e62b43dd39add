// Set-up of a reflection taken from a user reflection list.
#include "tavrel/reflections/listed_reflections.h"

#include <algorithm>
#include <cmath>

#include "tavrel/control_data/control_data.h"
#include "tavrel/reflections/microstructure.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/reflections/powder_reflections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/reflections/reflections_detail.h"
#include "tavrel/resolution/instrument_profile.h"

namespace tavrel {

namespace {

constexpr int Slot_Dtt1 = 2, Slot_Dtt2 = 3, Slot_Zerot = 4, Slot_Dtt1t = 5, Slot_Dtt2t = 6,
              Slot_Xcross = 7, Slot_Width = 8;

double gpv(job::Refinement_Job& J, int slot, int p) { return J.Control.Pattern_Params.Value(slot, p); }

double erfc_approx(double x) { return std::erfc(x); }

// The pattern's point nearest to x.
int nearest_point(job::Refinement_Job& J, int p, double x) {
  const int n = J.Control.NPTS(p);
  if (J.Control.Constant_Step(p) == 1 && J.Control.Step(p) != 0.0) return std::clamp(static_cast<int>((x - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5), 1, std::max(n, 1));
  if (n < 1 || J.Arrays.TXV.size() == 0) return 1;
  if (x <= J.Arrays.TXV(1, p)) return 1;
  if (x >= J.Arrays.TXV(n, p)) return n;
  int lo = 1, hi = n;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x > J.Arrays.TXV(mid, p)) lo = mid; else hi = mid;
  }
  return lo;
}

}  // namespace

void setup_listed_reflection(job::Refinement_Job& J, const Listed_Reflection_Line& line, int pattern, int phase,
                             double x_min, double x_max, double rho, int& n) {
  const int p = pattern, f = phase;
  const double l1 = J.Control.Lambda1(p), l2 = J.Control.Lambda2(p);
  const int nw = (std::abs(l2) < 0.001 || std::abs(l2 - l1) < 1e-6) ? 1 : 2;
  const int uni = J.Control.Uni(p);
  const double s = line.s, inv_d = 2.0 * s, inv_d2 = inv_d * inv_d;
  const double d = inv_d > 0.0 ? 1.0 / inv_d : 0.0;
  const auto& H = line.H;
  const auto& cell = J.Control.Phase_Cells(f);
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(f);
  const int jbt = pf.Jbt, irf = J.Control.Irf(f, p);
  const double zero = gpv(J, Slot_Zero, p);
  for (int w = 1; w <= nw; ++w) {
    const double lam = w == 1 ? l1 : l2;
    const double wi = w == 1 ? 1.0 : std::abs(J.Control.Ratio(p));
    double main = 0.0, x = 0.0, sin2 = 0.0, tant = 0.0, sint = 0.0, cost = 0.0, nf = 0.0;
    double shift = 0.0;
    switch (uni) {
      case 0: {
        sin2 = s * s * lam * lam;
        if (sin2 < 1e-10 || sin2 >= 1.0) continue;
        tant = std::sqrt(sin2 / (1.0 - sin2));
        const double two_theta = 2.0 * std::atan(tant);
        Calc_Aniso_Shift(J, p, n + 1, w, H[0], H[1], H[2], f, tant, shift, inv_d2, cell, 0);
        main = two_theta * 180.0 / M_PI + shift;
        sint = std::sqrt(sin2), cost = std::sqrt(1.0 - sin2);
        const double disp = J.Control.Displacement_Shift(p) != 0
                                ? gpv(J, Slot_SySin, p) * std::sin(two_theta) + gpv(J, Slot_SyCos, p) * std::cos(two_theta)
                                : gpv(J, Slot_SyCos, p) * cost;
        x = main + zero + disp;
        break;
      }
      case 1:
        Calc_Aniso_Shift(J, p, n + 1, w, H[0], H[1], H[2], f, d, shift, inv_d2, cell, 0);
        if (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) {
          nf = 0.5 * erfc_approx((gpv(J, Slot_Width, p) + J.Control.Wcross_Shf(p)) * (gpv(J, Slot_Xcross, p) + J.Control.Xcross_Shf(p) - inv_d));
          main = nf * (gpv(J, Slot_Dtt1, p) * d + zero) +
                 (1.0 - nf) * (gpv(J, Slot_Dtt1t, p) * d - gpv(J, Slot_Dtt2t, p) / d + gpv(J, Slot_Zerot, p));
          x = main + shift;
        } else {
          main = gpv(J, Slot_Dtt1, p) * d;
          x = zero + main + gpv(J, Slot_Dtt2, p) * d * d + shift;
        }
        break;
      case 2:
        Calc_Aniso_Shift(J, p, n + 1, w, H[0], H[1], H[2], f, inv_d, shift, inv_d2, cell, 0);
        main = gpv(J, Slot_Dtt1, p) * inv_d;
        x = zero + main + gpv(J, Slot_Dtt2, p) * inv_d2 + shift;
        break;
      case 3: main = 4.0 * M_PI * s, x = zero + main; break;
      case 4: main = inv_d, x = zero + main; break;
      default: continue;
    }
    if (x < x_min || x > x_max) continue;
    ++n;
    double FLP = 0.0;
    // The geometry factors take the Bragg angle itself, as for generated lists and in the
    // cycles; the zero and displacement are offsets of the instrument's scale, and with them the
    // same reflection would get another intensity factor when listed than when generated.
    Calc_LP_Absorption(J, f, p, uni == 0 ? sin2 : d, sint, cost, main, FLP, w);
    J.Arrays.IREFS(n, p) = Pack_Reflection(f, w, line.h, line.k, line.l);
    J.Arrays.MLT(n, p) = line.mult;
    J.Arrays.IHKL(n, p) = line.ivk;
    // Special reflections: the last matching entry decides ICOD; others are not special. The
    // flag is cleared first: left as it stood, a slot that held a special reflection of an
    // earlier list would make this one special too, its profile shifted and broadened by the
    // parameters of another reflection (a plainly wrong profile).
    J.Arrays.SPEC_REF(n, p) = 0;
    if (J.Control.Nsp_Ref(f, p) >= 1) {
      int before = 0;
      for (int q = 1; q < f; ++q) before += J.Control.Nsp_Ref(q, p);
      const auto& special = J.Reflections.Special_Hkl(f, p);
      const int key[4] = {line.h, line.k, line.l, line.ivk};
      for (std::size_t j = 0; j < special.size() && static_cast<int>(j) < J.Control.Nsp_Ref(f, p); ++j) {
        int diff = 0;
        for (int c = 0; c < 4; ++c) diff += std::abs(special[j][static_cast<std::size_t>(c)] - key[c]);
        if (diff > 0) continue;
        J.Arrays.SPEC_REF(n, p) = -1;
        J.Arrays.ICOD(n, p) = 3 * static_cast<int>(j) + 3 * before + J.Control.Last_Further_Slot(f) + 1;
      }
    }
    J.Arrays.GGI(n, p) = J.Arrays.CCI(n, p) = J.Arrays.ALFI(n, p) = J.Arrays.BETI(n, p) = 0.0;
    if (J.Control.Res(p) != 0) {
      if (uni == 0) Calc_Instr_Profile(J, p, w, n, x, tant * tant, tant, cost);
      else if (uni == 1) Interp_Resolution_Table(J, p, n, d);
      else if (uni == 2) Calc_Instr_Profile(J, p, w, n, x, x * x, x, 1.0);
    }
    double D = 0.0, S = 0.0;
    STRAIN(J, p, n, H[0], H[1], H[2], f, D, inv_d2, cell, 0);
    Calc_Aniso_Size(J, p, n, w, H[0], H[1], H[2], f, S, inv_d2, cell, 0);
    double L = 0.0, layer = 1.0;
    if (const int ax = J.Reflections.Layer_Axis(f); ax >= 1 && ax <= 3) {
      const int a = ax - 1, o1 = (a + 1) % 3, o2 = (a + 2) % 3;
      const bool off_zero = std::lround(H[static_cast<std::size_t>(o1)]) == 0 && std::lround(H[static_cast<std::size_t>(o2)]) == 0;
      if (!off_zero) L = H[static_cast<std::size_t>(a)] * cell.rcell_len[static_cast<std::size_t>(a)] * cell.rcell_len[static_cast<std::size_t>(a)] * d;
      const int order = J.Reflections.Layer_Order(f);
      if (off_zero && order >= 1 && std::lround(H[static_cast<std::size_t>(a)]) % order == 0) layer = order;
    }
    Initial_Widths(J, p, f, n, w, main, tant, cost, d, D, S, L, nf, x, true);
    // The stored position leaves out the zero and displacement terms, as for generated lists:
    // the contributing ranges of the points and the profile add them to it, so that a stored x
    // would count them twice and put every listed peak off by the zero and displacement.
    J.Arrays.REFS(n, 2, p) = main;
    J.Arrays.REFS(n, 3, p) = FLP * layer;
    Forget_Held_LP(J, p, n, n);
    J.Arrays.REFS(n, 4, p) = uni == 0 ? sin2 : d;
    // Structure-factor data of the line.
    const double scale = J.Control.Phase_Pattern_Params.Value(f, Slot_Scale, p);
    auto divided = [](double num, double den) { return den != 0.0 ? num / den : 0.0; };
    if (std::abs(jbt) == Jbt_Matching_Fixed_Scale || std::abs(jbt) == Jbt_Matching_Variable_Scale) {
      if (jbt == -Jbt_Matching_Variable_Scale || (jbt == -Jbt_Matching_Fixed_Scale && irf == 2)) J.Arrays.FF(n, p) = line.Y * line.Y;
      double one = 1.0;
      // The angle term is sin^2(theta), as the cycles pass it: the intensity read is divided by
      // this correction below and multiplied by the cycles' one, so that with another term (sin
      // theta) the surface roughness would change every listed intensity.
      if (uni == 0) Calc_Pref_Orient(J, p, w, n, f, inv_d2, s * s, H, cell.GR, sin2, one, 0);
      else if (uni == 1) Calc_Pref_Orient_TOF(J, p, n, f, inv_d2, s * s, H, cell.GR, one, 0);
      else if (uni == 2) Calc_Pref_Orient_ED(J, p, f, n, inv_d2, s * s, H, cell.GR, one, 0);
    } else if (irf == 2) {
      J.Arrays.REFS(n, 3, p) = line.Y * FLP;
    }
    if (irf == 3) J.Arrays.ASFA(n, p) = line.A, J.Arrays.BSFA(n, p) = line.B;
    if (irf == 1 && pf.Sol == 1) J.Arrays.FHASEN(n, p) = line.X;
    if (jbt == Jbt_Matching_Variable_Scale) J.Arrays.FF(n, p) = divided(line.Y * wi, line.mult * FLP * J.Arrays.CORR(n, p));
    if (jbt == Jbt_Matching_Fixed_Scale && irf == 2) J.Arrays.FF(n, p) = divided(line.Y * wi, line.mult * FLP * scale * J.Arrays.CORR(n, p));
    if (std::abs(jbt) == Jbt_Matching_Fixed_Scale && irf == 1) {
      const int j = nearest_point(J, p, x);
      const int npr = J.Control.Phase_Npr(f, p);
      const double rho_l = uni == 0 && npr != Npr_TCH_PV ? rho * cost * sin2
                           : uni == 1           ? rho / (d * d * d * d)
                           : uni == 2 && npr != Npr_TCH_PV ? rho / (d * d)
                                                  : 0.0;
      const double yb = (J.Arrays.Y.size() && J.Arrays.BK.size()) ? std::abs(J.Arrays.Y(j, p) - J.Arrays.BK(j, p)) : 0.0;
      J.Arrays.FF(n, p) = divided(std::max(yb * J.Arrays.REFS(n, 1, p) / std::max(1.0, rho_l), 0.001) * wi,
                         line.mult * FLP * scale);
    }
  }
}

}  // namespace tavrel
