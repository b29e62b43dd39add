// Profile of one point of a time-of-flight or energy-dispersive pattern: the Bragg sum of the
// reflections that reach it, its derivatives with respect to every refined parameter (the stored
// inner derivatives times one factor per class), and its contribution to the normal equations.
#include "tavrel/cycle/profile_tof.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "refine_support/tof_profiles.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/cycle/tof_ed_rows.h"
#include "tavrel/global_arrays.h"

namespace tavrel {

namespace {

namespace ts = tof_slots;

// The Gaussian variance stored for a negative one: constant, so its parameters get no derivative.
constexpr double clamped = 1.0e-10;

// Pseudo-Voigt of FWHM H and mixing eta at Delta: value, d/dDelta, d/dH, d/deta.
struct PV_Values {
  double v = 0.0, dd = 0.0, dh = 0.0, de = 0.0;
};
PV_Values pseudo_voigt(double delta, double H, double eta) {
  const double x2 = delta * delta / (H * H);
  const double g = pv_gauss(x2);
  const double pv = PV_Peak_Value(eta, x2, g);
  const double pd = PV_Peak_Deriv(eta, x2, g);  // -d pv / d x^2
  PV_Values r;
  r.v = pv / H;
  r.dd = -pd * 2.0 * delta / (H * H * H);
  r.dh = (2.0 * pd * x2 - pv) / (H * H);
  r.de = PV_Eta_Deriv(x2, g) / H;
  return r;
}

// Peak shape of time-of-flight reflection k at x: Omega and, when wanted, its derivatives with
// respect to alpha, beta, Delta (= x - T), H, eta and kappa in dp[0..5].
double tof_shape(job::Refinement_Job& J, int k, int n, double x, std::array<double, 6>* dp, double& tpeak) {
  const int ph = Refl_Phase(J.Arrays.IREFS(k, n));
  const int code = J.Control.Phase_Npr(ph, n);
  const double gam = J.Arrays.HALFL(k, n), eta = J.Arrays.GAM(k, n), H = J.Arrays.REFS(k, 1, n);
  const double alpha = J.Arrays.REFS(k, 5, n), beta = J.Arrays.REFS(k, 6, n), d = J.Arrays.REFS(k, 4, n);
  const bool lorentz = gam > 0.001;
  tpeak = code == Npr_TOF_Exp_PV_Thermal ? J.Arrays.REFS(k, 2, n)
                     : J.Control.Pattern_Params.Value(Slot_Zero, n) + J.Control.Zero_Shf(n) + J.Arrays.REFS(k, 2, n) +
                           J.Control.Pattern_Params.Value(ts::Dtt2, n) * d * d;
  const double delta = x - tpeak;
  double om = 0.0;
  if (code == Npr_TOF_Exp_PV || code == Npr_TOF_Exp_PV_Thermal) {
    std::array<double, 6> q{};
    tof_profiles::with_lorentzian = lorentz;
    tof_profiles::tof_jorgensen_vondreele(delta, alpha, beta, H, eta, om, dp ? &q : nullptr);
    if (dp) *dp = {q[0], q[1], q[2], q[4], q[5], 0.0};
  } else if (code == Npr_TOF_Ikeda_Carpenter) {
    const double kappa = J.Control.Phase_Pattern_Params.Value(ph, ts::Beta1, n) + J.Control.Resolution_Params(n).Beta1_i;
    std::array<double, 7> q{};
    tof_profiles::with_lorentzian = lorentz;
    tof_profiles::tof_ikeda_carpenter(delta, d, alpha, beta, H, eta, kappa,
                                      J.Control.Pattern_Params.Value(Slot_Lambda, n), om,
                                      dp ? &q : nullptr);
    if (dp) *dp = {q[0], q[1], q[2], q[4], q[5], q[6]};
  } else if (code == Npr_TCH_PV) {
    // The pseudo-Voigt without asymmetry (what the axial-divergence routine gives with both
    // switches off). Its position factor is taken as d Omega / d Delta, as for the other codes:
    // the stored position rows are -I dT, and the routine's d Omega / d T_peak would turn every
    // position derivative of the point round (a plainly wrong derivative).
    const PV_Values v = pseudo_voigt(delta, H, eta);
    om = v.v;
    if (dp) *dp = {0.0, 0.0, v.dd, v.dh, v.de, 0.0};
  } else if (dp) {
    dp->fill(0.0);
  }
  return om;
}

// Energy-dispersive peak of reflection k at x: Omega, and the log-derivative factors for HG^2
// (gH), HL (gL), position (gP) and eta (gE) when wanted; false outside the window.
struct ED_Factors {
  double gH = 0.0, gL = 0.0, gP = 0.0, gE = 0.0;
};
bool ed_shape(job::Refinement_Job& J, int k, int n, double x, double& om, double& epeak, ED_Factors* f) {
  const int ph = Refl_Phase(J.Arrays.IREFS(k, n));
  const int code = J.Control.Phase_Npr(ph, n);
  const double H = J.Arrays.REFS(k, 1, n), d = J.Arrays.REFS(k, 4, n);
  om = 0.0;
  epeak = J.Control.Pattern_Params.Value(Slot_Zero, n) + J.Arrays.REFS(k, 2, n) + J.Control.Pattern_Params.Value(ts::Dtt2, n) / (d * d);
  if (!(H > 0.0)) return false;  // a reflection without width would divide by 0
  const double delta = x - epeak;
  const double x2 = delta * delta / (H * H);
  if (x2 > J.Control.Wdt(n) * J.Control.Wdt(n)) return false;
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  c.Cur_Phase = ph;
  c.Delta = delta;
  c.Fwhm = H;
  c.Two_Theta_Peak = epeak;
  c.Asym_On = false;
  const auto& PP = J.Control.Phase_Pattern_Params.Value;
  if (code == Npr_Pseudo_Voigt || code == Npr_TCH_PV) {
    const double eta = code == Npr_Pseudo_Voigt ? PP(ph, Slot_Shape1, n) + PP(ph, Slot_PX, n) * J.Arrays.REFS(k, 2, n) : J.Arrays.GAM(k, n);
    J.Cycle.Peak_Eta(ph, n) = eta;
    const PV_Values v = pseudo_voigt(delta, H, eta);
    om = v.v;
    if (!f) return true;
    // Code 7 gives no width or position factors at a vanishing profile value (1e-10 and below);
    // code 5 only where the value is 0, which would divide by 0.
    if (!(om > (code == Npr_TCH_PV ? 1.0e-10 : 0.0))) return true;
    f->gP = -v.dd / om;
    if (code == Npr_Pseudo_Voigt) {
      f->gH = v.dh / (2.0 * H * om);
      // Where the value has sunk into the subnormal range the quotient may overflow: an
      // infinite factor would put inf and NaN into the normal equations, so it is 0 there.
      f->gE = v.de / om;
      if (!std::isfinite(f->gE)) f->gE = 0.0;
    } else {
      const double HG = J.Arrays.HALFG(k, n), HL = J.Arrays.HALFL(k, n);
      double dH_dHG = 0.0, dH_dHL = 0.0, de_dHG = 0.0, de_dHL = 0.0;
      TCH_PV_Derivs(HG, HL, H, dH_dHG, dH_dHL, de_dHG, de_dHL);
      const double dG = v.dh * dH_dHG + v.de * de_dHG;
      f->gH = HG > clamped ? dG / (2.0 * HG * om) : 0.0;
      f->gL = (v.dh * dH_dHL + v.de * de_dHL) / om;
    }
    return true;
  }
  if (code == Npr_Pearson_VII) {
    J.Cycle.Peak_Eta(ph, n) = PP(ph, Slot_Shape1, n);
    Pearson_VII_Norm(J, n);
  }
  om = Calc_Profile_Function(J, n, code, x2, epeak);
  if (f) {
    const double D = c.Dln_Dx2;
    f->gH = (2.0 * D * x2 - 1.0) / (2.0 * H * H);
    f->gP = 2.0 * delta * D / (H * H);
  }
  return true;
}

// The profile values of each reflection at the points of the last pass (Profile_State's
// pass_values); a reflection's list is forgotten when the reflection routine computes it again.
// The agreement factors of the phases take them instead of evaluating the shapes a second time.
std::vector<std::pair<int, double>>* values_of(job::Refinement_Job& J, int k, int n, bool make) {
  if (n < 1 || k < 1) return nullptr;
  auto& pass_values = J.Profile.pass_values;
  if (pass_values.size() <= static_cast<std::size_t>(n)) {
    if (!make) return nullptr;
    pass_values.resize(static_cast<std::size_t>(n) + 1);
  }
  auto& per = pass_values[static_cast<std::size_t>(n)];
  if (per.size() <= static_cast<std::size_t>(k)) {
    if (!make) return nullptr;
    per.resize(static_cast<std::size_t>(k) + 1);
  }
  return &per[static_cast<std::size_t>(k)];
}

void keep_value(job::Refinement_Job& J, int k, int n, int i, double om) {
  auto* v = values_of(J, k, n, true);
  if (v->empty() || v->back().first < i) {
    v->emplace_back(i, om);
  } else if (v->back().first == i) {
    v->back().second = om;
  } else {
    v->clear();  // out of order: a point taken again after later ones
    v->emplace_back(i, om);
  }
}

// Background derivatives, storage and the point's terms of the normal equations.
int finish_point(job::Refinement_Job& J, int i, int n, double x, double bragg, bool derivs) {
  const int NP = J.Control.Nref_Par;
  if (derivs) Add_Background_Derivs(J, i, n, x);
  double r = 0.0, w = 0.0;
  if (!Point_Residual(J, i, n, bragg, r, w)) return i;
  if (NP == 0 || w == 0.0) return i;
  const double ww = w * J.Control.W_PAT(n);
  std::vector<int>& nz_store = J.Profile.nz_store;
  std::vector<double>& dz_store = J.Profile.dz_store;
  nz_store.clear();
  dz_store.clear();
  for (int j = 1; j <= NP; ++j) {
    const double dj = J.Arrays.DERIV(j);
    if (dj != 0.0) {
      nz_store.push_back(j);
      dz_store.push_back(dj);
    }
  }
  const std::size_t m = nz_store.size();
  for (std::size_t bq = 0; bq < m; ++bq) {
    const int jb = nz_store[bq];
    const double gb = dz_store[bq] * ww;
    J.Arrays.VX(jb) += r * gb;
    double* col = &J.Arrays.RJAC(1, jb) - 1;  // col[j] is RJAC(j, jb)
    for (std::size_t a = 0; a <= bq; ++a) col[nz_store[a]] += dz_store[a] * gb;
  }
  return i;
}

}  // namespace

void Tof_Ed_Forget_Values(job::Refinement_Job& J, int k, int n) {
  if (auto* v = values_of(J, k, n, false)) v->clear();
}

double Tof_Ed_Pass_Value(job::Refinement_Job& J, int k, int n, int i, double& peak) {
  if (const auto* v = values_of(J, k, n, false); v && !v->empty()) {
    const auto it = std::lower_bound(v->begin(), v->end(), std::make_pair(i, -1.0e300));
    if (it != v->end() && it->first == i) {
      peak = Tof_Ed_Peak_Position(J, k, n);
      return it->second;
    }
  }
  return Tof_Ed_Peak_Value(J, k, n, J.Arrays.TXV(i, n), peak);
}

double Tof_Ed_Peak_Value(job::Refinement_Job& J, int k, int n, double x, double& peak) {
  if (J.Control.Uni(n) == 1) return tof_shape(J, k, n, x, nullptr, peak);
  double om = 0.0;
  ed_shape(J, k, n, x, om, peak, nullptr);
  return om;
}

double Tof_Ed_Peak_Position(job::Refinement_Job& J, int k, int n) {
  const int ph = Refl_Phase(J.Arrays.IREFS(k, n));
  const double d = J.Arrays.REFS(k, 4, n);
  const double zero = J.Control.Pattern_Params.Value(Slot_Zero, n);
  const double dtt2 = J.Control.Pattern_Params.Value(ts::Dtt2, n);
  if (J.Control.Uni(n) == 1)
    return J.Control.Phase_Npr(ph, n) == Npr_TOF_Exp_PV_Thermal
               ? J.Arrays.REFS(k, 2, n)
               : zero + J.Control.Zero_Shf(n) + J.Arrays.REFS(k, 2, n) + dtt2 * d * d;
  return zero + J.Arrays.REFS(k, 2, n) + (d > 0.0 ? dtt2 / (d * d) : 0.0);
}

void Tof_Ed_Window(job::Refinement_Job& J, int k, int n, double& elo, double& ehi) {
  const double W = J.Control.Wdt(n), H = J.Arrays.REFS(k, 1, n);
  elo = ehi = W * H;
  if (J.Control.Uni(n) != 1 || J.Control.Phase_Npr(Refl_Phase(J.Arrays.IREFS(k, n)), n) == Npr_TCH_PV) return;
  // The exponential tails, 2 ln 2 over the rise and decay rates; a rate of 0 (no exponential)
  // adds none instead of an endless window.
  constexpr double two_ln2 = 1.3862944;
  const double alpha = J.Arrays.REFS(k, 5, n), beta = J.Arrays.REFS(k, 6, n);
  if (alpha > 0.0) elo = W * (two_ln2 / alpha + H);
  if (beta > 0.0) ehi = W * (H + two_ln2 / beta);
}

int Calc_Profile_TOF(job::Refinement_Job& J, int i, int n, double x) {
  const int NP = J.Control.Nref_Par;
  for (int j = 1; j <= NP; ++j) J.Arrays.DERIV(j) = 0.0;
  const bool derivs = std::abs(J.Control.Job(n)) <= 1 && NP > 0;
  double bragg = 0.0;
  const int k1 = J.Cycle.Refl_First(n), k2 = J.Cycle.Refl_Last(n);
  if (k1 != 0 && k2 >= k1) {
    for (int k = k1; k <= k2; ++k) {
      const int ph = Refl_Phase(J.Arrays.IREFS(k, n));
      // A phase that does not contribute to the pattern has no reflections computed in this
      // cycle (their values would be stale), and a reflection without width would divide by 0.
      if (J.Control.Contrib(ph, n) == 0) continue;
      const double H = J.Arrays.REFS(k, 1, n);
      if (!(H > 0.0)) continue;
      const int s = Ring_Slot(J, k);
      std::array<double, 6> dp{};
      double tpeak = 0.0;
      const double om = tof_shape(J, k, n, x, derivs ? &dp : nullptr, tpeak);
      keep_value(J, k, n, i, om);
      const auto& PP = J.Control.Phase_Pattern_Params.Value;
      const double V = PP(ph, Slot_Scale, n) * J.Arrays.REFS(k, 3, n) * om;
      bragg += J.Arrays.FF(k, n) * J.Arrays.CORR(k, n) * V;
      if (!derivs) continue;

      // Class factors: d ln Omega / d quantity.
      std::array<double, Num_TE_Classes> cf{};
      cf[TE_Int] = 1.0;
      if (om > 1.0e-10) {
        const double var = J.Arrays.HALFG(k, n), gam = J.Arrays.HALFL(k, n);
        double dH_dHG = 1.0, dH_dHL = 0.0, de_dHG = 0.0, de_dHL = 0.0;
        if (gam > 0.001) {
          const double HG = std::sqrt(5.5451775 * var);
          TCH_PV_Derivs(HG, gam, H, dH_dHG, dH_dHL, de_dHG, de_dHL);
        }
        const double gP = dp[2] / om;
        // A variance stored as the clamp is a constant (and 0 would divide by 0): its
        // parameters get no factor.
        const double gS = var > clamped ? (1.17741 / std::sqrt(var)) * (dH_dHG * dp[3] + de_dHG * dp[4]) / om : 0.0;
        const double gL = (dH_dHL * dp[3] + de_dHL * dp[4]) / om;
        cf[TE_Pos] = gP;
        cf[TE_Alpha] = dp[0] / om;
        cf[TE_Beta] = dp[1] / om;
        cf[TE_Kappa] = dp[5] / om;
        cf[TE_Gauss] = gS;
        cf[TE_Lor] = gL;
        const double xi = PP(ph, Slot_LorStr, n), hss = J.Arrays.HSS(s), d = J.Arrays.REFS(k, 4, n);
        if (hss >= 1.0e-10) {
          cf[TE_Strain] = xi * 2.7725887 * gL / hss + gS * (1.0 - xi) * (1.0 - xi) * d;
          const double sq = hss / 2.35482;
          cf[TE_Xi] = hss * gL - 2.0 * (1.0 - xi) * gS * sq * sq * d;
        }
      }
      // The cross-over and its width (code 10) move alpha and beta as well as the position: the
      // position factor alone would give them a plainly wrong derivative.
      const Tof_Ed_Row& row = Tof_Ed_Rows(J, s);
      cf[TE_Mixed] = cf[TE_Pos] + row.mixed[0] * cf[TE_Alpha] + row.mixed[1] * cf[TE_Beta];
      for (std::size_t m = 0; m < row.index.size(); ++m)
        J.Arrays.DERIV(row.index[m]) += row.value[m] * V * cf[row.cls[m]];
    }
  }
  return finish_point(J, i, n, x, bragg, derivs);
}

int Calc_Profile_ED(job::Refinement_Job& J, int i, int n, double x) {
  const int NP = J.Control.Nref_Par;
  for (int j = 1; j <= NP; ++j) J.Arrays.DERIV(j) = 0.0;
  J.Cycle.Profile_Context.Two_Theta = x;
  const bool derivs = std::abs(J.Control.Job(n)) <= 1 && NP > 0;
  double bragg = 0.0;
  const int k1 = J.Cycle.Refl_First(n), k2 = J.Cycle.Refl_Last(n);
  if (k1 != 0 && k2 >= k1) {
    for (int k = k1; k <= k2; ++k) {
      const int ph = Refl_Phase(J.Arrays.IREFS(k, n));
      if (J.Control.Contrib(ph, n) == 0) continue;
      const int s = Ring_Slot(J, k);
      double om = 0.0, epeak = 0.0;
      ED_Factors f;
      if (!ed_shape(J, k, n, x, om, epeak, derivs ? &f : nullptr)) continue;
      keep_value(J, k, n, i, om);
      const auto& PP = J.Control.Phase_Pattern_Params.Value;
      const double V = PP(ph, Slot_Scale, n) * J.Arrays.REFS(k, 3, n) * om;
      bragg += J.Arrays.FF(k, n) * J.Arrays.CORR(k, n) * V;
      if (!derivs) continue;
      std::array<double, Num_TE_Classes> cf{};
      cf[TE_Int] = 1.0;
      cf[TE_Gauss] = f.gH;
      cf[TE_Lor] = f.gL;
      cf[TE_Pos] = f.gP;
      cf[TE_Eta] = f.gE;
      if (J.Control.Phase_Npr(ph, n) == Npr_TCH_PV) {
        const double xi = PP(ph, Slot_LorStr, n), hss = J.Arrays.HSS(s), E0 = J.Arrays.TANN(s);
        cf[TE_Strain] = xi * (hss > 0.0 ? f.gL / hss : 0.0) + 2.0 * f.gH * E0 * (1.0 - xi) * (1.0 - xi);
        cf[TE_Xi] = (xi - 1.0) * hss * 2.0 * f.gH * E0 + f.gL;
        cf[TE_PX] = f.gL * E0;
      }
      // Dtt1 moves the widths through E0 = Dtt1 / d as well as the position: the position factor
      // alone would give it a plainly wrong derivative.
      const Tof_Ed_Row& row = Tof_Ed_Rows(J, s);
      cf[TE_Mixed] = f.gP + row.mixed[0] * f.gH + row.mixed[1] * f.gL + row.mixed[2] * f.gE;
      for (std::size_t m = 0; m < row.index.size(); ++m)
        J.Arrays.DERIV(row.index[m]) += row.value[m] * V * cf[row.cls[m]];
    }
  }
  return finish_point(J, i, n, x, bragg, derivs);
}

}  // namespace tavrel
