// Anisotropic strain and size broadening and hkl-dependent peak shifts of one reflection of a
// phase: the models selected by the phase's switches, with their derivatives with respect to
// the model parameters. The strain parameters are the phase slots 18..32, the size parameters
// 51..59, Shift1 slot 38 and the shift-model coefficients 64..84.
//
// gstar is the symmetric reciprocal metric G* (both callers build it so): the scalar product of
// two reciprocal vectors is sum_ij G*_ij h_i a_j.
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reflections/broadening.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"

namespace tavrel {

namespace {

// Turns the indices of one reflection into a strain variance, a Lorentzian size term or a peak
// shift, each with its derivatives for the least-squares fit. The three entry points at the end
// read the phase's switches, pick one model and read its parameters from the job. The size and
// strain paths share the harmonic lists, and the strain and shift paths share the quartic
// monomials. The position of a term in such a list decides which parameter multiplies it and which
// element of deriv it fills. Helpers write only the elements their model uses, so the entry points
// zero the outputs first.
constexpr double deg = 3.14159265358979323846 / 180.0;

double par(job::Refinement_Job& J, int phase, int slot, int pattern) {
  return J.Control.Phase_Pattern_Params.Value(phase, slot, pattern);
}

// Scalar product H.G*.A of two reciprocal vectors.
double metric_dot(const Metric3& g, double h, double k, double l, double a1, double a2, double a3) {
  // Only the upper triangle of G* is read, and each off-diagonal element multiplies both mixed
  // products. With A = H the cross term becomes 2 G*_12 h k, so the same function would also give
  // q.
  return g[0][0] * h * a1 + g[1][1] * k * a2 + g[2][2] * l * a3 +
         g[0][1] * (h * a2 + k * a1) + g[0][2] * (h * a3 + l * a1) + g[1][2] * (k * a3 + l * a2);
}

// |cos| of the angle between H and an axis kept as (a1, a2, a3, A.G*.A).
double axis_cosine(const Metric3& g, double h, double k, double l, double q,
                   const ksx::Array<double, 2>& axis, int phase) {
  // The fourth axis element must be kept in step with the first three, or the result is no longer
  // a cosine. For G* = 0.01 times the unit matrix, H = (1,1,0) and axis (1,0,0): f = 0.01, q =
  // 0.02, aa = 0.01, and the cosine is 0.7071. A null axis or reflection gives 0 instead of a
  // division by zero.
  const double aa = axis(4, phase);
  if (!(q > 0.0) || !(aa > 0.0)) return 0.0;
  const double f = metric_dot(g, h, k, l, axis(1, phase), axis(2, phase), axis(3, phase));
  // The absolute value gives H and -H the same result. Rounding can lift the quotient slightly
  // above 1, which is why the callers take the absolute value of 1 - c*c before its square root.
  return std::abs(f) / std::sqrt(q * aa);
}

// ---- Spherical harmonics of a unit vector (unnormalised) ----
enum Harm {
  Y00, Y20, Y40, Y60, Y21p, Y21m, Y22p, Y22m, Y42p, Y42m, Y44p, Y44m, Y64p, Y64m, Y43p, Y43m,
  Y63m, Y66p, Y66m, K00, K41, K61, K62, K81
};

// The polynomials mix powers of different degree, so they hold only for a vector of length 1. On
// the polar axis (z = 1) Y20, Y40 and Y60 are all 1 and the functions with an x or y factor
// vanish. At (1,0,0) Y20 is -0.5 and Y22p is 1.
double harmonic(Harm n, double x, double y, double z) {
  const double z2 = z * z;
  const double y22p = x * x - y * y, y22m = 2.0 * x * y;
  // Angle doubling: y22p and y22m are the real and imaginary parts of (x + iy)^2, and squaring
  // that number again gives the fourfold pair without trigonometric calls.
  const double y44p = y22p * y22p - y22m * y22m, y44m = 2.0 * y22p * y22m;
  const double x4 = x * x * x * x, y4 = y * y * y * y, zz4 = z2 * z2;
  const double x6 = x4 * x * x, y6 = y4 * y * y, z6 = zz4 * z2;
  switch (n) {
    case Y00: return 1.0;
    case Y20: return (3.0 * z2 - 1.0) / 2.0;
    case Y40: return (35.0 * zz4 - 30.0 * z2 + 3.0) / 8.0;
    case Y60: return (231.0 * z6 - 315.0 * zz4 + 105.0 * z2 - 5.0) / 16.0;
    case Y21p: return 2.0 * x * z;
    case Y21m: return 2.0 * y * z;
    case Y22p: return y22p;
    case Y22m: return y22m;
    case Y42p: return 0.77778 * (7.0 * z2 - 1.0) * y22p;
    case Y42m: return 0.77778 * (7.0 * z2 - 1.0) * y22m;
    case Y44p: return y44p;
    case Y44m: return y44m;
    case Y64p: return 0.81675 * (11.0 * z2 - 1.0) * y44p;
    case Y64m: return 0.81675 * (11.0 * z2 - 1.0) * y44m;
    case Y43p: return 3.0792 * x * (x * x - 3.0 * y * y) * z;
    case Y43m: return 3.0792 * y * (3.0 * x * x - y * y) * z;
    case Y63m: return 1.41685 * y * (3.0 * x * x - y * y) * (11.0 * z2 - 3.0) * z;
    case Y66p: return y22p * (x4 - 14.0 * x * x * y * y + y4);
    case Y66m: return 2.0 * x * y * (3.0 * (x4 + y4) - 10.0 * x * x * y * y);
    case K00: return 1.0;
    case K41: return 2.5 * (x4 + y4 + zz4) - 1.5;
    case K61: return 21.65625 * (x6 + y6 + z6) + 8.4375 - 29.53125 * (x4 + y4 + zz4);
    case K62:
      return 10.392304 * (x4 * y * y - x * x * y4 + y4 * z2 - y * y * zz4 + zz4 * x * x - z2 * x4);
    case K81: {
      const double s8 = x4 * x4 + y4 * y4 + zz4 * zz4;
      return (97.5 * s8 - 17.5 - 182.0 * (x6 + y6 + z6) + 105.0 * (x4 + y4 + zz4)) / 3.0;
    }
  }
  return 0.0;
}

// Harmonics of a Laue class index in slot order (empty outside the list).
const std::vector<Harm>& laue_harmonics(int laue) {
  // The order inside each list is the order of the refined coefficients: moving an entry would
  // attach a stored parameter to another function. The longest list, mono, has nine entries and
  // just fills the nine derivatives of the size term. The lists are static because the function
  // returns references to them.
  static const std::vector<Harm> none, tri{Y00, Y20, Y21p, Y21m, Y22p, Y22m},
      mono{Y00, Y20, Y22p, Y22m, Y40, Y42p, Y42m, Y44p, Y44m}, ortho{Y00, Y20, Y22p, Y40, Y42p, Y44p},
      tet4m{Y00, Y20, Y40, Y44p, Y44m, Y60, Y64p, Y64m}, tet4mmm{Y00, Y20, Y40, Y44p, Y60, Y64p},
      trig3{Y00, Y20, Y40, Y43p, Y43m}, trig3m{Y00, Y20, Y40, Y43m, Y60, Y63m, Y66p},
      hex6m{Y00, Y20, Y40, Y60, Y66p, Y66m}, hex6mmm{Y00, Y20, Y40, Y60, Y66p},
      cub_m3{K00, K41, K61, K62, K81}, cub_m3m{K00, K41, K61, K81};
  switch (laue) {
    case 1: return tri;
    // Both monoclinic settings share one list, written for a unique axis along z. For the setting
    // with y unique the caller asks harmonic_values to permute the vector instead.
    case 2: case -2: return mono;
    case 3: return ortho;
    case 4: return tet4m;
    case 5: return tet4mmm;
    case 6: case 8: return trig3;
    case 7: case 9: case 10: return trig3m;
    case 11: return hex6m;
    case 12: return hex6mmm;
    case 13: return cub_m3;
    case 14: return cub_m3m;
    default: return none;
  }
}

// Unit vector of the reflection in the Cartesian frame of the phase's cell.
std::array<double, 3> unit_cartesian(job::Refinement_Job& J, int phase, double h, double k, double l, double q) {
  // Dividing by sqrt(q) yields unit length only if q is H.G*.H for this same reflection and cell.
  // For q not above zero the null vector comes back, so callers test q first.
  const std::array<double, 3> c = KSX_Crystal_Metrics::cart_vector("r", {h, k, l}, J.Control.Phase_Cells(phase));
  const double s = q > 0.0 ? 1.0 / std::sqrt(q) : 0.0;
  return {c[0] * s, c[1] * s, c[2] * s};
}

// Harmonic values Y_m(u) of a list; polar_y evaluates each with (z, x, y) for (x, y, z).
std::vector<double> harmonic_values(const std::vector<Harm>& list, std::array<double, 3> u,
                                    bool polar_y) {
  if (polar_y) u = {u[2], u[0], u[1]};
  std::vector<double> y;
  y.reserve(list.size());
  for (Harm n : list) y.push_back(harmonic(n, u[0], u[1], u[2]));
  return y;
}

// ---- Strain ----

double strain_unit(job::Refinement_Job& J, int pattern) {
  // The factor brings the strain variance to the units of the pattern's abscissa, chosen by Uni.
  // For Uni = 1 it grows with the square of Dtt1_Total: 1000 gives 1.0e6 * 2.5e-9 = 0.0025.
  switch (J.Control.Uni(pattern)) {
    case 0: return 0.00018203743;
    case 1: return J.Reader.Dtt1_Total(pattern) * J.Reader.Dtt1_Total(pattern) * 2.5e-9;
    case 2: return J.Control.Pattern_Params.Value(2, pattern) * 1.0e-8;
    default: return 0.0;
  }
}

// Trigonal threefold term of the -3 R and -3m R classes. With the -k^3 l / 1.5 it is invariant
// under (h,k,l) -> (k,-h-k,l); without it equivalent reflections would get different widths and
// the term would depend on which of them the reflection list holds.
double trigonal_threefold(double h, double k, double l) {
  return h * h * k * l - h * k * k * l + (h * h * h * l - k * k * k * l) / 1.5;
}

// Monomials of the quartic strain form of a Laue class.
std::vector<double> quartic_monomials(int laue, double h, double k, double l) {
  const double h2 = h * h, k2 = k * k, l2 = l * l;
  // P is the hexagonal in-plane form, equal for equivalent reflections: (1,1,0) gives 3 and
  // (2,-1,0) gives 4 - 2 + 1 = 3.
  const double P = h2 + h * k + k2;
  switch (laue) {
    case 1:
      // These fifteen terms are the longest list and fill the strain derivative array exactly. In
      // the shift model they take the last fifteen of its 21 elements.
      return {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h2 * k * l, h * k2 * l,
              h * k * l2, h2 * h * k, h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l};
    case 2:
      return {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k2 * l, h2 * h * l,
              h * l2 * l};
    case -2:
      return {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2, h * k * l2, h2 * h * k,
              h * k2 * k};
    case 3: return {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2};
    case 4: case 5: return {h2 * h2 + k2 * k2, l2 * l2, h2 * k2, (h2 + k2) * l2};
    case 6: case 7: return {P * P, l2 * l2, P * l2, trigonal_threefold(h, k, l)};
    case 8: case 9: case 10: case 11: case 12: return {P * P, l2 * l2, P * l2};
    case 13: case 14: return {h2 * h2 + k2 * k2 + l2 * l2, h2 * k2 + h2 * l2 + k2 * l2};
    default: return {};
  }
}

// Variance of 1/d^2 from correlated fluctuations of the cell constants.
void cell_fluctuation(job::Refinement_Job& J, int pattern, int phase, double h, double k, double l, double q, double w,
                      double& value, std::array<double, 15>& deriv) {
  // S counts the parameters from 1, so S(m) belongs to deriv[m - 1]. The same convention holds in
  // the other functions that define an S or D helper.
  auto S = [&](int m) { return par(J, phase, Slot_Str1 + m - 1, pattern); };
  auto cell = [&](int i) { return J.Control.Cell_Constants(phase, i, pattern); };
  std::vector<double> sig, g;
  std::vector<std::array<int, 3>> corr;  // (i, j, slot of the angle), indices from 0
  const int laue = J.Control.Phase_Flags(phase).Laue;
  if (laue >= 6 && laue <= 12) {
    const double a = cell(1), c = cell(3);
    sig = {S(1), S(2)};
    // With a = b, 1/d^2 = 4 (h^2 + hk + k^2) / (3 a^2) + l^2 / c^2, and these are its derivatives
    // with respect to a and c. Only two widths and one correlation angle, S(3), are then needed.
    g = {-8.0 * (h * h + h * k + k * k) / (3.0 * a * a * a), -2.0 * l * l / (c * c * c)};
    corr = {{0, 1, 3}};
  } else {
    const double a = cell(1), b = cell(2), c = cell(3), beta = cell(5) * deg;
    const double cb = std::cos(beta), sb2 = std::sin(beta) * std::sin(beta);
    // X is the h-l part of 1/d^2 before the division by sin^2(beta). The derivative with respect
    // to beta needs it separately, because beta occurs both in its cross term and in that divisor.
    const double X = h * h / (a * a) + l * l / (c * c) - 2.0 * h * l * cb / (a * c);
    sig = {S(1), S(2), S(3), S(4)};
    // d(1/d^2)/d(beta) per degree, the exact derivative: the form 2 (k^2/b^2 + hl/(ac) - Q) / tan(beta)
    // carries a stray cos(beta) on its hl term and would give beta a wrong sensitivity.
    const double g_beta =
        (2.0 * h * l * std::sin(beta) / (a * c) - 2.0 * X * cb / std::sin(beta)) / sb2 * deg;
    g = {(-2.0 * h * h / (a * a * a) + 2.0 * h * l * cb / (a * a * c)) / sb2,
         -2.0 * k * k / (b * b * b),
         (-2.0 * l * l / (c * c * c) + 2.0 * h * l * cb / (a * c * c)) / sb2, g_beta};
    corr = {{0, 1, 5}, {0, 2, 6}, {0, 3, 7}, {1, 2, 8}, {1, 3, 9}, {2, 3, 10}};
  }
  if (!(q > 0.0)) return;
  // Dividing by q squared turns the variance of 1/d^2 into a relative one, so w applies alike to
  // low and high angle reflections.
  const double scale = w / (q * q);
  double var = 0.0;
  std::vector<double> dsig(sig.size(), 0.0);
  for (std::size_t i = 0; i < sig.size(); ++i) {
    var += sig[i] * sig[i] * g[i] * g[i];
    dsig[i] += 2.0 * sig[i] * g[i] * g[i];
  }
  for (const auto& [i, j, slot] : corr) {
    // The correlation of two cell constants is refined as the sine of an angle in degrees, which
    // keeps it between -1 and 1 for any parameter value: 30 gives 0.5, and 0 means independent
    // fluctuations. The factor deg in the derivative below makes it a slope per degree.
    const double ang = S(slot) * deg;
    const double gg = g[static_cast<std::size_t>(i)] * g[static_cast<std::size_t>(j)];
    const double si = sig[static_cast<std::size_t>(i)], sj = sig[static_cast<std::size_t>(j)];
    var += 2.0 * std::sin(ang) * si * sj * gg;
    dsig[static_cast<std::size_t>(i)] += 2.0 * std::sin(ang) * sj * gg;
    dsig[static_cast<std::size_t>(j)] += 2.0 * std::sin(ang) * si * gg;
    deriv[static_cast<std::size_t>(slot - 1)] = scale * 2.0 * std::cos(ang) * deg * si * sj * gg;
  }
  // The width derivatives are stored only after the pair loop, since each width occurs in its own
  // square and in one or more pair terms.
  for (std::size_t i = 0; i < sig.size(); ++i) deriv[i] = scale * dsig[i];
  value = scale * var;
}

// Each case fills value and the matching derivatives by hand, so a change to a formula must be
// made in both. A case that breaks early, or a model number without a case, leaves the zeros set
// by STRAIN.
void strain_models(job::Refinement_Job& J, int pattern, int phase, double h, double k, double l, double q,
                   const Metric3& gstar, double w, double& value, std::array<double, 15>& d) {
  auto S = [&](int m) { return par(J, phase, Slot_Str1 + m - 1, pattern); };
  auto cell = [&](int i) { return J.Control.Cell_Constants(phase, i, pattern); };
  const double h2 = h * h, k2 = k * k, l2 = l * l;
  // Models of the form w (S1 v)^2.
  auto single = [&](double v) {
    value = w * (S(1) * v) * (S(1) * v);
    // The slope is proportional to S(1), so at S(1) = 0 the reflection tells the fit nothing about
    // this parameter. A refinement has to begin from a nonzero value.
    d[0] = 2.0 * w * S(1) * v * v;
  };
  if (!(q > 0.0)) return;
  const double a = cell(1), b = cell(2), c = cell(3), gam = cell(6) * deg;
  const double sq = w / (q * q);
  switch (J.Control.Phase_Flags(phase).Strain_Model) {
    // Widths grow with the difference of h^2 and k^2. For a = 4 and (2,0,0), q = 0.25 and v = 2 *
    // 4 / (16 * 0.25) = 2, while (1,1,0) gives 0 and is not broadened.
    case 1: single(2.0 * std::abs(h2 - k2) / (a * a * q)); break;
    case 2: single(2.0 * h2 / (a * a * q)); break;
    case 3: {
      const double t = std::abs(h + k) / (std::cos(gam / 2.0) * a);
      // For gamma = 90 degrees this argument reduces to (h + k)^2 / (a^2 q): (1,1,0) gives 2 and
      // (1,-1,0) gives 0, so the two diagonal directions are told apart.
      single(t * t / (2.0 * q));
      break;
    }
    case 4: {
      const double t1 = std::abs(h + k) / (std::cos(gam / 2.0) * a);
      const double t2 = std::abs(h - k) / (std::sin(gam / 2.0) * b);
      const double t14 = t1 * t1 * t1 * t1, t24 = t2 * t2 * t2 * t2;
      value = sq * (S(1) * S(1) * t14 + S(2) * S(2) * t24) / 16.0;
      d[0] = sq * 2.0 * S(1) * t14 / 16.0;
      d[1] = sq * 2.0 * S(2) * t24 / 16.0;
      break;
    }
    case 5: {
      const double x2 = h2 / (a * a), y2 = k2 / (b * b);
      const double f = 4.0 * sq;
      // S(3) weights the cross term as a correlation does: at 1 the bracket is the perfect square
      // (S1 x2 + S2 y2)^2, at 0 the two contributions add as independent variances. It is used as
      // it stands, without a limit to -1..1.
      value = f * (S(1) * S(1) * x2 * x2 + 2.0 * S(1) * S(2) * S(3) * x2 * y2 + S(2) * S(2) * y2 * y2);
      d[0] = f * (2.0 * S(1) * x2 * x2 + 2.0 * S(2) * S(3) * x2 * y2);
      d[1] = f * (2.0 * S(2) * y2 * y2 + 2.0 * S(1) * S(3) * x2 * y2);
      d[2] = f * 2.0 * S(1) * S(2) * x2 * y2;
      break;
    }
    case 6: {
      const double x2 = h2 / (a * a), y2 = k2 / (b * b), z2 = l2 / (c * c);
      const double f = 4.0 * sq;
      value = f * (S(1) * S(1) * x2 * x2 + S(2) * S(2) * y2 * y2 + S(3) * S(3) * z2 * z2 -
                   2.0 * S(1) * S(2) * x2 * y2 + 2.0 * S(1) * S(3) * x2 * z2);
      d[0] = f * (2.0 * S(1) * x2 * x2 - 2.0 * S(2) * x2 * y2 + 2.0 * S(3) * x2 * z2);
      d[1] = f * (2.0 * S(2) * y2 * y2 - 2.0 * S(1) * x2 * y2);
      d[2] = f * (2.0 * S(3) * z2 * z2 + 2.0 * S(1) * x2 * z2);
      break;
    }
    case 7: {
      const double aa = J.Reader.Strain_Axis(4, phase);
      if (!(aa > 0.0)) break;
      const double F = metric_dot(gstar, h, k, l, J.Reader.Strain_Axis(1, phase), J.Reader.Strain_Axis(2, phase),
                                  J.Reader.Strain_Axis(3, phase));
      // The argument is the squared cosine between H and the strain axis, so the variance follows
      // the fourth power of the cosine. At 45 degrees v = 0.5 and value = 0.25 w S1^2.
      single(F * F / (q * aa));
      break;
    }
    case 8: {
      const double P = h2 + h * k + k2;
      value = sq * (S(1) * S(1) * P * P + 2.0 * S(1) * S(2) * S(3) * P * l2 + S(2) * S(2) * l2 * l2);
      d[0] = sq * (2.0 * S(1) * P * P + 2.0 * S(2) * S(3) * P * l2);
      d[1] = sq * (2.0 * S(2) * l2 * l2 + 2.0 * S(1) * S(3) * P * l2);
      d[2] = sq * 2.0 * S(1) * S(2) * P * l2;
      break;
    }
    case 9: {
      const double n = (h2 + k2 + l2) * (h2 + k2 + l2);
      if (!(n > 0.0)) break;
      value = S(1) + S(2) * l2 * l2 / n + S(3) * (k2 * l2 / n + h2 * k2) + S(4) * h2 * k2 / n;
      d[0] = 1.0;
      d[1] = l2 * l2 / n;
      d[2] = k2 * l2 / n + h2 * k2;
      d[3] = h2 * k2 / n;
      break;
    }
    case 10: {
      const double m[6] = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2};
      const double s1 = S(1), s2 = S(2), s3 = S(3), s4 = S(4), s5 = S(5), s6 = S(6);
      // Three widths, S(1) to S(3), with one correlation factor for each pair, S(4) to S(6). A
      // correlation has a zero derivative as long as either width of its pair is zero, so the
      // widths must be nonzero before it is freed.
      value = sq * (s1 * s1 * m[0] + s2 * s2 * m[1] + s3 * s3 * m[2] + 2 * s1 * s2 * s4 * m[3] +
                    2 * s1 * s3 * s5 * m[4] + 2 * s2 * s3 * s6 * m[5]);
      d[0] = sq * (2 * s1 * m[0] + 2 * s2 * s4 * m[3] + 2 * s3 * s5 * m[4]);
      d[1] = sq * (2 * s2 * m[1] + 2 * s1 * s4 * m[3] + 2 * s3 * s6 * m[5]);
      d[2] = sq * (2 * s3 * m[2] + 2 * s1 * s5 * m[4] + 2 * s2 * s6 * m[5]);
      d[3] = sq * 2 * s1 * s2 * m[3];
      d[4] = sq * 2 * s1 * s3 * m[4];
      d[5] = sq * 2 * s2 * s3 * m[5];
      break;
    }
    case 11: {
      const double m[5] = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h * k * l2};
      const double s1 = S(1), s2 = S(2), s3 = S(3), s4 = S(4), s5 = S(5), s6 = S(6), s7 = S(7),
                   s8 = S(8);
      const double hl = h2 * l2, kl = k2 * l2;
      // The fourth width belongs to an hk term, whose square is h^2 k^2. The monomial m[3]
      // therefore serves both this variance and the correlation of the first two widths, S(5).
      // S(8) couples the third and fourth widths through h k l^2.
      value = sq * (s1 * s1 * m[0] + s2 * s2 * m[1] + s3 * s3 * m[2] + s4 * s4 * m[3] +
                    2 * s1 * s2 * s5 * m[3] + 2 * s1 * s3 * s6 * hl + 2 * s2 * s3 * s7 * kl +
                    2 * s3 * s4 * s8 * m[4]);
      d[0] = sq * (2 * s1 * m[0] + 2 * s2 * s5 * m[3] + 2 * s3 * s6 * hl);
      d[1] = sq * (2 * s2 * m[1] + 2 * s1 * s5 * m[3] + 2 * s3 * s7 * kl);
      d[2] = sq * (2 * s3 * m[2] + 2 * s1 * s6 * hl + 2 * s2 * s7 * kl + 2 * s4 * s8 * m[4]);
      d[3] = sq * (2 * s4 * m[3] + 2 * s3 * s8 * m[4]);
      d[4] = sq * 2 * s1 * s2 * m[3];
      d[5] = sq * 2 * s1 * s3 * hl;
      d[6] = sq * 2 * s2 * s3 * kl;
      d[7] = sq * 2 * s3 * s4 * m[4];
      break;
    }
    default: break;
  }
}

// ---- Shift ----

// Second- and fourth-order monomials of a shift Laue form.
struct Shift_Form {
  std::vector<double> second, fourth;
};

// The mode is the Laue class index offset by 100, with the sign kept for the second monoclinic
// setting. At most six second-order terms come out, which is why the caller can start the
// fourth-order ones at a fixed element 6.
Shift_Form shift_form(int mods, double h, double k, double l) {
  const double h2 = h * h, k2 = k * k, l2 = l * l;
  const double P = h2 + h * k + k2;
  switch (mods) {
    case 101: return {{h2, k2, l2, k * l, h * l, h * k}, quartic_monomials(1, h, k, l)};
    case 102: return {{h2, k2, l2, h * l}, quartic_monomials(2, h, k, l)};
    case -102: return {{h2, k2, l2, h * k}, quartic_monomials(-2, h, k, l)};
    case 103: return {{h2, k2, l2}, quartic_monomials(3, h, k, l)};
    case 104: case 105: return {{h2 + k2, l2}, quartic_monomials(4, h, k, l)};
    case 106: case 107: return {{P, l2}, quartic_monomials(6, h, k, l)};
    case 108: case 109: case 110: case 111: case 112: return {{P, l2}, quartic_monomials(8, h, k, l)};
    case 113: case 114: return {{h2 + k2 + l2}, quartic_monomials(13, h, k, l)};
    default: return {};
  }
}

// n4 = 0 asks for a remainder modulo 0: taken as N - n5 = 0.
bool multiple_of(long n, long m) { return m == 0 ? n == 0 : n % m == 0; }

}  // namespace

void STRAIN(job::Refinement_Job& J, int pattern, int refl, double h, double k, double l, int phase, double& value,
            double q, const Metric3& gstar, std::array<double, 15>& deriv) {
  // The index is tested before anything else is done, so on this exit value and deriv still hold
  // what the caller passed in.
  if (refl > J.Run_Dimensions.MaxREFLX) {
    Write_Message_Stop(J, "  Too many reflections passed to STRAIN!", true);
    return;
  }
  value = 0.0;
  deriv.fill(0.0);
  const double w = strain_unit(J, pattern);
  const int str = J.Control.Phase_Flags(phase).Str;
  const int model = J.Control.Phase_Flags(phase).Strain_Model;
  auto S = [&](int m) { return par(J, phase, Slot_Str1 + m - 1, pattern); };
  if (str == 0) {
    strain_models(J, pattern, phase, h, k, l, q, gstar, w, value, deriv);
    return;
  }
  // Model numbers 0 and -1 are excluded because neither the harmonic nor the quartic lists know
  // them. The same Strain_Model field means a Laue class here but a numbered formula when Str is
  // 0.
  const bool laue_ok = model >= -2 && model <= 14 && model != 0 && model != -1;
  if (str == 4) {
    if (!laue_ok || !(q > 0.0)) return;
    const auto& list = laue_harmonics(model);
    const auto y = harmonic_values(list, unit_cartesian(J, phase, h, k, l, q), model == 2);
    double F = 0.0;
    for (std::size_t m = 0; m < y.size(); ++m) F += S(static_cast<int>(m) + 1) * y[m];
    // The harmonic sum is squared, so the variance cannot be negative for a positive w. All
    // derivatives share the factor F and vanish together when the coefficients are all zero.
    value = w * F * F;
    for (std::size_t m = 0; m < y.size(); ++m) deriv[m] = 2.0 * w * F * y[m];
    return;
  }
  // With Str = 1 and a model outside the Laue list the code does not stop here but goes on to the
  // cell fluctuation form, as for the remaining Str values.
  if (str == 1 && laue_ok) {
    if (!(q > 0.0)) return;
    const auto mono = quartic_monomials(model, h, k, l);
    const double sq = w / (q * q);
    for (std::size_t m = 0; m < mono.size(); ++m) {
      // The quartic form is linear in its parameters: the derivatives do not depend on S, the fit
      // can start from zero, and value can come out negative because nothing bounds it here.
      value += S(static_cast<int>(m) + 1) * mono[m] * sq;
      deriv[m] = sq * mono[m];
    }
    return;
  }
  cell_fluctuation(J, pattern, phase, h, k, l, q, w, value, deriv);
}

void Calc_Aniso_Size(job::Refinement_Job& J, int pattern, int refl, int wave, double h, double k, double l, int phase,
                     double& value, double q, const Metric3& gstar, std::array<double, 9>& deriv) {
  value = 0.0;
  deriv.fill(0.0);
  double w = 0.0;
  switch (J.Control.Uni(pattern)) {
    // For this unit the factor is proportional to the wavelength, so the second wavelength of a
    // doublet gets its own size width.
    case 0: w = 0.036475625 * (wave == 2 ? J.Control.Lambda2(pattern) : J.Control.Lambda1(pattern)); break;
    case 1: w = 0.00063661975 * J.Reader.Dtt1_Total(pattern); break;
    case 2: w = 0.00063661975 * J.Control.Pattern_Params.Value(2, pattern); break;
    default: break;
  }
  auto S = [&](int m) { return par(J, phase, Slot_LorSiz + m - 1, pattern); };
  const int str = J.Control.Phase_Flags(phase).Str;
  const int m = J.Control.Phase_Flags(phase).Size_Model;
  if (!(q > 0.0)) return;
  if (str == 2 || str == 3 || m == 30) {
    // Symmetric tensor divided by q, with the off-diagonal products doubled so that S(4) to S(6)
    // are single tensor components. For (1,1,0) the value is w / q * (S1 + S2 + 2 S6). This branch
    // stands before the test for m = 0, so Str 2 and 3 work without a size model.
    const double mono[6] = {h * h, k * k, l * l, 2 * k * l, 2 * h * l, 2 * h * k};
    for (int j = 0; j < 6; ++j) {
      deriv[static_cast<std::size_t>(j)] = w / q * mono[j];
      value += S(j + 1) * deriv[static_cast<std::size_t>(j)];
    }
    return;
  }
  if (m == 0) return;
  const long ih = std::lround(h), ik = std::lround(k), il = std::lround(l);
  auto one = [&](bool applies) {
    if (!applies) return;
    value = w * S(1);
    deriv[0] = w;
  };
  // Here the coefficients enter linearly, not squared as in the strain harmonics, so the
  // derivatives are just w times the harmonic values.
  auto harmonics = [&](const std::vector<Harm>& list, const std::array<double, 3>& u, bool polar_y) {
    const auto y = harmonic_values(list, u, polar_y);
    for (std::size_t j = 0; j < y.size(); ++j) {
      value += w * S(static_cast<int>(j) + 1) * y[j];
      deriv[j] = w * y[j];
    }
  };
  auto scaled = [&](double u1, double u2, double u3) {
    const double s = 1.0 / std::sqrt(q);
    return std::array<double, 3>{u1 * s, u2 * s, u3 * s};
  };
  // Compares with zero and not with 1, because the remainder of a negative odd index is -1 in C++.
  const auto odd = [](long n) { return n % 2 != 0; };
  switch (m) {
    case 1: case -1: {
      const double c = axis_cosine(gstar, h, k, l, q, J.Reader.Size_Axis, phase);
      // Model 1 uses the cosine and is largest for reflections along the axis; model -1 uses the
      // sine and is largest perpendicular to it.
      const double t = m == 1 ? c : std::sqrt(std::abs(1.0 - c * c));
      value = w * S(1) * t;
      deriv[0] = w * t;
      break;
    }
    case 2: one(ih == 0 && ik == 0 && il != 0); break;
    case 3: one(ih == 0 && il == 0 && ik != 0); break;
    case 4: one(ik == 0 && il == 0 && ih != 0); break;
    case 5: one(ih != 0 && ik != 0 && il == 0); break;
    case 6: one(ih != 0 && ik == 0 && il != 0); break;
    case 7: one(ih == 0 && ik != 0 && il != 0); break;
    // The table of reflection marks may be unallocated; testing empty() first keeps the indexed
    // read from happening then.
    case 8: one(!J.Arrays.IHKL.empty() && J.Arrays.IHKL(refl, pattern) != 0); break;
    case 9: one(odd(ih) && odd(ik)); break;
    case 10: one(ik == 0 && !odd(ih + il)); break;
    case 11: one(ih != ik); break;
    case 12: one(odd(ih)); break;
    case 13: one(!odd(ih) && odd(ik)); break;
    case 14: one(odd(il) && (odd(ih) || odd(ik))); break;
    case -14: {
      const bool all_even = !odd(ih) && !odd(ik) && !odd(il), all_odd = odd(ih) && odd(ik) && odd(il);
      // Selects mixed parity only: (2,1,0) is broadened, while (1,1,1) and (2,0,0) are not.
      one(!all_even && !all_odd);
      break;
    }
    case 15: harmonics(laue_harmonics(2), unit_cartesian(J, phase, h, k, l, q), true); break;
    case 16: harmonics(laue_harmonics(7), unit_cartesian(J, phase, h, k, l, q), false); break;
    case 17: harmonics(laue_harmonics(13), unit_cartesian(J, phase, h, k, l, q), false); break;
    case 18: harmonics(laue_harmonics(3), unit_cartesian(J, phase, h, k, l, q), false); break;
    case 22: harmonics(laue_harmonics(1), unit_cartesian(J, phase, h, k, l, q), false); break;
    case 19: case 20: {
      // Orthogonal components for reciprocal axes 60 degrees apart; 0.8660254 is sin 60. For h = k
      // = 1 the in-plane factors are 1.5 and 0.866, whose squares add to 3 = h^2 + hk + k^2, so
      // the division by sqrt(q) gives a unit vector.
      const auto u = scaled(std::sqrt(gstar[0][0]) * (h + k / 2.0),
                            std::sqrt(gstar[1][1]) * 0.8660254 * k, std::sqrt(gstar[2][2]) * l);
      harmonics(laue_harmonics(m == 19 ? 11 : 6), u, false);
      break;
    }
    case 21: {
      const auto u = scaled(std::sqrt(gstar[0][0]) * h, std::sqrt(gstar[1][1]) * k,
                            std::sqrt(gstar[2][2]) * l);
      harmonics(laue_harmonics(4), u, false);
      break;
    }
    default:
      if (m >= -9 && m <= -2) {
        // The first n lines of the condition list are tried in order and the first that applies
        // decides, so the order of the lines matters. Line j uses S(j) and deriv[j - 1], and j is
        // held to 9 by the size of deriv.
        const int n = -m - J.Reader.N_Plain_Size_Cond(phase);
        const long idx[3] = {ih, ik, il};
        for (int j = 1; j <= n && j <= 9; ++j) {
          auto c = [&](int i) { return static_cast<long>(J.Reader.Size_Conditions(i, j, phase)); };
          bool ok = true;
          for (int i = 0; i < 3 && ok; ++i) {
            const long r = c(i + 1);
            // A positive entry demands that exact index, a negative one a multiple of its
            // magnitude, and zero leaves the index free. For example -2 accepts 0, 2 and -4.
            if (r > 0) ok = idx[i] == r;
            else if (r < 0) ok = idx[i] % (-r) == 0;
          }
          if (!ok) continue;
          const long N = c(4) * ih + c(5) * ik + c(6) * il;
          const long n4 = c(7), n5 = c(8);
          bool applies;
          if (N == 0) {
            // N = 0 settles the search at once: the line applies if n4 equals n5, otherwise the
            // function returns zeros without trying later lines.
            if (n4 != n5) return;
            applies = true;
          } else {
            // Applies for N = n4 * n + n5 with integer n, and for positive n5 only when n is not
            // negative. With N = h, n4 = 2 and n5 = 1, h = 3 leaves 2 and applies, while h = -1
            // leaves -2 and does not.
            applies = multiple_of(N - n5, n4) && (n5 < 1 || N - n5 >= 0);
          }
          if (applies) {
            value = w * S(j);
            deriv[static_cast<std::size_t>(j - 1)] = w;
            return;
          }
        }
      } else {
        // Any other model number gives the same size term to every reflection, governed by S(1).
        one(true);
      }
      break;
  }
}

void Calc_Aniso_Shift(job::Refinement_Job& J, int pattern, int refl, int wave, double h, double k, double l, int phase,
                      double g, double& value, double q, const Metric3& gstar,
                      std::array<double, 21>& deriv) {
  value = 0.0;
  deriv.fill(0.0);
  const int mods = J.Control.ModS(phase);
  if (mods == 0) return;
  // f converts a term of the shift model to the unit of the pattern. Each case guards its own
  // divisor, q or g, and a zero divisor leaves f and with it those shifts at zero.
  double f = 0.0;
  switch (J.Control.Uni(pattern)) {
    case 0: if (q > 0.0) f = 0.01 * 2.0 * g / q; break;
    case 1: if (q > 0.0) f = -0.01 * g * J.Reader.Dtt1_Total(pattern) / q; break;
    case 2: if (g != 0.0) f = 0.01 * 0.5 * J.Control.Pattern_Params.Value(2, pattern) / g; break;
    default: break;
  }
  auto D = [&](int j) { return par(J, phase, Slot_ShiftModel + j - 1, pattern); };
  const double shift1 = par(J, phase, Slot_Shift1, pattern);
  if (mods == -102 || (mods >= 101 && mods <= 114)) {
    const Shift_Form form = shift_form(mods, h, k, l);
    for (std::size_t i = 0; i < form.second.size(); ++i) {
      deriv[i] = f * form.second[i];
      value += D(static_cast<int>(i) + 1) * deriv[i];
    }
    for (std::size_t i = 0; i < form.fourth.size(); ++i) {
      // Fourth-order terms start at element 6 and coefficient 7 however short the second-order
      // list is. Mode 104 uses coefficients 1, 2 and 7 to 10; 3 to 6 stay unused with zero
      // derivatives.
      deriv[6 + i] = f * form.fourth[i];
      value += D(static_cast<int>(i) + 7) * deriv[6 + i];
    }
    return;
  }
  if (mods == 1 || mods == -1) {
    const double c = axis_cosine(gstar, h, k, l, q, J.Reader.Shift_Axis, phase);
    const double t = mods == 1 ? c : std::sqrt(std::abs(1.0 - c * c));
    value = shift1 * t;
    // In this mode and in mode 2, deriv[0] belongs to Shift1, not to the first shift-model
    // coefficient, and f is not applied. Code that maps derivatives to parameters has to
    // distinguish the two.
    deriv[0] = t;
    return;
  }
  if (mods == 2) {
    const double lam = wave == 2 ? J.Control.Lambda2(pattern) : J.Control.Lambda1(pattern);
    // Bragg's law gives sin^2(theta) = q lambda^2 / 4. For q = 0.25 and lambda = 2 this is 0.25,
    // and the tangent is sqrt(0.25 / 0.75) = 0.577. The absolute value keeps the root real when
    // the sine would exceed 1.
    const double s2 = q * lam * lam / 4.0;
    // At sin^2(theta) = 1 exactly the tangent is infinite: no shift rather than an infinite one.
    const double tant = s2 != 1.0 ? std::sqrt(std::abs(s2 / (1.0 - s2))) : 0.0;
    const double c = J.Arrays.FHASEN.empty() ? 0.0 : J.Arrays.FHASEN(refl, pattern);
    value = shift1 * tant * c;
    deriv[0] = tant * c;
    return;
  }
  if (mods >= -10 && mods <= -2) {
    // Lines with n1 = n2 = n3 = 0 are not examined: they shorten the list.
    int plain = 0;
    for (int j = 1; j <= -mods; ++j)
      if (J.Reader.Shift_Conditions(1, j, phase) == 0 && J.Reader.Shift_Conditions(2, j, phase) == 0 &&
          J.Reader.Shift_Conditions(3, j, phase) == 0)
        ++plain;
    const int n = -mods - plain;
    for (int j = 1; j <= n; ++j) {
      auto c = [&](int i) { return static_cast<long>(J.Reader.Shift_Conditions(i, j, phase)); };
      // The sum is rounded as a whole, not index by index, so fractional indices can take part:
      // coefficient 2 with h = 0.5 gives N = 1.
      const long N = std::lround(c(1) * h + c(2) * k + c(3) * l);
      const long n4 = c(4), n5 = c(5);
      bool applies;
      if (N == 0) {
        if (n4 != n5) return;
        applies = true;
      } else {
        // Unlike the size conditions, this test puts no sign limit on N - n5: with n4 = 2 and n5 =
        // 1, N = -1 applies as well as N = 3.
        applies = multiple_of(N - n5, n4);
      }
      if (applies) {
        value = f * D(j);
        deriv[static_cast<std::size_t>(j - 1)] = f;
        return;
      }
    }
  }
}

}  // namespace tavrel
