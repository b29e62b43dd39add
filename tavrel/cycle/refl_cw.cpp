// Position, widths, intensity and inner derivatives of a constant-wavelength reflection.
#include "tavrel/cycle/refl_cw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/reflections/broadening.h"
#include "tavrel/cycle/cw_width_terms.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/phase_intensity.h"
#include "tavrel/cycle/refl_derivatives.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// sin^2 theta above 1 is a reflection beyond 180 degrees: it is given no intensity for the
// cycle. At exactly 1 it is left out too: tan(theta) and 1/cos^2(theta) would divide by zero.
constexpr double sin2_limit = 1.0;

}  // namespace

bool CW_Refl_Geometry(job::Refinement_Job& J, int i, int p, const Refl_Code& rc, double s2, int NP,
                      CW_Refl_Angles& a) {
  a.lambda = rc.wave == 2 ? J.Control.Lambda2(p) : J.Control.Lambda1(p);
  a.sin2 = s2 * a.lambda * a.lambda / 4.0;
  a.slot = Ring_Slot(J, i);
  if (!(a.sin2 < sin2_limit) || !(s2 > 0.0)) {
    // No intensity and no derivatives this cycle; the profile skips a zero width. Left as they
    // were, the entries would be summed at the points the reflection reached before, with its
    // old position and width and the derivative row of another reflection of its ring slot: a
    // wrong calculated pattern and wrong normal equations.
    J.Arrays.REFS(i, 1, p) = 0.0;
    J.Arrays.FF(i, p) = 0.0;
    J.Arrays.CORR(i, p) = 0.0;
    if (NP > 0) {
      for (int j = 1; j <= NP; ++j) J.Arrays.DERSTO(a.slot, j) = 0.0;
      Store_Ring_Row(J, a.slot);
    }
    return false;
  }
  a.cos2 = 1.0 - a.sin2;
  a.tan2 = a.sin2 / a.cos2;
  a.tanth = std::sqrt(a.tan2);
  a.costh = std::sqrt(a.cos2);
  J.Arrays.TANN(a.slot) = a.tanth;
  a.theta = std::atan(a.tanth);
  a.two_th = 2.0 * a.theta;
  a.sin2t = std::sin(a.two_th);
  a.cos2t = std::cos(a.two_th);
  J.Arrays.TANN2(a.slot) = std::tan(a.two_th);
  a.sinth = std::sqrt(a.sin2);
  return true;
}

void Calc_Refl_CW(job::Refinement_Job& J, int i, int pattern, bool& neg_gauss, bool& neg_lorentz) {
  const int p = pattern;
  const int NP = J.Control.Nref_Par;
  // Only the refined parameters' entries are read (DERSTO takes 1..NP).
  for (int j = 1; j <= NP; ++j) J.Arrays.DERIV(j) = 0.0;
  const Refl_Code rc = Unpack_Refl_Code(J.Arrays.IREFS(i, p));
  const int ph = rc.phase;
  if (J.Control.Contrib(ph, p) == 0) return;
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const auto& V = J.Control.Phase_Pattern_Params.Value;
  const auto par = [&](int slot) { return V(ph, slot, p); };

  const auto [h, k, l, nv, cf, s2] = refl_indices(J, rc, i, p);
  CW_Refl_Angles a;
  if (!CW_Refl_Geometry(J, i, p, rc, s2, NP, a)) return;
  const auto [lambda, sin2, cos2, tan2, tanth, costh, theta, two_th, sin2t, cos2t, sinth, slot] = a;

  // Layer broadening of a phase with a layer axis.
  double T = 0.0;
  if (J.Reflections.Layer_Axis(ph) >= 1 && J.Reflections.Layer_Axis(ph) <= 3) {
    const std::array<double, 3> hkl = {h, k, l};
    const int ax = J.Reflections.Layer_Axis(ph) - 1;
    const double o1 = std::lround(hkl[(ax + 1) % 3]), o2 = std::lround(hkl[(ax + 2) % 3]);
    if (o1 != 0.0 || o2 != 0.0) {
      const double rs = J.Control.Phase_Cells(ph).rcell_len[static_cast<std::size_t>(ax)];
      T = two_deg * lambda * (hkl[static_cast<std::size_t>(ax)] * rs * rs / std::sqrt(s2)) / costh;
    }
  }

  // Broadening and shift models of the phase.
  const auto [g, S, Z, shift, dS, dZ, dShift] =
      refl_broadening(J, p, i, rc.wave, h, k, l, ph, tanth, s2, cf);

  const int npr = J.Control.Phase_Npr(ph, p);
  const CW_Width_Params wp = cw_width_terms(J, p, ph, rc.wave, npr, slot, S, Z);
  const int sU = wp.sU;
  const bool special = (J.Arrays.SPEC_REF(i, p) & 1) != 0;
  const int sp = special ? J.Arrays.ICOD(i, p) : 0;
  const double dHG2_sp = special ? par(sp) : 0.0;
  const double dHL_sp = special ? par(sp + 1) : 0.0;
  const double shift_sp = special ? par(sp + 2) : 0.0;

  const double pos = cw_peak_position(J, i, p, ph, rc.wave, s2, a, shift, shift_sp);
  const bool asym = pos <= J.Control.AsyLim(p);

  double HG2 = cw_gauss_variance(J, i, p, ph, wp, a, T, dHG2_sp);
  const double kappa = J.Control.Displacement_Shift(p) != 0 ? cos2t : costh;
  if (npr == Npr_Split_PV) {
    const double disp = pos + J.Control.Pattern_Params.Value(Slot_SyCos, p) * kappa +
                        J.Control.Pattern_Params.Value(Slot_SySin, p) * sin2t;
    if (disp <= 90.0) HG2 += par(Slot_Shp1) / tan2;
  }
  const double HG = cw_store_widths(J, i, p, ph, npr, HG2, pos, wp, a, dHL_sp, neg_gauss, neg_lorentz);
  if (npr == Npr_Split_PV) {
    double HR2 = par(Slot_GauSiz) / cos2 + tanth * ((S + par(Slot_URght)) * tanth + par(Slot_URght + 1)) +
                 par(Slot_URght + 2);
    if (pos + J.Control.Pattern_Params.Value(Slot_SyCos, p) * kappa + J.Control.Pattern_Params.Value(Slot_SySin, p) * sin2t >
        90.0)
      HR2 += par(Slot_Shp2) / tan2;
    J.Arrays.HALFL(i, p) = HR2 < 0.0 ? 1.0e-10 : std::sqrt(HR2);
  }

  // Intensity.
  double I = Phase_Structure_Intensity(J, p, i, ph, {rc.h, rc.k, rc.l}, {h, k, l}, s2);
  J.Arrays.FF(i, p) = I;
  Calc_Pref_Orient(J, p, rc.wave, i, ph, s2, s2 / 4.0, {h, k, l}, g, sin2, I, NP);
  if (NP == 0) return;

  // Inner derivatives: intensity parameters as dI, widths as I dHG^2, Lorentzian and shape
  // parameters as I d(quantity), positions as I d(position in degrees); cell coefficients as
  // C_s (twice I d(position)/d(1/d^2)), which the profile halves.
  const auto add = [&](int deriv_slot, double v) { add_phase_deriv(J, ph, p, NP, deriv_slot, v); };
  add_scale_deriv(J, ph, p, NP, par(Slot_Scale), I);
  if (J.Control.ModS(ph) != 0) add_shift_model_deriv(J, ph, p, NP, I, dShift);
  const double Cs = two_deg * I * lambda * lambda / (4.0 * sinth * costh);
  add_cell_deriv(J, ph, p, NP, nv, cf, h, k, l, Cs);
  cw_width_derivs(J, ph, p, NP, sU, I, a);
  if (npr == Npr_TCH_PV) {
    add_phase_deriv_run(J, ph, p, NP, Slot_Strain_First, 15, 0.5 * I * tanth, dS);
    add(Slot_LorStr, I * tanth * std::sqrt(std::abs(S)));
    add(Slot_PX, I);
    add(Slot_PY, I / costh);
    if (pf.Size_Model != 0 || pf.Str == 2 || pf.Str == 3)
      add_phase_deriv_run(J, ph, p, NP, Slot_Size_First, 9, I / costh, dZ);
    if (asym) {
      add(Slot_Shp1, I);
      add(Slot_Shp2, I);
    }
  } else {
    if (npr == Npr_Split_PV) {
      add(Slot_URght, I * tan2);
      add(Slot_URght + 1, I * tanth);
      add(Slot_URght + 2, I);
    }
    add_phase_deriv_run(J, ph, p, NP, Slot_Strain_First, 15, I * tan2, dS);
    if (npr == Npr_Tripled_PV || npr == Npr_Pseudo_Voigt || npr == Npr_Pearson_VII || npr == Npr_Split_PV || npr == Npr_PV_Axial) add(Slot_Shape1, I);
    if (npr == Npr_Split_PV) {
      add(Slot_EtaRght0, I);
      add(Slot_XRght, I * pos);
    }
    // LorStr moves eta by H for the pseudo-Voigt kinds; the Pearson VII exponent, the tripled
    // pseudo-Voigt and the other shapes have no such term, and a derivative for a parameter
    // that does not enter would be a plainly wrong result.
    if (npr == Npr_Pseudo_Voigt || npr == Npr_Split_PV || npr == Npr_PV_Axial) add(Slot_LorStr, I * HG);
    if (npr == Npr_Tripled_PV) add(Slot_PX, I);
    // The left eta of code 11 holds X-tan 2theta as that of codes 5 and 12 does: without its
    // derivative X-tan would be refined with none (a plainly wrong result).
    if (npr == Npr_Pseudo_Voigt || npr == Npr_Split_PV || npr == Npr_PV_Axial) add(Slot_PX, I * pos);
    if (npr == Npr_Pearson_VII) add(Slot_PX, I * 100.0 / pos);
    if (npr == Npr_Tripled_PV) add(Slot_PY, I);
    if (npr == Npr_Pearson_VII) add(Slot_PY, I * 10000.0 / (pos * pos));
    if (npr == Npr_Tripled_PV) {
      add(Slot_Shp1, I);
      add(Slot_Shp2, I);
    } else if (npr == Npr_Split_PV) {
      add(Slot_Shp1, I / tan2);
      add(Slot_Shp2, I / tan2);
    } else if (npr == Npr_PV_Axial && asym) {
      add(Slot_Shp1, I);
      add(Slot_Shp2, I);
    }
  }
  if (special) {
    add(sp, I);
    add(sp + 1, I);
    add(sp + 2, I);
  }
  cw_pattern_derivs(J, p, NP, I, kappa, a);
  if (J.Control.Ph_Shift(ph, p) != 0) {
    add(Slot_PhZero, I);
    add(Slot_PhSyCos, I * kappa);
    add(Slot_PhSySin, I * sin2t);
  }
  cw_asym_derivs_store(J, ph, p, NP, I, asym, a);
}

}  // namespace tavrel
