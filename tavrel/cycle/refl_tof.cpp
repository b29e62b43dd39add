// Reflections of time-of-flight and energy-dispersive patterns: position, widths, peak-shape
// coefficients, intensity and the inner derivatives that the profile of each point reads from
// the overlap ring.
//
// Inner derivatives by class: intensity parameters as dI; the Gaussian variance (time of flight)
// or HG^2 (energy) as I d(quantity); the Lorentzian width, alpha, beta and kappa as I d(quantity);
// positions as -I dT (time of flight: the profile's factor is d ln Omega / d(x - T)) or +I dE
// (energy: the factor is d ln Omega / dE). Cell coefficients carry the whole position change.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "refine_support/tof_profiles.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reflections/broadening.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/cycle/phase_intensity.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/profile_tof.h"
#include "tavrel/cycle/refl_derivatives.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/cycle/tof_ed_rows.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

namespace ts = tof_slots;

unsigned char tof_class(int slot, int npr) {
  if (slot >= ts::Sig2 && slot <= ts::Sig0) return TE_Gauss;
  if (slot == Slot_GauSiz) return TE_Gauss;
  if (slot >= Slot_Strain_First && slot <= Slot_Strain_Last) return TE_Strain;
  if (slot >= ts::Gam2 && slot <= ts::LStr) return TE_Lor;
  if (slot == Slot_LorStr) return TE_Xi;
  if (slot >= Slot_Size_First && slot <= Slot_Size_Last) return TE_Lor;
  if (slot >= Slot_Shift1 && slot <= Slot_Shift1 + 2) return TE_Pos;
  if (slot >= Slot_ShiftModel && slot <= Slot_ShiftModel + 20) return TE_Pos;
  if (slot >= Slot_Cell && slot <= Slot_Cell + 5) return TE_Pos;
  if (slot == ts::Alpha0 || slot == ts::Alpha1) return TE_Alpha;
  if (slot == ts::Beta0) return TE_Beta;
  if (slot == ts::Beta1) return npr == Npr_TOF_Ikeda_Carpenter ? TE_Kappa : TE_Beta;
  if (npr == Npr_TOF_Exp_PV_Thermal && (slot == ts::Alph0t || slot == ts::Alph1t)) return TE_Alpha;
  if (npr == Npr_TOF_Exp_PV_Thermal && (slot == ts::Beta0t || slot == ts::Beta1t)) return TE_Beta;
  return TE_Int;
}

unsigned char ed_class(int slot, int npr, bool size7) {
  if (slot >= Slot_U && slot <= Slot_W) return TE_Gauss;
  if (slot == Slot_GauSiz || (slot >= Slot_ULam2 && slot <= Slot_ULam2 + 2)) return TE_Gauss;
  if (slot >= Slot_Strain_First && slot <= Slot_Strain_Last) return npr == Npr_TCH_PV ? TE_Strain : TE_Gauss;
  if (slot == Slot_LorStr) return npr == Npr_TCH_PV ? TE_Xi : TE_Int;
  if (slot == Slot_PX) return npr == Npr_TCH_PV ? TE_PX : npr == Npr_Pseudo_Voigt ? TE_Eta : TE_Int;
  if (slot == Slot_PY) return npr == Npr_TCH_PV ? TE_Lor : TE_Int;
  if (slot == Slot_Shape1) return npr == Npr_Pseudo_Voigt ? TE_Eta : TE_Int;
  if (slot >= Slot_Size_First && slot <= Slot_Size_Last) return npr == Npr_TCH_PV && size7 ? TE_Lor : TE_Int;
  if (slot >= Slot_Shift1 && slot <= Slot_Shift1 + 2) return TE_Pos;
  if (slot >= Slot_ShiftModel && slot <= Slot_ShiftModel + 20) return TE_Pos;
  if (slot >= Slot_PhZero && slot <= Slot_PhSySin) return TE_Pos;
  if (slot >= Slot_Cell && slot <= Slot_Cell + 5) return TE_Pos;
  return TE_Int;
}

void tof_warning(const std::string& what, double v, int phase, double pos, const std::string& fix) {
  Write_Listing(what + fixfmt::F(v, 8, 3) + " for phase no. " + fixfmt::I(phase, 4) + " at TOF:" +
                fixfmt::F(pos, 14, 4) + fix);
}

void ed_warning(const std::string& what, double pos, int phase, const std::string& fix) {
  Write_Listing(what + fixfmt::F(pos, 8, 3) + " for phase no. " + fixfmt::I(phase, 4) + fix);
}

// |F|^2 of reflection i of phase ph by the phase's structure type (the intensity of a phase
// with free intensities is its FF).
// A reflection that cannot be computed this cycle (no positive 1/d^2): no intensity, no width.
void empty_reflection(job::Refinement_Job& J, int i, int p, int slot, int ph, bool tof) {
  J.Arrays.REFS(i, 1, p) = 0.0;
  J.Arrays.FF(i, p) = 0.0;
  J.Arrays.CORR(i, p) = 0.0;
  if (J.Control.Nref_Par > 0) {
    for (int j = 1; j <= J.Control.Nref_Par; ++j) J.Arrays.DERSTO(slot, j) = 0.0;
    Store_Tof_Ed_Row(J, slot, i, ph, p, tof);
  }
}

// The row of slot s, made room for.
Tof_Ed_Row& tof_ed_row(job::Profile_State& S, int s) {
  if (S.tof_ed_rows.size() <= static_cast<std::size_t>(s)) S.tof_ed_rows.resize(static_cast<std::size_t>(s) + 1);
  return S.tof_ed_rows[static_cast<std::size_t>(s)];
}

}  // namespace

const Tof_Ed_Row& Tof_Ed_Rows(job::Refinement_Job& J, int s) { return tof_ed_row(J.Profile, s); }

void Store_Tof_Ed_Row(job::Refinement_Job& J, int s, int k, int ph, int n, bool tof, const std::array<double, 3>& mixed) {
  Tof_Ed_Row& r = tof_ed_row(J.Profile, s);
  r.index.clear();
  r.value.clear();
  r.cls.clear();
  r.mixed = mixed;
  const int NP = J.Control.Nref_Par;
  if (NP <= 0) return;
  std::vector<unsigned char>& class_work = J.Profile.class_work;
  class_work.assign(static_cast<std::size_t>(NP) + 1, TE_Int);
  const auto set = [&](int j, unsigned char c) {
    if (j > 0 && j <= NP) class_work[static_cast<std::size_t>(j)] = c;
  };
  const int npr = J.Control.Phase_Npr(ph, n);
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const bool size7 = pf.Size_Model != 0 || pf.Str == 2 || pf.Str == 3;
  const auto& Num = J.Control.Phase_Pattern_Params.Num;
  for (int slot = 1; slot <= MPAR; ++slot) {
    const int j = Num(ph, slot, n);
    if (j > 0) set(j, tof ? tof_class(slot, npr) : ed_class(slot, npr, size7));
  }
  const auto& GN = J.Control.Pattern_Params.Num;
  for (int slot : {Slot_Zero, ts::Dtt1, ts::Dtt2}) set(GN(slot, n), TE_Pos);
  if (tof && npr == Npr_TOF_Exp_PV_Thermal) {
    for (int slot = ts::Zerot; slot <= ts::Width; ++slot) set(GN(slot, n), TE_Pos);
    set(GN(ts::Xcross, n), TE_Mixed);
    set(GN(ts::Width, n), TE_Mixed);
  }
  if (!tof) set(GN(ts::Dtt1, n), TE_Mixed);
  if (tof && (J.Arrays.SPEC_REF(k, n) & 1) != 0) {
    const int sp = J.Arrays.ICOD(k, n);
    set(Num(ph, sp, n), TE_Gauss);
    set(Num(ph, sp + 1, n), TE_Lor);
    set(Num(ph, sp + 2, n), TE_Pos);
  }
  const int nv = J.Arrays.IHKL(k, n);
  if (nv > 0)
    for (int c = 1; c <= 3; ++c) set(J.Control.Prop_Vectors.Num(c, nv, ph), TE_Pos);
  for (int j = 1; j <= NP; ++j) {
    const double d = J.Arrays.DERSTO(s, j);
    if (d != 0.0) {
      r.index.push_back(j);
      r.value.push_back(d);
      r.cls.push_back(class_work[static_cast<std::size_t>(j)]);
    }
  }
}

namespace {

// The work of one time-of-flight reflection that its steps share: where it is, its indices and
// metric, the parameters of a special reflection, the profile quantities of the phase plus the
// instrument's, the d-spacing, the broadening models, and the rates and epithermal fraction of
// the position step that the derivatives read again.
struct Tof_Reflection {
  int i = 0, p = 0, NP = 0, ph = 0, slot = 0, npr = 0;
  Refl_Code rc;
  Refl_Indices x;
  bool special = false;
  int sp = 0;
  double dsig2_sp = 0.0, dgam_sp = 0.0, shift_sp = 0.0;
  double sig2 = 0, sig1 = 0, sig0 = 0, gam2 = 0, gam1 = 0, gam0 = 0;
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0, a0t = 0, b0t = 0, a1t = 0, b1t = 0;
  double d = 0.0, lam_b = 0.0, dtt1 = 0.0, dtt2 = 0.0;
  double T = 0.0;  // layer term
  Refl_Broadening br;
  double hss = 0.0, xi = 0.0;
  double alpha = 0.0, beta = 0.0, nf = 0.0, Fx = 0.0, Wc = 0.0, xc = 0.0;
  double I = 0.0;
};

double tof_par(job::Refinement_Job& J, const Tof_Reflection& R, int slot) { return J.Control.Phase_Pattern_Params.Value(R.ph, slot, R.p); }
double tof_gp(job::Refinement_Job& J, const Tof_Reflection& R, int slot) { return J.Control.Pattern_Params.Value(slot, R.p); }

// Step 2: the parameters of a special reflection (0 for any other).
void special_reflection(job::Refinement_Job& J, Tof_Reflection& R) {
  R.special = (J.Arrays.SPEC_REF(R.i, R.p) & 1) != 0;
  R.sp = R.special ? J.Arrays.ICOD(R.i, R.p) : 0;
  R.dsig2_sp = R.special ? tof_par(J, R, R.sp) : 0.0;
  R.dgam_sp = R.special ? tof_par(J, R, R.sp + 1) : 0.0;
  R.shift_sp = R.special ? tof_par(J, R, R.sp + 2) : 0.0;
}

// Step 3: the profile quantities, the phase's value plus the instrument's.
void profile_quantities(job::Refinement_Job& J, Tof_Reflection& R) {
  const Resolution_Params_Type& ri = J.Control.Resolution_Params(R.p);
  const auto par = [&](int slot) { return tof_par(J, R, slot); };
  R.npr = J.Control.Phase_Npr(R.ph, R.p);
  const int npr = R.npr, ph = R.ph;
  if (npr != Npr_TCH_PV && npr != Npr_TOF_Exp_PV && npr != Npr_TOF_Exp_PV_Thermal && npr != Npr_TOF_Ikeda_Carpenter)
    Write_Message_Stop(J, " Profile function" + fixfmt::I(npr, 3) + " of phase" + fixfmt::I(ph, 3) +
                           " has no time-of-flight peak shape (use 7, 9, 10 or 13)",
                       true);
  R.sig2 = par(ts::Sig2) + ri.Sig2_i, R.sig1 = par(ts::Sig1) + ri.Sig1_i, R.sig0 = par(ts::Sig0) + ri.Sig0_i;
  R.gam2 = par(ts::Gam2) + ri.Gamma2_i, R.gam1 = par(ts::Gam1) + ri.Gamma1_i, R.gam0 = par(ts::Gam0) + ri.Gamma0_i;
  if (npr >= Npr_Numerical) {
    R.a0 = par(ts::Alpha0) + ri.Alpha0_i, R.a1 = par(ts::Alpha1) + ri.Alpha1_i;
    R.b0 = par(ts::Beta0) + ri.Beta0_i, R.b1 = par(ts::Beta1) + ri.Beta1_i;
    R.a0t = par(ts::Alph0t) + ri.Alpha0t_i, R.b0t = par(ts::Beta0t) + ri.Beta0t_i;
    R.a1t = par(ts::Alph1t) + ri.Alpha1t_i, R.b1t = par(ts::Beta1t) + ri.Beta1t_i;
  }
}

// Step 5: the layer term.
void layer_term(job::Refinement_Job& J, Tof_Reflection& R) {
  R.T = 0.0;
  const int ph = R.ph;
  if (J.Reflections.Layer_Axis(ph) >= 1 && J.Reflections.Layer_Axis(ph) <= 3) {
    const std::array<double, 3> hkl = {R.x.h, R.x.k, R.x.l};
    const int ax = J.Reflections.Layer_Axis(ph) - 1;
    const double o1 = std::lround(hkl[static_cast<std::size_t>((ax + 1) % 3)]),
                 o2 = std::lround(hkl[static_cast<std::size_t>((ax + 2) % 3)]);
    if (o1 != 0.0 || o2 != 0.0) {
      const double d = R.d;
      const double rs = J.Control.Phase_Cells(ph).rcell_len[static_cast<std::size_t>(ax)];
      R.T = R.dtt1 * d * d * (hkl[static_cast<std::size_t>(ax)] * rs * rs * d);
    }
  }
}

// Steps 7 to 11: position, alpha and beta by the profile code. The position of codes 7, 9 and 13
// lacks Zero, Zero_i and Dtt2 d^2, which the profile adds; that of code 10 is complete.
void position_and_rates(job::Refinement_Job& J, Tof_Reflection& R) {
  const int i = R.i, p = R.p, npr = R.npr;
  const double d = R.d, dtt1 = R.dtt1;
  const auto gp = [&](int slot) { return tof_gp(J, R, slot); };
  double lp_x = dtt1 * d;  // the position term of the Lorentz factor, as the list has it
  if (npr == Npr_TOF_Exp_PV_Thermal) {
    R.Wc = gp(ts::Width) + J.Control.Wcross_Shf(p);
    R.xc = gp(ts::Xcross) + J.Control.Xcross_Shf(p);
    const double u = R.Wc * (R.xc - 1.0 / d);
    R.nf = 0.5 * tof_profiles::derfcc(u);
    const double nf = R.nf;
    const double Te = gp(Slot_Zero) + J.Control.Zero_Shf(p) + dtt1 * d;
    const double Tt = gp(ts::Zerot) + J.Control.Zerot_Shf(p) + gp(ts::Dtt1t) * d - gp(ts::Dtt2t) / d;
    // The hkl-dependent shift is part of the position, as for the other codes: its parameters
    // get their derivatives, which a position without it would contradict (a plainly wrong
    // result).
    J.Arrays.REFS(i, 2, p) = R.shift_sp + R.br.shift + nf * Te + (1.0 - nf) * Tt;
    R.alpha = 1.0 / ((R.a0t - R.a1t / d) * (1.0 - nf) + (R.a0 + R.a1 * d) * nf);
    R.beta = 1.0 / ((R.b0t - R.b1t / d) * (1.0 - nf) + (R.b0 + R.b1 * d) * nf);
    R.Fx = 0.5 * (Te - Tt) * tof_profiles::derfccp(u);
    lp_x = nf * Te + (1.0 - nf) * Tt;
  } else if (npr == Npr_TOF_Exp_PV || npr == Npr_TOF_Ikeda_Carpenter || npr == Npr_TCH_PV) {
    if (npr == Npr_TOF_Exp_PV) {
      R.alpha = R.a0 + R.a1 / d + J.Arrays.ALFI(i, p);
      R.beta = R.b0 + R.b1 / (d * d * d * d) + J.Arrays.BETI(i, p);
    } else if (npr == Npr_TOF_Ikeda_Carpenter) {
      R.alpha = 1.0 / (R.a0 + R.a1 * R.lam_b) + J.Arrays.ALFI(i, p);
      R.beta = 1.0 / R.b0 + J.Arrays.BETI(i, p);
    }
    J.Arrays.REFS(i, 2, p) = R.br.shift + J.Arrays.SL_I(i, p) + R.shift_sp + dtt1 * d;
  }
  J.Arrays.REFS(i, 4, p) = d;
  Follow_Cell_LP(J, i, p, R.ph, d, 0.0, 0.0, lp_x, R.rc.wave);
  J.Arrays.REFS(i, 5, p) = R.alpha;
  J.Arrays.REFS(i, 6, p) = R.beta;
}

// Steps 13 to 17: the Gaussian variance and the Lorentzian width, clamped with a warning where
// negative, and the total width and mixing.
void widths(job::Refinement_Job& J, const Tof_Reflection& R, bool& neg_gauss, bool& neg_lorentz) {
  const int i = R.i, p = R.p, ph = R.ph;
  const double d = R.d, xi = R.xi;
  const auto par = [&](int slot) { return tof_par(J, R, slot); };
  const double gam = R.dgam_sp + R.gam0 + (R.br.Z + R.gam2) * d * d + (R.gam1 + par(ts::LStr) + xi * R.hss) * d + J.Arrays.CCI(i, p);
  const double var = R.dsig2_sp + J.Arrays.GGI(i, p) + R.sig0 + R.T * R.T / 5.5451775 +
                     (R.sig1 + (R.sig2 + par(Slot_GauSiz)) * d * d + (1.0 - xi) * (1.0 - xi) * R.br.S) * d * d;
  bool lor_clamped = false;
  if (var < 0.0) {
    tof_warning(" => Square of Gaussian-FWHM <0 :", var, ph, J.Arrays.REFS(i, 2, p), " Fixing to HG=1.0e-10");
    J.Arrays.HALFG(i, p) = 1.0e-10;
    neg_gauss = true;
  } else {
    J.Arrays.HALFG(i, p) = var;
  }
  if (gam < 0.0) {
    tof_warning(" => Lorentzian-FWHM <0 :", gam, ph, J.Arrays.REFS(i, 2, p), " Fixing to HL=1.0e-10");
    J.Arrays.HALFL(i, p) = 1.0e-10;
    neg_lorentz = true;
    lor_clamped = true;
  } else {
    J.Arrays.HALFL(i, p) = gam;
  }
  const double HG = 2.35482 * std::sqrt(J.Arrays.HALFG(i, p));
  double H = HG, eta = 0.0;
  if (!lor_clamped && J.Arrays.HALFL(i, p) > 0.001) Calc_TCH_FWHM_Eta(HG, J.Arrays.HALFL(i, p), H, eta);
  J.Arrays.GAM(i, p) = eta;
  J.Arrays.REFS(i, 1, p) = H;
}

// Step 19, first part: the derivatives of the position and of the rates by the profile code;
// returns -I dT / d(1/d^2), the factor of the cell coefficients.
double position_and_rate_derivs(job::Refinement_Job& J, const Tof_Reflection& R) {
  const int i = R.i, p = R.p, ph = R.ph, NP = R.NP, npr = R.npr;
  const double I = R.I, d = R.d, dtt1 = R.dtt1, dtt2 = R.dtt2, alpha = R.alpha, beta = R.beta, nf = R.nf;
  const auto add = [&](int sl, double v) { add_phase_deriv(J, ph, p, NP, sl, v); };
  const auto addg = [&](int sl, double v) { add_pattern_deriv(J, p, NP, sl, v); };
  const auto gp = [&](int slot) { return tof_gp(J, R, slot); };
  double Ct = 0.0;  // -I dT / d(1/d^2)
  const double d2 = d * d, d3 = d2 * d, d4 = d2 * d2;
  if (npr == Npr_TOF_Exp_PV || npr == Npr_TOF_Ikeda_Carpenter || npr == Npr_TCH_PV) {
    addg(Slot_Zero, -I);
    addg(ts::Dtt1, -I * d);
    addg(ts::Dtt2, -I * d2);
    Ct = I * d3 * (0.5 * dtt1 + dtt2 * d);
    if (npr == Npr_TOF_Exp_PV) {
      add(ts::Alpha0, I);
      add(ts::Beta0, I);
      add(ts::Alpha1, I / d);
      add(ts::Beta1, I / d4);
    } else if (npr == Npr_TOF_Ikeda_Carpenter) {
      // The derivatives of 1/(alpha0 + alpha1 lambda) and 1/beta0 are those of the parts without
      // the reflection's own additions; the squares of the whole alpha and beta would be a
      // plainly wrong derivative where ALFI or BETI is not 0.
      const double ap = alpha - J.Arrays.ALFI(i, p), bp = beta - J.Arrays.BETI(i, p);
      add(ts::Alpha0, -ap * ap * I);
      add(ts::Beta0, -bp * bp * I);
      add(ts::Alpha1, -R.lam_b * ap * ap * I);
      add(ts::Beta1, I);
    }
  } else if (npr == Npr_TOF_Exp_PV_Thermal) {
    const double a2 = alpha * alpha, bb2 = beta * beta;
    addg(Slot_Zero, -I * nf);
    addg(ts::Dtt1, -I * nf * d);
    addg(ts::Zerot, -I * (1.0 - nf));
    addg(ts::Dtt1t, -I * (1.0 - nf) * d);
    addg(ts::Dtt2t, I * (1.0 - nf) / d);
    Ct = 0.5 * I * d3 *
         (nf * dtt1 + (1.0 - nf) * (gp(ts::Dtt1t) + gp(ts::Dtt2t) / d2) + R.Wc * R.Fx / d2);
    add(ts::Alpha0, -a2 * nf * I);
    add(ts::Beta0, -bb2 * nf * I);
    add(ts::Alpha1, -a2 * nf * d * I);
    add(ts::Beta1, -bb2 * nf * d * I);
    add(ts::Alph0t, -a2 * (1.0 - nf) * I);
    add(ts::Beta0t, -bb2 * (1.0 - nf) * I);
    add(ts::Alph1t, a2 * (1.0 - nf) * I / d);
    add(ts::Beta1t, bb2 * (1.0 - nf) * I / d);
    addg(ts::Xcross, -R.Wc * R.Fx * I);
    addg(ts::Width, -(R.xc - 1.0 / d) * R.Fx * I);
  }
  return Ct;
}

// Step 19, second part: the special reflection, the shift model, the cell and the widths, and
// the row of the reflection in the overlap ring.
void width_and_cell_derivs(job::Refinement_Job& J, const Tof_Reflection& R, double Ct) {
  const int p = R.p, ph = R.ph, NP = R.NP, npr = R.npr, sp = R.sp;
  const double I = R.I, d = R.d, dtt1 = R.dtt1, alpha = R.alpha, beta = R.beta;
  const double d2 = d * d, d4 = d2 * d2;
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const auto add = [&](int sl, double v) { add_phase_deriv(J, ph, p, NP, sl, v); };
  const auto gp = [&](int slot) { return tof_gp(J, R, slot); };
  const bool positioned = npr == Npr_TCH_PV || npr == Npr_TOF_Exp_PV || npr == Npr_TOF_Exp_PV_Thermal || npr == Npr_TOF_Ikeda_Carpenter;
  if (R.special) {
    add(sp, I);
    add(sp + 1, I);
    if (positioned) add(sp + 2, -I);
  }
  // The shift moves the time of flight: its terms carry the sign of the other position terms
  // (with +I they would push the other way, a plainly wrong derivative).
  if (J.Control.ModS(ph) != 0 && positioned) add_shift_model_deriv(J, ph, p, NP, -I, R.br.dShift);
  add_cell_deriv(J, ph, p, NP, R.x.nv, R.x.cf, R.x.h, R.x.k, R.x.l, Ct);
  add(ts::Sig2, I * d4);
  add(ts::Sig1, I * d2);
  add(ts::Sig0, I);
  add(Slot_GauSiz, I * d4);
  add_phase_deriv_run(J, ph, p, NP, Slot_Strain_First, 15, I * d, R.br.dS);
  add(ts::Gam2, I * d2);
  add(ts::Gam1, I * d);
  add(ts::Gam0, I);
  add(ts::LStr, I * d);
  add(Slot_LorStr, I * d);
  if (pf.Size_Model != 0 || pf.Str == 2 || pf.Str == 3)
    add_phase_deriv_run(J, ph, p, NP, Slot_Size_First, 9, I * d2, R.br.dZ);
  // Code 10: the cross-over parameters move the epithermal fraction n, which also mixes the
  // rates; per unit of their position entry -I (Te - Tt) dn, alpha changes by
  // alpha^2 (a_e - a_t) / (Te - Tt) and beta likewise.
  std::array<double, 3> mixed{};
  if (npr == Npr_TOF_Exp_PV_Thermal) {
    const double Te = gp(Slot_Zero) + J.Control.Zero_Shf(p) + dtt1 * d;
    const double Tt = gp(ts::Zerot) + J.Control.Zerot_Shf(p) + gp(ts::Dtt1t) * d - gp(ts::Dtt2t) / d;
    if (Te != Tt) {
      mixed[0] = alpha * alpha * ((R.a0 + R.a1 * d) - (R.a0t - R.a1t / d)) / (Te - Tt);
      mixed[1] = beta * beta * ((R.b0 + R.b1 * d) - (R.b0t - R.b1t / d)) / (Te - Tt);
    }
  }
  for (int j = 1; j <= NP; ++j) J.Arrays.DERSTO(R.slot, j) = J.Arrays.DERIV(j);
  Store_Tof_Ed_Row(J, R.slot, R.i, ph, p, true, mixed);
}

}  // namespace

void Calc_Refl_TOF(job::Refinement_Job& J, int i, int pattern, bool& neg_gauss, bool& neg_lorentz) {
  Tof_Reflection R;
  R.i = i;
  R.p = pattern;
  const int p = pattern;
  R.NP = J.Control.Nref_Par;
  for (int j = 1; j <= R.NP; ++j) J.Arrays.DERIV(j) = 0.0;
  Tof_Ed_Forget_Values(J, i, p);
  R.rc = Unpack_Refl_Code(J.Arrays.IREFS(i, p));
  R.ph = R.rc.phase;
  R.slot = Ring_Slot(J, i);

  // 2. Metric and the special reflection.
  R.x = refl_indices(J, R.rc, i, p);
  if (!(R.x.s2 > 0.0)) {
    empty_reflection(J, i, p, R.slot, R.ph, true);
    return;
  }
  special_reflection(J, R);

  // 3. Profile quantities: the phase's value plus the instrument's.
  profile_quantities(J, R);

  // 4. d-spacing and the wavelength at the bank.
  R.d = 1.0 / std::sqrt(R.x.s2);
  R.lam_b = tof_gp(J, R, Slot_Lambda) * R.d;
  R.dtt1 = tof_gp(J, R, ts::Dtt1), R.dtt2 = tof_gp(J, R, ts::Dtt2);

  // 5. Layer term.
  layer_term(J, R);

  // 6. Broadening and shift models.
  R.br = refl_broadening(J, p, i, 1, R.x.h, R.x.k, R.x.l, R.ph, R.d, R.x.s2, R.x.cf);
  R.hss = 2.35482 * std::sqrt(std::abs(R.br.S));
  J.Arrays.HSS(R.slot) = R.hss;
  R.xi = tof_par(J, R, Slot_LorStr);

  // 7.-11. Position, alpha and beta; 13.-17. widths.
  position_and_rates(J, R);
  widths(J, R, neg_gauss, neg_lorentz);

  // 18. Intensity with the corrections of this data kind.
  R.I = Phase_Structure_Intensity(J, p, i, R.ph, {R.rc.h, R.rc.k, R.rc.l}, {R.x.h, R.x.k, R.x.l}, R.x.s2);
  J.Arrays.FF(i, p) = R.I;
  Calc_Pref_Orient_TOF(J, p, i, R.ph, R.x.s2, R.x.s2 / 4.0, {R.x.h, R.x.k, R.x.l}, R.br.g, R.I, R.NP);
  if (R.NP == 0) return;

  // 19. Inner derivatives.
  add_scale_deriv(J, R.ph, p, R.NP, tof_par(J, R, Slot_Scale), R.I);
  const double Ct = position_and_rate_derivs(J, R);
  width_and_cell_derivs(J, R, Ct);
}

void Calc_Refl_ED(job::Refinement_Job& J, int i, int pattern, bool& neg_gauss, bool& neg_lorentz) {
  const int p = pattern;
  const int NP = J.Control.Nref_Par;
  for (int j = 1; j <= NP; ++j) J.Arrays.DERIV(j) = 0.0;
  Tof_Ed_Forget_Values(J, i, p);
  const Refl_Code rc = Unpack_Refl_Code(J.Arrays.IREFS(i, p));
  const int ph = rc.phase;
  if (J.Control.Contrib(ph, p) == 0) return;
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const auto& PV = J.Control.Phase_Pattern_Params.Value;
  const auto par = [&](int slot) { return PV(ph, slot, p); };
  const auto gp = [&](int slot) { return J.Control.Pattern_Params.Value(slot, p); };
  const int slot = Ring_Slot(J, i);

  const auto [h, k, l, nv, cf, s2] = refl_indices(J, rc, i, p);
  if (!(s2 > 0.0)) {
    empty_reflection(J, i, p, slot, ph, false);
    return;
  }
  const double s = std::sqrt(s2);
  const double dtt1 = gp(ts::Dtt1), dtt2 = gp(ts::Dtt2);
  const double E0 = dtt1 * s;
  J.Arrays.TANN(slot) = E0;

  const bool size_on = pf.Size_Model != 0 || pf.Str == 2 || pf.Str == 3;
  const auto [g, S, Z, shift, dS, dZ, dShift] =
      refl_broadening(J, p, i, rc.wave, h, k, l, ph, s, s2, cf);

  const int npr = J.Control.Phase_Npr(ph, p);
  if (npr == Npr_Tripled_PV || npr > Npr_TCH_PV)
    Write_Message_Stop(J, " Profile function" + fixfmt::I(npr, 3) + " of phase" + fixfmt::I(ph, 3) +
                           " has no energy-dispersive peak shape (use 0 to 3, 5, 6 or 7)",
                       true);
  const double xi = par(Slot_LorStr);
  const double rS = std::sqrt(std::abs(S));
  double SG = S, Xp = 0.0, Yp = 0.0;
  if (npr == Npr_TCH_PV) {
    SG = (1.0 - xi) * (1.0 - xi) * S;
    J.Arrays.HSS(slot) = rS;
    Xp = par(Slot_PX) + xi * rS;
    Yp = par(Slot_PY) + Z;
  }
  const double pos = shift + E0;
  J.Arrays.REFS(i, 2, p) = pos;
  J.Arrays.REFS(i, 4, p) = 1.0 / s;
  Follow_Cell_LP(J, i, p, ph, 1.0 / s, 0.0, 0.0, E0, rc.wave);

  const double HG2 = J.Arrays.GGI(i, p) + par(Slot_W) + par(Slot_GauSiz) + par(Slot_V) * E0 + (par(Slot_U) + SG) * E0 * E0;
  if (HG2 < 0.0) {
    J.Arrays.HALFG(i, p) = 1.0e-10;
    neg_gauss = true;
    ed_warning(" => Square of Gaussian FWHM < 0 at Energy: ", pos, ph, " -> Fixing to HG=1.0e-10");
  } else {
    J.Arrays.HALFG(i, p) = std::sqrt(HG2);
  }
  if (npr == Npr_TCH_PV) {
    store_lorentz_width(J, i, p, J.Arrays.HALFG(i, p), Xp * E0 + J.Arrays.CCI(i, p) + Yp, neg_lorentz, [&] {
      ed_warning(" => Lorentzian FWHM < 0 at Energy: ", pos, ph, " -> Fixing to HL=1.0e-10");
    });
  } else {
    J.Arrays.REFS(i, 1, p) = J.Arrays.HALFG(i, p);
  }

  double I = Phase_Structure_Intensity(J, p, i, ph, {rc.h, rc.k, rc.l}, {h, k, l}, s2);
  J.Arrays.FF(i, p) = I;
  Calc_Pref_Orient_ED(J, p, ph, i, s2, s2 / 4.0, {h, k, l}, g, I, NP);
  if (NP == 0) return;

  const auto add = [&](int sl, double v) { add_phase_deriv(J, ph, p, NP, sl, v); };
  const auto addg = [&](int sl, double v) { add_pattern_deriv(J, p, NP, sl, v); };
  add_scale_deriv(J, ph, p, NP, par(Slot_Scale), I);
  if (J.Control.ModS(ph) != 0) add_shift_model_deriv(J, ph, p, NP, I, dShift);
  add(Slot_U, I * E0 * E0);
  add(Slot_V, I * E0);
  add(Slot_W, I);
  add(Slot_GauSiz, I);
  if (npr == Npr_TCH_PV) {
    add_phase_deriv_run(J, ph, p, NP, Slot_Strain_First, 15, 0.5 * I * E0, dS);
    add(Slot_LorStr, I * E0 * rS);
    add(Slot_PX, I);
    add(Slot_PY, I);
    if (size_on)
      add_phase_deriv_run(J, ph, p, NP, Slot_Size_First, 9, I, dZ);
  } else {
    add_phase_deriv_run(J, ph, p, NP, Slot_Strain_First, 15, I * E0 * E0, dS);
    // Only the pseudo-Voigt has a shape in these terms: eta = Shape1 + X E at the stored energy
    // E0 + shift. Entries for the shape, X and Y of the other codes, which the profile takes
    // with a factor 1, would be the intensity's derivative given to parameters that do not
    // enter, and X by E0 alone misses the shift (plainly wrong derivatives).
    if (npr == Npr_Pseudo_Voigt) {
      add(Slot_Shape1, I);
      add(Slot_PX, I * pos);
    }
  }
  addg(Slot_Zero, I);
  addg(ts::Dtt1, I * s);
  addg(ts::Dtt2, I * s2);
  const double Ce = I * (0.5 * dtt1 / s + dtt2);
  add_cell_deriv(J, ph, p, NP, nv, cf, h, k, l, Ce);
  // Dtt1 moves the peak by s and the widths through E0 = Dtt1 s: per unit of its entry I s,
  // HG^2 changes by V + 2 (U + S_G) E0, HL by X' and eta (code 5) by X.
  std::array<double, 3> mixed{};
  mixed[0] = par(Slot_V) + 2.0 * (par(Slot_U) + SG) * E0;
  if (npr == Npr_TCH_PV) mixed[1] = Xp;
  if (npr == Npr_Pseudo_Voigt) mixed[2] = par(Slot_PX);
  for (int j = 1; j <= NP; ++j) J.Arrays.DERSTO(slot, j) = J.Arrays.DERIV(j);
  Store_Tof_Ed_Row(J, slot, i, ph, p, false, mixed);
}

}  // namespace tavrel
