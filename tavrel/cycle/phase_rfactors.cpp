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

// weight[j] = net[j] / yc[j] where share[j], else 1, for j < n; four points at a time where
// the machine has the wider vectors.
__attribute__((target_clones("avx2", "default"))) void share_weights(double* __restrict weight,
                                                                     const double* __restrict net,
                                                                     const double* __restrict yc,
                                                                     const unsigned char* __restrict share,
                                                                     std::size_t n) {
  typedef double v4d __attribute__((vector_size(32)));
  typedef long long v4l __attribute__((vector_size(32)));
  const v4d one = {1.0, 1.0, 1.0, 1.0};
  std::size_t j = 0;
  for (; j + 4 <= n; j += 4) {
    v4d a, b;
    __builtin_memcpy(&a, net + j, sizeof a);
    __builtin_memcpy(&b, yc + j, sizeof b);
    const v4l sh = {share[j], share[j + 1], share[j + 2], share[j + 3]};
    const v4d w = sh != 0 ? a / b : one;
    __builtin_memcpy(weight + j, &w, sizeof w);
  }
  for (; j < n; ++j) weight[j] = share[j] ? net[j] / yc[j] : 1.0;
}

// What the steps of one phase in one pattern share: the phase's values, the points of the
// pattern taken once for all reflections, and the work arrays of the windows.
struct Phase_Pass {
  job::Refinement_Job& J;
  int n = 0, ph = 0, code = 0, npts = 0, maxr = 0;
  // The values of the phase in pattern n lie a fixed stride apart.
  const double* pv = nullptr;
  std::ptrdiff_t slot_stride = 0;
  double asy1 = 0.0, asy2 = 0.0, asy3 = 0.0, asy4 = 0.0;
  double W = 0.0, g = 1.0;
  std::vector<double> x{};  // the abscissae, for locating a window
  // The points of pattern n (column n of each point array), from point 1.
  const double *tx0 = nullptr, *y0 = nullptr, *yc0 = nullptr;
  // Per point: whether it counts, its step (the last point takes the step before it), its
  // observed count less the background, whether its calculated count is large enough to
  // share the observed one out, and that share (its net count over the calculated one).
  std::vector<unsigned char> counts{}, share{};
  std::vector<double> steps{}, net{}, weight{};
  // In the fast modes the pseudo-Voigt's windows take the steps and weights as floats.
  bool sp_windows = false;
  std::vector<float> steps_f{}, weight_f{};
  std::vector<double> gauss{}, asym_e{}, sq{}, zs{};  // per point of a reflection's window
  std::vector<double> win_x{}, win_v{};                 // points reached and their profiles (codes 7, 12)
  std::vector<std::size_t> win_j{};
  double par(int slot) const { return pv[(slot - 1) * slot_stride]; }
};

// The phase's values and the points of the pattern, once for all reflections.
void pattern_points(Phase_Pass& s) {
  job::Refinement_Job& J = s.J;
  const int n = s.n, ph = s.ph, npts = s.npts;
  s.maxr = J.Run_Dimensions.MaxREFLX;
  s.pv = &J.Control.Phase_Pattern_Params.Value(ph, 1, n);
  s.slot_stride = &J.Control.Phase_Pattern_Params.Value(ph, 2, n) - s.pv;
  s.asy1 = s.par(Slot_Asy1), s.asy2 = s.par(Slot_Asy2), s.asy3 = s.par(Slot_Asy3), s.asy4 = s.par(Slot_Asy4);
  s.code = J.Control.Phase_Npr(ph, n);
  s.W = J.Control.Wdt(n);
  const double ymax = y_max(J, n);
  s.g = J.Cycle.Exclusion_Margin(n) > 0.0 ? J.Cycle.Exclusion_Margin(n) : 1.0;
  // The abscissae for locating a window; a pattern of constant step needs none.
  if (J.Control.Constant_Step(n) == 0) s.x.assign(&J.Arrays.TXV(1, n), &J.Arrays.TXV(1, n) + npts);
  s.tx0 = &J.Arrays.TXV(1, n), s.y0 = &J.Arrays.Y(1, n), s.yc0 = &J.Arrays.YC(1, n);
  const long long* const kr0 = &J.Arrays.KR(1, n);
  const double* const bk0 = &J.Arrays.BK(1, n);
  const bool stored = Background_As_Stored(J, n);
  const std::size_t np = static_cast<std::size_t>(npts);
  s.counts.assign(np, 0), s.share.assign(np, 0), s.steps.assign(np, 0.0), s.net.assign(np, 0.0);
  s.weight.resize(np);
  for (int i = 1; i <= npts; ++i) {
    const std::size_t j = static_cast<std::size_t>(i - 1);
    const long long kr = kr0[j];
    s.counts[j] = !(kr == 0 || kr == s.maxr);
    if (!s.counts[j]) continue;
    s.steps[j] = i < npts ? s.tx0[j + 1] - s.tx0[j] : s.tx0[j] - s.tx0[i - 1 >= 1 ? j - 1 : j];
    s.share[j] = std::abs(s.yc0[j]) > 1.0e-6 * ymax;
    if (s.share[j]) s.net[j] = s.y0[j] - (stored ? bk0[j] : Get_Background(J, i, n));
  }
  // The shares: the net count over the calculated one where it is large enough (1 elsewhere).
  share_weights(s.weight.data(), s.net.data(), s.yc0, s.share.data(), np);
  s.sp_windows = s.code == Npr_Pseudo_Voigt && Single_Precision_Mode(J, n);
  if (s.sp_windows) {
    s.steps_f.assign(s.steps.begin(), s.steps.end());
    s.weight_f.assign(s.weight.begin(), s.weight.end());
  }
}

// One reflection: its position, width, window, shape and integrated intensity, and the sums of
// its profile over the window (calculated Sc, observed share So).
struct Peak {
  int k = 0, i1 = 0, i2 = 0;
  double P = 0.0, H = 0.0, Pp = 0.0, elo = 0.0, ehi = 0.0, eta = 0.0;
  double L = 0.0, V0 = 0.0, tanth = 0.0, tan2th = 0.0;
  double Sc = 0.0, So = 0.0;
};

int index_of(const Phase_Pass& s, double v) {
  const job::Refinement_Job& J = s.J;
  if (J.Control.Constant_Step(s.n) != 0) return static_cast<int>(std::floor((v - J.Control.Thmin(s.n)) / J.Control.Step(s.n) + 1.5));
  return KSX_Math_General::locate_r(s.x, s.npts, v);
}

// The shape parameter of the reflection's profile, by the profile code.
void shape_parameter(Phase_Pass& s, Peak& pk) {
  job::Refinement_Job& J = s.J;
  const int n = s.n, ph = s.ph, code = s.code;
  if (code == Npr_Pseudo_Voigt || code == Npr_Split_PV || code == Npr_PV_Axial) {
    pk.eta = s.par(Slot_PX) * pk.P + s.par(Slot_Shape1) + s.par(Slot_LorStr) * pk.H;
    J.Cycle.Peak_Eta(ph, n) = pk.eta;
  } else if (code == Npr_Pearson_VII) {
    J.Cycle.Peak_Eta(ph, n) = s.par(Slot_Shape1) + 100.0 * s.par(Slot_PX) / pk.P + 10000.0 * s.par(Slot_PY) / (pk.P * pk.P);
    Pearson_VII_Norm(J, n);
  } else if (code == Npr_TCH_PV) {
    J.Cycle.Peak_Eta(ph, n) = J.Arrays.GAM(pk.k, n);
  } else if (code == Npr_Tripled_PV) {
    J.Cycle.Peak_Eta(ph, n) = s.par(Slot_Shape1);
  }
}

// The reflection's position, widths and window; false when it lies in an excluded region.
bool peak_window(Phase_Pass& s, Peak& pk) {
  job::Refinement_Job& J = s.J;
  const int n = s.n, ph = s.ph, k = pk.k, code = s.code;
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  pk.elo = s.W * pk.H, pk.ehi = s.W * pk.H;
  // 2theta patterns take the asymmetry and the sample corrections; a pattern in Q or 1/d has
  // no angle for them and only its zero shift.
  const bool two_theta = J.Control.Uni(n) == 0;
  c.Asym_On = two_theta && pk.P <= J.Control.AsyLim(n);
  c.Fwhm = pk.H;
  if (code == Npr_Split_PV) {
    J.Cycle.Peak_Eta_Right(ph, n) = s.par(Slot_XRght) * pk.P + s.par(Slot_EtaRght0);
    c.Fwhm_Right = J.Arrays.HALFL(k, n);
    pk.ehi = s.W * J.Arrays.HALFL(k, n);
  }
  if (code == Npr_TCH_PV || code == Npr_PV_Axial) {
    c.Asym_SL = s.par(Slot_Shp1) + J.Arrays.SL_I(k, n);
    c.Asym_DL = s.par(Slot_Shp2) + J.Arrays.DL_I(k, n);
  }
  pk.Pp = pk.P + (two_theta ? Position_Correction(J, ph, n, pk.P) : J.Control.Pattern_Params.Value(Slot_Zero, n));
  c.Two_Theta_Peak = pk.Pp;
  bool excluded = false;
  for (int r = 1; r <= J.Control.Nex(n) && !excluded; ++r)
    excluded = J.Control.LowT(r, n) - pk.elo * s.g <= pk.Pp && pk.Pp <= J.Control.HighT(r, n) + s.g * pk.ehi;
  if (excluded) return false;
  pk.i1 = std::max(1, index_of(s, pk.Pp - pk.elo));
  pk.i2 = std::min(s.npts, index_of(s, pk.Pp + pk.ehi));
  shape_parameter(s, pk);
  pk.L = J.Arrays.REFS(k, 3, n);
  pk.V0 = J.Arrays.FF(k, n) * J.Arrays.CORR(k, n) * s.par(Slot_Scale) * pk.L;
  // The tangents serve the asymmetry and the tripled pseudo-Voigt alone (0 elsewhere).
  if (c.Asym_On || code == Npr_Tripled_PV) pk.tanth = std::tan(0.5 * pk.P * deg), pk.tan2th = std::tan(pk.P * deg);
  if (code == Npr_Tripled_PV) {
    c.Tri_Y = s.par(Slot_Shp2) * pk.tanth + s.par(Slot_PY);
    c.Tri_Shift = s.par(Slot_Shp1) * 57.29578 * pk.tanth;
    c.Tri_X = s.par(Slot_PX);
  }
  return true;
}

// The asymmetry factor of the point (z = Delta / H, e = exp(-z^2)) where the asymmetry applies.
inline __attribute__((always_inline)) double asym_factor(const Phase_Pass& s, const Peak& pk, double z, double e) {
  double Fa = 0.0, Fb = 0.0;
  Calc_Asym_Terms(z, e, Fa, Fb);
  const double A = (s.asy1 * Fa + s.asy2 * Fb) / pk.tanth + (s.asy3 * Fa + s.asy4 * Fb) / pk.tan2th;
  const double Af = 1.0 - A;
  return Af <= 0.0 ? 1.0e-4 : Af;
}

// The term of point j (profile value Om) added to the sums sc and so: its share of the
// observed count from the net count and the calculated one, or (by_weight, the
// single-precision modes) from their quotient taken once per point.
inline __attribute__((always_inline)) void add_point_to(const Phase_Pass& s, const Peak& pk, double& sc, double& so,
                                                      std::size_t j, double Om, double z, double e, bool by_weight) {
  if (s.J.Cycle.Profile_Context.Asym_On) Om *= asym_factor(s, pk, z, e);
  const double p = s.steps[j] * Om;
  sc += p;
  if (by_weight) {
    so += p * s.weight[j];
  } else if (s.share[j]) {
    so += p * s.net[j] / s.yc0[j];
  } else {
    so += p;
  }
}

// In the fast modes, the pseudo-Voigt's window in single precision.
void pv_window_sp(Phase_Pass& s, Peak& pk) {
  Profile_Context_Type& c = s.J.Cycle.Profile_Context;
  const std::size_t m = static_cast<std::size_t>(pk.i2 - pk.i1 + 1);
  const std::size_t j0 = static_cast<std::size_t>(pk.i1 - 1);
  const double inv_H = 1.0 / pk.H;
  using namespace pv_shape;
  const double g_val = (1.0 - pk.eta) * gauss_norm * inv_H, l_val = pk.eta * two_over_pi * inv_H;
  const double a_fa = c.Asym_On ? s.asy1 / pk.tanth + s.asy3 / pk.tan2th : 0.0;
  const double a_fb = c.Asym_On ? s.asy2 / pk.tanth + s.asy4 / pk.tan2th : 0.0;
  std::size_t last = m;
  pv_window_sums_sp(s.tx0 + j0, s.steps_f.data() + j0, s.counts.data() + j0, s.weight_f.data() + j0, m, pk.Pp, inv_H, s.W * s.W,
                    g_val, l_val, c.Asym_On, a_fa, a_fb, pk.Sc, pk.So, last);
  if (last < m) {
    c.Delta = s.tx0[j0 + last] - pk.Pp;
    c.Two_Theta = s.tx0[j0 + last];
  }
}

// The pseudo-Voigt's window: z = Delta / H, x^2 = z^2, the Gaussian's exponent and (with the
// asymmetry) z and the exponent of exp(-z^2) of its m points, four points at a time (the same
// operations as one by one).
__attribute__((target_clones("avx2", "default"))) void pv_exponents(Phase_Pass& s, const Peak& pk, std::size_t m, bool asym) {
  const double inv_H = 1.0 / pk.H, Pp = pk.Pp;
  const double* __restrict const tw = s.tx0 + (pk.i1 - 1);
  double *__restrict const zq = s.zs.data(), *__restrict const sqq = s.sq.data();
  double *__restrict const gq = s.gauss.data(), *__restrict const eq = s.asym_e.data();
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

// The pseudo-Voigt: the exponentials of the window first, then the profile values of its
// points and their sums.
void pv_window(Phase_Pass& s, Peak& pk) {
  Profile_Context_Type& c = s.J.Cycle.Profile_Context;
  const std::size_t m = static_cast<std::size_t>(pk.i2 - pk.i1 + 1);
  if (s.gauss.size() < m) s.gauss.resize(m), s.asym_e.resize(m), s.sq.resize(m), s.zs.resize(m);
  const bool asym = c.Asym_On;
  const double inv_H = 1.0 / pk.H, W2 = s.W * s.W;
  pv_exponents(s, pk, m, asym);
  using namespace pv_shape;
  const double g_val = (1.0 - pk.eta) * gauss_norm * inv_H, l_val = pk.eta * two_over_pi * inv_H;
  {
    // Where the Gaussian term is too small to change a bit of the value (at both ends of
    // a window with a Lorentzian part), a zero stands for its exponential.
    const double cut = negligible_gauss_x2(g_val, l_val, 1, W2);
    std::size_t a0 = 0, a1 = m;
    while (a0 < m && s.sq[a0] > cut) s.gauss[a0++] = 0.0;
    while (a1 > a0 && s.sq[a1 - 1] > cut) s.gauss[--a1] = 0.0;
    fast_exp_n(s.gauss.data() + a0, s.gauss.data() + a0, a1 - a0);
  }
  if (asym) fast_exp_n(s.asym_e.data(), s.asym_e.data(), m);
  const double a_fa = asym ? s.asy1 / pk.tanth + s.asy3 / pk.tan2th : 0.0;
  const double a_fb = asym ? s.asy2 / pk.tanth + s.asy4 / pk.tan2th : 0.0;
  // The point terms p = step Omega A_f of the whole window (the same operations at every
  // point, so taken apart from the sums), into gauss; then the sums in the point order
  // over the points that count and that the width reaches.
  point_terms(s.gauss.data(), s.sq.data(), s.zs.data(), s.asym_e.data(), s.steps.data() + (pk.i1 - 1), m,
              g_val, l_val, asym, a_fa, a_fb);
  std::size_t last = m;  // the last point that counts, whose values the context keeps
  // The sums run in locals, apart from the reflection's record.
  double sc = pk.Sc, so = pk.So;
  const double* const gauss = s.gauss.data();
  const double* const sq = s.sq.data();
  const unsigned char* const counts = s.counts.data();
  const double* const weight = s.weight.data();
  for (std::size_t q = 0; q < m; ++q) {
    const std::size_t j = static_cast<std::size_t>(pk.i1 - 1) + q;
    if (!counts[j]) continue;
    last = q;
    if (sq[q] > W2) continue;
    const double p = gauss[q];
    sc += p;
    so += p * weight[j];
  }
  pk.Sc = sc, pk.So = so;
  if (last < m) {
    c.Delta = s.tx0[static_cast<std::size_t>(pk.i1 - 1) + last] - pk.Pp;
    c.Two_Theta = s.tx0[static_cast<std::size_t>(pk.i1 - 1) + last];
  }
}

// The points of the window that count and that the width reaches, for the profiles taken in
// one call; in the single-precision modes the bound without a division.
void finger_points(Phase_Pass& s, const Peak& pk, bool sp) {
  Profile_Context_Type& c = s.J.Cycle.Profile_Context;
  const double H = pk.H, W = s.W, HW2 = H * H * (W * W);
  s.win_x.clear(), s.win_j.clear();
  const unsigned char* const counts = s.counts.data();
  const double* const tx0 = s.tx0;
  const double Pp = pk.Pp;
  std::size_t last = s.npts;  // the last point that counts, whose values the context keeps
  for (int i = pk.i1; i <= pk.i2; ++i) {
    const std::size_t j = static_cast<std::size_t>(i - 1);
    if (!counts[j]) continue;
    last = j;
    const double d = tx0[j] - Pp;
    if (sp ? d * d > HW2 : d * d / (H * H) > W * W) continue;
    s.win_x.push_back(tx0[j]);
    s.win_j.push_back(j);
  }
  if (last < static_cast<std::size_t>(s.npts)) {
    c.Delta = s.tx0[last] - pk.Pp;
    c.Two_Theta = s.tx0[last];
  }
}

// Codes 7 and 12: the profiles of the window's points in one call (the values of the calls
// point by point), then their sums in the point order. In the single-precision modes the
// shares come from the weights and the asymmetry's exponentials are taken all at once.
void finger_window(Phase_Pass& s, Peak& pk) {
  job::Refinement_Job& J = s.J;
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  const bool sp = Single_Precision_Mode(J, s.n);
  const double H = pk.H, Pp = pk.Pp;
  finger_points(s, pk, sp);
  const std::size_t m = s.win_x.size();
  s.win_v.resize(m);
  if (m > 0) c.Dln_Dx2 = 0.0;
  namespace F = KSX_PowderProfiles_Finger;
  F::prof_val_points(J.Cycle.Peak_Eta(s.ph, s.n), H, c.Asym_SL, c.Asym_DL, s.win_x.data(), m, Pp, s.win_v.data(),
                     nullptr, c.Asym_On, c.Hps_On);
  if (!sp) {
    for (std::size_t q = 0; q < m; ++q) {
      const double z = (s.win_x[q] - Pp) / H;
      add_point_to(s, pk, pk.Sc, pk.So, s.win_j[q], s.win_v[q], z, c.Asym_On ? std::exp(-z * z) : 0.0, false);
    }
    return;
  }
  if (c.Asym_On) {
    if (s.asym_e.size() < m) s.asym_e.resize(m);
    for (std::size_t q = 0; q < m; ++q) {
      const double z = (s.win_x[q] - Pp) / H;
      s.asym_e[q] = -z * z;
    }
    fast_exp_n(s.asym_e.data(), s.asym_e.data(), m);
  }
  double sc = pk.Sc, so = pk.So;
  for (std::size_t q = 0; q < m; ++q)
    add_point_to(s, pk, sc, so, s.win_j[q], s.win_v[q], c.Asym_On ? (s.win_x[q] - Pp) / H : 0.0,
                 c.Asym_On ? s.asym_e[q] : 0.0, true);
  pk.Sc = sc, pk.So = so;
}

// The other codes point by point, from the first point of the window (none left after the
// windows taken whole).
void points_one_by_one(Phase_Pass& s, Peak& pk, int from) {
  job::Refinement_Job& J = s.J;
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  const int code = s.code;
  const double H = pk.H, W = s.W;
  for (int i = from; i <= pk.i2; ++i) {
    const std::size_t j = static_cast<std::size_t>(i - 1);  // i counts from 1
    if (!s.counts[j]) continue;
    c.Delta = s.tx0[j] - pk.Pp;
    c.Two_Theta = s.tx0[j];
    const double Hs = (code == Npr_Split_PV && c.Delta > 0.0) ? c.Fwhm_Right : H;
    const double x2 = c.Delta * c.Delta / (Hs * Hs);
    if (x2 > W * W) continue;
    const double z = c.Delta / H;
    add_point_to(s, pk, pk.Sc, pk.So, j, Calc_Profile_Function(J, s.n, code, x2, pk.Pp), z, c.Asym_On ? std::exp(-z * z) : 0.0,
                 false);
  }
}

// Profile matching with a fixed scale: the reflection's extracted value follows the ratio of
// observed to calculated intensity; a reflection of the second wavelength takes that of its
// twin of the first.
void matching_extraction(job::Refinement_Job& J, int n, int ph, int k, double ratio) {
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

// Reflection k of the phase: its window's sums into the agreement sums.
void phase_reflection(Phase_Pass& s, Phase_Rfactor_Sums& sums, int k) {
  job::Refinement_Job& J = s.J;
  const int n = s.n, code = s.code;
  Peak pk;
  pk.k = k;
  pk.P = J.Arrays.REFS(k, 2, n), pk.H = J.Arrays.REFS(k, 1, n);
  if (!(pk.H > 0.0)) return;
  if (!peak_window(s, pk)) return;
  if (s.sp_windows && pk.i2 >= pk.i1) pv_window_sp(s, pk);
  else if (code == Npr_Pseudo_Voigt && pk.i2 >= pk.i1) pv_window(s, pk);
  const bool by_window = code == Npr_TCH_PV || code == Npr_PV_Axial;
  if (by_window) finger_window(s, pk);
  points_one_by_one(s, pk, code == Npr_Pseudo_Voigt || by_window ? pk.i2 + 1 : pk.i1);
  const double ratio = sums.add(pk.V0, pk.Sc, pk.So, pk.L * s.par(Slot_Scale));
  if (std::abs(J.Control.Phase_Flags(s.ph).Jbt) == Jbt_Matching_Fixed_Scale) matching_extraction(J, n, s.ph, k, ratio);
}

void phase_pattern(job::Refinement_Job& J, int n, int ph, bool print) {
  int nr = 0;
  for (int q = 1; q <= J.Control.Nph; ++q) nr += J.Control.Phase_Refl_Count(q, n);
  Phase_Pass s{J};
  s.n = n, s.ph = ph, s.npts = J.Control.NPTS(n);
  pattern_points(s);
  J.Cycle.Profile_Context.Cur_Phase = ph;
  Phase_Rfactor_Sums sums;
  for (int k = 1; k <= nr; ++k)
    if (Refl_Phase(J.Arrays.IREFS(k, n)) == ph) phase_reflection(s, sums, k);
  const double RB = sums.RB(), RF = sums.RF();
  J.Cycle.Phase_Bragg_R(ph, n) = RB;
  J.Cycle.Phase_RF(ph, n) = RF;
  report_phase_rfactors(J, ph, RB, RF, print);
}

}  // namespace

void report_phase_rfactors(job::Refinement_Job& J, int ph, double RB, double RF, bool print) {
  const int jbt = std::abs(J.Control.Phase_Flags(ph).Jbt);
  if (jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model) {
    if (print) {
      Write_Listing(" => Phase:" + fixfmt::I(ph, 4));
      Write_Listing(" => Magnetic R-factor:" + fixfmt::F(RB, 8, 3));
    }
    Write_Message_Num(J, " => Phase:", ph, 0.0, 1);
    Write_Message_Num(J, " => Magnetic R-factor:", 0, RB, 2);
    return;
  }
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
  for (int n = 1; n <= J.Control.Pattern_Count; ++n) {
    if (J.Control.Pattern_Flag(n) == 0) continue;
    if (pr) Write_Listing(" => ---------> Pattern#" + fixfmt::I(n, 3));
    Write_Message_Num(J, " => ---------> Pattern#", n, 0.0, 1);
    for (int ph = 1; ph <= J.Control.Nph; ++ph) {
      if ((std::abs(J.Control.Irf(ph, n)) == 4 && J.Control.Contrib(ph, n) != 0) || J.Control.Cry == Cry_Single_Crystal) {
        if (J.Control.Uni(n) == 10) continue;  // rated after the cycle and in the final results
        double chi2 = 0.0;
        Calc_Rfactors_Flip(J, n, ph, 0, flip_flag, chi2);
        continue;
      }
      if (J.Control.Contrib(ph, n) == 0) continue;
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
