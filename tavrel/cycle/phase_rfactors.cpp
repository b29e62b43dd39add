// Agreement factors of each phase.
#include "tavrel/cycle/phase_rfactors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/ksx_math_general.h"
#include "refine_support/ksx_powderprofiles_finger.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/fast_exp.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/cycle/phase_rfactors_sp.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/profile_modes.h"
#include "tavrel/cycle/profile_tof.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double deg = 3.1415927 / 180.0;

// Largest observed count of pattern n (taken when the data are read; the points otherwise).
double y_max(job::Refinement_Job& J, int n) {
  if (J.Control.Ymax(n) > 0.0) return J.Control.Ymax(n);
  double m = 0.0;
  for (int i = 1; i <= J.Control.NPTS(n); ++i) m = std::max(m, J.Arrays.Y(i, n));
  return m;
}

// p[q] = step[q] Omega A_f of the pseudo-Voigt at m points of a window from the Gaussian
// factors in p, x^2 = z^2, z and (with the asymmetry) exp(-x^2); four points at a time where
// the machine has the wider vectors, the same operations on every element.
__attribute__((target_clones("avx2", "default"))) void point_terms(
    double* __restrict p, const double* __restrict sq, const double* __restrict zs,
    const double* __restrict asym_e, const double* __restrict step, std::size_t m, double g_val,
    double l_val, bool asym, double a_fa, double a_fb) {
  typedef double v4d __attribute__((vector_size(32)));
  std::size_t q = 0;
  for (; q + 4 <= m; q += 4) {
    v4d x2, g, z, e;
    __builtin_memcpy(&x2, sq + q, sizeof x2);
    __builtin_memcpy(&g, p + q, sizeof g);
    v4d Om = g_val * g + l_val / (1.0 + 4.0 * x2);
    if (asym) {
      __builtin_memcpy(&z, zs + q, sizeof z);
      __builtin_memcpy(&e, asym_e + q, sizeof e);
      const v4d Fa = 2.0 * z * e;
      const v4d Fb = Fa * (4.0 * x2 - 3.0);
      v4d Af = 1.0 - (Fa * a_fa + Fb * a_fb);
      const v4d af_min = {1.0e-4, 1.0e-4, 1.0e-4, 1.0e-4};
      Af = Af <= 0.0 ? af_min : Af;
      Om *= Af;
    }
    v4d st;
    __builtin_memcpy(&st, step + q, sizeof st);
    const v4d t = st * Om;
    __builtin_memcpy(p + q, &t, sizeof t);
  }
  for (; q < m; ++q) {
    const double x2 = sq[q];
    double Om = g_val * p[q] + l_val / (1.0 + 4.0 * x2);
    if (asym) {
      const double Fa = 2.0 * zs[q] * asym_e[q];
      const double Fb = Fa * (4.0 * x2 - 3.0);
      double Af = 1.0 - (Fa * a_fa + Fb * a_fb);
      if (Af <= 0.0) Af = 1.0e-4;
      Om *= Af;
    }
    p[q] = step[q] * Om;
  }
}

void phase_pattern(job::Refinement_Job& J, int n, int ph, bool print) {
  const int maxr = J.Run_Dimensions.MaxREFLX;
  const int npts = J.Control.NPTS(n);
  int nr = 0;
  for (int q = 1; q <= J.Control.Nph; ++q) nr += J.Control.Phase_Refl_Count(q, n);
  // The values of the phase in pattern n lie a fixed stride apart.
  const double* const pv = &J.Control.Phase_Pattern_Params.Value(ph, 1, n);
  const std::ptrdiff_t slot_stride = &J.Control.Phase_Pattern_Params.Value(ph, 2, n) - pv;
  const auto par = [pv, slot_stride](int slot) { return pv[(slot - 1) * slot_stride]; };
  const double asy1 = par(Slot_Asy1), asy2 = par(Slot_Asy2), asy3 = par(Slot_Asy3),
               asy4 = par(Slot_Asy4);
  const int code = J.Control.Phase_Npr(ph, n);
  const double W = J.Control.Wdt(n);
  const double ymax = y_max(J, n);
  const double g = J.Cycle.Exclusion_Margin(n) > 0.0 ? J.Cycle.Exclusion_Margin(n) : 1.0;
  const std::vector<double> x(&J.Arrays.TXV(1, n), &J.Arrays.TXV(1, n) + npts);
  const auto index_of = [&](double v) {
    if (J.Control.Constant_Step(n) != 0) return static_cast<int>(std::floor((v - J.Control.Thmin(n)) / J.Control.Step(n) + 1.5));
    return KSX_Math_General::locate_r(x, npts, v);
  };
  // The points of pattern n (column n of each point array), from point 1.
  const double *const tx0 = &J.Arrays.TXV(1, n), *const y0 = &J.Arrays.Y(1, n), *const yc0 = &J.Arrays.YC(1, n);
  const int* const kr0 = &J.Arrays.KR(1, n);
  // Per point, once for all reflections: whether it counts, its step (the last point takes the
  // step before it), its observed count less the background, and whether its calculated count
  // is large enough to share the observed one out.
  std::vector<unsigned char> counts(static_cast<std::size_t>(npts)), share(static_cast<std::size_t>(npts));
  std::vector<double> steps(static_cast<std::size_t>(npts)), net(static_cast<std::size_t>(npts));
  // The share of the observed count at each point: its net count over the calculated one.
  std::vector<double> weight(static_cast<std::size_t>(npts), 1.0);
  for (int i = 1; i <= npts; ++i) {
    const std::size_t j = static_cast<std::size_t>(i - 1);
    const int kr = kr0[j];
    counts[j] = !(kr == 0 || kr == maxr);
    if (!counts[j]) continue;
    steps[j] = i < npts ? tx0[j + 1] - tx0[j] : tx0[j] - tx0[i - 1 >= 1 ? j - 1 : j];
    share[j] = std::abs(yc0[j]) > 1.0e-6 * ymax;
    if (share[j]) net[j] = y0[j] - Get_Background(J, i, n);
    weight[j] = share[j] ? net[j] / yc0[j] : 1.0;
  }
  // In the fast modes the pseudo-Voigt's windows take the steps and weights as floats.
  const bool sp_windows = code == Npr_Pseudo_Voigt && Single_Precision_Mode(J, n);
  std::vector<float> steps_f, weight_f;
  if (sp_windows) {
    steps_f.assign(steps.begin(), steps.end());
    weight_f.assign(weight.begin(), weight.end());
  }
  std::vector<double> gauss, asym_e, sq, zs;  // per point of a reflection's window
  std::vector<double> win_x, win_v;             // points reached and their profiles (codes 7, 12)
  std::vector<std::size_t> win_j;
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  c.Cur_Phase = ph;
  Phase_Rfactor_Sums sums;
  for (int k = 1; k <= nr; ++k) {
    if (Refl_Phase(J.Arrays.IREFS(k, n)) != ph) continue;
    const double P = J.Arrays.REFS(k, 2, n), H = J.Arrays.REFS(k, 1, n);
    if (!(H > 0.0)) continue;
    double elo = W * H, ehi = W * H;
    // 2theta patterns take the asymmetry and the sample corrections; a pattern in Q or 1/d has
    // no angle for them and only its zero shift.
    const bool two_theta = J.Control.Uni(n) == 0;
    c.Asym_On = two_theta && P <= J.Control.AsyLim(n);
    c.Fwhm = H;
    double eta = 0.0, eta_r = 0.0;
    if (code == Npr_Split_PV) {
      eta_r = par(Slot_XRght) * P + par(Slot_EtaRght0);
      J.Cycle.Peak_Eta_Right(ph, n) = eta_r;
      c.Fwhm_Right = J.Arrays.HALFL(k, n);
      ehi = W * J.Arrays.HALFL(k, n);
    }
    if (code == Npr_TCH_PV || code == Npr_PV_Axial) {
      c.Asym_SL = par(Slot_Shp1) + J.Arrays.SL_I(k, n);
      c.Asym_DL = par(Slot_Shp2) + J.Arrays.DL_I(k, n);
    }
    const double Pp = P + (two_theta ? Position_Correction(J, ph, n, P) : J.Control.Pattern_Params.Value(Slot_Zero, n));
    c.Two_Theta_Peak = Pp;
    bool excluded = false;
    for (int r = 1; r <= J.Control.Nex(n) && !excluded; ++r)
      excluded = J.Control.LowT(r, n) - elo * g <= Pp && Pp <= J.Control.HighT(r, n) + g * ehi;
    if (excluded) continue;
    const int i1 = std::max(1, index_of(Pp - elo));
    const int i2 = std::min(npts, index_of(Pp + ehi));
    if (code == Npr_Pseudo_Voigt || code == Npr_Split_PV || code == Npr_PV_Axial) {
      eta = par(Slot_PX) * P + par(Slot_Shape1) + par(Slot_LorStr) * H;
      J.Cycle.Peak_Eta(ph, n) = eta;
    } else if (code == Npr_Pearson_VII) {
      J.Cycle.Peak_Eta(ph, n) = par(Slot_Shape1) + 100.0 * par(Slot_PX) / P + 10000.0 * par(Slot_PY) / (P * P);
      Pearson_VII_Norm(J, n);
    } else if (code == Npr_TCH_PV) {
      J.Cycle.Peak_Eta(ph, n) = J.Arrays.GAM(k, n);
    } else if (code == Npr_Tripled_PV) {
      J.Cycle.Peak_Eta(ph, n) = par(Slot_Shape1);
    }
    const double L = J.Arrays.REFS(k, 3, n);
    const double V0 = J.Arrays.FF(k, n) * J.Arrays.CORR(k, n) * par(Slot_Scale) * L;
    const double tanth = std::tan(0.5 * P * deg), tan2th = std::tan(P * deg);
    if (code == Npr_Tripled_PV) {
      c.Tri_Y = par(Slot_Shp2) * tanth + par(Slot_PY);
      c.Tri_Shift = par(Slot_Shp1) * 57.29578 * tanth;
      c.Tri_X = par(Slot_PX);
    }
    double Sc = 0.0, So = 0.0;
    // Point j (from 0) with the profile value Om, z = Delta / H and e = exp(-z^2) where the
    // asymmetry applies.
    // The asymmetry factor of the point (z, e) where the asymmetry applies.
    const auto asym_factor = [&](double z, double e) {
      double Fa = 0.0, Fb = 0.0;
      Calc_Asym_Terms(z, e, Fa, Fb);
      const double A = (asy1 * Fa + asy2 * Fb) / tanth + (asy3 * Fa + asy4 * Fb) / tan2th;
      const double Af = 1.0 - A;
      return Af <= 0.0 ? 1.0e-4 : Af;
    };
    // The point's term added to the sums sc and so: its share of the observed count from the
    // net count and the calculated one, or (by_weight, the single-precision modes) from their
    // quotient taken once per point.
    const auto add_point_to = [&](double& sc, double& so, std::size_t j, double Om, double z, double e,
                                  bool by_weight) {
      if (c.Asym_On) Om *= asym_factor(z, e);
      const double p = steps[j] * Om;
      sc += p;
      if (by_weight) {
        so += p * weight[j];
      } else if (share[j]) {
        so += p * net[j] / yc0[j];
      } else {
        so += p;
      }
    };
    const auto add_point = [&](std::size_t j, double Om, double z, double e) {
      add_point_to(Sc, So, j, Om, z, e, false);
    };
    if (sp_windows && i2 >= i1) {
      // In the fast modes, the pseudo-Voigt's window in single precision.
      const std::size_t m = static_cast<std::size_t>(i2 - i1 + 1);
      const std::size_t j0 = static_cast<std::size_t>(i1 - 1);
      const double inv_H = 1.0 / H;
      using namespace pv_shape;
      const double g_val = (1.0 - eta) * gauss_norm * inv_H, l_val = eta * two_over_pi * inv_H;
      const double a_fa = asy1 / tanth + asy3 / tan2th, a_fb = asy2 / tanth + asy4 / tan2th;
      std::size_t last = m;
      pv_window_sums_sp(tx0 + j0, steps_f.data() + j0, counts.data() + j0, weight_f.data() + j0, m, Pp, inv_H, W * W,
                        g_val, l_val, c.Asym_On, a_fa, a_fb, Sc, So, last);
      if (last < m) {
        c.Delta = tx0[j0 + last] - Pp;
        c.Two_Theta = tx0[j0 + last];
      }
    } else if (code == Npr_Pseudo_Voigt && i2 >= i1) {
      // The pseudo-Voigt: the exponentials of the window first (z = Delta / H, x^2 = z^2),
      // then the profile values of its points and their sums.
      const std::size_t m = static_cast<std::size_t>(i2 - i1 + 1);
      if (gauss.size() < m) gauss.resize(m), asym_e.resize(m), sq.resize(m), zs.resize(m);
      const bool asym = c.Asym_On;
      const double inv_H = 1.0 / H, W2 = W * W;
      {
        // Four points at a time (the same operations as one by one).
        const double* __restrict const tw = tx0 + (i1 - 1);
        double *__restrict const zq = zs.data(), *__restrict const sqq = sq.data();
        double *__restrict const gq = gauss.data(), *__restrict const eq = asym_e.data();
        typedef double v4d __attribute__((vector_size(32)));
        std::size_t q = 0;
        for (; q + 4 <= m; q += 4) {
          v4d t;
          __builtin_memcpy(&t, tw + q, sizeof t);
          const v4d z = (t - Pp) * inv_H;
          const v4d z2 = z * z;
          const v4d g = -pv_shape::four_ln2 * z2;
          const v4d e = -z2;
          __builtin_memcpy(sqq + q, &z2, sizeof z2);
          __builtin_memcpy(gq + q, &g, sizeof g);
          if (asym) {  // z and exp(-z^2) serve the asymmetry alone
            __builtin_memcpy(zq + q, &z, sizeof z);
            __builtin_memcpy(eq + q, &e, sizeof e);
          }
        }
        for (; q < m; ++q) {
          const double z = (tw[q] - Pp) * inv_H;
          const double z2 = z * z;
          zq[q] = z;
          sqq[q] = z2;
          gq[q] = -pv_shape::four_ln2 * z2;
          eq[q] = -z2;
        }
      }
      using namespace pv_shape;
      const double g_val = (1.0 - eta) * gauss_norm * inv_H, l_val = eta * two_over_pi * inv_H;
      {
        // Where the Gaussian term is too small to change a bit of the value (at both ends of
        // a window with a Lorentzian part), a zero stands for its exponential.
        const double cut = negligible_gauss_x2(g_val, l_val, 1, W2);
        std::size_t a0 = 0, a1 = m;
        while (a0 < m && sq[a0] > cut) gauss[a0++] = 0.0;
        while (a1 > a0 && sq[a1 - 1] > cut) gauss[--a1] = 0.0;
        fast_exp_n(gauss.data() + a0, gauss.data() + a0, a1 - a0);
      }
      if (asym) fast_exp_n(asym_e.data(), asym_e.data(), m);
      const double a_fa = asy1 / tanth + asy3 / tan2th, a_fb = asy2 / tanth + asy4 / tan2th;
      // The point terms p = step Omega A_f of the whole window (the same operations at every
      // point, so taken apart from the sums), into gauss; then the sums in the point order
      // over the points that count and that the width reaches.
      point_terms(gauss.data(), sq.data(), zs.data(), asym_e.data(), steps.data() + (i1 - 1), m,
                  g_val, l_val, asym, a_fa, a_fb);
      std::size_t last = m;  // the last point that counts, whose values the context keeps
      // The sums run in locals: Sc and So are shared with the point-by-point lambda, which
      // would keep them in memory through the loop.
      double sc = Sc, so = So;
      for (std::size_t q = 0; q < m; ++q) {
        const std::size_t j = static_cast<std::size_t>(i1 - 1) + q;
        if (!counts[j]) continue;
        last = q;
        if (sq[q] > W2) continue;
        const double p = gauss[q];
        sc += p;
        so += p * weight[j];
      }
      Sc = sc, So = so;
      if (last < m) {
        c.Delta = tx0[static_cast<std::size_t>(i1 - 1) + last] - Pp;
        c.Two_Theta = tx0[static_cast<std::size_t>(i1 - 1) + last];
      }
    }
    const bool by_window = code == Npr_TCH_PV || code == Npr_PV_Axial;
    if (by_window) {
      // The profiles of the window's points in one call (the values of the calls point by
      // point), then their sums in the point order.
      // In the single-precision modes the window's bound without a division, the shares taken
      // from the weights and the asymmetry's exponentials all at once.
      const bool sp = Single_Precision_Mode(J, n);
      const double HW2 = H * H * (W * W);
      win_x.clear(), win_j.clear();
      std::size_t last = npts;  // the last point that counts, whose values the context keeps
      for (int i = i1; i <= i2; ++i) {
        const std::size_t j = static_cast<std::size_t>(i - 1);
        if (!counts[j]) continue;
        last = j;
        const double d = tx0[j] - Pp;
        if (sp ? d * d > HW2 : d * d / (H * H) > W * W) continue;
        win_x.push_back(tx0[j]);
        win_j.push_back(j);
      }
      if (last < static_cast<std::size_t>(npts)) {
        c.Delta = tx0[last] - Pp;
        c.Two_Theta = tx0[last];
      }
      const std::size_t m = win_x.size();
      win_v.resize(m);
      if (m > 0) c.Dln_Dx2 = 0.0;
      namespace F = KSX_PowderProfiles_Finger;
      (sp ? F::prof_val_points_sp : F::prof_val_points)(J.Profile.finger_geometry, J.Cycle.Peak_Eta(ph, n), H,
                                                        c.Asym_SL, c.Asym_DL, win_x.data(), m, Pp, win_v.data(),
                                                        nullptr, c.Asym_On, c.Hps_On);
      if (sp) {
        if (c.Asym_On) {
          if (asym_e.size() < m) asym_e.resize(m);
          for (std::size_t q = 0; q < m; ++q) {
            const double z = (win_x[q] - Pp) / H;
            asym_e[q] = -z * z;
          }
          fast_exp_n(asym_e.data(), asym_e.data(), m);
        }
        double sc = Sc, so = So;
        for (std::size_t q = 0; q < m; ++q)
          add_point_to(sc, so, win_j[q], win_v[q], c.Asym_On ? (win_x[q] - Pp) / H : 0.0,
                       c.Asym_On ? asym_e[q] : 0.0, true);
        Sc = sc, So = so;
      } else {
        for (std::size_t q = 0; q < m; ++q) {
          const double z = (win_x[q] - Pp) / H;
          add_point(win_j[q], win_v[q], z, c.Asym_On ? std::exp(-z * z) : 0.0);
        }
      }
    }
    for (int i = code == Npr_Pseudo_Voigt || by_window ? i2 + 1 : i1; i <= i2; ++i) {
      const std::size_t j = static_cast<std::size_t>(i - 1);  // i counts from 1
      if (!counts[j]) continue;
      c.Delta = tx0[j] - Pp;
      c.Two_Theta = tx0[j];
      const double Hs = (code == Npr_Split_PV && c.Delta > 0.0) ? c.Fwhm_Right : H;
      const double x2 = c.Delta * c.Delta / (Hs * Hs);
      if (x2 > W * W) continue;
      const double z = c.Delta / H;
      add_point(j, Calc_Profile_Function(J, n, code, x2, Pp), z, c.Asym_On ? std::exp(-z * z) : 0.0);
    }
    const double ratio = sums.add(V0, Sc, So, L * par(Slot_Scale));
    if (std::abs(J.Control.Phase_Flags(ph).Jbt) == Jbt_Matching_Fixed_Scale) {
      const Refl_Code rc = Unpack_Refl_Code(J.Arrays.IREFS(k, n));
      bool twin = false;
      if (rc.wave == 2 && J.Control.Uni(n) == 0) {
        for (int q = k - 1; q >= 1 && !twin; --q) {
          const Refl_Code o = Unpack_Refl_Code(J.Arrays.IREFS(q, n));
          if (o.phase == ph && o.h == rc.h && o.k == rc.k && o.l == rc.l && J.Arrays.IHKL(q, n) == J.Arrays.IHKL(k, n)) {
            J.Arrays.FF(k, n) = J.Arrays.FF(q, n);
            twin = true;
          }
        }
      }
      if (!twin) J.Arrays.FF(k, n) *= ratio;
    }
  }
  const double RB = sums.RB(), RF = sums.RF();
  J.Cycle.Phase_Bragg_R(ph, n) = RB;
  J.Cycle.Phase_RF(ph, n) = RF;
  const int jbt = std::abs(J.Control.Phase_Flags(ph).Jbt);
  if (jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model) {
    if (print) {
      Write_Listing(" => Phase:" + fixfmt::I(ph, 4));
      Write_Listing(" => Magnetic R-factor:" + fixfmt::F(RB, 8, 3));
    }
    Write_Message_Num(J, " => Phase:", ph, 0.0, 1);
    Write_Message_Num(J, " => Magnetic R-factor:", 0, RB, 2);
  } else {
    report_phase_rfactors(J, ph, RB, RF, print);
  }
}

}  // namespace

void report_phase_rfactors(job::Refinement_Job& J, int ph, double RB, double RF, bool print) {
  if (print) {
    Write_Listing(" => Phase:" + fixfmt::I(ph, 4));
    Write_Listing(" =>    Bragg R-factor:" + fixfmt::F(RB, 8, 3));
    Write_Listing(" =>    RF-factor     :" + fixfmt::F(RF, 8, 3));
  }
  Write_Message_Num(J, " => Phase:", ph, 0.0, 1);
  Write_Message_Num(J, " =>    Bragg R-factor:", 0, RB, 2);
  Write_Message_Num(J, " =>    RF-factor     :", 0, RF, 2);
}

void Calc_Phase_Rfactors(job::Refinement_Job& J, int print, int flip_flag) {
  const bool pr = (print & 1) != 0;
  for (int n = 1; n <= J.Control.Num_Patterns; ++n) {
    if (J.Control.Pattern_Flag(n) == 0) continue;
    if (pr) Write_Listing(" => ---------> Pattern#" + fixfmt::I(n, 3));
    Write_Message_Num(J, " => ---------> Pattern#", n, 0.0, 1);
    for (int ph = 1; ph <= J.Control.Nph; ++ph) {
      if ((std::abs(J.Control.Irf(ph, n)) == 4 && J.Control.Contributes(ph, n) != 0) || J.Control.Cry == 4) {
        if (J.Control.Uni(n) == 10) continue;  // rated after the cycle and in the final results
        double chi2 = 0.0;
        Calc_Rfactors_Flip(J, n, ph, 0, flip_flag, chi2);
        continue;
      }
      if (J.Control.Contributes(ph, n) == 0) continue;
      if (J.Control.Uni(n) == 1 || J.Control.Uni(n) == 2) {
        Phase_Rfactors_TOF_ED(J, n, ph, pr);
        continue;
      }
      if (J.Control.Uni(n) == 10) continue;  // integrated data are rated by their own routine
      phase_pattern(J, n, ph, pr);
    }
  }
}

}  // namespace tavrel
