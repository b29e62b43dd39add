// Calculated intensity of an integrated observation: the squared structure factor of its
// reflection and the correction product of a Laue observation (Lorentz factor, extinction,
// incident spectrum, detector efficiency) with their relative derivatives.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/dimensions.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/model/setup_data_types.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/modes_kernel.h"
#include "tavrel/structure_factors/modulated_kernel.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// DERIV entry of a refined parameter: its number and multiplier, or nothing when fixed.
void set_deriv(job::Refinement_Job& J, int num, double mult, double value) {
  if (num > 0 && num <= J.Control.Nref_Par) J.Arrays.DERIV(num) = value * mult;
}
void set_pattern_deriv(job::Refinement_Job& J, int slot, int p, double value) {
  set_deriv(J, J.Control.Pattern_Params.Num(slot, p), J.Control.Pattern_Params.Code(slot, p), value);
}
void set_phase_deriv(job::Refinement_Job& J, int ph, int slot, int p, double value) {
  set_deriv(J, J.Control.Phase_Pattern_Params.Num(ph, slot, p), J.Control.Phase_Pattern_Params.Code(ph, slot, p), value);
}
bool phase_refined(job::Refinement_Job& J, int ph, int slot, int p) {
  const int n = J.Control.Phase_Pattern_Params.Num(ph, slot, p);
  return n > 0 && n <= J.Control.Nref_Par;
}

double cheb(int j, double t) { return std::cos(j * std::acos(std::clamp(t, -1.0, 1.0))); }

void extinction_warning(job::Refinement_Job& J, const std::array<double, 3>& hr) {
  J.Cycle.Extinction_Warning_Flag = true;
  J.Cycle.Extinction_Warning_Text = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: " +
                            fixfmt::F(hr[0], 8, 2) + fixfmt::F(hr[1], 8, 2) + fixfmt::F(hr[2], 8, 2) +
                            "  Check cell parameters !!!";
}

// Every entry that is not one of the corrections' own parameters holds d ln F^2 / dx: an
// extinction factor that depends on F^2 scales them by 1 + d ln y / d ln F^2. Left out, the
// structural derivatives would not be those of Ical = S Corr F^2 (its own derivation) and the
// deviations from the normal matrix would be wrong (a plainly wrong result).
void scale_structural(job::Refinement_Job& J, double factor) {
  for (int r = 1; r <= J.Control.Nref_Par; ++r) J.Arrays.DERIV(r) *= factor;
}

}  // namespace

namespace {

enum class Mag_Kernel { Moment, Basis, Complex };

// One magnetic kernel call whose derivatives enter with weight w: F^2 is the weighted sum of
// the calls, so each call's derivatives are the weighted ones too.
double weighted_magnetic(job::Refinement_Job& J, Mag_Kernel kind, double w, int p, int i, int ph, int nsym, int nat, int n0,
                         int cen, const std::array<double, 3>& hr, double s2, int v, bool conj,
                         const Magnetic_Domain_Arg* dom) {
  const int np = J.Control.Nref_Par;
  std::vector<double> before;
  if (w != 1.0 && np > 0) before.assign(&J.Arrays.DERIV(1), &J.Arrays.DERIV(1) + np);
  double value = 0.0;
  switch (kind) {
    case Mag_Kernel::Moment:
      Calc_SF_Magnetic(J, p, i, ph, nsym, nat, n0, cen, hr, s2, value, conj, dom, v);
      break;
    case Mag_Kernel::Basis:
      Calc_SF_Magnetic_Basis(J, p, i, ph, nsym, nat, n0, cen, hr, s2, value, conj, dom, v);
      break;
    case Mag_Kernel::Complex:
      Calc_SF_Magnetic_Complex(J, p, i, ph, nsym, nat, n0, cen, hr, s2, value, conj, dom, nullptr, v);
      break;
  }
  if (!before.empty())
    for (int r = 1; r <= np; ++r) {
      const double b = before[static_cast<std::size_t>(r - 1)];
      J.Arrays.DERIV(r) = b + w * (J.Arrays.DERIV(r) - b);
    }
  return value;
}

// The derivative with respect to a refined parameter carries the multiplier of its code: the
// value is the multiplier times the parameter, and without the factor the shift of a parameter
// refined with a multiplier other than 1 would be wrong.
void add_deriv(job::Refinement_Job& J, int num, double mult, double value) {
  if (num > 0 && num <= J.Control.Nref_Par) J.Arrays.DERIV(num) += value * mult;
}

// Magnetic intensity of phase ph averaged over its domains and chiralities. full: chirality
// domains, chiral fraction and population derivatives take part (not for the magnetic part of
// a main reflection of a nuclear and magnetic phase). domain_values receives the domain
// intensities for the domain file: I_m, or I_m, I'_m pairs.
double magnetic_evaluation(job::Refinement_Job& J, Mag_Kernel kind, bool full, int p, int i, int ph, int nsym, int nat, int n0,
                           int cen, const std::array<double, 3>& hr, double s2, int v,
                           std::vector<double>& domain_values) {
  domain_values.clear();
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const int set_index = pf.MagDom_Set;
  if (set_index < 1 || set_index > Max_Magnetic_Domain_Sets) {
    if (!full || J.Reader.Chiral_Flag(ph) == 0)
      return weighted_magnetic(J, kind, 1.0, p, i, ph, nsym, nat, n0, cen, hr, s2, v, false, nullptr);
    const double x = J.Control.Phase_Pattern_Params.Value(ph, 39, p);
    const double I1 = weighted_magnetic(J, kind, 1.0 - x, p, i, ph, nsym, nat, n0, cen, hr, s2, v, false, nullptr);
    const double I2 = weighted_magnetic(J, kind, x, p, i, ph, nsym, nat, n0, cen, hr, s2, v, true, nullptr);
    add_deriv(J, J.Control.Phase_Pattern_Params.Num(ph, 39, p), J.Control.Phase_Pattern_Params.Code(ph, 39, p), I2 - I1);
    return x * I2 + (1.0 - x) * I1;
  }
  const Magnetic_Domain_Set& set = J.Control.Magnetic_Domain_Sets(set_index);
  const int n = std::min(set.Count, Max_Magnetic_Domains);
  const bool chiral = full && set.Chiral;
  std::vector<double> I(static_cast<std::size_t>(n) + 1, 0.0), Ic(static_cast<std::size_t>(n) + 1, 0.0);
  double f2 = 0.0;
  for (int m = 1; m <= n; ++m) {
    Magnetic_Domain_Arg dom;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) dom.P[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = set.Rotation(a + 1, b + 1, m);
    dom.mode = set.Twin ? 'T' : 'N';
    if (kind == Mag_Kernel::Moment && set.Translated)
      dom.shift = std::array<double, 3>{set.Translation(1, m), set.Translation(2, m), set.Translation(3, m)};
    const double pm = set.Population(1, m);
    I[static_cast<std::size_t>(m)] = weighted_magnetic(J, kind, pm, p, i, ph, nsym, nat, n0, cen, hr, s2, v, false, &dom);
    f2 += pm * I[static_cast<std::size_t>(m)];
    domain_values.push_back(I[static_cast<std::size_t>(m)]);
    if (chiral) {
      const double qm = set.Population(2, m);
      Ic[static_cast<std::size_t>(m)] = weighted_magnetic(J, kind, qm, p, i, ph, nsym, nat, n0, cen, hr, s2, v, true, &dom);
      f2 += qm * Ic[static_cast<std::size_t>(m)];
      domain_values.push_back(Ic[static_cast<std::size_t>(m)]);
    }
  }
  if (!full || n < 1) return f2;
  auto num = [&](int k, int m) { return static_cast<int>(std::lround(set.Num(k, m))); };
  const auto un = static_cast<std::size_t>(n);
  if (!chiral) {
    for (int m = 1; m < n; ++m)
      add_deriv(J, num(1, m), set.Code(1, m), I[static_cast<std::size_t>(m)] - I[un]);
  } else {
    for (int m = 1; m <= n; ++m) {
      add_deriv(J, num(1, m), set.Code(1, m), I[static_cast<std::size_t>(m)] - Ic[un]);
      add_deriv(J, num(2, m), set.Code(2, m), Ic[static_cast<std::size_t>(m)] - Ic[un]);
    }
  }
  return f2;
}

// One line of the domain file (3F7.2, 48F10.4), the format starting again after 48 values.
void write_domain_line(const std::array<double, 3>& hr, double f2mag, const std::vector<double>& values) {
  std::vector<double> all = {f2mag};
  all.insert(all.end(), values.begin(), values.end());
  std::string line;
  for (double h : hr) line += fixfmt::F(h, 7, 2);
  std::size_t k = 0;
  while (k < all.size()) {
    for (int c = 0; c < 48 && k < all.size(); ++c, ++k) line += fixfmt::F(all[k], 10, 4);
    if (k < all.size()) {
      file_units::write_line(Mdom_Unit, line);
      line.clear();
      for (int c = 0; c < 3 && k < all.size(); ++c, ++k) line += fixfmt::F(all[k], 7, 2);
    }
  }
  file_units::write_line(Mdom_Unit, line);
}

void store_magnetic_part(job::Refinement_Job& J, int p, int i, double value) {
  const int at = J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + i;
  if (J.Arrays.BK.size() > 0 && at >= J.Arrays.BK.lbound(1) && at <= J.Arrays.BK.ubound(1)) J.Arrays.BK(at, p) = value;
}

}  // namespace

void Calc_Refl_Int_Laue(job::Refinement_Job& J, int p, int i, int ph, int nsym, int nat, int n0, int cen,
                        const std::array<int, 3>& h, const std::array<double, 3>& hr, double s2,
                        double& f2, int v) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const int jbt = pf.Jbt;
  const int aj = std::abs(jbt);
  const bool domains = pf.MagDom_Set >= 1 && pf.MagDom_Set <= Max_Magnetic_Domain_Sets;
  std::vector<double> domain_values;  // of the last magnetic evaluation
  double f2mag = 0.0;
  bool evaluated = false;  // a magnetic evaluation filled the domain values
  const Mag_Kernel kind = pf.Hel == 2 ? Mag_Kernel::Complex : pf.Isy == -2 ? Mag_Kernel::Basis : Mag_Kernel::Moment;
  switch (aj) {
    case 0:
      Calc_SF_Nuclear(J, p, i, ph, nsym, nat, n0, cen, hr, s2, f2);
      break;
    case 1:
      f2 = f2mag = magnetic_evaluation(J, kind, true, p, i, ph, nsym, nat, n0, cen, hr, s2, v, domain_values);
      store_magnetic_part(J, p, i, f2);
      evaluated = true;
      break;
    case 4:
      if (jbt != -Jbt_Rigid_Body) Calc_SF_Rigid(J, p, i, ph, nsym, nat, n0, cen, hr, s2, f2);
      break;
    case 5: {
      double value = 0.0;
      Calc_SF_Magnetic_J5(J, p, i, ph, nsym, nat, n0, cen, h, hr, s2, value, v);
      f2 = value;
      store_magnetic_part(J, p, i, f2);
      break;
    }
    case 6:
      Calc_SF_Modes(J, p, i, ph, nsym, nat, n0, cen, hr, s2, f2);
      break;
    case 10:
      if (v != 0) {
        f2 = f2mag = magnetic_evaluation(J, kind, true, p, i, ph, nsym, nat, n0, cen, hr, s2, v, domain_values);
        store_magnetic_part(J, p, i, f2);
        evaluated = true;
      } else {
        double nuclear = 0.0;
        Calc_SF_Nuclear(J, p, i, ph, nsym, nat, n0, cen, hr, s2, nuclear);
        f2 = nuclear;
        if ((pf.MagMat >= 1 && pf.Nvk == 0) || J.Reader.Mag_Symmetry_Below(ph) == 1) {
          const Mag_Kernel main_kind = pf.Isy == -2 ? Mag_Kernel::Basis : Mag_Kernel::Moment;
          f2mag = magnetic_evaluation(J, main_kind, false, p, i, ph, nsym, nat, n0, cen, hr, s2, 0, domain_values);
          store_magnetic_part(J, p, i, f2mag);
          f2 += f2mag;
          evaluated = true;
        }
      }
      break;
    case 15: {
      // The nuclear part of a commensurately modulated phase, |F(h)|^2 of single-crystal data.
      // Without a kernel every reflection of such a phase would keep F^2 = 0 as the caller set
      // it, and the refinement would end normally on a phase that contributes nothing.
      double value = 0.0;
      Calc_SF_Nuclear_Mag(J, p, i, ph, nsym, nat, n0, cen, hr, s2, value);
      f2 = value;
      break;
    }
    default:
      break;  // no kernel: F^2 stays as the caller had it
  }
  if (domains && J.Control.Hkl(p) == 10 && J.Cycle.Cycle_Number == 1 && file_units::is_connected(Mdom_Unit)) {
    if (evaluated) {
      write_domain_line(hr, f2mag, domain_values);
    } else {
      write_domain_line(hr, 0.0, {});
    }
  }
}

void Incident_Spectrum_Interpolate(job::Refinement_Job& J, int p, int i, int ph, const std::array<double, 3>& hr, double s,
                                   double lambda, double f2, int k) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const bool models = J.Control.Inc_Spect(p) != 0 || J.Control.Abs_Model(p) != 0 || J.Control.Det_Eff(p) != 0;
  double b = models ? J.Arrays.REFS(i, 3, p) : 1.0;
  if (J.Control.Minus_K_Flag(ph) == "Y" && J.Reflections.Eff_Moment(ph) != 0 && J.Arrays.IHKL(i, p) != 0) b *= pf.Nvk;
  const double cosnu = std::cos(J.Arrays.BETI(i, p) * deg);
  const double kappa = (J.Control.Jtyp(ph, p) == 0 || J.Control.Jtyp(ph, p) == 2) ? 1.0e-6 : 1.0e-3;
  if (std::abs(hr[0]) + std::abs(hr[1]) + std::abs(hr[2]) <= 1.0e-5) {
    J.Arrays.CORR(i, p) = b;
    return;
  }
  auto& V = J.Control.Phase_Pattern_Params.Value;
  const double x = s * lambda;  // sin theta
  switch (pf.Ext_Model) {
    case 1: {
      if (std::abs(x) > 1.0) {
        J.Arrays.CORR(i, p) = b;
        extinction_warning(J, hr);
        break;
      }
      const double tt = 2.0 * std::asin(x);
      const double X = 0.001 * f2 * lambda * lambda * lambda / std::sin(tt);
      double& E = V(ph, 13, p);
      if (E < 0.0) E = 1.0e-5;
      const double y = 1.0 / std::sqrt(1.0 + E * X);
      J.Arrays.CORR(i, p) = b * y;
      scale_structural(J, 1.0 - 0.5 * E * X * y * y);
      set_phase_deriv(J, ph, 13, p, -0.5 * X * y * y);
      break;
    }
    case 4: {
      if (std::abs(x) > 1.0) {
        J.Arrays.CORR(i, p) = b;
        extinction_warning(J, hr);
        return;
      }
      const double tt = 2.0 * std::asin(x);
      const double D = 0.25 * kappa * f2 * lambda * lambda * lambda / (std::sin(tt) * s * s);
      const double h = hr[0], kk = hr[1], l = hr[2];
      const std::array<double, 6> prod = {h * h, kk * kk, l * l, h * kk, h * l, kk * l};
      double Q = 0.0;
      for (int m = 0; m < 6; ++m) Q += V(ph, 13 + m, p) * prod[static_cast<std::size_t>(m)];
      const double y = 1.0 / std::sqrt(1.0 + D * Q);
      if (k >= 1 && k < static_cast<int>(J.Cycle.Laue_Obs_Ext.size())) J.Cycle.Laue_Obs_Ext[static_cast<std::size_t>(k)] = y;
      J.Arrays.CORR(i, p) = b * y;
      scale_structural(J, 1.0 - 0.5 * D * Q * y * y);
      for (int m = 0; m < 6; ++m)
        if (phase_refined(J, ph, 13 + m, p))
          set_phase_deriv(J, ph, 13 + m, p, -0.5 * D * y * y * prod[static_cast<std::size_t>(m)]);
      break;
    }
    default:
      J.Arrays.CORR(i, p) = b;
  }
  if (!models) return;

  const double lc = 0.5 * (J.Control.Lambda_min(p) + J.Control.Lambda_max(p));
  const double dl = J.Control.Lambda_max(p) - J.Control.Lambda_min(p);
  const double t = dl != 0.0 ? 2.0 * (lambda - lc) / dl : 0.0;
  const double t0 = dl != 0.0 ? 2.0 * (J.Control.Lambda_norm(p) - lc) / dl : 0.0;
  double flux = 1.0;
  const int spect = J.Control.Inc_Spect(p);
  auto& PV = J.Control.Pattern_Params.Value;
  if (spect == 1) {
    int N = 0;
    while (N < 60 && std::abs(PV(41 + N, p)) > 1.0e-10) ++N;
    // A refined coefficient counts even at 0: left out, its derivative would be 0 where that of
    // Flux = exp(-sum) is -(T_j(t) - T_j(t0)) (a plainly wrong result), and a spectrum refined
    // from a flat start would never move.
    for (int j = N + 1; j <= 60; ++j)
      if (J.Control.Pattern_Params.Num(40 + j, p) > 0 && J.Control.Pattern_Params.Num(40 + j, p) <= J.Control.Nref_Par) N = j;
    if (N > 0) {
      double sum = 0.0;
      for (int j = 1; j <= N; ++j) {
        const double d = cheb(j, t) - cheb(j, t0);
        sum += PV(40 + j, p) * d;
        set_pattern_deriv(J, 40 + j, p, -d);
      }
      flux = std::exp(-sum);
    }
  } else if (spect == 2) {
    const int n = J.Cycle.Spectrum_Points(p);
    if (n >= 2) {
      std::vector<double> X(static_cast<std::size_t>(n));
      for (int m = 1; m <= n; ++m) X[static_cast<std::size_t>(m - 1)] = J.Control.Spectrum_Lambda(m, p);
      const int i0 = std::min(KSX_Math_General::locate_r(X, n, lambda), n - 1);
      const double x0 = X[static_cast<std::size_t>(i0 - 1)], x1 = X[static_cast<std::size_t>(i0)];
      flux = J.Arrays.BK(i0, p) + (J.Arrays.BK(i0 + 1, p) - J.Arrays.BK(i0, p)) * (lambda - x0) / (x1 - x0);
    }
  } else if (spect >= 3) {
    const int M = spect;
    std::vector<double> X(static_cast<std::size_t>(M));
    for (int m = 1; m <= M; ++m) X[static_cast<std::size_t>(m - 1)] = J.Control.Bkg_Pos(m, p);
    const int i0 = (lambda >= X.front() && lambda <= X.back()) ? KSX_Math_General::locate_r(X, M, lambda) : 0;
    if (i0 >= 1 && lambda >= X.front() && lambda <= X.back()) {
      if (i0 >= M || lambda == X.back()) {
        flux = PV(40 + M, p);
        set_pattern_deriv(J, 40 + M, p, flux < 1.0e-10 ? 0.0 : 1.0 / flux);
      } else {
        const double u = (lambda - X[static_cast<std::size_t>(i0 - 1)]) /
                         (X[static_cast<std::size_t>(i0)] - X[static_cast<std::size_t>(i0 - 1)]);
        const double v0 = PV(40 + i0, p), v1 = PV(41 + i0, p);
        flux = v0 + (v1 - v0) * u;
        const double inv = flux < 1.0e-10 ? 0.0 : 1.0 / flux;
        set_pattern_deriv(J, 40 + i0, p, (1.0 - u) * inv);
        set_pattern_deriv(J, 41 + i0, p, u * inv);
      }
    } else {
      file_units::write_line(file_units::Stdout_Unit, "  Error in Incident_Spectrum_Interpolate");
      file_units::flush(file_units::Stdout_Unit);
      flux = 1.0;
    }
  }
  if (k >= 1 && k < static_cast<int>(J.Cycle.Laue_Obs_Flux.size())) J.Cycle.Laue_Obs_Flux[static_cast<std::size_t>(k)] = flux;
  const double c1 = flux * J.Arrays.CORR(i, p);
  double eff = 1.0;
  if (J.Control.Det_Eff(p) == 0) {
    eff = 1.0 / cosnu;
  } else if (J.Control.Det_Eff(p) == 1) {
    double sum = 0.0;
    std::array<double, 13> d{};
    for (int j = 1; j <= 12; ++j) {
      d[static_cast<std::size_t>(j)] = cheb(j, t) - cheb(j, t0);
      sum += PV(j, p) * d[static_cast<std::size_t>(j)];
    }
    eff = 1.0 + sum / cosnu;
    for (int j = 1; j <= 12; ++j)
      set_pattern_deriv(J, j, p, eff < 1.0e-10 ? 0.0 : d[static_cast<std::size_t>(j)] / (cosnu * eff));
  }
  if (k >= 1 && k < static_cast<int>(J.Cycle.Laue_Obs_Eff.size())) {
    J.Cycle.Laue_Obs_Eff[static_cast<std::size_t>(k)] = eff;
    J.Cycle.Laue_Obs_Hkl[static_cast<std::size_t>(k)] = {static_cast<int>(std::lround(hr[0])),
                                                 static_cast<int>(std::lround(hr[1])),
                                                 static_cast<int>(std::lround(hr[2]))};
  }
  J.Arrays.CORR(i, p) = c1 * eff;
}

}  // namespace tavrel
