// Normal equations of integrated-intensity patterns with Uni = 10: the structure factor of each
// measured reference reflection once, the corrections of every observation, groups of
// observations compared as sums with one measured intensity, and the weighted accumulation.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// Slots of scale factors 1..24.
constexpr int scale_slot[25] = {1, 1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25,
                                26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

std::array<int, 3> unpack_hkl(int code) {
  const int a = std::abs(code);
  return {((a / 65536) % 256) - 128, ((a / 256) % 256) - 128, (a % 256) - 128};
}

std::array<double, 3> with_vector(job::Refinement_Job& J, const std::array<int, 3>& h, int v, int ph) {
  std::array<double, 3> r = {double(h[0]), double(h[1]), double(h[2])};
  if (v > 0)
    for (int c = 0; c < 3; ++c) r[static_cast<std::size_t>(c)] += J.Control.Prop_Vectors.Value(c + 1, v, ph);
  return r;
}

void ensure_listing_room(job::Refinement_Job& J, int n) {
  const std::size_t len = static_cast<std::size_t>(std::max(n, 1)) + 1;
  if (J.Cycle.Laue_Obs_Lambda.size() >= len) return;
  J.Cycle.Laue_Obs_Lambda.resize(len, 0.0);
  J.Cycle.Laue_Obs_Flux.resize(len, 1.0);
  J.Cycle.Laue_Obs_Eff.resize(len, 1.0);
  J.Cycle.Laue_Obs_Ext.resize(len, 1.0);
  J.Cycle.Laue_Obs_Abs.resize(len, 1.0);
  J.Cycle.Laue_Obs_Hkl.resize(len, {0, 0, 0});
}

// The running group of observations compared with one measured intensity.
struct Group {
  std::vector<double> acc;
  double sum = 0.0;
  explicit Group(int n) : acc(static_cast<std::size_t>(n) + 1, 0.0) {}
  void reset() {
    std::fill(acc.begin(), acc.end(), 0.0);
    sum = 0.0;
  }
};

// Threshold and group rules after the observation's own Ic and derivatives were added: an
// accepted observation adds its equation, a rejected one or a closing one of code 0 discards the
// group, a negative intensity carries it on.
void close_or_carry(job::Refinement_Job& J, Group& g, int p, int ph, int i, double pattern_weight) {
  const double io = J.Arrays.FOBS(i, p), sigma = J.Arrays.SIGM(i, p);
  if (io < 0.0) return;
  const int n = J.Control.Nref_Par;
  // An excluded observation (code 0: forbidden, or outside the wavelength range) closes its
  // group without entering the fit, as the agreement factors reject it too: taken as accepted it
  // would fit the members' intensities to an observation that was excluded.
  if (io >= J.Reader.RMub(ph, p) * sigma && J.Arrays.ICOD(i, p) != 0 && n >= 1) {
    double v = 0.0, q = 1.0;
    Laue_Weight_Terms(J, p, ph, io, sigma, g.sum, J.Arrays.REFS(i, 4, p), v, q);
    const double w = q * J.Reader.RMua(ph, p) * pattern_weight / v;
    const double delta = io - g.sum;
    for (int r = 1; r <= n; ++r) {
      const double t = w * g.acc[static_cast<std::size_t>(r)];
      if (t == 0.0) continue;
      J.Arrays.VX(r) += delta * t;
      for (int c = r; c <= n; ++c) J.Arrays.RJAC(r, c) += t * g.acc[static_cast<std::size_t>(c)];
    }
  }
  g.reset();
}

}  // namespace

void Laue_Weight_Terms(job::Refinement_Job& J, int p, int ph, double io, double sigma, double ic, double s, double& v,
                       double& q) {
  q = 1.0;
  const auto& W = J.Arrays.WGHT(p).Coeff;  // entries 2..7 of the weighting row
  switch (J.Control.Iwg(p)) {
    case 1:
      v = J.Cycle.Mean_Variance(ph, p);
      break;
    case 2: {
      const double P = (io + 2.0 * ic) / 3.0;
      v = sigma * sigma + 0.01 * P * P;
      break;
    }
    case 3: {
      const double a = W[0], b = W[1], c = W[2], d = W[3], e = W[4], f = W[5];
      const double P = f * io + (1.0 - f) * ic;
      v = sigma * sigma + (a * P) * (a * P) + b * P + d + e * s;
      if (c > 0.0001) q = std::exp(c * s * s);
      else if (c < -0.0001) q = 1.0 - std::exp(c * s * s);
      break;
    }
    default:
      v = sigma * sigma;
  }
  // The phase's chi2 scales the variances once the agreement factors have given one: before
  // (chi2 0 in the first cycle) the scaling would put every variance at the 1e-10 floor and
  // give all observations one enormous weight, whatever their standard deviations.
  if (J.Reader.RMuc(ph, p) > 0.9 && J.Cycle.Chi2_Int(ph, p) > 0.1) v *= J.Cycle.Chi2_Int(ph, p);
  v = std::max(v, 1.0e-10);
}

void Calc_Laue_Normal_Eqs(job::Refinement_Job& J, int p, int n) {
  const int maxr = J.Run_Dimensions.MaxREFLX;
  for (int i = 1; i <= maxr; ++i) J.Arrays.FF(i, p) = 0.0;
  const SF_Nuclear_Pass pass(J);
  Clear_Moments_Ready(J);  // moments prepared afresh from the current parameters
  // Derivatives of F^2 of the reference reflections of the phase, one row per reflection: kept
  // apart from the overlap store of the powder patterns.
  std::vector<double> ref_derivs;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    const int count = J.Cycle.Laue_Ref_Count[static_cast<std::size_t>(ph)];
    if (J.Control.Contrib(ph, p) == 0 || count <= 0) continue;
    // The phase's own reference list, ranked among all Laue phases of the run: a rank counted
    // over this pattern's phases alone would take another phase's list where a Laue phase of
    // another pattern comes before it (a result from the wrong reflections).
    Laue_Ref_List& list = Laue_List(J, Laue_Index(J, ph));
    const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
    int n0 = 0;
    for (int q = 1; q < ph; ++q) n0 += J.Control.Phase_Flags(q).Nat;
    const int base = Laue_Block_Base(J, ph, p);
    const int top = base + J.Cycle.Nref_Obs(ph, p);
    ref_derivs.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(std::max(n, 0)), 0.0);
    for (int j = 1; j <= count; ++j) {
      if (!list.Measured[static_cast<std::size_t>(j - 1)]) continue;
      const std::array<int, 3>& H = list.Hkl[static_cast<std::size_t>(j - 1)];
      const int v = list.Ivk[static_cast<std::size_t>(j - 1)];
      const std::array<double, 3> hr = with_vector(J, H, v, ph);
      const double s = list.Stl[static_cast<std::size_t>(j - 1)];
      for (int r = 1; r <= n; ++r) J.Arrays.DERIV(r) = 0.0;
      double f2 = 0.0;
      Calc_Refl_Int_Laue(J, p, j, ph, pf.Nsym, pf.Nat, n0, pf.Cen, H, hr, s * s, f2, v);
      for (int r = 1; r <= n; ++r)
        ref_derivs[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(r - 1)] = J.Arrays.DERIV(r);
      list.F2calc[static_cast<std::size_t>(j - 1)] = f2;
    }
    ensure_listing_room(J, J.Cycle.Nref_Obs(ph, p));
    Group g(n);
    int k = 0;
    for (int i = top; i >= base + 1; --i) {
      for (int r = 1; r <= n; ++r) J.Arrays.DERIV(r) = 0.0;
      const long long j = J.Arrays.KR(i, p);
      if (j <= 0 || j > count) continue;
      const int u = J.Arrays.ICOD(i, p);
      double ic = 0.0;
      if (u != 0) {
        ++k;
        const int su = std::min(std::abs(u), 24);
        const double S = J.Control.Phase_Pattern_Params.Value(ph, scale_slot[su], p);
        const double lambda = J.Arrays.REFS(i, 5, p);
        J.Cycle.Laue_Obs_Lambda[static_cast<std::size_t>(k)] = lambda;
        const std::array<int, 3>& H = list.Hkl[static_cast<std::size_t>(j - 1)];
        const std::array<double, 3> hr = with_vector(J, H, list.Ivk[static_cast<std::size_t>(j - 1)], ph);
        const double s = list.Stl[static_cast<std::size_t>(j - 1)];
        const double f2 = list.F2calc[static_cast<std::size_t>(j - 1)];
        for (int r = 1; r <= n; ++r)
          J.Arrays.DERIV(r) = f2 < 1.0e-10 ? 0.0
                                  : ref_derivs[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n) +
                                               static_cast<std::size_t>(r - 1)] / f2;
        Incident_Spectrum_Interpolate(J, p, i, ph, hr, s, lambda, f2, k);
        ic = J.Arrays.CORR(i, p) * S * f2;
        const int sn = J.Control.Phase_Pattern_Params.Num(ph, scale_slot[su], p);
        if (sn > 0 && sn <= n)
          J.Arrays.DERIV(sn) = S < 1.0e-15 ? 0.0 : J.Control.Phase_Pattern_Params.Code(ph, scale_slot[su], p) / S;
        for (int r = 1; r <= n; ++r) g.acc[static_cast<std::size_t>(r)] += ic * J.Arrays.DERIV(r);
        J.Arrays.FF(i, p) = f2;
      } else {
        J.Arrays.FF(i, p) = 0.0;
        J.Arrays.CORR(i, p) = 1.0;
      }
      g.sum += ic;
      close_or_carry(J, g, p, ph, i, J.Control.W_PAT(p));
    }
    J.Cycle.Laue_Obs_Count = k;
  }
  if (J.Cycle.Extinction_Warning_Flag) Write_Message(J, J.Cycle.Extinction_Warning_Text);
}

// Extinction of a twinned observation through the correction of the integrated data: CORR,
// the structural derivatives in DERIV scaled by 1 + d ln y / d ln F^2, F^2 d ln y / dE of the
// refined extinction parameters. The Becker-Coppens models take coefficients that Laue
// observations do not carry: they leave y = 1. Its warning is the Laue passes' warning.
namespace {
void twin_extinction(job::Refinement_Job& J, int p, int i, int ph, const std::array<double, 3>& hr, double s2, double lambda) {
  const int model = J.Control.Phase_Flags(ph).Ext_Model;
  if (model == 2 || model == 3) {
    J.Arrays.CORR(i, p) = 1.0;
    return;
  }
  const bool pending = J.Reflections.Pending_Warning_Flag;
  const std::string pending_text = J.Status.Pending_Warning_Text;
  J.Reflections.Pending_Warning_Flag = false;
  Calc_Extinction(J, p, i, ph, hr, s2, lambda);
  if (J.Reflections.Pending_Warning_Flag) {
    J.Cycle.Extinction_Warning_Flag = true;
    J.Cycle.Extinction_Warning_Text = J.Status.Pending_Warning_Text;
  }
  J.Reflections.Pending_Warning_Flag = pending;
  J.Status.Pending_Warning_Text = pending_text;
}


// Wavelength of the extinction of twinned observation i: its own with Jtyp = -1, else that of
// the phase's intensity data. Laue and monochromatic intensity files carry no wavelength of the
// data, and with none (0) the extinction would divide 0 by 0: the observation's own is taken
// then.
double twin_wavelength(job::Refinement_Job& J, int p, int i, int ph) {
  if (J.Control.Jtyp(ph, p) == -1) return J.Arrays.REFS(i, 5, p);
  const double header = J.Reflections.Int_Stats(ph, p).Lambda;
  return header > 0.0 ? header : J.Arrays.REFS(i, 5, p);
}
}  // namespace

void Calc_Laue_Normal_Eqs_B(job::Refinement_Job& J, int p, int n) {
  const SF_Nuclear_Pass pass(J);
  Clear_Moments_Ready(J);  // moments prepared afresh from the current parameters
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    if (!(std::abs(J.Control.Irf(ph, p)) == 4 || J.Control.Cry == Cry_Single_Crystal)) continue;
    const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
    int n0 = 0;
    for (int q = 1; q < ph; ++q) n0 += J.Control.Phase_Flags(q).Nat;
    const int base = Laue_Block_Base(J, ph, p);
    const int top = base + J.Cycle.Nref_Obs(ph, p);
    const double S1 = J.Control.Phase_Pattern_Params.Value(ph, 1, p);
    const int N = pf.N_Domains;
    std::array<double, 25> D{};
    for (int m = 1; m <= 23; ++m) D[static_cast<std::size_t>(m)] = J.Control.Phase_Pattern_Params.Value(ph, scale_slot[m + 1], p);
    if (N >= 1) {
      double sum = 0.0;
      for (int m = 1; m < N; ++m) sum += D[static_cast<std::size_t>(m)];
      D[static_cast<std::size_t>(N)] = 1.0 - sum;
    }
    const auto dom_num = [&](int m) { return m >= 1 && m <= 23 ? J.Control.Phase_Pattern_Params.Num(ph, scale_slot[m + 1], p) : 0; };
    Group g(n);
    const auto& V = J.Control.Phase_Pattern_Params.Value;
    for (int i = top; i >= base + 1; --i) {
      const std::array<int, 3> H = unpack_hkl(J.Arrays.IREFS(i, p));
      const int iv = J.Arrays.IHKL(i, p);
      const std::array<double, 3> hr = with_vector(J, H, iv, ph);
      const double s2 = 0.25 * (V(ph, 6, p) * hr[0] * hr[0] + V(ph, 7, p) * hr[1] * hr[1] +
                                V(ph, 8, p) * hr[2] * hr[2] + V(ph, 9, p) * hr[1] * hr[2] +
                                V(ph, 10, p) * hr[0] * hr[2] + V(ph, 11, p) * hr[0] * hr[1]);
      for (int r = 1; r <= n; ++r) J.Arrays.DERIV(r) = 0.0;
      const int u = J.Arrays.ICOD(i, p);
      double ic = 0.0;
      if (u != 0) {
        double f2 = 0.0;
        // The index of the propagation vector, 0 for a main reflection: with 1 a nuclear and
        // magnetic phase would get only its magnetic intensity for its main reflections (a
        // plainly wrong intensity).
        Calc_Refl_Int_Laue(J, p, i, ph, pf.Nsym, pf.Nat, n0, pf.Cen, H, hr, s2, f2, iv);
        J.Arrays.FF(i, p) = f2;
        const int au = std::min(std::abs(u), 24);
        const double Dm = D[static_cast<std::size_t>(std::min(au, 23))];
        twin_extinction(J, p, i, ph, hr, s2, twin_wavelength(J, p, i, ph));
        const double y = J.Arrays.CORR(i, p);
        const double g1 = S1 * Dm;
        for (int r = 1; r <= n; ++r) J.Arrays.DERIV(r) *= g1;
        // The scale and fraction derivatives carry the multipliers of their codes, as every
        // other derivative of the pass: the value is the multiplier times the refined
        // parameter, and without the factor its shift would be wrong.
        const auto& PP = J.Control.Phase_Pattern_Params;
        const int s1n = PP.Num(ph, 1, p);
        // Added, not set: a parameter number that the scale shares with an extinction or a
        // structural parameter (the shift rule allows it) would otherwise lose those terms, a
        // wrong derivative and a wrong shift (plainly wrong result).
        if (s1n > 0 && s1n <= n) J.Arrays.DERIV(s1n) += PP.Code(ph, 1, p) * Dm * f2;
        if (au != N) {
          const int dn = dom_num(au);
          if (dn > 0 && dn <= n) J.Arrays.DERIV(dn) += PP.Code(ph, scale_slot[au + 1], p) * S1 * f2;
        } else {
          for (int m = 1; m < N; ++m) {
            const int dn = dom_num(m);
            if (dn > 0 && dn <= n) J.Arrays.DERIV(dn) -= PP.Code(ph, scale_slot[m + 1], p) * S1 * f2;
          }
        }
        for (int r = 1; r <= n; ++r) g.acc[static_cast<std::size_t>(r)] += y * J.Arrays.DERIV(r);
        ic = g1 * f2 * y;
      } else {
        J.Arrays.FF(i, p) = 0.0;
        J.Arrays.CORR(i, p) = 1.0;
      }
      g.sum += ic;
      close_or_carry(J, g, p, ph, i, 1.0);
    }
  }
  if (J.Cycle.Extinction_Warning_Flag) Write_Message(J, J.Cycle.Extinction_Warning_Text);
}

void Calc_Int_Scale_Ratio(job::Refinement_Job& J, int p, std::vector<double>& ratio) {
  ratio.assign(static_cast<std::size_t>(J.Control.Nph) + 1, 0.0);
  const int np = J.Control.Nref_Par;
  J.Control.Nref_Par = 0;  // no derivatives
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    if (!(std::abs(J.Control.Irf(ph, p)) == 4 || J.Control.Cry == Cry_Single_Crystal)) continue;
    const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
    int n0 = 0;
    for (int q = 1; q < ph; ++q) n0 += J.Control.Phase_Flags(q).Nat;
    const int base = Laue_Block_Base(J, ph, p);
    const auto& V = J.Control.Phase_Pattern_Params.Value;
    double sum_o = 0.0, sum_c = 0.0, group = 0.0;
    for (int i = base + J.Cycle.Nref_Obs(ph, p); i >= base + 1; --i) {
      const std::array<int, 3> H = unpack_hkl(J.Arrays.IREFS(i, p));
      const int iv = J.Arrays.IHKL(i, p);
      const std::array<double, 3> hr = with_vector(J, H, iv, ph);
      const double s2 = 0.25 * (V(ph, 6, p) * hr[0] * hr[0] + V(ph, 7, p) * hr[1] * hr[1] +
                                V(ph, 8, p) * hr[2] * hr[2] + V(ph, 9, p) * hr[1] * hr[2] +
                                V(ph, 10, p) * hr[0] * hr[2] + V(ph, 11, p) * hr[0] * hr[1]);
      const int u = J.Arrays.ICOD(i, p);
      if (u != 0) {
        double f2 = 0.0;
        Calc_Refl_Int_Laue(J, p, i, ph, pf.Nsym, pf.Nat, n0, pf.Cen, H, hr, s2, f2, iv);
        J.Arrays.FF(i, p) = f2;
        twin_extinction(J, p, i, ph, hr, s2, J.Arrays.REFS(i, 5, p));
        group += V(ph, scale_slot[std::min(std::abs(u), 24)], p) * f2 * J.Arrays.CORR(i, p);
      } else {
        J.Arrays.FF(i, p) = 0.0;
        J.Arrays.CORR(i, p) = 1.0;
      }
      const double io = J.Arrays.FOBS(i, p);
      if (io < 0.0) continue;
      if (io >= J.Reader.RMub(ph, p) * J.Arrays.SIGM(i, p) && u != 0) {
        sum_o += io;
        sum_c += group;
      }
      group = 0.0;
    }
    ratio[static_cast<std::size_t>(ph)] = sum_c > 0.0 ? sum_o / sum_c : 0.0;
  }
  J.Control.Nref_Par = np;
  if (J.Cycle.Extinction_Warning_Flag) Write_Message(J, J.Cycle.Extinction_Warning_Text);
}

}  // namespace tavrel
