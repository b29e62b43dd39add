// Lorentz-polarisation and absorption factor, and the preferred-orientation and intensity
// corrections of a reflection.
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/intensity_corrections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/correction_functions.h"
#include "tavrel/reflections/reflection_lists.h"

namespace tavrel {

namespace {

// Computes the factors applied to a reflection's intensity, with the derivatives a refinement
// needs. Calc_LP_Absorption gives the geometric factor, and Follow_Cell_LP uses it to keep
// REFS(i,3,p) in step with a moving cell through the LP_Held arrays. The three Calc_Pref_Orient
// routines take the texture factor from pref_orient, multiply in their other terms and pass the
// product to apply_correction. That stores CORR, scales V and DERIV and adds the shared
// derivatives; the 2theta and TOF routines then add their own from the corrected V. DERIV must be
// scaled before these terms are added, or they would be scaled too.
constexpr double Deg = M_PI / 180.0;

double sind(double a) { return std::sin(a * Deg); }

// Intensity corrections of the pattern applied to value at x.
double apply_corrections(job::Refinement_Job& J, int pattern, double x, double value) {
  const Intensity_Corr_Type& c = J.Reflections.Intensity_Corr_Data(pattern);
  // A table needs Cor = 1, whereas a polynomial applies whatever Cor is. With N below 1 neither is
  // evaluated and the value passes unchanged.
  if (J.Control.Cor(pattern) == 1 && !c.Poly && c.N >= 1) return value * Corr_Table_Value(c, x);
  if (c.Poly && c.N >= 1) return value * Corr_Series_Value(c, x);
  return value;
}

}  // namespace

// The arrays are kept (a refinement starts with them at every call) and their factors marked
// unknown: a held factor of 0 is not known, whatever its v and value.
void Forget_Held_LP(job::Refinement_Job& J, int pattern, int first, int last) {
  if (J.Reflections.LP_Held.size() == 0 || pattern < 1 || pattern > J.Reflections.LP_Held.extent(2)) return;
  // The range is cut to the rows that exist, so a caller may pass limits beyond the array; first >
  // last clears nothing.
  for (int r = std::max(first, 1); r <= std::min(last, J.Reflections.LP_Held.extent(1)); ++r)
    J.Reflections.LP_Held(r, pattern) = 0.0;
}

void Forget_Held_LP(job::Refinement_Job& J) { J.Reflections.LP_Held.fill(0.0); }

// Only the ratio of new to held factor is applied, so other multipliers folded into REFS(i,3,p),
// such as the layer multiplier of a listed reflection, survive. With 2.0 held, 6.0 stored and a
// new factor of 2.2, the stored value becomes 6.0 * 2.2 / 2.0 = 6.6.
void Follow_Cell_LP(job::Refinement_Job& J, int i, int pattern, int phase, double v, double sin_theta, double cos_theta,
                    double x, int wave) {
  const int p = pattern;
  // The three arrays are replaced together to the shape of FF, so that one index check serves them
  // all.
  if (J.Reflections.LP_Held.extent(1) != J.Arrays.FF.extent(1) || J.Reflections.LP_Held.extent(2) != J.Arrays.FF.extent(2)) {
    J.Reflections.LP_Held = ksx::Array<double, 2>(J.Arrays.FF.extent(1), J.Arrays.FF.extent(2));
    J.Reflections.LP_Held_V = ksx::Array<double, 2>(J.Arrays.FF.extent(1), J.Arrays.FF.extent(2));
    J.Reflections.LP_Held_R = ksx::Array<double, 2>(J.Arrays.FF.extent(1), J.Arrays.FF.extent(2));
  }
  if (i < 1 || i > J.Reflections.LP_Held.extent(1) || p < 1 || p > J.Reflections.LP_Held.extent(2) || i > J.Arrays.REFS.extent(1) ||
      p > J.Arrays.REFS.extent(3))
    return;
  double& held = J.Reflections.LP_Held(i, p);
  double& held_v = J.Reflections.LP_Held_V(i, p);
  double& held_r = J.Reflections.LP_Held_R(i, p);
  double& factor = J.Arrays.REFS(i, 3, p);
  // held_r is the stored value as this routine last left it. If REFS(i,3,p) differs, other code
  // has written it since, and the held factor no longer belongs to it: rescaling by the old one
  // would be wrong.
  const bool known = held != 0.0 && held_r == factor;
  if (known && held_v == v) return;
  double lp = 0.0;
  Calc_LP_Absorption(J, phase, p, v, sin_theta, cos_theta, x, lp, wave);
  // A zero would later be a divisor and a non-finite value would spoil the stored factor for good.
  // Nothing is recorded, so the next call computes again.
  if (!std::isfinite(lp) || lp == 0.0) return;
  // When the held factor is unknown, the stored value is taken to belong to the present geometry
  // and is left alone.
  if (known) factor *= lp / held;
  held = lp;
  held_v = v;
  // Taken after the rescaling, so that the exact comparison at the next call succeeds.
  held_r = factor;
}

// Uni 1 and 2 return early with closed forms. Otherwise F starts as absorption over the Lorentz
// term, is multiplied by the polarisation and, for Ilo 6, an aperture term, and last by the
// pattern's intensity corrections.
void Calc_LP_Absorption(job::Refinement_Job& J, int phase, int pattern, double v, double sin_theta, double cos_theta,
                        double x, double& F_LP, int wave) {
  const int p = pattern;
  const int uni = J.Control.Uni(p);
  if (uni == 1) {
    // For this kind of pattern Slot_Lambda holds 2 sin(theta) of the bank, as Calc_Pref_Orient_TOF
    // also reads it, so the product is d^4 sin(theta).
    const double d = v;
    F_LP = apply_corrections(J, p, x, 0.5 * J.Control.Pattern_Params.Value(Slot_Lambda, p) * d * d * d * d);
    return;
  }
  if (uni == 2) {
    // Here the factor is d^2 alone; the pattern's intensity corrections are not applied.
    F_LP = v * v;
    return;
  }
  const double s = sin_theta, s2 = sin_theta * sin_theta, c = cos_theta;
  const int ilo = J.Control.Ilo(p), job = J.Control.Job(p);
  double a = 1.0, g = 1.0;
  if (J.Control.Sent0(p) > 0.0 && (ilo == 0 || ilo == 3 || ilo == -1) && (job == 0 || job == 2)) {
    // Below the angle where sin(Sent0/2) equals sin(theta) the intensity falls in proportion to
    // sin(theta). With Sent0 = 10 and 2theta = 5 degrees, a = sin(2.5)/sin(5) = 0.50. At equality
    // a is 1, so there is no step.
    const double sh = sind(0.5 * J.Control.Sent0(p));
    if (sh >= s) a = s / sh;
  }
  const double omega = J.Control.PSD(p);
  if (ilo == 1) g = 1.0 + sind(omega) / sind(x - omega);
  const double mur = wave == 2 ? J.Control.muR2(p) : J.Control.muR(p);
  const double lp0 = 2.0 * s2 * c;  // 2 sin^2(theta) cos(theta)
  double A = 1.0, F = 0.0;
  if (ilo == 5 || ilo == 6) {
    if (job == 0 || job == 2) {
      double above = 0.0;
      // The phase number doubles as the layer number: phases 1..phase-1 attenuate this one, so the
      // order of the phases matters. The beam crosses them going in and coming out, hence the path
      // factor 2 / sin(theta).
      for (int j = 1; j < phase; ++j) above += J.Reflections.Layer_MuT(j, p);
      A = std::exp(-2.0 * above / s);
      const double mt = J.Reflections.Layer_MuT(phase, p);
      if (mt > 1e-5) A *= (1.0 - std::exp(-2.0 * mt / s)) / (2.0 * mt);
    }
    F = ilo == 5 ? A / lp0 : A / (lp0 * g);
  } else if (mur >= 1e-6 && (ilo == 0 || ilo == 3 || ilo == -2)) {
    // Models other than 2 and 4 leave A at 1.
    const int model = J.Control.Iabscor(p);
    if (model == 2) {
      // With sin^2(theta) = 0.5 and mur = 1 the exponent is -1.7133 + 0.0184 + 0.2802 = -1.4147,
      // so A = 0.243.
      A = std::exp((-1.7133 + 0.0368 * s2 + (0.375 * s2 + 0.0927) * mur) * mur);
    } else if (model == 4) {
      const double t = s;
      if (mur < 3.0) {
        const double b2 = 0.109561 * std::sqrt(t) - 26.0456 +
                          (25.99978 - 0.01911 * std::pow(t, 0.25)) * std::exp(-0.024514 * t);
        const double b3 =
            ((0.871081 * t + 1.219077) * std::sqrt(t) - 0.39499 - 0.2327 * t * t) * t - 0.02489 -
            1.31268 * s2;
        const double b4 = 0.003045 - 0.03305 * s2 + 0.018167 * t;
        A = std::exp(-mur * (1.697653 + mur * (b2 + mur * (b3 + mur * b4))));
      } else {
        const double c0 = 0.00044365 - 0.004259 / std::pow(1.0 + 0.41051 * t, 148.4202);
        const double c1 = (((0.1002088 - 0.0336778 * t) * t - 0.0877629) * t + 0.11075504) * t +
                          0.01433902;
        const double c2 = (0.013869 - 0.01249 * t) * std::exp(3.27094 * t) +
                          (13.77317 * t + 0.337894) / std::pow(1.0 + 11.53544 * t, 1.555039);
        const double c3 = 1.163198 - 0.13576 * std::sqrt(t) +
                          1.933433 / std::pow(1.0 + 23.12967 * t, 1.686715);
        // At mur = 3 the power is 1 and A equals c1; as mur grows A falls towards c0. The
        // coefficients depend on the angle only.
        A = c0 + (c1 - c0) / std::pow(1.0 + (mur - 3.0) * c2, c3);
      }
    }
    F = A / (lp0 * g);
  } else if (mur >= 1e-6 && ilo == 2) {
    // The path through the plate is its thickness over cos(theta), and the irradiated volume grows
    // by the same 1 / cos(theta).
    A = std::exp(-mur / c) / c;
    F = (job == 0 || job == 2) ? A / lp0 : A / (lp0 * g);
  } else if (mur >= 1e-6 && ilo == 4) {
    const double s1 = sind(omega), s2b = sind(x + omega);
    // At s1 = s2 the quotient is 0/0; its limit is (mur/s1) exp(-mur/s1).
    if (std::abs(s2b - s1) < 1e-9 * std::max(std::abs(s1), 1e-30))
      A = mur / s1 * std::exp(-mur / s1);
    else
      A = (std::exp(-mur / s2b) - std::exp(-mur / s1)) / (1.0 - s1 / s2b);
    F = A / lp0;
  } else if (mur < 1e-6 && ilo == 2) {
    F = (job == 0 || job == 2) ? 1.0 / lp0 : 1.0 / (lp0 * g);
  } else if (mur < 1e-6 && ilo == 4) {
    F = 1.0 / lp0;
  } else if (ilo == -1) {
    F = 1.0;
  } else {
    // Ilo 1 comes here whatever mur is; 0, 3 and -2 come here only when mur is below 1e-6. g
    // differs from 1 only for Ilo 1.
    F = 1.0 / (lp0 * g);
  }
  // Polarisation.
  const double K = J.Control.Rpolarz(p), M = J.Control.Cthm(p);
  // 1 - 2 sin^2(theta) is cos(2theta), so Q is cos^2(2theta): 1 in the forward direction and 0 at
  // 2theta = 90 degrees.
  const double Q = (1.0 - 2.0 * s2) * (1.0 - 2.0 * s2);
  if (!(job == 0 || (job == 2 && ilo != -1))) {
    // No polarisation factor for neutron or electron data, nor for an X-ray calculation whose
    // profile is already corrected (Ilo -1).
  } else if (J.Reflections.Polarisation_Switch(p) == 4) {
    // K = 0.5 gives (1 + Q) / 2, the unpolarised beam; K = 0 gives no angular dependence.
    F *= (1.0 - K) + K * Q;
  } else {
    switch (ilo) {
      case 0: case 1: case 6: F *= a * (1.0 + M * Q); break;
      case 2: case 4: {
        const double sm = std::sqrt(M);
        // Two polarisation terms weighted by K and 1 - K. Each is divided by its own value at Q =
        // 1, so the whole factor is just a there for any K and M.
        F *= a * (K * (1.0 + M * Q) / (1.0 + M) + (1.0 - K) * (1.0 + sm * Q) / (1.0 + sm));
        break;
      }
      case 3: case -2: F *= (1.0 - K) + K * Q; break;
      default: break;
    }
  }
  if (ilo == 6 && !(job == 2 && ilo == -1)) {
    // S and th are in degrees, as is x. The factor built from them tends to 1 as S becomes small
    // against theta.
    const double S = 0.5 * J.Control.Sent0(p), th = 0.5 * x;
    const double tS = std::tan(S * Deg), cth = std::cos(th * Deg);
    F *= (2.0 * s * tS / (s2 - tS * tS * cth * cth)) /
         ((1.0 / sind(S + th) + 1.0 / sind(th - S)) * sind(S));
  }
  F_LP = apply_corrections(J, p, x, F);
}

namespace {

// Scalar product in the basis of the metric, so oblique cells need no change to Cartesian axes.
double dot_metric(const std::array<double, 3>& a, const Metric_Type& g, const std::array<double, 3>& b) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += a[i] * g[i][j] * b[j];
  return s;
}

// March function and its derivative with respect to r.
double march(double r, double chi, double* dr = nullptr) {
  // chi is the squared cosine of the angle to the axis. With r = 0.5, chi = 1 gives u = 0.25 and a
  // factor of 8, while chi = 0 gives u = 2 and 0.354; r = 1 gives 1 at any angle. The absolute
  // value keeps a chi rounded just above 1 from making the second term negative.
  const double u = r * r * chi + std::abs(1.0 - chi) / r;
  if (dr) *dr = -1.5 * (2.0 * r * chi - std::abs(1.0 - chi) / (r * r)) / std::pow(u, 2.5);
  return std::pow(u, -1.5);
}

// Indices transform as a row vector, so the sum runs over the rows of R; using R times h would
// apply the transposed operation.
std::array<double, 3> row_times(const std::array<double, 3>& h, const std::array<std::array<int, 3>, 3>& R) {
  std::array<double, 3> out{};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c] += h[r] * R[r][c];
  return out;
}

// The equivalents R H of the reduced set (their negatives give the same angles).
std::vector<std::array<double, 3>> equivalents(job::Refinement_Job& J, int phase, const std::array<double, 3>& H) {
  const auto& g = J.Control.Phase_Space_Groups(phase);
  // A positive Nsym takes precedence over the group's own count. The lower limit of 1 keeps the
  // list from being empty, since callers divide by its size.
  const int n = std::clamp(J.Control.Phase_Flags(phase).Nsym > 0 ? J.Control.Phase_Flags(phase).Nsym : g.Num_Ops, 1, 96);
  std::vector<std::array<double, 3>> out;
  for (int k = 0; k < n; ++k) out.push_back(row_times(H, g.Ops[static_cast<std::size_t>(k)].Rotation));
  return out;
}

double cos2_angle(const std::array<double, 3>& H, const Metric_Type& g, const std::array<double, 3>& n) {
  const double hh = dot_metric(H, g, H), nn = dot_metric(n, g, n);
  // A vector of zero length has no direction; it counts as parallel to the axis, which avoids 0/0.
  if (hh <= 0.0 || nn <= 0.0) return 1.0;
  const double hn = dot_metric(H, g, n);
  return hn * hn / (hh * nn);
}

// First axis of the phase, used by models 0 and 1; the multi-axial models read their directions
// from Pref_Axes.
std::array<double, 3> pref_dir(job::Refinement_Job& J, int phase, int pattern) {
  return {J.Reader.Pref_Axis(phase, pattern, 1, 1), J.Reader.Pref_Axis(phase, pattern, 1, 2),
          J.Reader.Pref_Axis(phase, pattern, 1, 3)};
}

// The whole multiplier, as the shift rule applies it (its sign alone would be no derivative
// by the parameter where its places differ in size: a plainly wrong result).
void add_deriv(job::Refinement_Job& J, int num, double code, double value) {
  // A number of 0 means not refined and is skipped. The value is added, not assigned, because
  // several parameters may share one number: code -0.5 with value 4 adds -2.
  if (num > 0 && num <= static_cast<int>(J.Arrays.DERIV.size())) J.Arrays.DERIV(num) += code * value;
}

// Preferred orientation: the factor P, and when wanted the derivatives of P (relative: d P / P
// is formed by the caller) with respect to Pref1, Pref2 and the axes' r and fraction.
struct PO_Result {
  double P = 1.0;
  bool active = false;
  double dG1 = 0.0, dG2 = 0.0;
  // Filled by the multi-axial models only; left empty, they make the axis loop of common_derivs do
  // nothing.
  std::vector<double> dR, dF;
};

PO_Result pref_orient(job::Refinement_Job& J, int pattern, int phase, const std::array<double, 3>& H,
                      const Metric_Type& metric, double sin2, int kind /*0 2theta 1 tof 2 ed*/) {
  PO_Result r;
  const int nori = J.Control.Nor(pattern);
  const double G1 = J.Control.Phase_Pattern_Params.Value(phase, Slot_Pref1, pattern);
  const double G2 = J.Control.Phase_Pattern_Params.Value(phase, Slot_Pref2, pattern);
  const bool refined = J.Control.Phase_Pattern_Params.Num(phase, Slot_Pref1, pattern) != 0 ||
                       J.Control.Phase_Pattern_Params.Num(phase, Slot_Pref2, pattern) != 0;
  // With both parameters zero and not refined P stays 1. For 2theta and TOF, models 2 and 3 are
  // excluded because they take their parameters from the axes, so zeros here say nothing. The test
  // precedes the model checks, so a kind 2 pattern without texture does not stop the run, whatever
  // its model.
  if ((nori < 2 || kind == 2) && !refined && std::abs(G1) < 1e-7 && std::abs(G2) < 1e-7) return r;
  if (kind == 2 && nori == 2) Write_Message_Stop(J, " P.Orient. Model not available ", true);
  if (kind == 1 && nori == 3) Write_Message_Stop(J, " Illegal value of NORI for TOF ", true);
  // Model 3 (the azimuthal integration) is a model of 2theta patterns only.
  if (nori < 0 || nori > 3 || (kind == 2 && nori == 3)) Write_Message_Stop(J, " Illegal value of NORI  ", true);
  r.active = true;
  const auto n = pref_dir(J, phase, pattern);
  if (nori == 0) {
    const double chi = cos2_angle(H, metric, n);
    // a2 is the squared angle to the axis in radians: chi = 0.5 gives (pi/4)^2 = 0.617. Near 90
    // degrees the quotient would divide by zero, so a constant takes its place.
    const double a2 = std::abs(chi) >= 1e-8 ? std::pow(std::atan(std::sqrt(std::abs((1.0 - chi) / chi))), 2)
                                            : 2.4674013;
    const double e = std::exp(G1 * a2);
    // G2 is the untextured share: G2 = 1 gives P = 1 whatever G1 is.
    r.P = G2 + (1.0 - G2) * e;
    r.dG1 = (1.0 - G2) * a2 * e;
    r.dG2 = 1.0 - e;
    return r;
  }
  if (nori == 1) {
    double mean = 0.0, dmean = 0.0;
    // Equivalents of one powder line can lie at different angles to the axis, so the March
    // function is averaged over them; kind 2 uses the given indices alone.
    const auto eq = kind == 2 ? std::vector<std::array<double, 3>>{H} : equivalents(J, phase, H);
    for (const auto& h : eq) {
      double d = 0.0;
      mean += march(G1, cos2_angle(h, metric, n), &d);
      dmean += d;
    }
    mean /= static_cast<double>(eq.size());
    dmean /= static_cast<double>(eq.size());
    r.P = G2 + (1.0 - G2) * mean;
    r.dG1 = (1.0 - G2) * dmean;
    r.dG2 = 1.0 - mean;
    return r;
  }
  // Multi-axial models: the mean of the March function of each axis over the equivalents.
  const Pref_Axes_Type& ax = J.Reflections.Pref_Axes(phase, pattern);
  const int nax = static_cast<int>(ax.Axes.size());
  // No axis: no texture (P = 1). P = 0 would give the phase no intensity at all and the
  // derivatives, divided by P, no value.
  if (nax < 1) {
    r.active = false;
    return r;
  }
  const auto eq = equivalents(J, phase, H);
  // Model 2 makes a single pass with chi unchanged; model 3 makes at least one, so cnt cannot be
  // zero.
  const int nint = nori == 3 ? std::max(ax.N_Int, 1) : 1;
  std::vector<double> m(static_cast<std::size_t>(nax)), dm(static_cast<std::size_t>(nax));
  double fsum = 0.0;
  for (int j = 0; j < nax; ++j) {
    const Pref_Axis_Type& a = ax.Axes[static_cast<std::size_t>(j)];
    double mean = 0.0, dmean = 0.0;
    for (const auto& h : eq) {
      const double chi = cos2_angle(h, metric, a.Dir);
      for (int k = 1; k <= nint; ++k) {
        double c = chi;
        if (nori == 3) {
          const double sp = std::sin(2.0 * M_PI * k / nint);
          // sin2 must be sin^2(theta) here. The steps go round the full circle: with nint = 4, sp
          // * sp takes the values 1, 0, 1, 0.
          c = chi * sin2 + std::abs(1.0 - chi) * std::abs(1.0 - sin2) * sp * sp;
        }
        double d = 0.0;
        mean += march(a.R, c, &d);
        dmean += d;
      }
    }
    const double cnt = static_cast<double>(eq.size()) * nint;
    m[static_cast<std::size_t>(j)] = mean / cnt;
    dm[static_cast<std::size_t>(j)] = dmean / cnt;
    if (j < nax - 1) fsum += a.Fraction;
  }
  r.P = 0.0;
  r.dR.resize(static_cast<std::size_t>(nax));
  r.dF.resize(static_cast<std::size_t>(nax));
  for (int j = 0; j < nax; ++j) {
    // The last axis takes what the others leave, and its own Fraction is not read: 0.5 and 0.2
    // before it give 0.3. A single axis therefore has weight 1.
    const double f = j < nax - 1 ? ax.Axes[static_cast<std::size_t>(j)].Fraction : 1.0 - fsum;
    r.P += f * m[static_cast<std::size_t>(j)];
    r.dR[static_cast<std::size_t>(j)] = f * dm[static_cast<std::size_t>(j)];
    // Raising one fraction lowers the last by as much, hence the difference; the last entry is 0.
    r.dF[static_cast<std::size_t>(j)] = m[static_cast<std::size_t>(j)] - m[static_cast<std::size_t>(nax - 1)];
  }
  return r;
}

// Scales DERIV by the correction, then adds the derivatives common to the three routines (the
// overall displacement factor and preferred orientation). L is the corrected intensity.
bool derivatives_wanted(job::Refinement_Job& J, int deriv) { return deriv != 0 && J.Control.Nref_Par > 0 && J.Arrays.DERIV.size() > 0; }

void scale_deriv(job::Refinement_Job& J, double corr) {
  const int n = std::min<int>(J.Control.Nref_Par, static_cast<int>(J.Arrays.DERIV.size()));
  // First half of the product rule: d(V * corr) = corr * dV + V * dcorr. The second half is added
  // afterwards by add_deriv.
  for (int k = 1; k <= n; ++k) J.Arrays.DERIV(k) *= corr;
}

// Takes the corrected intensity L; multiplying by dP / P replaces the factor P in it by its
// derivative. s2 is the square of sin(theta)/lambda, not of sin(theta).
void common_derivs(job::Refinement_Job& J, int pattern, int phase, double s2, const PO_Result& po, double L) {
  add_deriv(J, J.Control.Phase_Pattern_Params.Num(phase, Slot_Bov, pattern),
            J.Control.Phase_Pattern_Params.Code(phase, Slot_Bov, pattern), -2.0 * s2 * L);
  if (!po.active || po.P == 0.0) return;
  add_deriv(J, J.Control.Phase_Pattern_Params.Num(phase, Slot_Pref1, pattern),
            J.Control.Phase_Pattern_Params.Code(phase, Slot_Pref1, pattern), po.dG1 * L / po.P);
  add_deriv(J, J.Control.Phase_Pattern_Params.Num(phase, Slot_Pref2, pattern),
            J.Control.Phase_Pattern_Params.Code(phase, Slot_Pref2, pattern), po.dG2 * L / po.P);
  const Pref_Axes_Type& ax = J.Reflections.Pref_Axes(phase, pattern);
  for (std::size_t j = 0; j < po.dR.size() && j < ax.Axes.size(); ++j) {
    const Pref_Axis_Type& a = ax.Axes[j];
    if (a.R_Num > 0) add_deriv(J, a.R_Num, a.R_Sign, po.dR[j] * L / po.P);
    // The last fraction follows from the others and is no parameter of its own.
    if (j + 1 < ax.Axes.size()) add_deriv(J, a.Fraction_Num, a.Fraction_Sign, po.dF[j] * L / po.P);
  }
}

// Stores CORR, multiplies V by it and, when derivatives are wanted, scales DERIV and adds the
// common derivatives; tells whether derivatives are wanted.
bool apply_correction(job::Refinement_Job& J, int p, int n, int phase, double s2, const PO_Result& po, double corr,
                      double& V, int deriv) {
  // CORR and V are updated even when no derivatives are wanted; only the steps after the test
  // depend on that.
  J.Arrays.CORR(n, p) = corr;
  V *= corr;
  if (!derivatives_wanted(J, deriv)) return false;
  scale_deriv(J, corr);
  common_derivs(J, p, phase, s2, po, V);
  return true;
}

}  // namespace

double Pref_Orient_Factor(job::Refinement_Job& J, int pattern, int phase, const std::array<double, 3>& H,
                          const Metric_Type& metric, double sin2, bool energy) {
  // The flag takes precedence over Uni; sin2 matters only to model 3.
  return pref_orient(J, pattern, phase, H, metric, sin2, energy ? 2 : J.Control.Uni(pattern) == 1 ? 1 : 0).P;
}

// Two different squares come in: s2 is (sin(theta)/lambda)^2 for the displacement factor, w is
// sin^2(theta) for texture and roughness. Exchanging them gives plausible but wrong intensities.
void Calc_Pref_Orient(job::Refinement_Job& J, int pattern, int wave, int n, int phase, double inv_d2, double s2,
                      const std::array<double, 3>& H, const Metric_Type& metric, double w,
                      double& V, int deriv) {
  (void)inv_d2;
  const int p = pattern;
  const PO_Result po = pref_orient(J, p, phase, H, metric, w, 0);
  const double Bov = J.Control.Phase_Pattern_Params.Value(phase, Slot_Bov, p);
  // With Bov = 1 and s2 = 0.25 the factor is exp(-0.5) = 0.607. The 2 is there because the
  // intensity goes with the square of the amplitude.
  const double temp = std::exp(-2.0 * Bov * s2);
  // Surface roughness, tau = Tau / sin(theta).
  double SR = 1.0, tau = 0.0;
  const int more = J.Reader.Pattern_More(p), job = J.Control.Job(p), ilo = J.Control.Ilo(p);
  const bool rough = (more == 1 || more == 3) && (job == 0 || job == 2) &&
                     (ilo == 0 || ilo == 3 || ilo == -1 || ilo == -2);
  const double P0 = J.Control.Pattern_Params.Value(10, p), Cp = J.Control.Pattern_Params.Value(11, p),
               Tau = J.Control.Pattern_Params.Value(12, p);
  if (rough && w > 0.0) {
    tau = Tau / std::sqrt(w);
    // With P0 = 0, Cp = 0.5, Tau = 0.1 and w = 0.25, tau is 0.2 and SR = 1 - 0.5 * 0.2 * 0.8 =
    // 0.92.
    SR = 1.0 - P0 - Cp * tau * (1.0 - tau);
  }
  const double wi = wave == 2 ? std::abs(J.Control.Ratio(p)) : 1.0;
  if (!apply_correction(J, p, n, phase, s2, po, po.P * temp * SR * wi, V, deriv)) return;
  const double L = V;
  // The first wavelength has the fixed weight 1, so only the second contributes to the ratio's
  // derivative.
  if (wave == 2 && wi != 0.0) add_deriv(J, J.Control.Pattern_Params.Num(13, p), J.Control.Pattern_Params.Code(13, p), L / wi);
  if (rough && SR != 0.0) {
    add_deriv(J, J.Control.Pattern_Params.Num(10, p), J.Control.Pattern_Params.Code(10, p), -L / SR);
    add_deriv(J, J.Control.Pattern_Params.Num(11, p), J.Control.Pattern_Params.Code(11, p), -tau * (1.0 - tau) * L / SR);
    add_deriv(J, J.Control.Pattern_Params.Num(12, p), J.Control.Pattern_Params.Code(12, p),
              -Cp * (1.0 - 2.0 * tau) / std::sqrt(w) * L / SR);
  }
}

void Calc_Pref_Orient_TOF(job::Refinement_Job& J, int pattern, int n, int phase, double inv_d2, double s2,
                          const std::array<double, 3>& H, const Metric_Type& metric, double& V,
                          int deriv) {
  (void)inv_d2;
  const int p = pattern;
  const PO_Result po = pref_orient(J, p, phase, H, metric, 0.0, 1);
  const double temp = std::exp(-2.0 * J.Control.Phase_Pattern_Params.Value(phase, Slot_Bov, p) * s2);
  // REFS(n,4,p) must already hold d for this reflection; the wavelength, and with it absorption
  // and extinction, comes from it by Bragg's law.
  const double d = J.Arrays.REFS(n, 4, p);
  const double two_sin = J.Control.Pattern_Params.Value(Slot_Lambda, p);
  const double lambda = d * two_sin;
  // Absorption.
  constexpr int Slot_Abs1 = 41, Slot_Abs2 = 42, Slot_ExtTOF = 17;
  const double abs1 = J.Control.Phase_Pattern_Params.Value(phase, Slot_Abs1, p);
  const double abs2 = J.Control.Phase_Pattern_Params.Value(phase, Slot_Abs2, p);
  const double x = abs1 * lambda;
  // dA2 stays 0 except in model 1, the only one that uses ABS2.
  double A = 1.0, dA1 = 0.0, dA2 = 0.0;  // derivatives of A with respect to ABS1, ABS2
  const auto coeff = [&](int i) { return J.Reflections.Absorption_Coeffs(i, p); };
  switch (J.Control.Iabscor(p)) {
    case 1: {
      const double mu = abs1 * lambda + abs2;
      double dmu = 0.0;
      if (mu <= 0.001) {
        // Series of the closed form below, which loses digits by cancellation at small mu and is
        // 0/0 at mu = 0. At mu = 0.001 it gives 0.9990007. A negative mu also takes this branch.
        A = 1.0 - mu * (1.0 - 2.0 * mu / 3.0);
        dmu = -1.0 + 4.0 * mu / 3.0;
      } else {
        A = (1.0 - std::exp(-2.0 * mu)) / (2.0 * mu);
        dmu = std::exp(-2.0 * mu) / mu - A / mu;
      }
      // mu is abs1 * lambda + abs2, so the chain rule gives the factor lambda for ABS1 and 1 for
      // ABS2.
      dA1 = dmu * lambda, dA2 = dmu;
      break;
    }
    case 2:
      A = std::exp(-(coeff(1) + coeff(2) * x) * x);
      dA1 = -A * (coeff(1) + 2.0 * coeff(2) * x) * lambda;
      break;
    case 3:
      A = std::exp(-x);
      dA1 = -A * lambda;
      break;
    case 4:
      if (x < 3.0) {
        // Same two-range form as model 4 of Calc_LP_Absorption, with x in place of mur. The
        // coefficients are read per pattern from Absorption_Coeffs, which must be filled
        // beforehand.
        const double poly = ((coeff(6) * x + coeff(5)) * x + coeff(4)) * x + coeff(3);
        const double dpoly = (3.0 * coeff(6) * x + 2.0 * coeff(5)) * x + coeff(4);
        A = std::exp(-x * poly);
        dA1 = -A * (poly + x * dpoly) * lambda;
      } else {
        const double c0 = coeff(10), c1 = coeff(7), c2 = coeff(8), c3 = coeff(9);
        const double base = 1.0 + (x - 3.0) * c2;
        A = c0 + (c1 - c0) / std::pow(base, c3);
        dA1 = -(c1 - c0) * c3 * c2 / std::pow(base, c3 + 1.0) * lambda;
      }
      break;
    default: break;
  }
  // Extinction (Sabine): Bragg and Laue parts weighted by sin^2 and cos^2 of the bank angle.
  const double gext = J.Control.Phase_Pattern_Params.Value(phase, Slot_ExtTOF, p);
  double E = 1.0, dE = 0.0;
  // At 0 or below E stays 1 and dE 0, so the parameter gets no derivative until its value is
  // positive.
  if (gext > 0.0) {
    const double vol = J.Setup.Phase_Cell_Volume(phase, p);  // the phase's cell in this pattern
    // y is gext times q, so q is also dy/dgext and turns the derivatives by y into dE at the end.
    const double q = J.Arrays.FF(n, p) * (lambda / vol) * (lambda / vol);
    const double y = gext * q;
    const double EB = 1.0 / std::sqrt(1.0 + y), dEB = -0.5 * EB / (1.0 + y);
    double EL, dEL;
    if (y < 1.0) {
      // The Laue series with its y^4 term, as published: without it the factor falls short by
      // up to 0.036 near y = 1.
      EL = 1.0 - y / 2.0 + y * y / 4.0 - 5.0 * y * y * y / 48.0 + 7.0 * y * y * y * y / 192.0;
      dEL = -0.5 + y / 2.0 - 15.0 * y * y / 48.0 + 28.0 * y * y * y / 192.0;
    } else {
      const double u = 1.0 / y;
      const double pre = std::sqrt(2.0 / (M_PI * y));
      const double ser = 1.0 - u / 8.0 - 3.0 * u * u / 128.0 - 15.0 * u * u * u / 1024.0;
      const double dser_du = -1.0 / 8.0 - 6.0 * u / 128.0 - 45.0 * u * u / 1024.0;
      EL = pre * ser;
      // Product rule: the first term comes from pre, which goes as y^(-1/2), the second from the
      // series in u, with du/dy = -u^2.
      dEL = -0.5 * EL / y + pre * dser_du * (-u * u);
    }
    // two_sin is 2 sin(theta), so this is sin^2(theta). In exact backscattering two_sin is 2 and
    // only the Bragg part remains.
    const double sb2 = two_sin * two_sin / 4.0;
    E = EL * (1.0 - sb2) + EB * sb2;
    dE = (dEL * (1.0 - sb2) + dEB * sb2) * q;
  }
  if (!apply_correction(J, p, n, phase, s2, po, po.P * A * E * temp, V, deriv)) return;
  const double L = V;
  // Dividing by A takes it out of L so that its derivative can replace it; a vanished A would give
  // no finite value, and its terms are left out.
  if (A != 0.0) {
    add_deriv(J, J.Control.Phase_Pattern_Params.Num(phase, Slot_Abs1, p), J.Control.Phase_Pattern_Params.Code(phase, Slot_Abs1, p), dA1 * L / A);
    add_deriv(J, J.Control.Phase_Pattern_Params.Num(phase, Slot_Abs2, p), J.Control.Phase_Pattern_Params.Code(phase, Slot_Abs2, p), dA2 * L / A);
  }
  if (E != 0.0)
    add_deriv(J, J.Control.Phase_Pattern_Params.Num(phase, Slot_ExtTOF, p), J.Control.Phase_Pattern_Params.Code(phase, Slot_ExtTOF, p), dE * L / E);
}

// Only texture and displacement apply here. Both derivatives are added inside apply_correction, so
// its result is not needed.
void Calc_Pref_Orient_ED(job::Refinement_Job& J, int pattern, int phase, int n, double inv_d2, double s2,
                         const std::array<double, 3>& H, const Metric_Type& metric, double& V,
                         int deriv) {
  (void)inv_d2;
  const PO_Result po = pref_orient(J, pattern, phase, H, metric, 0.0, 2);
  const double temp = std::exp(-2.0 * J.Control.Phase_Pattern_Params.Value(phase, Slot_Bov, pattern) * s2);
  apply_correction(J, pattern, n, phase, s2, po, po.P * temp, V, deriv);
}

}  // namespace tavrel
