// Constant-wavelength profile of a point with its derivatives and normal-equation terms.
//
// Every factor below is the logarithmic derivative of the point's contribution
// V = Omega L A_f Scale with respect to the quantity whose inner derivative the reflection
// routine stored (I d(position) for positions, I dHG^2 for Gaussian widths, I dq for Lorentzian
// and shape quantities, C_s = 2 I dP/d(1/d^2) for cell coefficients), so that
// DERSTO x V x factor is the derivative of the Bragg sum.
#include "tavrel/cycle/profile_cw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/reflection_codes.h"
#include "tavrel/global_arrays.h"

namespace tavrel {

namespace {

constexpr double deg_per_rad = 57.29578;

// Per-parameter factor table of one reflection: class factors by the slot they belong to.
struct Class_Factors {
  double width2 = 0.0;   // d ln V / d HG^2 (U, V, W, G-Size, Lambda2 U V W)
  double pos = 0.0;      // d ln V / d position (Zero, SyCos, SySin, Lambda, phase shifts, shifts)
  double cell = 0.0;     // factor of the cell coefficients (half the position factor)
  double lor = 0.0;      // d ln V / d HL (code 7)
  double eta = 0.0;      // d ln V / d eta (codes 5, 12)
  double sl = 0.0, dl = 0.0;  // d ln V / d S_L, D_L (codes 7, 12)
  double asa = 0.0, asb = 0.0;  // Asym1/Asym3 and Asym2/Asym4
};

}  // namespace

double Point_Weight(int i, int n, double yc) {
  double d = VAR(i, n);
  if (Iwg(n) == 2) {
    const double sg = 0.2 * (2.0 * yc + Y(i, n)) / 3.0;
    d = sg * sg + VAR(i, n);
  } else if (Iwg(n) == 3) {
    const auto& cf = WGHT(n).Coeff;  // places 2..7 of the seven weighting coefficients
    const double a = cf[0], bb = cf[1], dd = cf[3], ff = cf[5];
    const double Pw = ff * Y(i, n) + (1.0 - ff) * yc;
    d = (a * Pw) * (a * Pw) + VAR(i, n) + bb * Pw + dd;
  }
  return d > 0.0 && std::isfinite(d) ? 1.0 / d : 0.0;
}

int Calc_Profile_CW(int i, int n, double x) {
  const int NP = Nref_Par;
  for (int j = 1; j <= NP; ++j) DERIV(j) = 0.0;
  Profile_Context_Type& c = Profile_Context;
  c.Two_Theta = x;
  const bool derivs = std::abs(Job(n)) <= 1 && NP > 0;
  double bragg = 0.0;
  const int k1 = Refl_First(n), k2 = Refl_Last(n);
  if (k1 != 0 && k2 >= k1) {
    for (int k = k1; k <= k2; ++k) {
      const int ph = Refl_Phase(IREFS(k, n));
      if (Contributes(ph, n) == 0) continue;
      const double Hk = REFS(k, 1, n);
      if (!(Hk > 0.0)) continue;  // a reflection without width this cycle
      c.Cur_Phase = ph;
      const int code = Phase_Npr(ph, n);
      const auto par = [&](int slot) { return Phase_Pattern_Params.Value(ph, slot, n); };
      const double tk = REFS(k, 2, n);
      double eta = 0.0, eta_r = 0.0;
      if (code == 5 || code == 11 || code == 12) {
        eta = par(Slot_Shape1) + par(Slot_PX) * tk + par(Slot_LorStr) * Hk;
        Peak_Eta(ph, n) = eta;
        if (code == 11) {
          eta_r = par(Slot_EtaRght0) + par(Slot_XRght) * tk;
          Peak_Eta_Right(ph, n) = eta_r;
        }
      } else if (code == 6) {
        Peak_Eta(ph, n) = par(Slot_Shape1) + 100.0 * par(Slot_PX) / tk +
                          10000.0 * par(Slot_PY) / (tk * tk);
        Pearson_VII_Norm(n);
      } else if (code == 4) {
        Peak_Eta(ph, n) = par(Slot_Shape1);
      }
      const int s = Ring_Slot(k);
      c.Asym_On = tk <= AsyLim(n);
      c.Fwhm = Hk;
      const double P = tk + Position_Correction(ph, n, tk);
      c.Delta = x - P;
      c.Two_Theta_Peak = P;
      double Hs = Hk, norm11 = 0.0;
      if (code == 7) {
        Peak_Eta(ph, n) = GAM(k, n);
      }
      if (code == 7 || code == 12) {
        c.Asym_SL = SL_I(k, n) + par(Slot_Shp1);
        c.Asym_DL = DL_I(k, n) + par(Slot_Shp2);
      }
      if (code == 11) {
        c.Fwhm_Right = HALFL(k, n);
        norm11 = ((1.0126586 * eta + 2.128934) * Hk + (1.0126586 * eta_r + 2.128934) * c.Fwhm_Right) *
                 0.25;
        if (c.Delta > 0.0) Hs = c.Fwhm_Right;
      }
      const double x2 = c.Delta * c.Delta / (Hs * Hs);
      if (x2 > Wdt(n) * Wdt(n)) continue;
      const double tanth = TANN(s);
      if (code == 4) {
        c.Tri_Shift = par(Slot_Shp1) * tanth * deg_per_rad;
        c.Tri_Y = par(Slot_PY) + par(Slot_Shp2) * tanth;
        c.Tri_X = par(Slot_PX);
      }
      // Asymmetry factor A_f = 1 - A(z), z = Delta / H, and dA/dz.
      double Af = 1.0, Fa = 0.0, Fb = 0.0, dA_dz = 0.0;
      bool af_floor = false;
      if (c.Asym_On) {
        const double z = c.Delta / Hk;
        Calc_Asym_Terms(z, Fa, Fb);
        const double t1 = tanth, t2 = TANN2(s);
        const double A = (par(Slot_Asy1) * Fa + par(Slot_Asy2) * Fb) / t1 +
                         (par(Slot_Asy3) * Fa + par(Slot_Asy4) * Fb) / t2;
        const double e = std::exp(-z * z);
        const double dFa = 2.0 * e * (1.0 - 2.0 * z * z);
        const double dFb = dFa * (4.0 * z * z - 3.0) + Fa * 8.0 * z;
        dA_dz = (par(Slot_Asy1) * dFa + par(Slot_Asy2) * dFb) / t1 +
                (par(Slot_Asy3) * dFa + par(Slot_Asy4) * dFb) / t2;
        Af = 1.0 - A;
        if (Af <= 0.0) {
          Af = 1.0e-4;
          af_floor = true;
        }
      }
      const double Om = Calc_Profile_Function(n, code, x2, P);
      const double V = Om * REFS(k, 3, n) * Af * par(Slot_Scale);
      bragg += FF(k, n) * CORR(k, n) * V;
      if (!derivs) continue;

      // d ln A_f / d position and d ln A_f / d H (A_f depends on z = (x - P)/H).
      const double lnAf_P = af_floor ? 0.0 : dA_dz / (Hk * Af);
      const double lnAf_H = af_floor ? 0.0 : dA_dz * (c.Delta / Hk) / (Hk * Af);
      Class_Factors f;
      double f11_left = 0.0, f11_right = 0.0, f11_eta_left = 0.0, f11_eta_right = 0.0;
      if (!af_floor && c.Asym_On) {
        // With the stored -I / tan: d ln V / d Asym1 = -(Fa / tan) / A_f.
        f.asa = Fa / Af;
        f.asb = Fb / Af;
      }
      const bool live = Om > 1.0e-30;
      if (code == 7 && live) {
        double dH_dHG = 0.0, dH_dHL = 0.0, de_dHG = 0.0, de_dHL = 0.0;
        const double HG = HALFG(k, n), HL = HALFL(k, n);
        TCH_PV_Derivs(HG, HL, Hk, dH_dHG, dH_dHL, de_dHG, de_dHL);
        const double dH = c.Dprof_Dfwhm + Om * lnAf_H;  // d(Omega A_f)/dH over A_f
        const double FL = c.Dprof_Deta * de_dHL + dH * dH_dHL;
        const double FG = HG > 0.0 ? (c.Dprof_Deta * de_dHG + dH * dH_dHG) / HG : 0.0;
        f.width2 = 0.5 * FG / Om;
        f.lor = FL / Om;
        f.pos = c.Dprof_D2theta / Om + lnAf_P;
        f.sl = c.Dprof_DSL / Om;
        f.dl = c.Dprof_DDL / Om;
      } else if (code == 12 && live) {
        f.width2 = (c.Dprof_Dfwhm / Om + lnAf_H) / (2.0 * Hk);
        f.pos = c.Dprof_D2theta / Om + lnAf_P;
        f.eta = c.Dprof_Deta / Om;
        f.sl = c.Dprof_DSL / Om;
        f.dl = c.Dprof_DDL / Om;
      } else if (code == 4 && live) {
        // Each component has its own abscissa u = (Delta +- shift)/H.
        const double eta4 = Peak_Eta(ph, n);
        const double X = c.Tri_X, Y = c.Tri_Y;
        const double u0 = c.Delta / Hk, up = (c.Delta + c.Tri_Shift) / Hk,
                     um = (c.Delta - c.Tri_Shift) / Hk;
        const double p4 = Om * Hk;
        const double w0 = 1.0 - X - Y;
        const double sH = X * PV_Peak_Deriv(eta4, up * up) * up * up +
                          w0 * PV_Peak_Deriv(eta4, u0 * u0) * u0 * u0 +
                          Y * PV_Peak_Deriv(eta4, um * um) * um * um;
        const double sP = X * PV_Peak_Deriv(eta4, up * up) * up + w0 * PV_Peak_Deriv(eta4, u0 * u0) * u0 +
                          Y * PV_Peak_Deriv(eta4, um * um) * um;
        const double dlnH = 2.0 * sH / (Hk * p4) - 1.0 / Hk + lnAf_H;
        f.width2 = dlnH / (2.0 * Hk);
        f.pos = 2.0 * sP / (Hk * p4) + lnAf_P;
      } else if (live) {
        const double Dl = c.Dln_Dx2;
        double tau = 2.0 * Dl * x2 - 1.0;
        f.width2 = tau / (2.0 * Hs * Hs) + lnAf_H / (2.0 * Hk);
        if (code == 11) {
          // Both half widths and both etas enter the area N of the split pseudo-Voigt; the
          // point's own side also enters its shape.
          const bool left = !(c.Delta > 0.0);
          const double HR = c.Fwhm_Right;
          const double nl = 0.25 * (1.0126586 * eta + 2.128934) / norm11;
          const double nr = 0.25 * (1.0126586 * eta_r + 2.128934) / norm11;
          const double own = 2.0 * Dl * x2 / Hs;  // d ln g / d H_s
          f11_left = ((left ? own : 0.0) - nl) / (2.0 * Hk) + lnAf_H / (2.0 * Hk);
          f11_right = ((left ? 0.0 : own) - nr) / (2.0 * HR);
          const double E = PV_Unit_Height_Eta_Deriv(x2);
          const double g = Om * norm11;
          f11_eta_left = (left && g != 0.0 ? E / g : 0.0) - 0.25 * 1.0126586 * Hk / norm11;
          f11_eta_right = (!left && g != 0.0 ? E / g : 0.0) - 0.25 * 1.0126586 * HR / norm11;
        }
        f.pos = 2.0 * c.Delta * Dl / (Hs * Hs) + lnAf_P;
      }
      f.cell = 0.5 * f.pos;
      const double base = V;
      const int sp = (SPEC_REF(k, n) & 1) != 0 ? ICOD(k, n) : 0;
      const auto& Num = Phase_Pattern_Params.Num;
      // Factor of each refined parameter of this reflection: 1 (intensity parameters) unless
      // its class names one; a parameter shared by several slots of one class gets it once.
      static thread_local std::vector<double> fac;
      static thread_local std::vector<int> touched;
      if (fac.size() < static_cast<std::size_t>(NP) + 1) fac.assign(static_cast<std::size_t>(NP) + 1, 1.0);
      touched.clear();
      const auto apply = [&](int num, double factor) {
        if (num > 0 && num <= NP) {
          fac[static_cast<std::size_t>(num)] = factor;
          touched.push_back(num);
        }
      };
      const auto ph_slot = [&](int slot, double factor) { apply(Num(ph, slot, n), factor); };
      const auto pat_slot = [&](int slot, double factor) { apply(Pattern_Params.Num(slot, n), factor); };
      // The left half of code 11 carries U, V, W (or those of Lambda2), the right half its own.
      const double wl = code == 11 ? f11_left : f.width2;
      for (int m = 0; m < 3; ++m) ph_slot(Slot_U + m, wl);
      for (int m = 0; m < 3; ++m) ph_slot(Slot_ULam2 + m, wl);
      if (code == 11)
        for (int m = 0; m < 3; ++m) ph_slot(Slot_URght + m, f11_right);
      // G-Size enters both halves of code 11.
      ph_slot(Slot_GauSiz, code == 11 ? f11_left + f11_right : f.width2);
      for (int m = 6; m <= 11; ++m) ph_slot(m, f.cell);
      const int nv = IHKL(k, n);
      if (nv > 0)
        for (int cc = 1; cc <= 3; ++cc) apply(Propagation_Vector_Params.Num(cc, nv, ph), f.cell);
      pat_slot(Slot_Zero, f.pos);
      pat_slot(Slot_SyCos, f.pos);
      pat_slot(Slot_SySin, f.pos);
      pat_slot(Slot_Lambda, f.pos);
      for (int m = Slot_PhZero; m <= Slot_PhSySin; ++m) ph_slot(m, f.pos);
      for (int m = 0; m < 3; ++m) ph_slot(Slot_Shift1 + m, f.pos);
      if (Phase_Flags(ph).Sol != 0)
        for (int m = 0; m < 21; ++m) ph_slot(Slot_ShiftModel + m, f.pos);
      if (c.Asym_On) {
        ph_slot(Slot_Asy1, f.asa);
        ph_slot(Slot_Asy3, f.asa);
        ph_slot(Slot_Asy2, f.asb);
        ph_slot(Slot_Asy4, f.asb);
      }
      if (code == 7) {
        const double tanth7 = tanth;
        const double xi = par(Slot_LorStr);
        const double hss = HSS(s);
        for (int m = Slot_Strain_First; m <= Slot_Strain_Last; ++m)
          ph_slot(m, xi * (hss > 0.0 ? f.lor / hss : 0.0) + 2.0 * f.width2 * tanth7 * (1.0 - xi) * (1.0 - xi));
        ph_slot(Slot_LorStr, (xi - 1.0) * hss * 2.0 * f.width2 * tanth7 + f.lor);
        ph_slot(Slot_PX, f.lor * tanth7);
        ph_slot(Slot_PY, f.lor);
        if (Phase_Flags(ph).Size_Model != 0 || Phase_Flags(ph).Str >= 2)
          for (int m = Slot_Size_First; m <= Slot_Size_Last; ++m) ph_slot(m, f.lor);
        if (sp > 0) {
          ph_slot(sp, f.width2);
          ph_slot(sp + 1, f.lor);
          ph_slot(sp + 2, f.pos);
        }
        ph_slot(Slot_Shp1, c.Asym_On ? f.sl : 0.0);
        ph_slot(Slot_Shp2, c.Asym_On ? f.dl : 0.0);
      } else if (code == 12) {
        for (int m = Slot_Strain_First; m <= Slot_Strain_Last; ++m) ph_slot(m, f.width2);
        ph_slot(Slot_Shape1, f.eta);
        ph_slot(Slot_PX, f.eta);
        ph_slot(Slot_LorStr, f.eta);
        if (sp > 0) {
          ph_slot(sp, f.width2);
          ph_slot(sp + 1, f.eta);
          ph_slot(sp + 2, f.pos);
        }
        ph_slot(Slot_Shp1, c.Asym_On ? f.sl : 0.0);
        ph_slot(Slot_Shp2, c.Asym_On ? f.dl : 0.0);
      } else {
        for (int m = Slot_Strain_First; m <= Slot_Strain_Last; ++m) ph_slot(m, f.width2);
        if (code == 11) {
          // Shp1 widens the left half below 90 degrees, Shp2 the right half above.
          const double disp = tk + Pattern_Params.Value(Slot_SyCos, n) * SyCos_Factor(n, tk) +
                              Pattern_Params.Value(Slot_SySin, n) * std::sin(tk * 3.14159265358979 / 180.0);
          ph_slot(Slot_Shp1, disp <= 90.0 ? f11_left : 0.0);
          ph_slot(Slot_Shp2, disp > 90.0 ? f11_right : 0.0);
        }
        if (code == 5 && live) {
          const double fe = PV_Eta_Deriv(x2) / Hk / Om;
          ph_slot(Slot_Shape1, fe);
          ph_slot(Slot_PX, fe);
          ph_slot(Slot_LorStr, fe);
        } else if (code == 11 && live) {
          ph_slot(Slot_Shape1, f11_eta_left);
          ph_slot(Slot_PX, f11_eta_left);
          ph_slot(Slot_LorStr, f11_eta_left);
          ph_slot(Slot_EtaRght0, f11_eta_right);
          ph_slot(Slot_XRght, f11_eta_right);
        } else if (code == 6) {
          const Pearson_VII_Consts_Type& pc = Pearson_VII_Consts(ph, n);
          const double fm = x2 * pc.G2 / (1.0 + pc.A * x2) + pc.L - std::log(1.0 + pc.A * x2);
          ph_slot(Slot_Shape1, fm);
          ph_slot(Slot_PX, fm);
          ph_slot(Slot_PY, fm);
        } else if (code == 4 && live) {
          const double p4 = Om * Hk;
          double d1 = 0.0, d2 = 0.0, d3 = 0.0, d4 = 0.0;
          Calc_Tripled_PV_Derivs(n, 1, d1);
          Calc_Tripled_PV_Derivs(n, 2, d2);
          Calc_Tripled_PV_Derivs(n, 3, d3);
          Calc_Tripled_PV_Derivs(n, 4, d4);
          ph_slot(Slot_Shape1, d1 / p4);
          ph_slot(Slot_PX, d2 / p4);
          ph_slot(Slot_PY, d3 / p4);
          ph_slot(Slot_Shp1, d4 / p4 * tanth * deg_per_rad);
          ph_slot(Slot_Shp2, d3 / p4 * tanth);
        }
      }
      for (int j = 1; j <= NP; ++j) {
        const double d = DERSTO(s, j);
        if (d != 0.0) DERIV(j) += d * base * fac[static_cast<std::size_t>(j)];
      }
      for (int j : touched) fac[static_cast<std::size_t>(j)] = 1.0;
    }
  }
  if (derivs) Add_Background_Derivs(i, n, x);
  YC(i, n) = bragg;
  if (std::abs(Job(n)) > 1) return i;
  const double b = Get_Background(i, n);
  const double r = Y(i, n) - bragg - b;
  const double yc = bragg + b;
  if (Iwg(n) == 1) {
    const int iw = IWW(i, n);
    VAR(i, n) = iw != 0 ? std::abs(yc / iw) * Variance_Ratio(n) : 0.0;
  }
  const double w = Point_Weight(i, n, yc);
  if (NP == 0 || w == 0.0) return i;
  // Normal equations over the non-zero derivatives of the point only.
  static thread_local std::vector<int> nz;
  nz.clear();
  for (int j = 1; j <= NP; ++j)
    if (DERIV(j) != 0.0) nz.push_back(j);
  const double ww = w * Pattern_Weight(n);
  for (std::size_t a = 0; a < nz.size(); ++a) {
    const int j = nz[a];
    const double g = DERIV(j) * ww;
    VX(j) += r * g;
    for (std::size_t bidx = a; bidx < nz.size(); ++bidx) RJAC(j, nz[bidx]) += DERIV(nz[bidx]) * g;
  }
  return i;
}

}  // namespace tavrel
